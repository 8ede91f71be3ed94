// The Pascal personality's New items.
#include "ornithworkbench/PasReg.h"

#include "hostdesign/ProjectModelIntf.h"
#include "ornithhostcore/PascalCreators.h"
#include "ornithhostcore/PascalHostHooks.h"

#include <QDir>

namespace PasReg {

namespace {

QString activePersonality(const IPtr<IOTAProject>& project)
{
    // A project that does not support ICustomProject yields an empty string rather than an error.
    auto custom = Supports<ICustomProject>(project);
    return custom ? custom->GetPersonality() : QString();
}

// Visible with no active project, or for a Pascal or C++ project.
bool visibleForCodeProjects(const IPtr<IOTAProject>& project)
{
    if (!project) return true;
    const QString p = activePersonality(project);
    // Upper and lower case are ignored here, whereas TNewComponent::IsVisible() compares exactly.
    return p.compare(sOrnithPersonality, Qt::CaseInsensitive) == 0
           || p.compare(sCorvanePersonality, Qt::CaseInsensitive) == 0;
}

// Puts a newly made creator straight into an interface pointer, so that the callers can return it
// in one expression.
template <class T>
IPtr<IOTAModuleCreator> moduleCreator(T* creator)
{
    return IPtr<IOTAModuleCreator>(creator);
}

} // namespace

bool TNewUnit::IsVisible(const IPtr<IOTAProject>& ActiveProject) { return visibleForCodeProjects(ActiveProject); }

IPtr<IOTAModuleCreator> TNewUnit::GetModuleCreator()
{
    // A file name given beforehand wins; otherwise a unique one is made from "Unit" and ".pas".
    const QString name =
        FileName.isEmpty() ? MakeUniqueModuleName(QStringLiteral("Unit"), QStringLiteral(".pas")) : FileName;
    return moduleCreator(new TPascalUnitCreator(name));
}

bool TNewComponent::IsVisible(const IPtr<IOTAProject>& ActiveProject)
{
    if (!ActiveProject) return true;
    auto custom = Supports<ICustomProject>(ActiveProject);
    // Narrower than the test for units and threads: the personality has to equal
    // sOrnithPersonality exactly, and a project without ICustomProject hides the item.
    return custom && custom->GetPersonality() == sOrnithPersonality;
}

void TNewComponent::Execute() { ExecuteNewComponentWizard(sOrnithPersonality); }

bool TNewThread::IsVisible(const IPtr<IOTAProject>& ActiveProject) { return visibleForCodeProjects(ActiveProject); }

IPtr<IOTAModuleCreator> TNewThread::GetModuleCreator()
{
    QString first, second;
    // When the dialog reports false, an empty pointer goes back and no unit name is generated.
    if (!ExecuteThreadModuleDialog(first, second)) return {};
    // The creator takes the dialog's two results in reverse order, the second before the first.
    return moduleCreator(new TPascalThreadModuleCreator(
        MakeUniqueModuleName(QStringLiteral("Unit"), QStringLiteral(".pas")), second, first));
}

IPtr<IOTAModuleCreator> TNewOrnithDataModule::GetModuleCreator()
{
    return moduleCreator(new TPascalDataModuleCreator(FileName, QStringLiteral("DataModule")));
}

IPtr<IOTAModuleCreator> TNewInheritedOrnithDataModule::GetModuleCreator()
{
    // The file name is left empty, and FormName takes the place where the plain data module passes
    // "DataModule".
    return moduleCreator(new TPascalDataModuleCreator(QString(), FormName));
}

QString FirstFreeTextFileName()
{
    QString dir = StartupDirectory();
    // The separator is added just when it is absent, so "/work" and "/work/" both lead to
    // "/work/File1.txt".
    if (!dir.endsWith(QLatin1Char('/'))) dir += QLatin1Char('/');
    // Counts up from 1 until no module is found under the name: with File1.txt and File2.txt open
    // the result is File3.txt. What is tested is FindDocModule(), not the disk.
    for (int i = 1;; ++i) {
        const QString name = QStringLiteral("%1File%2.txt").arg(dir).arg(i);
        if (!FindDocModule(name)) return name;
    }
}

IPtr<IOTAModuleCreator> TNewTextFile::GetModuleCreator()
{
    return moduleCreator(new TNewTextFileCreator(FileName.isEmpty() ? FirstFreeTextFileName() : FileName));
}

QString TNewPascalApplicationItem::Personality() { return sOrnithPersonality; }

IPtr<IOTAProjectCreator> TNewConsoleApplication::GetProjectCreator()
{
    return IPtr<IOTAProjectCreator>(new TPascalConsoleCreator(ProjectFileName()));
}

IPtr<IOTAProjectCreator> TNewLibrary::GetProjectCreator()
{
    return IPtr<IOTAProjectCreator>(new TPascalLibraryCreator(ProjectFileName()));
}

QString TNewPackage::Personality() { return sOrnithPersonality; }

IPtr<IOTAProjectCreator> TNewPackage::GetProjectCreator()
{
    return IPtr<IOTAProjectCreator>(new TPascalPackageCreator(ProjectFileName()));
}

} // namespace PasReg
