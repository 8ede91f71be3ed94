// The host's Load Process and Attach to Process dialogs: the program to
// start under a debugger (with its parameters and working folder), or the
// running process to attach one to.  The debugger manager shows them
// through the dialog service and acts on the answer.
//
// The Load Process dialog also shows, as tabs beside its own "Load" page,
// the property-sheet pages registered for the dialog "LoadProcess"
// (RegisterPropertySheetFactory, OptionsDialog.h).  When a page is made the
// dialog tells it the "After load" choice (812), the debugger (814), the
// Load button (815) and has it load the dialog's remote run options (127,
// WParam); a new debugger chosen is told again (814).  On Load every page
// is asked to validate (110; an answer of 1 keeps the dialog open), then
// saves (126) and answers the "After load" choice (813); 273 tells the pages
// that the dialog closes (1: with Load).  The page in front when Load is
// pressed decides what is loaded: the program named on "Load", or what a
// page describes (a program on a remote machine).
#pragma once

#include "hostdebugkernel/Export.h"
#include "hostdesign/OptionsDialog.h"
#include "hostdesign/RemoteRunOptions.h"

#include <QDialog>
#include <QList>
#include <QString>

#include <cstdint>
#include <memory>

class QComboBox;
class QPushButton;
class QTabWidget;
class QTreeWidget;
class THistoryComboBox;
class TDebugger;
class TProcess;

inline constexpr int cmLoadProcSetAfterLoad = 812;
inline constexpr int cmLoadProcGetAfterLoad = 813;
inline constexpr int cmLoadProcSetDebugger = 814;
inline constexpr int cmLoadProcSetLoadButton = 815;

// A process of the local machine as the Attach dialog lists it.
struct TLocalProcessInfo {
    std::int64_t Pid = 0;
    QString Name;
};
// The local processes (the /proc entries that are numbers), by id; the
// name is the process's command name.
HOSTDEBUGKERNEL_EXPORT QList<TLocalProcessInfo> LocalProcesses();

class HOSTDEBUGKERNEL_EXPORT TLoadProcessDlg : public QDialog {
public:
    // The pages load from and save to `Remote` (the dialog's own options
    // when null); `AfterLoad` is the "After load" choice they start with.
    explicit TLoadProcessDlg(QWidget* Parent = nullptr, IOTARemoteRunOptions* Remote = nullptr, int AfterLoad = -1);
    ~TLoadProcessDlg() override;
    static constexpr int HelpContext = 8001;

    // The checks Load runs; false keeps the dialog open (a message says why).
    // The "Load" page's fields are checked while it is in front; every page
    // is asked (110) and checks itself while it is in front.
    bool ValidContents();
    // The one rule of the Load button: a debugger must be chosen; with the
    // "Load" page in front a program must be named, with another page in
    // front that page's rule (815) decides.  The button follows the rule
    // whoever changed it last.
    void UpdateLoadButton();

    TDebugger* Debugger() const;
    QString ProgramName() const;
    QString Parameters() const;
    QString WorkingDirectory() const;

    // The registered pages made for this dialog, in tab order.
    const QList<TPropertySheet*>& SheetPages() const { return FSheets; }
    // The page in front (null: the "Load" page).
    TPropertySheet* CurrentSheet() const;
    // After Load: whether a registered page was in front (a remote load),
    // and the "After load" choice the pages answered (-1: none).
    bool RemoteLoad() const { return FRemoteLoad; }
    int AfterLoad() const { return FAfterLoad; }
    IOTARemoteRunOptions* RemoteOptions() const { return FRemote; }

    QTabWidget* Pages = nullptr;
    QWidget* LocalPage = nullptr;
    QComboBox* DebuggerCombo = nullptr;
    THistoryComboBox* ProgramEdit = nullptr;
    QPushButton* BrowseButton = nullptr;
    THistoryComboBox* ParamsEdit = nullptr;
    THistoryComboBox* WorkDirEdit = nullptr;
    QPushButton* LoadButton = nullptr;
    QPushButton* CancelButton = nullptr;

