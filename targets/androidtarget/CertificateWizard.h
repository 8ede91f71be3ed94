// The New Keystore/Alias wizard: two pages that gather a new keystore's
// file and password (page 1, only when a keystore is made) and a new alias
// with its password, validity and distinguished-name parts (page 2).
#pragma once

#include "androidtarget/Export.h"

#include "hostdesign/SimpleWizard.h"

#include <QPixmap>
#include <QString>

namespace CertificateCreationFramePage1 {
class TCertificateCreationPage1;
}
namespace CertificateCreationFramePage2 {
class TCertificateCreationPage2;
}

namespace CertificateWizard {

// The wizard's answers as seen from outside: ExecuteCertificateWizard returns this interface, and
// TCertificatesManagement::RunWizard reads the values from it after the wizard has closed. The
// setters return nothing, so a rejected value cannot be reported through them.
struct ICertificateWizardInfo : IInterface {
    KX_INTERFACE(ICertificateWizardInfo, IInterface, "{6E0B3A52-91D4-4C7F-A8E2-35F1C94D07B6}");
    virtual void SetStoreName(const QString& Value) = 0;
    virtual void SetStorePassword(const QString& Value) = 0;
    virtual void SetAliasName(const QString& Value) = 0;
    virtual void SetAliasPassword(const QString& Value) = 0;
    virtual void SetValidityDays(int Value) = 0;
    virtual void SetFirstLastName(const QString& Value) = 0;
    virtual void SetOrganizationalUnit(const QString& Value) = 0;
    virtual void SetOrganizationName(const QString& Value) = 0;
    virtual void SetLocalityName(const QString& Value) = 0;
    virtual void SetStateName(const QString& Value) = 0;
    virtual void SetCountry(const QString& Value) = 0;
    virtual QString GetStoreName() = 0;
    virtual QString GetStorePassword() = 0;
    virtual QString GetAliasName() = 0;
    virtual QString GetAliasPassword() = 0;
    virtual int GetValidityDays() = 0;
    virtual QString GetFirstLastName() = 0;
    virtual QString GetOrganizationalUnit() = 0;
    virtual QString GetOrganizationName() = 0;
    virtual QString GetLocalityName() = 0;
    virtual QString GetStateName() = 0;
    virtual QString GetCountry() = 0;
    // This and GetIsNewKeyStore have no setters here: their values are inputs of the run, given to
    // ExecuteCertificateWizard, not answers.
    virtual int GetMinPasswordSize() = 0;
    virtual bool GetIsNewKeyStore() = 0;
};

inline const QString sWizardTitle = QStringLiteral("Create a new Keystore/Alias");
inline constexpr int WizardHelpContext = 16304;

// Both the wizard that is run and the store of its answers. The page sequence depends on
// FCreateKeyStore: page 1 then page 2 when it is true, page 2 alone when it is false. The setters
// copy into plain fields without checking, so range and length rules have to be applied before a
// value gets here.
class ANDROIDTARGET_EXPORT TCertificateWizard : public TWizard, public ICertificateWizardInfo {
public:
    KX_INTERFACES(IWizard, ICertificateWizardInfo)
    TCertificateWizard();
    ~TCertificateWizard() override;

    // Runs the wizard; the wizard when the user finished, null when cancelled.
    static IPtr<ICertificateWizardInfo> ExecuteCertificateWizard(bool CreateKeyStore, int MinLengthOfPassword,
                                                                 const QPixmap& ImageWarn);

    // IWizard
    TWizardFrame* GetFirstPage() override;
    TWizardFrame* GetNextPage(TWizardFrame* Page) override;
    QString GetTitle() override { return sWizardTitle; }

    // ICertificateWizardInfo
    void SetStoreName(const QString& Value) override { FStoreName = Value; }
    void SetStorePassword(const QString& Value) override { FStorePassword = Value; }
    void SetAliasName(const QString& Value) override { FAliasName = Value; }
    void SetAliasPassword(const QString& Value) override { FAliasPassword = Value; }
    // Kept as a number without a range check. RunWizard turns it into text for the key tool
    // wrapper, so 365 is handed on as "365".
    void SetValidityDays(int Value) override { FValidityDays = Value; }
    void SetFirstLastName(const QString& Value) override { FFirstLastName = Value; }
    void SetOrganizationalUnit(const QString& Value) override { FOrganizationalUnit = Value; }
    void SetOrganizationName(const QString& Value) override { FOrganizationName = Value; }
    void SetLocalityName(const QString& Value) override { FLocalityName = Value; }
    void SetStateName(const QString& Value) override { FStateName = Value; }
    void SetCountry(const QString& Value) override { FCountry = Value; }
    QString GetStoreName() override { return FStoreName; }
    QString GetStorePassword() override { return FStorePassword; }
    QString GetAliasName() override { return FAliasName; }
    QString GetAliasPassword() override { return FAliasPassword; }
    int GetValidityDays() override { return FValidityDays; }
    QString GetFirstLastName() override { return FFirstLastName; }
    QString GetOrganizationalUnit() override { return FOrganizationalUnit; }
    QString GetOrganizationName() override { return FOrganizationName; }
    QString GetLocalityName() override { return FLocalityName; }
    QString GetStateName() override { return FStateName; }
    QString GetCountry() override { return FCountry; }
    int GetMinPasswordSize() override { return FMinPassSize; }
    bool GetIsNewKeyStore() override { return FCreateKeyStore; }

    // Page1 and Page2 create their page when it does not exist yet, so a call made just to look at
    // a page also brings it into being.
    CertificateCreationFramePage1::TCertificateCreationPage1* Page1();
    CertificateCreationFramePage2::TCertificateCreationPage2* Page2();

    // Must be set before the wizard runs, as it picks the first page.
    bool FCreateKeyStore = false;
    // The 6 holds only for a wizard built directly; ExecuteCertificateWizard overwrites it with
    // the caller's minimum.
    int FMinPassSize = 6;
    QPixmap WarmPicture;

private:
    // Null until the page is first asked for. This class does not delete the pages; they are
    // constructed with the parent from GetPageParent.
    CertificateCreationFramePage1::TCertificateCreationPage1* FPage1 = nullptr;
    CertificateCreationFramePage2::TCertificateCreationPage2* FPage2 = nullptr;
    // The store name and password matter only when a keystore is made; for an added alias
    // RunWizard does not read them.
    QString FStoreName, FStorePassword, FAliasName, FAliasPassword;
    // Stays 0 until SetValidityDays is called.
    int FValidityDays = 0;
    QString FFirstLastName, FOrganizationalUnit, FOrganizationName, FLocalityName, FStateName, FCountry;
};

} // namespace CertificateWizard
