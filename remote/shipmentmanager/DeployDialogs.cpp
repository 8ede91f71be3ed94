// The Select Platforms and Revert to Default dialogs of the deployment view
// (see shipmentmanager/DeployDialogs.h).
#include "shipmentmanager/DeployDialogs.h"

#include "shipmentmanager/DeploymentView.h"

#include "loom/Dialogs.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

// Builds two modal dialogs whose OK and Cancel buttons end them through done() with mrOk or
// mrCancel. SelectPlatform fills the platform list from the project's supported platforms, runs
// the dialog, and after mrOk compares each check mark with the deployment file, adding or removing
// the difference. The revert dialog just lays out its choices here; building it changes no
// deployment data.
TSelectPlatformForm::TSelectPlatformForm(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Select Platforms"));
    resize(295, 273);
    cbPlatforms = new QListWidget(this);
    cbPlatforms->setObjectName(QStringLiteral("cbPlatforms"));
    BtnOK = new QPushButton(QStringLiteral("OK"), this);
    BtnOK->setObjectName(QStringLiteral("BtnOK"));
    BtnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    connect(BtnOK, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(BtnCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtnOK);
    buttons->addWidget(BtnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(cbPlatforms);
    layout->addLayout(buttons);
    // The last checked platform cannot be unchecked.
    connect(cbPlatforms, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        // A change to checked cannot empty the selection, so only a change to unchecked needs the
        // scan below.
        if (item->checkState() == Qt::Checked) return;
        for (int i = 0; i < cbPlatforms->count(); ++i)
            if (cbPlatforms->item(i)->checkState() == Qt::Checked) return;
        // This emits itemChanged again; the nested call returns at its first test because the item
        // is now checked, so there is no endless loop.
        item->setCheckState(Qt::Checked);
    });
}

bool SelectPlatform(const IPtr<IOTAProject>& Project, const IPtr<IProjectDeploymentFile>& File)
{
    const auto platforms = Supports<IOTAProjectPlatforms>(Project);
    // False stands both for a project or file that cannot be edited and for a cancelled dialog;
    // the caller cannot tell them apart.
    if (!platforms || !File) return false;
    TSelectPlatformForm form;
    const QStringList own = File->GetPlatforms();
    for (const QString& p : platforms->GetSupportedPlatforms()) {
        auto* item = new QListWidgetItem(p);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // The state is set before the item joins the list, so filling sends no itemChanged. Set
        // afterwards, the last-checked guard would check a first, unchecked item again.
        item->setCheckState(own.contains(p) ? Qt::Checked : Qt::Unchecked);
        form.cbPlatforms->addItem(item);
    }
    if (ShowModalForm(&form) != mrOk) return false;
    // Platforms of the file that the project does not support have no row here, so they stay in
    // the file untouched.
    for (int i = 0; i < form.cbPlatforms->count(); ++i) {
        const QListWidgetItem* item = form.cbPlatforms->item(i);
        // Membership is asked of the file again, and only a difference leads to a call: with Win32
        // in the file and Win32 and OSX64 checked, only AddPlatform for OSX64 runs.
        const bool in = TDeploymentViewModel::IsInPlatform(item->text(), File);
        if (item->checkState() == Qt::Checked && !in) TDeploymentViewModel::AddPlatform(item->text(), File);
        if (item->checkState() != Qt::Checked && in) File->RemovePlatform(item->text());
    }
    // True means that OK was chosen, even when no platform changed.
    return true;
}

TRevertToDefaultForm::TRevertToDefaultForm(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Please specify the action"));
    auto* warning = new QLabel(QStringLiteral("Warning: This action could remove any file entry that you manually "
                                              "added to the target configurations and platforms."),
                               this);
    warning->setWordWrap(true);
    auto* group = new QGroupBox(QStringLiteral("Revert to default options:"), this);
    // Both radio buttons have the group box as parent, which is what makes Qt treat them as
    // mutually exclusive.
    RBActivePlatform = new QRadioButton(QStringLiteral("Revert for all configurations of the active platform"), group);
    RBActivePlatform->setObjectName(QStringLiteral("RBActivePlatform"));
    RBActivePlatform->setChecked(true);
    RBAllPlatforms = new QRadioButton(QStringLiteral("Revert for all configurations and platforms"), group);
    RBAllPlatforms->setObjectName(QStringLiteral("RBAllPlatforms"));
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(RBActivePlatform);
    groupLayout->addWidget(RBAllPlatforms);
    chkKeepAddedFiles = new QCheckBox(QStringLiteral("Keep added files"), this);
    chkKeepAddedFiles->setObjectName(QStringLiteral("chkKeepAddedFiles"));
    // Together with the active-platform choice above, this preselects the options that touch the
    // fewest entries.
    chkKeepAddedFiles->setChecked(true);
    BtnOK = new QPushButton(QStringLiteral("OK"), this);
    BtnOK->setObjectName(QStringLiteral("BtnOK"));
    BtnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    // Cancel is the default and the cancel button: Enter confirms only
    // while OK has the focus.
    BtnCancel->setDefault(true);
    connect(BtnOK, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(BtnCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtnOK);
    buttons->addWidget(BtnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(warning);
    layout->addWidget(group);
    layout->addWidget(chkKeepAddedFiles);
    layout->addLayout(buttons);
}
