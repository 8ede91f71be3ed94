// The style designer's view in the host's editor area: a page captioned
// "Style Designer" whose frame holds the controller's pieces.  One style
// window is open at a time (StyleWindow).
#pragma once

#include "mdstyleeditor/Export.h"
#include "mdstyleeditor/ZuvStyleController.h"

#include "hostdesign/EditorViewsIntf.h"
#include "hostdesign/GraphModel.h"

#include <QPointer>

// What a custom editor view shows in the host's structure view: its kind
// and its context.
struct IOTACustomEditorViewStructure : IInterface {
    KX_INTERFACE(IOTACustomEditorViewStructure, IInterface, "{9A3E6C0B-52D4-4F17-8B6E-E1C74D20A5F3}");
    virtual QString GetStructureType() = 0;
    virtual IPtr<IOTAStructureContext> GetStructureContext() = 0;
};

class MDSTYLEEDITOR_EXPORT TStyleWindow : public TInterfacedObject,
                                          public INTACustomEditorView150,
                                          public IOTACustomEditorViewStructure {
public:
    KX_INTERFACES(INTACustomEditorView150, IOTACustomEditorViewStructure)
    TStyleWindow(Zuv::TStyleBook* styleBook, int styleIndex, const IPtr<IDesigner>& designer);
    ~TStyleWindow() override;

    bool ShowCancelOnConfirmation() const { return showCancel_; }
    void SetShowCancelOnConfirmation(bool value) { showCancel_ = value; }
    TStyleController* Controller() const { return controller_; }
    QWidget* Frame() const { return frame_; }

    // INTACustomEditorView
    QString GetCaption() override;
    QString GetEditorWindowCaption() override;
    QString GetViewIdentifier() override;
    QWidget* CreateFrame(QWidget* parent) override;
    void FrameCreated(QWidget* frame) override;
    bool GetCanCloneView() override { return false; }
    IPtr<INTACustomEditorView> CloneEditorView() override { return {}; }
    // Asks whether to apply a modified style (Yes, No and Cancel while
    // ShowCancelOnConfirmation, else Yes and No); the designer's selection
    // is emptied in every case.
    void Close(bool& allowed) override;
    void SelectView() override;
    void DeselectView() override;
    // INTACustomEditorView150
    int GetImageIndex() override { return 0; }
    QString GetTabHintText() override { return {}; }
    void CloseAllCalled(bool& shouldClose) override { shouldClose = true; }
    // IOTACustomEditorViewStructure
    QString GetStructureType() override;
    IPtr<IOTAStructureContext> GetStructureContext() override;

private:
    bool showCancel_ = true;
    QPointer<QWidget> frame_;
    // Kept alive by its design-notification registration.
    TStyleController* controller_ = nullptr;
};

// The open style window, or null.
MDSTYLEEDITOR_EXPORT extern TStyleWindow* StyleWindow;

// The view's caption, identifier and structure type.
inline constexpr char kStyleDesignerCaption[] = "Style Designer";
