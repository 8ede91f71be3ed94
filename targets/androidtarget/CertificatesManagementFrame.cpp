// The Android provisioning page (CertificatesManagementFrame.h): its
// controls and their enabling, loading and storing the four values, and
// the buttons over the key tool wrapper and the keystore wizard.
#include "CertificatesManagementFrame.h"

#include "CertificateWizard.h"
#include "TargetSupport.h"

#include "hostcore/Cryptutils.h"
#include "hostcore/EnvOptions.h"
#include "hostcore/Folders.h"
#include "hostcore/HostExceptions.h"
#include "hostdesign/PlatformSDKIntf.h"
#include "hostdesign/ProjectModel.h"
#include "hostdesign/RegistrationHandles.h"
#include "hostdesign/ToolsAPI.h"
#include "loom/Dialogs.h"
#include "rtl/Format.h"
#include "rtl/Paths.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace CertificatesManagementFrame {

namespace {

// Used both as the platform name for lookups and registration and as the configuration name that
// SetConfiguration and SetValues compare with, so a change affects all of them.
const QString kAndroid = QStringLiteral("Android");
const QString kAppStore = QStringLiteral("AppStore");

// Set while the page itself writes the two keystore edits: their change
// handlers then do nothing.
bool gWritingKeyStore = false;

// Asks the default Android SDK for its key tool. If the SDK services are not there, or the default
// is not an Android SDK, the result is an empty path, and the page is still built with a wrapper
// on that path.
QString KeyToolFromSDK()
{
    const auto services = Supports<IOTAPlatformSDKServices>(KestrixIDEServices());
    if (!services) return {};
    const auto android = Supports<IOTAPlatformSDKAndroid>(services->GetDefaultForPlatform(kAndroid));
    return android ? android->GetJDKKeyToolPath() : QString();
}

QPixmap StandardWarning()
{
    // Styles and pixmaps need a QApplication. Under a plain QCoreApplication, or with no
    // application object, the cast gives null and the page goes without a picture.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return {};
    return QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(16, 16);
}

// A button's work, with a raised error shown as the host shows it.
template <class F>
void Guarded(F&& work)
{
    // The handlers run inside Qt's signal delivery, which exceptions must not cross. Only
    // Exception and its descendants are caught here; other types pass through.
    try {
        work();
    } catch (const Exception& e) {
        MessageDlg(e.Message(), mtError, mbOK);
    }
}

// True only for an existing file: an empty path and a folder both give false.
bool FileExists(const QString& path) { return !path.isEmpty() && QFileInfo(path).isFile(); }

} // namespace

QString DistinguishedName(const QString& FirstLastName, const QString& OrganizationalUnit, const QString& Organization,
                          const QString& Locality, const QString& State, const QString& Country)
{
    // The list fixes the order of the parts in the result. With first and last name "Ann",
    // organization "Shop", country "US" and the rest empty, the loop builds "cn=Ann,o=Shop,c=US,"
    // and the final comma is cut off.
    const QList<QPair<QString, QString>> parts = {
        {QStringLiteral("cn="), FirstLastName}, {QStringLiteral("ou="), OrganizationalUnit},
        {QStringLiteral("o="), Organization},   {QStringLiteral("l="), Locality},
        {QStringLiteral("s="), State},          {QStringLiteral("c="), Country}};
    QString dn;
    for (const auto& [prefix, value] : parts)
        if (!value.isEmpty()) dn += prefix + value + QLatin1Char(',');
    // When all parts are empty there is no comma to remove and the result is an empty string.
    if (dn.endsWith(QLatin1Char(','))) dn.chop(1);
    return dn;
}

// Pairs the class name with a function that creates the frame. Initialize registers the address of
// this object, so it has to be static and not a temporary.
const TPlatformConfigFrameClass TCertificatesManagement::FrameClass = {
    QStringLiteral("TCertificatesManagement"),
    [](TComponent* owner) -> TBasePlatformConfigFrame* { return new TCertificatesManagement(owner); }};

// The order counts: SetToolLocation hands WarnPicture to the wrapper, so the picture comes first.
// The handlers connected in BuildControls use FKeyTools, so no edit may change before
// SetToolLocation has created it.
TCertificatesManagement::TCertificatesManagement(TComponent* Owner) : TBasePlatformConfigFrame(Owner)
{
    SetName(QStringLiteral("CertificatesManagement"));
    WarnPicture = StandardWarning();
    BuildControls();
    SetToolLocation(KeyToolFromSDK());
    UpdateControls();
}

