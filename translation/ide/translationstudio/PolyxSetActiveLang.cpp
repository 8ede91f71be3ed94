// The set-active-language command.
#include "translationstudio/PolyxSetActiveLang.h"

#include "translationstudio/PolyxOpts.h"
#include "translationstudio/PolyxProject.h"

#include "translationkernel/PolyxCommon.h"

#include <algorithm>

namespace {
// Makes the language picked in the wizard the active one for the IDE's active project. Description
// and DoAction both reach that project's options through activeProjectOptions and must cope with
// null, which it returns when there is no options list or no active project. Execute shows the
// wizard with DoAction as its callback.
TPolyxOptions* activeProjectOptions()
{
    const QString name = ActiveProjectName();
    return PolyxOptionsList && !name.isEmpty() ? PolyxOptionsList->GetPolyxOptions(name) : nullptr;
}
} // namespace

QString TPolyxSetActiveLangExpert::Description()
{
    const TPolyxOptions* options = activeProjectOptions();
    return QStringLiteral("Set Active Language - (%1)")
        .arg(options ? options->GetActiveLangName() : QStringLiteral("<none>"));
}

void TPolyxSetActiveLangExpert::Execute()
{
    ResDLLWizardExec({pgSetActiveLang}, Description(), rdmSetActiveLang,
                     [](TfrmLocalizedProjectWizard* Sender) { DoAction(Sender); });
}

void TPolyxSetActiveLangExpert::DoAction(TfrmLocalizedProjectWizard* Sender)
{
    if (!Sender) return;
    const QString active = ActiveProjectName();
    const int index = Sender->ProjListLoc(active);
    const TProj* proj = Sender->GetProj(index);
    if (!proj) return;
    // The first selected language wins if several are marked; with none marked nothing changes.
    const auto selected =
        std::find_if(proj->FLangList.begin(), proj->FLangList.end(), [](const auto& l) { return l->FSelected; });
    if (selected == proj->FLangList.end()) return;
    TPolyxOptions* options = activeProjectOptions();
    if (!options) return;
    options->SetActiveLang((*selected)->FExt);
    // Comes after SetActiveLang, so the menus are updated with the new language in place.
    if (const auto expert = PolyxUpdateResDLLExpert()) expert->UpdateMenus();
}
