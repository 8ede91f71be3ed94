// The base of the Object Inspector's synthetic rows: rows that stand for
// no published property of the selected object but for a value their
// editor computes and edits itself (a control's gestures, the animations
// of a property, a list-view item's appearance objects).  Every answer is
// neutral, so a subclass overrides only what its row needs:
//
//     class TGestureRow : public TCustomSyntheticProperty {
//     public:
//         using TCustomSyntheticProperty::TCustomSyntheticProperty;
//         QString GetName() override { return "Gestures"; }
//     };
//     proc(IPtr<IProperty>(new TGestureRow(designer, 1)));   // the reference owns the row
//
// The row has no instance list and no type information: the inspector
// never reads or writes it through a published property.
#pragma once

#include "mdcontroleditors/Export.h"

#include "hostdesign/PropertyEditors.h"
#include "zuv/DesignHooks.h"

class MDCONTROLEDITORS_EXPORT TCustomSyntheticProperty : public TBasePropertyEditor,
                                                         public IProperty80,
                                                         public IPropertyKind {
public:
    KX_INTERFACES(IProperty80, IPropertyKind)
    TCustomSyntheticProperty(const IPtr<IDesigner>& designer, int propCount);

    void Initialize() override {}
    // A synthetic row keeps no instances.
    void SetPropEntry(int, TPersistent*, const TPropInfo*) override {}

    void Edit() override {}
    // From the inspector (a custom drop-down hands its control to the
    // host): Edit by default.
    void Edit(const IPtr<IPropertyHost>&, bool) override { Edit(); }
    // Read-only and not nestable.
    TPropertyAttributes GetAttributes() override;
    QString GetName() override { return {}; }
    QString GetValue() override { return {}; }
    void SetValue(const QString&) override {}
    void GetProperties(const TGetPropProc&) override {}
    const TPropInfo* GetPropInfo() override { return nullptr; }
    QString GetPropType() override { return {}; }
    void GetValues(const TGetStrProc&) override {}
    TTypeKind GetKind() override { return tkInteger; }

    // Neutral answers a subclass keeps.
    void Activate() final {}
    bool AllEqual() final { return true; }
    bool AutoFill() final { return true; }
    // No limit on the length of typed text.
    int GetEditLimit() final { return -1; }
    // The edit text is the row's value (GetValue).
    bool GetEditValue(QString& value) final;
    bool HasInstance(TPersistent*) final { return false; }
    void Revert() final {}
    bool ValueAvailable() final { return true; }
    bool GetIsDefault() override { return false; }
};

// The behaviour service that gives presented controls their overlay icon
// at design time: the package's picture PRESENTATIONICON, none when the
// package carries none.  The caller owns the bitmap.
class MDCONTROLEDITORS_EXPORT TPresentedControlBehavior : public TInterfacedObject,
                                                          public Zuv::IPresentedControlBehavior {
public:
    KX_INTERFACES(Zuv::IPresentedControlBehavior)
    Zuv::TBitmap* GetOverlayIcon() override;
};

namespace ZuvReg {
// The package's registration: the palette, the editors, the property
// categories, the actions and the hooks, in one fixed order.  It catches
// nothing: a failing call ends it and what was registered before stays.
MDCONTROLEDITORS_EXPORT void Register();
// Adds the overlay-icon service and the styled presentation proxies;
// finalization takes them away again with everything Register installed,
// putting back what was there before.
MDCONTROLEDITORS_EXPORT void initialization();
MDCONTROLEDITORS_EXPORT void finalization();
} // namespace ZuvReg
