// MD5 digests (RFC 1321) for name-derived interface GUIDs.
#pragma once

#include "rtl/Interfaces.h"
#include "webserviceeditors/Export.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>

using TMD5Digest = std::array<std::uint8_t, 16>;

struct IMD5 : IInterface {
    KX_INTERFACE(IMD5, IInterface, "{887C9EF0-15B9-41B4-A403-0431793B6E41}");
    virtual void Init() = 0;
    virtual void Update(const void* buffer, std::size_t length) = 0;
    // The text's UTF-8 bytes; an empty text adds nothing.
    virtual void Update(const QString& text) = 0;
    virtual void Final(TMD5Digest& digest) = 0;
    // 32 upper-case hexadecimal digits.
    virtual QString AsString() = 0;
    // "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", bytes in digest order.
    virtual QString AsGUID() = 0;
};

// One digest: Update any number of times, then one of Final, AsString or
// AsGUID (which do not reset: re-initialise before reading again).
class WEBSERVICEEDITORS_EXPORT TMD5 : public TInterfacedObject, public IMD5 {
public:
    TMD5() { TMD5::Init(); }
    KX_INTERFACES(IMD5)
    void Init() override;
    void Update(const void* buffer, std::size_t length) override;
    void Update(const QString& text) override;
    void Final(TMD5Digest& digest) override;
    QString AsString() override;
    QString AsGUID() override;

private:
    // The bytes hashed so far; the digest itself is rtl/Md5.h's.
    QByteArray FData;
    // Bytes added after a read: the read does not reset, so they continue
    // the finished message (its padding included), as the running state does.
    bool FFinished = false;
};

WEBSERVICEEDITORS_EXPORT IPtr<IMD5> GetMD5();

// The interface GUID of a port type: the digest of "Name(%s), Namespace(%s),
// BindingName(%s), Service(%s), Port(%s)" copied unchanged into the GUID
// record (its first three fields little-endian).
WEBSERVICEEDITORS_EXPORT TGUID PortTypeGUID(const QString& name, const QString& ns, const QString& binding,
                                            const QString& service, const QString& port);
// The 16 digest bytes as a GUID record, copied unchanged.
WEBSERVICEEDITORS_EXPORT TGUID DigestToGUID(const TMD5Digest& digest);
