// The password frame: a profile's credential as a plain password typed by
// the user, a stored encoded password or a password file (the last two
// shown as a placeholder, never as their text).
#include "RemoteProfileWizard.h"

#include "remoteagentclient/RACipher.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace RemoteProfileManager {

// Keeps one credential in one of three states: a password file in FPassFile, an encoded password
// in FPassword, or plain text that lives only in the edit box. FEncrypted is set for the first two
// and also means that the box shows this placeholder. SetData enters a state, a user's edit
// switches to plain text, and GetData reads the state back, so the three members have to change
// together.
const QString TRemoteProfilePasswordFrame::Placeholder = QStringLiteral("        ");

TRemoteProfilePasswordFrame::TRemoteProfilePasswordFrame(QWidget* Parent) : QWidget(Parent)
{
    PasswordLabel = new QLabel(QStringLiteral("Pass&word:"));
    PasswordEdit = new QLineEdit;
    PasswordEdit->setObjectName(QStringLiteral("PasswordEdit"));
    PasswordEdit->setEchoMode(QLineEdit::Password);
    PasswordEdit->setPlaceholderText(QStringLiteral("Enter password"));
    PasswordLabel->setBuddy(PasswordEdit);
    SelectPassFileButton = new QPushButton(QStringLiteral("..."));
    SelectPassFileButton->setToolTip(QStringLiteral("Select password file"));
    // The dialog is owned by FDialogs, while the widgets get their parent from the layout below.
    OpenPassFileDialog = new TOpenDialog(&FDialogs);
    OpenPassFileDialog->Title = QStringLiteral("Password File");
    OpenPassFileDialog->Filter = QStringLiteral("Password files (*.passfile)|*.passfile");

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(PasswordLabel);
    layout->addWidget(PasswordEdit, 1);
    layout->addWidget(SelectPassFileButton);
    // Before any handler a page adds: the box's text is plain from now on.
    connect(PasswordEdit, &QLineEdit::textEdited, this, [this](const QString& t) { PasswordEditEdited(t); });
    connect(SelectPassFileButton, &QPushButton::clicked, this, [this] { SelectPassFileButtonClick(); });
}

TRemoteProfilePasswordFrame::~TRemoteProfilePasswordFrame() = default;

void TRemoteProfilePasswordFrame::PasswordEditEdited(const QString& Text)
{
    // Remembered before the flag is cleared, since the placeholder has to be stripped only on the
    // first edit after it was shown.
    const bool placeholderShown = FEncrypted;
    FPassFile.clear();
    FEncrypted = false;
    FPassword.clear();
    if (!placeholderShown) return;
    // What the user typed replaces the placeholder.
    QString typed = Text;
    // Typing "x" after the placeholder leaves "x". Deleting one character leaves a shorter run of
    // blanks, which is the start of the placeholder, so the box is emptied instead of keeping
    // blanks as a password.
    if (typed.startsWith(Placeholder)) typed = typed.mid(Placeholder.size());
    else if (Placeholder.startsWith(typed)) typed.clear();
    if (typed != Text) PasswordEdit->setText(typed);
}

void TRemoteProfilePasswordFrame::SelectPassFileButtonClick()
{
    if (OpenPassFileDialog->Execute()) SetPassFile(OpenPassFileDialog->FileName);
}

void TRemoteProfilePasswordFrame::SetPassFile(const QString& Name)
{
    FPassFile = Name;
    // Set for a file too, because the box now shows the placeholder and the next edit must strip
    // it.
    FEncrypted = true;
    FPassword.clear();
    PasswordEdit->setText(Placeholder);
}

void TRemoteProfilePasswordFrame::SetPassword(const QString& Text, bool Encrypted)
{
    FEncrypted = Encrypted;
    FPassFile.clear();
    if (Encrypted) {
        FPassword = Text;
        // The encoded text stays in FPassword, and the box gets only the placeholder.
        PasswordEdit->setText(Placeholder);
    } else {
        FPassword.clear();
        PasswordEdit->setText(Text);
    }
}

void TRemoteProfilePasswordFrame::SetData(const TOTARemoteProfileCredential& Credential)
{
    SetData(Credential.PasswordOrPassFile, Credential.IsPassword, Credential.IsEncrypted);
}

void TRemoteProfilePasswordFrame::SetData(const QString& PasswordOrPassFile, bool IsPassword, bool IsEncrypted)
{
    if (IsPassword) SetPassword(PasswordOrPassFile, IsEncrypted);
    else SetPassFile(PasswordOrPassFile);
}

void TRemoteProfilePasswordFrame::GetData(TOTARemoteProfileCredential& Credential) const
{
    // The file is tested first, because FEncrypted and the placeholder are also set for it and the
    // next branch would return an empty FPassword instead.
    if (!FPassFile.isEmpty()) {
        Credential = {FPassFile, false, true};
    } else if (FEncrypted && PasswordEdit->text() == Placeholder) {
        Credential = {FPassword, true, true};
    } else {
        Credential = {PasswordEdit->text(), true, false};
    }
}

QString TRemoteProfilePasswordFrame::CredentialError() const
{
    TOTARemoteProfileCredential credential;
    GetData(credential);
    // Only a plain password still has to be encoded; files and encoded passwords have nothing to
    // check here and give an empty error.
    if (!credential.IsPassword || credential.IsEncrypted) return {};
    return RACipher::PasswordEncodingError(credential.PasswordOrPassFile);
}

bool TRemoteProfilePasswordFrame::CheckCredential()
{
    const QString error = CredentialError();
    if (error.isEmpty()) return true;
    MessageDlg(error, mtError, mbOK);
    // Focus goes to the box only when it is on screen, so the user can correct the password at
    // once.
    if (PasswordEdit->isVisible()) PasswordEdit->setFocus();
    return false;
}

void TRemoteProfilePasswordFrame::EnableUI(bool DoEnable)
{
    PasswordLabel->setEnabled(DoEnable);
    PasswordEdit->setEnabled(DoEnable);
    SelectPassFileButton->setEnabled(DoEnable);
}

} // namespace RemoteProfileManager
