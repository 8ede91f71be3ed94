// The two dialogs of the deployment view: Select Platforms (the platforms a
// deployment file belongs to; at least one stays checked) and Revert to
// Default (which defaults to revert, and whether added files stay).
#pragma once

#include "shipmentmanager/Export.h"

#include "hostdesign/DeploymentIntf.h"
#include "hostdesign/ProjectIntf.h"

#include <QDialog>

class QCheckBox;
class QListWidget;
class QPushButton;
class QRadioButton;

class TSelectPlatformForm : public QDialog {
public:
    explicit TSelectPlatformForm(QWidget* parent = nullptr);
    QListWidget* cbPlatforms;
    QPushButton* BtnOK;
    QPushButton* BtnCancel;
};

// Shows Select Platforms for a file of the project; true when the user
// pressed OK, after the file was added to the platforms checked and
// removed from those unchecked.  False without a platform interface.
SHIPMENTMANAGER_EXPORT bool SelectPlatform(const IPtr<IOTAProject>& Project, const IPtr<IProjectDeploymentFile>& File);

class SHIPMENTMANAGER_EXPORT TRevertToDefaultForm : public QDialog {
public:
    explicit TRevertToDefaultForm(QWidget* parent = nullptr);
    QRadioButton* RBActivePlatform;
    QRadioButton* RBAllPlatforms;
    QCheckBox* chkKeepAddedFiles;
    QPushButton* BtnOK;
    QPushButton* BtnCancel;
};
