// MD5 digests and name-derived interface GUIDs.
#include "webserviceeditors/MessageDigest_5.h"

#include "rtl/Md5.h"

#include <cstring>

// Collects input bytes in FData and hashes the whole buffer at each Final, so two reads in a row
// give the same digest. Final only sets FFinished; the next Update first writes the padding into
// the buffer, then its own bytes. PortTypeGUID sends one formatted text down this path, so equal
// names give equal GUIDs.
void TMD5::Init()
{
    FData.clear();
    FFinished = false;
}

void TMD5::Update(const void* buffer, std::size_t length)
{
    if (FFinished) {
        // Continue after the padding and bit count the read appended.
        const qint64 bits = qint64(FData.size()) * 8;
        // Three bytes held: 0x80 makes 4, zeros fill up to 56, and the bit count 24, low byte
        // first, ends the block at 64.
        FData.append(char(0x80));
        while (FData.size() % 64 != 56) FData.append(char(0));
        for (int i = 0; i < 8; ++i) FData.append(char((bits >> (8 * i)) & 0xFF));
        FFinished = false;
    }
    if (length) FData.append(static_cast<const char*>(buffer), qsizetype(length));
}

void TMD5::Update(const QString& text)
{
    if (text.isEmpty()) return;
    const QByteArray utf8 = text.toUtf8();
    Update(utf8.constData(), std::size_t(utf8.size()));
}

void TMD5::Final(TMD5Digest& digest)
{
    const QByteArray d = kx::md5(FData);
    std::memcpy(digest.data(), d.constData(), 16);
    FFinished = true;
}

QString TMD5::AsString()
{
    TMD5Digest d;
    Final(d);
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(d.data()), 16).toHex().toUpper());
}

QString TMD5::AsGUID()
{
    const QString hex = AsString();
    return QStringLiteral("{%1-%2-%3-%4-%5}")
        .arg(hex.mid(0, 8), hex.mid(8, 4), hex.mid(12, 4), hex.mid(16, 4), hex.mid(20, 12));
}

IPtr<IMD5> GetMD5() { return IPtr<IMD5>(new TMD5); }

TGUID DigestToGUID(const TMD5Digest& d)
{
    TGUID g;
    // The first three fields are read low byte first: digest bytes 01 02 03 04 give 0x04030201,
    // while AsGUID prints them as 01020304.
    g.D1 = std::uint32_t(d[0]) | std::uint32_t(d[1]) << 8 | std::uint32_t(d[2]) << 16 | std::uint32_t(d[3]) << 24;
    g.D2 = std::uint16_t(d[4] | d[5] << 8);
    g.D3 = std::uint16_t(d[6] | d[7] << 8);
    for (int i = 0; i < 8; ++i) g.D4[i] = d[8 + i];
    return g;
}

TGUID PortTypeGUID(const QString& name, const QString& ns, const QString& binding, const QString& service,
                   const QString& port)
{
    IPtr<IMD5> md5 = GetMD5();
    md5->Update(QStringLiteral("Name(%1), Namespace(%2), BindingName(%3), Service(%4), Port(%5)")
                    .arg(name, ns, binding, service, port));
    TMD5Digest d;
    md5->Final(d);
    return DigestToGUID(d);
}
