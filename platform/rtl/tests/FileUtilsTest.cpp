/*
 * Checks that replacing a file installs the complete new content or leaves the old target as it
 * was, with no temporary file beside it. Each test works in its own QTemporaryDir, sets up a
 * target with plain Qt and POSIX calls, runs the kx functions, then reads content, mode and folder
 * listing back through the small helpers. Failures are provoked with a file size limit, a
 * read-only folder or a target that cannot be renamed over. The limit and its signal handler
 * belong to the whole process, so a test must put them back before it goes on to its checks.
 */
#include "rtl/FileUtils.h"

#include "kxtest/QtPrinters.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <vector>

namespace {

// Returns a marker text when the file cannot be opened, so that a missing target is not mistaken
// for an empty one in the checks that expect QByteArray().
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// The assertion leaves just this helper, not the calling test, which runs on after a failed open.
// The bytes are flushed and the file closed when f is destroyed on return.
void writePlain(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// The mask keeps the permission bits together with setuid, setgid and sticky, and drops the file
// type. A failed stat gives 0, which matches none of the modes the tests expect.
mode_t modeOf(const QString& path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return 0;
    return st.st_mode & 07777;
}

// Hidden and system entries are listed too, so a leftover temporary file shows up even if its name
// starts with a dot. Sorting by name makes the list comparable with a fixed one.
QStringList entries(const QString& dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// Drops, for the calling thread, the capabilities that let root ignore file
// permissions; restores them when it goes.  Without root it changes nothing.
class WithoutPermissionOverride {
public:
    WithoutPermissionOverride()
    {
        header_.version = _LINUX_CAPABILITY_VERSION_3;
        // A pid of 0 stands for the calling thread.
        header_.pid = 0;
        // If the current sets cannot be read, active_ stays false and the destructor leaves the
        // thread alone.
        if (::syscall(SYS_capget, &header_, saved_) != 0) return;
        __user_cap_data_struct reduced[2] = {saved_[0], saved_[1]};
        // The sets are stored as two 32-bit words: cap / 32 picks the word and cap % 32 the bit.
        // CAP_DAC_OVERRIDE is 1, so it clears bit 1 of word 0. Just the effective set is reduced;
        // the permitted set keeps the capabilities, without which the destructor could not raise
        // them again.
        for (int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER})
            reduced[cap / 32].effective &= ~(1u << (cap % 32));
        active_ = ::syscall(SYS_capset, &header_, reduced) == 0;
    }
    ~WithoutPermissionOverride()
    {
        if (active_) ::syscall(SYS_capset, &header_, saved_);
    }

private:
    __user_cap_header_struct header_{};
    // The sets as they were before the reduction; version 3 of the interface needs two elements,
    // as capabilities go beyond 32 bits.
    __user_cap_data_struct saved_[2]{};
    bool active_ = false;
};

TEST(WriteFileAtomically, WritesNewAndReplacesOldLeavingNoTemporaryFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("target.txt"));
    QString error;
    ASSERT_TRUE(kx::writeFileAtomically(path, "first", std::nullopt, &error)) << error.toStdString();
    EXPECT_EQ(readAll(path), QByteArray("first"));

    ::chmod(QFile::encodeName(path).constData(), 0640);
    // The mode was set to 0640 just before. With no permissions passed, the replacement has to
    // take over the mode of the file it replaces.
    ASSERT_TRUE(kx::writeFileAtomically(path, "second", std::nullopt, &error));
    EXPECT_EQ(readAll(path), QByteArray("second"));
    EXPECT_EQ(modeOf(path), 0640u); // an existing file keeps its mode

    // Empty content is a valid save: the target ends up with zero length instead of keeping
    // "second".
    ASSERT_TRUE(kx::writeFileAtomically(path, QByteArray(), std::nullopt, &error));
    EXPECT_EQ(readAll(path), QByteArray());
    EXPECT_EQ(entries(dir.path()), QStringList{QStringLiteral("target.txt")});
}

// Written piece by piece, the target keeps its old content until commit;
// a writer discarded or destroyed before commit leaves it and no temporary
// file; a write after a failed step fails with the file's message.
TEST(WriteFileAtomically, APieceByPieceWriterReplacesTheTargetOnlyOnCommit)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("target.txt"));
    writePlain(path, "old");
    QString error;
    {
        kx::AtomicFileWriter file;
        ASSERT_TRUE(file.open(path, std::nullopt, &error)) << error.toStdString();
        ASSERT_TRUE(file.write("new ") && file.write("text"));
        // The temporary file is read through a second handle while the writer is still open, so
        // both pieces must already have reached the file before commit.
        EXPECT_EQ(readAll(file.temporaryPath()), QByteArray("new text"));
        EXPECT_EQ(readAll(path), QByteArray("old"));
        ASSERT_TRUE(file.commit(&error)) << error.toStdString();
        EXPECT_FALSE(file.isOpen());
        // Commit closes the writer, so a later write is refused and its message still names the
        // target path.
        EXPECT_FALSE(file.write("late", &error));
        EXPECT_TRUE(error.startsWith(QStringLiteral("Cannot create file \"%1\".").arg(path))) << error.toStdString();
    }
    EXPECT_EQ(readAll(path), QByteArray("new text"));
    // The first pass drops the content through discard(), the second leaves that to the destructor
    // at the end of the loop body. Both must leave the committed text and a folder holding just
    // the target.
    for (const bool destroy : {false, true}) {
        kx::AtomicFileWriter file;
        ASSERT_TRUE(file.open(path) && file.write("dropped"));
        if (!destroy) file.discard();
    }
    EXPECT_EQ(readAll(path), QByteArray("new text"));
    EXPECT_EQ(entries(dir.path()), QStringList{QStringLiteral("target.txt")});
    kx::AtomicFileWriter missing;
    // The parent folder does not exist and is not created, so open itself fails and the message
    // names the path.
    EXPECT_FALSE(missing.open(dir.filePath(QStringLiteral("missing/x.txt")), std::nullopt, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("missing"))) << error.toStdString();
}

