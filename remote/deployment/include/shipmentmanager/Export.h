// Symbol visibility of shipmentmanager: what other packages, the host and
// the package's own tests call across the library boundary is marked with
// SHIPMENTMANAGER_EXPORT.
#pragma once

#include "rtl/Export.h"

#define SHIPMENTMANAGER_EXPORT __attribute__((visibility("default")))
