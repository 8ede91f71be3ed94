// The localized variant of a file.
#include "rtl/LocaleFiles.h"

#include <QFileInfo>
#include <QLocale>

QString GetLocaleFile(const QString& fileName, const QString& locale)
{
    const QString name = locale.isEmpty() ? QLocale().name() : locale;
    if (!name.isEmpty() && name != QLatin1String("C")) {
        const QString full = name.toUpper();
        const QString language = full.section(QLatin1Char('_'), 0, 0);
        for (const QString& ext : {full, language})
            if (QFileInfo::exists(fileName + QLatin1Char('.') + ext)) return fileName + QLatin1Char('.') + ext;
    }
    return fileName;
}

bool LocaleFileExists(const QString& fileName, const QString& locale)
{
    return QFileInfo::exists(GetLocaleFile(fileName, locale));
}
