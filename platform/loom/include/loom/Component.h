// Components: named objects owned by an owner component that frees them.
//
// A component is a persistent QObject whose QObject parent is its owner and whose
// object name is its component name; freeing the owner frees everything it
// owns.  Code that keeps a component it does not own holds it through a
// QPointer, which becomes null when the component goes (the class library's
// free notification).
#pragma once

#include "rtl/Export.h"
#include "rtl/Filer.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class TComponent;

// The class library's notify event: a handler that gets the sender.
using TNotifyEvent = std::function<void(TComponent* sender)>;

// Component style bits: csInheritable, a component that may live on an
// inherited form or a frame; csInline, an embedded frame (an inline
// component), which owns the components inside it.
enum TComponentStyle : unsigned { csInheritable = 1, csInline = 2 };

class LOOM_EXPORT TComponent : public QObject, public TPersistent {
public:
    explicit TComponent(TComponent* owner = nullptr);
    ~TComponent() override;
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    QString Name() const { return objectName(); }
    void SetName(const QString& name) { setObjectName(name); }
    TComponent* Owner() const;

    // The components this one owns, in the order they were created.
    int ComponentCount() const;
    TComponent* Components(int index) const;
    // All of them at once (each indexed look-up above walks the list).
    QList<TComponent*> ComponentList() const;
    // An owned component by name (case-insensitive); null when there is none.
    TComponent* FindComponent(const QString& name) const;
    // Frees every owned component.
    void DestroyComponents();

    // Reading from a stream: the component that encloses this one in the
    // stream (its parent control or menu) before its properties are read,
    // and Loaded once the whole stream is read.  Both do nothing here.
    virtual void SetParentComponent(TComponent* parent);
    virtual void Loaded();
    // Writing to a stream: hands proc each component written inside this
    // one (`root` is the component being written as the stream's root).
    // Nothing here.
    virtual void GetChildren(const std::function<void(TComponent* child)>& proc, TComponent* root);

    int Tag = 0;
    // Bits of TComponentStyle; a new component is inheritable.
    unsigned ComponentStyle = csInheritable;
};

// The application object: owner of data modules, windows and dialogs that
// are "owned by the application".  The host frees its components at exit,
// before it unloads the packages whose code they run.
class LOOM_EXPORT TApplication : public TComponent {
public:
    TApplication();
    QString Title;
};

LOOM_EXPORT TApplication* Application();
