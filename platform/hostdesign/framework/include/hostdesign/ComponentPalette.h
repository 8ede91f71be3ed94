// The palette's component entries: every class a package registers on a
// page (RegisterComponents) has an item in the palette group of that page,
// under the base group, for as long as the registration lasts.  Items are
// found by class name through the nested groups:
//
//     IPtr<IOTABasePaletteItem> item = kx::PaletteServices()->GetBaseGroup()->FindItem("TTimer", true);
//     IPtr<IOTAComponentPaletteItem> component = Supports<IOTAComponentPaletteItem>(item);
//
// Dragged onto a designer, an item makes a component of its class at the
// drop point through the root the acceptor answers (IRoot's
// CreateComponentPos).
#pragma once

#include "hostdesign/ToolPalette.h"

#include "loom/Classes.h"

struct IRoot;

class HOSTDESIGN_EXPORT TComponentPaletteItem : public TInterfacedObject,
                                                public IOTAComponentPaletteItem,
                                                public IOTAPaletteDragDropOp {
public:
    KX_INTERFACES(IOTAComponentPaletteItem, IOTAPaletteDragDropOp)
    TComponentPaletteItem(TPersistentClass ComponentClass, const QString& Page, const QString& Package);

    // The class name names the item and is its identifier.
    QString GetIDString() override { return className_; }
    QString GetName() override { return className_; }
    void SetName(const QString&) override {}
    QString GetHintText() override { return className_; }
    bool GetVisible() override { return visible_; }
    void SetVisible(bool value) override { visible_ = value; }
    bool GetEnabled() override { return enabled_; }
    void SetEnabled(bool value) override { enabled_ = value; }
    void Execute() override {}
    QString GetHelpName() override { return className_; }
    // The entry goes with its class's registration, never by hand.
    bool GetCanDelete() override { return false; }
    void Delete() override {}
    QString GetClassName() override { return className_; }
    QString GetPackageName() override { return package_; }
    TPersistentClass ComponentClass() const { return class_; }
    QString Page() const { return page_; }

    // Accepted over an open root while the class is still registered on the
    // palette and the item is enabled; never on leaving.
    void DragOver(const IPtr<IOTAPaletteDragAcceptor>& target, int x, int y, bool& accept, int state) override;
    // Makes the component at the point, in the client coordinates of the
    // acceptor's surface (else of its window); nothing when not accepted.
    void DragDrop(const IPtr<IOTAPaletteDragAcceptor>& target, int x, int y) override;

private:
    IPtr<IRoot> rootOf(const IPtr<IOTAPaletteDragAcceptor>& target);

    TPersistentClass class_;
    QString className_, page_, package_;
    bool visible_ = true;
    bool enabled_ = true;
};
