// The base of image lists that others follow, and the link that follows
// one.  Both class libraries' image lists derive from it, so that the
// host's action editors hold links to either kind.
#pragma once

#include "loom/Component.h"

#include "rtl/Export.h"

#include <QList>

#include <functional>

class TImageLink;

// An image list that tells its links when it changes.  Changes between
// BeginUpdate and EndUpdate are told once, at the end.
class LOOM_EXPORT TBaseImageList : public TComponent {
public:
    explicit TBaseImageList(TComponent* owner = nullptr);
    // Every link lets go of the list and is told.
    ~TBaseImageList() override;

    void BeginUpdate() { ++updates_; }
    void EndUpdate();
    bool Updating() const { return updates_ > 0; }
    // Tells the links (later while an update runs).
    virtual void Change();
    // Tells a pending change now, even inside an update.
    void UpdateImmediately();
    // Changes told so far.
    int ChangeCount() const { return changes_; }
    QList<TImageLink*> Links() const { return links_; }

private:
    friend class TImageLink;
    QList<TImageLink*> links_;
    int updates_ = 0;
    bool pending_ = false;
    int changes_ = 0;
};

// Follows an image list: told when the list changes (unless IgnoreImages)
// and when its own image index does (unless IgnoreIndex); let go when the
// list goes.
class LOOM_EXPORT TImageLink {
public:
    TImageLink() = default;
    virtual ~TImageLink();
    TImageLink(const TImageLink&) = delete;
    TImageLink& operator=(const TImageLink&) = delete;

    TBaseImageList* Images() const { return images_; }
    // Joins that list's links (null: none) and tells the change.
    void SetImages(TBaseImageList* images);
    int ImageIndex() const { return imageIndex_; }
    void SetImageIndex(int index);
    bool IgnoreIndex = false;
    bool IgnoreImages = false;
    std::function<void()> OnChange;
    // Calls OnChange.
    virtual void Change();

private:
    friend class TBaseImageList;
    TBaseImageList* images_ = nullptr;
    int imageIndex_ = -1;
};
