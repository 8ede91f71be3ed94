// Tests of the unit managers: the symbols of a unit (classes with members
// by visibility, overloads as one list, variables and constants, used
// units), parsing on the parse thread with the symbol delivered through the
// callback, detaching while a parse runs, the places navigation asks for,
// and the unit updater's changes and refusals.
#include "ornithhostcore/PascalUnitManager.h"
#include "ornithhostcore/PascalUnitUpdater.h"

#include "kxtest/QtPrinters.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

using namespace Pasmgr;
using namespace Symbols;

namespace {

// The unit most tests below work on. They look up places in it with indexOf, which answers the
// first occurrence, and compare names and counts, so a declaration added here can shift what
// several tests expect. FName stands before any visibility word and Loose has no accessor on
// purpose: both are checked.
const char* const kShapes = R"(unit Shapes;

interface

uses Classes, SysUtils;

type
  TKind = (skNone, skBox);
  TShape = class
    FName: string;
  private
    FWidth: Integer;
    procedure SetWidth(Value: Integer);
  public
    type TInner = record X: Integer; end;
    procedure Draw; overload;
    procedure Draw(Scale: Double); overload;
    function Area: Double; virtual;
    property Width: Integer read FWidth write SetWidth;
    property Loose: Integer;
  end;
  IShape = interface
    procedure Paint;
  end;

const
  MaxShapes = 10;
var
  Count, Total: Integer;

procedure Reset;

implementation

uses Math;

procedure TShape.SetWidth(Value: Integer);
begin
  FWidth := Value;
end;

procedure TShape.Draw;
begin
end;

procedure TShape.Draw(Scale: Double);
begin
end;

function TShape.Area: Double;
begin
  Result := FWidth;
end;

procedure Reset;
begin
  Count := 0;
end;

end.
)";

// Opening for writing empties an existing file, so a second call with the same name replaces the
// text; the tests use that to change a unit behind its manager. The file is closed when f goes out
// of scope, before the caller gets the path.
QString pumtWrite(const QTemporaryDir& Dir, const QString& Name, const QString& Text)
{
    const QString path = Dir.filePath(Name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(Text.toUtf8());
    return path;
}

// Read without the text flag, so line ends arrive as they are on disk; the class completer's test
// looks for "\r\n".
QString pumtRead(const QString& Path)
{
    QFile f(Path);
    f.open(QIODevice::ReadOnly);
    return QString::fromUtf8(f.readAll());
}

// Keeps the order of the list, so the comparisons check the order of the symbols as well as their
// names.
QStringList pumtNames(const QList<TBaseSymbol*>& Symbols)
{
    QStringList out;
    for (TBaseSymbol* s : Symbols) out << s->Name;
    return out;
}

class PascalUnitManagerTest : public ::testing::Test {
protected:
    // Runs before FDir is destroyed, so the managers are dropped while their files still exist.
    void TearDown() override { ManagerCache::Clear(); }
    QTemporaryDir FDir;
};

} // namespace

