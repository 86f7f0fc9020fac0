// Any bytes as a reader reply, as a number format and as a stored number: decoding and
// formatting must never crash, read outside their buffers or run away.
#include "fuzztarget.h"

#include "core/database/dbprotocol.h"
#include "core/database/valueformat.h"

#include <string_view>

using namespace kiv::core;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char *>(data), size);
    dbwire::Reader reader(bytes);
    for (int i = 0; i < 64 && reader.ok() && !reader.atEnd(); ++i)
        reader.value();

    // The first line is the format, the rest the value's text.
    const std::size_t nl = bytes.find('\n');
    const std::string_view format = bytes.substr(0, nl);
    const std::string_view text = nl == std::string_view::npos ? std::string_view() : bytes.substr(nl + 1);
    const NumberSeparators separators;
    formatDbValue(DbValue::ofText(std::string(text)), format, separators);
    formatDbValue(DbValue::ofText(std::string(text), DbValueKind::Decimal), format, separators);
    if (size >= 8) {
        double d;
        __builtin_memcpy(&d, data, sizeof d);
        formatDbValue(DbValue::ofReal(d), format, separators);
        formatDbValue(DbValue::ofReal(d, DbValueKind::Date), "", separators);
    }
    return 0;
}

std::vector<std::string> fuzzSeeds()
{
    return {"#,##0.00;(#,##0.00);\"null\"\n-1234.5",
            "0.000E+00\n1e-300",
            "#.###E-0\n0.00012345",
            "'Preis' 0.0#\n99.995",
            dbwire::Writer(5).u8(1).u32(1).u32(2).value(DbValue::ofText("abc")).value(DbValue::ofReal(1.5)).framed()};
}
