// Tests of the coclass updater's renames and dialog: renamed members,
// coclasses and libraries, the class renamed through the module's
// designer, the editor put on a method's code, changes queued across runs
// in the dialog, the quiet coclass and the log file.
#include "CoClassUpdaterFixture.h"

// Changes names in a type library, runs the updater over a generated automation unit and checks
// what follows in the source, the form designers, the editor, the dialog and the log. Most tests
// open a project, edit its library, write the unit and call update(), which builds a new class
// manager, applies the plan and returns the file's new text. Tests that need state to last between
// steps keep their own manager and updater instead. The dialog is off unless a test turns it on,
// and its answers must be queued before the run that shows it.
TEST_F(CoClassUpdaterTest, InterfaceListAndRenames)
{
    open(QStringLiteral("Robot"));
    TTypeLibrary* lib = library();
    TTypeLibInterface* intf = lib->FindInterface(QStringLiteral("IRobot"));
    TTypeLibMember& m =
        addMember(intf, QStringLiteral("Run"), TInvokeKind::Func, {param(QStringLiteral("Fast"), vtcBool)});
    // The unit still declares the method as Walk, so this old name ties the library's Run to the
    // existing code. The result must be one method called Run, not Run added next to Walk.
    m.OldLangName = QStringLiteral("Walk");
    m.Modified = true; // the library marks a renamed member changed
    lib->AddInterface(QStringLiteral("IArm"));
    // IArm has no members, so it changes the class's ancestor list and adds no methods.
    lib->FindCoClassByOldLangName(QStringLiteral("Robot"))->AddImplemented(QStringLiteral("IArm"), 0);
    lib->Name = QStringLiteral("Factory");
    // The uses clause still names Server1_TLB. This tells the updater which entry gives way to
    // Factory_TLB after the library's own rename.
    GetTypeLibModule(project_)->SetPreviousUnitName(QStringLiteral("Server1_TLB"));
    const QString path = robotUnit();
    QString unit = readAll(path);
    // The parameter already agrees with the library's, so the method's name is the only difference
    // between the two.
    unit.replace(QStringLiteral("  protected\n"),
                 QStringLiteral("  protected\n    procedure Walk(Fast: WordBool); safecall;\n"));
    unit.replace(QStringLiteral("uses ComServ;\n"),
                 QStringLiteral("uses ComServ;\n\nprocedure TRobot.Walk(Fast: WordBool);\nbegin\nend;\n"));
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
    ASSERT_EQ(pos->Methods().size(), 1);
    EXPECT_EQ(pos->Methods().first()->Name, QStringLiteral("Run"));
    // One body under the new name shows that the implementation heading was renamed together with
    // the declaration.
    EXPECT_EQ(again.Unit().Implementations(QStringLiteral("TRobot"), QStringLiteral("Run")).size(), 1);
}

TEST_F(CoClassUpdaterTest, RenamedCoClassRenamesItsClassEverywhereButInTexts)
{
    open(QStringLiteral("Robot"));
    // The coclass is found by its old name and only Name is changed, which leaves the updater a
    // pair to work from: class TRobot becomes TDroid.
    library()->FindCoClassByOldLangName(QStringLiteral("Robot"))->Name = QStringLiteral("Droid");
    const QString path = robotUnit();
    QString unit = readAll(path);
    unit.replace(QStringLiteral("  protected\n"), QStringLiteral("  protected\n    procedure Walk; safecall;\n"));
    // The class name also stands in a comment and in a string literal, so a plain text replacement
    // over the unit would fail the last two checks.
    unit.replace(
        QStringLiteral("uses ComServ;\n"),
        QStringLiteral(
            "uses ComServ;\n\n{ TRobot walks }\nprocedure TRobot.Walk;\nbegin\n  Caption := 'TRobot';\nend;\n"));
    writeAll(path, unit);
    // The module's form is named after the coclass and follows it; another module's does not.
    const auto form =
        kx::openFormDesigner(path, QStringLiteral("robot"), QStringLiteral("TRobot"), {QStringLiteral("TForm")});
    // Form and class names fit the coclass here too, but the file is Other.pas. A match that
    // ignored the file would rename this form as well.
    const auto other =
        kx::openFormDesigner(file(QStringLiteral("Other.pas")), QStringLiteral("Robot"), QStringLiteral("TRobot"), {});
    const QString text = update(path);
    // The form was opened as "robot" in lower case, so its name is compared with the coclass name
    // without regard to case.
    EXPECT_EQ(form->GetFormName(), QStringLiteral("Droid"));
    EXPECT_EQ(form->GetFormClassName(), QStringLiteral("TDroid"));
    EXPECT_EQ(form->RefreshCount(), 1);
    EXPECT_EQ(other->GetFormName(), QStringLiteral("Robot"));
    EXPECT_EQ(other->RefreshCount(), 0);
    comtest::expectParses(text, QStringLiteral("Unit1"));
    EXPECT_TRUE(text.contains(QStringLiteral("TDroid = class(TAutoObject, IRobot)"))) << qPrintable(text);
    EXPECT_TRUE(text.contains(QStringLiteral("procedure TDroid.Walk;")));
    // Only the class argument of the factory call changes. The class id constant keeps its old
    // name, Class_Robot.
    EXPECT_TRUE(text.contains(QStringLiteral("ComServer, TDroid, Class_Robot")));
    EXPECT_TRUE(text.contains(QStringLiteral("{ TRobot walks }")));
    EXPECT_TRUE(text.contains(QStringLiteral("'TRobot'")));
}

