// Notes items, the item list, the header statistics and the text forms of
// the old notes format that items and statistics produce and parse.
#include "translationkernel/PolyxNotes.h"

#include "translationkernel/PolyxAnsiStrings.h"
#include "translationkernel/PolyxIntlUtils.h"
#include "translationkernel/PolyxUtils.h"

#include "rtl/CodePages.h"
#include "rtl/Exceptions.h"

#include <QDateTime>
#include <QFile>

// Holds the state behind a notes file: a text with its translation and earlier versions, the list
// of such items, and the file's statistics. Items and statistics each turn their fields into one
// line of bytes with GetText and read it back with SetText, so field order and separators must
// agree in both. Line breaks go through StrToPolyx on the way out and PolyxToStr on the way in.
// The list guards its own accesses with one mutex, while items and statistics take no lock. The
// flag below is read when a notes file is constructed and again when it is saved.
bool PolyxNotesFormattedXML = true;

namespace polyxnotes_detail {

// A TDateTime counts days from 1899-12-30, and 1970-01-01 is day 25569. The milliseconds since
// then are divided by those in a day: 43200000 ms gives 25569.5, noon of that first day.
TDateTime nowUTC() { return 25569.0 + static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 86400000.0; }

// A code page of 0 or less means none is known, as codePageOf returns for an invalid LCID; the
// ANSI conversion then stands in.
QByteArray encodeIn(std::int32_t codePage, const QString& s)
{
    return codePage > 0 ? kx::encodeCodePage(s, codePage) : kx::toAnsi(s);
}

QString decodeFrom(std::int32_t codePage, const QByteArray& s)
{
    return codePage > 0 ? kx::decodeCodePage(s, codePage) : kx::fromAnsi(s);
}

} // namespace polyxnotes_detail

using namespace polyxnotes_detail;

// ---- the old text form's helpers ------------------------------------------

QString StrToPolyx(const QString& s)
{
    // Both CR LF and a lone LF become the pair 1, 2, so PolyxToStr gives CR LF for either: "a\nb"
    // comes back as "a\r\nb". A lone CR passes unchanged.
    QString r;
    r.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (c == QLatin1Char('\r') && i + 1 < s.size() && s[i + 1] == QLatin1Char('\n')) {
            r += QChar(1);
            r += QChar(2);
            // Steps over the LF, which would otherwise add a second pair.
            ++i;
        } else if (c == QLatin1Char('\n')) {
            r += QChar(1);
            r += QChar(2);
        } else if (c == QChar(4)) {
            r += QChar(3);
        } else {
            r += c;
        }
    }
    return r;
}

QString PolyxToStr(const QString& s)
{
    QString r;
    r.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        // A 1 counts as a line break only with a 2 right behind it; alone it is kept as it is.
        if (c == QChar(1) && i + 1 < s.size() && s[i + 1] == QChar(2)) {
            r += QStringLiteral("\r\n");
            ++i;
        } else if (c == QChar(3)) {
            r += QChar(4);
        } else {
            r += c;
        }
    }
    return r;
}

QString GetOldNotesValue(const QString& itemText, const QString& key)
{
    // Takes the first match anywhere in the text, so "Orig:" would also be found inside
    // "PrevOrig:". Callers rule that out by putting the separator before the key. A missing key
    // gives a null string, and a value without a closing separator runs to the end.
    const qsizetype p = itemText.indexOf(key);
    if (p < 0) return QString();
    const qsizetype start = p + key.size();
    const qsizetype end = itemText.indexOf(QChar(PolyxSeparator), start);
    return end < 0 ? itemText.mid(start) : itemText.mid(start, end - start);
}

bool IsOldNotesFile(const QString& fileName, const QByteArray& opener)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly)) return false;
    const QByteArray marker = opener + QByteArrayLiteral("Polyx: ");
    // A file shorter than the marker yields fewer bytes and so compares unequal.
    return f.read(marker.size()) == marker;
}

// ---- TPolyxNotesItem -------------------------------------------------------

