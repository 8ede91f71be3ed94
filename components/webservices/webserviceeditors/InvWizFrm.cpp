// The web-service dialogs (InvWizFrm.h).
#include "webserviceeditors/InvWizFrm.h"
#include "webserviceeditors/WSDLWriter.h"

#include "hostdesign/HelpIntf.h"
#include "hostdesign/ToolsAPI.h"
#include "loom/Dialogs.h"
#include "rtl/Exceptions.h"
#include "rtl/Format.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Two dialogs that collect names for new web-service code. The first keeps its unit name in step
// with the service name, enables OK only for valid identifiers and runs the creation callback
// itself, closing only if that succeeds. The second just checks a module name and leaves the
// result in its fields for the caller. Both share the small helpers for help and buttons.
void showHelp(int context)
{
    if (const auto help = Supports<IOTAHelpServices>(KestrixIDEServices())) help->ShowContextHelp(context);
}

// Creates a button, names it and puts it at the end of the row. The parent owns it; the click
// handler is left to the calling constructor.
QPushButton* button(QWidget* parent, QHBoxLayout* row, const char* name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    row->addWidget(b);
    return b;
}
} // namespace

// The callback is moved into the dialog and may be empty. Signals are connected only after all
// controls exist, because the handlers read several of them.
TFrmInvWiz::TFrmInvWiz(QWidget* owner, const QString& frameWorkType, bool isPascal, TCreateUnitsEvent createUnits)
    : QDialog(owner), FIsPascal(isPascal), FFrameWorkType(frameWorkType), FCreateUnits(std::move(createUnits))
{
    setObjectName(QStringLiteral("FrmInvWiz"));
    setWindowTitle(QStringLiteral("Add New WebService"));
    auto* layout = new QVBoxLayout(this);
    auto* ids = new QGroupBox(QStringLiteral(" &Identifiers "), this);
    auto* idForm = new QFormLayout(ids);
    edtTypeIdent = new QLineEdit(ids);
    edtTypeIdent->setObjectName(QStringLiteral("edtTypeIdent"));
    idForm->addRow(QStringLiteral("Service &name"), edtTypeIdent);
    edtUnitIdent = new QLineEdit(ids);
    edtUnitIdent->setObjectName(QStringLiteral("edtUnitIdent"));
    lblUnitIdent = new QLabel(QStringLiteral("&Unit identifier"), ids);
    idForm->addRow(lblUnitIdent, edtUnitIdent);
    layout->addWidget(ids);
    auto* gen = new QGroupBox(QStringLiteral(" &Code generation "), this);
    auto* genForm = new QFormLayout(gen);
    cmbInvokeType = new QComboBox(gen);
    cmbInvokeType->setObjectName(QStringLiteral("cmbInvokeType"));
    // The order counts: actGenerateExecute takes the first item as Global and anything else as Per
    // Request.
    cmbInvokeType->addItems({QStringLiteral("Global"), QStringLiteral("Per Request")});
    cmbInvokeType->setToolTip(
        QStringLiteral("Type of object for implementation (required to generate implementation)"));
    genForm->addRow(QStringLiteral("Service &activation model:"), cmbInvokeType);
    cbGenComments = new QCheckBox(QStringLiteral("Generate c&omments"), gen);
    cbGenComments->setObjectName(QStringLiteral("cbGenComments"));
    cbGenComments->setChecked(true);
    cbGenComments->setToolTip(QStringLiteral("Embed comments in the generated code"));
    genForm->addRow(cbGenComments);
    cbGenSamples = new QCheckBox(QStringLiteral("Generate &sample methods"), gen);
    cbGenSamples->setObjectName(QStringLiteral("cbGenSamples"));
    genForm->addRow(cbGenSamples);
    layout->addWidget(gen);
    auto* row = new QHBoxLayout;
    btnOK = button(this, row, "btnOK", QStringLiteral("OK"));
    btnOK->setDefault(true);
    btnOK->setToolTip(QStringLiteral("Create the file(s) with current options"));
    btnCancel = button(this, row, "btnCancel", QStringLiteral("Cancel"));
    btnHelp = button(this, row, "btnHelp", QStringLiteral("&Help"));
    layout->addLayout(row);

    // FormCreate
    cmbInvokeType->setCurrentText(QStringLiteral("Per Request"));
    if (!FIsPascal) lblUnitIdent->setText(QStringLiteral("Filename &identifier"));
    // textEdited fires for typing but not for setText, so the copying done by actGenerateUpdate
    // does not run edtUnitIdentKeyPress as if the user had changed the unit name.
    QObject::connect(edtUnitIdent, &QLineEdit::textEdited, this, [this] {
        edtUnitIdentKeyPress();
        actGenerateUpdate();
    });
    QObject::connect(edtTypeIdent, &QLineEdit::textChanged, this, [this] { actGenerateUpdate(); });
    // textChanged also fires for setText. Only the OK button is refreshed here, so a change of the
    // unit name never starts another copy.
    QObject::connect(edtUnitIdent, &QLineEdit::textChanged, this, [this] { updateEnabled(); });
    QObject::connect(btnOK, &QPushButton::clicked, this, [this] { actGenerateExecute(); });
    QObject::connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    QObject::connect(btnHelp, &QPushButton::clicked, this, [this] { HelpClick(); });
    // Brings the OK button in line with the still empty fields before the dialog is shown.
    actGenerateUpdate();
}

