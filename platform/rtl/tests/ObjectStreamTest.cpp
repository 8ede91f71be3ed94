// The form conversions on their own: the value codes that only binary
// streams carry, the resource header, the layout test, and damaged input
// (truncated streams, lengths beyond the data, unknown codes, deep nesting).
#include "rtl/ObjectStream.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// The length goes into one byte, so the argument must not exceed 255 bytes.
QByteArray shortStr(const QByteArray& s) { return char(s.size()) + s; }

// Copies the bytes as they lie in memory, so the result is little-endian on a little-endian host,
// and T must be a plain number type.
template <class T>
QByteArray le(T v)
{
    QByteArray b(sizeof(T), '\0');
    std::memcpy(b.data(), &v, sizeof(T));
    return b;
}

// A root TX named X holding one property P with the given value bytes.
QByteArray withValue(const QByteArray& value)
{
    // Of the two closing zeros, the first ends the property list and the second ends the list of
    // child objects.
    return "TPF0" + shortStr("TX") + shortStr("X") + shortStr("P") + value + QByteArray(2, '\0');
}

QByteArray lineOfP(const QByteArray& binary)
{
    const QByteArray text = ObjectBinaryToText(binary);
    const QList<QByteArray> lines = text.split('\n');
    return lines.size() > 1 ? lines[1].trimmed() : QByteArray();
}

TEST(ObjectStream, ValueCodesOfBinaryStreams)
{
    struct Case {
        QByteArray value;
        QByteArray line;
    };
    // Currency is an integer in ten-thousandths: 12345 gives 1.2345. The length of a vaUString
    // counts UTF-16 units, so 2 covers four bytes, "h" and 0x20AC (8364). The length of a
    // vaUTF8String counts bytes, so 3 covers "a" and the pair C3 A9 (233).
    const Case cases[] = {
        {char(vaSingle) + le<float>(1.5f), "P =  1.50000000000000000000E+0000s"},
        {char(vaCurrency) + le<qint64>(12345), "P =  1.23450000000000000000E+0000c"},
        {char(vaDate) + le<double>(45000.25), "P =  4.50002500000000000000E+0004d"},
        {char(vaQWord) + le<quint64>(~0ull), "P = 18446744073709551615"},
        {char(vaUString) + le<qint32>(2) + QByteArray("h\0\xAC\x20", 4), "P = 'h'#8364"},
        {char(vaUTF8String) + le<qint32>(3) + QByteArray("a\xC3\xA9"), "P = 'a'#233"},
        {char(vaInt64) + le<qint64>(5), "P = 5"},
        {QByteArray(1, char(vaNull)), "P = Null"},
    };
    for (const Case& c : cases) {
        const QByteArray binary = withValue(c.value);
        EXPECT_EQ(lineOfP(binary), c.line) << c.line.constData();
    }
    // Single, currency, date and QWord read back.
    for (const Case& c : {cases[0], cases[1], cases[2], cases[3]}) {
        // Only these four return to the same bytes: the suffixes s, c and d keep the float type,
        // and the QWord is too large for a signed 64-bit integer. The vaInt64 5, for one, would be
        // written back in a smaller integer type.
        const QByteArray binary = withValue(c.value);
        EXPECT_EQ(ObjectTextToBinary(ObjectBinaryToText(binary)).toHex(), binary.toHex()) << c.line.constData();
    }
}

TEST(ObjectStream, Utf8NamesReadBack)
{
    // The literal is split before the last "e" because the hex escape would otherwise take it as a
    // further digit.
    const QByteArray text = "object Kn\xC3\xB6pfe: TForm\xC3\xA4\r\n  Gr\xC3\xB6\xC3\x9F"
                            "e = Wei\xC3\x9F\r\nend\r\n";
    const QByteArray binary = ObjectTextToBinary(text);
    EXPECT_EQ(ReadRootClassName(binary), QByteArray("TForm\xC3\xA4"));
    EXPECT_EQ(ObjectBinaryToText(binary), text);
}

