// The "Device Manager" options page: filling from the designer-device
// service, groups, thumbnails, keeping exactly one default, add, edit,
// delete, set as default, and the dialog's OK and Cancel.
#include "devicecatalog/DeviceManagerOptionsPage.h"
#include "devicecatalog/DeviceEditorDlg.h"

#include "DeviceCatalogLog.h"

#include "hostdesign/DesignerDevices.h"
#include "hostdesign/RegistrationHandles.h"
#include "loom/Dialogs.h"

#include <QAction>
#include <QFileInfo>
#include <QFont>
#include <QHBoxLayout>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QUuid>
#include <QVBoxLayout>

#include <algorithm>

namespace DeviceManagerOptionsPage {

// Shows the designer devices as a list of icons and keeps one TDeviceFeatures record per item,
// tied to it by a raw pointer in the item's data. The first showing fills list, records and images
// from the device service; the add, edit, delete and default commands then change a record, write
// it to the service and refresh picture, bold captions and order. PropertySheetBroadcast ends the
// work by applying or discarding the service's pending changes. Items refer to FImages by index,
// so an image may be taken out only through SetThumbnail, which renumbers the rest.
const QString TDeviceManagerPage::ClassName = QStringLiteral("TDeviceManagerPage");
const QString TDeviceManagerPage::PagePath = QStringLiteral("User Interface.Form Designer.Device Manager");

namespace {
kx::RegistrationHandle gPage;

// The data each item carries: the address of its record in FRecords, its index in FImages (-1 for
// no image yet) and its OS family number, which serves as the group id.
constexpr int RecordRole = Qt::UserRole;
constexpr int ImageRole = Qt::UserRole + 1;
constexpr int GroupRole = Qt::UserRole + 2;

IPtr<IOTADesignerDeviceEditServices> editServices()
{
    return Supports<IOTADesignerDeviceEditServices>(DesignerDeviceServices());
}

// The built-in icons of imDevices, one per OS family value: a device
// outline with the family's initial.
const QList<QImage>& builtInIcons()
{
    static const QList<QImage> icons = [] {
        QList<QImage> list;
        // One colour per family name: the loop below indexes this array by name, so a longer
        // cOSFamilyDisplayNames needs more colours here.
        const QColor colours[] = {QColor(0, 120, 215),  QColor(120, 120, 120), QColor(60, 60, 60),
                                  QColor(61, 220, 132), QColor(233, 84, 32),   QColor(160, 160, 160)};
        for (int i = 0; i < cOSFamilyDisplayNames.size(); ++i) {
            QImage img(TDeviceManagerPage::ThumbnailSize, TDeviceManagerPage::ThumbnailSize, QImage::Format_ARGB32);
            img.fill(Qt::transparent);
            QPainter p(&img);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(QPen(colours[i], 3));
            p.setBrush(Qt::white);
            // Centred in the 64 pixel square: 16 + 32 + 16 across and 4 + 56 + 4 down.
            p.drawRoundedRect(QRectF(16, 4, 32, 56), 5, 5);
            p.setFont(QFont(QStringLiteral("Sans"), 14, QFont::Bold));
            p.drawText(QRect(16, 4, 32, 56), Qt::AlignCenter, cOSFamilyDisplayNames[i].left(1));
            list << img;
        }
        return list;
    }();
    return icons;
}
} // namespace

// Builds the widgets and wires them up but loads no devices; that waits for PropertySheetShow. The
// connections use FWidget as context, so they end with it and no lambda runs on a destroyed page.
TDeviceManagerPage::TDeviceManagerPage(TComponent* Owner) : TPropertySheet(Owner)
{
    SetCaption(QStringLiteral("Device Manager"));
    FWidget = new QWidget;
    FWidget->setObjectName(QStringLiteral("DeviceManagerPage"));
    FWidget->setWindowTitle(QStringLiteral("Device Manager"));
    auto* layout = new QVBoxLayout(FWidget);
    lvDevices = new QListWidget(FWidget);
    lvDevices->setObjectName(QStringLiteral("lvDevices"));
    lvDevices->setViewMode(QListView::IconMode);
    lvDevices->setIconSize(QSize(ThumbnailSize, ThumbnailSize));
    lvDevices->setResizeMode(QListView::Adjust);
    lvDevices->setEditTriggers(QAbstractItemView::NoEditTriggers); // no renaming in place
    lvDevices->setContextMenuPolicy(Qt::ActionsContextMenu);
    layout->addWidget(lvDevices, 1);
    auto* panel = new QHBoxLayout;
    layout->addLayout(panel);
    auto makeAction = [&](const QString& caption, bool enabled) {
        auto* a = new QAction(caption, FWidget);
        a->setEnabled(enabled);
        return a;
    };
    acSetAsDefault = makeAction(QStringLiteral("&Set as default"), true);
    acAdd = makeAction(QStringLiteral("&Add..."), true);
    // Edit and Delete start disabled because nothing is selected yet; lvDevicesSelectItem turns
    // them on for user-defined devices.
    acEdit = makeAction(QStringLiteral("&Edit..."), false);
    acDelete = makeAction(QStringLiteral("&Delete"), false);
    for (QAction* a : {acAdd, acEdit, acDelete}) {
        lvDevices->addAction(a);
        auto* b = new QPushButton(FWidget);
        b->setText(a->text());
        b->setEnabled(a->isEnabled());
        // The action holds the enabled state and the button follows it, so the rest of the code
        // switches only the action. Clicks go the other way, from the button to the action's
        // trigger.
        QObject::connect(a, &QAction::changed, b, [a, b] { b->setEnabled(a->isEnabled()); });
        QObject::connect(b, &QPushButton::clicked, a, &QAction::trigger);
        panel->addWidget(b);
    }
    panel->addStretch();
    QObject::connect(acAdd, &QAction::triggered, FWidget, [this] { acAddExecute(); });
    QObject::connect(acEdit, &QAction::triggered, FWidget, [this] { acEditExecute(); });
    QObject::connect(acDelete, &QAction::triggered, FWidget, [this] { acDeleteExecute(); });
    QObject::connect(acSetAsDefault, &QAction::triggered, FWidget, [this] { acSetAsDefaultExecute(); });
    QObject::connect(lvDevices, &QListWidget::itemSelectionChanged, FWidget, [this] { lvDevicesSelectItem(); });
    QObject::connect(lvDevices, &QListWidget::itemDoubleClicked, FWidget,
                     [this](QListWidgetItem* item) { lvDevicesDblClick(item); });
}

TDeviceManagerPage::~TDeviceManagerPage()
{
    // The list must be emptied while it still exists; deleting FWidget takes the list and the
    // actions, its children, along.
    ClearDeviceList();
    delete FWidget;
}

void TDeviceManagerPage::PropertySheetShow()
{
    // Filling again on a later showing would replace the records, and with them the flags and
    // image indexes the page has built up since.
    if (FShown) return;
    FShown = true;
    PopulateDeviceList();
}

qintptr TDeviceManagerPage::PropertySheetBroadcast(int Msg, qintptr Param)
{
    // A page that was never shown has no records and made no changes, so neither closing command
    // has anything to do.
    if (!FShown) return 0;
    if (Msg == 273 && Param == 1) UpdateChanges();
    else if (Msg == 273 && Param == 2) CancelChanges();
    // 110, the validation request: the page is always valid, as renaming
    // in place is refused.
    return 0;
}

// Items go before records because they hold raw pointers into FRecords. FGroups is left alone;
// PopulateDeviceList resets it itself.
void TDeviceManagerPage::ClearDeviceList()
{
    if (lvDevices) lvDevices->clear();
    FRecords.clear();
    FImages.clear();
}

// Returns a snapshot of the pointers, so callers can loop over it while changing item data.
QList<QListWidgetItem*> TDeviceManagerPage::Items() const
{
    QList<QListWidgetItem*> items;
    for (int i = 0; i < lvDevices->count(); ++i) items << lvDevices->item(i);
    return items;
}

TDeviceFeatures* TDeviceManagerPage::Record(QListWidgetItem* Item) const
{
    // An item without this data yields 0 and thus a null record, which callers have to check for.
    return Item ? reinterpret_cast<TDeviceFeatures*>(Item->data(RecordRole).value<quintptr>()) : nullptr;
}

int TDeviceManagerPage::GroupId(QListWidgetItem* Item) const { return Item ? Item->data(GroupRole).toInt() : -1; }

bool TDeviceManagerPage::IsBold(QListWidgetItem* Item) const { return Item && Item->font().bold(); }

void TDeviceManagerPage::SelectItem(QListWidgetItem* Item)
{
    lvDevices->setCurrentItem(Item);
    // Called directly as well, since the list sends no selection signal when the item was already
    // the selected one.
    lvDevicesSelectItem();
}

QImage TDeviceManagerPage::ItemImage(QListWidgetItem* Item) const
{
    const int index = Item ? Item->data(ImageRole).toInt() : -1;
    return index >= 0 && index < FImages.size() ? FImages[index] : QImage();
}

int TDeviceManagerPage::DefaultDevice() const
{
    for (int i = 0; i < lvDevices->count(); ++i)
        if (TDeviceFeatures* r = Record(lvDevices->item(i)); r && r->Default) return i;
    return -1;
}

// Rebuilds everything from the service: for each name a record, an item, a group and a thumbnail,
// then order and bold captions once at the end. Without either service interface the list stays
// empty and Add is disabled.
void TDeviceManagerPage::PopulateDeviceList()
{
    FGroups.clear();
    ClearDeviceList();
    const IPtr<IOTADesignerDeviceServices> services = DesignerDeviceServices();
    const IPtr<IOTADesignerDeviceEditServices> edit = editServices();
    if (!services || !edit) {
        acAdd->setEnabled(false);
        return;
    }
    lvDevices->setUpdatesEnabled(false);
    bool defaultSeen = false;
    for (const QString& name : edit->DeviceNames()) {
        const IPtr<IOTADesignerDevice> device = services->GetDevice(name);
        if (!device) continue;
        auto record = std::make_unique<TDeviceFeatures>(device->GetName());
        ZuvDeviceDesignerTypes::PopulateDevice(*device, *record);
        // Only the first device reported as default keeps the flag. If A and C both claim it, A's
        // record gets true and C's false; the service is not written here.
        record->Default = device->GetDefault() && !defaultSeen;
        defaultSeen = defaultSeen || record->Default;
        const IPtr<IOTADesignerDeviceEditor> editor = Supports<IOTADesignerDeviceEditor>(device);
        record->SetThumbnail(editor ? editor->GetThumbnail() : QString());
        auto* item = new QListWidgetItem(record->DisplayName);
        // The pointer stays valid when the record is moved into FRecords below, as moving a
        // unique_ptr leaves the object where it is.
        item->setData(RecordRole, quintptr(record.get()));
        item->setData(ImageRole, -1);
        lvDevices->addItem(item);
        // Needs the record pointer set above, since the family is read from the record.
        AssignDeviceToPlatformGroup(item);
        QImage thumb;
        if (!record->Thumbnail.isEmpty() && QFileInfo(record->Thumbnail).isFile() && thumb.load(record->Thumbnail)) {
            SetThumbnail(item, &thumb);
        } else {
            // A device whose picture file is missing or unreadable gets a generated one; marking
            // the record modified makes UpdateChanges store a thumbnail on OK.
            record->SetModified(true);
            QImage bitmap(ThumbnailSize, ThumbnailSize, QImage::Format_ARGB32);
            bitmap.fill(Qt::white);
            GenerateThumbnail(device, bitmap);
            SetThumbnail(item, &bitmap);
        }
        FRecords.push_back(std::move(record));
    }
    Regroup();
    DrawDefaults();
    lvDevices->setUpdatesEnabled(true);
    acAdd->setEnabled(!FGroups.isEmpty());
}

// Makes a group the first time a family turns up, so FGroups lists families in order of
// appearance. It only tags the item; Regroup does the moving.
void TDeviceManagerPage::AssignDeviceToPlatformGroup(QListWidgetItem* Item)
{
    const TDeviceFeatures* r = Record(Item);
    if (!r) return;
    const int family = int(r->OSFamily);
    if (!FGroups.contains(family)) FGroups << family;
    Item->setData(GroupRole, family);
    Item->setToolTip(cOSFamilyDisplayNames.value(family, cOSFamilyDisplayNames.last()));
}

// Items by group (in the order the groups were made), then by caption.
void TDeviceManagerPage::Regroup()
{
    // Remembered because taking the items out loses the current one.
    QListWidgetItem* current = lvDevices->currentItem();
    QList<QListWidgetItem*> items;
    while (lvDevices->count()) items << lvDevices->takeItem(0);
    std::stable_sort(items.begin(), items.end(), [this](QListWidgetItem* a, QListWidgetItem* b) {
        const qsizetype ga = FGroups.indexOf(GroupId(a)), gb = FGroups.indexOf(GroupId(b));
        if (ga != gb) return ga < gb;
        return a->text().compare(b->text(), Qt::CaseInsensitive) < 0;
    });
    for (QListWidgetItem* item : items) lvDevices->addItem(item);
    if (current) lvDevices->setCurrentItem(current);
}

// Returns true only when the device drew itself. Otherwise Bitmap is replaced by a fresh white
// image with the built-in icon; a null device or bitmap returns false and leaves Bitmap as it was.
bool TDeviceManagerPage::GenerateThumbnail(const IPtr<IOTADesignerDevice>& Device, QImage& Bitmap)
{
    if (!Device || Bitmap.isNull()) return false;
    const IPtr<IOTADesignerDeviceEditor> editor = Supports<IOTADesignerDeviceEditor>(Device);
    if (editor && editor->DrawThumbnail(Bitmap)) return true;
    Bitmap = QImage(ThumbnailSize, ThumbnailSize, QImage::Format_ARGB32);
    Bitmap.fill(Qt::white);
    const int platform = editor ? editor->GetPlatform() : int(Device->GetOSFamily());
    const auto& icons = builtInIcons();
    QPainter p(&Bitmap);
    // A family number outside the list is pulled to the nearest icon: with six icons, 9 gives icon
    // 5 and -1 gives icon 0.
    p.drawImage(0, 0, icons.value(std::clamp(platform, 0, int(icons.size()) - 1)));
    return false;
}

// With a bitmap, adds an image for an item that has none or replaces the one it has; with null,
// removes the item's image. ImageRole must be set beforehand, since a missing value would read as
// index 0.
void TDeviceManagerPage::SetThumbnail(QListWidgetItem* Item, const QImage* Bitmap)
{
    const int index = Item->data(ImageRole).toInt();
    if (Bitmap) {
        const QImage image = Bitmap->scaled(ThumbnailSize, ThumbnailSize);
        if (index < 0) {
            FImages << image;
            Item->setData(ImageRole, int(FImages.size() - 1));
        } else {
            FImages[index] = image;
        }
        Item->setIcon(QIcon(QPixmap::fromImage(image)));
        return;
    }
    if (index < 0) return;
    FImages.removeAt(index);
    // Removal shifts the later images down by one, so their items must follow: after removing
    // image 1, the items at 2 and 3 become 1 and 2.
    for (QListWidgetItem* other : Items())
        if (const int i = other->data(ImageRole).toInt(); i > index) other->setData(ImageRole, i - 1);
    Item->setData(ImageRole, -1);
    Item->setIcon(QIcon());
}

// Leaves at most one default. If Keep is default it wins; otherwise the first default in list
// order does. Each record that loses the flag is written to the service, but Keep is not, so its
// caller must write it.
void TDeviceManagerPage::UpdateDefaults(TDeviceFeatures* Keep)
{
    // Counting Keep as found from the start clears defaults that stand before it in the list as
    // well: with A and B default and Keep = B, A is cleared.
    bool found = Keep && Keep->Default;
    TDeviceFeatures* any = nullptr;
    for (QListWidgetItem* item : Items()) {
        TDeviceFeatures* r = Record(item);
        if (!r || !r->Default) continue;
        any = r;
        if (!found) {
            found = true;
        } else if (r != Keep) {
            r->Default = false;
            UpdateXMLDevice(*r);
        }
    }
    // Reached with no Keep, as after a deletion: if the default device is gone, the first one in
    // the list takes over.
    if (!any && !Keep && lvDevices->count() > 0) {
        if (TDeviceFeatures* first = Record(lvDevices->item(0))) {
            first->Default = true;
            UpdateXMLDevice(*first);
        }
    }
    DrawDefaults();
}

void TDeviceManagerPage::DrawDefaults()
{
    for (QListWidgetItem* item : Items()) {
        QFont f = item->font();
        const TDeviceFeatures* r = Record(item);
        f.setBold(r && r->Default);
        item->setFont(f);
    }
}

// Copies the record into the service's device, either a new one under the internal name or the
// existing one. Does nothing when the service or the device's editor interface is not available.
void TDeviceManagerPage::UpdateXMLDevice(TDeviceFeatures& Record, bool Create)
{
    const IPtr<IOTADesignerDeviceEditServices> edit = editServices();
    if (!edit) return;
    const IPtr<IOTADesignerDevice> device =
        Create ? edit->CreateDevice(Record.InternalName()) : DesignerDeviceServices()->GetDevice(Record.InternalName());
    const IPtr<IOTADesignerDeviceEditor> editor = Supports<IOTADesignerDeviceEditor>(device);
    if (!editor) return;
    editor->SetDisplayName(Record.DisplayName);
    editor->SetDefault(Record.Default);
    editor->SetUserData(Record.UserData);
    editor->SetFormFactor(Record.FormFactor);
    editor->SetOSFamily(Record.OSFamily);
    for (int o = 0; o < 4; ++o)
        editor->SetLayout(TOTADeviceOrientation(o), Record.GetDeviceLayout(TOTADeviceOrientation(o)));
    // Comes after all the setters so that the device is handed over with its complete values.
    edit->StoreDevice(device);
}

void TDeviceManagerPage::AddDeviceIntoXML(TDeviceFeatures& Record) { UpdateXMLDevice(Record, true); }

void TDeviceManagerPage::DeleteDeviceFromXML(const QString& InternalName)
{
    if (const auto edit = editServices()) edit->DeleteDevice(InternalName);
}

// Draws from the service's device, not from the record, so the record must have been written with
// UpdateXMLDevice first.
void TDeviceManagerPage::RedrawThumbnail(QListWidgetItem* Item)
{
    TDeviceFeatures* r = Record(Item);
    if (!r) return;
    QImage bitmap(ThumbnailSize, ThumbnailSize, QImage::Format_ARGB32);
    bitmap.fill(Qt::white);
    GenerateThumbnail(DesignerDeviceServices()->GetDevice(r->InternalName()), bitmap);
    SetThumbnail(Item, &bitmap);
    r->SetModified(true);
}

// Returns true when the name is free, the sense OnCheckForDuplicates expects. Any sender other
// than the open Add dialog is refused, as is a missing edit service.
bool TDeviceManagerPage::CheckForDuplicates(QObject* Sender)
{
    auto* dialog = dynamic_cast<DeviceEditorDlg::TfrmMobileDevices*>(Sender);
    const auto edit = editServices();
    if (!dialog || dialog != FDialog || !edit) return false;
    return !edit->IsNameInUse(dialog->DeviceName());
}

void TDeviceManagerPage::CopyFromDialog(TDeviceFeatures& Record, DeviceEditorDlg::TfrmMobileDevices& Dialog)
{
    Record.DisplayName = Dialog.DeviceName();
    Record.SetOSFamily(Dialog.DevicePlatform());
    Record.SetFormFactor(Dialog.FormFactor());
    Record.SetModified(true);
    Record.Default = Dialog.DefaultDevice();
    for (int o = 0; o < 4; ++o)
        Record.SetDeviceLayout(TOTADeviceOrientation(o), Dialog.GetOrientation(TOTADeviceOrientation(o)));
}

void TDeviceManagerPage::acAddExecute()
{
    DeviceEditorDlg::TfrmMobileDevices dialog;
    // Set only while the dialog is open, so that CheckForDuplicates accepts this dialog and no
    // pointer to it outlives the call.
    FDialog = &dialog;
    dialog.OnCheckForDuplicates = [this](DeviceEditorDlg::TfrmMobileDevices* d) { return CheckForDuplicates(d); };
    dialog.ChangeToAddDevice();
    const TModalResult result = ShowModalForm(&dialog, DeviceEditorDlg::TfrmMobileDevices::HelpContext);
    FDialog = nullptr;
    if (result != mrOk) return;
    const QUuid guid = QUuid::createUuid();
    // The internal name is 32 upper-case hexadecimal digits without braces or dashes, so later
    // changes of the display name do not affect the lookup in the service.
    const QString internalName = guid.isNull() ? dialog.DeviceName() : guid.toString(QUuid::Id128).toUpper();
    auto record = std::make_unique<TDeviceFeatures>(internalName);
    record->UserData = true;
    CopyFromDialog(*record, dialog);
    TDeviceFeatures* r = record.get();
    FRecords.push_back(std::move(record));
    auto* item = new QListWidgetItem(r->DisplayName);
    item->setData(RecordRole, quintptr(r));
    item->setData(ImageRole, -1);
    lvDevices->addItem(item);
    // The device must exist in the service before its thumbnail is drawn, and the item needs its
    // group before Regroup sorts by it.
    AddDeviceIntoXML(*r);
    RedrawThumbnail(item);
    UpdateDefaults(r);
    AssignDeviceToPlatformGroup(item);
    Regroup();
    SelectItem(item);
    qCDebug(lcDeviceCatalog) << "added device" << internalName;
}

void TDeviceManagerPage::acEditExecute()
{
    QListWidgetItem* item = lvDevices->currentItem();
    TDeviceFeatures* r = Record(item);
    // Checked here too, so that a device that is not user-defined stays unchanged however the
    // command is reached.
    if (!r || !r->UserData) return;
    DeviceEditorDlg::TfrmMobileDevices dialog;
    dialog.SetDeviceName(r->DisplayName);
    dialog.SetFormFactor(r->FormFactor);
    dialog.SetDevicePlatform(r->OSFamily);
    dialog.SetDefaultDevice(r->Default);
    for (int o = 0; o < 4; ++o)
        dialog.SetOrientation(TOTADeviceOrientation(o), r->GetDeviceLayout(TOTADeviceOrientation(o)));
    if (ShowModalForm(&dialog, DeviceEditorDlg::TfrmMobileDevices::HelpContext) != mrOk) return;
    CopyFromDialog(*r, dialog);
    // The caption is updated before Regroup, which sorts by it; the internal name stays, so
    // UpdateXMLDevice still finds the device.
    item->setText(r->DisplayName);
    UpdateXMLDevice(*r);
    RedrawThumbnail(item);
    UpdateDefaults(r);
    AssignDeviceToPlatformGroup(item);
    Regroup();
    SelectItem(item);
}

void TDeviceManagerPage::acDeleteExecute()
{
    QListWidgetItem* item = lvDevices->currentItem();
    TDeviceFeatures* r = Record(item);
    if (!r || !r->UserData) return;
    if (MessageDlg(cDeleteDeviceConfirm, mtConfirmation, mbYes | mbNo) != mrYes) return;
    // Copied because the record is destroyed before the method ends.
    const QString name = r->InternalName();
    // Must come while the item is still listed, because its image index is needed to renumber the
    // others. The record goes only after the item that points to it.
    SetThumbnail(item, nullptr);
    delete lvDevices->takeItem(lvDevices->row(item));
    DeleteDeviceFromXML(name);
    std::erase_if(FRecords, [r](const auto& p) { return p.get() == r; });
    UpdateDefaults(nullptr);
    lvDevicesSelectItem();
}

void TDeviceManagerPage::acSetAsDefaultExecute()
{
    TDeviceFeatures* r = Record(lvDevices->currentItem());
    if (!r) return;
    r->Default = true;
    // First clears the flag of the other devices in the service, then the chosen device is written
    // below.
    UpdateDefaults(r);
    UpdateXMLDevice(*r);
}

void TDeviceManagerPage::lvDevicesDblClick(QListWidgetItem* Item)
{
    if (!Item) return;
    // Selecting first brings acEdit up to date, so its state tells whether this device may be
    // edited.
    SelectItem(Item);
    if (acEdit->isEnabled()) acEditExecute();
    else MessageDlg(sThisDeviceCannotBeModified, mtInformation, mbOK, 1981);
}

void TDeviceManagerPage::lvDevicesSelectItem()
{
    QListWidgetItem* item = lvDevices->currentItem();
    // The list can have a current item that is not selected; that counts as no selection and
    // disables both commands.
    const TDeviceFeatures* r = item && item->isSelected() ? Record(item) : nullptr;
    const bool user = r && r->UserData;
    acEdit->setEnabled(user);
    acDelete->setEnabled(user);
}

void TDeviceManagerPage::UpdateChanges()
{
    const auto edit = editServices();
    if (!edit) return;
    edit->ApplyChanges();
    for (QListWidgetItem* item : Items()) {
        TDeviceFeatures* r = Record(item);
        // Unmodified records keep the thumbnail they have stored.
        if (!r || !r->Modified || item->data(ImageRole).toInt() < 0) continue;
        const IPtr<IOTADesignerDevice> device = DesignerDeviceServices()->GetDevice(r->InternalName());
        const IPtr<IOTADesignerDeviceEditor> editor = Supports<IOTADesignerDeviceEditor>(device);
        if (!editor) continue;
        // Drawn afresh from the device rather than taken from FImages.
        QImage bitmap(ThumbnailSize, ThumbnailSize, QImage::Format_ARGB32);
        bitmap.fill(Qt::white);
        GenerateThumbnail(device, bitmap);
        editor->StoreThumbnail(bitmap);
    }
}

// Drops the changes in the service only; the page's own records and items stay as they are.
void TDeviceManagerPage::CancelChanges()
{
    if (const auto edit = editServices()) edit->DiscardChanges();
}

void initialization()
{
    gPage = kx::addOptionPage(TDeviceManagerPage::ClassName, TDeviceManagerPage::PagePath,
                              [](TComponent* Owner) { return new TDeviceManagerPage(Owner); });
}

void finalization() { gPage.reset(); }

} // namespace DeviceManagerOptionsPage
