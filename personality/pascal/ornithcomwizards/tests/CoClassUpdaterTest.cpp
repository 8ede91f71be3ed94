// Tests of the coclass updater's plan: units written by the COM creators
// and by hand, updated from type libraries built here (new members,
// inherited members, clashing signatures, aliases), the uses clause and
// the factory of a new COM object, the duplicate rule across runs, and
// refused input.
#include "CoClassUpdaterFixture.h"

// Compares Pascal units with type libraries built in memory and checks the text the updater
// writes: method declarations and bodies, aliases for clashing signatures, uses entries and a
// class factory. A typical test opens a project, adds members to an interface, writes a unit and
// calls update(), then searches the text or parses it again with a new manager. The tests of the
// queue and of failed plans hold one updater throughout, because queued changes live in it. The
// safecall mapping has to be set before members are added, as addMember() picks the calling
// convention from it.
TEST_F(CoClassUpdaterTest, NewMethodAndPropertyOfACreatedAutomationObject)
{
    open(QStringLiteral("Robot"));
    TTypeLibInterface* intf = library()->FindInterface(QStringLiteral("IRobot"));
    addMember(intf, QStringLiteral("Walk"), TInvokeKind::Func, {param(QStringLiteral("Steps"), vtcInt)});
    addMember(intf, QStringLiteral("Speed"), TInvokeKind::PropertyGet,
              {param(QStringLiteral("Value"), vtcDouble, pfOut | pfRetval)});
    // Both members are called Speed and differ by invoke kind, which supplies the prefix: they
    // come out as Get_Speed and Set_Speed.
    addMember(intf, QStringLiteral("Speed"), TInvokeKind::PropertyPut, {param(QStringLiteral("Value"), vtcDouble)});
    const QString path = robotUnit();
    // The class TRobot implements coclass Robot: found without its "T".
    const QString text = update(path);
    comtest::expectGolden(QStringLiteral("updated_robot.pas"), text);
    comtest::expectParses(text, QStringLiteral("Unit1"));
    // A new manager reads the file from disk, so the checks below see what was written and not
    // what the updater had in memory.
    TPascalClassManager again(path);
    const auto pos = again.ClassPos(QStringLiteral("TRobot"));
    ASSERT_TRUE(pos);
    QStringList names;
    for (const TPasRoutine* r : pos->Methods()) names << r->Name;
    EXPECT_EQ(names, (QStringList{QStringLiteral("Walk"), QStringLiteral("Get_Speed"), QStringLiteral("Set_Speed")}));
    // Each of the three new declarations must have its own body in the implementation section.
    EXPECT_EQ(again.Unit().Implementations(QStringLiteral("TRobot")).size(), 3);
    EXPECT_TRUE(again.UsesUnit(QStringLiteral("StdLoom")));
    // A second run finds nothing left to do.
    EXPECT_EQ(update(path), text);
}

