// The walker of TPolyxFormStream::GetData: one notes item per property value
// of every component, named by the path of components and properties, with
// the value in form-text notation and the punctuation of lists ("(" ")"),
// collections ("<" "item" "end" ">") and binary data ("{" "}") around it.
// The walk spells each marker once, where it stands; the items are then
// given the listed form (PolyxFormMarkers.h).
#include "formfiletranslator/PolyxFormUtils.h"

#include "formfiletranslator/PolyxFormMarkers.h"

#include "rtl/BinaryFormReader.h"

#include "translationkernel/PolyxUtils.h"

#include "rtl/ObjectStream.h"

#include <cmath>
#include <cstring>

using FormScan = kx::objstream::BinaryFormReader;
using kx::objstream::readError;

namespace {

// A string value in quoted form-text notation: characters from 32 up, other
// than the quote, inside quotes; the others as "#" and their code.
QString quoteFormValue(const QString& s)
{
    if (s.isEmpty()) return QStringLiteral("''");
    QString r;
    bool inQuotes = false;
    for (const QChar c : s) {
        const ushort u = c.unicode();
        if (u >= 32 && c != QLatin1Char('\'')) {
            if (!inQuotes) r += QLatin1Char('\'');
            inQuotes = true;
            r += c;
        } else {
            if (inQuotes) r += QLatin1Char('\'');
            inQuotes = false;
            r += QLatin1Char('#') + QString::number(u);
        }
    }
    if (inQuotes) r += QLatin1Char('\'');
    return r;
}

// The 80-bit float of the stream (x87 extended precision) as a double.
double extendedToDouble(const QByteArray& raw)
{
    quint64 mantissa = 0;
    std::memcpy(&mantissa, raw.constData(), 8);
    const quint16 se =
        static_cast<quint16>(static_cast<unsigned char>(raw[8]) | (static_cast<unsigned char>(raw[9]) << 8));
    const bool negative = (se & 0x8000) != 0;
    const int exponent = se & 0x7FFF;
    double v;
    if (exponent == 0x7FFF) v = (mantissa << 1) == 0 ? INFINITY : NAN;
    else if (exponent == 0 && mantissa == 0) v = 0.0;
    else v = std::ldexp(static_cast<double>(mantissa), exponent - 16383 - 63);
    return negative ? -v : v;
}

class FormWalker {
public:
    FormWalker(const QByteArray& data, qsizetype pos, TPolyxStringObjectList& list) : r_(data, pos), list_(list) {}

    void run()
    {
        r_.signature();
        readObject(QString(), 0, 0);
    }

private:
    struct Value {
        bool container = false;
        QString text;
    };

    TPolyxFormDataString* last() const { return static_cast<TPolyxFormDataString*>(list_.Objects(last_)); }

    void addItem(const QString& name, const QString& text)
    {
        auto* d = new TPolyxFormDataString;
        d->OrigText = text;
        d->ObjClass = class_;
        d->Open = open_;
        d->Close = close_;
        last_ = list_.AddObject(name, d);
        if (open_.endsWith(QLatin1Char('{'))) {
            open_.clear();
            close_.clear();
        }
    }

    static void checkDepth(int depth)
    {
        if (depth > kMaxObjectNesting) readError("Form nesting too deep");
    }

    void readObject(const QString& parentPath, int index, int depth)
    {
        checkDepth(depth);
        qint64 childPos = 0;
        const int flags = r_.prefix(&childPos);
        // Names as the conversions to form text read them: a name that form
        // text cannot hold (a ":" or "[" in it) would break the item paths.
        QString className = QString::fromUtf8(r_.name(false));
        QString name = QString::fromUtf8(r_.name(true));
        if (flags & ffChildPos) className += QStringLiteral(" [%1]").arg(childPos);
        const QChar kind = (flags & ffInherited) ? QLatin1Char('I')
                           : (flags & ffInline)  ? QLatin1Char('L')
                                                 : QLatin1Char('O');
        class_ = className;
        if (name.isEmpty()) name = QStringLiteral("[%1]").arg(index) + className;
        const QString segment = kind + QLatin1Char(':') + name;
        const QString path = parentPath.isEmpty() ? segment : parentPath + QLatin1Char('.') + segment;
        if (r_.peek() == vaNull) addItem(path + QLatin1Char('.'), QString());
        else
            while (r_.peek() != vaNull) readProperty(path, depth);
        r_.listEnd();
        int child = 0;
        while (r_.peek() != vaNull) readObject(path, child++, depth + 1);
        r_.listEnd();
    }

    void readProperty(const QString& path, int depth)
    {
        const QString itemName = path + QLatin1Char('.') + QString::fromUtf8(r_.name(false));
        const Value v = convert(itemName, depth);
        if (!v.container) addItem(itemName, v.text);
    }

