// The host's data-binding wizard as its plug-ins see it.  A plug-in
// registers a factory class (RegisterControlFrameFactory); the wizard lists
// the factories by display name, makes the chosen one's new-scope manager,
// asks the manager for its wizard frame, which makes the plug-in's page
// (CreateFrame), and while the user works asks Validate, IsComplete and
// GetInfo; on Finish the manager creates the scope on the designed form.
//
// These live in their own namespace: hostdesign/SimpleWizard.h has a global
// TWizardFrame, the page base of the host's simple wizards, with other
// operations.
#pragma once

#include "hostbindingdesign/Export.h"

#include "hostcore/Registrations.h"
#include "hostdesign/PropertyEditors.h"
#include "loom/Component.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class TDataSet;

namespace hostbindingdesign {

// What a plug-in's page is made in and hosted by.
class HOSTBINDINGDESIGN_EXPORT TWizardFrame {
public:
    TWizardFrame(TComponent* Owner, IPtr<IDesigner> Designer);
    virtual ~TWizardFrame();
    TWizardFrame(const TWizardFrame&) = delete;
    TWizardFrame& operator=(const TWizardFrame&) = delete;
    // The page (null until CreateFrame made it).
    virtual QWidget* Frame() = 0;
    // Makes the page once; Init (may be empty) presets it before it starts.
    virtual void CreateFrame(const std::function<void(QWidget* Page)>& Init) = 0;
    virtual bool Validate() = 0;
    virtual bool IsComplete() = 0;
    // Information for the wizard's description line; false for none.
    virtual bool GetInfo(QString& Info) = 0;
    // The page changed (the wizard updates its buttons).
    std::function<void()> OnChange;
    void Changed()
    {
        if (OnChange) OnChange();
    }
    TComponent* Owner() const { return FOwner; }
    IPtr<IDesigner> Designer() const { return FDesigner; }

private:
    TComponent* FOwner;
    IPtr<IDesigner> FDesigner;
};

// What one run of the wizard works with.
class HOSTBINDINGDESIGN_EXPORT TNewBindScopeManager {
public:
    virtual ~TNewBindScopeManager();
    // The data set of the scope being made (its fields), or null.
    virtual TDataSet* GetDataSet() = 0;
    virtual bool CanAddFields() { return false; }
    virtual void AddField(const QString&) {}
    virtual bool CanRemoveField(const QString&) { return false; }
    virtual void RemoveField(const QString&) {}
    // The wizard frame, made on first use.
    virtual TWizardFrame* GetWizardFrame() = 0;
    virtual std::unique_ptr<TWizardFrame> CreateWizardFrame(TComponent* Owner) = 0;
    // Makes the scope on the designed form and answers it.
    virtual TComponent* CreateScope() = 0;
};

// One kind of scope the wizard offers.
class HOSTBINDINGDESIGN_EXPORT TBindScopeFactory {
public:
    explicit TBindScopeFactory(IPtr<IDesigner> Designer) : FDesigner(std::move(Designer)) {}
    virtual ~TBindScopeFactory();
    virtual bool Enabled() = 0;
    virtual QString DisplayName() = 0;
    // The class name of the scope it makes.
    virtual QString ScopeClassName() = 0;
    virtual bool CanCreate() { return true; }
    virtual bool CanEdit() { return false; }
    virtual std::unique_ptr<TNewBindScopeManager> CreateManager(TComponent* Owner) = 0;
    // An editor of an existing scope; null for none.
    virtual IPtr<IInterface> Editor() { return {}; }
    IPtr<IDesigner> Designer() const { return FDesigner; }

private:
    IPtr<IDesigner> FDesigner;
};

// How the wizard makes a registered factory for a designer.
using TBindScopeFactoryClass = std::function<std::unique_ptr<TBindScopeFactory>(IPtr<IDesigner> Designer)>;

// Registers a factory class; the handle takes it back.
[[nodiscard]] HOSTBINDINGDESIGN_EXPORT kx::RegistrationHandle
RegisterControlFrameFactory(TBindScopeFactoryClass Factory);
// A factory of every registered class for the designer, in the order
// registered.
HOSTBINDINGDESIGN_EXPORT std::vector<std::unique_ptr<TBindScopeFactory>>
ControlFrameFactories(const IPtr<IDesigner>& Designer);

// The wizard run over one factory (the user's choice): the manager's page
// on the host's simple-wizard form, shown through the dialog service (its
// script answers it in tests).  Finish is enabled while the page is
// complete and taken only when it validates.  Answers the scope made, or
// null when cancelled.  Owner owns the page.
HOSTBINDINGDESIGN_EXPORT TComponent* RunNewBindScopeWizard(TBindScopeFactory& Factory, TComponent* Owner);

} // namespace hostbindingdesign
