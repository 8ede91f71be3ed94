// Tests of the Sync Prototypes command: kind, parameters and result copied
// onto the counterpart in one undoable edit, the refusals with their
// messages (source unchanged), the enable rule, the key binding and the
// menu placement.
#include "ornithworkbench/OrnithPrototypeSync.h"

#include "hostdesign/MainMenu.h"
#include "hostdesign/ToolsAPI.h"
#include "kxtest/QtPrinters.h"
#include "loom/Dialogs.h"
#include "ornithhostcore/PascalCodeQuery.h"

#include <gtest/gtest.h>

using namespace OrnithPrototypeSync;

namespace {

// Most of these tests go through sync(), which opens a unit, puts the cursor on a chosen line,
// runs TryPrototypeSync and returns the whole text, so a change outside the expected prototype
// fails as well. The expected text comes from replaced(), applied to the same original. The unit
// below holds pairs that differ on purpose: Run in its parameters, Calc and Plain also in their
// kind. Get is overloaded, Twice already agrees, and Helper has no declaration. The last two tests
// instead read the registered action and its place in the main menu.
const char* const kUnit = R"(unit S;
interface
type
  TA = class
    procedure Run(const X: Integer; Y: string);
    function Calc(A: Integer): Integer;
    function Get: Integer; overload;
    function Get(I: Integer): Integer; overload;
    procedure Plain;
  end;
function Twice(N: Integer): Integer;
implementation
procedure TA.Run(X: Integer);
begin
end;
procedure TA.Calc(A, B: Integer);
begin
end;
function TA.Get: Integer;
begin
end;
function TA.Get(I: Integer): Integer;
begin
  Result := I;
end;
function TA.Plain: Boolean;
begin
end;
function Twice(N: Integer): Integer;
begin
  Result := N * 2;
end;
procedure Helper;
begin
end;
end.
)";

// Each test runs against a freshly registered command and an empty dialog record. The Pascal query
// service is added before IDERegister, and teardown goes the other way: editors, command, then
// service.
struct PrototypeSyncTest : ::testing::Test {
    void SetUp() override
    {
        service = kx::addPascalCodeQueryService();
        IDERegister();
        kx::DialogScript::clear();
    }
    void TearDown() override
    {
        kx::closeAllEditors();
        // The menu test has already called finalization() when it gets here, so a second call in a
        // row has to be harmless.
        finalization();
        service.reset();
        kx::DialogScript::clear();
    }
    // Opens Text with the cursor on the first character of the line that
    // holds Marker (plus Col), runs the command and answers the text after.
    QString sync(const QString& Text, const QString& Marker, int Col = 1, bool* Edited = nullptr,
                 const QString& File = QStringLiteral("/src/s.pas"))
    {
        buffer = kx::openEditor(File, Text);
        // Takes the first match, so a marker must not occur earlier in the text: "procedure
        // Plain;" finds the class declaration, "procedure TA.Run" the implementation.
        const qsizetype at = Text.indexOf(Marker);
        EXPECT_GE(at, 0) << qPrintable(Marker);
        const TOTAEditPos p = buffer->GetTopView()->OffsetToPos(at);
        // The marker supplies only the line. Col is a column of that line, not a distance from the
        // marker: column 12 on the line of "procedure Run(const" falls inside the word
        // "procedure", which starts at column 5.
        buffer->GetTopView()->SetCursorPos({Col, p.Line});
        const bool edited = TryPrototypeSync();
        if (Edited) *Edited = edited;
        return buffer->Text();
    }
    // Texts of the dialogs recorded since the last DialogScript::clear(), in order. Tests that
    // loop over cases clear the record first, or an earlier refusal would show up in a later case.
    QStringList messages() const
    {
        QStringList out;
        for (const kx::DialogRecord& r : kx::DialogScript::asked()) out << r.text;
        return out;
    }
    kx::ExtensionHandle service;
    // The editor opened by the latest sync(), kept so that a test can still undo in it or ask
    // whether it was modified.
    IPtr<TEditBuffer> buffer;
};

// Swaps the first occurrence of From in a copy of Text, leaving the caller's original as it was.
// The length is counted in bytes, which equals the number of QString characters only while From is
// plain ASCII.
QString replaced(QString Text, const char* From, const char* To)
{
    const qsizetype at = Text.indexOf(QString::fromUtf8(From));
    EXPECT_GE(at, 0) << From;
    return Text.replace(at, qsizetype(strlen(From)), QString::fromUtf8(To));
}

} // namespace

