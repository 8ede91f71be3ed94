// The logging category of the testwizards package.
#include "TestWizardsLog.h"

Q_LOGGING_CATEGORY(lcTestWizards, "kx.testwizards")
