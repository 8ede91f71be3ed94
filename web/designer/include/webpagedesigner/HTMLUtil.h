// The designer's small helpers about pages and files.
#pragma once

#include "webpagedesigner/Export.h"

#include <QString>

// Whether a file extension (with its dot) is one of the server-page markup
// extensions: ".aspx", ".master", ".ascx", ".ashx", ".asmx", ".asax",
// compared as file names are (without case).
WEBPAGEDESIGNER_EXPORT bool IsASPMarkupFileExt(const QString& Ext);
