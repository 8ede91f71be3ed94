// Fuzz harness of the form conversions: the input is a form file in any
// layout (form resource, bare "TPF0" stream or form text).  Whatever
// converts must settle: text we wrote reads back, and written once more it
// stays the same (the first pass may change it: an 8-bit string with bytes
// above 127 comes back as a wide string, "Nan" as an identifier).  Failing
// to read text we wrote is a finding.  A binary stream is also read as an
// object with defined properties: what it reads, written back, reads the same.
#include "rtl/Filer.h"
#include "rtl/ObjectStream.h"

#include <QStringList>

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

// An object with two defined properties: a list of strings and a number.
class OsfItems : public TPersistent {
public:
    void DefineProperties(TFiler& filer) override
    {
        filer.DefineProperty(
            "Strings",
            [this](TReader& r) {
                items.clear();
                r.ReadListBegin();
                while (!r.EndOfList()) items << r.ReadString();
                r.ReadListEnd();
            },
            [this](TWriter& w) {
                w.WriteListBegin();
                for (const QString& s : items) w.WriteString(s);
                w.WriteListEnd();
            },
            !items.isEmpty());
        filer.DefineProperty(
            "Count", [this](TReader& r) { count = r.ReadInteger(); }, [this](TWriter& w) { w.WriteInteger(count); },
            count != 0);
    }
    QStringList items;
    qint64 count = 0;
};

void osfReadsDefinedProperties(const QByteArray& binary)
{
    OsfItems first;
    try {
        TReader::ReadObject(binary, first);
    } catch (const EFilerError&) {
        return;
    }
    OsfItems second;
    try {
        TReader::ReadObject(TWriter::WriteObject("T", "O", first), second);
    } catch (...) {
        std::abort();
    }
    if (second.items != first.items || second.count != first.count) std::abort();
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
    if (input.startsWith(kFilerSignature)) osfReadsDefinedProperties(input);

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
    osfReadsDefinedProperties(binary);
    return 0;
}
