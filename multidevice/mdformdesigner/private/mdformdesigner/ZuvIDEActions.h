// The IDE's action-list editor over ZUV actions: the action classes it
// offers, copying one action onto another (Loom actions, the IDE's own,
// and ZUV actions may be mixed), a ZUV action list's images shown as a
// Loom image list, and image links that follow a ZUV action list's images.
#pragma once

#include "mdformdesigner/Export.h"

#include "hostdesign/IDEActions.h"
#include "loom/Component.h"

namespace ZuvIDEActions {

// Copies Source onto Destination when both are actions (Loom TAction or
// ZUV TCustomAction; anything else is left alone, false).  The caption is
// Source's when it differs from Source's name, else Destination's own name;
// then the states, the help context, the hint, the image index and the
// shortcut; between two ZUV actions also the unsupported architectures and
// platforms and the custom text.
MDFORMDESIGNER_EXPORT bool AssignAction(TComponent* Source, TComponent* Destination);

// A link that follows a list's images and ignores its own image index.
class MDFORMDESIGNER_EXPORT TZUVImageLink : public TImageLink {
public:
    explicit TZUVImageLink(std::function<void()> OnChange);
};

class MDFORMDESIGNER_EXPORT TZuvIDEActions : public TIDEActions {
public:
    // The host's copy, then AssignAction above.
    void AssignAction(TComponent* Source, TComponent* Destination) const override;
    // A TZUVImageLink.
    std::unique_ptr<TImageLink> CreateImageLink(std::function<void()> OnChanged) const override;
    // For a ZUV action list whose images hold at least one image: a Loom
    // list of 19 × 19 cells with every image; null otherwise.
    std::unique_ptr<TImageList> CreateImageList(TComponent* ActionList) const override;
    // ZUV's TAction, TCustomAction and TCustomActionList.
    TPersistentClass DefaultActionClass() const override;
    TPersistentClass BaseActionClass() const override;
    TPersistentClass BaseActionListClass() const override;
    // The host's step; then, for a ZUV action list, the link follows the
    // list's images (none once unregistered).
    void RegisterImageLink(TComponent* ActionList, TImageLink* ImageLink) const override;
    void UnregisterImageLink(TComponent* ActionList, TImageLink* ImageLink) const override;
};

// The object registered for the framework "ZUV".
MDFORMDESIGNER_EXPORT const TZuvIDEActions& ZuvActions();

} // namespace ZuvIDEActions
