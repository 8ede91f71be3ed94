// The Duv Evidar web module as designers see it: a module of non-visual
// components whose Actions route requests by path and method to their
// handlers, and the dispatch settings (TWebDispatch) of a component that
// answers requests itself (the SOAP dispatcher, the WSDL publisher).
//
// A module's form names its own class (TWebModule1, ...): a designer reads
// the form into a TWebModule, so the module opens with its actions and
// components whatever its class is called.  The module writes every
// component it owns back as its child, in creation order.
#pragma once

#include "duvevidar/Export.h"

#include "loom/Classes.h"
#include "loom/Component.h"

#include <QPointer>
#include <QString>

// The request methods an action or a dispatcher answers.
enum TMethodType { mtAny, mtGet, mtPut, mtPost, mtHead };
// "mtAny", "mtGet", "mtPut", "mtPost", "mtHead".
DUVEVIDAR_EXPORT QStringList MethodTypeNames();

// One action of a web module: the requests it answers (its path and
// method), whether it is the module's default action, the producer that
// makes its answer and the handler the form names.
class DUVEVIDAR_EXPORT TWebActionItem : public TCollectionItem {
public:
    using TCollectionItem::TCollectionItem;
    static TPersistentClass Class();
    QString Name;
    QString PathInfo;
    TMethodType MethodType = mtAny;
    bool Default = false;
    bool Enabled = true;
    QPointer<TComponent> Producer;
    // The handler method's name; empty when none.
    QString OnAction;
};

class DUVEVIDAR_EXPORT TWebActionItems : public TCollection {
public:
    TWebActionItems();
    TWebActionItem* Items(int index) const { return static_cast<TWebActionItem*>(TCollection::Items(index)); }
    TWebActionItem* Add() { return static_cast<TWebActionItem*>(TCollection::Add()); }
};

// The dispatch settings of a component that answers requests itself.
class DUVEVIDAR_EXPORT TWebDispatch : public TPersistent {
public:
    static TPersistentClass Class();
    QString PathInfo;
    TMethodType MethodType = mtAny;
    bool Enabled = true;
};

class DUVEVIDAR_EXPORT TWebModule : public TComponent {
public:
    using TComponent::TComponent;
    static TPersistentClass Class();
    TWebActionItems& Actions() { return actions_; }
    // Every owned component, in creation order.
    void GetChildren(const std::function<void(TComponent* child)>& proc, TComponent* root) override;
    // The creation order and the design size the form keeps.
    bool OldCreateOrder = false;
    int Height = 0;
    int Width = 0;

private:
    TWebActionItems actions_;
};

namespace duvevidar {
// The web module, its action item and the dispatch settings in the class
// registry.  Counted: the classes go with the last unregister.
DUVEVIDAR_EXPORT void RegisterWebModuleClasses();
DUVEVIDAR_EXPORT void UnregisterWebModuleClasses();
} // namespace duvevidar
