// Design-time links of the multi-device library: a control that stands on
// a design surface for another persistent (a shim drawn in place of a
// list-view part, say), and a persistent that is designed through such a
// stand-in: its place, its design parent and whether it is being designed.
#pragma once

#include "zuv/Objects.h"

#include <QRect>

namespace Zuv {

// The persistent a control stands for on a design surface.
struct IPersistentProvider : IInterface {
    KX_INTERFACE(IPersistentProvider, IInterface, "{B0B03758-A2F5-49B9-9A39-C2C2405B2EAD}");
    virtual TPersistent* GetPersistent() = 0;
};

// A persistent designed through a stand-in: bounds in its design
// parent's coordinates, and whether it is being designed now.
struct IDesignablePersistent : IInterface {
    KX_INTERFACE(IDesignablePersistent, IInterface, "{6C1E94A2-3B57-4F08-9D2A-71E5C3B8F046}");
    virtual TPersistent* GetDesignParent() = 0;
    virtual QRect GetBoundsRect() = 0;
    virtual bool BeingDesigned() = 0;
};

// Moving and sizing a designable persistent.
struct IDesignablePersistentBounds : IInterface {
    KX_INTERFACE(IDesignablePersistentBounds, IInterface, "{A86F9221-09E9-40A7-AF0E-5C3EB859C297}");
    virtual void SetBoundsRect(const QRect& Rect) = 0;
};

// A persistent that answers interfaces (a designable part of a control).
// As ZUV objects, it is not reference counted: interface references to it
// live no longer than it.
class ZUV_EXPORT TInterfacedPersistent : public TPersistent {
public:
    ~TInterfacedPersistent() override;
    // None by default.
    virtual HResult QueryInterface(const TGUID& iid, void** obj);
};

// Interface I of a persistent: a ZUV object answers its own and its
// controller's, an interfaced persistent its own; others none.
template <class I>
IPtr<I> PersistentSupports(TPersistent* persistent)
{
    if (auto* object = dynamic_cast<TZuvObject*>(persistent)) return Supports<I>(object);
    if (auto* interfaced = dynamic_cast<TInterfacedPersistent*>(persistent)) return Supports<I>(interfaced);
    return {};
}

} // namespace Zuv
