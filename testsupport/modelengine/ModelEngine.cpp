// A stand-in for the outside modeling engine: an add-in library that the
// host's managed add-in loader loads as "Vantrel.Studio.Modeling.so" from
// the host's bin folder.  It registers the engine's two COM classes (the
// main interop object and the options object) and adds its test face to
// the IDE services.  Diagrams are small XML files of our own
// (modelengine/DiagramFile.h), shown as a list of their element names and
// edited through the eight edit operations; the formatters run real
// programs through the host's process runner: "ornith" runs Free Pascal's
// ptop, "cpp" runs clang-format.  The engine calls the IDE back through
// the host object it is given.
#include "modelbridge/TessalyTLB.h"
#include "modelengine/DiagramFile.h"
#include "modelengine/ModelEngineTest.h"

#include "hostcore/ProcessRunner.h"
#include "hostdesign/HelpAPI.h"
#include "hostdotnet/ManagedAddIns.h"

#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QSaveFile>
#include <QSet>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// ---- the engine's state, shared by its objects -------------------------------------------------

struct TState {
    // One entry per recorded call, in order: the operation, then a space and the argument if there
    // is one.
    QStringList calls;
    // Operations whose next call is to fail. Being a set, it holds each name once, so asking twice
    // before a call still fails only one call.
    QSet<QString> failNext;
    // Formatter key to program name. Its keys also decide which formatters FormatterByKey can hand
    // out.
    QHash<QString, QString> programs{{QStringLiteral("ornith"), QStringLiteral("ptop")},
                                     {QStringLiteral("cpp"), QStringLiteral("clang-format")}};
    QStringList categories{QStringLiteral("Ornith Formatter"), QStringLiteral("C++ Formatter"),
                           QStringLiteral("Diagrams"), QStringLiteral("Audits"), QStringLiteral("General")};
    // How many of the categories concern formatters; by default that matches the first two
    // captions above.
    int formatterCategories = 2;
    // Runs parallel to pageCaptions: page 1 uses entry 0 of both. The valid page range comes from
    // this list alone, so both need the same length.
    QStringList pagePaths{QStringLiteral("Formatter.Ornith"), QStringLiteral("Formatter.C++"),
                          QStringLiteral("Modeling.Diagrams"), QStringLiteral("Modeling.General")};
    QStringList pageCaptions{QStringLiteral("Ornith"), QStringLiteral("C++"), QStringLiteral("Diagrams"),
                             QStringLiteral("General")};
    QStringList projects{QStringLiteral("Orders"), QStringLiteral("Billing")};
    bool classBrowserOffered = true;
    // Null until AttachHost succeeds and again after an interop object is destroyed, so each use
    // checks it first.
    IPtr<ITessalyHost2> host;
    int contextMenus = 0;
    // Shared by all diagram documents, which lets elements cut from one be pasted into another.
    QStringList clipboard;
};

// A local static is built on first use, so it exists whichever object asks first.
// KxManagedAddInStart resets it by assigning a fresh TState.
TState& state()
{
    static TState s;
    return s;
}

// Records the call; true when it is to fail.
bool called(const QString& operation, const QString& argument = QString())
{
    // Recorded before the outcome is decided, so calls that are made to fail appear in the list
    // too: called("Find", "Order") adds "Find Order".
    state().calls.append(argument.isEmpty() ? operation : operation + QLatin1Char(' ') + argument);
    // Removing the name makes the failure happen once, and remove answers true only if it was
    // there. Just the operation is compared, so the failure strikes whatever the argument is.
    return state().failNext.remove(operation);
}

// DiagramFileExtension answers these by position, so their order is visible to the host.
const QStringList kDiagramExtensions{QStringLiteral(".qzvClassDiagram20"), QStringLiteral(".qzvUseCaseDiagram20"),
                                     QStringLiteral(".qzvuse"), QStringLiteral(".qzvact")};
const QString kSearchForUsages = QStringLiteral("$search_for_usages.id");
const QString kUsagesViewId = QStringLiteral("7650209c-a6fc-4c29-8725-e08c1101b589");

