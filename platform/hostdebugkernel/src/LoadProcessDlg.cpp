// The Load Process and Attach to Process dialogs.
#include "hostdebugkernel/LoadProcessDlg.h"

#include "hostcontrols/HistoryComboBox.h"
#include "hostdebugkernel/DebugMgr.h"
#include "loom/Dialogs.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

// Lets the user choose a program to load or a running process to attach to, and holds the choices
// for the caller to read after the dialog closes. The Load dialog joins a built-in page for local
// programs with registered property sheets, which exchange data with it through broadcast
// messages. One rule, UpdateLoadButton, decides whether Load is enabled, and FApplyingRule keeps
// the sheets' own changes to the button from setting it off again. On Load the contents are
// checked, then saved, and only then is the dialog accepted. The Attach dialog lists processes
// from /proc and checks the chosen one before it closes.
const QString sProgramNotFound = QStringLiteral("Program not found: '%1'");
const QString sWorkDirNotFound = QStringLiteral("Working directory not found: '%1'");
const QString sNoProcessChosen = QStringLiteral("No process chosen");
const QString sCannotAttachTo = QStringLiteral("Cannot attach to process %1");
const QString sLoadProcessFailed = QStringLiteral("Unable to load process '%1': %2");
const QString sAttachFailed = QStringLiteral("Unable to attach to process %1: %2");
const QString sRemoteNoSupport = QStringLiteral("%1 does not debug on remote machines");
const QString sRemoteNoProfile =
    QStringLiteral("no connection profile is chosen for the remote host '%1'; the debugger reaches a remote machine "
                   "only through a connection profile");

namespace {

// Adds the names in list order and must keep doing so: both dialogs' Debugger() uses the combo
// index as an index into the same list.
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
        // /proc also holds directories that are not processes; only names that are whole positive
        // numbers count.
        if (!ok || pid <= 0) continue;
        QFile comm(proc.filePath(entry + QStringLiteral("/comm")));
        if (!comm.open(QIODevice::ReadOnly)) continue; // gone meanwhile
        // One line of at most 16 bytes; shown as plain text.
        const QString name = QString::fromUtf8(comm.read(64)).section(QLatin1Char('\n'), 0, 0);
        list.append({pid, name});
    }
    // The directory listing is ordered as text, where "10" comes before "9"; this puts the ids in
    // numeric order.
    std::sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a.Pid < b.Pid; });
    return list;
}

// --- Load Process -----------------------------------------------------------------

