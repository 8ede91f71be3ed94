// The unit info model: attaching once per module, the lock the Structure
// view takes (TryLock never waits), navigation between declaration and
// implementation and between the sections, class completion, new
// declarations and renames through the model, the Structure view context,
// the writable-model operations it leaves unimplemented, and bad input.
#include "ornithworkbenchextras/UnitInfoModel.h"

#include "ExplorerTestSupport.h"

#include "hostdesign/OptionsDialog.h"
#include "kxtest/QtPrinters.h"
#include "loom/Menus.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <functional>
#include <future>
#include <thread>
#include <tuple>

using namespace PascalParserNodes;
using PNode = PascalParserNodes::TNode;

namespace {

// Tests find positions in this text by searching for the first match, so its wording and order
// matter. "procedure Reset" finds the declaration, because the body's heading reads "procedure
// TCounter.Reset". "FCount := 0" occurs only in the body of Reset, and "implementation" occurs
// once, which the test that inserts classes before it relies on. A changed line here can move
// several expected results at once.
const char* const kModelUnit = R"(unit Model;

interface

uses Classes;

type
  TCounter = class
  private
    FCount: Integer;
  public
    procedure Step;
    procedure Reset;
    function Value: Integer;
  end;

implementation

uses SysUtils;

procedure TCounter.Step;
begin
  Inc(FCount);
end;

procedure TCounter.Reset;
begin
  FCount := 0;
end;

function TCounter.Value: Integer;
begin
  Result := FCount;
end;

end.
)";

// Fixture for tests that need a model whose first parse is already over. Tests that watch the
// attaching or the first delivery itself build the model by hand instead.
class UnitInfoModelTest : public ExplorerTestBase {
protected:
    // Writes the text to disk, attaches a new model to a module for that file and returns once the
    // parse thread is idle, so the caller can read the tree straight away. The file name is fixed:
    // a second call in one test overwrites the first file as well as FText and FPath.
    IPtr<TUnitInfoModel> Open(const QString& Text = QString::fromUtf8(kModelUnit))
    {
        FText = Text;
        FPath = WriteUnit(QStringLiteral("model.pas"), Text);
        IPtr<TUnitInfoModel> m(new TUnitInfoModel);
        m->NewModule(MakeModule(FPath));
        // EXPECT and not ASSERT, since a fatal assertion returns without a value and cannot be
        // used in a function that returns one. After a timeout the model is still handed back,
        // with the failure recorded.
        EXPECT_TRUE(Pasmgr::ParseThread().WaitIdle(10000));
        return m;
    }
    // The text as last given to Open. Offsets computed from it fit the file only until the model
    // or the test rewrites that file; after that a test has to read FPath again.
    QString FText, FPath;
};

