// The Load Process and Attach to Process dialogs.
#include "hostdebugkernel/LoadProcessDlg.h"

#include "hostcontrols/HistoryComboBox.h"
#include "hostdebugkernel/DebugMgr.h"
#include "loom/Dialogs.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

#include <algorithm>

const QString sProgramNotFound = QStringLiteral("Program not found: '%1'");
const QString sWorkDirNotFound = QStringLiteral("Working directory not found: '%1'");
const QString sNoProcessChosen = QStringLiteral("No process chosen");
const QString sCannotAttachTo = QStringLiteral("Cannot attach to process %1");
const QString sLoadProcessFailed = QStringLiteral("Unable to load process '%1': %2");
const QString sAttachFailed = QStringLiteral("Unable to attach to process %1: %2");

namespace {

void fillDebuggers(QComboBox* Combo, const QList<TDebugger*>& Debuggers)
{
    for (TDebugger* d : Debuggers) Combo->addItem(d->GetDisplayableDebuggerName());
    // The current process's debugger first, when it is one of them.
    const qsizetype current = Debuggers.indexOf(DebugMgr().CurrentDebugger());
    if (current >= 0) Combo->setCurrentIndex(static_cast<int>(current));
}

QLabel* buddyLabel(const QString& Caption, QWidget* Buddy, QWidget* Parent)
{
    auto* l = new QLabel(Caption, Parent);
    l->setBuddy(Buddy);
    return l;
}

} // namespace

QList<TLocalProcessInfo> LocalProcesses()
{
    QList<TLocalProcessInfo> list;
    const QDir proc(QStringLiteral("/proc"));
    for (const QString& entry : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool ok = false;
        const std::int64_t pid = entry.toLongLong(&ok);
        if (!ok || pid <= 0) continue;
        QFile comm(proc.filePath(entry + QStringLiteral("/comm")));
        if (!comm.open(QIODevice::ReadOnly)) continue; // gone meanwhile
        // One line of at most 16 bytes; shown as plain text.
        const QString name = QString::fromUtf8(comm.read(64)).section(QLatin1Char('\n'), 0, 0);
        list.append({pid, name});
    }
    std::sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a.Pid < b.Pid; });
    return list;
}

// --- Load Process -----------------------------------------------------------------