// Replaces the whole wrapper, so the file name, passwords and current alias given to the old one
// are not carried over. Pointers obtained from KeyTools() before the call dangle afterwards.
void TCertificatesManagement::SetToolLocation(const QString& Location)
{
    FToolLocation = Location;
    FKeyTools = std::make_unique<KeyToolsWrapper::TKeyTools>(FToolLocation);
    FKeyTools->SetWarnImg(WarnPicture);
}

TCertificatesManagement::~TCertificatesManagement()
{
    // The controls go first: a list emptied while it is destroyed must not
    // reach the key tool wrapper, which goes with the members.
    delete Control();
}

// Creates the controls, lays them out and connects them last, so that nothing done during
// construction reaches a handler while FKeyTools is still null. Control() owns the widgets through
// Qt parenting.
void TCertificatesManagement::BuildControls()
{
    QWidget* page = Control();
    auto button = [page](const QString& caption, const char* name) {
        auto* b = new QPushButton(caption, page);
        b->setObjectName(QString::fromLatin1(name));
        return b;
    };
    // The masked variant hides only what is displayed; text() still returns the password as typed,
    // which the handlers rely on.
    auto edit = [page](const char* name, bool masked) {
        auto* e = new QLineEdit(page);
        e->setObjectName(QString::fromLatin1(name));
        if (masked) e->setEchoMode(QLineEdit::Password);
        return e;
    };
    gbKeyStore = new QGroupBox(QStringLiteral("KeyStore"), page);
    edKeyStore = edit("edKeyStore", false);
    btnBrowse = new QToolButton(page);
    btnBrowse->setObjectName(QStringLiteral("btnBrowse"));
    btnBrowse->setText(QStringLiteral("..."));
    btnBrowse->setToolTip(QStringLiteral("Select Keystore file"));
    edKeyStorePass = edit("edKeyStorePass", true);
    btnChangeStorePassword = button(QStringLiteral("Change Password..."), "btnChangeStorePassword");
    btnGetCertificates = button(QStringLiteral("Get Certificates"), "btnGetCertificates");
    btnNewKeystore = button(QStringLiteral("New Keystore..."), "btnNewKeystore");
    auto* store = new QGridLayout(gbKeyStore);
    store->addWidget(new QLabel(QStringLiteral("KeyStore File"), gbKeyStore), 0, 0);
    store->addWidget(edKeyStore, 0, 1);
    store->addWidget(btnBrowse, 0, 2);
    store->addWidget(new QLabel(QStringLiteral("KeyStore Password"), gbKeyStore), 1, 0);
    store->addWidget(edKeyStorePass, 1, 1);
    auto* storeButtons = new QHBoxLayout;
    storeButtons->addStretch();
    for (QPushButton* b : {btnChangeStorePassword, btnGetCertificates, btnNewKeystore}) storeButtons->addWidget(b);
    store->addLayout(storeButtons, 2, 0, 1, 3);

    gbAlias = new QGroupBox(QStringLiteral("KeyStore Alias"), page);
    cbAlias = new QComboBox(page);
    cbAlias->setObjectName(QStringLiteral("cbAlias"));
    // Not editable, so currentText() is either an entry of the list or empty.
    cbAlias->setEditable(false);
    edAliasPass = edit("edAliasPass", true);
    btnDeleteAlias = button(QStringLiteral("Delete Alias"), "btnDeleteAlias");
    btnAddAlias = button(QStringLiteral("Add Alias..."), "btnAddAlias");
    btnAliasInfo = button(QStringLiteral("Alias Info"), "btnAliasInfo");
    btnCheckPasswords = button(QStringLiteral("Check Passwords"), "btnCheckPasswords");
    btnChangeAliasPassword = button(QStringLiteral("Change Password..."), "btnChangeAliasPassword");
    auto* alias = new QGridLayout(gbAlias);
    alias->addWidget(new QLabel(QStringLiteral("Alias in Keystore"), gbAlias), 0, 0);
    alias->addWidget(cbAlias, 0, 1);
    alias->addWidget(new QLabel(QStringLiteral("Alias password"), gbAlias), 1, 0);
    alias->addWidget(edAliasPass, 1, 1);
    auto* aliasButtons = new QHBoxLayout;
    aliasButtons->addStretch();
    for (QPushButton* b : {btnDeleteAlias, btnAddAlias, btnAliasInfo, btnCheckPasswords, btnChangeAliasPassword})
        aliasButtons->addWidget(b);
    alias->addLayout(aliasButtons, 2, 0, 1, 2);

    gbCertificateInfo = new QGroupBox(QStringLiteral("Certificate Info"), page);
    lblCreationDate = new QLabel(gbCertificateInfo);
    lblCreationDate->setObjectName(QStringLiteral("lblCreationDate"));
    lblValidSince = new QLabel(gbCertificateInfo);
    lblValidSince->setObjectName(QStringLiteral("lblValidSince"));
    auto* info = new QGridLayout(gbCertificateInfo);
    info->addWidget(new QLabel(QStringLiteral("Creation date:"), gbCertificateInfo), 0, 0);
    info->addWidget(lblCreationDate, 0, 1);
    info->addWidget(new QLabel(QStringLiteral("Valid since:"), gbCertificateInfo), 1, 0);
    info->addWidget(lblValidSince, 1, 1);
    info->setColumnStretch(1, 1);

    btnResetAll = button(QStringLiteral("Reset All"), "btnResetAll");
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(gbKeyStore);
    layout->addWidget(gbAlias);
    layout->addWidget(gbCertificateInfo);
    auto* reset = new QHBoxLayout;
    reset->addStretch();
    reset->addWidget(btnResetAll);
    layout->addLayout(reset);
    layout->addStretch();

    // These four run on changes made by code as well as by the user, since textChanged and
    // currentIndexChanged fire for both. Setting a value that is already there fires nothing,
    // which is why several methods below also call Reselect or the wrapper directly.
    QObject::connect(edKeyStore, &QLineEdit::textChanged, page, [this] { KeyStoreChange(); });
    QObject::connect(edKeyStorePass, &QLineEdit::textChanged, page, [this] { KeyStorePassChange(); });
    QObject::connect(edAliasPass, &QLineEdit::textChanged, page, [this] { AliasPassChange(); });
    QObject::connect(cbAlias, &QComboBox::currentIndexChanged, page, [this] { Reselect(); });
    // Each button goes with a member function, and the loop below wraps them all in Guarded. A new
    // button added to this table gets the same error display.
    const QList<QPair<QAbstractButton*, void (TCertificatesManagement::*)()>> clicks = {
        {btnBrowse, &TCertificatesManagement::BrowseClick},
        {btnChangeStorePassword, &TCertificatesManagement::ChangeStorePasswordClick},
        {btnGetCertificates, &TCertificatesManagement::GetCertificatesClick},
        {btnNewKeystore, &TCertificatesManagement::NewKeystoreClick},
        {btnDeleteAlias, &TCertificatesManagement::DeleteAliasClick},
        {btnAddAlias, &TCertificatesManagement::AddAliasClick},
        {btnAliasInfo, &TCertificatesManagement::AliasInfoClick},
        {btnCheckPasswords, &TCertificatesManagement::CheckPasswordsClick},
        {btnChangeAliasPassword, &TCertificatesManagement::ChangeAliasPasswordClick},
        {btnResetAll, &TCertificatesManagement::ResetAllClick}};
    // The handler is copied into the lambda by name because a structured binding could not be
    // captured directly before C++20, and because the loop variable does not outlive the loop.
    for (const auto& [b, handler] : clicks)
        QObject::connect(b, &QAbstractButton::clicked, page,
                         [this, handler = handler] { Guarded([&] { (this->*handler)(); }); });
}