TLoadProcessDlg::TLoadProcessDlg(QWidget* Parent, IOTARemoteRunOptions* Remote, int AfterLoad)
    : QDialog(Parent), FDebuggers(DebugMgr().LoadProcessDebuggers()), FAfterLoad(AfterLoad)
{
    // Without options from the caller the dialog makes its own, so the pages have an object to
    // work on. Options that are passed in are kept as a plain pointer and must outlive the dialog.
    if (!Remote) {
        FOwnRemote = IPtr<TRemoteRunOptions>(new TRemoteRunOptions);
        Remote = FOwnRemote.get();
    }
    FRemote = Remote;
    setObjectName(QStringLiteral("LoadProcessDlg"));
    setWindowTitle(QStringLiteral("Load Process"));
    auto* outer = new QVBoxLayout(this);
    Pages = new QTabWidget(this);
    Pages->setObjectName(QStringLiteral("Pages"));
    outer->addWidget(Pages);
    LocalPage = new QWidget(Pages);
    LocalPage->setObjectName(QStringLiteral("LoadPage"));
    Pages->addTab(LocalPage, QStringLiteral("Load"));
    auto* grid = new QGridLayout(LocalPage);
    DebuggerCombo = new QComboBox(LocalPage);
    DebuggerCombo->setObjectName(QStringLiteral("DebuggerCombo"));
    fillDebuggers(DebuggerCombo, FDebuggers);
    ProgramEdit = new THistoryComboBox(LocalPage);
    ProgramEdit->setObjectName(QStringLiteral("ProgramEdit"));
    ProgramEdit->SetHistoryList(QStringLiteral("hlLoadProcessProgram"));
    // Cleared after the history list is set, so the field starts empty whatever the history holds.
    ProgramEdit->setEditText(QString());
    BrowseButton = new QPushButton(QStringLiteral("&Browse..."), LocalPage);
    BrowseButton->setObjectName(QStringLiteral("BrowseButton"));
    ParamsEdit = new THistoryComboBox(LocalPage);
    ParamsEdit->setObjectName(QStringLiteral("ParamsEdit"));
    ParamsEdit->SetHistoryList(QStringLiteral("hlLoadProcessParams"));
    ParamsEdit->setEditText(QString());
    WorkDirEdit = new THistoryComboBox(LocalPage);
    WorkDirEdit->setObjectName(QStringLiteral("WorkDirEdit"));
    WorkDirEdit->SetHistoryList(QStringLiteral("hlLoadProcessWorkDir"));
    WorkDirEdit->setEditText(QString());

    grid->addWidget(buddyLabel(QStringLiteral("&Debugger:"), DebuggerCombo, LocalPage), 0, 0);
    grid->addWidget(DebuggerCombo, 0, 1, 1, 2);
    grid->addWidget(buddyLabel(QStringLiteral("&Program:"), ProgramEdit, LocalPage), 1, 0);
    grid->addWidget(ProgramEdit, 1, 1);
    grid->addWidget(BrowseButton, 1, 2);
    grid->addWidget(buddyLabel(QStringLiteral("P&arameters:"), ParamsEdit, LocalPage), 2, 0);
    grid->addWidget(ParamsEdit, 2, 1, 1, 2);
    grid->addWidget(buddyLabel(QStringLiteral("&Working directory:"), WorkDirEdit, LocalPage), 3, 0);
    grid->addWidget(WorkDirEdit, 3, 1, 1, 2);
    grid->setRowStretch(4, 1);

    auto* buttons = new QDialogButtonBox(this);
    LoadButton = buttons->addButton(QStringLiteral("&Load"), QDialogButtonBox::AcceptRole);
    LoadButton->setObjectName(QStringLiteral("LoadButton"));
    LoadButton->setDefault(true);
    CancelButton = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    outer->addWidget(buttons);

    // Has to follow the creation of the Load button, since tell hands that button to each page.
    // The signals are connected only afterwards, so adding the tabs does not run pageChanged.
    makePages();
    // A page that sets the button itself (its boxes changed) is held to
    // the one rule too.
    LoadButton->installEventFilter(this);

    connect(ProgramEdit, &QComboBox::editTextChanged, this, [this] { UpdateLoadButton(); });
    // The pages hear of the new debugger first, because their answer on the Load button may depend
    // on it.
    connect(DebuggerCombo, &QComboBox::currentIndexChanged, this, [this] {
        for (TPropertySheet* page : FSheets) tell(page, cmLoadProcSetDebugger);
        UpdateLoadButton();
    });
    connect(Pages, &QTabWidget::currentChanged, this, [this](int Index) { pageChanged(Index); });
    connect(BrowseButton, &QPushButton::clicked, this, [this] {
        TOpenDialog dlg;
        dlg.Title = QStringLiteral("Load Process");
        dlg.Filter = QStringLiteral("All files (*)|*");
        dlg.FileName = ProgramName();
        if (dlg.Execute()) ProgramEdit->setEditText(dlg.FileName);
    });
    // Nothing is stored until the contents pass the check. A sheet in front means a remote load,
    // so the local fields go into the history only when the built-in page is in front. All sheets
    // save, not just the visible one, and accept comes last because done tells the pages to close.
    connect(LoadButton, &QPushButton::clicked, this, [this] {
        if (!LoadButton->isEnabled() || !ValidContents()) return;
        FRemoteLoad = CurrentSheet() != nullptr;
        if (!FRemoteLoad) {
            ProgramEdit->UpdateHistory();
            if (!Parameters().isEmpty()) ParamsEdit->UpdateHistory();
            if (!WorkingDirectory().isEmpty()) WorkDirEdit->UpdateHistory();
        }
        for (TPropertySheet* page : FSheets) {
            tell(page, cmPropertySheetSaveOptions);
            TPropertySheetMessage m;
            page->PropertySheetBroadcast(cmLoadProcGetAfterLoad, reinterpret_cast<qintptr>(&m));
            // An index of -1 means the page has no choice to give, and the current one stands. If
            // several pages answer, the last one wins.
            if (m.Index != -1) FAfterLoad = m.Index;
        }
        accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    UpdateLoadButton();
}

TLoadProcessDlg::~TLoadProcessDlg()
{
    // The pages own their controls: take them out of the tabs before the
    // pages go.
    LoadButton->removeEventFilter(this);
    for (TPropertySheet* page : FSheets)
        if (QWidget* w = page->PageWidget()) {
            Pages->removeTab(Pages->indexOf(w));
            w->setParent(nullptr);
        }
    // Taking out the tab in front can fire currentChanged and so run pageChanged, which walks
    // FSheets and FShown. Both are kept until the last tab is out, and the pages themselves go
    // only after that.
    FSheets.clear();
    FShown = nullptr;
    FSheetOwner.reset();
}

// Creates the registered sheets under one owner, which the destructor resets to free them. A sheet
// that cannot be created or has no widget is left out. The rest get their start values before
// their tab is added.
void TLoadProcessDlg::makePages()
{
    FSheetOwner = std::make_unique<TComponent>(nullptr);
    for (const TRegisteredPropertySheet& r : RegisteredPropertySheetsOf(LoadProcessDialog)) {
        TPropertySheet* page = CreateRegisteredPropertySheet(r.className, FSheetOwner.get());
        if (!page) continue;
        QWidget* w = page->PageWidget();
        if (!w) {
            delete page; // nothing to show
            continue;
        }
        FSheets.append(page);
        for (const int msg :
             {cmLoadProcSetAfterLoad, cmLoadProcSetDebugger, cmLoadProcSetLoadButton, cmPropertySheetLoadOptions})
            tell(page, msg);
        page->PageHidden(); // the "Load" page is in front
        // The tab shows the last part of the dotted path: "A.B.C" gives "C".
        Pages->addTab(w, r.pagePath.section(QLatin1Char('.'), -1));
    }
}

void TLoadProcessDlg::tell(TPropertySheet* Page, int Msg)
{
    TPropertySheetMessage m;
    m.WParam = FRemote;
    m.Debugger = Debugger();
    m.Button = LoadButton;
    m.Index = FAfterLoad;
    // The earlier value is put back instead of false, so a call made while the rule is already
    // being applied does not end that state too soon.
    const bool applying = FApplyingRule;
    FApplyingRule = true; // the page's own button rule is applied by UpdateLoadButton
    Page->PropertySheetBroadcast(Msg, reinterpret_cast<qintptr>(&m));
    FApplyingRule = applying;
}

// Finds the sheet whose widget is in front. Null means the built-in "Load" page, and the callers
// use that to tell a local load from a remote one.
TPropertySheet* TLoadProcessDlg::CurrentSheet() const
{
    QWidget* w = Pages->currentWidget();
    for (TPropertySheet* page : FSheets)
        if (page->PageWidget() == w) return page;
    return nullptr;
}

void TLoadProcessDlg::pageChanged(int)
{
    TPropertySheet* now = CurrentSheet();
    // The old page is told it is hidden before the new one is told it is shown. FShown is null
    // while the built-in page is in front.
    if (FShown && FShown != now) FShown->PageHidden();
    FShown = now;
    if (now) {
        const bool applying = FApplyingRule;
        FApplyingRule = true;
        now->PageShown();
        FApplyingRule = applying;
    }
    UpdateLoadButton();
}

// When a page switches the Load button by itself, the rule is run again at once. The rule's own
// setEnabled calls also raise this event; the flag stops them from looping back. The event is
// passed on, not swallowed.
bool TLoadProcessDlg::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched == LoadButton && Event->type() == QEvent::EnabledChange && !FApplyingRule) UpdateLoadButton();
    return QDialog::eventFilter(Watched, Event);
}

