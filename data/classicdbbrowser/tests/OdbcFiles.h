// The ODBC driver manager's files for a test.  unixODBC takes the folder of
// its system files (ODBCSYSINI) once a process, and keeps what it read of a
// data source or driver by its name for the process: every case of the
// program uses the same files, written afresh, and a case that connects to
// a data source gives it a name no other case of the process used.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <utility>

namespace classictest {

inline QString OdbcFolder()
{
    static QTemporaryDir folder;
    return folder.path();
}

// Sets the drivers the driver manager knows and the user's data sources
// (odbcinst.ini and odbc.ini lines, or none); the system has none.
inline void UseOdbcFiles(const QByteArray& drivers, const QByteArray& sources)
{
    const QString folder = OdbcFolder();
    for (const auto& [name, text] :
         {std::pair{"odbcinst.ini", drivers}, std::pair{"odbc.ini", QByteArray()}, std::pair{"user.ini", sources}}) {
        QFile f(folder + u'/' + QLatin1String(name));
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(text);
    }
    qputenv("ODBCSYSINI", QFile::encodeName(folder));
    qputenv("ODBCINI", QFile::encodeName(folder + QStringLiteral("/user.ini")));
}

// A data-source name no case of this process used before.
inline QString FreshDataSourceName(const QString& stem)
{
    static int made = 0;
    return stem + QString::number(++made);
}

} // namespace classictest
