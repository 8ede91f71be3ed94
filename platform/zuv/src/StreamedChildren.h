// Children that a stream reader puts into their parent: the parent is laid
// out once it has been read (Loaded), not once for every child put in.
#pragma once

namespace Zuv::detail {

// True while an object read from a stream is being put into its parent on
// this thread.
bool PlacingStreamedChild();

class TStreamedChildScope {
public:
    TStreamedChildScope();
    ~TStreamedChildScope();
    TStreamedChildScope(const TStreamedChildScope&) = delete;
    TStreamedChildScope& operator=(const TStreamedChildScope&) = delete;

private:
    bool outer_;
};

} // namespace Zuv::detail
