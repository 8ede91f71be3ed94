// The macOS signing pages: the Mac App Store page of "OSX32" and "OSX64"
// (the certificates that sign and package a sandboxed application) and the
// Developer ID page of "OSX64" (Apple ID, app-specific password, Developer
// ID Application certificate, stapling of the notarization ticket).  They
// only edit and store the values; signing and notarization read them
// elsewhere.
#pragma once

#include "macostarget/Export.h"

#include "hostdesign/PlatformSigning.h"

#include <QString>

class QCheckBox;
class QLabel;
class QLineEdit;

namespace OSXSigningPages {

// A Mac App Store page of one platform.
class MACOSTARGET_EXPORT TOSXSandBoxFrameBase : public TBasePlatformConfigFrame {
public:
    TOSXSandBoxFrameBase(TComponent* AOwner, const QString& Platform);
    QStringList GetValidateProperties() override { return {}; }
    void WriteEnvOptions() override;
    void LoadEnvOptions() override;
    void SetConfiguration(TBuildConfiguration* Config, const IPtr<IInterface>& Project) override;
    void SetValues(TBuildConfiguration* Config) override;
    void DoFrameShow() override {}
    void UpdateControls() override {}

    QString MacDeveloperProfile() const { return FMacDeveloperProfile; }
    QString ThirdPartyInstaller() const { return FThirdPartyInstaller; }
    // Written into the edits, whose change events update the values.
    void SetMacDeveloperProfile(const QString& Value);
    void SetThirdPartyInstaller(const QString& Value);
    QString Platform() const { return FPlatform; }

    QLabel* lbMacDeveloper = nullptr;
    QLineEdit* edMacDeveloper = nullptr;
    QLabel* lbThirdParty = nullptr;
    QLineEdit* edThirdParty = nullptr;

private:
    QString LegacySection() const;
    QString FPlatform;
    QString FThirdPartyInstaller, FMacDeveloperProfile;
};

class TOSXSandBoxFrame : public TOSXSandBoxFrameBase {
public:
    explicit TOSXSandBoxFrame(TComponent* AOwner = nullptr) : TOSXSandBoxFrameBase(AOwner, QStringLiteral("OSX32")) {}
};

class TOSX64SandBoxFrame : public TOSXSandBoxFrameBase {
public:
    explicit TOSX64SandBoxFrame(TComponent* AOwner = nullptr) : TOSXSandBoxFrameBase(AOwner, QStringLiteral("OSX64")) {}
};

class MACOSTARGET_EXPORT TOSX64DeveloperIDFrame : public TBasePlatformConfigFrame {
public:
    explicit TOSX64DeveloperIDFrame(TComponent* AOwner = nullptr);
    QStringList GetValidateProperties() override { return {}; }
    void WriteEnvOptions() override;
    void LoadEnvOptions() override;
    void SetConfiguration(TBuildConfiguration* Config, const IPtr<IInterface>& Project) override;
    void SetValues(TBuildConfiguration* Config) override;
    void DoFrameShow() override {}
    void UpdateControls() override {}

    QString AppleID() const { return FAppleID; }
    QString AppSpecificPassword() const { return FAppSpecificPassword; }
    QString DeveloperIDCert() const { return FDeveloperIDCert; }
    bool StapleTicket() const { return FStapleTicket; }
    void SetAppleID(const QString& Value);
    void SetAppSpecificPassword(const QString& Value);
    void SetDeveloperIDCert(const QString& Value);
    void SetStapleTicket(bool Value);

    QLabel* lbAppleID = nullptr;
    QLineEdit* edAppleID = nullptr;
    QLabel* lbAppSpecificPassword = nullptr;
    QLineEdit* edAppSpecificPassword = nullptr;
    QLabel* lbDeveloperIDCert = nullptr;
    QLineEdit* edDeveloperIDCert = nullptr;
    QCheckBox* cbStapleTicket = nullptr;

private:
    QString FAppleID, FAppSpecificPassword, FDeveloperIDCert;
    bool FStapleTicket = false;
};

} // namespace OSXSigningPages

// The page units: Initialize registers the page when the platform manager
// holds its platform; the unit's end unregisters it.
namespace OSXSandBoxPage {
MACOSTARGET_EXPORT void Initialize();
MACOSTARGET_EXPORT void finalization();
} // namespace OSXSandBoxPage
namespace OSX64SandBoxPage {
void Initialize();
MACOSTARGET_EXPORT void finalization();
} // namespace OSX64SandBoxPage
namespace OSX64DeveloperIDPage {
MACOSTARGET_EXPORT void Initialize();
MACOSTARGET_EXPORT void finalization();
} // namespace OSX64DeveloperIDPage
