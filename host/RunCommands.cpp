// The Run menu's host commands over the debugger the packages register for
// the active project's platform.
#include "HostCommands.h"

#include "hostcore/MessageView.h"
#include "hostdebugkernel/Dbk.h"
#include "hostdebugkernel/Debug.h"
#include "hostdebugkernel/DebugMgr.h"
#include "hostdebugkernel/RunMenu.h"
#include "hostdesign/DocumentModules.h"
#include "hostdesign/EditorAPI.h"
#include "hostdesign/EditorViews.h"
#include "hostdesign/EditorWidget.h"
#include "hostdesign/MainMenu.h"
#include "hostdesign/ProjectAPI.h"
#include "hostdesign/ProjectModel.h"
#include "loom/Dialogs.h"
#include "loom/Menus.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTabWidget>
#include <QTimer>

#include <memory>

namespace kx {

namespace {

IPtr<IOTAProject> activeProject()
{
    const auto services = hostModuleServices();
    return services ? services->GetActiveProject() : IPtr<IOTAProject>();
}

IPtr<IOTADebuggerParameters> debuggerParameters(const IPtr<IOTAProject>& Project)
{
    const auto custom = Supports<ICustomProject>(Project);
    const IPtr<ICustomProjectOptions> options = custom ? custom->GetOptions() : IPtr<ICustomProjectOptions>();
    return Supports<IOTADebuggerParameters>(IPtr<IInterface>(options.get()));
}

// Run > Run: a process the debugger holds goes on; else the active project
// is compiled and its program started under its platform's debugger.
void run()
{
    if (TProcess* p = DebugMgr().CurrentProcess(); p && p->State() != psTerminated) {
        RunCurrentProcess();
        return;
    }
    const IPtr<IOTAProject> project = activeProject();
    if (!project) {
        MessageDlg(QStringLiteral("No project is open to run."), mtInformation, mbOK);
        return;
    }
    if (!compileActiveProject(0)) {
        MessageDlg(QStringLiteral("%1 did not compile; the Messages view names the errors.")
                       .arg(QFileInfo(project->GetFileName()).fileName()),
                   mtError, mbOK);
        return;
    }
    const auto custom = Supports<ICustomProject>(project);
    const IPtr<ICustomProjectOptions> options = custom ? custom->GetOptions() : IPtr<ICustomProjectOptions>();
    const IPtr<IOTADebuggerParameters> params = debuggerParameters(project);
    // A library runs in its host application.
    QString program = params ? params->GetHostApplication().trimmed() : QString();
    if (program.isEmpty() && options) program = options->GetTargetName();
    QString error;
    if (!StartUnderDebugger(project->GetCurrentPlatform(), program, params ? params->GetRunParams() : QString(),
                            QFileInfo(project->GetFileName()).absolutePath(), &error))
        MessageDlg(QStringLiteral("Cannot run %1: %2").arg(program, error), mtError, mbOK);
}

// Run > Parameters...: the arguments of the project's runs.
void parameters()
{
    const IPtr<IOTAProject> project = activeProject();
    const IPtr<IOTADebuggerParameters> params = debuggerParameters(project);
    if (!params) {
        MessageDlg(QStringLiteral("No project is open."), mtInformation, mbOK);
        return;
    }
    QString value = params->GetRunParams();
    if (InputQuery(QStringLiteral("Run Parameters"), QStringLiteral("&Parameters:"), value))
        params->SetRunParams(value);
}

void step(bool Over)
{
    if (!StepCurrentThread(Over))
        MessageDlg(QStringLiteral("No program is stopped in the debugger."), mtInformation, mbOK);
}

// Run > Run to Cursor: the line of the caret in the edit view in front.
void runToCursor()
{
    TEditorWidget* editor = frontEditorWidget();
    const IPtr<TEditView> view = editor ? editor->View() : IPtr<TEditView>();
    if (!view || !view->Buffer()) {
        MessageDlg(QStringLiteral("No source file is in front."), mtInformation, mbOK);
        return;
    }
    if (!RunCurrentProcessTo(view->Buffer()->GetFileName(), view->GetCursorPos().Line))
        MessageDlg(QStringLiteral("No program is stopped in the debugger."), mtInformation, mbOK);
}

// The current thread's stop, shown in the editor: its source file at the
// stop's line.
void showStop()
{
    TProcess* process = DebugMgr().CurrentProcess();
    if (!process || !IsStoppedState(process->State()) || process->State() == psTerminated) return;
    Debug::TThread* thread = DebugMgr().CurrentThread();
    if (!thread || thread->Process() != process) return;
    const DbkCodePos_t pos = thread->GetCodePos();
    const QString file = debuggeeSourceFile(process, pos.FileIndex);
    if (file.isEmpty() || pos.Line <= 0 || !QFileInfo(file).isFile()) return;
    const IPtr<TDocumentModule> module = showModule(file);
    const IPtr<TEditBuffer> buffer = module ? module->Buffer() : IPtr<TEditBuffer>();
    if (const IPtr<IOTAEditView> view = buffer ? buffer->GetTopView() : IPtr<IOTAEditView>())
        view->SetCursorPos({1, pos.Line});
}

void bind(const char* Name, std::function<void()> Command, bool Replace = false)
{
    if (TMenuItem* item = HostMainMenu()->FindItem(QString::fromLatin1(Name));
        item && (Replace || (!item->OnClick && !item->Action())))
        item->OnClick = [Command = std::move(Command)](TComponent*) { Command(); };
}

} // namespace

QString debuggeeSourceFile(TProcess* Process, std::int32_t FileIndex)
{
    const IPtr<IDbkProc> proc = Process && Process->KernelLinked() ? Process->GetDbkProc() : IPtr<IDbkProc>();
    if (!proc || FileIndex <= 0) return {};
    // The program's own link unit (0) when the kernel reported none.
    QList<std::int32_t> ids{0};
    for (const TLinkUnitInfo& unit : Process->LinkUnits()) ids << unit.Id;
    for (const std::int32_t id : ids) {
        IPtr<IDbkLinkUnit> unit;
        const char* name = nullptr;
        if (proc->getLinkUnit(id, unit) == DBK_OK && unit && unit->getFileName(FileIndex, name) == DBK_OK && name
            && *name)
            return QDir::cleanPath(QString::fromUtf8(name));
    }
    return {};
}

RegistrationHandle installStopShowsSource()
{
    auto alive = std::make_shared<bool>(true);
    const int cookie = DebugMgr().ThreadStateChanged.Add([alive](Debug::TThread* Thread, std::int32_t Event) {
        if (Event != tnStopped || !Thread) return;
        // Never inside the debugger's notifications: once they are done.
        QTimer::singleShot(0, QCoreApplication::instance(), [alive] {
            if (*alive) showStop();
        });
    });
    return RegistrationHandle([alive, cookie] {
        *alive = false;
        DebugMgr().ThreadStateChanged.Remove(cookie);
    });
}

void installRunCommands()
{
    // Run > Run replaces the debugger kernel's own binding, which only
    // resumes a process it holds (this does that too).
    bind("RunRunItem", run, true);
    bind("RunParametersItem", parameters);
    bind("RunStepOverItem", [] { step(true); });
    bind("RunTraceIntoItem", [] { step(false); });
    bind("RunGotoCursorItem", runToCursor);
}

} // namespace kx
