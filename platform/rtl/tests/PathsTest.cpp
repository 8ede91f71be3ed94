/*
 * Pins the path helpers with tables of inputs and expected results. Splitting, joining and
 * expanding are checked as text work in which both separators are read and '/' is written. Two
 * tests build a temporary folder holding symbolic links, since the checks on child and relative
 * paths must notice a link that leads out of the root as well as a bad name. The rule for relative
 * paths comes last and uses fixed absolute names, apart from one case that starts at the home
 * folder.
 */
#include "rtl/Paths.h"
#include "rtl/RelativePath.h"

#include "kxtest/QtPrinters.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// Runs each input through six functions, so one row shows how their results fit together. The
// folder with its delimiter plus the file name gives back the whole path with '/' separators. The
// root "/" keeps its delimiter even where a trailing one is removed, because an empty result would
// no longer mean the root.
TEST(Paths, PartsTableWithBothSeparators)
{
    // The extension starts at the last dot of the file name only: "c.tar.gz" gives ".gz", while
    // "dir.d/name" gives nothing because its dot belongs to the folder. A name that begins with
    // its only dot is all extension, as ".bashrc" shows. An empty input becomes "/" when a
    // delimiter is included but stays empty elsewhere.
    const struct {
        const char* in;
        const char* include;
        const char* exclude;
        const char* path;
        const char* dir;
        const char* name;
        const char* ext;
    } cases[] = {
        {"/a/b/c.txt", "/a/b/c.txt/", "/a/b/c.txt", "/a/b/", "/a/b", "c.txt", ".txt"},
        {"a\\b\\c.tar.gz", "a/b/c.tar.gz/", "a/b/c.tar.gz", "a/b/", "a/b", "c.tar.gz", ".gz"},
        {"/a/b/", "/a/b/", "/a/b", "/a/b/", "/a/b", "", ""},
        {"\\a\\b\\", "/a/b/", "/a/b", "/a/b/", "/a/b", "", ""},
        {"a/b\\c", "a/b/c/", "a/b/c", "a/b/", "a/b", "c", ""},
        {"file", "file/", "file", "", "", "file", ""},
        {"/file", "/file/", "/file", "/", "/", "file", ""},
        {"/", "/", "/", "/", "/", "", ""},
        {"", "/", "", "", "", "", ""},
        {"dir.d/name", "dir.d/name/", "dir.d/name", "dir.d/", "dir.d", "name", ""},
        {".bashrc", ".bashrc/", ".bashrc", "", "", ".bashrc", ".bashrc"},
        {"C:\\x\\y.pas", "C:/x/y.pas/", "C:/x/y.pas", "C:/x/", "C:/x", "y.pas", ".pas"},
    };
    for (const auto& c : cases) {
        const QString in = QString::fromLatin1(c.in);
        SCOPED_TRACE(c.in);
        EXPECT_EQ(IncludeTrailingPathDelimiter(in), QString::fromLatin1(c.include));
        EXPECT_EQ(ExcludeTrailingPathDelimiter(in), QString::fromLatin1(c.exclude));
        EXPECT_EQ(ExtractFilePath(in), QString::fromLatin1(c.path));
        EXPECT_EQ(ExtractFileDir(in), QString::fromLatin1(c.dir));
        EXPECT_EQ(ExtractFileName(in), QString::fromLatin1(c.name));
        EXPECT_EQ(ExtractFileExt(in), QString::fromLatin1(c.ext));
    }
}

