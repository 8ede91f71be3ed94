/*
 * Builds the dialog for choosing a platform: a list over a Select and a Cancel button, which end
 * it with mrOk or mrCancel. The list starts empty, so whoever opens the dialog fills it and reads
 * the selected row.
 */
#include "mdstyleeditor/ZuvSelectPlatform.h"

#include "loom/Dialogs.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TSelectPlatformFrm::TSelectPlatformFrm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("SelectPlatformFrm"));
    setWindowTitle(QStringLiteral("Select New Platform"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    PlatformList = new QListWidget(this);
    PlatformList->setObjectName(QStringLiteral("PlatformList"));
    OkButton = new QPushButton(QStringLiteral("Select"), this);
    OkButton->setObjectName(QStringLiteral("OkButton"));
    // Enter presses the default button and so accepts the current row.
    OkButton->setDefault(true);
    CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    connect(OkButton, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(CancelButton, &QPushButton::clicked, this, [this] { done(mrCancel); });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OkButton);
    buttons->addWidget(CancelButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PlatformList);
    layout->addLayout(buttons);
}
