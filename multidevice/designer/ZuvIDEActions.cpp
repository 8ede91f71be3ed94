// Copying actions for the IDE's action-list editor.
#include "mdformdesigner/ZuvIDEActions.h"

#include "loom/Actions.h"
#include "zuv/Catalog.h"

namespace ZuvIDEActions {

namespace {

// Callers must have checked isAction: whatever is not a TAction is cast to Zuv::TCustomAction
// without a test.
QString captionOf(TComponent* action)
{
    if (auto* loom = dynamic_cast<TAction*>(action))
        return loom->Caption();
    return static_cast<Zuv::TCustomAction*>(action)->Text;
}

bool isAction(TComponent* c)
{
    return dynamic_cast<TAction*>(c) || dynamic_cast<Zuv::TCustomAction*>(c);
}

} // namespace

// Returns false and leaves Destination untouched unless both are actions. Either kind may be
// copied to the other, as caption, hint and image index exist in both.
bool AssignAction(TComponent* Source, TComponent* Destination)
{
    if (!Source || !Destination || !isAction(Source) || !isAction(Destination))
        return false;
    const QString sourceCaption = captionOf(Source);
    // A caption equal to the component's name counts as not set: copying "Action1" captioned
    // "Action1" onto "Action2" gives the caption "Action2", whereas a caption such as "Open" is
    // copied.
    const QString caption = sourceCaption != Source->Name() ? sourceCaption : Destination->Name();
    auto* loomSource = dynamic_cast<TAction*>(Source);
    auto* zuvSource = dynamic_cast<Zuv::TCustomAction*>(Source);
    const QString hint = loomSource ? loomSource->Hint() : zuvSource->Hint;
    const int imageIndex = loomSource ? loomSource->ImageIndex() : zuvSource->ImageIndex;
    if (auto* d = dynamic_cast<TAction*>(Destination)) {
        d->SetCaption(caption);
        d->SetHint(hint);
        d->SetImageIndex(imageIndex);
        // These properties are copied only between two TActions; from any other source the
        // destination keeps its own values.
        if (loomSource) {
            d->SetChecked(loomSource->Checked());
            d->SetEnabled(loomSource->Enabled());
            d->SetHelpContext(loomSource->HelpContext());
            d->SetVisible(loomSource->Visible());
            d->SetShortCut(loomSource->ShortCut());
        }
    } else {
        auto* z = static_cast<Zuv::TCustomAction*>(Destination);
        z->Text = caption;
        z->Hint = hint;
        z->ImageIndex = imageIndex;
    }
    return true;
}

} // namespace ZuvIDEActions