TEST(ObjectStream, LongClassNamesGetAPrefix)
{
    // The name is 251 bytes long, so its length byte is 0xFB. A first byte from 0xF0 up is read as
    // an object prefix, so the writer has to put an empty prefix, 0xF0, in front. It follows the
    // four signature bytes, at index 4.
    const QByteArray name = "T" + QByteArray(250, 'x');
    const QByteArray text = "object F: " + name + "\r\nend\r\n";
    const QByteArray binary = ObjectTextToBinary(text);
    EXPECT_EQ(static_cast<unsigned char>(binary[4]), 0xF0u);
    EXPECT_EQ(ReadRootClassName(binary), name);
    EXPECT_EQ(ObjectBinaryToText(binary), text);
}

TEST(ObjectStream, CollectionOrderValues)
{
    // The blanks after "<" and after the first "end" are part of the layout the writer produces,
    // and the text is compared byte for byte at the end.
    const QByteArray text = "object X: TX\r\n  C = <  \r\n    item [3]\r\n      A = 1\r\n    end  \r\n    item "
                            "[300]\r\n    end>\r\nend\r\n";
    const QByteArray binary = ObjectTextToBinary(text);
    // An item's order value stands before its vaList as an ordinary integer in the smallest type
    // that fits: 3 as vaInt8, 300 as vaInt16. A zero closes each item, and one more closes the
    // collection before the two that end the root object.
    const QByteArray expected = "TPF0" + shortStr("TX") + shortStr("X") + shortStr("C") + char(vaCollection)
                                + char(vaInt8) + char(3) + char(vaList) + shortStr("A") + char(vaInt8) + char(1)
                                + char(0) + char(vaInt16) + le<qint16>(300) + char(vaList) + char(0) + char(0)
                                + QByteArray(2, '\0');
    EXPECT_EQ(binary.toHex(), expected.toHex());
    EXPECT_EQ(ObjectBinaryToText(binary), text);
}

TEST(ObjectStream, ResourceHeaderAndLayouts)
{
    const QByteArray text = "object Form1: TForm1\r\n  A = 1\r\nend\r\n";
    const QByteArray binary = ObjectTextToBinary(text);
    const QByteArray resource = ObjectTextToResource(text);
    EXPECT_EQ(resource.left(12).toHex(), QByteArray("ff0a0054464f524d31003010"));
    // For this form the binary starts at offset 16: 12 header bytes, then its size in four bytes.
    // ReadResHeader must leave the position exactly there.
    EXPECT_EQ(resource.mid(12, 4), le<quint32>(static_cast<quint32>(binary.size())));
    EXPECT_EQ(resource.mid(16), binary);
    qsizetype pos = 0;
    std::uint32_t size = 0;
    ReadResHeader(resource, pos, &size);
    EXPECT_EQ(pos, 16);
    EXPECT_EQ(size, static_cast<std::uint32_t>(binary.size()));
    EXPECT_EQ(ReadRootClassName(binary), QByteArray("TForm1"));

    struct Case {
        QByteArray data;
        TStreamOriginalFormat format;
    };
    // A resource and a bare binary stream count as the same format. Text may start with blank
    // lines, and a UTF-8 byte order mark gives a format of its own.
    const Case cases[] = {{resource, sofBinary},
                          {binary, sofBinary},
                          {text, sofText},
                          {"\r\n  inherited F: TF\r\nend", sofText},
                          {"\xEF\xBB\xBFobject F: TF\r\nend\r\n", sofUTF8Text},
                          {"garbage", sofUnknown},
                          {"", sofUnknown}};
    for (const Case& c : cases) EXPECT_EQ(TestStreamFormat(c.data), c.format) << c.data.constData();

    // Starts as sofUnknown so that the checks below show that the call itself set it.
    TStreamOriginalFormat format = sofUnknown;
    EXPECT_EQ(ObjectResourceToText(resource, format), text);
    EXPECT_EQ(format, sofBinary);
    EXPECT_EQ(ObjectResourceToText(binary, format), text);
    EXPECT_EQ(ObjectResourceToText(text, format), text);
    EXPECT_EQ(format, sofText);
    EXPECT_THROW(ObjectResourceToText(QByteArray("garbage"), format), EInvalidImage);
    // The format argument selects the output: sofBinary builds the resource, while sofText hands
    // the text back unchanged.
    EXPECT_EQ(ObjectTextToResource(text, sofBinary), resource);
    EXPECT_EQ(ObjectTextToResource(text, sofText), text);
    // A header whose size runs beyond the data.
    QByteArray cut = resource.left(resource.size() - 1);
    // One byte is missing at the end, so the size in the header exceeds what is left.
    EXPECT_THROW(ObjectResourceToText(cut), EInvalidImage);
    EXPECT_THROW(ObjectResourceToText(QByteArray("\xFF\x0B\x00X\x00", 5)), EInvalidImage);
}

