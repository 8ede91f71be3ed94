// The interfaces of the editor area's custom views and of the editor-view
// service.  Header-only; the host's editor area, its frames and pages are
// in hostdesign/EditorViews.h (hostdesigneditor).
#pragma once

#include "hostcore/Registrations.h"
#include "loom/StatusBar.h"
#include "rtl/Export.h"
#include "rtl/Interfaces.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <functional>

class QTabWidget;
class QWidget;

struct INTACustomEditorView : IInterface {
    KX_INTERFACE(INTACustomEditorView, IInterface, "{5B1F7C42-9E36-4A0D-8C71-2E94D6A3B150}");
    // The page's tab text, and the text the editor window shows for it.
    virtual QString GetCaption() = 0;
    virtual QString GetEditorWindowCaption() = 0;
    // The kind of view ("ProjectDeployment", ...).
    virtual QString GetViewIdentifier() = 0;
    // Makes the view's frame (its frame class) as a child of Parent; the
    // editor area owns it.
    virtual QWidget* CreateFrame(QWidget* Parent) = 0;
    // The frame exists and is shown in its page.
    virtual void FrameCreated(QWidget* Frame) = 0;
    virtual bool GetCanCloneView() = 0;
    virtual IPtr<INTACustomEditorView> CloneEditorView() = 0;
    // A person closes the page: Allowed false keeps it.
    virtual void Close(bool& Allowed) = 0;
    // The view's page came to the front (after FrameCreated for a new page,
    // on a person's tab choice, or shown again), and went behind another
    // page.  A closed view is not deselected.
    virtual void SelectView() = 0;
    virtual void DeselectView() = 0;
};

struct INTACustomEditorView150 : INTACustomEditorView {
    KX_INTERFACE(INTACustomEditorView150, INTACustomEditorView, "{C3D82A17-46E5-4F9B-A0C2-71B5E8D4F150}");
    // -1: no image.
    virtual int GetImageIndex() = 0;
    virtual QString GetTabHintText() = 0;
    // Close All: ShouldClose false keeps the page.
    virtual void CloseAllCalled(bool& ShouldClose) = 0;
};

// What a view shows on its page besides its frame (optional): its view tabs
// in a tab bar under the frame (no names: no tab bar), the overlay image the
// host draws over the page tab's image (-1: none), and the panels of the
// page's status bar (loom's TStatusBar), each configured by the view.  The host takes them when
// it shows the page and again on ShowEditorView or kx::refreshEditorView.
struct INTACustomEditorViewDisplay : IInterface {
    KX_INTERFACE(INTACustomEditorViewDisplay, IInterface, "{0E6A93C1-7D24-4B58-A1F9-3C62B8E05D47}");
    virtual QStringList GetViewTabNames() = 0;
    virtual int GetOverlayImageIndex() = 0;
    virtual int GetStatusPanelCount() = 0;
    virtual void ConfigurePanel(int Index, TStatusPanel& Panel) = 0;
};

struct IOTAEditorViewServices : IInterface {
    KX_INTERFACE(IOTAEditorViewServices, IInterface, "{75FE2D18-622B-4198-A092-ADD1E91612BD}");
    // Shows the view's page: a new one (frame made, FrameCreated told), or
    // the one it has, brought forward with its caption taken again.
    virtual void ShowEditorView(const IPtr<INTACustomEditorView>& View) = 0;
    // Closes the view's page without asking: its frame is freed, then the
    // host lets go of the view.  Nothing for a view without a page.
    virtual void CloseEditorView(const IPtr<INTACustomEditorView>& View) = 0;
};
