// The importer's questions to the program it runs in, with the answers of a
// program without a project.
#include "webserviceeditors/ImporterHost.h"

#include "rtl/FileUtils.h"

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
    return kx::programFolder();
}

bool ImporterFileInProject(const QString& fileName)
{
    return gImporterHost.FileInProject && gImporterHost.FileInProject(fileName);
}
