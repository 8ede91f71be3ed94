// The to-do list model and its parse-thread client (IDEToDoList.h).
#include "tasklist/IDEToDoList.h"

#include "TaskListLog.h"
#include "tasklist/IDEToDoAddDlg.h"
#include "tasklist/IDEToDoTable.h"
#include "tasklist/IDEToDoUpdaters.h"

#include "hostcore/Registrations.h"
#include "hostcore/Settings.h"
#include "hostdesign/DocumentModules.h"
#include "hostdesign/ProjectModelIntf.h"
#include "hostdesign/ToolsAPI.h"
#include "ornithhostcore/PascalUnitManager.h"
#include "rtl/Exceptions.h"
#include "rtl/StringList.h"

#include <QClipboard>
#include <QCollator>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QThread>

namespace {

// The ini section that ReadFilters and WriteFilters share. Both must use the same section and the
// same three keys, or the hidden names saved at one run are not found at the next.
const QString tdlSection = QStringLiteral("ToDo List");

IPtr<IOTAProject> tdlActiveProject()
{
    const auto services = Supports<IOTAModuleServices>(KestrixIDEServices());
    if (!services) return {};
    const IPtr<IOTAProjectGroup> group = services->MainProjectGroup();
    return group ? group->GetActiveProject() : IPtr<IOTAProject>();
}

QStringList tdlProjectFiles(const IPtr<IOTAProject>& Project)
{
    QStringList r;
    if (const auto modules = Supports<IOTAProjectModules>(Project))
        for (int i = 0; i < modules->GetModuleCount(); ++i)
            if (const QString f = modules->GetModuleInfo(i).FileName; !f.isEmpty()) r << f;
    return r;
}

// Watches the window's showing and hiding for the parse thread.
class TVisibilityWatch : public QObject {
public:
    // The form is the parent, so the watch dies with the window at the latest. FVisible refers to
    // a field of the list, which is why SetDisplayForm deletes the watch before the list goes
    // away.
    TVisibilityWatch(QWidget* Form, std::atomic<bool>& Visible) : QObject(Form), FVisible(Visible)
    {
        Form->installEventFilter(this);
        // The window may already be showing when the watch is attached, and no Show event would
        // follow to say so.
        FVisible = Form->isVisible();
    }
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        if (Event->type() == QEvent::Show) FVisible = true;
        if (Event->type() == QEvent::Hide) FVisible = false;
        // The base method returns false, so the window still gets the event.
        return QObject::eventFilter(Watched, Event);
    }

private:
    std::atomic<bool>& FVisible;
};

// The manager creator of source files: those the host's source updaters
// read (Pascal and C files).
class TSourceManagerCreator : public TToDoManagerCreator {
public:
    // The source file name stays empty, so TSourceToDoManager::IsManager compares against Name
    // alone.
    IPtr<IToDoManager> CreateManager(const QString& Name, bool IsManaged) override
    {
        return IPtr<IToDoManager>(new TSourceToDoManager(Name, {}, IsManaged));
    }
    bool CanHandleFile(const QString& FileName) override
    {
        // To-do files are left to the project manager creator. A file without a registered handler
        // is refused here, and TToDoList::CreateManager then returns an empty pointer for it
        // unless another creator takes it.
        return !IsToDoFile(FileName) && GetCFileHandler(FileName) != nullptr;
    }
};

struct ListState {
    std::mutex Lock; // held while the parse thread runs the list's parse
    IPtr<TToDoList> List;
    // A lock apart from Lock: creators are looked up when managers are made, and that need not
    // wait until a running parse lets Lock go.
    std::mutex CreatorsLock;
    QList<TToDoManagerCreator*> Creators;
};
ListState& tdlState()
{
    static ListState s;
    return s;
}

// Splits the work in two steps: Prepare copies editor texts while on the main thread, and Parse
// then works from those copies under the state's lock. The list is looked up anew in both, so a
// list that has been freed is simply skipped.
class TToDoListParseThread : public TInterfacedObject, public Pasmgr::IParseThreadParser {
public:
    KX_INTERFACES(Pasmgr::IParseThreadParser)
    void Prepare() override
    {
        // Only the main thread reads the editors; a wake from elsewhere
        // parses the copies already taken.
        const QCoreApplication* app = QCoreApplication::instance();
        if (app && QThread::currentThread() != app->thread()) return;
        // The list changes only on the main thread: no lock, and no wait for
        // a running parse.
        if (const IPtr<TToDoList> list = tdlState().List) list->TakeSnapshots();
    }
    void Parse() override
    {
        // Held for the whole parse. FreeToDoList takes the same lock before it removes the list,
        // so the list cannot go away in the middle of a run.
        std::lock_guard g(tdlState().Lock);
        if (tdlState().List) tdlState().List->Parse();
    }
};
// Takes the list's parser out of the parse thread.
kx::RegistrationHandle gToDoListParser;

