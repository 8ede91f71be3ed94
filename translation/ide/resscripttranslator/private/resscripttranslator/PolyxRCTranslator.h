// The resource-script translator object, its editor form and its file type
// "RCFileType" (extensions ".rc;.orc", "Resource Scripts"), which the
// package registers when it starts and removes when it stops.
#pragma once

#include "resscripttranslator/Export.h"

#include "translationkernel/PolyxTranslatorForm.h"

class RESSCRIPTTRANSLATOR_EXPORT TPolyxRCForm : public TPolyxTranslatorForm {
public:
    explicit TPolyxRCForm(QWidget* parent = nullptr);
    ~TPolyxRCForm() override;

    TPolyxTranslator* GetTranslator() override;
    // Only the translation column is checked: against the original, with
    // the double quote as literal delimiter, escapes and format specifiers
    // checked; a valid text then goes through the status rule.
    bool ValidateText(TPolyxGridModel* grid, int col, int row) override;
};

class RESSCRIPTTRANSLATOR_EXPORT TPolyxRCTranslator : public TPolyxTranslator {
public:
    // Creates the file type and registers it.
    TPolyxRCTranslator();
    ~TPolyxRCTranslator() override;

    TPolyxTranslatorMgrClass GetMgrClass() override;
    // Created without owner on the first call.
    TPolyxTranslatorForm* GetForm() override;
    // Frees the editor form (when one was made) and removes the file type.
    void Shutdown();

private:
    TPolyxRCForm* FForm = nullptr;
};

class TPolyxRCFileType : public TPolyxBaseFileType {
public:
    using TPolyxBaseFileType::TPolyxBaseFileType;

    int GetColumnCount() override { return 10; }
    TColInfo GetColumnInfo(TPolyxAllColId column) override;
    TFileStats GetStats(const QString& fileName, bool performCheck) override;
    // The project-source line that links the translated script.
    QString FormatItem(const QString& text, void* object) override;
};

// The package's translator (made when the package starts).
RESSCRIPTTRANSLATOR_EXPORT extern TPolyxRCTranslator* RCTranslator;

namespace PolyxRCTranslator {
void initialization();
void finalization();
} // namespace PolyxRCTranslator
