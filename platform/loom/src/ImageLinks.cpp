// Image lists that tell their links of changes.
#include "loom/ImageLinks.h"

#include <utility>

TBaseImageList::TBaseImageList(TComponent* owner) : TComponent(owner) {}

TBaseImageList::~TBaseImageList()
{
    // All links are detached before the first one is notified, so a handler already finds images_
    // null.
    const QList<TImageLink*> links = std::exchange(links_, {});
    for (TImageLink* link : links) link->images_ = nullptr;
    for (TImageLink* link : links) link->Change();
}

void TBaseImageList::EndUpdate()
{
    if (updates_ == 0) return;
    if (--updates_ == 0 && pending_) {
        pending_ = false;
        Change();
    }
}

void TBaseImageList::Change()
{
    // While updates_ is above zero a change is only noted; EndUpdate() later sends one
    // notification for however many came in.
    if (updates_ > 0) {
        pending_ = true;
        return;
    }
    ++changes_;
    // A handler may attach or drop links, so the loop walks a copy and touches a link only if it
    // is still registered.
    const QList<TImageLink*> links = links_;
    for (TImageLink* link : links)
        if (links_.contains(link) && !link->IgnoreImages) link->Change();
}

void TBaseImageList::UpdateImmediately()
{
    if (!pending_) return;
    pending_ = false;
    // Change() would only set pending_ again inside an update, so the count is zero for the call
    // and restored afterwards.
    const int updates = std::exchange(updates_, 0);
    Change();
    updates_ = updates;
}

TImageLink::~TImageLink()
{
    if (images_) images_->links_.removeAll(this);
}

void TImageLink::SetImages(TBaseImageList* images)
{
    if (images == images_) return;
    if (images_) images_->links_.removeAll(this);
    images_ = images;
    if (images_) images_->links_.append(this);
    Change();
}

void TImageLink::SetImageIndex(int index)
{
    if (index == imageIndex_) return;
    imageIndex_ = index;
    if (!IgnoreIndex) Change();
}

void TImageLink::Change()
{
    if (OnChange) OnChange();
}