// Filled by initialization and emptied when gToDoListParser runs its removal. It keeps a reference
// so that the very same parser object can be handed to RemoveParser.
IPtr<Pasmgr::IParseThreadParser>& tdlParser()
{
    static IPtr<Pasmgr::IParseThreadParser> p;
    return p;
}

void tdlWakeParseThread() { Pasmgr::ParseThread().Modified(); }

// The list's sort: a quicksort with the middle element as pivot, the left
// part by recursion, the right part by iteration.
template <class Compare>
void tdlQuickSort(QList<IPtr<INTAToDoItem>>& L, qsizetype Lo, qsizetype Hi, Compare& Cmp)
{
    // Example with 3, 1, 2: the pivot is 1, so 3 and 1 swap, giving 1, 3, 2 with i = 1 and j = 0.
    // The left part is done, Lo becomes 1, and the next round swaps 3 and 2. Equal elements may
    // change places, so the sort is not stable.
    while (Lo < Hi) {
        qsizetype i = Lo, j = Hi;
        // Held by a reference of its own, because the swaps below can move another element into
        // the middle place.
        const IPtr<INTAToDoItem> pivot = L[(Lo + Hi) / 2];
        do {
            while (i < Hi && Cmp(L[i], pivot) < 0) ++i;
            while (j > Lo && Cmp(L[j], pivot) > 0) --j;
            // Both indexes step on even when they meet on one element. Without that step the loop
            // would not end once i equals j.
            if (i <= j) {
                if (i != j) L.swapItemsAt(i, j);
                ++i;
                --j;
            }
        } while (i <= j);
        if (Lo < j) tdlQuickSort(L, Lo, j, Cmp);
        Lo = i;
    }
}

} // namespace

IPtr<IOTAProject> ToDoActiveProject() { return tdlActiveProject(); }

// This text and the next one are keys of the kind filter, and the hidden ones are saved by name
// under HiddenItems. With a changed text, a saved hidden mark would no longer match.
QString HasViewKind() { return QStringLiteral("Open source files"); }
QString InProjectKind() { return QStringLiteral("Current project source files"); }
QString ToDoStatusText(bool Checked) { return Checked ? QStringLiteral("Completed") : QStringLiteral("Pending"); }

// ---- the list ----------------------------------------------------------------------

TToDoList::TToDoList()
{
    FExtension = kx::addExtension(IPtr<IInterface>(static_cast<IOTAToDoServices*>(this)), QStringLiteral("To-Do List"));
    ReadFilters();
    SubscribeHostEvents();
    // The table is shared beyond one list. A table that exists already keeps its options; they are
    // read just after a new one is made.
    if (!Table()) {
        CreateSharedTable();
        ReadTableOptions();
    }
}

TToDoList::~TToDoList()
{
    WriteFilters();
    // After FreeToDoList this is the second call, as BeforeDestruction has made one already, so
    // UnsubscribeHostEvents must bear being called twice.
    UnsubscribeHostEvents();
}

void TToDoList::BeforeDestruction()
{
    // The visibility watch is the window's child and writes into this
    // list: it goes first, as the window may outlive the list.
    SetDisplayForm(nullptr);
    UnsubscribeHostEvents();
    std::lock_guard g(FManagerLock);
    FProjectManager = nullptr;
    // Managers and the extension are let go here and not in the destructor, since references held
    // elsewhere could otherwise keep the list from being destroyed.
    FOTAManagerList.clear();
    FExtension.reset();
}

// Adding does not collate. The manager's items appear with the next collation, for instance
// through UpdateList.
int TToDoList::AddManager(const IPtr<IOTAToDoManager>& Manager)
{
    std::lock_guard g(FManagerLock);
    FOTAManagerList.append(Manager);
    return int(FOTAManagerList.size()) - 1;
}

int TToDoList::AddNotifier(const IPtr<IInterface>& Notifier)
{
    FNotifiers.append(Notifier);
    return int(FNotifiers.size()) - 1;
}

void TToDoList::RemoveNotifier(int Index)
{
    // The slot is emptied and not removed, so the indexes handed out for other notifiers stay
    // valid. Code that walks FNotifiers must expect empty entries.
    if (Index >= 0 && Index < FNotifiers.size()) FNotifiers[Index] = nullptr;
}

IPtr<INTAToDoItem> TToDoList::GetItem(int Index)
{
    // The parse thread can rebuild the list between a caller's GetItemCount and this call, so an
    // index that was good a moment ago may still throw EListError.
    std::lock_guard g(FItemsLock);
    if (Index < 0 || Index >= FItems.size())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
    return FItems.at(Index);
}

int TToDoList::GetItemCount()
{
    std::lock_guard g(FItemsLock);
    return int(FItems.size());
}

