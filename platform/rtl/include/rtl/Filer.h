// Defined properties of the class library's streaming: an object streams
// data that is not a published property through DefineProperties, naming
// each such property with its reader and writer.  TWriter writes an
// object's defined properties into a binary object stream ("TPF0"), and
// TReader reads them back, handing each property to the reader its object
// named for it.
#pragma once

#include "rtl/Export.h"
#include "rtl/ObjectStream.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace kx::objstream {
class BinaryFormReader;
}

class TFiler;
class TReader;
class TWriter;

// The streaming base: objects with defined properties derive from it.
class RTL_EXPORT TPersistent {
public:
    virtual ~TPersistent();
    virtual void DefineProperties(TFiler& filer);
};

using TReaderProc = std::function<void(TReader&)>;
using TWriterProc = std::function<void(TWriter&)>;

class RTL_EXPORT TFiler {
public:
    explicit TFiler(const TPersistent* ancestor = nullptr) : ancestor_(ancestor) {}
    virtual ~TFiler();
    // The object this one is compared with when writing (an inherited form's
    // ancestor); null when there is none.
    const TPersistent* Ancestor() const { return ancestor_; }
    // A property the object streams itself; the writer runs only when hasData.
    virtual void DefineProperty(const QByteArray& name, const TReaderProc& readData, const TWriterProc& writeData,
                                bool hasData) = 0;
    // A property whose value is one binary value (its length and bytes):
    // `readData` gets the bytes, `writeData` gives them.
    void DefineBinaryProperty(const QByteArray& name, const std::function<void(const QByteArray&)>& readData,
                              const std::function<QByteArray()>& writeData, bool hasData);

private:
    const TPersistent* ancestor_;
};

class RTL_EXPORT TWriter : public TFiler {
public:
    explicit TWriter(const TPersistent* ancestor = nullptr) : TFiler(ancestor) {}
    void DefineProperty(const QByteArray& name, const TReaderProc& readData, const TWriterProc& writeData,
                        bool hasData) override;

    void WriteListBegin();
    void WriteListEnd();
    // A collection value: this, then each item as a list, then a list end.
    void WriteCollectionBegin();
    // An 8-bit string where the ANSI code page holds the text, else wide.
    void WriteString(const QString& s);
    void WriteInteger(qint64 v);
    void WriteIdent(const QByteArray& ident);
    void WriteBoolean(bool v);
    // An 80-bit float value.
    void WriteFloat(double v);
    // A set value: its element names, then an empty name.
    void WriteSet(const QStringList& names);
    // A binary value: its length (32 bits) and the bytes; form text shows
    // it as hex digits in braces.
    void WriteBinary(const QByteArray& data);
    // Raw bytes with no value type in front (a defined property that
    // streams a fixed-size record); the reader takes them with ReadBuffer.
    void WriteBuffer(const QByteArray& data) { out_ += data; }
    // A property name: the property path (SetPropPath), then the name.
    void WritePropName(const QByteArray& name);

    // The prefix of the property names written next, such as "Font." while
    // a sub-object's properties are written; defined properties get it too.
    void SetPropPath(const QByteArray& path) { propPath_ = path; }
    const QByteArray& PropPath() const { return propPath_; }
    // What was written so far.
    const QByteArray& Data() const { return out_; }

    // A binary object stream of one object of that class and name holding
    // its defined properties.
    static QByteArray WriteObject(const QByteArray& className, const QByteArray& name, TPersistent& object,
                                  const TPersistent* ancestor = nullptr);

private:
    QByteArray out_;
    QByteArray propPath_;
};

class RTL_EXPORT TReader : public TFiler {
public:
    // Reads from `binary` at `pos` (a value).
    explicit TReader(const QByteArray& binary, qsizetype pos = 0);
    ~TReader() override;
    void DefineProperty(const QByteArray& name, const TReaderProc& readData, const TWriterProc& writeData,
                        bool hasData) override;

    // The next value's type without reading it.
    TValueType NextValue() const;
    bool EndOfList() const { return NextValue() == vaNull; }
    void ReadListBegin();
    void ReadListEnd();
    // Any string value (8-bit, wide, UTF-8, Unicode); 8-bit bytes are read
    // as Latin-1.
    QString ReadString();
    qint64 ReadInteger();
    // An identifier value; False, True, nil and Null by their names.
    QByteArray ReadIdent();
    bool ReadBoolean();
    // Any float or integer value as a double.
    double ReadFloat();
    QStringList ReadSet();
    // A binary value's bytes; EReadError for another kind of value or a
    // length past the end of the stream.
    QByteArray ReadBinary();
    // Exactly `size` raw bytes (WriteBuffer); EReadError past the end.
    QByteArray ReadBuffer(qsizetype size);
    void SkipValue();

    // Hands the property to the reader the object defines for it (through
    // DefineProperties); false, reading nothing, when it defines none.
    bool ReadDefinedProperty(const QByteArray& name, TPersistent& object);
    // The bytes under the reader, at its position.
    kx::objstream::BinaryFormReader& Input() { return *reader_; }

    // Reads the root object of a binary object stream into `object`: every
    // property goes to the reader the object defines for it.  EReadError
    // for a damaged stream or a property the object does not define; child
    // objects are refused too.
    static void ReadObject(const QByteArray& binary, TPersistent& object);

private:
    std::unique_ptr<kx::objstream::BinaryFormReader> reader_;
    QByteArray property_;
    bool handled_ = false;
};
