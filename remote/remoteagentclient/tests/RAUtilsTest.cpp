/*
 * Checks the RAUtils helpers on Linux: path forms, time stamps, process and port queries, and the
 * listing, cleaning and writing of files. Most tests run a table of inputs and expected results.
 * The file tests work on real files below a temporary folder that each test gets anew, either a
 * prepared tree with links or an empty folder for written files. A recording callback plays the
 * host: CleanDir and PutFile send it messages, and its scripted replies decide whether reporting
 * or copying goes on. Output variables often start with a value that would fail the check, so a
 * call that leaves them unset is noticed.
 */
#include "RAUtils.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QProcess>
#include <QSet>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTime>

#include <functional>
#include <map>

#include <unistd.h>

using namespace RAUtils;

namespace {

// Records every message and answers from a script (1 once it runs out).
class RecordingCallback : public TVEVizerivCallback {
public:
    // The replies are used up in order, one for each message, whatever the message says. A script
    // for PutFile must therefore begin with an answer to its folder message.
    explicit RecordingCallback(QList<QJsonValue> replies = {}) : replies_(std::move(replies)) {}
    QJsonValue Execute(const QJsonValue& Arg) override
    {
        messages.append(Arg);
        return replies_.isEmpty() ? QJsonValue(QStringLiteral("1")) : replies_.takeFirst();
    }
    QList<QJsonValue> messages;

private:
    QList<QJsonValue> replies_;
};

// ASSERT_TRUE needs a function without a result and leaves only this helper, not the calling test.
// Missing parent folders are made, and without data the file is empty.
void WriteFile(const QString& path, const QByteArray& data = {})
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

// Counts days with 0001-01-01 as day 1, hence the + 1. For example, 1899-12-30 gives 693594.
std::int32_t TSDateOf(QDate d) { return std::int32_t(d.toJulianDay() - QDate(1, 1, 1).toJulianDay() + 1); }

// Gives all names below `dir` relative to it, such as "sub" and "sub/keep.txt". The System flag is
// needed for broken links to be listed, and links to folders are named but not entered, so nothing
// outside the tree is counted.
QSet<QString> NamesBelow(const QString& dir)
{
    QSet<QString> names;
    QDir d(dir);
    for (const QFileInfo& fi : d.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        names.insert(fi.fileName());
        if (fi.isDir() && !fi.isSymLink())
            for (const QString& n : NamesBelow(fi.filePath())) names.insert(fi.fileName() + "/" + n);
    }
    return names;
}

// Makes `path` impossible to delete: immutable for root (which ignores
// permissions), a read-only parent folder for anyone else.  The undo
// restores it.
bool MakeUndeletable(const QString& path, std::function<void()>& undo)
{
    if (geteuid() == 0) {
        // This fails where chattr is missing or the file system has no such attribute. `undo` is
        // then left as it was, and the caller must not go on.
        if (QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), path}) != 0) return false;
        undo = [path] { QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), path}); };
        return true;
    }
    const QString parent = QFileInfo(path).absolutePath();
    // Deleting an entry needs write permission on its folder, not on the entry itself. Read and
    // execute stay, so the entry can still be listed and looked up.
    QFile::setPermissions(parent, QFile::ReadOwner | QFile::ExeOwner);
    // This sets a fixed group of owner rights and does not bring back the earlier ones. The path
    // is captured by value because the undo runs after this function has returned.
    undo = [parent] { QFile::setPermissions(parent, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner); };
    return true;
}

} // namespace

// ------------------------------------------------------------ Linux forms

TEST(RAUtilsPlatform, RedirectionIsNeverAvailable)
{
    EXPECT_FALSE(IsWow64Process());
    // Starts as a non-null pointer, so the null found below must have been written by the call.
    void* old = reinterpret_cast<void*>(1);
    EXPECT_FALSE(DisableWow64FsRedirection(old));
    EXPECT_EQ(old, nullptr);
    EXPECT_FALSE(RevertWow64FsRedirection(old));
}

