// The notes class of resource scripts: items keep their texts as C string
// literals with their quotes; notes embedded in an older translated script
// (comment lines and an "Unused" block of commented-out entries) load with
// their translations taken from the script's string tables.
#pragma once

#include "resscripttranslator/Export.h"

#include "translationkernel/PolyxNotes.h"

class RESSCRIPTTRANSLATOR_EXPORT TPolyxRCNotesFile : public TPolyxCustomNotesFile {
public:
    QString GetExts() const override { return QStringLiteral(".rc;.orc"); }
    QString GetType() override { return QStringLiteral("cpp"); }
    void LoadOldNotes(QIODevice& stream) override;
    QString ConvertFromRaw(const QString& text) override { return text; }
    QString ConvertToRaw(const QString& text) override { return text; }
};

// The class reference of TPolyxRCNotesFile.
RESSCRIPTTRANSLATOR_EXPORT TPolyxBaseNotesFileClass PolyxRCNotesClass();
