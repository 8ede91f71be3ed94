// The options page of the code templates (unit CodeTemplatesOptionsPage):
// a grid of every template (shortcut, language, description) and an editor
// of the focused template's code, stored when the editor loses the focus.
// The package defines the page and does not register it; its "&Add...",
// "&Edit..." and "De&lete" buttons do nothing.
#pragma once

#include "snippetmanager/Export.h"
#include "snippetmanager/TemplateViewForm.h"

#include "hostdesign/EditorWidget.h"
#include "hostdesign/OptionsDialog.h"

#include <array>
#include <functional>

class QPushButton;

namespace CodeTemplatesOptionsPage {

// The page's code editor: the host's edit view over a buffer of its own
// (no file), shown and typed into through the host's editor widget, with
// the environment's tab stops.  It calls OnKeyDown before its own key
// handling and OnExit when it loses the focus.
class SNIPPETMANAGER_EXPORT TKeyPressEditControl : public TEditorWidget {
public:
    explicit TKeyPressEditControl(QWidget* Parent = nullptr);
    ~TKeyPressEditControl() override;
    std::function<void(QKeyEvent*)> OnKeyDown;
    std::function<void()> OnExit;
    // The code in the editor.
    QString Text() const;
    // Shows a code afresh: nothing to undo, the caret at line 1, column 1.
    void SetText(const QString& Text);
    IPtr<TEditBuffer> Buffer() const { return FBuffer; }

protected:
    void keyPressEvent(QKeyEvent* Event) override;
    void focusOutEvent(QFocusEvent* Event) override;

private:
    TKeyPressEditControl(IPtr<TEditBuffer> Buffer, QWidget* Parent);
    IPtr<TEditBuffer> FBuffer;
};

enum TTemplateColumns { tcName = 0, tcLanguage = 1, tcDescription = 2 };

class SNIPPETMANAGER_EXPORT TCodeTemplatesOptionsPg : public TPropertySheet {
public:
    explicit TCodeTemplatesOptionsPg(TComponent* Owner = nullptr);
    ~TCodeTemplatesOptionsPg() override;
    static constexpr int HelpContextId = 1851;

    // PropertySheetShow: the grid filled from the service.
    void PageShown() override;
    QWidget* PageWidget() const override { return FWidget; }
    // PropertySheetBroadcast does nothing.
    qintptr PropertySheetBroadcast(int Msg, qintptr Param) override;

    TBaseVirtualTree* CodeList() const { return FTree; }
    QTreeView* CodeView() const { return FView; }
    TemplateViewForm::TTemplateSortModel* SortModel() const { return FSortModel; }
    TKeyPressEditControl* CodeText() const { return FCodeText; }
    QPushButton* AddButton() const { return FAdd; }
    QPushButton* EditButton() const { return FEdit; }
    QPushButton* DeleteButton() const { return FDelete; }
    std::array<int, 3> TemplateColumnWidths{60, 60, 185};

    QString CellText(PVirtualNode Node, int Column) const;
    void HeaderClick(int Column);
    // The grid's focused node changed: the editor shows its template's code.
    void FocusChanged(PVirtualNode Node);
    // The editor lost the focus: the focused template takes its text and
    // is saved.
    void CodeTextExit();

private:
    IPtr<IOTACodeTemplate> TemplateOf(PVirtualNode Node) const;
    QWidget* FWidget = nullptr;
    TBaseVirtualTree* FTree = nullptr;
    TemplateViewForm::TTemplateSortModel* FSortModel = nullptr;
    QTreeView* FView = nullptr;
    TKeyPressEditControl* FCodeText = nullptr;
    QPushButton* FAdd = nullptr;
    QPushButton* FEdit = nullptr;
    QPushButton* FDelete = nullptr;
    TemplateViewForm::THeaderSort FSort;
};

} // namespace CodeTemplatesOptionsPage