    Value convert(const QString& itemName, int depth)
    {
        checkDepth(depth);
        Value v;
        const std::uint8_t type = r_.byte() & 0x7F;
        switch (type) {
        case vaNull: v.text = QStringLiteral("Null"); break;
        case vaList:
            convertList(itemName, depth);
            v.container = true;
            break;
        case vaInt8: v.text = QString::number(r_.fixed<std::int8_t>()); break;
        case vaInt16: v.text = QString::number(r_.fixed<std::int16_t>()); break;
        case vaInt32: v.text = QString::number(r_.fixed<std::int32_t>()); break;
        case vaInt64: v.text = QString::number(static_cast<qlonglong>(r_.fixed<std::int64_t>())); break;
        case vaQWord: v.text = QString::number(static_cast<qulonglong>(r_.fixed<std::uint64_t>())); break;
        case vaExtended: v.text = PolyxFloatToStr(extendedToDouble(r_.bytes(10))); break;
        case vaSingle: v.text = PolyxFloatToStr(r_.fixed<float>()) + QLatin1Char('s'); break;
        case vaCurrency:
            v.text = PolyxFloatToStr(static_cast<double>(r_.fixed<std::int64_t>()) / 10000) + QLatin1Char('c');
            break;
        case vaDate: v.text = PolyxFloatToStr(r_.fixed<double>()) + QLatin1Char('d'); break;
        case vaString: v.text = quoteFormValue(QString::fromLatin1(r_.shortStr())); break;
        case vaLString: v.text = quoteFormValue(QString::fromLatin1(r_.bytes(r_.length32()))); break;
        case vaUTF8String: v.text = quoteFormValue(QString::fromUtf8(r_.bytes(r_.length32()))); break;
        case vaWString:
        case vaUString: {
            const qint32 n = r_.length32();
            r_.need(static_cast<qint64>(n) * 2);
            QString s(n, Qt::Uninitialized);
            for (qint32 i = 0; i < n; ++i) s[i] = QChar(r_.fixed<std::uint16_t>());
            v.text = quoteFormValue(s);
            break;
        }
        case vaIdent: v.text = QString::fromUtf8(r_.name(false)); break;
        case vaFalse: v.text = QStringLiteral("False"); break;
        case vaTrue: v.text = QStringLiteral("True"); break;
        case vaNil: v.text = QStringLiteral("nil"); break;
        case vaBinary:
            v.text = QString::fromLatin1(r_.bytes(r_.length32()).toHex().toUpper());
            // After a list's pending "(" when the data opens the list.
            open_ += QStringLiteral("{");
            close_ = QStringLiteral("}");
            break;
        case vaSet: {
            QStringList names;
            for (QByteArray n = r_.shortStr(); !n.isEmpty(); n = r_.shortStr()) names << QString::fromUtf8(n);
            v.text = QLatin1Char('[') + names.join(QStringLiteral(", ")) + QLatin1Char(']');
            break;
        }
        case vaCollection:
            convertCollection(itemName, depth);
            v.container = true;
            break;
        default: readError(QStringLiteral("Invalid property type from streamed property: %1").arg(type));
        }
        return v;
    }

    // The markers not yet given to an item: the "(" of enclosing lists, or
    // the "<" and "item" of a collection item whose first property this
    // is.  A list or collection opening there carries them before its own.
    QString pendingListOpen() const { return open_; }

    void addPendingItem(const QString& itemName, const QString& text, const QString& pending)
    {
        open_ = pending;
        addItem(itemName, text);
        open_.clear();
    }

    void convertList(const QString& itemName, int depth)
    {
        const int before = list_.Count();
        // A list that opens as the first element of a list keeps the outer
        // list's "(" before its own.
        const QString pending = pendingListOpen();
        open_ = pending + QLatin1Char('(');
        for (int i = 0; r_.peek() != vaNull; ++i) {
            const QString elementName = itemName + QStringLiteral("[%1]").arg(i);
            const Value e = convert(elementName, depth + 1);
            if (!e.container) addItem(elementName, e.text);
            open_.clear();
        }
        r_.listEnd();
        open_.clear();
        if (list_.Count() == before) addPendingItem(itemName, QStringLiteral("()"), pending);
        else
            // Appended: the last element may close a nested list or its
            // binary data already.
            last()->Close += QStringLiteral(")");
    }

    void convertCollection(const QString& itemName, int depth)
    {
        const int before = list_.Count();
        const QString cPrefix = QStringLiteral("C:");
        const QString pending = pendingListOpen();
        if (r_.peek() != vaNull) open_ = pending + QStringLiteral("<");
        for (int i = 0; r_.peek() != vaNull; ++i) {
            bool found = false;
            open_ += QStringLiteral("item");
            if (FormScan::isInteger(r_.peek())) {
                // The order value opens its collection item: it takes the
                // markers, so that each is listed once.
                addItem(itemName + QStringLiteral("[%1]").arg(i), QString::number(r_.intValue()));
                open_.clear();
                ++i;
                found = true;
            }
            if (!class_.startsWith(cPrefix)) class_ = cPrefix + class_;
            if (r_.byte() != vaList) readError("Invalid collection item");
            const QString itemPath = itemName + QStringLiteral("[%1]").arg(i);
            while (r_.peek() != vaNull) {
                const QString savedClass = class_;
                readProperty(itemPath, depth + 1);
                open_.clear();
                class_ = savedClass;
                found = true;
            }
            if (found) {
                last()->Close += QStringLiteral("end");
                open_.clear();
            } else {
                close_ = QStringLiteral("end");
                addItem(itemPath, QString());
                open_.clear();
                close_.clear();
            }
            r_.listEnd();
        }
        r_.listEnd();
        open_.clear();
        if (list_.Count() == before) addPendingItem(itemName, QStringLiteral("<>"), pending);
        else last()->Close += QStringLiteral(">");
        if (class_.startsWith(cPrefix)) class_ = class_.mid(cPrefix.size());
    }

    FormScan r_;
    TPolyxStringObjectList& list_;
    QString class_;
    QString open_;
    QString close_;
    int last_ = -1;
};

} // namespace

void TPolyxFormStream::GetData(TPolyxStringObjectList& list)
{
    list.Clear();
    if (content_.isEmpty()) return;
    qsizetype pos = 0;
    ReadResHeader(content_, pos);
    FormWalker(content_, pos, list).run();
    ListedFormMarkers listed;
    for (int i = 0; i < list.Count(); ++i) {
        auto* d = static_cast<TPolyxFormDataString*>(list.Objects(i));
        const FormMarkers m = listed.next(list.Strings(i), d->OrigText, {d->Open, d->Close});
        d->Open = m.open;
        d->Close = m.close;
    }
}
