// The Android SDK detection: the search core, the processing steps, the
// finder and the SDK object's AutoDetectPaths against fixture NDK trees,
// Debian's Android SDK tree and JDK, and the local agent's target list of
// the stand-in android tool.
#include "SDKTestSupport.h"

#include "toolkitregistry/AndroidSDKFinder.h"
#include "toolkitregistry/SearchManager.h"

#include "hostcore/RegistryView.h"
#include "rtl/Exceptions.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <dirent.h>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

using namespace SearchManager;
using AndroidSDKFinder::TAndroidSDKFinder;

namespace {

// Both Debian paths are fixed, and the JDK one names the amd64 package. On a machine without them
// the tests that need them skip themselves instead of failing.
const QString kDebianSDK = QStringLiteral("/usr/lib/android-sdk");
const QString kDebianJDK = QStringLiteral("/usr/lib/jvm/java-17-openjdk-amd64");

// Writes a fixture file and replaces one that is already there. A failed open is a fatal failure,
// but ASSERT_TRUE returns only from this helper, so the calling test still runs on. Callers that
// pass no bytes need only the file's name and presence.
void detectTouch(const QString& path, const QByteArray& bytes = QByteArray("x"))
{
    // QFile creates the file but not its folders, so the parents have to exist before the open.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << qPrintable(path);
    f.write(bytes);
}

// A small NDK: two toolchains (only 4.9's linker and strip tool carry the
// binutils version text), three API levels, two STL versions, two
// gdbservers of which the one listed second is the ARM one.
void detectMakeNDK(const QString& ndk)
{
    // Both toolchains hold files of the same names, so a name search alone cannot tell them apart;
    // only the text inside does.
    for (const char* v : {"4.8", "4.9"}) {
        const QString bin = ndk + "/toolchains/arm-linux-androideabi-" + v + "/prebuilt/linux-x86_64/bin/";
        // The literal is split after "\x7f" because E is a hex digit too: written in one piece,
        // the escape would read on into "ELF" and no longer mean the single byte 0x7f.
        const QByteArray text = QByteArray(v) == "4.9" ? "\x7f"
                                                         "ELF GNU ld (GNU Binutils) 2.21\n"
                                                       : "\x7f"
                                                         "ELF GNU ld (GNU Binutils) 2.20\n";
        detectTouch(bin + "arm-linux-androideabi-ld", text);
        detectTouch(bin + "arm-linux-androideabi-strip", text);
    }
    // Of these levels the finder test expects android-19 as the API folder and android-21 as the
    // API level, so both have to be here.
    for (const char* level : {"android-9", "android-19", "android-21"})
        for (const char* arch : {"arch-arm", "arch-x86"})
            detectTouch(ndk + "/platforms/" + level + "/" + arch + "/usr/lib/crtbegin_so.o");
    // The x86 folders are decoys: a library path may only come from armeabi-v7a, and only from the
    // 4.9 branch.
    for (const char* v : {"4.8", "4.9"})
        for (const char* abi : {"armeabi-v7a", "x86"})
            detectTouch(ndk + "/sources/cxx-stl/gnu-libstdc++/" + v + "/libs/" + abi + "/libgnustl_static.a");
    // "a-x86-gdb" comes before "arm-gdb" in name order, since '-' sorts below 'r'. Taking the
    // first gdbserver found would therefore give the wrong one.
    detectTouch(ndk + "/prebuilt/a-x86-gdb/gdbserver", "<architecture>i386</architecture>");
    detectTouch(ndk + "/prebuilt/arm-gdb/gdbserver", "gdbserver <architecture>arm</architecture>");
}

// The JDK keys of the machine registry: CurrentVersion and its JavaHome.
void detectSetJDKKey(TRegistryView view, const QString& key, const QString& version, const QString& home)
{
    // The view decides which half of the machine registry is written; a key set for rv64 is not
    // seen through rv32.
    TMachineRegistry reg(view);
    ASSERT_TRUE(reg.OpenKey(key, true));
    reg.WriteString("CurrentVersion", version);
    // The version is opened after the key and is relative to it. For version "17", JavaHome ends
    // up one level below the key, in the subkey that CurrentVersion names.
    ASSERT_TRUE(reg.OpenKey(version, true));
    reg.WriteString("JavaHome", home);
}

// Takes the superuser's bypass of folder permissions (CAP_DAC_OVERRIDE and
// CAP_DAC_READ_SEARCH) from the calling thread while it lives, as an
// unprivileged user has none; capabilities belong to a thread, so the rest
// of the process keeps them.  Without the capabilities it changes nothing.
class WithoutPermissionBypass {
public:
    // get() must run first: it fills data_ with the thread's current sets, so that set() changes
    // nothing but the effective bits. The two bits stay in the permitted set, which is what lets
    // the destructor raise them again. If either call fails, ok_ is false.
    WithoutPermissionBypass() { ok_ = get() && set(saved_ & ~kBypass); }
    ~WithoutPermissionBypass()
    {
        // Restores only what the constructor really dropped; after a failed constructor the thread
        // is left alone.
        if (ok_) set(saved_);
    }
    // A test has to check this before it relies on folder permissions, as the superuser would
    // otherwise still read a closed folder.
    bool ok() const { return ok_; }

private:
    // The capability numbers are 1 and 2, so the mask is 2 | 4 = 6. Both are below 32 and thus lie
    // in the first data word, the only one that set() changes.
    static constexpr std::uint32_t kBypass = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);
    bool get()
    {
        // The pid 0 stands for the calling thread.
        __user_cap_header_struct h{_LINUX_CAPABILITY_VERSION_3, 0};
        if (::syscall(SYS_capget, &h, data_) != 0) return false;
        saved_ = data_[0].effective;
        return true;
    }
    bool set(std::uint32_t effective0)
    {
        __user_cap_header_struct h{_LINUX_CAPABILITY_VERSION_3, 0};
        // Only this word is replaced; the permitted and inheritable sets go back to the kernel as
        // get() read them.
        data_[0].effective = effective0;
        return ::syscall(SYS_capset, &h, data_) == 0;
    }
    // Version 3 of the interface splits each 64-bit set into two 32-bit words, so the kernel reads
    // and writes two elements. A single one would be overrun.
    __user_cap_data_struct data_[2] = {};
    // The effective word as it was before the drop; the destructor puts it back unchanged.
    std::uint32_t saved_ = 0;
    bool ok_ = false;
};