// Lets a test act while the parse thread is inside a delivery: the first
// BeginUpdate says so and waits to be let go (a few seconds at most).
class TParkingListener final : public TInterfacedObject, public IGraphModelListener, public IEventListener {
public:
    KX_INTERFACES(IGraphModelListener, IEventListener)
    void BeginUpdate() override
    {
        // The wait below gives this mutex up while it sleeps. That is what lets WaitParked, LetGo
        // and Counts take it from the test's thread while the parse thread is parked here.
        std::unique_lock l(FMutex);
        ++FBegins;
        // Only the first update parks. FParked is never reset, so later ones are just counted and
        // pass through.
        if (FParked) return;
        FParked = true;
        FChanged.notify_all();
        // The condition is tested under the mutex, so a LetGo that came first is not missed and a
        // spurious wakeup does not end the wait. The time limit frees the parse thread even if the
        // test stops at a failed assertion before it reaches LetGo.
        FChanged.wait_for(l, std::chrono::seconds(5), [&] { return FLetGo; });
    }
    void EndUpdate() override
    {
        std::lock_guard l(FMutex);
        ++FEnds;
    }
    void ModelChanged(const TGraphModelEvent& E) override { Record(E); }
    void EventFired(const TGraphModelEvent& E) override { Record(E); }
    // Returns true once the parse thread is inside BeginUpdate, or false if that has not happened
    // after ten seconds. From true until LetGo or the listener's own time limit, the delivery is
    // known to be unfinished.
    bool WaitParked()
    {
        std::unique_lock l(FMutex);
        return FChanged.wait_for(l, std::chrono::seconds(10), [&] { return FParked; });
    }
    void LetGo()
    {
        std::lock_guard l(FMutex);
        FLetGo = true;
        FChanged.notify_all();
    }
    // Takes all four numbers under one lock, so they belong to the same moment. The order is
    // begins, ends, changes, changes with a model; callers unpack by position, so a reordering
    // here would silently swap their values.
    std::tuple<int, int, int, int> Counts()
    {
        std::lock_guard l(FMutex);
        return {FBegins, FEnds, FChanges, FWithModel};
    }

private:
    // Both listener interfaces end up here, so FChanges is the sum of what arrives through
    // ModelChanged and EventFired. FWithModel equals it only if no event came without its model.
    void Record(const TGraphModelEvent& E)
    {
        std::lock_guard l(FMutex);
        ++FChanges;
        if (E.Model) ++FWithModel;
    }
    // Guards the flags and counters below, which the parse thread writes while the test's thread
    // reads them.
    std::mutex FMutex;
    std::condition_variable FChanged;
    bool FParked = false, FLetGo = false;
    int FBegins = 0, FEnds = 0, FChanges = 0, FWithModel = 0;
};

} // namespace

TEST_F(UnitInfoModelTest, AttachesOncePerModuleAndDetachesWhenItGoes)
{
    const QString path = WriteUnit(QStringLiteral("model.pas"), QString::fromUtf8(kModelUnit));
    const IPtr<IInterface> module = MakeModule(path);
    const IPtr<Pasmgr::TUnitManager> manager = Pasmgr::ManagerCache::GetUnitManager(path);
    {
        IPtr<TUnitInfoModel> m(new TUnitInfoModel);
        m->NewModule(module);
        ASSERT_TRUE(Pasmgr::ParseThread().WaitIdle(10000));
        EXPECT_EQ(manager->ParseCount(), 1);
        // The manager is asked for one current target, not a list: attaching a model replaces
        // whichever model was there before.
        EXPECT_EQ(manager->NewUnitSymbolTarget(), m.get());
        EXPECT_EQ(m->RootNode()->GetString(), QStringLiteral("Unit Model"));
        // The same module again: no new registration, no parse.
        m->NewModule(MakeModule(path));
        ASSERT_TRUE(Pasmgr::ParseThread().WaitIdle(10000));
        EXPECT_EQ(manager->ParseCount(), 1);
        // A second model takes the callback over; the first no longer gets refreshes.
        IPtr<TUnitInfoModel> other(new TUnitInfoModel);
        other->NewModule(module);
        ASSERT_TRUE(Pasmgr::ParseThread().WaitIdle(10000));
        EXPECT_EQ(manager->NewUnitSymbolTarget(), other.get());
        other->NewModule(nullptr);
        // The first model is still alive here, yet it does not get the callback back when the
        // second one detaches.
        EXPECT_FALSE(manager->HasNewUnitSymbol());
    }
    {
        // A model that goes while its first parse may still run detaches; nothing calls it later.
        for (int i = 0; i < 5; ++i) {
            // Each model dies at the end of its iteration with no wait for the parse it started,
            // so its release can fall before, during or after the delivery.
            IPtr<TUnitInfoModel> m(new TUnitInfoModel);
            m->NewModule(module);
        }
        ASSERT_TRUE(Pasmgr::ParseThread().WaitIdle(10000));
        EXPECT_FALSE(manager->HasNewUnitSymbol());
        // With no target left, this parse must run without calling any of the five released
        // models. A callback left behind would reach a destroyed object here.
        manager->Parse();
    }
}