// Compares the end of the whole name without regard to case, so "Orders.QZVACT" counts as a
// diagram. The file itself is not opened.
bool isDiagramFile(const QString& fileName)
{
    for (const QString& e : kDiagramExtensions)
        if (fileName.endsWith(e, Qt::CaseInsensitive)) return true;
    return false;
}

// ---- windows -----------------------------------------------------------------------------------

// The Model View's window: counts the context-menu events that reach it.
class TModelViewWindow : public QLabel {
public:
    TModelViewWindow() : QLabel(QStringLiteral("Model: no project")) { setObjectName(QStringLiteral("ModelTree")); }

protected:
    void contextMenuEvent(QContextMenuEvent* e) override
    {
        ++state().contextMenus;
        // Accepting the event keeps Qt from passing it on to the parent widget.
        e->accept();
    }
};

// The widget has no parent, so the caller must delete it. The label and the edit line become its
// children through the layout and go with it.
QWidget* makePageWindow(const QString& caption)
{
    auto* w = new QWidget;
    w->setObjectName(QStringLiteral("OptionPage"));
    auto* l = new QVBoxLayout(w);
    l->addWidget(new QLabel(caption));
    l->addWidget(new QLineEdit);
    return w;
}

// ---- diagram documents -------------------------------------------------------------------------

class TDiagramDocument : public TStubIDispatch, public IKPXDiagramDocument {
public:
    KX_INTERFACES(IKPXDiagramDocument)
    KX_STUB_IDISPATCH

    TDiagramDocument(QString FileName, modelengine::Diagram Diagram)
        : FFileName(std::move(FileName)), FDiagram(std::move(Diagram))
    {
        FWindow = new QListWidget;
        FWindow->setObjectName(QStringLiteral("DiagramWindow"));
        FWindow->setSelectionMode(QAbstractItemView::ExtendedSelection);
        refill();
    }
    // The window may have been placed inside the host's own windows and destroyed with them. The
    // QPointer is null by then, and deleting null does nothing.
    ~TDiagramDocument() override { delete FWindow.data(); }

    // These queries answer from the current lists and selection and are not recorded as calls, so
    // the host can poll them without filling the call list.
    HResult CanUndo(bool& Value) override { return Value = !FUndo.isEmpty(), S_OK; }
    HResult CanRedo(bool& Value) override { return Value = !FRedo.isEmpty(), S_OK; }
    HResult CanCut(bool& Value) override { return Value = !selected().isEmpty(), S_OK; }
    HResult CanCopy(bool& Value) override { return Value = !selected().isEmpty(), S_OK; }
    HResult CanPaste(bool& Value) override { return Value = !clipboard().isEmpty(), S_OK; }
    HResult CanDelete(bool& Value) override { return Value = !selected().isEmpty(), S_OK; }
    HResult CanPrint(bool& Value) override { return Value = true, S_OK; }
    HResult CanSelectAll(bool& Value) override { return Value = !FDiagram.elements.isEmpty(), S_OK; }

    // Undo and Redo are the same move with the two stacks exchanged.
    HResult Undo() override { return step(FUndo, FRedo, QStringLiteral("Undo")); }
    HResult Redo() override { return step(FRedo, FUndo, QStringLiteral("Redo")); }
    HResult Cut() override
    {
        if (called(QStringLiteral("Cut"))) return E_FAIL;
        // Taken before the removal, because refilling the window afterwards drops the selection.
        clipboard() = selected();
        return removeSelected();
    }
    HResult Copy() override
    {
        if (called(QStringLiteral("Copy"))) return E_FAIL;
        clipboard() = selected();
        return S_OK;
    }
    HResult Paste() override
    {
        if (called(QStringLiteral("Paste"))) return E_FAIL;
        // Leaves before change(), so pasting from an empty clipboard adds no undo step and does
        // not mark the document modified.
        if (clipboard().isEmpty()) return S_OK;
        // Pasted elements go to the end of the list, whatever is selected.
        change([&] { FDiagram.elements += clipboard(); });
        return S_OK;
    }
    HResult Delete() override
    {
        if (called(QStringLiteral("Delete"))) return E_FAIL;
        return removeSelected();
    }
    HResult SelectAll() override
    {
        if (called(QStringLiteral("SelectAll"))) return E_FAIL;
        FWindow->selectAll();
        return S_OK;
    }
    HResult Print() override { return called(QStringLiteral("Print")) ? E_FAIL : S_OK; }

