// The host's answers for Loom's own actions in the action-list editor.
#include "hostdesign/IDEActions.h"

#include "loom/Actions.h"
#include "loom/Menus.h"

namespace {

// A class of Loom's own (the base class group), whichever group is active.
TPersistentClass loomClass(const char* name)
{
    // GetClass depends on the active group, which is shared state. The group found on entry is put
    // back afterwards, so the lookup leaves no trace for other code.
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
    // Anything but two different TAction objects is silently left alone.
    if (!s || !d || s == d) return;
    d->SetCaption(s->Caption());
    d->SetCategory(s->Category());
    d->SetHint(s->Hint());
    // The index is copied as a bare number, so it names a picture of whichever image list the
    // destination uses. CopyImageIfAvailable is the method that carries the picture itself across.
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

std::unique_ptr<TImageList> TIDEActions::CreateImageList(TComponent* ActionList) const
{
    auto* list = dynamic_cast<TActionList*>(ActionList);
    const TImageList* images = list ? list->Images() : nullptr;
    // Null stands for no action list, no image list and an empty image list alike, so callers must
    // test the result.
    if (!images || images->Count() < 1) return nullptr;
    auto copy = std::make_unique<TImageList>();
    // The copy takes on the source's picture size before the pictures are added.
    copy->Width = images->Width;
    copy->Height = images->Height;
    copy->AddImages(images);
    return copy;
}

TPersistentClass TIDEActions::DefaultActionClass() const { return loomClass("TAction"); }
TPersistentClass TIDEActions::BaseActionClass() const { return loomClass("TAction"); }
TPersistentClass TIDEActions::BaseActionListClass() const { return loomClass("TActionList"); }

void TIDEActions::CopyImageIfAvailable(TComponent* NewAction, TComponent* ActionList) const
{
    auto* action = dynamic_cast<TAction*>(NewAction);
    // A negative index means the action has no picture to carry over.
    if (!action || action->ImageIndex() < 0) return;
    TActionList* target = action->ActionList();
    TImageList* targetImages = target ? target->Images() : nullptr;
    auto* source = dynamic_cast<TActionList*>(ActionList);
    // Within one action list the index is already right, and without target images there is
    // nowhere to put a picture.
    if (!targetImages || source == target) return;
    const TImageList* sourceImages = source ? source->Images() : nullptr;
    const int index = action->ImageIndex();
    // The picture is added to the target's images and the action takes the index that Add returns,
    // so index 5 of the source list may become 3 in the target. If both action lists share one
    // image list, neither branch runs and the index stays.
    if (sourceImages && index < sourceImages->Count() && sourceImages != targetImages)
        action->SetImageIndex(targetImages->Add(sourceImages->Image(index)));
    else if (sourceImages != targetImages)
        // The index would name another picture of the list the action is in.
        action->SetImageIndex(-1);
}
void TIDEActions::RegisterImageLink(TComponent*, TImageLink*) const {}
void TIDEActions::UnregisterImageLink(TComponent*, TImageLink*) const {}

const TIDEActions& HostIDEActions()
{
    static const TIDEActions host;
    return host;
}