// With nothing selected the index is -1, and value() then gives a null pointer instead of reading
// outside the list.
TDebugger* TLoadProcessDlg::Debugger() const { return FDebuggers.value(DebuggerCombo->currentIndex()); }
QString TLoadProcessDlg::ProgramName() const { return ProgramEdit->currentText().trimmed(); }
QString TLoadProcessDlg::Parameters() const { return ParamsEdit->currentText().trimmed(); }
QString TLoadProcessDlg::WorkingDirectory() const { return WorkDirEdit->currentText().trimmed(); }

// Without a debugger Load is off. With the built-in page in front it needs a program name; with a
// sheet in front the sheet decides: it is sent the button, may disable it, and the state it leaves
// is read back. The flag is set throughout, so those changes do not call this method again.
void TLoadProcessDlg::UpdateLoadButton()
{
    if (FApplyingRule) return;
    FApplyingRule = true;
    bool enabled = Debugger() != nullptr;
    if (enabled) {
        if (TPropertySheet* page = CurrentSheet()) {
            // A page without a rule of its own leaves Load enabled.
            LoadButton->setEnabled(true);
            TPropertySheetMessage m;
            m.Button = LoadButton;
            page->PropertySheetBroadcast(cmLoadProcSetLoadButton, reinterpret_cast<qintptr>(&m));
            enabled = LoadButton->isEnabled();
        } else {
            enabled = !ProgramName().isEmpty();
        }
    }
    LoadButton->setEnabled(enabled);
    FApplyingRule = false;
}