TEST_F(PascalUnitManagerTest, BuildsTheSymbolsOfAUnit)
{
    // Built straight from the text: no file, manager or thread takes part, so a failure here lies
    // in the parse or in the building of symbols.
    const auto unit = BuildUnitSymbols(QString::fromUtf8(kShapes));
    EXPECT_EQ(unit->Name, QStringLiteral("Shapes"));
    EXPECT_EQ(pumtNames(unit->Classes), QStringList{"TShape"});
    EXPECT_EQ(pumtNames(unit->Interfaces), QStringList{"IShape"});
    // The record TInner is missing here because it is declared inside TShape; it is found in the
    // class's NestedTypes below.
    EXPECT_EQ(pumtNames(unit->Types), QStringList{"TKind"});
    EXPECT_EQ(pumtNames(unit->Procedures), QStringList{"Reset"});
    // Constants and variables share one list in the order of the source, and "Count, Total:
    // Integer" gives a symbol for each name.
    EXPECT_EQ(pumtNames(unit->Variables), (QStringList{"MaxShapes", "Count", "Total"}));
    EXPECT_EQ(pumtNames(unit->InterfaceUses), (QStringList{"Classes", "SysUtils"}));
    EXPECT_EQ(pumtNames(unit->ImplementationUses), QStringList{"Math"});

    auto* shape = static_cast<TClassSymbol*>(unit->Classes.first());
    // A class without a parent in its declaration has an empty ancestor; no TObject is filled in.
    EXPECT_EQ(shape->Ancestor, QString());
    EXPECT_EQ(pumtNames(shape->Fields), (QStringList{"FName", "FWidth"}));
    // Visibility 0 stands for a member placed before any visibility word, which is kept apart from
    // Private and the others.
    EXPECT_EQ(static_cast<TVarSymbol*>(shape->Fields[0])->Visibility, 0);
    EXPECT_EQ(static_cast<TVarSymbol*>(shape->Fields[1])->Visibility, int(TPasVisibility::Private));
    // Draw's two overloads are one entry listing both.
    EXPECT_EQ(pumtNames(shape->Methods), (QStringList{"SetWidth", "Draw", "Area"}));
    auto* draw = static_cast<TProcSymbol*>(shape->Methods[1]);
    // Stops the test here if the list is short, since the next line reads its second entry.
    ASSERT_EQ(draw->Overloads().size(), 2);
    EXPECT_EQ(static_cast<TProcSymbol*>(draw->Overloads()[1])->Params, QStringLiteral("Scale: Double"));
    // A method without overloads has an empty list, not a list holding itself.
    EXPECT_TRUE(static_cast<TProcSymbol*>(shape->Methods[2])->Overloads().isEmpty());
    // The header is what follows the name, with bars around the parameters. For Area it is only
    // the result type: neither empty parentheses nor the directive "virtual" appear.
    EXPECT_EQ(MethodHeader(*static_cast<TProcSymbol*>(shape->Methods[0])), QStringLiteral("(|Value: Integer|);"));
    EXPECT_EQ(MethodHeader(*static_cast<TProcSymbol*>(shape->Methods[2])), QStringLiteral(": Double;"));
    auto* width = static_cast<TPropertySymbol*>(shape->Properties[0]);
    auto* loose = static_cast<TPropertySymbol*>(shape->Properties[1]);
    EXPECT_TRUE(width->HasRead && width->HasWrite);
    EXPECT_FALSE(loose->HasRead || loose->HasWrite);
    EXPECT_EQ(pumtNames(shape->NestedTypes), QStringList{"TInner"});
    EXPECT_EQ(static_cast<TTypeSymbol*>(shape->NestedTypes[0])->Visibility, int(TPasVisibility::Public));
    // Every routine and class method found its body; the interface's method has none.
    for (TProcSymbol* p : unit->AllRoutines)
        EXPECT_EQ(p->ImplStart >= 0, p->ClassName != u"IShape") << qPrintable(p->Name);
}

TEST_F(PascalUnitManagerTest, ParsesOnTheParseThreadAndDeliversThroughTheCallback)
{
    const QString path = pumtWrite(FDir, QStringLiteral("shapes.pas"), QString::fromUtf8(kShapes));
    const IPtr<TUnitManager> m = ManagerCache::GetUnitManager(path);
    // The same path must give the same manager, otherwise two callers would parse one file
    // separately.
    EXPECT_EQ(m.get(), ManagerCache::GetUnitManager(path).get());
    // Counted on the parse thread and read here, hence atomic. The plain string beside it is read
    // only after WaitIdle has reported that the thread is done.
    std::atomic<int> delivered{0};
    QString name;
    int target = 0;
    m->SetNewUnitSymbol(&target, [&](TUnitManager* Sender, TUnitSymbol* Unit, const IPtr<IInterface>& Ref) {
        EXPECT_EQ(Sender, m.get());
        EXPECT_TRUE(Ref);
        name = Unit->Name;
        ++delivered;
    });
    EXPECT_EQ(m->NewUnitSymbolTarget(), &target);
    m->Refresh();
    ASSERT_TRUE(ParseThread().WaitIdle(10000));
    EXPECT_EQ(delivered.load(), 1);
    EXPECT_EQ(name, QStringLiteral("Shapes"));
    // An unchanged text is not parsed again; a changed one is.
    m->Modified();
    ASSERT_TRUE(ParseThread().WaitIdle(10000));
    EXPECT_EQ(delivered.load(), 1);
    // The new text is written to disk without telling the manager. The wake below goes to the
    // parse thread as a whole and must reach this manager as one of its clients.
    pumtWrite(FDir, QStringLiteral("shapes.pas"),
              QString::fromUtf8(kShapes).replace(QStringLiteral("unit Shapes;"), QStringLiteral("unit Shapes2;")));
    ParseThread().Modified();
    ASSERT_TRUE(ParseThread().WaitIdle(10000));
    EXPECT_EQ(delivered.load(), 2);
    EXPECT_EQ(name, QStringLiteral("Shapes2"));
    // Detached: nothing more is delivered.
    m->DetachNewUnitSymbol(&target);
    EXPECT_FALSE(m->HasNewUnitSymbol());
    m->Parse();
    EXPECT_EQ(delivered.load(), 2);
}