// Copies the service name to the unit name for as long as FUnitChanged is false: typing Orders as
// the service gives the unit Orders too. Once the flag is set, the unit name is left alone.
void TFrmInvWiz::actGenerateUpdate()
{
    if (!FUnitChanged && edtUnitIdent->text() != edtTypeIdent->text()) edtUnitIdent->setText(edtTypeIdent->text());
    updateEnabled();
}

void TFrmInvWiz::updateEnabled()
{
    btnOK->setEnabled(IsValidIdent(edtTypeIdent->text()) && IsValidIdent(edtUnitIdent->text()));
}

void TFrmInvWiz::actGenerateExecute()
{
    // Names and button are brought up to date first, so the check on the next line also holds when
    // this is called without a click.
    actGenerateUpdate();
    if (!btnOK->isEnabled()) return;
    // The callback gets one of two fixed words, chosen by comparing with the first item.
    const QString activation = cmbInvokeType->currentText() == cmbInvokeType->itemText(0)
                                   ? QStringLiteral("Global")
                                   : QStringLiteral("Per Request");
    // A template that cannot be read or a module that cannot be made is
    // shown here as an error, and the dialog stays open.
    try {
        // Without a callback nothing is created and the dialog simply accepts.
        if (FCreateUnits)
            FCreateUnits(edtUnitIdent->text(), edtTypeIdent->text(), activation, cbGenSamples->isChecked(),
                         cbGenComments->isChecked(), FIsPascal, FFrameWorkType);
    } catch (const Exception& e) {
        MessageDlg(e.Message(), mtError, mbOK);
        return;
    } catch (const std::exception& e) {
        MessageDlg(QString::fromUtf8(e.what()), mtError, mbOK);
        return;
    }
    // Reached only when the callback did not throw, so an accepted dialog means its work has
    // finished.
    accept();
}

void TFrmInvWiz::HelpClick() { showHelp(12202); }

// Unlike the other dialog, this one leaves OK enabled throughout and checks the name only when the
// button is clicked.
TSoapDMForm::TSoapDMForm(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("SoapDMForm"));
    setWindowTitle(QStringLiteral("Soap Data Module Wizard"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Module Name:"), this));
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    layout->addWidget(Edit1);
    auto* row = new QHBoxLayout;
    Button1 = button(this, row, "Button1", QStringLiteral("OK"));
    Button2 = button(this, row, "Button2", QStringLiteral("Cancel"));
    bmHelp = button(this, row, "bmHelp", QStringLiteral("&Help"));
    layout->addLayout(row);
    QObject::connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    QObject::connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    QObject::connect(bmHelp, &QPushButton::clicked, this, [this] { bmHelpClick(); });
}

void TSoapDMForm::Button1Click()
{
    // An invalid name is reported and the dialog stays open with the text in place for correction.
    if (!IsValidIdent(Edit1->text())) {
        MessageDlg(Format(sInvalidModuleName, {TVarRec(Edit1->text())}), mtError, mbOK);
        return;
    }
    // Set only after the name has passed the check, and before accept, so the caller finds it in
    // place when the dialog returns.
    OK = true;
    accept();
}

void TSoapDMForm::Button2Click()
{
    Cancel = true;
    reject();
}

void TSoapDMForm::bmHelpClick() { showHelp(12201); }
