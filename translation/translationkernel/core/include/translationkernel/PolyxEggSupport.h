// Pseudo-translation ("egging"): a marked fake translation made from a
// per-status, per-kind pattern stored under "EggFormat" of the base key.
#pragma once

#include "translationkernel/Export.h"
#include "translationkernel/PolyxTypes.h"

#include <QString>

// Looks up the pattern "<status key>.<kind>" (one-entry cache); with an
// empty pattern false and `result` is the translation literal; otherwise
// the pattern with "%%" as "%" and "%s"/"%S" as the original literal, and
// true.
TRANSLATIONKERNEL_EXPORT bool GetEggString(TResStatus status, const QString& kind, const QString& origLiteral,
                                           QString& result, const QString& xlatLiteral);
// rsEgged when "UseEggedStatus" was on at start-up, else rsAutoTranslated.
TRANSLATIONKERNEL_EXPORT TResStatus GetEggStatus(TResStatus status, const QString& kind);

namespace PolyxEggSupport {
void initialization();
void finalization();
} // namespace PolyxEggSupport
