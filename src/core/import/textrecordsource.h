#pragma once

#include "decodedfile.h"
#include "recordsource.h"
#include "textformat.h"

#include "core/engine/bufferedfile.h"
#include "core/engine/status.h"

#include <string>
#include <vector>

namespace kiv::core {

// The records of a text file, each cut into five fields, through the line reader.
class TextRecordSource : public RecordSource {
public:
    // A preview stops after the record that takes the reader past kPreviewBytes.
    TextRecordSource(std::string path, TextFormat format, bool preview);

    // Checks that the file can be read and converts it when it is not Windows-1252; `progress`
    // hears about a long conversion and may stop it.
    Status open(const DecodedFile::Progress &progress = {});
    bool cancelled() const { return m_decoded.cancelled(); }
    bool next(std::vector<std::string> &fields) override;
    std::uint64_t position() const override;
    std::uint64_t total() const override { return m_total; }

    // The record just returned, as read (for the preview list).
    const std::string &recordText() const { return m_record; }
    Charset charset() const { return m_decoded.charset(); }
    std::uint64_t replacedCharacters() const { return m_decoded.replaced(); }

private:
    void readRecord();

    std::string m_path;
    TextFormat m_format;
    bool m_preview;
    DecodedFile m_decoded;
    BufferedFile m_file;
    std::string m_fieldSeparator;
    std::string m_joiner; // what a line break inside quotes becomes
    std::string m_record;
    std::uint64_t m_total = 0;
    bool m_opened = false;
    bool m_started = false;
    bool m_finished = false;
};

} // namespace kiv::core
