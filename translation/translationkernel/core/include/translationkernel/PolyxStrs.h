// Run modes, the settings key of the translation tools, their folders and
// the root macros of stored paths.
//
// Translator mode is on when a command-line parameter, in upper case, is
// "-T", "--TRANSLATOR" or "-E"; no-merge mode when one is "--NOMERGE".  The
// command line is scanned once, at unit start-up (or on the first call of
// IsTranslatorMode / PolyxBaseRegKey).  The base key lives in the host's
// settings store.
#pragma once

#include "translationkernel/Export.h"

#include <QString>
#include <QStringList>

TRANSLATIONKERNEL_EXPORT extern QString BinDir;                   // the executable's folder, trailing delimiter
TRANSLATIONKERNEL_EXPORT extern QString PolyxDefaultNotesVersion; // "9.0" or the stored DefaultNotesVersion
TRANSLATIONKERNEL_EXPORT extern bool InIDE;                       // inside the IDE host executable

TRANSLATIONKERNEL_EXPORT bool IsTranslatorMode();
TRANSLATIONKERNEL_EXPORT bool IsNoMergeMode();
// "\Software\Vantrel\QDK\26.0", or "...\26.01" in translator mode.
TRANSLATIONKERNEL_EXPORT QString PolyxBaseRegKey();
TRANSLATIONKERNEL_EXPORT QString PolyxBinDir();
TRANSLATIONKERNEL_EXPORT QString GetDefaultNotesVersion();
// A path below PolyxBinDir as "$(QDK)\" and its relative path; any other
// path unchanged.
TRANSLATIONKERNEL_EXPORT QString PolyxCollapseRootMacro(const QString& path);
// "$(KPX)", "$(ORNITH)", "$(QRV)": the parent of PolyxBinDir; "$(QDK)":
// PolyxBinDir; without regard to case.  The separators after an expanded
// macro become "/" when the folder is a POSIX path.
TRANSLATIONKERNEL_EXPORT QString PolyxExpandRootMacro(const QString& path);

// Scans `args` (the program's arguments, without the program) in place of
// the process's command line and fixes the modes again: the stand-alone
// workspace passes its own command line, tests theirs.
TRANSLATIONKERNEL_EXPORT void PolyxScanCommandLine(const QStringList& args);

namespace PolyxStrs {
void initialization();
void finalization();
} // namespace PolyxStrs
