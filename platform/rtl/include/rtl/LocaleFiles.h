// The localized variant of a file: the file with the user interface
// language as an added extension ("x.xml.DE_DE", then "x.xml.DE"), when one
// exists; otherwise the file itself.
#pragma once

#include "rtl/Export.h"

#include <QString>

// `locale` overrides the user interface language ("de_DE"); empty: QLocale's.
RTL_EXPORT QString GetLocaleFile(const QString& fileName, const QString& locale = QString());
// Whether the file or a localized variant of it exists.
RTL_EXPORT bool LocaleFileExists(const QString& fileName, const QString& locale = QString());
