// Updaters for forms held in a resource of the project (see ResFormMgr.h).
#include "ornithworkbenchextras/ResFormMgr.h"

#include "ornithhostcore/PascalBrowserHost.h"

#include "hostdesign/ProjectModel.h"
#include "rtl/Exceptions.h"

#include <QFileInfo>

namespace ResFormMgr {

const QString sModificationNotAllowed = QStringLiteral("Modification not allowed in a form resource");

namespace {
kx::RegistrationHandle gRfmUpdaters;
Updaters::PMethodSymbol gRfmStub;
} // namespace

Updaters::PMethodSymbol StubMethod() { return gRfmStub; }

bool TResourceFormUpdaters::CanHandleFile(const QString& FileName)
{
    const QString ext = QFileInfo(FileName).suffix();
    if (ext.isEmpty() && !FileName.endsWith(u'.')) return false;
    for (const Updaters::TComponentDesigner& d : Updaters::Designers())
        for (const QString& e : d.FileExtensions)
            if (!e.isEmpty() && ext.compare(e, Qt::CaseInsensitive) == 0) return true;
    return false;
}

IPtr<Updaters::IModuleUpdater> TResourceFormUpdaters::CreateModuleUpdater(const IPtr<Updaters::IModule>& Module)
{
    return IPtr<Updaters::IModuleUpdater>(new TResourceFormUpdater(Module, QString()));
}

IPtr<Updaters::IFormUpdater> TResourceFormUpdaters::CreateFormUpdater(const IPtr<Updaters::IModule>& Module,
                                                                      const QString& FormName)
{
    return IPtr<Updaters::IFormUpdater>(new TResourceFormUpdater(Module, FormName));
}

TResourceFormUpdater::TResourceFormUpdater(const IPtr<Updaters::IModule>& Module, const QString& FormName)
    : FModule(Module), FFormName(FormName)
{
    if (!FormName.isEmpty()) FFormModule = Supports<Updaters::IFormModule>(Module);
}

bool TResourceFormUpdater::Entry(Updaters::TProjectFileEntryInfo& Info)
{
    if (!FModule) return false;
    IPtr<IOTAProject> project;
    if (const auto designer = Supports<Updaters::IModuleProjectDesigner>(FModule)) project = designer->GetProject();
    if (!project) project = ActiveProject();
    return project && Updaters::FindProjectFileEntry(project, FModule->GetFileName(), Info);
}

bool TResourceFormUpdater::IsResForm()
{
    Updaters::TProjectFileEntryInfo info;
    return Entry(info) && info.Kind == ResourceFormEntryKind;
}

void TResourceFormUpdater::Refuse()
{
    if (IsResForm()) throw Exception(sModificationNotAllowed);
}

void TResourceFormUpdater::ImportUnit(const QString&) { throw Exception(sModificationNotAllowed); }

void TResourceFormUpdater::ValidateFormEdit() { throw Exception(sModificationNotAllowed); }

QString TResourceFormUpdater::GetModuleName()
{
    return FModule ? ExtractModuleName(FModule->GetFileName()) : QString();
}

QString TResourceFormUpdater::HasForm() { return IsResForm() ? QFileInfo(FModule->GetFileName()).suffix() : QString(); }

QString TResourceFormUpdater::GetAncestorClassName()
{
    Updaters::TProjectFileEntryInfo info;
    if (!Entry(info) || info.Kind != ResourceFormEntryKind) return {};
    return QStringLiteral("T") + (info.FormName.isEmpty() ? info.ClassName : info.FormName);
}

QString TResourceFormUpdater::GetAncestorForm() { return FFormModule ? FFormModule->GetAncestorForm() : QString(); }

Updaters::PMethodSymbol TResourceFormUpdater::FindMethod(const QString&) { return gRfmStub; }

void IDERegister()
{
    gRfmUpdaters = Updaters::addCreateUpdaters(IPtr<Updaters::ICreateUpdaters>(new TResourceFormUpdaters),
                                               QStringLiteral("TResourceFormUpdaters"));
    gRfmStub = std::make_shared<Updaters::TMethodSymbol>();
    gRfmStub->Name = QStringLiteral("StubMethod");
    gRfmStub->Visibility = 5;
    gRfmStub->NotEmpty = true;
}

void finalization() { gRfmUpdaters.reset(); }

} // namespace ResFormMgr
