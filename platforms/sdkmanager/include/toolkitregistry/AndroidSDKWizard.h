// The Android SDK wizard's unit.  For now it holds the NDK header
// translation: the NDK's C headers listed in "munger.patch" rewritten by
// the outside translation library "munger" (beside the bin folder, in
// "binandroid"), each untranslated header kept as "<header>.orig", and a
// marker folder "vntl-cache-dir-<version>" below the NDK's sysroot so that
// one library version translates an NDK once.
#pragma once

#include "toolkitregistry/Export.h"

#include <QString>

namespace AndroidSDKWizard {

class TOOLKITREGISTRY_EXPORT TAndroidPlatformSDKWizard {
public:
    // Never raises; a missing NDK folder, library, export, version text or
    // patch file translates nothing and reports nothing.
    static void TranslateNDKFiles(const QString& NDKBasePath);

    // The folder the library and its patch file are looked for in:
    // "<bin>/../binandroid/", absolute, with a trailing delimiter.
    static QString MungerFolder();
    // The marker folder's name for a library version ("1.2.3" gives
    // "vntl-cache-dir-1_2_3").
    static QString MarkerName(const QString& Version);
};

} // namespace AndroidSDKWizard
