// The remove-language command.
#include "translationstudio/PolyxRemoveLang.h"

#include "translationstudio/PolyxOpts.h"
#include "translationstudio/PolyxProject.h"

#include "translationkernel/PolyxCommon.h"
#include "translationkernel/PolyxWaitCursor.h"

#include "hostdesign/ProjectModel.h"
#include "rtl/Paths.h"

#include <algorithm>

// Removes the languages ticked in the wizard from the options of the enabled projects and takes
// the matching resource projects out of the project manager. Execute runs the wizard pages with
// DoAction as the callback, and DoAction derives the file name of each project to remove through
// ResDLLProjectName.
void TPolyxRemoveLangExpert::Execute()
{
    ResDLLWizardExec({pgRemoveLangs, pgFinish}, QStringLiteral("Remove Languages"), rdmRemoveLang,
                     [](TfrmLocalizedProjectWizard* Sender) { DoAction(Sender); });
}

QString TPolyxRemoveLangExpert::ResDLLProjectName(const QString& ProjectFile, const QString& LangPath)
{
    const QString dir = ExpandFileName(LangPath);
    // With a module name of App and a language path of /work/de/ this gives
    // /work/de/App_de.kpxproj. The trailing delimiter is stripped for the last part, because
    // ExtractFileName would otherwise find an empty name after it.
    return IncludeTrailingPathDelimiter(dir) + ExtractModuleName(ProjectFile) + QLatin1Char('_')
           + ExtractFileName(ExcludeTrailingPathDelimiter(dir)) + QStringLiteral(".kpxproj");
}

void TPolyxRemoveLangExpert::DoAction(TfrmLocalizedProjectWizard* Sender)
{
    if (!Sender) return;
    {
        TWaitCursor wait;
        for (const auto& proj : Sender->FProjList) {
            if (!proj->FEnabled) continue;
            if (std::none_of(proj->FLangList.begin(), proj->FLangList.end(),
                             [](const auto& l) { return l->FSelected; }))
                continue;
            TPolyxOptions* options = PolyxOptionsList ? PolyxOptionsList->GetPolyxOptions(proj->FName) : nullptr;
            if (!options) continue;
            for (const auto& lang : proj->FLangList) {
                if (!lang->FSelected) continue;
                // The resource project leaves the project manager only if DeleteLang succeeds; a
                // failure is shown and the loop goes on.
                if (options->DeleteLang(*lang)) RemoveProjFromPM(ResDLLProjectName(proj->FName, lang->FPath));
                else ShowError(QStringLiteral("Unable to removed \"%1\" from \"%2\"").arg(lang->FName, proj->FName));
            }
        }
    }
    if (GlobalRefreshTM) GlobalRefreshTM();
    RefreshProjContainer();
}
