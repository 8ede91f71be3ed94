// The host's template folders for the web-service templates.
#pragma once

#include "webserviceeditors/Export.h"

#include <QString>

// The template folder the host's general services report, with a trailing
// separator; asked once and kept until the package goes.
WEBSERVICEEDITORS_EXPORT QString GetTemplateDir();
// That folder's "cpp" subfolder, with a trailing separator.
WEBSERVICEEDITORS_EXPORT QString GetCppTemplateDir();

namespace soapdesconst {
// Forgets the kept folder.
WEBSERVICEEDITORS_EXPORT void finalization();
} // namespace soapdesconst
