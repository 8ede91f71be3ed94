// The live preview's command module and its "Reachable devices" window.
// When the IDE's main form exists, the module puts a separator and
// "Broadcast to devices" into the View menu and registers the server with
// the designer mirror hub.
#pragma once

#include "devicepreview/Export.h"
#include "devicepreview/LivePreviewServer.h"

#include "hostdesign/DesktopForms.h"
#include "loom/Actions.h"
#include "loom/Menus.h"

#include <QHash>

class QCheckBox;
class QPlainTextEdit;
class QSplitter;
class QTreeWidget;
class QTreeWidgetItem;

namespace LivePreviewCmd {

inline const QString sDeskSection = QStringLiteral("LivePreviewManagerForm");

// The window that lists the reachable devices.
// Hands the server's calls to a window or page that the server must not
// keep alive (it is owned elsewhere).
class DEVICEPREVIEW_EXPORT TLivePreviewDeviceListener : public TInterfacedObject,
                                                        public LivePreviewServer::ILivePreviewServerListener {
public:
    KX_INTERFACES(ILivePreviewServerListener)
    struct Target {
        virtual ~Target() = default;
        virtual void UpdateStatus() = 0;
        virtual void ConnectDevice(const QString& ID) = 0;
        virtual void DisconnectDevice(const QString& ID) = 0;
    };
    explicit TLivePreviewDeviceListener(Target* target) : FTarget(target) {}
    void Detach() { FTarget = nullptr; }
    void UpdateStatus() override
    {
        if (FTarget) FTarget->UpdateStatus();
    }
    void ConnectDevice(const QString& ID) override
    {
        if (FTarget) FTarget->ConnectDevice(ID);
    }
    void DisconnectDevice(const QString& ID) override
    {
        if (FTarget) FTarget->DisconnectDevice(ID);
    }

private:
    Target* FTarget;
};

class DEVICEPREVIEW_EXPORT TLivePreviewManagerForm : public TDockableToolbarForm,
                                                     public TLivePreviewDeviceListener::Target {
public:
    explicit TLivePreviewManagerForm(TComponent* Owner);
    ~TLivePreviewManagerForm() override;
    void UpdateStatus() override;
    void ConnectDevice(const QString& ID) override;
    void DisconnectDevice(const QString& ID) override;

    void cbEnabledClick();

    QCheckBox* cbEnabled = nullptr;
    QTreeWidget* lvDevices = nullptr;
    QPlainTextEdit* DebugPane = nullptr;
    // The list's item of a device; null when not listed.
    QTreeWidgetItem* ItemOf(const QString& ID) const { return FItems.value(ID); }

private:
    void SetBox(bool Checked);
    IPtr<TLivePreviewDeviceListener> FListener;
    bool FUpdating = false;
    QHash<QString, QTreeWidgetItem*> FItems;
};

class DEVICEPREVIEW_EXPORT TdmLivePreviewCmd : public TComponent {
public:
    explicit TdmLivePreviewCmd(TComponent* Owner);
    ~TdmLivePreviewCmd() override;

    void acShowDockableFormExecute();
    void acToggleLivePreviewBroadcastExecute();
    void acToggleLivePreviewBroadcastUpdate();
    // The View menu's items and the hub registration.
    void MainIDEFormInitialized();

    TActionList* ActionList = nullptr;
    // The two action images (the package's bitmaps SHOWDOCKABLEFORM and
    // TOGGLEBROADCAST); the actions' indexes are the host's once the list
    // went into the IDE's images.
    TImageList* ImageList = nullptr;
    TAction* acShowDockableForm = nullptr;
    TAction* acToggleLivePreviewBroadcast = nullptr;
    TPopupMenu* PopupMenu = nullptr;
    TMenuItem* miLivePreviewSeparator = nullptr;
    TMenuItem* imGlassviewPreview = nullptr;
    TMenuItem* miToggleLivePreviewBroadcast = nullptr;
    TMenuItem* miShowDockableForm = nullptr;
    TLivePreviewManagerForm* DockableForm = nullptr;

private:
    kx::RegistrationHandle FDesktopForm;
};

// The module while it exists.
DEVICEPREVIEW_EXPORT extern TdmLivePreviewCmd* dmLivePreviewCmd;

// The package's resources come with the unit and go with it.
DEVICEPREVIEW_EXPORT void initialization();
DEVICEPREVIEW_EXPORT void IDERegister();
DEVICEPREVIEW_EXPORT void finalization();

} // namespace LivePreviewCmd
