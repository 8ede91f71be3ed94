// The legacy generator's dialog (WSDLImportDlg.h).
#include "webserviceeditors/WSDLImportDlg.h"

#include "hostdesign/HelpIntf.h"
#include "hostdesign/ToolsAPI.h"
#include "loom/Dialogs.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QTabWidget>
#include <QVBoxLayout>

namespace WSDLImportDlg {

// Builds a two-tab dialog that collects a WSDL or schema location and a few generation choices,
// then reports through its modal result and FGenerate whether to go ahead. Generate follows the
// location field: it starts disabled, and typing or browsing to a file enables it. The handlers
// are connected last, after the starting values are set, so building the dialog triggers none of
// them. Widgets belong to their Qt parents and are destroyed with the dialog.
TWSDLImporter::TWSDLImporter(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("WSDLImporter"));
    setWindowTitle(QStringLiteral("Web Services Import"));
    Pages = new QTabWidget(this);

    auto* importPage = new QWidget(Pages);
    WSDLSource = new QLineEdit(importPage);
    WSDLSource->setObjectName(QStringLiteral("WSDLSource"));
    auto* sourceLabel = new QLabel(QStringLiteral("&WSDL or XML Schema Location  (Filename or URL)"), importPage);
    // The buddy link makes the label's mnemonic move the focus to the edit field.
    sourceLabel->setBuddy(WSDLSource);
    BrowseBtn = new QPushButton(QStringLiteral("Br&owse..."), importPage);
    BrowseBtn->setObjectName(QStringLiteral("BrowseBtn"));
    auto* row = new QHBoxLayout;
    row->addWidget(WSDLSource, 1);
    row->addWidget(BrowseBtn);
    auto* importLayout = new QVBoxLayout(importPage);
    importLayout->addWidget(sourceLabel);
    importLayout->addLayout(row);
    importLayout->addStretch();
    Pages->addTab(importPage, QStringLiteral("Import "));

    auto* advanced = new QWidget(Pages);
    auto* data = new QGroupBox(QStringLiteral("Data Options"), advanced);
    // Radio buttons exclude each other among siblings of one parent. The string pair sits in this
    // group box and the namespace pair in its own, so a choice in one leaves the other alone.
    WideStringRB = new QRadioButton(QStringLiteral("XML Schema string type  as pascal &WideString"), data);
    WideStringRB->setObjectName(QStringLiteral("WideStringRB"));
    WideStringRB->setChecked(true);
    StringRB = new QRadioButton(QStringLiteral("XML Schema string type as pascal &string"), data);
    StringRB->setObjectName(QStringLiteral("StringRB"));
    auto* dataLayout = new QVBoxLayout(data);
    dataLayout->addWidget(WideStringRB);
    dataLayout->addWidget(StringRB);
    Edit1 = new QLineEdit(QStringLiteral("TRemotable"), advanced);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    auto* baseLabel = new QLabel(QStringLiteral("&Base Class"), advanced);
    baseLabel->setBuddy(Edit1);
    auto* ns = new QGroupBox(QStringLiteral("Namespace URI"), advanced);
    AutoGenerateRB = new QRadioButton(QStringLiteral("&Auto Generate"), ns);
    AutoGenerateRB->setObjectName(QStringLiteral("AutoGenerateRB"));
    FromWSDLRB = new QRadioButton(QStringLiteral("&From WSDL"), ns);
    FromWSDLRB->setObjectName(QStringLiteral("FromWSDLRB"));
    FromWSDLRB->setChecked(true);
    auto* nsLayout = new QVBoxLayout(ns);
    nsLayout->addWidget(AutoGenerateRB);
    nsLayout->addWidget(FromWSDLRB);
    auto* advancedLayout = new QVBoxLayout(advanced);
    advancedLayout->addWidget(data);
    advancedLayout->addWidget(baseLabel);
    advancedLayout->addWidget(Edit1);
    advancedLayout->addWidget(ns);
    Pages->addTab(advanced, QStringLiteral("Advanced"));

    GenerateButton = new QPushButton(QStringLiteral("&Generate"), this);
    GenerateButton->setObjectName(QStringLiteral("GenerateButton"));
    GenerateButton->setDefault(true);
    // The location field starts empty and textChanged hasn't fired yet, so the disabled state has
    // to be set by hand.
    GenerateButton->setEnabled(false);
    CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    HelpButton = new QPushButton(QStringLiteral("&Help"), this);
    HelpButton->setObjectName(QStringLiteral("HelpButton"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* b : {GenerateButton, CancelButton, HelpButton}) buttons->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Pages);
    layout->addLayout(buttons);

    connect(GenerateButton, &QPushButton::clicked, this, [this] { GenerateButtonClick(); });
    connect(CancelButton, &QPushButton::clicked, this, [this] { CancelButtonClick(); });
    connect(HelpButton, &QPushButton::clicked, this, [this] { HelpButtonClick(); });
    connect(BrowseBtn, &QPushButton::clicked, this, [this] { FileOpen1Accept(); });
    // Ctrl+O runs the same handler as the Browse button, so both ways of choosing a file behave
    // alike.
    connect(new QShortcut(QKeySequence(QStringLiteral("Ctrl+O")), this), &QShortcut::activated, this,
            [this] { FileOpen1Accept(); });
    // textChanged also fires when code sets the text, unlike textEdited, so a location filled in
    // by browsing is noticed too.
    connect(WSDLSource, &QLineEdit::textChanged, this, [this] { WSDLSourceChange(); });
    // editingFinished comes on Return or when the field loses focus, so the field may be empty
    // while the user is still typing.
    connect(Edit1, &QLineEdit::editingFinished, this, [this] { Edit1Exit(); });
}

void TWSDLImporter::GenerateButtonClick()
{
    // A disabled button sends no click, but this method can also be called directly; the test
    // keeps the dialog from being accepted without a location.
    if (!GenerateButton->isEnabled()) return;
    // Set before done(), because done() closes the dialog and the caller may read the flag right
    // after. Cancelling doesn't touch it.
    FGenerate = true;
    done(mrOk);
}

void TWSDLImporter::CancelButtonClick() { done(mrCancel); }

void TWSDLImporter::FileOpen1Accept()
{
    TOpenDialog dialog;
    // Pairs of label and pattern, separated by bars.
    dialog.Filter = QStringLiteral("WSDL Files (*.wsdl)|*.wsdl|XML( *.xml)|*.xml");
    // Dismissing the file dialog leaves the location and the Generate button as they were.
    if (!dialog.Execute()) return;
    WSDLSource->setText(dialog.FileName);
    // setText() emits textChanged only if the text differs, so choosing the same file again
    // doesn't reach WSDLSourceChange(); this line doesn't depend on that signal.
    GenerateButton->setEnabled(true);
}

// Tests only for emptiness: a single space enables Generate, and whether the location exists isn't
// checked here.
void TWSDLImporter::WSDLSourceChange() { GenerateButton->setEnabled(!WSDLSource->text().isEmpty()); }

void TWSDLImporter::Edit1Exit()
{
    // Puts the default base class back when the field is left empty. Other text is kept as typed,
    // without checking that it is an identifier.
    if (Edit1->text().isEmpty()) Edit1->setText(QStringLiteral("TRemotable"));
}

void TWSDLImporter::HelpButtonClick()
{
    // Help is optional: if the IDE offers no help service, the click does nothing.
    if (const auto help = Supports<IOTAHelpServices>(KestrixIDEServices())) help->ShowContextHelp(HelpContext);
}

} // namespace WSDLImportDlg
