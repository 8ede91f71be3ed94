// The importer's questions to the program it runs in, with the answers of a
// program without a project.
#include "webserviceeditors/ImporterHost.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {

TImporterHost gImporterHost;

} // namespace

TImporterHost SetImporterHost(const TImporterHost* host)
{
    const TImporterHost before = gImporterHost;
    gImporterHost = host ? *host : TImporterHost();
    return before;
}

QString ImporterBinDir()
{
    if (gImporterHost.BinDir) return gImporterHost.BinDir();
    if (QCoreApplication::instance()) return QDir::cleanPath(QCoreApplication::applicationDirPath());
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section(QLatin1Char('/'), 0, -2);
}

bool ImporterFileInProject(const QString& fileName) { return gImporterHost.FileInProject && gImporterHost.FileInProject(fileName); }