    HResult Find(const QString& Text, bool& Found) override
    {
        if (called(QStringLiteral("Find"), Text)) return E_FAIL;
        // Remembered for FindNext, which takes no text of its own. A call made to fail returns
        // earlier and keeps the previous text.
        FSearch = Text;
        return Found = selectMatch(0), S_OK;
    }
    HResult FindNext(bool& Found) override
    {
        if (called(QStringLiteral("FindNext"))) return E_FAIL;
        // Continues one row below the current one: after a match in row 2 it starts at row 3 and
        // does not wrap around. With no current row, currentRow is -1 and the search starts at row
        // 0.
        return Found = selectMatch(FWindow->currentRow() + 1), S_OK;
    }
    HResult Window(QWidget*& Value) override { return Value = FWindow.data(), S_OK; }
    HResult Save() override
    {
        if (called(QStringLiteral("Save"), FFileName)) return E_FAIL;
        // QSaveFile writes to a temporary file and replaces the target only in commit, so a failed
        // save leaves the old diagram as it was. The modified flag is cleared only after that.
        QSaveFile f(FFileName);
        if (!f.open(QIODevice::WriteOnly) || f.write(modelengine::writeDiagram(FDiagram)) < 0 || !f.commit())
            return E_FAIL;
        FModified = false;
        return S_OK;
    }
    HResult Modified(bool& Value) override { return Value = FModified, S_OK; }
    HResult Name(QString& Value) override { return Value = QFileInfo(FFileName).fileName(), S_OK; }
    HResult FileName(QString& Value) override { return Value = FFileName, S_OK; }

private:
    static QStringList& clipboard() { return state().clipboard; }
    // Row i of the window stands for element i of the diagram. refill keeps the two in step, so
    // every change to the elements has to be followed by it.
    QStringList selected() const
    {
        QStringList r;
        for (int i = 0; i < FWindow->count(); ++i)
            if (FWindow->item(i)->isSelected()) r << FDiagram.elements.value(i);
        return r;
    }
    HResult removeSelected()
    {
        // The rows are collected before the change because the undo step must be recorded only
        // when there is something to remove.
        QList<int> rows;
        for (int i = 0; i < FWindow->count(); ++i)
            if (FWindow->item(i)->isSelected()) rows << i;
        if (rows.isEmpty()) return S_OK;
        change([&] {
            // Goes from the last row to the first so that the remaining indexes stay valid. With
            // A, B, C, D and rows 1 and 3 selected, D goes first and then B, leaving A and C.
            for (auto it = rows.rbegin(); it != rows.rend(); ++it) FDiagram.elements.removeAt(*it);
        });
        return S_OK;
    }
    // Every new edit passes through here: the old list is saved before body alters it, and the
    // redo steps are dropped because they belong to a state that the edit replaces.
    template <class F>
    void change(F&& body)
    {
        FUndo.append(FDiagram.elements);
        FRedo.clear();
        body();
        touched();
    }
    // The present list is pushed onto the other stack before it is replaced. Undoing from A, B to
    // a saved A leaves A, B as the next redo step. An empty stack is no error: the call is
    // recorded and nothing changes.
    HResult step(QList<QStringList>& from, QList<QStringList>& to, const QString& operation)
    {
        if (called(operation)) return E_FAIL;
        if (from.isEmpty()) return S_OK;
        to.append(FDiagram.elements);
        FDiagram.elements = from.takeLast();
        touched();
        return S_OK;
    }
    // Called after the elements have changed. Undoing back to the saved content still counts as
    // modified, since only Save clears the flag.
    void touched()
    {
        FModified = true;
        refill();
        if (state().host) state().host->DiagramDocumentModified(FFileName);
    }
    void refill()
    {
        // Clearing also drops the selection and the current row, so nothing is selected after an
        // edit and FindNext starts again from the top.
        FWindow->clear();
        FWindow->addItems(FDiagram.elements);
    }
    // Looks for the remembered text anywhere in an element's name, ignoring case. Without a match
    // the selection stays as it was.
    bool selectMatch(int from)
    {
        for (int i = std::max(from, 0); i < FDiagram.elements.size(); ++i) {
            if (!FDiagram.elements[i].contains(FSearch, Qt::CaseInsensitive)) continue;
            // The window allows several selected rows, so the old selection is cleared to leave
            // the match as the only one.
            FWindow->clearSelection();
            // The current row is where FindNext resumes.
            FWindow->setCurrentRow(i);
            FWindow->item(i)->setSelected(true);
            return true;
        }
        return false;
    }