// Meant for the two keystore edits, whose handlers test the flag; the alias password's handler
// does not. As the handlers are skipped, the caller must itself pass the new text to FKeyTools
// where the wrapper needs it.
void TCertificatesManagement::SetQuietly(QLineEdit* Edit, const QString& Text)
{
    // The earlier value is put back rather than false, so a call made while the flag is already
    // set does not release it too early.
    const bool was = gWritingKeyStore;
    gWritingKeyStore = true;
    Edit->setText(Text);
    gWritingKeyStore = was;
}

// Derives the enabled states from the current file, alias count and selection, and changes no
// values, so it can be called at any time after BuildControls.
void TCertificatesManagement::UpdateControls()
{
    const QString file = edKeyStore->text().trimmed();
    const bool haveFile = FileExists(file);
    const int aliases = cbAlias->count();
    btnGetCertificates->setEnabled(haveFile);
    btnChangeStorePassword->setEnabled(haveFile);
    btnAddAlias->setEnabled(aliases >= 1);
    btnChangeAliasPassword->setEnabled(aliases >= 1);
    btnAliasInfo->setEnabled(aliases >= 1);
    btnCheckPasswords->setEnabled(aliases >= 1);
    // Deleting needs a second alias to remain: with one alias the other alias buttons are enabled
    // but this one is not, with two it is.
    btnDeleteAlias->setEnabled(aliases > 1);
    edKeyStorePass->setEnabled(FileExists(edKeyStore->text()));
    // Follows the password field, so the alias list is usable only while the keystore file exists.
    cbAlias->setEnabled(edKeyStorePass->isEnabled());
    edAliasPass->setEnabled(cbAlias->currentIndex() >= 0);
}

