// The small dialogs of the main window: new alias, Save As and about.
#include "classicdbbrowser/DbExplDialogs.h"

#include "classicdbbrowser/DbFmMisc.h"

#include "loom/Dialogs.h"
#include "vqe/Session.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace DbExplDialogs {

namespace {

// OK, Cancel and Help in a row, named as the dialogs name them.
QDialogButtonBox* buttonRow(QDialog* dialog, bool help = true)
{
    // The OK button gets no handler here: each dialog finds it by its name "OKBtn" and connects
    // its own, since one closes at once and the other must check the name first. Renaming the
    // button would make those lookups return null.
    auto* box = new QDialogButtonBox(dialog);
    QPushButton* ok = box->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("OKBtn"));
    ok->setDefault(true);
    QPushButton* cancel = box->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("CancelBtn"));
    // Closes with the dialogs' own result code, which the Ask functions compare against mrOk.
    QObject::connect(cancel, &QPushButton::clicked, dialog, [dialog] { dialog->done(mrCancel); });
    if (help) {
        QPushButton* h = box->addButton(QStringLiteral("Help"), QDialogButtonBox::HelpRole);
        h->setObjectName(QStringLiteral("HelpBtn"));
    }
    return box;
}

// Adding the widget to the layout makes the group box its parent, whatever parent it was created
// with, so it is then freed along with the box.
QGroupBox* framed(QDialog* dialog, const QString& caption, QWidget* inner)
{
    auto* box = new QGroupBox(caption, dialog);
    auto* layout = new QVBoxLayout(box);
    layout->addWidget(inner);
    return box;
}

} // namespace

// ---- new alias

TNewAliasForm::TNewAliasForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("NewAliasForm"));
    setWindowTitle(QStringLiteral("New Database Alias"));
    driverList_ = new QComboBox(this);
    driverList_->setObjectName(QStringLiteral("DriverList"));
    driverList_->addItems(Session().GetDriverNames());
    // The first driver is preselected; with no drivers the index is -1 and the current text is
    // empty.
    driverList_->setCurrentIndex(driverList_->count() > 0 ? 0 : -1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(framed(this, QStringLiteral("Database Driver Name"), driverList_));
    QDialogButtonBox* buttons = buttonRow(this);
    // There is nothing to check in this dialog, so OK closes it directly.
    QObject::connect(buttons->findChild<QPushButton*>(QStringLiteral("OKBtn")), &QPushButton::clicked, this,
                     [this] { done(mrOk); });
    layout->addWidget(buttons);
}

// The caller's string is written only after OK; on any other result it keeps its old value.
bool AskNewAliasDriver(QString& driver)
{
    TNewAliasForm form;
    if (ShowModalForm(&form, 2030) != mrOk) return false;
    driver = form.DriverList()->currentText();
    return true;
}

// ---- Save As

TSaveAsForm::TSaveAsForm(DbExplIF::TExploreObject* object, QWidget* parent) : QDialog(parent), object_(object)
{
    setObjectName(QStringLiteral("SaveAsForm"));
    setWindowTitle(QStringLiteral("Save %1 as").arg(object->Name()));
    saveName_ = new QLineEdit(object->Name(), this);
    saveName_->setObjectName(QStringLiteral("SaveName"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(framed(this, QStringLiteral("New Name"), saveName_));
    QDialogButtonBox* buttons = buttonRow(this);
    QObject::connect(buttons->findChild<QPushButton*>(QStringLiteral("OKBtn")), &QPushButton::clicked, this,
                     [this] {
                         // Qt does not support exceptions that leave a slot and pass through its
                         // event loop, so whatever OkClick throws has to be caught and shown here.
                         try {
                             OkClick();
                         } catch (...) {
                             // The name is refused: the dialog stays open.
                             DbFmMisc::ShowCurrentException();
                         }
                     });
    layout->addWidget(buttons);
}

// Runs the object's own check on the typed name and closes the dialog only if the check passes.
// The local name is put back into the edit field on both paths, so the user sees any change
// ValidateName made to it, even when it is refused.
void TSaveAsForm::OkClick()
{
    QString name = saveName_->text();
    try {
        object_->ValidateName(name);
    } catch (...) {
        saveName_->setText(name);
        // Rethrown so that the click handler can show the message; done is then not reached and
        // the dialog stays open.
        throw;
    }
    saveName_->setText(name);
    done(mrOk);
}

bool AskSaveAsName(DbExplIF::TExploreObject* object, QString& name)
{
    TSaveAsForm form(object);
    if (ShowModalForm(&form, 2040) != mrOk) return false;
    // OkClick stored the checked name in the edit field before closing, so this reads the name as
    // validated, not merely as typed.
    name = form.SaveName()->text();
    return true;
}

// ---- about

TAboutDbExplorer::TAboutDbExplorer(const QString& productName, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("AboutDbExplorer"));
    setWindowTitle(QStringLiteral("About %1").arg(productName));
    auto* layout = new QVBoxLayout(this);
    auto* icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("ProgramIcon"));
    // A widget without an icon of its own returns the application's icon, so this shows the
    // program icon.
    icon->setPixmap(windowIcon().pixmap(32, 32));
    layout->addWidget(icon, 0, Qt::AlignHCenter);
    productName_ = new QLabel(productName, this);
    productName_->setObjectName(QStringLiteral("ProductName"));
    productName_->setAlignment(Qt::AlignHCenter);
    layout->addWidget(productName_);
    auto* version = new QLabel(QStringLiteral("Version 4.00"), this);
    version->setObjectName(QStringLiteral("Version"));
    version->setAlignment(Qt::AlignHCenter);
    layout->addWidget(version);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("OKButton"));
    QObject::connect(ok, &QPushButton::clicked, this, [this] { done(mrOk); });
    layout->addWidget(ok, 0, Qt::AlignHCenter);
}

// The box only informs, so the result of the modal call is not used.
void ShowAbout(const QString& productName)
{
    TAboutDbExplorer about(productName);
    ShowModalForm(&about);
}

} // namespace DbExplDialogs
