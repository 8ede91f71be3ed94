// Bitmap links: for each display scale, the part of a style's source
// picture a style object draws (the source rectangle) and the border of it
// that is not stretched (the cap insets).
#pragma once

#include "zuv/Controls.h"

#include "loom/Classes.h"

#include <cmath>

namespace Zuv {

class ZUV_EXPORT TBitmapLink : public ::TCollectionItem {
public:
    explicit TBitmapLink(::TCollection* collection) : ::TCollectionItem(collection) {}
    double Scale = 1.0;
    // Left, top, right and bottom edges in the picture's pixels.
    TBounds SourceRect;
    // The distances from the source rectangle's edges that are not stretched.
    TBounds CapInsets;
};

class ZUV_EXPORT TBitmapLinks : public ::TCollection {
public:
    TBitmapLinks() : ::TCollection([](::TCollection* c) { return std::make_unique<TBitmapLink>(c); }) {}
    TBitmapLink* Links(int index) const { return static_cast<TBitmapLink*>(Items(index)); }
    TBitmapLink* Add() { return static_cast<TBitmapLink*>(::TCollection::Add()); }
    // The link of exactly that scale; null when none.
    TBitmapLink* LinkByScale(double scale) const
    {
        for (int i = 0; i < Count(); ++i)
            if (Links(i)->Scale == scale) return Links(i);
        return nullptr;
    }
    void Assign(const TBitmapLinks& source)
    {
        Clear();
        for (int i = 0; i < source.Count(); ++i) {
            TBitmapLink* l = Add();
            l->Scale = source.Links(i)->Scale;
            l->SourceRect = source.Links(i)->SourceRect;
            l->CapInsets = source.Links(i)->CapInsets;
        }
    }
};

} // namespace Zuv