TEST(WriteFileAtomically, SecretFilesGetMode0600)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("secret.ini"));
    writePlain(path, "old");
    ::chmod(QFile::encodeName(path).constData(), 0644);
    // Permissions passed explicitly win over the mode of the existing file, here 0644. The second
    // half checks that a target which did not exist before gets 0600 as well.
    ASSERT_TRUE(kx::writeFileAtomically(path, "password=x", kx::ownerOnlyPermissions()));
    EXPECT_EQ(modeOf(path), 0600u);
    const QString fresh = dir.filePath(QStringLiteral("fresh.ini"));
    ASSERT_TRUE(kx::writeFileAtomically(fresh, "y", kx::ownerOnlyPermissions()));
    EXPECT_EQ(modeOf(fresh), 0600u);
}

TEST(WriteFileAtomically, FollowsASymbolicLink)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString real = dir.filePath(QStringLiteral("real.txt"));
    const QString link = dir.filePath(QStringLiteral("link.txt"));
    writePlain(real, "old");
    ASSERT_TRUE(QFile::link(real, link));
    ASSERT_TRUE(kx::writeFileAtomically(link, "new"));
    // Renaming a new file directly over the link would turn it into a regular file and leave
    // real.txt with its old text, so the link has to be resolved first.
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(readAll(real), QByteArray("new"));
}

TEST(WriteFileAtomically, FailedRenameKeepsTheOldTarget)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The target is a folder with contents: renaming a file over it fails.
    const QString target = dir.filePath(QStringLiteral("busy"));
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("busy")));
    writePlain(target + QStringLiteral("/inner.txt"), "kept");
    QString error;
    EXPECT_FALSE(kx::writeFileAtomically(target, "new", std::nullopt, &error));
    // The prefix stops before the closing quote, so the rest of the message is not checked here.
    EXPECT_TRUE(error.startsWith(QStringLiteral("Cannot create file \"") + target)) << error.toStdString();
    EXPECT_EQ(readAll(target + QStringLiteral("/inner.txt")), QByteArray("kept"));
    EXPECT_EQ(entries(dir.path()), QStringList{QStringLiteral("busy")});
}

