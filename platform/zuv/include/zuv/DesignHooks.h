// Where the library meets a host that designs with it: the application
// window the library uses, the host-application question of its
// application object, the gesture manager's designer hook, the overlay
// icon of presented controls, and the presentation proxy factory that picks
// how a control of a kind is presented.  Outside a host nothing is set.
#pragma once

#include "zuv/Behaviors.h"
#include "zuv/Catalog.h"
#include "zuv/Graphics.h"

#include "rtl/Export.h"
#include "rtl/Interfaces.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace Zuv {

// ---- the application ----------------------------------------------------------------------------------------

// The window handle the library uses as its application window: the
// registered procedure's answer, 0 without one.
using TApplicationHWNDProc = std::function<quintptr()>;
// Registers the procedure (an empty one removes it); answers the one it replaced.
ZUV_EXPORT TApplicationHWNDProc RegisterApplicationHWNDProc(TApplicationHWNDProc proc);
ZUV_EXPORT quintptr ApplicationHWND();

// The library's application object, made by a program that runs forms of
// the library.  A host that designs with it tells it whether the host's own
// application is there.
class ZUV_EXPORT TApplication : public TZuvObject {
public:
    using TZuvObject::TZuvObject;
    ~TApplication() override;
    std::function<bool()> HostApplicationAssigned;
    // True when a host said that its application is there.
    bool HasHostApplication() const { return HostApplicationAssigned && HostApplicationAssigned(); }
};
// The application object; null while none lives.  Making one makes it the
// application object, freeing it ends that.
ZUV_EXPORT TApplication* Application();
ZUV_EXPORT void SetApplication(TApplication* application);

// ---- presented controls ------------------------------------------------------------------------------------

// The behaviour service that draws presented controls at design time asks
// for their overlay icon; the caller owns the answer (null: none).
struct IPresentedControlBehavior : IInterface {
    KX_INTERFACE(IPresentedControlBehavior, IInterface, "{B98B1B59-C1AF-4D53-8D81-1A429460A11C}");
    virtual TBitmap* GetOverlayIcon() = 0;
};

// The service added under the id, if any (the behaviour services ask it
// before their listeners).
IPtr<IInterface> AddedBehaviorService(const TGUID& service);

// How a control is presented: drawn by the library's styles, or by the
// platform's own control.
enum class TControlType { Styled = 0, Platform = 1 };

// A presentation proxy class as the factory keeps it: its name.
struct TPresentationProxyClassInfo {
    QString ClassName;
};
using TPresentationProxyClass = const TPresentationProxyClassInfo*;

// The proxies by control class and control type, and by presentation name.
class ZUV_EXPORT TPresentationProxyFactory {
public:
    static TPresentationProxyFactory& Current();
    // Register adds a proxy where there is none (EInvalidOperation when
    // there is one); Replace sets it whether or not there was one, and
    // answers the one it replaced (null: none); Unregister takes it away
    // (nothing when there is none).
    void Register(const QString& controlClass, TControlType type, TPresentationProxyClass proxy);
    TPresentationProxyClass Replace(const QString& controlClass, TControlType type, TPresentationProxyClass proxy);
    void Unregister(const QString& controlClass, TControlType type);
    void Register(const QString& presentationName, TPresentationProxyClass proxy);
    TPresentationProxyClass Replace(const QString& presentationName, TPresentationProxyClass proxy);
    void Unregister(const QString& presentationName);
    // Null when none.
    TPresentationProxyClass Find(const QString& controlClass, TControlType type) const;
    TPresentationProxyClass Find(const QString& presentationName) const;
    int Count() const;

private:
    struct Item {
        QString key;
        TPresentationProxyClass proxy;
    };
    QList<Item> items_;
    qsizetype indexOf(const QString& key) const;
};

// The proxy of a styled presentation over a library presentation class;
// one record per presentation class name ("" for the plain one).
ZUV_EXPORT TPresentationProxyClass StyledPresentationProxy(const QString& presentationClass);

} // namespace Zuv
