// The host's version information of a project: whether the module gets a
// version resource, its four version numbers, the automatic build
// increment, the locale and the named version strings ("CompanyName",
// "FileVersion", ...), in order.  The version-information page of the
// project-options dialog (hostdesign/ProjectOptionsDialogs.h) edits it.
#pragma once

#include "rtl/Export.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <cstdint>

class HOSTDESIGN_EXPORT TVersionInfo {
public:
    using TKeyValue = QPair<QString, QString>;

    // Not included, version 1.0.0.0, the locale 1033 (English, United
    // States) and the host's default strings, all empty but the versions.
    TVersionInfo();

    bool IncludeVersionInfo = false;
    bool AutoIncBuild = false;
    int MajorVersion = 1;
    int MinorVersion = 0;
    int Release = 0;
    int Build = 0;
    std::uint32_t Locale = 1033;
    // The version strings in their order; key names are unique (compared
    // without regard to case).
    QList<TKeyValue> Keys;

    // The value of a key; empty when there is no such key.
    QString Value(const QString& Key) const;
    // Sets the value of a key; a key that is missing is appended.
    void SetValue(const QString& Key, const QString& Value);
    // "Major.Minor.Release.Build".
    QString VersionText() const;

    bool operator==(const TVersionInfo& Other) const;
    bool operator!=(const TVersionInfo& Other) const { return !(*this == Other); }

    // The largest version number (a version resource keeps each in 16 bits).
    static constexpr int MaxVersionNumber = 65535;
    // The names of the host's default strings, in order.
    static QStringList DefaultKeys();
};
