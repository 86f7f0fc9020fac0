#include "textrecordsource.h"

#include "separator.h"

#include <algorithm>
#include <filesystem>

namespace kiv::core {

TextRecordSource::TextRecordSource(std::string path, TextFormat format, bool preview)
    : m_path(std::move(path)), m_format(std::move(format)), m_preview(preview)
{
}

Status TextRecordSource::open(const DecodedFile::Progress &progress)
{
    // A preview needs the first records only; a line is never longer than the reader's buffer.
    const std::uint64_t limit = m_preview ? kPreviewBytes + 2 * BufferedFile::kBufferSize : 0;
    if (Status s = m_decoded.open(m_path, m_format.charset, limit, progress); !s)
        return s;
    m_file.open(m_decoded.readPath());
    std::error_code ec;
    const auto size = std::filesystem::file_size(m_decoded.readPath(), ec);
    m_total = ec ? 0 : size;
    m_fieldSeparator = fieldSeparatorBytes(m_format.separator);
    if (m_format.keywordRecords) {
        const std::string keyword = decodeSeparator(m_format.keyword);
        m_file.lineBreaks.reset();
        m_file.lineBreaks.set(keyword.empty() ? 0 : static_cast<unsigned char>(keyword[0]));
        m_joiner = std::string(1, keyword.empty() ? '\0' : keyword[0]);
    } else {
        m_joiner = "\r\n";
    }
    m_opened = true;
    return {};
}

void TextRecordSource::readRecord()
{
    m_record = m_file.readLine();
    if (!m_format.quotes || m_format.fixedWidths)
        return;
    // The reader ends a line at every break and skips empty lines; inside quotes every break,
    // blank lines too, belongs to the field.
    while (!m_file.eof() && endsInsideQuotes(m_record, m_fieldSeparator)) {
        const std::string more = m_file.readLine();
        if (more.empty() && m_file.eof())
            break;
        for (int n = std::max(m_file.breaksBefore(), 1); n > 0; --n)
            m_record += m_joiner;
        m_record += more;
    }
}

bool TextRecordSource::next(std::vector<std::string> &fields)
{
    if (!m_opened)
        return false;
    if (!m_started) {
        m_started = true;
        if (m_format.ignoreFirst)
            readRecord();
    }
    while (!m_finished) {
        readRecord();
        m_finished = m_file.eof() || (m_preview && m_file.position() > kPreviewBytes);
        // The reader's empty line at the end of a file that ends with a break is no record.
        if (m_record.empty())
            continue;
        if (m_format.fixedWidths)
            splitFixed(m_record, m_format.widths, fields);
        else if (m_format.quotes)
            splitQuoted(m_record, m_fieldSeparator, fields);
        else
            splitSeparated(m_record, m_fieldSeparator, fields);
        return true;
    }
    return false;
}

std::uint64_t TextRecordSource::position() const
{
    const std::int64_t p = m_file.position();
    return p < 0 ? 0 : static_cast<std::uint64_t>(p);
}

} // namespace kiv::core