TPolyxNotesItem::TPolyxNotesItem(std::int32_t origCodePage, std::int32_t xlatCodePage)
    : FList(1), FCreated(nowUTC()), FXlatCP(xlatCodePage), FOrigCP(origCodePage)
{}

TPolyxNotesItem::~TPolyxNotesItem() = default;

TPolyxStringPair& TPolyxNotesItem::entry(int index)
{
    // Tested before the cast, since a negative index would turn into a huge unsigned one.
    if (index < 0 || index >= static_cast<int>(FList.size()))
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    return FList[static_cast<std::size_t>(index)];
}

void TPolyxNotesItem::AddPrev(const QString& prevOrig, const QString& prevXlat, const QString& tagName)
{
    // The newest version goes to the front: index 0 is the latest, and the indexes of older
    // entries grow by one.
    FList.insert(FList.begin(), TPolyxStringPair{prevOrig, prevXlat, tagName, nowUTC()});
}

void TPolyxNotesItem::DelPrev(int index)
{
    // Called only for its bounds check, which must come before the erase.
    entry(index);
    FList.erase(FList.begin() + index);
}

void TPolyxNotesItem::MoveCurrentToHistory(const QString& tagName)
{
    // The constructor leaves one blank entry in the history. The first move fills it, so the count
    // stays 1; the second move inserts and makes it 2. The current texts are left in place.
    if (!FList.empty() && FList[0].FOrigText.isEmpty() && FList[0].FXlatText.isEmpty()) {
        FList[0] = TPolyxStringPair{FOrigText, FXlatText, tagName, nowUTC()};
    } else {
        AddPrev(FOrigText, FXlatText, tagName);
    }
}

void TPolyxNotesItem::Assign(const IPtr<IPolyxNotesItem>& source)
{
    // Assigning an item to itself must stop here, as clearing FList below would lose the history
    // before it is copied.
    if (!source || source.get() == static_cast<IPolyxNotesItem*>(this)) return;
    FID = source->GetID();
    FOrigText = source->GetOrigText();
    FXlatText = source->GetXlatText();
    FCreated = source->GetCreated();
    FModified = source->GetModified();
    FStatus = source->GetStatus();
    FComment = source->GetComment();
    FList.clear();
    // Runs from oldest to newest because AddPrev inserts at the front: entries 2, 1, 0 are added
    // in that order and end up as 0, 1, 2 again.
    for (int i = source->GetPrevCount() - 1; i >= 0; --i) {
        AddPrev(source->GetPrevOrigText(i), source->GetPrevXlatText(i), source->GetPrevTagName(i));
        // AddPrev stamps the entry with the present time, so the source's own time is put back
        // afterwards.
        FList[0].FModified = source->GetPrevModified(i);
    }
    // The history is never empty.
    if (FList.empty()) FList.emplace_back();
}

QByteArray TPolyxNotesItem::GetOrigTextCP() { return encodeIn(FOrigCP, FOrigText); }
QByteArray TPolyxNotesItem::GetXlatTextCP() { return encodeIn(FXlatCP, FXlatText); }
void TPolyxNotesItem::SetOrigTextCP(const QByteArray& value) { FOrigText = decodeFrom(FOrigCP, value); }
void TPolyxNotesItem::SetXlatTextCP(const QByteArray& value) { FXlatText = decodeFrom(FXlatCP, value); }
QString TPolyxNotesItem::GetXlatEscapedText() { return WideStringToEscapedText(FXlatText); }
void TPolyxNotesItem::SetXlatEscapedText(const QString& value) { FXlatText = EscapedTextToWideString(value); }