TEST_F(PascalUnitManagerTest, DetachingWhileAParseRunsWaitsForTheDeliveryAndEndsIt)
{
    // A big unit keeps the parse thread busy while the callback is cleared.
    QString big = QStringLiteral("unit Big;\ninterface\ntype\n");
    // Gives 400 one-line classes, TC0 to TC399, each with one class procedure.
    for (int i = 0; i < 400; ++i) big += QStringLiteral("  TC%1 = class procedure P%1; end;\n").arg(i);
    big += QStringLiteral("implementation\nend.\n");
    const QString path = pumtWrite(FDir, QStringLiteral("big.pas"), big);
    const IPtr<TUnitManager> m = ManagerCache::GetUnitManager(path);
    // Where the detach meets the parse is a matter of timing (before it, during it or after it),
    // so several rounds are run.
    for (int round = 0; round < 5; ++round) {
        // Shared and captured by value, so a callback that came too late could still read the flag
        // instead of a dead local.
        auto alive = std::make_shared<std::atomic<bool>>(true);
        std::atomic<int> afterDetach{0};
        int target = 0;
        m->SetNewUnitSymbol(&target, [alive, &afterDetach](TUnitManager*, TUnitSymbol*, const IPtr<IInterface>&) {
            if (!alive->load()) ++afterDetach;
        });
        m->Refresh();
        m->DetachNewUnitSymbol(&target);
        // Set only once the detach has returned. A call that sees false therefore ran after the
        // manager had promised to be finished with the callback, which is what afterDetach counts.
        alive->store(false);
        // Keeps afterDetach, captured by reference, alive until no parse can touch it any more.
        ASSERT_TRUE(ParseThread().WaitIdle(10000));
        EXPECT_EQ(afterDetach.load(), 0);
    }
}

TEST_F(PascalUnitManagerTest, ACallbackMayDetachItselfWhileItRuns)
{
    const QString path = pumtWrite(FDir, QStringLiteral("shapes.pas"), QString::fromUtf8(kShapes));
    const IPtr<TUnitManager> m = ManagerCache::GetUnitManager(path);
    int target = 0;
    QStringList seen;
    // The callback's own state lives in what it captured: it must stay valid
    // after the callback cleared itself from the manager.
    auto names = std::make_shared<QStringList>();
    m->SetNewUnitSymbol(&target,
                        [names, &seen, &target](TUnitManager* Sender, TUnitSymbol* Unit, const IPtr<IInterface>&) {
                            // Detaches first and uses its captures afterwards, so the manager must
                            // keep the callback alive until the call returns. The detach also
                            // comes from within the very delivery it would otherwise wait for; if
                            // it waited here, the WaitIdle below would run out of time.
                            Sender->DetachNewUnitSymbol(&target);
                            names->append(Unit->Name);
                            seen = *names;
                        });
    m->Refresh();
    ASSERT_TRUE(ParseThread().WaitIdle(10000));
    EXPECT_EQ(seen, QStringList{QStringLiteral("Shapes")});
    EXPECT_FALSE(m->HasNewUnitSymbol());
    m->Parse();
    EXPECT_EQ(seen.size(), 1);
}