// The cursor's side is the source and the other side is rewritten. In each case, marker and col
// choose the source, while from and to give the counterpart's header before and after. The "TA."
// qualifier belongs to the implementation, so it is added or left out by side and never copied.
TEST_F(PrototypeSyncTest, CopiesKindParametersAndResultOntoTheCounterpart)
{
    const QString unit = QString::fromUtf8(kUnit);
    struct Case {
        const char* name;
        const char* marker;
        int col;
        const char* from;
        const char* to;
    } cases[] = {
        {"implementation to declaration", "procedure TA.Run", 1, "procedure Run(const X: Integer; Y: string);",
         "procedure Run(X: Integer);"},
        {"declaration to implementation", "procedure Run(const", 12, "procedure TA.Run(X: Integer);",
         "procedure TA.Run(const X: Integer; Y: string);"},
        {"a function declaration loses its result", "procedure TA.Calc", 1, "function Calc(A: Integer): Integer;",
         "procedure Calc(A, B: Integer);"},
        {"a procedure implementation gains the result", "function Calc(A", 5, "procedure TA.Calc(A, B: Integer);",
         "function TA.Calc(A: Integer): Integer;"},
        {"a function implementation loses its result", "procedure Plain;", 5, "function TA.Plain: Boolean;",
         "procedure TA.Plain;"},
    };
    for (const Case& c : cases) {
        kx::DialogScript::clear();
        bool edited = false;
        const QString after = sync(unit, QString::fromUtf8(c.marker), c.col, &edited);
        EXPECT_TRUE(edited) << c.name;
        EXPECT_EQ(after, replaced(unit, c.from, c.to)) << c.name;
        EXPECT_EQ(messages(), QStringList()) << c.name;
        // A single Undo has to bring back the full original. If kind, parameters and result were
        // separate edits, one undo would leave a half-changed header.
        EXPECT_TRUE(buffer->Undo()) << c.name;
        EXPECT_EQ(buffer->Text(), unit) << c.name << ": one undo step";
        // The next case opens the same path again and must start from the unchanged unit.
        kx::closeAllEditors();
    }
}

// Here the target has no parameter list to overwrite, so the list has to be inserted: "procedure
// Go;" becomes "procedure Go(A: Integer; const B: string);". For Count the result type changes
// too, from Integer to Int64.
TEST_F(PrototypeSyncTest, TargetsWithoutParenthesesAndResultsChangeInPlace)
{
    const QString text = QStringLiteral(
        "unit T;\ninterface\ntype\n  TB = class\n    procedure Go;\n    function Count: Integer;\n  end;\n"
        "implementation\nprocedure TB.Go(A: Integer; const B: string);\nbegin\nend;\n"
        "function TB.Count(Limit: Integer): Int64;\nbegin\nend;\nend.\n");
    EXPECT_EQ(sync(text, QStringLiteral("procedure TB.Go")),
              replaced(text, "procedure Go;", "procedure Go(A: Integer; const B: string);"));
    kx::closeAllEditors();
    // The marker matches only Count's body, since Go's "end;" is followed by another function. The
    // cursor therefore stands on "begin", which shows that the command works from inside a body
    // and not just from the header.
    EXPECT_EQ(sync(text, QStringLiteral("begin\nend;\nend."), 1),
              replaced(text, "function Count: Integer;", "function Count(Limit: Integer): Int64;"));
}

// A refusal has four visible signs, checked together: the text is the same, the command answers
// false, exactly one message appears and the buffer is not marked as modified.
TEST_F(PrototypeSyncTest, RefusalsShowTheirMessageAndLeaveTheSource)
{
    const QString unit = QString::fromUtf8(kUnit);
    struct Case {
        const char* name;
        const char* marker;
        int col;
        QString message;
    } cases[] = {
        {"implementation of an overload", "  Result := I;", 1, sOverloadedMethods},
        {"declaration of an overload", "function Get(I", 5, sOverloadedMethods},
        {"an implementation without declaration", "procedure Helper;", 1, sNoSynchronizableMethod},
        {"outside any routine", "type\n", 1, sNoSynchronizableMethod},
    };
    for (const Case& c : cases) {
        kx::DialogScript::clear();
        // Starts as true, the opposite of what is expected, so the check below cannot pass on the
        // initial value.
        bool edited = true;
        EXPECT_EQ(sync(unit, QString::fromUtf8(c.marker), c.col, &edited), unit) << c.name;
        EXPECT_FALSE(edited) << c.name;
        EXPECT_EQ(messages(), QStringList{c.message}) << c.name;
        // Equal text alone would also result from an edit that was taken back; the unmodified flag
        // shows that no edit was left behind.
        EXPECT_FALSE(buffer->IsModified()) << c.name;
        kx::closeAllEditors();
    }
    // A file that is not a Pascal source: nothing happens, nothing is shown.
    kx::DialogScript::clear();
    bool edited = true;
    // The same text and cursor succeed in a .pas file in the first test, so the file extension
    // alone makes the difference here.
    EXPECT_EQ(sync(unit, QStringLiteral("procedure TA.Run"), 1, &edited, QStringLiteral("/src/s.inc")), unit);
    EXPECT_FALSE(edited);
    EXPECT_EQ(messages(), QStringList());
}

