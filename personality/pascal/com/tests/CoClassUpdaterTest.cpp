// Tests of the coclass updater: units written by the COM creators and by
// hand, updated from type libraries built here (new members, clashing
// signatures, renames, a renamed library), against golden results that the
// parser reads back; the plan's duplicate rule across runs, the dialog,
// the quiet coclass, the log file and refused input.
#include "ComTestSupport.h"

#include "hostcomsupport/Tlbconst.h"
#include "hostdesign/EditorAPI.h"
#include "hostdesign/FormDesigner.h"
#include "loom/Dialogs.h"
#include "ornithcomwizards/PComMgr.h"
#include "ornithhostcore/PascalHostHooks.h"
#include "ornithhostcore/PascalSymbolCompiler.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTreeWidget>

using namespace PComMgr;

namespace {

// An unreadable or missing file gives an empty string, the same as an empty file, so a wrong path
// shows up later as a failed text comparison and not here. Neither this helper nor writeAll opens
// in text mode, so line ends pass through unchanged; several expectations depend on telling "\n"
// from "\r\n".
QString readAll(const QString& Path)
{
    QFile f(Path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// The file is replaced as a whole. A failed ASSERT_TRUE returns from this helper only, not from
// the test that called it: the failure is recorded and the test runs on with whatever the file
// held before.
void writeAll(const QString& Path, const QString& Text)
{
    QFile f(Path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(Text.toUtf8());
}

// Flags decides the parameter's role. The default pfIn gives an ordinary argument; with pfOut |
// pfRetval the parameter becomes the Pascal function's result, so a getter with a retval "Value"
// of type TxKind turns into "function Get_Kind: TxKind".
TTypeLibParameter param(const QString& Name, int VarType, unsigned Flags = pfIn)
{
    TTypeLibParameter p;
    p.Name = Name;
    p.VarType = VarType;
    p.Flags = Flags;
    return p;
}

// Answers a reference to the member inside the interface, so that a caller can go on to set
// MemberId, Modified or Name on it. The tests do so before they add the next member to the same
// interface.
TTypeLibMember& addMember(TTypeLibInterface* Intf, const QString& Name, TInvokeKind Kind, QList<TTypeLibParameter> Params = {},
                          int Result = vtcEmpty)
{
    TTypeLibMember& m = Intf->AddMethod(Name, Params);
    m.InvokeKind = Kind;
    m.ResultType = Result;
    // The mapping is read when the member is added. A test that wants stdcall members must
    // therefore call SetSafeCallMapping(2) first; changing the mapping later leaves members
    // already added as they are.
    if (SafeCallMapping() == 2) m.CallConv = TCallConv::StdCall;
    return m;
}

// A hand-written unit whose Bar is a procedure with a const parameter. That clashes with an
// IGadget.Bar that returns HResult, while the class name and the Server1_TLB use already fit. It
// has no initialization section, which the MakeComObject test relies on, and no class for coclass
// Robot, which the bad-input test relies on.
const char* const kHandUnit = R"(unit Gadget1;

{$mode delphi}

interface

uses
  Server1_TLB;

type
  TGadget = class(TInterfacedObject, IGadget)
  protected
    procedure Bar(const S: WideString); stdcall;
  end;

implementation

procedure TGadget.Bar(const S: WideString);
begin
end;

end.
)";

// Each test gets its own temporary folder and, through open, a project in it. The update settings,
// scripted dialog answers, host hooks, designers and editors live outside the fixture, so SetUp
// and TearDown must bring them back to a known state or one test would change the next.
class CoClassUpdaterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetSafeCallMapping(0);
        // With the dialog off, Update applies all it plans straight away. Tests of the dialog
        // switch it on again themselves and script an answer before they call Update.
        SetShowUpdatesUI(false);
        kx::DialogScript::clear();
    }
    // GoogleTest runs this after a failed assertion or a skip too, so tests may change the
    // settings without restoring them. The fixture's members are destroyed only afterwards, so the
    // projects are closed while their folder still exists.
    void TearDown() override
    {
        kx::DialogScript::clear();
        SetSafeCallMapping(0);
        SetShowUpdatesUI(true);
        SetImplementInheritedMembers(false);
        kx::resetPascalHostHooks();
        kx::closeFormDesigners();
        kx::closeAllEditors();
        comtest::closeProjects();
    }
    QString file(const QString& Name) const { return QDir(dir_.path()).filePath(Name); }
    // The creators' automation object unit for coclass Robot in the project folder.
    QString robotUnit()
    {
        const QString path = file(QStringLiteral("Unit1.pas"));
        // Writes a fresh copy on each call, which drops the edits an earlier update made to
        // Unit1.pas. KX_COM_GOLDEN must name the folder of golden files; if it is not set
        // properly, readAll answers an empty text and the unit has no class TRobot.
        writeAll(path, readAll(QDir(qEnvironmentVariable("KX_COM_GOLDEN")).filePath(QStringLiteral("autoobject.pas"))));
        return path;
    }
    // Needs an earlier open. The library belongs to the project open at the moment, so after
    // another open a pointer must be fetched again and not kept from the previous project.
    TTypeLibrary* library() { return GetTypeLibModule(project_)->Library(); }
    // May be called several times in one test. Each call replaces project_, and the tests that do
    // so add their library members again afterwards.
    void open(const QString& CoClass) { project_ = comtest::openServerProject(dir_.path(), true, CoClass); }
    // Runs one update of the unit at Path; answers the new text.
    QString update(const QString& Path, TCoClassUpdater* Updater = nullptr)
    {
        // The manager must outlive the updater that holds its raw pointer, hence this order of
        // declaration. Both are made anew for each run, so the run starts from the text on disk
        // and has no changes queued from before; tests about queued changes keep an updater of
        // their own.
        TPascalClassManager manager(Path);
        TCoClassUpdater own(&manager);
        TCoClassUpdater& u = Updater ? *Updater : own;
        // Exceptions are let through on purpose: the bad-input test expects the parse error and
        // the failed plan to come out of this helper.
        u.Update(project_);
        return readAll(Path);
    }
    // Declared before project_, so it is destroyed after it: the project reference is released
    // before the folder is deleted.
    QTemporaryDir dir_;
    IPtr<IOTAProject> project_;
};

TEST_F(CoClassUpdaterTest, NewMethodAndPropertyOfACreatedAutomationObject)
{
    open(QStringLiteral("Robot"));
    TTypeLibInterface* intf = library()->FindInterface(QStringLiteral("IRobot"));
    addMember(intf, QStringLiteral("Walk"), TInvokeKind::Func, {param(QStringLiteral("Steps"), vtcInt)});
    addMember(intf, QStringLiteral("Speed"), TInvokeKind::PropertyGet, {param(QStringLiteral("Value"), vtcDouble, pfOut | pfRetval)});
    // Two members share the name Speed and differ in InvokeKind. They must come out as two
    // methods, Get_Speed and Set_Speed, the first a function because its parameter is the retval,
    // the second a procedure that takes the value.
    addMember(intf, QStringLiteral("Speed"), TInvokeKind::PropertyPut, {param(QStringLiteral("Value"), vtcDouble)});
    const QString path = robotUnit();
    // The class TRobot implements coclass Robot: found without its "T".
    const QString text = update(path);
    comtest::expectGolden(QStringLiteral("updated_robot.pas"), text);
    comtest::expectParses(text, QStringLiteral("Unit1"));
    // A new manager parses the written file again, so the checks below see what was saved and not
    // what the first manager held in memory.
    TPascalClassManager again(path);
    const auto pos = again.ClassPos(QStringLiteral("TRobot"));
    ASSERT_TRUE(pos);
    QStringList names;
    for (const TPasRoutine* r : pos->Methods()) names << r->Name;
    // The declarations follow the order in which the interface lists its members. The count of
    // implementations below makes sure that each of the three also got a body.
    EXPECT_EQ(names, (QStringList{QStringLiteral("Walk"), QStringLiteral("Get_Speed"), QStringLiteral("Set_Speed")}));
    EXPECT_EQ(again.Unit().Implementations(QStringLiteral("TRobot")).size(), 3);
    EXPECT_TRUE(again.UsesUnit(QStringLiteral("StdLoom")));
    // A second run finds nothing left to do.
    EXPECT_EQ(update(path), text);
}

TEST_F(CoClassUpdaterTest, InheritedMembersFollowOnlyWithTheOption)
{
    const auto methodsAfterUpdate = [this](bool Option) {
        // Opened again inside the lambda so that the second run starts from a library without the
        // IMachine and IDevice of the first. The unit is written afresh further down for the same
        // reason.
        open(QStringLiteral("Robot"));
        SetImplementInheritedMembers(Option);
        TTypeLibInterface* base = library()->AddInterface(QStringLiteral("IMachine"));
        // QueryInterface, Invoke and AS_GetRecords carry explicit member ids and must not show up
        // in the class even with the option on. Ping keeps the id it got from AddMethod and stands
        // for an ordinary inherited member.
        addMember(base, QStringLiteral("QueryInterface"), TInvokeKind::Func).MemberId = 0x60000000;
        addMember(base, QStringLiteral("Invoke"), TInvokeKind::Func).MemberId = 0x60010003;
        addMember(base, QStringLiteral("AS_GetRecords"), TInvokeKind::Func).MemberId = 20000001;
        addMember(base, QStringLiteral("Ping"), TInvokeKind::Func);
        TTypeLibInterface* top = library()->AddInterface(QStringLiteral("IDevice"), QStringLiteral("IMachine"));
        addMember(top, QStringLiteral("Reset"), TInvokeKind::Func);
        TTypeLibInterface* intf = library()->FindInterface(QStringLiteral("IRobot"));
        // Builds the chain IRobot, IDevice, IMachine. With the option on, the expected order is
        // therefore Walk from IRobot itself, Reset from IDevice, then Ping from IMachine; with it
        // off, the walk stops at IRobot.
        intf->ParentName = QStringLiteral("IDevice");
        addMember(intf, QStringLiteral("Walk"), TInvokeKind::Func);
        const QString path = robotUnit();
        const QString text = update(path);
        comtest::expectParses(text, QStringLiteral("Unit1"));
        TPascalClassManager again(path);
        QStringList names;
        if (const auto pos = again.ClassPos(QStringLiteral("TRobot")))
            for (const TPasRoutine* r : pos->Methods()) names << r->Name;
        return names;
    };
    EXPECT_EQ(methodsAfterUpdate(false), QStringList{QStringLiteral("Walk")});
    // Ancestor by ancestor, nearest first, without the standard interfaces' members.
    EXPECT_EQ(methodsAfterUpdate(true), (QStringList{QStringLiteral("Walk"), QStringLiteral("Reset"), QStringLiteral("Ping")}));
}

TEST_F(CoClassUpdaterTest, ClassNamedWithItsTAndHResultStyleCompiles)
{
    // Set before the members are added because addMember reads it to choose the calling
    // convention, and kept through the update, where it also brings Windows into the uses clause.
    SetSafeCallMapping(2);
    open(QStringLiteral("TGadget"));
    TTypeLibrary* lib = library();
    // Replaces the whole list, so that IGadget is the one interface left for the class to
    // implement, as its default.
    lib->FindCoClassByOldLangName(QStringLiteral("TGadget"))->Implemented = {{QStringLiteral("IGadget"), ifDefault}};
    TTypeLibInterface* intf = lib->AddInterface(QStringLiteral("IGadget"));
    TTypeLibMember& bar = addMember(intf, QStringLiteral("Bar"), TInvokeKind::Func, {param(QStringLiteral("S"), vtcBStr)}, vtcHResult);
    (void)bar;
    addMember(intf, QStringLiteral("Reset"), TInvokeKind::Func, {}, vtcHResult);
    // A void result gives a procedure with an empty body even under this mapping. Bar and Reset
    // return HResult and so become functions that answer S_OK.
    addMember(intf, QStringLiteral("Idle"), TInvokeKind::Func, {}, vtcVoid);
    const QString path = file(QStringLiteral("Gadget1.pas"));
    writeAll(path, QString::fromUtf8(kHandUnit));
    const QString text = update(path);
    comtest::expectParses(text, QStringLiteral("Gadget1"));
    // Bar keeps its place but not its signature: an alias and a new method.
    EXPECT_TRUE(text.contains(QStringLiteral("function IGadget.Bar = IGadget_Bar;"))) << qPrintable(text);
    EXPECT_TRUE(text.contains(QStringLiteral("function TGadget.IGadget_Bar(S: WideString): HResult;\r\nbegin\r\n   Result := S_OK;\r\nend;")));
    EXPECT_TRUE(text.contains(QStringLiteral("function TGadget.Reset: HResult;\r\nbegin\r\n   Result := S_OK;\r\nend;")));
    EXPECT_TRUE(text.contains(QStringLiteral("procedure TGadget.Idle;\r\nbegin\r\n\r\nend;")));
    // Server1_TLB is in the unit already and stays in place; the missing units go to the end of
    // the clause, Windows first.
    EXPECT_TRUE(text.contains(QStringLiteral("Server1_TLB, Windows, StdLoom;")));

    const QString fpc = QStandardPaths::findExecutable(QStringLiteral("fpc"));
    // The text checks above have run by now, and a failure among them still counts. Only the
    // compile check is skipped on a machine without the compiler.
    if (fpc.isEmpty()) GTEST_SKIP() << "needs fpc (Debian package)";
    QTemporaryDir build;
    writeAll(QDir(build.path()).filePath(QStringLiteral("Gadget1.pas")), text);
    // The updated unit names Windows and StdLoom in its uses clause but takes nothing from them
    // here, so empty units are enough for the compiler to resolve the names.
    writeAll(QDir(build.path()).filePath(QStringLiteral("Windows.pas")), QStringLiteral("unit Windows;\ninterface\nimplementation\nend.\n"));
    writeAll(QDir(build.path()).filePath(QStringLiteral("StdLoom.pas")), QStringLiteral("unit StdLoom;\ninterface\nimplementation\nend.\n"));
    // This declaration is what the class is checked against. The compiler refuses TGadget if a
    // method is missing, or if its signature or calling convention differs, so a successful build
    // also proves that the alias for Bar is valid.
    writeAll(QDir(build.path()).filePath(QStringLiteral("Server1_TLB.pas")),
             QStringLiteral("unit Server1_TLB;\n{$mode delphi}\ninterface\ntype\n  IGadget = interface\n"
                            "    function Bar(S: WideString): HResult; stdcall;\n    function Reset: HResult; stdcall;\n"
                            "    procedure Idle; stdcall;\n  end;\nimplementation\nend.\n"));
    QProcess p;
    p.setProgram(fpc);
    // -FE and -FU send the program and unit output to the build folder, and -Fu makes the compiler
    // look there for the stub units.
    p.setArguments({QStringLiteral("-FE") + build.path(), QStringLiteral("-FU") + build.path(),
                    QStringLiteral("-Fu") + build.path(), QDir(build.path()).filePath(QStringLiteral("Gadget1.pas"))});
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start();
    // Also false when the process did not start, not only after the limit of 120 seconds. The
    // channels are merged so that the compiler's messages can be shown if the exit code is not
    // zero.
    ASSERT_TRUE(p.waitForFinished(120000));
    EXPECT_EQ(p.exitCode(), 0) << qPrintable(QString::fromLocal8Bit(p.readAll()));
}

TEST_F(CoClassUpdaterTest, AliasesCountUpWhileTheNameIsTaken)
{
    open(QStringLiteral("Robot"));
    TTypeLibInterface* intf = library()->FindInterface(QStringLiteral("IRobot"));
    addMember(intf, QStringLiteral("Bar"), TInvokeKind::Func, {param(QStringLiteral("A"), vtcInt)});
    const QString path = robotUnit();
    QString unit = readAll(path);
    // The class already has a Bar with another signature, and the first alias name, IRobot_Bar, is
    // taken too. The next free name is IRobot_Bar1, which the expectations look for in the alias
    // clause, the declaration and the body.
    unit.replace(QStringLiteral("  protected\n"),
                 QStringLiteral("  protected\n    procedure Bar; safecall;\n    procedure IRobot_Bar; safecall;\n"));
    // These edits hang on exact text in the golden unit, line ends included. QString::replace
    // changes nothing and reports nothing if the text is not found, so a change to autoobject.pas
    // can quietly empty the set-up of several tests.
    unit.replace(QStringLiteral("uses ComServ;\n"),
                 QStringLiteral("uses ComServ;\n\nprocedure TRobot.Bar;\nbegin\nend;\n\nprocedure TRobot.IRobot_Bar;\nbegin\nend;\n"));
    writeAll(path, unit);
    const QString text = update(path);
    comtest::expectParses(text, QStringLiteral("Unit1"));
    EXPECT_TRUE(text.contains(QStringLiteral("procedure IRobot.Bar = IRobot_Bar1;"))) << qPrintable(text);
    EXPECT_TRUE(text.contains(QStringLiteral("procedure IRobot_Bar1(A: Integer); safecall;")));
    EXPECT_TRUE(text.contains(QStringLiteral("procedure TRobot.IRobot_Bar1(A: Integer);")));
    EXPECT_TRUE(text.contains(QStringLiteral("procedure Bar; safecall;")));  // left alone
}

TEST_F(CoClassUpdaterTest, InterfaceListAndRenames)
{
    open(QStringLiteral("Robot"));
    TTypeLibrary* lib = library();
    TTypeLibInterface* intf = lib->FindInterface(QStringLiteral("IRobot"));
    TTypeLibMember& m = addMember(intf, QStringLiteral("Run"), TInvokeKind::Func, {param(QStringLiteral("Fast"), vtcBool)});
    // The old name ties the library's Run to the Walk in the class, so the method is renamed in
    // place. Without that link Run would look like a new member and Walk would stay beside it.
    m.OldLangName = QStringLiteral("Walk");
    m.Modified = true; // the library marks a renamed member changed
    lib->AddInterface(QStringLiteral("IArm"));
    // IArm has no members, so its one effect is a further entry in the class's interface list; it
    // adds no methods to the count checked below.
    lib->FindCoClassByOldLangName(QStringLiteral("Robot"))->AddImplemented(QStringLiteral("IArm"), 0);
    lib->Name = QStringLiteral("Factory");
    // The library is now called Factory, so its unit is Factory_TLB. The previous unit name tells
    // the updater which entry in the uses clause to exchange, where it would otherwise add a
    // second one.
    GetTypeLibModule(project_)->SetPreviousUnitName(QStringLiteral("Server1_TLB"));
    const QString path = robotUnit();
    QString unit = readAll(path);
    // The signature already matches the library's, with vtcBool written as WordBool. The rename is
    // then the one difference left in this method.
    unit.replace(QStringLiteral("  protected\n"), QStringLiteral("  protected\n    procedure Walk(Fast: WordBool); safecall;\n"));
    unit.replace(QStringLiteral("uses ComServ;\n"), QStringLiteral("uses ComServ;\n\nprocedure TRobot.Walk(Fast: WordBool);\nbegin\nend;\n"));
    writeAll(path, unit);
    const QString text = update(path);
    comtest::expectGolden(QStringLiteral("renamed_robot.pas"), text);
    comtest::expectParses(text, QStringLiteral("Unit1"));
    TPascalClassManager again(path);
    const auto pos = again.ClassPos(QStringLiteral("TRobot"));
    ASSERT_TRUE(pos);
    QStringList list;
    for (const TPasListEntry& e : pos->List) list << e.Name;
    // IRobot is listed already: only IArm is added.
    EXPECT_EQ(list, (QStringList{QStringLiteral("TAutoObject"), QStringLiteral("IRobot"), QStringLiteral("IArm")}));
    EXPECT_TRUE(again.UsesUnit(QStringLiteral("Factory_TLB")));
    EXPECT_FALSE(again.UsesUnit(QStringLiteral("Server1_TLB")));
    // A single method shows that Walk was renamed and not joined by a new Run; the last check
    // shows the same for the body.
    ASSERT_EQ(pos->Methods().size(), 1);
    EXPECT_EQ(pos->Methods().first()->Name, QStringLiteral("Run"));
    EXPECT_EQ(again.Unit().Implementations(QStringLiteral("TRobot"), QStringLiteral("Run")).size(), 1);
}

TEST_F(CoClassUpdaterTest, RenamedCoClassRenamesItsClassEverywhereButInTexts)
{
    open(QStringLiteral("Robot"));
    // Only the current name changes. The old name stays Robot, which is how the updater can still
    // find TRobot in the unit and see that it has to become TDroid.
    library()->FindCoClassByOldLangName(QStringLiteral("Robot"))->Name = QStringLiteral("Droid");
    const QString path = robotUnit();
    QString unit = readAll(path);
    unit.replace(QStringLiteral("  protected\n"), QStringLiteral("  protected\n    procedure Walk; safecall;\n"));
    // Puts the class name into a comment and a string literal as well as into the method heading.
    // A plain text replacement would change all three; here only the heading may change.
    unit.replace(QStringLiteral("uses ComServ;\n"),
                 QStringLiteral("uses ComServ;\n\n{ TRobot walks }\nprocedure TRobot.Walk;\nbegin\n  Caption := 'TRobot';\nend;\n"));
    writeAll(path, unit);
    // The module's form is named after the coclass and follows it; another module's does not.
    const auto form = kx::openFormDesigner(path, QStringLiteral("robot"), QStringLiteral("TRobot"), {QStringLiteral("TForm")});
    const auto other = kx::openFormDesigner(file(QStringLiteral("Other.pas")), QStringLiteral("Robot"), QStringLiteral("TRobot"), {});
    const QString text = update(path);
    // The form was opened as "robot" in small letters, so the match with the coclass name ignores
    // case. It takes on both new names and is refreshed once.
    EXPECT_EQ(form->GetFormName(), QStringLiteral("Droid"));
    EXPECT_EQ(form->GetFormClassName(), QStringLiteral("TDroid"));
    EXPECT_EQ(form->RefreshCount(), 1);
    EXPECT_EQ(other->GetFormName(), QStringLiteral("Robot"));
    EXPECT_EQ(other->RefreshCount(), 0);
    comtest::expectParses(text, QStringLiteral("Unit1"));
    EXPECT_TRUE(text.contains(QStringLiteral("TDroid = class(TAutoObject, IRobot)"))) << qPrintable(text);
    EXPECT_TRUE(text.contains(QStringLiteral("procedure TDroid.Walk;")));
    // Class_Robot stays as it is although it contains the old name: identifiers are compared
    // whole, so TRobot is replaced and longer names around the word are not.
    EXPECT_TRUE(text.contains(QStringLiteral("ComServer, TDroid, Class_Robot")));
    EXPECT_TRUE(text.contains(QStringLiteral("{ TRobot walks }")));
    EXPECT_TRUE(text.contains(QStringLiteral("'TRobot'")));
}

TEST_F(CoClassUpdaterTest, RenameClassGoesToTheModulesDesigner)
{
    const QString path = robotUnit();
    TPascalClassManager manager(path);
    TCoClassUpdater updater(&manager);
    updater.RenameClass(QStringLiteral("TRobot"), QStringLiteral("TDroid"));  // no designer: nothing happens
    const auto form = kx::openFormDesigner(path, QStringLiteral("Robot"), QStringLiteral("TRobot"), {QStringLiteral("TForm")});
    // With a designer open on the unit's file the rename is handed to it. The file on disk stays
    // the same, as the last check shows, because RenameClass itself writes no source.
    updater.RenameClass(QStringLiteral("TRobot"), QStringLiteral("TDroid"));
    EXPECT_EQ(form->ClassRenames(), QStringList{QStringLiteral("TRobot=TDroid")});
    EXPECT_EQ(form->GetFormClassName(), QStringLiteral("TDroid"));
    EXPECT_EQ(readAll(path), readAll(QDir(qEnvironmentVariable("KX_COM_GOLDEN")).filePath(QStringLiteral("autoobject.pas"))))
        << "the designer makes the source change";
}

TEST_F(CoClassUpdaterTest, ShowMethodPutsTheEditorOnTheMethodsCode)
{
    const QString path = robotUnit();
    QString unit = readAll(path);
    unit.replace(QStringLiteral("  protected\n"),
                 QStringLiteral("  protected\n    procedure Walk; safecall;\n    function Get_Speed: Double; safecall;\n"));
    unit.replace(QStringLiteral("uses ComServ;\n"),
                 QStringLiteral("uses ComServ;\n\nprocedure TRobot.Walk;\nbegin\n  Beep;\nend;\n\n"
                                "function TRobot.Get_Speed: Double;\nbegin\n  Result := 1;\nend;\n"));
    writeAll(path, unit);
    // Built by hand without a project or library: ShowMethod is given a class name and a member,
    // and finds the code in the unit from the member's Name and InvokeKind.
    TTypeLibMember walk;
    walk.Name = QStringLiteral("Walk");
    TTypeLibMember speed;
    speed.Name = QStringLiteral("Speed");
    speed.InvokeKind = TInvokeKind::PropertyGet;
    TPascalClassManager manager(path);
    TCoClassUpdater updater(&manager);
    // Counts from 1: the number of line breaks before the first occurrence, plus one. If the text
    // is absent, QString::left(-1) answers the whole string, so the result is the last line and
    // not an error.
    const auto lineOf = [](const QString& Text, const QString& Line) { return int(Text.left(Text.indexOf(Line)).count(u'\n')) + 1; };
    // No editor open: one is opened on the unit.
    updater.ShowMethod(QStringLiteral("Robot"), walk);
    ASSERT_EQ(kx::openEditors().size(), 1);
    auto view = kx::openEditors().first()->GetTopView();
    EXPECT_EQ(kx::openEditors().first()->GetFileName(), path);
    // The view is scrolled so that the method's heading is the top row, while the cursor goes to
    // the first statement, two lines below it in this unit.
    EXPECT_EQ(view->GetTopRow(), lineOf(unit, QStringLiteral("procedure TRobot.Walk;")));
    EXPECT_EQ(view->GetCursorPos().Line, lineOf(unit, QStringLiteral("  Beep;")));
    // The open editor's text counts (two lines were added at its top), and
    // an accessor is found by its prefix.
    kx::openEditors().first()->Replace(0, 0, QStringLiteral("{ one }\n{ two }\n"));
    // Tells the manager that the text has changed under it, so that it parses again. Without it
    // the positions from the earlier parse would be two lines too small.
    manager.Modified();
    updater.ShowMethod(QStringLiteral("Robot"), speed);
    EXPECT_EQ(kx::openEditors().size(), 1);
    // The line is computed from the text on disk, so the two comment lines that exist only in the
    // editor are added by hand.
    EXPECT_EQ(view->GetCursorPos().Line, lineOf(unit, QStringLiteral("  Result := 1;")) + 2);
    // An unknown class or member moves nothing.
    const TOTAEditPos before = view->GetCursorPos();
    updater.ShowMethod(QStringLiteral("Nobody"), walk);
    // As a PropertyPut the member is looked for as Set_Speed, which the class does not have,
    // although Get_Speed is there. The cursor must then stay where the previous call left it.
    speed.InvokeKind = TInvokeKind::PropertyPut;
    updater.ShowMethod(QStringLiteral("Robot"), speed);
    EXPECT_EQ(view->GetCursorPos(), before);
    // A unit that does not parse: the parse error, nothing shown.
    kx::openEditors().first()->SetText(QStringLiteral("unit Unit1;\ninterface\ntype\n  TRobot = class\n"));
    manager.Modified();
    EXPECT_THROW(updater.ShowMethod(QStringLiteral("Robot"), walk), EParseError);
}

TEST_F(CoClassUpdaterTest, MakeComObjectAddsUnitsAndTheFactory)
{
    open(QStringLiteral("Robot"));
    const QString path = file(QStringLiteral("Gadget1.pas"));
    writeAll(path, QString::fromUtf8(kHandUnit));
    TPascalClassManager manager(path);
    TCoClassUpdater u(&manager);
    // No library update is involved: the method edits the unit itself and saves it. Server1_TLB is
    // passed in although the unit uses it already, to show that it is not listed twice, while
    // Extra is added after the fixed units.
    u.MakeComObject(QStringLiteral("Gadget"), QStringLiteral("ciMultiInstance"), {QStringLiteral("Server1_TLB"), QStringLiteral("Extra")});
    const QString text = readAll(path);
    comtest::expectParses(text, QStringLiteral("Gadget1"));
    EXPECT_TRUE(text.contains(QStringLiteral("Server1_TLB, ComServ, ComObj, LoomCom, StdLoom, Extra;"))) << qPrintable(text);
    // The class is named with its "T" and the class id constant without it, both from the argument
    // Gadget. The unit had no initialization section, so one is created around the call.
    EXPECT_TRUE(text.contains(QStringLiteral("initialization\r\nTComponentFactory.Create(ComServer, TGadget,\r\nClass_Gadget, ciMultiInstance);\r\n")));
    TPascalClassManager again(path);
    EXPECT_TRUE(again.Unit().InitializationStart.IsValid());
}

TEST_F(CoClassUpdaterTest, UsesClauseChecksShortAndScopedNames)
{
    struct Case {
        const char* uses;
        int mapping;
        const char* expected;
    };
    // Mapping 2 asks for Windows and StdLoom, mapping 0 for StdLoom alone. A scoped name counts as
    // its last part: Winapi.Windows satisfies Windows and System.Win.StdLoom satisfies StdLoom, so
    // neither is added a second time.
    const Case cases[] = {
        {"ComObj, Winapi.Windows, Server1_TLB", 2, "ComObj, Winapi.Windows, Server1_TLB, StdLoom;"},
        {"ComObj, Server1_TLB", 2, "ComObj, Server1_TLB, Windows, StdLoom;"},
        {"ComObj, System.Win.StdLoom, Server1_TLB", 0, "ComObj, System.Win.StdLoom, Server1_TLB;"},
        {"ComObj, Server1_TLB", 0, "ComObj, Server1_TLB, StdLoom;"},
    };
    for (const Case& c : cases) {
        SetSafeCallMapping(c.mapping);
        open(QStringLiteral("Robot"));
        const QString path = robotUnit();
        QString unit = readAll(path);
        unit.replace(QStringLiteral("ComObj, ActiveX, Server1_TLB"), QString::fromLatin1(c.uses));
        writeAll(path, unit);
        // No members were added to the library, yet the uses clause is completed: the needed units
        // do not depend on a new method being written.
        EXPECT_TRUE(update(path).contains(QString::fromLatin1(c.expected))) << c.uses << " " << c.mapping;
    }
}

TEST_F(CoClassUpdaterTest, ChangeQueuedInTwoRunsIsShownOnceAndTheOldRecordRetired)
{
    SetShowUpdatesUI(true);
    open(QStringLiteral("Robot"));
    addMember(library()->FindInterface(QStringLiteral("IRobot")), QStringLiteral("Walk"), TInvokeKind::Func);
    const QString path = robotUnit();
    const QString before = readAll(path);
    TPascalClassManager manager(path);
    TCoClassUpdater u(&manager);
    QList<int> shown;
    // Queues one answer for the next dialog. The handler runs while the dialog is open inside
    // Update and notes the number of changes listed before the button is pressed, so the answer
    // must be pushed before the call.
    const auto answer = [&](const QString& Button) {
        kx::DialogAnswer a;
        a.onForm = [&](QWidget* form) { shown << form->findChild<QTreeWidget*>(QStringLiteral("Changes"))->topLevelItemCount(); };
        a.press = {Button};
        kx::DialogScript::push(a);
    };
    answer(QStringLiteral("CancelButton"));
    u.Update(project_);
    EXPECT_EQ(readAll(path), before);  // everything rejected
    const auto planned = u.GetUpdates().size();
    // The cancelled changes stay in the updater's list. Without records left over from the first
    // run, the second would not test the duplicate rule at all.
    ASSERT_GT(planned, 0u);
    answer(QStringLiteral("OKButton"));
    u.Update(project_);
    ASSERT_EQ(shown.size(), 2);
    // The second run plans the same changes again while the rejected ones are still queued. Were
    // the old records not superseded, the dialog would list them next to the new ones and the
    // count would grow.
    EXPECT_EQ(shown[1], shown[0]);  // the same changes, shown once each
    EXPECT_TRUE(u.GetUpdates().empty());
    EXPECT_TRUE(readAll(path).contains(QStringLiteral("procedure TRobot.Walk;")));
}

TEST_F(CoClassUpdaterTest, DuplicateRuleSupersedesTheEarlierGroup)
{
    open(QStringLiteral("Robot"));
    TPascalClassManager manager(robotUnit());
    TCoClassUpdater u(&manager);
    auto& batch = u.GetUpdates();
    batch.push_back(TUpdateInfoClass::Insert(0, 10, QStringLiteral("a"), 2, QStringLiteral("first"), QStringLiteral("A")));
    batch.push_back(TUpdateInfoClass::Insert(0, 12, QStringLiteral("b"), 2, QStringLiteral("first"), QStringLiteral("B")));
    batch.push_back(TUpdateInfoClass::Insert(1, 14, QStringLiteral("c"), 2, QStringLiteral("second"), QStringLiteral("C")));
    // Matches the second record in position, text and action; only the first argument and the
    // heading differ. It is thus a repeat of that record, takes over its heading "first", and
    // retires both records under that heading. The record under "second" is untouched.
    auto again = TUpdateInfoClass::Insert(2, 12, QStringLiteral("b"), 2, QStringLiteral("new"), QStringLiteral("B"));
    EXPECT_FALSE(u.IsNewUpdate(*again));
    EXPECT_EQ(again->Heading(), QStringLiteral("first"));
    EXPECT_TRUE(batch[0]->Superseded() && batch[1]->Superseded());
    EXPECT_FALSE(batch[0]->Accepted() || batch[0]->Displayable());
    EXPECT_FALSE(batch[2]->Superseded());
    batch.push_back(TUpdateInfoClass::Insert(3, 0, QString(), 2, QString(), Tlbconst::suAddComment));
    // Three of the four go: the two superseded ones and the one whose action is suAddComment,
    // which is dropped without having been superseded. The record with action C is left to be
    // carried on.
    EXPECT_EQ(u.RetireAgedUpdates(), 3);
    ASSERT_EQ(batch.size(), 1u);
    EXPECT_EQ(batch[0]->Action(), QStringLiteral("C"));
}

TEST_F(CoClassUpdaterTest, QuietCoClassSkipsTheDialogOnce)
{
    SetShowUpdatesUI(true);
    open(QStringLiteral("Robot"));
    TTypeLibCoClass* co = library()->FindCoClassByOldLangName(QStringLiteral("Robot"));
    co->Quiet = true;
    // The dialog setting is on, so it is the coclass's Quiet mark that lets this change through
    // unasked. The mark holds for one run: the update clears it, as the last check shows.
    addMember(library()->FindInterface(QStringLiteral("IRobot")), QStringLiteral("Walk"), TInvokeKind::Func);
    const QString path = robotUnit();
    // No answer is scripted: a dialog would be cancelled and nothing made.
    EXPECT_TRUE(update(path).contains(QStringLiteral("procedure TRobot.Walk;")));
    EXPECT_FALSE(co->Quiet);
}

TEST_F(CoClassUpdaterTest, LogIsWrittenOnlyWhenTheFileExists)
{
    open(QStringLiteral("Robot"));
    addMember(library()->FindInterface(QStringLiteral("IRobot")), QStringLiteral("Walk"), TInvokeKind::Func);
    const QString old = QDir::currentPath();
    QTemporaryDir cwd;
    // The log file is looked up in the current directory, so the test moves into an empty one.
    // That keeps a log file in the real working directory out of play.
    ASSERT_TRUE(QDir::setCurrent(cwd.path()));
    update(robotUnit());
    EXPECT_FALSE(QFile::exists(QDir(cwd.path()).filePath(QStringLiteral(".tlbpdlg"))));
    // Creates an empty file. Its mere existence switches logging on, and the updater does not
    // create it, as the check before shows.
    writeAll(QDir(cwd.path()).filePath(QStringLiteral(".tlbpdlg")), QString());
    // robotUnit writes a unit without any methods again, so the renamed member is a change that
    // the second run has to make and log.
    library()->FindInterface(QStringLiteral("IRobot"))->Members.last().Name = QStringLiteral("Jump");
    update(robotUnit());
    // Restored before the assertion below can end the test early: the current directory is shared
    // by the whole process, and cwd is deleted when the test returns.
    QDir::setCurrent(old);
    const QStringList lines = readAll(QDir(cwd.path()).filePath(QStringLiteral(".tlbpdlg"))).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_TRUE(lines.join(u'\n').contains(QStringLiteral("Jump"))) << qPrintable(lines.join(u'\n'));
    // Empty parts were skipped in the split, so front() has a character to look at in each line.
    for (const QString& l : lines) EXPECT_TRUE(l.front().isDigit()) << qPrintable(l);
}

TEST_F(CoClassUpdaterTest, BadInputChangesNothing)
{
    open(QStringLiteral("Robot"));
    // Marked as modified, so Walk counts as a member whose signature has changed and not just as a
    // new one. The update then needs both its declaration and its body in the class.
    addMember(library()->FindInterface(QStringLiteral("IRobot")), QStringLiteral("Walk"), TInvokeKind::Func,
              {param(QStringLiteral("N"), vtcInt)})
        .Modified = true;
    // A unit that does not parse.
    const QString broken = file(QStringLiteral("Broken.pas"));
    writeAll(broken, QStringLiteral("unit Broken;\ninterface\ntype\n  TRobot = class(TAutoObject, IRobot)\n"));
    EXPECT_THROW(update(broken), EParseError);
    EXPECT_EQ(readAll(broken), QStringLiteral("unit Broken;\ninterface\ntype\n  TRobot = class(TAutoObject, IRobot)\n"));
    // A changed method whose implementation is missing.
    const QString path = robotUnit();
    QString unit = readAll(path);
    // Declares Walk but gives it no body. The declaration could be changed to take N, but there is
    // nothing to change in the implementation part, so the update gives up with an exception
    // before it writes anything.
    unit.replace(QStringLiteral("  protected\n"), QStringLiteral("  protected\n    procedure Walk; safecall;\n"));
    writeAll(path, unit);
    EXPECT_THROW(update(path), Exception);
    EXPECT_EQ(readAll(path), unit);
    // A plan that fails half-way leaves nothing queued: a stale clause of
    // IRobot is dropped at once, then IArm's changed Walk has no body.
    library()->FindInterface(QStringLiteral("IRobot"))->Members.clear();
    TTypeLibInterface* arm = library()->AddInterface(QStringLiteral("IArm"));
    addMember(arm, QStringLiteral("Walk"), TInvokeKind::Func, {param(QStringLiteral("N"), vtcInt)}).Modified = true;
    library()->FindCoClassByOldLangName(QStringLiteral("Robot"))->AddImplemented(QStringLiteral("IArm"), 0);
    unit.replace(QStringLiteral("    procedure Walk; safecall;\n"),
                 QStringLiteral("    procedure IRobot.Gone = Walk;\n    procedure Walk; safecall;\n"));
    writeAll(path, unit);
    {
        TPascalClassManager manager(path);
        TCoClassUpdater u(&manager);
        // The same updater is used for this failed run and for the good one below. Had the removal
        // of the Gone clause stayed queued from here, the next run would start with a change
        // planned against the old text.
        EXPECT_THROW(u.Update(project_), Exception);
        EXPECT_EQ(readAll(path), unit);
        unit.replace(QStringLiteral("uses ComServ;\n"), QStringLiteral("uses ComServ;\n\nprocedure TRobot.Walk;\nbegin\nend;\n"));
        writeAll(path, unit);
        // The file was written behind the manager's back, so it must be told to read the unit
        // again before the second Update.
        manager.Modified();
        u.Update(project_);
        const QString text = readAll(path);
        comtest::expectParses(text, QStringLiteral("Unit1"));
        EXPECT_FALSE(text.contains(QStringLiteral("Gone"))) << qPrintable(text);
        EXPECT_TRUE(text.contains(QStringLiteral("procedure Walk(N: Integer); safecall;"))) << qPrintable(text);
        EXPECT_TRUE(text.contains(QStringLiteral("procedure TRobot.Walk(N: Integer);")));
    }
    // A unit without the coclass's class: nothing to do.
    const QString other = file(QStringLiteral("Other.pas"));
    writeAll(other, QString::fromUtf8(kHandUnit));
    // The unit holds TGadget and the coclass is Robot, so neither TRobot nor Robot is found. The
    // text comes back unchanged, without an exception and even without additions to the uses
    // clause.
    EXPECT_EQ(update(other), QString::fromUtf8(kHandUnit));
}

TEST_F(CoClassUpdaterTest, ActiveServerObjectExpert)
{
    open(QStringLiteral("Page"));
    TTypeLibInterface* intf = library()->FindInterface(QStringLiteral("IPage"));
    addMember(intf, QStringLiteral("OnStartPage"), TInvokeKind::Func, {param(QStringLiteral("AScriptingContext"), vtcUnknown)});
    addMember(intf, QStringLiteral("OnEndPage"), TInvokeKind::Func);
    const QString path = file(QStringLiteral("Page1.pas"));
    writeAll(path, QStringLiteral("unit Page1;\n\ninterface\n\nuses\n  ComObj, ASPTypeLibrary, Server1_TLB;\n\ntype\n"
                                  "  TPage = class(TASPObject, IPage)\n  protected\n  end;\n\nimplementation\n\nend.\n"));
    TPascalClassManager manager(path);
    TActiveServerPageExpert expert(&manager);
    expert.Project = project_;
    auto pos = manager.ClassPos(QStringLiteral("TPage"));
    ASSERT_TRUE(pos);
    EXPECT_TRUE(expert.ConnectToClass(*pos));
    // Filled beforehand to show that GenMethod replaces the body it is given and does not append
    // to it.
    QString body = QStringLiteral("x");
    expert.GenMethod(intf->Members[1], body);
    EXPECT_EQ(body, QStringLiteral("begin\r\n  inherited OnEndPage;\r\nend;\r\n"));
    // Under this mapping errors have to come back as a result code, so the inherited call is
    // wrapped: S_OK is set first and an exception turns it into E_UNEXPECTED. The getter of
    // parameters is unaffected: the argument is passed on by name.
    SetSafeCallMapping(2);
    expert.GenMethod(intf->Members[0], body);
    EXPECT_EQ(body, QStringLiteral("begin\r\n  try\r\n    Result := S_OK;\r\n    inherited OnStartPage(AScriptingContext);\r\n"
                                   "  except\r\n    Result := E_UNEXPECTED;\r\n  end;\r\nend;\r\n"));
    // Put back before the update further down, which is meant to produce the plain form of the
    // body under the default mapping.
    SetSafeCallMapping(0);
    // A third member: not an Active Server Object this expert handles.
    addMember(intf, QStringLiteral("Extra"), TInvokeKind::Func);
    // The expert accepts the interface with OnStartPage and OnEndPage alone. The extra member has
    // to be removed again before the updater's run, or the methods would get default bodies
    // without the inherited calls.
    EXPECT_FALSE(expert.ConnectToClass(*pos));
    // Through the updater (the package's start-up registered the expert).
    intf->Members.removeLast();
    EXPECT_EQ(CoClassExpertCount(), 4);  // ActiveX control, ActiveForm, remote data module, Active Server Object
    const QString text = update(path);
    comtest::expectParses(text, QStringLiteral("Page1"));
    EXPECT_TRUE(text.contains(QStringLiteral("procedure TPage.OnEndPage;\r\nbegin\r\n  inherited OnEndPage;\r\nend;"))) << qPrintable(text);
}

} // namespace