TEST(Paths, ChangeExtCombineExpand)
{
    // The replacement covers the last extension only, so "a.tar.gz" with ".bz2" becomes
    // "a.tar.bz2". Without an extension in the file name the new one is appended: "a.b/c" becomes
    // "a.b/c.x". An empty new extension removes the old one together with its dot.
    const struct {
        const char* name;
        const char* ext;
        const char* expected;
    } change[] = {
        {"a/b.txt", ".xml", "a/b.xml"},    {"a\\b", ".x", "a/b.x"}, {"a.b/c", ".x", "a.b/c.x"}, {"a.txt", "", "a"},
        {"a.tar.gz", ".bz2", "a.tar.bz2"},
    };
    for (const auto& c : change) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ChangeFileExt(QString::fromLatin1(c.name), QString::fromLatin1(c.ext)),
                  QString::fromLatin1(c.expected));
    }
    // Exactly one delimiter ends up between the parts, whether or not the first already has one.
    // An absolute second part replaces the first, and an empty part on either side adds no
    // delimiter.
    const struct {
        const char* a;
        const char* b;
        const char* expected;
    } combine[] = {
        {"/a", "b", "/a/b"}, {"/a/", "b", "/a/b"}, {"a\\", "c\\d", "a/c/d"},
        {"/a", "/b", "/b"},  {"", "b", "b"},       {"/a", "", "/a"},
    };
    for (const auto& c : combine) {
        SCOPED_TRACE(std::string(c.a) + " + " + c.b);
        EXPECT_EQ(TPath::Combine(QString::fromLatin1(c.a), QString::fromLatin1(c.b)), QString::fromLatin1(c.expected));
    }
    // Relative names expand against the process's current folder, so the expected value has to be
    // read at run time.
    const QString cwd = QDir::currentPath();
    EXPECT_EQ(ExpandFileName(QStringLiteral("x/../y")), cwd + QStringLiteral("/y"));
    EXPECT_EQ(ExpandFileName(QStringLiteral("/a/./b/../c")), QStringLiteral("/a/c"));
    // Expansion keeps a trailing delimiter, so a folder name stays recognisable as one.
    EXPECT_EQ(ExpandFileName(QStringLiteral("\\a\\b\\")), QStringLiteral("/a/b/"));
    // The index counts from zero: in "a/b" the delimiter is at 1. An index past the end, such as
    // 7, answers false instead of failing.
    EXPECT_TRUE(IsPathDelimiter(QStringLiteral("a\\b"), 1));
    EXPECT_TRUE(IsPathDelimiter(QStringLiteral("a/b"), 1));
    EXPECT_FALSE(IsPathDelimiter(QStringLiteral("a/b"), 0));
    EXPECT_FALSE(IsPathDelimiter(QStringLiteral("a/b"), 7));
    EXPECT_EQ(kx::toWindowsPath(QStringLiteral("/a/b")), QStringLiteral("\\a\\b"));
    EXPECT_EQ(kx::fromWindowsPath(QStringLiteral("C:\\x\\y")), QStringLiteral("C:/x/y"));
}

