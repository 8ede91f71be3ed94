// What the engine's fuzz harnesses share: writing a file (a failure ends
// the run) and a private engine, its configuration file and unixODBC's
// files (without data sources) in a temporary folder.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstdlib>

namespace vqefuzz {

inline void writeFile(const QString& file, const QByteArray& bytes)
{
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size()) std::abort();
}

// A new temporary folder that the engine and the driver manager use.
inline QTemporaryDir* isolatedEngine()
{
    auto* folder = new QTemporaryDir();
    writeFile(folder->filePath(QStringLiteral("odbcinst.ini")), "");
    writeFile(folder->filePath(QStringLiteral("odbc.ini")), "");
    qputenv("ODBCSYSINI", QFile::encodeName(folder->path()));
    qputenv("ODBCINI", QFile::encodeName(folder->filePath(QStringLiteral("odbc.ini"))));
    qputenv("KPX_VQE_CONFIG", QFile::encodeName(folder->filePath(QStringLiteral("vqe.cfg"))));
    return folder;
}

} // namespace vqefuzz
