// Component references the reader could not set: a caller that reads
// several streams whose components refer to one another (each stream read
// on its own) hears of them and sets them once all are read.
#pragma once

#include "loom/Classes.h"

#include <functional>

// While a scope lives on its thread, the component reader tells it of
// each component reference naming no component of the root it read.
// Scopes nest; the innermost one hears.
class LOOM_EXPORT TUnresolvedReferenceScope {
public:
    using THandler = std::function<void(TPersistent& holder, const TPropInfo& property, const QString& name)>;
    explicit TUnresolvedReferenceScope(THandler handler);
    ~TUnresolvedReferenceScope();
    TUnresolvedReferenceScope(const TUnresolvedReferenceScope&) = delete;
    TUnresolvedReferenceScope& operator=(const TUnresolvedReferenceScope&) = delete;
    // The innermost scope of the thread; null when none.
    static TUnresolvedReferenceScope* Current();
    void Tell(TPersistent& holder, const TPropInfo& property, const QString& name) const
    {
        handler_(holder, property, name);
    }

private:
    THandler handler_;
    TUnresolvedReferenceScope* outer_;
};
