/*
 * Points Firebird's lock and temporary directories at one directory per user, leaving variables
 * already set alone.
 */
#include "vevizeriv/Firebird.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <unistd.h>

QString PrepareFirebirdEnvironment()
{
    // A variable set to an empty string counts as not set.
    const bool hasLock = !qEnvironmentVariableIsEmpty("FIREBIRD_LOCK");
    const bool hasTmp = !qEnvironmentVariableIsEmpty("FIREBIRD_TMP");
    if (!hasLock || !hasTmp) {
        QString base = qEnvironmentVariable("XDG_RUNTIME_DIR");
        if (base.isEmpty() || !QDir(base).exists()) base = QDir::tempPath();
        const QString dir = base + QStringLiteral("/kpx-firebird-%1").arg(::getuid());
        QDir().mkpath(dir);
        // Only the owner gets access, because the fallback base directory may be shared between
        // users.
        QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        if (!hasLock) qputenv("FIREBIRD_LOCK", QFile::encodeName(dir));
        if (!hasTmp) qputenv("FIREBIRD_TMP", QFile::encodeName(dir));
    }
    return qEnvironmentVariable("FIREBIRD_LOCK");
}
