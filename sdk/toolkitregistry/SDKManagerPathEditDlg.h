// The path item dialog of the SDK Manager: one remote path item (remote
// folder, file mask or framework name, subfolder flag and path type),
// checked for blanks and, through the caller's validator, for duplicates.
#pragma once

#include "toolkitregistry/Export.h"

#include "hostdesign/RemoteProfileIntf.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class THistoryComboBox;

namespace SDKManagerPathEditDlg {

// Whether an item may be accepted.
using TValidatePathItem = std::function<bool(const TOTARemoteProfilePathItem& PathItem)>;

class TOOLKITREGISTRY_EXPORT TPathEditDlg : public QDialog {
public:
    static constexpr int HelpContext = 15061;
    // The distance between two path type buttons.
    static constexpr int RadioStep = 23;

    explicit TPathEditDlg(QWidget* AOwner = nullptr);

    TOTARemoteProfilePathItem PathItem;
    TValidatePathItem OnValidatePathItem;

    // Fills the dialog from Item and shows the framework choice or not.
    void Prepare(const TOTARemoteProfilePathItem& Item, bool ShowFramework, const QString& Caption,
                 const TValidatePathItem& Validate);
    // The type of the checked button (0 to 3).
    int SelectedType() const;
    // The OK button: true (and PathItem set) when the dialog may close.
    bool FormCloseQuery();
    void PathTypeClick();

    QLabel* RemotePathLabel = nullptr;
    THistoryComboBox* RemotePathCombo = nullptr;
    QLabel* FileMaskLabel = nullptr;
    QComboBox* FileMaskCombo = nullptr;
    QGroupBox* PathTypeGroup = nullptr;
    QRadioButton* IncludePathButton = nullptr;
    QRadioButton* LibraryPathButton = nullptr;
    QRadioButton* FrameworkButton = nullptr;
    QRadioButton* OtherPathButton = nullptr;
    QCheckBox* IncludeSubDirCheck = nullptr;
    QPushButton* OKButton = nullptr;
    QPushButton* CancelButton = nullptr;
    QPushButton* HelpButton = nullptr;

private:
    QRadioButton* ButtonOfType(int Type) const;
    TOTARemoteProfilePathItem FOpened;
};

// Edits PathItem in the dialog; true (PathItem replaced) on OK.
TOOLKITREGISTRY_EXPORT bool GetRemotePathInfo(TOTARemoteProfilePathItem& PathItem, bool ShowFramework,
                                              const QString& Caption, const TValidatePathItem& Validate);

} // namespace SDKManagerPathEditDlg