TEST(RAUtilsPaths, ExtendedAndAutoLaunchForms)
{
    // Windows forms, relative paths and the empty string all come back unchanged; no prefix for
    // long paths is added here.
    for (const char* p : {"/home/u/a.txt", "rel/x", "", "C:\\p\\q", "\\\\server\\share\\f"})
        EXPECT_EQ(FormExtendedPath(QString::fromLatin1(p)), QString::fromLatin1(p));
    // A folder with or without its trailing separator gives the same path, with exactly one "/"
    // before the name. An empty folder therefore gives a path at the root.
    const struct {
        const char* dir;
        const char* name;
        const char* out;
    } cases[] = {
        {"/tmp/app", "Project1", "/tmp/app/Project1.autolaunch"},
        {"/tmp/app/", "Project1", "/tmp/app/Project1.autolaunch"},
        {"C:\\app\\", "P", "C:/app/P.autolaunch"}, // separators in the local form
        {"", "P", "/P.autolaunch"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormAutoLaunchPath(QString::fromLatin1(c.dir), QString::fromLatin1(c.name)),
                  QString::fromLatin1(c.out));
}

// ------------------------------------------------------------ time stamps

TEST(RAUtilsTimeStamps, Table)
{
    const std::int32_t day0 = TSDateOf(QDate(1899, 12, 30));
    // The literal ties the helper TSDateOf to a known day number; without it the table could agree
    // with a wrong count.
    EXPECT_EQ(day0, 693594);
    const std::int32_t leap = TSDateOf(QDate(2024, 2, 29));
    const double leapDt = double(QDate(1899, 12, 30).daysTo(QDate(2024, 2, 29)));
    const double ms = 1.0 / 86400000.0;
    // `back` is what the reverse conversion gives. It differs from `dt` where rounding or a lost
    // sign makes the way back inexact. For -1.25 the whole part moves one day back and the
    // fraction counts as 0.25 * 86400000 = 21600000 ms. For -0.5 the whole part is zero and
    // carries no sign, so 0.5 comes back.
    const struct {
        double dt;
        std::int32_t date, time;
        double back;
    } cases[] = {
        {0.0, day0, 0, 0.0},
        {1.5, day0 + 1, 43200000, 1.5},
        {-1.25, day0 - 1, 21600000, -1.25}, // before day 0 the fraction still counts forward within the day
        {-0.5, day0, 43200000, 0.5},        // -0.5 and 0.5 are the same moment
        {leapDt + 49530123 * ms, leap, 49530123, leapDt + 49530123 * ms}, // 13:45:30.123
        {-693593.0, 1, 0, -693593.0},                                     // 0001-01-01
        {2.0 + 0.4 * ms, day0 + 2, 0, 2.0},                               // rounded to the millisecond
        {2.0 + 0.6 * ms, day0 + 2, 1, 2.0 + ms},
    };
    for (const auto& c : cases) {
        // No row expects -7, so an output that was never written fails the check.
        std::int32_t d = -7, t = -7;
        TDateTimeToTSDateTime(c.dt, d, t);
        EXPECT_EQ(d, c.date) << c.dt;
        EXPECT_EQ(t, c.time) << c.dt;
        // The tolerance of 1e-10 days is under 9 microseconds, far less than the one millisecond
        // that the rounding rows tell apart.
        EXPECT_NEAR(TSDateTimeToTDateTime(c.date, c.time), c.back, 1e-10) << c.dt;
    }
    // A date must be at least 1 and a time must lie between 0 and 86399999. The last pair is one
    // past the end of the day.
    for (auto [d, t] : {std::pair{0, 0}, {-5, 0}, {1, -1}, {1, 86400000}})
        EXPECT_THROW(TSDateTimeToTDateTime(d, t), EConvertError) << d << "." << t;
}

// ------------------------------------------------------------ processes and ports

TEST(RAUtilsProcess, IsAppRunningTable)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    // A program of a name nothing else runs, in a folder of its own.
    const QString prog = tmp.filePath(QStringLiteral("kxSleepProbe%1").arg(getpid()));
    // A copy of sleep gives a real process whose name holds this test's process id, so searching
    // by name alone cannot hit an unrelated program.
    ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/sleep"), prog));
    QFile::setPermissions(prog, QFile::ReadOwner | QFile::ExeOwner);
    QProcess child;
    child.start(prog, {QStringLiteral("30")});
    // The table must not be read before the child is running, or the rows that expect true would
    // depend on timing.
    ASSERT_TRUE(child.waitForStarted());

    const QString self = QCoreApplication::applicationFilePath();
    const QString name = QFileInfo(prog).fileName();
    // With `matchPath` false only the file name counts, so a folder that does not exist still
    // matches. With true the folder must be the same after links, ".." and separators are
    // resolved. The row for `self` shows that the calling process is counted too.
    const struct {
        QString file;
        bool matchPath;
        bool running;
    } cases[] = {
        {prog, true, true},
        {prog, false, true},
        {prog.toUpper(), false, true},                                      // name without regard to case
        {QStringLiteral("/elsewhere/") + name, false, true},                // name only
        {QStringLiteral("/elsewhere/") + name, true, false},                // folder must match
        {tmp.path() + "/sub/../" + name, true, true},                       // folder compared in canonical form
        {QString(tmp.path()).replace('/', '\\') + "\\" + name, true, true}, // either separator
        {name, false, true},
        {self, true, true},
        {QStringLiteral("/usr/bin/kx-no-such-program"), false, false},
    };
    // The row with "/sub/../" needs this folder, since a path through a missing folder has no
    // canonical form.
    QDir(tmp.path()).mkdir(QStringLiteral("sub"));
    for (const auto& c : cases) EXPECT_EQ(IsAppRunning(c.file, c.matchPath), c.running) << qPrintable(c.file);

    child.kill();
    // Waiting also collects the ended child; otherwise it could stay in the process table as a
    // zombie and be found by the next check.
    child.waitForFinished();
    EXPECT_FALSE(IsAppRunning(prog, false));
}

