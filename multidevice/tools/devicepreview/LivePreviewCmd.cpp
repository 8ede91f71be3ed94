/*
 * Adds the live preview commands to the IDE's menu and provides the dockable window that lists
 * devices. Once the main form exists, the command module is created, merges its images, adds its
 * menu items and registers the preview server with the IDE's mirror service. The toggle action and
 * the window's check box both work on the server's enabled flag and keep no state of their own.
 * Device rows come from the server through a listener, and destroying the module takes its
 * additions out of the IDE again.
 */
#include "devicepreview/LivePreviewCmd.h"

#include "devicepreview/LivePreviewCommon.h"
#include "hostcore/HostEvents.h"
#include "hostcore/RegistrationList.h"
#include "hostdesign/RegistrationHandles.h"
#include "hostdesign/ToolsAPI.h"
#include "rtl/PackageResources.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QIcon>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

alignas(16) extern const unsigned char kx_devicepreview_resources[];

namespace LivePreviewCmd {

using LivePreviewCommon::TListenerStatus;
using LivePreviewServer::ExistingLivePreviewSrv;
using LivePreviewServer::LivePreviewSrv;
using LivePreviewServer::TLivePreviewServer;

TdmLivePreviewCmd* dmLivePreviewCmd = nullptr;

namespace {
// Holds the main form handlers, which last until finalization. The menu items have a list of their
// own because they must go whenever the module does.
kx::RegistrationList gRegistrations;
kx::RegistrationList gMenuItems;

// Gives an empty pointer when the IDE services do not offer the mirror service, so callers test
// the result.
IPtr<IMirrorService> hub() { return Supports<IMirrorService>(KestrixIDEServices()); }
} // namespace

// --- the "Reachable devices" window -------------------------------------------

TLivePreviewManagerForm::TLivePreviewManagerForm(TComponent* Owner)
    : TDockableToolbarForm(Owner, sDeskSection), FListener(new TLivePreviewDeviceListener(this))
{
    SetName(QStringLiteral("LivePreviewManagerForm"));
    SetCaption(QStringLiteral("Reachable devices"));
    HelpContext = 16821;
    QWidget* client = Widget();
    client->resize(589, 720);
    client->setMinimumSize(200, 300);
    QLayout* layout = client->layout(); // the form's own, filling the client area
    auto* top = new QWidget(client);
    top->setObjectName(QStringLiteral("TopToolbar"));
    auto* topLayout = new QVBoxLayout(top);
    cbEnabled = new QCheckBox(QStringLiteral("Enable device previews"), top);
    cbEnabled->setObjectName(QStringLiteral("cbEnabled"));
    topLayout->addWidget(cbEnabled);
    layout->addWidget(top);
    auto* splitter = new QSplitter(Qt::Vertical, client);
    splitter->setObjectName(QStringLiteral("DebugSplitter"));
    lvDevices = new QTreeWidget(splitter);
    lvDevices->setObjectName(QStringLiteral("lvDevices"));
    lvDevices->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lvDevices->setRootIsDecorated(false);
    lvDevices->setHeaderLabels(
        {QStringLiteral("Device"), QStringLiteral("OS"), QStringLiteral("Name"), QStringLiteral("Status")});
    DebugPane = new QPlainTextEdit(splitter);
    DebugPane->setObjectName(QStringLiteral("DebugPane"));
    layout->addWidget(splitter);
    // The device menu's three items ("Attach to form...", "Stop broadcast",
    // "Forbid device") have no command; they are left out.

    // FormCreate: only the "Device" column stays, at 90% of the list's width.
    lvDevices->setColumnCount(1);
    lvDevices->setColumnWidth(0, int(lvDevices->width() * 0.9));
    DebugPane->hide();
    SetBox(LivePreviewSrv()->GetEnabled());
    // The clicked signal comes from a click, not from setChecked, so the SetBox call above does
    // not reach the server.
    QObject::connect(cbEnabled, &QCheckBox::clicked, cbEnabled, [this] { cbEnabledClick(); });
    // Registering comes last, so that a callback from the server finds the check box and the list
    // already built.
    LivePreviewSrv()->RegisterListener(IPtr<LivePreviewServer::ILivePreviewServerListener>(FListener.get()));
}

TLivePreviewManagerForm::~TLivePreviewManagerForm()
{
    FListener->Detach();
    // The server may already be gone, in which case there is nothing to unregister from.
    if (TLivePreviewServer* server = ExistingLivePreviewSrv())
        server->UnregisterListener(IPtr<LivePreviewServer::ILivePreviewServerListener>(FListener.get()));
    // Without this the module would focus or delete a window that no longer exists. With the
    // pointer cleared, the next show command makes a new one.
    if (dmLivePreviewCmd && dmLivePreviewCmd->DockableForm == this) dmLivePreviewCmd->DockableForm = nullptr;
}

void TLivePreviewManagerForm::SetBox(bool Checked)
{
    // The flag makes cbEnabledClick ignore changes that come from the program rather than the
    // user.
    FUpdating = true;
    cbEnabled->setChecked(Checked);
    FUpdating = false;
}

void TLivePreviewManagerForm::cbEnabledClick()
{
    if (FUpdating) return;
    LivePreviewSrv()->SetEnabled(cbEnabled->isChecked());
    // The box is set from what the server reports afterwards, so a request that did not take
    // effect does not leave a wrong check mark.
    SetBox(LivePreviewSrv()->GetEnabled());
}

void TLivePreviewManagerForm::UpdateStatus() { SetBox(LivePreviewSrv()->GetEnabled()); }

// Serves both for a new device and for a change to a known one: a known ID reuses its row, so
// repeated calls add no duplicates.
void TLivePreviewManagerForm::ConnectDevice(const QString& ID)
{
    TLivePreviewServer* server = LivePreviewSrv();
    auto* item = FItems.value(ID);
    if (!item) {
        item = new QTreeWidgetItem(lvDevices);
        FItems.insert(ID, item);
    }
    const TListenerStatus status = server->GetDeviceStatus(ID);
    QString statusText = LivePreviewCommon::ListenerStatusText(status);
    if (status == TListenerStatus::Broadcasting) {
        const QString form = server->GetDeviceForm(ID);
        // A broadcasting device also shows its form, as the status text, " - " and the form's
        // name. An empty name is shown as sCurrentForm.
        statusText += QStringLiteral(" - ") + (form.isEmpty() ? LivePreviewCommon::sCurrentForm : form);
    }
    item->setText(0, server->GetDeviceName(ID));
    // Columns 1 to 3 are filled although the list shows one column; the item keeps their texts.
    item->setText(1, LivePreviewCommon::PlatformName(server->GetDevicePlatform(ID)));
    item->setText(2, server->GetDeviceDescription(ID));
    item->setText(3, statusText);
}

// Deleting the item also removes its row. For an unknown ID take returns null and the delete does
// nothing.
void TLivePreviewManagerForm::DisconnectDevice(const QString& ID) { delete FItems.take(ID); }

// --- the command module --------------------------------------------------------

TdmLivePreviewCmd::TdmLivePreviewCmd(TComponent* Owner) : TComponent(Owner)
{
    SetName(QStringLiteral("dmLivePreviewCmd"));
    ActionList = new TActionList(this);
    ImageList = new TImageList(this);
    ImageList->SetName(QStringLiteral("ImageList"));
    // The order fixes the image numbers used below: SHOWDOCKABLEFORM is 0 and TOGGLEBROADCAST is
    // 1. The bitmaps are looked up under the package name that initialization registers, so that
    // must have run before.
    for (const char* name : {"SHOWDOCKABLEFORM", "TOGGLEBROADCAST"})
        ImageList->Add(QIcon(kx::packageResourcePath(QStringLiteral("devicepreview"), QLatin1String(kx::rtBitmap),
                                                     QLatin1String(name))));
    acShowDockableForm = new TAction(this);
    acShowDockableForm->SetName(QStringLiteral("acShowDockableForm"));
    acShowDockableForm->SetCategory(QStringLiteral("View"));
    acShowDockableForm->SetCaption(QStringLiteral("Glassview Live Preview Manager"));
    acShowDockableForm->SetHint(QStringLiteral("Show Glassview Live Preview Manager"));
    acShowDockableForm->SetHelpContext(-1);
    acShowDockableForm->SetImageIndex(0);
    acShowDockableForm->SetActionList(ActionList);
    acShowDockableForm->OnExecute = [this](TComponent*) { acShowDockableFormExecute(); };
    acToggleLivePreviewBroadcast = new TAction(this);
    acToggleLivePreviewBroadcast->SetName(QStringLiteral("acToggleLivePreviewBroadcast"));
    acToggleLivePreviewBroadcast->SetCategory(QStringLiteral("View"));
    acToggleLivePreviewBroadcast->SetCaption(QStringLiteral("Broadcast to devices"));
    acToggleLivePreviewBroadcast->SetImageIndex(1);
    acToggleLivePreviewBroadcast->SetActionList(ActionList);
    acToggleLivePreviewBroadcast->OnExecute = [this](TComponent*) { acToggleLivePreviewBroadcastExecute(); };
    acToggleLivePreviewBroadcast->OnUpdate = [this](TComponent*) { acToggleLivePreviewBroadcastUpdate(); };
    PopupMenu = new TPopupMenu(this);
    // An item with an action is given no caption of its own, which is why those calls pass an
    // empty one.
    auto item = [this](const QString& name, const QString& caption, TAction* action) {
        auto* i = new TMenuItem(this);
        i->SetName(name);
        if (action) i->SetAction(action);
        else i->SetCaption(caption);
        PopupMenu->Items()->Add(i);
        return i;
    };
    miLivePreviewSeparator = item(QStringLiteral("miLivePreviewSeparator"), QStringLiteral("-"), nullptr);
    imGlassviewPreview = item(QStringLiteral("imGlassviewPreview"), QStringLiteral("Glassview Preview"), nullptr);
    miToggleLivePreviewBroadcast =
        item(QStringLiteral("miToggleLivePreviewBroadcast"), {}, acToggleLivePreviewBroadcast);
    miShowDockableForm = item(QStringLiteral("miShowDockableForm"), {}, acShowDockableForm);
    // DataModuleCreate: desktop layouts can make and restore the window.
    FDesktopForm = kx::addDesktopForm(QStringLiteral("TLivePreviewManagerForm"), sDeskSection,
                                      QStringLiteral("LivePreviewManagerForm"), &DockableForm);
}

TdmLivePreviewCmd::~TdmLivePreviewCmd()
{
    // The menu registrations refer to items and actions owned by this module, so they are dropped
    // before those are destroyed.
    gMenuItems.reset();
    // The registration holds the address of DockableForm, so it must end before the window and
    // this member go away.
    FDesktopForm.reset();
    delete DockableForm;
    if (TLivePreviewServer* server = ExistingLivePreviewSrv())
        if (const auto h = hub()) h->UnregisterListener(IPtr<IMirrorListener>(static_cast<IMirrorListener*>(server)));
    if (dmLivePreviewCmd == this) dmLivePreviewCmd = nullptr;
}

void TdmLivePreviewCmd::acShowDockableFormExecute()
{
    // The window is made on the first request and reused afterwards. Application owns it, but this
    // module deletes it if it is still there.
    if (!DockableForm) DockableForm = new TLivePreviewManagerForm(Application());
    FocusWindow(DockableForm);
}

void TdmLivePreviewCmd::acToggleLivePreviewBroadcastExecute()
{
    TLivePreviewServer* server = LivePreviewSrv();
    server->SetEnabled(!server->GetEnabled());
    acToggleLivePreviewBroadcastUpdate();
}

void TdmLivePreviewCmd::acToggleLivePreviewBroadcastUpdate()
{
    acToggleLivePreviewBroadcast->SetChecked(LivePreviewSrv()->GetEnabled());
}

void TdmLivePreviewCmd::MainIDEFormInitialized()
{
    const auto services = Supports<INTAServices>(KestrixIDEServices());
    // The exception makes mainFormCreated delete the half-connected module.
    if (!services) throw Exception(QStringLiteral("The IDE services are not available"));
    // The actions show their images from the IDE's list from now on.
    const int offset = services->AddImages(ImageList);
    // Turns the module's own image numbers into numbers in the IDE's list: with an offset of 40,
    // images 0 and 1 become 40 and 41. Running this twice would add the offset twice.
    for (TAction* action : {acShowDockableForm, acToggleLivePreviewBroadcast})
        action->SetImageIndex(offset + action->ImageIndex());
    // The separator has to be added first, because the toggle item is then placed by the
    // separator's name.
    gMenuItems << kx::addActionMenu(QStringLiteral("ViewsMenu"), nullptr, miLivePreviewSeparator, true, true)
               << kx::addActionMenu(QStringLiteral("miLivePreviewSeparator"), acToggleLivePreviewBroadcast,
                                    miToggleLivePreviewBroadcast, true, false);
    services->UpdateMenuAccelerators(services->GetMainMenu());
    // From here on the server hears from the mirror service; the module's destructor unregisters
    // it.
    if (const auto h = hub()) h->RegisterListener(LivePreviewServer::LivePreviewSrvListener());
    acToggleLivePreviewBroadcastUpdate();
}

namespace {
void mainFormCreated()
{
    auto* module = new TdmLivePreviewCmd(Application());
    // Set before the initialization, so code that runs during it can already find the module. On
    // failure the pointer is cleared and the exception passed on.
    dmLivePreviewCmd = module;
    try {
        module->MainIDEFormInitialized();
    } catch (...) {
        delete module;
        dmLivePreviewCmd = nullptr;
        throw;
    }
}
} // namespace

void initialization() { kx::registerPackageResources(QStringLiteral("devicepreview"), kx_devicepreview_resources); }

void IDERegister()
{
    // The module is deleted with the main form or by finalization, whichever comes first. Its
    // destructor clears dmLivePreviewCmd, so the second delete meets a null pointer.
    gRegistrations << kx::addHandler(MainFormCreated(), [] { mainFormCreated(); })
                   << kx::addHandler(MainFormDestroyed(), [] { delete dmLivePreviewCmd; });
}

void finalization()
{
    // What the module put into the IDE goes with the package.
    delete dmLivePreviewCmd;
    gRegistrations.reset();
    kx::unregisterPackageResources(QStringLiteral("devicepreview"));
}

} // namespace LivePreviewCmd
