// The folder watcher over real folders: the notification types of created,
// changed, renamed and deleted files and of folders, subfolders made after
// the watch began, an inactive watcher for a folder that cannot be watched,
// and template files reaching the service without a command.
#include "SnippetTestSupport.h"

using namespace snippettest;

namespace {

// Records what the watcher reports by overriding its notification method, so a test can look at
// the reports without a template service behind them.
class TRecordingWatcher : public TDirectoryWatcher {
public:
    struct Event {
        TNotificationType type;
        QString path1, path2;
        // Compares the type and both paths, so a lookup matches just the exact report. Events with
        // a single path carry an empty second one.
        bool operator==(const Event&) const = default;
    };
    QList<Event> events;
    // Searches the whole history, regardless of order and of further events in between, because a
    // file system may report one write more than once.
    bool seen(TNotificationType type, const QString& p1, const QString& p2 = QString()) const
    {
        return events.contains(Event{type, p1, p2});
    }

protected:
    void ShellNotification(TDirectoryWatcher* sender, TNotificationType type, const QString& p1,
                           const QString& p2) override
    {
        EXPECT_EQ(sender, this);
        events.append({type, p1, p2});
    }
};

TEST(DirectoryWatcher, ReportsTheShellsNotificationTypesBelowTheFolder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString root = dir.path() + QLatin1Char('/');
    // Made before the watch starts, so the count of 2 below is the folder itself and "before".
    writeFile(root + QStringLiteral("before/x.txt"), QStringLiteral("x"));
    TRecordingWatcher w;
    w.SetPath(dir.path());
    EXPECT_EQ(w.Path(), root) << "kept with a trailing delimiter";
    w.SetSubDirectories(true);
    w.SetActive(true);
    ASSERT_TRUE(w.Active());
    EXPECT_EQ(w.WatchedFolderCount(), 2);

    // From here on every step waits for its own report before the next one changes the disk.
    // Without the waits a file could be renamed or gone before the watcher had looked at it.
    writeFile(root + QStringLiteral("a.txt"), QStringLiteral("1"));
    ASSERT_TRUE(waitUntil([&] { return w.seen(ntFileCreate, root + QStringLiteral("a.txt")); }));
    writeFile(root + QStringLiteral("a.txt"), QStringLiteral("2"));
    ASSERT_TRUE(waitUntil([&] { return w.seen(ntFileChange, root + QStringLiteral("a.txt")); }));
    // The move crosses two watched folders and must still arrive as one rename with the old and
    // the new path, not as a deletion and a creation.
    ASSERT_TRUE(QFile::rename(root + QStringLiteral("a.txt"), root + QStringLiteral("before/b.txt")));
    ASSERT_TRUE(waitUntil(
        [&] { return w.seen(ntFileRename, root + QStringLiteral("a.txt"), root + QStringLiteral("before/b.txt")); }));
    ASSERT_TRUE(QFile::remove(root + QStringLiteral("before/b.txt")));
    ASSERT_TRUE(waitUntil([&] { return w.seen(ntFileDelete, root + QStringLiteral("before/b.txt")); }));
    // Waiting for the folder's own report first means that c.txt is written after the watcher has
    // learned of "later".
    ASSERT_TRUE(QDir().mkdir(root + QStringLiteral("later")));
    ASSERT_TRUE(waitUntil([&] { return w.seen(ntFolderCreate, root + QStringLiteral("later")); }));
    writeFile(root + QStringLiteral("later/c.txt"), QStringLiteral("c"));
    ASSERT_TRUE(waitUntil([&] { return w.seen(ntFileCreate, root + QStringLiteral("later/c.txt")); }))
        << "a subfolder made after the watch began is watched";
    ASSERT_TRUE(QDir().rename(root + QStringLiteral("later"), root + QStringLiteral("renamed")));
    ASSERT_TRUE(waitUntil(
        [&] { return w.seen(ntFolderRename, root + QStringLiteral("later"), root + QStringLiteral("renamed")); }));
    // The report must carry the new folder name. A watcher that kept the path from the time the
    // watch was set up would still say "later".
    writeFile(root + QStringLiteral("renamed/d.txt"), QStringLiteral("d"));
    ASSERT_TRUE(waitUntil([&] { return w.seen(ntFileCreate, root + QStringLiteral("renamed/d.txt")); }))
        << "a renamed subfolder reports under its new name";

    // Inactive, it reports nothing.
    w.SetActive(false);
    EXPECT_EQ(w.WatchedFolderCount(), 0);
    // Taken after the watch has ended, so that reports from the earlier steps do not count.
    // Running the event loop once gives a stray report the chance to arrive before the comparison.
    const qsizetype count = w.events.size();
    writeFile(root + QStringLiteral("e.txt"), QStringLiteral("e"));
    QCoreApplication::processEvents();
    EXPECT_EQ(w.events.size(), count);
}

// The subfolder exists from the start, so the count of 1 shows that subfolders are left out by
// default. Changing the option on an active watcher takes effect at once, without a second
// activation.
TEST(DirectoryWatcher, WithoutSubfoldersOnlyTheFolderIsWatched)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QDir().mkpath(dir.filePath(QStringLiteral("sub")));
    TRecordingWatcher w;
    w.SetPath(dir.path());
    w.SetActive(true);
    EXPECT_EQ(w.WatchedFolderCount(), 1);
    w.SetSubDirectories(true); // restarts the watch
    EXPECT_EQ(w.WatchedFolderCount(), 2);
}

