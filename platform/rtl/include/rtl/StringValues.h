// String values of the binary object stream as the class library streams a
// string: 8-bit (short up to 255 bytes, long beyond) in the system's ANSI
// code page when that code page holds every character, wide (UTF-16 units)
// only when it does not.  TWriter::WriteString writes them so, and an 8-bit
// value reads back through the same code page.
#pragma once

#include "rtl/Export.h"

#include <QByteArray>
#include <QString>

namespace kx::objstream {

RTL_EXPORT void appendStringValue(QByteArray& out, const QString& s);
// The text of an 8-bit string value's bytes.
RTL_EXPORT QString string8Text(const QByteArray& bytes);

} // namespace kx::objstream