    QString FFileName;
    modelengine::Diagram FDiagram;
    QPointer<QListWidget> FWindow;
    // Each step holds the complete element list as it was, not a difference, so restoring one
    // needs no other step.
    QList<QStringList> FUndo, FRedo;
    QString FSearch;
    bool FModified = false;
};

// ---- formatters --------------------------------------------------------------------------------

class TFormatter : public TStubIDispatch, public IFormatter {
public:
    KX_INTERFACES(IFormatter)
    KX_STUB_IDISPATCH
    explicit TFormatter(QString Key) : FKey(std::move(Key)) {}

    HResult Format(const QString& Code, QString& Result) override
    {
        // A failure asked for by a test returns here without touching FError, so LastErrorText
        // still gives the text of the run before.
        if (called(QStringLiteral("Format"), FKey)) return E_FAIL;
        QString error;
        if (!run(Code, Result, error)) {
            FError = error;
            return E_FAIL;
        }
        FError.clear();
        return S_OK;
    }
    HResult LastErrorText(QString& Value) override { return Value = FError, S_OK; }

private:
    // Passes the code through files in a temporary folder, which is removed when this returns. The
    // result is set only on success; every failure fills error instead.
    bool run(const QString& code, QString& result, QString& error) const
    {
        // Looked up on each run, so a program changed through the test face also applies to
        // formatters already handed out.
        const QString program = state().programs.value(FKey);
        QTemporaryDir dir;
        if (!dir.isValid()) return error = QStringLiteral("no temporary folder for %1").arg(program), false;
        const bool pascal = FKey == QLatin1String("ornith");
        const QString in = dir.filePath(pascal ? QStringLiteral("unit.pas") : QStringLiteral("unit.cpp"));
        const QString out = pascal ? dir.filePath(QStringLiteral("formatted.pas")) : in;
        QFile f(in);
        if (!f.open(QIODevice::WriteOnly) || f.write(code.toUtf8()) < 0) return error = f.errorString(), false;
        // Closing flushes the code to disk; otherwise the formatter could read an incomplete file.
        f.close();
        kx::ProcessRun r;
        r.program = program;
        r.arguments =
            pascal ? QStringList{in, out} : QStringList{QStringLiteral("-i"), QStringLiteral("-style=LLVM"), in};
        r.workingDirectory = dir.path();
        r.timeoutSeconds = 60;
        // Blocks until the program ends or the 60 seconds are over.
        const kx::ProcessOutcome o = kx::ExecWaitToString(r);
        // Checked first, because an exit code means nothing for a program that never ran.
        if (!o.started)
            return error = QStringLiteral("The formatter %1 cannot be started: %2").arg(program, o.errorText), false;
        if (o.timedOut || o.exitCode != 0)
            return error = QStringLiteral("The formatter %1 failed (exit code %2): %3")
                               .arg(program)
                               .arg(o.exitCode)
                               .arg(o.output.trimmed()),
                   false;
        QFile g(out);
        // Catches a formatter that reports success without leaving an output file.
        if (!g.open(QIODevice::ReadOnly))
            return error = QStringLiteral("The formatter %1 wrote no result").arg(program), false;
        result = QString::fromUtf8(g.readAll());
        return true;
    }

    QString FKey;
    QString FError;
};