// The code pages passed in stay in the item and serve later calls of the CP accessors too. Of the
// history, only entry 0 is written.
QByteArray TPolyxNotesItem::GetText(std::int32_t origCodePage, std::int32_t xlatCodePage, bool withTranslation)
{
    FOrigCP = origCodePage;
    FXlatCP = xlatCodePage;
    const QByteArray sep(1, PolyxSeparator);
    QByteArray r;
    r += "ID:" + encodeIn(FOrigCP, FID) + sep;
    // Fields end with a separator and, after the ID, also begin with one. That leading separator
    // lets SetText tell "Orig:" from "PrevOrig:".
    r += sep + "Orig:" + encodeIn(FOrigCP, StrToPolyx(FOrigText)) + sep;
    r += sep + "Status:" + QByteArray::number(static_cast<int>(FStatus)) + sep;
    // Without this field, SetText reads the translation back as empty.
    if (withTranslation) r += sep + "Curr:" + encodeIn(FXlatCP, StrToPolyx(FXlatText)) + sep;
    r += sep + "PrevOrig:" + encodeIn(FOrigCP, StrToPolyx(FList[0].FOrigText)) + sep;
    r += sep + "PrevCurr:" + encodeIn(FXlatCP, StrToPolyx(FList[0].FXlatText)) + sep;
    r += sep + "Created:" + PolyxFloatToStr(FCreated).toLatin1() + sep;
    r += sep + "Modified:" + PolyxFloatToStr(FModified).toLatin1() + sep;
    r += sep + "Comment:" + encodeIn(FXlatCP, FComment) + sep;
    return r;
}

void TPolyxNotesItem::SetText(std::int32_t, std::int32_t, const QByteArray& text)
{
    const QString t = kx::fromAnsi(text);
    const QString sep{QChar(PolyxSeparator)};
    const auto value = [&](const char* key, bool first = false) {
        return GetOldNotesValue(t, first ? QString::fromLatin1(key) : sep + QString::fromLatin1(key));
    };
    // The ID comes first and has no separator before it, so it is looked for by its bare key. This
    // also works past the blank that SaveOldNotes writes ahead of it.
    FID = value("ID:", true);
    // This form carries no resource name, so the ID stands in.
    FResName = FID;
    FCreated = PolyxStrToFloat(value("Created:"));
    FOrigText = PolyxToStr(value("Orig:"));
    FXlatText = PolyxToStr(value("Curr:"));
    FModified = PolyxStrToFloat(value("Modified:"));
    // Fills the blank entry the constructor provides instead of adding one; entry 0 has to exist
    // here.
    FList[0].FOrigText = PolyxToStr(value("PrevOrig:"));
    FList[0].FXlatText = PolyxToStr(value("PrevCurr:"));
    FStatus = StatusFromOrdinal(StrToInt(value("Status:")));
    FComment = value("Comment:");
}

// ---- TPolyxNotesItems ------------------------------------------------------

TPolyxNotesItems::TPolyxNotesItems() = default;
TPolyxNotesItems::~TPolyxNotesItems() = default;

// Takes no lock itself: the caller must already hold lock_, so that the size cannot change between
// the check and the access.
void TPolyxNotesItems::check(int index) const
{
    if (index < 0 || index >= static_cast<int>(list_.size()))
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
}

IPtr<IInterface> TPolyxNotesItems::Get(int index)
{
    std::lock_guard g(lock_);
    check(index);
    return list_[static_cast<std::size_t>(index)];
}

int TPolyxNotesItems::GetCapacity()
{
    std::lock_guard g(lock_);
    return static_cast<int>(list_.capacity());
}

int TPolyxNotesItems::GetCount()
{
    std::lock_guard g(lock_);
    return static_cast<int>(list_.size());
}

void TPolyxNotesItems::Put(int index, const IPtr<IInterface>& item)
{
    std::lock_guard g(lock_);
    check(index);
    list_[static_cast<std::size_t>(index)] = item;
}

void TPolyxNotesItems::SetCapacity(int capacity)
{
    std::lock_guard g(lock_);
    if (capacity < static_cast<int>(list_.size()))
        throw EListError(QStringLiteral("List capacity out of bounds (%1)").arg(capacity));
    // Reserving never shrinks, so GetCapacity may report more than was asked for.
    list_.reserve(static_cast<std::size_t>(capacity));
}

