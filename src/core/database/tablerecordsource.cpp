/*
 * Adapts a TableReader to the import's RecordSource, turning a read failure that was not a cancel
 * into a runtime_error carrying the reader's message.
 */
#include "tablerecordsource.h"

#include <stdexcept>

namespace kiv::core {

bool TableRecordSource::next(std::vector<std::string> &fields)
{
    if (m_reader.next(fields))
        return true;
    if (!m_reader.status() && !m_reader.cancelled())
        throw std::runtime_error(m_reader.status().message());
    return false;
}

ImportMapping tableMapping(std::size_t columnCount)
{
    ImportMapping mapping;
    mapping.fields.resize(columnCount);
    for (std::size_t i = 0; i < columnCount; ++i)
        mapping.fields[i].target = i == 0 ? ImportTarget::Title : (i == 1 ? ImportTarget::Text : ImportTarget::Discard);
    return mapping;
}

} // namespace kiv::core