void TToDoList::RemoveManager(int Index)
{
    std::lock_guard g(FManagerLock);
    if (Index < 0 || Index >= FOTAManagerList.size() || !FOTAManagerList.at(Index)) return;
    FOTAManagerList.removeAt(Index);
    // Collate takes FManagerLock again while it is held here, so that lock has to be a recursive
    // one. The same goes for FItemsLock, which Collate holds when it calls SortItems.
    Collate();
}

// Gathers again from what the managers have already parsed. It does not read any source, so a
// changed file also needs its manager marked as not parsed.
void TToDoList::UpdateList()
{
    std::lock_guard g(FManagerLock);
    Collate();
}

// ---- managers ----------------------------------------------------------------------

IPtr<IToDoManager> TToDoList::FindManager(const QString& Name)
{
    std::lock_guard g(FManagerLock);
    for (const IPtr<IToDoManager>& m : FManagerList)
        if (m->IsManager(Name)) return m;
    return {};
}

void TToDoList::WireManager(const IPtr<IToDoManager>& Manager)
{
    // Managers of other classes have no OnDeleteRequest and pass through unwired. For source
    // managers the request arrives from ProjectChanged when the manager finds it is no longer
    // needed.
    if (auto* source = dynamic_cast<TSourceToDoManager*>(Manager.get()))
        source->OnDeleteRequest = [this](TSourceToDoManager* M) {
            // This reference keeps the manager alive while the list drops its own references to
            // it. The request comes from inside one of the manager's methods.
            const IPtr<IToDoManager> m(static_cast<ISourceToDoManager*>(M));
            // The project manager is held in a field as well as in the list. If the field stayed
            // set, AddItem would go on writing through a manager that the list no longer shows.
            if (FProjectManager && static_cast<IToDoManager*>(FProjectManager.get()) == m.get())
                FProjectManager = nullptr;
            DeleteManager(m);
        };
}

// The first registered creator that accepts the file makes the manager. There is no check for an
// existing manager of that name, so callers look with FindManager or ProjectManager where a double
// could arise. The result is empty when no creator accepts the file.
IPtr<IToDoManager> TToDoList::CreateManager(const QString& FileName, bool Parse, const IPtr<IToDoManager>& Owner)
{
    IPtr<IToDoManager> manager;
    for (TToDoManagerCreator* c : ToDoManagerCreators()) {
        if (!c->CanHandleFile(FileName)) continue;
        manager = c->CreateManager(FileName, bool(Owner));
        break;
    }
    if (!manager) return {};
    WireManager(manager);
    if (Owner) Owner->AddManagedItem(manager);
    {
        std::lock_guard g(FManagerLock);
        FManagerList.append(manager);
        std::lock_guard copy(FSnapshotManagersLock);
        // Parse holds FManagerLock for its whole run. This second list has a lock of its own that
        // is held briefly, so TakeSnapshots on the main thread need not wait for a parse. Every
        // change of FManagerList must be repeated here.
        FSnapshotManagers = FManagerList;
    }
    if (Parse) tdlWakeParseThread();
    return manager;
}

// An empty Manager is allowed and leads to a collation alone; ProjectModuleRemoved relies on this
// when the file had no manager.
void TToDoList::DeleteManager(const IPtr<IToDoManager>& Manager)
{
    std::lock_guard g(FManagerLock);
    if (Manager) {
        // Managed items stand in FManagerList too, beside their owner, so they must be taken out
        // with it.
        for (int i = 0; i < Manager->GetManagedItemCount(); ++i) FManagerList.removeAll(Manager->GetManagedItem(i));
        FManagerList.removeAll(Manager);
        std::lock_guard copy(FSnapshotManagersLock);
        FSnapshotManagers = FManagerList;
    }
    Collate();
}

QList<IPtr<IToDoManager>> TToDoList::Managers()
{
    std::lock_guard g(FManagerLock);
    // A copy, so the caller can walk it without the lock and keeps the managers alive meanwhile.
    return FManagerList;
}

IPtr<ISourceToDoManager> TToDoList::ProjectManager()
{
    std::lock_guard g(FManagerLock);
    return FProjectManager;
}

void TToDoList::AddItem(const QString& Body)
{
    if (!ProjectManager()) {
        if (const IPtr<IOTAProject> project = tdlActiveProject()) {
            const QFileInfo f(project->GetFileName());
            const IPtr<IToDoManager> m =
                CreateManager(f.dir().filePath(f.completeBaseName() + QStringLiteral(".todo")), false, {});
            std::lock_guard g(FManagerLock);
            FProjectManager = Supports<ISourceToDoManager>(m);
        }
    }
    // With no project and no project manager the text is dropped silently. With a project, the
    // manager throws if its file can be neither opened nor made.
    if (const IPtr<ISourceToDoManager> m = ProjectManager()) m->AddItem(0, Body);
}

