// The macOS signing pages: their forms, the values of a build
// configuration, of the environment options file and of the legacy
// settings, and the page units' registrations.
#include "macostarget/OSXSigningPages.h"

#include "MacOSTargetLog.h"
#include "hostcore/Cryptutils.h"
#include "hostcore/EnvOptions.h"
#include "hostcore/HostExceptions.h"
#include "hostcore/Settings.h"
#include "hostdesign/PlatformAPI.h"
#include "hostdesign/ProjectModel.h"
#include "hostdesign/RegistrationHandles.h"
#include "hostdesign/ToolsAPI.h"
#include "rtl/Exceptions.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace OSXSigningPages {

namespace {

// LoadEnvOptions and WriteEnvOptions of the Developer ID page both go through this name, so values
// already stored are found again only while it stays the same. It has the shape that LegacySection
// builds for the App Store pages: the platform, a hyphen, the build type.
const QString sDeveloperIDSection = QStringLiteral("Provision\\OSX64-DeveloperID");

// Guards SetConfiguration and SetValues of both frames. A null configuration gives false, and so
// does one named after something else, such as "Debug"; the callers then return without touching
// fields or configuration. Case is ignored, so "osx64" matches "OSX64".
bool SamePlatform(TBuildConfiguration* Config, const QString& Platform)
{
    return Config && Config->Name().compare(Platform, Qt::CaseInsensitive) == 0;
}

// For "OSX64" this yields '$(Platform)'=='OSX64'. Both App Store pages write the same property
// names to the environment file, and this condition is what keeps the values of one platform apart
// from those of the other.
QString Condition(const QString& Platform) { return QStringLiteral("'$(Platform)'=='%1'").arg(Platform); }

// Environment file properties are set as text, so a flag needs a spelling there; the legacy
// settings take the bool itself through WriteBool.
QString BoolText(bool b) { return b ? QStringLiteral("True") : QStringLiteral("False"); }

// A label with its edit below it; the label's accelerator focuses the edit.
QLineEdit* AddEdit(QVBoxLayout* layout, const QString& caption, QLabel*& label)
{
    // Label and edit are created without a parent. The layout already belongs to the form, so
    // addWidget makes the form their parent, and Qt deletes them with it.
    label = new QLabel(caption);
    auto* edit = new QLineEdit;
    label->setBuddy(edit);
    layout->addWidget(label);
    layout->addWidget(edit);
    return edit;
}

// Runs the writes of the environment file between its open and its close.
template <class Writes>
void WriteEnvFile(const Writes& writes)
{
    // Without the platform services nothing is written and no error is raised. The WriteEnvOptions
    // callers carry on and still store the legacy settings.
    if (!Supports<IOTAPlatformServices>(KestrixIDEServices())) return;
    TEnvFileWriter& env = BeginEnvFileSave();
    // Every begun save has to be ended, also when a write throws. The handler ends it and passes
    // the exception on to the caller.
    try {
        writes(env);
    } catch (...) {
        EndEnvFileSave();
        throw;
    }
    // Stands outside the try block so that an exception from this call cannot lead to a second
    // EndEnvFileSave in the handler.
    EndEnvFileSave();
}

} // namespace

// ---- Mac App Store ----------------------------------------------------------------

TOSXSandBoxFrameBase::TOSXSandBoxFrameBase(TComponent* AOwner, const QString& Platform)
    : TBasePlatformConfigFrame(AOwner), FPlatform(Platform)
{
    HelpContext = 16305;
    QWidget* form = Control();
    form->resize(451, 305);
    auto* layout = new QVBoxLayout(form);
    edMacDeveloper = AddEdit(layout, QStringLiteral("3rd Party Mac &Developer Certificate"), lbMacDeveloper);
    edThirdParty = AddEdit(layout, QStringLiteral("3rd Party Mac &Installer Certificate"), lbThirdParty);
    layout->addStretch(1);
    // The members change nowhere but in these handlers. Typing and the setters take the same
    // route, because textChanged, unlike textEdited, also fires for setText. Edits and members
    // both start empty, so they agree before the first change. A setter called before the edits
    // exist would have nothing to write into.
    QObject::connect(edMacDeveloper, &QLineEdit::textChanged, form,
                     [this](const QString& t) { FMacDeveloperProfile = t; });
    QObject::connect(edThirdParty, &QLineEdit::textChanged, form,
                     [this](const QString& t) { FThirdPartyInstaller = t; });
}

