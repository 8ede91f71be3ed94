// The designer's small helpers about pages, files and edit buffers.
#pragma once

#include "webpagedesigner/Export.h"

#include "hostdesign/EditorAPI.h"

#include <QByteArray>
#include <QString>

class TMLSymbolManager;

// Whether a file extension (with its dot) is one of the server-page markup
// extensions: ".aspx", ".master", ".ascx", ".ashx", ".asmx", ".asax",
// compared as file names are (without case).
WEBPAGEDESIGNER_EXPORT bool IsASPMarkupFileExt(const QString& Ext);

// The designer's own symbol manager, apart from the shared one that
// completion and the load road use: the write-back and the page operations
// parse with it.  Made on first call, kept until the package unloads.
WEBPAGEDESIGNER_EXPORT TMLSymbolManager* LocalMLSymbolManager();

// The buffer's UTF-8 text from byte Position to its end, read in pieces of
// 2048 bytes until a read gives none; empty for a null reader.
WEBPAGEDESIGNER_EXPORT QByteArray ReadFromEditReader(const IPtr<IOTAEditReader>& EditBuffer, qsizetype Position = 0);

namespace HTMLUtil {
void finalization();
} // namespace HTMLUtil
