// The reply parser: record kinds, stop reasons, request completion, the
// dialect rules, and malformed input.
#include "RecordingProcess.h"

#include <gtest/gtest.h>

namespace {

using D = TRecordingProcess::Dialect;

// One reply text with the complete list of callbacks it must produce, under one dialect. The
// tables below are built from these, so a new rule of the parser is normally covered by adding a
// row.
struct Case {
    D dialect;
    // Not owned: the text has to outlive the RunCases call. String literals do, and the built
    // texts in StopReasons are kept alive by a static list. It is read up to its first NUL.
    const char* reply;
    // Callbacks in the order they must arrive, in the recorder's text form. An empty list is a
    // claim too: the reply must cause no callback.
    QStringList calls;
};

// Feeds each case to a recorder of its own, so nothing one reply leaves behind, such as a pending
// request or a breakpoint owner, can change the result of the next.
void RunCases(const std::vector<Case>& cases)
{
    for (const auto& c : cases) {
        auto p = MakeRecorder(c.dialect);
        // The whole text goes in as one read. Rows with several lines therefore also check that
        // the parser goes on to the next record after finishing one.
        p->Feed(QString::fromUtf8(c.reply));
        // Compares the full list, so a missing, surplus or reordered callback fails the row. The
        // reply is printed because the rows have no names.
        EXPECT_EQ(p->Calls, c.calls) << c.reply;
    }
}

// Reason 2 stands for breakpoint and watchpoint stops, 3 for finished steps and function returns,
// 1 for a stop whose reason is unknown or absent. Exit codes are octal: "012" is 1*8+2, so 10 is
// expected, and a missing code gives -1. A death by signal reports code 0 with the signal's name.
// For an exception the address comes from "handler" (0x40), not from "addr" (0). A bare "*stopped"
// still suspends, with thread -1 and address 0.
TEST(GDBOutput, StopReasons)
{
    // Carries both "file" and "fullname", with different values, so the expected "/s/t.c" shows
    // which one was taken. The address has leading zeros that the recorded form 0x555555555151
    // lacks.
    const char* frame =
        R"(frame={addr="0x0000555555555151",func="main",args=[],file="t.c",fullname="/s/t.c",line="6",arch="i386:x86-64"})";
    // Puts the shared frame between a head and a tail and ends the record with a line feed. The
    // commas belong to the callers: the head ends with one and a non-empty tail begins with one.
    auto rec = [&](const char* head, const char* tail = "") {
        // Keeps the built texts alive, since the cases hold bare pointers into them. Growth of the
        // vector moves the QByteArray objects but not their heap buffers, so pointers returned
        // earlier stay valid.
        static std::vector<QByteArray> keep;
        keep.push_back(QByteArray(head) + frame + tail + "\n");
        return keep.back().constData();
    };
    // A stop names its source by its full name where gdb gives one.
    RunCases({
        {D::Linux,
         rec(R"(*stopped,reason="breakpoint-hit",disp="keep",bkptno="1",)",
             R"(,thread-id="1",stopped-threads="all",core="2")"),
         {"breakpoint 1 /s/t.c:6@0x555555555151 thread=1", "suspended /s/t.c:6@0x555555555151 thread=1 reason=2"}},
        {D::Linux,
         rec(R"(*stopped,reason="end-stepping-range",)", R"(,thread-id="3")"),
         {"suspended /s/t.c:6@0x555555555151 thread=3 reason=3"}},
        {D::Linux,
         rec(R"(*stopped,reason="function-finished",)", R"(,thread-id="1",gdb-result-var="$1")"),
         {"suspended /s/t.c:6@0x555555555151 thread=1 reason=3"}},
        {D::Linux,
         rec(R"(*stopped,reason="access-watchpoint-trigger",value={old="1"},)", R"(,thread-id="1")"),
         {"suspended /s/t.c:6@0x555555555151 thread=1 reason=2"}},
        {D::Linux,
         R"(*stopped,reason="watchpoint-scope",wpnum="2")"
         "\n",
         {"watchpoint-scope"}},
        {D::Linux,
         R"(*stopped,reason="exited-normally")"
         "\n",
         {"exited 0 "}},
        {D::Linux,
         R"(*stopped,reason="exited",exit-code="03")"
         "\n",
         {"exited 3 "}},
        {D::Linux,
         R"(*stopped,reason="exited",exit-code="012")"
         "\n",
         {"exited 10 "}},
        {D::Linux,
         R"(*stopped,reason="exited")"
         "\n",
         {"exited -1 "}},
        {D::Linux,
         R"(*stopped,reason="exited-signalled",signal-name="SIGKILL",signal-meaning="Killed")"
         "\n",
         {"exited 0 SIGKILL"}},
        {D::Linux,
         rec(R"(*stopped,reason="signal-received",signal-name="SIGSEGV",signal-meaning="Segmentation fault",)",
             R"(,thread-id="1")"),
         {"signal SIGSEGV [Segmentation fault] /s/t.c:6@0x555555555151 thread=1"}},
        {D::Linux,
         R"(*stopped,reason="exception-raised",kind="2",object="0x10",name="EFoo",addr="0",handler="0x40",thread-id="4")"
         "\n",
         {"exception EFoo kind=2 object=0x10 addr=0x40 thread=4"}},
        {D::Linux,
         R"(*stopped,reason="something-new",addr="0x10",file="a.c",line="3",thread-id="2")"
         "\n",
         {"suspended a.c:3@0x10 thread=2 reason=1"}},
        {D::Linux, "*stopped\n", {"suspended :0@0x0 thread=-1 reason=1"}},
        // Fields in an unexpected order are still found.
        {D::Linux,
         R"(*stopped,thread-id="7",frame={line="9",file="b.c",addr="0x20"},reason="end-stepping-range")"
         "\n",
         {"suspended b.c:9@0x20 thread=7 reason=3"}},
        // A frame without a file takes "from"; "??" is no source.
        {D::Linux,
         R"(*stopped,reason="end-stepping-range",frame={addr="0x30",func="??",from="/lib/libc.so.6"},thread-id="1")"
         "\n",
         {"suspended /lib/libc.so.6:0@0x30 thread=1 reason=3"}},
        {D::Linux,
         R"(*stopped,reason="end-stepping-range",frame={addr="0x30",file="??",line="-1"},thread-id="1")"
         "\n",
         {"suspended :0@0x30 thread=1 reason=3"}},
    });
}

// The other half of the first StopReasons row: there nobody owns breakpoint 1, and "suspended"
// follows the offer. Here the owner takes the stop and the session sees no suspension.
TEST(GDBOutput, BreakpointWithOwnerIsOfferedOnly)
{
    auto p = MakeRecorder();
    // The owner must be registered before the stop is fed, because the parser asks for it while it
    // handles the record.
    p->BreakpointOwners.insert(2, true);
    p->Feed(QStringLiteral(R"(*stopped,reason="breakpoint-hit",bkptno="2",frame={addr="0x10"},thread-id="1")"
                           "\n"));
    EXPECT_EQ(p->Calls, QStringList{"breakpoint 2 :0@0x10 thread=1"});
}

// A load catchpoint stops with "solib-event" and its number before the
// reason; its owner is offered the stop like a breakpoint's.
TEST(GDBOutput, ALoadCatchpointsStopGoesToItsOwner)
{
    // The number stands before the reason, and between them and the frame lies a list whose
    // library path contains a space. Fields have to be found by name, whatever precedes them.
    const char* stop = R"(*stopped,bkptno="3",disp="keep",reason="solib-event",added=[library="/p/lib a.so"],)"
                       R"(frame={addr="0x7ff0",func="_dl_debug_state",args=[]},thread-id="1",stopped-threads="all")"
                       "\n";
    auto owned = MakeRecorder();
    owned->BreakpointOwners.insert(3, true);
    owned->Feed(QString::fromUtf8(stop));
    EXPECT_EQ(owned->Calls, QStringList{"breakpoint 3 :0@0x7ff0 thread=1"});
    // Same stop without an owner: it is still offered first, then reported as a suspension with
    // reason 2, the value an ordinary breakpoint hit has.
    auto stray = MakeRecorder();
    stray->Feed(QString::fromUtf8(stop));
    EXPECT_EQ(stray->Calls, (QStringList{"breakpoint 3 :0@0x7ff0 thread=1", "suspended :0@0x7ff0 thread=1 reason=2"}));
}

// The insert's reply and the first hit in one read: the reply's hook runs
// before the requester wakes and before the hit is parsed, so the owner it
// registers is asked about that hit.
TEST(GDBOutput, AnInsertsReplyHookRunsBeforeTheNextRecord)
{
    auto p = MakeRecorder(D::LLDBLinux);
    TBreakInsertResult r;
    // Starts as true, the value the test does not want, so that a hook that is never called fails
    // the check below instead of passing unnoticed.
    bool availableInHook = true;
    // Runs inside Feed, on the result being completed. It captures locals by reference, so the
    // recorder and the flag must live until Feed has returned.
    r.OnReply = [&](TGDBResult& R) {
        availableInHook = R.IsAvailable();
        auto& b = static_cast<TBreakInsertResult&>(R);
        // A failed insert has no breakpoint number to register, hence the check of Error first.
        if (!b.Error) p->BreakpointOwners.insert(b.Breakpoint, true);
    };
    // The key is the digits in front of "^done" in the reply; it has to be waiting before the
    // reply is fed.
    p->Wait(QStringLiteral("0070000000012"), &r);
    const char* replies = "0070000000012^done,bkpt={number=\"4\",type=\"breakpoint\",addr=\"0x10\",times=\"1\"}\r\n"
                          "*stopped,reason=\"breakpoint-hit\",bkptno=\"4\",frame={addr=\"0x10\"},thread-id=\"1\"\r\n";
    p->Feed(QString::fromUtf8(replies));
    // A requester waiting for IsAvailable could otherwise go on before the owner is registered.
    // After Feed the same flag must be true.
    EXPECT_FALSE(availableInHook);
    EXPECT_TRUE(r.IsAvailable());
    EXPECT_EQ(r.Breakpoint, 4);
    // The missing "suspended" call is the proof of the order: had breakpoint 4 been registered
    // after the second record, the stop would have been reported as in the stray case above.
    EXPECT_EQ(p->Calls, QStringList{"breakpoint 4 :0@0x10 thread=1"});
}

// Without the Dying flag the same record gives "exited 0 ", as in StopReasons. With it set, the
// end of the program is expected and must not be announced.
TEST(GDBOutput, ExitedNormallyWhileDyingIsNotReported)
{
    auto p = MakeRecorder();
    p->Dying = true;
    p->Feed(QStringLiteral("*stopped,reason=\"exited-normally\"\n"));
    EXPECT_TRUE(p->Calls.isEmpty());
}

// LLDB may send a bare signal number, whose meaning depends on the target: 10 is SIGBUS in the
// Apple numbering but SIGUSR1 on Linux, so the dialect must choose the table. A number without a
// name, such as 40, is passed on as text. Number 9 is turned into an exit by SIGKILL, not a signal
// stop. The brackets are empty because no signal meaning is sent.
TEST(GDBOutput, LLDBSignalNumbersPerTarget)
{
    RunCases({
        // Apple targets: the front end's own numbering.
        {D::LLDBApple,
         "*stopped,reason=\"signal-received\",signal=\"10\",thread-id=\"1\"\r\n",
         {"signal SIGBUS [] :0@0x0 thread=1"}},
        {D::LLDBApple,
         "*stopped,reason=\"signal-received\",signal=\"20\",thread-id=\"1\"\r\n",
         {"signal SIGCHLD [] :0@0x0 thread=1"}},
        // Linux targets: Linux numbering (10 is SIGUSR1, 17 SIGCHLD).
        {D::LLDBLinux,
         "*stopped,reason=\"signal-received\",signal=\"10\",thread-id=\"1\"\r\n",
         {"signal SIGUSR1 [] :0@0x0 thread=1"}},
        {D::LLDBLinux,
         "*stopped,reason=\"signal-received\",signal=\"17\",thread-id=\"1\"\r\n",
         {"signal SIGCHLD [] :0@0x0 thread=1"}},
        {D::LLDBLinux, "*stopped,reason=\"signal-received\",signal=\"9\",thread-id=\"1\"\r\n", {"exited 0 SIGKILL"}},
        {D::LLDBLinux,
         "*stopped,reason=\"signal-received\",signal=\"40\",thread-id=\"1\"\r\n",
         {"signal 40 [] :0@0x0 thread=1"}},
        // A name, when sent, wins.
        {D::LLDBLinux,
         "*stopped,reason=\"signal-received\",signal-name=\"SIGINT\",signal=\"10\",thread-id=\"1\"\r\n",
         {"signal SIGINT [] :0@0x0 thread=1"}},
        // Other front ends: the number is not looked at.
        {D::Linux,
         "*stopped,reason=\"signal-received\",signal=\"9\",thread-id=\"1\"\n",
         {"signal  [] :0@0x0 thread=1"}},
    });
}

// Most records turn into one callback; a few are dropped on purpose. A thread group with the id
// "i1" carries no process id, so adding it says nothing, while its start names pid 4242. Modified
// breakpoints are reported for LLDB but not for the Linux gdb dialect, and only when the record
// has a number. An unknown notification goes to the log whole, line end included.
TEST(GDBOutput, Notifications)
{
    // In the library rows the base is the lowest "from" of the ranges: 0x7ffff7c00000 is taken
    // though it is listed second. An "addr-low" wins over the ranges, even over a lower one:
    // 0x1000, not 0x500. LLDB's "loaded_addr" of 0 means no module is reported. Loaded symbols
    // name the module file itself unless "symbols-path" gives another. The module path gets
    // backslashes, the symbols path from LLDB keeps its slashes.
    RunCases({
        {D::Linux,
         R"(=thread-group-started,id="i1",pid="4242")"
         "\n",
         {"pid 4242"}},
        {D::Linux,
         R"(=thread-group-created,id="77")"
         "\n",
         {"pid 77"}},
        {D::Linux,
         R"(=thread-group-added,id="i1")"
         "\n",
         {}},
        {D::Linux,
         R"(=thread-created,id="2",group-id="i1")"
         "\n"
         R"(=thread-exited,id="2",group-id="i1")"
         "\n"
         R"(=thread-selected,id="1")"
         "\n",
         {"thread-created 2", "thread-exited 2", "thread-selected 1"}},
        {D::Linux,
         R"(=debughook-added,addr="0x4000")"
         "\n",
         {"debughook 0x4000"}},
        {D::Linux, "=dyld-load-address-was-not-resolved\n", {"restart"}},
        {D::Linux,
         R"(=cmd-param-changed,param="confirm",value="off")"
         "\n",
         {"log unknown [=cmd-param-changed,param=\"confirm\",value=\"off\"\n]"}},
        {D::Linux,
         R"(=breakpoint-modified,bkpt={number="1",addr="0x10",file="t.c",line="3"})"
         "\n",
         {}},
        {D::LLDBLinux,
         "=breakpoint-modified,bkpt={number=\"1\",addr=\"0x10\",file=\"t.c\",line=\"3\"}\r\n",
         {"breakpoint-modified 1 t.c:3@0x10"}},
        {D::LLDBLinux, "=breakpoint-modified,bkpt={addr=\"0x10\"}\r\n", {}},
        // Debian's gdb: "ranges" without "addr-low".
        {D::Linux,
         R"(=library-loaded,id="/lib/x86_64-linux-gnu/libc.so.6",target-name="/lib/x86_64-linux-gnu/libc.so.6",host-name="/lib/x86_64-linux-gnu/libc.so.6",symbols-loaded="0",thread-group="i1",ranges=[{from="0x00007ffff7dc9700",to="0x00007ffff7f1e93d"},{from="0x00007ffff7c00000",to="0x00007ffff7c10000"}])"
         "\n",
         {"module-loaded 1 libc.so.6 base=0x7ffff7c00000 entry=0x7ffff7c00000 kind= "
          "path=\\lib\\x86_64-linux-gnu\\libc.so.6 sym="}},
        {D::Linux,
         R"(=library-loaded,id="a",target-name="/x/a.so",host-name="/x/a.so",symbols-loaded="1",addr-low="0x1000",ranges=[{from="0x0500",to="0x0600"}])"
         "\n",
         {"module-loaded 1 a.so base=0x1000 entry=0x1000 kind= path=\\x\\a.so sym=\\x\\a.so"}},
        // gdb quotes non-ASCII bytes of a file name as octal escapes.
        {D::Linux,
         R"(=library-loaded,id="/p/lib pl\303\274g.so",target-name="/p/lib pl\303\274g.so",host-name="/p/lib pl\303\274g.so",symbols-loaded="0",ranges=[{from="0x2000",to="0x3000"}])"
         "\n",
         {QStringLiteral(
             "module-loaded 1 lib pl\u00fcg.so base=0x2000 entry=0x2000 kind= path=\\p\\lib pl\u00fcg.so sym=")}},
        {D::LLDBLinux,
         "=library-loaded,id=\"a\",target-name=\"/x/a.so\",host-name=\"/x/a.so\",symbols-loaded=\"1\",symbols-path=\"/"
         "x/a.so.debug\",loaded_addr=\"0x2000\"\r\n"
         "=library-loaded,id=\"b\",target-name=\"/x/b.so\",host-name=\"/x/"
         "b.so\",symbols-loaded=\"0\",loaded_addr=\"0x0\"\r\n",
         {"module-loaded 1 a.so base=0x2000 entry=0x2000 kind= path=\\x\\a.so sym=/x/a.so.debug"}},
        {D::Linux,
         R"(=library-unloaded,id="/x/a.so",target-name="/x/a.so",host-name="/x/a.so",thread-group="i1")"
         "\n",
         {"module-unloaded 1 a.so base=0x0 entry=0x0 kind= path= sym="}},
        {D::Apple,
         "=shlibs-added,shlib-info={num=\"3\",name=\"libz\",dyld-addr=\"0x100\",reason=\"dyld\",path=\"/usr/lib/"
         "libz.dylib\",dsym-objpath=\"/s\"}\r\n",
         {"module-loaded 3 libz base=0x100 entry=0x100 kind=dyld path=/usr/lib/libz.dylib sym=/s"}},
    });
}

// Console text is logged with its escapes resolved: in the first row the tab becomes three spaces
// and the line feed one. Some texts also trigger a second callback after the log entry: the word
// after "currently" gives the language, and LLDB's max-children-count setting gives 256. The same
// setting line from a Linux gdb is just text.
TEST(GDBOutput, Streams)
{
    // In these plain literals a doubled backslash makes an escape inside the record, and a single
    // "\n" is the real end of the line. Mixing them up turns one record into two.
    RunCases({
        {D::Linux, "~\"a\\tb\\n\"\n", {"log console [a   b ]"}},
        {D::Linux,
         "~\"Current language:  auto; currently c++\\n\"\n",
         {"log console [Current language:  auto; currently c++ ]", "language c++"}},
        {D::LLDBLinux,
         "~\"target.max-children-count (int) = 256\\n\"\r\n",
         {"log console [target.max-children-count (int) = 256 ]", "max-children 256"}},
        {D::Linux,
         "~\"target.max-children-count (int) = 256\\n\"\n",
         {"log console [target.max-children-count (int) = 256 ]"}},
        {D::Linux, "@\"hello\\r\\n\"\n", {"log console [hello]"}},
        {D::Linux, "@\"\"\n", {}},
        {D::Linux, "+download,{section=\".text\"}\n", {"log unknown [+download,{section=\".text\"}\n]"}},
        {D::Linux, "*running,thread-id=\"all\"\n", {"log unknown [*running,thread-id=\"all\"\n]"}},
        // Stream escapes other than backslash-quote stay two characters.
        {D::Linux, "~\"say \\\"hi\\\" c:\\\\x\"\n", {"log console [say \"hi\" c:\\\\x]"}},
        // Log records complete nothing when nobody waits.
        {D::Linux, "&\"warning: x\\n\"\n", {}},
        // Raw lines: logged with their token; the prompt is skipped.
        {D::Linux, "12hello world\n(gdb) \n", {"log unknown [12hello world\n]"}},
        // Linux raw output stops at notifications on the same line.
        {D::Linux, "out*stopped,reason=\"exited-normally\"\n", {"log unknown [out]", "exited 0 "}},
        {D::Linux, "out=thread-created,id=\"4\"\n", {"log unknown [out]", "thread-created 4"}},
        {D::MinGW, "out=thread-created,id=\"4\"\r\n", {"log unknown [out=thread-created,id=\"4\"\r\n]"}},
        // LLDB: the ready line starts the process; other raw lines are dropped.
        {D::LLDBLinux, "Process ready to launch\r\nsome chatter\r\n(gdb)\r\n", {"started"}},
        // Android console rules.
        {D::Android,
         "~\"Signal        Stop\\tPrint\\tPass to program\\tDescription\\n\"\n~\"SIGINT  Yes\\n\"\n~\"after\\n\"\n",
         {"log console [after ]"}},
        {D::Android, "~\"[New Thread 123]\\n\"\n", {}},
        {D::Android, "&\"Remote communication error.  Target disconnected.\\n\"\n", {"exited -1 "}},
        {D::Linux, "&\"Remote communication error.  Target disconnected.\\n\"\n", {}},
    });
}

// Nobody waits for these errors, so the parser itself decides what they mean. Each is logged;
// whether "faulted" follows depends on dialect and text. A missing symbol table is harmless on
// Linux but a fault on Apple, LLDB's unknown command is logged only, and on Android "The program
// is not being run." ends the session with code -1.
TEST(GDBOutput, UnmatchedErrors)
{
    RunCases({
        {D::Linux,
         "^error,msg=\"No symbol table is loaded.  Use the \\\"file\\\" command.\"\n",
         {"log error [No symbol table is loaded.  Use the \"file\" command.]"}},
        {D::Linux, "^error,msg=\"Boom\"\n", {"log error [Boom]", "faulted [Boom]"}},
        {D::Apple,
         "^error,msg=\"No symbol table is loaded.\"\r\n",
         {"log error [No symbol table is loaded.]", "faulted [No symbol table is loaded.]"}},
        {D::LLDBLinux,
         "^error,msg=\"Command 'x' not in Command Factory\"\r\n",
         {"log error [Command 'x' not in Command Factory]"}},
        {D::Android,
         "^error,msg=\"The program is not being run.\"\n",
         {"log error [The program is not being run.]", "exited -1 "}},
        {D::Android, "^error,msg=\"other\"\n", {"log error [other]", "faulted [other]"}},
        // A token nobody waits for changes nothing but the side effects.
        {D::Linux, "0250000000009^running\n", {"resumed"}},
        {D::Linux, "0070000000009^done,bkpt={number=\"1\"}\n", {}},
        {D::Linux, "^weird,stuff\n", {"log unknown [^weird,stuff\n]"}},
    });
}

// Five replies in one read, each for a different waiting request. Every one must complete its
// request, whatever its result class, because a requester left waiting would not be woken by a
// later record.
TEST(GDBOutput, ResultRecordsCompleteTheirRequests)
{
    auto p = MakeRecorder();
    TBreakInsertResult ok, failed, bare;
    TGDBResult run(ctExecRun), other(ctDataEvaluateExpression);
    p->Wait("0070000000001", &ok);
    p->Wait("0070000000002", &failed);
    p->Wait("0070000000003", &bare);
    p->Wait("0250000000004", &run);
    p->Wait("0450000000005", &other);
    p->Feed(QStringLiteral("0070000000001^done,bkpt={number=\"4\",type=\"breakpoint\",addr=\"0x0000000000001139\",func="
                           "\"main\",file=\"t.c\",fullname=\"/s/t.c\",line=\"5\"}\n"
                           "0070000000002^error,msg=\"No symbol \\\"nope\\\" in current context.\"\n"
                           "0070000000003^done\n"
                           "0250000000004^running\n"
                           "0450000000005^strange\n"
                           "(gdb) \n"));
    EXPECT_TRUE(ok.IsAvailable());
    EXPECT_FALSE(ok.Error);
    EXPECT_EQ(ok.Breakpoint, 4);
    // Line, source and address of the new breakpoint. As with stops, "fullname" is preferred to
    // "file", and the zero-padded address is read as 0x1139.
    EXPECT_EQ(ok.Location, (TGDBLocation{5, "/s/t.c", 0x1139}));
    EXPECT_TRUE(failed.IsAvailable());
    EXPECT_TRUE(failed.Error);
    // The message arrives as a quoted string, so its escaped quotes must come out as plain ones.
    EXPECT_EQ(failed.ErrorMessage, QStringLiteral("No symbol \"nope\" in current context."));
    EXPECT_TRUE(bare.IsAvailable());
    EXPECT_TRUE(bare.Error); // created failed, nothing read
    EXPECT_TRUE(run.IsAvailable());
    EXPECT_FALSE(run.Error);
    EXPECT_TRUE(other.IsAvailable()); // an unknown result class still completes
    EXPECT_TRUE(other.Error);
    // Completed requests are taken off the waiting list, the failed ones too, so a token cannot
    // match a second time.
    EXPECT_TRUE(p->Waiting.isEmpty());
    // The error of the second reply is absent here: a waiting request receives it in its result,
    // and it is neither logged nor raised as a fault. The unknown class is logged without its
    // token.
    EXPECT_EQ(p->Calls, (QStringList{"resumed", "log unknown [^strange\n]"}));
}

// The plain result type expects no fields, so a bare "^done" is a success. TBreakInsertResult, in
// the test above, treats the same reply as a failure because it needs a breakpoint.
TEST(GDBOutput, DoneWithoutFieldsCompletesWithoutError)
{
    auto p = MakeRecorder();
    TGDBResult r(ctGdbSet);
    p->Wait("0940000000001", &r);
    p->Feed(QStringLiteral("0940000000001^done\n"));
    EXPECT_TRUE(r.IsAvailable());
    EXPECT_FALSE(r.Error);
}

// An error record may still carry the frames read before memory became unreadable. Those count as
// a usable answer, so Error is false and the single frame is kept.
TEST(GDBOutput, PartialStacksOnError)
{
    auto p = MakeRecorder();
    TStackListFramesResult frames;
    p->Wait("0320000000001", &frames);
    p->Feed(QStringLiteral(
        "0320000000001^error,msg=\"Cannot access memory\",stack=[frame={level=\"0\",addr=\"0x10\",func=\"f\"}]\n"));
    EXPECT_FALSE(frames.Error);
    ASSERT_EQ(frames.Frames.size(), 1);
    EXPECT_EQ(frames.Frames[0].Header, QStringLiteral("f"));
}

// Console commands go without a token, so their "^done" names no request. The parser takes the
// echo of the command on the log stream as the start of its reply, and the next result record then
// completes that request.
TEST(GDBOutput, ConsoleRequestsMatchTheirEcho)
{
    auto p = MakeRecorder();
    TGDBCommand g(gcAMD64);
    QString infoKey, killKey, missKey;
    // Each of these calls fills in the key under which its request has to wait. The first file is
    // written "T.c" while the reply says "t.c", so a difference in case must not spoil the match.
    g.CreateCLInfoLineAddressCommand(infoKey, QStringLiteral("T.c"), 5);
    g.CreateCLKillCommand(killKey);
    g.CreateCLInfoLineAddressCommand(missKey, QStringLiteral("t.c"), 99);
    TCLInfoLineAddressResult info(QStringLiteral("T.c"), 5), miss(QStringLiteral("t.c"), 99);
    TCLKillResult kill;
    p->Wait(infoKey, &info);
    p->Wait(killKey, &kill);
    p->Wait(missKey, &miss);
    // Three exchanges in a row without any token between them: a wrong pairing would give one
    // request the outcome of another. The last has two log lines, its echo and the complaint,
    // before the error record.
    p->Feed(
        QStringLiteral("&\"info line T.c:5\\n\"\n"
                       "~\"Line 5 of \\\"t.c\\\" starts at address 0x1139 <main+4> and ends at 0x1141 <main+12>.\\n\"\n"
                       "^done\n"
                       "&\"kill\\n\"\n"
                       "~\"[Inferior 1 (process 1) killed]\\n\"\n"
                       "^done\n"
                       "&\"info line t.c:99\\n\"\n"
                       "&\"Line number 99 is out of range for \\\"t.c\\\".\\n\"\n"
                       "^error,msg=\"Line number 99 is out of range for \\\"t.c\\\".\"\n"));
    EXPECT_TRUE(info.IsAvailable());
    EXPECT_FALSE(info.Error);
    // The start of the line's range is taken, not its end at 0x1141.
    EXPECT_EQ(info.Address, 0x1139u);
    EXPECT_TRUE(kill.IsAvailable());
    EXPECT_FALSE(kill.Error);
    EXPECT_TRUE(miss.IsAvailable());
    EXPECT_TRUE(miss.Error);
    // The console text answering the info line request is not logged.
    EXPECT_FALSE(p->Calls.join('|').contains(QStringLiteral("starts at address")));
    // Only the answer to "info line" is kept from the log. The text printed by "kill" must still
    // reach it, which rules out dropping all console text while a request waits.
    EXPECT_TRUE(p->Calls.join('|').contains(QStringLiteral("killed")));
}

// No time limit is set here: a parser that loops shows itself by a test that does not end. Every
// fragment is tried in four dialects, as they take different paths through the parser.
TEST(GDBOutput, MalformedInputNeverHangsAndCompletesWithError)
{
    // Records cut inside a tuple, a string, a list or right after their first character, then
    // unbalanced nesting and bytes that are no text. The last two are well formed but carry absurd
    // frame levels: one exceeds 32 bits, the other fits an int yet would ask for two billion
    // entries if used as a list size.
    const char* broken[] = {
        "^done,bkpt={number=\"1\"",
        "^done,bkpt={number=\"1",
        "^done,stack=[frame={level=\"0\"",
        "~\"unterminated",
        "0070000000001",
        "0070000000001^",
        "*stopped,reason=",
        "=library-loaded,id=\"",
        "^done,{{{{{{{{{{",
        "^done,a=[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[",
        "\x01\x02\xff\xfe",
        "^error,msg=",
        "&\"",
        "@",
        "~",
        "=",
        "^done,stack=[frame={level=\"99999999999\"}]",
        "^done,stack=[frame={level=\"2000000000\"}]",
    };
    for (const char* b : broken) {
        for (D d : {D::Linux, D::LLDBLinux, D::Android, D::Apple}) {
            auto p = MakeRecorder(d);
            TStackListFramesResult r;
            p->Wait("0070000000001", &r);
            // Latin-1 turns each byte into one character, so 0xFF and 0xFE reach the parser as
            // they are; UTF-8 decoding would replace them.
            p->Feed(QString::fromLatin1(b));
            // The fragment again, now followed by a line end and a reply to the waiting request
            // that is itself cut. The parser must recover at the new line, find the token and
            // complete the request, with an error because no stack was read.
            p->Feed(QString::fromLatin1(b) + QStringLiteral("\n0070000000001^done,bkpt={\n"));
            EXPECT_TRUE(r.IsAvailable()) << b;
            EXPECT_TRUE(r.Error) << b;
        }
    }
    // Deep nesting is refused, not recursed into.
    auto p = MakeRecorder();
    TStackListFramesResult r;
    p->Wait("1", &r);
    // One hundred thousand open lists. Descending one call per bracket could exhaust the stack and
    // take down the whole test program, not just this test.
    p->Feed(QStringLiteral("1^done,stack=") + QString(100000, QLatin1Char('[')) + QStringLiteral("\n"));
    EXPECT_TRUE(r.Error);
}

TEST(GDBOutput, ACutRecordDoesNotSwallowTheNextLine)
{
    auto p = MakeRecorder();
    // The line feed after "here" is a real one, not an escape, and the string before it has no
    // closing quote. A parser searching on for the quote would find it in id="5" and lose the
    // notification.
    p->Feed(QStringLiteral("~\"cut here\n=thread-created,id=\"5\"\n"));
    // Looks for this one call and leaves open what becomes of the cut text.
    EXPECT_TRUE(p->Calls.contains(QStringLiteral("thread-created 5")));
}

} // namespace
