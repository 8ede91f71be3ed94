// MD5 digests.
#pragma once

#include "rtl/Export.h"

#include <QByteArray>
#include <QString>

namespace kx {
// The 16-byte digest.
RTL_EXPORT QByteArray md5(const QByteArray& data);
// The digest as 32 lower-case hexadecimal digits.
RTL_EXPORT QString md5Hex(const QByteArray& data);
} // namespace kx
