// Pseudo-translation patterns.
#include "translationkernel/PolyxEggSupport.h"

#include "translationkernel/PolyxStrs.h"
#include "translationkernel/PolyxUtils.h"

#include <memory>

namespace {

TResStatus gEggStatus = rsAutoTranslated;
// Only the last key looked up is remembered. gCached tells "never read" from "read and found
// empty", so a missing pattern isn't read again on every call.
QString gCachedKey;
QString gCachedPattern;
bool gCached = false;
std::unique_ptr<TPolyxRegistry> gReader;

QString eggKey() { return PolyxBaseRegKey() + QStringLiteral("\\EggFormat"); }

} // namespace

bool GetEggString(TResStatus status, const QString& kind, const QString& origLiteral, QString& result,
                  const QString& xlatLiteral)
{
    // The caller gets its own translation back whenever no pattern is stored and false is
    // returned.
    result = xlatLiteral;
    const QString key = StatusKeyName(status) + QLatin1Char('.') + kind;
    if (!gCached || key != gCachedKey) {
        if (!gReader) gReader = std::make_unique<TPolyxRegistry>();
        QString pattern;
        // If the key can't be opened the pattern stays empty, and that empty result is cached like
        // any other.
        if (gReader->OpenKeyReadOnly(eggKey())) pattern = gReader->SafeReadStr(key, QString());
        gReader->CloseKey();
        gCachedKey = key;
        gCachedPattern = pattern;
        gCached = true;
    }
    if (gCachedPattern.isEmpty()) return false;
    // One pass: "%%" is a percent sign, "%s" or "%S" the original literal.
    QString r;
    const QString& p = gCachedPattern;
    // "[%s] 100%%" with the literal "Open" gives "[Open] 100%". Inserted text isn't scanned again,
    // so a "%s" inside the literal survives. A "%" at the end or before another character is
    // copied unchanged.
    for (qsizetype i = 0; i < p.size(); ++i) {
        if (p[i] == QLatin1Char('%') && i + 1 < p.size()) {
            if (p[i + 1] == QLatin1Char('%')) {
                r += QLatin1Char('%');
                ++i;
                continue;
            }
            if (p[i + 1] == QLatin1Char('s') || p[i + 1] == QLatin1Char('S')) {
                r += origLiteral;
                ++i;
                continue;
            }
        }
        r += p[i];
    }
    result = r;
    return true;
}

TResStatus GetEggStatus(TResStatus, const QString&) { return gEggStatus; }

namespace PolyxEggSupport {

void initialization()
{
    // Dropping the cache makes the next GetEggString() read the pattern afresh.
    gCached = false;
    gCachedKey.clear();
    gCachedPattern.clear();
    TPolyxRegistry reg;
    gEggStatus = (reg.OpenKeyReadOnly(eggKey()) && reg.SafeReadInt(QStringLiteral("UseEggedStatus"), 0) != 0)
                     ? rsEgged
                     : rsAutoTranslated;
}

void finalization()
{
    gReader.reset();
    gCached = false;
}

} // namespace PolyxEggSupport
