// The host's page-graph wizards (KestrixWizards) on the simple wizard form.
//
// A wizard of a package (IMrWizard) names its first page; the host wizard
// (IMrHostWizard) that runs it calls the handler registered for the page
// being left, which answers the page that comes next (and sets the
// buttons).  Pages are made by kind through KestrixWizards()->CreatePage
// and kept by the package's wizard for Back and Next.  Finish runs the
// handler of the shown page and then IMrWizard::Finish; Cancel (and
// Escape, the close box) runs IMrWizard::Cancel.  The host keeps each
// page's buttons as its handler left them and shows them again when the
// user comes back to it.
//
// Page kinds:
//   choice page:     one radio button per choice (caption and value); the
//                    first added is selected;
//   options page:    a list of ticked or unticked entries (caption, value);
//   WSDL location:   the location (an editable combo box over the history,
//                    with a browse button), user name, password and proxy;
//                    Next stays disabled while the location is empty.  Its
//                    history has the location typed first.
#pragma once

#include "hostdesign/SimpleWizard.h"
#include "rtl/Interfaces.h"

#include <QPixmap>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

struct IWizardPage : IInterface {
    KX_INTERFACE(IWizardPage, IInterface, "{6B0E3A51-9D27-4C84-B1F6-0E5A7C2D9F14}");
    virtual QString GetName() = 0;
    virtual void SetName(const QString& Value) = 0;
    virtual QString GetTitle() = 0;
    virtual void SetTitle(const QString& Value) = 0;
    virtual QString GetDescription() = 0;
    virtual void SetDescription(const QString& Value) = 0;
    virtual QPixmap GetImage() = 0;
    virtual void SetImage(const QPixmap& Value) = 0;
    // The page's frame (shown by the host wizard); null once the host
    // wizard that showed it is gone.
    virtual TWizardFrame* GetFrame() = 0;
};

struct IChoicePage : IWizardPage {
    KX_INTERFACE(IChoicePage, IWizardPage, "{1D7C9E42-5A36-4F0B-8E21-C4B9D3A6F075}");
    virtual void Clear() = 0;
    virtual void AddChoice(const QString& Caption, const QVariant& Value) = 0;
    virtual QStringList GetChoices() = 0;
    virtual void SetSelectedIndex(int Index) = 0;
    // -1 when nothing is selected.
    virtual int GetSelectedIndex() = 0;
    // Invalid when nothing is selected.
    virtual QVariant GetSelectedValue() = 0;
};

struct IOptionsPage : IWizardPage {
    KX_INTERFACE(IOptionsPage, IWizardPage, "{A43F0E86-27B1-4D59-93C8-7E1B5D0F2C69}");
    virtual void Clear() = 0;
    virtual void AddOption(const QString& Caption, int Value, bool Ticked) = 0;
    virtual QStringList GetOptions() = 0;
    // 0 for a ticked entry, 1 for an unticked one, -1 for no entry of that value.
    virtual int GetOptionState(int Value) = 0;
    virtual void SetOptionState(int Value, bool Ticked) = 0;
};

struct IWSDLImporterWizardLocationPage : IWizardPage {
    KX_INTERFACE(IWSDLImporterWizardLocationPage, IWizardPage, "{C8E51B27-0F64-4A93-B7D2-5E9A1C3F6D80}");
    virtual QString GetWSDLLocation() = 0;
    virtual void SetWSDLLocation(const QString& Value) = 0;
    virtual QString GetUserName() = 0;
    virtual void SetUserName(const QString& Value) = 0;
    virtual QString GetPassword() = 0;
    virtual void SetPassword(const QString& Value) = 0;
    virtual QString GetProxy() = 0;
    virtual void SetProxy(const QString& Value) = 0;
    virtual QStringList GetHistory() = 0;
    virtual void SetHistory(const QStringList& Value) = 0;
    // The folder the browse button starts in.
    virtual void SetLastDirectory(const QString& Value) = 0;
    // The folder of a local location, else the last folder.
    virtual QString GetCurrentDirectory() = 0;
};

enum class TWizardPageKind { Choice, Options, WSDLLocation };

// A page handler: takes the page being left and answers the next one (null:
// none).
using TWizardPageHandler = std::function<IPtr<IWizardPage>(const IPtr<IWizardPage>& Page)>;

struct IMrHostWizard;

// The wizard of a package, run by a host wizard.
struct IMrWizard : IInterface {
    KX_INTERFACE(IMrWizard, IInterface, "{8B1D4F62-0C7A-4E39-A5D8-2F6E9B3C7A41}");
    virtual IPtr<IWizardPage> FirstPage() { return {}; }
    virtual QString Caption() { return {}; }
    // Before the first page: bounds and the page chain.
    virtual void Start() {}
    virtual void Finish() {}
    virtual void Cancel() {}
    virtual IPtr<IMrHostWizard> GetWizard() { return {}; }
    virtual void SetWizard(const IPtr<IMrHostWizard>&) {}
    virtual int GetHelpContext() { return 0; }
    virtual QString GetPersonality() { return {}; }
    // The name the host lists the wizard by.
    virtual QString GetWizardName() { return Caption(); }
};

// The host wizard that runs an IMrWizard.
struct IMrHostWizard : IInterface {
    KX_INTERFACE(IMrHostWizard, IInterface, "{2F9A6D03-B815-4E7C-A0D4-93C6E1B7F528}");
    // The handler of the page with that name (replacing an earlier one).
    virtual void AddPage(const QString& PageName, const TWizardPageHandler& Handler) = 0;
    virtual void SetNextButtonEnabled(bool Value) = 0;
    virtual void SetBackButtonEnabled(bool Value) = 0;
    virtual void SetFinishButtonEnabled(bool Value) = 0;
    virtual void SetCancelButtonEnabled(bool Value) = 0;
    virtual bool GetNextButtonEnabled() = 0;
    virtual bool GetBackButtonEnabled() = 0;
    virtual bool GetFinishButtonEnabled() = 0;
    virtual bool GetCancelButtonEnabled() = 0;
    // The window's bounds.
    virtual QRect GetBounds() = 0;
    virtual void SetBounds(const QRect& Value) = 0;
    virtual IPtr<IWizardPage> GetCurrentPage() = 0;
    // The form (the dialog service shows it; tests drive it).
    virtual TSimpleWizardForm* GetForm() = 0;
    // Runs the wizard: true when the user finished.  Raises what the
    // handlers and IMrWizard::Finish raise.
    virtual bool Execute() = 0;
};

struct IKestrixWizards : IInterface {
    KX_INTERFACE(IKestrixWizards, IInterface, "{E05B7C91-4A28-4D3F-8C16-B27F90A4D35E}");
    virtual IPtr<IWizardPage> CreatePage(TWizardPageKind Kind) = 0;
    // A host wizard for `Wizard` (which it is handed through SetWizard).
    virtual IPtr<IMrHostWizard> CreateWizard(const IPtr<IMrWizard>& Wizard) = 0;
};

// The host's wizard framework; null when the host has none.
HOSTDESIGN_EXPORT IPtr<IKestrixWizards> KestrixWizards();
namespace kx {
// Tests: take the framework away (null) or put it back.
HOSTDESIGN_EXPORT void setKestrixWizardsAvailable(bool Available);
} // namespace kx
