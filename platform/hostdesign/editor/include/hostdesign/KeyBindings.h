// The editor's keyboard services: packages add keyboard bindings
// (IOTAKeyboardBinding, hostdesign/EditorAPI.h), each of which binds keys
// to handlers through the key-binding services when it is added.  A key
// pressed in the editor goes to its handlers, the newest binding first,
// until one answers that it handled the key.
//
//     int index = Supports<IOTAKeyboardServices>(KestrixIDEServices())->AddKeyboardBinding(binder);
//     kx::dispatchKey(ShortCut(Qt::Key_Return, Qt::ControlModifier | Qt::ShiftModifier));
//
// Everything runs on the main thread.
#pragma once

#include "hostdesign/EditorAPI.h"
#include "loom/Actions.h"

#include <QList>

#include <functional>

// What a key handler answers.
enum TKeyBindingResult { krUnhandled = 0, krHandled = 1, krNextProc = 2 };
using TKeyBindingProc =
    std::function<void(const IPtr<IInterface>& Context, TShortCut KeyCode, TKeyBindingResult& BindingResult)>;

// What a binding's BindKeyboard is given.
struct IOTAKeyBindingServices : IInterface {
    KX_INTERFACE(IOTAKeyBindingServices, IInterface, "{F8CAF8D8-D263-11D2-ABD8-00C04FB16FB3}");
    // Binds the key sequence (one key here) to the handler.
    virtual bool AddKeyBinding(const QList<TShortCut>& Keys, const TKeyBindingProc& Proc, void* Context, int Flags,
                               const QString& Keyboard, const QString& MenuItemName) = 0;
};

// The keyboard services.
struct IOTAKeyboardServices : IInterface {
    KX_INTERFACE(IOTAKeyboardServices, IInterface, "{F8CAF8D5-D263-11D2-ABD8-00C04FB16FB3}");
    // Adds the binding (its BindKeyboard runs now) and answers its index.
    virtual int AddKeyboardBinding(const IPtr<IOTAKeyboardBinding>& Binding) = 0;
    // Removes the binding and its keys; an unknown index does nothing.
    virtual void RemoveKeyboardBinding(int Index) = 0;
};

namespace kx {
// Sends a key to its handlers: true when one handled it.
HOSTDESIGN_EXPORT bool dispatchKey(TShortCut Key);
// The bindings added now (their names).
HOSTDESIGN_EXPORT QStringList keyboardBindings();
} // namespace kx