TEST_F(UnitInfoModelTest, AModelReleasedWhileTheParseThreadDeliversToItGoesAfterTheDelivery)
{
    const QString path = WriteUnit(QStringLiteral("model.pas"), QString::fromUtf8(kModelUnit));
    // Held by the test so that the manager can still be asked about its callback after the model
    // has gone.
    const IPtr<Pasmgr::TUnitManager> manager = Pasmgr::ManagerCache::GetUnitManager(path);
    const IPtr<TParkingListener> listener(new TParkingListener);
    {
        IPtr<TUnitInfoModel> m(new TUnitInfoModel);
        // The listener has to be in place before NewModule starts the first parse; otherwise the
        // delivery could pass before there is anything to park it.
        m->AddModelListener(IPtr<IGraphModelListener>(listener.get()));
        m->NewModule(MakeModule(path));
        ASSERT_TRUE(listener->WaitParked());
        // The caller's last reference goes while the parse thread is inside the delivery.
    }
    // Must stay after the block above. Let go any earlier, the delivery could finish while the
    // caller still held its reference, and the case under test would not arise.
    listener->LetGo();
    ASSERT_TRUE(Pasmgr::ParseThread().WaitIdle(10000));
    // The delivery ran to its end, then the model went and detached.
    const auto [begins, ends, changes, withModel] = listener->Counts();
    EXPECT_EQ(begins, 1);
    EXPECT_EQ(ends, 1);
    EXPECT_GT(changes, 0);
    // Every event still carried its model, including those sent after the caller had dropped its
    // last reference.
    EXPECT_EQ(withModel, changes);
    EXPECT_FALSE(manager->HasNewUnitSymbol());
}

TEST_F(UnitInfoModelTest, ModelsDroppedWhileParsesRunGoCleanly)
{
    // Models come and go on this thread while the parse thread delivers to
    // them; with a listener each delivery takes the model's reference too.
    QString text = QString::fromUtf8(kModelUnit);
    // Each pass puts one more class in front of the single "implementation" and writes that word
    // back, so the next pass finds it again. The unit ends up with TExtra0 to TExtra39 in order,
    // which gives every parse more to deliver.
    for (int i = 0; i < 40; ++i)
        text.replace(QStringLiteral("implementation"),
                     QStringLiteral("type TExtra%1 = class procedure P; end;\nimplementation").arg(i));
    const QString path = WriteUnit(QStringLiteral("model.pas"), text);
    const IPtr<IInterface> module = MakeModule(path);
    const IPtr<Pasmgr::TUnitManager> manager = Pasmgr::ManagerCache::GetUnitManager(path);
    const IPtr<TRecordingListener> listener(new TRecordingListener);
    for (int i = 0; i < 60; ++i) {
        IPtr<TUnitInfoModel> m(new TUnitInfoModel);
        m->AddModelListener(IPtr<IGraphModelListener>(listener.get()));
        m->NewModule(module);
        // Yields on passes 0, 3, 6 and so on up to 57, which is 20 of the 60, so that the parse
        // thread gets a varying chance to run before the model is dropped.
        if (i % 3 == 0) std::this_thread::yield();
    }
    ASSERT_TRUE(Pasmgr::ParseThread().WaitIdle(10000));
    EXPECT_FALSE(manager->HasNewUnitSymbol());
    // How many deliveries take place depends on timing, so no fixed count can be expected. What
    // must hold is that each update that was begun was also ended.
    EXPECT_EQ(listener->Begins, listener->Ends);
}

