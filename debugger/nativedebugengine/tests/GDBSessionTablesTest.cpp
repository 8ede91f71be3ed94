// The session's tables without a debugger: the file table (1-based, "\"
// separators, found by the file name part), the type and currency fix-ups
// per front end, thread state texts, and what a session that never started
// answers.
#include "GDBProcess.h"
#include "GDBThread.h"
#include "nativedebugengine/GDBKernel.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

namespace sessiontables {

// Hears nothing worth keeping: these sessions never start.
class TQuietListener : public TInterfacedObject, public IGDBProcessListener {
public:
    KX_INTERFACES(IGDBProcessListener)
    void ProcessPaused(std::int32_t) override {}
    void ProcessResumed(std::int32_t) override {}
    void ProcessExited(std::int32_t, const QString&) override {}
    void ThreadCreated(std::int32_t) override {}
    void ThreadExited(std::int32_t) override {}
    void ModuleLoaded(const TGDBModule&) override {}
    void ModuleUnLoaded(const TGDBModule&) override {}
    void SignalReceived(bool&, std::int32_t, const TGDBException&) override {}
    void ExceptionRaised(bool&, std::int32_t, const TGDBException&) override {}
    void LogEvent(const TGDBLogEvent&) override {}
    void InternalError(const QString&) override {}
    void FatalError() override {}
    void ProcessRestart() override {}
};

// A session that is never started: its kernel's capability word decides
// the front end.
IPtr<TGDBProcess> Unstarted(std::uint64_t Capabilities)
{
    IPtr<TGDBProcess> p(new TGDBProcess(IPtr<IGDBProcessListener>(new TQuietListener), QString(), QStringLiteral("gdb"),
                                        -1, QString(), glPascal, gcAMD64));
    p->SetKernelCapabilites(Capabilities);
    return p;
}

TEST(SessionTables, FileTableIsOneBasedWithBackslashesAndFoundByItsNamePart)
{
    IPtr<TGDBProcess> p = Unstarted(KernelCaps::Linux);
    EXPECT_EQ(p->AddFileName(QString()), 0);
    const std::int32_t a = p->AddFileName(QStringLiteral("/src/app/main.c"));
    const std::int32_t b = p->AddFileName(QStringLiteral("/src/app/dir with blanks/unit.pas"));
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);
    EXPECT_EQ(p->AddFileName(QStringLiteral("\\src\\app\\main.c")), a); // the same name in the other form
    EXPECT_EQ(p->GetFileName(a), QStringLiteral("/src/app/main.c"));
    EXPECT_EQ(p->GetFileIndex(QStringLiteral("/src/app/main.c")), a);
    EXPECT_EQ(p->GetFileIndex(QStringLiteral("main.c")), a);
    EXPECT_EQ(p->GetFileIndex(QStringLiteral("other/unit.pas")), b);
    EXPECT_EQ(p->GetFileIndex(QStringLiteral("nowhere.c")), 0);
    EXPECT_TRUE(p->GetFileName(0).isEmpty());
    EXPECT_TRUE(p->GetFileName(3).isEmpty());
    EXPECT_TRUE(p->SetFileName(b, QStringLiteral("/moved/unit.pas")));
    EXPECT_EQ(p->GetFileName(b), QStringLiteral("/moved/unit.pas"));
    EXPECT_FALSE(p->SetFileName(3, QStringLiteral("x.c")));
    EXPECT_FALSE(p->SetFileName(0, QStringLiteral("x.c")));
    // Growing past the first hundred slots keeps every index.
    for (int i = 0; i < 250; ++i) p->AddFileName(QStringLiteral("/f/%1.c").arg(i));
    EXPECT_EQ(p->GetFileIndex(QStringLiteral("/f/249.c")), 252);
    EXPECT_EQ(p->GetFileName(252), QStringLiteral("/f/249.c"));
}

TEST(SessionTables, TypeAndCurrencyFixupsFollowTheFrontEnd)
{
    const struct {
        std::uint64_t Caps;
        const char* Type;
        std::int32_t Children;
        const char* Want;
    } cases[] = {
        {KernelCaps::LLDB, "System::Classes::TStringList *", 3, "TStrings"},
        {KernelCaps::LLDB, "System::TDateTime", 0, "TDateTime"},
        {KernelCaps::LLDB, "System::TDate", 2, "System::TDate"},
        {KernelCaps::Linux, "^System.Classes.TStringList", 5, "TStrings"},
        {KernelCaps::Android, "System.TTime", 0, "TTime"},
        {KernelCaps::Linux, "System.TDateTime", 1, "System.TDateTime"},
        {KernelCaps::Linux, "System::TDateTime", 0, "System::TDateTime"},
        {0, "^TStringList = class ", 4, "TStrings"},
        {0, "System.TDateTime", 0, "System.TDateTime"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Type);
        IPtr<TGDBProcess> p = Unstarted(c.Caps);
        EXPECT_EQ(p->TypeFixup(QLatin1String(c.Type), c.Children), QLatin1String(c.Want));
    }
    const struct {
        std::uint64_t Caps;
        const char* Type;
        std::int32_t Children;
        const char* Value;
        const char* Want;
    } money[] = {
        {KernelCaps::LLDB, "System::Currency", 0, "123456", "12.3456"},
        {KernelCaps::LLDB, "System::Currency", 0, "-50000", "-5.0000"},
        {KernelCaps::LLDB, "System::Currency", 0, "123", "123"},
        {KernelCaps::LLDB, "System::Currency", 1, "123456", "123456"},
        {KernelCaps::LLDB, "int", 0, "123456", "123456"},
        {KernelCaps::Linux, "System::Currency", 0, "123456", "123456"},
    };
    for (const auto& c : money) {
        SCOPED_TRACE(c.Value);
        IPtr<TGDBProcess> p = Unstarted(c.Caps);
        QString v = QLatin1String(c.Value);
        p->CurrencyFixup(QLatin1String(c.Type), c.Children, v);
        EXPECT_EQ(v, QLatin1String(c.Want));
    }
}

