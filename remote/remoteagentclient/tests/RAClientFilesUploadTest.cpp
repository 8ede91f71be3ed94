// Uploads, remote copies, removal and cleaning on the agent, and the
// agent's file queries: real trees on both sides, the stand-in agent as a
// separate process over loopback, trees compared with diff -r.
#include "RAClientFilesTestSupport.h"

using namespace filetest;

namespace {

// Where an upload without a destination lands on the agent: the mirror
// form of the local path below the scratch folder.
QString Landing(const QString& scratch, const QString& localPath) { return scratch + "/root__drive" + localPath; }

} // namespace

// Runs four uploads of one tree against the same agent: a first full one, an unchanged one, a
// changed one that the listener declines and the same one accepted. The order matters, because
// each step starts from what the previous one left on the agent.
TEST(RAClientUpload, TreeLandsAtItsMirrorPlaceAndIsNotSentTwice)
{
    Dirs d;
    const QString local = d.path("local");
    MakeTree(local);
    Agent agent(d.path("scratch"));
    auto client = Connected(agent.port(), d.path("mirror"));

    // ASSERT ends the test here when the first upload fails, since the later steps compare against
    // the tree it creates.
    ASSERT_TRUE(client->PutFiles(local, true, nullptr, nullptr)) << qPrintable(client->GetLastError());
    // Folders come across through their files; an empty folder has none.
    QDir(local).rmdir("emptydir");
    // The empty local folder had to go first: diff -r reports a folder that exists on one side as
    // a difference, and the upload creates no counterpart for it.
    EXPECT_EQ(DiffTrees(local, Landing(d.path("scratch"), local)), "");
    // Compared in whole seconds because Connected() defaults to Linux64, a target whose times are
    // kept without milliseconds.
    EXPECT_EQ(Time(Landing(d.path("scratch"), local) + "/sub/b.txt").toSecsSinceEpoch(),
              Time(local + "/sub/b.txt").toSecsSinceEpoch());

    // Same time and size: nothing is sent and the listener hears nothing.
    IPtr<RecordingListener> listener(new RecordingListener);
    ASSERT_TRUE(client->PutFiles(local, true, nullptr, listener));
    EXPECT_TRUE(listener->log.isEmpty()) << qPrintable(listener->log.join('\n'));

    // A changed file is offered to the listener; declining is a success
    // that leaves the agent's copy alone.
    Write(local + "/sub/b.txt", "beta two\n");
    // The rewrite also changes the size, from the 5 bytes of "beta\n" to the 9 of "beta two\n".
    // The file therefore counts as changed even when both writes fall within the same second.
    listener->overwrite = false;
    ASSERT_TRUE(client->PutFiles(local, true, nullptr, listener));
    // The exact list shows two things: the unchanged files are not offered, and after a declined
    // offer no PreCopy or BytesCopied follows.
    EXPECT_EQ(listener->log, QStringList{"Overwrite b.txt 5->9"});
    EXPECT_EQ(Read(Landing(d.path("scratch"), local) + "/sub/b.txt"), "beta\n");
    listener->log.clear();
    listener->overwrite = true;
    // Declining left the agent's copy at the old size, so the same file is offered again. The log
    // was cleared so that the counts below belong to this run.
    ASSERT_TRUE(client->PutFiles(local, true, nullptr, listener));
    EXPECT_EQ(listener->count("Overwrite"), 1);
    EXPECT_EQ(listener->count("PreCopy"), 1);
    EXPECT_EQ(DiffTrees(local, Landing(d.path("scratch"), local)), "");
}

