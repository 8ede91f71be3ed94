// TOFMUpdater inside the IDE: the program facts of the project named (its
// built program's form resources and the folder of the class library's
// forms) and, for a run without files, the forms of the active project and
// those of the class library that the program holds.
#include "formfiletranslator/PolyxOFMUpdater.h"

#include "formfiletranslator/PolyxFormType.h"

#include "translationkernel/PolyxCommon.h"
#include "translationkernel/PolyxExeImage.h"
#include "translationkernel/PolyxStrs.h"

#include "hostdesign/ProjectAPI.h"
#include "hostdesign/ProjectModelIntf.h"

#include "rtl/Paths.h"
#include "rtl/SysUtils.h"

#include <QDir>
#include <QFileInfo>

namespace {

const QString SNoProgramName = QStringLiteral("Unable to determine program name: %1");
const QString SProgramNotFound = QStringLiteral("File not found: %1");
const QString SNoFormResources = QStringLiteral("Unable to analyze form resources.");

// The class library's forms that a program may hold: the form's class name
// without its "T", the base name of its form file and its ancestor.
struct LoomFormRow {
    const char* formName;
    const char* fileBase;
    const char* ancestor;
};

const LoomFormRow kLoomForms[] = {
    {"LoginDialog", "DBLOGDLG", "TForm"},
    {"PasswordDialog", "DBPWDLG", "TForm"},
};

constexpr int kRcData = 10;

IPtr<IOTAProject> projectOfFile(const QString& projectName)
{
    const IPtr<IOTAModuleServices> services = kx::hostModuleServices();
    const IPtr<IOTAProjectGroup> group = services ? services->MainProjectGroup() : nullptr;
    for (int i = 0; group && !projectName.isEmpty() && i < group->GetProjectCount(); ++i) {
        const IPtr<IOTAProject> project = group->GetProject(i);
        if (project && project->GetFileName() == projectName) return project;
    }
    return nullptr;
}

// The names of the form resources of a Windows program: the named RCDATA
// resources that hold a binary form.
QStringList programFormResources(const QString& program)
{
    QStringList names;
    TExeImage image(nullptr, program);
    TResourceList* types = image.Resources();
    for (int i = 0; i < types->Count(); ++i) {
        TResourceItem* type = types->GetResourceItem(i);
        if (type->Id() != kRcData || !type->IsList()) continue;
        TResourceList* entries = type->List();
        for (int k = 0; k < entries->Count(); ++k) {
            TResourceItem* entry = entries->GetResourceItem(k);
            if (entry->Id() >= 0) continue;
            if (entry->DirectoryData().startsWith("TPF0")) names << entry->GetName();
        }
    }
    return names;
}

} // namespace

void TOFMUpdater::readProgramFacts(const QString& projectName)
{
    FFormResList.Clear();
    const IPtr<IOTAProject> project = projectOfFile(projectName);
    const IPtr<ICustomProject> custom = Supports<ICustomProject>(project);
    QString program;
    if (custom)
        if (const IPtr<ICustomProjectOptions> options = custom->GetOptions()) program = options->GetTargetName();
    const QString breaks = sLineBreak + sLineBreak;
    if (program.isEmpty()) {
        ShowError(SNoProgramName.arg(projectName) + breaks + SNoFormResources);
    } else if (!QFileInfo(program).isFile()) {
        ShowError(SProgramNotFound.arg(program) + breaks + SNoFormResources);
    } else {
        try {
            for (const QString& name : programFormResources(program)) FFormResList.Add(name);
        } catch (const Exception& e) {
            ShowError(e.Message() + breaks + SNoFormResources);
        }
    }
    if (custom && (custom->GetPersonality() == sOrnithPersonality || custom->GetPersonality() == sCorvanePersonality))
        FLoomPath = LibDir();
}

bool TOFMUpdater::collectProjectForms()
{
    try {
        const IPtr<IOTAModuleServices> services = kx::hostModuleServices();
        const IPtr<IOTAProjectModules> modules =
            Supports<IOTAProjectModules>(services ? services->GetActiveProject() : nullptr);
        TPolyxFormTypes* types = PolyxFormTypes();
        for (int i = 0; modules && i < modules->GetModuleCount(); ++i) {
            const TOTAModuleInfo module = modules->GetModuleInfo(i);
            const QString ext = ExtractFileExt(module.FileName);
            if (module.FormName.isEmpty()
                || (ext.compare(QLatin1String(".pas"), Qt::CaseInsensitive) != 0
                    && ext.compare(QLatin1String(".cpp"), Qt::CaseInsensitive) != 0))
                continue;
            for (int t = 0; types && t < types->Count(); ++t) {
                const QString form = ChangeFileExt(module.FileName, types->Get(t)->GetFormExt());
                if (!QFileInfo(form).isFile()) continue;
                FFacts.push_back(std::make_unique<TFormInfo>());
                TFormInfo* facts = FFacts.back().get();
                FFiles.AddObject(form, facts);
                try {
                    ReadClassFacts(form, *facts);
                } catch (const std::exception&) {
                    // The facts stay as far as they were filled.
                }
                break;
            }
        }
        // The class library's forms the program holds, from the folder of
        // its forms; a form missing there is passed over.
        for (int i = 0; i < FFormResList.Count(); ++i) {
            const QString name = FFormResList.Strings(i);
            if (!name.startsWith(QLatin1Char('T'), Qt::CaseInsensitive)) continue;
            for (const LoomFormRow& row : kLoomForms) {
                if (name.mid(1).compare(QLatin1String(row.formName), Qt::CaseInsensitive) != 0) continue;
                const QString form = QDir(FLoomPath).filePath(QLatin1String(row.fileBase) + QStringLiteral(".ofm"));
                if (FLoomPath.isEmpty() || !QFileInfo(form).isFile()) break;
                FFacts.push_back(std::make_unique<TFormInfo>());
                TFormInfo* facts = FFacts.back().get();
                facts->IsLoom = true;
                facts->FormClass = name;
                facts->ObjectName = QLatin1String(row.formName);
                facts->Ancestor = QLatin1String(row.ancestor);
                facts->DesignClass = QStringLiteral("TForm");
                FFiles.AddObject(form, facts);
                break;
            }
        }
        return true;
    } catch (const std::exception&) {
        return false;
    }
}