TEST(SessionTables, ThreadStateTextsAndAnUnstartedSession)
{
    EXPECT_EQ(ThreadStateFromText(QStringLiteral("stopped")), tsStop);
    EXPECT_EQ(ThreadStateFromText(QStringLiteral("Running")), tsRunnable);
    EXPECT_EQ(ThreadStateFromText(QStringLiteral("WAITING")), tsBlocked);
    EXPECT_EQ(ThreadStateFromText(QStringLiteral("@@zombie")), tsZombie);
    EXPECT_EQ(ThreadStateFromText(QStringLiteral("exited")), tsNone);

    IPtr<TGDBProcess> p = Unstarted(KernelCaps::Linux);
    // Nothing is sent by a session that is not alive; every answer is
    // "nothing".
    EXPECT_EQ(p->ReadTargetString(0, false), QString());
    EXPECT_EQ(p->ReadTargetString(0x1000, true), QString());
    unsigned char b[4];
    EXPECT_EQ(p->GetMemory(0x1000, b, 4), -1);
    std::int32_t size = 0;
    QString text;
    p->DisassembleAt(0x1000, size, text);
    EXPECT_EQ(size, -1);
    QString result, type;
    bool canModify = true;
    EXPECT_EQ(p->Modify(QStringLiteral("1"), result), ercError);
    EXPECT_EQ(p->Evaluate(QStringLiteral("x"), 0, result, canModify, type), ercError);
    EXPECT_FALSE(p->EvaluatorBusy());
    EXPECT_FALSE(p->SetRunToMainBreakpoint());
    IPtr<IGDBThread> zombie = p->GetThread(5);
    EXPECT_EQ(zombie->GetState(), tsZombie);
    EXPECT_EQ(zombie->GetCallCount(), 0);
    EXPECT_TRUE(zombie->GetCallHeader(1).isEmpty());
    TUInt64Array regs;
    std::uint64_t at = 0;
    EXPECT_FALSE(zombie->GetRegisters(regs, at));
    IPtr<IGDBInspect> inspector = zombie->CreateInspector(QStringLiteral("x"), 1);
    ASSERT_TRUE(inspector);
    EXPECT_TRUE(inspector->HasError());
    EXPECT_EQ(inspector->GetLastError(), QStringLiteral("process not suspended"));
    // Deleting -1 and changing breakpoints of a dead session send nothing.
    p->DeleteBreakpoint(-1);
    p->EnableBreakpoint(3);
}

// What a thread object and the disassembly cursor hold is the session's
// state: worked on through the session's strand (a change whose turn does
// not come in time is dropped), and still answered once the session has
// gone.
TEST(SessionTables, ThreadObjectsAndTheCursorAreWorkedOnThroughTheSessionsStrand)
{
    IPtr<TGDBProcess> p = Unstarted(KernelCaps::Linux);
    auto* thread = new TGDBThread(p.get(), 7, QStringLiteral("stopped"), QStringLiteral("worker"));
    IPtr<IGDBThread> t(thread);
    IPtr<IGDBDisassemble> cursor = p->GetDisassembler();
    ASSERT_TRUE(cursor);
    const TGDBLocation at{12, QStringLiteral("/src/app/main.c"), 0x401000};
    thread->SetLocation(at);
    thread->SetFrameIndex(2);
    EXPECT_EQ(t->GetCurrentLocation(), at);
    EXPECT_EQ(thread->FrameIndex(), 2);

    // Held by another thread past the deadline: the change never lands.
    p->SetSyncRequestTimeout(50);
    std::promise<void> held, release;
    std::thread holder([&] {
        p->Strand()->Call(
            [&] {
                held.set_value();
                release.get_future().wait();
            },
            std::chrono::seconds(60));
    });
    held.get_future().wait();
    thread->SetFrameIndex(5);
    thread->SetNameText(QStringLiteral("renamed"));
    release.set_value();
    holder.join();
    EXPECT_EQ(thread->FrameIndex(), 2);
    p->SetSyncRequestTimeout(60000);

    thread->ResetCallStack();
    EXPECT_EQ(thread->FrameIndex(), 0);
    EXPECT_EQ(t->GetCurrentLocation(), DummyLocation);
    thread->SetLocation(at);

    // The session goes; what the thread and the cursor hold stays readable.
    p = nullptr;
    EXPECT_EQ(t->GetId(), 7);
    EXPECT_EQ(t->GetCurrentLocation(), at);
    EXPECT_EQ(t->GetName(), QStringLiteral("worker"));
    EXPECT_EQ(t->GetState(), tsStop);
    EXPECT_EQ(t->GetStopReason(), tsrNotStopped);
    EXPECT_EQ(t->GetCallCount(), 0);
    EXPECT_EQ(t->GetCallLocation(1), DummyLocation);
    EXPECT_FALSE(cursor->IsValid());
    std::uint64_t address = 0;
    cursor->ToAddress(0x401000, address);
    EXPECT_EQ(address, 0x401000u);
    EXPECT_FALSE(cursor->IsValid());
    cursor->ToNext(address);
    EXPECT_EQ(address, 0x401002u); // an instruction of two bytes where none could be read
}

} // namespace sessiontables