TEST_F(CoClassUpdaterTest, InheritedMembersFollowOnlyWithTheOption)
{
    // Each call reopens the project and rewrites the unit, so the second result does not build on
    // the methods added by the first.
    const auto methodsAfterUpdate = [this](bool Option) {
        open(QStringLiteral("Robot"));
        SetImplementInheritedMembers(Option);
        TTypeLibInterface* base = library()->AddInterface(QStringLiteral("IMachine"));
        // This member and the next two are given ids, and none of them may reach the class. Ping
        // gets no id here and is the one member of IMachine that is expected.
        addMember(base, QStringLiteral("QueryInterface"), TInvokeKind::Func).MemberId = 0x60000000;
        addMember(base, QStringLiteral("Invoke"), TInvokeKind::Func).MemberId = 0x60010003;
        addMember(base, QStringLiteral("AS_GetRecords"), TInvokeKind::Func).MemberId = 20000001;
        addMember(base, QStringLiteral("Ping"), TInvokeKind::Func);
        TTypeLibInterface* top = library()->AddInterface(QStringLiteral("IDevice"), QStringLiteral("IMachine"));
        addMember(top, QStringLiteral("Reset"), TInvokeKind::Func);
        TTypeLibInterface* intf = library()->FindInterface(QStringLiteral("IRobot"));
        // Completes the chain IRobot, IDevice, IMachine. With the option on, the methods follow in
        // that order: Walk, then Reset, then Ping.
        intf->ParentName = QStringLiteral("IDevice");
        addMember(intf, QStringLiteral("Walk"), TInvokeKind::Func);
        const QString path = robotUnit();
        const QString text = update(path);
        comtest::expectParses(text, QStringLiteral("Unit1"));
        TPascalClassManager again(path);
        QStringList names;
        // If the class is not found the list stays empty, which fails the comparison instead of
        // dereferencing nothing.
        if (const auto pos = again.ClassPos(QStringLiteral("TRobot")))
            for (const TPasRoutine* r : pos->Methods()) names << r->Name;
        return names;
    };
    EXPECT_EQ(methodsAfterUpdate(false), QStringList{QStringLiteral("Walk")});
    // Ancestor by ancestor, nearest first, without the standard interfaces' members.
    EXPECT_EQ(methodsAfterUpdate(true),
              (QStringList{QStringLiteral("Walk"), QStringLiteral("Reset"), QStringLiteral("Ping")}));
}

