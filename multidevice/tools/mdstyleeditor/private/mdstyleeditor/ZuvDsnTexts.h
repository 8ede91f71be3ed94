// The texts the style designer shows.
#pragma once

#include <QString>

inline QString SSampleText() { return QStringLiteral("Sample Text"); }
inline QString SResource() { return QStringLiteral("(Resource)"); }
