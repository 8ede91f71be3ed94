// Hand-written transcripts of the front ends we cannot run here (Apple's
// gdb, Android's gdb, a MinGW gdb on Windows), made from their dialect
// rules, through the reply parser.
#include "MiReplay.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

TReplay ReplayFile(const char* name, TRecordingProcess::Dialect d)
{
    QFile f(qEnvironmentVariable("KX_ENGINE_FIXTURES") + QStringLiteral("/handwritten/") + QLatin1String(name));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
    TReplay r = ReplayTranscript(QString::fromUtf8(f.readAll()), d, QStringLiteral("(gdb) \r\n"));
    EXPECT_TRUE(r.Problems.isEmpty()) << r.Problems.join('\n').toStdString();
    return r;
}

TEST(GDBDialects, Apple)
{
    const TReplay r = ReplayFile("apple.mi", TRecordingProcess::Apple);
    const QStringList& c = r.P->Calls;
    EXPECT_TRUE(c.contains(QStringLiteral(
        "module-loaded 1 App base=0x100000000 entry=0x100000000 kind=exec "
        "path=/Users/dev/App.app/Contents/MacOS/App sym=/Users/dev/App.app.dSYM/Contents/Resources/DWARF/App")))
        << c.join('\n').toStdString();
    EXPECT_TRUE(c.contains(QStringLiteral("module-loaded 2 libSystem.B.dylib base=0x7fff8a000000 entry=0x7fff8a001000 "
                                          "kind=dyld path=/usr/lib/libSystem.B.dylib sym=")));
    EXPECT_TRUE(c.contains(QStringLiteral("restart")));
    // Apple targets do not drop "No symbol table" errors.
    EXPECT_TRUE(c.last().startsWith(QStringLiteral("faulted [No symbol table is loaded.")));
    auto* async = r.Get<TTargetInfoAsyncResult>("-target-info-async");
    ASSERT_TRUE(async);
    EXPECT_TRUE(async->AsyncTarget);
    auto* locals = r.Get<TStackListLocalsResult>("-stack-list-locals");
    ASSERT_TRUE(locals);
    EXPECT_EQ(locals->Locals, (TStringArray{"i", "s"}));
    auto* update = r.Get<TVarUpdateResult>("-var-update");
    ASSERT_TRUE(update);
    EXPECT_TRUE(update->OutOfScope);
    EXPECT_EQ(update->Changes.first(), (TNameValue{"var1", "3"}));
}

TEST(GDBDialects, Android)
{
    const TReplay r = ReplayFile("android.mi", TRecordingProcess::Android);
    const QStringList& c = r.P->Calls;
    const QStringList want = {
        "pid 4242",         "log console [Reading symbols from app_process... ]",
        "thread-created 2", "signal SIGSEGV [Segmentation fault] jni/native.c:17@0x8badf00d thread=2",
        "exited -1 ",       "log error [Remote communication error.  Target disconnected.]",
        "exited -1 ",
    };
    // The signal table and "[New Thread" lines are dropped; a lost target
    // ends the session (the log stream and the unmatched error both say so).
    QStringList got;
    for (const auto& x : c)
        if (!x.startsWith(QLatin1String("resumed"))) got << x;
    EXPECT_EQ(got, want) << c.join('\n').toStdString();
    auto* frames = r.Get<TStackListFramesResult>("-stack-list-frames");
    ASSERT_TRUE(frames);
    ASSERT_EQ(frames->Frames.size(), 2);
    EXPECT_EQ(frames->Frames[0].Location.Source, QStringLiteral("/system/lib/libc.so"));
    EXPECT_EQ(frames->Frames[1].Location.Source, QString());
}

TEST(GDBDialects, MinGW)
{
    const TReplay r = ReplayFile("mingw.mi", TRecordingProcess::MinGW);
    const QStringList& c = r.P->Calls;
    // The c-string's doubled backslashes are one each in the file name.
    EXPECT_TRUE(c.contains(QStringLiteral("module-loaded 1 ntdll.dll base=0x77a01000 entry=0x77a01000 kind= "
                                          "path=C:\\Windows\\SYSTEM32\\ntdll.dll sym=")))
        << c.join('\n').toStdString();
    // Not a Linux target: program output is not split at notifications.
    EXPECT_TRUE(
        c.contains(QStringLiteral("log unknown [hello from the program=thread-created,id=\"2\",group-id=\"i1\"\r\n]")));
    EXPECT_TRUE(c.contains(QStringLiteral("suspended C:/Work/main.c:5@0x401500 thread=1 reason=3")));
    auto* mem = r.Get<TDataReadMemoryResult>("-data-read-memory");
    ASSERT_TRUE(mem);
    EXPECT_EQ(mem->Data, (TDataByteArray{0x55, 0x89, 0xE5, 0x83}));
    auto* depth = r.Get<TStackInfoDepthResult>("-stack-info-depth");
    ASSERT_TRUE(depth);
    EXPECT_EQ(depth->Depth, 3);
}

} // namespace
