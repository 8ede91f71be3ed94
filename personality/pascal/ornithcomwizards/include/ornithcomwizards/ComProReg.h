// The COM and ActiveX wizards of the Pascal personality in the New gallery,
// the COM-aware updaters class, the import-component trait and the SafeCall
// mapping page of the type-library options.  The wizards are thin
// subclasses of the host's COM gallery bases: each fills in its gallery
// identity and chooses the source creator for what its dialog collected.
#pragma once

#include "ornithcomwizards/Export.h"
#include "ornithcomwizards/PComMgr.h"

#include "hostcomsupport/AxWizards.h"
#include "hostcomsupport/TypeLibOptions.h"
#include "hostcore/RegistrationList.h"
#include "hostdesign/OptionsDialog.h"
#include "loom/Component.h"
#include "ornithhostcore/PascalUpdaters.h"

#include <QString>

#include <memory>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QWidget;
class TBooleanPropField;
class TRegistryPropSet;
class TStringPropField;

// ---- the gallery wizards (units PasProCmd and PasComPlus) --------------------------

namespace PasProCmd {

class ORNITHCOMWIZARDS_EXPORT TPascalTypeLibrary : public TNewTypeLibrary {
public:
    TPascalTypeLibrary();
};

class ORNITHCOMWIZARDS_EXPORT TPascalActiveLibrary : public TNewActiveXLibrary {
public:
    TPascalActiveLibrary();
    IPtr<IOTAProjectCreator> GetProjectCreator() override;
};

class ORNITHCOMWIZARDS_EXPORT TPascalNewComObject : public TNewComObject {
public:
    TPascalNewComObject();
    // With a type-library dialog: a type library is used, the unit's file
    // name is made from the class name and the class is renamed to the
    // default name followed by the digits that end the unit's name.
    void CollectData() override;
    IPtr<IOTAModuleCreator> GetUnitCreator() override;
    void EndWizard() override;
};

class ORNITHCOMWIZARDS_EXPORT TPascalNewAutoObject : public TNewAutoObject {
public:
    TPascalNewAutoObject();
    IPtr<IOTAModuleCreator> GetUnitCreator() override;
    void EndWizard() override;
};

class ORNITHCOMWIZARDS_EXPORT TPascalNewActiveForm : public TNewActiveForm {
public:
    TPascalNewActiveForm();
    IPtr<IOTAModuleCreator> GetUnitCreator() override;
    IPtr<IOTAModuleCreator> GetAboutUnitCreator() override;
    void EndWizard() override;
};

class ORNITHCOMWIZARDS_EXPORT TPascalNewPropertyPage : public TNewPropertyPage {
public:
    TPascalNewPropertyPage();
    IPtr<IOTAModuleCreator> GetUnitCreator() override;
    void EndWizard() override;
};

class ORNITHCOMWIZARDS_EXPORT TPascalNewActiveServerObject : public TNewASPObject {
public:
    TPascalNewActiveServerObject();
    IPtr<IOTAModuleCreator> GetUnitCreator() override;
    void EndWizard() override;
    // "<class>.asp" in the active project's folder; its path (empty
    // without an active project or when it cannot be written).
    QString GenerateTestPage();
    // The page's text for a ProgID.
    static QString TestPageText(const QString& ProgID);
};

class ORNITHCOMWIZARDS_EXPORT TPascalNewActiveXControl : public TNewActiveControl {
public:
    TPascalNewActiveXControl();
    IPtr<IOTAModuleCreator> GetUnitCreator() override;
    IPtr<IOTAModuleCreator> GetAboutUnitCreator() override;
    void EndWizard() override;
};

} // namespace PasProCmd

namespace PasComPlus {

class ORNITHCOMWIZARDS_EXPORT TPascalNewComPlusEventObject : public TNewComPlusEventBase {
public:
    TPascalNewComPlusEventObject();
    IPtr<IOTAModuleCreator> GetUnitCreator() override;
};

class ORNITHCOMWIZARDS_EXPORT TPascalNewSubscriptionObject : public TNewSubscriptionObject {
public:
    TPascalNewSubscriptionObject();
    IPtr<IOTAModuleCreator> GetUnitCreator() override;
};

} // namespace PasComPlus

// ---- the import-component trait (unit OrnithTraits) --------------------------------

namespace OrnithTraits {

class ORNITHCOMWIZARDS_EXPORT TOrnithImportComponentTrait : public TInterfacedObject,
                                                            public IImportComponentTrait,
                                                            public IImportTypeLibrary,
                                                            public ITypelibTrait {
public:
    KX_INTERFACES(IImportComponentTrait, IImportTypeLibrary, ITypelibTrait)
    IPtr<IMrWizard> GetMrWizard() override;
    QString GetCaption() override { return QStringLiteral("Loom for Ornith &Win32"); }
    QString GetPersonality() override;
    QString GetProjectExtension() override { return QStringLiteral(".oproj"); }
    QString GetPackageExtension() override { return QStringLiteral(".opk"); }
    QString GetProjectFilter() override;
    TGUID GetCallbackId() override;
    QString GetPlatform() override { return QStringLiteral("WIN"); }
    const TDTLWriterClass* GetDTLWriter() override { return &TPasDTLWriter; }
    IPtr<IInterface> ImportTLB(const QString& TypeLibName, const QString& FilePath, const QString& PalettePage,
                               bool ControlOnly, const QStringList& ClassNames) override;
    IPtr<IInterface> ImportAssembly(const QString& FileName, const QString& FilePath,
                                    const QString& PalettePage) override;
};

} // namespace OrnithTraits

