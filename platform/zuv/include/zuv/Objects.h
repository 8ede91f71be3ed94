// The multi-device (ZUV) library's objects: a tree of components, each with
// a visual parent and its children in paint order, forms with a parent
// form, and the interfaces a design surface attaches to a form.
//
// Ownership and the tree are apart: a component is freed by its owner (the
// form that streamed it); a parent only lists its children.  A parent that
// goes detaches its children and frees those that have no owner.
#pragma once

#include "loom/Component.h"
#include "rtl/Exceptions.h"
#include "rtl/Interfaces.h"

#include <QList>
#include <QPointer>
#include <QString>

class TZuvObject;

namespace Zuv {
// An operation the object's state does not allow.
class ZUV_EXPORT EInvalidOperation : public Exception {
public:
    explicit EInvalidOperation(QString message) : Exception(std::move(message)) {}
    QString ClassName() const override { return QStringLiteral("EInvalidOperation"); }
};
} // namespace Zuv

// Told when an object it watches is freed (AddFreeNotify).
struct IFreeNotification : IInterface {
    KX_INTERFACE(IFreeNotification, IInterface, "{FEEE92E1-5D3A-4B8B-9C60-3E1F2A7B4D05}");
    virtual void FreeNotification(TZuvObject* object) = 0;
};

// A ZUV object: a component with a visual parent and children.  An object
// answers its own interfaces, then those of the controller attached to it
// (the form designer attaches its view of a designed form), so
// Supports<I>(object) works on it.  Objects are not reference counted:
// interface references to them live no longer than the object.
class ZUV_EXPORT TZuvObject : public TComponent {
public:
    explicit TZuvObject(TComponent* owner = nullptr);
    ~TZuvObject() override;

    TZuvObject* Parent() const { return parent_; }
    // Whether the object is laid out by its parent (an aligned control).
    virtual bool Aligned() const { return false; }
    // The object is being freed: its control part is gone already (set
    // when a control's own destructor ran).
    bool Destroying() const { return destroying_; }
    // Moves the object to the end of the new parent's children (null: out
    // of the tree).  A parent inside the object's own subtree is refused
    // (Zuv::EInvalidOperation).
    void SetParent(TZuvObject* parent);
    // The topmost object along the parents (the object itself without one).
    TZuvObject* Root();

    int ChildrenCount() const { return int(children_.size()); }
    TZuvObject* Children(int index) const { return children_.at(index); }
    void AddObject(TZuvObject* child) { InsertObject(ChildrenCount(), child); }
    // Inserts at the index (clamped), taking the child from its old parent.
    void InsertObject(int index, TZuvObject* child);
    void RemoveObject(TZuvObject* child);
    // Frees every child (owned ones included).
    void DeleteChildren();
    // The position among the parent's children; -1 without a parent.
    int Index() const;
    void SetIndex(int index);
    // The first object of that style name below this one (depth first).
    TZuvObject* FindStyleResource(const QString& styleName) const;

    QString StyleName;
    QPointer<QObject> TagObject;
    QString TagString;
    double TagFloat = 0;
    // A stored object is written with its parent; design-time objects are not.
    bool Stored = true;
    bool Locked = false;
    bool HitTest = true;
    bool Visible = true;
    double Opacity = 1.0;
    // Opacity times every parent's.
    double AbsoluteOpacity() const;

    // The designing state (csDesigning), for the object and its children.
    bool IsDesigning() const { return designing_; }
    void SetDesign(bool value, bool children = true);

    // Free notification: the listener hears FreeNotification when this
    // object goes.  Listeners are not counted; one that goes first removes
    // itself.
    void AddFreeNotify(IFreeNotification* listener);
    void RemoveFreeNotify(IFreeNotification* listener);

    void SetController(const IPtr<IInterface>& controller) { controller_ = controller; }
    virtual HResult QueryInterface(const TGUID& iid, void** obj);

    // Streaming: the parent a stream encloses the object in, and the
    // stored children a writer writes inside it.
    void SetParentComponent(TComponent* parent) override;
    void GetChildren(const std::function<void(TComponent* child)>& proc, TComponent* root) override;

protected:
    // Hands proc the components `root` owns that are not in the tree (not
    // ZUV objects, or stored ones without a parent): what a root writes
    // before its children.
    static void GetOwnedOutsideTree(TComponent& root, const std::function<void(TComponent* child)>& proc);
    // A child came, went or moved (the control realigns).
    virtual void ChildrenChanged() {}
    virtual void ParentChanged() {}
    // Called by a subclass's destructor: see Destroying.
    void MarkDestroying() { destroying_ = true; }

private:
    void detachChild(TZuvObject* child);

    QPointer<TZuvObject> parent_;
    QList<TZuvObject*> children_;
    QList<IFreeNotification*> freeNotify_;
    IPtr<IInterface> controller_;
    bool designing_ = false;
    bool destroying_ = false;
};

// A ZUV form (the common custom form); an embedded form has a parent form.
class ZUV_EXPORT TCommonCustomForm : public TZuvObject {
public:
    explicit TCommonCustomForm(TComponent* owner = nullptr);
    ~TCommonCustomForm() override;
    TCommonCustomForm* ParentForm() const { return parentForm_; }
    void SetParentForm(TCommonCustomForm* form) { parentForm_ = form; }

    // The root writes its owned components outside the tree first, then
    // its stored children.
    void GetChildren(const std::function<void(TComponent* child)>& proc, TComponent* root) override;

private:
    QPointer<TCommonCustomForm> parentForm_;
};