class TFormatterService : public TStubIDispatch, public IFormatterService {
public:
    KX_INTERFACES(IFormatterService)
    KX_STUB_IDISPATCH
    HResult FormatterByKey(const QString& Key, IPtr<IFormatter>& Formatter) override
    {
        if (called(QStringLiteral("FormatterByKey"), Key)) return E_FAIL;
        // An unknown key is not a failure: the caller gets S_OK and a null formatter, and has to
        // check for it.
        Formatter = state().programs.contains(Key) ? IPtr<IFormatter>(new TFormatter(Key)) : nullptr;
        return S_OK;
    }
    HResult FormatterForFile(const QString& FileName, IPtr<IFormatter>& Formatter) override
    {
        if (called(QStringLiteral("FormatterForFile"), FileName)) return E_FAIL;
        static const QStringList pascal{QStringLiteral("pas"), QStringLiteral("pp"), QStringLiteral("inc"),
                                        QStringLiteral("opr"), QStringLiteral("lpr")};
        static const QStringList cpp{QStringLiteral("cpp"), QStringLiteral("cc"), QStringLiteral("cxx"),
                                     QStringLiteral("c"),   QStringLiteral("h"),  QStringLiteral("hpp")};
        // Only the part after the last dot counts, in lower case, so "Main.PAS" gives "pas". A
        // name with any other suffix, or none, ends in a null formatter with S_OK.
        const QString ext = QFileInfo(FileName).suffix().toLower();
        Formatter = pascal.contains(ext) ? IPtr<IFormatter>(new TFormatter(QStringLiteral("ornith")))
                    : cpp.contains(ext)  ? IPtr<IFormatter>(new TFormatter(QStringLiteral("cpp")))
                                         : nullptr;
        return S_OK;
    }
};

// ---- class browser and edit target -------------------------------------------------------------

class TClassBrowser : public TStubIDispatch, public IClassBrowserService {
public:
    KX_INTERFACES(IClassBrowserService)
    KX_STUB_IDISPATCH
    HResult DropDownIcon(int, QIcon& Value) override { return Value = QIcon(), S_OK; }
    HResult ToolbarIcon(int, QIcon& Value) override { return Value = QIcon(), S_OK; }
    HResult ViewButtonCaption(QString& Value) override { return Value = kViews.value(FView), S_OK; }
    // value answers an empty string for an index outside the list, so the host gets S_OK and no
    // text.
    HResult ViewTypeName(int Index, QString& Value) override { return Value = kViews.value(Index), S_OK; }
    HResult SelectViewType(int Index) override
    {
        // The answer is ignored here and in the next two recorded calls, so they cannot be made to
        // fail; a failure asked for is merely used up.
        called(QStringLiteral("SelectViewType"), QString::number(Index));
        return FView = Index, S_OK;
    }
    HResult CurrentViewIndex(int& Value) override { return Value = FView, S_OK; }
    HResult ProjectName(int Index, QString& Value) override { return Value = state().projects.value(Index), S_OK; }
    HResult SelectProject(int Index) override
    {
        called(QStringLiteral("SelectProject"), QString::number(Index));
        // Stored without a range check. ProjectButtonCaption reads the project list anew each
        // time, so its text follows SetProjects and is empty for an index beyond it.
        return FProject = Index, S_OK;
    }
    HResult ProjectButtonCaption(QString& Value) override { return Value = state().projects.value(FProject), S_OK; }
    HResult ExplorerShown(bool Shown) override
    {
        called(QStringLiteral("ExplorerShown"), Shown ? QStringLiteral("1") : QStringLiteral("0"));
        return S_OK;
    }

private:
    inline static const QStringList kViews{QStringLiteral("Packages"), QStringLiteral("Diagrams")};
    int FView = 0;
    int FProject = 0;
};

// Keeps no state: it offers undo and refuses redo whatever happened before, and the two operations
// only record their count, as in "ModelUndo 3".
class TEditTarget : public TStubIDispatch, public ITessalyEditTarget {
public:
    KX_INTERFACES(ITessalyEditTarget)
    KX_STUB_IDISPATCH
    HResult CanUndo(bool& Value) override { return Value = true, S_OK; }
    HResult CanRedo(bool& Value) override { return Value = false, S_OK; }
    HResult Undo(int Count) override
    {
        return called(QStringLiteral("ModelUndo"), QString::number(Count)) ? E_FAIL : S_OK;
    }
    HResult Redo(int Count) override
    {
        return called(QStringLiteral("ModelRedo"), QString::number(Count)) ? E_FAIL : S_OK;
    }
};

// ---- the interop objects -----------------------------------------------------------------------

class TInterop;
// The interop object the IDE made last (the test face's windows).
TInterop* gInterop = nullptr;

