// Any bytes as Firebird's statement information (the first byte the number
// of columns asked for): the names come back one per column or not at all,
// and names read are written in the engine's layout and read again alike.
#include "data/SqlNames.h"

#include <QByteArray>
#include <QStringList>

#include <cstdint>
#include <cstdlib>

namespace {

QByteArray item(char code, const QByteArray& value)
{
    QByteArray out(1, code);
    out += char(value.size() & 0xff);
    out += char((value.size() >> 8) & 0xff);
    return out + value;
}

QByteArray number(int value)
{
    QByteArray out;
    for (int i = 0; i < 4; ++i) out += char((value >> (8 * i)) & 0xff);
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) return 0;
    const int count = data[0] % 16;
    const QByteArray info(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    const QStringList names = SqlFirebirdDescribedNames(info, count);
    if (names.isEmpty()) return 0;
    if (names.size() != count) std::abort();
    QByteArray again(1, char(4));
    again += item(7, number(count));
    for (int i = 0; i < count; ++i) {
        again += item(9, number(i + 1));
        again += item(19, names[i].toUtf8());
        again += char(8);
    }
    again += char(1);
    if (SqlFirebirdDescribedNames(again, count) != names) std::abort();
    return 0;
}
