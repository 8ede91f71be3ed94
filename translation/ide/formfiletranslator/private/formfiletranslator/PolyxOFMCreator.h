// The writer of translated form files: the form text is spelled from the
// items of a form notes file (component paths, classes, values and the
// punctuation around them), converted into a form resource and written as
// formatted text, as a binary form or as the generated text.
#pragma once

#include "formfiletranslator/Export.h"
#include "formfiletranslator/PolyxOFMCommon.h"

#include "translationkernel/PolyxIntf.h"

#include <QByteArray>
#include <QString>

#include <vector>

class FORMFILETRANSLATOR_EXPORT TPolyxCreator : public TInterfacedObject, public IPolyxTranslatorCreator {
public:
    TPolyxCreator() = default;
    ~TPolyxCreator() override;
    KX_INTERFACES(IPolyxTranslatorCreator)

    // Opens the notes file and writes the translated form from it.
    bool Execute(const QString& notesName, const QString& xlatName, std::uint32_t lcid, void* data) override;
    // Writes the translated form xlatName from the notes; data points to a
    // TPolyxFormCreatorData (null: translations as formatted text).  False
    // when the conversion or the writing failed.  After a failed conversion
    // the generated text is in the ".ERR_OFM" file beside xlatName, and
    // xlatName is left as it was unless the format is the raw text.
    bool Execute(const IPtr<IPolyxNotesFile>& notes, const QString& xlatName, std::uint32_t lcid, void* data) override;

    bool ShowErrors() const { return FShowErrors; }
    void SetShowErrors(bool value) { FShowErrors = value; }
    const QString& LastError() const { return FLastError; }

    // The form text the items spell, in the order given (unused items and
    // those of Order -1 are passed over), with the "end" lines of the levels
    // still open at the end.
    static QByteArray GenerateFormText(const std::vector<IPtr<IPolyxFormNotesItem>>& items, bool original);

private:
    bool FShowErrors = true;
    QString FLastError;
};

namespace PolyxOFMCreator {
// Creates the creator and keeps it in Creator.
void initialization();
} // namespace PolyxOFMCreator