TEST_F(PascalUnitManagerTest, AnswersThePlacesNavigationAsksFor)
{
    const QString text = QString::fromUtf8(kShapes);
    const QString path = pumtWrite(FDir, QStringLiteral("shapes.pas"), text);
    const IPtr<TUnitManager> m = ManagerCache::GetUnitManager(path);
    // Before the first parse there is no unit to search, and the answer is empty instead of an
    // error.
    EXPECT_FALSE(m->FindMethod(0));
    m->Parse();
    // Finds the declaration, since the body's header reads "function TShape.Area".
    const qsizetype decl = text.indexOf(u"function Area");
    const qsizetype impl = text.indexOf(u"Result := FWidth");
    // Three characters into the word "function": any place within the declaration will do, and
    // DeclStart answers its beginning, the keyword and not the name.
    const auto a = m->FindMethod(decl + 3);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->Name, QStringLiteral("Area"));
    EXPECT_EQ(a->DeclStart, decl);
    EXPECT_EQ(a->ImplStart, text.indexOf(u"function TShape.Area"));
    const auto b = m->FindMethod(impl);
    ASSERT_TRUE(b);
    // A place in the body and one in the declaration lead to the same method, which the handle
    // shows.
    EXPECT_EQ(b->Handle, a->Handle);
    EXPECT_FALSE(m->FindMethod(text.indexOf(u"TKind")));
    // Class and method are found whatever their case, as Pascal's names demand.
    const auto byName = m->FindMethodByName(QStringLiteral("tshape"), QStringLiteral("SETWIDTH"));
    ASSERT_TRUE(byName);
    // CodePos lies right behind the "begin" of the body, hence the 5 for its letters.
    EXPECT_EQ(byName->CodePos, text.indexOf(u"begin\n  FWidth") + 5);

    EXPECT_EQ(m->GetSourcePositionType(text.indexOf(u"SysUtils")), sptInterfaceUses);
    EXPECT_EQ(m->GetSourcePositionType(text.indexOf(u"Math;")), sptImplementationUses);
    EXPECT_EQ(m->GetSourcePositionType(text.indexOf(u"TKind")), sptInterface);
    // The search text runs on to "begin" to reach the body; "procedure Reset;" alone would find
    // the declaration in the interface.
    EXPECT_EQ(m->GetSourcePositionType(text.indexOf(u"procedure Reset;\nbegin")), sptImplementation);
    // Offset 0 lies in the unit's heading, before the word "interface", and so belongs to no part.
    EXPECT_EQ(m->GetSourcePositionType(0), sptNone);
    EXPECT_EQ(m->GetSourcePositionLocation(sptInterfaceUses), text.indexOf(u"uses Classes"));
    EXPECT_EQ(m->GetSourcePositionLocation(sptImplementationUses), text.indexOf(u"uses Math"));
    EXPECT_EQ(m->GetSourcePositionLocation(sptImplementation), text.indexOf(u"implementation"));
    // The answer for no place is -1, as 0 would be a valid offset.
    EXPECT_EQ(m->GetSourcePositionLocation(9), -1);
}