void TPolyxNotesItems::SetCount(int count)
{
    std::lock_guard g(lock_);
    if (count < 0) throw EListError(QStringLiteral("List count out of bounds (%1)").arg(count));
    // Growing appends null entries and shrinking drops the tail. Code that walks the list
    // therefore has to expect null items.
    list_.resize(static_cast<std::size_t>(count));
}

void TPolyxNotesItems::Clear()
{
    std::lock_guard g(lock_);
    list_.clear();
}

void TPolyxNotesItems::Delete(int index)
{
    std::lock_guard g(lock_);
    check(index);
    list_.erase(list_.begin() + index);
}

void TPolyxNotesItems::Exchange(int index1, int index2)
{
    std::lock_guard g(lock_);
    // Both indexes are checked before the swap, so a bad one leaves the list unchanged.
    check(index1);
    check(index2);
    std::swap(list_[static_cast<std::size_t>(index1)], list_[static_cast<std::size_t>(index2)]);
}

IPtr<IInterface> TPolyxNotesItems::First()
{
    std::lock_guard g(lock_);
    // An empty list gives a null pointer here, where Get would throw.
    return list_.empty() ? IPtr<IInterface>() : list_.front();
}

IPtr<IInterface> TPolyxNotesItems::Last()
{
    std::lock_guard g(lock_);
    return list_.empty() ? IPtr<IInterface>() : list_.back();
}

int TPolyxNotesItems::IndexOf(const IPtr<IInterface>& item)
{
    std::lock_guard g(lock_);
    // Identity is the object's IInterface, as the class library compares.
    const IPtr<IInterface> key = Supports<IInterface>(item);
    // A linear search; of duplicates the first index is returned.
    for (std::size_t i = 0; i < list_.size(); ++i)
        if (Supports<IInterface>(list_[i]) == key) return static_cast<int>(i);
    return -1;
}

int TPolyxNotesItems::Add(const IPtr<IInterface>& item)
{
    std::lock_guard g(lock_);
    list_.push_back(item);
    return static_cast<int>(list_.size()) - 1;
}

void TPolyxNotesItems::Insert(int index, const IPtr<IInterface>& item)
{
    std::lock_guard g(lock_);
    // Unlike check, this admits the index just past the end, which appends: with three items, 0 to
    // 3 are valid.
    if (index < 0 || index > static_cast<int>(list_.size()))
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    list_.insert(list_.begin() + index, item);
}

int TPolyxNotesItems::Remove(const IPtr<IInterface>& item)
{
    std::lock_guard g(lock_);
    // IndexOf takes lock_ again on the same thread, so the mutex must be recursive. Holding it
    // across both steps keeps the found index valid for the erase.
    const int i = IndexOf(item);
    if (i >= 0) list_.erase(list_.begin() + i);
    return i;
}

// Lets a caller hold the list still over several calls, as ReCalcStats does. Each Lock needs its
// Unlock on the same thread.
void TPolyxNotesItems::Lock() { lock_.lock(); }
void TPolyxNotesItems::Unlock() { lock_.unlock(); }

IPtr<IPolyxNotesItem> TPolyxNotesItems::GetI(int index) { return Supports<IPolyxNotesItem>(Get(index)); }

void TPolyxNotesItems::PutI(int index, const IPtr<IPolyxNotesItem>& item) { Put(index, IPtr<IInterface>(item)); }

// ---- TPolyxNotesStats ------------------------------------------------------

TPolyxNotesStats::TPolyxNotesStats() = default;
TPolyxNotesStats::~TPolyxNotesStats() = default;

// Open takes this snapshot before reading a header and hands it to SetFileStats if reading fails.
// A new statistic must be added to both methods, or a failed open would not restore it.
TFileStats TPolyxNotesStats::GetFileStats()
{
    TFileStats s;
    s.Version = FVersion;
    s.SelfDateTime = FSelfDateTime;
    s.OrigDateTime = FOrigDateTime;
    s.XlatDateTime = FXlatDateTime;
    s.Translated = FTranslated;
    s.UnTranslated = FUnTranslated;
    s.OrigLCID = FOrigLCID;
    s.XlatLCID = FXlatLCID;
    s.OrigFileName = FOrigFileName;
    return s;
}