// The local fields are checked only when the built-in page is in front, and the first one that
// fails gets a message and the focus. An empty working directory is allowed. A relative program
// name is looked up from the host's own current directory.
bool TLoadProcessDlg::ValidContents()
{
    if (!CurrentSheet()) {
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
    }
    // A page refuses by returning 1. The loop does not stop at the first refusal, so every page
    // gets to check its contents.
    bool refused = false;
    for (TPropertySheet* page : FSheets)
        if (page->PropertySheetBroadcast(cmPropertySheetValidate, 0) == 1) refused = true;
    return !refused;
}

void TLoadProcessDlg::done(int Result)
{
    // Accept and reject both come through here, and the flag makes sure the pages hear of the
    // close once even if done is called again. They get 1 for Load and 0 for Cancel.
    if (!FClosed) {
        FClosed = true;
        for (TPropertySheet* page : FSheets)
            page->PropertySheetBroadcast(cmPropertySheetClose, Result == Accepted ? 1 : 0);
    }
    QDialog::done(Result);
}

IPtr<TRemoteRunOptions> LoadProcessRemoteOptions()
{
    // One object for the whole run, so the remote settings are still there when the dialog opens
    // again. It is held through a pointer that is not deleted, which keeps it out of the
    // destruction of statics at exit.
    static auto* options = new IPtr<TRemoteRunOptions>(new TRemoteRunOptions);
    return *options;
}

// Returns a reference so that the caller can store the new choice. The start value of -1 means
// none yet, which AfterLoadCommand also turns into -1.
int& LoadProcessAfterLoad()
{
    static int choice = -1;
    return choice;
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
    // Last, because it fills the list and sets the Attach button, and both must exist by then.
    Refresh();
}

void TAttachProcessDlg::Refresh()
{
    // Read before clear, which drops the selection. A process that has ended since then is not
    // found again, so nothing is selected and the Attach button goes off.
    const std::int64_t keep = ProcessId();
    ProcessList->clear();
    for (const TLocalProcessInfo& p : LocalProcesses()) {
        auto* item = new QTreeWidgetItem(ProcessList, {p.Name, QString::number(p.Pid)});
        // The id is stored as a number beside its text, and SelectProcess and ProcessId read this
        // value, not the text.
        item->setData(1, Qt::UserRole, QVariant::fromValue<qlonglong>(p.Pid));
    }
    if (keep) SelectProcess(keep);
    UpdateAttachButton();
}

// Returns false and leaves the selection alone when the id is not in the list.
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

// Zero stands for no selection, which is why the callers test for a value above zero.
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
    // No selection gets a message of its own; the ids that must not be attached to are refused
    // below by number. AttachProcess makes the same test on the id for callers that do not use the
    // dialog.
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
