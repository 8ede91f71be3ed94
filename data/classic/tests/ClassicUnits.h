// The units the explorer's model needs for a test: started fresh when made,
// ended when it goes (after the fixture's TearDown when it is a member).
#pragma once

#include "classicdbbrowser/ExploreProperties.h"
#include "classicdbbrowser/RudCtrl.h"

namespace classictest {

struct ClassicUnits {
    ClassicUnits()
    {
        DbExplIF::finalization();
        DbExplIF::initialization();
        RudCtrl::initialization();
    }
    ~ClassicUnits()
    {
        RudCtrl::finalization();
        DbExplIF::finalization();
    }
    ClassicUnits(const ClassicUnits&) = delete;
    ClassicUnits& operator=(const ClassicUnits&) = delete;
};

} // namespace classictest