TEST(ObjectStream, DamagedBinaryStreamsAreFormatErrors)
{
    // The form holds a string, a binary block and a list, so the cuts also fall inside lengths,
    // contents and end marks.
    const QByteArray good = ObjectTextToBinary("object F: TF\n  S = 'abc'\n  B = {0102}\n  L = (1 2)\nend\n");
    // Every truncation of a good stream fails cleanly.
    for (qsizetype n = 0; n < good.size(); ++n) EXPECT_THROW(ObjectBinaryToText(good.left(n)), EReadError) << n;

    // The count of 0x40000000 wide characters means 0x80000000 bytes, which no longer fits a
    // signed 32-bit integer, so doubling it in that type would get past a length check. The single
    // byte after "TPF0" is wrapped in a QByteArray because adding a char to a literal would move
    // the pointer instead of appending.
    const QByteArray cases[] = {
        withValue(char(vaLString) + le<qint32>(0x7FFFFFFF) + "abc"), // length beyond the data
        withValue(char(vaLString) + le<qint32>(-1)),
        withValue(char(vaWString) + le<qint32>(0x40000000)),
        withValue(char(vaBinary) + le<qint32>(1000) + "x"),
        withValue(char(vaUTF8String) + le<qint32>(5) + "ab"),
        withValue(QByteArray(1, char(23))), // unknown value code
        withValue(QByteArray(1, char(0x80))),
        withValue(char(vaCollection) + QByteArray(1, char(vaString))), // item without its list
        "TPF1" + shortStr("TX") + shortStr("X") + QByteArray(2, '\0'),
        "TPF0" + QByteArray(1, char(0xF2)) + char(vaString) + shortStr("x"), // child position that is no integer
        "TPF0" + shortStr("TX") + shortStr("X") + shortStr("") + char(vaInt8) + char(1) + QByteArray(2, '\0'),
        // Names that form text cannot hold.
        "TPF0" + shortStr("T\x01X") + shortStr("X") + QByteArray(2, '\0'),
        "TPF0" + shortStr("TX") + shortStr(QByteArray("X\0", 2)) + QByteArray(2, '\0'),
        "TPF0" + shortStr("TX") + shortStr("X") + shortStr("1P") + char(vaInt8) + char(1) + QByteArray(2, '\0'),
        withValue(char(vaIdent) + shortStr("")),
        withValue(char(vaSet) + shortStr("a b") + char(0)),
    };
    for (const QByteArray& c : cases) EXPECT_THROW(ObjectBinaryToText(c), EReadError) << c.toHex().constData();

    // Unbounded nesting: lists in lists and objects in objects.
    QByteArray lists = "TPF0" + shortStr("TX") + shortStr("X") + shortStr("P") + QByteArray(100000, char(vaList));
    // Each byte opens one more list. A reader that recursed without a depth limit could exhaust
    // the stack before it met the end of the data.
    EXPECT_THROW(ObjectBinaryToText(lists), EReadError);
    QByteArray objects = "TPF0";
    // The zero ends the object's properties, so the next header is read as its child, and the loop
    // nests 5000 levels deep.
    for (int i = 0; i < 5000; ++i) objects += shortStr("TX") + shortStr("X") + char(0);
    EXPECT_THROW(ObjectBinaryToText(objects), EReadError);
}

