// The Pascal library source of a language's resource module (the translated
// forms and compiled resource scripts of a project, nothing else) and,
// beside it, the old-style options file that points the compiler's output
// back at the project's directory.
#pragma once

#include "translationwin/Export.h"

#include <QString>

class TLang;
class TProj;
class TStringList;

// Carries the resource name found for a form entry while a library source
// is split.
class TString {
public:
    explicit TString(const QString& Value) : FString(Value) {}
    QString FString;
};

// Writes the library source of Lang into its directory (UTF-8 with a
// byte-order mark, CR LF) from the translated files in Files, whose
// objects are what the file types' FormatItem expects; the entries placed
// are blanked in Files.  Files are placed forms first, then ".zuv", then
// scripts, then the rest.  The library's ".oof" is written when none
// exists, in the IDE or with WriteOptionsOutside.  Result: the library
// source's name in the IDE; outside it a display text ("Project "..."" or,
// when form resource names collide and the source was split into parts,
// "Projects:" with the part names).  Raises EFCreateError when the folder
// or the file cannot be written (the source is written even when building
// its lines failed).
TRANSLATIONWIN_EXPORT QString CreatePascalDLL(TProj& Proj, TLang& Lang, TStringList& Files, bool IncludeRes,
                                              bool WriteOptionsOutside);

// The name of `fileName` relative to the folder `baseDir`, in the Windows
// form the library sources and options files carry ("..\Unit1.ofm").
TRANSLATIONWIN_EXPORT QString PolyxW32RelativeName(const QString& baseDir, const QString& fileName);
