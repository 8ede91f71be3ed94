// The writer of translated resource scripts: each string-table literal of
// the translated script is replaced by its item's translation; every other
// byte of the script stays as it was, and so does the file's time.
#pragma once

#include "resscripttranslator/Export.h"

#include "translationkernel/PolyxIntf.h"

#include <QString>

class RESSCRIPTTRANSLATOR_EXPORT TPolyxCreator : public TInterfacedObject, public IPolyxTranslatorCreator {
public:
    TPolyxCreator() = default;
    ~TPolyxCreator() override;
    KX_INTERFACES(IPolyxTranslatorCreator)

    // Opens the notes file as resource-script notes and writes from them.
    bool Execute(const QString& notesName, const QString& xlatName, std::uint32_t lcid, void* data) override;
    // Writes the translations of the notes into the script xlatName, whose
    // tables are read in the code page of lcid.  False, with the script
    // left as it was, when its tables cannot be read or it cannot be
    // written.
    bool Execute(const IPtr<IPolyxNotesFile>& notes, const QString& xlatName, std::uint32_t lcid, void* data) override;

    // Why the last Execute answered false; empty after a success.
    const QString& LastError() const { return FLastError; }

private:
    QString FLastError;
};

// The comment a translated script without literals consists of.
RESSCRIPTTRANSLATOR_EXPORT extern const QByteArray SEmptyStringTableScript;

namespace PolyxRCCreator {
// Creates the creator and keeps it in Creator.
void initialization();
} // namespace PolyxRCCreator
