// The multi-device (ZUV) library's objects as the designer behaviours see
// them: objects with a parent and a root, forms with a parent form, and the
// interfaces a design surface attaches to a form.
#pragma once

#include "loom/Component.h"
#include "rtl/Interfaces.h"

// A ZUV object: a component with a visual parent.  An object answers the
// interfaces of the controller attached to it (the form designer attaches
// its view of a designed form), so Supports<I>(object) works on it.
class ZUV_EXPORT TZuvObject : public TComponent {
public:
    explicit TZuvObject(TComponent* owner = nullptr);
    ~TZuvObject() override;

    TZuvObject* Parent() const { return parent_; }
    void SetParent(TZuvObject* parent) { parent_ = parent; }
    // The topmost object along the parents (the object itself without one).
    TZuvObject* Root();

    void SetController(const IPtr<IInterface>& controller) { controller_ = controller; }
    HResult QueryInterface(const TGUID& iid, void** obj);

private:
    QPointer<TZuvObject> parent_;
    IPtr<IInterface> controller_;
};

// A ZUV form (the common custom form); an embedded form has a parent form.
class ZUV_EXPORT TCommonCustomForm : public TZuvObject {
public:
    explicit TCommonCustomForm(TComponent* owner = nullptr);
    ~TCommonCustomForm() override;
    TCommonCustomForm* ParentForm() const { return parentForm_; }
    void SetParentForm(TCommonCustomForm* form) { parentForm_ = form; }

private:
    QPointer<TCommonCustomForm> parentForm_;
};
