// The View menu's host windows: each a docked window of the main window
// (TDockableToolbarForm) over the host's stand-ins.
#include "HostCommands.h"

#include "hostcore/Folders.h"
#include "hostcore/MessageView.h"
#include "hostdebugkernel/Dbk.h"
#include "hostdebugkernel/DbkBreakpoints.h"
#include "hostdebugkernel/Dbkhelper.h"
#include "hostdebugkernel/DebugMgr.h"
#include "hostdebugkernel/RunMenu.h"
#include "hostdesign/ComponentRoot.h"
#include "hostdesign/DesktopForms.h"
#include "hostdesign/EditWindows.h"
#include "hostdesign/FileDoors.h"
#include "hostdesign/GraphModel.h"
#include "hostdesign/IDEEvents.h"
#include "hostdesign/MainMenu.h"
#include "hostdesign/ObjectInspector.h"
#include "hostdesign/PaletteWindow.h"
#include "hostdesign/PlatformAPI.h"
#include "hostdesign/PlatformCompilers.h"
#include "hostdesign/ProjectAPI.h"
#include "hostdesign/ProjectModel.h"
#include "loom/Classes.h"
#include "loom/Dialogs.h"
#include "loom/Menus.h"
#include "rtl/IniFiles.h"

#include <QDir>
#include <QDockWidget>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLayout>
#include <QLineEdit>
#include <QMainWindow>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

namespace kx {

namespace {

// A docked window showing one tree, filled again each time it shows and
// whenever something it follows changes.
class TTreeToolForm : public TDockableToolbarForm {
public:
    // Section serves as the form's name and as the stem of the tree's object name: "WatchWindow"
    // gives "WatchWindowTree". The constructor leaves the tree empty, because Populate belongs to
    // the derived class and cannot be reached from here; Open does the first fill.
    TTreeToolForm(const QString& Section, const QString& Caption, const QStringList& Columns)
        : TDockableToolbarForm(Application(), Section)
    {
        SetName(Section);
        SetCaption(Caption);
        tree_ = new QTreeWidget(Widget());
        tree_->setObjectName(Section + QStringLiteral("Tree"));
        tree_->setColumnCount(int(Columns.size()));
        tree_->setHeaderLabels(Columns);
        // A single column needs no heading, so the Projects and Structure trees show none.
        tree_->setHeaderHidden(Columns.size() < 2);
        tree_->header()->setStretchLastSection(true);
        Widget()->layout()->addWidget(tree_);
    }
    QTreeWidget* Tree() const { return tree_; }
    // Shows the window in front, filled.
    void Open()
    {
        Fill();
        ShowDockableForm(this);
        // The form may have been made earlier and its dock closed since, so the dock is shown
        // explicitly; there may also be no dock at all.
        if (QDockWidget* dock = DockWidget()) dock->show();
    }
    // Fills it again once the current events are done (never inside the
    // debugger's notifications).
    void FillLater()
    {
        // Many changes in one burst lead to a single refill: the first sets pending_ and the
        // others return here until the timer has run.
        if (pending_) return;
        pending_ = true;
        QPointer<QTreeWidget> guard(tree_);
        // With the tree as its context, the timer does not fire once the tree is gone, which also
        // keeps the captured this from being used after the form's widgets were destroyed.
        QTimer::singleShot(0, tree_, [this, guard] {
            if (!guard) return;
            // Cleared before Fill, so that a change reported while the tree is being filled can
            // queue another round.
            pending_ = false;
            Fill();
        });
    }
    // Rebuilds the tree from nothing. Clearing deletes the items, so no QTreeWidgetItem pointer
    // may be kept across a fill, and the selection and any collapsed branches are lost.
    void Fill()
    {
        tree_->clear();
        Populate();
        tree_->expandAll();
    }

protected:
    // Called by Fill with an empty tree. An implementation adds its rows through Row and may
    // simply return when there is nothing to show, which leaves the window blank.
    virtual void Populate() = 0;
    // A null Parent makes a top-level row. Either way the new item belongs to the tree, so callers
    // never delete it.
    QTreeWidgetItem* Row(QTreeWidgetItem* Parent, const QStringList& Texts)
    {
        return Parent ? new QTreeWidgetItem(Parent, Texts) : new QTreeWidgetItem(tree_, Texts);
    }

private:
    QTreeWidget* tree_ = nullptr;
    bool pending_ = false;
};

// View > Projects: the project group's projects with their files and their
// target platforms.  Each project's "Target Platforms" lists the platforms
// its personality compiles for; activating one (a double-click, or Enter)
// adds it to the project and makes it the active platform (shown in bold).
class TProjectsForm : public TTreeToolForm {
public:
    TProjectsForm()
        : TTreeToolForm(QStringLiteral("ProjectManager"), QStringLiteral("Projects"), {QStringLiteral("Project")})
    {
        // The handler captures this, so the destructor has to remove it by the number kept in
        // added_.
        added_ = ProjectModuleAdded().Add([this](const QString&, const QString&) { FillLater(); });
        QObject::connect(Tree(), &QTreeWidget::itemActivated, Tree(),
                         [this](QTreeWidgetItem* item, int) { ActivatePlatform(item); });
    }
    ~TProjectsForm() override { ProjectModuleAdded().Remove(added_); }

protected:
    // Two roles carry what a row stands for. Qt::UserRole holds the project's file name on project
    // and platform rows and the file's own path on file rows; kPlatformRole is set on platform
    // rows alone.
    void Populate() override
    {
        const auto services = hostModuleServices();
        const auto group = services ? services->MainProjectGroup() : IPtr<IOTAProjectGroup>();
        if (!group) return;
        const IPtr<IOTAProject> active = services->GetActiveProject();
        for (int i = 0; i < group->GetProjectCount(); ++i) {
            const IPtr<IOTAProject> project = group->GetProject(i);
            if (!project) continue;
            QTreeWidgetItem* node = Row(nullptr, {QFileInfo(project->GetFileName()).fileName()});
            QFont f = node->font(0);
            // The active project's row is the bold one.
            f.setBold(project == active);
            node->setFont(0, f);
            node->setData(0, Qt::UserRole, project->GetFileName());
            if (const auto custom = Supports<ICustomProject>(project))
                for (const QString& file : custom->GetProjectFileList()) {
                    QTreeWidgetItem* child = Row(node, {QFileInfo(file).fileName()});
                    child->setData(0, Qt::UserRole, file);
                }
            AddTargetPlatforms(node, project);
        }
    }

private:
    // One past Qt::UserRole, so that a platform row can hold its project's file name and its
    // platform name side by side.
    static constexpr int kPlatformRole = Qt::UserRole + 1;