// Runs the search to its end on this thread, so the callbacks have done their work by the time the
// path is returned.
QString searchFound(TSearchManager& s)
{
    s.Execute();
    return s.FoundFilePath();
}

} // namespace

// Gives each test its own empty folder and a registry and environment without a JDK, so that what
// a test finds comes from its own fixtures or from a path it names.
class AndroidDetectTest : public SDKTest {
protected:
    void SetUp() override
    {
        SDKTest::SetUp();
        ASSERT_TRUE(tmp.isValid());
        // The JDK lookup falls back to JAVA_HOME, so a value from the developer's shell would
        // change the results.
        qunsetenv("JAVA_HOME");
        // Both views are emptied because the lookup reads JDK keys from each of them.
        TMachineRegistry(rv64).DeleteKey("SOFTWARE");
        TMachineRegistry(rv32).DeleteKey("SOFTWARE");
    }
    // Only builds the name; nothing has to exist there, which the tests for missing roots make use
    // of.
    QString path(const QString& sub) const { return tmp.filePath(sub); }
    // The folder and all below it are removed with the fixture, which needs every subfolder to be
    // accessible again by then.
    QTemporaryDir tmp;
};

// ---- the search core ---------------------------------------------------------------------------

TEST_F(AndroidDetectTest, FirstMatchTakesTheFirstFolderInNameOrderAndMatchesLinuxNamesWithoutCase)
{
    // The walk goes to the bottom of a folder before it turns to the next one, so the deeper file
    // in "A-tools" wins over the one directly in "b-tools". It also lacks the ".exe" of the key
    // and differs in case.
    detectTouch(path("sdk/b-tools/ZipAlign.exe"));
    detectTouch(path("sdk/A-tools/deep/zipalign"));
    detectTouch(path("sdk/c/Zipalign.EXE"));
    QString stored;
    int terminated = 0;
    // The first callback receives the path found, the second reports the end of the search and is
    // expected exactly once.
    TSearchManager s([&](const QString& v) { stored = v; }, [&] { ++terminated; });
    s.AddFileToFound(SearchKey(path("sdk"), "ZipAlign.exe"));
    EXPECT_EQ(searchFound(s), path("sdk/A-tools/deep/zipalign"));
    EXPECT_EQ(stored, path("sdk/A-tools/deep/zipalign"));
    EXPECT_EQ(terminated, 1);
}