    void done(int Result) override;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void makePages();
    void tell(TPropertySheet* Page, int Msg);
    void pageChanged(int Index);

    QList<TDebugger*> FDebuggers;
    IPtr<TRemoteRunOptions> FOwnRemote;
    IOTARemoteRunOptions* FRemote = nullptr;
    int FAfterLoad = -1;
    bool FRemoteLoad = false;
    bool FApplyingRule = false;
    bool FClosed = false;
    TPropertySheet* FShown = nullptr;
    std::unique_ptr<TComponent> FSheetOwner;
    QList<TPropertySheet*> FSheets;
};

// The remote run options and "After load" choice the Load Process dialog
// keeps from one Load to the next while the host runs.
HOSTDEBUGKERNEL_EXPORT IPtr<TRemoteRunOptions> LoadProcessRemoteOptions();
HOSTDEBUGKERNEL_EXPORT int& LoadProcessAfterLoad();
// What Load does with a page in front: a new process of the debugger
// started on the remote machine the options describe.  A debugger reaches
// a remote machine only through a connection profile (the process's
// remote profile name); without one, or for a debugger without remote
// support, nothing starts and `Error` says what is missing.
HOSTDEBUGKERNEL_EXPORT TProcess* StartRemoteProcess(TDebugger* Debugger, IOTARemoteRunOptions* Options,
                                                    QString* Error = nullptr);

// The after-load commands, by their bits in a debugger's load-process
// commands; the "After load" choice numbers those a debugger supports from
// 0 in this order.
enum TAfterLoadCommand : std::int32_t {
    alRun = 11,
    alRunToFirstSource = 12,
    alRunToEntryPoint = 13,
    alDoNotRun = 14,
};
// The command of an "After load" choice; -1 for a choice the supported
// commands do not have.
HOSTDEBUGKERNEL_EXPORT std::int32_t AfterLoadCommand(std::uint32_t SupportedLoadProcessCommands, std::int32_t Index);
// The run-after-load step of a loaded process.  Run and Run to first
// source line go to its kernel process (run, runToFirstSource) once the
// process stands still: at once unless it is running (the load started
// its run to the entry point), else at its first stop.  Run to program
// entry point and Do not run leave it where the load left it.
HOSTDEBUGKERNEL_EXPORT void RunAfterLoad(TProcess* Process, std::int32_t Command);

class HOSTDEBUGKERNEL_EXPORT TAttachProcessDlg : public QDialog {
public:
    explicit TAttachProcessDlg(QWidget* Parent = nullptr);
    static constexpr int HelpContext = 1116;

    // Reads the local processes again (the selection is kept when it lives).
    void Refresh();
    // Selects the row of that process; false when it is not listed.
    bool SelectProcess(std::int64_t Pid);
    // The chosen process id (0: none).
    std::int64_t ProcessId() const;
    TDebugger* Debugger() const;
    bool ValidContents();
    void UpdateAttachButton();

    QComboBox* DebuggerCombo = nullptr;
    QTreeWidget* ProcessList = nullptr;
    QPushButton* RefreshButton = nullptr;
    QPushButton* AttachButton = nullptr;
    QPushButton* CancelButton = nullptr;

private:
    QList<TDebugger*> FDebuggers;
};

// The texts the dialogs and the manager's start and attach show.
HOSTDEBUGKERNEL_EXPORT extern const QString sProgramNotFound;
HOSTDEBUGKERNEL_EXPORT extern const QString sWorkDirNotFound;
HOSTDEBUGKERNEL_EXPORT extern const QString sNoProcessChosen;
HOSTDEBUGKERNEL_EXPORT extern const QString sCannotAttachTo;
HOSTDEBUGKERNEL_EXPORT extern const QString sLoadProcessFailed;
HOSTDEBUGKERNEL_EXPORT extern const QString sAttachFailed;
HOSTDEBUGKERNEL_EXPORT extern const QString sRemoteNoSupport;
HOSTDEBUGKERNEL_EXPORT extern const QString sRemoteNoProfile;
