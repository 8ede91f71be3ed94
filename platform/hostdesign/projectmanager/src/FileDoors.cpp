// The File menu's work on modules and projects (FileDoors.h).
#include "hostdesign/FileDoors.h"

#include "hostdesign/CreatedModuleSinks.h"
#include "hostdesign/ProjectFileWriter.h"
#include "hostdesign/ProjectModel.h"
#include "hostdesign/ProjectStorage.h"
#include "hostdesign/ToolsAPI.h"
#include "loom/Dialogs.h"
#include "rtl/Exceptions.h"

#include <QDir>
#include <QDomDocument>
#include <QFileInfo>
#include <QLoggingCategory>

namespace {

Q_LOGGING_CATEGORY(lcFileDoors, "kx.hostdesign.filedoors")

QStringList& reopenFileList()
{
    static auto* l = new QStringList;
    return *l;
}

// The text of a module's new file, its project added as its owner.
void makeCreatedDocumentModule(const QString& FileName, const QString& Text, const IPtr<IOTACreator>& Creator,
                               const IPtr<IInterface>& Owner)
{
    if (FileName.isEmpty()) return;
    const IPtr<TDocumentModule> m = kx::createModule(FileName, Text, IPtr<IInterface>(Creator));
    if (m && Owner) m->AddOwnerModule(Owner);
}

QString saveChangesPrompt(const QString& FileName)
{
    return QStringLiteral("Save changes to %1?").arg(QFileInfo(FileName).fileName());
}

// Asks about an unsaved file: true to go on (saved or dropped), false on
// Cancel.  Save raises what the writing raises.
bool askAndSaveUnsaved(const QString& FileName, const std::function<void()>& Save)
{
    switch (MessageDlg(saveChangesPrompt(FileName), mtConfirmation, mbYesNoCancel)) {
    case mrYes: Save(); return true;
    case mrNo: return true;
    default: return false;
    }
}

} // namespace

namespace kx {

QString createdFormFileName(const CreatedModule& Module)
{
    QString type = QStringLiteral("ofm");
    if (const auto services = Supports<IOTAServices>(KestrixIDEServices()))
        if (const QString active = services->GetActiveDesignerType(); !active.isEmpty()) type = active;
    const QFileInfo impl(Module.implFileName);
    return impl.dir().filePath(impl.completeBaseName() + QLatin1Char('.') + type);
}

RegistrationHandle installCreatedDocumentModules()
{
    return addCreatedModuleSink([](const CreatedModule& Module, const IPtr<IOTACreator>& Creator) {
        const IPtr<IInterface> owner = Creator ? Creator->GetOwner() : IPtr<IInterface>();
        // The implementation last, so that it is the module in front.
        if (Module.hasForm) makeCreatedDocumentModule(createdFormFileName(Module), Module.formText, Creator, owner);
        if (Module.hasIntf) makeCreatedDocumentModule(Module.intfFileName, Module.intfSource, Creator, owner);
        if (Module.hasImpl) makeCreatedDocumentModule(Module.implFileName, Module.implSource, Creator, owner);
    });
}

QList<IPtr<IOTAProject>> openProjects()
{
    QList<IPtr<IOTAProject>> list;
    const IPtr<IOTAModuleServices> services = hostModuleServices();
    const IPtr<IOTAProjectGroup> group = services ? services->MainProjectGroup() : IPtr<IOTAProjectGroup>();
    for (int i = 0; group && i < group->GetProjectCount(); ++i)
        if (IPtr<IOTAProject> p = group->GetProject(i)) list.append(p);
    return list;
}

bool projectUnsaved(const IPtr<IOTAProject>& Project)
{
    if (!Project || Project->GetFileName().isEmpty()) return false;
    return Project->GetModified() || !QFileInfo::exists(Project->GetFileName());
}

void saveProject(const IPtr<IOTAProject>& Project)
{
    if (!Project) return;
    if (const auto writer = Supports<IOTAProjectFileWriter>(Project))
        writer->WriteProjectFile();
    else
        saveProjectFile(Project);
}

bool saveAllProjects()
{
    bool ok = true;
    for (const IPtr<IOTAProject>& p : openProjects()) {
        if (!projectUnsaved(p)) continue;
        try {
            saveProject(p);
        } catch (const std::exception& e) {
            qCWarning(lcFileDoors) << "cannot save" << p->GetFileName() << e.what();
            ok = false;
        }
    }
    return ok;
}

bool saveAll()
{
    const bool modules = saveAllModules();
    const bool projects = saveAllProjects();
    return modules && projects;
}

bool anythingUnsaved()
{
    for (const IPtr<TDocumentModule>& m : openModules())
        if (m->Modified()) return true;
    for (const IPtr<IOTAProject>& p : openProjects())
        if (projectUnsaved(p)) return true;
    return false;
}

bool closeModuleAsking(const IPtr<TDocumentModule>& Module)
{
    if (!Module) return false;
    if (Module->Modified() && !askAndSaveUnsaved(Module->FileName(), [&] { Module->Save(false, true); })) return false;
    return closeModule(Module->FileName());
}

bool closeAllAsking()
{
    // A save that fails raises before anything is closed.
    for (const IPtr<TDocumentModule>& m : openModules())
        if (m->Modified() && !askAndSaveUnsaved(m->FileName(), [&] { m->Save(false, true); })) return false;
    for (const IPtr<IOTAProject>& p : openProjects())
        if (projectUnsaved(p) && !askAndSaveUnsaved(p->GetFileName(), [&] { saveProject(p); })) return false;
    closeAllModules();
    closeAllProjects();
    return true;
}

QStringList projectGroupMembers(const QByteArray& Text, const QString& Folder)
{
    QDomDocument doc;
    if (!doc.setContent(Text)) throw EFOpenError(QStringLiteral("The project group is no XML document."));
    QStringList members;
    const QDomNodeList items = doc.elementsByTagName(QStringLiteral("Projects"));
    for (int i = 0; i < items.size(); ++i) {
        const QString include = items.at(i).toElement().attribute(QStringLiteral("Include")).replace(QLatin1Char('\\'), QLatin1Char('/'));
        if (!include.trimmed().isEmpty()) members << QDir::cleanPath(QDir(Folder).absoluteFilePath(include));
    }
    return members;
}

void noteOpenedFile(const QString& FileName)
{
    const QString file = QFileInfo(FileName).absoluteFilePath();
    reopenFileList().removeAll(file);
    reopenFileList().prepend(file);
    while (reopenFileList().size() > 10) reopenFileList().removeLast();
}

QStringList reopenFiles() { return reopenFileList(); }

void clearReopenFiles() { reopenFileList().clear(); }

} // namespace kx
