// The NDK header translation with the stand-in library: headers copied from
// the machine's C library headers into a small NDK tree, the ".orig" and
// ".burly" swap, the marker folder per library version, names that would
// leave the sysroot, and every missing piece doing nothing.
#include "SDKTestSupport.h"

#include <QTemporaryDir>

namespace {

using AndroidSDKWizard::TAndroidPlatformSDKWizard;

// Gives each test a throwaway tree to run TranslateNDKFiles on, then judges the outcome from two
// sides: the files left under the sysroot and the calls logged in munger.log. SetUp puts the
// library, the patch and two headers in place and keeps the untouched bytes in originals for
// comparison. A test then changes one of these inputs, or a FAKEMUNGER_ variable, before it starts
// the translation. The environment has to be set before that call, and since it belongs to the
// whole process, TearDown clears it again.
class NDKTranslation : public SDKTest {
protected:
    void SetUp() override
    {
        SDKTest::SetUp();
        QDir().mkpath(root.filePath("bin"));
        QDir().mkpath(root.filePath("binandroid"));
        qputenv("KPX_BIN_DIR", root.filePath("bin").toUtf8());
        qputenv("FAKEMUNGER_LOG", root.filePath("munger.log").toUtf8());
        // With this variable unset the library reports 1.2.3, the version the marker names below
        // rely on, so a value inherited from the shell must not survive.
        qunsetenv("FAKEMUNGER_VERSION");
        qunsetenv("FAKEMUNGER_FAIL");
        installLibrary(qEnvironmentVariable("KX_FAKEMUNGER"));
        for (const char* h : {"stdio.h", "errno.h"}) {
            const QString src = QStringLiteral("/usr/include/") + h;
            // A fatal failure in SetUp makes GoogleTest skip the test body, so a machine without
            // these headers reports this message and not a string of later mismatches.
            ASSERT_TRUE(QFileInfo::exists(src)) << "libc6-dev headers are missing";
            QDir().mkpath(sysroot() + "/usr/include");
            ASSERT_TRUE(QFile::copy(src, sysroot() + "/usr/include/" + h));
            originals[h] = readFile(src);
        }
        // The order matters: stdio.h comes first here, and the first test expects it to be the
        // first Translate call in the log.
        patch("Index: /usr/include/stdio.h\n--- a\n+++ b\nIndex: /usr/include/errno.h\n");
    }
    void TearDown() override
    {
        qunsetenv("KPX_BIN_DIR");
        qunsetenv("FAKEMUNGER_LOG");
        qunsetenv("FAKEMUNGER_VERSION");
        qunsetenv("FAKEMUNGER_FAIL");
        SDKTest::TearDown();
    }
    void installLibrary(const QString& from)
    {
        const QString to = root.filePath("binandroid/libmunger.so");
        // QFile::copy refuses to overwrite, so without this removal a test could not swap in
        // another library after SetUp has installed the first.
        QFile::remove(to);
        ASSERT_TRUE(QFile::copy(from, to)) << qPrintable(from);
    }
    void patch(const QByteArray& text) { writeFile(root.filePath("binandroid/munger.patch"), text); }
    QString ndk() const { return root.filePath("ndk"); }
    QString sysroot() const { return root.filePath("ndk/sysroot"); }
    QString header(const char* name) const { return sysroot() + "/usr/include/" + name; }
    QStringList calls() const
    {
        // Skipping empty parts drops the empty string that split yields after the last newline, so
        // the list can be compared whole.
        return QString::fromUtf8(readFile(root.filePath("munger.log"))).split('\n', Qt::SkipEmptyParts);
    }

