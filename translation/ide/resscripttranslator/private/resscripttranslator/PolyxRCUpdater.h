// The updater of resource scripts: the custom updater's run over the string
// tables of a project's scripts, with their notes named ".rcn" and ".orn",
// translated resource-string scripts named "_ORC.rc", and the project's
// scripts taken from the host's active project.
#pragma once

#include "resscripttranslator/Export.h"

#include "translationkernel/PolyxTranslatorUpdater.h"

class RESSCRIPTTRANSLATOR_EXPORT TPolyxUpdater : public TPolyxCustomUpdater {
public:
    TPolyxUpdater();
    ~TPolyxUpdater() override;

    // The string tables of a source script (read in the original LCID's
    // code page) or of a translated one (in the translation's); a script
    // the resource compiler would reject is reported and gives false.
    bool LoadStrings(const QString& fileName) override;
    QString GetNotesFileName(const QString& xlatFileName) override;
    // The base name; a resource-string script (".orc", any case) becomes a
    // resource script named "_ORC.rc" in place of its extension.
    QString GetXlatFileName(const QString& fileName, const QString& xlatPath, const QString& baseDir,
                            void* object) override;
    IPtr<IPolyxTranslatorCreator> GetCreator() override;
    // The scripts of the host's active project: its modules with an
    // extension of the "RCFileType" file type, and for each ".res" module
    // not named after the project the ".rc" of that name.  False on an
    // error; without an active project the list is empty.
    bool GetProjectFiles(const QString& projectName) override;
    bool IsSeparatedNotes(bool notesExist, bool xlatExists) override;

    const TStringList& Files() const { return FFiles; }
};

namespace PolyxRCUpdater {
// Creates the updater and keeps it in Updater.
void initialization();
} // namespace PolyxRCUpdater