TEST_F(CoClassUpdaterTest, RenameClassGoesToTheModulesDesigner)
{
    const QString path = robotUnit();
    TPascalClassManager manager(path);
    TCoClassUpdater updater(&manager);
    updater.RenameClass(QStringLiteral("TRobot"), QStringLiteral("TDroid")); // no designer: nothing happens
    const auto form =
        kx::openFormDesigner(path, QStringLiteral("Robot"), QStringLiteral("TRobot"), {QStringLiteral("TForm")});
    updater.RenameClass(QStringLiteral("TRobot"), QStringLiteral("TDroid"));
    // The list holds a single old=new pair, so the call made before the designer was opened was
    // dropped and not kept for later.
    EXPECT_EQ(form->ClassRenames(), QStringList{QStringLiteral("TRobot=TDroid")});
    EXPECT_EQ(form->GetFormClassName(), QStringLiteral("TDroid"));
    EXPECT_EQ(readAll(path),
              readAll(QDir(qEnvironmentVariable("KX_COM_GOLDEN")).filePath(QStringLiteral("autoobject.pas"))))
        << "the designer makes the source change";
}

TEST_F(CoClassUpdaterTest, ShowMethodPutsTheEditorOnTheMethodsCode)
{
    const QString path = robotUnit();
    QString unit = readAll(path);
    unit.replace(
        QStringLiteral("  protected\n"),
        QStringLiteral("  protected\n    procedure Walk; safecall;\n    function Get_Speed: Double; safecall;\n"));
    unit.replace(QStringLiteral("uses ComServ;\n"),
                 QStringLiteral("uses ComServ;\n\nprocedure TRobot.Walk;\nbegin\n  Beep;\nend;\n\n"
                                "function TRobot.Get_Speed: Double;\nbegin\n  Result := 1;\nend;\n"));
    writeAll(path, unit);
    // ShowMethod needs no project or library: a member with just a name and an invoke kind is
    // enough to find the code.
    TTypeLibMember walk;
    walk.Name = QStringLiteral("Walk");
    TTypeLibMember speed;
    speed.Name = QStringLiteral("Speed");
    // The invoke kind decides the name that is looked up: Speed as a getter leads to Get_Speed in
    // the unit.
    speed.InvokeKind = TInvokeKind::PropertyGet;
    TPascalClassManager manager(path);
    TCoClassUpdater updater(&manager);
    // Counts the line breaks before the first match and adds one, so text on the first line gives
    // 1. A text that is not found would give the number of the last line, because left(-1) returns
    // the whole string.
    const auto lineOf = [](const QString& Text, const QString& Line) {
        return int(Text.left(Text.indexOf(Line)).count(u'\n')) + 1;
    };
    // No editor open: one is opened on the unit.
    updater.ShowMethod(QStringLiteral("Robot"), walk);
    ASSERT_EQ(kx::openEditors().size(), 1);
    auto view = kx::openEditors().first()->GetTopView();
    EXPECT_EQ(kx::openEditors().first()->GetFileName(), path);
    // The view scrolls to the method's heading while the cursor goes to the first statement, here
    // two lines further down, after "begin".
    EXPECT_EQ(view->GetTopRow(), lineOf(unit, QStringLiteral("procedure TRobot.Walk;")));
    EXPECT_EQ(view->GetCursorPos().Line, lineOf(unit, QStringLiteral("  Beep;")));
    // The open editor's text counts (two lines were added at its top), and
    // an accessor is found by its prefix.
    kx::openEditors().first()->Replace(0, 0, QStringLiteral("{ one }\n{ two }\n"));
    // The editor's text was changed without the manager's knowledge, so it must be told before
    // positions are looked up again.
    manager.Modified();
    updater.ShowMethod(QStringLiteral("Robot"), speed);
    EXPECT_EQ(kx::openEditors().size(), 1);
    // lineOf still measures the text from before the insertion, hence the 2 added for the new
    // lines.
    EXPECT_EQ(view->GetCursorPos().Line, lineOf(unit, QStringLiteral("  Result := 1;")) + 2);
    // An unknown class or member moves nothing.
    const TOTAEditPos before = view->GetCursorPos();
    updater.ShowMethod(QStringLiteral("Nobody"), walk);
    // As a setter the member would be Set_Speed, and only the getter was written into this unit.
    speed.InvokeKind = TInvokeKind::PropertyPut;
    updater.ShowMethod(QStringLiteral("Robot"), speed);
    EXPECT_EQ(view->GetCursorPos(), before);
    // A unit that does not parse: the parse error, nothing shown.
    kx::openEditors().first()->SetText(QStringLiteral("unit Unit1;\ninterface\ntype\n  TRobot = class\n"));
    manager.Modified();
    EXPECT_THROW(updater.ShowMethod(QStringLiteral("Robot"), walk), EParseError);
}