TEST_F(CoClassUpdaterTest, ClassNamedWithItsTAndHResultStyleCompiles)
{
    // Must come before the addMember() calls: with mapping 2 they mark each member stdcall, to
    // agree with the hand-written unit.
    SetSafeCallMapping(2);
    open(QStringLiteral("TGadget"));
    TTypeLibrary* lib = library();
    // Replaces the coclass's whole interface list, so IGadget is the only interface the updater
    // has to satisfy.
    lib->FindCoClassByOldLangName(QStringLiteral("TGadget"))->Implemented = {{QStringLiteral("IGadget"), ifDefault}};
    TTypeLibInterface* intf = lib->AddInterface(QStringLiteral("IGadget"));
    // The hand-written Bar is a procedure taking a const parameter, while this one returns HResult
    // and has a plain S. The names agree and the signatures do not, which forces the alias.
    TTypeLibMember& bar =
        addMember(intf, QStringLiteral("Bar"), TInvokeKind::Func, {param(QStringLiteral("S"), vtcBStr)}, vtcHResult);
    (void)bar;
    addMember(intf, QStringLiteral("Reset"), TInvokeKind::Func, {}, vtcHResult);
    // Without a result the new method becomes a procedure with an empty body. Reset, which returns
    // HResult, gets a body that sets S_OK.
    addMember(intf, QStringLiteral("Idle"), TInvokeKind::Func, {}, vtcVoid);
    const QString path = file(QStringLiteral("Gadget1.pas"));
    writeAll(path, QString::fromUtf8(kHandUnit));
    const QString text = update(path);
    comtest::expectParses(text, QStringLiteral("Gadget1"));
    // Bar keeps its place but not its signature: an alias and a new method.
    EXPECT_TRUE(text.contains(QStringLiteral("function IGadget.Bar = IGadget_Bar;"))) << qPrintable(text);
    // Inserted code ends its lines with CR LF although the hand-written unit uses LF alone, so the
    // expected text must spell out both characters.
    EXPECT_TRUE(text.contains(QStringLiteral(
        "function TGadget.IGadget_Bar(S: WideString): HResult;\r\nbegin\r\n   Result := S_OK;\r\nend;")));
    EXPECT_TRUE(
        text.contains(QStringLiteral("function TGadget.Reset: HResult;\r\nbegin\r\n   Result := S_OK;\r\nend;")));
    EXPECT_TRUE(text.contains(QStringLiteral("procedure TGadget.Idle;\r\nbegin\r\n\r\nend;")));
    EXPECT_TRUE(text.contains(QStringLiteral("Server1_TLB, Windows, StdLoom;")));

    const QString fpc = QStandardPaths::findExecutable(QStringLiteral("fpc"));
    // The text checks above have already run by now. Without the compiler only the build below is
    // left out, and the test is reported as skipped.
    if (fpc.isEmpty()) GTEST_SKIP() << "needs fpc (Debian package)";
    QTemporaryDir build;
    writeAll(QDir(build.path()).filePath(QStringLiteral("Gadget1.pas")), text);
    // The uses clause now names Windows and StdLoom, so the compiler must find units by those
    // names; empty ones will do.
    writeAll(QDir(build.path()).filePath(QStringLiteral("Windows.pas")),
             QStringLiteral("unit Windows;\ninterface\nimplementation\nend.\n"));
    writeAll(QDir(build.path()).filePath(QStringLiteral("StdLoom.pas")),
             QStringLiteral("unit StdLoom;\ninterface\nimplementation\nend.\n"));
    // Declares IGadget with the three signatures the library asks for. The compiler then rejects
    // TGadget if a method is absent or differs, which also puts the alias for Bar to the test.
    writeAll(
        QDir(build.path()).filePath(QStringLiteral("Server1_TLB.pas")),
        QStringLiteral("unit Server1_TLB;\n{$mode delphi}\ninterface\ntype\n  IGadget = interface\n"
                       "    function Bar(S: WideString): HResult; stdcall;\n    function Reset: HResult; stdcall;\n"
                       "    procedure Idle; stdcall;\n  end;\nimplementation\nend.\n"));
    QProcess p;
    p.setProgram(fpc);
    // Programs and compiled units go to the temporary folder, which is also searched for the units
    // written above.
    p.setArguments({QStringLiteral("-FE") + build.path(), QStringLiteral("-FU") + build.path(),
                    QStringLiteral("-Fu") + build.path(), QDir(build.path()).filePath(QStringLiteral("Gadget1.pas"))});
    // Error output is merged into standard output, so a failed build shows all its messages in the
    // check below.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start();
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
    // Bar is present without a parameter, so the library's Bar(A: Integer) needs another name. The
    // first choice, IRobot_Bar, is taken as well, and the count goes on to IRobot_Bar1.
    unit.replace(QStringLiteral("  protected\n"),
                 QStringLiteral("  protected\n    procedure Bar; safecall;\n    procedure IRobot_Bar; safecall;\n"));
    unit.replace(
        QStringLiteral("uses ComServ;\n"),
        QStringLiteral(
            "uses ComServ;\n\nprocedure TRobot.Bar;\nbegin\nend;\n\nprocedure TRobot.IRobot_Bar;\nbegin\nend;\n"));
    writeAll(path, unit);
    const QString text = update(path);
    comtest::expectParses(text, QStringLiteral("Unit1"));
    EXPECT_TRUE(text.contains(QStringLiteral("procedure IRobot.Bar = IRobot_Bar1;"))) << qPrintable(text);
    EXPECT_TRUE(text.contains(QStringLiteral("procedure IRobot_Bar1(A: Integer); safecall;")));
    EXPECT_TRUE(text.contains(QStringLiteral("procedure TRobot.IRobot_Bar1(A: Integer);")));
    EXPECT_TRUE(text.contains(QStringLiteral("procedure Bar; safecall;"))); // left alone
}

