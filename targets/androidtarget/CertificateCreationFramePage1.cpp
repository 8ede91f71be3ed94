// Page 1 of the New Keystore/Alias wizard: the keystore file and password.
#include "CertificateCreationPages.h"

#include "CertificateWizard.h"

#include "hostcore/Folders.h"
#include "loom/Dialogs.h"
#include "rtl/Format.h"
#include "rtl/Paths.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace CertificateCreationFramePage1 {

namespace {

// The icon starts hidden and is shown by ShowWarn once a test fails. Its parent owns it, and the
// picture is scaled to 16 by 16 whatever its own size.
QLabel* NewWarnIcon(const QPixmap& warn, QWidget* parent)
{
    auto* icon = new QLabel(parent);
    icon->setPixmap(warn);
    icon->setFixedSize(16, 16);
    icon->setScaledContents(true);
    icon->hide();
    return icon;
}

void ShowWarn(QLabel* icon, bool show, const QString& hint)
{
    // The hint is dropped together with the icon, so no old reason is left behind on a field that
    // now passes.
    icon->setToolTip(show ? hint : QString());
    icon->setVisible(show);
}

QLineEdit* NewPasswordEdit(QWidget* parent, const char* name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setEchoMode(QLineEdit::Password);
    return e;
}

} // namespace

int PasswordTest(const QString& Password, const QString& Confirm, int MinSize, QString& Hint)
{
    // Length is tested before equality, so one reason is reported at a time. With MinSize 6, "abc"
    // twice gives 1, while "abcdef" against "abcdeg" gives 2. An empty password fails even if
    // MinSize is 0.
    if (Password.isEmpty() || Password.size() < MinSize) {
        Hint = Format(sPasswordTooShort, {MinSize});
        return 1;
    }
    if (Password != Confirm) {
        Hint = sPasswordsDiffer;
        return 2;
    }
    Hint.clear();
    return 0;
}

bool KeystoreFileTest(const QString& FileName)
{
    const QString name = FileName.trimmed();
    // Comparing with the trimmed text refuses leading and trailing blanks instead of silently
    // removing them, so the name that was tested is exactly the name that gets stored.
    if (name.isEmpty() || name != FileName || !kx::isSafeFileName(ExtractFileName(name))) return false;
    const QFileInfo info(ExpandFileName(name));
    // The folder must already exist, as nothing here creates it. The link test is needed as well
    // because exists() follows links: a link to a missing target would otherwise look like a free
    // name.
    return QFileInfo(info.absolutePath()).isDir() && !info.exists() && !info.isSymLink();
}

TCertificateCreationPage1::TCertificateCreationPage1(IWizard* Wizard, const QPixmap& Warn, int MinPassSize,
                                                     QWidget* Parent)
    : TWizardFrame(Wizard, Parent), FMinPassSize(MinPassSize)
{
    setObjectName(QStringLiteral("CertificateCreationPage1"));
    edFile = new QLineEdit(this);
    edFile->setObjectName(QStringLiteral("edFile"));
    btnBrowse = new QToolButton(this);
    btnBrowse->setObjectName(QStringLiteral("btnBrowse"));
    btnBrowse->setText(QStringLiteral("..."));
    edPassword = NewPasswordEdit(this, "edPassword");
    edConfirm = NewPasswordEdit(this, "edConfirm");
    imgFileWarn = NewWarnIcon(Warn, this);
    imgPasswordWarn = NewWarnIcon(Warn, this);
    imgConfirmWarn = NewWarnIcon(Warn, this);

    auto* grid = new QGridLayout(this);
    grid->setHorizontalSpacing(5);
    auto label = [this](const QString& caption, QWidget* buddy) {
        auto* l = new QLabel(caption, this);
        l->setBuddy(buddy);
        return l;
    };
    grid->addWidget(label(QStringLiteral("File:"), edFile), 0, 0);
    grid->addWidget(edFile, 0, 1);
    grid->addWidget(btnBrowse, 0, 2);
    grid->addWidget(imgFileWarn, 0, 3);
    grid->addWidget(label(QStringLiteral("Password:"), edPassword), 1, 0);
    grid->addWidget(edPassword, 1, 1);
    grid->addWidget(imgPasswordWarn, 1, 2);
    grid->addWidget(label(QStringLiteral("Confirm Password:"), edConfirm), 2, 0);
    grid->addWidget(edConfirm, 2, 1);
    grid->addWidget(imgConfirmWarn, 2, 2);
    grid->setRowStretch(3, 1);

    // The signals are connected last, when all the fields and icons exist, since Validate uses
    // every one of them. It runs on typed changes and on setText alike.
    for (QLineEdit* e : {edFile, edPassword, edConfirm})
        connect(e, &QLineEdit::textChanged, this, [this] { Validate(); });
    connect(btnBrowse, &QToolButton::clicked, this, [this] { BrowseClick(); });
}

