// The IDE host's answers to the importer's questions (ImporterHost.h): the
// host program's folder and the modules of the active project.  Installed
// before the importer's options unit starts, taken away when the package ends.
#include "hostcore/Folders.h"
#include "webserviceeditors/GenWizard.h"
#include "webserviceeditors/ImporterHost.h"

namespace WSDLImpIDE {

void initialization()
{
    TImporterHost host;
    host.BinDir = &fnBinDir;
    host.FileInProject = &FileExistInActiveProject;
    SetImporterHost(&host);
}

void finalization() { SetImporterHost(nullptr); }

} // namespace WSDLImpIDE