TEST(RAUtilsProcess, UnusedPortCanBeBound)
{
    const int port = GetUnusedPort();
    // Zero has to be ruled out first, because listening on port 0 lets the system pick any free
    // port and would succeed regardless. The upper bound keeps the cast to quint16 from changing
    // the number.
    ASSERT_GT(port, 0);
    ASSERT_LT(port, 65536);
    QTcpServer server;
    EXPECT_TRUE(server.listen(QHostAddress::AnyIPv4, quint16(port)));
}

// ------------------------------------------------------------ listing

class RAUtilsTree : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        root = tmp.filePath(QStringLiteral("root")) + "/";
        outside = tmp.filePath(QStringLiteral("outside"));
        WriteFile(root + "a.txt", "a");
        WriteFile(root + "B.TXT", "b");
        WriteFile(root + "c.log", "c");
        WriteFile(root + ".hidden.txt", "h");
        WriteFile(root + "empty.txt");
        WriteFile(root + "sub/inner.txt", "i");
        WriteFile(root + "sub/keep.txt", "k");
        WriteFile(root + "sub2/nested/deep.bin", "d");
        QDir().mkpath(root + "emptydir");
        WriteFile(outside + "/precious.txt", "p");
        // The three links cover different cases: one to a file in the tree, one to a folder
        // outside it, and one whose target does not exist. The outside folder shows whether
        // cleaning ever follows a link.
        ASSERT_TRUE(QFile::link(root + "a.txt", root + "link-to-file.txt"));
        ASSERT_TRUE(QFile::link(outside, root + "link-to-dir"));
        ASSERT_TRUE(QFile::link(root + "missing", root + "broken-link"));
    }
    // A failed ASSERT leaves a test before it can call `undo` itself. This body runs before the
    // member `tmp` is destroyed, so the temporary folder can still be removed with all it holds.
    ~RAUtilsTree() override
    {
        if (undo) undo();
    }

    QTemporaryDir tmp;
    QString root;    // with a trailing "/"
    QString outside; // a folder the tree links to
    std::function<void()> undo;
};

