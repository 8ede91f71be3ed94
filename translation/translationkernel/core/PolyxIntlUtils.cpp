// The language table and the locale helpers.
#include "translationkernel/PolyxIntlUtils.h"

#include "rtl/CodePages.h"
#include "rtl/Collation.h"
#include "rtl/Exceptions.h"
#include "rtl/Languages.h"
#include "rtl/SysUtils.h"

// Holds the language tables and converts between LCIDs, language tags, locale names, code pages
// and text forms. initialization fills W32Languages from the system's locales through AddLanguage,
// which keeps a list sorted by LCID so that search can halve it; tags are found by a linear scan.
// Lookups try W32Languages first and then NETLanguages, while PolyxLanguages is a view that holds
// to W32Languages. The remaining routines work on plain strings: escaping, comparison and line
// ends.
TPolyxLanguageList* W32Languages = nullptr;
TPolyxLanguageList* NETLanguages = nullptr;
std::uint32_t PolyxDefaultUILocale = 0;
TPolyxLanguages* PolyxLanguages = nullptr;
const QString SUnknown = QStringLiteral("<unknown>");

TPolyxLanguage* TPolyxLanguageList::Items(int index) const
{
    if (index < 0 || index >= Count()) throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    return items_[static_cast<std::size_t>(index)].get();
}

// The list takes ownership but doesn't sort; the index must come from search, or later binary
// searches miss entries.
void TPolyxLanguageList::Insert(int index, std::unique_ptr<TPolyxLanguage> item)
{
    items_.insert(items_.begin() + index, std::move(item));
}

namespace {

// Binary search comparing LCIDs as signed 32-bit numbers: found, or the
// insertion position.
bool search(const TPolyxLanguageList& list, std::uint32_t lcid, int& index)
{
    int lo = 0;
    int hi = list.Count() - 1;
    // Signed order puts LCIDs from 0x80000000 up before the small ones. Lookup and insertion must
    // share this order.
    const auto key = static_cast<std::int32_t>(lcid);
    while (lo <= hi) {
        const int mid = lo + (hi - lo) / 2;
        const auto v = static_cast<std::int32_t>(list.Items(mid)->LocaleID);
        if (v < key) lo = mid + 1;
        else if (v > key) hi = mid - 1;
        else {
            index = mid;
            return true;
        }
    }
    // On a miss, lo is where the key belongs: 1034 in the list 1031, 1033, 1036 ends with index 2.
    index = lo;
    return false;
}

const TPolyxLanguage* byLCID(std::uint32_t lcid)
{
    int i = 0;
    if (W32Languages && search(*W32Languages, lcid, i)) return W32Languages->Items(i);
    if (NETLanguages && search(*NETLanguages, lcid, i)) return NETLanguages->Items(i);
    return nullptr;
}

const TPolyxLanguage* byTag(const QString& tag)
{
    // The lists are sorted by LCID, not by tag, so they are scanned in full. If a tag occurs
    // twice, the first entry wins.
    for (const TPolyxLanguageList* list : {W32Languages, NETLanguages}) {
        if (!list) continue;
        for (int i = 0; i < list->Count(); ++i)
            if (list->Items(i)->LangTag.compare(tag, Qt::CaseInsensitive) == 0) return list->Items(i);
    }
    return nullptr;
}

QString underscoresToDashes(QString s) { return s.replace(QLatin1Char('_'), QLatin1Char('-')); }

// The text up to the first NUL.
QStringView upToNul(const QString& s)
{
    const qsizetype nul = s.indexOf(QChar(0));
    return nul < 0 ? QStringView(s) : QStringView(s).left(nul);
}

int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9') return u - '0';
    if (u >= 'a' && u <= 'f') return u - 'a' + 10;
    if (u >= 'A' && u <= 'F') return u - 'A' + 10;
    return -1;
}

} // namespace

// ---- TPolyxLanguages -------------------------------------------------------------

