// What the translation harnesses share: the package's start-up, one private
// scratch folder for the process, and each input written to a file in it.
#pragma once

#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" const char* Initialize();

namespace tfz {

inline QTemporaryDir* scratch()
{
    static QTemporaryDir dir;
    return &dir;
}

// Starts the package; a harness that cannot start stops at once.
inline void initialize()
{
    if (Initialize()) std::abort();
}

// The input as the file `name` in the scratch folder; answers its path.
inline QString writeInput(const QString& name, const std::uint8_t* data, std::size_t size)
{
    const QString path = scratch()->filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) std::abort();
    f.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    return path;
}

} // namespace tfz
