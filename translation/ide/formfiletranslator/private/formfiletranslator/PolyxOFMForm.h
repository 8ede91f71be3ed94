// The form translator's face to the tools: its translator object, the file
// type "OFMFileType" (registered while the package is loaded, with the
// three switches of the form translator read when it starts), and the
// editor form, which shows the original and the translated form beside the
// grid (through the viewer), keeps them on top on request, updates the
// translated form while translations are typed and writes moves and
// resizes made on it back into the grid.
#pragma once

#include "formfiletranslator/Export.h"
#include "formfiletranslator/PolyxFormDesigner.h"
#include "formfiletranslator/PolyxOFMCommon.h"
#include "formfiletranslator/PolyxOFMViewer.h"

#include "translationkernel/PolyxTranslatorForm.h"

#include "loom/Fonts.h"

class FORMFILETRANSLATOR_EXPORT TPolyxOFMForm : public TPolyxTranslatorForm {
public:
    explicit TPolyxOFMForm(QWidget* parent = nullptr);
    ~TPolyxOFMForm() override;

    // The component class of the current row without its "C:".
    QString GetCurrID() override;
    TPolyxTranslator* GetTranslator() override;
    // True unless the column is a validated text column and the selected
    // shown rows' cells in it are not all of the first one's kind
    // (OFMSameValueKind).
    bool IsSelectionOfOneType(int col) override;
    // Loads, then rebuilds the viewer's forms and shows those switched on.
    void LoadFile(const QString& fileName) override;
    void Save() override;
    // The translation column against the original, single-quoted literals.
    bool ValidateText(TPolyxGridModel* grid, int col, int row) override;

    // ---- the commands (byUser: the switch flips; else it keeps its value) ----
    void ShowOrigFormExecute(bool byUser);
    void ShowXlatFormExecute(bool byUser);
    void RefreshXlatFormExecute();
    void OnTopModeExecute();
    bool ShowOrigForm() const { return FShowOrigForm; }
    bool ShowXlatForm() const { return FShowXlatForm; }
    bool StayOnTop() const { return FStayOnTop; }

    // ---- what the user does on the translated form (component paths as
    // "O:Form1.O:Panel1.O:Button1", values in form-file units) ----
    void ComponentMoved(const QString& path, int left, int top);
    void ComponentResized(const QString& path, int width, int height);
    void ComponentSelected(const QString& path);

    // Sets the translated form's property of the row to its translation.
    void UpdateXlatForm(int row);

    // The pick list of the translation column of a row: the value names of
    // an enumeration property of a known class, lowest first; empty else.
    QStringList PickListItems(int row) const;
    // Whether a separator line runs at the top and at the bottom of a row.
    void SeparatorLines(int row, bool& top, bool& bottom) const;

protected:
    void hideEvent(QHideEvent* event) override;

private:
    void writeBack(const QString& path, const std::vector<std::pair<QString, int>>& values);
    void updateOnTopButton();
    void viewerClosed(bool original);
    int firstRow() const;

    bool FShowOrigForm = false;
    bool FShowXlatForm = false;
    bool FStayOnTop = false;
    bool FWritingBack = false;
    std::function<void(int, int)> FInheritedCellChanged;
    std::function<void(int, int, QPainter*, const QRect&)> FInheritedDrawCell;
};

// What the user does on the translated form, handed to the editor that
// showed it (nothing once that editor is gone).
class TPolyxFormDesignerNotifier : public TInterfacedObject, public IPolyxFormDesignerNotifier {
public:
    KX_INTERFACES(IPolyxFormDesignerNotifier)
    POLYX_OFM_STUB_DISPATCH
    explicit TPolyxFormDesignerNotifier(TPolyxOFMForm* form) : FForm(form) {}
    void ComponentMoved(const QString& path, int left, int top) override;
    void ComponentResized(const QString& path, int width, int height) override;
    void ComponentSelected(const QString& path) override;

private:
    QPointer<TPolyxOFMForm> FForm;
};

class TPolyxOFMTranslator : public TPolyxTranslator {
public:
    TPolyxOFMTranslator();
    ~TPolyxOFMTranslator() override;
    TPolyxTranslatorMgrClass GetMgrClass() override;
    TPolyxTranslatorForm* GetForm() override;
    void Shutdown();

private:
    TPolyxOFMForm* FForm = nullptr;
};

class TPolyxFormFileType : public TPolyxBaseFileType {
public:
    using TPolyxBaseFileType::TPolyxBaseFileType;
    int GetColumnCount() override { return 15; }
    TColInfo GetColumnInfo(TPolyxAllColId column) override;
    TFileStats GetStats(const QString& fileName, bool performCheck) override;
    // `object`: a TFormInfo or null.
    QString FormatItem(const QString& text, void* object) override;
};

// The project-source line naming a form resource: Pascal when `pascal`,
// C++ otherwise.
FORMFILETRANSLATOR_EXPORT QString OFMFormatItem(const QString& fileName, const TFormInfo* info, bool pascal);

// The literal typed for a property as the form shows it: a form-text
// string ('Hello', #65'b') gives its text; other text stays as it is.
// False when the text begins as a string but is not a valid one.
FORMFILETRANSLATOR_EXPORT bool PolyxFormLiteralValue(const QString& text, QString& value);

// Whether a cell's text is of the kind of the first selected cell's text:
// a number of the same numeric type; else, the other not being a number, a
// boolean ("True"/"False") when the first is one; text in the same bracket
// pair ([], (), {}); a literal with the same quote (single, or double with
// escapes); and for plain text, a text that is a literal with neither quote.
FORMFILETRANSLATOR_EXPORT bool OFMSameValueKind(const QString& first, const QString& other);

// The pen of the separator lines for a colour scheme's colours: black when
// the edit, non-edit and selection backgrounds are all non-black; else the
// edit foreground unless it equals the selection or the non-edit
// background, then the non-edit foreground.
FORMFILETRANSLATOR_EXPORT TColor OFMSeparatorColor(TColor editBack, TColor editFore, TColor nonEditBack,
                                                   TColor nonEditFore, TColor selectionBack);

FORMFILETRANSLATOR_EXPORT extern TPolyxOFMTranslator* OFMTranslator;

namespace PolyxOFMForm {
void initialization();
void finalization();
} // namespace PolyxOFMForm
