// The multi-device (ZUV) items of the Pascal personality's gallery: the
// "Multi-Device Application", "Blank Application", "3D Application" and
// "Multi-Device Form" items, the form creators (HD, HRH and 3D) and project
// creators that fill the package's "IOSIDECMD" and "ZUVMOBILEHRHIDECmd"
// templates, and the registration that offers the default creators to the
// personality and ends with the shared framework and designer steps.
#pragma once

#include "ornithmobileforms/Export.h"

#include "ornithhostcore/FormCreators.h"
#include "ornithworkbench/PasReg.h"

namespace ZuvMobileIDECmd {

// The kind of a new multi-device application or form.
enum TNewZuvType : unsigned char {
    NewZuvTypeHD = 0,
    NewZuvTypeHRH = 1,
    NewZuvType3D = 2,
    NewZuvTypeMobileTemplate = 3
};

// The templates (IOSIDECMD 0..5, ZUVMOBILEHRHIDECmd 0..3); empty outside
// IDERegister's lifetime.
ORNITHMOBILEFORMS_EXPORT QString IosTemplate(int Index);
ORNITHMOBILEFORMS_EXPORT QString HrhTemplate(int Index);
// The name of the designer's default device; empty without the service or
// a default device.
ORNITHMOBILEFORMS_EXPORT QString DefaultDesignerDeviceName();

// Form creators: the unit from a unit template (unit, form and ancestor
// names), the form text from a form template (those and the default
// device's name).  Names that are not identifiers raise EInvalidIdent.
class ORNITHMOBILEFORMS_EXPORT TPascalMobileFormCreator : public TPascalFormCreator {
public:
    using TPascalFormCreator::TPascalFormCreator;
    QString FormFileExtension() const override { return QStringLiteral(".zuv"); }
    IPtr<IOTAFile> GetSource() override;
    IPtr<IOTAFile> GetFormFile() override;

protected:
    virtual QString UnitTemplate() const { return IosTemplate(2); }
    virtual QString FormTemplate() const { return IosTemplate(3); }
};

class ORNITHMOBILEFORMS_EXPORT TPascalMobileFormHRHCreator : public TPascalMobileFormCreator {
public:
    using TPascalMobileFormCreator::TPascalMobileFormCreator;
    QString BaseName() const override { return QStringLiteral("FormHRH"); }

protected:
    QString UnitTemplate() const override { return HrhTemplate(2); }
    QString FormTemplate() const override { return HrhTemplate(3); }
};

class ORNITHMOBILEFORMS_EXPORT TPascalMobileForm3DCreator : public TPascalMobileFormCreator {
public:
    using TPascalMobileFormCreator::TPascalMobileFormCreator;
    QString BaseName() const override { return QStringLiteral("Form3D"); }

protected:
    QString UnitTemplate() const override { return IosTemplate(5); }
};

// The form items.  The creator follows the kind (1 HRH, 2 3D, else HD);
// the subclasses always make theirs.
class ORNITHMOBILEFORMS_EXPORT TNewMobileForm : public TNewPascalFormItem {
public:
    QStringList GetFrameworks() override { return {QStringLiteral("ZUV")}; }
    // A 3D form descends from the 3D form class.
    QString DefaultAncestor() const override;
    IPtr<ISourceCreator> CreateFormModule(const QString& Ancestor) override;
    IPtr<ISourceCreator> BlankForm() override { return {}; }
    // Runs the kind dialog in form mode on the last stored kind; a
    // confirmed HD, HRH or 3D choice makes the form and is stored.
    void Execute() override;
    int FNewZuvMobileAppType = NewZuvTypeHD;

protected:
    virtual int Kind() const { return FNewZuvMobileAppType; }
};
class ORNITHMOBILEFORMS_EXPORT TNewMobileFormHRH : public TNewMobileForm {
protected:
    int Kind() const override { return NewZuvTypeHRH; }
};
class ORNITHMOBILEFORMS_EXPORT TNewMobileForm3D : public TNewMobileForm {
protected:
    int Kind() const override { return NewZuvType3D; }
};

// Project creators: a ZUV application for the multi-device platforms, its
// program from IOSIDECMD entry 1 and its first form of the creator's kind.
class ORNITHMOBILEFORMS_EXPORT TPascalMobileProjectCreator : public TPascalProjectCreator,
                                                             public IOTAPersonalityProjectCreator {
public:
    KX_INTERFACES(IOTAProjectCreator, IOTAPersonalityProjectCreator)
    explicit TPascalMobileProjectCreator(const QString& FileName);
    // What the host asks once the project exists: its initial settings and
    // its default modules, made through the host's module creation.
    QString GetPersonality() override;
    bool GetShowSource() override { return true; }
    void CreateDefaultModule(const IPtr<IInterface>& Module) override;
    // A creator for "default.opr" of the start-up folder that makes no form.
    static IPtr<TPascalMobileProjectCreator> CreateDefault();
    bool IsDefaultProject() const { return FIsDefaultProj; }
    // Raises EInvalidIdent when the name is not an identifier.
    QString NewProjectSource(const QString& ProjectName) override;
    void CreateDefaultModule(TNewProjectModules& Module);
    QString GetFrameworkType() const { return QStringLiteral("ZUV"); }
    QStringList GetSupportedPlatforms() const;
    QString PreferredPlatform() const;
    // The platforms and initial settings of a new multi-device project.
    void SetInitialOptions(const IPtr<IOTAProject>& Project);

protected:
    virtual std::unique_ptr<TNewMobileForm> DefaultFormItem() const { return std::make_unique<TNewMobileForm>(); }
    bool FIsDefaultProj = false;
};
class ORNITHMOBILEFORMS_EXPORT TPascalMobileProjectHRHCreator : public TPascalMobileProjectCreator {
public:
    using TPascalMobileProjectCreator::TPascalMobileProjectCreator;

protected:
    std::unique_ptr<TNewMobileForm> DefaultFormItem() const override { return std::make_unique<TNewMobileFormHRH>(); }
};
class ORNITHMOBILEFORMS_EXPORT TPascalMobileProject3DCreator : public TPascalMobileProjectCreator {
public:
    using TPascalMobileProjectCreator::TPascalMobileProjectCreator;

protected:
    std::unique_ptr<TNewMobileForm> DefaultFormItem() const override { return std::make_unique<TNewMobileForm3D>(); }
};

// The application items.
class ORNITHMOBILEFORMS_EXPORT TNewPascalMobileApplication : public PasReg::TNewPascalApplicationItem {
public:
    // Runs the kind dialog in application mode with the template choice
    // preselected; a confirmed HD, HRH or 3D choice makes the project and is
    // stored (a template choice was carried out by the dialog).
    void Execute() override;
    IPtr<IOTAProjectCreator> GetProjectCreator() override;
    int FNewZuvMobileAppType = NewZuvTypeMobileTemplate;
};
class ORNITHMOBILEFORMS_EXPORT TNewPascalMobileHDApplication : public PasReg::TNewPascalApplicationItem {
public:
    IPtr<IOTAProjectCreator> GetProjectCreator() override;
};
class ORNITHMOBILEFORMS_EXPORT TNewPascalMobile3DApplication : public PasReg::TNewPascalApplicationItem {
public:
    IPtr<IOTAProjectCreator> GetProjectCreator() override;
};

// The settings of the last choices ("Globals").
inline const QString sWizardZuvNewMobileAppType = QStringLiteral("WizardZuvNewMobileAppType");
inline const QString sWizardZuvNewMobileFormType = QStringLiteral("WizardZuvNewMobileFormType");

// The package's resources (the wizards' side picture) come with the unit.
ORNITHMOBILEFORMS_EXPORT void initialization();
ORNITHMOBILEFORMS_EXPORT void finalization();
ORNITHMOBILEFORMS_EXPORT void IDERegister();

} // namespace ZuvMobileIDECmd