// ---- parsing and collation -----------------------------------------------------------

void TToDoList::Parse()
{
    std::lock_guard g(FManagerLock);
    // Nobody sees the list while the window is hidden, so it is emptied and FNeedsParsing notes
    // the work left over. The managers' own items and parsed marks are not touched.
    if (!DisplayFormVisible()) {
        {
            std::lock_guard items(FItemsLock); // the window may be reading them
            FItems.clear();
        }
        UpdateDisplay(0);
        FNeedsParsing = true;
        return;
    }
    // Walks a copy of the list, so the loop holds even if parsing a manager leads to a change of
    // FManagerList on this thread. Managers still marked as parsed are skipped, which limits a run
    // to the changed files.
    for (const IPtr<IToDoManager>& m : QList<IPtr<IToDoManager>>(FManagerList)) {
        if (m->GetIsParsed()) continue;
        try {
            m->Parse();
        } catch (const Exception&) {
            // A file that cannot be read lists nothing.
        }
    }
    Collate();
    FNeedsParsing = false;
}

void TToDoList::TakeSnapshots()
{
    // Parse does no work for a hidden window either, so copies of the texts would be wasted.
    if (!DisplayFormVisible()) return;
    QList<IPtr<IToDoManager>> managers;
    {
        std::lock_guard g(FSnapshotManagersLock);
        // The lock covers just the copying of the list. Taking the texts below can be slow and
        // runs without it.
        managers = FSnapshotManagers;
    }
    for (const IPtr<IToDoManager>& m : std::as_const(managers)) {
        auto* source = dynamic_cast<TSourceToDoManager*>(m.get());
        if (!source || source->GetIsParsed()) continue;
        try {
            source->TakeSnapshot();
        } catch (const Exception& e) {
            // Its parse lists nothing until the next copy.
            qCWarning(lcTaskList, "Taking the text of %s failed: %s", qUtf8Printable(source->GetName()),
                      qUtf8Printable(e.Message()));
        }
    }
}

void TToDoList::Collate()
{
    std::lock_guard g(FManagerLock);
    // A hidden window keeps the old counts and items; Parse is what empties them.
    if (!DisplayFormVisible()) return;
    FNumPending = 0;
    FTotalCount = 0;
    FNumHidden = 0;
    try {
        // Held from the clearing to the end of the sort, so a reader on another thread sees either
        // the old list or the finished new one. It is taken after FManagerLock, and other code
        // that needs both must keep that order.
        std::lock_guard items(FItemsLock);
        FItems.clear();
        // InternalAdd asks these tables for hidden marks right afterwards, so Reset has to leave
        // the marks in place.
        FCategories.Reset();
        FOwners.Reset();
        for (const IPtr<IToDoManager>& m : FManagerList)
            for (int i = 0; i < m->GetItemCount(); ++i)
                if (const IPtr<INTAToDoItem> item = m->GetItem(i)) InternalAdd(item);
        for (const IPtr<IOTAToDoManager>& m : FOTAManagerList)
            for (int i = 0; m && i < m->GetItemCount(); ++i)
                if (const IPtr<INTAToDoItem> item = m->GetItem(i)) InternalAdd(item);
        SortItems();
    } catch (...) {
        // The list may be partly filled when an item throws, so the window is told the present
        // count before the exception goes on. FItemsLock has been released by then.
        UpdateDisplay(-1);
        throw;
    }
    UpdateDisplay(-1);
}

// Sorts one item into shown or hidden and keeps the counts. With five items, two of them checked
// while FShowChecked is off and nothing else hidden, FTotalCount is 5, FNumHidden 2, FNumPending
// 3, and FItems holds three.
void TToDoList::InternalAdd(const IPtr<INTAToDoItem>& Item)
{
    ++FTotalCount;
    bool allowed = false;
    auto* source = dynamic_cast<TSourceToDoItem*>(Item.get());
    auto shown = [&](const QString& Kind) { return FKinds.Contains(Kind) && !FKinds.IsHidden(Kind); };
    if (!source) {
        // The item comes from an outside manager. Its kind is entered in the table so that the
        // filters know of it.
        FKinds.Set(Item->GetKind(), 1);
        allowed = true;
    } else if (dynamic_cast<TProjectToDoItem*>(source)) {
        allowed = shown(ProjectItemKind());
    } else {
        TSourceToDoManager* m = source->Manager();
        // Two grounds can admit a source item: an open view or membership of the project. If the
        // view kind is hidden, an open file that the project lists still shows through the second.
        // FViewFiles matches the name exactly as given, while FProjectFiles holds lower-case
        // names.
        allowed = shown(HasViewKind()) && FViewFiles.contains(m->GetSourceFileName());
        if (shown(InProjectKind()))
            allowed = allowed || m->IsManaged() || FProjectFiles.contains(m->GetName().toLower());
    }
    const QString category = Item->GetCategory();
    const QString owner = Item->GetOwner();
    // Entered before the hidden test, so that the category or owner of a hidden item is still
    // known to the filter table and can be shown again.
    if (!category.isEmpty() && !FCategories.Contains(category)) FCategories.Set(category, 1);
    if (!owner.isEmpty() && !FOwners.Contains(owner)) FOwners.Set(owner, 1);
    const bool checked = Item->GetChecked();
    const bool hidden = (checked && !FShowChecked) || (!category.isEmpty() && FCategories.IsHidden(category))
                        || (!owner.isEmpty() && FOwners.IsHidden(owner)) || !allowed;
    if (hidden) {
        ++FNumHidden;
    } else {
        FItems.append(Item);
        if (!category.isEmpty()) FCategories.CountUp(category);
        if (!owner.isEmpty()) FOwners.CountUp(owner);
    }
    // Pending items count even when a filter hides them, so FNumPending can be larger than the
    // number of shown items.
    if (!checked) ++FNumPending;
}