TEST_F(AndroidDetectTest, FolderModeAnswersTheFolderWithoutDelimiterAndARootHoldingTheNameAtOnce)
{
    detectTouch(path("ndk/platforms/android-19/arch-arm/x"));
    detectTouch(path("ndk/platforms/android-9/arch-arm/x"));
    TSearchManager s({}, {});
    // The trailing delimiter makes this a search for a folder instead of a file. "android-9" must
    // not satisfy it.
    s.AddFileToFound(SearchKey(path("ndk"), "android-19\\"));
    EXPECT_EQ(searchFound(s), path("ndk/platforms/android-19"));

    TSearchManager inside({}, {});
    // There is no android-19 folder below arch-arm. The root's own path already contains the name,
    // so the root itself is the answer.
    inside.AddFileToFound(path("ndk/platforms/android-19/arch-arm/android-19/"));
    EXPECT_EQ(searchFound(inside), path("ndk/platforms/android-19/arch-arm"));
}

TEST_F(AndroidDetectTest, ListModeDoesNotEnterAFolderWithAMatchAndJoinsKeysOfOneRun)
{
    // The file in "x/sub" is the one that must stay out of the list: "x" has a match of its own,
    // so its subfolders are not entered.
    detectTouch(path("r/x/gdbserver"));
    detectTouch(path("r/x/sub/gdbserver"));
    detectTouch(path("r/y/gdbserver"));
    detectTouch(path("r/z/libgnustl_static.a"));
    QStringList seen;
    TSearchManager s({}, {});
    // A key with a processing step collects all matches; the step gets the list and picks the
    // result through f.
    const auto first = [&](TSearchManager*, QString& f, const QStringList& list) {
        seen = list;
        f = list.first();
    };
    s.AddFileToFound(SearchKey(path("r"), "gdbserver"), first);
    // This step has to take the last entry. The list still begins with the two gdbservers of the
    // first key, so first() would give a wrong file.
    s.AddFileToFound(SearchKey(path("r"), "libgnustl_static.a"),
                     [&](TSearchManager*, QString& f, const QStringList& list) { f = list.last(); });
    EXPECT_EQ(searchFound(s), path("r/x/gdbserver") + ";" + path("r/z/libgnustl_static.a"));
    EXPECT_EQ(seen, QStringList({path("r/x/gdbserver"), path("r/y/gdbserver")}));
    // The list is not cleared between keys: the second step saw both.
    EXPECT_EQ(s.FileList().size(), 3);
    // A key may be added only once; the same root and name again is refused with an exception.
    EXPECT_THROW(s.AddFileToFound(SearchKey(path("r"), "gdbserver")), EListError);
}