// Runs when the keystore path changes. The aliases shown belong to the old file, so they go at
// once; they come back only through GetCertificatesClick.
void TCertificatesManagement::KeyStoreChange()
{
    if (gWritingKeyStore) return;
    cbAlias->clear();
    const QString path = edKeyStore->text();
    // Holds off KeyStorePassChange while the password is filled in or cleared here; the wrapper
    // gets the final text further down.
    gWritingKeyStore = true;
    // A password already typed is kept. Only an empty field is filled, with what the wrapper
    // remembers for this path, and an empty path clears the field.
    if (!path.isEmpty() && edKeyStorePass->text().isEmpty()) edKeyStorePass->setText(FKeyTools->RecoveryPassword(path));
    else if (path.isEmpty()) edKeyStorePass->clear();
    gWritingKeyStore = false;
    // Needed besides the list's own signal: clearing a list with no selection does not change the
    // index, so the signal alone would not reset the details.
    Reselect();
    FKeyTools->SetFilename(path);
    FKeyTools->SetStorePassWord(edKeyStorePass->text());
    UpdateControls();
}

// A different password makes the listed aliases stale, so they are dropped until the keystore is
// read again. Code that sets this field and wants to keep the list must use SetQuietly.
void TCertificatesManagement::KeyStorePassChange()
{
    if (gWritingKeyStore) return;
    cbAlias->clear();
    Reselect();
    FKeyTools->SetStorePassWord(edKeyStorePass->text());
    UpdateControls();
}

void TCertificatesManagement::AliasPassChange()
{
    // Without a current alias there is nothing the password could belong to, so the text stays in
    // the field only.
    if (!FKeyTools->CurrentAlias().isEmpty()) FKeyTools->SetCurrentAliasPass(edAliasPass->text());
}

// Brings the wrapper's current alias, the alias password and the certificate labels in line with
// the list. It overwrites edAliasPass, so a known alias password must be set after this call, not
// before.
void TCertificatesManagement::Reselect()
{
    if (cbAlias->currentIndex() < 0) {
        // The current alias is emptied before the password field, because clearing that field runs
        // AliasPassChange, which passes the text on as long as an alias is current.
        FKeyTools->SetCurrentAlias(QString());
        lblCreationDate->clear();
        lblValidSince->clear();
        edAliasPass->clear();
    } else {
        // The alias has to be current before the next lines: the password handler and both date
        // queries work on the wrapper's current alias and are given no name.
        FKeyTools->SetCurrentAlias(cbAlias->currentText());
        edAliasPass->setText(FKeyTools->RecoveryPassword(cbAlias->currentText()));
        lblCreationDate->setText(FKeyTools->GetCurrentAliasCreationDate());
        lblValidSince->setText(FKeyTools->GetCurrentAliasValidFrom());
    }
    UpdateControls();
}

