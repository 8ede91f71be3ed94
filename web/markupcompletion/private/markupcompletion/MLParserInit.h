// The start-up work of the markup parser unit (its init section).
#pragma once

#include "markupcompletion/Export.h"

namespace MLParser {
// Maps the seven file kinds without a document type of their own to their
// schemas in the file-to-schema mapper (a mapping is never replaced).
MARKUPCOMPLETION_EXPORT void initialization();
} // namespace MLParser
