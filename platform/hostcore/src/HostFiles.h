// File helpers of the host's own stores (private to hostcore).
#pragma once

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QString>

namespace kx::detail {

// Renames a damaged file to "<file>.corrupt-<yyyyMMdd-hhmmss>[-n]"; answers
// the new name, empty when it could not be moved.
inline QString moveAside(const QString& file)
{
    const QString stem =
        file + QStringLiteral(".corrupt-") + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss"));
    QString aside = stem;
    for (int i = 2; QFileInfo::exists(aside) && i < 1000; ++i) aside = stem + QStringLiteral("-%1").arg(i);
    return QFile::rename(file, aside) ? aside : QString();
}

// At the environment list's next use: drops every variable and adds the
// system ones again, from the folders as they are then.
void restartEnvironmentList();

} // namespace kx::detail