void TOSXSandBoxFrameBase::SetMacDeveloperProfile(const QString& Value) { edMacDeveloper->setText(Value); }
void TOSXSandBoxFrameBase::SetThirdPartyInstaller(const QString& Value) { edThirdParty->setText(Value); }

// For "OSX64" the result is Provision\OSX64-AppStore. The platform in the name gives the two App
// Store pages separate certificates.
QString TOSXSandBoxFrameBase::LegacySection() const
{
    return QStringLiteral("Provision\\") + FPlatform + QStringLiteral("-AppStore");
}

// Fills the page from the project, the counterpart of SetValues. When the configuration is
// refused, the edits keep what they showed before.
void TOSXSandBoxFrameBase::SetConfiguration(TBuildConfiguration* Config, const IPtr<IInterface>&)
{
    if (!SamePlatform(Config, FPlatform)) return;
    // The key names do not follow the member names: PF_DevSandBox carries the developer
    // certificate and PF_SandBox the installer certificate. SetValues and the ENV_ properties in
    // WriteEnvOptions use the same pairing, so a change to one must be made in all three.
    SetMacDeveloperProfile(Config->GetValue(QStringLiteral("PF_DevSandBox")));
    SetThirdPartyInstaller(Config->GetValue(QStringLiteral("PF_SandBox")));
}

// Stores both members as they stand, empty ones included, without checking whether they differ
// from what the configuration holds.
void TOSXSandBoxFrameBase::SetValues(TBuildConfiguration* Config)
{
    if (!SamePlatform(Config, FPlatform)) return;
    Config->SetValue(QStringLiteral("PF_DevSandBox"), FMacDeveloperProfile);
    Config->SetValue(QStringLiteral("PF_SandBox"), FThirdPartyInstaller);
}

// Reads the legacy settings, not the environment file; a missing entry becomes an empty edit.
void TOSXSandBoxFrameBase::LoadEnvOptions()
{
    try {
        TRegistryIniFile* ini = AppIniFile();
        SetMacDeveloperProfile(ini->ReadString(LegacySection(), QStringLiteral("MacDeveloper"), QString()));
        SetThirdPartyInstaller(ini->ReadString(LegacySection(), QStringLiteral("ThirdPartyInstaller"), QString()));
    } catch (const ENonAIRException&) {
        // Both edits are cleared because the first may already be filled when the second read
        // throws. Exceptions not caught as ENonAIRException go on to the caller.
        SetMacDeveloperProfile(QString());
        SetThirdPartyInstaller(QString());
    }
}

// Writes two stores in a fixed order. An exception from the environment file leaves this method
// before the settings are touched, while a failure in the settings is logged and swallowed.
void TOSXSandBoxFrameBase::WriteEnvOptions()
{
    WriteEnvFile([this](TEnvFileWriter& env) {
        env.SetProperty(QStringLiteral("ENV_PF_DevSandBox"), FMacDeveloperProfile, Condition(FPlatform));
        env.SetProperty(QStringLiteral("ENV_PF_SandBox"), FThirdPartyInstaller, Condition(FPlatform));
    });
    try {
        TRegistryIniFile* ini = AppIniFile();
        ini->WriteString(LegacySection(), QStringLiteral("MacDeveloper"), FMacDeveloperProfile);
        ini->WriteString(LegacySection(), QStringLiteral("ThirdPartyInstaller"), FThirdPartyInstaller);
    } catch (...) {
        qCWarning(lcMacOSTarget, "Writing the legacy signing settings failed: %s",
                  qUtf8Printable(currentExceptionText()));
        // The environment file holds the values; the settings are a copy.
    }
}

// ---- Developer ID -----------------------------------------------------------------