namespace {

// Stands in for the control's unit and offers one case of each kind the expert has to forward: a
// plain property, ones that need a cast, methods with and without arguments or results, and events
// with a simple and a var parameter. It has no OnNothing, which the test uses for an unmatched
// event.
const char* const kLoomStub = R"(unit StdCtrls;

interface

type
  TColor = Integer;
  TAlignment = (taLeftJustify, taRightJustify, taCenter);
  TNotifyEvent = procedure(Sender: TObject) of object;
  TKeyPressEvent = procedure(Sender: TObject; var Key: Char) of object;
  TWinControl = class
  end;
  TButton = class(TWinControl)
  private
    FCaption: string;
    FColor: TColor;
    FAlignment: TAlignment;
  public
    procedure Click;
    function Measure(Width: Integer): Integer;
    procedure AlignTo(How: TAlignment);
    function Placement: TAlignment;
  published
    property Caption: string read FCaption write FCaption;
    property Color: TColor read FColor write FColor;
    property Alignment: TAlignment read FAlignment write FAlignment;
    property Kind: TAlignment read FAlignment write FAlignment;
    property OnClick: TNotifyEvent read FOnClick write FOnClick;
    property OnKeyPress: TKeyPressEvent read FOnKeyPress write FOnKeyPress;
  end;

implementation

procedure TButton.Click;
begin
end;

function TButton.Measure(Width: Integer): Integer;
begin
  Result := Width;
end;

procedure TButton.AlignTo(How: TAlignment);
begin
end;

function TButton.Placement: TAlignment;
begin
  Result := taCenter;
end;

end.
)";

