// ICU collators, one per locale and comparison mode, kept for the process.
#include "rtl/Collation.h"

#include "rtl/Languages.h"

#include <QByteArray>

#include <unicode/ucol.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <new>
#include <utility>

namespace kx {
namespace {

std::mutex gLock;
std::map<std::pair<std::uint32_t, int>, UCollator*> gCollators;

struct Closer {
    ~Closer()
    {
        for (auto& [key, c] : gCollators) ucol_close(c);
    }
} gCloser;

// Mode bits: 1 ignores case, 2 ignores accents.
UCollator* collator(std::uint32_t lcid, int mode)
{
    std::lock_guard g(gLock);
    const auto key = std::make_pair(lcid, mode);
    if (auto it = gCollators.find(key); it != gCollators.end()) return it->second;
    const LocaleEntry* e = findLocale(lcid);
    if (!e) return nullptr;
    QByteArray locale(e->tag);
    locale.replace('-', '_');
    UErrorCode status = U_ZERO_ERROR;
    UCollator* c = ucol_open(locale.constData(), &status);
    if (U_FAILURE(status) || !c) return nullptr;
    switch (mode) {
    case 0: ucol_setStrength(c, UCOL_TERTIARY); break;
    case 1: ucol_setStrength(c, UCOL_SECONDARY); break;
    case 2:
        // Accents ignored, case kept: primary strength with the case level.
        ucol_setStrength(c, UCOL_PRIMARY);
        status = U_ZERO_ERROR;
        ucol_setAttribute(c, UCOL_CASE_LEVEL, UCOL_ON, &status);
        break;
    default: ucol_setStrength(c, UCOL_PRIMARY); break;
    }
    gCollators.emplace(key, c);
    return c;
}

} // namespace

namespace {
UCollator* collatorFor(std::uint32_t lcid, std::uint32_t flags)
{
    if (lcid == 0 || lcid == LOCALE_USER_DEFAULT || lcid == LOCALE_SYSTEM_DEFAULT) lcid = userDefaultLCID();
    const int mode = ((flags & NORM_IGNORECASE) ? 1 : 0) | ((flags & NORM_IGNORENONSPACE) ? 2 : 0);
    // Collators stay for the process: the one a thread used last is
    // answered without the lock (lookups ask for one locale many times).
    thread_local std::uint32_t lastLcid = 0;
    thread_local int lastMode = 0;
    thread_local UCollator* last = nullptr;
    if (last && lastLcid == lcid && lastMode == mode) return last;
    UCollator* c = collator(lcid, mode);
    if (c) {
        lastLcid = lcid;
        lastMode = mode;
        last = c;
    }
    return c;
}

// Without a collator the key is the text's UTF-16 code units, high byte
// first, after `lead`.
void appendCodeUnitKey(QStringView text, char lead, QByteArray& out)
{
    out.reserve(out.size() + 1 + text.size() * 2);
    out.append(lead);
    for (const QChar ch : text)
        out.append(static_cast<char>(ch.unicode() >> 8)).append(static_cast<char>(ch.unicode() & 0xFF));
}

// Appends `lead` and the key (without its terminating zero) to `out`;
// answers the number of bytes appended.
qsizetype appendKey(UCollator* c, QStringView text, char lead, QByteArray& out)
{
    const qsizetype at = out.size();
    if (!c) {
        appendCodeUnitKey(text, lead, out);
        return out.size() - at;
    }
    const auto* s = reinterpret_cast<const UChar*>(text.utf16());
    const auto n = static_cast<int32_t>(text.size());
    // Room for a usual key first; a longer one is made again at its size.
    int32_t room = 256;
    for (;;) {
        if (out.capacity() < at + 1 + room) out.reserve(std::max<qsizetype>(out.capacity() * 2, at + 1 + room));
        out.resize(at + 1 + room);
        out[at] = lead;
        const int32_t len = ucol_getSortKey(c, s, n, reinterpret_cast<uint8_t*>(out.data()) + at + 1, room);
        if (len <= room) {
            // Without the terminating zero.
            out.resize(at + 1 + (len > 0 ? len - 1 : 0));
            return out.size() - at;
        }
        room = len;
    }
}
} // namespace

QByteArray sortKeyLocale(std::uint32_t lcid, std::uint32_t flags, QStringView text)
{
    QByteArray key = sortKeyLocale(lcid, flags, text, '\0');
    key.remove(0, 1);
    return key;
}

QByteArray sortKeyLocale(std::uint32_t lcid, std::uint32_t flags, QStringView text, char lead)
{
    UCollator* c = collatorFor(lcid, flags);
    if (!c) {
        QByteArray key;
        appendCodeUnitKey(text, lead, key);
        return key;
    }
    const auto* s = reinterpret_cast<const UChar*>(text.utf16());
    const auto n = static_cast<int32_t>(text.size());
    // Short keys are made on the stack and copied once at their size.
    uint8_t buffer[256];
    buffer[0] = static_cast<uint8_t>(lead);
    int32_t len = ucol_getSortKey(c, s, n, buffer + 1, static_cast<int32_t>(sizeof buffer - 1));
    if (len <= static_cast<int32_t>(sizeof buffer - 1))
        // Without the terminating zero.
        return QByteArray(reinterpret_cast<const char*>(buffer), 1 + (len > 0 ? len - 1 : 0));
    QByteArray key(static_cast<qsizetype>(len) + 1, Qt::Uninitialized);
    key[0] = lead;
    len = ucol_getSortKey(c, s, n, reinterpret_cast<uint8_t*>(key.data()) + 1, len);
    key.resize(1 + (len > 0 ? len - 1 : 0));
    return key;
}

SortKeyMaker::SortKeyMaker(std::uint32_t lcid, std::uint32_t flags)
{
    if (UCollator* c = collatorFor(lcid, flags)) {
        UErrorCode status = U_ZERO_ERROR;
        UCollator* own = ucol_clone(c, &status);
        if (U_FAILURE(status) || !own) throw std::bad_alloc();
        collator_ = own;
    }
}

SortKeyMaker::~SortKeyMaker()
{
    if (collator_) ucol_close(static_cast<UCollator*>(collator_));
}

qsizetype SortKeyMaker::append(QStringView text, char lead, QByteArray& out)
{
    return appendKey(static_cast<UCollator*>(collator_), text, lead, out);
}

void sortKeyLocale(std::uint32_t lcid, std::uint32_t flags, QStringView text, char lead, QByteArray& out)
{
    out.resize(0);
    appendKey(collatorFor(lcid, flags), text, lead, out);
}

int compareStringLocale(std::uint32_t lcid, std::uint32_t flags, QStringView a, QStringView b)
{
    UCollator* c = collatorFor(lcid, flags);
    if (!c) return 0;
    const UCollationResult r =
        ucol_strcoll(c, reinterpret_cast<const UChar*>(a.utf16()), static_cast<int32_t>(a.size()),
                     reinterpret_cast<const UChar*>(b.utf16()), static_cast<int32_t>(b.size()));
    return r == UCOL_LESS ? CSTR_LESS_THAN : (r == UCOL_EQUAL ? CSTR_EQUAL : CSTR_GREATER_THAN);
}

} // namespace kx
