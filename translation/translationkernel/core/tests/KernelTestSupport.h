// Loads the package's units once per test process, as the host does.
#pragma once

#include "kxtest/PackageUnits.h"