TEST_F(PrototypeSyncTest, ARoutineThatStartsWithoutItsKindIsRefused)
{
    // A class method's row starts at "class": no routine kind there.
    const QString text =
        QStringLiteral("unit C;\ninterface\ntype\n  TC = class\n    class procedure Go(X: Integer);\n  end;\n"
                       "implementation\nclass procedure TC.Go(X, Y: Integer);\nbegin\nend;\nend.\n");
    bool edited = true;
    EXPECT_EQ(sync(text, QStringLiteral("begin\nend;\nend."), 1, &edited), text);
    EXPECT_FALSE(edited);
    // The message quotes the word found where "procedure" or "function" was expected.
    EXPECT_EQ(messages(), QStringList{QStringLiteral("Invalid method type: class")});
    EXPECT_FALSE(buffer->IsModified());
}

TEST_F(PrototypeSyncTest, ALineInBothRangesCountsAsTheImplementation)
{
    // The declaration and the implementation of P share line 2.
    const QString text = QStringLiteral(
        "unit L;\ninterface procedure P(A: Integer); implementation procedure P(A, B: Integer); begin end;\nend.\n");
    // Column 12 lies inside the declaration's own "procedure", which starts at column 11. Even so
    // the declaration is the side that changes, taking "A, B" from the implementation: the line
    // decides, not the column.
    EXPECT_EQ(sync(text, QStringLiteral("interface"), 12),
              replaced(text, "interface procedure P(A: Integer);", "interface procedure P(A, B: Integer);"));
}

// The extension is compared without regard to case, and .inc and .pp do not count even though they
// can hold Pascal.
TEST_F(PrototypeSyncTest, EnabledOnlyForPascalSources)
{
    TAction* action = Instance()->Action();
    struct Case {
        const char* file;
        bool on;
    } cases[] = {
        {"/src/a.pas", true}, {"/src/A.PAS", true}, {"/src/p.opr", true}, {"/src/a.inc", false}, {"/src/a.pp", false}};
    for (const Case& c : cases) {
        kx::openEditor(QString::fromUtf8(c.file), QStringLiteral("unit A; end."));
        // Editors from earlier cases stay open, so each result has to follow the editor opened
        // last.
        Instance()->UpdateState();
        EXPECT_EQ(action->Enabled(), c.on) << c.file;
        EXPECT_EQ(action->Visible(), c.on) << c.file;
    }
    kx::closeAllEditors();
    Instance()->UpdateState();
    // With no editor left, the action must be off as well.
    EXPECT_FALSE(action->Enabled());
    EXPECT_EQ(action->Caption(), QStringLiteral("Sync Prototypes"));
    EXPECT_EQ(action->ShortCut(), ShortCut(Qt::Key_P, Qt::ShiftModifier | Qt::AltModifier | Qt::ControlModifier));
    EXPECT_EQ(Instance()->GetBindingType(), 1);
    EXPECT_EQ(Instance()->GetDisplayName(), QStringLiteral("Method Prototype Synchronization"));
    EXPECT_EQ(Instance()->GetName(), QStringLiteral("Verdane.PrototypeSync"));
}

