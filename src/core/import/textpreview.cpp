/*
 * Reads the beginning of a text source for the wizard. takeSample collects the raw lines and
 * 80-byte pieces of a sample and proposes a field separation from them. readTextPreview runs a
 * TextRecordSource in preview mode and collects each record and the fields of the records the
 * mapping accepts.
 */
#include "textpreview.h"

#include "decodedfile.h"
#include "sampleguess.h"
#include "textrecordsource.h"

#include "core/engine/bufferedfile.h"

namespace kiv::core {

TextSample takeSample(const std::string &path, Charset charset)
{
    TextSample sample;
    DecodedFile decoded;
    // The same limit TextRecordSource::open uses for a preview.
    sample.status = decoded.open(path, charset, kPreviewBytes + 2 * BufferedFile::kBufferSize);
    if (!sample.status)
        return sample;
    sample.charset = decoded.charset();
    try {
        BufferedFile file;
        file.open(decoded.readPath());
        std::vector<std::string> lines; // as read, for a guess that follows quoted fields over lines
        bool anyLine = false;
        bool allTabs = true;
        do {
            if (file.eof())
                break;
            std::string line = file.readLine();
            // Empty lines are skipped, so everyLineHasTab concerns non-empty lines only.
            if (line.empty())
                continue;
            anyLine = true;
            if (line.find('\t') == std::string::npos)
                allTabs = false;
            // Stored before control bytes become ".", so the quote guess sees the real bytes.
            lines.push_back(line);
            for (char &c : line)
                if (static_cast<unsigned char>(c) < 32)
                    c = '.';
            // A line whose length is a multiple of 80 also gives an empty last piece.
            for (std::size_t k = 0; k <= line.size() / 80; ++k)
                sample.pieces.push_back(line.substr(k * 80, 80));
        } while (!file.eof() && file.position() <= kPreviewBytes);
        file.close();
        sample.everyLineHasTab = anyLine && allTabs;
        sample.proposal = guessSampleFormat(lines, sample.pieces, sample.everyLineHasTab);
    } catch (const FileError &e) {
        sample.status = Status::failure(e.what());
        return sample;
    }
    return sample;
}

TextPreview readTextPreview(const std::string &path, const TextFormat &format, const ImportMapping &mapping)
{
    TextPreview preview;
    TextRecordSource source(path, format, true);
    preview.status = source.open();
    if (!preview.status)
        return preview;
    preview.charset = source.charset();
    preview.replacedCharacters = source.replacedCharacters();
    std::vector<std::string> fields;
    try {
        // Every record is listed, but only accepted ones become rows, so the two lists can differ
        // in length; after a failure, what was read so far remains.
        while (source.next(fields)) {
            preview.records.push_back(source.recordText());
            if (mapping.accepts(fields))
                preview.rows.push_back(fields);
        }
    } catch (const std::exception &e) {
        preview.status = Status::failure(e.what());
    }
    return preview;
}

} // namespace kiv::core
