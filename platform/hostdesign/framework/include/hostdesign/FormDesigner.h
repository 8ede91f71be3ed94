// The host's form designer as the source updaters and the coclass experts
// see it: a module whose file has a form open in the designer answers its
// designer object, which holds the form (name, class and the class's
// ancestors, the components on it), renames the form and renames classes.
// The designer keeps no source: a rename here is the designer's side of
// the change; the updaters edit the unit.
//
//     auto d = kx::openFormDesigner("/src/Form1.pas", "ActiveFormX", "TActiveFormX", {"TActiveForm"});
//     if (auto form = Supports<IForm>(FindModuleDesigner("/src/Form1.pas"))) form->GetFormName();
#pragma once

#include "rtl/Export.h"
#include "rtl/Interfaces.h"

#include <QString>
#include <QStringList>

// The form of a module in its designer.
struct IForm : IInterface {
    KX_INTERFACE(IForm, IInterface, "{F4B53EE1-BA3B-11D0-86B6-181704C10000}");
    virtual QString GetFormName() = 0;
    // Renames the form; its class becomes "T" + Name.
    virtual void SetFormName(const QString& Name) = 0;
    virtual QString GetFormClassName() = 0;
    // The form class's ancestors, nearest first ("TActiveForm", "TCustomActiveForm", ...).
    virtual QStringList GetAncestorClassNames() = 0;
    // The components the form owns, in creation order.
    virtual QStringList GetComponentNames() = 0;
    // Without regard to case.
    virtual bool HasComponent(const QString& Name) = 0;
    // Shows the form again after a change.
    virtual void Refresh() = 0;
};

// The designer's classes: a class of the module renamed.
struct IDesignerClasses : IInterface {
    KX_INTERFACE(IDesignerClasses, IInterface, "{9F66ADCA-B73E-11D0-9EC6-00A02457621F}");
    virtual void RenameClass(const QString& OldName, const QString& NewName) = 0;
};

// The host's designer object of one module.
class HOSTDESIGN_EXPORT TFormDesigner : public TInterfacedObject, public IForm, public IDesignerClasses {
public:
    KX_INTERFACES(IForm, IDesignerClasses)
    TFormDesigner(QString FileName, QString FormName, QString ClassName, QStringList Ancestors);

    QString GetFormName() override { return formName_; }
    void SetFormName(const QString& Name) override;
    QString GetFormClassName() override { return className_; }
    QStringList GetAncestorClassNames() override { return ancestors_; }
    QStringList GetComponentNames() override { return components_; }
    bool HasComponent(const QString& Name) override;
    void Refresh() override { ++refreshCount_; }
    // The form's class follows when OldName is its name (without regard to case).
    void RenameClass(const QString& OldName, const QString& NewName) override;

    QString FileName() const { return fileName_; }
    void AddComponent(const QString& Name) { components_ << Name; }
    // Each class rename the designer was handed, as "Old=New".
    QStringList ClassRenames() const { return classRenames_; }
    int RefreshCount() const { return refreshCount_; }

private:
    QString fileName_, formName_, className_;
    QStringList ancestors_, components_, classRenames_;
    int refreshCount_ = 0;
};

// The designer of the module of that file (native paths compared as given,
// without regard to case); null when the module has no form open.
HOSTDESIGN_EXPORT IPtr<IInterface> FindModuleDesigner(const QString& FileName);

// Open design roots list themselves (without a reference) under their
// module's file while they are open; they come before the designers
// opened with kx::openFormDesigner.
HOSTDESIGN_EXPORT void ListModuleDesigner(const QString& FileName, IInterface* Designer);
HOSTDESIGN_EXPORT void UnlistModuleDesigner(IInterface* Designer);

namespace kx {
// Opens the designer on a module's form (replacing one open on that file).
HOSTDESIGN_EXPORT IPtr<TFormDesigner> openFormDesigner(const QString& FileName, const QString& FormName,
                                                       const QString& ClassName, const QStringList& Ancestors);
HOSTDESIGN_EXPORT void closeFormDesigners();
} // namespace kx