TEST(ObjectStream, DamagedFormTextIsAParserError)
{
    // Broken syntax and floats out of range give the same error class. Currency ends near 9.2E+14,
    // so 1.0E+16c is too large for it.
    const QByteArray cases[] = {
        "",
        "object",
        "object F: TF\n  A = \nend\n",
        "object F: TF\n  A = 'open\nend\n",
        "object F: TF\n  A = {0}\nend\n",
        "object F: TF\n  A = {01\n",
        "object F: TF\n  A = (1 2\n",
        "object F: TF\n  A = [a b]\nend\n",
        "object F: TF\n  A = <item A = 1>\nend\n",
        "object F: TF\n  A = 1\n",
        "thing F: TF\nend\n",
        "object F: TF\n  A = 'x' +\nend\n",
        "object F: TF\n  A = #99999999\nend\n",
        "object F: TF\n  A = -$10\nend\n",
        "object F: TF [x]\nend\n",
        // Floats their type cannot hold: written back they would read as
        // another value (an infinity the text form cannot give back).
        "object F: TF\n  A = 3.0E+2001s\nend\n",
        "object F: TF\n  A = -1.0E+309d\nend\n",
        "object F: TF\n  A = 1.0E+16c\nend\n",
        "object F: TF\n  A = 1.0E+99999\nend\n",
    };
    for (const QByteArray& c : cases) EXPECT_THROW(ObjectTextToBinary(c), EParserError) << c.constData();
    // Integers out of range are conversion errors, not parser errors. The first exceeds even an
    // unsigned 64-bit integer, and the second is one below the smallest signed one.
    EXPECT_THROW(ObjectTextToBinary("object F: TF\n  A = 123456789012345678901234\nend\n"), EConvertError);
    EXPECT_THROW(ObjectTextToBinary("object F: TF\n  A = -9223372036854775809\nend\n"), EConvertError);
    // The largest values of each type and a value too small to hold read,
    // and come back as the same value.
    for (const QByteArray& v : {QByteArray("3.40282346638528859812E+0038s"), QByteArray("1.0E-99999"),
                                QByteArray("-1.79769313486231570815E+0308d"), QByteArray("922337203685477.5c")}) {
        // The input's spelling may change on the first pass, so the text after one pass is
        // compared with the text after two.
        const QByteArray text = "object F: TF\n  A = " + v + "\nend\n";
        const QByteArray twice = ObjectBinaryToText(ObjectTextToBinary(ObjectBinaryToText(ObjectTextToBinary(text))));
        EXPECT_EQ(ObjectBinaryToText(ObjectTextToBinary(text)), twice) << v.constData();
    }

    QByteArray deep = "object F: TF\n  A = " + QByteArray(100000, '(');
    EXPECT_THROW(ObjectTextToBinary(deep), EParserError);
    QByteArray objects;
    // No object is closed, so each one becomes a child of the one before it.
    for (int i = 0; i < 5000; ++i) objects += "object F: TF\n";
    EXPECT_THROW(ObjectTextToBinary(objects), EParserError);
    // The class name has 301 characters, more than a length byte can express.
    QByteArray name = "object F: T" + QByteArray(300, 'x') + "\nend\n";
    EXPECT_THROW(ObjectTextToBinary(name), EParserError);
}

} // namespace

namespace {

TEST(ObjectStreamPositionsTest, OneObjectAtATimeLeavesThePositionBehindIt)
{
    const QByteArray text = "object A: TX\r\n  P = 1\r\nend\r\n  inline B: TY\r\n  end 'unterminated";
    qsizetype pos = 0;
    const QByteArray first = ObjectTextToBinary(text, pos);
    // The position stops right behind "end", before the line break, so the next call has to skip
    // the blanks in front of "inline" itself.
    EXPECT_EQ(pos, text.indexOf("end") + 3);
    EXPECT_EQ(first, ObjectTextToBinary(text.left(pos)));
    // The text after the second "end" is not read, unterminated as it is.
    const QByteArray second = ObjectTextToBinary(text, pos);
    EXPECT_EQ(text.mid(pos), QByteArray(" 'unterminated"));

    // Two complete streams in a row and one stray zero. Each read must stop at the end of its own
    // object, and the third call finds only the zero, which starts no object.
    const QByteArray stream = first + second + '\0';
    qsizetype at = 0;
    EXPECT_EQ(ObjectBinaryToText(stream, at), ObjectBinaryToText(first));
    EXPECT_EQ(at, first.size());
    EXPECT_EQ(ObjectBinaryToText(stream, at), QByteArray("inline B: TY\r\nend\r\n"));
    EXPECT_EQ(at, stream.size() - 1);
    EXPECT_THROW(ObjectBinaryToText(stream, at), EReadError);
    // A position before the start or past the end raises the usual error of its direction:
    // EReadError for binary, EParserError for text.
    qsizetype bad = -1;
    EXPECT_THROW(ObjectBinaryToText(stream, bad), EReadError);
    bad = text.size() + 1;
    EXPECT_THROW(ObjectTextToBinary(text, bad), EParserError);
}

} // namespace