void TPolyxNotesStats::SetFileStats(const TFileStats& s)
{
    FVersion = s.Version;
    FSelfDateTime = s.SelfDateTime;
    FOrigDateTime = s.OrigDateTime;
    FXlatDateTime = s.XlatDateTime;
    FTranslated = s.Translated;
    FUnTranslated = s.UnTranslated;
    FOrigLCID = s.OrigLCID;
    FXlatLCID = s.XlatLCID;
    FOrigFileName = s.OrigFileName;
}

QByteArray TPolyxNotesStats::GetText()
{
    const auto hex = [](std::uint32_t v) {
        // An LCID is written as a dollar sign and eight upper-case hex digits: 1033 becomes
        // $00000409.
        return QByteArray("$") + QByteArray::number(v, 16).toUpper().rightJustified(8, '0');
    };
    QByteArray r = "Polyx: ";
    r += FVersion.toLatin1() + ' ';
    r += PolyxFloatToStr(FSelfDateTime).toLatin1() + ' ';
    r += PolyxFloatToStr(FOrigDateTime).toLatin1() + ' ';
    r += PolyxFloatToStr(FXlatDateTime).toLatin1() + ' ';
    r += QByteArray::number(FTranslated) + ' ';
    r += QByteArray::number(FUnTranslated) + ' ';
    r += hex(FOrigLCID) + ' ';
    r += hex(FXlatLCID) + ' ';
    // The quotes are part of the stored field; SetText takes them off again.
    r += '"' + kx::toAnsi(FOrigFileName) + "\" ";
    return r;
}

void TPolyxNotesStats::SetText(const QByteArray& text)
{
    TAnsiStringList fields;
    const QByteArray z(text.constData(), text.size()); // zero-terminated copy
    AnsiExtractStrings(AnsiCharSet(" "), TAnsiCharSet(), z.constData(), &fields);
    // Field 0 is the "Polyx:" marker, with any comment opener attached, so the values start at 1.
    // A field that is not there reads as an empty string.
    const auto field = [&](int i) { return i < fields.GetCount() ? QString::fromLatin1(fields.Get(i)) : QString(); };
    // Parsed as 64 bits because an LCID of $80000000 or above does not fit a signed 32-bit
    // integer.
    const auto lcid = [&](int i) { return static_cast<std::uint32_t>(StrToInt64(field(i)) & 0xFFFFFFFFll); };
    // Everything is parsed first, so a malformed line changes nothing.
    const QString version = field(1);
    const TDateTime self = PolyxStrToFloat(field(2));
    const TDateTime orig = PolyxStrToFloat(field(3));
    const TDateTime xlat = PolyxStrToFloat(field(4));
    const int translated = StrToInt(field(5));
    const int untranslated = StrToInt(field(6));
    const std::uint32_t origLCID = lcid(7);
    const std::uint32_t xlatLCID = lcid(8);
    // Kept as raw bytes because the name was written in the ANSI code page, while field() decodes
    // Latin-1.
    const QByteArray name = fields.GetCount() > 9 ? fields.Get(9) : QByteArray();
    FVersion = version;
    FSelfDateTime = self;
    FOrigDateTime = orig;
    FXlatDateTime = xlat;
    FTranslated = translated;
    FUnTranslated = untranslated;
    FOrigLCID = origLCID;
    FXlatLCID = xlatLCID;
    // Drops the first and last byte, the quotes: "a.exe" with its quotes is 7 bytes, of which the
    // middle 5 are kept. Anything under two bytes gives an empty name.
    FOrigFileName = name.size() >= 2 ? kx::fromAnsi(name.mid(1, name.size() - 2)) : QString();
}
