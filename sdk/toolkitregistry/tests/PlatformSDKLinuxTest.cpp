// The Linux 64 SDK's derivation over real trees: the machine's own root
// folder (Debian's gcc and libc6-dev give the GCC version folder and the
// start-up and end-code object files) and a small cache tree.
#include "SDKTestSupport.h"

#include <QTemporaryDir>

namespace {

// The GCC version folder Debian installed ("12" on bookworm).
QString debianGccVersion()
{
    // The first folder name is taken. If the folder is missing the list is empty, and the empty
    // string returned makes the machine test skip.
    const QStringList entries = QDir("/usr/lib/gcc/x86_64-linux-gnu").entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    return entries.isEmpty() ? QString() : entries.first();
}

// Runs against the real file system, so it is skipped unless both the GCC folder and crt1.o are
// found.
TEST(PlatformSDKLinux, MachineRootGivesGccFolderIncludesAndObjectFiles)
{
    const QString gcc = debianGccVersion();
    if (gcc.isEmpty() || !QFileInfo::exists("/usr/lib/x86_64-linux-gnu/crt1.o"))
        GTEST_SKIP() << "gcc and libc6-dev are not installed";
    const IPtr<IOTAPlatformSDKLinux> sdk(new TPlatformSDKLinux);
    sdk->SetSystemRoot("/");
    sdk->SetStartupObj("crt1.o;crti.o;crtbegin.o");
    sdk->SetEndCodeObj("crtend.o;crtn.o");
    sdk->SetStartupObjS("Scrt1.o;crti.o;crtbeginS.o");
    sdk->SetEndCodeObjS("crtendS.o;crtn.o");
    // The list mixes valid, repeated and missing folders and a path of another kind, so the
    // derived texts show which of them are filtered out.
    sdk->SetPaths({SDKTest::item("/usr/include", "*", rpptInclude),
                   SDKTest::item("/usr/include/x86_64-linux-gnu", "*", rpptInclude),
                   SDKTest::item("/usr/include", "*", rpptInclude), // twice: one entry
                   SDKTest::item("/no/such/include", "*", rpptInclude),
                   SDKTest::item("$(SDKROOT)/usr/lib/gcc/x86_64-linux-gnu/$(GCCVERSION)", "*", rpptLibrary),
                   SDKTest::item("/usr/lib/x86_64-linux-gnu", "*", rpptLibrary),
                   SDKTest::item("/usr/share/doc", "*", rpptOther)});
    // The missing folder and the repeated one are gone. Each entry starts with "=", GCC's mark for
    // a path relative to the system root, and ends with a semicolon.
    EXPECT_EQ(sdk->GetIncludePath(), "=\\usr\\include;=\\usr\\include\\x86_64-linux-gnu;");
    const QString gccFolder = "\\usr\\lib\\gcc\\x86_64-linux-gnu\\" + gcc;
    // $(SDKROOT) and $(GCCVERSION) are replaced, the latter by the folder found on disk. The
    // rpptOther path appears in neither text.
    EXPECT_EQ(sdk->GetLibraryPath(), gccFolder + ";\\usr\\lib\\x86_64-linux-gnu;");
    // Each object file is looked up in the library folders: crt1.o and crti.o are found in the
    // system folder, crtbegin.o in the GCC folder. Unlike the path lists, this text has no closing
    // semicolon.
    EXPECT_EQ(sdk->GetStartupObj(), "\\usr\\lib\\x86_64-linux-gnu\\crt1.o;\\usr\\lib\\x86_64-linux-gnu\\crti.o;"
                                        + gccFolder + "\\crtbegin.o");
    EXPECT_EQ(sdk->GetEndCodeObj(), gccFolder + "\\crtend.o;\\usr\\lib\\x86_64-linux-gnu\\crtn.o");
    EXPECT_EQ(sdk->GetStartupObjS(), "\\usr\\lib\\x86_64-linux-gnu\\Scrt1.o;\\usr\\lib\\x86_64-linux-gnu\\crti.o;"
                                         + gccFolder + "\\crtbeginS.o");
}

// Uses a root that contains a macro. The folders are checked through the macro's value, while the
// results keep the macro text, so they do not depend on where the cache lies.
TEST(PlatformSDKLinux, CacheTreeWithMacroRoot)
{
    QTemporaryDir dir;
    // "7" is the only version folder in this tree and so becomes $(GCCVERSION).
    QDir().mkpath(dir.filePath("cache/usr/lib/gcc/x86_64-linux-gnu/7"));
    QDir().mkpath(dir.filePath("cache/usr/include"));
    QDir().mkpath(dir.filePath("cache/usr/lib/x86_64-linux-gnu"));
    SDKTest::writeFile(dir.filePath("cache/usr/lib/x86_64-linux-gnu/crti.o"), "o");
    qputenv("KXTEST_SDKCACHE", dir.path().toUtf8());
    const IPtr<IOTAPlatformSDKLinux> sdk(new TPlatformSDKLinux);
    // The root ends with a backslash, yet the results below have a single one between root and
    // path.
    sdk->SetSystemRoot("$(KXTEST_SDKCACHE)\\cache\\");
    // The folder part is ignored in the search; just the file names crt1.o and crti.o count.
    sdk->SetStartupObj("/elsewhere/crt1.o;/elsewhere/crti.o");
    sdk->SetPaths({SDKTest::item("/usr/include", "*", rpptInclude),
                   SDKTest::item("$(SDKROOT)/usr/lib/gcc/x86_64-linux-gnu/$(GCCVERSION)", "*", rpptLibrary),
                   SDKTest::item("/usr/lib/x86_64-linux-gnu", "*", rpptLibrary)});
    // Include paths are relative to the root, so the macro does not appear in them.
    EXPECT_EQ(sdk->GetIncludePath(), "=\\usr\\include;");
    EXPECT_EQ(sdk->GetLibraryPath(), "$(KXTEST_SDKCACHE)\\cache\\usr\\lib\\gcc\\x86_64-linux-gnu\\7;"
                                     "$(KXTEST_SDKCACHE)\\cache\\usr\\lib\\x86_64-linux-gnu;");
    // Only the second object file exists: it alone, unexpanded.
    EXPECT_EQ(sdk->GetStartupObj(), "$(KXTEST_SDKCACHE)\\cache\\usr\\lib\\x86_64-linux-gnu\\crti.o");
    qunsetenv("KXTEST_SDKCACHE");
}

TEST(PlatformSDKLinux, FixupPathTable)
{
    QTemporaryDir dir;
    SDKTest::writeFile(dir.filePath("a/x.o"), "o");
    SDKTest::writeFile(dir.filePath("b/x.o"), "o");
    SDKTest::writeFile(dir.filePath("b/y.o"), "o");
    // The order matters: x.o exists in both folders and must come from "a", while y.o exists in
    // "b" only.
    const QStringList folders{dir.filePath("a"), dir.filePath("b")};
    // FixupPath joins folder and file name with a backslash, even where the folder itself is
    // written with forward slashes.
    const QString a = dir.filePath("a") + "\\";
    const QString b = dir.filePath("b") + "\\";
    struct Case {
        QString path;
        QString expected;
    } cases[] = {
        {"", ""},
        {"x.o", a + "x.o"}, // the first folder that has it
        {"/old/y.o;/old/x.o", b + "y.o;" + a + "x.o"},
        {"z.o;y.o", b + "y.o"},      // found nowhere: dropped
        {"C:\\old\\y.o", b + "y.o"}, // Windows-form entries by file name
    };
    for (const Case& c : cases)
        EXPECT_EQ(TPlatformSDKLinux::FixupPath(c.path, folders), c.expected) << qPrintable(c.path);
}

} // namespace