class TInterop : public TStubIDispatch, public ITessalyInterop2 {
public:
    KX_INTERFACES(ITessalyInterop2)
    KX_STUB_IDISPATCH
    ~TInterop() override
    {
        // The host may have destroyed these windows already along with its own; the pointers are
        // null in that case.
        delete FModelView.data();
        delete FClassExplorer.data();
        delete FUsages.data();
        // From here on changed documents are no longer reported, because touched() finds no host.
        state().host = nullptr;
        // Only the newest object is remembered, so an older one that goes away later must not
        // clear the pointer to its successor.
        if (gInterop == this) gInterop = nullptr;
    }

    HResult AttachHost(const IPtr<ITessalyHost2>& Host) override
    {
        // Failing here keeps whatever host was attached before.
        if (called(QStringLiteral("AttachHost"))) return E_FAIL;
        state().host = Host;
        return S_OK;
    }
    HResult ModelViewWindow(QWidget*& Value) override
    {
        called(QStringLiteral("ModelViewWindow"));
        // The same window is answered each time, and the interop object keeps ownership of it.
        return Value = modelView(), S_OK;
    }
    HResult ModelViewEditTarget(IPtr<ITessalyEditTarget>& Value) override
    {
        return Value = IPtr<ITessalyEditTarget>(new TEditTarget), S_OK;
    }
    HResult OpenDiagramDocument(const QString& FileName, IPtr<IKPXDiagramDocument>& Document) override
    {
        if (called(QStringLiteral("OpenDiagramDocument"), FileName)) return E_FAIL;
        QFile f(FileName);
        modelengine::Diagram d;
        // A file that cannot be opened and one that is no diagram both give E_FAIL. The reason is
        // dropped, as this interface has no place for it, and Document stays unchanged.
        if (!f.open(QIODevice::ReadOnly) || !modelengine::readDiagram(f.readAll(), FileName, &d, nullptr))
            return E_FAIL;
        Document = IPtr<IKPXDiagramDocument>(new TDiagramDocument(FileName, std::move(d)));
        return S_OK;
    }
    // The comma discards the answer of called, so the activation notices are recorded but always
    // succeed.
    HResult ModelViewActivated() override { return called(QStringLiteral("ModelViewActivated")), S_OK; }
    HResult ModelViewDeactivated() override { return called(QStringLiteral("ModelViewDeactivated")), S_OK; }
    HResult DiagramViewActivated(const QString& F) override
    {
        return called(QStringLiteral("DiagramViewActivated"), F), S_OK;
    }
    HResult DiagramViewDeactivated(const QString& F) override
    {
        return called(QStringLiteral("DiagramViewDeactivated"), F), S_OK;
    }
    HResult IsDiagramFile(const QString& FileName, bool& Value) override
    {
        if (called(QStringLiteral("IsDiagramFile"), FileName)) return E_FAIL;
        return Value = isDiagramFile(FileName), S_OK;
    }
    HResult DesignerStateName(QString& Value) override
    {
        return Value = QStringLiteral("TessalyDiagramDesigner"), S_OK;
    }
    // The reserved entries answer E_NOTIMPL and are not recorded.
    HResult Reserved11() override { return E_NOTIMPL; }
    HResult Reserved12() override { return E_NOTIMPL; }
    HResult ImportMDLModel(const QString& F) override
    {
        return called(QStringLiteral("ImportMDLModel"), F) ? E_FAIL : S_OK;
    }
    HResult ImportMDXModel(const QString& F) override
    {
        return called(QStringLiteral("ImportMDXModel"), F) ? E_FAIL : S_OK;
    }
    HResult SynchronizeModelView() override { return called(QStringLiteral("SynchronizeModelView")) ? E_FAIL : S_OK; }
    HResult CanSynchronize(bool& Value) override
    {
        if (called(QStringLiteral("CanSynchronize"))) return E_FAIL;
        return Value = true, S_OK;
    }
    HResult DiagramFileExtension(int Index, QString& Value) override
    {
        // Indexes start at 0, unlike the option pages and categories, and one past the end gives
        // an empty string with S_OK.
        return Value = kDiagramExtensions.value(Index), S_OK;
    }
    HResult DiagramFileExtensionCount(int& Value) override { return Value = int(kDiagramExtensions.size()), S_OK; }
    HResult IsActionVisible(const QString& Id, bool& Value) override
    {
        if (called(QStringLiteral("IsActionVisible"), Id)) return E_FAIL;
        // Search for usages is the one action offered here; IsActionEnabled and RunAction use the
        // same test, so the three must agree.
        return Value = Id == kSearchForUsages, S_OK;
    }
    HResult IsActionEnabled(const QString& Id, bool& Value) override
    {
        if (called(QStringLiteral("IsActionEnabled"), Id)) return E_FAIL;
        return Value = Id == kSearchForUsages, S_OK;
    }
    HResult RunAction(const QString& Id) override
    {
        // The call is recorded before the id is compared, so refused actions show up in the list
        // as well.
        if (called(QStringLiteral("RunAction"), Id) || Id != kSearchForUsages) return E_FAIL;
        // The engine shows its usages in the IDE's dockable view.
        if (state().host)
            return state().host->ShowDockable(usages(), QStringLiteral("Search for Usages"), kUsagesViewId);
        // Reached only when no host is attached: the action then succeeds without showing
        // anything.
        return S_OK;
    }
    HResult ClassExplorerWindow(QWidget*& Value) override
    {
        // Made on the first request, and again if the host has destroyed the earlier one
        // meanwhile.
        if (!FClassExplorer) FClassExplorer = new QLabel(QStringLiteral("Classes"));
        return Value = FClassExplorer.data(), S_OK;
    }
    HResult ClassBrowserService(IPtr<IClassBrowserService>& Value) override
    {
        // A missing class browser is reported as S_OK with a null service, not as an error.
        if (!state().classBrowserOffered) return Value = nullptr, S_OK;
        // Kept for the life of this object, so the chosen view and project survive from one
        // request to the next.
        if (!FBrowser) FBrowser = IPtr<IClassBrowserService>(new TClassBrowser);
        return Value = FBrowser, S_OK;
    }
    HResult Reserved24() override { return E_NOTIMPL; }
    HResult FindInClassExplorer() override { return called(QStringLiteral("FindInClassExplorer")) ? E_FAIL : S_OK; }
    HResult Reserved26() override { return E_NOTIMPL; }
    HResult Reserved27() override { return E_NOTIMPL; }
    HResult Reserved28() override { return E_NOTIMPL; }
    HResult FormatterService(IPtr<IFormatterService>& Value) override
    {
        if (called(QStringLiteral("FormatterService"))) return E_FAIL;
        // A new service each time is enough, because the formatter programs live in the shared
        // state.
        return Value = IPtr<IFormatterService>(new TFormatterService), S_OK;
    }
    HResult CanFormatCurrentSource(bool& Value) override
    {
        if (called(QStringLiteral("CanFormatCurrentSource"))) return E_FAIL;
        return Value = true, S_OK;
    }
    HResult FormatCurrentSource() override { return called(QStringLiteral("FormatCurrentSource")) ? E_FAIL : S_OK; }