TEST_F(RAUtilsTree, ListFilesTable)
{
    // Only the addresses of these two matter: each listed entry carries one of them as its object,
    // which tells files from folders.
    static char fileTag = 0, dirTag = 0;
    // In the case-sensitive order used below, "." comes before capitals and capitals before small
    // letters. A broken link is listed as a file, while a link to a folder counts as a folder.
    const QStringList files = {".hidden.txt", "B.TXT",     "a.txt",           "broken-link",
                               "c.log",       "empty.txt", "link-to-file.txt"};
    const QStringList dirs = {"emptydir", "link-to-dir", "sub", "sub2"};
    const QStringList txt = {".hidden.txt", "B.TXT", "a.txt", "empty.txt", "link-to-file.txt"};
    // `hasFilter` is separate from `filter` so that the table can tell a null pointer from an
    // empty list. Masks ignore case, so "*.txt" finds B.TXT, and "?" stands for exactly one
    // character, so "?.txt" leaves out empty.txt.
    const struct {
        bool includeDirs;
        QJsonArray filter;
        bool hasFilter;
        QStringList files, dirs;
    } cases[] = {
        {false, {}, false, files, {}},
        {true, {}, false, files, dirs},
        {true, {}, true, files, dirs}, // an empty filter list filters nothing
        {false, {"*.txt"}, true, txt, {}},
        {true, {"*.TXT", "*.log"}, true, txt, dirs}, // first mask only; folders always
        {false, {"?.txt"}, true, {"B.TXT", "a.txt"}, {}},
        {false, {"*"}, true, files, {}},
        {false, {"e*y.t?t"}, true, {"empty.txt"}, {}},
    };
    for (const auto& c : cases) {
        const TStringList list = ListFiles(root, c.includeDirs, c.hasFilter ? &c.filter : nullptr, &fileTag, &dirTag);
        QStringList gotFiles, gotDirs;
        // Whatever does not carry the folder tag lands among the files, so an entry with a wrong
        // tag would upset that comparison.
        for (int i = 0; i < list.Count(); ++i) (list.Objects(i) == &dirTag ? gotDirs : gotFiles) << list[i];
        gotFiles.sort(Qt::CaseSensitive);
        gotDirs.sort(Qt::CaseSensitive);
        EXPECT_EQ(gotFiles, c.files) << c.includeDirs << " " << c.filter.size();
        EXPECT_EQ(gotDirs, c.dirs) << c.includeDirs << " " << c.filter.size();
    }
    // Without the trailing separator, and for folders with nothing to list.
    EXPECT_EQ(ListFiles(root + "sub", false, nullptr, &fileTag, &dirTag).Count(), 2);
    EXPECT_TRUE(ListFiles(root + "emptydir/", true, nullptr, &fileTag, &dirTag).IsEmpty());
    // A missing folder gives an empty list and no exception, so callers cannot tell it from an
    // empty one.
    EXPECT_TRUE(ListFiles(root + "no-such-dir/", true, nullptr, &fileTag, &dirTag).IsEmpty());
}

// ------------------------------------------------------------ cleaning

