// The Loom framework in the Pascal personality: the New items of a Loom
// application, form and frame, their creators (sources from the package's
// "LOOMIDECMD" templates), the project-form template of inherited forms,
// the Loom component creator and the creator hooks the traits read.
#pragma once

#include "ornithloomforms/Export.h"

#include "ornithhostcore/FormCreators.h"
#include "ornithworkbench/PasReg.h"

namespace LoomIDECmd {

// The template of an index (0 to 4); empty outside the unit's lifetime.
ORNITHLOOMFORMS_EXPORT QString LoomTemplate(int Index);

class ORNITHLOOMFORMS_EXPORT TPascalLoomFormCreator : public TPascalFormCreator {
public:
    using TPascalFormCreator::TPascalFormCreator;
    // Template 2 with the unit, form and ancestor names; raises
    // EInvalidIdent when one is not an identifier.
    IPtr<IOTAFile> GetSource() override;
};

class ORNITHLOOMFORMS_EXPORT TPascalLoomFrameCreator : public TPascalLoomFormCreator {
public:
    using TPascalLoomFormCreator::TPascalLoomFormCreator;
    IPtr<IOTAFile> GetSource() override;
    QString BaseName() const override { return QStringLiteral("Frame"); }
};

class ORNITHLOOMFORMS_EXPORT TPascalLoomProjectCreator : public TPascalProjectCreator,
                                                         public IOTAPersonalityProjectCreator {
public:
    KX_INTERFACES(IOTAProjectCreator, IOTAPersonalityProjectCreator)
    explicit TPascalLoomProjectCreator(const QString& FileName);
    // What the host asks once the project exists: its initial settings and
    // its main form, made through the host's module creation.
    QString GetPersonality() override;
    bool GetShowSource() override { return true; }
    void CreateDefaultModule(const IPtr<IInterface>& Module) override;
    // A creator for "default.opr" of the start-up folder that makes no form.
    static IPtr<TPascalLoomProjectCreator> CreateDefault();
    bool IsDefaultProject() const { return FIsDefaultProj; }
    // Template 1 with the project name; raises EInvalidIdent when the name
    // is not an identifier.
    QString NewProjectSource(const QString& ProjectName) override;
    void CreateDefaultModule(TNewProjectModules& Module);
    QString GetFrameworkType() const { return QStringLiteral("Loom"); }
    QStringList GetSupportedPlatforms() const { return {QStringLiteral("Win32"), QStringLiteral("Win64")}; }
    QString PreferredPlatform() const { return GetSupportedPlatforms().first(); }
    void SetInitialOptions(const IPtr<IOTAProject>& Project);

private:
    bool FIsDefaultProj = false;
};

class TNewApplication : public PasReg::TNewPascalApplicationItem {
public:
    IPtr<IOTAProjectCreator> GetProjectCreator() override;
};

class TNewForm : public TNewPascalFormItem {
public:
    QStringList GetFrameworks() override { return {QStringLiteral("Loom")}; }
    IPtr<ISourceCreator> CreateFormModule(const QString& Ancestor) override;
};

class ORNITHLOOMFORMS_EXPORT TNewFrame : public TNewPascalFormItem {
public:
    QStringList GetFrameworks() override { return {QStringLiteral("Loom")}; }
    QString DefaultAncestor() const override { return QStringLiteral("Frame"); }
    IPtr<ISourceCreator> CreateFormModule(const QString& Ancestor) override;
};

class TNewLoomInheritedProjectModule : public TProjectFormTemplate {
public:
    QStringList GetFrameworks() { return {QStringLiteral("Loom")}; }
    IPtr<IOTAModuleCreator> GetModuleCreator() override;
};

class TLoomPascalComponentCreator : public PasReg::TPascalComponentCreator {
public:
    IPtr<IInterface> CreateComponentV(const QString& A, const QString& B, const QString& C, const QString& D) override;
    QString GetCaptionV() override { return QStringLiteral("Loom for Ornith &Win32"); }
    TGUID GetComponentsCallbackIdV() override { return OrnithWin32LoomComponentsCallbackID; }
    QString GetClassGroup() override { return QStringLiteral("TControl"); }
};

ORNITHLOOMFORMS_EXPORT void initialization();
ORNITHLOOMFORMS_EXPORT void finalization();
ORNITHLOOMFORMS_EXPORT void IDERegister();

} // namespace LoomIDECmd