    // Also used by the test face, which gets the window this way without adding an entry to the
    // recorded calls.
    QWidget* modelView()
    {
        if (!FModelView) FModelView = new TModelViewWindow;
        return FModelView.data();
    }
    QWidget* usages()
    {
        if (!FUsages) FUsages = new QLabel(QStringLiteral("Usages"));
        return FUsages.data();
    }

private:
    QPointer<QWidget> FModelView, FClassExplorer, FUsages;
    IPtr<IClassBrowserService> FBrowser;
};

class TOptionInterop : public TStubIDispatch, public ITessalyOptionInterop {
public:
    KX_INTERFACES(ITessalyOptionInterop)
    KX_STUB_IDISPATCH
    ~TOptionInterop() override { qDeleteAll(FWindows); }

    HResult PageWindow(int Page, QWidget*& Value) override
    {
        // Pages count from 1. The call is recorded before the page is checked, so a request for a
        // page out of range is listed too.
        if (called(QStringLiteral("PageWindow"), QString::number(Page)) || !validPage(Page)) return E_FAIL;
        // The caption is read when the window is made. Pages set later through the test face do
        // not alter a window that already exists.
        if (!FWindows.value(Page)) FWindows.insert(Page, makePageWindow(state().pageCaptions.value(Page - 1)));
        return Value = FWindows.value(Page), S_OK;
    }
    HResult PageCaption(int Page, QString& Value) override
    {
        return validPage(Page) ? (Value = state().pageCaptions.value(Page - 1), S_OK) : E_FAIL;
    }
    HResult PagePath(int Page, QString& Value) override
    {
        return validPage(Page) ? (Value = state().pagePaths.value(Page - 1), S_OK) : E_FAIL;
    }
    HResult PageHelpContext(int Page, int& Value) override
    {
        // Page 3, for example, gives 13703.
        return validPage(Page) ? (Value = 13700 + Page, S_OK) : E_FAIL;
    }
    HResult ApplyOptions() override { return called(QStringLiteral("ApplyOptions")) ? E_FAIL : S_OK; }
    HResult PageCount(int& Value) override { return Value = int(state().pagePaths.size()), S_OK; }
    HResult CategoryCount(int& Value) override { return Value = int(state().categories.size()), S_OK; }
    HResult CategoryCaption(int Category, QString& Value) override
    {
        // Categories count from 1 as well: with the five default captions, 1 to 5 are valid and 0
        // and 6 fail.
        if (Category < 1 || Category > state().categories.size()) return E_FAIL;
        return Value = state().categories.value(Category - 1), S_OK;
    }
    HResult FormatterCategoryCount(int& Value) override { return Value = state().formatterCategories, S_OK; }

private:
    static bool validPage(int Page) { return Page >= 1 && Page <= state().pagePaths.size(); }
    // Page number to window. These are plain pointers that the destructor deletes, so nobody else
    // may delete the windows.
    QHash<int, QWidget*> FWindows;
};