// The content stays the same throughout, so the modification time alone decides whether a file is
// sent again. Each platform gets its own folders and agent, and the name goes to both the agent's
// configuration and the client so that the two sides treat milliseconds alike.
TEST(RAClientUpload, SkipRuleComparesToTheMillisecondExceptForNonWindowsTargets)
{
    struct Case {
        const char* platform;
        bool resentAfterMsChange;
    };
    // The agent of a non-Windows target keeps times to the second, and the
    // client drops the milliseconds of local times for such targets.
    const Case cases[] = {{"Win64", true}, {"Win32", true}, {"Linux64", false}, {"OSX64", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.platform);
        Dirs d;
        const QString file = d.path("local/a.txt");
        Write(file, "same size");
        SetTime(file, QDateTime(QDate(2023, 3, 4), QTime(5, 6, 7, 250)));
        Agent agent(d.path("scratch"), {{"platform", c.platform}});
        auto client = Connected(agent.port(), d.path("mirror"), c.platform);
        ASSERT_TRUE(client->PutFile(file, 0, QString(), nullptr)) << qPrintable(client->GetLastError());
        IPtr<RecordingListener> listener(new RecordingListener);
        ASSERT_TRUE(client->PutFile(file, 0, QString(), listener));
        // For the Windows targets this also shows that the 250 ms survived the first upload; a
        // time cut to the second would differ from the local one and cause a new copy.
        EXPECT_TRUE(listener->log.isEmpty());
        // Only the milliseconds change.
        SetTime(file, QDateTime(QDate(2023, 3, 4), QTime(5, 6, 7, 251)));
        ASSERT_TRUE(client->PutFile(file, 0, QString(), listener));
        // The step from 250 to 251 ms counts for Win32 and Win64. For Linux64 and OSX64 both times
        // reduce to 5:06:07, so nothing is sent.
        EXPECT_EQ(listener->count("PreCopy"), c.resentAfterMsChange ? 1 : 0);
        // A change of a second always counts.
        SetTime(file, QDateTime(QDate(2023, 3, 4), QTime(5, 6, 8, 251)));
        // The Windows cases already have a PreCopy in the log from the millisecond step, which
        // would bring the next count to 2.
        listener->log.clear();
        ASSERT_TRUE(client->PutFile(file, 0, QString(), listener));
        EXPECT_EQ(listener->count("PreCopy"), 1);
    }
}

