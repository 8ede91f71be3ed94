// The "Modules" tab of the editor area: the editor view that hosts the
// Modules view's frame, opens it on the "&Modules" command, saves and
// restores its pane layout with the desktop, and closes when the last
// debugged process ends (when the "Modules View" setting says so).
#pragma once

#include "workbenchextras/Export.h"
#include "workbenchextras/ModulesModel.h"

#include "hostdesign/EditorViewsIntf.h"
#include "rtl/Interfaces.h"

#include <QPointer>
#include <QString>

namespace BaseModulesView {
class TModulesView;
}

namespace ModulesViewEditView {

extern const QString sModulesCaption;                            // "Modules"
WORKBENCHEXTRAS_EXPORT extern const QString sModulesViewSetting; // "Modules View"
// The view's identifier with the host's editor-view manager.
WORKBENCHEXTRAS_EXPORT extern const QString sModulesViewIdentifier; // "ModulesView"

class WORKBENCHEXTRAS_EXPORT TModulesEditView : public TInterfacedObject, public INTACustomEditorView150 {
public:
    KX_INTERFACES(INTACustomEditorView150)
    // Layout: the layout to apply once the frame exists (null: none).
    explicit TModulesEditView(const BaseModulesView::TModViewLayout* Layout = nullptr);
    ~TModulesEditView() override;

    QString GetCaption() override { return sModulesCaption; }
    QString GetEditorWindowCaption() override { return sModulesCaption; }
    QString GetViewIdentifier() override { return sModulesViewIdentifier; }
    QWidget* CreateFrame(QWidget* Parent) override;
    void FrameCreated(QWidget* Frame) override;
    bool GetCanCloneView() override { return true; }
    IPtr<INTACustomEditorView> CloneEditorView() override;
    void Close(bool& Allowed) override { Allowed = true; }
    void SelectView() override {}
    void DeselectView() override {}
    int GetImageIndex() override { return ImageIndex; }
    QString GetTabHintText() override { return sModulesCaption; }
    void CloseAllCalled(bool& ShouldClose) override { ShouldClose = true; }
    // The tab names the view offers, and its status panels (none).
    static void GetViewTabNames(QStringList& Names) { Names << sModulesCaption; }
    static int GetStatusPanelCount() { return 0; }

    BaseModulesView::TModulesView* Frame() const { return FOwnedModView; }
    bool LayoutWaiting() const { return FLayoutSet; }
    void ProcessDestroyed();

    // The desktop: reads the layout keys of the section and applies them to
    // the open Modules view, or opens one that applies them once its frame
    // exists.  SaveViewState writes the keys (zeros before the tab was ever
    // shown and without a layout).
    static IPtr<TModulesEditView> LoadViewState(const QString& DesktopFile, const QString& Section);
    void SaveViewState(const QString& DesktopFile, const QString& Section) const;

    // The Modules tab's image (kept by the workbench registration; -1 none).
    static inline int ImageIndex = -1;

private:
    bool FLayoutSet = false;
    BaseModulesView::TModViewLayout FModViewLayout;
    bool FHasLayout = false;
    QPointer<BaseModulesView::TModulesView> FOwnedModView;
    int FCookie = 0;
};

// Registers the Modules view's kind with the host's editor-view manager
// (the workbench's start-up does); the handle withdraws it again.
[[nodiscard]] kx::RegistrationHandle RegisterModulesEditView();

// The open Modules view (null when none is shown).
WORKBENCHEXTRAS_EXPORT IPtr<TModulesEditView> FindModulesView();
// "&Modules": the open Modules view, or a new one (made through the host's
// editor-view manager once the kind is registered), shown and brought
// forward with the focus on its module tree.
WORKBENCHEXTRAS_EXPORT IPtr<TModulesEditView> ShowModulesView();

} // namespace ModulesViewEditView
