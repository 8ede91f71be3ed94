#include "rtl/Md5.h"

#include <QCryptographicHash>

namespace kx {

QByteArray md5(const QByteArray& data) { return QCryptographicHash::hash(data, QCryptographicHash::Md5); }

QString md5Hex(const QByteArray& data) { return QString::fromLatin1(md5(data).toHex()); }

} // namespace kx