// The value returned from the first BytesCopied call steers the rest of the copy. Each case checks
// the result of PutFile, what remains on the agent and how often the listener is called.
TEST(RAClientUpload, ListenerRepliesDuringTheCopy)
{
    // The file spans three blocks of the agent's writer.
    const QByteArray data = QByteArray(3 * 16384 + 5, 'x');
    struct Case {
        const char* what;
        std::uint8_t answer;
        bool result;
        qint64 remoteBytes; // -1: no file on the agent
        int progressCalls;
    };
    // The data has 3 * 16384 + 5 = 49157 bytes, so answer 1 leads to four progress calls: three
    // for full blocks and one for the last 5 bytes. Answer 4 finishes the copy without further
    // calls. Answer 0 ends it after the first block and still counts as success, while answer 3
    // fails and leaves no file.
    const Case cases[] = {
        {"continue", 1, true, data.size(), 4},
        {"continue silently", 4, true, data.size(), 1},
        {"stop and discard", 3, false, -1, 1},
        {"stop and keep", 0, true, 16384, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Dirs d;
        const QString file = d.path("local/big.bin");
        Write(file, data);
        Agent agent(d.path("scratch"));
        auto client = Connected(agent.port(), d.path("mirror"));
        IPtr<RecordingListener> listener(new RecordingListener);
        // BytesCopied takes this answer from the list on its first call; once the list is empty it
        // returns 1, so later blocks continue.
        listener->copyAnswers = {c.answer};
        EXPECT_EQ(client->PutFile(".\\", file, 0, QString(), listener), c.result) << qPrintable(client->GetLastError());
        const QString remote = d.path("scratch/big.bin");
        // -1 stands for a missing file, which keeps it apart from an empty file left behind with
        // size 0.
        EXPECT_EQ(QFileInfo::exists(remote) ? QFileInfo(remote).size() : -1, c.remoteBytes);
        EXPECT_EQ(listener->count("BytesCopied"), c.progressCalls) << qPrintable(listener->log.join('\n'));
        // The first message names the agent's folder after the host name.
        EXPECT_EQ(listener->log.value(0),
                  QStringLiteral("PreCopy 127.0.0.1:%1/|.\\|big.bin|%2").arg(d.path("scratch")).arg(data.size()));
        // This includes the copy stopped after 16384 bytes: the partial file that is kept also
        // carries the time of the local file.
        if (c.remoteBytes > 0) {
            EXPECT_EQ(Time(remote).toSecsSinceEpoch(), Time(file).toSecsSinceEpoch());
        }
        // The message names the full path on the agent, not the local file that was being sent.
        if (!c.result) {
            EXPECT_EQ(client->GetLastError(),
                      QStringLiteral("The copy of %1 was cancelled").arg(d.path("scratch/big.bin")));
        }
    }
}

// PutFile accepts a path that stands for a set of files. The first part checks which files each
// form selects, the rest how flags and explicit destinations apply to a set. The sizes run from 1
// to 5 bytes so that the size markers of the archive names differ.
TEST(RAClientUpload, FileSetsDestinationsAndArchiveForm)
{
    Dirs d;
    const QString local = d.path("local");
    Write(local + "/a.txt", "a");
    Write(local + "/b.txt", "bb");
    Write(local + "/c.bin", "ccc");
    Write(local + "/sub/d.txt", "dddd");
    Write(local + "/sub/e.bin", "eeeee");
    const QString scratch = d.path("scratch");
    Agent agent(scratch);
    auto client = Connected(agent.port(), d.path("mirror"));

    struct Case {
        QString path;
        QStringList landed; // below the landing folder of `local`
    };
    // A mask alone stays in its folder, "**" descends into subfolders, and a trailing slash takes
    // the direct files of the folder without sub/. The last case mixes separators: the backslash
    // part is read as a path below the local folder.
    const Case cases[] = {
        {local + "/*.txt", {"a.txt", "b.txt"}},
        {local + "/**/*.txt", {"a.txt", "b.txt", "sub/", "sub/d.txt"}},
        {local + "/**", {"a.txt", "b.txt", "c.bin", "sub/", "sub/d.txt", "sub/e.bin"}},
        {local + "/", {"a.txt", "b.txt", "c.bin"}},
        {local + "\\sub\\*.bin", {"sub/", "sub/e.bin"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(qPrintable(c.path));
        // Files from the previous case would show up in the listing and would be skipped as up to
        // date. The call removes the scratch folder itself too, so the upload has to create it
        // again.
        QDir(scratch).removeRecursively();
        ASSERT_TRUE(client->PutFile(c.path, 5, QString(), nullptr)) << qPrintable(client->GetLastError());
        EXPECT_EQ(Tree(Landing(scratch, local)), Names(c.landed));
    }

    // Every file of a set gets the flags: the archive form names each one
    // with the marker of its size.
    QDir(scratch).removeRecursively();
    ASSERT_TRUE(client->PutFile(local + "/**/*.txt", 2, QString(), nullptr)) << qPrintable(client->GetLastError());
    EXPECT_EQ(Tree(Landing(scratch, local)), Names({"a.txt.__RA1", "b.txt.__RA2", "sub/", "sub/d.txt.__RA4"}));
    // The probe finds the archived copy: nothing is sent again.
    IPtr<RecordingListener> listener(new RecordingListener);
    // The listener's empty log means that the probe matched a.txt, 1 byte long, with a.txt.__RA1
    // on the agent.
    ASSERT_TRUE(client->PutFile(local + "/a.txt", 2, QString(), listener));
    EXPECT_TRUE(listener->log.isEmpty());
    // Another size: offered, sent, and the old archive goes.
    Write(local + "/a.txt", "aaa");
    ASSERT_TRUE(client->PutFile(local + "/a.txt", 2, QString(), listener));
    // The old size of 1 comes from the archived copy, although no plain a.txt exists on the agent.
    // The whole log text serves as the prefix, so name and both sizes are checked.
    EXPECT_EQ(listener->count("Overwrite a.txt 1->3"), 1);
    EXPECT_EQ(Tree(Landing(scratch, local)), Names({"a.txt.__RA3", "b.txt.__RA2", "sub/", "sub/d.txt.__RA4"}));

    // Explicit destinations: ".\" is the scratch folder; a destination
    // name renames; a destination folder takes the whole set.
    ASSERT_TRUE(client->PutFile(".\\", local + "/b.txt", 0, QString(), nullptr));
    ASSERT_TRUE(client->PutFile("./drop", local + "/b.txt", 0, "renamed.txt", nullptr));
    // A destination without a leading ".\" is also taken relative to the scratch folder. The tree
    // has no empty folder, so diff can compare it as it is.
    ASSERT_TRUE(client->PutFiles("tree", local, true, nullptr, nullptr));
    EXPECT_EQ(Read(scratch + "/b.txt"), "bb");
    EXPECT_EQ(Read(scratch + "/drop/renamed.txt"), "bb");
    EXPECT_EQ(DiffTrees(local, scratch + "/tree"), "");
}

// Shows the filter's answers at work: 1 takes an entry, 2 leaves it out, and 3 leaves it out and
// ends the walk.
TEST(RAClientUpload, FiltersDecideAndCanStopTheWalk)
{
    Dirs d;
    const QString local = d.path("local");
    for (const char* n : {"1.txt", "2.txt", "3.txt"}) Write(local + "/" + n, n);
    Write(local + "/skip/4.txt", "4");
    const QString scratch = d.path("scratch");
    Agent agent(scratch);
    auto client = Connected(agent.port(), d.path("mirror"));

    IPtr<ScriptedFilter> filter(new ScriptedFilter);
    filter->answers = {{"skip", 2}, {"3.txt", 3}};
    ASSERT_TRUE(client->PutFiles(local, true, filter, nullptr));
    // The folder "skip" is never asked about, because the answer for 3.txt ends the walk before it
    // is reached. Its own answer of 2 takes effect in the second run.
    EXPECT_EQ(filter->asked, (QStringList{"1.txt", "2.txt", "3.txt"}));
    EXPECT_EQ(Tree(Landing(scratch, local)), Names({"1.txt", "2.txt"}));

    // The flags a filter gives become the file's transfer flags.
    QDir(scratch).removeRecursively();
    // Without an answer of 3 the walk runs to its end, and 1.txt is the one file accepted through
    // the default. Its content is its own name, 5 bytes, hence the marker .__RA5.
    filter->answers = {{"2.txt", 2}, {"3.txt", 2}, {"skip", 2}};
    filter->flags = 2;
    ASSERT_TRUE(client->PutFiles(local, true, filter, nullptr));
    EXPECT_EQ(Tree(Landing(scratch, local)), Names({"1.txt.__RA5"}));
}

// Number 4 stands for a missing file and 5 for a missing folder; the text names the path as the
// caller gave it.
TEST(RAClientUpload, ErrorNumbersAndTexts)
{
    Dirs d;
    Write(d.path("local/a.txt"), "a");
    Agent agent(d.path("scratch"));
    auto client = Connected(agent.port(), d.path("mirror"));

    EXPECT_FALSE(client->PutFile(d.path("local/none.txt"), 0, QString(), nullptr));
    EXPECT_EQ(client->GetLastErrNo(), 4);
    EXPECT_EQ(client->GetLastError(), "File does not exist: " + d.path("local/none.txt"));
    // A folder is no file.
    EXPECT_FALSE(client->PutFile(d.path("local"), 0, QString(), nullptr));
    EXPECT_EQ(client->GetLastErrNo(), 4);

    EXPECT_FALSE(client->PutFiles(d.path("nodir"), true, nullptr, nullptr));
    EXPECT_EQ(client->GetLastErrNo(), 5);
    EXPECT_EQ(client->GetLastError(), "Directory does not exist: " + d.path("nodir"));
    // A path with a mask is handled as a folder plus a filter, so the missing folder is reported
    // with 5 rather than a missing file with 4.
    EXPECT_FALSE(client->PutFile(d.path("nodir/*.txt"), 0, QString(), nullptr));
    EXPECT_EQ(client->GetLastErrNo(), 5);

    EXPECT_FALSE(client->PutRemoteFile("none.txt", "copy.txt", nullptr));
    EXPECT_EQ(client->GetLastErrNo(), 4);
    EXPECT_EQ(client->GetLastError(), "File does not exist: none.txt");

    // The inclusion file is a local one. The folder "x" does not exist on the agent either, but
    // the error is about the list.
    EXPECT_FALSE(client->CleanRemoteDir("x", d.path("none.lst"), nullptr));
    EXPECT_EQ(client->GetLastErrNo(), 4);
    EXPECT_EQ(client->GetLastError(), "File does not exist: " + d.path("none.lst"));
}

// The agent is set to refuse PutFile with code 7. The client keeps that code in the low byte and
// adds a value for the operation above it: flags 2 give 0x600 + 7 = 0x607, while flags 0 and 1
// leave the plain 7. The agent's text passes through unchanged. One client runs all cases, so a
// refusal must leave the connection usable.
TEST(RAClientUpload, AgentRefusalCarriesTheOperationOfTheFlags)
{
    struct Case {
        std::int32_t flags;
        std::int32_t number;
    };
    const Case cases[] = {{2, 0x607}, {5, 0x707}, {3, 0x807}, {1, 7}, {0, 7}};
    Dirs d;
    Write(d.path("local/a.txt"), "a");
    Agent agent(
        d.path("scratch"),
        {{"failures", QJsonObject{{"PutFile", QJsonObject{{"kind", "false"}, {"code", 7}, {"text", "no room"}}}}}});
    auto client = Connected(agent.port(), d.path("mirror"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        EXPECT_FALSE(client->PutFile(d.path("local/a.txt"), c.flags, QString(), nullptr));
        EXPECT_EQ(client->GetLastErrNo(), c.number);
        EXPECT_EQ(client->GetLastError(), "no room");
    }
}

// Source and destination both lie on the agent. The source gets an old date so that a copy which
// took the current time instead would be noticed.
TEST(RAClientRemote, CopiesOnTheAgentHost)
{
    Dirs d;
    const QString scratch = d.path("scratch");
    Write(scratch + "/src/a.txt", "payload");
    SetTime(scratch + "/src/a.txt", QDateTime(QDate(2022, 1, 2), QTime(3, 4, 5)));
    Agent agent(scratch);
    auto client = Connected(agent.port(), d.path("mirror"));

    IPtr<RecordingListener> listener(new RecordingListener);
    // The empty name argument keeps the source's file name, and the folder dst is created by the
    // copy. Relative paths start at the scratch folder.
    ASSERT_TRUE(client->PutRemoteFile("dst", "src/a.txt", QString(), listener)) << qPrintable(client->GetLastError());
    EXPECT_EQ(Read(scratch + "/dst/a.txt"), "payload");
    EXPECT_EQ(Time(scratch + "/dst/a.txt"), QDateTime(QDate(2022, 1, 2), QTime(3, 4, 5)));
    EXPECT_EQ(listener->count("PreCopy"), 1);
    // Up to date: no copy.
    listener->log.clear();
    ASSERT_TRUE(client->PutRemoteFile("dst", "src/a.txt", QString(), listener));
    EXPECT_TRUE(listener->log.isEmpty());
    // Under another name, without a listener.
    ASSERT_TRUE(client->PutRemoteFile(scratch + "/src/a.txt", "b.txt", nullptr));
    EXPECT_EQ(Read(scratch + "/b.txt"), "payload");
}

// Works through removal from a single file to a whole tree, uploading again where an earlier step
// took away files that the next one needs. Paths are given as ".\" plus the local path, which the
// client turns into the place where the upload landed.
TEST(RAClientRemote, RemovalWithListenersAndFilters)
{
    Dirs d;
    const QString local = d.path("local");
    for (const char* n : {"a.txt", "b.txt", "c.bin", "sub/d.txt", "sub/e.txt"}) Write(local + "/" + n, n);
    const QString scratch = d.path("scratch");
    Agent agent(scratch);
    auto client = Connected(agent.port(), d.path("mirror"));
    const QString landing = Landing(scratch, local);
    const QString landingDir = landing;
    // A failing ASSERT inside the lambda leaves the lambda and not the test; the checks after it
    // still run.
    auto upload = [&] { ASSERT_TRUE(client->PutFiles(local, true, nullptr, nullptr)); };

    // One uploaded file, named by ".\" and its local path.
    upload();
    IPtr<RecordingListener> listener(new RecordingListener);
    ASSERT_TRUE(client->RemoveRemoteFile(".\\" + local + "/a.txt", listener)) << qPrintable(client->GetLastError());
    EXPECT_EQ(listener->log, QStringList{"Deleted " + landingDir + "/|a.txt"});
    EXPECT_FALSE(QFileInfo::exists(landing + "/a.txt"));
    EXPECT_FALSE(client->RemoveRemoteFile(".\\" + local + "/a.txt", nullptr));
    EXPECT_EQ(client->GetLastErrNo(), 4);

    // A set by mask, without a listener.
    ASSERT_TRUE(client->RemoveRemoteFile(".\\" + local + "/*.txt", nullptr));
    // The mask does not reach into subfolders: b.txt is gone, but sub/d.txt and sub/e.txt stay.
    EXPECT_EQ(Tree(landing), Names({"c.bin", "sub/", "sub/d.txt", "sub/e.txt"}));

    // A filter that stops at the second file ends the whole walk.
    upload();
    IPtr<ScriptedFilter> filter(new ScriptedFilter);
    filter->answers = {{"b.txt", 3}};
    listener->log.clear();
    ASSERT_TRUE(client->RemoveRemoteFiles(".\\" + local, true, filter, listener));
    // a.txt was accepted and deleted before b.txt stopped the walk, so a stop does not undo
    // earlier removals.
    EXPECT_EQ(filter->asked, (QStringList{"a.txt", "b.txt"}));
    EXPECT_EQ(listener->log, QStringList{"Deleted " + landingDir + "/|a.txt"});
    EXPECT_EQ(Tree(landing), Names({"b.txt", "c.bin", "sub/", "sub/d.txt", "sub/e.txt"}));

    // Skipping a folder keeps it; the rest goes.
    filter->answers = {{"sub", 2}};
    ASSERT_TRUE(client->RemoveRemoteFiles(".\\" + local, true, filter, nullptr));
    EXPECT_EQ(Tree(landing), Names({"sub/", "sub/d.txt", "sub/e.txt"}));
    // Everything, subfolders included, without filter and listener.
    ASSERT_TRUE(client->RemoveRemoteFiles(".\\" + local, true, nullptr, nullptr));
    // Tree() gives an empty string for an empty folder and for a missing one, so this holds
    // whether or not the landing folder itself remains.
    EXPECT_EQ(Tree(landing), "");
    EXPECT_FALSE(client->RemoveRemoteFiles("no/such/dir", true, nullptr, nullptr));
    EXPECT_EQ(client->GetLastErrNo(), 5);
}

// The inclusion file mixes "\" with "/" and CRLF with LF line ends, and both forms must be
// understood. Its entries begin with the name of the folder being cleaned.
TEST(RAClientRemote, CleaningKeepsWhatTheInclusionFileNames)
{
    Dirs d;
    const QString scratch = d.path("scratch");
    for (const char* n : {"app/bin/run", "app/lib/a.so", "app/lib/old.so", "app/res/x.png", "app/stale/y"})
        Write(scratch + "/" + n, n);
    Write(d.path("keep.lst"), "app\\bin\\run\r\napp/lib/a.so\napp/res/x.png\n");
    Agent agent(scratch);
    auto client = Connected(agent.port(), d.path("mirror"));
    IPtr<RecordingListener> listener(new RecordingListener);
    ASSERT_TRUE(client->CleanRemoteDir("app", d.path("keep.lst"), listener)) << qPrintable(client->GetLastError());
    // lib loses old.so but stays because a.so is listed. stale has nothing left after y and is
    // removed as well, with its own Deleted call.
    EXPECT_EQ(Tree(scratch + "/app"), Names({"bin/", "bin/run", "lib/", "lib/a.so", "res/", "res/x.png"}));
    EXPECT_EQ(listener->count("Deleted"), 3) << qPrintable(listener->log.join('\n')); // old.so, y, stale
    // With an empty list everything goes, the folder too.
    Write(d.path("none.lst"), "");
    ASSERT_TRUE(client->CleanRemoteDir("app", d.path("none.lst"), nullptr));
    EXPECT_FALSE(QFileInfo::exists(scratch + "/app"));
}

// Queries use paths relative to the scratch folder, with either separator. The listing comes
// before the symbolic link is made, which would otherwise add an entry.
TEST(RAClientRemote, QueriesOfTheAgentFileSystem)
{
    Dirs d;
    const QString scratch = d.path("scratch");
    Write(scratch + "/q/file.txt", "12345");
    SetTime(scratch + "/q/file.txt", QDateTime(QDate(2021, 6, 7), QTime(8, 9, 10)));
    QDir().mkpath(scratch + "/q/folder");
    Agent agent(scratch, {{"environment", QJsonObject{{"SDKS", "/opt/sdks"}}}});
    auto client = Connected(agent.port(), d.path("mirror"));
    const QString q = scratch + "/q";

    const TRAFileInfoArray list = client->ListFiles("q", 0x1FF, true);
    // ASSERT protects the indexing below. The first entry is the listed folder itself with its
    // full path; the others carry bare names.
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(list[0].Name, q);
    EXPECT_EQ(list[1].Name, "file.txt");
    // Bit 0x10 of the attributes marks a folder: clear for file.txt, set for the entry "folder".
    EXPECT_EQ(list[1].Attr & 0x10, 0);
    EXPECT_EQ(list[1].Size, 5);
    EXPECT_EQ(kx::toQDateTime(list[1].Date), QDateTime(QDate(2021, 6, 7), QTime(8, 9, 10)));
    EXPECT_EQ(list[2].Name, "folder");
    EXPECT_EQ(list[2].Attr & 0x10, 0x10);
    EXPECT_TRUE(client->ListFiles("no/such", 0x1FF, true).isEmpty());

    TDateTime t = 0;
    std::int64_t size = 0;
    ASSERT_TRUE(client->FileExists("q\\file.txt", t, size));
    EXPECT_EQ(size, 5);
    EXPECT_EQ(kx::toQDateTime(t), QDateTime(QDate(2021, 6, 7), QTime(8, 9, 10)));
    EXPECT_FALSE(client->FileExists("q/none", t, size));
    EXPECT_TRUE(client->DirExists("q/folder"));
    EXPECT_FALSE(client->DirExists("q/file.txt"));

    QString expanded;
    // The variable comes from the environment configured for the agent, not from that of the test
    // process.
    ASSERT_TRUE(client->ExpandPath("$SDKS/MacOSX.sdk", expanded));
    EXPECT_EQ(expanded, "/opt/sdks/MacOSX.sdk");
    // ExpandAllPaths handles a list separated by ";" item by item: the first has its variable
    // replaced, and the relative "rel" is put below the scratch folder.
    ASSERT_TRUE(client->ExpandAllPaths("${SDKS}/a;rel", expanded));
    EXPECT_EQ(expanded, "/opt/sdks/a;" + scratch + "/rel");

    ASSERT_TRUE(client->CreateSymLink("file.txt", "q/link.txt")) << qPrintable(client->GetLastError());
    // The target was given relative to the link's own folder q, and symLinkTarget() returns it as
    // an absolute path.
    EXPECT_EQ(QFileInfo(scratch + "/q/link.txt").symLinkTarget(), scratch + "/q/file.txt");
    EXPECT_FALSE(client->CreateSymLink("file.txt", "q/link.txt"));
    EXPECT_EQ(client->GetLastErrNo(), 9);
}

// Connect() fails because of the agent's version, yet on the way it copies the installer found
// below the local KPX folder. The error text tells the user where it was put.
TEST(RAClientUpload, InstallerGoesToTheScratchFolderWhenTheAgentIsTooOld)
{
    Dirs d;
    const QString kpx = d.path("kpx");
    // 70000 bytes are more than four blocks of 16384, so the installer cannot pass in a single
    // block.
    const QByteArray installer(70000, 'p');
    Write(kpx + "/Outrider/Outrider20.0.pkg", installer);
    qputenv("KPX", kpx.toLocal8Bit());
    const QString scratch = d.path("scratch");
    QDir().mkpath(scratch);
    Agent agent(scratch, {{"platform", "OSX64"}, {"version", "112.100"}});
    // Built by hand because Connected() expects Connect() to succeed.
    TRAClient client("mac1");
    client.SetHostName("127.0.0.1");
    client.SetPort(agent.port());
    client.SetPlatform("OSX64");
    EXPECT_FALSE(client.Connect());
    EXPECT_EQ(client.GetLastErrNo(), 14);
    EXPECT_EQ(
        client.GetLastError(),
        QStringLiteral("Connection refused. Outrider Server version mismatch - expecting version '11.2.13.2'.\r\n\r\n"
                       "A new Outrider Server installer package has been copied to directory '%1' on host machine "
                       "'127.0.0.1'. Please reinstall and restart the Outrider Server to resolve this problem.")
            .arg(scratch));
    EXPECT_EQ(Read(scratch + "/Outrider20.0.pkg"), installer);
    // The file lands directly in the scratch folder, without the Outrider folder of its local
    // path, and nothing else is left there.
    EXPECT_EQ(Tree(scratch), Names({"Outrider20.0.pkg"}));
    // The variable belongs to the whole test process. The checks above are EXPECTs, which continue
    // after a failure, so this line is still reached; an ASSERT would return before it.
    qunsetenv("KPX");
}