int TPolyxLanguages::Count() const { return W32Languages ? W32Languages->Count() : 0; }
int TPolyxLanguages::IndexOf(std::uint32_t id) const
{
    int i = 0;
    return (W32Languages && search(*W32Languages, id, i)) ? i : -1;
}
std::uint32_t TPolyxLanguages::GetLCID(int index) const
{
    // A missing table raises the same error as a bad index, so callers have one case to handle.
    if (!W32Languages) throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    return W32Languages->Items(index)->LocaleID;
}
std::uint32_t TPolyxLanguages::GetCodePage(int index) const
{
    if (!W32Languages) throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    return W32Languages->Items(index)->CodePage;
}
QString TPolyxLanguages::GetName(int index) const
{
    if (!W32Languages) throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    return W32Languages->Items(index)->DispName;
}

// ---- routines ----------------------------------------------------------------------

bool AddLanguage(std::uint32_t lcid, std::uint32_t codePage, const QString& name, const QString& langTag,
                 TPolyxLanguageList& list)
{
    int i = 0;
    // An LCID already in the list keeps its old entry; the new name, tag and code page are
    // dropped.
    if (search(list, lcid, i)) return false;
    auto l = std::make_unique<TPolyxLanguage>();
    l->LocaleID = lcid;
    l->CodePage = codePage;
    l->DispName = name;
    l->LangTag = langTag;
    list.Insert(i, std::move(l));
    return true;
}

bool AddLanguage(std::uint32_t lcid, std::uint32_t codePage, const QString& name, const QString& langTag)
{
    if (!W32Languages) W32Languages = new TPolyxLanguageList;
    return AddLanguage(lcid, codePage, name, langTag, *W32Languages);
}

void ClearLanguages()
{
    // This empties W32Languages alone, so LCIDs and tags in NETLanguages can still be found.
    if (W32Languages) W32Languages->Clear();
}

std::uint32_t LCIDToCodePage(std::uint32_t lcid)
{
    if (lcid == 0) return 0;
    const TPolyxLanguage* l = byLCID(lcid);
    return l ? l->CodePage : 0;
}

QString LCIDToLangName(std::uint32_t lcid)
{
    const TPolyxLanguage* l = byLCID(lcid);
    return l ? l->DispName : SUnknown;
}

QString LCIDToLangTag(std::uint32_t lcid)
{
    const TPolyxLanguage* l = byLCID(lcid);
    return l ? l->LangTag : QString();
}

// An entry with an empty tag counts as invalid here, although TryLCIDToLangTag succeeds for it.
bool IsValidLCID(std::uint32_t lcid) { return !LCIDToLangTag(lcid).isEmpty(); }

bool TryLCIDToLangTag(std::uint32_t lcid, QString& tag)
{
    const TPolyxLanguage* l = byLCID(lcid);
    if (!l) return false;
    tag = l->LangTag;
    return true;
}

std::uint32_t LangTagToLCID(const QString& tag)
{
    const TPolyxLanguage* l = byTag(tag);
    // An unknown tag silently gives the user's default language; use TryLangTagToLCID to tell the
    // two apart.
    return l ? l->LocaleID : kx::userDefaultLCID();
}

bool IsValidLangTag(const QString& tag) { return byTag(tag) != nullptr; }

bool TryLangTagToLCID(const QString& tag, std::uint32_t& lcid)
{
    const TPolyxLanguage* l = byTag(tag);
    if (!l) return false;
    lcid = l->LocaleID;
    return true;
}

QString LCIDToLocaleName(std::uint32_t lcid) { return LCIDToLangTag(lcid).replace(QLatin1Char('-'), QLatin1Char('_')); }
std::uint32_t LocaleNameToLCID(const QString& name) { return LangTagToLCID(underscoresToDashes(name)); }
bool IsValidLocaleName(const QString& name) { return IsValidLangTag(underscoresToDashes(name)); }

bool TryLocaleNameToLCID(const QString& name, std::uint32_t& lcid)
{
    // The check comes first because LocaleNameToLCID would return the user's default for an
    // unknown name. On failure lcid is left as it was.
    const bool valid = IsValidLocaleName(name);
    if (valid) lcid = LocaleNameToLCID(name);
    return valid;
}

