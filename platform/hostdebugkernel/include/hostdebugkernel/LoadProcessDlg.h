// The host's Load Process and Attach to Process dialogs: the program to
// start under a debugger (with its parameters and working folder), or the
// running process to attach one to.  The debugger manager shows them
// through the dialog service and acts on the answer.
#pragma once

#include "hostdebugkernel/Export.h"

#include <QDialog>
#include <QList>
#include <QString>

#include <cstdint>

class QComboBox;
class QPushButton;
class QTreeWidget;
class THistoryComboBox;
class TDebugger;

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
    explicit TLoadProcessDlg(QWidget* Parent = nullptr);
    static constexpr int HelpContext = 8001;

    // The checks Load runs; false keeps the dialog open (a message says why).
    bool ValidContents();
    // Load is enabled while a debugger is chosen and a program is named.
    void UpdateLoadButton();

    TDebugger* Debugger() const;
    QString ProgramName() const;
    QString Parameters() const;
    QString WorkingDirectory() const;

    QComboBox* DebuggerCombo = nullptr;
    THistoryComboBox* ProgramEdit = nullptr;
    QPushButton* BrowseButton = nullptr;
    THistoryComboBox* ParamsEdit = nullptr;
    THistoryComboBox* WorkDirEdit = nullptr;
    QPushButton* LoadButton = nullptr;
    QPushButton* CancelButton = nullptr;

private:
    QList<TDebugger*> FDebuggers;
};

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
