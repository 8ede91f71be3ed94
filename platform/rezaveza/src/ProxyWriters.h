// The built-in proxy writers (Pascal and C++, over the REST or the TCP
// face) and the name checks every writer relies on.
#pragma once

#include "rezaveza/ProxyGenerator.h"

#include <QStringList>

#include <memory>

namespace rezaveza {

// The built-in writers' names, in the order they are registered.
QStringList builtInWriterNames();
std::unique_ptr<TDSCustomProxyWriter> makeBuiltInWriter(const QString& name);

// A letter or "_" followed by letters, digits and "_" (ASCII), at most 255.
REZAVEZA_EXPORT bool isProxyIdentifier(const QString& s);
// A word of Pascal or C++ that no parameter may be named (case-insensitive).
REZAVEZA_EXPORT bool isReservedWord(const QString& s);
// Identifiers joined by ".".
REZAVEZA_EXPORT bool isUnitName(const QString& s);

} // namespace rezaveza