TEST_F(CoClassUpdaterTest, MakeComObjectAddsUnitsAndTheFactory)
{
    open(QStringLiteral("Robot"));
    const QString path = file(QStringLiteral("Gadget1.pas"));
    writeAll(path, QString::fromUtf8(kHandUnit));
    TPascalClassManager manager(path);
    TCoClassUpdater u(&manager);
    // The name is given without its T: Gadget leads to class TGadget and to Class_Gadget.
    // Server1_TLB is in the uses clause already and is not repeated, while Extra goes in after the
    // units the factory code brings along.
    u.MakeComObject(QStringLiteral("Gadget"), QStringLiteral("ciMultiInstance"),
                    {QStringLiteral("Server1_TLB"), QStringLiteral("Extra")});
    // The file is read straight after the call, with no Update in between: MakeComObject writes
    // its changes itself.
    const QString text = readAll(path);
    comtest::expectParses(text, QStringLiteral("Gadget1"));
    EXPECT_TRUE(text.contains(QStringLiteral("Server1_TLB, ComServ, ComObj, LoomCom, StdLoom, Extra;")))
        << qPrintable(text);
    EXPECT_TRUE(text.contains(QStringLiteral(
        "initialization\r\nTComponentFactory.Create(ComServer, TGadget,\r\nClass_Gadget, ciMultiInstance);\r\n")));
    TPascalClassManager again(path);
    // The hand-written unit has no initialization section, so the updater must have created one
    // for the factory call.
    EXPECT_TRUE(again.Unit().InitializationStart.IsValid());
}

TEST_F(CoClassUpdaterTest, UsesClauseChecksShortAndScopedNames)
{
    struct Case {
        const char* uses;
        int mapping;
        const char* expected;
    };
    // A scoped name counts as its last part: Winapi.Windows stands for Windows, and only StdLoom
    // is added. Windows is called for with mapping 2 and not with 0. The closing semicolon in each
    // expected text shows that nothing more was appended.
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
        // Relies on the exact wording of the generated uses clause. If that changes, replace()
        // finds nothing and the cases no longer test their own lists.
        unit.replace(QStringLiteral("ComObj, ActiveX, Server1_TLB"), QString::fromLatin1(c.uses));
        writeAll(path, unit);
        EXPECT_TRUE(update(path).contains(QString::fromLatin1(c.expected))) << c.uses << " " << c.mapping;
    }
}

TEST_F(CoClassUpdaterTest, DuplicateRuleSupersedesTheEarlierGroup)
{
    open(QStringLiteral("Robot"));
    TPascalClassManager manager(robotUnit());
    TCoClassUpdater u(&manager);
    // A reference to the updater's own queue, so entries pushed here are the ones the duplicate
    // rule and the retiring work on.
    auto& batch = u.GetUpdates();
    batch.push_back(
        TUpdateInfoClass::Insert(0, 10, QStringLiteral("a"), 2, QStringLiteral("first"), QStringLiteral("A")));
    batch.push_back(
        TUpdateInfoClass::Insert(0, 12, QStringLiteral("b"), 2, QStringLiteral("first"), QStringLiteral("B")));
    batch.push_back(
        TUpdateInfoClass::Insert(1, 14, QStringLiteral("c"), 2, QStringLiteral("second"), QStringLiteral("C")));
    // Has the position, text and action of the second entry but belongs to another run's group and
    // carries another heading.
    auto again = TUpdateInfoClass::Insert(2, 12, QStringLiteral("b"), 2, QStringLiteral("new"), QStringLiteral("B"));
    // The call does more than answer: the repeated change takes over the earlier heading, and the
    // whole group of the match is superseded. Entry A goes with B although only B was repeated,
    // while C, in group 1, stays.
    EXPECT_FALSE(u.IsNewUpdate(*again));
    EXPECT_EQ(again->Heading(), QStringLiteral("first"));
    EXPECT_TRUE(batch[0]->Superseded() && batch[1]->Superseded());
    EXPECT_FALSE(batch[0]->Accepted() || batch[0]->Displayable());
    EXPECT_FALSE(batch[2]->Superseded());
    batch.push_back(TUpdateInfoClass::Insert(3, 0, QString(), 2, QString(), Tlbconst::suAddComment));
    // Three entries go: the superseded A and B, and the comment entry pushed just above. C is the
    // only one left.
    EXPECT_EQ(u.RetireAgedUpdates(), 3);
    ASSERT_EQ(batch.size(), 1u);
    EXPECT_EQ(batch[0]->Action(), QStringLiteral("C"));
}

