// The Android designer behaviours: answers the ZUV behaviour services for
// forms designed for Android.
#include "IDEAndroidBehaviors.h"
#include "IDEBehaviorFamily.h"

namespace IDEAndroidBehaviors {

using namespace kx::behaviors;

// Registers the behaviour services for Android forms at start-up and withdraws them at shutdown.
// The listener adds nothing to its base but gives Start a type of its own, and gBehaviors carries
// the registration from initialization to finalization.
class TBehaviorListener : public TBehaviorListenerBase {
public:
    using TBehaviorListenerBase::TBehaviorListenerBase;
};

namespace {
TBehaviorRegistration gBehaviors;
} // namespace

void initialization()
{
    // The sizes are paired with explicit numbers, not positions: 5 and 6 have no entry.
    gBehaviors.Start<TBehaviorListener>({ospAndroid,
                                         {{0, QSize(73, 44)},
                                          {1, QSize(82, 23)},
                                          {2, QSize(97, 32)},
                                          {3, QSize(7, 7)},
                                          {4, QSize(44, 44)},
                                          {7, QSize(346, 300)}},
                                         /*font*/ true,
                                         /*osVersion*/ false,
                                         /*alwaysDesktop*/ false});
}

void finalization() { gBehaviors.Stop(); }

} // namespace IDEAndroidBehaviors