TEST_F(AndroidDetectTest, BadRootsSearchNothingAndKeepValues)
{
    detectTouch(path("afile"));
    struct Case {
        const char* what;
        QString root;
    };
    // The second root is a file that bears the very name searched for, and still does not count as
    // a match.
    const Case cases[] = {{"missing", path("nothere")}, {"a file", path("afile")}, {"empty", QString()}};
    for (const Case& c : cases) {
        int stored = 0;
        // The callback counts its calls. With nothing found it must not run at all, or it would
        // overwrite the caller's value with an empty one.
        TSearchManager s([&](const QString&) { ++stored; }, {});
        s.AddFileToFound(SearchKey(c.root, "afile"));
        EXPECT_EQ(searchFound(s), QString()) << c.what;
        EXPECT_EQ(stored, 0) << c.what;
    }
    // An empty root leaves the finder's item as it was, also for the JDK.
    TAndroidSDKFinder finder(AndroidSDKFinder::DefaultSDKConfig(QString(), path("nothere")));
    finder.SetValue("SDKZipAlignPath", "/keep/me");
    EXPECT_FALSE(finder.AutoDetectPaths());
    EXPECT_EQ(finder.Value("SDKZipAlignPath"), "/keep/me");
    EXPECT_EQ(finder.Value("JDKPath"), QString());
    EXPECT_EQ(finder.Value("JDKKeyToolPath"), QString());
}

