// The designer's structure view: one node ("sprig") per designed object,
// under one root sprig per designed root.  A designer package registers its
// node classes for its component classes (RegisterSprigType,
// RegisterRootSprigType in DesignRegistry.h); each node class is a record
// that names its base record and makes the node:
//
//     class TDialSprig : public TComponentSprig {
//     public:
//         using TComponentSprig::TComponentSprig;
//         static const TDesignRecordClassInfo Class;
//         TSprigClass SprigClass() const override { return &Class; }
//     };
//     const TDesignRecordClassInfo TDialSprig::Class{"TDialSprig", &TComponentSprig::Class,
//                                                    [](TPersistent* i) { return new TDialSprig(i); }};
//
// A node's parent is the node it sits under; its owner the node that made
// it and answers for it (the root sprig, or an embedded frame's node for the
// frame's components).  A node owns the nodes under it.  A node may choose
// another parent than the tree of its component gives it (a data set under
// its connection's node): once the tree is figured, PlaceSprigs moves it
// there.  Drag answers are the node's own: the base answers no.
#pragma once

#include "hostcore/Registrations.h"
#include "hostdesign/DesignRegistry.h"
#include "rtl/Export.h"

#include <QList>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class TRootSprig;

// Image indexes of a control node, by whether it accepts child controls.
inline constexpr int CUIControlImageIndex[2] = {10, 11};
// A component without a node class of its own.
inline constexpr int CUIComponentImageIndex = 4;

class HOSTDESIGN_EXPORT TSprig {
public:
    explicit TSprig(TPersistent* item);
    virtual ~TSprig();
    TSprig(const TSprig&) = delete;
    TSprig& operator=(const TSprig&) = delete;

    static const TDesignRecordClassInfo Class;
    virtual TSprigClass SprigClass() const { return &Class; }

    TPersistent* Item() const { return item_; }
    // The item as a component; null for other persistents.
    TComponent* Component() const;
    TSprig* Parent() const { return parent_; }
    TSprig* Owner() const { return owner_; }
    void SetOwner(TSprig* owner) { owner_ = owner; }
    // The root sprig this node sits under (itself for a root sprig).
    virtual TRootSprig* Root() const;

    int Count() const { return int(children_.size()); }
    TSprig* Items(int index) const { return children_.at(size_t(index)).get(); }
    // Adds the node at the end (taking it from its old parent); answers it.
    TSprig* Add(std::unique_ptr<TSprig> child);
    TSprig* Add(TSprig* child) { return Add(std::unique_ptr<TSprig>(child)); }
    // Takes the node away from under this one, to the caller.
    std::unique_ptr<TSprig> Extract(TSprig* child);
    // The node of the item here or anywhere below; null when none.
    TSprig* Find(const TPersistent* item) const;
    // The node is this one or below it.
    bool Contains(const TSprig* node) const;

    // "Name: ClassName" for a component, the class name otherwise.
    virtual QString Caption() const;
    int ImageIndex = CUIComponentImageIndex;

    // The item may be dropped here (asked of the target).
    virtual bool DragOver(TSprig* item);
    // The node may be dropped onto `parent` (asked of the dragged node).
    virtual bool DragOverTo(TSprig* parent);
    // Drops the node here; true when it moved.
    virtual bool DragDrop(TSprig* item);
    // A palette class of the given node class may be dropped here.
    virtual bool PaletteOver(TSprigClass sprigClass, TPersistentClass cls);
    // Adds the nodes of the items under this one's item (their components'
    // GetChildren, with the root's item as the root), each node figuring its
    // own children in turn.  Nodes already present anywhere under the root
    // move here.
    virtual void FigureChildren();
    // The node to sit under, found (or made) under the root; null leaves
    // the node where the tree put it.
    virtual TSprig* ChooseParent(TRootSprig& root);

protected:
    // The node of the item under the root sprig, made when there is none
    // (with the best node class for the item's class), owned by `owner`.
    TSprig* NodeFor(TPersistent* item, TSprig* owner);

private:
    TPersistent* item_;
    QPointer<QObject> component_;
    TSprig* parent_ = nullptr;
    TSprig* owner_ = nullptr;
    std::vector<std::unique_ptr<TSprig>> children_;
};