// The name must be a single component that still lies under the root once links are followed.
// "alias" leads to a folder inside and is accepted, while "escape" leads to /etc and is refused
// although its text looks harmless.
TEST(Paths, SafeChildPathRejectsEscapes)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The temporary folder may itself be reached through a link. Taking its canonical path keeps
    // the prefix comparison below valid for paths that have been resolved.
    const QString root = QFileInfo(dir.path()).canonicalFilePath();
    QDir(root).mkdir(QStringLiteral("inside"));
    // The first argument is the target and the second the link to create. These are asserted
    // because a missing link would turn the cases into plain names that do not exist.
    ASSERT_TRUE(QFile::link(QStringLiteral("/etc"), root + QStringLiteral("/escape")));
    ASSERT_TRUE(QFile::link(root + QStringLiteral("/inside"), root + QStringLiteral("/alias")));

    // The row with an embedded null gives its length of 3 explicitly; otherwise the string would
    // end after "a" and be an ordinary valid name.
    const struct {
        QString name;
        bool ok;
    } cases[] = {
        {QStringLiteral("ok.txt"), true},
        {QStringLiteral("inside"), true},
        {QStringLiteral("alias"), true},
        {QStringLiteral(".hidden"), true},
        {QStringLiteral(""), false},
        {QStringLiteral("."), false},
        {QStringLiteral(".."), false},
        {QStringLiteral("a/b"), false},
        {QStringLiteral("a\\b"), false},
        {QStringLiteral("../x"), false},
        {QStringLiteral("/etc/passwd"), false},
        {QString::fromUtf16(u"a\0b", 3), false},
        {QStringLiteral("escape"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        // The marker text shows that a refused call leaves the caller's output as it was.
        QString out = QStringLiteral("untouched");
        EXPECT_EQ(kx::safeChildPath(root, c.name, &out), c.ok);
        if (c.ok) {
            // Only the prefix is checked here, so a link may come back under its own name or as
            // its target. The exact result for a plain name is checked after the loop.
            EXPECT_TRUE(out.startsWith(root + QLatin1Char('/'))) << out.toStdString();
        } else {
            EXPECT_EQ(out, QStringLiteral("untouched"));
        }
    }
    QString out;
    ASSERT_TRUE(kx::safeChildPath(root, QStringLiteral("ok.txt"), &out));
    EXPECT_EQ(out, root + QStringLiteral("/ok.txt"));
    // A root given with a Windows separator and a trailing one is the same root.
    ASSERT_TRUE(kx::safeChildPath(root + QStringLiteral("\\"), QStringLiteral("ok.txt"), &out));
    EXPECT_EQ(out, root + QStringLiteral("/ok.txt"));
    // A root that does not exist yet: the name alone decides.
    ASSERT_TRUE(kx::safeChildPath(root + QStringLiteral("/new"), QStringLiteral("f"), &out));
    EXPECT_EQ(out, root + QStringLiteral("/new/f"));
}

// Here several components are allowed, but each one has to pass. The link "up" leads to "/", so
// "a/up/etc" would end outside the root without containing any "..".
TEST(Paths, SafeRelativePathChecksEveryComponent)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString root = QFileInfo(dir.path()).canonicalFilePath();
    QDir(root).mkpath(QStringLiteral("a/b"));
    ASSERT_TRUE(QFile::link(QStringLiteral("/"), root + QStringLiteral("/a/up")));

    // "a/../b" is refused even though it would end inside the root, and so is the empty component
    // in "a//b". One trailing separator is tolerated and dropped: "x/y/" gives "/x/y" below the
    // root, without either folder existing.
    const struct {
        const char* rel;
        const char* expected; // nullptr: refused
    } cases[] = {
        {"a/b/c.txt", "/a/b/c.txt"},
        {"a\\b\\c.txt", "/a/b/c.txt"},
        {"x/y/", "/x/y"},
        {"a/../b", nullptr},
        {"/abs", nullptr},
        {"a//b", nullptr},
        {"", nullptr},
        {"..", nullptr},
        {"a/up/etc", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rel);
        QString out;
        const bool ok = kx::safeRelativePath(root, QString::fromLatin1(c.rel), &out);
        // The expected text also carries the verdict: a null pointer means refusal, and the output
        // is then not examined.
        EXPECT_EQ(ok, c.expected != nullptr);
        if (c.expected) {
            EXPECT_EQ(out, root + QString::fromLatin1(c.expected));
        }
    }
}

} // namespace

// The base is first cut after its last separator, then the folders shared with the destination are
// dropped and each base folder left over becomes "..". From "/w/site/deep/" to "/w/a.png" only
// "/w/" is shared, so two folders remain and the result is "../../a.png".
TEST(Paths, ExtractRelativePathRule)
{
    // The last case needs a base on a different file system from /proc. No relative path is formed
    // between the two, and the destination comes back unchanged.
    const QString home = QDir::homePath();
    struct Case {
        QString base, dest, relative;
    } cases[] = {
        {"/w/site/", "/w/site/pics/a.gif", "pics/a.gif"},
        {"/w/site/page.htm", "/w/site/pics/a.gif", "pics/a.gif"}, // the base's folder
        {"/w/site", "/w/site/pics/a.gif", "site/pics/a.gif"},     // no separator: "site" is a file name
        {"/w/site/", "/w/other/b.png", "../other/b.png"},
        {"/w/site/deep/", "/w/a.png", "../../a.png"},
        {"/w/site/", "/w/site/a.png", "a.png"},
        {"/w/site/", "/w/site", "../site"},                           // a name equal to the folder stays a name
        {"/w/Site/", "/w/site/a.png", "../site/a.png"},               // names compare with case
        {"\\w\\site\\", "\\w\\site\\x\\a.png", "x/a.png"},            // both separators read
        {"/w/site/", "pics/a.gif", "pics/a.gif"},                     // relative already
        {"/w/site/", "file:///w/site/a.gif", "file:///w/site/a.gif"}, // URLs stay
        {"/w/site/", "http://host/a.gif", "http://host/a.gif"},
        {"", "/w/a.gif", "/w/a.gif"},                   // no base
        {home + "/", "/proc/version", "/proc/version"}, // another file system
    };
    for (const auto& c : cases)
        EXPECT_EQ(ExtractRelativePath(c.base, c.dest), c.relative)
            << c.base.toStdString() << " " << c.dest.toStdString();
}
