// The "Device Manager" page of the environment options (unit
// DeviceManagerOptionsPage): the designer devices grouped by OS family,
// each with a thumbnail; user-defined devices can be added, edited and
// deleted.  The devices live in the host's designer-device service; the
// page works on its own records and copies them to and from the service.
// OK of the options dialog applies the service's pending changes and
// stores the thumbnails of modified devices; Cancel discards them.
#pragma once

#include "devicecatalog/Export.h"

#include "hostdesign/OptionsDialog.h"

#include "mdformdesigner/ZuvDeviceDesignerTypes.h"

#include <QImage>
#include <QList>
#include <QSet>

#include <memory>

class QAction;
class QListWidget;
class QListWidgetItem;

namespace DeviceEditorDlg {
class TfrmMobileDevices;
}

namespace DeviceManagerOptionsPage {

using ZuvDeviceDesignerTypes::TDeviceFeatures;

inline const QString sThisDeviceCannotBeModified = QStringLiteral("This device cannot be modified");
inline const QString cDeleteDeviceConfirm = QStringLiteral("Are you sure you want to delete the selected device?");

class DEVICECATALOG_EXPORT TDeviceManagerPage : public TPropertySheet {
public:
    explicit TDeviceManagerPage(TComponent* Owner = nullptr);
    ~TDeviceManagerPage() override;
    static const QString ClassName;
    static const QString PagePath;
    static constexpr int HelpContext = 1980;
    static constexpr int ThumbnailSize = 64;

    void PageShown() override { PropertySheetShow(); }
    QWidget* PageWidget() const override { return FWidget; }
    qintptr PropertySheetBroadcast(int Msg, qintptr Param) override;

    void PropertySheetShow();
    void PopulateDeviceList();
    // The index of the first item whose record is default; -1 for none.
    int DefaultDevice() const;
    // The list's items in list order (groups by OS family, captions sorted).
    QList<QListWidgetItem*> Items() const;
    TDeviceFeatures* Record(QListWidgetItem* Item) const;
    int GroupId(QListWidgetItem* Item) const;
    QList<int> Groups() const { return FGroups; }
    bool IsBold(QListWidgetItem* Item) const;
    void SelectItem(QListWidgetItem* Item);
    // The image of an item (null when none).
    QImage ItemImage(QListWidgetItem* Item) const;

    void acAddExecute();
    void acEditExecute();
    void acDeleteExecute();
    void acSetAsDefaultExecute();
    void lvDevicesDblClick(QListWidgetItem* Item);
    // The duplicate check given to the device editor when adding.
    bool CheckForDuplicates(QObject* Sender);

    QAction* acAdd = nullptr;
    QAction* acEdit = nullptr;
    QAction* acDelete = nullptr;
    QAction* acSetAsDefault = nullptr;
    QListWidget* lvDevices = nullptr;

private:
    void ClearDeviceList();
    void AssignDeviceToPlatformGroup(QListWidgetItem* Item);
    bool GenerateThumbnail(const IPtr<IOTADesignerDevice>& Device, QImage& Bitmap);
    void SetThumbnail(QListWidgetItem* Item, const QImage* Bitmap);
    void UpdateDefaults(TDeviceFeatures* Keep);
    // Default devices in bold.
    void DrawDefaults();
    void AddDeviceIntoXML(TDeviceFeatures& Record);
    void UpdateXMLDevice(TDeviceFeatures& Record, bool Create = false);
    void DeleteDeviceFromXML(const QString& InternalName);
    void RedrawThumbnail(QListWidgetItem* Item);
    void UpdateChanges();
    void CancelChanges();
    void Regroup();
    void lvDevicesSelectItem();
    void CopyFromDialog(TDeviceFeatures& Record, DeviceEditorDlg::TfrmMobileDevices& Dialog);

    QWidget* FWidget = nullptr;
    bool FShown = false;
    QList<int> FGroups;
    std::vector<std::unique_ptr<TDeviceFeatures>> FRecords;
    QList<QImage> FImages; // imDevices after the built-in icons
    DeviceEditorDlg::TfrmMobileDevices* FDialog = nullptr;
};

void initialization();
void finalization();

} // namespace DeviceManagerOptionsPage
