// The workspace main window's idle processing (the state of "Run updaters"
// and the updater status), clearing the search results, and the help file:
// where it is found and how "&Contents" opens it.
#include "translationkernel/PolyxMainForm.h"

#include "translationkernel/PolyxOTA.h"
#include "translationkernel/PolyxProjectPage.h"
#include "translationkernel/PolyxSearchResults.h"

#include "hostcore/Settings.h"
#include "loom/Shell.h"
#include "rtl/Paths.h"

#include <QAction>
#include <QFileInfo>
#include <QTabWidget>
#include <QTreeWidget>

namespace PolyxMainFormHelpImpl {

const QString& helpFileBareName()
{
    static const QString name = QStringLiteral("qdkhelp.hlp");
    return name;
}

} // namespace PolyxMainFormHelpImpl

using namespace PolyxMainFormHelpImpl;

QString PolyxHelpFileName(const QString& rootDir, const QString& resourceModuleExt)
{
    if (rootDir.isEmpty()) return helpFileBareName();
    const QString folder = IncludeTrailingPathDelimiter(rootDir) + QStringLiteral("Help/Win32/");
    QStringList candidates;
    if (!resourceModuleExt.isEmpty()) candidates << folder + resourceModuleExt + QLatin1Char('/') + helpFileBareName();
    candidates << folder + helpFileBareName();
    for (const QString& c : candidates)
        if (QFileInfo(c).isFile()) return c;
    return helpFileBareName();
}

QString PolyxHostRootDir()
{
    try {
        TRegistry reg;
        if (!reg.OpenKeyReadOnly(QLatin1Char('\\') + rkBaseRegKey)) return {};
        return reg.ValueExists(QStringLiteral("RootDir")) ? reg.ReadString(QStringLiteral("RootDir")) : QString();
    } catch (const Exception&) {
        return {};
    }
}

void TPolyxfrmMain::HelpContentsExecute()
{
    // The bare name is what remains when no help folder has the file; this
    // system has no help search path, so it is reported like a missing file.
    const QFileInfo info(FHelpFile);
    if (FHelpFile.isEmpty() || !info.isAbsolute() || !info.isFile()) {
        ShowQDKError(QStringLiteral("The help file was not found: \"%1\"")
                         .arg(FHelpFile.isEmpty() ? helpFileBareName() : FHelpFile));
        return;
    }
    if (!ShellOpen(FHelpFile)) ShowQDKError(QStringLiteral("The help file could not be opened: \"%1\"").arg(FHelpFile));
}

void TPolyxfrmMain::ClearSearchResults()
{
    if (frmPolyxSearchResults) frmPolyxSearchResults->RequestToClear(true);
}

void TPolyxfrmMain::ApplicationEventsIdle(bool& done)
{
    if (tsEnv->pcProject->currentWidget() == tsEnv->lvFiles->parentWidget()) {
        tsEnv->UpdateActions(); // works out the problem text
        if (!tsEnv->ProblemText.isEmpty()) {
            ProjectRunUpdaters->setToolTip(tsEnv->ProblemText);
            ProjectRunUpdaters->setShortcut(QKeySequence());
        } else {
            ProjectRunUpdaters->setToolTip(FOrigHint);
            ProjectRunUpdaters->setShortcut(FOrigShortcut);
        }
        tsEnv->SetUpdaterStatus(tsEnv->FFilesAddedButNotUpdated ? QStringLiteral("Need to run updaters")
                                                                : QStringLiteral("Don't need to run updaters"));
    }
    for (int i = 0; PolyxFileTypes && i < PolyxFileTypes->Count(); ++i)
        if (const IPtr<IPolyxFileType> type = PolyxFileTypes->GetPolyxFileType(i)) type->Idle(this, done);
}
