// The driver list: the installed veVizeriv drivers with their libraries.
#pragma once

#include "sqldrivereditors/Export.h"

class QWidget;

namespace DBDrvEd {

// Shows the list modally, placed 130 pixels right of and 50 below the
// owner's top left corner; OK and Cancel change nothing.  Registry files
// that cannot be read are reported in an error box instead.
SQLDRIVEREDITORS_EXPORT void EditDriverSettings(QWidget* owner);

} // namespace DBDrvEd
