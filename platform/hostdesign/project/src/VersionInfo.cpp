// The version information of a project (hostdesign/VersionInfo.h).
#include "hostdesign/VersionInfo.h"

// Holds a project's version numbers together with an ordered list of text keys. A new object gets
// the default keys with empty values, then both version texts from its numbers. Those texts are
// copies: changing a number later does not change them until SetValue is called again.
TVersionInfo::TVersionInfo()
{
    for (const QString& key : DefaultKeys()) Keys.append({key, QString()});
    SetValue(QStringLiteral("FileVersion"), VersionText());
    SetValue(QStringLiteral("ProductVersion"), VersionText());
}

QStringList TVersionInfo::DefaultKeys()
{
    return {QStringLiteral("CompanyName"),      QStringLiteral("FileDescription"), QStringLiteral("FileVersion"),
            QStringLiteral("InternalName"),     QStringLiteral("LegalCopyright"),  QStringLiteral("LegalTrademarks"),
            QStringLiteral("OriginalFilename"), QStringLiteral("ProductName"),     QStringLiteral("ProductVersion"),
            QStringLiteral("Comments")};
}

QString TVersionInfo::Value(const QString& Key) const
{
    for (const TKeyValue& kv : Keys)
        if (kv.first.compare(Key, Qt::CaseInsensitive) == 0) return kv.second;
    // A missing key and a key with an empty value look the same to the caller.
    return QString();
}

void TVersionInfo::SetValue(const QString& Key, const QString& Value)
{
    for (TKeyValue& kv : Keys)
        if (kv.first.compare(Key, Qt::CaseInsensitive) == 0) {
            // Keeps the key's place and its stored spelling.
            kv.second = Value;
            return;
        }
    Keys.append({Key, Value});
}

QString TVersionInfo::VersionText() const
{
    return QStringLiteral("%1.%2.%3.%4").arg(MajorVersion).arg(MinorVersion).arg(Release).arg(Build);
}

bool TVersionInfo::operator==(const TVersionInfo& Other) const
{
    // Keys compare in order and by exact case, unlike the lookups.
    return IncludeVersionInfo == Other.IncludeVersionInfo && AutoIncBuild == Other.AutoIncBuild
           && MajorVersion == Other.MajorVersion && MinorVersion == Other.MinorVersion && Release == Other.Release
           && Build == Other.Build && Locale == Other.Locale && Keys == Other.Keys;
}
