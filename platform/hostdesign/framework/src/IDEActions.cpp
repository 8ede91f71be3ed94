// The host's answers for Loom's own actions in the action-list editor.
#include "hostdesign/IDEActions.h"

#include "loom/Actions.h"
#include "loom/Menus.h"

namespace {

// A class of Loom's own (the base class group), whichever group is active.
TPersistentClass loomClass(const char* name)
{
    const TPersistentClass previous = ActivateClassGroup(nullptr);
    const TPersistentClass cls = GetClass(QString::fromLatin1(name));
    ActivateClassGroup(previous);
    return cls;
}

} // namespace

TIDEActions::~TIDEActions() = default;

void TIDEActions::AssignAction(TComponent* Source, TComponent* Destination) const
{
    auto* s = dynamic_cast<TAction*>(Source);
    auto* d = dynamic_cast<TAction*>(Destination);
    if (!s || !d || s == d) return;
    d->SetCaption(s->Caption());
    d->SetCategory(s->Category());
    d->SetHint(s->Hint());
    d->SetImageIndex(s->ImageIndex());
    d->SetChecked(s->Checked());
    d->SetEnabled(s->Enabled());
    d->SetHelpContext(s->HelpContext());
    d->SetVisible(s->Visible());
    d->SetShortCut(s->ShortCut());
}

std::unique_ptr<TImageLink> TIDEActions::CreateImageLink(std::function<void()> OnChanged) const
{
    auto link = std::make_unique<TImageLink>();
    link->OnChange = std::move(OnChanged);
    return link;
}

std::unique_ptr<TImageList> TIDEActions::CreateImageList(TComponent*) const { return nullptr; }

TPersistentClass TIDEActions::DefaultActionClass() const { return loomClass("TAction"); }
TPersistentClass TIDEActions::BaseActionClass() const { return loomClass("TAction"); }
TPersistentClass TIDEActions::BaseActionListClass() const { return loomClass("TActionList"); }

void TIDEActions::CopyImageIfAvailable(TComponent*, TComponent*) const {}
void TIDEActions::RegisterImageLink(TComponent*, TImageLink*) const {}
void TIDEActions::UnregisterImageLink(TComponent*, TImageLink*) const {}

const TIDEActions& HostIDEActions()
{
    static const TIDEActions host;
    return host;
}