    // Adds the folder only when the project keeps platforms, has a personality to ask for and the
    // platform services are there. Platforms not yet in the project are listed too, with " (not
    // added)" after their name, since activating the row is the way to add them.
    void AddTargetPlatforms(QTreeWidgetItem* node, const IPtr<IOTAProject>& project)
    {
        const auto platforms = Supports<IOTAProjectPlatforms>(project);
        const auto custom = Supports<ICustomProject>(project);
        const auto known = Supports<IOTAPlatformServices>(KestrixIDEServices());
        if (!platforms || !custom || !known) return;
        QTreeWidgetItem* folder = Row(node, {QStringLiteral("Target Platforms")});
        const QString current = project->GetCurrentPlatform();
        for (const QString& name : known->AllPlatforms()) {
            // A platform without a compiler for this personality is left out, as the project could
            // not be built for it.
            if (!::Compiler(custom->GetPersonality(), name)) continue;
            QString text = known->GetPlatformDisplayName(name);
            if (!platforms->GetSupported(name)) text += QStringLiteral(" (not added)");
            QTreeWidgetItem* row = Row(folder, {text});
            row->setData(0, kPlatformRole, name);
            row->setData(0, Qt::UserRole, project->GetFileName());
            QFont f = row->font(0);
            f.setBold(name == current);
            row->setFont(0, f);
        }
    }