int TToDoList::SortCompare(const IPtr<INTAToDoItem>& A, const IPtr<INTAToDoItem>& B)
{
    const QCollator collator;
    return SortCompare(collator, A, B);
}

// The texts compare by the locale's collation, through a collator of the
// caller's (the shared default one would stay behind on the parse thread).
int TToDoList::SortCompare(const QCollator& Collator, const IPtr<INTAToDoItem>& A, const IPtr<INTAToDoItem>& B)
{
    auto texts = [&] { return Collator.compare(A->GetText(), B->GetText()); };
    auto sign = [](int V) { return V < 0 ? -1 : V > 0 ? 1 : 0; };
    int r = 0;
    switch (FSortOrder) {
    case tdsActionItem: r = texts(); break;
    case tdsStatus: r = int(A->GetChecked()) - int(B->GetChecked()); break;
    case tdsType: r = Collator.compare(A->GetKind(), B->GetKind()); break;
    // Priority 0 means none and counts as 6, which puts such items after priority 5: for 0 against
    // 5 the result is 6 - 5 = 1. With the pivot at -1 they come first.
    case tdsPriority: {
        const int a = A->GetPriority() == 0 ? 6 : A->GetPriority();
        const int b = B->GetPriority() == 0 ? 6 : B->GetPriority();
        r = a - b;
        break;
    }
    case tdsModule:
        r = Collator.compare(A->GetModuleName(), B->GetModuleName());
        // Within one file, items at 40 and 900 keep that order whichever way the modules are
        // sorted, because this return skips the pivot. Items of the project's to-do file have
        // another kind and fall through to the comparison of texts.
        if (r == 0 && A->GetKind() == QLatin1String("$Source") && B->GetKind() == QLatin1String("$Source")
            && A->GetData() != B->GetData())
            return sign(A->GetData() - B->GetData()); // file order in both directions
        break;
    case tdsOwner: r = Collator.compare(A->GetOwner(), B->GetOwner()); break;
    case tdsCategory: r = Collator.compare(A->GetCategory(), B->GetCategory()); break;
    }
    // The pivot is 1 or -1 and turns the order round. Ties fall back to the text under the text
    // order's own pivot, so turning the priorities round does not turn the texts of equal
    // priorities.
    r = sign(r) * FSortPivots[FSortOrder];
    if (r == 0 && FSortOrder != tdsActionItem) r = sign(texts()) * FSortPivots[tdsActionItem];
    return r;
}

void TToDoList::SortItems()
{
    std::lock_guard items(FItemsLock);
    if (FItems.isEmpty()) return;
    const QCollator collator;
    auto cmp = [&](const IPtr<INTAToDoItem>& A, const IPtr<INTAToDoItem>& B) { return SortCompare(collator, A, B); };
    tdlQuickSort(FItems, 0, FItems.size() - 1, cmp);
}

// ---- display -----------------------------------------------------------------------

void TToDoList::SetDisplayForm(QWidget* Form)
{
    // The old watch goes first, since it would otherwise go on writing the old window's state into
    // FDisplayVisible. The new watch sets the flag from its window; with no form it stays false,
    // and parsing rests.
    delete FVisibilityWatch.data();
    FVisibilityWatch = nullptr;
    FDisplayForm = Form;
    FDisplayVisible = false;
    if (Form) FVisibilityWatch = new TVisibilityWatch(Form, FDisplayVisible);
}

void TToDoList::UpdateDisplay(int Count)
{
    const QPointer<QWidget> form = FDisplayForm;
    if (!form) return;
    // A count of -1 asks for the number of items at this moment; Parse passes 0 itself when it has
    // emptied the list. The number is fixed here, before the queued call runs.
    if (Count == -1) Count = GetItemCount();
    // The window's handler is set once, on the main thread, before it shows.
    QMetaObject::invokeMethod(
        form.data(),
        [form, handler = OnUpdateDisplay, Count] {
            if (form && handler) handler(Count);
        },
        Qt::QueuedConnection);
}

