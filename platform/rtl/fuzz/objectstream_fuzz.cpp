// Fuzz harness of the form conversions: the input is a form file in any
// layout (form resource, bare "TPF0" stream or form text).  Whatever
// converts must convert back: text written from a binary stream reads back
// to a stream that gives the same text.
#include "rtl/ObjectStream.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    try {
        TStreamOriginalFormat format = sofUnknown;
        const QByteArray text = ObjectResourceToText(input, format);
        if (format == sofBinary && ObjectBinaryToText(ObjectTextToBinary(text)) != text) std::abort();
    } catch (const EFilerError&) {
    } catch (const EParserError&) {
    } catch (const EConvertError&) {
    }
    try {
        const QByteArray binary = ObjectTextToBinary(input);
        const QByteArray text = ObjectBinaryToText(binary);
        if (ObjectBinaryToText(ObjectTextToBinary(text)) != text) std::abort();
    } catch (const EParserError&) {
    } catch (const EConvertError&) {
    }
    return 0;
}
