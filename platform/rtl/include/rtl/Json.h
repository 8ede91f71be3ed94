// JSON parsing with a readable error text; everything else is QJsonDocument.
#pragma once

#include "rtl/Export.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QString>

namespace kx {
// Parses `data`; false on malformed JSON with *error as
// "message at line L, column C".
RTL_EXPORT bool jsonParse(const QByteArray& data, QJsonDocument* doc, QString* error = nullptr);
} // namespace kx
