// Evaluation and inspectors of a live session, over gdb and our LLDB front
// end: evaluate, modify, evaluate again; awkward expressions; frames out of
// range; inspectors with children and their full expressions; the locals
// inspector of a frame and its refresh.
#include "EngineDebugSupport.h"

#include "GDBInspect.h"

#include <thread>

using namespace enginedebug;
using namespace tooltruths;

namespace {

class EngineEval : public DebugFixture {};

QStringList MemberNames(const IPtr<IGDBInspect>& I)
{
    QStringList names;
    for (std::int32_t i = 0; i < I->GetMemberCount(); ++i) {
        QString name, type, value;
        std::uint64_t address = 0;
        TInspectFlags flags;
        if (I->GetMember(i, name, type, value, address, flags)) names << name;
    }
    return names;
}

TEST_P(EngineEval, EvaluatesModifiesAndEvaluatesAgain)
{
    Create(Debuggee(QStringLiteral("inspect")), QString());
    ASSERT_TRUE(FSession);
    RunToMarker(QStringLiteral("inspect.c"), "EVAL_LINE");
    ASSERT_TRUE(WaitPaused(1)) << Calls().toStdString();
    IPtr<IGDBThread> t = Current();
    QString result, type;
    bool canModify = false;

    ASSERT_EQ(t->Evaluate(QStringLiteral("p->x * factor"), 1, result, canModify, type), ercOk) << result.toStdString();
    EXPECT_EQ(result, QStringLiteral("21"));
    EXPECT_EQ(t->Evaluate(QStringLiteral("counter"), 1, result, canModify, type), ercOk);
    EXPECT_EQ(result, QStringLiteral("5"));
    EXPECT_EQ(type, QStringLiteral("int"));
    EXPECT_TRUE(canModify);
    ASSERT_EQ(t->Modify(QStringLiteral("42"), result), ercOk) << result.toStdString();
    EXPECT_EQ(result, QStringLiteral("42"));
    EXPECT_EQ(t->Evaluate(QStringLiteral("counter + 0"), 1, result, canModify, type), ercOk);
    EXPECT_EQ(result, QStringLiteral("42"));
    EXPECT_EQ(t->Evaluate(QStringLiteral("counter"), 1, result, canModify, type), ercOk);
    EXPECT_EQ(result, QStringLiteral("42"));

    // Texts with quotes, line breaks and non-ASCII characters (our LLDB
    // front shows a pointer without its text: the character itself).
    if (!LLDB()) {
        EXPECT_EQ(t->Evaluate(QStringLiteral("text"), 1, result, canModify, type), ercOk);
        EXPECT_TRUE(result.contains(QLatin1String("quoted"))) << result.toStdString();
        EXPECT_EQ(t->Evaluate(QStringLiteral("accent"), 1, result, canModify, type), ercOk);
        EXPECT_TRUE(result.contains(QLatin1String("caf"))) << result.toStdString();
    }
    EXPECT_EQ(t->Evaluate(QStringLiteral("text[2]"), 1, result, canModify, type), ercOk);
    EXPECT_TRUE(result.contains(QLatin1Char('"'))) << result.toStdString();
    // Expressions with quotes, blanks, newlines and non-ASCII text answer a
    // result or an error, never a hang.
    for (const QString& e : {QStringLiteral("\"a \\\" b\""), QStringLiteral("counter\n+ 1"),
                             QStringLiteral("caf\u00e9 + 1"), QStringLiteral("no_such_name")}) {
        const TGDBRetCode rc = t->Evaluate(e, 1, result, canModify, type);
        EXPECT_TRUE(rc == ercOk || rc == ercError) << e.toStdString();
        if (e == QLatin1String("no_such_name")) {
            EXPECT_EQ(rc, ercError);
            EXPECT_FALSE(result.isEmpty());
        }
    }
    // The caller's frame: main's own local; a frame out of range is an error.
    EXPECT_EQ(t->Evaluate(QStringLiteral("argc"), 2, result, canModify, type), ercOk) << result.toStdString();
    EXPECT_EQ(result, QStringLiteral("1"));
    EXPECT_EQ(t->Evaluate(QStringLiteral("counter"), 999, result, canModify, type), ercError);
    EXPECT_FALSE(FSession->EvaluatorBusy());
    FSession->Terminate();
    ASSERT_TRUE(WaitExited());
}

// A member named like its base class: gdb names the two children apart
// (the base, and the member under "public"); our LLDB front names a child by
// its expression, so both come as "var1.Base", the second cannot be
// registered, and every slot becomes a placeholder.
TEST_P(EngineEval, ChildrenOfOneNameBecomeInvalidInspectorPlaceholders)
{
    Create(Debuggee(QStringLiteral("shadow")), QString(), glCPP);
    ASSERT_TRUE(FSession);
    RunToMarker(QStringLiteral("shadow.cpp"), "SHADOW_LINE");
    ASSERT_TRUE(WaitPaused(1)) << Calls().toStdString();
    IPtr<IGDBInspect> d = Current()->CreateInspector(QStringLiteral("d"), 1);
    ASSERT_TRUE(d);
    ASSERT_FALSE(d->HasError()) << d->GetLastError().toStdString();
    ASSERT_EQ(d->GetMemberCount(), 2);
    for (std::int32_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        IPtr<IGDBInspect> child = d->CreateSubInspector(iiVariable, i);
        ASSERT_TRUE(child);
        QString name, type, value;
        std::uint64_t address = 0;
        TInspectFlags flags;
        if (LLDB()) {
            EXPECT_TRUE(child->HasError());
            EXPECT_EQ(child->GetLastError(), QStringLiteral("Invalid inspector"));
            EXPECT_EQ(child->GetKind(), ikError);
            EXPECT_EQ(child->GetFullExpr(), QStringLiteral("?"));
            EXPECT_FALSE(d->GetMember(i, name, type, value, address, flags));
        } else {
            EXPECT_FALSE(child->HasError()) << child->GetLastError().toStdString();
            EXPECT_TRUE(d->GetMember(i, name, type, value, address, flags));
        }
    }
    if (!LLDB()) {
        EXPECT_EQ(MemberNames(d), (QStringList{QStringLiteral("Base"), QStringLiteral("public")}));
    }
    d = nullptr;
    FSession->Terminate();
    ASSERT_TRUE(WaitExited());
}

TEST_P(EngineEval, InspectorsShowChildrenAndLocalsOfTheirFrame)
{
    Create(Debuggee(QStringLiteral("inspect")), QString());
    ASSERT_TRUE(FSession);
    RunToMarker(QStringLiteral("inspect.c"), "EVAL_LINE");
    ASSERT_TRUE(WaitPaused(1)) << Calls().toStdString();
    IPtr<IGDBThread> t = Current();

    IPtr<IGDBInspect> point = t->CreateInspector(QStringLiteral("*p"), 1);
    ASSERT_TRUE(point);
    ASSERT_FALSE(point->HasError()) << point->GetLastError().toStdString();
    EXPECT_EQ(point->GetKind(), ikObject);
    EXPECT_TRUE(point->GetFlags().contains(ifCanInspect));
    EXPECT_EQ(point->GetMemberCount(), 4);
    EXPECT_EQ(MemberNames(point), (QStringList{QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("name"),
                                               QStringLiteral("weight")}));
    QString name, type, value;
    std::uint64_t address = 1;
    TInspectFlags flags;
    ASSERT_TRUE(point->GetMember(0, name, type, value, address, flags));
    EXPECT_EQ(value, QStringLiteral("7"));
    EXPECT_EQ(address, 0u);
    EXPECT_TRUE(flags.contains(ifCanModify));
    IPtr<IGDBInspect> x = point->CreateSubInspector(iiVariable, 0);
    ASSERT_TRUE(x);
    EXPECT_EQ(x->GetKind(), ikScalar);
    EXPECT_TRUE(x->GetFullExpr().contains(QLatin1String("x"))) << x->GetFullExpr().toStdString();
    EXPECT_FALSE(point->CreateSubInspector(iiVariable, 4));
    EXPECT_FALSE(point->CreateSubInspector(iiMethod, 0));
    EXPECT_FALSE(point->GetMember(-1, name, type, value, address, flags));
    EXPECT_EQ(point->Refresh(), ercOk);

    IPtr<IGDBInspect> bad = t->CreateInspector(QStringLiteral("no_such_name"), 1);
    EXPECT_TRUE(bad->HasError());
    EXPECT_EQ(bad->GetKind(), ikError);
    EXPECT_EQ(bad->ResultsAvailable(), ercError);

    // Locals of evaluate_here (arguments first) and of main (frame 2); the
    // refresh of main's inspector keeps main's names.
    IPtr<IGDBInspect> here = t->CreateLocalVarsInspector(1);
    ASSERT_TRUE(here);
    const QStringList hereNames = MemberNames(here);
    EXPECT_EQ(hereNames.mid(0, 2), (QStringList{QStringLiteral("p"), QStringLiteral("factor")}));
    for (const char* n : {"values", "text", "accent", "result"}) EXPECT_TRUE(hereNames.contains(QLatin1String(n))) << n;
    IPtr<IGDBInspect> main = t->CreateLocalVarsInspector(2);
    ASSERT_TRUE(main);
    const QStringList mainNames = MemberNames(main);
    EXPECT_EQ(mainNames.mid(0, 2), (QStringList{QStringLiteral("argc"), QStringLiteral("argv")}));
    EXPECT_TRUE(mainNames.contains(QLatin1String("s")));
    main->Refresh();
    EXPECT_EQ(MemberNames(main), mainNames);

    // A step: the locals inspector refreshes its values.
    t->StepOver();
    ASSERT_TRUE(WaitPaused(2)) << Calls().toStdString();
    EXPECT_EQ(here->Refresh(), ercOk);
    const qsizetype at = MemberNames(here).indexOf(QStringLiteral("result"));
    ASSERT_GE(at, 0);
    here->GetMember(std::int32_t(at), name, type, value, address, flags);
    EXPECT_EQ(value, QStringLiteral("24"));
    point = nullptr;
    x = nullptr;
    FSession->Terminate();
    ASSERT_TRUE(WaitExited());
}

TEST_P(EngineEval, ASecondEvaluationWhileOneRunsIsBusy)
{
    Create(Debuggee(QStringLiteral("inspect")), QString());
    ASSERT_TRUE(FSession);
    RunToMarker(QStringLiteral("inspect.c"), "EVAL_LINE");
    ASSERT_TRUE(WaitPaused(1)) << Calls().toStdString();
    IPtr<IGDBThread> t = Current();
    TGDBProcess* p = Impl();
    p->SetSyncRequestTimeout(3000);
    // The front end stands still: the first evaluation waits for its reply
    // on another thread until the time-out.
    const qint64 front = p->Kernel()->FrontEndPid();
    ASSERT_EQ(::kill(pid_t(front), SIGSTOP), 0);
    TGDBRetCode first = ercOk;
    QString firstResult;
    std::thread worker([&] {
        QString type;
        bool canModify = false;
        first = p->Evaluate(QStringLiteral("counter"), 0, firstResult, canModify, type);
    });
    ASSERT_TRUE(PumpUntil([&] { return FSession->EvaluatorBusy(); }));
    QString result, type;
    bool canModify = false;
    EXPECT_EQ(p->Evaluate(QStringLiteral("counter"), 0, result, canModify, type), ercBusy);
    worker.join();
    ::kill(pid_t(front), SIGCONT);
    EXPECT_EQ(first, ercError);
    EXPECT_FALSE(firstResult.isEmpty());
    EXPECT_FALSE(FSession->EvaluatorBusy());
    FSession = nullptr;
}

INSTANTIATE_TEST_SUITE_P(Fronts, EngineEval, ::testing::ValuesIn(kFronts), FrontName);

} // namespace