bool TryLCIDToLocaleName(std::uint32_t lcid, QString& name)
{
    // Here the output is overwritten even on failure, with an empty name.
    name = LCIDToLocaleName(lcid);
    return !name.isEmpty();
}

// The dollar sign is Pascal's hex prefix: 1033 becomes $00000409.
QString LCIDToStr(std::uint32_t lcid) { return QLatin1Char('$') + IntToHex(lcid, 8); }

std::uint32_t StrToLCID(const QString& s)
{
    if (s.isEmpty()) return 0;
    qint64 v = 0;
    // Both signed and unsigned 32-bit forms are accepted, so -1 and 4294967295 give the same LCID.
    // Empty text has already returned 0 without an error.
    if (!TryStrToInt64(s, v) || v < INT32_MIN || v > UINT32_MAX)
        throw Exception(QStringLiteral("'%1' is not a valid LCID value").arg(s));
    return static_cast<std::uint32_t>(v);
}

QString OldLocaleNameToLocaleName(const QString& s)
{
    const qsizetype blank = s.indexOf(QLatin1Char(' '));
    if (blank < 0) return QStringLiteral("en_US");
    // The parts around the first blank change places: "US en" becomes "en_US". Text without a
    // blank gives a fixed name.
    return s.mid(blank + 1) + QLatin1Char('_') + s.left(blank);
}

QString OldLocaleNameToLangTag(const QString& s)
{
    const qsizetype blank = s.indexOf(QLatin1Char(' '));
    if (blank < 0) return QStringLiteral("en-US");
    return s.mid(blank + 1) + QLatin1Char('-') + s.left(blank);
}

std::uint32_t PolyxSetThreadLocale(std::uint32_t) { return static_cast<std::uint32_t>(kx::ansiCodePage()); }

QString StringToWideStringCP(std::uint32_t codePage, const QByteArray& s)
{
    // Code page 0 stands for the ANSI code page, as it does in WideStringToStringCP.
    return kx::decodeCodePage(s, codePage == 0 ? kx::ansiCodePage() : static_cast<int>(codePage));
}

QByteArray WideStringToStringCP(std::uint32_t codePage, const QString& s)
{
    return kx::encodeCodePage(s, codePage == 0 ? kx::ansiCodePage() : static_cast<int>(codePage));
}

QString EscapedTextToWideString(const QString& s)
{
    QString r;
    r.reserve(s.size());
    bool inQuotes = false;
    const qsizetype n = s.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = s[i];
        // Every capital L outside quotes is dropped, not just one that stands before a quote.
        // Inside quotes it is ordinary text.
        if (c == QLatin1Char('L') && !inQuotes) continue;
        if (c == QLatin1Char('"')) {
            // A doubled quote inside a string becomes a backslash and a quote, and the string
            // stays open; a single one opens or closes it.
            if (inQuotes && i + 1 < n && s[i + 1] == QLatin1Char('"')) {
                r += QLatin1String("\\\"");
                ++i;
            } else {
                inQuotes = !inQuotes;
                r += c;
            }
            continue;
        }
        if (c == QLatin1Char('\\') && i + 1 < n && (s[i + 1] == QLatin1Char('x') || s[i + 1] == QLatin1Char('X'))
            && i + 5 < n) {
            int v = 0;
            bool ok = true;
            for (qsizetype k = i + 2; k < i + 6; ++k) {
                const int d = hexDigit(s[k]);
                if (d < 0) ok = false;
                v = v * 16 + (d < 0 ? 0 : d);
            }
            // One bad digit turns the whole escape into a question mark. All six characters are
            // used up either way: five here and one by the loop.
            r += ok ? QChar(static_cast<char16_t>(v)) : QChar(u'?');
            i += 5;
            continue;
        }
        r += c;
    }
    return r;
}

