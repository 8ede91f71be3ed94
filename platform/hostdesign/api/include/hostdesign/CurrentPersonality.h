// The personality the IDE works in now.  The personality services object
// answers this interface beside IOTAPersonalityServices, and so does the
// IDE services object:
//
//     if (auto current = Supports<IOTACurrentPersonalityServices>(PersonalityServices()))
//         if (current->GetCurrentPersonality() == sOrnithPersonality) ...
//
// The IDE follows the active project: the current personality is the
// personality of the main project group's active project, and empty while
// no project is active.
#pragma once

#include "rtl/Interfaces.h"

#include <QString>

struct IOTACurrentPersonalityServices : IInterface {
    KX_INTERFACE(IOTACurrentPersonalityServices, IInterface, "{239B9F0E-F85F-4A42-B28F-4B97BF008D50}");
    virtual QString GetCurrentPersonality() = 0;
};
