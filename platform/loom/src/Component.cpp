/*
 * Builds component ownership on QObject's parent links: the owner is the QObject parent, and
 * counting, listing, lookup by name and destruction walk children() and skip whatever is not a
 * TComponent. No list of its own is kept, so an index holds only until the children change.
 * TApplication is the ownerless component that Application() creates on first call.
 */
#include "loom/Component.h"

#include "rtl/KnownCast.h"

TComponent::TComponent(TComponent* owner) : QObject(owner) {}

TComponent::~TComponent() = default;

TComponent* TComponent::Owner() const { return static_cast<TComponent*>(parent()); }

int TComponent::ComponentCount() const
{
    int n = 0;
    for (QObject* o : children())
        if (kx::KnownCast<TComponent>(o)) ++n;
    return n;
}

QList<TComponent*> TComponent::ComponentList() const
{
    QList<TComponent*> list;
    list.reserve(children().size());
    for (QObject* o : children())
        if (auto* c = kx::KnownCast<TComponent>(o)) list.append(c);
    return list;
}

// The index counts components only, not all QObject children; one out of range, negative included,
// gives null.
TComponent* TComponent::Components(int index) const
{
    int n = 0;
    for (QObject* o : children()) {
        if (auto* c = kx::KnownCast<TComponent>(o)) {
            if (n == index) return c;
            ++n;
        }
    }
    return nullptr;
}

TComponent* TComponent::FindComponent(const QString& name) const
{
    if (name.isEmpty()) return nullptr;
    for (QObject* o : children()) {
        auto* c = kx::KnownCast<TComponent>(o);
        if (c && c->Name().compare(name, Qt::CaseInsensitive) == 0) return c;
    }
    return nullptr;
}

void TComponent::DestroyComponents()
{
    // Newest first, as owned components were created after what they use.
    for (;;) {
        // Searched afresh each round, since deleting one component may remove others and would
        // invalidate a running loop over children().
        TComponent* last = nullptr;
        for (QObject* o : children())
            if (auto* c = kx::KnownCast<TComponent>(o)) last = c;
        if (!last) return;
        delete last;
    }
}

void TComponent::SetParentComponent(TComponent*) {}

void TComponent::Loaded() {}

void TComponent::GetChildren(const std::function<void(TComponent*)>&, TComponent*) {}

TApplication::TApplication() : TComponent(nullptr) { SetName(QStringLiteral("Application")); }

TApplication* Application()
{
    // Never freed: components of unloaded packages must not be touched by
    // a destructor at process exit.  The host empties it before unloading.
    static TApplication* app = new TApplication;
    return app;
}
