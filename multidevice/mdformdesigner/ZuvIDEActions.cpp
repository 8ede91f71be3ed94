// The IDE's action-list editor over ZUV actions.
#include "mdformdesigner/ZuvIDEActions.h"
#include "mdformdesigner/ZuvLoomUtils.h"

#include "loom/Actions.h"
#include "loom/Menus.h"
#include "zuv/Catalog.h"
#include "zuv/Registration.h"

namespace ZuvIDEActions {

namespace {

// Callers must have passed isAction first: what is not a TAction is cast to the Zuv type
// unchecked.
QString captionOf(TComponent* action)
{
    if (auto* loom = dynamic_cast<TAction*>(action)) return loom->Caption();
    return static_cast<Zuv::TCustomAction*>(action)->Text;
}

bool isAction(TComponent* c) { return dynamic_cast<TAction*>(c) || dynamic_cast<Zuv::TCustomAction*>(c); }

// What both kinds of action hold.
struct Fields {
    bool checked, enabled, visible;
    int helpContext, imageIndex, shortCut;
    QString hint;
};

// Brings either kind of action into one shape, so that AssignAction needs one write path per kind
// of destination instead of one for each of the four pairings. The precondition is the same as for
// captionOf.
Fields fieldsOf(TComponent* action)
{
    if (auto* l = dynamic_cast<TAction*>(action))
        return {l->Checked(), l->Enabled(), l->Visible(), l->HelpContext(), l->ImageIndex(), l->ShortCut(), l->Hint()};
    auto* z = static_cast<Zuv::TCustomAction*>(action);
    return {z->Checked, z->Enabled, z->Visible, z->HelpContext, z->ImageIndex, z->ShortCut, z->Hint};
}

} // namespace

// Copies across kinds as well as within one. False means that a side was null or no action, and
// then nothing has been written.
bool AssignAction(TComponent* Source, TComponent* Destination)
{
    if (!Source || !Destination || !isAction(Source) || !isAction(Destination)) return false;
    const QString sourceCaption = captionOf(Source);
    // A caption equal to the source's own name counts as not set. Source "Action1" captioned
    // "Action1" gives destination "Action7" the caption "Action7", while a source captioned "Open"
    // passes "Open" on.
    const QString caption = sourceCaption != Source->Name() ? sourceCaption : Destination->Name();
    const Fields f = fieldsOf(Source);
    if (auto* d = dynamic_cast<TAction*>(Destination)) {
        d->SetCaption(caption);
        d->SetChecked(f.checked);
        d->SetEnabled(f.enabled);
        d->SetHelpContext(f.helpContext);
        d->SetHint(f.hint);
        d->SetImageIndex(f.imageIndex);
        d->SetVisible(f.visible);
        d->SetShortCut(f.shortCut);
        return true;
    }
    auto* z = static_cast<Zuv::TCustomAction*>(Destination);
    z->Text = caption;
    z->Checked = f.checked;
    z->Enabled = f.enabled;
    z->HelpContext = f.helpContext;
    z->Hint = f.hint;
    z->ImageIndex = f.imageIndex;
    z->Visible = f.visible;
    z->ShortCut = f.shortCut;
    // Loom actions have no counterpart read here for these three, so after a copy from a TAction
    // the destination keeps its own values.
    if (auto* s = dynamic_cast<Zuv::TCustomAction*>(Source)) {
        z->UnsupportedArchitectures = s->UnsupportedArchitectures;
        z->UnsupportedPlatforms = s->UnsupportedPlatforms;
        z->CustomText = s->CustomText;
    }
    return true;
}

TZUVImageLink::TZUVImageLink(std::function<void()> OnChange)
{
    IgnoreIndex = true;
    // The parameter hides the member of the same name, so this-> is needed to reach the member.
    this->OnChange = std::move(OnChange);
}

void TZuvIDEActions::AssignAction(TComponent* Source, TComponent* Destination) const
{
    // The inherited assignment runs first, so the fields written by the next call have the last
    // word. That call must stay qualified: the bare name would find this method and recurse.
    TIDEActions::AssignAction(Source, Destination);
    ZuvIDEActions::AssignAction(Source, Destination);
}

std::unique_ptr<TImageLink> TZuvIDEActions::CreateImageLink(std::function<void()> OnChanged) const
{
    return std::make_unique<TZUVImageLink>(std::move(OnChanged));
}

std::unique_ptr<TImageList> TZuvIDEActions::CreateImageList(TComponent* ActionList) const
{
    auto* list = dynamic_cast<Zuv::TCustomActionList*>(ActionList);
    Zuv::TCustomImageList* images = list ? list->Images.data() : nullptr;
    // A list of another kind, one without images and an empty image list all give null, so callers
    // must expect no list. Otherwise the caller owns the new one.
    if (!images || images->Count() < 1) return nullptr;
    auto loom = std::make_unique<TImageList>();
    loom->Width = 19;
    loom->Height = 19;
    ZuvLoomUtils::ZUVImageListToLoomImageList(images, loom.get(), false, -1);
    return loom;
}

TPersistentClass TZuvIDEActions::DefaultActionClass() const { return Zuv::FindZuvClass(QStringLiteral("TAction")); }
TPersistentClass TZuvIDEActions::BaseActionClass() const { return Zuv::FindZuvClass(QStringLiteral("TCustomAction")); }
TPersistentClass TZuvIDEActions::BaseActionListClass() const
{
    return Zuv::FindZuvClass(QStringLiteral("TCustomActionList"));
}

void TZuvIDEActions::RegisterImageLink(TComponent* ActionList, TImageLink* ImageLink) const
{
    TIDEActions::RegisterImageLink(ActionList, ImageLink);
    // The inherited registration also runs for lists that are not Zuv ones; setting the images is
    // the addition for Zuv lists.
    if (auto* list = dynamic_cast<Zuv::TCustomActionList*>(ActionList); list && ImageLink)
        ImageLink->SetImages(list->Images.data());
}

void TZuvIDEActions::UnregisterImageLink(TComponent* ActionList, TImageLink* ImageLink) const
{
    TIDEActions::UnregisterImageLink(ActionList, ImageLink);
    // Clears the images that RegisterImageLink set, so that the link no longer refers to the
    // list's images.
    if (dynamic_cast<Zuv::TCustomActionList*>(ActionList) && ImageLink) ImageLink->SetImages(nullptr);
}

const TZuvIDEActions& ZuvActions()
{
    // Made on the first call and shared by later ones; callers get it const.
    static const TZuvIDEActions actions;
    return actions;
}

} // namespace ZuvIDEActions
