// Test helper: the strings of the string tables in a compiled 32-bit ".res"
// file (what windres and wrc write), by id, read without the code under test.
#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

namespace kxtest {

inline QMap<int, QString> resStrings(const QByteArray& res)
{
    QMap<int, QString> strings;
    auto u16 = [&](qsizetype at) {
        return static_cast<quint16>(static_cast<quint8>(res[at]) | static_cast<quint8>(res[at + 1]) << 8);
    };
    auto u32 = [&](qsizetype at) { return static_cast<quint32>(u16(at)) | static_cast<quint32>(u16(at + 2)) << 16; };
    qsizetype pos = 0;
    while (pos + 32 <= res.size()) {
        const quint32 dataSize = u32(pos);
        const quint32 headerSize = u32(pos + 4);
        if (headerSize < 24 || static_cast<quint64>(pos) + headerSize + dataSize > static_cast<quint64>(res.size()))
            break;
        const bool typeIsId = u16(pos + 8) == 0xFFFF;
        const int type = typeIsId ? u16(pos + 10) : -1;
        const int block = typeIsId && u16(pos + 12) == 0xFFFF ? u16(pos + 14) : -1;
        if (type == 6 && block > 0) {
            qsizetype at = pos + headerSize;
            for (int k = 0; k < 16; ++k) {
                if (at + 2 > pos + headerSize + dataSize) break;
                const int len = u16(at);
                at += 2;
                if (at + 2 * len > pos + headerSize + dataSize) break;
                QString s;
                for (int c = 0; c < len; ++c) s += QChar(u16(at + 2 * c));
                at += 2 * len;
                if (len) strings.insert((block - 1) * 16 + k, s);
            }
        }
        pos += headerSize + dataSize;
        pos = (pos + 3) & ~qsizetype(3);
    }
    return strings;
}

} // namespace kxtest
