// What the host's action-list editor asks of a framework's actions: which
// action classes to offer, how one action is copied onto another, and how
// the framework's image lists show in the editor (a Loom image list) and
// follow an action list (image links).  The base answers for Loom's own
// actions, as the host's action list (hostdesign/MainMenu.h) holds them; a
// framework registers its own object beside its actions record
// (RegisterActionsInFramework).
#pragma once

#include "hostcore/RegistrationList.h"
#include "hostdesign/DesignRegistry.h"

#include "loom/Classes.h"
#include "loom/ImageLinks.h"
#include "rtl/Export.h"

#include <functional>
#include <memory>

class TImageList;

class HOSTDESIGN_EXPORT TIDEActions {
public:
    virtual ~TIDEActions();
    // Loom actions: caption, category, hint, image index, states, help
    // context and shortcut; anything else is left alone.
    virtual void AssignAction(TComponent* Source, TComponent* Destination) const;
    // A link that calls OnChanged when its image list changes.
    virtual std::unique_ptr<TImageLink> CreateImageLink(std::function<void()> OnChanged) const;
    // The action list's images as a Loom image list the editor shows (the
    // caller owns it): for a Loom list a copy of its Images; null when it
    // has none or they are empty.
    virtual std::unique_ptr<TImageList> CreateImageList(TComponent* ActionList) const;
    // Loom's TAction, TAction and TActionList.
    virtual TPersistentClass DefaultActionClass() const;
    virtual TPersistentClass BaseActionClass() const;
    virtual TPersistentClass BaseActionListClass() const;
    // A new Loom action whose image index names a picture of ActionList's
    // images (the list it took its values from) gets a copy of that picture
    // at the end of the images of the list it is in, and the copy's index.
    // When ActionList has no such picture the index is cleared (-1), so that
    // it names no unrelated picture.  Nothing happens when the action's own
    // list has no images, when both lists share their images, or for an
    // index of -1.
    virtual void CopyImageIfAvailable(TComponent* NewAction, TComponent* ActionList) const;
    // Lets the link follow the action list's images; nothing for Loom lists.
    virtual void RegisterImageLink(TComponent* ActionList, TImageLink* ImageLink) const;
    virtual void UnregisterImageLink(TComponent* ActionList, TImageLink* ImageLink) const;
};

// The host's own object (Loom actions).
HOSTDESIGN_EXPORT const TIDEActions& HostIDEActions();

// Records the framework's actions record with the object that answers for
// it (null: the host's own).
HOSTDESIGN_EXPORT void RegisterActionsInFramework(const QString& Framework, TDesignRecordClassInfo const* Actions,
                                                  const TIDEActions* Object);
// The framework's object; the host's own when the framework registered
// none or no object.
HOSTDESIGN_EXPORT const TIDEActions& FrameworkIDEActions(const QString& Framework);

namespace kx {
[[nodiscard]] HOSTDESIGN_EXPORT RegistrationHandle addActionsInFramework(const QString& Framework,
                                                                         TDesignRecordClassInfo const* Actions,
                                                                         const TIDEActions* Object);
} // namespace kx