QString TCertificateCreationPage1::GetDescription()
{
    return QStringLiteral(
        "A keystore is a file that contains keys to sign Android applications. Please specify a filename "
        "and password for your keystore. The specified filename must not exist.");
}

bool TCertificateCreationPage1::Validate()
{
    const bool fileOk = KeystoreFileTest(edFile->text());
    const QString trimmed = edFile->text().trimmed();
    // An empty field gets the request for a name, any other failure the message that quotes the
    // name.
    ShowWarn(imgFileWarn, !fileOk, trimmed.isEmpty() ? sSpecifyFile : Format(sInvalidFile, {trimmed}));
    QString hint;
    const int pass = PasswordTest(edPassword->text(), edConfirm->text(), FMinPassSize, hint);
    // The result code picks the icon: 1 marks the password, 2 the confirmation, and 0 hides both.
    ShowWarn(imgPasswordWarn, pass == 1, hint);
    ShowWarn(imgConfirmWarn, pass == 2, hint);
    const bool ok = fileOk && pass == 0;
    // The icons are updated even without a wizard. With one, Next depends on the tests, while
    // Finish and Back stay off on this page.
    if (IWizard* w = Wizard()) {
        w->SetNextButtonEnabled(ok);
        w->SetFinishButtonEnabled(false);
        w->SetPrevButtonEnabled(false);
        w->SetCancelButtonEnabled(true);
    }
    return ok;
}

void TCertificateCreationPage1::Show(bool GoingBack)
{
    TWizardFrame::Show(GoingBack);
    // The fields may already hold text when the page is shown again, so the buttons and icons are
    // worked out afresh.
    Validate();
}

bool TCertificateCreationPage1::Hide(bool GoingBack)
{
    Q_UNUSED(GoingBack);
    // The values are stored before they are tested, so the wizard's data can hold a name or
    // password that Validate then refuses. The direction makes no difference: going back is tested
    // too.
    if (auto* info = dynamic_cast<CertificateWizard::ICertificateWizardInfo*>(Wizard())) {
        info->SetStoreName(edFile->text());
        info->SetStorePassword(edPassword->text());
    }
    return Validate();
}

void TCertificateCreationPage1::BrowseClick()
{
    TSaveDialog dialog;
    dialog.Title = QStringLiteral("New Keystore");
    dialog.DefaultExt = QStringLiteral("keystore");
    dialog.Filter = QStringLiteral("Keystore files|*.keystore");
    // An overwrite question would be pointless, because KeystoreFileTest refuses a file that
    // exists.
    dialog.OverwritePrompt = false;
    dialog.FileName = edFile->text();
    // The application data folder is only a starting point for an empty field; otherwise the name
    // already entered leads the dialog.
    if (edFile->text().trimmed().isEmpty()) dialog.InitialDir = fnAppDataDir();
    // A name that fails the test keeps the dialog open.
    while (dialog.Execute()) {
        if (KeystoreFileTest(dialog.FileName)) {
            // A changed text fires textChanged, which runs Validate, so no call is needed here.
            // Cancelling the dialog leaves the field as it was.
            edFile->setText(dialog.FileName);
            return;
        }
        MessageDlg(Format(sInvalidFile, {dialog.FileName}), mtError, mbOK);
    }
}

} // namespace CertificateCreationFramePage1
