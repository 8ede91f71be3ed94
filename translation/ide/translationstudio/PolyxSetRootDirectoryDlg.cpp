// The "Set Root Directory" dialog: the project, the root directory with a
// folder browser, OK and Cancel.
#include "translationstudio/PolyxSetRootDirectoryDlg.h"

#include "translationkernel/PolyxCommon.h"

#include "rtl/Paths.h"

#include <QDialogButtonBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// Asks for the root directory of a parent project whose resource projects were not found. The
// constructor lays out the controls and wires the buttons: OK and Cancel end the dialog with mrOk
// or mrCancel, and the browse button runs Button1Click. The constructor leaves both text fields
// empty.
TfrmSetRootDirectory::TfrmSetRootDirectory(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSetRootDirectory"));
    setWindowTitle(QStringLiteral("Set Root Directory"));
    resize(405, 189);
    auto* layout = new QVBoxLayout(this);
    auto* text = new QLabel(QStringLiteral("Unable to find Resource Only DLL Projects. Please enter the correct root "
                                           "directory for the parent project."),
                            this);
    text->setWordWrap(true);
    layout->addWidget(text);
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    layout->addWidget(line);
    layout->addWidget(new QLabel(QStringLiteral("Project:"), this));
    ebProject = new QLineEdit(this);
    ebProject->setObjectName(QStringLiteral("ebProject"));
    // Blocks typing only; code can still set the text, and Button1Click takes the project name for
    // its prompt from here.
    ebProject->setReadOnly(true);
    layout->addWidget(ebProject);
    layout->addWidget(new QLabel(QStringLiteral("Root directory:"), this));
    // Created without a parent; addLayout below hands it over to the dialog's layout.
    auto* row = new QHBoxLayout;
    ebRootDir = new QLineEdit(this);
    ebRootDir->setObjectName(QStringLiteral("ebRootDir"));
    Button1 = new QPushButton(QStringLiteral("..."), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    row->addWidget(ebRootDir);
    row->addWidget(Button1);
    layout->addLayout(row);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("OKBtn"));
    // Push buttons in a dialog are auto-default, so without this Enter in the directory field
    // could trigger the browse button instead.
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("CancelBtn"));
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(cancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
}

void TfrmSetRootDirectory::Button1Click()
{
    QString dir = ebRootDir->text();
    const QString name = ExtractFileName(ebProject->text());
    // dir goes in as the typed text and is written back only when the selection returns true, so a
    // cancelled browse keeps what was typed.
    if (PolyxSelectDirectory(QStringLiteral("Select root directory for %1:").arg(name), QString(), 0, 0, dir))
        ebRootDir->setText(dir);
}
