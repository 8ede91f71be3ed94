// The browser control stand-in between the designer's load and write-back
// roads (LegacyBrowser.cpp).
#pragma once

#include <QString>

// The page parsed by the control and written in its legacy dialect; empty
// with Error set when the control cannot load it.
QString legacyBrowserRoundTrip(const QString& Page, QString* Error);
