// Names of new projects (hostdesign/ProjectCreators.h).
#include "hostdesign/ProjectCreators.h"

#include "hostdesign/Gallery.h"
#include "hostdesign/ProjectAPI.h"
#include "rtl/Paths.h"

#include <QDir>
#include <QFileInfo>

namespace kx {

namespace {

// Finds names taken by open projects that may not be on disk yet. The comparison is of the full
// file name and case-sensitive.
bool projectGroupHas(const QString& FileName)
{
    const IPtr<IOTAModuleServices> services = hostModuleServices();
    const IPtr<IOTAProjectGroup> group = services ? services->MainProjectGroup() : IPtr<IOTAProjectGroup>();
    if (!group) return false;
    for (int i = 0; i < group->GetProjectCount(); ++i)
        if (const IPtr<IOTAProject> p = group->GetProject(i))
            if (p->GetFileName() == FileName) return true;
    return false;
}

} // namespace

QString newProjectFileName(const QString& Pattern, const QString& Extension, const QString& CheckExtensions)
{
    const QDir dir(StartupDirectory());
    QStringList exts = CheckExtensions.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    // The extension of the new file is checked even if the caller's list lacks it. Extensions
    // carry their own dot, as they are appended directly.
    if (!exts.contains(Extension, Qt::CaseInsensitive)) exts.prepend(Extension);
    for (int i = 1;; ++i) {
        // With Project%d, Project1 on disk and Project2 open in the group, the third round returns
        // Project3. Pattern needs the %d: without it each round tests the same name.
        const QString base = dir.filePath(QString(Pattern).replace(QStringLiteral("%d"), QString::number(i)));
        bool used = false;
        for (const QString& ext : exts)
            if (QFileInfo::exists(base + ext) || projectGroupHas(base + ext)) {
                used = true;
                break;
            }
        if (!used) return base + Extension;
    }
}

} // namespace kx
