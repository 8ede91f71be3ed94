// The service's file transfers against the stand-in agent over TCP with
// real trees: SDK pulls into the local file cache (macOS with text stubs
// and a framework, Linux with a "%GCCVERSION%" item), puts with each
// option set, removal with its events, and the progress reports they send.
#include "RemoteOpsTestSupport.h"

#include "toolkitregistry/PlatformSDK.h"

#include <QDirIterator>
#include <QProcess>

using namespace remoteops;
using namespace PlatformSDKManager;

namespace {

// Fills the item field by field, so the fields not named here, such as Reserved, keep their
// defaults.
TOTARemoteProfilePathItem PathItem(const QString& path, const QString& mask, bool sub, std::uint8_t kind,
                                   const QString& dest = QString())
{
    TOTARemoteProfilePathItem i;
    i.Path = path;
    i.Mask = mask;
    i.IncludeSubDir = sub;
    i.PathType = kind;
    i.DestinationDir = dest;
    return i;
}

// Relative names of the files and links below root, sorted.
QStringList Files(const QString& root)
{
    QStringList out;
    // System is needed to list links whose target is missing, and Hidden to list dot files;
    // without them stray results could go unnoticed.
    QDirIterator it(root, QDir::Files | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) out << QDir(root).relativeFilePath(it.next());
    // QDirIterator promises no order, so lists from two trees can be compared only after sorting.
    out.sort();
    return out;
}

// Compares names and contents with the external diff program. An empty result means equal trees;
// anything else is the text to show in the failed check.
std::string DiffTrees(const QString& a, const QString& b)
{
    QProcess p;
    p.start(QStringLiteral("diff"), {"-r", a, b});
    // Reported as a difference, so a machine without diff fails the test instead of passing it.
    if (!p.waitForStarted(10000)) return "diff did not start";
    p.waitForFinished(60000);
    // diff exits with 0 only when it found no difference; 1 means the trees differ and 2 that it
    // had trouble, such as a missing folder.
    if (p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0) return {};
    return QString::fromLocal8Bit(p.readAllStandardOutput() + p.readAllStandardError()).toStdString();
}

// The tests share one pattern: build a tree for the agent, start the agent, add a profile with its
// port, set an SDK, run the transfer with a Recorder as callback, then compare files and reports.
// The managers have no store, so no settings are touched.
class TransferTest : public RemoteOpsTest {
protected:
    // A macOS SDK on the agent host: headers, a text stub, a framework
    // with Versions/Current links.
    QString MakeMacSDK()
    {
        const QString sdk = dir_.filePath("agent-sdks/MacOSX14.2.sdk");
        WriteFile(sdk + "/usr/include/stdio.h", "// stdio");
        WriteFile(sdk + "/usr/include/sys/types.h", "// types");
        WriteFile(sdk + "/usr/lib/libSystem.tbd", "--- !tapi-tbd system");
        // A decoy beside the stub: the "*.tbd" mask must leave it behind.
        WriteFile(sdk + "/usr/lib/notes.txt", "not a stub");
        const QString foo = sdk + "/System/Library/Frameworks/Foo.framework";
        WriteFile(foo + "/Versions/A/Foo", "FOO-BINARY");
        WriteFile(foo + "/Versions/A/Headers/Foo.h", "// foo");
        // The links are relative, and those in the framework's root go through Current, so finding
        // the binary takes two steps: Foo to Versions/Current/Foo, then Current to A.
        EXPECT_TRUE(QFile::link("A", foo + "/Versions/Current"));
        EXPECT_TRUE(QFile::link("Versions/Current/Foo", foo + "/Foo"));
        EXPECT_TRUE(QFile::link("Versions/Current/Headers", foo + "/Headers"));
        return sdk;
    }
    // Builds the SDK for the tree above, with the agent's folder as remote path and the cache as
    // system root.
    IPtr<IOTAPlatformSDK> MacSDK(const QString& remote, const QString& cache)
    {
        IPtr<IOTAPlatformSDKOSX> sdk(new TPlatformSDKOSX);
        sdk->SetName("MacOSX14.2.sdk");
        sdk->SetPlatformName("OSX64");
        sdk->SetRemotePath(remote);
        sdk->SetSystemRoot(cache);
        // $(SDKROOT) stands for the remote path. An empty mask takes all files. The last item
        // names a folder that does not exist, which must count as a step but not as an error.
        sdk->SetPaths({PathItem("$(SDKROOT)/usr/include", "", true, rpptInclude),
                       PathItem("$(SDKROOT)/usr/lib", "*.tbd", false, rpptLibrary),
                       PathItem("$(SDKROOT)/System/Library/Frameworks", "Foo", false, rpptFramework),
                       PathItem("$(SDKROOT)/usr/missing", "*", false, rpptOther, "extra")});
        return sdk;
    }
};

// Runs a complete pull and compares the cache with a tree written by hand, then pulls again to
// show that existing files are left alone.
TEST_F(TransferTest, PullOfAMacSDKIntoTheCache)
{
    const QString remote = MakeMacSDK();
    // The agent expands the SDK's name below its SDK folder: the extended
    // path, fetched last.
    WriteFile(remote + "/ext/MacOSX14.2.sdk/usr/share/extra.txt", "extra");
    // sdkRoot is the folder below which the agent expands the SDK's name, here to
    // ext/MacOSX14.2.sdk inside the remote tree.
    auto agent = startAgent({{"sdkRoot", remote + "/ext"}});
    TRemoteProfileManager mgr(nullptr);
    const OTAProfile p = profile(mgr, "mac", "OSX64", agent->port());
    const QString cache = dir_.filePath("cache/MacOSX14.2.sdk");
    // The SDK as the SDK service hands it out: its common view, which
    // answers no paths of its own.
    const IPtr<IOTAPlatformSDK> common = TPlatformSDK::FromInterface(MacSDK(remote, cache))->CommonView();
    // Makes sure that the view really hides the paths. The pull can then succeed only if the
    // service gets from the view back to the SDK behind it.
    ASSERT_TRUE(common->GetPaths().isEmpty());
    mgr.SetPlatformSDK(common);
    Recorder rec;
    ASSERT_TRUE(mgr.GetProfileFiles(p, focNeverOverwrite, nullptr, rec.callback())) << qPrintable(rec.all());
    EXPECT_EQ(rec.statuses(optError), QStringList()) << qPrintable(rec.all());

    // The start, the connect, one step per item, the end.
    ASSERT_GE(rec.reports.size(), 4);
    EXPECT_EQ(rec.reports[0].type, 0);
    EXPECT_EQ(rec.reports[0].status, "Updating Local File Cache");
    // The total is the number of path items, four in MacSDK; the extended path is not counted.
    EXPECT_EQ(rec.reports[0].total, 4);
    EXPECT_EQ(rec.reports[1].status, "Connecting to remote machine");
    EXPECT_EQ(rec.reports.last().type, 4);
    // The closing report has type 4 and no current step, hence -1. The report of type 3 comes just
    // before it.
    EXPECT_EQ(rec.reports.last().cur, -1);
    EXPECT_EQ(rec.reports[rec.reports.size() - 2].type, 3);
    const QStringList steps = rec.statuses(optProgress);
    EXPECT_EQ(steps.count("Updating files from remote machine"), 4);
    EXPECT_TRUE(steps.contains("Updated files from remote path '" + remote + "/usr/include'")) << qPrintable(rec.all());
    EXPECT_TRUE(steps.contains("Copying file"));
    // "// stdio" and "// types" are 8 bytes long, so a single report covers such a file.
    EXPECT_TRUE(steps.contains("Received 8 of 8 bytes")) << qPrintable(rec.all());

    const QString expected = dir_.filePath("expected");
    WriteFile(expected + "/usr/include/stdio.h", "// stdio");
    WriteFile(expected + "/usr/include/sys/types.h", "// types");
    // The stub arrives under the name of the library it stands for, .dylib instead of .tbd, with
    // its content unchanged.
    WriteFile(expected + "/usr/lib/libSystem.dylib", "--- !tapi-tbd system");
    // The link to the binary becomes a small text file holding the resolved target:
    // Versions/A/Foo, without the detour through Current.
    WriteFile(expected + "/System/Library/Frameworks/Foo.framework/Foo.lnk", "Versions/A/Foo");
    WriteFile(expected + "/System/Library/Frameworks/Foo.framework/Versions/A/Foo", "FOO-BINARY");
    // The Headers link becomes a real folder with the files in it, and there is no second copy
    // below Versions/A.
    WriteFile(expected + "/System/Library/Frameworks/Foo.framework/Headers/Foo.h", "// foo");
    WriteFile(expected + "/ext/MacOSX14.2.sdk/usr/share/extra.txt", "extra");
    // Names are compared first because a missing or extra file is easier to see there than in the
    // output of diff.
    EXPECT_EQ(Files(cache).join('\n'), Files(expected).join('\n'));
    EXPECT_EQ(DiffTrees(expected, cache), "");
    expectFrameClosed(mgr, p);

    // Again with "never overwrite": nothing is copied.
    Recorder again;
    ASSERT_TRUE(mgr.GetProfileFiles(p, focNeverOverwrite, nullptr, again.callback()));
    EXPECT_FALSE(again.statuses(optProgress).contains("Copying file")) << qPrintable(again.all());
    EXPECT_EQ(DiffTrees(expected, cache), "");
}

// The gcc version on the agent is not known beforehand, so an item with "%GCCVERSION%" is cut
// before the placeholder and fetched as a tree from there.
TEST_F(TransferTest, PullOfALinuxSDKCutsTheGccVersion)
{
    const QString remote = dir_.filePath("agent-linux");
    WriteFile(remote + "/usr/lib/gcc/x86_64-linux-gnu/12/include/stddef.h", "// stddef");
    // Lies beside the include folder that the item names, so it arrives only if the cut is made.
    WriteFile(remote + "/usr/lib/gcc/x86_64-linux-gnu/12/crtbegin.o", "CRT");
    WriteFile(remote + "/usr/include/unistd.h", "// unistd");
    auto agent = startAgent();
    TRemoteProfileManager mgr(nullptr);
    const OTAProfile p = profile(mgr, "lin", "Linux64", agent->port());
    const QString cache = dir_.filePath("cache/linux");
    IPtr<IOTAPlatformSDKLinux> sdk(new TPlatformSDKLinux);
    sdk->SetName("ubuntu");
    sdk->SetPlatformName("Linux64");
    sdk->SetSystemRoot(cache);
    // The first item asks for no subfolders, yet its cut form has to descend: 12/include is two
    // levels below x86_64-linux-gnu.
    sdk->SetPaths({PathItem(remote + "/usr/lib/gcc/x86_64-linux-gnu/%GCCVERSION%/include", "*", false, rpptInclude),
                   PathItem(remote + "/usr/include", "*.h", false, rpptInclude)});
    // The common view, as the SDK service hands it out.
    mgr.SetPlatformSDK(TPlatformSDK::FromInterface(sdk)->CommonView());
    Recorder rec;
    ASSERT_TRUE(mgr.GetProfileFiles(p, focOverwriteAlways, nullptr, rec.callback()));
    EXPECT_EQ(rec.statuses(optError), QStringList()) << qPrintable(rec.all());
    const QStringList got = Files(cache);
    // The whole tree from the folder before "%GCCVERSION%".
    const QString rel = QDir(QStringLiteral("/")).relativeFilePath(remote);
    EXPECT_TRUE(got.contains(rel + "/usr/lib/gcc/x86_64-linux-gnu/12/include/stddef.h")) << qPrintable(got.join('\n'));
    EXPECT_TRUE(got.contains(rel + "/usr/lib/gcc/x86_64-linux-gnu/12/crtbegin.o")) << qPrintable(got.join('\n'));
    EXPECT_TRUE(got.contains(rel + "/usr/include/unistd.h")) << qPrintable(got.join('\n'));
    // No header patch for Linux 64.
    EXPECT_TRUE(agent->calls("PutFile").isEmpty());
}

// Covers a missing SDK and one of another platform. Both are refused before any work starts.
TEST_F(TransferTest, OnlyMacAndLinuxSDKsArePulled)
{
    TRemoteProfileManager mgr(nullptr);
    // Nothing has to listen on port 1, as no connection may be tried.
    const OTAProfile p = profile(mgr, "droid", "Android", 1);
    Recorder rec;
    EXPECT_FALSE(mgr.GetProfileFiles(p, focOverwriteAlways, nullptr, rec.callback()));
    mgr.SetPlatformSDK(IPtr<IOTAPlatformSDK>(new TPlatformSDKAndroid));
    EXPECT_FALSE(mgr.GetProfileFiles(p, focOverwriteAlways, nullptr, rec.callback()));
    // Not even the opening report is sent, so a caller sees only the false result.
    EXPECT_TRUE(rec.reports.isEmpty());
}

TEST_F(TransferTest, APullThatCannotConnectReportsAndFails)
{
    kxtest::RefusingPort closed;
    TRemoteProfileManager mgr(nullptr);
    const OTAProfile p = profile(mgr, "mac", "OSX64", closed.port());
    mgr.SetPlatformSDK(MacSDK("/nowhere", dir_.filePath("cache")));
    Recorder rec;
    EXPECT_FALSE(mgr.GetProfileFiles(p, focOverwriteAlways, nullptr, rec.callback()));
    // The full order for a failed connection: start, connecting, error, finished, end. The two
    // closing reports still come, so a progress window can rely on them.
    EXPECT_EQ(rec.types(), (QList<int>{0, 1, 2, 3, 4})) << qPrintable(rec.all());
    EXPECT_FALSE(rec.reports[2].status.isEmpty());
    expectFrameClosed(mgr, p);

    // A cancel at the first report: the failure path, then false.
    Recorder cancel;
    cancel.failAt = 0;
    EXPECT_FALSE(mgr.GetProfileFiles(p, focOverwriteAlways, nullptr, cancel.callback()));
    // Type 1 is missing compared with the run above: the refusal of the first report stops the
    // pull before it announces a connection, but the error and the closing reports follow.
    EXPECT_EQ(cancel.types(), (QList<int>{0, 2, 3, 4})) << qPrintable(cancel.all());
    EXPECT_TRUE(cancel.reports[1].status.startsWith("Connection to '127.0.0.1' on port ")) << qPrintable(cancel.all());
}

// The answer to the last report still counts: a refusal there turns a pull with its files already
// copied into a failure.
TEST_F(TransferTest, ACancelAtTheLastReportFailsThePull)
{
    const QString remote = MakeMacSDK();
    auto agent = startAgent({{"sdkRoot", dir_.filePath("agent-sdks")}});
    TRemoteProfileManager mgr(nullptr);
    const OTAProfile p = profile(mgr, "mac", "OSX64", agent->port());
    mgr.SetPlatformSDK(MacSDK(remote, dir_.filePath("cache/m")));
    bool sawEnd = false;
    TOTAGetProfileFilesProgressCallback cb = [&](int t, int, int, const QString&, const QString&, const QString&, int) {
        if (t == 4) sawEnd = true;
        // Accepts each report but the closing one, so the false result can come only from that
        // answer.
        return t != 4;
    };
    EXPECT_FALSE(mgr.GetProfileFiles(p, focOverwriteAlways, nullptr, cb));
    EXPECT_TRUE(sawEnd);
}

// The patch is looked up under the folder in KPX, so the test points that variable at a temporary
// folder with a patch of its own.
TEST_F(TransferTest, TheHeaderPatchGoesWhereTheAgentResolvesTwoLevelsUp)
{
    QTemporaryDir root;
    WriteFile(root.filePath("Outrider/munger.patch"), "PATCH-LINES");
    // The variable list is shared by the whole process, so the old value is kept to be put back
    // for later tests.
    const QString oldKpx = EnvironmentList().Value("KPX");
    EnvironmentList().AddVariable("KPX", root.path(), vutOverride);
    const QString remote = MakeMacSDK();
    auto agent = startAgent();
    TRemoteProfileManager mgr(nullptr);
    const OTAProfile p = profile(mgr, "mac", "OSX64", agent->port());
    mgr.SetPlatformSDK(MacSDK(remote, dir_.filePath("cache/m")));
    Recorder rec;
    // EXPECT and not ASSERT: a failed ASSERT would leave the function here and skip the restoring
    // of KPX.
    EXPECT_TRUE(mgr.GetProfileFiles(p, focOverwriteAlways, nullptr, rec.callback()));
    EnvironmentList().AddVariable("KPX", oldKpx, vutSystem, true);
    // scratch is <test>/agent/a/b/scratch: two levels up is <test>/agent/a.
    EXPECT_EQ(ReadFile(dir_.filePath("agent/a/munger.patch")), "PATCH-LINES");
}

// Puts four files with different flags in one call, then shows that one bad entry does not stop
// the others.
TEST_F(TransferTest, PutsWithEachOptionSet)
{
    auto agent = startAgent();
    const QString local = dir_.filePath("local");
    WriteFile(local + "/a.txt", "alpha");
    WriteFile(local + "/b.txt", "bravo!");
    WriteFile(local + "/c.bin", QByteArray(20000, 'c'));
    WriteFile(local + "/d.txt", "delta");
    TRemoteProfileManager mgr(nullptr);
    const OTAProfile p = profile(mgr, "lin", "Linux64", agent->port());
    // The members are the local file, the remote folder, the remote name and the flags. An empty
    // remote name keeps the local one, so only b.txt is renamed.
    TOTAPutFileArray files{{local + "/a.txt", "out", "", 0},
                           {local + "/b.txt", "out", "renamed.txt", 0x01},
                           {local + "/c.bin", "out", "", 0x02},
                           {local + "/d.txt", "out", "", 0x05}};
    Recorder rec;
    ASSERT_TRUE(mgr.PutFiles(p, files, focOverwriteAlways, nullptr, rec.callback())) << qPrintable(rec.all());
    EXPECT_EQ(ReadFile(scratch_ + "/out/a.txt"), "alpha");
    EXPECT_EQ(ReadFile(scratch_ + "/out/renamed.txt"), "bravo!");
    // Flags 2 ask for the archive form.
    EXPECT_TRUE(QFileInfo::exists(scratch_ + "/out/c.bin.__RA20000")) << qPrintable(Files(scratch_).join(','));
    EXPECT_EQ(rec.reports.first().status, "Updating Remote Files");
    const QStringList steps = rec.statuses(optProgress);
    EXPECT_EQ(ReadFile(scratch_ + "/out/d.txt"), "delta");
    EXPECT_EQ(steps.count("Updating files on remote machine"), 4);
    EXPECT_TRUE(steps.contains("Copying '" + local + "/b.txt' to remote machine"));
    EXPECT_TRUE(steps.contains("Copied 20000 of 20000 bytes")) << qPrintable(rec.all());
    // A put ends with type 3; the extra closing report of type 4 seen in the pulls does not
    // follow.
    EXPECT_EQ(rec.types().last(), 3);
    expectFrameClosed(mgr, p);

    // A missing local file is reported and fails the put; the rest goes on.
    Recorder bad;
    // The missing file comes first on purpose: a.txt can reach out2 only if the loop continues
    // after the error.
    TOTAPutFileArray more{{local + "/missing.txt", "out", "", 0}, {local + "/a.txt", "out2", "", 0}};
    EXPECT_FALSE(mgr.PutFiles(p, more, focOverwriteAlways, nullptr, bad.callback()));
    EXPECT_EQ(bad.statuses(optError).size(), 1) << qPrintable(bad.all());
    EXPECT_EQ(ReadFile(scratch_ + "/out2/a.txt"), "alpha");
}

// Each removed file sends one event with the profile and the name as the caller gave it, relative
// to the agent's folder.
TEST_F(TransferTest, RemovalSendsItsEvents)
{
    auto agent = startAgent();
    WriteFile(scratch_ + "/out/a.txt", "a");
    WriteFile(scratch_ + "/out/b.txt", "b");
    TRemoteProfileManager mgr(nullptr);
    const OTAProfile p = profile(mgr, "lin", "Linux64", agent->port());
    QStringList removed;
    EventHandler h(TRemoteProfileManager::Events().RemoteFileRemoved, [&](const OTAProfile& q, const QString& f) {
        // The handler must get the very object passed to the call, not an equal copy.
        EXPECT_EQ(q.get(), p.get());
        removed << f;
    });
    Recorder rec;
    EXPECT_TRUE(mgr.RemoveRemoteFiles(p, {"out/a.txt", "out/b.txt"}, nullptr, rec.callback())) << qPrintable(rec.all());
    EXPECT_EQ(removed, (QStringList{"out/a.txt", "out/b.txt"}));
    EXPECT_FALSE(QFileInfo::exists(scratch_ + "/out/a.txt"));
    EXPECT_EQ(rec.reports.first().status, "Removing Remote Files");
    EXPECT_TRUE(rec.statuses(optProgress).contains("Removed file 'out/b.txt'"));
    EXPECT_EQ(rec.statuses(optProgress).count("Removing files on remote machine"), 2);
    // The agent may or may not treat a missing file as an error: what it
    // answers decides; a failure is reported and fails the call.
    Recorder again;
    const bool ok = mgr.RemoveRemoteFiles(p, {"out/a.txt"}, nullptr, again.callback());
    // Ties the result to the reports without fixing the agent's answer: true goes with no error,
    // false with at least one.
    EXPECT_EQ(ok, again.statuses(optError).isEmpty()) << qPrintable(again.all());
    expectFrameClosed(mgr, p);
}

TEST_F(TransferTest, AConnectionDroppedMidPullEndsCleanly)
{
    const QString remote = MakeMacSDK();
    // Tells the agent to drop the connection when the first file is requested, after the login and
    // the listing calls have worked.
    auto agent = startAgent({{"failures", QJsonObject{{"GetFile", QJsonObject{{"kind", "drop"}}}}}});
    TRemoteProfileManager mgr(nullptr);
    const OTAProfile p = profile(mgr, "mac", "OSX64", agent->port());
    mgr.SetPlatformSDK(MacSDK(remote, dir_.filePath("cache/m")));
    Recorder rec;
    // Still true, because errors of single items are only reported. A connection that never came
    // about gives false instead, as in the test with the refusing port.
    EXPECT_TRUE(mgr.GetProfileFiles(p, focOverwriteAlways, nullptr, rec.callback()));
    EXPECT_FALSE(rec.statuses(optError).isEmpty()) << qPrintable(rec.all());
    const QList<int> types = rec.types();
    // The finished and the closing report arrive even though the connection is gone.
    EXPECT_EQ(types.mid(types.size() - 2), (QList<int>{3, 4})) << qPrintable(rec.all());
    expectFrameClosed(mgr, p);
}

TEST_F(TransferTest, CancelDuringALargeFile)
{
    const QString remote = dir_.filePath("agent-big");
    // 3145728 bytes, large enough to leave room for a cancel while the file is on its way.
    WriteFile(remote + "/big/large.bin", QByteArray(3 * 1024 * 1024, 'x'));
    auto agent = startAgent();
    TRemoteProfileManager mgr(nullptr);
    const OTAProfile p = profile(mgr, "lin", "Linux64", agent->port());
    IPtr<IOTAPlatformSDKLinux> sdk(new TPlatformSDKLinux);
    sdk->SetSystemRoot(dir_.filePath("cache/big"));
    sdk->SetPaths({PathItem(remote + "/big", "*", false, rpptOther)});
    mgr.SetPlatformSDK(IPtr<IOTAPlatformSDK>(sdk));
    // Cancel at the first byte count; afterwards every report is refused.
    bool cancelled = false;
    int afterCancel = 0;
    QList<int> typesAfter;
    TOTAGetProfileFilesProgressCallback cb = [&](int t, int, int, const QString& s, const QString&, const QString&,
                                                 int) {
        if (cancelled) {
            ++afterCancel;
            typesAfter << t;
            return false;
        }
        // The report that sets the flag is itself answered with false, so the cancel takes effect
        // at the first byte count.
        if (s.startsWith("Received ")) cancelled = true;
        return !cancelled;
    };
    EXPECT_FALSE(mgr.GetProfileFiles(p, focOverwriteAlways, nullptr, cb));
    EXPECT_TRUE(cancelled);
    // Nothing but the closing report after the cancel: no "finished".
    EXPECT_EQ(typesAfter, QList<int>{4});
    const QStringList got = Files(dir_.filePath("cache/big"));
    // The service answers 2 (stop and keep) to the client: whatever part
    // of the file came stays, never more than the whole.
    for (const QString& f : got)
        EXPECT_LE(QFileInfo(dir_.filePath("cache/big/") + f).size(), 3 * 1024 * 1024) << qPrintable(f);
    expectFrameClosed(mgr, p);
}

// The listing comes from the agent, so its names are checked before they become local paths. A
// name that climbs out is reported and skipped, and the rest of the listing goes on.
TEST_F(TransferTest, NamesLeadingOutsideTheCacheBecomeLogLines)
{
    const QString remote = dir_.filePath("agent-evil");
    QDir().mkpath(remote);
    const int tsDate = 737948;
    // The scripted answer is one flat list: the folder first, then six strings for each file,
    // beginning with its name.
    QJsonArray listing{remote};
    // One name climbs with backslashes and one with slashes after a harmless start:
    // sub/../../evil2.txt comes down to ../evil2.txt. The third is plain and has to arrive.
    for (const QString& n :
         {QStringLiteral("..\\..\\evil1.txt"), QStringLiteral("sub/../../evil2.txt"), QStringLiteral("ok.txt")})
        for (const QString& v : {n, QStringLiteral("32"), QString::number(tsDate), QStringLiteral("0"),
                                 QStringLiteral("3"), QStringLiteral("f")})
            listing.append(v);
    const QJsonObject scripts{
        {"ListFilesEx", QJsonObject{{"result", listing}}},
        {"GetFile", QJsonObject{{"streamBytes", 3}, {"out", QJsonObject{{"Size", 3}}}}},
    };
    auto agent = startAgent({{"scripts", scripts}});
    TRemoteProfileManager mgr(nullptr);
    const OTAProfile p = profile(mgr, "lin", "Linux64", agent->port());
    // Placed two levels below the test's folder, which is the folder searched for stray files at
    // the end.
    const QString cache = dir_.filePath("deep/cache");
    IPtr<IOTAPlatformSDKLinux> sdk(new TPlatformSDKLinux);
    sdk->SetSystemRoot(cache);
    sdk->SetPaths({PathItem(remote, "*", false, rpptOther)});
    mgr.SetPlatformSDK(IPtr<IOTAPlatformSDK>(sdk));
    Recorder rec;
    // Refused names do not fail the pull; they show only as errors in the reports, two for the
    // three names listed.
    EXPECT_TRUE(mgr.GetProfileFiles(p, focOverwriteAlways, nullptr, rec.callback()));
    const QStringList errors = rec.statuses(optError);
    EXPECT_EQ(errors.size(), 2) << qPrintable(rec.all());
    for (const QString& e : errors) EXPECT_TRUE(e.contains("outside the local folder")) << qPrintable(e);
    // Nothing was written outside the cache; the plain name arrived.
    QDirIterator it(dir_.path(), {"evil*"}, QDir::Files, QDirIterator::Subdirectories);
    EXPECT_FALSE(it.hasNext()) << qPrintable(it.hasNext() ? it.next() : QString());
    EXPECT_TRUE(Files(cache).join(',').contains("ok.txt")) << qPrintable(Files(cache).join(','));
    EXPECT_EQ(rec.types().mid(rec.types().size() - 2), (QList<int>{3, 4}));
}

} // namespace