TEST_F(UnitInfoModelTest, TryLockNeverWaitsWhileARefreshHoldsTheLock)
{
    const auto m = Open();
    EXPECT_TRUE(m->TryLock());
    m->UnLock();
    // Reset has to be in the tree first: taking it out of the file later is the change that makes
    // the refresh call ModelChanged.
    ASSERT_TRUE(Path(m->RootNode(), {"Classes", "TCounter(TObject)", "Public", "Methods", "Reset"}));
    // A listener inside a refresh (on the parse thread) holds the model's lock.
    struct THoldingListener final : TInterfacedObject, IGraphModelListener {
        KX_INTERFACES(IGraphModelListener)
        std::promise<void> Entered, Release;
        // Lets only the first change through to the promises. A second set_value or get_future on
        // the same promise would throw, and a refresh may report more than one change.
        bool Done = false;
        void BeginUpdate() override {}
        void EndUpdate() override {}
        void ModelChanged(const TGraphModelEvent&) override
        {
            if (Done) return;
            Done = true;
            Entered.set_value();
            Release.get_future().wait_for(std::chrono::seconds(10));
        }
    };
    IPtr<THoldingListener> holder(new THoldingListener);
    m->AddModelListener(IPtr<IGraphModelListener>(holder.get()));
    auto entered = holder->Entered.get_future();
    // The replacement works on a copy, so FText keeps the old text. Only the file on disk loses
    // the declaration.
    WriteUnit(QStringLiteral("model.pas"), QString(FText).replace(QStringLiteral("    procedure Reset;\n"), QString()));
    m->EndEdit(); // the parse thread refreshes
    ASSERT_EQ(entered.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    // The holder stays inside ModelChanged until Release is set on the next line. A TryLock that
    // waited would therefore stall here until the holder's ten seconds ran out.
    EXPECT_FALSE(m->TryLock());
    holder->Release.set_value();
    ASSERT_TRUE(Pasmgr::ParseThread().WaitIdle(10000));
    EXPECT_TRUE(m->TryLock());
    m->UnLock();
    m->RemoveModelListener(IPtr<IGraphModelListener>(holder.get()));
}

TEST_F(UnitInfoModelTest, NavigatesBetweenDeclarationImplementationAndSections)
{
    const auto m = Open();
    // Turns an offset into a line number counted from 1 by counting the line breaks before it.
    const auto lineOf = [&](int Offset) { return FText.left(Offset).count(u'\n') + 1; };
    int target = -1, second = -1;
    // From the declaration to the body, and back.
    m->Navigate(int(FText.indexOf(u"procedure Reset")), target, second);
    // The jump lands on the line above "FCount := 0", which is the "begin" of the body and not its
    // heading.
    EXPECT_EQ(lineOf(target), lineOf(int(FText.indexOf(u"FCount := 0"))) - 1);
    EXPECT_EQ(second, 0);
    m->Navigate(int(FText.indexOf(u"FCount := 0")), target, second);
    EXPECT_EQ(target, FText.indexOf(u"procedure Reset"));
    // Going back, the second position is on the same line as the declaration, whereas the jump
    // into the body answered 0 for it.
    EXPECT_EQ(lineOf(second), lineOf(target));
    // Outside routines: the uses clauses and the sections swap.
    const struct {
        const char* at;
        const char* lands;
    } cases[] = {
        {"Classes;", "uses SysUtils"},
        {"SysUtils;", "uses Classes"},
        {"TCounter = class", "implementation"},
    };
    for (const auto& c : cases) {
        m->Navigate(int(FText.indexOf(QString::fromUtf8(c.at))), target, second);
        EXPECT_EQ(target, FText.indexOf(QString::fromUtf8(c.lands))) << c.at;
        EXPECT_EQ(second, 0);
    }
    m->Navigate(0, target, second);
    EXPECT_EQ(target, 0);
    // The node of the routine at a position (once the tree is generated).
    PNode* methods = Path(m->RootNode(), {"Classes", "TCounter(TObject)", "Public", "Methods"});
    ASSERT_TRUE(methods);
    const auto loc = m->LocationFromPos(int(FText.indexOf(u"Inc(FCount)")));
    ASSERT_TRUE(loc);
    EXPECT_EQ(loc->GetText(), QStringLiteral("Step"));
    EXPECT_FALSE(m->LocationFromPos(int(FText.indexOf(u"uses Classes"))));
}

TEST_F(UnitInfoModelTest, CompletesAClassAndAnswersWhereTheNewBodyIs)
{
    const auto m =
        Open(QString::fromUtf8(kModelUnit)
                 .replace(QStringLiteral("    function Value: Integer;\n"),
                          QStringLiteral("    function Value: Integer;\n    procedure Clear(All: Boolean);\n")));
    // Clear has been added to the class only, so completion has to write its body. Both answers
    // are offsets into the rewritten file, which is why they are checked against a fresh read and
    // not against FText.
    int begin = -1, code = -1;
    m->CompleteClassAt(int(FText.indexOf(u"procedure Clear")), begin, code);
    const QString after = ReadFile(FPath);
    EXPECT_EQ(after.mid(begin, 33), QStringLiteral("procedure TCounter.Clear(All: Boo"));
    EXPECT_GT(code, begin);
    // The code position is directly behind the "begin" of the new body, where its first statement
    // would go.
    EXPECT_EQ(after.mid(code - 5, 5), QStringLiteral("begin"));
    // Outside any class: nothing.
    m->CompleteClassAt(int(after.indexOf(u"uses Classes")), begin, code);
    EXPECT_EQ(begin, 0);
    EXPECT_EQ(code, 0);
}

TEST_F(UnitInfoModelTest, RenamesAndAddsThroughTheModel)
{
    const auto m = Open();
    PNode* methods = Path(m->RootNode(), {"Classes", "TCounter(TObject)", "Public", "Methods"});
    PNode* reset = Path(methods, {"Reset"});
    ASSERT_TRUE(reset);
    // This reference keeps the node alive after the refresh drops it from the tree, so that its
    // missing parent can be checked below.
    const IPtr<IGraphLocation> resetLoc(reset);
    EXPECT_TRUE(m->CanModify(resetLoc));
    m->Put(resetLoc, MakeStringObject(QStringLiteral("Clear")));
    EXPECT_TRUE(ReadFile(FPath).contains(u"procedure TCounter.Clear;"));
    // The refresh on the parse thread replaced the node.
    ASSERT_TRUE(Pasmgr::ParseThread().WaitIdle(10000));
    EXPECT_FALSE(reset->ParentNode());
    // The group node survived the refresh and only its children changed. They come in alphabetical
    // order here, while the parsed unit further down lists the same methods in source order: Step,
    // Clear, Value.
    EXPECT_EQ(ChildTexts(methods), (QStringList{"Clear", "Step", "Value: Integer"}));
    // A new member in the group it is asked for, with a body.
    IPtr<TRecordingListener> events(new TRecordingListener);
    m->AddModelListener(IPtr<IGraphModelListener>(events.get()));
    const IPtr<IGraphLocation> clearLoc(Path(methods, {"Clear"}));
    EXPECT_TRUE(m->CanNew(clearLoc));
    const IPtr<IGraphLocation> fresh = m->RequestNew(clearLoc);
    ASSERT_TRUE(fresh);
    EXPECT_EQ(events->Count(gmeAdded), 1);
    EXPECT_EQ(fresh->GetParent().get(), static_cast<IGraphLocation*>(methods));
    // A new node takes a whole routine heading, whereas the rename above took only the bare name.
    m->Put(fresh, MakeStringObject(QStringLiteral("procedure Advance(By: Integer)")));
    // The class renamed through its node; a uses entry added through a new uses node.
    m->Parse();
    PNode* cls = Path(m->RootNode(), {"Classes", "TCounter(TObject)"});
    m->Put(IPtr<IGraphLocation>(cls), MakeStringObject(QStringLiteral("TTally")));
    // Nodes found earlier may have been replaced, so the tree is brought up to date and searched
    // again before the next change.
    m->Parse();
    PNode* uses = Path(m->RootNode(), {"Uses", "Interface", "Classes"});
    const IPtr<IGraphLocation> newUses = m->RequestNew(IPtr<IGraphLocation>(uses));
    ASSERT_TRUE(newUses);
    EXPECT_EQ(Supports<IOTAEditableStructureNode>(newUses)->GetEditCaption(), QStringLiteral("<unit name>"));
    m->Put(newUses, MakeStringObject(QStringLiteral("Types")));
    m->Parse();
    const QString text = ReadFile(FPath);
    const TPasUnit u = ParsePascalUnit(text);
    const TPasType* t = u.FindType(QStringLiteral("TTally"));
    ASSERT_TRUE(t);
    QStringList names;
    for (const TPasRoutine& r : t->Methods) names << QStringLiteral("%1:%2").arg(r.Name).arg(int(r.Visibility));
    // The number after each name is its visibility. Advance has the same one as the three older
    // methods, so it went into their section of the class.
    EXPECT_EQ(names, (QStringList{"Step:5", "Clear:5", "Value:5", "Advance:5"}));
    // One body found under the new class name shows both that Advance was given a body and that it
    // belongs to TTally.
    EXPECT_EQ(u.Implementations(QStringLiteral("TTally"), QStringLiteral("Advance")).size(), 1);
    EXPECT_EQ(u.InterfaceUses.Units.size(), 2);
    EXPECT_EQ(ChildTexts(Path(m->RootNode(), {"Uses", "Interface"})), (QStringList{"Classes", "Types"}));

    // Refused renames change nothing and say why.
    PNode* step = Path(m->RootNode(), {"Classes", "TTally(TObject)", "Public", "Methods", "Step"});
    // The four names fail for different reasons: a leading digit, a method the class already has,
    // a reserved word and no name at all.
    for (const char* bad : {"2nd", "Value", "end", ""}) {
        try {
            m->Put(IPtr<IGraphLocation>(step), MakeStringObject(QString::fromUtf8(bad)));
            ADD_FAILURE() << bad;
        } catch (const Exception& e) {
            EXPECT_FALSE(e.Message().isEmpty());
        }
        EXPECT_EQ(ReadFile(FPath), text) << bad;
    }
}

TEST_F(UnitInfoModelTest, RequestNewWithoutANewableLocationDoesNothing)
{
    const auto m = Open();
    IPtr<TRecordingListener> events(new TRecordingListener);
    m->AddModelListener(IPtr<IGraphModelListener>(events.get()));
    PNode* table = Path(m->RootNode(), {"Classes"});
    EXPECT_FALSE(m->CanNew(IPtr<IGraphLocation>(table)));
    EXPECT_FALSE(m->RequestNew(IPtr<IGraphLocation>(table)));
    EXPECT_FALSE(m->RequestNew(nullptr));
    // Not even an empty update is begun, so listeners see nothing of a refused request.
    EXPECT_EQ(events->Begins, 0);
    EXPECT_EQ(events->Count(gmeAdded), 0);
    EXPECT_FALSE(m->CanModify(IPtr<IGraphLocation>(table)));
}

TEST_F(UnitInfoModelTest, AnswersTheStructureView)
{
    const auto m = Open();
    QString s;
    int n = -1;
    EXPECT_EQ(m->get_ContextIdent(s), S_OK);
    EXPECT_EQ(s, QStringLiteral("Code Explorer"));
    EXPECT_EQ(m->get_StructureType(s), S_OK);
    EXPECT_EQ(s, QStringLiteral("SourceCode.StructureType"));
    EXPECT_EQ(m->get_ViewOptions(n), S_OK);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(m->Get_RootNodeCount(n), S_OK);
    EXPECT_EQ(n, 1);
    IPtr<IOTAStructureNode> root;
    EXPECT_EQ(m->GetRootStructureNode(0, root), S_OK);
    EXPECT_EQ(root->GetCaption(), QStringLiteral("Unit Model"));
    // There is one root, so 0 is the only valid index and 3 has to fail.
    EXPECT_NE(m->GetRootStructureNode(3, root), S_OK);
    bool same = false;
    EXPECT_EQ(m->SameContext(IPtr<IOTAStructureContext>(m.get()), same), S_OK);
    EXPECT_TRUE(same);
    IPtr<TUnitInfoModel> other(new TUnitInfoModel);
    EXPECT_EQ(m->SameContext(IPtr<IOTAStructureContext>(other.get()), same), S_OK);
    EXPECT_FALSE(same);
    EXPECT_EQ(m->AddRootNode(root, -1), S_OK);
    EXPECT_EQ(m->Get_RootNodeCount(n), S_OK);
    EXPECT_EQ(n, 2);
    // The same node was in the list twice, and removing it once takes out both entries: the count
    // goes from 2 to 0.
    EXPECT_EQ(m->RemoveRootNode(root), S_OK);
    EXPECT_EQ(m->Get_RootNodeCount(n), S_OK);
    EXPECT_EQ(n, 0);
    // The popup gets a separator and the Properties item, which opens the options.
    TMenuItem menu;
    EXPECT_EQ(m->InitPopupMenu(root, &menu), S_OK);
    ASSERT_EQ(menu.Count(), 2);
    EXPECT_TRUE(menu.Items(0)->IsLine());
    EXPECT_EQ(menu.Items(1)->Name(), QStringLiteral("PropertiesItem"));
    EXPECT_EQ(menu.Items(1)->Caption(), QStringLiteral("Properties"));
    // The counter may already have been raised by earlier tests in the same process, so only its
    // increase is checked.
    const int opened = kx::optionsDialogOpenCount();
    menu.Items(1)->Click();
    EXPECT_EQ(kx::optionsDialogOpenCount(), opened + 1);
    EXPECT_EQ(kx::lastOptionsDialogPage(), QStringLiteral("TModuleExplorerOptionsDialog"));
    EXPECT_EQ(m->GetUpdateThreshold(), 1);
    EXPECT_EQ(m->InterfaceSupportsErrorInfo(IGraphModel::IID), S_OK);
    int count = 1;
    EXPECT_EQ(m->GetTypeInfoCount(count), E_NOTIMPL);
    EXPECT_EQ(Supports<INodeGraphModel>(m->GetRoot())->GetModel().get(), static_cast<IGraphModel*>(m.get()));
}

TEST_F(UnitInfoModelTest, LeavesTheOtherWritableOperationsUnimplemented)
{
    const auto m = Open();
    const IPtr<IGraphLocation> root = m->GetRoot();
    const std::function<void()> calls[] = {
        [&] { m->SetRoot(root); },
        [&] { m->Touched(root); },
        [&] { m->IsVariableSize(); },
        [&] { m->AddChild(root, nullptr); },
        [&] { m->InsertChild(root, 0, nullptr); },
        [&] { m->RemoveChildren(root); },
        [&] { m->Remove(root); },
        [&] { m->RemoveAll(); },
        [&] { m->EnableModelEvents(true); },
    };
    // ADD_FAILURE records the failure without leaving the loop, so one operation that fails to
    // throw does not hide the result of the others.
    for (const auto& call : calls) {
        try {
            call();
            ADD_FAILURE() << "no exception";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Unimplemented IWriteableGraphModel"));
        }
    }
}

TEST_F(UnitInfoModelTest, AUnitThatDoesNotParseShowsWhatWasReadAndRefusesChanges)
{
    const QString broken = QStringLiteral("unit Broken;\ninterface\ntype\n  TOpen = class\n    procedure P;\n");
    const auto m = Open(broken);
    EXPECT_EQ(m->RootNode()->GetString(), QStringLiteral("Unit Broken"));
    PNode* open = Path(m->RootNode(), {"Classes", "TOpen(TObject)"});
    ASSERT_TRUE(open);
    // P stands in the class before any visibility keyword, and such members are grouped under
    // Published.
    PNode* p = Path(open, {"Published", "Methods", "P"});
    ASSERT_TRUE(p);
    EXPECT_THROW(m->Put(IPtr<IGraphLocation>(p), MakeStringObject(QStringLiteral("Q"))), EParseError);
    EXPECT_EQ(ReadFile(FPath), broken);
    // Nothing at all: an empty tree, no failure.
    const auto empty = Open(QString());
    EXPECT_EQ(empty->RootNode()->GetString(), QStringLiteral("Unit "));
    EXPECT_TRUE(ChildTexts(empty->RootNode()).isEmpty());
    // Without a module nothing is navigated or changed.
    IPtr<TUnitInfoModel> none(new TUnitInfoModel);
    int t = 5, s = 5;
    none->Navigate(3, t, s);
    // Both outputs start at 5, so a sum of 0 shows that Navigate overwrote them and did not simply
    // return.
    EXPECT_EQ(t + s, 0);
    EXPECT_FALSE(none->LocationFromPos(0));
    EXPECT_THROW(none->GetUpdater(), Exception);
    // Without a module the root's text is empty, unlike the "Unit " with no name after it that an
    // empty file gives.
    EXPECT_EQ(none->RootNode()->GetString(), QString());
}