TEST_F(PascalUnitManagerTest, TheUnitUpdaterChangesTheSourceOrRefusesWithAMessage)
{
    const QString path = pumtWrite(FDir, QStringLiteral("shapes.pas"), QString::fromUtf8(kShapes));
    const IPtr<TUnitManager> m = ManagerCache::GetUnitManager(path);
    IPtr<Updaters::IUnitUpdater> u(new Updaters::TUnitUpdater(m));
    // One rename has to reach three places: the declaration, the header of the body and the
    // property that writes through the method.
    u->RenameMember(QStringLiteral("TShape"), QStringLiteral("SetWidth"), QStringLiteral("ChangeWidth"));
    QString text = pumtRead(path);
    EXPECT_TRUE(text.contains(u"procedure ChangeWidth(Value: Integer);"));
    EXPECT_TRUE(text.contains(u"procedure TShape.ChangeWidth(Value: Integer);"));
    EXPECT_TRUE(text.contains(u"write ChangeWidth;"));
    u->RenameClass(QStringLiteral("TShape"), QStringLiteral("TFigure"));
    text = pumtRead(path);
    EXPECT_FALSE(text.contains(u"TShape"));
    EXPECT_TRUE(text.contains(u"function TFigure.Area: Double;"));
    // For a method the updater also writes a body into the implementation, which the count of
    // implementations below checks; the field after it gets a declaration only.
    u->AddMember(QStringLiteral("TFigure"), QStringLiteral("procedure Grow(By: Integer)"), int(TPasVisibility::Public));
    u->AddMember(QStringLiteral("TFigure"), QStringLiteral("FHeight: Integer"), int(TPasVisibility::Private));
    u->AddUsedUnit(QStringLiteral("Types"));
    text = pumtRead(path);
    const TPasUnit parsed = ParsePascalUnit(text);
    const TPasType* fig = parsed.FindType(QStringLiteral("TFigure"));
    ASSERT_TRUE(fig);
    QStringList fields;
    for (const TPasField& f : fig->Fields) fields << f.Name;
    // FHeight stands directly behind FWidth, so it went into the private section that was there,
    // not to the end of the class.
    EXPECT_EQ(fields, (QStringList{"FName", "FWidth", "FHeight"}));
    EXPECT_EQ(parsed.Implementations(QStringLiteral("TFigure"), QStringLiteral("Grow")).size(), 1);
    EXPECT_EQ(parsed.InterfaceUses.Units.last().Name, QStringLiteral("Types"));

    // Refusals leave the file as it was.
    const struct {
        const char* what;
        std::function<void()> call;
    } refusals[] = {
        {"not an identifier",
         [&] { u->RenameMember(QStringLiteral("TFigure"), QStringLiteral("Area"), QStringLiteral("1st")); }},
        {"reserved word", [&] { u->RenameClass(QStringLiteral("TFigure"), QStringLiteral("begin")); }},
        {"taken member",
         [&] { u->RenameMember(QStringLiteral("TFigure"), QStringLiteral("Area"), QStringLiteral("fwidth")); }},
        {"taken type", [&] { u->RenameClass(QStringLiteral("TFigure"), QStringLiteral("TKind")); }},
        {"unknown class",
         [&] { u->RenameProperty(QStringLiteral("TNone"), QStringLiteral("Width"), QStringLiteral("W")); }},
        {"field without type", [&] { u->AddMember(QStringLiteral("TFigure"), QStringLiteral("FDepth"), 2); }},
        {"bad unit name", [&] { u->AddUsedUnit(QStringLiteral("Sys Utils")); }},
    };
    for (const auto& r : refusals) {
        try {
            r.call();
            // Reached only when the call returned normally; it records the failure and lets the
            // remaining refusals run.
            ADD_FAILURE() << r.what << ": no error";
        } catch (const Exception& e) {
            EXPECT_FALSE(e.Message().isEmpty()) << r.what;
        }
        // Compared with the text read after the last successful change, so a refusal that had
        // already written part of its edit would be found.
        EXPECT_EQ(pumtRead(path), text) << r.what;
    }
    // A unit that does not parse is not changed.
    const QString broken = QStringLiteral("unit B;\ninterface\ntype T = class\n procedure P;\n");
    // The class is never closed and there is no implementation, so there is no reliable place for
    // an edit.
    const QString bpath = pumtWrite(FDir, QStringLiteral("b.pas"), broken);
    IPtr<Updaters::IUnitUpdater> bu(new Updaters::TUnitUpdater(ManagerCache::GetUnitManager(bpath)));
    EXPECT_THROW(bu->RenameMember(QStringLiteral("T"), QStringLiteral("P"), QStringLiteral("Q")), EParseError);
    EXPECT_EQ(pumtRead(bpath), broken);
}