// ---- the test face -----------------------------------------------------------------------------

class TTestFace : public TInterfacedObject, public IModelEngineTest {
public:
    // Works directly on the shared state, so a change made here shows in objects that the host
    // already holds, not only in new ones.
    KX_INTERFACES(IModelEngineTest)
    QStringList Calls() override { return state().calls; }
    void ClearCalls() override { state().calls.clear(); }
    void FailNext(const QString& Operation) override { state().failNext.insert(Operation); }
    void SetFormatterProgram(const QString& Key, const QString& Program) override
    {
        state().programs.insert(Key, Program);
    }
    void SetOptionCategories(const QStringList& Captions, int FormatterCategories) override
    {
        state().categories = Captions;
        // The count is stored as given and not compared with the number of captions.
        state().formatterCategories = FormatterCategories;
    }
    void SetOptionPages(const QStringList& Paths, const QStringList& Captions) override
    {
        state().pagePaths = Paths;
        state().pageCaptions = Captions;
    }
    void SetProjects(const QStringList& Names) override { state().projects = Names; }
    void SetClassBrowserOffered(bool On) override { state().classBrowserOffered = On; }
    IPtr<ITessalyHost2> Host() override { return state().host; }
    int ModelViewContextMenus() override { return state().contextMenus; }
    // Null while no interop object exists. Otherwise the window is made if the host has not asked
    // for it yet.
    QWidget* ModelViewWindow() override { return gInterop ? gInterop->modelView() : nullptr; }
    QWidget* UsagesWindow() override { return gInterop ? gInterop->usages() : nullptr; }
};

} // namespace

extern "C" KX_DECL_EXPORT void KxManagedAddInStart(IManagedAddInSite* Site)
{
    // Every start begins from the defaults, without the calls, settings and clipboard of an
    // earlier one.
    state() = TState();
    // The function is only registered here and runs when the class is instantiated. It notes the
    // new object in gInterop so that the test face can reach its windows.
    Site->AddComClass(CLASS_CoTessalyInterop2, [] {
        auto* interop = new TInterop;
        gInterop = interop;
        return IPtr<IInterface>(static_cast<ITessalyInterop2*>(interop));
    });
    Site->AddComClass(CLASS_CoTessalyOptionInterop,
                      [] { return IPtr<IInterface>(static_cast<ITessalyOptionInterop*>(new TOptionInterop)); });
    // The test face is created at once, unlike the two classes, and is registered under this name.
    Site->AddService(IPtr<IInterface>(new TTestFace), QStringLiteral("TModelEngineTest"));
}
