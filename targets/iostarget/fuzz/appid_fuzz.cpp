// Bundle identifiers and provisioning profiles as the agent's lists carry
// them, through the App ID matching, the automatic choice and the derived
// entitlement values.  Input: the bundle identifier on the first line, then
// one profile per line: "AppID|certificate,...|keychain group,...|extra,...".
// Checked: a chosen profile has certificates and serves the bundle, and a
// match always yields an identifier under the App ID's prefix.
#include "iostarget/iOSProvision.h"

#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using iOSPlatform::TiOSBasePlatformHelper;

namespace {

QString PrefixOf(const QString& appId)
{
    const qsizetype dot = appId.indexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : appId.left(dot);
}

QStringList List(const QString& field) { return field.isEmpty() ? QStringList() : field.split(QLatin1Char(',')); }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 1 << 16) return 0;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    QStringList lines = text.split(QLatin1Char('\n'));
    const QString bundle = lines.takeFirst();
    TProvisionProfileInfoArray profiles;
    for (const QString& line : lines) {
        const QStringList f = line.split(QLatin1Char('|'));
        TProvisionProfileInfo p;
        p.AppIdentifier = f.value(0);
        p.Certificates = List(f.value(1));
        p.KeychainAccess = List(f.value(2));
        p.ExtraKeyValues = List(f.value(3));
        p.UUID = QString::number(profiles.size());
        profiles.append(p);
    }
    for (const TProvisionProfileInfo& p : profiles) {
        const QString prefix = PrefixOf(p.AppIdentifier);
        for (bool force : {true, false}) {
            QString autoId;
            if (TiOSBasePlatformHelper::IsValidForBundleID(bundle, p.AppIdentifier, prefix, autoId, force)
                && !autoId.startsWith(prefix + QLatin1Char('.')))
                std::abort();
        }
    }
    // Environment mode reads no settings.
    const int chosen =
        TiOSBasePlatformHelper::GetValidProvision(true, 0, QStringLiteral("iOSDevice64"), bundle, profiles);
    if (chosen >= 0) {
        const TProvisionProfileInfo& p = profiles[chosen];
        QString autoId;
        if (p.Certificates.isEmpty()
            || !TiOSBasePlatformHelper::IsValidForBundleID(bundle, p.AppIdentifier, PrefixOf(p.AppIdentifier), autoId,
                                                           false))
            std::abort();
        QString path, keychain, extra;
        TiOSBasePlatformHelper::SetProvisionData(p, autoId, PrefixOf(p.AppIdentifier), path, keychain, extra);
        if (keychain.count(QLatin1Char(';')) < p.KeychainAccess.size()) std::abort();
    }
    return 0;
}
