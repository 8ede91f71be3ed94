/*
 * Builds the options page for live preview: a broadcast switch, the server's name and password,
 * and a list of connected devices. Nothing is read from the server until the first show, which
 * fills the controls and registers a listener that keeps the list current. The dialog's broadcast
 * then either writes the edits to the server or reloads the stored options. Disconnecting a device
 * acts at once, without waiting for OK.
 */
#include "devicepreview/LivePreviewOptionsPage.h"

#include "devicepreview/LivePreviewAddInOpts.h"
#include "devicepreview/LivePreviewCommon.h"
#include "hostdesign/RegistrationHandles.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace LivePreviewOptionsPage {

using LivePreviewServer::ExistingLivePreviewSrv;
using LivePreviewServer::LivePreviewSrv;
using LivePreviewServer::TLivePreviewServer;

const QString TLivePreviewOptionsPageSheet::ClassName = QStringLiteral("TLivePreviewOptionsPageSheet");
const QString TLivePreviewOptionsPageSheet::PagePath =
    QStringLiteral("User Interface.Form Designer.Glassview Live Preview");

namespace {
kx::RegistrationHandle gPage;
} // namespace

TLivePreviewOptionsPageSheet::TLivePreviewOptionsPageSheet(TComponent* Owner) : TPropertySheet(Owner)
{
    SetName(ClassName);
    SetCaption(QStringLiteral("Glassview Live Preview"));
    FWidget = new QWidget;
    auto* layout = new QVBoxLayout(FWidget);
    cbEnabled = new TPropCheckBox(FWidget);
    cbEnabled->setText(QStringLiteral("&Broadcast Glassview Live Preview"));
    // The box is tied to the shared option itself, so Cancel has to reload the options to undo a
    // click.
    cbEnabled->SetField(&LivePreviewAddInOpts::LivePreviewOpts().LivePreviewBroadcast);
    layout->addWidget(cbEnabled);
    auto* form = new QFormLayout;
    ebServerName = new QLineEdit(FWidget);
    ebPasswd = new QLineEdit(FWidget);
    ebPasswd->setEchoMode(QLineEdit::Password);
    ebPasswd->setPlaceholderText(sPasswordPlaceholder);
    form->addRow(QStringLiteral("Server &Name:"), ebServerName);
    form->addRow(QStringLiteral("&Password:"), ebPasswd);
    layout->addLayout(form);
    auto* group = new QGroupBox(QStringLiteral("Connected devices"), FWidget);
    auto* groupLayout = new QVBoxLayout(group);
    lvDevices = new QTreeWidget(group);
    lvDevices->setRootIsDecorated(false);
    lvDevices->setHeaderLabels({QStringLiteral("Device"), QStringLiteral("OS")});
    lvDevices->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // With this policy Qt builds the context menu from the actions added to the list.
    lvDevices->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto* acDisconnect = new QAction(QStringLiteral("Disconnect Client"), lvDevices);
    QObject::connect(acDisconnect, &QAction::triggered, lvDevices, [this] { acDisconnectExecute(); });
    QObject::connect(lvDevices, &QTreeWidget::itemSelectionChanged, lvDevices,
                     [this, acDisconnect] { acDisconnect->setEnabled(acDisconnectUpdate()); });
    // Nothing is selected yet; the connection above updates the state with every change of
    // selection.
    acDisconnect->setEnabled(false);
    lvDevices->addAction(acDisconnect);
    groupLayout->addWidget(lvDevices);
    layout->addWidget(group);
}

TLivePreviewOptionsPageSheet::~TLivePreviewOptionsPageSheet()
{
    // The listener exists only once the page has been shown.
    if (FListener) {
        FListener->Detach();
        if (auto* server = ExistingLivePreviewSrv())
            server->UnregisterListener(IPtr<LivePreviewServer::ILivePreviewServerListener>(FListener.get()));
        FListener = nullptr;
    }
    // Clearing the list deletes the items, which leaves the pointers in FItems invalid, so the map
    // is emptied right after.
    lvDevices->clear();
    FItems.clear();
    delete FWidget;
}

