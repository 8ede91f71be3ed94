// Test helper: the Free Pascal sources (Debian's fpc-source) as a corpus:
// KX_FPC_SOURCE when it is set, else the newest version under
// /usr/share/fpcsrc; empty when neither is there.
#pragma once

#include <QDir>
#include <QString>
#include <QStringList>

namespace kxtest {

inline QString fpcSourceRoot()
{
    QString root = qEnvironmentVariable("KX_FPC_SOURCE");
    if (root.isEmpty()) {
        const QStringList versions =
            QDir(QStringLiteral("/usr/share/fpcsrc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
        if (!versions.isEmpty()) root = QStringLiteral("/usr/share/fpcsrc/") + versions.last();
    }
    return !root.isEmpty() && QDir(root).exists() ? root : QString();
}

} // namespace kxtest