QString WideStringToEscapedText(const QString& s)
{
    QString r;
    r.reserve(s.size() + 4);
    bool inQuotes = false;
    const qsizetype n = s.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = s[i];
        // This must be tested before the plain quote, or an escaped quote would flip inQuotes and
        // the next real one would get the wrong form.
        if (c == QLatin1Char('\\') && i + 1 < n && s[i + 1] == QLatin1Char('"')) {
            r += QLatin1String("\"\"");
            ++i;
        } else if (c == QLatin1Char('"')) {
            if (!inQuotes) r += QLatin1String("L\"");
            else r += c;
            inQuotes = !inQuotes;
        } else if (c.unicode() >= 128) {
            // Each UTF-16 unit is written by itself: é gives \x00E9, and a character outside the
            // basic plane gives two escapes. Only the digits are put in upper case.
            r += QLatin1String("\\x") + QStringLiteral("%1").arg(c.unicode(), 4, 16, QLatin1Char('0')).toUpper();
        } else {
            r += c;
        }
    }
    return r;
}

int PolyxCompareStringW(std::uint32_t locale, std::uint32_t cmpFlags, const char16_t* string1, int count1,
                        const char16_t* string2, int count2)
{
    // Zero reports bad arguments. A count of -1 is allowed and means the text runs to its
    // terminator; otherwise no terminator is needed.
    if (!string1 || !string2 || count1 < -1 || count2 < -1) return 0;
    auto view = [](const char16_t* s, int count) {
        if (count >= 0) return QStringView(s, count);
        qsizetype n = 0;
        while (s[n]) ++n;
        return QStringView(s, n);
    };
    return kx::compareStringLocale(locale, cmpFlags, view(string1, count1), view(string2, count2));
}

int PolyxWideCompareStr(std::uint32_t lcid, const QString& s1, const QString& s2)
{
    // The comparison yields 1, 2 or 3 for less, equal or greater, as Windows does, so taking off 2
    // gives -1, 0 or 1.
    return kx::compareStringLocale(lcid, 0, s1, s2) - 2;
}

bool PolyxWideSameText(std::uint32_t lcid, const QString& s1, const QString& s2)
{
    return kx::compareStringLocale(lcid, 0, s1, s2) == kx::CSTR_EQUAL;
}

bool HasCR(const QString& s) { return upToNul(s).contains(QLatin1Char('\r')); }
bool HasLF(const QString& s) { return upToNul(s).contains(QLatin1Char('\n')); }

QString CRLFtoLF(const QString& s)
{
    const QStringView v = upToNul(s);
    QString r;
    r.reserve(v.size());
    for (qsizetype i = 0; i < v.size(); ++i) {
        if (v[i] == QLatin1Char('\r')) {
            r += QLatin1Char('\n');
            // A following LF is skipped so that the pair gives one line end; a lone CR becomes LF
            // too. Text behind a NUL is not carried over.
            if (i + 1 < v.size() && v[i + 1] == QLatin1Char('\n')) ++i;
        } else {
            r += v[i];
        }
    }
    return r;
}

QString LFtoCRLF(const QString& s)
{
    const QStringView v = upToNul(s);
    QString r;
    r.reserve(v.size() + 8);
    for (qsizetype i = 0; i < v.size(); ++i) {
        // The look back is at the source, so an existing pair isn't given a second CR: "a\nb\r\nc"
        // becomes "a\r\nb\r\nc". A lone CR stays.
        if (v[i] == QLatin1Char('\n') && (i == 0 || v[i - 1] != QLatin1Char('\r'))) r += QLatin1Char('\r');
        r += v[i];
    }
    return r;
}

namespace PolyxIntlUtils {

void initialization()
{
    delete W32Languages;
    W32Languages = new TPolyxLanguageList;
    // The locales may come in any order, since AddLanguage puts each in its place and skips an
    // LCID it already has.
    for (const auto& e : kx::systemLocales())
        AddLanguage(e.lcid, e.ansiCodePage, QString::fromUtf16(e.displayName), QString::fromLatin1(e.tag),
                    *W32Languages);
    NETLanguages = nullptr;
    delete PolyxLanguages;
    PolyxLanguages = new TPolyxLanguages;
}

void finalization()
{
    delete W32Languages;
    // With the pointers null, lookups report unknown languages instead of reaching into freed
    // lists.
    W32Languages = nullptr;
    delete NETLanguages;
    NETLanguages = nullptr;
    delete PolyxLanguages;
    PolyxLanguages = nullptr;
}

} // namespace PolyxIntlUtils