void TLivePreviewOptionsPageSheet::PropertySheetShow()
{
    // A later show must not overwrite what the user has typed or register a second listener.
    if (FShown) return;
    FShown = true;
    // The stored password stays stored: the edit starts empty.
    ebPasswd->clear();
    ebServerName->setText(LivePreviewSrv()->GetServerName());
    cbEnabled->UpdateControl();
    FListener = IPtr<LivePreviewCmd::TLivePreviewDeviceListener>(new LivePreviewCmd::TLivePreviewDeviceListener(this));
    LivePreviewSrv()->RegisterListener(IPtr<LivePreviewServer::ILivePreviewServerListener>(FListener.get()));
}

qintptr TLivePreviewOptionsPageSheet::PropertySheetBroadcast(int Msg, qintptr Param)
{
    // A page that was never shown has empty edits, and applying them would overwrite the server's
    // name.
    if (!FShown) return 0;
    if (Msg == 273 && Param == 1) UpdateChanges();
    else if (Msg == 273 && Param == 2) LivePreviewAddInOpts::LivePreviewOpts().Load(); // the box's change goes
    // 110: the page is always valid.
    return 0;
}

void TLivePreviewOptionsPageSheet::UpdateChanges()
{
    TLivePreviewServer* server = LivePreviewSrv();
    server->SetEnabled(cbEnabled->isChecked());
    QString name = ebServerName->text();
    // The machine's own name is stored as an empty name, so the setting does not pin the present
    // host name.
    if (name == LivePreviewCommon::HostName()) name.clear();
    server->SetServerName(name);
    // isModified becomes true through typing, not through clear. An untouched edit thus keeps the
    // stored password, while typing and erasing text sets an empty one.
    if (ebPasswd->isModified()) server->SetServerPassword(ebPasswd->text());
}

bool TLivePreviewOptionsPageSheet::acDisconnectUpdate() const
{
    // An item can stay current after it has been deselected, so both conditions are checked.
    return lvDevices->currentItem() && lvDevices->currentItem()->isSelected();
}

void TLivePreviewOptionsPageSheet::acDisconnectExecute()
{
    QTreeWidgetItem* item = lvDevices->currentItem();
    // The column number comes from ConnectDevice, and without it the device's ID could not be read
    // from the row.
    if (!item || FIdColumn < 0) return;
    LivePreviewSrv()->DisconnectDevice(item->text(FIdColumn));
}

void TLivePreviewOptionsPageSheet::ConnectDevice(const QString& ID)
{
    TLivePreviewServer* server = LivePreviewSrv();
    auto* item = FItems.value(ID);
    if (!item) {
        item = new QTreeWidgetItem(lvDevices);
        FItems.insert(ID, item);
    }
    item->setText(0, server->GetDeviceName(ID));
    item->setText(1, LivePreviewCommon::PlatformName(server->GetDevicePlatform(ID)));
    item->setText(2, server->GetDeviceDescription(ID));
    // The list has two visible columns, so the ID is kept in the item out of sight.
    // acDisconnectExecute reads it back from there.
    item->setText(3, ID);
    FIdColumn = 3;
}

// An unknown ID yields null, which delete ignores.
void TLivePreviewOptionsPageSheet::DisconnectDevice(const QString& ID) { delete FItems.take(ID); }

void initialization()
{
    gPage =
        kx::addOptionPage(TLivePreviewOptionsPageSheet::ClassName, TLivePreviewOptionsPageSheet::PagePath,
                          [](TComponent* owner) -> TPropertySheet* { return new TLivePreviewOptionsPageSheet(owner); });
}

// Ends the registration, so that the dialog no longer calls the creating function.
void finalization() { gPage.reset(); }

} // namespace LivePreviewOptionsPage
