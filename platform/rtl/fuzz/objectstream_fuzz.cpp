// Fuzz harness of the form conversions: the input is a form file in any
// layout (form resource, bare "TPF0" stream or form text).  Whatever
// converts must settle: text we wrote reads back, and written once more it
// stays the same (the first pass may change it: an 8-bit string with bytes
// above 127 comes back as a wide string, "Nan" as an identifier).  Failing
// to read text we wrote is a finding.
#include "rtl/ObjectStream.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

// Our text of a stream must read back and settle after one more pass.
void osfSettles(const QByteArray& text)
{
    try {
        const QByteArray again = ObjectBinaryToText(ObjectTextToBinary(text));
        if (ObjectBinaryToText(ObjectTextToBinary(again)) != again) std::abort();
    } catch (...) {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QByteArray text;
    TStreamOriginalFormat format = sofUnknown;
    try {
        text = ObjectResourceToText(input, format);
    } catch (const EFilerError&) {
        format = sofUnknown;
    }
    if (format == sofBinary) osfSettles(text);

    QByteArray binary;
    try {
        binary = ObjectTextToBinary(input);
    } catch (const EParserError&) {
        return 0;
    } catch (const EConvertError&) {
        return 0;
    }
    QByteArray written;
    try {
        written = ObjectBinaryToText(binary);
    } catch (...) {
        std::abort(); // a stream we wrote must read
    }
    osfSettles(written);
    return 0;
}