TEST_F(CoClassUpdaterTest, ChangeQueuedInTwoRunsIsShownOnceAndTheOldRecordRetired)
{
    SetShowUpdatesUI(true);
    open(QStringLiteral("Robot"));
    addMember(library()->FindInterface(QStringLiteral("IRobot")), QStringLiteral("Walk"), TInvokeKind::Func);
    const QString path = robotUnit();
    const QString before = readAll(path);
    TPascalClassManager manager(path);
    // The queue of changes belongs to the updater, so both runs must use this one object for the
    // second to meet what the first left behind.
    TCoClassUpdater u(&manager);
    QList<int> shown;
    // Queues one scripted answer that notes the number of top-level entries in the Changes tree
    // and names the button to press. It has to be pushed before the Update call it is meant for.
    const auto answer = [&](const QString& Button) {
        kx::DialogAnswer a;
        a.onForm = [&](QWidget* form) {
            shown << form->findChild<QTreeWidget*>(QStringLiteral("Changes"))->topLevelItemCount();
        };
        a.press = {Button};
        kx::DialogScript::push(a);
    };
    answer(QStringLiteral("CancelButton"));
    u.Update(project_);
    EXPECT_EQ(readAll(path), before); // everything rejected
    // Cancelling leaves the rejected changes in the queue. The second run plans them again, and
    // without the duplicate rule n entries would be shown as 2n.
    const auto planned = u.GetUpdates().size();
    ASSERT_GT(planned, 0u);
    answer(QStringLiteral("OKButton"));
    u.Update(project_);
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[1], shown[0]); // the same changes, shown once each
    EXPECT_TRUE(u.GetUpdates().empty());
    EXPECT_TRUE(readAll(path).contains(QStringLiteral("procedure TRobot.Walk;")));
}

TEST_F(CoClassUpdaterTest, QuietCoClassSkipsTheDialogOnce)
{
    SetShowUpdatesUI(true);
    open(QStringLiteral("Robot"));
    TTypeLibCoClass* co = library()->FindCoClassByOldLangName(QStringLiteral("Robot"));
    co->Quiet = true;
    addMember(library()->FindInterface(QStringLiteral("IRobot")), QStringLiteral("Walk"), TInvokeKind::Func);
    const QString path = robotUnit();
    // No answer is scripted: a dialog would be cancelled and nothing made.
    EXPECT_TRUE(update(path).contains(QStringLiteral("procedure TRobot.Walk;")));
    // The run clears the flag itself, so the dialog is skipped for one update only.
    EXPECT_FALSE(co->Quiet);
}

TEST_F(CoClassUpdaterTest, LogIsWrittenOnlyWhenTheFileExists)
{
    open(QStringLiteral("Robot"));
    addMember(library()->FindInterface(QStringLiteral("IRobot")), QStringLiteral("Walk"), TInvokeKind::Func);
    const QString old = QDir::currentPath();
    QTemporaryDir cwd;
    // The log file is looked for in the current directory, so the test moves to an empty folder
    // where it surely does not exist yet.
    ASSERT_TRUE(QDir::setCurrent(cwd.path()));
    update(robotUnit());
    EXPECT_FALSE(QFile::exists(QDir(cwd.path()).filePath(QStringLiteral(".tlbpdlg"))));
    // An empty file is enough: its presence turns the log on.
    writeAll(QDir(cwd.path()).filePath(QStringLiteral(".tlbpdlg")), QString());
    library()->FindInterface(QStringLiteral("IRobot"))->Members.last().Name = QStringLiteral("Jump");
    // robotUnit() writes the unit afresh, without the Walk added by the first run, so this run has
    // Jump to add and to log.
    update(robotUnit());
    // Restored before the checks, since a failing ASSERT leaves the test at once, and before the
    // temporary folder is removed.
    QDir::setCurrent(old);
    const QStringList lines =
        readAll(QDir(cwd.path()).filePath(QStringLiteral(".tlbpdlg"))).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_TRUE(lines.join(u'\n').contains(QStringLiteral("Jump"))) << qPrintable(lines.join(u'\n'));
    // Empty lines were dropped by the split, so front() has a character to look at on every line.
    for (const QString& l : lines) EXPECT_TRUE(l.front().isDigit()) << qPrintable(l);
}
