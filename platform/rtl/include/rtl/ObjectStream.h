// The class library's binary object stream ("TPF0"), the 16-bit form
// resource header (FF 0A 00 ...), and the conversions between form text,
// binary form and form resource.
//
// The binary layout: "TPF0", then one object: an optional prefix byte
// (upper four bits set; flags 1 inherited, 2 child position, 4 inline; with
// flag 2 an integer value follows), the class name and the object name
// (length byte and bytes), properties (name, then a value) up to a 0 byte,
// child objects up to a 0 byte.  Values begin with a TValueType byte.
//
// Form text is written with CR LF line breaks.  Readers are bounded: every
// length is checked against the data, nesting is limited to
// kMaxObjectNesting levels, and an unknown value code is a format error.
#pragma once

#include "rtl/Exceptions.h"
#include "rtl/Export.h"

#include <QByteArray>

#include <cstdint>

enum TValueType : std::uint8_t {
    vaNull,
    vaList,
    vaInt8,
    vaInt16,
    vaInt32,
    vaExtended,
    vaString,
    vaIdent,
    vaFalse,
    vaTrue,
    vaBinary,
    vaSet,
    vaLString,
    vaNil,
    vaCollection,
    vaSingle,
    vaCurrency,
    vaDate,
    vaWString,
    vaInt64,
    vaUTF8String,
    vaUString,
    vaQWord
};

// Prefix flags of an object in the binary stream.
enum TFilerFlag : std::uint8_t { ffInherited = 1, ffChildPos = 2, ffInline = 4 };

// What a form file held when it was read: the layout is known by its first
// bytes ("TPF0" or FF: binary, a UTF-8 byte-order mark: UTF-8 text, an
// object keyword: text).
enum TStreamOriginalFormat { sofUnknown, sofBinary, sofText, sofUTF8Text };

inline constexpr int kMaxObjectNesting = 256;
inline constexpr char kFilerSignature[] = "TPF0";

// Errors of the filer (binary stream) and of the form-text parser.
class RTL_EXPORT EFilerError : public EStreamError {
public:
    explicit EFilerError(QString message) : EStreamError(std::move(message)) {}
    QString ClassName() const override { return QStringLiteral("EFilerError"); }
};
class RTL_EXPORT EReadError : public EFilerError {
public:
    explicit EReadError(QString message) : EFilerError(std::move(message)) {}
    QString ClassName() const override { return QStringLiteral("EReadError"); }
};
class RTL_EXPORT EParserError : public Exception {
public:
    explicit EParserError(QString message) : Exception(std::move(message)) {}
    QString ClassName() const override { return QStringLiteral("EParserError"); }
};
class RTL_EXPORT EInvalidImage : public EFilerError {
public:
    explicit EInvalidImage(QString message) : EFilerError(std::move(message)) {}
    QString ClassName() const override { return QStringLiteral("EInvalidImage"); }
};

// Binary object stream (from its "TPF0") to form text.  Raises EReadError
// on a damaged stream.
RTL_EXPORT QByteArray ObjectBinaryToText(const QByteArray& binary);
// Form text to a binary object stream.  Raises EParserError.
RTL_EXPORT QByteArray ObjectTextToBinary(const QByteArray& text);
// One object each, from pos (a "TPF0" stream, or the text's object
// keyword), leaving pos just behind it: after its end marker, after the
// text's "end".  What follows is not looked at.
RTL_EXPORT QByteArray ObjectBinaryToText(const QByteArray& binary, qsizetype& pos);
RTL_EXPORT QByteArray ObjectTextToBinary(const QByteArray& text, qsizetype& pos);

// The 16-bit resource header of a form resource named `name` (upper-cased)
// whose data is `dataSize` bytes.
RTL_EXPORT QByteArray WriteResourceHeader(const QByteArray& name, std::uint32_t dataSize);
// Reads a form resource header at `pos` and leaves pos at its data; the
// header's data size is returned in dataSize.  Raises EInvalidImage when
// the bytes are not such a header or the size lies beyond the data.
RTL_EXPORT void ReadResHeader(const QByteArray& data, qsizetype& pos, std::uint32_t* dataSize = nullptr);

// The layout of a form file by its first bytes.
RTL_EXPORT TStreamOriginalFormat TestStreamFormat(const QByteArray& data);

// Form text to a form resource (header named by the root's class, then
// the binary stream).
RTL_EXPORT QByteArray ObjectTextToResource(const QByteArray& text);
// Form resource to form text.
RTL_EXPORT QByteArray ObjectResourceToText(const QByteArray& resource);
// The same for a form file in any layout: a resource or a bare binary
// stream is converted, text is passed through; originalFormat reports the
// layout.  Raises EInvalidImage for data of no known layout.
RTL_EXPORT QByteArray ObjectResourceToText(const QByteArray& data, TStreamOriginalFormat& originalFormat);
// Form text back to the layout a file had: sofBinary gives a form
// resource, the text layouts give the text unchanged.
RTL_EXPORT QByteArray ObjectTextToResource(const QByteArray& text, TStreamOriginalFormat originalFormat);

// The class name of the root object of a binary stream (after "TPF0").
RTL_EXPORT QByteArray ReadRootClassName(const QByteArray& binary);