TEST_F(PascalUnitManagerTest, TheClassCompleterAddsTheMissingBodies)
{
    QString text = QString::fromUtf8(kShapes);
    // Adds two declarations without bodies; the methods that were there have theirs.
    text.replace(
        QStringLiteral("function Area: Double; virtual;"),
        QStringLiteral("function Area: Double; virtual;\n    procedure Clear(All: Boolean);\n    procedure Stamp;"));
    const QString path = pumtWrite(FDir, QStringLiteral("shapes.pas"), text);
    const IPtr<TUnitManager> m = ManagerCache::GetUnitManager(path);
    Updaters::TPascalClassCompleter c(m);
    // TKind is an enumeration outside any class, so there is nothing to complete.
    EXPECT_FALSE(c.Execute(text.indexOf(u"TKind")));
    ASSERT_TRUE(c.Execute(text.indexOf(u"procedure Stamp")));
    EXPECT_EQ(c.ClassName(), QStringLiteral("TShape"));
    EXPECT_EQ(c.MethodName(), QStringLiteral("Stamp"));
    // The place was in Stamp, yet Clear gets its body too: the place selects the class, and all
    // its missing bodies are added.
    EXPECT_EQ(c.AddedCount(), 2);
    const QString after = pumtRead(path);
    EXPECT_TRUE(after.contains(u"procedure TShape.Clear(All: Boolean);\r\nbegin"));
    // Found without a parse asked for here, so Execute leaves the manager knowing the new text.
    const auto stamp = m->FindMethodByName(QStringLiteral("TShape"), QStringLiteral("Stamp"));
    ASSERT_TRUE(stamp);
    EXPECT_GT(stamp->CodePos, stamp->ImplStart);
    // Complete already: nothing added.
    ASSERT_TRUE(c.Execute(after.indexOf(u"procedure Stamp")));
    EXPECT_EQ(c.AddedCount(), 0);
    EXPECT_EQ(pumtRead(path), after);
}

namespace {
// A parse-thread client that counts its runs; the first run can be held.
class TCountingParser : public TInterfacedObject, public IParseThreadParser {
public:
    KX_INTERFACES(IParseThreadParser)
    void Parse() override
    {
        // The run is counted before it waits, so a test can see that it has begun while it is
        // still held. Waiting gives the lock up, which lets the test change hold; with hold false
        // the wait returns at once.
        std::unique_lock l(lock);
        ++runs;
        started.notify_all();
        release.wait(l, [&] { return !hold; });
    }
    std::mutex lock;
    // started tells the test that a run has begun, release tells a held run to look at hold again.
    // Both go with the one lock, which guards runs and hold.
    std::condition_variable started, release;
    int runs = 0;
    bool hold = false;
};
} // namespace

TEST_F(PascalUnitManagerTest, ModifiedWakesTheClientsOnTheOneWorker)
{
    // Two references to one object: this one reaches the counters, the other is the interface that
    // the parse thread takes.
    IPtr<TCountingParser> client(new TCountingParser);
    const IPtr<IParseThreadParser> asClient(client.get());
    ParseThread().AddParser(asClient);
    ParseThread().AddParser(asClient);
    ParseThread().Modified();
    ASSERT_TRUE(ParseThread().WaitIdle(10000));
    EXPECT_EQ(client->runs, 1) << "a client added twice runs once";

    // While a run is held, newer wakes replace the waiting one.
    {
        std::unique_lock l(client->lock);
        // Set before the wake, so the next run is sure to be held.
        client->hold = true;
    }
    ParseThread().Modified();
    {
        std::unique_lock l(client->lock);
        // The second run must have begun before more wakes are sent. Were it still waiting to
        // start, the wakes below could merge with it and the count would end at 2.
        client->started.wait(l, [&] { return client->runs == 2; });
    }
    ParseThread().Modified();
    ParseThread().Modified();
    {
        std::unique_lock l(client->lock);
        client->hold = false;
        client->release.notify_all();
    }
    ASSERT_TRUE(ParseThread().WaitIdle(10000));
    // Run 2 was held while two wakes arrived; they merged into one further run. Kept separately
    // they would have made it 4, and dropped altogether 2.
    EXPECT_EQ(client->runs, 3);

    ParseThread().RemoveParser(asClient);
    ParseThread().Modified();
    ASSERT_TRUE(ParseThread().WaitIdle(10000));
    EXPECT_EQ(client->runs, 3) << "a removed client is not woken";
}