TEST_F(RAUtilsTree, CleanDirAsTopDeletesEverythingAndReports)
{
    IPtr<RecordingCallback> cb(new RecordingCallback);
    bool all = false;
    EXPECT_TRUE(CleanDir(root, {}, cb, true, all));
    EXPECT_TRUE(all);
    EXPECT_FALSE(QFileInfo::exists(root));
    // Links went as links: what they point to is untouched.
    EXPECT_TRUE(QFileInfo::exists(outside + "/precious.txt"));

    QSet<QString> got;
    for (const QJsonValue& m : cb->messages) {
        const QJsonArray a = m.toArray();
        ASSERT_EQ(a.size(), 3);
        // Each message is an array of false, a folder and a name. A deleted file gives its folder
        // with a trailing "/" and its name; a deleted folder gives its own path without the "/"
        // and an empty name.
        EXPECT_EQ(a[0], QJsonValue(false));
        got.insert(a[1].toString() + "|" + a[2].toString());
    }
    // For example, sub/ yields "sub/|inner.txt" and "sub/|keep.txt", then "sub|" once it is empty.
    // The link to a folder is reported in the form used for files, and the top folder keeps the
    // "/" it was passed with.
    const QSet<QString> expected = {root + "|.hidden.txt",
                                    root + "|B.TXT",
                                    root + "|a.txt",
                                    root + "|broken-link",
                                    root + "|c.log",
                                    root + "|empty.txt",
                                    root + "|link-to-file.txt",
                                    root + "|link-to-dir",
                                    root + "sub/|inner.txt",
                                    root + "sub/|keep.txt",
                                    root + "sub|",
                                    root + "sub2/nested/|deep.bin",
                                    root + "sub2/nested|",
                                    root + "sub2|",
                                    root + "emptydir|",
                                    root + "|"};
    EXPECT_EQ(got, expected);
    // The set hides the order, which may vary, but it would also hide a deletion reported twice;
    // comparing the counts catches that.
    EXPECT_EQ(cb->messages.size(), expected.size());
    EXPECT_EQ(cb->messages.last().toArray()[1].toString(), root); // the folder itself last
}

TEST_F(RAUtilsTree, CleanDirKeepsListedPathsWithoutRegardToCase)
{
    IPtr<RecordingCallback> cb(new RecordingCallback);
    bool all = true;
    // A listed folder protects everything below it, as sub2 does. A listed file also keeps the
    // folders above it, so sub stays although only keep.txt in it was named.
    const TStringList keep(QStringList{root + "SUB/Keep.txt", root + "sub2", root + "c.log"});
    EXPECT_TRUE(CleanDir(root, keep, cb, true, all));
    // The result is true even though entries remain; only `all` says whether everything went.
    EXPECT_FALSE(all);
    EXPECT_EQ(NamesBelow(root),
              (QSet<QString>{"sub", "sub/keep.txt", "sub2", "sub2/nested", "sub2/nested/deep.bin", "c.log"}));
}

TEST_F(RAUtilsTree, CleanDirOfOnlyKeptFilesDeletesNothing)
{
    const QString dir = root + "sub";
    IPtr<RecordingCallback> cb(new RecordingCallback);
    bool all = true;
    EXPECT_TRUE(CleanDir(dir, TStringList(QStringList{dir + "/inner.txt", dir + "/keep.txt"}), cb, true, all));
    EXPECT_FALSE(all);
    EXPECT_EQ(NamesBelow(dir), (QSet<QString>{"inner.txt", "keep.txt"}));
    // Kept entries are not reported, and the top folder stays because it is not empty, although
    // its deletion was asked for.
    EXPECT_TRUE(cb->messages.isEmpty());
}

TEST_F(RAUtilsTree, CleanDirNotTopLeavesTheFolderAndWorksWithoutCallback)
{
    bool all = false;
    EXPECT_TRUE(CleanDir(root + "sub2", {}, nullptr, false, all));
    // `all` speaks of the contents: it is true although the folder itself was left standing on
    // request.
    EXPECT_TRUE(all);
    EXPECT_TRUE(QFileInfo(root + "sub2").isDir());
    EXPECT_TRUE(NamesBelow(root + "sub2").isEmpty());
}

