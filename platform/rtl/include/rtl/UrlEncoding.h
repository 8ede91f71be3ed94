// URL form encoding (application/x-www-form-urlencoded) of bytes: ASCII
// letters, digits and "*-._" stay, a blank becomes "+", every other byte
// "%XX" (capital hex digits).  Decoding turns "+" into a blank and "%XX"
// into its byte; a "%" not followed by two hex digits stays as it is.
#pragma once

#include "rtl/Export.h"

#include <QByteArray>
#include <QByteArrayView>

namespace kx {

RTL_EXPORT QByteArray urlFormEncode(const QByteArray& bytes);
// The same appended to out (no text of its own).
RTL_EXPORT void appendUrlFormEncoded(QByteArray& out, QByteArrayView bytes);
RTL_EXPORT QByteArray urlFormDecode(const QByteArray& text);

} // namespace kx