class HOSTDESIGN_EXPORT TComponentSprig : public TSprig {
public:
    using TSprig::TSprig;
    static const TDesignRecordClassInfo Class;
    TSprigClass SprigClass() const override { return &Class; }
};

// The node of a designed root.  While it lives it is in the root-sprig list.
class HOSTDESIGN_EXPORT TRootSprig : public TSprig {
public:
    explicit TRootSprig(TPersistent* item);
    ~TRootSprig() override;
    static const TDesignRecordClassInfo Class;
    TSprigClass SprigClass() const override { return &Class; }
    TRootSprig* Root() const override { return const_cast<TRootSprig*>(this); }

    // Components of the class may be put on the root: yes here.
    virtual bool AcceptsClass(TPersistentClass cls);
    // Builds the tree anew from the root: its tree first, then the
    // components it owns that no node holds yet, under the root; then each
    // node goes under the parent it chooses (PlaceSprigs).
    void FigureChildren() override;
    // Drops every node and figures the tree again.
    void Refresh();
};

// How the structure view deletes a node's item: the host frees it, ignores
// the request, refuses it, or asks the node (DeleteSprig).
enum TSprigDeleteStyle { dsNormal = 0, dsIgnore = 1, dsAbort = 2, dsCustom = 3 };

// A node for a persistent that is no component (a part of one): known in
// the tree by a unique name, possibly greyed, deleted its own way.
class HOSTDESIGN_EXPORT TPersistentSprig : public TSprig {
public:
    using TSprig::TSprig;
    static const TDesignRecordClassInfo Class;
    TSprigClass SprigClass() const override { return &Class; }
    // The caption unless a subclass names itself.
    virtual QString UniqueName() const { return Caption(); }
    // Shown greyed (not in use).
    virtual bool Ghosted() const { return false; }
    virtual TSprigDeleteStyle DeleteStyle() const { return dsNormal; }
    // Shown in the order of ItemIndex rather than by caption.
    virtual bool SortByIndex() const { return false; }
    // The place among the parent's nodes (-1 without a parent).
    virtual int ItemIndex() const;
    // dsCustom: deletes the item; true when it went.
    virtual bool DeleteSprig() { return false; }
    // The node is out of date: ClearUnneededSprigs of its parent drops it.
    void Invalidate() { invalid_ = true; }
    bool Invalid() const { return invalid_; }
    // Frees the invalid persistent nodes under this one.
    void ClearUnneededSprigs();

private:
    bool invalid_ = false;
};

// The valid persistent node of that unique name here or below; null when
// none.
HOSTDESIGN_EXPORT TPersistentSprig* FindSprigByUniqueName(const TSprig* under, const QString& uniqueName);

// The node class registered for the class or its nearest ancestor;
// `defaultClass` when none.
HOSTDESIGN_EXPORT TSprigClass FindBestSprigClass(TPersistentClass cls,
                                                 TSprigClass defaultClass = &TComponentSprig::Class);
HOSTDESIGN_EXPORT TSprigClass FindBestRootSprigClass(TPersistentClass cls,
                                                     TSprigClass defaultClass = &TRootSprig::Class);
// Makes the node of the class's record (walking to a base record that makes
// nodes); null when no record in the chain does.
HOSTDESIGN_EXPORT std::unique_ptr<TSprig> CreateSprig(TSprigClass sprigClass, TPersistent* item);
// The root sprig of a designed root, made with its best root node class and
// figured; the caller owns it.
HOSTDESIGN_EXPORT std::unique_ptr<TRootSprig> CreateRootSprig(TComponent* root);

// Moves every node under the node it chooses (when that is not below the
// node itself); answers how many moved.
HOSTDESIGN_EXPORT int PlaceSprigs(TRootSprig& root);

// The live root sprigs, in the order they were made.
HOSTDESIGN_EXPORT QList<TRootSprig*> RootSprigList();
HOSTDESIGN_EXPORT TRootSprig* FindRootSprig(const TPersistent* root);

// Nodes are made by the code of the package that registered their class:
// when node classes are taken away (the package is going), every holder of
// a tree drops it while that code is still there.  A holder hears it while
// its handle lives.
HOSTDESIGN_EXPORT void ReleaseSprigTrees();
namespace kx {
[[nodiscard]] HOSTDESIGN_EXPORT RegistrationHandle addSprigTreeHolder(std::function<void()> release);
} // namespace kx