TEST_F(RAUtilsTree, CleanDirReplyFourStopsTheReportsOfThatCall)
{
    // The reply may come as text or as a number. Three files and their folder would make four
    // reports; after the first reply of 4 no more are sent, yet the deleting goes on to the end.
    // That also leaves the path free for the second round.
    for (const QJsonValue& stop : {QJsonValue(QStringLiteral("4")), QJsonValue(4)}) {
        const QString dir = tmp.filePath(QStringLiteral("flat"));
        for (const char* n : {"x1", "x2", "x3"}) WriteFile(dir + "/" + n);
        IPtr<RecordingCallback> cb(new RecordingCallback({stop}));
        bool all = false;
        EXPECT_TRUE(CleanDir(dir, {}, cb, true, all));
        EXPECT_TRUE(all);
        EXPECT_FALSE(QFileInfo::exists(dir));
        EXPECT_EQ(cb->messages.size(), 1);
    }
}

TEST_F(RAUtilsTree, CleanDirRaisesOnWhatItCannotDelete)
{
    // `entry` is the thing that cannot be deleted, and the cleaning starts from its parent folder.
    // Files and folders have their own message and number.
    const struct {
        QString entry;
        QString message;
        int number;
    } cases[] = {
        {root + "sub/inner.txt", "Unable to delete file: " + root + "sub/inner.txt", 17},
        {root + "sub2/nested", "Unable to delete directory: " + root + "sub2/nested", 18},
    };
    for (const auto& c : cases) {
        const QString entry = c.entry;
        // For a folder: empty it first so that only its removal fails.
        if (QFileInfo(entry).isDir()) QFile::remove(entry + "/deep.bin");
        ASSERT_TRUE(MakeUndeletable(entry, undo));
        bool all = true;
        try {
            CleanDir(QFileInfo(entry).path(), {}, nullptr, true, all);
            ADD_FAILURE() << "no exception for " << qPrintable(entry);
        } catch (const RAClientBase::TRAException& e) {
            // The text and number come from LastError and LastErrNo; Message() stays empty, so a
            // handler that shows only Message() would show nothing.
            EXPECT_EQ(e.LastError(), c.message);
            EXPECT_EQ(e.LastErrNo(), c.number);
            EXPECT_TRUE(e.Message().isEmpty());
        }
        EXPECT_TRUE(QFileInfo::exists(entry));
        undo();
        // Cleared so that the destructor does not undo the same step a second time.
        undo = nullptr;
    }
}

// ------------------------------------------------------------ writing

class RAUtilsPut : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(tmp.isValid()); }

    // 2023-05-06 07:08:09.123 local time (UTC in the tests).
    const std::int32_t tsDate = TSDateOf(QDate(2023, 5, 6));
    // Milliseconds since midnight: 7:08:09 is 25689 seconds, which with the .123 gives 25689123.
    const std::int32_t tsTime = ((7 * 60 + 8) * 60 + 9) * 1000 + 123;
    const QDateTime stamp = QDateTime(QDate(2023, 5, 6), QTime(7, 8, 9, 123));

    static QByteArray Data(int size)
    {
        // The bytes need no initial value because the loop sets each one. Neighbouring bytes
        // differ, so contents that are shifted or cut short do not compare equal.
        QByteArray d(size, Qt::Uninitialized);
        for (int i = 0; i < size; ++i) d[i] = char(i * 31 + 7);
        return d;
    }

    // Names in the folder of `path` that are not `path` itself: left-over
    // temporary files.
    QStringList Strays(const QString& path) const
    {
        // Hidden names are included because a temporary file may begin with a dot.
        QStringList s = QDir(QFileInfo(path).path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        s.removeAll(QFileInfo(path).fileName());
        return s;
    }

    QTemporaryDir tmp;
};

