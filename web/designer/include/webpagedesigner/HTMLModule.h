// The designer's way to a file's code editor.
#pragma once

#include "webpagedesigner/Export.h"

#include "hostdesign/EditorAPI.h"

#include <QString>

// The code editor of the open module of a file (the module's first editor);
// null when the host's module services, the module or its editor are
// missing.
WEBPAGEDESIGNER_EXPORT IPtr<IOTASourceEditor> GetMarkupOTAEditor(const QString& FileName);
