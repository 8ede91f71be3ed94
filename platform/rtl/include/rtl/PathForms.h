// Tests of the path forms that data files and peers carry beside local
// POSIX paths (the conversions are in rtl/Paths.h).
#pragma once

#include <QString>

namespace kx {

// True for a path in Windows form that starts with a drive letter ("C:...").
inline bool isDrivePath(const QString& path)
{
    return path.size() >= 2 && path[1] == QLatin1Char(':') && path[0].isLetter();
}

} // namespace kx