// The control is reached through FOrnithControl, whose type TButton is the class to forward to.
// InitializeControl needs a body here because the event assignments are inserted right after its
// begin.
const char* const kButtonUnit = R"(unit ButtonImpl;

interface

uses
  ComObj, AxCtrls, StdCtrls, Server1_TLB;

type
  TButtonX = class(TActiveXControl, IButtonX)
  private
    FOrnithControl: TButton;
  protected
    procedure InitializeControl; override;
  end;

implementation

procedure TButtonX.InitializeControl;
begin
  FOrnithControl := Control as TButton;
end;

end.
)";

TEST_F(CoClassUpdaterTest, ActiveXControlForwardsToTheLoomControl)
{
    RegisterPascalCompilerTrait(QStringLiteral("Ornith.Personality"));
    // Gives the class, the unit that declares it and the base of its class group. The expert needs
    // all three to fit, which the test of registration below takes apart one by one.
    kx::registerComponentClass({QStringLiteral("TButton"), QStringLiteral("StdCtrls"), QStringLiteral("TControl")});
    open(QStringLiteral("ButtonX"));
    TTypeLibInterface* intf = library()->FindInterface(QStringLiteral("IButtonX"));
    TTypeLibParameter oleColor = param(QStringLiteral("Value"), vtcUserDefined);
    oleColor.TypeName = QStringLiteral("OLE_COLOR");
    TTypeLibParameter oleAlign = param(QStringLiteral("Value"), vtcUserDefined, pfOut | pfRetval);
    oleAlign.TypeName = QStringLiteral("TxAlignment");
    // Adding the enumeration to the library is what allows casts between TxAlignment and the
    // control's TAlignment. TxKind is left undeclared further down, so its getter falls back to an
    // empty body although the control has a Kind property.
    TTypeLibEnum* alignment = library()->AddEnum(QStringLiteral("TxAlignment"));
    for (const char* v : {"taxLeft", "taxRight", "taxCenter"}) alignment->AddValue(QString::fromLatin1(v));
    // Parameters are copied and then altered, so the getter, setter and method forms of one type
    // differ only in flags or name. Copying keeps the type name the same in all of them.
    TTypeLibParameter oleAlignIn = oleAlign;
    oleAlignIn.Flags = pfIn;
    TTypeLibParameter how = oleAlignIn;
    how.Name = QStringLiteral("How");
    TTypeLibParameter oleColorOut = oleColor;
    oleColorOut.Flags = pfOut | pfRetval;
    addMember(intf, QStringLiteral("Caption"), TInvokeKind::PropertyGet, {param(QStringLiteral("Value"), vtcBStr, pfOut | pfRetval)});
    addMember(intf, QStringLiteral("Color"), TInvokeKind::PropertyGet, {oleColorOut});
    addMember(intf, QStringLiteral("Color"), TInvokeKind::PropertyPut, {oleColor});
    addMember(intf, QStringLiteral("Alignment"), TInvokeKind::PropertyGet, {oleAlign});
    addMember(intf, QStringLiteral("Alignment"), TInvokeKind::PropertyPut, {oleAlignIn});
    TTypeLibParameter oleKind = oleAlign;
    oleKind.TypeName = QStringLiteral("TxKind");  // not an enumeration of the library
    addMember(intf, QStringLiteral("Kind"), TInvokeKind::PropertyGet, {oleKind});
    addMember(intf, QStringLiteral("AlignTo"), TInvokeKind::Func, {how});
    addMember(intf, QStringLiteral("Placement"), TInvokeKind::Func, {oleAlign});
    addMember(intf, QStringLiteral("Click"), TInvokeKind::Func);
    addMember(intf, QStringLiteral("Measure"), TInvokeKind::Func,
              {param(QStringLiteral("Width"), vtcInt), param(QStringLiteral("Value"), vtcInt, pfOut | pfRetval)});
    // TButton has no AboutBox to forward to. The body calls a procedure named after the coclass
    // instead, ShowButtonXAbout.
    addMember(intf, QStringLiteral("AboutBox"), TInvokeKind::Func).MemberId = -552;
    TTypeLibInterface* events = library()->FindInterface(QStringLiteral("IButtonXEvents"));
    addMember(events, QStringLiteral("OnClick"), TInvokeKind::Func);
    // The COM side passes the key as an in/out Smallint, the control as a var Char. The handler
    // goes through a local TempKey and copies it back after the event, so that a listener can
    // change the key.
    addMember(events, QStringLiteral("OnKeyPress"), TInvokeKind::Func, {param(QStringLiteral("Key"), vtcSmallint, pfIn | pfOut)});
    addMember(events, QStringLiteral("OnNothing"), TInvokeKind::Func);  // no such Loom event: left out
    writeAll(file(QStringLiteral("StdCtrls.pas")), QString::fromUtf8(kLoomStub));
    const QString path = file(QStringLiteral("ButtonImpl.pas"));
    writeAll(path, QString::fromUtf8(kButtonUnit));
    const QString text = update(path);
    comtest::expectGolden(QStringLiteral("activex_button.pas"), text);
    comtest::expectParses(text, QStringLiteral("ButtonImpl"));
    EXPECT_TRUE(text.contains(QStringLiteral("  Result := FOrnithControl.Caption;\r\n"))) << qPrintable(text);
    EXPECT_TRUE(text.contains(QStringLiteral("  Result := OLE_COLOR(FOrnithControl.Color);\r\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("  FOrnithControl.Color := TColor(Value);\r\n")));
    // The property getter answers through Ord, while the method Placement, which has the same
    // result type, casts to TxAlignment. Both forms are expected, so they should not be made alike
    // without changing the golden text.
    EXPECT_TRUE(text.contains(QStringLiteral("  Result := Ord(FOrnithControl.Alignment);\r\n")));
    // Enumerations of the library: cast both ways; another user-defined type keeps the empty body.
    EXPECT_TRUE(text.contains(QStringLiteral("function TButtonX.Get_Kind: TxKind;\r\nbegin\r\n\r\nend;")));
    EXPECT_TRUE(text.contains(QStringLiteral("  FOrnithControl.Alignment := TAlignment(Value);\r\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("begin\r\n  FOrnithControl.AlignTo(TAlignment(How));\r\nend;"))) << qPrintable(text);
    EXPECT_TRUE(text.contains(QStringLiteral("begin\r\n Result := TxAlignment(FOrnithControl.Placement);\r\nend;")));
    EXPECT_TRUE(text.contains(QStringLiteral("  FOrnithControl.Click;\r\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("  Result := FOrnithControl.Measure(Width);\r\n")));  // Self left out
    EXPECT_TRUE(text.contains(QStringLiteral("  ShowButtonXAbout;\r\n")));
    // Events: handlers that fire the COM event, wired in InitializeControl.
    EXPECT_TRUE(text.contains(QStringLiteral("procedure TButtonX.ClickEvent(Sender: TObject);\r\nbegin\r\n"
                                             "  if FEvents <> nil then FEvents.OnClick;\r\nend;")));
    EXPECT_TRUE(text.contains(QStringLiteral("procedure TButtonX.KeyPressEvent(Sender: TObject; var Key: Char);\r\nvar\r\n"
                                             "  TempKey: Smallint;\r\nbegin\r\n  TempKey := Smallint(Key);\r\n"
                                             "  if FEvents <> nil then FEvents.OnKeyPress(TempKey);\r\n  Key := Char(TempKey);\r\nend;")));
    EXPECT_TRUE(text.contains(QStringLiteral("begin\n  FOrnithControl.OnClick := ClickEvent;\r\n  FOrnithControl.OnKeyPress := KeyPressEvent;\r\n"
                                             "  FOrnithControl := Control as TButton;\nend;")));
    EXPECT_FALSE(text.contains(QStringLiteral("Nothing")));
}

TEST_F(CoClassUpdaterTest, ActiveXControlExpertNeedsTheClassRegisteredAsAControl)
{
    RegisterPascalCompilerTrait(QStringLiteral("Ornith.Personality"));
    open(QStringLiteral("ButtonX"));
    writeAll(file(QStringLiteral("StdCtrls.pas")), QString::fromUtf8(kLoomStub));
    const QString path = file(QStringLiteral("ButtonImpl.pas"));
    writeAll(path, QString::fromUtf8(kButtonUnit));
    TPascalClassManager manager(path);
    const auto pos = manager.ClassPos(QStringLiteral("TButtonX"));
    ASSERT_TRUE(pos);
    // Makes a new expert for each question, so nothing is kept from an earlier attempt. The answer
    // is the list of units the expert found for the class, or "-" if it did not connect.
    const auto connects = [&] {
        TActiveXControlCoClassExpert expert(&manager);
        expert.Project = project_;
        return expert.ConnectToClass(*pos) ? expert.ClassUnits.join(u',') : QStringLiteral("-");
    };
    EXPECT_EQ(connects(), QStringLiteral("-")) << "not registered";
    kx::registerComponentClass({QStringLiteral("TButton"), QStringLiteral("StdCtrls"), QStringLiteral("TFmxObject")});
    EXPECT_EQ(connects(), QStringLiteral("-")) << "registered in another class group";
    // Clears the earlier registration, so that the next case is judged by its own entry alone.
    kx::resetPascalHostHooks();
    kx::registerComponentClass({QStringLiteral("TButton"), QStringLiteral("NoSuchUnit"), QStringLiteral("TControl")});
    EXPECT_EQ(connects(), QStringLiteral("-")) << "its unit does not load";
    kx::resetPascalHostHooks();
    // Registered in small letters while the unit writes TButton: class names are compared without
    // regard to case, as in Pascal.
    kx::registerComponentClass({QStringLiteral("tbutton"), QStringLiteral("StdCtrls"), QStringLiteral("TControl")});
    EXPECT_EQ(connects(), QStringLiteral("StdCtrls"));
}

TEST_F(CoClassUpdaterTest, RejectedEventHandlerLeavesNoWiring)
{
    RegisterPascalCompilerTrait(QStringLiteral("Ornith.Personality"));
    kx::registerComponentClass({QStringLiteral("TButton"), QStringLiteral("StdCtrls"), QStringLiteral("TControl")});
    SetShowUpdatesUI(true);
    open(QStringLiteral("ButtonX"));
    addMember(library()->FindInterface(QStringLiteral("IButtonXEvents")), QStringLiteral("OnClick"), TInvokeKind::Func);
    writeAll(file(QStringLiteral("StdCtrls.pas")), QString::fromUtf8(kLoomStub));
    const QString path = file(QStringLiteral("ButtonImpl.pas"));
    writeAll(path, QString::fromUtf8(kButtonUnit));
    kx::DialogAnswer a;
    bool shown = false;
    // Runs while the dialog is open, before OKButton is pressed. It clears the check mark of the
    // handler's change and leaves the others set, so this is a partial rejection and not a
    // cancelled update.
    a.onForm = [&shown](QWidget* form) {
        auto* tree = form->findChild<QTreeWidget*>(QStringLiteral("Changes"));
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            if (tree->topLevelItem(i)->text(0).contains(QStringLiteral("ClickEvent"))) {
                tree->topLevelItem(i)->setCheckState(0, Qt::Unchecked);
                shown = true;
            }
    };
    a.press = {QStringLiteral("OKButton")};
    kx::DialogScript::push(a);
    const QString text = update(path);
    comtest::expectParses(text, QStringLiteral("ButtonImpl"));
    // Guards the checks below: if no such change had been listed, ClickEvent would be absent from
    // the text for the wrong reason.
    EXPECT_TRUE(shown) << "the handler's change was planned";
    EXPECT_TRUE(text.contains(QStringLiteral("StdLoom")));  // the accepted change is made
    // Covers the declaration, the body and the assignment to OnClick. An assignment left behind
    // would name a method that does not exist, and the unit would parse but no longer compile.
    EXPECT_FALSE(text.contains(QStringLiteral("ClickEvent"))) << qPrintable(text);
}

} // namespace

namespace {

// Declares the ancestor whose published members an ActiveForm inherits. The file name carries the
// scope, Loom.AxCtrls, while the unit under test uses the short AxCtrls, and the two must count as
// the same unit.
const char* const kAxCtrlsStub = R"(unit Loom.AxCtrls;

interface

type
  TNotifyEvent = procedure(Sender: TObject) of object;
  TActiveForm = class
  private
    FCaption: string;
    FOnClick: TNotifyEvent;
  published
    property Caption: string read FCaption write FCaption;
    property OnClick: TNotifyEvent read FOnClick write FOnClick;
  end;

implementation

end.
)";

TEST_F(CoClassUpdaterTest, ActiveFormForwardsToItsFormWhenTheDesignerHasIt)
{
    RegisterPascalCompilerTrait(QStringLiteral("Ornith.Personality"));
    const QString path = file(QStringLiteral("AF.pas"));
    const QString created = readAll(QDir(qEnvironmentVariable("KX_COM_GOLDEN")).filePath(QStringLiteral("activeform.pas")));
    // Sets up each of the three cases from the same start: a reopened project, one getter, one
    // event and the unit as created. The result of the previous update is overwritten, so the
    // cases can be compared with each other.
    const auto prepare = [&] {
        open(QStringLiteral("MyForm"));
        addMember(library()->FindInterface(QStringLiteral("IMyForm")), QStringLiteral("Caption"), TInvokeKind::PropertyGet,
                  {param(QStringLiteral("Value"), vtcBStr, pfOut | pfRetval)});
        addMember(library()->FindInterface(QStringLiteral("IMyFormEvents")), QStringLiteral("OnClick"), TInvokeKind::Func);
        writeAll(path, created);
    };
    writeAll(file(QStringLiteral("Loom.AxCtrls.pas")), QString::fromUtf8(kAxCtrlsStub));
    // Without the form in the designer: no expert, the default bodies.
    prepare();
    QString text = update(path);
    EXPECT_TRUE(text.contains(QStringLiteral("function TMyForm.Get_Caption: WideString;\r\nbegin\r\n\r\nend;"))) << qPrintable(text);
    EXPECT_FALSE(text.contains(QStringLiteral("ClickEvent")));
    // A form that is no ActiveForm: the same.
    prepare();
    kx::openFormDesigner(path, QStringLiteral("MyForm"), QStringLiteral("TMyForm"), {QStringLiteral("TForm")});
    // Compared with the text of the run without a designer: a form of the wrong ancestry must make
    // no difference at all to the result.
    EXPECT_EQ(update(path), text);
    // The ActiveForm: forwarded to the form's own members, its events wired in Initialize.
    prepare();
    kx::openFormDesigner(path, QStringLiteral("MyForm"), QStringLiteral("TMyForm"), {QStringLiteral("TActiveForm"), QStringLiteral("TForm")});
    text = update(path);
    comtest::expectGolden(QStringLiteral("activeform_updated.pas"), text);
    comtest::expectParses(text, QStringLiteral("AF"));
    // The form is its own control, so the getter reads Caption directly, without a field such as
    // FOrnithControl in front. The event assignment in Initialize is likewise made on the form
    // itself.
    EXPECT_TRUE(text.contains(QStringLiteral("begin\r\n  Result := Caption;\r\nend;"))) << qPrintable(text);
    EXPECT_TRUE(text.contains(QStringLiteral("procedure TMyForm.ClickEvent(Sender: TObject);\r\nbegin\r\n"
                                             "  if FEvents <> nil then FEvents.OnClick;\r\nend;")));
    EXPECT_TRUE(text.contains(QStringLiteral("begin\n  OnClick := ClickEvent;\r\n  inherited Initialize;\nend;")));
    EXPECT_FALSE(text.contains(QStringLiteral("Loom.AxCtrls"))) << "AxCtrls is used already";
    // Its ancestor's unit must load for the expert to connect.
    QFile::remove(file(QStringLiteral("Loom.AxCtrls.pas")));
    TPascalClassManager manager(path);
    TActiveFormCoClassExpert expert(&manager);
    expert.Project = project_;
    EXPECT_FALSE(expert.ConnectToClass(*manager.ClassPos(QStringLiteral("TMyForm"))));
}

TEST_F(CoClassUpdaterTest, RemoteDataModuleGettersAnswerTheProviderOfTheirComponent)
{
    open(QStringLiteral("DataSrv"));
    TTypeLibParameter server = param(QStringLiteral("Value"), vtcUnknown, pfOut | pfRetval);
    // The getters' type is what marks them as providers: an object type that is named IAppServer
    // and returned through the retval.
    server.TypeName = QStringLiteral("IAppServer");
    TTypeLibInterface* intf = library()->FindInterface(QStringLiteral("IDataSrv"));
    addMember(intf, QStringLiteral("Orders"), TInvokeKind::PropertyGet, {server});
    addMember(intf, QStringLiteral("Customers"), TInvokeKind::PropertyGet, {server});
    // Ends up as a method called Refresh, in the same interface as the getters. It is there to
    // show that only the property getters are given a provider, while other members get the empty
    // body.
    addMember(intf, QStringLiteral("Orders"), TInvokeKind::Func, {param(QStringLiteral("Id"), vtcInt)}).Name = QStringLiteral("Refresh");
    const QString path = file(QStringLiteral("DataSrv1.pas"));
    writeAll(path, QStringLiteral("unit DataSrv1;\n\ninterface\n\nuses\n  Classes, DataBkr, Server1_TLB;\n\ntype\n"
                                  "  TDataSrv = class(TRemoteDataModule, IDataSrv)\n  protected\n  end;\n\nimplementation\n\nend.\n"));
    TPascalClassManager manager(path);
    const auto pos = manager.ClassPos(QStringLiteral("TDataSrv"));
    ASSERT_TRUE(pos);
    // Closes the designers first, so that each call sees just the form it opens. An empty list
    // opens none and stands for a module that is not in the designer.
    const auto connects = [&](const QStringList& Ancestors) {
        kx::closeFormDesigners();
        if (!Ancestors.isEmpty()) kx::openFormDesigner(path, QStringLiteral("DataSrv"), QStringLiteral("TDataSrv"), Ancestors);
        TRemoteDataModuleCoClassExpert expert(&manager);
        return expert.ConnectToClass(*pos);
    };
    EXPECT_FALSE(connects({}));
    EXPECT_FALSE(connects({QStringLiteral("TForm")}));
    // The base class may stand anywhere among the ancestors, here behind TDerived, and the last
    // name in small letters shows that case does not matter.
    for (const char* base : {"TRemoteDataModule", "TDataModule", "TCorbaDataModule", "tmtsdatamodule"})
        EXPECT_TRUE(connects({QStringLiteral("TDerived"), QString::fromLatin1(base)})) << base;
    // Through the updater: Orders is a component of the module, Customers is not.
    kx::openFormDesigner(path, QStringLiteral("DataSrv"), QStringLiteral("TDataSrv"), {QStringLiteral("TRemoteDataModule")})
        ->AddComponent(QStringLiteral("Orders"));
    const QString text = update(path);
    comtest::expectParses(text, QStringLiteral("DataSrv1"));
    EXPECT_TRUE(text.contains(QStringLiteral("function TDataSrv.Get_Orders: IAppServer;\r\nbegin\r\n  Result := Orders.Provider;\r\nend;")))
        << qPrintable(text);
    // The module has no component called Customers, so a body that reads Customers.Provider would
    // not compile. The getter is still added, but with an empty body for the user to fill in.
    EXPECT_TRUE(text.contains(QStringLiteral("function TDataSrv.Get_Customers: IAppServer;\r\nbegin\r\n\r\nend;")));
    EXPECT_TRUE(text.contains(QStringLiteral("procedure TDataSrv.Refresh(Id: Integer);\r\nbegin\r\n\r\nend;")));
}

} // namespace
