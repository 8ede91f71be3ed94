// Loom data modules in the host: the class TDataModule (a root of
// non-visual components, in loom's base class group), the root designer of
// one data module and the component designer of data-module form files
// (".ofm").  A module's form names its own class (TClientModule1, ...),
// which no package registers: the form is read into a new instance of the
// ancestor its unit declares, else a TDataModule (or a module class a
// package adds), answering to a
// design-time class of the module's name (hostdesign/DesignRootClasses.h),
// so the module opens with its components whatever its class is called and
// is written back with that class.  The
// host installs the designer at start (kx::installDataModuleDesigner); the
// handle takes the class and the designer away again.
#pragma once

#include "hostcore/Registrations.h"
#include "hostdesign/ComponentDesigner.h"
#include "hostdesign/ComponentRoot.h"
#include "loom/Component.h"

class HOSTDESIGN_EXPORT TDataModule : public TComponent {
public:
    using TComponent::TComponent;
    // As the root of a stream, the module writes every component it owns.
    void GetChildren(const std::function<void(TComponent* child)>& proc, TComponent* root) override;
};

// The class record of TDataModule (registered while the designer is
// installed).
HOSTDESIGN_EXPORT TPersistentClass DataModuleClass();

class HOSTDESIGN_EXPORT TDataModuleRoot : public TComponentRoot {
public:
    using TComponentRoot::TComponentRoot;
    // A new, empty TDataModule (named by the root's name).
    std::unique_ptr<TComponent> NewRoot() override;
    // The form (binary or form text) read into a new TDataModule; a form
    // the data module cannot read goes to the module classes added with
    // kx::addDataModuleClass (the latest first), then to the class
    // library's form.  What the last of them raises is raised.
    std::unique_ptr<TComponent> ReadRoot(const QByteArray& Stream) override;
};

class HOSTDESIGN_EXPORT TDataModuleDesigner : public TComponentDesigner {
public:
    explicit TDataModuleDesigner(const IPtr<IDesignEnvironment>& Environment);
    QString GetExtension() override { return QStringLiteral("ofm"); }
    // An existing module opens with what its form file holds (FileName
    // with the extension "ofm"); an unreadable file raises EFOpenError.
    IPtr<IRoot> CreateRoot(const IPtr<IInterface>& Module, const QString& FileName, bool Existing,
                           const QString& RootName, const QString& Ancestor, const QString& FileSystem,
                           const IPtr<IRoot>& Root, const QString& ViewName) override;
    IPtr<IRoot> CreateFromStream(const IPtr<IInterface>& Module, const QString& FileName, const QString& FileSystem,
                                 const TDatedStream& Stream, const IPtr<IRoot>& Root, const QString& ViewName) override;
    // The creator's form file, or an empty module when it makes none.
    IPtr<IRoot> CreateNewRoot(const IPtr<IInterface>& Module, const QString& FileName, const IPtr<IInterface>& Creator,
                              const IPtr<IRoot>& Root, const QString& ViewName) override;
};

namespace kx {
// Registers TDataModule and lists a TDataModuleDesigner with the host's
// designers (by its name "TDataModuleDesigner", extension "ofm").
[[nodiscard]] HOSTDESIGN_EXPORT RegistrationHandle installDataModuleDesigner();
// A module class of a package (a web module, say) whose form files the
// designer reads as well; the handle takes it away again.
[[nodiscard]] HOSTDESIGN_EXPORT RegistrationHandle addDataModuleClass(TPersistentClass ModuleClass);
} // namespace kx