TEST_F(CoClassUpdaterTest, BadInputChangesNothing)
{
    open(QStringLiteral("Robot"));
    // Marked as modified, so the updater must rewrite an existing Walk, heading and body, instead
    // of adding a new one.
    addMember(library()->FindInterface(QStringLiteral("IRobot")), QStringLiteral("Walk"), TInvokeKind::Func,
              {param(QStringLiteral("N"), vtcInt)})
        .Modified = true;
    // A unit that does not parse.
    const QString broken = file(QStringLiteral("Broken.pas"));
    writeAll(broken, QStringLiteral("unit Broken;\ninterface\ntype\n  TRobot = class(TAutoObject, IRobot)\n"));
    EXPECT_THROW(update(broken), EParseError);
    EXPECT_EQ(readAll(broken),
              QStringLiteral("unit Broken;\ninterface\ntype\n  TRobot = class(TAutoObject, IRobot)\n"));
    // A changed method whose implementation is missing.
    const QString path = robotUnit();
    QString unit = readAll(path);
    // Only the declaration is added. The parameter N has to go into the implementation heading
    // too, and there is none to change.
    unit.replace(QStringLiteral("  protected\n"), QStringLiteral("  protected\n    procedure Walk; safecall;\n"));
    writeAll(path, unit);
    EXPECT_THROW(update(path), Exception);
    EXPECT_EQ(readAll(path), unit);
    // A plan that fails half-way leaves nothing queued: a stale clause of
    // IRobot is dropped at once, then IArm's changed Walk has no body.
    library()->FindInterface(QStringLiteral("IRobot"))->Members.clear();
    // The new interface brings the failing Walk. IRobot has no members left and has just its stale
    // clause to clean up, so the plan has made one change by the time it fails.
    TTypeLibInterface* arm = library()->AddInterface(QStringLiteral("IArm"));
    addMember(arm, QStringLiteral("Walk"), TInvokeKind::Func, {param(QStringLiteral("N"), vtcInt)}).Modified = true;
    library()->FindCoClassByOldLangName(QStringLiteral("Robot"))->AddImplemented(QStringLiteral("IArm"), 0);
    unit.replace(QStringLiteral("    procedure Walk; safecall;\n"),
                 QStringLiteral("    procedure IRobot.Gone = Walk;\n    procedure Walk; safecall;\n"));
    writeAll(path, unit);
    {
        TPascalClassManager manager(path);
        // One updater serves the failed run and the next, so a change left in the queue by the
        // first would turn up in the second.
        TCoClassUpdater u(&manager);
        EXPECT_THROW(u.Update(project_), Exception);
        EXPECT_EQ(readAll(path), unit);
        unit.replace(QStringLiteral("uses ComServ;\n"),
                     QStringLiteral("uses ComServ;\n\nprocedure TRobot.Walk;\nbegin\nend;\n"));
        writeAll(path, unit);
        // The file was rewritten on disk after the manager had read it, so the manager must be
        // told or it would plan against the old text.
        manager.Modified();
        u.Update(project_);
        const QString text = readAll(path);
        comtest::expectParses(text, QStringLiteral("Unit1"));
        // The stale clause has to go in the second run as well, which shows that its removal was
        // planned anew after the failure.
        EXPECT_FALSE(text.contains(QStringLiteral("Gone"))) << qPrintable(text);
        EXPECT_TRUE(text.contains(QStringLiteral("procedure Walk(N: Integer); safecall;"))) << qPrintable(text);
        EXPECT_TRUE(text.contains(QStringLiteral("procedure TRobot.Walk(N: Integer);")));
    }
    // A unit without the coclass's class: nothing to do.
    const QString other = file(QStringLiteral("Other.pas"));
    // The coclass is Robot and this unit declares only TGadget, so neither Robot nor TRobot is
    // found and the text must come back unchanged.
    writeAll(other, QString::fromUtf8(kHandUnit));
    EXPECT_EQ(update(other), QString::fromUtf8(kHandUnit));
}
