// Symbol visibility of the host's experts wizard UI (see rtl/Export.h).
#pragma once

#include "rtl/Export.h"

#if defined(hostwizardui_EXPORTS)
#define HOSTWIZARDUI_EXPORT KX_DECL_EXPORT // platform/hostwizardui: experts wizard UI modules
#else
#define HOSTWIZARDUI_EXPORT KX_DECL_IMPORT
#endif
