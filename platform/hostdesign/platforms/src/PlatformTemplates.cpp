// Copying a platform's template files into the application-data folder.
#include "hostdesign/PlatformTemplates.h"

#include "hostcore/Folders.h"
#include "rtl/LocaleFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace kx {
QStringList copyPlatformTemplates(const QString& subfolder, const QStringList& names)
{
    QStringList copied;
    const QString sourceDir = QDir(fnTemplateDir()).filePath(subfolder);
    const QDir target(fnAppDataDir());
    for (const QString& name : names) {
        const QString source = GetLocaleFile(QDir(sourceDir).filePath(name));
        const QString dest = target.filePath(name);
        if (!QFileInfo(source).isFile() || QFileInfo::exists(dest)) continue;
        // QFile::copy writes a temporary file and renames it into place
        // without replacing a file that appeared meanwhile.
        if (QFile::copy(source, dest)) copied.append(name);
    }
    return copied;
}
} // namespace kx
