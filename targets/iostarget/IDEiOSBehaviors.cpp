// The iOS designer behaviours: answers the ZUV behaviour services for forms
// designed for iOS.
#include "IDEiOSBehaviors.h"
#include "IDEBehaviorFamily.h"

namespace IDEiOSBehaviors {

using namespace kx::behaviors;

// Registers a listener that offers designer defaults to forms targeting iOS. The listener inherits
// all its behaviour; initialization hands the iOS traits to gBehaviors, which creates and
// registers the objects, and finalization withdraws them.
class TiOSBehaviorListener : public TBehaviorListenerBase {
public:
    using TBehaviorListenerBase::TBehaviorListenerBase;
};

namespace {
TBehaviorRegistration gBehaviors;
} // namespace

void initialization()
{
    // Kinds 5 and 6 have no entry: SupportsDefaultSize(5) is false and GetDefaultSize(5) falls
    // back to 80 by 22.
    gBehaviors.Start<TiOSBehaviorListener>({ospiOS,
                                            {{0, QSize(73, 44)},
                                             {1, QSize(82, 21)},
                                             {2, QSize(97, 30)},
                                             {3, QSize(7, 7)},
                                             {4, QSize(44, 44)},
                                             {7, QSize(320, 280)}},
                                            /*font*/ false,
                                            /*osVersion*/ true,
                                            /*alwaysDesktop*/ false});
}

void finalization() { gBehaviors.Stop(); }

} // namespace IDEiOSBehaviors
