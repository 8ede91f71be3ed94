// TPolyxFormStream: loading and saving the three layouts of a form file,
// the root component's names and properties, and the quoting of form-text
// strings.  The walker of GetData is in PolyxFormWalker.cpp.
#include "formfiletranslator/PolyxFormUtils.h"

#include "rtl/BinaryFormReader.h"

#include "translationkernel/PolyxIntlUtils.h"

#include "rtl/Exceptions.h"
#include "rtl/ObjectStream.h"

#include <QFile>
#include <QSaveFile>

using FormScan = kx::objstream::BinaryFormReader;

// Keeps a loaded form in a single layout, the binary stream behind a resource header, whatever
// layout it came in. Loading converts to that layout and remembers the original one, and saving
// converts back from it. The root's names and properties are found by scanning the same bytes, and
// removing a property edits them in place and then corrects the header's size. Apart from this,
// string helpers search the item list and requote form text.
int TPolyxFormDataList::NextOf(const QString& s, int startIdx)
{
    // The search starts after startIdx, so passing the last hit finds the next one: 2 starts at 3,
    // and a negative value starts at 0.
    for (int i = startIdx < 0 ? 0 : startIdx + 1; i < Count(); ++i)
        if (Strings(i) == s) return i;
    return -1;
}

int TPolyxFormDataList::NumberOfResName(const QString&) { return 0; }

namespace {

// Runs a conversion between PolyxSetThreadLocale(lcid) and the call that
// gives the previous value back.
template <class F>
QByteArray withFormLocale(std::uint32_t lcid, F f)
{
    const std::uint32_t previous = PolyxSetThreadLocale(lcid);
    try {
        QByteArray r = f();
        PolyxSetThreadLocale(previous);
        return r;
    } catch (...) {
        // The locale belongs to the thread and would outlive a failed conversion, so it is put
        // back before the exception goes on.
        PolyxSetThreadLocale(previous);
        throw;
    }
}

} // namespace

QByteArray PolyxObjectResourceToText(const QByteArray& resource, std::uint32_t lcid)
{
    return withFormLocale(lcid, [&] { return ObjectResourceToText(resource); });
}

QByteArray PolyxObjectTextToResource(const QByteArray& text, std::uint32_t lcid)
{
    return withFormLocale(lcid, [&] { return ObjectTextToResource(text); });
}

TPolyxFormStream::TPolyxFormStream(std::uint32_t lcid) : lcid_(lcid) {}

TPolyxFormStream::~TPolyxFormStream() = default;

void TPolyxFormStream::LoadFromFile(const QString& fileName)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, f.errorString()));
    LoadFromStream(f);
}

void TPolyxFormStream::LoadFromStream(QIODevice& stream) { LoadFromBytes(stream.readAll()); }

void TPolyxFormStream::LoadFromBytes(const QByteArray& bytes)
{
    QByteArray content;
    TPolyxFormStreamFormat format;
    // The layout is told from the leading bytes alone; what matches neither the signature nor FF
    // 0A is parsed as form text.
    if (bytes.startsWith(kFilerSignature)) {
        // Checks the root's names before a header is made for its class.
        FormScan r(bytes);
        r.signature();
        qint64 childPos = 0;
        r.prefix(&childPos);
        const QByteArray className = r.shortStr();
        // The header's size field counts the bare stream, signature included, which is what
        // setDataSize later maintains.
        content = WriteResourceHeader(className, static_cast<std::uint32_t>(bytes.size())) + bytes;
        format = fsBinary;
    } else if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF && bytes[1] == 0x0A) {
        qsizetype pos = 0;
        ReadResHeader(bytes, pos);
        content = bytes;
        format = fsResource;
    } else {
        content = PolyxObjectTextToResource(bytes, lcid_);
        format = fsText;
    }
    // Members change only after the conversion has succeeded, so a throw above leaves the
    // previously loaded form intact.
    content_ = content;
    origFormat_ = format;
    formClassName_.clear();
    formObjectName_.clear();
    // These offsets point into the old content and mean nothing in the new one.
    propNamePos_ = propValuePos_ = -1;
}

QByteArray TPolyxFormStream::SaveToBytes(TPolyxFormStreamFormat format)
{
    if (content_.isEmpty()) return QByteArray();
    // Resolved before the switch, so fsSame saves in the layout that was loaded.
    if (format == fsSame) format = origFormat_;
    switch (format) {
    case fsResource: return content_;
    case fsBinary: {
        qsizetype pos = 0;
        ReadResHeader(content_, pos);
        return content_.mid(pos);
    }
    case fsText: return PolyxObjectResourceToText(content_, lcid_);
    case fsSame: break;
    }
    return QByteArray();
}

void TPolyxFormStream::SaveToStream(QIODevice& stream, TPolyxFormStreamFormat format)
{
    const QByteArray bytes = SaveToBytes(format);
    if (stream.write(bytes) != bytes.size()) throw EStreamError(QStringLiteral("Stream write error"));
}

void TPolyxFormStream::SaveToFile(const QString& fileName, TPolyxFormStreamFormat format)
{
    // The bytes are built before the file is opened, so a failed conversion leaves an existing
    // file alone. QSaveFile then replaces the target only at commit.
    const QByteArray bytes = SaveToBytes(format);
    QSaveFile f(fileName);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        throw EFCreateError(QStringLiteral("Cannot create file \"%1\". %2").arg(fileName, f.errorString()));
}

