// The File menu's work on modules and projects (FileDoors.h).
#include "hostdesign/FileDoors.h"

#include "hostdesign/ComponentDesigner.h"
#include "hostdesign/ComponentRoot.h"
#include "hostdesign/CreatedModuleSinks.h"
#include "hostdesign/ModuleHandlers.h"
#include "hostdesign/ProjectFileWriter.h"
#include "hostdesign/ProjectModel.h"
#include "hostdesign/ProjectStorage.h"
#include "hostdesign/SourceModules.h"
#include "hostdesign/ToolsAPI.h"
#include "loom/Dialogs.h"
#include "rtl/Exceptions.h"
#include "rtl/ObjectStream.h"

#include <QDir>
#include <QDomDocument>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QRegularExpression>

namespace {

Q_LOGGING_CATEGORY(lcFileDoors, "kx.hostdesign.filedoors")

QStringList& reopenFileList()
{
    static auto* l = new QStringList;
    return *l;
}

// The text of a module's new file, its project added as its owner.
IPtr<TDocumentModule> makeCreatedDocumentModule(const QString& FileName, const QString& Text,
                                                const IPtr<IOTACreator>& Creator, const IPtr<IInterface>& Owner)
{
    if (FileName.isEmpty()) return {};
    const IPtr<TDocumentModule> m = kx::createModule(FileName, Text, IPtr<IInterface>(Creator));
    if (m && Owner) m->AddOwnerModule(Owner);
    return m;
}

// A root open in its designer, with the module its form text is kept in
// and the text it opened with.
struct DesignedForm {
    IPtr<IRoot> root;
    IPtr<TDocumentModule> module;
    QByteArray opened;
    bool taken = false; // the module holds what the designer holds
    // The unit of a form opened by itself, when it is beside the form.
    IPtr<kx::TSourceModule> unit;
};

// The root closes, then its unit's source module (its notifiers hear
// Destroyed).
void closeDesigned(const DesignedForm& Form)
{
    Form.root->Close();
    if (Form.unit) Form.unit->Close();
}

// The unit of a form file: the file of the same name with a unit's
// extension beside it; empty when there is none.
QString unitBeside(const QString& FormFileName)
{
    const QFileInfo form(FormFileName);
    for (const char* ext : {"pas", "cpp"}) {
        const QFileInfo unit(form.dir().filePath(form.completeBaseName() + QLatin1Char('.') + QLatin1String(ext)));
        if (unit.isFile()) return unit.absoluteFilePath();
    }
    return {};
}

QList<DesignedForm>& designed()
{
    static auto* l = new QList<DesignedForm>;
    return *l;
}

// The root as form text; empty while it has no root component.
QByteArray formTextOf(const IPtr<IRoot>& Root)
{
    const auto internal = Supports<IInternalRoot>(Root);
    if (!internal || !Root->GetRootComponent()) return {};
    const QByteArray binary = internal->WriteToStream(QString());
    return binary.isEmpty() ? QByteArray() : ObjectBinaryToText(binary);
}

// The extension of the form resource a unit names, empty when none.
QString formResourceExtension(const QString& Source)
{
    static const QRegularExpression pascal(QStringLiteral(R"re(\{\$R\s+\*\.(\w+)\s*\})re"),
                                           QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression cpp(QStringLiteral(R"re(#pragma\s+resource\s+"\*\.(\w+)")re"),
                                        QRegularExpression::CaseInsensitiveOption);
    for (const QRegularExpression* re : {&pascal, &cpp}) {
        auto it = re->globalMatch(Source);
        while (it.hasNext()) {
            const QString ext = it.next().captured(1);
            if (ext.compare(QLatin1String("res"), Qt::CaseInsensitive) != 0) return ext;
        }
    }
    return {};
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
    QString type = formResourceExtension(Module.implSource + QLatin1Char('\n') + Module.intfSource);
    if (type.isEmpty()) {
        type = QStringLiteral("ofm");
        if (const auto services = Supports<IOTAServices>(KestrixIDEServices()))
            if (const QString active = services->GetActiveDesignerType(); !active.isEmpty()) type = active;
    }
    const QFileInfo impl(Module.implFileName);
    return impl.dir().filePath(impl.completeBaseName() + QLatin1Char('.') + type);
}

RegistrationHandle installCreatedDocumentModules()
{
    return addCreatedModuleSink([](const CreatedModule& Module, const IPtr<IOTACreator>& Creator) {
        const IPtr<IInterface> owner = Creator ? Creator->GetOwner() : IPtr<IInterface>();
        // The implementation last, so that it is the module in front.
        IPtr<TDocumentModule> form;
        const QString formFile = Module.hasForm ? createdFormFileName(Module) : QString();
        // A form creator that gives no form file gets the empty form of its
        // class (a file of its own, not an empty one).
        const QString formText = Module.formText.trimmed().isEmpty() && !Module.formName.isEmpty()
                                     ? QStringLiteral("object %1: T%1\nend\n").arg(Module.formName)
                                     : Module.formText;
        if (Module.hasForm) form = makeCreatedDocumentModule(formFile, formText, Creator, owner);
        if (Module.hasIntf) makeCreatedDocumentModule(Module.intfFileName, Module.intfSource, Creator, owner);
        if (Module.hasImpl) makeCreatedDocumentModule(Module.implFileName, Module.implSource, Creator, owner);
        // The form in the designer of its kind, over the module made with
        // the unit (which the source updaters reach through the root).
        if (!form) return;
        if (const IPtr<IComponentDesigner> designer = formDesignerFor(formFile)) {
            const IPtr<IOTAModuleCreation> creation = hostModuleCreation();
            const IPtr<IInterface> source(creation ? creation->FindModule(Module.implFileName) : IPtr<IOTAModule>());
            // A form its designer cannot read stays the text it was made
            // with (its module is made and is saved as made).
            try {
                openFormInDesigner(designer, formFile, form, source, Module.showForm);
            } catch (const std::exception& e) {
                qCWarning(lcFileDoors) << "the form" << formFile << "does not open in its designer:" << e.what();
            }
        }
    });
}

IPtr<IComponentDesigner> formDesignerFor(const QString& FormFileName)
{
    const QString ext = QFileInfo(FormFileName).suffix();
    return ext.isEmpty() ? IPtr<IComponentDesigner>() : Designers()->FindByExtension(ext);
}

IPtr<IRoot> openFormInDesigner(const IPtr<IComponentDesigner>& Designer, const QString& FormFileName,
                               const IPtr<TDocumentModule>& Module, const IPtr<IInterface>& SourceModule, bool Show)
{
    if (!Designer) return {};
    const QString file = QFileInfo(FormFileName).absoluteFilePath();
    for (const DesignedForm& d : designed())
        if (QFileInfo(d.root->GetFileName()).absoluteFilePath() == file) {
            if (Show) d.root->Show();
            return d.root;
        }
    IPtr<TDocumentModule> module = Module ? Module : findModule(file);
    if (!module)
        module = openModule(file, [](const QString& Name, const QString& Text, const QDateTime& Date, bool) {
            return IPtr<TDocumentModule>(new TDocumentModule(Name, Text, Date, false));
        });
    // A form opened by itself: the unit beside it is the root's module, a
    // source module whose form editor hands out the root's designer (looked
    // up while the root is designed, so the module keeps no root alive).
    IPtr<TSourceModule> unit;
    if (!SourceModule)
        if (const QString unitFile = unitBeside(file); !unitFile.isEmpty())
            unit = IPtr<TSourceModule>(new TSourceModule(unitFile, file));
    const QByteArray text = module->Buffer()->Text().toUtf8();
    const QDateTime age = QFileInfo(file).lastModified();
    const IPtr<IRoot> root =
        Designer->CreateFromStream(unit ? unit->ToolsModule() : SourceModule, file, {},
                                   TDatedStream{text, age.isValid() ? int(age.toSecsSinceEpoch()) : -1}, {}, {});
    if (!root) return {};
    if (unit)
        unit->FormEditor()->SetDesignerLookup([Root = root.get()]() -> IPtr<IDesigner> {
            for (const DesignedForm& d : designed())
                if (d.root.get() == Root) return Supports<IDesigner>(d.root);
            return {};
        });
    root->Open();
    designed().append(DesignedForm{root, module, formTextOf(root), false, unit});
    // The module handlers hear of the unit once its form is designed.
    if (unit) runModuleHandlerGauntlet(unit->ToolsModule());
    if (Show) root->Show();
    return root;
}

QList<IPtr<IRoot>> designedForms()
{
    QList<IPtr<IRoot>> roots;
    for (const DesignedForm& d : designed()) roots << d.root;
    return roots;
}

IPtr<TDocumentModule> designedFormModule(IRoot* Root)
{
    for (const DesignedForm& d : designed())
        if (d.root.get() == Root) return d.module;
    return {};
}

void takeDesignedForms()
{
    QList<DesignedForm> gone;
    for (qsizetype i = 0; i < designed().size();) {
        DesignedForm& d = designed()[i];
        if (!d.root->GetRootComponent()) { // closed by its designer
            const IPtr<TSourceModule> unit = d.unit;
            designed().removeAt(i);
            if (unit) unit->Close();
            continue;
        }
        if (findModule(d.module->FileName()).get() != d.module.get()) {
            gone << designed().takeAt(i);
            continue;
        }
        const QByteArray text = formTextOf(d.root);
        if (!text.isEmpty() && (d.taken || text != d.opened)) {
            d.taken = true;
            const QString now = QString::fromUtf8(text);
            if (d.module->Buffer()->Text() != now) d.module->Buffer()->SetText(now);
        }
        ++i;
    }
    for (const DesignedForm& d : gone) closeDesigned(d);
}

void closeDesignedForms()
{
    const QList<DesignedForm> roots = std::exchange(designed(), {});
    for (const DesignedForm& d : roots) closeDesigned(d);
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
    if (const auto writer = Supports<IOTAProjectFileWriter>(Project)) writer->WriteProjectFile();
    else saveProjectFile(Project);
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
    takeDesignedForms();
    const bool modules = saveAllModules();
    const bool projects = saveAllProjects();
    return modules && projects;
}

bool anythingUnsaved()
{
    takeDesignedForms();
    for (const IPtr<TDocumentModule>& m : openModules())
        if (m->Modified()) return true;
    for (const IPtr<IOTAProject>& p : openProjects())
        if (projectUnsaved(p)) return true;
    return false;
}

bool closeModuleAsking(const IPtr<TDocumentModule>& Module)
{
    if (!Module) return false;
    takeDesignedForms();
    if (Module->Modified() && !askAndSaveUnsaved(Module->FileName(), [&] { Module->Save(false, true); })) return false;
    const bool closed = closeModule(Module->FileName());
    takeDesignedForms(); // the root of the closed module closes
    return closed;
}

bool closeAllAsking()
{
    // A save that fails raises before anything is closed.
    takeDesignedForms();
    for (const IPtr<TDocumentModule>& m : openModules())
        if (m->Modified() && !askAndSaveUnsaved(m->FileName(), [&] { m->Save(false, true); })) return false;
    for (const IPtr<IOTAProject>& p : openProjects())
        if (projectUnsaved(p) && !askAndSaveUnsaved(p->GetFileName(), [&] { saveProject(p); })) return false;
    closeDesignedForms();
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
        const QString include =
            items.at(i).toElement().attribute(QStringLiteral("Include")).replace(QLatin1Char('\\'), QLatin1Char('/'));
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