// A text held in pieces is saved as the pieces one after the other (empty
// pieces too); a piece that fails part-way keeps the old file.
TEST(WriteFileAtomically, PiecesAreWrittenInOrder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("unit.pas"));
    const QByteArray large(300 * 1024, 'y');
    // The views do not own their bytes, so large must outlive them. The pieces add up to 3 + 7 + 0
    // + 307200 + 6 = 307216 bytes, and the empty view in the middle must not end the output early.
    const std::vector<QByteArrayView> pieces{QByteArrayView("\xEF\xBB\xBF"), QByteArrayView("unit A;"),
                                             QByteArrayView(), QByteArrayView(large), QByteArrayView("\r\nend.")};
    QString error;
    ASSERT_TRUE(kx::writeFileAtomically(path, pieces, std::nullopt, &error)) << error.toStdString();
    EXPECT_EQ(readAll(path), QByteArray("\xEF\xBB\xBFunit A;") + large + QByteArray("\r\nend."));
    EXPECT_EQ(entries(dir.path()), QStringList{QStringLiteral("unit.pas")});

    // No pieces at all gives an empty file, not an error.
    ASSERT_TRUE(kx::writeFileAtomically(path, std::span<const QByteArrayView>(), std::nullopt, &error));
    EXPECT_EQ(readAll(path), QByteArray());

    writePlain(path, "the old contents");
    struct rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // By default SIGXFSZ ends the process when a write passes the size limit; ignored, the write
    // fails with an error that the code can report.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    // Lowering just the soft limit lets an unprivileged process raise it again afterwards. The
    // first two pieces take 10 bytes, so the limit of 1024 is hit inside the large one.
    small.rlim_cur = 1024;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // The result is stored and checked later, because the limit also applies to other files this
    // process writes and must be lifted first.
    const bool ok = kx::writeFileAtomically(path, pieces, std::nullopt, &error);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(ok);
    EXPECT_EQ(readAll(path), QByteArray("the old contents"));
    EXPECT_EQ(entries(dir.path()), QStringList{QStringLiteral("unit.pas")});
}

TEST(WriteFileAtomically, FailedWriteKeepsTheOldFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("data.bin"));
    writePlain(path, "the old contents");

    // Limit the size of files this process may write, so the write fails
    // part-way (as on a full disk).
    struct rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    small.rlim_cur = 1024;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    QString error;
    // 65536 bytes against a limit of 1024: the write can start but not finish. The limit and the
    // handler are restored before the result is checked.
    const bool ok = kx::writeFileAtomically(path, QByteArray(64 * 1024, 'x'), std::nullopt, &error);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(ok);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(readAll(path), QByteArray("the old contents"));
    EXPECT_EQ(entries(dir.path()), QStringList{QStringLiteral("data.bin")});
}

TEST(WriteFileAtomically, ReadOnlyFolderKeepsTheOldFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString sub = dir.filePath(QStringLiteral("ro"));
    ASSERT_TRUE(QDir().mkpath(sub));
    const QString path = sub + QStringLiteral("/settings.ini");
    writePlain(path, "old");
    // Without write permission on the folder no entry can be created or renamed in it, although
    // settings.ini itself stays writable for its owner. The save must therefore fail and not fall
    // back to writing in place.
    ASSERT_EQ(::chmod(QFile::encodeName(sub).constData(), 0555), 0);
    bool ok;
    QString error;
    {
        // Root would pass the folder's permission check, so the override is dropped for the call
        // alone. The folder gets its write permission back after this block, which lets
        // QTemporaryDir remove the contents.
        WithoutPermissionOverride guard;
        ok = kx::writeFileAtomically(path, "new", std::nullopt, &error);
    }
    ::chmod(QFile::encodeName(sub).constData(), 0755);
    EXPECT_FALSE(ok);
    // The message ends with the system's text for EACCES, so the errno of the failing step must
    // survive any cleanup done before the message is built.
    EXPECT_TRUE(error.endsWith(QString::fromLocal8Bit(std::strerror(EACCES)))) << error.toStdString();
    EXPECT_EQ(readAll(path), QByteArray("old"));
    EXPECT_EQ(entries(sub), QStringList{QStringLiteral("settings.ini")});
}

TEST(ReadFileBytes, ReadsOrExplains)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("f"));
    // The explicit length keeps the zero byte and the b after it; without it the array would stop
    // after the a.
    writePlain(path, QByteArray("a\0b", 3));
    QByteArray bytes;
    ASSERT_TRUE(kx::readFileBytes(path, &bytes));
    EXPECT_EQ(bytes, QByteArray("a\0b", 3));
    QString error;
    EXPECT_FALSE(kx::readFileBytes(dir.filePath(QStringLiteral("missing")), &bytes, &error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("Cannot open file \""))) << error.toStdString();
}

} // namespace
