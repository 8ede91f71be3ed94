// The Structure view while a designer is active: the node tree of the
// designed root (hostdesign/Sprigs.h, the packages' node classes placed
// where they choose) is the view's context.
//
//     kx::RegistrationHandle h = kx::installDesignerStructure();   // the host, once
//
// It follows the host's design notifications and the root activation: a
// designer that opens, wakes up or whose root is activated is shown; a change of the shown root figures
// the tree again when the view next reads it; the designer closing or going
// dormant takes its context out of the view.  Node classes taken away with
// their package drop the tree first (ReleaseSprigTrees).  A node handed
// out stays safe to hold: once its tree is figured again it answers empty.
#pragma once

#include "hostcore/Registrations.h"
#include "hostdesign/GraphModel.h"
#include "hostdesign/PropertyEditors.h"
#include "hostdesign/Sprigs.h"
#include "rtl/Export.h"

#include <memory>

class HOSTDESIGN_EXPORT TDesignerStructureContext : public TInterfacedObject, public IOTAStructureContext {
public:
    KX_INTERFACES(IOTAStructureContext)
    explicit TDesignerStructureContext(const IPtr<IDesigner>& Designer);
    ~TDesignerStructureContext() override;

    IPtr<IDesigner> Designer() const { return designer_; }
    // The tree of the designer's root, figured again first when the root
    // changed; null without a root.
    TRootSprig* RootSprig();
    // The root changed: the tree is figured again on the next read.
    void Invalidate();
    // Drops the tree now (its node classes are going).
    void Release();
    // The node of the view that stands for the sprig (of this tree).
    IPtr<IOTAStructureNode> NodeOf(TSprig* Sprig);
    // The sprig a node of this context stands for; null for a node of
    // another context or of a tree figured since.
    TSprig* SprigOf(const IPtr<IOTAStructureNode>& Node);
    // The view's drop of one node onto another: asked of the target
    // (DragOver), then dropped (DragDrop); a drop that changed something
    // marks the root modified.  Answers whether it did.
    bool DropNode(const IPtr<IOTAStructureNode>& Target, const IPtr<IOTAStructureNode>& Dragged);

    // IOTAStructureContext
    HResult get_ContextIdent(QString& Value) override;
    HResult get_StructureType(QString& Value) override;
    HResult get_ViewOptions(int& Value) override;
    HResult Get_RootNodeCount(int& Value) override;
    HResult GetRootStructureNode(int Index, IPtr<IOTAStructureNode>& Node) override;
    HResult NodeFocused(const IPtr<IOTAStructureNode>& Node) override;
    // Selects the node's component in the designer.
    HResult NodeSelected(const IPtr<IOTAStructureNode>& Node) override;
    HResult DefaultNodeAction(const IPtr<IOTAStructureNode>& Node) override;
    HResult NodeEdited(const IPtr<IOTAStructureNode>& Node) override;
    HResult SameContext(const IPtr<IOTAStructureContext>& Other, bool& Same) override;
    HResult InitPopupMenu(const IPtr<IOTAStructureNode>& Node, TMenuItem* Menu) override;
    HResult AddRootNode(const IPtr<IOTAStructureNode>& Node, int Index) override;
    HResult RemoveRootNode(const IPtr<IOTAStructureNode>& Node) override;

    // The context's structure type.
    static QString StructureType() { return QStringLiteral("Designer.StructureType"); }

private:
    IPtr<IDesigner> designer_;
    std::unique_ptr<TRootSprig> tree_;
    bool dirty_ = true;
    unsigned generation_ = 0;
};

// The context the Structure view shows for the active designer; null while
// no designer is shown.
HOSTDESIGN_EXPORT IPtr<TDesignerStructureContext> ActiveDesignerStructure();
// A root's designer became the active one (ActivateRoot): the view shows it
// while it follows designers.
HOSTDESIGN_EXPORT void ShowActivatedDesigner(const IPtr<IDesigner>& Designer);

namespace kx {
// Makes the Structure view follow the active designer while the handle
// lives (the host installs it at start-up).
[[nodiscard]] HOSTDESIGN_EXPORT RegistrationHandle installDesignerStructure();
} // namespace kx
