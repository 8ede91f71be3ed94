// The help roots.
#include "mobilestartguide/PageConsts.h"

#include "hostcore/Settings.h"
#include "hostdesign/ToolsAPI.h"

#include <QDir>

namespace PageConsts {

namespace {
// Both roots are empty until initialization() has run.
QString gLocalRoot, gWebRoot;
// The placeholder takes the version, giving "/starthere/10.3/mobdevsetup/". The closing slash lets
// a page path be appended directly.
const QString kWebPath = QStringLiteral("/starthere/%1/mobdevsetup/");
const QString kVersion = QStringLiteral("10.3");
} // namespace

QString LocalRootDir() { return gLocalRoot; }
QString WebRootDir() { return gWebRoot; }

void initialization()
{
    TRegistryIniFile* ini = AppIniFile();
    QString local = ini ? ini->ReadString(QStringLiteral("Identity"), QStringLiteral("DEPLOYMENTWIZARDPATH"), QString())
                        : QString();
    // The root must end in a separator, because the page path is simply joined to it; an empty
    // root stays empty and means there are no local pages.
    if (!local.isEmpty() && !local.endsWith(u'/') && !local.endsWith(u'\\')) local += QDir::separator();
    if (const auto services = Supports<IOTAServices>(KestrixIDEServices()); services && !local.isEmpty())
        local = services->ExpandRootMacro(local);
    gLocalRoot = local;
    // The web site's host is a setting; without one the pages are local.
    const QString host =
        ini ? ini->ReadString(QStringLiteral("Globals"), QStringLiteral("MobileHelpWebHost"), QString()).trimmed()
            : QString();
    // An empty web root tells the window to skip the web and load the local page.
    gWebRoot = host.isEmpty() ? QString() : QStringLiteral("http://") + host + kWebPath.arg(kVersion.toLower());
}

} // namespace PageConsts