// ---- the SafeCall mapping page (unit PasTypeLibraryOptionsPage) --------------------

namespace PasTypeLibraryOptionsPage {

// The stored texts of the three mappings, in mapping order.
ORNITHCOMWIZARDS_EXPORT const QStringList& SafeCallMappingValues();
// The mapping a stored text names (letter case ignored); -1 for none.
ORNITHCOMWIZARDS_EXPORT int SafeCallMappingOf(const QString& Text);
// The environment option set "TypeLibrary" (the "Type Library" key) with
// the fields "SafeCallMapping" (text) and "ShowUpdatesUI".
ORNITHCOMWIZARDS_EXPORT TRegistryPropSet& TypeLibraryOptions();

// The host's type-library page with the SafeCall mapping and the source
// refreshing groups on its form.
class ORNITHCOMWIZARDS_EXPORT TPasTypeLibOptions : public TTypeLibOptions {
public:
    explicit TPasTypeLibOptions(TComponent* Owner = nullptr);
    ~TPasTypeLibOptions() override;

    static inline const QString ClassName = QStringLiteral("TPasTypeLibOptions");
    static inline const QString Area = QStringLiteral("Language.Ornith Options");
    static inline const QString PagePath = QStringLiteral("Language.Ornith Options.Type Library");
    static constexpr int HelpContext = 1805;

    void rgSafeCallFunctionMappingEnter();
    void rgSafeCallFunctionMappingClick();
    // The checked mapping (-1 for none) and checking one as the user does.
    int ItemIndex() const;
    void SetItemIndex(int Index);

    QGroupBox* rgSafeCallFunctionMapping = nullptr;
    QGroupBox* SourceRefreshing = nullptr;
    QCheckBox* DisplayUpdates = nullptr;
    int OriginalSafeCallMapping = -1;

protected:
    void LoadOptions() override;
    void SaveOptions() override;

private:
    QButtonGroup* FButtons = nullptr;
};

ORNITHCOMWIZARDS_EXPORT void initialization();
ORNITHCOMWIZARDS_EXPORT void finalization();

} // namespace PasTypeLibraryOptionsPage

// ---- the COM-aware updaters class (unit PasProUpdaters) ----------------------------

namespace PasProUpdaters {

inline const QString TComProPascalUpdatersName = QStringLiteral("TComProPascalUpdaters");

// The coclass updater handed out as an interface (it owns the updater).
struct ICoClassUpdaterRef : IInterface {
    KX_INTERFACE(ICoClassUpdaterRef, IInterface, "{3F61C0B4-8E27-4A95-B0D3-6C1E9A7F2D58}");
    virtual PComMgr::TCoClassUpdater* Updater() = 0;
};

class ORNITHCOMWIZARDS_EXPORT TComProPascalUpdaters : public Updaters::TPascalUpdaters {
public:
    // A new coclass updater over the module's class manager (the host's
    // manager cache; null without a module); the unit list is not used.
    IPtr<IInterface> CreateCoClassUpdater(const IPtr<Updaters::IModule>& Module, const QStringList& Units) override;
};

// Registers the class with the host as the Pascal updaters class; the
// handle takes it away again.
[[nodiscard]] ORNITHCOMWIZARDS_EXPORT kx::RegistrationHandle RegisterComProPascalUpdaters();

} // namespace PasProUpdaters

// ---- start-up (unit ComProReg) ------------------------------------------------------

namespace ComProReg {

// The ids under which the import trait is added for the personality.
inline constexpr TGUID ImportTraitIds[3] = {IImportComponentTrait::IID, IImportTypeLibrary::IID, ITypelibTrait::IID};

class ORNITHCOMWIZARDS_EXPORT TProductStartup : public TComponent {
public:
    explicit TProductStartup(TComponent* Owner = nullptr);
    ~TProductStartup() override;
    // Registers the updaters class, the ten wizards, the import trait, and
    // loads the SafeCall mapping; raises without the IDE services.
    void ProductStartup(TComponent* Sender);
    TWizardList* Wizards() const { return FWizards.get(); }

private:
    std::unique_ptr<TWizardList> FWizards;
    kx::RegistrationList FRegistrations; // the updaters class and the import trait
    kx::RegistrationHandle FCookie;
};

// Reads the "SafeCallMapping" text of the "Type Library" key and sets the
// type library's mapping when it names one.
ORNITHCOMWIZARDS_EXPORT void LoadSafeCallMapping();
// The start-up object (null before IDERegister and after finalization).
ORNITHCOMWIZARDS_EXPORT TProductStartup* Startup();

ORNITHCOMWIZARDS_EXPORT void IDERegister();
ORNITHCOMWIZARDS_EXPORT void finalization();

} // namespace ComProReg