TOSX64DeveloperIDFrame::TOSX64DeveloperIDFrame(TComponent* AOwner) : TBasePlatformConfigFrame(AOwner)
{
    // Unlike the App Store frame this one takes no platform: "OSX64" is fixed in its methods, and
    // the page is registered for that platform alone.
    QWidget* form = Control();
    form->resize(451, 305);
    auto* layout = new QVBoxLayout(form);
    edAppleID = AddEdit(layout, QStringLiteral("Apple ID"), lbAppleID);
    edAppSpecificPassword = AddEdit(layout, QStringLiteral("App-specific Password"), lbAppSpecificPassword);
    // Affects the display only. The text handed to textChanged is what was typed, so
    // FAppSpecificPassword holds the password in plain form.
    edAppSpecificPassword->setEchoMode(QLineEdit::Password);
    edDeveloperIDCert = AddEdit(layout, QStringLiteral("Developer ID Application Certificate"), lbDeveloperIDCert);
    cbStapleTicket =
        new QCheckBox(QStringLiteral("Attach a ticket to the notarized application to allow it to run offline"));
    layout->addWidget(cbStapleTicket);
    layout->addStretch(1);
    QObject::connect(edAppleID, &QLineEdit::textChanged, form, [this](const QString& t) { FAppleID = t; });
    QObject::connect(edAppSpecificPassword, &QLineEdit::textChanged, form,
                     [this](const QString& t) { FAppSpecificPassword = t; });
    QObject::connect(edDeveloperIDCert, &QLineEdit::textChanged, form,
                     [this](const QString& t) { FDeveloperIDCert = t; });
    // toggled fires when the state changes, not on each setChecked. That suffices because the box
    // starts unchecked and FStapleTicket starts false.
    QObject::connect(cbStapleTicket, &QCheckBox::toggled, form, [this](bool on) { FStapleTicket = on; });
}

void TOSX64DeveloperIDFrame::SetAppleID(const QString& Value) { edAppleID->setText(Value); }
void TOSX64DeveloperIDFrame::SetAppSpecificPassword(const QString& Value) { edAppSpecificPassword->setText(Value); }
void TOSX64DeveloperIDFrame::SetDeveloperIDCert(const QString& Value) { edDeveloperIDCert->setText(Value); }
void TOSX64DeveloperIDFrame::SetStapleTicket(bool Value) { cbStapleTicket->setChecked(Value); }

void TOSX64DeveloperIDFrame::SetConfiguration(TBuildConfiguration* Config, const IPtr<IInterface>&)
{
    if (!SamePlatform(Config, QStringLiteral("OSX64"))) return;
    SetAppleID(Config->GetValue(QStringLiteral("PF_AppleID")));
    // The configuration holds the encrypted form, the edit and the member the plain one. Skipping
    // the decryption here would make the next SetValues encrypt an already encrypted text.
    SetAppSpecificPassword(Cryptutils::DecryptPassword(Config->GetValue(QStringLiteral("PF_AppSpecificPassword"))));
    SetDeveloperIDCert(Config->GetValue(QStringLiteral("PF_DeveloperIDCert")));
    SetStapleTicket(Config->GetBoolean(QStringLiteral("PF_StapleTicket")));
}

void TOSX64DeveloperIDFrame::SetValues(TBuildConfiguration* Config)
{
    if (!SamePlatform(Config, QStringLiteral("OSX64"))) return;
    Config->SetValue(QStringLiteral("PF_AppleID"), FAppleID);
    // Has to stay the inverse of the decryption in SetConfiguration.
    Config->SetValue(QStringLiteral("PF_AppSpecificPassword"), Cryptutils::EncryptPassword(FAppSpecificPassword));
    Config->SetValue(QStringLiteral("PF_DeveloperIDCert"), FDeveloperIDCert);
    Config->SetBoolean(QStringLiteral("PF_StapleTicket"), FStapleTicket);
}

void TOSX64DeveloperIDFrame::LoadEnvOptions()
{
    try {
        TRegistryIniFile* ini = AppIniFile();
        SetAppleID(ini->ReadString(sDeveloperIDSection, QStringLiteral("AppleID"), QString()));
        // The settings hold the password in the encrypted form that WriteEnvOptions puts there.
        SetAppSpecificPassword(Cryptutils::DecryptPassword(
            ini->ReadString(sDeveloperIDSection, QStringLiteral("AppSpecificPassword"), QString())));
        SetDeveloperIDCert(ini->ReadString(sDeveloperIDSection, QStringLiteral("DeveloperIDCert"), QString()));
        SetStapleTicket(ini->ReadBool(sDeveloperIDSection, QStringLiteral("StapleTicket"), false));
    } catch (const ENonAIRException&) {
        // Resets all four fields, so a read that fails halfway leaves no mix of new and previous
        // values.
        SetAppleID(QString());
        SetAppSpecificPassword(QString());
        SetDeveloperIDCert(QString());
        SetStapleTicket(false);
    }
}

