// The New Keystore/Alias wizard object (CertificateWizard.h).
#include "CertificateWizard.h"

#include "CertificateCreationPages.h"

#include <QPixmap>

namespace CertificateWizard {

TCertificateWizard::TCertificateWizard() = default;
TCertificateWizard::~TCertificateWizard() = default;

CertificateCreationFramePage1::TCertificateCreationPage1* TCertificateWizard::Page1()
{
    // The page is made on the first request and then reused, so moving back and forth keeps one
    // page. It takes WarmPicture and FMinPassSize here, so changes to them after this point do not
    // go through this constructor call.
    if (!FPage1)
        FPage1 = new CertificateCreationFramePage1::TCertificateCreationPage1(this, WarmPicture, FMinPassSize,
                                                                              GetPageParent());
    return FPage1;
}

CertificateCreationFramePage2::TCertificateCreationPage2* TCertificateWizard::Page2()
{
    if (!FPage2)
        FPage2 = new CertificateCreationFramePage2::TCertificateCreationPage2(this, WarmPicture, FMinPassSize,
                                                                              GetPageParent());
    return FPage2;
}

TWizardFrame* TCertificateWizard::GetFirstPage()
{
    // The two page classes are different pointer types, so one branch must be cast to the shared
    // base for the conditional to compile.
    return FCreateKeyStore ? static_cast<TWizardFrame*>(Page1()) : Page2();
}

// The test for null matters: while page 1 has not been made FPage1 is null too, and a null Page
// would otherwise match it and create page 2.
TWizardFrame* TCertificateWizard::GetNextPage(TWizardFrame* Page) { return Page && Page == FPage1 ? Page2() : nullptr; }

IPtr<ICertificateWizardInfo> TCertificateWizard::ExecuteCertificateWizard(bool CreateKeyStore, int MinLengthOfPassword,
                                                                          const QPixmap& ImageWarn)
{
    // The fields must be filled before Execute, because GetFirstPage reads FCreateKeyStore and the
    // pages receive the picture and the minimum length when they are constructed.
    IPtr<TCertificateWizard> wizard(new TCertificateWizard);
    wizard->FCreateKeyStore = CreateKeyStore;
    wizard->FMinPassSize = MinLengthOfPassword;
    wizard->WarmPicture = ImageWarn;
    wizard->HelpContext = WizardHelpContext;
    // The package's wizard image; a missing one leaves the wizard without.
    const QPixmap image(QStringLiteral(":/androidtarget/CERTIFICATEWIZARDIMAGE.png"));
    if (!image.isNull()) wizard->SetImage(image);
    if (!wizard->Execute()) return {};
    return IPtr<ICertificateWizardInfo>(static_cast<ICertificateWizardInfo*>(wizard.get()));
}

} // namespace CertificateWizard
