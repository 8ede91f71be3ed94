// The host's form creators and form items of the Pascal personality: the
// form creator base (unit, form and ancestor names, source and form file),
// the source module the host wraps a creator in, the New item base of
// forms, the list of modules a new project's default module receives, the
// framework helpers of form frameworks (availability, component creators,
// the Loom framework, its designer registration) and the project artwork.
#pragma once

#include "ornithhostcore/Export.h"
#include "ornithhostcore/ModuleSources.h"
#include "ornithhostcore/PascalCreators.h"

#include "hostdesign/Gallery.h"
#include "hostdesign/PersonalityTraits.h"

#include <QList>
#include <QStringList>

// The host's form creator: a unit with a form.  Empty names are made when
// the host asks: the unit file with MakeUniqueModuleName ("Unit", ".pas"),
// the form name from BaseName() and the unit's number.
class ORNITHHOSTCORE_EXPORT TPascalFormCreator : public TPascalCreator {
public:
    TPascalFormCreator(const QString& UnitFileName, const QString& FormName, const QString& AncestorName);
    QString UnitName();
    QString FormIdent();
    QString AncestorIdent() const { return ancestor_; }
    QString GetImplFileName() override;
    QString GetFormName() override { return FormIdent(); }
    // The base name of new modules ("Form").
    virtual QString BaseName() const { return QStringLiteral("Form"); }
    // The extension of the form file (".ofm").
    virtual QString FormFileExtension() const { return QStringLiteral(".ofm"); }
    // The unit's source; null for none.
    virtual IPtr<IOTAFile> GetSource() { return {}; }
    // The form file; the default is an empty form of the class.
    virtual IPtr<IOTAFile> GetFormFile();
    QString NewImplSource(const QString& ModuleIdent, const QString& FormIdent, const QString& AncestorIdent) override;
};

// What the host wraps a source creator in (ISourceCreator).
struct ISourceCreator : IInterface {
    KX_INTERFACE(ISourceCreator, IInterface, "{19EF6DA3-DB6F-11D0-9EDB-00A02457621F}");
    virtual IPtr<IOTAModuleCreator> GetCreator() = 0;
    virtual QString GetName() = 0;
};

class ORNITHHOSTCORE_EXPORT TSourceModule : public TInterfacedObject, public ISourceCreator {
public:
    KX_INTERFACES(ISourceCreator)
    TSourceModule(IPtr<IOTAModuleCreator> Creator, IPtr<IInterface> Module, QString Name)
        : creator_(std::move(Creator)), module_(std::move(Module)), name_(std::move(Name))
    {}
    IPtr<IOTAModuleCreator> GetCreator() override { return creator_; }
    QString GetName() override { return name_; }
    IPtr<IInterface> Module() const { return module_; }

private:
    IPtr<IOTAModuleCreator> creator_;
    IPtr<IInterface> module_;
    QString name_;
};

// The modules the host adds to a new project's default module, in order,
// each with the flag it was created with (true: the main form).
struct ORNITHHOSTCORE_EXPORT TNewProjectModules {
    struct Entry {
        IPtr<ISourceCreator> Module;
        bool Flag = false;
    };
    QList<Entry> Entries;
};

// The host makes the modules of a new project's default module: each
// entry's creator runs through the host's module creation with the project
// as the module's owner, so that the module joins the project.
ORNITHHOSTCORE_EXPORT void CreateProjectModules(const TNewProjectModules& Modules, const IPtr<IInterface>& Project);

// The creator the host's module creation is handed for a creator of the
// personality: Owner (else the creator's own owner) owns the module, and
// every file the creator makes is asked for (IOTAModuleCreatorFiles): a
// form creator's unit and form file, a creator's own files when it
// answers for them, else its source.  MainForm: the project's main form.
ORNITHHOSTCORE_EXPORT IPtr<IOTAModuleCreator> OwnedModuleCreator(const IPtr<IOTAModuleCreator>& Creator,
                                                                 const IPtr<IInterface>& Owner, bool MainForm = false);

// The New item base of forms: the frameworks it serves, the form it makes
// for an ancestor, and the blank-form operation (null when the item has
// none).  CreateForm adds the form to a project's modules.
class ORNITHHOSTCORE_EXPORT TNewPascalFormItem : public TCreatorTemplate {
public:
    virtual QStringList GetFrameworks() { return {}; }
    // The ancestor the host passes for a new form of the item.
    virtual QString DefaultAncestor() const { return QStringLiteral("Form"); }
    virtual IPtr<ISourceCreator> CreateFormModule(const QString& Ancestor) = 0;
    virtual IPtr<ISourceCreator> BlankForm() { return {}; }
    void CreateForm(bool Flag, TNewProjectModules& Module);
    // The gallery's creation: the form of ancestor "Form".
    IPtr<IOTAModuleCreator> GetModuleCreator() override;
};

// ---- form frameworks --------------------------------------------------------------