QString TToDoList::DisplayCaption()
{
    QString caption = QStringLiteral("To-Do List");
    if (const IPtr<IOTAProject> project = tdlActiveProject())
        caption += QStringLiteral(" - ") + QFileInfo(project->GetFileName()).completeBaseName();
    return caption;
}

void TToDoList::UpdateDisplayCaption()
{
    if (FDisplayForm) FDisplayForm->setWindowTitle(DisplayCaption());
    if (OnDisplayCaption) OnDisplayCaption(DisplayCaption());
}

void TToDoList::SetShowChecked(bool Value)
{
    if (Value == FShowChecked) return;
    // Collate reads the flag under the same lock. A new collation is needed, as sorting alone
    // cannot bring back items that were left out of FItems.
    std::lock_guard g(FManagerLock);
    FShowChecked = Value;
    Collate();
}

void TToDoList::SetSortOrder(TToDoSortOrder Order)
{
    {
        // The parse thread's collation sorts under the same lock.
        std::lock_guard items(FItemsLock);
        // Choosing the current order again turns it round, and each order remembers its direction.
        // Priority chosen twice has its pivot negated; after a change to owner and back, priority
        // is still in the turned direction.
        if (Order == FSortOrder) FSortPivots[Order] = -FSortPivots[Order];
        else FSortOrder = Order;
        SortItems();
    }
    UpdateDisplay(-1);
}

// ---- export ------------------------------------------------------------------------

QString TToDoList::ItemsText()
{
    // Every value is followed by a tab, the last one too, and the line ends with CR and LF. The
    // header and the item lines must list their six columns in the same order.
    auto line = [](const QStringList& Values) {
        QString s;
        for (const QString& v : Values) s += v + u'\t';
        return s + QStringLiteral("\r\n");
    };
    std::lock_guard items(FItemsLock);
    QString text = line({QStringLiteral("Action Item"), QStringLiteral("Status"), QStringLiteral("Priority"),
                         QStringLiteral("Owner"), QStringLiteral("Category"), QStringLiteral("Module")});
    for (const IPtr<INTAToDoItem>& i : FItems)
        text += line({TrimText(i->GetText()), ToDoStatusText(i->GetChecked()), QString::number(i->GetPriority()),
                      i->GetOwner(), i->GetCategory(), i->GetModuleName()});
    return text;
}

void TToDoList::CopyTextToClipboard()
{
    // The text is complete and FItemsLock released before the clipboard is touched.
    const QString text = ItemsText();
    if (QClipboard* clipboard = QGuiApplication::clipboard()) {
        clipboard->clear();
        clipboard->setText(text);
    }
}

void TToDoList::CopyTableToClipboard()
{
    if (tdlActiveProject() && Table()) Table()->CopyToClipboard();
}

// ---- filters -----------------------------------------------------------------------

void TToDoList::ReadFilters()
{
    std::lock_guard g(FManagerLock);
    FCategories.Clear();
    FOwners.Clear();
    FKinds.Clear();
    // These kinds must be in the table before the saved marks are applied. InternalAdd admits a
    // source item just when its kind is both present and not hidden, so without them no source
    // item would show.
    for (const QString& kind : {HasViewKind(), InProjectKind(), ProjectItemKind()}) FKinds.Set(kind, 1);
    TRegistryIniFile* ini = AppIniFile();
    if (!ini) return;
    auto read = [&](const QString& Key, TToDoFilterList& Table) {
        TStringList names;
        names.SetDelimitedText(ini->ReadString(tdlSection, Key, QString()));
        for (const QString& name : names) Table.SetHidden(name, true);
    };
    read(QStringLiteral("HiddenCategories"), FCategories);
    read(QStringLiteral("HiddenOwners"), FOwners);
    read(QStringLiteral("HiddenItems"), FKinds);
}

void TToDoList::WriteFilters()
{
    std::lock_guard g(FManagerLock);
    TRegistryIniFile* ini = AppIniFile();
    if (!ini) return;
    auto write = [&](const QString& Key, const TToDoFilterList& Table) {
        TStringList names;
        for (const QString& name : Table.ListValues(true, false))
            if (Table.IsHidden(name)) names.Add(name);
        // Written even when nothing is hidden: the empty text replaces the names saved earlier,
        // which would otherwise come back at the next reading.
        ini->WriteString(tdlSection, Key, names.DelimitedText());
    };
    write(QStringLiteral("HiddenCategories"), FCategories);
    write(QStringLiteral("HiddenOwners"), FOwners);
    write(QStringLiteral("HiddenItems"), FKinds);
}