    // Runs for every activated row. Project, file and folder rows have no platform name and end at
    // the first check.
    void ActivatePlatform(QTreeWidgetItem* item)
    {
        const QString name = item ? item->data(0, kPlatformRole).toString() : QString();
        if (name.isEmpty()) return;
        const QString file = item->data(0, Qt::UserRole).toString();
        for (const IPtr<IOTAProject>& project : openProjects()) {
            // The row holds the project's file name and not a pointer, so the project is looked up
            // again among the open ones; if it was closed meanwhile, nothing is changed.
            if (project->GetFileName() != file) continue;
            if (const auto platforms = Supports<IOTAProjectPlatforms>(project)) {
                // The platform is added before it is made the current one. The project is only
                // marked as modified here, not saved.
                platforms->SetSupported(name, true);
                project->SetCurrentPlatform(name);
                project->MarkModified();
            }
        }
        // Deferred, because a fill at this point would delete the item whose activation signal is
        // still being delivered.
        FillLater();
    }

    int added_ = 0;
};

// Follows the debugger manager: filled again at each stop, start and end.
class TDebugToolForm : public TTreeToolForm {
public:
    using TTreeToolForm::TTreeToolForm;
    // Called once, from the constructor of each derived window. A second call would overwrite
    // created_ and destroyed_, and the destructor could then no longer remove the first pair of
    // handlers.
    void Follow()
    {
        cookies_ << DebugMgr().ThreadStateChanged.Add([this](Debug::TThread*, std::int32_t) { FillLater(); });
        created_ = DebugMgr().ProcessCreated.Add([this](TProcess*) { FillLater(); });
        destroyed_ = DebugMgr().ProcessDestroyed.Add([this](TProcess*) { FillLater(); });
    }
    // The handlers hold this, so all of them must be gone from the debugger manager before the
    // form is.
    ~TDebugToolForm() override
    {
        for (int c : cookies_) DebugMgr().ThreadStateChanged.Remove(c);
        DebugMgr().ProcessCreated.Remove(created_);
        DebugMgr().ProcessDestroyed.Remove(destroyed_);
    }

protected:
    // The thread whose state the windows show, or null when there is no process, it is running or
    // it has terminated. The manager's current thread counts only if it belongs to the current
    // process; otherwise the process's own current thread is taken, which may be null as well.
    static Debug::TThread* stoppedThread()
    {
        TProcess* p = DebugMgr().CurrentProcess();
        if (!p || !IsStoppedState(p->State()) || p->State() == psTerminated) return nullptr;
        Debug::TThread* t = DebugMgr().CurrentThread();
        return t && t->Process() == p ? t : p->CurrentThread();
    }

private:
    QList<int> cookies_;
    int created_ = 0, destroyed_ = 0;
};

// View > Debug Windows > Breakpoints: the session's source breakpoints,
// with the hits in the current process.
class TBreakpointsForm : public TDebugToolForm {
public:
    TBreakpointsForm()
        : TDebugToolForm(QStringLiteral("BreakpointList"), QStringLiteral("Breakpoint List"),
                         {QStringLiteral("Filename"), QStringLiteral("Line"), QStringLiteral("Pass Count")})
    {
        Follow();
    }

protected:
    void Populate() override
    {
        // The rows come from the session's list, so breakpoints stay visible without a process.
        // This set only supplies the hits: a session breakpoint with no match on both file and
        // line in it shows 0.
        const QList<TDbkBreakpoint*> set = SourceBreakpointsOf(DebugMgr().CurrentProcess());
        for (const auto& [file, line] : SessionSourceBreakpoints()) {
            int hits = 0;
            for (TDbkBreakpoint* b : set)
                if (b->FileName == file && b->Line == line) hits = b->HitCount();
            Row(nullptr, {file, QString::number(line), QString::number(hits)});
        }
        // The current process's address breakpoints, by address.
        for (TDbkAddrBreakpoint* b : AddressBreakpointsOf(DebugMgr().CurrentProcess()))
            Row(nullptr, {QStringLiteral("$") + AddrToString(b->Address), QString(), QString::number(b->HitCount())});
    }
};

// View > Debug Windows > CPU Windows: the instructions from the stopped
// thread's address on, disassembled by its debugger; the current one is
// marked.
class TCPUForm : public TDebugToolForm {
public:
    // The most rows one fill shows; the list ends earlier at an instruction that cannot be
    // disassembled.
    static constexpr int kInstructions = 32;
    TCPUForm()
        : TDebugToolForm(QStringLiteral("CPUWindow"), QStringLiteral("CPU"),
                         {QString(), QStringLiteral("Address"), QStringLiteral("Instruction")})
    {
        Follow();
    }

protected:
    // Walks forward from the thread's current address. Each step that can fail, from the thread's
    // context to the flat address, leaves the window empty.
    void Populate() override
    {
        Debug::TThread* t = stoppedThread();
        const IPtr<IDbkProc> proc = t ? t->Process()->GetDbkProc() : nullptr;
        IPtr<IDbkTContext> context;
        if (!proc || !t->DbkThread || t->DbkThread->getContext(context) != DBK_OK || !context) return;
        DbkProcAddr_t at;
        if (context->currAddr(at) != DBK_OK) return;
        // flat moves along with the loop while current keeps the start, so the "=>" mark lands on
        // the first row only.
        std::uint64_t flat = 0, current = 0;
        if (!TryGetFlatAddr(at, flat)) return;
        current = flat;
        for (int i = 0; i < kInstructions; ++i) {
            char text[256] = {};
            std::int32_t size = 0, type = 0;
            // A size of zero or less would keep the loop at the same address, or move it
            // backwards, so it ends the list just as an error does.
            if (proc->disasmAt(at, size, type, text, sizeof text, 1) != DBK_OK || size <= 0) break;
            Row(nullptr,
                {flat == current ? QStringLiteral("=>") : QString(), AddrToString(at), QString::fromUtf8(text)});
            // The size just reported leads to the next instruction: 3 bytes at flat address $1000
            // put the next row at $1003. at is rebuilt to match, with W[0] carried over from the
            // address before.
            flat += std::uint64_t(size);
            at = MakeDbkAddr(flat, at.W[0]);
        }
    }
};

// View > Debug Windows > Call Stack: the frames of the stopped thread, each
// with its source file and line where the debugger names one.
class TCallStackForm : public TDebugToolForm {
public:
    TCallStackForm()
        : TDebugToolForm(QStringLiteral("CallStackWindow"), QStringLiteral("Call Stack"),
                         {QStringLiteral("Frame"), QStringLiteral("File"), QStringLiteral("Line")})
    {
        Follow();
    }

protected:
    void Populate() override
    {
        Debug::TThread* t = stoppedThread();
        if (!t) return;
        // Frames count from 1, the innermost.
        const int count = t->GetCallCount();
        // The upper bound is included, as frame numbers start at 1: a count of 3 asks for frames
        // 1, 2 and 3.
        for (int i = 1; i <= count; ++i) {
            const QString header = t->GetCallHeader(i);
            // A frame without a header gets no row, so the row number in the tree can differ from
            // the frame number.
            if (header.isEmpty()) continue;
            QString file, line;
            DbkProcAddr_t start, end, address;
            std::int32_t frame = 0;
            DbkCodePos_t pos;
            // The position is an extra: when it cannot be had, the frame still gets its row, with
            // the file and line left empty. A line is shown only together with a known file.
            if (t->DbkThread && t->DbkThread->getCallPos(i, start, end, frame, address, pos) == DBK_OK) {
                file = debuggeeSourceFile(t->Process(), pos.FileIndex);
                if (!file.isEmpty() && pos.Line > 0) line = QString::number(pos.Line);
            }
            QTreeWidgetItem* row = Row(nullptr, {header, QFileInfo(file).fileName(), line});
            // The whole path where the name alone is shown.
            row->setToolTip(1, file);
            // The full path is kept with the row, since the visible text is the bare file name and
            // two folders may hold files of the same name.
            row->setData(1, Qt::UserRole, file);
        }
    }
};

// View > Debug Windows > Watches: the watch expressions with their values
// in the stopped thread; the line below adds one.
class TWatchesForm : public TDebugToolForm {
public:
    TWatchesForm()
        : TDebugToolForm(QStringLiteral("WatchWindow"), QStringLiteral("Watch List"),
                         {QStringLiteral("Name"), QStringLiteral("Value")})
    {
        // Added to the layout after the base class put the tree there, so the entry line sits
        // below it.
        auto* line = new QWidget(Widget());
        auto* layout = new QHBoxLayout(line);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* edit = new QLineEdit(line);
        edit->setObjectName(QStringLiteral("WatchExpression"));
        auto* add = new QPushButton(QStringLiteral("&Add Watch"), line);
        add->setObjectName(QStringLiteral("AddWatchButton"));
        layout->addWidget(edit, 1);
        layout->addWidget(add);
        Widget()->layout()->addWidget(line);
        // Shared by the button and the Enter key. The expression is trimmed, and one of blanks
        // alone is ignored.
        auto addWatch = [this, edit] {
            if (edit->text().trimmed().isEmpty()) return;
            DebugMgr().AddWatch(edit->text().trimmed());
            edit->clear();
            // Filled at once and not through FillLater: this runs from a click or a key, not from
            // one of the debugger's notifications.
            Fill();
        };
        QObject::connect(add, &QPushButton::clicked, add, addWatch);
        QObject::connect(edit, &QLineEdit::returnPressed, edit, addWatch);
        Follow();
    }

protected:
    void Populate() override
    {
        Debug::TThread* t = stoppedThread();
        for (const QString& expression : DebugMgr().Watches()) {
            // What a watch shows without a stopped thread, and also when an evaluation fails and
            // leaves no text.
            QString value = QStringLiteral("<process not accessible>");
            if (t && t->DbkThread) {
                char result[1024] = {};
                char type[256] = {};
                DbkBool canModify = 0;
                DbkProcAddr_t address{};
                std::int32_t size = 0, eval = 0;
                const QByteArray e = expression.toUtf8();
                // Text in result counts even when the call does not return DBK_OK, so whatever the
                // evaluator wrote there is shown in place of the value. Both buffers start zeroed,
                // which makes result[0] a test for text.
                if (t->DbkThread->evaluate(e.constData(), result, sizeof result, canModify, 0, DbkCodePos_t{}, 0,
                                           address, size, type, sizeof type, eval)
                        == DBK_OK
                    || result[0])
                    value = QString::fromUtf8(result);
            }
            Row(nullptr, {expression, value});
        }
    }
};

// View > Object Inspector: the inspector's window, docked.
class TInspectorForm : public TDockableToolbarForm {
public:
    TInspectorForm() : TDockableToolbarForm(Application(), QStringLiteral("PropertyInspector"))
    {
        SetName(QStringLiteral("PropertyInspector"));
        SetCaption(QStringLiteral("Object Inspector"));
        inspector_ = new TObjectInspector(Widget());
        inspector_->setObjectName(QStringLiteral("ObjectInspector"));
        Widget()->layout()->addWidget(inspector_);
    }
    void Open()
    {
        // Refreshed each time the window is opened, before it is shown.
        inspector_->Refresh();
        ShowDockableForm(this);
        if (QDockWidget* dock = DockWidget()) dock->show();
    }

private:
    TObjectInspector* inspector_;
};

// View > Structure: the nodes of the Structure view's context (the
// active designer's, or the source's), filled each time it is shown.
class TStructureForm : public TTreeToolForm {
public:
    TStructureForm()
        : TTreeToolForm(QStringLiteral("StructureView"), QStringLiteral("Structure"), {QStringLiteral("Node")})
    {}

protected:
    // The context is asked for anew at each fill, so the tree follows whichever designer or source
    // is current then. Calls that return a code are taken as successful on 0, and without a view
    // or a context the tree stays empty.
    void Populate() override
    {
        const IPtr<IOTAStructureView> view = StructureView();
        const IPtr<IOTAStructureContext> context = view ? view->GetStructureContext() : IPtr<IOTAStructureContext>();
        if (!context) return;
        int count = 0;
        if (context->Get_RootNodeCount(count) != 0) return;
        for (int i = 0; i < count; ++i) {
            IPtr<IOTAStructureNode> node;
            if (context->GetRootStructureNode(i, node) == 0 && node) add(nullptr, node, 0);
        }
    }

private:
    // Adds a node's row and then its children's, depth first, so the tree keeps the order of the
    // nodes.
    void add(QTreeWidgetItem* Parent, const IPtr<IOTAStructureNode>& Node, int Depth)
    {
        QTreeWidgetItem* item = Row(Parent, {Node->GetCaption()});
        // Bounds the recursion should nodes nest endlessly. Roots have depth 0; a node at depth 64
        // still passes its children on, and those at 65 get a row but no children.
        if (Depth > 64) return;
        for (int i = 0; i < Node->GetChildCount(); ++i)
            if (const IPtr<IOTAStructureNode> child = Node->GetStructureChild(i)) add(item, child, Depth + 1);
    }
};

// A palette class dropped onto the active designer's root, where the root
// places it; says so when there is no designer or it takes no such class.
void dropOnActiveDesigner(const QString& ClassName)
{
    IRoot* root = ActiveRoot();
    TPersistentClass cls = GetClass(ClassName);
    // Checked before the class, so that a missing designer gets its own message. A class name that
    // is not registered ends in the second message, together with a root that refuses the class.
    if (!root) {
        MessageDlg(QStringLiteral("No designer is open to take a %1.").arg(ClassName), mtInformation, mbOK);
        return;
    }
    if (!cls || !root->CreateComponentPos(cls, 8, 8))
        MessageDlg(QStringLiteral("The designer takes no %1.").arg(ClassName), mtInformation, mbOK);
}

// View > Tool Palette: the palette window, docked.
class TPaletteForm : public TDockableToolbarForm {
public:
    TPaletteForm() : TDockableToolbarForm(Application(), QStringLiteral("ToolForm"))
    {
        SetName(QStringLiteral("ToolForm"));
        SetCaption(QStringLiteral("Tool Palette"));
    }
    // ShowComponentPalette supplies the palette's window, and the first call moves it into this
    // form. It may return null, in which case the form is shown without it.
    void Open()
    {
        TComponentPaletteWindow* palette = ShowComponentPalette();
        // Once the palette sits in this form, the block is skipped. Running it at every opening
        // would connect the signal again, and one double-click would then drop several components.
        if (palette && palette->parentWidget() != Widget()) {
            palette->setParent(Widget());
            // Makes the former top-level window a plain child that the layout can place. Changing
            // the parent also hides a widget, hence the show() below.
            palette->setWindowFlags(Qt::Widget);
            Widget()->layout()->addWidget(palette);
            // A class activated on the palette (double-click, Enter) drops
            // onto the designer in front.
            QObject::connect(palette->Tree(), &QTreeWidget::itemActivated, palette, [](QTreeWidgetItem* item) {
                // Top-level rows are passed over; only a row beneath another one names a class to
                // drop.
                if (item && item->parent()) dropOnActiveDesigner(item->text(0));
            });
        }
        if (palette) palette->show();
        ShowDockableForm(this);
        if (QDockWidget* dock = DockWidget()) dock->show();
    }
};

// One window of each kind while the host runs (the application owns them).
template <class Form>
Form* formOf()
{
    // Searches the existing tool windows by type, so a second opening finds the window of the
    // first. A new one registers with the application through its base class's constructor, and
    // callers must not delete what they get.
    for (TDockableToolbarForm* f : dockableToolbarForms())
        if (auto* mine = dynamic_cast<Form*>(f)) return mine;
    return new Form;
}

// View > Desktops: the layouts of the tool windows a person saved by
// name (which window shows, and its size), one file each in the
// user's desktop folder; choosing one restores it.
QString desktopFolder() { return fnAppDataDir() + QStringLiteral("/Desktops"); }

QStringList savedDesktops()
{
    QStringList names;
    for (const QFileInfo& f :
         QDir(desktopFolder()).entryInfoList({QStringLiteral("*.kxdesk")}, QDir::Files, QDir::Name | QDir::IgnoreCase))
        names << f.completeBaseName();
    return names;
}

// A name that stays a file of the desktop folder: no separators, no
// leading dot.
bool desktopName(QString& Name)
{
    // The trimmed name goes back to the caller, so " Debug " is used as "Debug". Of the refused
    // ones, "../x" fails on its leading dot and "a/b" on its separator; both would lead out of the
    // plain file names savedDesktops lists.
    Name = Name.trimmed();
    if (Name.isEmpty() || Name.startsWith(QLatin1Char('.')) || Name.contains(QLatin1Char('/'))
        || Name.contains(QLatin1Char('\\'))) {
        MessageDlg(QStringLiteral("'%1' is not a valid desktop name.").arg(Name), mtError, mbOK);
        return false;
    }
    return true;
}

// Expects a name that desktopName has passed or that savedDesktops returned, as it puts the path
// together without checking.
QString desktopFile(const QString& Name)
{
    return desktopFolder() + QLatin1Char('/') + Name + QStringLiteral(".kxdesk");
}

// The host's own tool windows by their desktop section, made when a
// desktop shows one that was not made yet.
void makeHostWindowsOf(const TMemIniFile& Desktop);

void fillDesktops();

void saveDesktopAs()
{
    QString name;
    // Cancelling the question ends quietly, while a name that is refused has already been reported
    // by desktopName.
    if (!InputQuery(QStringLiteral("Save Desktop"), QStringLiteral("&Desktop name:"), name) || !desktopName(name))
        return;
    try {
        QDir().mkpath(desktopFolder());
        // The layout is gathered in memory and written by UpdateFile at the end, so an exception
        // from saveDesktop comes before anything is written.
        TMemIniFile desktop;
        desktop.Rename(desktopFile(name), false);
        saveDesktop(desktop, false);
        desktop.UpdateFile();
    } catch (const Exception& e) {
        MessageDlg(e.Message(), mtError, mbOK);
        return;
    }
    // Rebuilds the menu so that the new desktop appears in it; deleteDesktop does the same to take
    // its entry away.
    fillDesktops();
}

void deleteDesktop()
{
    QString name;
    if (!InputQuery(QStringLiteral("Delete Desktop"), QStringLiteral("&Desktop name:"), name) || !desktopName(name))
        return;
    if (!QFile::remove(desktopFile(name))) {
        MessageDlg(QStringLiteral("There is no desktop named '%1'.").arg(name), mtError, mbOK);
        return;
    }
    fillDesktops();
}

void useDesktop(const QString& Name)
{
    try {
        TMemIniFile desktop(desktopFile(Name));
        // Must come before loadDesktop: the windows the desktop shows have to exist before their
        // layout can be restored.
        makeHostWindowsOf(desktop);
        loadDesktop(desktop);
    } catch (const Exception& e) {
        MessageDlg(e.Message(), mtError, mbOK);
    }
}

// Rebuilds the whole Desktops menu from the files in the folder. It clears the menu first, so
// repeated calls do not pile up entries, and does nothing when the menu is not there.
void fillDesktops()
{
    TMenuItem* menu = HostMainMenu()->FindItem(QStringLiteral("ViewDesktopsMenu"));
    if (!menu) return;
    menu->Clear();
    auto add = [menu](const QString& Name, const QString& Caption, std::function<void()> Command) {
        auto* item = new TMenuItem(menu);
        // The separator comes without a name and without a command; both are set only when given.
        if (!Name.isEmpty()) item->SetName(Name);
        item->SetCaption(Caption);
        if (Command) item->OnClick = [Command = std::move(Command)](TComponent*) { Command(); };
        menu->Add(item);
        return item;
    };
    add(QStringLiteral("ViewDesktopSaveItem"), QStringLiteral("&Save Desktop..."), saveDesktopAs);
    const QStringList names = savedDesktops();
    // Greyed while no desktop is saved, as there would be nothing to delete.
    add(QStringLiteral("ViewDesktopDeleteItem"), QStringLiteral("&Delete Desktop..."), deleteDesktop)
        ->SetEnabled(!names.isEmpty());
    if (!names.isEmpty()) add(QString(), QStringLiteral("-"), nullptr);
    int n = 0;
    for (const QString& name : names)
        add(QStringLiteral("ViewDesktopItem%1").arg(++n), name, [name] { useDesktop(name); });
}

// Without Replace, an item that already has a click handler or an action is left as it is. Replace
// takes over such an item and is meant for commands that do more than the binding they displace.
void bind(const char* Name, std::function<void()> Command, bool Replace = false)
{
    if (TMenuItem* item = HostMainMenu()->FindItem(QString::fromLatin1(Name));
        item && (Replace || (!item->OnClick && !item->Action())))
        item->OnClick = [Command = std::move(Command)](TComponent*) { Command(); };
}

} // namespace

namespace {
// Opens each window that the desktop marks as visible and leaves the others unmade. The section
// names must equal those the forms pass to their base class, such as "CPUWindow" in TCPUForm; a
// new tool window needs a line here to come back with a desktop.
void makeHostWindowsOf(const TMemIniFile& Desktop)
{
    const QStringList sections = Desktop.ReadSections();
    auto shown = [&](const QString& Section) {
        // A missing section, or one without a Visible entry, counts as hidden.
        return sections.contains(Section, Qt::CaseInsensitive)
               && Desktop.ReadBool(Section, QStringLiteral("Visible"), false);
    };
    if (shown(QStringLiteral("ProjectManager"))) formOf<TProjectsForm>()->Open();
    if (shown(QStringLiteral("PropertyInspector"))) formOf<TInspectorForm>()->Open();
    if (shown(QStringLiteral("StructureView"))) formOf<TStructureForm>()->Open();
    if (shown(QStringLiteral("ToolForm"))) formOf<TPaletteForm>()->Open();
    if (shown(QStringLiteral("BreakpointList"))) formOf<TBreakpointsForm>()->Open();
    if (shown(QStringLiteral("CallStackWindow"))) formOf<TCallStackForm>()->Open();
    if (shown(QStringLiteral("WatchWindow"))) formOf<TWatchesForm>()->Open();
    if (shown(QStringLiteral("CPUWindow"))) formOf<TCPUForm>()->Open();
}
} // namespace

// Needs the main menu with its items in place, since bind and fillDesktops look them up by name
// and skip those they do not find. The windows themselves are made at the first click and not
// here.
void installViewCommands()
{
    fillDesktops();
    bind("ViewPrjMgrItem", [] { formOf<TProjectsForm>()->Open(); });
    // The Structure view's flag, and its window.
    bind(
        "ViewStructureItem",
        [] {
            // The flag is set before the window opens, as this binding replaces the one the item
            // had.
            setStructureViewVisible(true);
            formOf<TStructureForm>()->Open();
        },
        true);
    bind("ViewObjInspItem", [] { formOf<TInspectorForm>()->Open(); });
    // The palette shows docked (the host's binding showed it floating).
    bind(
        "ViewToolPaletteItem", [] { formOf<TPaletteForm>()->Open(); }, true);
    bind("ViewMessagesItem", [] {
        // Passes the current group back in, so opening the view does not switch to another group.
        MessageView().ShowMessageView(MessageView().CurrentGroup());
        if (QMainWindow* w = hostMainWindow())
            if (auto* dock = w->findChild<QDockWidget*>(QStringLiteral("MessageViewDock"))) {
                dock->show();
                // Brings the dock to the front when it shares its place with others as a tab;
                // show() alone would leave it behind them.
                dock->raise();
            }
    });
    bind("ViewBreakpointsItem", [] { formOf<TBreakpointsForm>()->Open(); });
    bind("ViewCPUItem", [] { formOf<TCPUForm>()->Open(); });
    bind("ViewCallStackItem", [] { formOf<TCallStackForm>()->Open(); });
    bind("ViewWatchesItem", [] { formOf<TWatchesForm>()->Open(); });
}

} // namespace kx