    QTemporaryDir root;
    // Keyed by bare file name, such as "stdio.h", and read from the machine's own copy, so no
    // translation can alter it.
    QMap<QString, QByteArray> originals;
};

TEST_F(NDKTranslation, TranslatesListedHeadersOnceAVersion)
{
    TAndroidPlatformSDKWizard::TranslateNDKFiles(ndk());
    for (const char* h : {"stdio.h", "errno.h"}) {
        EXPECT_EQ(readFile(header(h)), "/* translated by fake munger 1.2.3 */\n" + originals[h]) << h;
        EXPECT_EQ(readFile(header(h) + ".orig"), originals[h]) << h;
        EXPECT_FALSE(QFileInfo::exists(header(h) + ".burly")) << h;
    }
    EXPECT_TRUE(QFileInfo(sysroot() + "/vntl-cache-dir-1_2_3").isDir());
    const QStringList log = calls();
    // Fatal, because the lines below index up to log[3] and a shorter list must end the test
    // first.
    ASSERT_GE(log.size(), 5);
    EXPECT_EQ(log[0], "Initialize " + root.filePath("binandroid") + "/");
    EXPECT_EQ(log[1], "Version");
    EXPECT_EQ(log[2], "SetSystemRoot " + sysroot());
    EXPECT_EQ(log[3], "Translate " + header("stdio.h") + " " + header("stdio.h") + ".burly");

    // The same version again reads the version and stops.
    QFile::remove(root.filePath("munger.log"));
    TAndroidPlatformSDKWizard::TranslateNDKFiles(ndk());
    EXPECT_EQ(calls(), (QStringList{"Initialize " + root.filePath("binandroid") + "/", "Version"}));

    // A new version starts again from the untranslated headers.
    qputenv("FAKEMUNGER_VERSION", "2.0");
    TAndroidPlatformSDKWizard::TranslateNDKFiles(ndk());
    // Exactly one banner line is expected. Had the second run taken the 1.2.3 output as its input,
    // that older banner would still stand below the new one.
    EXPECT_EQ(readFile(header("stdio.h")), "/* translated by fake munger 2.0 */\n" + originals["stdio.h"]);
    EXPECT_EQ(readFile(header("stdio.h") + ".orig"), originals["stdio.h"]);
    EXPECT_TRUE(QFileInfo(sysroot() + "/vntl-cache-dir-2_0").isDir());
}

TEST_F(NDKTranslation, FailedAndMissingHeaders)
{
    qputenv("FAKEMUNGER_FAIL", "errno.h");
    // The failing header and the absent one come before stdio.h, so its translation proves that
    // neither of them ends the loop.
    patch("Index: /usr/include/errno.h\nIndex: /usr/include/missing.h\nIndex: /usr/include/stdio.h\n");
    TAndroidPlatformSDKWizard::TranslateNDKFiles(ndk());
    EXPECT_EQ(readFile(header("errno.h")), originals["errno.h"]);
    EXPECT_FALSE(QFileInfo::exists(header("errno.h") + ".orig"));
    EXPECT_TRUE(QFileInfo::exists(header("errno.h") + ".burly")); // what the library left stays
    EXPECT_TRUE(readFile(header("stdio.h")).startsWith("/* translated"));
    // The marker is written all the same: the failed header waits for a new version.
    EXPECT_TRUE(QFileInfo(sysroot() + "/vntl-cache-dir-1_2_3").isDir());
}

TEST_F(NDKTranslation, PatchWithoutIndexLinesLeavesNoMarker)
{
    // None of these lines counts as an entry: two lack the word, and the last has a leading space
    // and a lower-case "index:".
    patch("--- a/usr/include/stdio.h\n+++ b/usr/include/stdio.h\n index: /usr/include/stdio.h\n");
    TAndroidPlatformSDKWizard::TranslateNDKFiles(ndk());
    EXPECT_FALSE(QFileInfo::exists(sysroot() + "/vntl-cache-dir-1_2_3"));
    EXPECT_EQ(readFile(header("stdio.h")), originals["stdio.h"]);
}

TEST_F(NDKTranslation, NamesOutsideTheSysrootAreSkipped)
{
    writeFile(root.filePath("ndk/outside.h"), "outside\n");
    // This path is what plain joining of the sysroot and "usr/include/x.h" gives. It shares the
    // sysroot's leading characters yet lies beside it, so a bare string prefix test would let it
    // through.
    writeFile(root.filePath("ndk/sysrootusr/include/x.h"), "sibling\n");
    QDir().mkpath(sysroot() + "/usr/link");
    ASSERT_TRUE(QFile::link(root.filePath("ndk/outside.h"), sysroot() + "/usr/link/l.h"));
    // In order: a climb through "..", a name without its leading slash, a link inside the sysroot
    // whose target is outside, and a backslash name that maps to /usr/include/stdio.h. The first
    // three point at files that exist, so they are not skipped merely for being absent.
    patch("Index: /../outside.h\nIndex: usr/include/x.h\nIndex: /usr/link/l.h\nIndex: \\usr\\include\\stdio.h\n");
    TAndroidPlatformSDKWizard::TranslateNDKFiles(ndk());
    EXPECT_EQ(readFile(root.filePath("ndk/outside.h")), "outside\n");
    EXPECT_EQ(readFile(root.filePath("ndk/sysrootusr/include/x.h")), "sibling\n");
    EXPECT_FALSE(QFileInfo::exists(root.filePath("ndk/outside.h.orig")));
    EXPECT_FALSE(QFileInfo::exists(sysroot() + "/usr/link/l.h.orig"));
    // A Windows-form name below the sysroot is translated.
    EXPECT_TRUE(readFile(header("stdio.h")).startsWith("/* translated"));
}

TEST_F(NDKTranslation, MissingPiecesDoNothing)
{
    // Run after each case. As it also proves the tree unchanged, the next case starts from the
    // same state.
    const auto untouched = [&] {
        EXPECT_EQ(readFile(header("stdio.h")), originals["stdio.h"]);
        EXPECT_FALSE(QFileInfo::exists(header("stdio.h") + ".orig"));
        EXPECT_FALSE(QFileInfo::exists(sysroot() + "/vntl-cache-dir-1_2_3"));
    };
    TAndroidPlatformSDKWizard::TranslateNDKFiles(root.filePath("no-ndk"));
    TAndroidPlatformSDKWizard::TranslateNDKFiles(QString());
    untouched();
    // Empty is not the same as unset, which would give 1.2.3 and a normal translation.
    qputenv("FAKEMUNGER_VERSION", "");
    TAndroidPlatformSDKWizard::TranslateNDKFiles(ndk());
    untouched();
    qunsetenv("FAKEMUNGER_VERSION");
    QFile::rename(root.filePath("binandroid/munger.patch"), root.filePath("binandroid/saved.patch"));
    TAndroidPlatformSDKWizard::TranslateNDKFiles(ndk());
    untouched();
    // The patch goes back before the library is replaced, so that the next case has a single cause
    // for doing nothing.
    QFile::rename(root.filePath("binandroid/saved.patch"), root.filePath("binandroid/munger.patch"));
    installLibrary(qEnvironmentVariable("KX_FAKEMUNGER_NOEXPORT"));
    TAndroidPlatformSDKWizard::TranslateNDKFiles(ndk());
    untouched();
    QFile::remove(root.filePath("binandroid/libmunger.so"));
    TAndroidPlatformSDKWizard::TranslateNDKFiles(ndk());
    untouched();
    // Unlike the case before, a file of the right name exists but cannot be loaded, so checking
    // for existence would not be enough.
    writeFile(root.filePath("binandroid/libmunger.so"), "not a library");
    TAndroidPlatformSDKWizard::TranslateNDKFiles(ndk());
    untouched();
}

TEST_F(NDKTranslation, LoadingAnAndroidSDKTranslatesItsNDK)
{
    // The entry must be written before the manager reads it. Nothing here calls TranslateNDKFiles
    // directly, so a translated stdio.h shows that loading the SDK did it, using NDKBasePath.
    TRegistryIniFile* ini = AppIniFile();
    ini->WriteString("PlatformSDKs\\Droid", "SDKName", "Droid");
    ini->WriteString("PlatformSDKs\\Droid", "PlatformName", "Android");
    ini->WriteString("PlatformSDKs\\Droid", "NDKBasePath", ndk());
    TPlatformSDKManager mgr(AppIniFile());
    EXPECT_EQ(names(mgr, "Android"), QStringList{"Droid"});
    EXPECT_TRUE(readFile(header("stdio.h")).startsWith("/* translated"));
    // Dots in the version become underscores in the folder name.
    EXPECT_EQ(TAndroidPlatformSDKWizard::MarkerName("1.2.3"), "vntl-cache-dir-1_2_3");
}

} // namespace