TLoadProcessDlg::TLoadProcessDlg(QWidget* Parent) : QDialog(Parent), FDebuggers(DebugMgr().LoadProcessDebuggers())
{
    setObjectName(QStringLiteral("LoadProcessDlg"));
    setWindowTitle(QStringLiteral("Load Process"));
    auto* grid = new QGridLayout(this);
    DebuggerCombo = new QComboBox(this);
    DebuggerCombo->setObjectName(QStringLiteral("DebuggerCombo"));
    fillDebuggers(DebuggerCombo, FDebuggers);
    ProgramEdit = new THistoryComboBox(this);
    ProgramEdit->setObjectName(QStringLiteral("ProgramEdit"));
    ProgramEdit->SetHistoryList(QStringLiteral("hlLoadProcessProgram"));
    ProgramEdit->setEditText(QString());
    BrowseButton = new QPushButton(QStringLiteral("&Browse..."), this);
    BrowseButton->setObjectName(QStringLiteral("BrowseButton"));
    ParamsEdit = new THistoryComboBox(this);
    ParamsEdit->setObjectName(QStringLiteral("ParamsEdit"));
    ParamsEdit->SetHistoryList(QStringLiteral("hlLoadProcessParams"));
    ParamsEdit->setEditText(QString());
    WorkDirEdit = new THistoryComboBox(this);
    WorkDirEdit->setObjectName(QStringLiteral("WorkDirEdit"));
    WorkDirEdit->SetHistoryList(QStringLiteral("hlLoadProcessWorkDir"));
    WorkDirEdit->setEditText(QString());

    grid->addWidget(buddyLabel(QStringLiteral("&Debugger:"), DebuggerCombo, this), 0, 0);
    grid->addWidget(DebuggerCombo, 0, 1, 1, 2);
    grid->addWidget(buddyLabel(QStringLiteral("&Program:"), ProgramEdit, this), 1, 0);
    grid->addWidget(ProgramEdit, 1, 1);
    grid->addWidget(BrowseButton, 1, 2);
    grid->addWidget(buddyLabel(QStringLiteral("P&arameters:"), ParamsEdit, this), 2, 0);
    grid->addWidget(ParamsEdit, 2, 1, 1, 2);
    grid->addWidget(buddyLabel(QStringLiteral("&Working directory:"), WorkDirEdit, this), 3, 0);
    grid->addWidget(WorkDirEdit, 3, 1, 1, 2);

    auto* buttons = new QDialogButtonBox(this);
    LoadButton = buttons->addButton(QStringLiteral("&Load"), QDialogButtonBox::AcceptRole);
    LoadButton->setObjectName(QStringLiteral("LoadButton"));
    LoadButton->setDefault(true);
    CancelButton = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    grid->addWidget(buttons, 4, 0, 1, 3);

    connect(ProgramEdit, &QComboBox::editTextChanged, this, [this] { UpdateLoadButton(); });
    connect(DebuggerCombo, &QComboBox::currentIndexChanged, this, [this] { UpdateLoadButton(); });
    connect(BrowseButton, &QPushButton::clicked, this, [this] {
        TOpenDialog dlg;
        dlg.Title = QStringLiteral("Load Process");
        dlg.Filter = QStringLiteral("All files (*)|*");
        dlg.FileName = ProgramName();
        if (dlg.Execute()) ProgramEdit->setEditText(dlg.FileName);
    });
    connect(LoadButton, &QPushButton::clicked, this, [this] {
        if (!ValidContents()) return;
        ProgramEdit->UpdateHistory();
        if (!Parameters().isEmpty()) ParamsEdit->UpdateHistory();
        if (!WorkingDirectory().isEmpty()) WorkDirEdit->UpdateHistory();
        accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    UpdateLoadButton();
}

TDebugger* TLoadProcessDlg::Debugger() const { return FDebuggers.value(DebuggerCombo->currentIndex()); }
QString TLoadProcessDlg::ProgramName() const { return ProgramEdit->currentText().trimmed(); }
QString TLoadProcessDlg::Parameters() const { return ParamsEdit->currentText().trimmed(); }
QString TLoadProcessDlg::WorkingDirectory() const { return WorkDirEdit->currentText().trimmed(); }

void TLoadProcessDlg::UpdateLoadButton() { LoadButton->setEnabled(Debugger() && !ProgramName().isEmpty()); }

bool TLoadProcessDlg::ValidContents()
{
    const QFileInfo program(ProgramName());
    if (!program.isFile()) {
        MessageDlg(sProgramNotFound.arg(ProgramName()), mtError, mbOK);
        ProgramEdit->setFocus();
        return false;
    }
    if (!WorkingDirectory().isEmpty() && !QFileInfo(WorkingDirectory()).isDir()) {
        MessageDlg(sWorkDirNotFound.arg(WorkingDirectory()), mtError, mbOK);
        WorkDirEdit->setFocus();
        return false;
    }
    return true;
}

// --- Attach to Process --------------------------------------------------------------

TAttachProcessDlg::TAttachProcessDlg(QWidget* Parent) : QDialog(Parent), FDebuggers(DebugMgr().AttachDebuggers())
{
    setObjectName(QStringLiteral("AttachProcessDlg"));
    setWindowTitle(QStringLiteral("Attach to Process"));
    auto* grid = new QGridLayout(this);
    DebuggerCombo = new QComboBox(this);
    DebuggerCombo->setObjectName(QStringLiteral("DebuggerCombo"));
    fillDebuggers(DebuggerCombo, FDebuggers);
    ProcessList = new QTreeWidget(this);
    ProcessList->setObjectName(QStringLiteral("ProcessList"));
    ProcessList->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("PID")});
    ProcessList->setRootIsDecorated(false);
    ProcessList->setSelectionMode(QAbstractItemView::SingleSelection);
    RefreshButton = new QPushButton(QStringLiteral("&Refresh"), this);
    RefreshButton->setObjectName(QStringLiteral("RefreshButton"));
    grid->addWidget(buddyLabel(QStringLiteral("&Debugger:"), DebuggerCombo, this), 0, 0);
    grid->addWidget(DebuggerCombo, 0, 1);
    grid->addWidget(buddyLabel(QStringLiteral("&Processes:"), ProcessList, this), 1, 0, 1, 2);
    grid->addWidget(ProcessList, 2, 0, 1, 2);
    grid->addWidget(RefreshButton, 3, 0);

    auto* buttons = new QDialogButtonBox(this);
    AttachButton = buttons->addButton(QStringLiteral("&Attach"), QDialogButtonBox::AcceptRole);
    AttachButton->setObjectName(QStringLiteral("AttachButton"));
    AttachButton->setDefault(true);
    CancelButton = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    grid->addWidget(buttons, 4, 0, 1, 2);

    connect(RefreshButton, &QPushButton::clicked, this, [this] { Refresh(); });
    connect(ProcessList, &QTreeWidget::itemSelectionChanged, this, [this] { UpdateAttachButton(); });
    connect(AttachButton, &QPushButton::clicked, this, [this] {
        if (ValidContents()) accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    Refresh();
}

void TAttachProcessDlg::Refresh()
{
    const std::int64_t keep = ProcessId();
    ProcessList->clear();
    for (const TLocalProcessInfo& p : LocalProcesses()) {
        auto* item = new QTreeWidgetItem(ProcessList, {p.Name, QString::number(p.Pid)});
        item->setData(1, Qt::UserRole, QVariant::fromValue<qlonglong>(p.Pid));
    }
    if (keep) SelectProcess(keep);
    UpdateAttachButton();
}

bool TAttachProcessDlg::SelectProcess(std::int64_t Pid)
{
    for (int i = 0; i < ProcessList->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = ProcessList->topLevelItem(i);
        if (item->data(1, Qt::UserRole).toLongLong() != Pid) continue;
        ProcessList->setCurrentItem(item);
        item->setSelected(true);
        return true;
    }
    return false;
}

std::int64_t TAttachProcessDlg::ProcessId() const
{
    const QList<QTreeWidgetItem*> selected = ProcessList->selectedItems();
    return selected.isEmpty() ? 0 : selected.first()->data(1, Qt::UserRole).toLongLong();
}

TDebugger* TAttachProcessDlg::Debugger() const { return FDebuggers.value(DebuggerCombo->currentIndex()); }

void TAttachProcessDlg::UpdateAttachButton() { AttachButton->setEnabled(Debugger() && ProcessId() > 0); }

bool TAttachProcessDlg::ValidContents()
{
    const std::int64_t pid = ProcessId();
    if (pid <= 0) {
        MessageDlg(sNoProcessChosen, mtError, mbOK);
        return false;
    }
    // Never the system's first process nor the host itself.
    if (pid <= 1 || pid == QCoreApplication::applicationPid()) {
        MessageDlg(sCannotAttachTo.arg(pid), mtError, mbOK);
        return false;
    }
    return true;
}