// Matches the whole name with its case. If the name is not in the list, the present selection
// stays.
void TCertificatesManagement::SelectAlias(const QString& Alias)
{
    const int at = cbAlias->findText(Alias, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (at >= 0) cbAlias->setCurrentIndex(at);
    // Repeats the work of the index signal on purpose, for the case where the alias was selected
    // already and no signal came.
    Reselect();
}

// Reads the aliases from the keystore into the list; the other methods call it after anything that
// alters the file or its password. An empty path only empties the list, while a path that names no
// file raises an error.
void TCertificatesManagement::GetCertificatesClick()
{
    // Must be taken before the list is cleared, so that the same alias can be selected again after
    // reading.
    const QString remembered = cbAlias->currentText();
    cbAlias->clear();
    const QString path = edKeyStore->text().trimmed();
    if (FileExists(path)) {
        if (FKeyTools->Open(path, edKeyStorePass->text())) {
            QStringList names;
            FKeyTools->Populate(names);
            {
                // The first item added to an empty list would select itself and run Reselect
                // before the right entry is chosen. With the signals blocked, the single call
                // after this block does it once.
                const QSignalBlocker block(cbAlias);
                cbAlias->addItems(names);
                const int at = cbAlias->findText(remembered, Qt::MatchExactly | Qt::MatchCaseSensitive);
                // With "b" remembered and the names a, b, c the index becomes 1. If "b" is gone it
                // becomes 0, the first alias, and with no names it is -1, no selection.
                cbAlias->setCurrentIndex(at >= 0 ? at : (names.isEmpty() ? -1 : 0));
            }
            // Has to stand outside the block's scope only in the sense that it is called by hand:
            // the blocked index change has told nobody.
            Reselect();
        } else if (!FKeyTools->LastError().isEmpty()) {
            // The controls are brought up to date before the throw, since the call at the end is
            // then not reached. A failed Open without an error text ends quietly with an empty
            // list.
            UpdateControls();
            throw ENonAIRException(FKeyTools->LastError());
        }
    } else if (!path.isEmpty()) {
        UpdateControls();
        throw ENonAIRException(Format(sInvalidFile, {path}));
    }
    UpdateControls();
}

// Shared by New Keystore and Add Alias. It runs the wizard, lets the wrapper create the key, then
// rereads the keystore and selects the new alias.
void TCertificatesManagement::RunWizard(bool CreateKeyStore)
{
    const IPtr<CertificateWizard::ICertificateWizardInfo> info =
        CertificateWizard::TCertificateWizard::ExecuteCertificateWizard(
            CreateKeyStore, KeyToolsWrapper::TKeyTools::GetMinPassLen(), WarnPicture);
    // Null means the user cancelled; nothing has been changed so far.
    if (!info) return;
    const QString dn =
        DistinguishedName(info->GetFirstLastName(), info->GetOrganizationalUnit(), info->GetOrganizationName(),
                          info->GetLocalityName(), info->GetStateName(), info->GetCountry());
    if (CreateKeyStore) {
        // AddAlias takes neither file nor store password, so for a new keystore the wrapper must
        // learn both first. When adding to the present keystore it already has them from the edit
        // handlers.
        FKeyTools->SetFilename(info->GetStoreName());
        FKeyTools->SetStorePassWord(info->GetStorePassword());
    }
    if (!FKeyTools->AddAlias(info->GetAliasName(), dn, QString::number(info->GetValidityDays()),
                             info->GetAliasPassword()))
        throw ENonAIRException(FKeyTools->LastError());
    if (!CreateKeyStore) GetCertificatesClick();
    if (CreateKeyStore) {
        // The path is written quietly because KeyStoreChange would look at the old password still
        // in the field. The reread that follows takes both values from the edits.
        SetQuietly(edKeyStore, info->GetStoreName());
        SetQuietly(edKeyStorePass, info->GetStorePassword());
    }
    GetCertificatesClick();
    SelectAlias(info->GetAliasName());
    // Comes after SelectAlias, which fills this field with the remembered password and would
    // overwrite the one just chosen.
    edAliasPass->setText(info->GetAliasPassword());
    // Told directly as well, since the edit sends no signal when it already holds this text.
    FKeyTools->SetCurrentAliasPass(info->GetAliasPassword());
    UpdateControls();
    MessageDlg(CreateKeyStore ? sKeystoreCreated : sCertificateAdded, mtInformation, mbOK);
}

void TCertificatesManagement::NewKeystoreClick() { RunWizard(true); }
void TCertificatesManagement::AddAliasClick() { RunWizard(false); }

void TCertificatesManagement::BrowseClick()
{
    TOpenDialog dialog;
    dialog.Title = QStringLiteral("Open Keystore");
    dialog.Filter = QStringLiteral("Keystore files|*.keystore");
    dialog.FileName = edKeyStore->text();
    // The application data folder is the starting point only while no path is entered; otherwise
    // the dialog gets the current file name.
    if (edKeyStore->text().trimmed().isEmpty()) dialog.InitialDir = fnAppDataDir();
    if (!dialog.Execute()) return;
    // Runs KeyStoreChange if the path differs, which gives the wrapper the new file before the
    // aliases are read. A name without a file is entered without being opened.
    edKeyStore->setText(dialog.FileName);
    if (FileExists(dialog.FileName)) GetCertificatesClick();
}

void TCertificatesManagement::ChangeStorePasswordClick()
{
    QString newPass;
    if (FKeyTools->ChangePassword(newPass)) {
        // Written quietly, since KeyStorePassChange would empty the alias list although the same
        // aliases are still valid. The wrapper therefore gets the password by the next call.
        SetQuietly(edKeyStorePass, newPass);
        FKeyTools->SetStorePassWord(newPass);
        // A false result with an empty error text falls through both branches, and nothing is
        // shown or changed.
        MessageDlg(sStorePasswordUpdated, mtInformation, mbOK);
    } else if (!FKeyTools->LastError().isEmpty()) {
        throw ENonAIRException(FKeyTools->LastError());
    }
}

void TCertificatesManagement::ChangeAliasPasswordClick()
{
    QString newPass;
    if (FKeyTools->ChangeAliasPassword(newPass)) {
        // The alias password's handler does not touch the list, so a plain setText is enough here,
        // unlike for the store password.
        edAliasPass->setText(newPass);
        FKeyTools->SetCurrentAliasPass(newPass);
        MessageDlg(sAliasPasswordUpdated, mtInformation, mbOK);
    } else if (!FKeyTools->LastError().isEmpty()) {
        throw ENonAIRException(FKeyTools->LastError());
    }
}

void TCertificatesManagement::DeleteAliasClick()
{
    if (MessageDlg(Format(sConfirmDelete, {cbAlias->currentText()}), mtConfirmation, mbYesNo) != mrYes) return;
    // No name is passed: the wrapper deletes its current alias, which Reselect keeps equal to the
    // one shown in the question above.
    if (!FKeyTools->DeleteAlias()) throw ENonAIRException(FKeyTools->LastError());
    // The deleted name is still the remembered one and is no longer found, so the first remaining
    // alias becomes selected.
    GetCertificatesClick();
    UpdateControls();
}

void TCertificatesManagement::AliasInfoClick()
{
    // The wrapper is asked by explicit file, password and alias here, so there must be a selection
    // to name.
    if (cbAlias->currentIndex() < 0) return;
    MessageDlg(FKeyTools->GetAliasInfo(edKeyStore->text(), edKeyStorePass->text(), cbAlias->currentText()),
               mtInformation, mbOK);
}

void TCertificatesManagement::CheckPasswordsClick()
{
    // All four values and an existing file are required before the key tool is involved; a gap
    // gives a message box, whereas a failed check raises the wrapper's error.
    if (cbAlias->currentText().isEmpty() || edAliasPass->text().isEmpty() || edKeyStore->text().isEmpty()
        || edKeyStorePass->text().isEmpty() || !FileExists(edKeyStore->text())) {
        MessageDlg(sAllFieldsRequired, mtError, mbOK);
        return;
    }
    if (!FKeyTools->CheckValid()) throw ENonAIRException(FKeyTools->LastError());
    MessageDlg(sPasswordsValid, mtInformation, mbOK);
}

void TCertificatesManagement::ResetAllClick()
{
    // Emptying the path runs KeyStoreChange, which also clears the password, the aliases and the
    // details. The next line is for a path that was empty already, where no signal comes.
    edKeyStore->clear();
    edKeyStorePass->clear();
    edKeyStore->setFocus();
}

// Returns the names of the values that stop the page from being complete. All four empty counts as
// not used and gives an empty list. With only the file and its password filled in, the result is
// AliasKey and AliasKeyPass.
QStringList TCertificatesManagement::GetValidateProperties()
{
    const QList<QPair<QString, QString>> values = {{QStringLiteral("KeyStore"), edKeyStore->text()},
                                                   {QStringLiteral("KeyStorePass"), edKeyStorePass->text()},
                                                   {QStringLiteral("AliasKey"), cbAlias->currentText()},
                                                   {QStringLiteral("AliasKeyPass"), edAliasPass->text()}};
    QStringList empty;
    for (const auto& [name, value] : values)
        if (value.isEmpty()) empty.append(name);
    if (empty.size() == values.size()) return {};
    if (empty.isEmpty() && FileExists(edKeyStore->text())) return {};
    // Reached with nothing empty only when the file does not exist, and then the keystore itself
    // is named.
    return empty.isEmpty() ? QStringList{QStringLiteral("KeyStore")} : empty;
}

// Saves the four values twice, to the environment file and to the settings section, with both
// passwords passed through EncryptPassword first.
void TCertificatesManagement::WriteEnvOptions()
{
    const QString store = edKeyStore->text();
    const QString storePass = Cryptutils::EncryptPassword(edKeyStorePass->text());
    const QString alias = cbAlias->currentText();
    const QString aliasPass = Cryptutils::EncryptPassword(edAliasPass->text());
    // Without the platform services only the environment file is skipped; the settings below are
    // still written.
    if (Supports<IOTAPlatformServices>(KestrixIDEServices())) {
        TEnvFileWriter& env = BeginEnvFileSave();
        try {
            env.OpenPropertyGroup(kx::targets::PlatformCondition(kAndroid));
            env.WriteProperty(QStringLiteral("ENV_PF_KeyStore"), store);
            env.WriteProperty(QStringLiteral("ENV_PF_KeyStorePass"), storePass);
            env.WriteProperty(QStringLiteral("ENV_PF_AliasKey"), alias);
            env.WriteProperty(QStringLiteral("ENV_PF_AliasKeyPass"), aliasPass);
            env.ClosePropertyGroup();
        } catch (...) {
            // EndEnvFileSave must match BeginEnvFileSave on the failing path too, before the error
            // goes on to the caller.
            EndEnvFileSave();
            throw;
        }
        EndEnvFileSave();
    }
    try {
        // LoadEnvOptions reads these entries back, so their names must stay the same in both
        // methods.
        TRegistryIniFile* ini = AppIniFile();
        ini->WriteString(sSettingsSection, QStringLiteral("KeyStore"), store);
        ini->WriteString(sSettingsSection, QStringLiteral("KeyStorePass"), storePass);
        ini->WriteString(sSettingsSection, QStringLiteral("AliasKey"), alias);
        ini->WriteString(sSettingsSection, QStringLiteral("AliasKeyPass"), aliasPass);
        ini->UpdateFile();
    } catch (const Exception&) {
        // The settings are a copy of the environment file's values.
    }
}

// Restores the page from the settings section, in the order file, store password, alias, alias
// password, since each step resets the ones after it.
void TCertificatesManagement::LoadEnvOptions()
{
    TRegistryIniFile* ini = AppIniFile();
    try {
        const QString store = ini->ReadString(sSettingsSection, QStringLiteral("KeyStore"), QString());
        // A missing or unset keystore file leaves the controls as they are.
        if (!FileExists(store)) return;
        edKeyStore->setText(store);
        GetCertificatesClick();
        edKeyStorePass->setText(
            Cryptutils::DecryptPassword(ini->ReadString(sSettingsSection, QStringLiteral("KeyStorePass"), QString())));
        // A changed password has just emptied the list through KeyStorePassChange, so the aliases
        // must be read again before one can be selected.
        GetCertificatesClick();
        SelectAlias(ini->ReadString(sSettingsSection, QStringLiteral("AliasKey"), QString()));
        edAliasPass->setText(
            Cryptutils::DecryptPassword(ini->ReadString(sSettingsSection, QStringLiteral("AliasKeyPass"), QString())));
    } catch (const ENonAIRException&) {
        // A keystore that cannot be read leaves an empty page instead of an error. Other exception
        // types are passed on.
        edKeyStore->clear();
        edKeyStorePass->clear();
        cbAlias->clear();
        edAliasPass->clear();
    }
    UpdateControls();
}

QString TCertificatesManagement::ProjectFolder() const
{
    const auto p = Supports<ICustomProject>(FProject);
    // Empty when there is no project or it does not support ICustomProject; the callers then leave
    // paths as they are.
    return p ? QFileInfo(p->GetFileName()).absolutePath() : QString();
}

void TCertificatesManagement::SetConfiguration(TBuildConfiguration* Configuration, const IPtr<IInterface>& Project)
{
    // Stored before the early return and before the path is worked out, because ProjectFolder
    // reads it.
    FProject = Project;
    if (!Configuration || Configuration->Name() != kAndroid) return;
    QString path = kx::fromWindowsPath(ExpandRootMacro(Configuration->GetValue(QStringLiteral("PF_KeyStore"))));
    // SetValues stores the path relative to the project, and this turns it back. With the project
    // in /work/app, "../keys/a.keystore" becomes "/work/app/../keys/a.keystore".
    if (!path.isEmpty() && IsRelativePath(path) && !ProjectFolder().isEmpty())
        path = QDir(ProjectFolder()).filePath(path);
    if (!path.isEmpty()) path = ExpandFileName(path);
    if (!FileExists(path)) {
        // The options belong together, so a path without a file empties all four in the
        // configuration, not just the path.
        for (const char* name : {"PF_KeyStore", "PF_KeyStorePass", "PF_AliasKey", "PF_AliasKeyPass"})
            Configuration->SetValue(QString::fromLatin1(name), QString());
        return;
    }
    const QString storePass = Configuration->GetValue(QStringLiteral("PF_KeyStorePass"));
    const QString alias = Configuration->GetValue(QStringLiteral("PF_AliasKey"));
    const QString aliasPass = Configuration->GetValue(QStringLiteral("PF_AliasKeyPass"));
    // Comes before the password: a new path runs KeyStoreChange, which clears the old aliases and
    // gives the wrapper the file name.
    edKeyStore->setText(path);
    if (!storePass.isEmpty()) SetQuietly(edKeyStorePass, Cryptutils::DecryptPassword(storePass));
    // Needed because SetQuietly has kept KeyStorePassChange from passing the password on.
    FKeyTools->SetStorePassWord(edKeyStorePass->text());
    GetCertificatesClick();
    SelectAlias(alias);
    // Set after SelectAlias, which has put the remembered password in this field; that one stays
    // when the option is empty.
    if (!aliasPass.isEmpty()) edAliasPass->setText(Cryptutils::DecryptPassword(aliasPass));
    UpdateControls();
}

void TCertificatesManagement::SetValues(TBuildConfiguration* Configuration)
{
    if (!Configuration || Configuration->Name() != kAndroid) return;
    QString path = edKeyStore->text();
    // Makes the project movable together with its keystore: with the project in /work/app,
    // /work/keys/a.keystore gives "../keys/a.keystore" before the conversion to a Windows path.
    // Without a project folder the path is stored as entered.
    if (!path.isEmpty() && !ProjectFolder().isEmpty())
        path = kx::toWindowsPath(QDir(ProjectFolder()).relativeFilePath(path));
    Configuration->SetValue(QStringLiteral("PF_KeyStore"), path);
    Configuration->SetValue(QStringLiteral("PF_AliasKey"), cbAlias->currentText());
    // Each password is written only when its field has text, so an empty field leaves the stored
    // option as it was.
    if (!edKeyStorePass->text().isEmpty())
        Configuration->SetValue(QStringLiteral("PF_KeyStorePass"), Cryptutils::EncryptPassword(edKeyStorePass->text()));
    if (!edAliasPass->text().isEmpty())
        Configuration->SetValue(QStringLiteral("PF_AliasKeyPass"), Cryptutils::EncryptPassword(edAliasPass->text()));
}

namespace {
// Kept at file scope so that the handle outlives Initialize and finalization can reset it.
kx::RegistrationHandle gFrame;
} // namespace

void Initialize()
{
    // When the platform manager does not know Android, no page is registered and gFrame is left
    // unassigned.
    if (PlatformManager().PlatformExists(kAndroid))
        gFrame = kx::addPlatformConfigurationFrame(kAndroid, kAppStore, &TCertificatesManagement::FrameClass);
}

void finalization() { gFrame.reset(); }

} // namespace CertificatesManagementFrame