// Each case builds a main menu with certain anchor items, registers the command and checks where
// it lands. Where two anchors are present, the case name tells which one must win.
TEST_F(PrototypeSyncTest, MenuPlacementFollowsTheAnchors)
{
    auto nta = Supports<INTAServices>(KestrixIDEServices());
    ASSERT_TRUE(nta);
    // Adds an item whose name and caption are the same, beside the item called anchorOf. It stands
    // in for a menu entry that the placement looks up by name.
    auto addNamed = [&](const char* anchorOf, const char* name, bool after) {
        auto* item = new TMenuItem;
        item->SetName(QString::fromUtf8(name));
        item->SetCaption(QString::fromUtf8(name));
        nta->AddActionMenu(QString::fromUtf8(anchorOf), nullptr, item, after, false);
    };
    struct Case {
        const char* name;
        std::function<void()> prepare;
        const char* parent;    // the menu item holding the command
        const char* neighbour; // the item right before (or after) it
        int offset;            // +1: the command follows the neighbour; -1: it precedes it
        // True when the command had to create the Editor menu itself. EditorMenuItem() is null
        // when a menu that was already there is used.
        bool editorMade;
    } cases[] = {
        {"after Find Declaration",
         [&] {
             addNamed("ViewMessagesItem", "ViewFindDeclarationItem", true);
             // Both anchors exist in this case, so it proves that Find Declaration is preferred to
             // Complete Class.
             addNamed("ViewMessagesItem", "ViewCompleteClassItem", true);
         },
         "ViewsMenu", "ViewFindDeclarationItem", 1, false},
        {"after Complete Class", [&] { addNamed("ViewMessagesItem", "ViewCompleteClassItem", true); }, "ViewsMenu",
         "ViewCompleteClassItem", 1, false},
        {"before Format Source",
         [&] {
             addNamed("EditSelectAllItem", "mnuFormatSource", true);
             // Likewise, Format Source must win over Find root when both are there.
             addNamed("EditSelectAllItem", "miEditorFindRoot", true);
         },
         "EditMenu", "mnuFormatSource", -1, false},
        {"before Find root", [&] { addNamed("EditSelectAllItem", "miEditorFindRoot", true); }, "EditMenu",
         "miEditorFindRoot", -1, false},
        {"a new Editor menu after History", [] {}, "ViewEditorItem", nullptr, 0, true},
        {"an existing Editor menu", [&] { addNamed("ViewStructureItem", "ViewEditorItem", true); }, "ViewEditorItem",
         nullptr, 0, false},
    };
    for (const Case& c : cases) {
        // The order matters: drop the registration made by SetUp or the previous case, rebuild the
        // menu, add the anchors, and only then register and place, because placement looks for
        // anchors that already exist.
        finalization();
        kx::resetMainMenu(true);
        c.prepare();
        IDERegister();
        Instance()->PlaceCommand();
        TMenuItem* item = nta->FindMenuItem(QStringLiteral("SyncPrototypesItem"));
        ASSERT_TRUE(item) << c.name;
        EXPECT_EQ(item->Action(), Instance()->Action()) << c.name;
        ASSERT_TRUE(item->Parent()) << c.name;
        EXPECT_EQ(item->Parent()->Name(), QString::fromUtf8(c.parent)) << c.name;
        if (c.neighbour) {
            TMenuItem* n = nta->FindMenuItem(QString::fromUtf8(c.neighbour));
            // Positions are compared relative to the neighbour: with offset -1 and a neighbour at
            // index 5, the command must be at 4. Cases without a neighbour check the parent only.
            EXPECT_EQ(item->MenuIndex(), n->MenuIndex() + c.offset) << c.name;
        }
        EXPECT_EQ(Instance()->EditorMenuItem() != nullptr, c.editorMade) << c.name;
        if (c.editorMade) {
            TMenuItem* history = nta->FindMenuItem(QStringLiteral("HistoryMenuItem"));
            EXPECT_EQ(Instance()->EditorMenuItem()->MenuIndex(), history->MenuIndex() + 1) << c.name;
            EXPECT_EQ(Instance()->EditorMenuItem()->Caption(), QStringLiteral("Editor"));
        }
    }
    // Without History, the Editor menu goes before the window separator.
    finalization();
    kx::resetMainMenu(true);
    // Removes the preferred anchor of a new Editor menu, to force the fallback to the separator.
    delete nta->FindMenuItem(QStringLiteral("HistoryMenuItem"));
    IDERegister();
    Instance()->PlaceCommand();
    TMenuItem* separator = nta->FindMenuItem(QStringLiteral("EditWindowSeparator"));
    ASSERT_TRUE(Instance()->EditorMenuItem());
    EXPECT_EQ(Instance()->EditorMenuItem()->MenuIndex() + 1, separator->MenuIndex());
    // The action list is registered with the editor in the Format category.
    bool registered = false;
    // The flag becomes true only if this command's own list is found and all its registered values
    // match, so a missing list fails just like a wrong one.
    for (const kx::EditorActionList& l : kx::editorActionLists())
        if (l.list == Instance()->EditorActionList())
            registered = l.category == QLatin1String("Format") && l.states == QList<int>({0, 1, 2}) && l.first == 0
                         && l.second == 0;
    EXPECT_TRUE(registered);
    // Going takes the command and its menu away.
    finalization();
    EXPECT_FALSE(nta->FindMenuItem(QStringLiteral("SyncPrototypesItem")));
    // This menu was created by the command in the step above, so it has to disappear together with
    // the item inside it.
    EXPECT_FALSE(nta->FindMenuItem(QStringLiteral("ViewEditorItem")));
    EXPECT_TRUE(kx::editorActionLists().isEmpty());
    // This test deleted History from the shared menu, so the menu is rebuilt for whatever runs
    // next.
    kx::resetMainMenu(true);
}