// ---- what the host tells -------------------------------------------------------------

void TToDoList::ProjectModuleModified(const QString& FileName)
{
    // SetIsParsed(false) also wakes the parse thread. A file without a manager is ignored.
    if (const IPtr<IToDoManager> m = FindManager(FileName)) m->SetIsParsed(false);
}

void TToDoList::ProjectModuleRemoved(const QString& FileName)
{
    {
        std::lock_guard g(FManagerLock);
        FProjectFiles.remove(FileName.toLower());
    }
    DeleteManager(FindManager(FileName));
}

void TToDoList::ProjectModuleAdded(const QString& FileName)
{
    if (FileName.isEmpty() || IsToDoFile(FileName)) return;
    {
        std::lock_guard g(FManagerLock);
        // Entered before the search for a manager: a file that is already open has one, but must
        // count as a project file from now on.
        FProjectFiles.insert(FileName.toLower());
    }
    if (FindManager(FileName)) return;
    CreateManager(FileName, true, {});
}

void TToDoList::ProjectModuleRenamed(const QString& OldName, const QString& NewName)
{
    const IPtr<IToDoManager> m = FindManager(OldName);
    // The project manager is left out, because it takes its file name from the active project in
    // CreateUpdater.
    if (!m || (FProjectManager && m.get() == static_cast<IToDoManager*>(FProjectManager.get()))) return;
    for (int i = 0; i < m->GetManagedItemCount(); ++i)
        if (const IPtr<IToDoManager> owned = m->GetManagedItem(i)) owned->Rename(OldName, NewName);
    m->Rename(OldName, NewName);
    std::lock_guard g(FManagerLock);
    // The new name is entered only if the old one was there, so renaming an open file outside the
    // project does not make it a project file.
    if (FProjectFiles.remove(OldName.toLower())) FProjectFiles.insert(NewName.toLower());
}

void TToDoList::RefreshProjectFiles()
{
    QSet<QString> files;
    for (const QString& f : tdlProjectFiles(tdlActiveProject())) files.insert(f.toLower());
    std::lock_guard g(FManagerLock);
    FProjectFiles = files;
}

void TToDoList::ActiveProjectChanged()
{
    // Must come before ReadFilters, which clears the tables and would lose marks that have not
    // been saved. Without a project the present filters stay.
    WriteFilters();
    const IPtr<IOTAProject> project = tdlActiveProject();
    if (project) ReadFilters();
    RefreshProjectFiles();
    {
        // Every manager asks whether the project lists its file: the
        // project's files are read once for all.
        const TToDoProjectFilesScope files(project);
        std::lock_guard g(FManagerLock);
        // ProjectChanged can lead back through OnDeleteRequest to DeleteManager, which changes
        // FManagerList. The copy keeps the loop valid and each manager alive until its method has
        // returned.
        const QList<IPtr<IToDoManager>> managers = FManagerList;
        for (qsizetype i = managers.size() - 1; i >= 0; --i) managers.at(i)->ProjectChanged();
        const QList<IPtr<IOTAToDoManager>> outside = FOTAManagerList;
        for (qsizetype i = outside.size() - 1; i >= 0; --i)
            if (const auto m = Supports<IToDoManager>(outside.at(i))) m->ProjectChanged();
    }
    // Runs after the managers that are no longer needed have gone, and makes managers for project
    // files still lacking one. They are created without waking the parse thread; the single wake
    // at the end serves them all.
    EnumProjectUnits(project);
    UpdateDisplayCaption();
    if (Table()) Table()->Caption = project ? QFileInfo(project->GetFileName()).fileName() : QString();
    tdlWakeParseThread();
}

void TToDoList::EnumProjectUnits(const IPtr<IOTAProject>& Project)
{
    if (!Project) return;
    const QStringList files = tdlProjectFiles(Project);
    std::lock_guard g(FManagerLock);
    // If the list was empty at the start, there is no earlier manager to find, and the search
    // through all managers for each file is saved.
    const bool hadManagers = !FManagerList.isEmpty();
    for (const QString& f : files) {
        FProjectFiles.insert(f.toLower());
        if (hadManagers && FindManager(f)) continue;
        // A to-do file does not get a second manager here: once FProjectManager is set, the entry
        // is passed over.
        if (IsToDoFile(f)) {
            // The project's to-do file: its manager is the list's project manager.
            if (!FProjectManager) FProjectManager = Supports<ISourceToDoManager>(CreateManager(f, false, {}));
            continue;
        }
        CreateManager(f, false, {});
    }
}