// Activating does not throw for a missing or an empty path. The watcher simply stays inactive, so
// callers have to ask Active afterwards. A new watcher is used for each path so that no state
// carries over.
TEST(DirectoryWatcher, AFolderThatCannotBeWatchedTurnsTheWatcherInactive)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const QString& p : {dir.filePath(QStringLiteral("missing")), QString()}) {
        TRecordingWatcher w;
        w.SetPath(p);
        w.SetActive(true);
        EXPECT_FALSE(w.Active()) << p.toStdString();
        EXPECT_EQ(w.WatchedFolderCount(), 0);
    }
    // A file is no folder.
    writeFile(dir.filePath(QStringLiteral("f")), QString());
    TRecordingWatcher w;
    w.SetPath(dir.filePath(QStringLiteral("f")));
    w.SetActive(true);
    EXPECT_FALSE(w.Active());
}

using WatchedFoldersTest = FolderServiceTest;

// Follows template files from the disk through the watcher into the store. ValidateTemplates loads
// the folders and leaves a watcher on those that exist; after it, the test gives no further load
// command.
TEST_F(WatchedFoldersTest, FilesMadeChangedRenamedAndDeletedReachTheStoreWithoutACommand)
{
    writeFile(user(QStringLiteral("first.xml")), kpxText(QStringLiteral("first")));
    service->ValidateTemplates();
    ASSERT_GE(find(QStringLiteral("first")), 0);
    ASSERT_TRUE(manager->WatcherOf(user(QString())));
    EXPECT_TRUE(manager->WatcherOf(user(QString()))->Active());
    EXPECT_FALSE(manager->WatcherOf(ide(QString()))) << "a missing folder is not watched";

    // Created.
    writeFile(user(QStringLiteral("made.xml")),
              kpxText(QStringLiteral("made"), QStringLiteral("Ornith"), QStringLiteral("one")));
    ASSERT_TRUE(waitUntil([&] { return find(QStringLiteral("made")) >= 0; }));
    // The index and the object are kept to show that a reload changes the template in place. Code
    // that holds either one stays valid over a change of the file.
    const int index = find(QStringLiteral("made"));
    const auto t = service->GetCodeObjects(index);

    // Changed: the same index, and notifiers hear kind 2.
    notifier->calls.clear();
    writeFile(user(QStringLiteral("made.xml")),
              kpxText(QStringLiteral("made"), QStringLiteral("Ornith"), QStringLiteral("two")));
    ASSERT_TRUE(waitUntil([&] { return t->GetCode() == QLatin1String("two"); }));
    EXPECT_EQ(find(QStringLiteral("made")), index);
    EXPECT_EQ(service->GetCodeObjects(index).get(), t.get());
    ASSERT_FALSE(notifier->calls.isEmpty());
    // Looks at the last call, since one write can lead to more than one reload.
    EXPECT_EQ(notifier->calls.last().kind, ntTemplateReloaded);

    // Given a new name: the template is kept under that name.
    ASSERT_TRUE(QFile::rename(user(QStringLiteral("made.xml")), user(QStringLiteral("renamed.xml"))));
    // The shortcut alone would prove nothing, as it is the same before and after the rename. The
    // file name shows that the rename has arrived.
    ASSERT_TRUE(waitUntil([&] {
        const int i = find(QStringLiteral("made"));
        return i >= 0 && service->GetCodeObjects(i)->GetFileName() == user(QStringLiteral("renamed.xml"));
    }));

    // Deleted.
    ASSERT_TRUE(QFile::remove(user(QStringLiteral("renamed.xml"))));
    ASSERT_TRUE(waitUntil([&] { return find(QStringLiteral("made")) < 0; }));
    EXPECT_EQ(notifier->calls.last().kind, ntTemplateRemoved);

    // A subfolder made after the watch began, and a file copied into it.
    ASSERT_TRUE(QDir().mkpath(user(QStringLiteral("new/inner"))));
    ASSERT_TRUE(QFile::copy(user(QStringLiteral("first.xml")), user(QStringLiteral("new/inner/copy.xml.tmp"))));
    writeFile(user(QStringLiteral("new/inner/vs.xml")), vsText(QStringLiteral("vsnew"), QStringLiteral("Ornith")));
    ASSERT_TRUE(waitUntil([&] { return find(QStringLiteral("vsnew")) >= 0; }));
    // A file of another extension is no template file, also when it holds one.
    writeFile(user(QStringLiteral("new/inner/copy.xml.tmp")), kpxText(QStringLiteral("temporary")));
    QCoreApplication::processEvents();
    EXPECT_LT(find(QStringLiteral("temporary")), 0);

    // Saving a template the watcher then reloads keeps its index.
    const int vsIndex = find(QStringLiteral("vsnew"));
    const auto vs = service->GetCodeObjects(vsIndex);
    // Changing the code makes the template dirty, and the flag goes back once the watcher has read
    // the saved file. Waiting for it makes sure that the index is compared after the reload.
    vs->SetCode(QStringLiteral("saved"));
    service->SaveTemplate(vs);
    ASSERT_TRUE(waitUntil([&] { return !vs->GetIsDirty(); })) << "the watcher reloads what was saved";
    EXPECT_EQ(vs->GetCode(), QStringLiteral("saved"));
    EXPECT_EQ(find(QStringLiteral("vsnew")), vsIndex);
}

} // namespace