// Whether the host offers the framework for the personality (its edition);
// true unless a test denies it.
ORNITHHOSTCORE_EXPORT bool IsFrameworkAvailable(const QString& Framework, const QString& Personality);
// The host's Loom framework added to the framework services for the
// personality (platforms Win32 and Win64).
ORNITHHOSTCORE_EXPORT void AddLoomFramework(const QString& Personality);
// Component creators registered with a framework (credited to the
// registering package, taken away with it).
ORNITHHOSTCORE_EXPORT void RegisterFrameworkComponentCreator(const QString& Framework, const QString& Personality,
                                                             const IPtr<IFrameworkComponentCreator>& Creator);
ORNITHHOSTCORE_EXPORT void UnregisterFrameworkComponentCreator(const IPtr<IFrameworkComponentCreator>& Creator);
ORNITHHOSTCORE_EXPORT QList<IPtr<IFrameworkComponentCreator>> FrameworkComponentCreators(const QString& Framework,
                                                                                         const QString& Personality);
// Every component creator of the personality's available frameworks, in
// the order registered (what the New Component wizard offers).
ORNITHHOSTCORE_EXPORT QList<IPtr<IFrameworkComponentCreator>> PersonalityComponentCreators(const QString& Personality);
// The host's Loom form designer registration.
ORNITHHOSTCORE_EXPORT void LoomFormDesignerIDERegister();
// The New Component wizard's callback id of Loom components.
inline constexpr TGUID OrnithWin32LoomComponentsCallbackID = TGUID::parse("{4C1E8A52-7D39-4B06-9F2A-61E5C3B8D740}");

// The host's component source creator of the Loom framework: a unit with
// class ClassName descending from Ancestor, registered on the palette page.
class ORNITHHOSTCORE_EXPORT TWin32LoomComponentCreator : public TPascalCreator {
public:
    TWin32LoomComponentCreator(const QString& Ancestor, const QString& ClassName, const QString& PalettePage,
                               const QString& UnitFileName);
    QString NewImplSource(const QString& ModuleIdent, const QString& FormIdent, const QString& AncestorIdent) override;

private:
    QString classAncestor_, className_, page_;
};

// The host's initial artwork of a new project: the application icon and
// the store artwork, recorded as the project's options "Icon_MainIcon" and
// "UWP_Artwork".
ORNITHHOSTCORE_EXPORT void AddInitialOrnithIcon(const IPtr<IOTAProject>& Project);
ORNITHHOSTCORE_EXPORT void AddOrnithUWPArtwork(const IPtr<IOTAProject>& Project);
// The macOS application icon beside it: the option "Icns_MainIcns".
ORNITHHOSTCORE_EXPORT void AddInitialOrnithIcns(const IPtr<IOTAProject>& Project);

// The folders of the default artwork that ships with the IDE, below its
// installation folder "$(KPX)"; a setting names a file as "<folder>\<file>".
namespace hoststr {
ORNITHHOSTCORE_EXPORT extern const QString sPathArtworkiPhone;
ORNITHHOSTCORE_EXPORT extern const QString sPathArtworkiPad;
ORNITHHOSTCORE_EXPORT extern const QString sPathAndroidArtwork;
ORNITHHOSTCORE_EXPORT extern const QString sPathUWPArtwork;
} // namespace hoststr

// A module name of the start-up folder from Base and the first free number
// for which neither the unit (UnitExtension) nor the form (FormExtension)
// file exists or is open; answers the unit's file name.
ORNITHHOSTCORE_EXPORT QString MakeUniqueModuleName(const QString& Base, const QString& UnitExtension,
                                                   const QString& FormExtension);

// The machine's common documents folder: the Documents folder of "$(PUBLIC)".
ORNITHHOSTCORE_EXPORT QString CommonDocumentsFolder();

// The host's tile-style application wizard: false when cancelled; else
// Chosen holds the type (0 blank, 1 grid, 2 split).  The hook answers when
// one is set; else the host's dialog "TilvoWizard" (radio buttons rbBlank,
// rbGrid, rbSplit, Current checked; OK, Cancel) is shown.
enum TNewTilvoType { ntvBlank = 0, ntvGrid = 1, ntvSplit = 2 };
ORNITHHOSTCORE_EXPORT bool ExecuteTilvoIDECmdWizard(int Current, int Mode, int& Chosen);

namespace kx {
ORNITHHOSTCORE_EXPORT std::function<bool(int Current, int Mode, int& Chosen)>& tilvoWizard();
// The host's own dialog of the wizard, whatever the hook.
ORNITHHOSTCORE_EXPORT bool runTilvoWizardDialog(int Current, int Mode, int& Chosen);
ORNITHHOSTCORE_EXPORT void denyFramework(const QString& Framework, const QString& Personality);
ORNITHHOSTCORE_EXPORT int loomFormDesignerRegistrations();
ORNITHHOSTCORE_EXPORT void resetFormFrameworks();
} // namespace kx