TEST_F(AndroidDetectTest, UnreadableFolderIsNotSearched)
{
    detectTouch(path("r/closed/adb"));
    detectTouch(path("r/open/adb"));
    // An empty permission set is mode 000, so the folder can be neither listed nor entered.
    ASSERT_TRUE(QFile::setPermissions(path("r/closed"), QFileDevice::Permissions()));
    {
        // The superuser (as CI runs) searches as an unprivileged user would.
        const WithoutPermissionBypass asUser;
        ASSERT_TRUE(asUser.ok()) << "the thread's capabilities cannot be changed";
        // A direct probe that the drop took effect. "closed" comes before "open" in name order, so
        // a readable folder would supply the result and make the check below fail for the wrong
        // reason.
        DIR* closed = ::opendir(qPrintable(path("r/closed")));
        if (closed) ::closedir(closed);
        ASSERT_FALSE(closed) << "the closed folder can still be read";
        TSearchManager s({}, {});
        s.AddFileToFound(SearchKey(path("r"), "Adb.exe"));
        EXPECT_EQ(searchFound(s), path("r/open/adb"));
    }
    // The owner's rights come back so that the temporary folder can be deleted at the end of the
    // test.
    QFile::setPermissions(path("r/closed"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

TEST_F(AndroidDetectTest, FolderLinksAreFollowedAndAFolderIsEnteredOnce)
{
    // The tools live outside the searched root and are reached through a
    // linked folder; links back up the tree and a link to itself would
    // make an endless walk without the guard.
    detectTouch(path("elsewhere/build-tools/30.0.3/zipalign"));
    // This file and the one above are reachable only through the link, so finding them proves that
    // linked folders are entered.
    detectTouch(path("elsewhere/ndk/toolchains/4.9/gdbserver"));
    detectTouch(path("sdk/aa/readme"));
    ASSERT_TRUE(QFile::link(path("elsewhere"), path("sdk/linked")));
    // A loop: below "aa/up" lies the whole of "sdk" again, including "aa/up" itself.
    ASSERT_TRUE(QFile::link(path("sdk"), path("sdk/aa/up")));
    // A link whose target is itself; it can never be resolved to a folder.
    ASSERT_TRUE(QFile::link(path("sdk/aa/self"), path("sdk/aa/self")));
    // A second name for "aa". It comes later in name order, so the readme is reported under "aa".
    ASSERT_TRUE(QFile::link(path("sdk/aa"), path("sdk/ab")));

    TSearchManager first({}, {});
    first.AddFileToFound(SearchKey(path("sdk"), "ZipAlign.exe"));
    // The answer keeps the path by which the walk came, through "linked", and does not name the
    // link's target.
    EXPECT_EQ(searchFound(first), path("sdk/linked/build-tools/30.0.3/zipalign"));

    TSearchManager folder({}, {});
    folder.AddFileToFound(SearchKey(path("sdk"), "4.9\\"));
    EXPECT_EQ(searchFound(folder), path("sdk/linked/ndk/toolchains/4.9"));

    // List mode: every folder once, so the one file is listed once, though
    // "aa/up" and "ab" lead to folders already seen.
    QStringList seen;
    TSearchManager list({}, {});
    list.AddFileToFound(SearchKey(path("sdk"), "readme"), [&](TSearchManager*, QString& f, const QStringList& l) {
        seen = l;
        f = l.first();
    });
    EXPECT_EQ(searchFound(list), path("sdk/aa/readme"));
    EXPECT_EQ(seen, QStringList{path("sdk/aa/readme")});

    // Nothing to find: the walk still ends.
    TSearchManager none({}, {});
    none.AddFileToFound(SearchKey(path("sdk"), "aapt"));
    EXPECT_EQ(searchFound(none), QString());
}

TEST_F(AndroidDetectTest, ByteSearchAnswersMinusOneForNotFoundAndZeroForTheStart)
{
    // Offset 0 is a valid hit, so callers have to compare with -1 and must not treat 0 as nothing
    // found.
    EXPECT_EQ(FindAnsiInMemStream("(GNU Binutils) 2.21", "(GNU Binutils) 2.21"), 0);
    EXPECT_EQ(FindAnsiInMemStream("xx(GNU", "(GNU"), 2);
    EXPECT_EQ(FindAnsiInMemStream("nothing", "(GNU"), -1);
    // A file whose text starts at offset 0 counts as a match.
    detectTouch(path("ld"), "(GNU Binutils) 2.21");
    // A candidate that does not exist is passed over and the next one is tried.
    EXPECT_EQ(GetFileByText({path("missing"), path("ld")}, "(GNU Binutils) 2.21"), path("ld"));
}

TEST_F(AndroidDetectTest, CandidateThatCannotBeReadLeavesTheDetectionWithItsName)
{
    // A candidate that is a regular file to stat() but cannot be read.
    QDir().mkpath(path("ndk/bin"));
    // The link can be opened, but a read from offset 0 fails, as nothing is mapped at address 0 of
    // the process. That gives a read error even for the superuser.
    ASSERT_TRUE(QFile::link("/proc/self/mem", path("ndk/bin/arm-linux-androideabi-ld")));
    TAndroidSDKFinder finder(AndroidSDKFinder::DefaultSDKConfig(QString(), path("ndk")));
    try {
        finder.AutoDetectPaths();
        // Reached only when no exception came; a silent skip of the candidate would be a failure
        // too.
        FAIL() << "no file error";
    } catch (const EStreamError& e) {
        EXPECT_TRUE(e.Message().contains(path("ndk/bin/arm-linux-androideabi-ld"))) << qPrintable(e.Message());
    }
}

// ---- the finder ------------------------------------------------------------------------------------

TEST_F(AndroidDetectTest, FinderPicksTheNDKItemsByTheirRules)
{
    detectMakeNDK(path("ndk"));
    TAndroidSDKFinder finder(AndroidSDKFinder::DefaultSDKConfig(QString(), path("ndk")));
    // False although the NDK items are found: the SDK root is empty, so the SDK's own items stay
    // without a value.
    EXPECT_FALSE(finder.AutoDetectPaths());
    const QString bin49 = path("ndk/toolchains/arm-linux-androideabi-4.9/prebuilt/linux-x86_64/bin/");
    // The 4.9 files are the only ones holding "2.21", while 4.8 would come first in name order.
    EXPECT_EQ(finder.Value("NDKArmLinuxAndroidFile"), bin49 + "arm-linux-androideabi-ld");
    EXPECT_EQ(finder.Value("NDKArmLinuxAndroidStripFile"), bin49 + "arm-linux-androideabi-strip");
    EXPECT_EQ(finder.Value("NDKApiPath"), path("ndk/platforms/android-19"));
    const QString crt = path("ndk/platforms/android-19/arch-arm/usr/lib");
    const QString stl = path("ndk/sources/cxx-stl/gnu-libstdc++/4.9/libs/armeabi-v7a");
    // Two folders joined by ";", the C runtime's first and the STL's second; the other library
    // path below gets the first folder alone.
    EXPECT_EQ(finder.Value("OrnithNDKLibraryPath"), crt + ";" + stl);
    EXPECT_EQ(finder.Value("CorvaneNDKLibraryPath"), crt);
    EXPECT_EQ(finder.Value("GnuSTLVersion"), "4.9");
    EXPECT_EQ(finder.Value("NDKGdbServerPath"), path("ndk/prebuilt/arm-gdb/gdbserver"));
    // The level is the highest one present, while NDKApiPath above is the android-19 folder, so
    // the two items may differ.
    EXPECT_EQ(finder.Value("NDKApiLevel"), "android-21");
}

TEST_F(AndroidDetectTest, FinderOnDebiansSDKAndJDKFoundThroughTheRegistryView)
{
    if (!QFileInfo(kDebianSDK + "/platform-tools/adb").isFile() || !QFileInfo(kDebianJDK + "/bin/keytool").isFile())
        GTEST_SKIP() << "Debian's android-sdk tree or openjdk-17 is not installed (scripts/install-deps.sh)";
    detectSetJDKKey(rv64, "SOFTWARE\\JavaSoft\\JDK", "17", kDebianJDK);
    detectMakeNDK(path("ndk"));
    TAndroidSDKFinder finder(AndroidSDKFinder::DefaultSDKConfig(kDebianSDK, path("ndk")));
    // One missing item is enough for false; the items that were found keep their values all the
    // same.
    EXPECT_FALSE(finder.AutoDetectPaths());
    EXPECT_EQ(finder.Value("JDKPath"), kDebianJDK);
    EXPECT_EQ(finder.Value("SDKZipAlignPath"), kDebianSDK + "/build-tools/debian/zipalign");
    EXPECT_EQ(finder.Value("SDKAdbPath"), kDebianSDK + "/platform-tools/adb");
    EXPECT_EQ(finder.Value("SDKAaptPath"), kDebianSDK + "/build-tools/debian/aapt");
    EXPECT_EQ(finder.Value("JDKKeyToolPath"), kDebianJDK + "/bin/keytool");
    EXPECT_EQ(finder.Value("JDKJarsignerPath"), kDebianJDK + "/bin/jarsigner");
    // No android tool, no API level folder and no version file there.
    EXPECT_EQ(finder.Value("SDKAndroidPath"), QString());
    // The item is the platforms folder with a delimiter whether that folder is there or not, so a
    // value alone proves nothing; ValidatePath has to be asked.
    EXPECT_EQ(finder.Value("SDKApiLevel"), kDebianSDK + "/platforms/");
    EXPECT_FALSE(ValidatePath(finder.Value("SDKApiLevel")));
    EXPECT_EQ(finder.Value("SDKApiLevelPath"), QString());
    EXPECT_EQ(finder.Value("SDKVersion"), QString());
    QString version;
    EXPECT_FALSE(TAndroidSDKFinder::GetAndroidSDKVersion(kDebianSDK, version));
}

TEST_F(AndroidDetectTest, FinderThatIsValidReturnsAtOnceAndKeepsItsJDKPath)
{
    detectMakeNDK(path("ndk"));
    detectTouch(path("sdk/tools/android"));
    detectTouch(path("sdk/build-tools/zipalign"));
    detectTouch(path("sdk/platform-tools/adb"));
    detectTouch(path("sdk/build-tools/aapt"));
    detectTouch(path("sdk/platforms/android-26/android.jar"));
    detectTouch(path("sdk/platforms/android-9/android.jar"));
    // The item is on the second line, in lower case and followed by "\r\n". The version must come
    // out without the carriage return.
    detectTouch(path("sdk/tools/source.properties"), "Pkg.Desc=Android SDK Tools\r\npkg.revision=24.4.1\r\n");
    detectTouch(path("jdk/bin/keytool"));
    detectTouch(path("jdk/bin/jarsigner"));
    detectSetJDKKey(rv32, "SOFTWARE\\JavaSoft\\Java Development Kit", "1.8", path("jdk"));
    TAndroidSDKFinder finder(AndroidSDKFinder::DefaultSDKConfig(path("sdk"), path("ndk")));
    EXPECT_TRUE(finder.AutoDetectPaths());
    EXPECT_EQ(finder.Value("SDKVersion"), "24.4.1");
    EXPECT_EQ(finder.Value("SDKApiLevel"), path("sdk/platforms/"));
    // The entries are in text order, where "android-9" follows "android-26" because '9' is above
    // '2'. The last entry is thus not the highest level.
    EXPECT_EQ(finder.Value("SDKApiLevelPath"), path("sdk/platforms/android-9"));
    // Were the lookup run again, the registry's JDK would replace this value.
    finder.SetValue("JDKPath", "/changed");
    EXPECT_TRUE(finder.AutoDetectPaths());
    EXPECT_EQ(finder.Value("JDKPath"), "/changed");
}

TEST_F(AndroidDetectTest, JDKLookupTriesTheThreeKeysThenJavaHome)
{
    const QString a = path("jdkA"), b = path("jdkB"), c = path("jdkC"), home = path("home");
    // The folders have to exist, since the lookup passes over a path that is no folder.
    for (const QString& d : {a, b, c, home}) QDir().mkpath(d);
    const QString oldKey = "SOFTWARE\\JavaSoft\\Java Development Kit";
    const QString newKey = "SOFTWARE\\JavaSoft\\JDK";
    // With no key and no JAVA_HOME the last resort is Debian's default folder, or nothing where
    // that is absent.
    EXPECT_EQ(TAndroidSDKFinder::GetJavaJDKBasePath(),
              QFileInfo("/usr/lib/jvm/default-java").isDir() ? QString("/usr/lib/jvm/default-java") : QString());
    // From here the sources are added from the weakest to the strongest, and each new one must win
    // over those already set: JAVA_HOME, the 64-bit JDK key, the 64-bit older key, the 32-bit
    // older key.
    qputenv("JAVA_HOME", QFile::encodeName(home));
    EXPECT_EQ(TAndroidSDKFinder::GetJavaJDKBasePath(), home);
    detectSetJDKKey(rv64, newKey, "17", c);
    EXPECT_EQ(TAndroidSDKFinder::GetJavaJDKBasePath(), c);
    detectSetJDKKey(rv64, oldKey, "1.8", b);
    EXPECT_EQ(TAndroidSDKFinder::GetJavaJDKBasePath(), b);
    detectSetJDKKey(rv32, oldKey, "1.7", a);
    EXPECT_EQ(TAndroidSDKFinder::GetJavaJDKBasePath(), a);
    // A JavaHome that is no folder passes to the next try.
    detectSetJDKKey(rv32, oldKey, "1.7", path("gone"));
    EXPECT_EQ(TAndroidSDKFinder::GetJavaJDKBasePath(), b);
    // The two views are separate.
    TMachineRegistry reg(rv32);
    // The newer key was written through rv64 only, so it must be absent here.
    EXPECT_FALSE(reg.OpenKeyReadOnly(newKey));
    qunsetenv("JAVA_HOME");
}

TEST_F(AndroidDetectTest, ApiLevelListsAndVersionFile)
{
    // "arch-arm" lacks the prefix and has to be left out of the NDK lists.
    for (const char* d : {"android-9", "android-21", "android-19", "arch-arm"}) QDir().mkpath(path(QString("p/") + d));
    // The order is by number: 9 comes before 19, although as text it would be last. The last entry
    // is therefore the highest level.
    EXPECT_EQ(TAndroidSDKFinder::GetNDKApiLevels(path("p"), "android-"),
              QStringList({"android-9", "android-19", "android-21"}));
    // The delimiter is added: a location without one lists its own entries.
    EXPECT_EQ(TAndroidSDKFinder::GetLastNDKApiLevel(path("p"), "android-"), "android-21");
    QDir().mkpath(path("empty"));
    EXPECT_EQ(TAndroidSDKFinder::GetLastNDKApiLevel(path("empty"), "android-"), QString());
    EXPECT_EQ(TAndroidSDKFinder::GetNDKApiLevels(path("missing"), "android-"), QStringList());
    EXPECT_EQ(TPlatformSDKAndroid::GetLastNDKApiLevel(path("p")), "android-21");
    // The SDK list differs on both points: it is in plain text order and takes every folder,
    // whatever its prefix.
    EXPECT_EQ(TAndroidSDKFinder::GetSDKApiLevels(path("p")),
              QStringList({"android-19", "android-21", "android-9", "arch-arm"}));

    struct Case {
        QByteArray text;
        bool ok;
        QString version;
    };
    // The key is matched without case, and a trailing blank belongs to the value: "1 \r\n" gives
    // "1 ". A file that lacks the item still counts as read, with an empty version.
    const Case cases[] = {
        {"Pkg.Revision=25.2.5\n", true, "25.2.5"},
        {"PKG.REVISION=1 \r\nother=x\r\n", true, "1 "},
        {"Pkg.Desc=tools\n", true, ""},
    };
    for (const Case& c : cases) {
        detectTouch(path("s/tools/source.properties"), c.text);
        // The old value shows that the version is overwritten even when the file has no such item.
        QString v = "old";
        EXPECT_EQ(TPlatformSDKAndroid::GetAndroidSDKVersion(path("s"), v), c.ok) << c.text.constData();
        EXPECT_EQ(v, c.version) << c.text.constData();
    }
    QString v;
    EXPECT_FALSE(TAndroidSDKFinder::GetAndroidSDKVersion(path("none"), v));
}

// ---- the SDK object ------------------------------------------------------------------------------

TEST_F(AndroidDetectTest, SDKObjectDetectsWithTheLocalAgentsTargetListAndKeepsItsJDKPath)
{
    if (!QFileInfo(kDebianJDK + "/bin/keytool").isFile()) GTEST_SKIP() << "openjdk-17 is not installed";
    detectMakeNDK(path("ndk"));
    const QString sdk = path("sdk");
    detectTouch(sdk + "/build-tools/zipalign");
    detectTouch(sdk + "/platform-tools/adb");
    detectTouch(sdk + "/build-tools/aapt");
    QDir().mkpath(sdk + "/platforms/android-26");
    // The android tool: the stand-in answering "list targets -c".
    QDir().mkpath(sdk + "/tools");
    const QString tool = sdk + "/tools/android";
    ASSERT_TRUE(QFile::link(QFile::decodeName(qgetenv("KX_FAKESDKTOOL")), tool));
    // The line with colons is an add-on, not a platform; the list checked at the end must hold
    // only the two plain names.
    const QJsonObject rule{{"args", QJsonArray{"list", "targets", "-c"}},
                           {"stdout", "android-21\nGoogle Inc.:Google APIs:21\nandroid-26\n"}};
    // The rules lie beside the link, under the tool's full name with ".json" added.
    detectTouch(tool + ".json", QJsonDocument(QJsonObject{{"rules", QJsonArray{rule}}}).toJson());

    auto* obj = new TPlatformSDKAndroid;
    const IPtr<IOTAPlatformSDKAndroid> a(obj);
    a->SetSystemRoot(sdk);
    a->SetNDKBasePath(path("ndk"));
    a->SetJDKPath(kDebianJDK);
    // The registry names a different JDK, and the path already set on the object must win over it.
    detectSetJDKKey(rv64, "SOFTWARE\\JavaSoft\\JDK", "17", path("elsewhere"));
    EXPECT_TRUE(a->AutoDetectPaths());
    EXPECT_EQ(a->GetJDKPath(), kDebianJDK);
    EXPECT_EQ(a->GetSDKAndroidPath(), tool);
    // The level is the folder of the last target in the tool's answer, given as a full path.
    EXPECT_EQ(a->GetSDKApiLevel(), sdk + "/platforms/android-26");
    EXPECT_EQ(a->GetJDKKeyToolPath(), kDebianJDK + "/bin/keytool");
    EXPECT_EQ(a->GetNDKApiPath(), path("ndk/platforms/android-19"));
    EXPECT_EQ(a->GetGnuSTLVersion(), "4.9");
    EXPECT_EQ(TPlatformSDKAndroid::GetSDKApiLevels(tool), QStringList({"android-21", "android-26"}));
}