TEST_F(RAUtilsPut, RepliesTable)
{
    const QByteArray data = Data(40000); // blocks of 16384, 16384, 7232
    // Reply 4 silences the messages but copies to the end. Reply 3 gives up and leaves no file.
    // Reply 0, or one that is not a number, stops and keeps what has been copied: stopping at the
    // second message keeps 16384 + 16384 = 32768 bytes and still returns true.
    const struct {
        const char* what;
        QList<QJsonValue> replies; // to the progress messages
        bool result;
        qint64 keptSize; // -1: no file
        int progressMessages;
    } cases[] = {
        {"continue", {}, true, 40000, 3},
        {"continue as number", {1, 1, 1}, true, 40000, 3},
        {"silent after first", {QStringLiteral("4")}, true, 40000, 1},
        {"abort at second", {QStringLiteral("1"), QStringLiteral("3")}, false, -1, 2},
        {"stop at second keeps", {QStringLiteral("1"), QStringLiteral("0")}, true, 32768, 2},
        {"unreadable reply stops", {QStringLiteral("x")}, true, 16384, 1},
    };
    for (const auto& c : cases) {
        const QString path = tmp.filePath(QStringLiteral("new/dirs/%1.bin").arg(QString::fromLatin1(c.what)));
        QBuffer in;
        in.setData(data);
        in.open(QIODevice::ReadOnly);
        // The first message names the folder, and its reply has no effect. The same kind of
        // unreadable text would stop the copy if it answered a progress message.
        QList<QJsonValue> replies = {QJsonValue(QStringLiteral("ignored"))};
        replies += c.replies;
        IPtr<RecordingCallback> cb(new RecordingCallback(replies));
        EXPECT_EQ(PutFile(path, tsDate, tsTime, data.size(), &in, 0, cb), c.result) << c.what;

        ASSERT_EQ(cb->messages.size(), 1 + c.progressMessages) << c.what;
        EXPECT_EQ(cb->messages[0], QJsonValue(tmp.filePath(QStringLiteral("new/dirs/")))) << c.what;
        // Totals are running sums sent as text after each block, so the last is the full size and
        // not the 7232 bytes of the final block.
        const char* totals[] = {"16384", "32768", "40000"};
        for (int i = 0; i < c.progressMessages; ++i)
            EXPECT_EQ(cb->messages[1 + i], QJsonValue(QString::fromLatin1(totals[i]))) << c.what;

        QFileInfo fi(path);
        if (c.keptSize < 0) {
            EXPECT_FALSE(fi.exists()) << c.what;
        } else {
            ASSERT_TRUE(fi.exists()) << c.what;
            EXPECT_EQ(fi.size(), c.keptSize) << c.what;
            // A file cut short by a stop gets the requested time as well, so its time stamp does
            // not show that it is incomplete.
            EXPECT_EQ(fi.lastModified(), stamp) << c.what;
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_EQ(f.readAll(), data.left(c.keptSize)) << c.what;
        }
    }
    // Only the written files are in the folder: no temporary file stayed.
    QStringList left = QDir(tmp.filePath(QStringLiteral("new/dirs")))
                           .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    // Six cases were run and the aborted one left no file.
    EXPECT_EQ(left.size(), 5) << qPrintable(left.join(' '));
}

TEST_F(RAUtilsPut, EmptyStreams)
{
    // The stream is empty in both rows, so only the announced size differs. Getting nothing when
    // 10 bytes were promised is a failure without an exception, and no file is made.
    const struct {
        qint64 size;
        bool result;
        bool exists;
    } cases[] = {
        {0, true, true},    // an empty file with the given time
        {10, false, false}, // nothing could be copied
    };
    for (const auto& c : cases) {
        const QString path = tmp.filePath(QStringLiteral("e%1.txt").arg(c.size));
        QBuffer in;
        in.open(QIODevice::ReadOnly);
        IPtr<RecordingCallback> cb(new RecordingCallback);
        EXPECT_EQ(PutFile(path, tsDate, tsTime, c.size, &in, 0, cb), c.result);
        QFileInfo fi(path);
        EXPECT_EQ(fi.exists(), c.exists);
        if (c.exists) {
            EXPECT_EQ(fi.size(), 0);
            EXPECT_EQ(fi.lastModified(), stamp);
        }
        // The folder, then the total after the empty read.
        EXPECT_EQ(cb->messages, (QList<QJsonValue>{QJsonValue(tmp.path() + "/"), QJsonValue(QStringLiteral("0"))}));
    }
    // Nothing but e0.txt may be in the folder, which also proves that the failed row left no
    // e10.txt and no temporary file.
    EXPECT_EQ(Strays(tmp.filePath(QStringLiteral("e0.txt"))), QStringList());
}

