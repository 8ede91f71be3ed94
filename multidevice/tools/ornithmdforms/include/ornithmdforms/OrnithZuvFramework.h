// The ZUV framework in the Pascal personality: the component creator of
// ZUV components (class group TZuvObject), the source creator of a new
// component unit whose uses clause the ZUV designer fills, the selection
// manager of registered ZUV components and the wizard callback that hands
// it to the host; and the start-up steps every multi-device wizard package
// shares.
#pragma once

#include "ornithmdforms/Export.h"

#include "hostdesign/WizardCallbacks.h"
#include "ornithhostcore/PascalCreators.h"
#include "ornithworkbench/PasReg.h"

#include <QStringList>

#include <functional>
#include <memory>

namespace OrnithZuvFramework {

inline constexpr TGUID OrnithZuvComponentsCallbackID = TGUID::parse("{F0A45AE7-2A7A-4633-B12E-E423CE3FC6CA}");

// The caption of the ZUV components ("&VozaRurevo for <product>"); empty
// outside the unit's lifetime.
ORNITHMDFORMS_EXPORT QString ZuvCaption();

class ORNITHMDFORMS_EXPORT TOrnithZuvComponentCreator : public PasReg::TPascalComponentCreator {
public:
    // A source module of a TOrnithZuvComponentSourceCreator (the four
    // strings in order), owned by the active project.
    IPtr<IInterface> CreateComponentV(const QString& A, const QString& B, const QString& C, const QString& D) override;
    QString GetCaptionV() override { return ZuvCaption(); }
    TGUID GetComponentsCallbackIdV() override { return OrnithZuvComponentsCallbackID; }
    QString GetClassGroup() override { return QStringLiteral("TZuvObject"); }
};

// A new ZUV component unit: class ClassName descending from Ancestor, on
// the palette page.
class ORNITHMDFORMS_EXPORT TOrnithZuvComponentSourceCreator : public TPascalCreator {
public:
    TOrnithZuvComponentSourceCreator(const QString& Ancestor, const QString& ClassName, const QString& PalettePage,
                                     const QString& UnitFileName);
    // The units the ancestor needs, from the designer of "zuv" files, with
    // the ZUV class group active; the group before is active again
    // afterwards, also when the designer raises.  Nothing without a
    // designer.
    virtual void GetUnits(QStringList& List);
    QString NewImplSource(const QString& ModuleIdent, const QString& FormIdent, const QString& AncestorIdent) override;
    // The list GetUnits fills (null outside it).
    QStringList* FillingList() const { return list_; }

private:
    void AddUnitName(const QString& Unit);
    QString classAncestor_, className_, page_;
    QStringList* list_ = nullptr;
};

// Lists the registered ZUV components: those of the component creator
// registered with the "ZUV" framework for the Pascal personality.
class ORNITHMDFORMS_EXPORT TOrnithZuvComponentSelectionManager : public TInterfacedObject, public ISelectionManager {
public:
    KX_INTERFACES(ISelectionManager)
    void Initialize() override;
    QStringList Items() override { return list_ ? *list_ : QStringList(); }

private:
    std::unique_ptr<QStringList> list_;
};

class ORNITHMDFORMS_EXPORT TOrnithZuvComponentCallback : public TInterfacedObject,
                                                         public ISelectionManagerWizardCallback {
public:
    KX_INTERFACES(IWizardCallback, ISelectionManagerWizardCallback)
    TGUID CallbackID() override { return OrnithZuvComponentsCallbackID; }
    IPtr<ISelectionManager> CreateSelectionManager() override;
};

// The shared start-up steps of the multi-device wizard packages: the host
// learns the "ZUV" framework when it does not know it yet (whichever
// package comes first), then the ZUV designer registers (once per
// process).  EnsureZuvFramework is the first step alone.
ORNITHMDFORMS_EXPORT void EnsureZuvFramework();
ORNITHMDFORMS_EXPORT void RegisterFrameworkAndDesigner();

ORNITHMDFORMS_EXPORT void initialization();
ORNITHMDFORMS_EXPORT void finalization();
// Registers the ZUV component callback.
ORNITHMDFORMS_EXPORT void IDERegister();

} // namespace OrnithZuvFramework
