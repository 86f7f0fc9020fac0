#include "textformats.h"

#include "safefilewriter.h"
#include "systemerror.h"

#include "asciicase.h"
#include "book.h"
#include "codec.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

namespace kiv::core {
namespace {

// The forum's numbers are decimal; anything else counts as 0. Blanks around them are allowed.
std::int32_t forumNumber(std::string_view text)
{
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty())
        return 0;
    return value;
}

// Turns the lines of a forum thread text into entries of one book.
class ForumReader {
public:
    explicit ForumReader(Book &book) : m_book(book) {}

    Status line(const std::string &text)
    {
        if (m_entry) {
            if (text == "__TEXT_END__") {
                m_messageId = 0;
                m_parentId = 0;
                return m_book.addEntry(std::move(m_entry));
            }
            m_entry->text += text;
            m_entry->text += "<br>";
            return {};
        }
        if (text == "__TEXT_BEGIN__") {
            m_entry = std::make_unique<ForumEntry>();
            m_entry->title = m_subject;
            m_entry->author = m_author;
            m_entry->messageId = m_messageId;
            m_entry->parent = m_parentId;
            return {};
        }
        const std::size_t eq = text.find('=');
        if (eq == std::string::npos)
            return {};
        const std::string key = upperAscii(std::string_view(text).substr(0, eq));
        const std::string_view value = std::string_view(text).substr(eq + 1);
        // EMAIL, DATE, TIME, UPDATEDATE, UPDATETIME, THREADID and unknown keys are ignored.
        if (key == "ID")
            m_messageId = forumNumber(value);
        else if (key == "PARENTID")
            m_parentId = forumNumber(value);
        else if (key == "NAME")
            m_author = value;
        else if (key == "SUBJECT")
            m_subject = value;
        return {};
    }

private:
    Book &m_book;
    std::unique_ptr<ForumEntry> m_entry; // the message whose text block is open
    std::int32_t m_messageId = 0;
    std::int32_t m_parentId = 0;
    // Author and subject carry over to the next message that does not name its own.
    std::string m_author;
    std::string m_subject;
};

} // namespace

namespace {

// A CSV field: quoted when it holds the separator, a double quote, CR or LF; quotes doubled.
void appendCsvField(std::string &out, std::string_view field, std::string_view separator)
{
    const bool quote = field.find_first_of("\"\r\n") != std::string_view::npos ||
                       (!separator.empty() && field.find(separator) != std::string_view::npos);
    if (!quote) {
        out += field;
        return;
    }
    out += '"';
    for (char c : field) {
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
}

Status exportLines(const Book &book, const std::string &fileName, std::string_view separator, bool csv)
{
    auto failure = [&](const std::string &why) {
        return Status::failure("Das Buch \"" + book.name + "\" konnte nicht als Text in \"" + fileSystemText(fileName) +
                               "\" geschrieben werden: " + why);
    };
    if (fileName.empty())
        return failure("kein Dateiname");

    SafeFileWriter out(fileName);
    if (!out.open())
        return failure(out.error());
    std::string buffer;
    constexpr std::size_t kFlushAt = std::size_t{1} << 20;
    for (const auto &entry : book.entries()) {
        if (entry->deleted)
            continue;
        if (csv) {
            appendCsvField(buffer, entry->title, separator);
            buffer += separator;
            appendCsvField(buffer, entry->text, separator);
        } else {
            buffer += entry->title;
            buffer += separator;
            buffer += entry->text;
        }
        buffer += "\r\n";
        if (buffer.size() >= kFlushAt) {
            if (!out.write(buffer))
                return failure(out.error());
            buffer.clear();
        }
    }
    if (!out.write(buffer) || !out.commit())
        return failure(out.error());
    return {};
}

} // namespace

Status exportText(const Book &book, const std::string &fileName, std::string_view separator)
{
    return exportLines(book, fileName, separator, false);
}

Status exportCsv(const Book &book, const std::string &fileName, std::string_view separator)
{
    return exportLines(book, fileName, separator, true);
}

Status readForumText(Book &book, const std::string &fileName)
{
    auto failure = [&](int error) {
        return Status::failure("Die Forumsdatei \"" + fileSystemText(fileName) + "\" kann nicht gelesen werden: " +
                               systemErrorText(error));
    };
    std::unique_ptr<std::FILE, int (*)(std::FILE *)> file(std::fopen(fileName.c_str(), "rb"), &std::fclose);
    if (!file)
        return failure(errno);

    ForumReader reader(book);
    std::string line;
    bool lineOpen = false;  // bytes (possibly none) since the last line end belong to a line
    bool afterCr = false;   // an LF right after a CR is part of the line end
    bool finished = false;  // byte 26 ends the text
    char buffer[65536];
    while (!finished) {
        const std::size_t n = std::fread(buffer, 1, sizeof buffer, file.get());
        if (n == 0) {
            if (std::ferror(file.get()))
                return failure(errno != 0 ? errno : EIO);
            break;
        }
        for (std::size_t i = 0; i < n; ++i) {
            const char c = buffer[i];
            if (afterCr) {
                afterCr = false;
                if (c == '\n')
                    continue;
            }
            if (c == 26) {
                finished = true;
                break;
            }
            if (c == '\r') {
                if (Status st = reader.line(line); !st)
                    return st;
                line.clear();
                lineOpen = false;
                afterCr = true;
                continue;
            }
            line += c;
            lineOpen = true;
        }
    }
    // A last line without a line end still counts; a message still open is dropped.
    if (lineOpen)
        if (Status st = reader.line(line); !st)
            return st;
    return {};
}

} // namespace kiv::core