TEST_F(RAUtilsPut, ReplacesAnOlderFileOnlyWhenTheCopyIsKept)
{
    const QString path = tmp.filePath(QStringLiteral("tool"));
    WriteFile(path, "old contents");
    // Execution by others is a right that a newly created file does not normally have, so finding
    // it at the end shows that it was taken over from the old file.
    QFile::setPermissions(path,
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther);
    const QByteArray data = Data(20000);
    {
        // Aborted: the old file stays whole.
        QBuffer in;
        in.setData(data);
        in.open(QIODevice::ReadOnly);
        // The first reply answers the folder message and the 3 answers the first block, so the
        // copy is given up with 16384 of the 20000 bytes read.
        IPtr<RecordingCallback> cb(
            new RecordingCallback({QJsonValue(QStringLiteral("1")), QJsonValue(QStringLiteral("3"))}));
        EXPECT_FALSE(PutFile(path, tsDate, tsTime, data.size(), &in, 0, cb));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), QByteArray("old contents"));
    }
    {
        // An invalid time stamp raises; the old file stays whole.
        QBuffer in;
        in.setData(data);
        in.open(QIODevice::ReadOnly);
        // Date 0 lies just below the lowest valid day, 1. The exception must come before the old
        // file is replaced.
        EXPECT_THROW(PutFile(path, 0, tsTime, data.size(), &in, 0, nullptr), EConvertError);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), QByteArray("old contents"));
    }
    {
        // Kept, without a callback: the new contents, with the old permissions.
        QBuffer in;
        in.setData(data);
        in.open(QIODevice::ReadOnly);
        EXPECT_TRUE(PutFile(path, tsDate, tsTime, data.size(), &in, 0, nullptr));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), data);
        EXPECT_TRUE(QFileInfo(path).permissions() & QFile::ExeOther);
        EXPECT_EQ(QFileInfo(path).lastModified(), stamp);
    }
    EXPECT_EQ(Strays(path), QStringList());
}

TEST_F(RAUtilsPut, FailuresRaiseAndLeaveNothingBehind)
{
    // The target's folder is a file: nothing can be created.
    WriteFile(tmp.filePath(QStringLiteral("plain")), "x");
    QBuffer in;
    in.setData("data");
    in.open(QIODevice::ReadOnly);
    // "plain" is a file, so it cannot serve as a folder for f.txt, and the failure comes before
    // any data is read.
    EXPECT_THROW(PutFile(tmp.filePath(QStringLiteral("plain/f.txt")), tsDate, tsTime, 4, &in, 0, nullptr),
                 EFCreateError);

    // A stream that fails to read.
    QBuffer closed;
    closed.setData("data");
    // A buffer opened only for writing reports an error on reading. That must raise, unlike the
    // empty stream above, which just gives false.
    closed.open(QIODevice::WriteOnly);
    const QString path = tmp.filePath(QStringLiteral("r.txt"));
    EXPECT_THROW(PutFile(path, tsDate, tsTime, 4, &closed, 0, nullptr), EStreamError);
    EXPECT_FALSE(QFileInfo::exists(path));
    // The whole folder is listed, so a temporary file left by either failure would be seen next to
    // "plain".
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{"plain"});
}
