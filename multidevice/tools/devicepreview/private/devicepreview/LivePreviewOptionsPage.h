// The "Glassview Live Preview" page of the environment options: the
// broadcast switch, the server's name and password, and the connected
// devices, which can be disconnected.  The page never shows the stored
// password: its edit starts empty with a placeholder, and OK stores a
// password only when one was typed.
#pragma once

#include "devicepreview/Export.h"
#include "devicepreview/LivePreviewCmd.h"

#include "hostcontrols/PropControls.h"
#include "hostdesign/OptionsDialog.h"

#include <QHash>

class QLineEdit;

namespace LivePreviewOptionsPage {

inline const QString sPasswordPlaceholder = QStringLiteral("(unchanged)");

class DEVICEPREVIEW_EXPORT TLivePreviewOptionsPageSheet : public TPropertySheet,
                                                          public LivePreviewCmd::TLivePreviewDeviceListener::Target {
public:
    static const QString ClassName;
    static const QString PagePath;
    static constexpr int HelpContext = 1975;

    explicit TLivePreviewOptionsPageSheet(TComponent* Owner = nullptr);
    ~TLivePreviewOptionsPageSheet() override;
    void PageShown() override { PropertySheetShow(); }
    QWidget* PageWidget() const override { return FWidget; }
    qintptr PropertySheetBroadcast(int Msg, qintptr Param) override;

    void PropertySheetShow();
    void UpdateChanges();
    bool acDisconnectUpdate() const;
    void acDisconnectExecute();

    void UpdateStatus() override {}
    void ConnectDevice(const QString& ID) override;
    void DisconnectDevice(const QString& ID) override;

    TPropCheckBox* cbEnabled = nullptr;
    QLineEdit* ebServerName = nullptr;
    QLineEdit* ebPasswd = nullptr;
    QTreeWidget* lvDevices = nullptr;
    int IdColumn() const { return FIdColumn; }

private:
    QWidget* FWidget = nullptr;
    bool FShown = false;
    int FIdColumn = -1;
    QHash<QString, QTreeWidgetItem*> FItems;
    IPtr<LivePreviewCmd::TLivePreviewDeviceListener> FListener;
};

DEVICEPREVIEW_EXPORT void initialization();
DEVICEPREVIEW_EXPORT void finalization();

} // namespace LivePreviewOptionsPage
