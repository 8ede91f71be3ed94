// The editor's keyboard services (see KeyBindings.h).
#include "hostdesign/KeyBindings.h"

#include "hostdesign/HostServiceParts.h"

#include <map>

namespace {

// Keeps the registered keyboard bindings and runs their key handlers. Registering a binding calls
// its BindKeyboard with a short-lived service object, through which it adds single keys to its own
// entry. A pressed key is then offered to the entries from newest to oldest until a handler
// reports krHandled. Everything goes through one process-wide service, which the host service part
// hands out by interface id and empties through its callback.
struct TBoundKey {
    TShortCut Key;
    TKeyBindingProc Proc;
    void* Context;
};

struct TBinding {
    IPtr<IOTAKeyboardBinding> Binding;
    QList<TBoundKey> Keys;
};

class TKeyBindingServices : public TInterfacedObject, public IOTAKeyBindingServices {
public:
    KX_INTERFACES(IOTAKeyBindingServices)
    explicit TKeyBindingServices(TBinding* Target) : FTarget(Target) {}
    bool AddKeyBinding(const QList<TShortCut>& Keys, const TKeyBindingProc& Proc, void* Context, int, const QString&,
                       const QString&) override
    {
        // An empty list or a sequence of several keys is refused, because dispatch compares one
        // key at a time.
        if (!FTarget || Keys.size() != 1 || !Proc) return false;
        FTarget->Keys.append({Keys.first(), Proc, Context});
        return true;
    }
    // Null once binding has ended, so a binding that holds on to the service gets false instead of
    // writing to an entry that may be gone.
    TBinding* FTarget;
};

class TKeyboardServices : public TInterfacedObject, public IOTAKeyboardServices {
public:
    KX_INTERFACES(IOTAKeyboardServices)
    int AddKeyboardBinding(const IPtr<IOTAKeyboardBinding>& Binding) override
    {
        if (!Binding) return -1;
        // Numbers are not reused after a removal, so a higher index means a newer binding.
        const int index = FNext++;
        // Map elements keep their address, so the pointer given to the service stays good even if
        // BindKeyboard registers another binding.
        TBinding& b = FBindings[index];
        b.Binding = Binding;
        IPtr<TKeyBindingServices> services(new TKeyBindingServices(&b));
        try {
            Binding->BindKeyboard(IPtr<IInterface>(static_cast<IOTAKeyBindingServices*>(services.get())));
        } catch (...) {
            services->FTarget = nullptr;
            FBindings.erase(index);
            throw;
        }
        services->FTarget = nullptr; // keys are bound only while BindKeyboard runs
        return index;
    }
    void RemoveKeyboardBinding(int Index) override { FBindings.erase(Index); }

    bool dispatch(TShortCut Key)
    {
        // Newest binding first; a handler may remove bindings, so each is
        // looked up again.
        QList<int> order;
        for (const auto& [index, b] : FBindings) order.prepend(index);
        for (int index : order) {
            const auto it = FBindings.find(index);
            if (it == FBindings.end()) continue;
            // Copied because a handler may remove its own binding, which would destroy the list
            // being walked.
            const QList<TBoundKey> keys = it->second.Keys;
            for (const TBoundKey& k : keys) {
                if (k.Key != Key) continue;
                // Reset for each handler, so one that leaves the result alone passes the key on.
                TKeyBindingResult result = krUnhandled;
                k.Proc(nullptr, Key, result);
                if (result == krHandled) return true;
            }
        }
        return false;
    }
    QStringList names()
    {
        QStringList r;
        for (const auto& [index, b] : FBindings) r << b.Binding->GetName();
        return r;
    }
    void clear() { FBindings.clear(); }

private:
    std::map<int, TBinding> FBindings;
    int FNext = 0;
};

TKeyboardServices* services()
{
    static auto* s = [] {
        auto* k = new TKeyboardServices;
        // This reference is not released, so counted pointers coming and going cannot delete the
        // service.
        k->_AddRef();
        return k;
    }();
    return s;
}

HResult queryKeyboardServices(const TGUID& iid, void** obj)
{
    if (iid == IOTAKeyboardServices::IID) return services()->QueryInterface(iid, obj);
    return E_NOINTERFACE;
}

const kx::HostServicePartHandle gKeyboardPart({&queryKeyboardServices, nullptr, [] { services()->clear(); }});

} // namespace

namespace kx {

bool dispatchKey(TShortCut Key) { return services()->dispatch(Key); }

QStringList keyboardBindings() { return services()->names(); }

} // namespace kx