void TPolyxFormStream::readRootNames()
{
    qsizetype pos = 0;
    ReadResHeader(content_, pos);
    FormScan r(content_, pos);
    r.signature();
    qint64 childPos = 0;
    r.prefix(&childPos);
    formClassName_ = QString::fromUtf8(r.shortStr());
    formObjectName_ = QString::fromUtf8(r.shortStr());
}

QString TPolyxFormStream::FormClassName()
{
    // The names are read on first use and kept until the next load. An empty name looks the same
    // as an unread one and is read again on each call.
    if (formClassName_.isEmpty() && !content_.isEmpty()) readRootNames();
    return formClassName_;
}

QString TPolyxFormStream::FormObjectName()
{
    if (formObjectName_.isEmpty() && !content_.isEmpty()) readRootNames();
    return formObjectName_;
}

qsizetype TPolyxFormStream::rootPropertiesPos() const
{
    qsizetype pos = 0;
    ReadResHeader(content_, pos);
    FormScan r(content_, pos);
    r.signature();
    qint64 childPos = 0;
    r.prefix(&childPos);
    // Class name and object name are passed over; the property list starts right behind them.
    r.shortStr();
    r.shortStr();
    return r.pos();
}

bool TPolyxFormStream::RootPropExists(const QString& propName)
{
    // Cleared first, so after a miss the offsets stay at -1 and no earlier hit is left behind.
    propNamePos_ = propValuePos_ = -1;
    if (content_.isEmpty()) return false;
    FormScan r(content_, rootPropertiesPos());
    while (r.peek() != vaNull) {
        const qsizetype namePos = r.pos();
        const QString name = QString::fromUtf8(r.shortStr());
        if (name.compare(propName, Qt::CaseInsensitive) == 0) {
            // Taken before the name's length byte, so that a removal from here takes the whole
            // entry.
            propNamePos_ = namePos;
            propValuePos_ = r.pos();
            return true;
        }
        // The value must be passed over to reach the next name, since entries carry no overall
        // length.
        r.skipValue(0);
    }
    return false;
}

void TPolyxFormStream::RemoveRootProp(const QString& propName)
{
    if (!RootPropExists(propName)) return;
    FormScan r(content_, propValuePos_);
    r.skipValue(0);
    // Cuts from the name's length byte to the end of the value. The root's names lie before this
    // point, so the cached ones stay valid.
    content_.remove(propNamePos_, r.pos() - propNamePos_);
    propNamePos_ = propValuePos_ = -1;
    setDataSize();
}

// Keeps the resource header's data size equal to the stream behind it:
// FF, the type word, the name (zero-terminated, or FF and an ordinal word),
// the flags word and the size.
void TPolyxFormStream::setDataSize()
{
    // Skips FF and the type word. With the name "TForm1" the zero ends at offset 10, the flags and
    // size take 6 more, so the data starts at 16 and the size field fills 12 to 15.
    qsizetype pos = 3;
    if (content_.size() > pos && static_cast<unsigned char>(content_[pos]) == 0xFF) {
        pos += 3;
    } else {
        const qsizetype end = content_.indexOf('\0', pos);
        if (end < 0) throw EInvalidImage(QStringLiteral("Invalid form resource header"));
        pos = end + 1;
    }
    pos += 2 + 4;
    if (pos > content_.size()) throw EInvalidImage(QStringLiteral("Invalid form resource header"));
    const auto size = static_cast<std::uint32_t>(content_.size() - pos);
    // Written low byte first: a size of 0x1234 is stored as 34 12 00 00.
    for (int i = 0; i < 4; ++i) content_[pos - 4 + i] = static_cast<char>((size >> (8 * i)) & 0xFF);
}

// Rewrites text that is already in quoted notation, so that characters below 32 or above 127
// become # codes outside the quotes. Text between quoted runs is copied unchanged. 'aéb' becomes
// 'a'#233'b': the quote is closed before the code and opened again for the b.
QString PolyxEncodeFormString(const QString& s)
{
    // The loop opens a quote only when there is a character to hold, so it would turn this empty
    // string into nothing.
    if (s == QLatin1String("''")) return s;
    QString out;
    out.reserve(s.size() + 8);
    qsizetype i = 0;
    const qsizetype n = s.size();
    while (i < n) {
        if (s[i] != QLatin1Char('\'')) {
            out += s[i++];
            continue;
        }
        ++i; // the opening quote
        bool inQuotes = false;
        while (i < n) {
            QString piece;
            const QChar c = s[i];
            if (c == QLatin1Char('\'')) {
                // Tested before the closing quote, because a doubled quote is a literal one inside
                // the string and stays doubled in the output.
                if (i + 1 < n && s[i + 1] == QLatin1Char('\'')) {
                    piece = QStringLiteral("''");
                    i += 2;
                } else {
                    ++i; // the closing quote
                    break;
                }
            } else {
                ++i;
                const ushort code = c.unicode();
                // Works on UTF-16 units, so a character outside the basic plane gives two codes,
                // such as #55357#56832.
                if (code < 32 || code > 127) {
                    if (inQuotes) out += QLatin1Char('\'');
                    inQuotes = false;
                    out += QLatin1Char('#') + QString::number(code);
                    continue;
                }
                piece = c;
            }
            if (!inQuotes) out += QLatin1Char('\'');
            inQuotes = true;
            out += piece;
        }
        // Closes a run still open, also when the input ended without its closing quote.
        if (inQuotes) out += QLatin1Char('\'');
    }
    return out;
}
