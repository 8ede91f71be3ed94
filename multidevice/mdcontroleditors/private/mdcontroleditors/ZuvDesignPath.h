// The path designer (caption "Path Designer"): a text editor for the path
// data of ZUV path shapes with a live preview, a ZUV path shape that
// follows the text while it parses.
#pragma once

#include "mdcontroleditors/Export.h"

#include "loom/Dialogs.h"
#include "mdformdesigner/ZuvDesignWindows.h"
#include "zuv/Shapes.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;

class MDCONTROLEDITORS_EXPORT TPathDataDesigner : public TZuvDesignWindow {
public:
    explicit TPathDataDesigner(TComponent* owner = nullptr);
    ~TPathDataDesigner() override;

    Zuv::TLayout* previewLayout = nullptr;
    Zuv::TPath* PreviewPath = nullptr;
    QLabel* LabelMemo = nullptr;
    QPlainTextEdit* PathData = nullptr;
    QPushButton* Button1 = nullptr; // Paste
    QPushButton* Button2 = nullptr; // OK
    QPushButton* Button3 = nullptr; // Cancel

    // While the preview is visible, the preview path takes the memo's text;
    // a text that does not parse leaves the preview as it was.
    void PathDataChange();
    // Replaces the memo's text with the clipboard's.
    void Button1Click();
    TModalResult ShowModal();
};

// The window being shown, while one is (the unit's global).
MDCONTROLEDITORS_EXPORT extern TPathDataDesigner* PathDataDesigner;
