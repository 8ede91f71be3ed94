// The texts of the producers' design package.
#pragma once

#include <QString>

namespace NetDBConst {
inline const QString sEditHTMLResult = QStringLiteral("Response Editor...");
inline const QString sInternet = QStringLiteral("Internet");
} // namespace NetDBConst
