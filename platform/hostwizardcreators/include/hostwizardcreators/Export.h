// Symbol visibility of the host's experts creators (see rtl/Export.h).
#pragma once

#include "rtl/Export.h"

#if defined(hostwizardcreators_EXPORTS)
#define HOSTWIZARDCREATORS_EXPORT KX_DECL_EXPORT // platform/hostwizardcreators: experts project wizards and creators
#else
#define HOSTWIZARDCREATORS_EXPORT KX_DECL_IMPORT
#endif
