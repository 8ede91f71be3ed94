// The COM source creators of the Pascal personality: each wizard hands the
// host one of these, and the host asks it for the new unit's source, form,
// ancestor and declared classes.  Sources come from the package's thirteen
// templates (TSourceIndex), loaded once at unit start-up.  Texts that
// become Pascal string literals have their quotes doubled.
#pragma once

#include "ornithcomwizards/Export.h"

#include "hostdesign/ExpertFilter.h"
#include "ornithhostcore/ModuleSources.h"
#include "ornithhostcore/PascalCreators.h"

#include <QStringList>

namespace PasProCrtrs {

enum TSourceIndex {
    stAutoObjectSource,
    stRemoteDataModuleSource,
    stAXLibProjectSource,
    stActiveFormSource,
    stActiveXControlSource,
    stProperyPageSource,
    stComponentFactorySource,
    stAboutUnit,
    stComObjectSource,
    stEventsUses,
    stEventsIntf,
    stEventsImpl,
    stASPSource,
};
inline constexpr int SourceCount = 13;

// The template of an index (empty before initialization).
ORNITHCOMWIZARDS_EXPORT QString SourceTemplate(TSourceIndex Index);

// A new GUID in its text form with braces (the class library's CreateClassID).
ORNITHCOMWIZARDS_EXPORT QString CreateClassID();

class ORNITHCOMWIZARDS_EXPORT TProPascalCreator : public TPascalCreator {
public:
    explicit TProPascalCreator(const QString& AFileName);
    // The unit (module) name: the file name without folder and extension.
    QString ModuleName() const;
    // The new unit's source; null when none can be made.
    virtual IPtr<IOTAFile> GetSource() { return {}; }
    // The new unit's form file; null for none.
    virtual IPtr<IOTAFile> GetForm() { return {}; }
    // The classes the unit declares.
    virtual QStringList GetClasses() { return {}; }
    // The template of Index filled with Args, as the new file.
    IPtr<IOTAFile> FormatSource(TSourceIndex Index, std::span<const TVarRec> Args);
    IPtr<IOTAFile> FormatSource(TSourceIndex Index, std::initializer_list<TVarRec> Args)
    {
        return FormatSource(Index, std::span<const TVarRec>(Args.begin(), Args.size()));
    }
    // Any template text filled with Args, as the new file.
    IPtr<IOTAFile> FormatText(const QString& Template, std::span<const TVarRec> Args);
    // Made on first use.
    IPtr<IExpertFilter> ExpertFilter();
    // The host asks for the source text through this.
    QString NewImplSource(const QString& ModuleIdent, const QString& FormIdent, const QString& AncestorIdent) override;

private:
    IPtr<IExpertFilter> FExpertFilter;
};

class ORNITHCOMWIZARDS_EXPORT TPascalCoClassCreator : public TProPascalCreator {
public:
    // Raises EInvalidIdent when AClassName is not an identifier.
    TPascalCoClassCreator(const QString& AFileName, const QString& AClassName, const QString& ThreadingModel);
    QString CoClassName() const { return FCoClassName; }
    QString ThreadingModel() const { return FThreadingModel; }

protected:
    QString FCoClassName;
    QString FThreadingModel;
};

class ORNITHCOMWIZARDS_EXPORT TPascalCoClassLicCreator : public TPascalCoClassCreator {
public:
    TPascalCoClassLicCreator(const QString& AFileName, const QString& AClassName, const QString& AThreadingModel,
                             bool ALicensed);
    QString GetLicenseString() const { return FLicenseString; }

protected:
    QString FLicenseString;
};

class ORNITHCOMWIZARDS_EXPORT TPascalAutomationCreator : public TPascalCoClassCreator {
public:
    TPascalAutomationCreator(const QString& AFileName, const QString& AClassName, const QString& Instancing,
                             const QString& ThreadingModel, bool GenerateEvents);
    // Fills the uses clause, the interface list and the interface and
    // implementation parts from the active project's type library and the
    // events choice.
    void CreateCodeGenStrings();
    QString UsesClause() const { return FUsesClause; }
    QString Interfaces() const { return FInterfaces; }
    QString IntfPart() const { return FIntfPart; }
    QString ImplPart() const { return FImplPart; }
    QString Instancing() const { return FInstancing; }
    bool GenEvents() const { return FGenEvents; }

protected:
    QString FGivenInterfaces; // the interface list the wizard gave
    bool FGenEvents;
    QString FInstancing;
    QString FUsesClause;
    QString FInterfaces;
    QString FIntfPart;
    QString FImplPart;
};

class ORNITHCOMWIZARDS_EXPORT TPascalActiveControlCreator : public TPascalCoClassLicCreator {
public:
    TPascalActiveControlCreator(const QString& AFilename, const QString& AComponentUnit,
                                const QString& AComponentClassName, const QString& AOrnithClassName,
                                int AToolBoxBitmapID, bool ALicensed, const QString& AMiscFlags,
                                const QString& AThreadingModel);
    IPtr<IOTAFile> GetSource() override;
    QStringList GetClasses() override { return {FCoClassName}; }

private:
    QString FDTLUnit, FComponentUnit, FComponentClassName, FMiscFlags;
    int FToolBoxBitmapID;
};

class ORNITHCOMWIZARDS_EXPORT TPascalAutoObjectCreator : public TPascalAutomationCreator {
public:
    TPascalAutoObjectCreator(const QString& AFileName, const QString& AClassName, const QString& AInstancing,
                             const QString& AThreadingModel, bool GenerateEvents, const QString& ADescription,
                             const QString& ImplIntfs);
    IPtr<IOTAFile> GetSource() override;
    QStringList GetClasses() override { return {FCoClassName}; }
};

class ORNITHCOMWIZARDS_EXPORT TPascalPropertyPageCreator : public TProPascalCreator {
public:
    TPascalPropertyPageCreator(const QString& AFileName, const QString& AFormClassName);
    IPtr<IOTAFile> GetSource() override;
    QString GetAncestorName() override { return QStringLiteral("PropertyPage"); }
    QString GetFormName() override { return FFormClassName; }

private:
    QString FFormClassName;
};

class ORNITHCOMWIZARDS_EXPORT TPascalActiveFormCreator : public TPascalCoClassLicCreator {
public:
    TPascalActiveFormCreator(const QString& AFileName, const QString& AClassName, const QString& AThreadingModel,
                             int AToolboxBitmapID, bool ALicensed);
    IPtr<IOTAFile> GetSource() override;
    QString GetAncestorName() override { return QStringLiteral("ActiveForm"); }
    QString GetFormName() override { return FCoClassName; }
    QStringList GetClasses() override { return {FCoClassName}; }

private:
    int FToolboxBitmapID;
};

class ORNITHCOMWIZARDS_EXPORT TPascalAboutBoxCreator : public TProPascalCreator {
public:
    TPascalAboutBoxCreator(const QString& AComponentName, const QString& AClassName);
    IPtr<IOTAFile> GetSource() override;
    IPtr<IOTAFile> GetForm() override;

private:
    QString FComponentName, FClassName;
};

class ORNITHCOMWIZARDS_EXPORT TPascalComObjectCreator : public TProPascalCreator {
public:
    TPascalComObjectCreator(const QString& AFileName, const QString& AClassName, const QString& ImplementedInterfaces,
                            const QString& AInstancing, const QString& ADescription, const QString& AThreadingModel,
                            bool HasTypeLib, bool MarkIntfOleAutomation);
    IPtr<IOTAFile> GetSource() override;
    QStringList GetClasses() override;

private:
    QString FComClassName, FImplIntfs, FInst, FDesc, FThreadModel;
    bool FHasTypeLib, FMarkIntfOleAutomation;
};

class ORNITHCOMWIZARDS_EXPORT TPascalActiveServerPageCreator : public TPascalAutoObjectCreator {
public:
    TPascalActiveServerPageCreator(const QString& AFileName, const QString& AClassName, const QString& AInstancing,
                                   const QString& AThreadingModel, bool GenerateEvents);
    IPtr<IOTAFile> GetSource() override;

protected:
    virtual QString AspAncestor() const { return QStringLiteral("TASPObject"); }
};

class ORNITHCOMWIZARDS_EXPORT TPascalActiveServerPageObjContextCreator : public TPascalActiveServerPageCreator {
public:
    using TPascalActiveServerPageCreator::TPascalActiveServerPageCreator;

protected:
    QString AspAncestor() const override { return QStringLiteral("TASPMTSObject"); }
};

class ORNITHCOMWIZARDS_EXPORT TPascalRemoteDataModuleCreator : public TPascalCoClassCreator {
public:
    TPascalRemoteDataModuleCreator(const QString& AFileName, const QString& AClassName, const QString& Instancing,
                                   const QString& ThreadingModel);
    IPtr<IOTAFile> GetSource() override;
    QString GetAncestorName() override { return QStringLiteral("RemoteDataModule"); }
    QString GetFormName() override { return FCoClassName; }
    QStringList GetClasses() override { return {FCoClassName}; }

private:
    QString FInstancing;
};

// The ActiveX library project.
class ORNITHCOMWIZARDS_EXPORT TPascalActiveLibraryCreator : public TPascalProjectCreator {
public:
    explicit TPascalActiveLibraryCreator(const QString& AFileName);
    QString NewProjectSource(const QString& ProjectName) override;
    // Null: the host makes no further file.
    IPtr<IOTAFile> GetMakeSource() { return {}; }
    QStringList GetSupportedPlatforms() const { return {QStringLiteral("Win32"), QStringLiteral("Win64")}; }
    QString PreferredPlatform() const { return GetSupportedPlatforms().first(); }
    QString GetFrameworkType() const { return QStringLiteral("Loom"); }
    void SetInitialOptions(const IPtr<IOTAProject>&) {}
};

// The host's about-box names (unit Axnew): the file name prefix and the
// form name made for a class.
ORNITHCOMWIZARDS_EXPORT QString AboutBoxPrefixName();
ORNITHCOMWIZARDS_EXPORT QString AboutBoxFormName(const QString& ClassName);
// The host's about-box form file for a control (unit Axnew).
ORNITHCOMWIZARDS_EXPORT IPtr<IOTAFile> CreateAboutBoxFormFile(const QString& FileName, const QString& ComponentName,
                                                              const QString& ClassName);

ORNITHCOMWIZARDS_EXPORT void initialization();
ORNITHCOMWIZARDS_EXPORT void finalization();

} // namespace PasProCrtrs

namespace PasComExpertCodegen {
// The template TemplateName of the host's "OrnithWin32" template folder run
// through Filter, as a new file named ModuleFileName with Extension.
// Raises EWizardFileNotFound (sWizardFileNotFound with the full path) when
// the template is missing.
ORNITHCOMWIZARDS_EXPORT IPtr<IOTAFile> FilterExpertFile(const IPtr<IExpertFilter>& Filter, const QString& TemplateName,
                                                        const QString& ModuleFileName, const QString& Extension);
} // namespace PasComExpertCodegen