void TToDoList::ViewInserted(const QString& FileName)
{
    if (IsToDoFile(FileName)) return;
    {
        std::lock_guard g(FManagerLock);
        FViewFiles.insert(FileName);
    }
    IPtr<IToDoManager> m = FindManager(FileName);
    if (!m) m = CreateManager(FileName, false, {});
    if (!m) return;
    // The open module's updater replaces one made by a file handler, so that parsing and edits
    // work on the open document.
    if (const auto source = Supports<ISourceToDoManager>(m))
        if (const IPtr<TDocumentModule> module = kx::findModule(FileName))
            if (const auto updater = Supports<IToDoUpdater>(module)) source->SetUpdater(updater);
    m->SetIsParsed(false);
}

void TToDoList::ViewRemoved(const QString& FileName)
{
    if (IsToDoFile(FileName)) return;
    {
        std::lock_guard g(FManagerLock);
        FViewFiles.remove(FileName);
    }
    const auto source = Supports<ISourceToDoManager>(FindManager(FileName));
    if (!source) return;
    source->SetUpdater({});
    // A project file keeps its manager after its view closes, and with the updater cleared
    // GetUpdater looks for a new one when next asked. Other files had their manager for the view
    // alone.
    if (!source->InProject()) DeleteManager(source);
}

// ---- creators and the one list -------------------------------------------------------

void RegisterToDoManagerCreator(TToDoManagerCreator* Creator)
{
    if (!Creator) return;
    std::lock_guard g(tdlState().CreatorsLock);
    // A creator registered twice would stand in the list twice and be deleted twice by
    // finalization, which owns whatever is still registered. One that has been unregistered is not
    // deleted there.
    if (!tdlState().Creators.contains(Creator)) tdlState().Creators.append(Creator);
}

void UnRegisterToDoManagerCreator(TToDoManagerCreator* Creator)
{
    std::lock_guard g(tdlState().CreatorsLock);
    tdlState().Creators.removeOne(Creator);
}

QList<TToDoManagerCreator*> ToDoManagerCreators()
{
    std::lock_guard g(tdlState().CreatorsLock);
    return tdlState().Creators;
}

IPtr<TToDoList> ToDoList()
{
    // The parse thread holds the state's lock while it parses; the list
    // only changes on the main thread, so reading the pointer needs none.
    return tdlState().List;
}

namespace IDEToDoList {

void CreateToDoList()
{
    if (tdlState().List) return;
    IPtr<TToDoList> list(new TToDoList);
    {
        std::lock_guard g(tdlState().Lock);
        tdlState().List = list;
    }
    // The Add/Edit dialog offers the owners and categories of listed items.
    TAddToDoItemForm::OwnersSource() = [] {
        const IPtr<TToDoList> l = ToDoList();
        if (!l) return QStringList();
        std::lock_guard g(l->ManagerLock());
        return l->Owners().ListValues(false, false);
    };
    TAddToDoItemForm::CategoriesSource() = [] {
        const IPtr<TToDoList> l = ToDoList();
        if (!l) return QStringList();
        std::lock_guard g(l->ManagerLock());
        return l->Categories().ListValues(false, false);
    };
}

void FreeToDoList()
{
    IPtr<TToDoList> list;
    {
        std::lock_guard g(tdlState().Lock); // waits for a running parse
        // Once the state is empty, a later Parse finds no list, so BeforeDestruction below works
        // on a list that the parse thread no longer reaches.
        list = std::exchange(tdlState().List, nullptr);
    }
    TAddToDoItemForm::OwnersSource() = nullptr;
    TAddToDoItemForm::CategoriesSource() = nullptr;
    if (list) list->BeforeDestruction();
}

void initialization()
{
    RegisterToDoManagerCreatorProc = &RegisterToDoManagerCreator;
    UnRegisterToDoManagerCreatorProc = &UnRegisterToDoManagerCreator;
    RegisterToDoManagerCreator(new TProjectManagerCreator);
    RegisterToDoManagerCreator(new TSourceManagerCreator);
    tdlParser() = IPtr<Pasmgr::IParseThreadParser>(new TToDoListParseThread);
    Pasmgr::ParseThread().AddParser(tdlParser());
    gToDoListParser = kx::RegistrationHandle([] {
        // The exchange empties the pointer before the removal, so a second call would find nothing
        // to remove.
        if (tdlParser()) Pasmgr::ParseThread().RemoveParser(std::exchange(tdlParser(), nullptr));
    });
}

void finalization()
{
    // The order matters: the parser goes first so that no new parse is started, then the list, and
    // the creators last, since the list makes its managers through them.
    gToDoListParser.reset();
    FreeToDoList();
    RegisterToDoManagerCreatorProc = nullptr;
    UnRegisterToDoManagerCreatorProc = nullptr;
    QList<TToDoManagerCreator*> creators;
    {
        std::lock_guard g(tdlState().CreatorsLock);
        creators = std::exchange(tdlState().Creators, {});
    }
    qDeleteAll(creators);
}

} // namespace IDEToDoList
