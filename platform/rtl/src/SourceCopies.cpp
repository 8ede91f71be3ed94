// Programs built from copies of their sources, per program.
#include "rtl/SourceCopies.h"

#include <QDir>
#include <QHash>
#include <QMutex>

namespace kx {

namespace {

// A static inside the function is built on first use, so other static initialisers may already
// call in here.
QMutex& lock()
{
    static QMutex m;
    return m;
}

QHash<QString, QList<QPair<QString, QString>>>& table()
{
    static QHash<QString, QList<QPair<QString, QString>>> t;
    return t;
}

// "/opt/x/../app" and "/opt/app" give the same key; storing and lookup must both use it to meet on
// one entry.
QString key(const QString& Program) { return QDir::cleanPath(QDir::fromNativeSeparators(Program)); }

} // namespace

void setSourceCopies(const QString& Program, const QList<QPair<QString, QString>>& Copies)
{
    QMutexLocker l(&lock());
    if (Copies.isEmpty()) table().remove(key(Program));
    else table().insert(key(Program), Copies);
}

QList<QPair<QString, QString>> sourceCopies(const QString& Program)
{
    // The list is copied out under the lock, so the caller's result stays unaffected by later
    // changes.
    QMutexLocker l(&lock());
    return table().value(key(Program));
}

} // namespace kx
