// Symbol visibility of toolkitregistry: what other packages, the host and
// the package's own tests call across the library boundary is marked with
// TOOLKITREGISTRY_EXPORT.
#pragma once

#include "rtl/Export.h"

#define TOOLKITREGISTRY_EXPORT __attribute__((visibility("default")))