// Follows the same order and failure rules as the App Store page: environment file first, then the
// legacy copy.
void TOSX64DeveloperIDFrame::WriteEnvOptions()
{
    WriteEnvFile([this](TEnvFileWriter& env) {
        const QString c = Condition(QStringLiteral("OSX64"));
        env.SetProperty(QStringLiteral("ENV_PF_AppleID"), FAppleID, c);
        // Encrypted as in the project's PF_AppSpecificPassword, so a reader of either value must
        // decrypt it.
        env.SetProperty(QStringLiteral("ENV_PF_AppSpecificPassword"), Cryptutils::EncryptPassword(FAppSpecificPassword),
                        c);
        env.SetProperty(QStringLiteral("ENV_PF_DeveloperIDCert"), FDeveloperIDCert, c);
        env.SetProperty(QStringLiteral("ENV_PF_StapleTicket"), BoolText(FStapleTicket), c);
    });
    try {
        TRegistryIniFile* ini = AppIniFile();
        ini->WriteString(sDeveloperIDSection, QStringLiteral("AppleID"), FAppleID);
        ini->WriteString(sDeveloperIDSection, QStringLiteral("AppSpecificPassword"),
                         Cryptutils::EncryptPassword(FAppSpecificPassword));
        ini->WriteString(sDeveloperIDSection, QStringLiteral("DeveloperIDCert"), FDeveloperIDCert);
        ini->WriteBool(sDeveloperIDSection, QStringLiteral("StapleTicket"), FStapleTicket);
    } catch (...) {
        qCWarning(lcMacOSTarget, "Writing the legacy developer ID settings failed: %s",
                  qUtf8Printable(currentExceptionText()));
        // The environment file holds the values; the settings are a copy.
    }
}

} // namespace OSXSigningPages

// Generates one page unit. Platform and BuildType must be string literals, as QStringLiteral
// requires, while Frame is a bare class name that is also turned into text. The registration
// receives the address of kFrameClass, which therefore has static storage; gFrame is defined after
// it and so is destroyed first. Initialize has to run once the platform is known to the manager:
// otherwise it registers nothing and does not try again by itself.
#define KX_OSX_PAGE_UNIT(Unit, Frame, Platform, BuildType)                                                             \
    namespace Unit {                                                                                                   \
    namespace {                                                                                                        \
    const TPlatformConfigFrameClass kFrameClass{                                                                       \
        QStringLiteral(#Frame),                                                                                        \
        [](TComponent* owner) -> TBasePlatformConfigFrame* { return new OSXSigningPages::Frame(owner); }};             \
    kx::RegistrationHandle gFrame;                                                                                     \
    }                                                                                                                  \
    void Initialize()                                                                                                  \
    {                                                                                                                  \
        if (PlatformManager().PlatformExists(QStringLiteral(Platform)))                                                \
            gFrame =                                                                                                   \
                kx::addPlatformConfigurationFrame(QStringLiteral(Platform), QStringLiteral(BuildType), &kFrameClass);  \
    }                                                                                                                  \
    void finalization() { gFrame.reset(); }                                                                            \
    }

// The platform given here must equal the one the frame works with, or the page would ignore the
// configurations of its own platform. TOSXSandBoxFrame, for example, passes "OSX32" to its base
// and is registered for "OSX32".
KX_OSX_PAGE_UNIT(OSXSandBoxPage, TOSXSandBoxFrame, "OSX32", "AppStore")
KX_OSX_PAGE_UNIT(OSX64SandBoxPage, TOSX64SandBoxFrame, "OSX64", "AppStore")
KX_OSX_PAGE_UNIT(OSX64DeveloperIDPage, TOSX64DeveloperIDFrame, "OSX64", "DeveloperID")
#undef KX_OSX_PAGE_UNIT
