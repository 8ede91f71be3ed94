// The macOS designer behaviours: answers the ZUV behaviour services for
// forms designed for macOS.
#include "IDEOSXBehaviors.h"
#include "IDEBehaviorFamily.h"

namespace IDEOSXBehaviors {

using namespace kx::behaviors;

class TBehaviorListener : public TBehaviorListenerBase {
public:
    using TBehaviorListenerBase::TBehaviorListenerBase;
};

namespace {
TBehaviorRegistration gBehaviors;
} // namespace

void initialization()
{
    gBehaviors.Start<TBehaviorListener>({ospMacOS,
                                         {{7, QSize(230, 204)}},
                                         /*font*/ false,
                                         /*osVersion*/ false,
                                         /*alwaysDesktop*/ true});
}

void finalization() { gBehaviors.Stop(); }

} // namespace IDEOSXBehaviors
