/*
 * Checks how a client profile is stored as an XML settings file and how its setters normalise what
 * they are given. The file tests build a TRAClientProfile or a hand-written document in a
 * temporary folder, pass it through SaveProfileSettings or ReadProfileSettings, and compare bytes,
 * getters and error texts. The remaining tests work on the object alone: platform lists, system
 * roots, the set-once rule, path item text, default locations and macro expansion. Several tests
 * change process-wide environment variables, so the place where a variable is set or unset matters
 * to the calls that follow it.
 */
#include "remoteagentclient/RAClientProfile.h"
#include "remoteagentclient/RACipher.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <sys/stat.h>

using namespace RAClientProfile;
using RAClientBase::TRACredential;

namespace {

// A file that cannot be opened gives the same empty array as an empty file. Tests that compare two
// files therefore assert that both saves succeeded first; otherwise two missing files would
// compare as equal.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The ASSERT macro needs a void function and returns from this helper alone, so a failed open is
// recorded but the calling test carries on. The QFile closes when it goes out of scope, which
// flushes the bytes before the caller reads the file back.
void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Builds input for the reader, not a copy of the writer's layout: the groups are not indented. The
// property group is present even with an empty body, while the item group is left out when there
// are no items. The bodies are inserted unescaped, so a caller must pass finished markup.
QByteArray profileDoc(const QByteArray& propertyBody, const QByteArray& itemBody = {})
{
    QByteArray doc = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                     "<Project xmlns=\"http://schemas.microsoft.com/developer/msbuild/2003\" DefaultTargets=\"\">\n"
                     "<PropertyGroup>"
                     + propertyBody + "</PropertyGroup>\n";
    if (!itemBody.isEmpty()) doc += "<ItemGroup>" + itemBody + "</ItemGroup>\n";
    return doc + "</Project>\n";
}

// A missing tool counts as a rejection, so the tests that expect acceptance fail instead of
// passing without the check.
bool xmllintAccepts(const QString& file)
{
    // xmllint is installed with the build dependencies.
    if (QStandardPaths::findExecutable(QStringLiteral("xmllint")).isEmpty()) return false;
    QProcess p;
    // With --noout the exit code is the whole answer, and --nonet keeps the parser from fetching
    // anything over the network. No schema is passed, so this tests that the file is well formed,
    // not that its elements are the right ones.
    p.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), QStringLiteral("--nonet"), file});
    p.waitForFinished(10000);
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// GoogleTest creates a new fixture object for each test, so each test gets its own folder and file
// names such as "a.sdk" cannot clash between tests. The folder is removed when dir_ is destroyed.
class ProfileFileTest : public ::testing::Test {
protected:
    QString path(const QString& name) const { return dir_.filePath(name); }
    QTemporaryDir dir_;
};

// Pins the exact text written for a profile that was given nothing but a name. The name itself
// does not appear in the file, and the password element is written although no credential was set.
// The expected password comes from calling Encrypt, which works because equal input must give
// equal output.
TEST_F(ProfileFileTest, FreshProfileWritesDefaultsAndEncodedEmptyPassword)
{
    TRAClientProfile p;
    p.SetProfileName(QStringLiteral("mac1"));
    ASSERT_TRUE(p.SaveProfileSettings(path(QStringLiteral("mac1.profile"))));
    const QByteArray expected =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
        "<Project xmlns=\"http://schemas.microsoft.com/developer/msbuild/2003\" DefaultTargets=\"\">\n"
        "  <PropertyGroup>\n"
        "    <Profile_platform>OSX64</Profile_platform>\n"
        "    <Profile_host>localhost</Profile_host>\n"
        "    <Profile_port>64211</Profile_port>\n"
        "    <Profile_password>"
        + RACipher::Encrypt(QString()).toUtf8()
        + "</Profile_password>\n"
          "  </PropertyGroup>\n"
          "</Project>\n";
    // Both sides become std::string so that GoogleTest can print readable text when they differ.
    EXPECT_EQ(QString::fromUtf8(readAll(path(QStringLiteral("mac1.profile")))).toStdString(),
              QString::fromUtf8(expected).toStdString());
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path(QStringLiteral("mac1.profile"))).constData(), &st), 0);
    // The file carries a password, so only its owner may read or write it. The mask 0777 drops the
    // file type bits that stat returns in the same field.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_TRUE(xmllintAccepts(path(QStringLiteral("mac1.profile"))));
}

// Saves p, reads the file into q and saves q again. Comparing the two files shows that reading
// loses nothing except what is cut out below, and that values already normalised by the first pass
// are not changed by the second.
TEST_F(ProfileFileTest, GoldenRoundTripIsByteForByte)
{
    TRAClientProfile p;
    p.SetPlatform(QStringLiteral("Linux64"));
    p.SetHost(QStringLiteral("build.example"));
    p.SetPort(1234);
    p.SetSDKName(QStringLiteral("Ubuntu 22.04"));
    // The ampersand and angle brackets force the writer to escape and the reader to unescape; a
    // slip on either side would break the byte comparison or the XML check.
    p.SetDisplayName(QStringLiteral("Ubuntu & friends <22>"));
    p.SetSysRoot(QStringLiteral("/home/u/sdk/"));
    p.SetFrameworkRoot(QStringLiteral("/fw"));
    p.SetSDKMakeAppxPath(QStringLiteral("C:\\Kits\\makeappx.exe"));
    p.SetGnuSTLVersion(QStringLiteral("4.9"));
    TRACredential c;
    c.PasswordOrPassFile = QStringLiteral("/home/u/.agentpass");
    c.IsPassword = false;
    p.SetCredential(c);
    p.SetIncludePaths(QStringList{QStringLiteral("C:\\inc\\**\\*.h;C:\\lib\\")}, RAClientBase::INCLUDE_PATH);
    // A framework entry is the framework's folder, its name, and a part after the comma. This one
    // reads back as path "$(SDKROOT)\System\Library\Frameworks", name "Foundation" and, for the
    // "*", IncludeSubDir true.
    p.SetIncludePaths(QStringList{QStringLiteral("$(SDKROOT)/System/Library/Frameworks/Foundation,*")},
                      RAClientBase::FRAMEWORK);
    TRAPathArray other;
    TRAPathItem item;
    item.Init();
    item.Path = QStringLiteral("/usr/lib");
    item.MaskOrFramework = QStringLiteral("libc.so");
    item.DestDir = QStringLiteral("lib");
    other.append(item);
    p.SetIncludePaths(other, RAClientBase::OTHER_PATH);

    ASSERT_TRUE(p.SaveProfileSettings(path(QStringLiteral("a.sdk"))));
    TRAClientProfile q;
    ASSERT_TRUE(q.ReadProfileSettings(path(QStringLiteral("a.sdk"))));
    ASSERT_TRUE(q.SaveProfileSettings(path(QStringLiteral("b.sdk"))));
    const QByteArray first = readAll(path(QStringLiteral("a.sdk")));
    // The framework root, include and library path texts are written but not read.
    QByteArray withoutUnread = first;
    // The pattern includes the indentation and the newline, so the whole line goes and no blank
    // line is left to upset the comparison.
    withoutUnread.replace("    <Profile_frameworkroot>/fw</Profile_frameworkroot>\n", "");
    EXPECT_EQ(readAll(path(QStringLiteral("b.sdk"))), withoutUnread);
    // Proves that the replacement found its text, and so that the framework root really was
    // written to the first file.
    EXPECT_NE(first, withoutUnread);

    EXPECT_EQ(q.GetPlatform(), QStringLiteral("Linux64"));
    EXPECT_EQ(q.GetPort(), 1234);
    // The root was set with a trailing slash, which is gone here.
    EXPECT_EQ(q.GetSysRoot(false), QStringLiteral("/home/u/sdk"));
    EXPECT_EQ(q.GetFrameworkRoot(), QString());
    EXPECT_FALSE(q.GetCredential().IsPassword);
    // Text read from a file is taken as already encoded, even when it belongs to a password file
    // and not to a password.
    EXPECT_TRUE(q.GetCredential().IsEncrypted);
    const auto fw = q.GetIncludePaths(RAClientBase::FRAMEWORK);
    ASSERT_EQ(fw.size(), 1);
    EXPECT_EQ(fw[0].Path, QStringLiteral("$(SDKROOT)\\System\\Library\\Frameworks"));
    EXPECT_EQ(fw[0].MaskOrFramework, QStringLiteral("Foundation"));
    EXPECT_TRUE(fw[0].IncludeSubDir);
    EXPECT_TRUE(xmllintAccepts(path(QStringLiteral("a.sdk"))));
}

// The first save encodes the plain text, and reading marks the result as encrypted. The second
// save relies on that mark: without it the stored text would be encoded again and the two files
// would differ.
TEST_F(ProfileFileTest, PasswordIsEncodedOnceAcrossSaves)
{
    TRAClientProfile p;
    TRACredential c;
    c.PasswordOrPassFile = QStringLiteral("s3cret");
    p.SetCredential(c);
    ASSERT_TRUE(p.SaveProfileSettings(path(QStringLiteral("1.profile"))));
    EXPECT_FALSE(readAll(path(QStringLiteral("1.profile"))).contains("s3cret"));
    TRAClientProfile q;
    ASSERT_TRUE(q.ReadProfileSettings(path(QStringLiteral("1.profile"))));
    EXPECT_TRUE(q.GetCredential().IsEncrypted);
    EXPECT_EQ(q.GetCredential().PasswordOrPassFile, RACipher::Encrypt(QStringLiteral("s3cret")));
    ASSERT_TRUE(q.SaveProfileSettings(path(QStringLiteral("2.profile"))));
    EXPECT_EQ(readAll(path(QStringLiteral("1.profile"))), readAll(path(QStringLiteral("2.profile"))));
}

// Each case writes one document, reads it into a new profile, and checks both the return value and
// what the profile then holds. Values the reader ignores show up as the defaults, "localhost" and
// 64211.
TEST_F(ProfileFileTest, ReaderRules)
{
    struct Case {
        const char* what;
        QByteArray doc;
        bool result;
        std::function<void(TRAClientProfile&)> check;
    };
    // The return value separates ignored input from broken input. A bad port, an unknown element
    // name or a foreign root still gives true, whereas a bad boolean or truncated XML gives false
    // and keeps the values completed before that point. The entity case refers to /etc/passwd and
    // looks for "root", an account name that file normally contains on Unix systems.
    const Case cases[] = {
        {"port abc is unset", profileDoc("<Profile_port>abc</Profile_port>"), true,
         [](TRAClientProfile& p) { EXPECT_EQ(p.GetPort(), 64211); }},
        {"port 0 is unset", profileDoc("<Profile_port>0</Profile_port>"), true,
         [](TRAClientProfile& p) { EXPECT_EQ(p.GetPort(), 64211); }},
        {"names are case-sensitive", profileDoc("<profile_host>h</profile_host>"), true,
         [](TRAClientProfile& p) { EXPECT_EQ(p.GetHost(), QStringLiteral("localhost")); }},
        {"empty elements are skipped", profileDoc("<Profile_host></Profile_host><Profile_sdkname/>"), true,
         [](TRAClientProfile& p) { EXPECT_EQ(p.GetHost(), QStringLiteral("localhost")); }},
        {"groups in any order, several of them",
         "<Project xmlns=\"http://schemas.microsoft.com/developer/msbuild/2003\"><ItemGroup><Profile "
         "Include=\"/a\"><FileMask>*.h</FileMask></Profile></ItemGroup>"
         "<Other/><PropertyGroup><Profile_host>h1</Profile_host></PropertyGroup><PropertyGroup><JDKPath>/jdk</"
         "JDKPath></PropertyGroup></Project>",
         true,
         [](TRAClientProfile& p) {
             // The host and the JDK path sit in two separate property groups, after an item group
             // and an unknown element, so groups must add up instead of replacing one another.
             EXPECT_EQ(p.GetHost(), QStringLiteral("h1"));
             EXPECT_EQ(p.GetJDKPath(), QStringLiteral("/jdk"));
             ASSERT_EQ(p.GetIncludePaths(RAClientBase::OTHER_PATH).size(), 1);
         }},
        {"items without Include are skipped; empty Include is an empty path",
         profileDoc("", "<Profile><FileMask>x</FileMask></Profile><Profile "
                        "Include=\"\"><FileMask>y</FileMask><Flags>f</Flags></Profile>"),
         true,
         [](TRAClientProfile& p) {
             const auto l = p.GetIncludePaths(RAClientBase::OTHER_PATH);
             // The first item has no Include attribute and is dropped; the second has an empty one
             // and is kept, which leaves one entry.
             ASSERT_EQ(l.size(), 1);
             EXPECT_EQ(l[0].Path, QString());
             EXPECT_EQ(l[0].MaskOrFramework, QStringLiteral("y"));
             EXPECT_EQ(l[0].Flags, QString()); // Flags is a framework child only
         }},
        {"booleans in any case or as numbers",
         profileDoc("",
                    "<Profile Include=\"a\"><SubDirs>tRuE</SubDirs></Profile><ProfileLibrary "
                    "Include=\"b\"><SubDirs>0</SubDirs></ProfileLibrary>"
                    "<ProfileFramework Include=\"c\"><AllFiles>7</AllFiles><DestDir>d</DestDir></ProfileFramework>"),
         true,
         [](TRAClientProfile& p) {
             // "tRuE" gives true, "0" gives false and "7" gives true, so a nonzero number counts
             // as true. The element name picks the list: Profile, ProfileLibrary and
             // ProfileFramework go to the other, library and framework paths. For a framework the
             // flag comes from AllFiles instead of SubDirs.
             EXPECT_TRUE(p.GetIncludePaths(RAClientBase::OTHER_PATH)[0].IncludeSubDir);
             EXPECT_FALSE(p.GetIncludePaths(RAClientBase::LIBRARY_PATH)[0].IncludeSubDir);
             EXPECT_TRUE(p.GetIncludePaths(RAClientBase::FRAMEWORK)[0].IncludeSubDir);
             // DestDir is not read for a framework item, although the document supplies "d".
             EXPECT_EQ(p.GetIncludePaths(RAClientBase::FRAMEWORK)[0].DestDir, QString());
         }},
        {"a bad boolean stops reading but keeps what was read",
         profileDoc("<Profile_host>kept</Profile_host>",
                    "<Profile Include=\"a\"><FileMask>m</FileMask><SubDirs>yes</SubDirs><DestDir>no</DestDir></Profile>"
                    "<Profile Include=\"b\"/>"),
         false,
         [](TRAClientProfile& p) {
             EXPECT_EQ(p.GetHost(), QStringLiteral("kept"));
             // "yes" is not an accepted boolean, so reading stops inside item "a". Its mask "m"
             // came earlier and stays, its DestDir came later and is missing, and item "b" is not
             // reached, hence a size of one.
             const auto l = p.GetIncludePaths(RAClientBase::OTHER_PATH);
             ASSERT_EQ(l.size(), 1);
             EXPECT_EQ(l[0].MaskOrFramework, QStringLiteral("m"));
             EXPECT_EQ(l[0].DestDir, QString());
         }},
        {"malformed XML keeps what was read",
         "<Project><PropertyGroup><Profile_host>early</Profile_host><Profile_port>12", false,
         [](TRAClientProfile& p) { EXPECT_EQ(p.GetHost(), QStringLiteral("early")); }},
        {"a root other than Project reads nothing",
         "<Other><PropertyGroup><Profile_host>h</Profile_host></PropertyGroup></Other>", true,
         [](TRAClientProfile& p) { EXPECT_EQ(p.GetHost(), QStringLiteral("localhost")); }},
        {"password gives an encoded password credential", profileDoc("<Profile_password>ABC</Profile_password>"), true,
         [](TRAClientProfile& p) {
             EXPECT_TRUE(p.GetCredential().IsPassword);
             EXPECT_TRUE(p.GetCredential().IsEncrypted);
             // The text is stored exactly as found, with no decoding while reading.
             EXPECT_EQ(p.GetCredential().PasswordOrPassFile, QStringLiteral("ABC"));
         }},
        {"external entities are not loaded",
         "<?xml version=\"1.0\"?><!DOCTYPE Project [<!ENTITY x SYSTEM "
         "\"file:///etc/passwd\">]><Project><PropertyGroup><Profile_host>&x;</Profile_host></PropertyGroup></Project>",
         true, [](TRAClientProfile& p) { EXPECT_FALSE(p.GetHost().contains(QStringLiteral("root"))); }},
    };
    int n = 0;
    for (const Case& c : cases) {
        // Adds the case's description to any failure reported inside the loop, since the checks
        // themselves share the same few lines.
        SCOPED_TRACE(c.what);
        const QString file = path(QStringLiteral("case%1.profile").arg(n++));
        writeAll(file, c.doc);
        TRAClientProfile p;
        EXPECT_EQ(p.ReadProfileSettings(file), c.result);
        c.check(p);
    }
}

// Having nothing to read counts as success. The local agent's profile is recognised by its file
// name and skipped even though the file exists, so the host "h" in it must not show up.
TEST_F(ProfileFileTest, MissingFileAndLocalAgentProfileReadNothing)
{
    TRAClientProfile p;
    EXPECT_TRUE(p.ReadProfileSettings(path(QStringLiteral("absent.profile"))));
    const QString local = path(kLocalAgentProfileName + QStringLiteral(".profile"));
    writeAll(local, profileDoc("<Profile_host>h</Profile_host>"));
    EXPECT_TRUE(p.ReadProfileSettings(local));
    EXPECT_EQ(p.GetHost(), QStringLiteral("localhost"));
}

// A regular file stands where a folder is needed, so creating "blocker/sub" fails whatever rights
// the test runs with; a permission-based setup would not hold for root.
TEST_F(ProfileFileTest, SaveFailsWhenTheFolderCannotBeCreated)
{
    writeAll(path(QStringLiteral("blocker")), "x");
    TRAClientProfile p;
    EXPECT_FALSE(p.SaveProfileSettings(path(QStringLiteral("blocker/sub/x.profile"))));
}

// A platform value is a list separated by semicolons, matched with regard to case. An empty entry
// is accepted in front (";OSX64") but not at the end ("OSX64;") or alone, and one unknown name
// refuses the whole list.
TEST(ClientProfile, SetPlatform)
{
    struct Case {
        const char* text;
        bool result;
        const char* stored;
    };
    const Case cases[] = {
        {"Win64", true, "Win64"},     {"OSX64;OSX32", true, "OSX64;OSX32"},
        {";OSX64", true, ";OSX64"},   {"win64", false, "Android"},
        {"", false, "Android"},       {"OSX64;Bogus", false, "Android"},
        {"OSX64;", false, "Android"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TRAClientProfile p;
        // Starting from a value that no accepted case uses makes a refused call visible: the
        // earlier platform must still be there.
        p.SetPlatform(QStringLiteral("Android"));
        EXPECT_EQ(p.SetPlatform(QString::fromLatin1(c.text)), c.result);
        EXPECT_EQ(p.GetPlatform(), QString::fromLatin1(c.stored));
    }
}

// A path with a drive letter gets backslashes, and one that starts with either slash gets forward
// slashes. The trailing separator is dropped, as in "C:/Work/" to "C:\Work", unless it is the root
// itself, as in "C:\" and "/".
TEST(ClientProfile, SetSysRootNormalises)
{
    struct Case {
        const char* in;
        const char* stored;
    };
    const Case cases[] = {{"C:/Work/", "C:\\Work"},
                          {"C:\\", "C:\\"},
                          {"/home/u/root/", "/home/u/root"},
                          {"\\home\\u", "/home/u"},
                          {"/", "/"}};
    for (const Case& c : cases) {
        TRAClientProfile p;
        EXPECT_TRUE(p.SetSysRoot(QString::fromLatin1(c.in)));
        EXPECT_EQ(p.GetSysRoot(false), QString::fromLatin1(c.stored)) << c.in;
        // An empty root is accepted as a call but changes nothing, so true does not mean that the
        // value was stored.
        EXPECT_TRUE(p.SetSysRoot(QString()));
        EXPECT_EQ(p.GetSysRoot(false), QString::fromLatin1(c.stored)) << "empty keeps the old root";
    }
}

// With overwriting off, host, port and platform keep the first value set. Defaults do not count as
// set, so SetPort(10) still replaces 64211 and SetPort(20) is then ignored. The GnuSTL version and
// the profile name are outside the rule and take the latest value.
TEST(ClientProfile, SetOnceRule)
{
    TRAClientProfile p;
    p.SetAllowOverwrite(false);
    p.SetHost(QStringLiteral("first"));
    p.SetHost(QStringLiteral("second"));
    p.SetPort(10);
    p.SetPort(20);
    p.SetGnuSTLVersion(QStringLiteral("a"));
    p.SetGnuSTLVersion(QStringLiteral("b"));
    p.SetProfileName(QStringLiteral("x"));
    p.SetProfileName(QStringLiteral("y"));
    EXPECT_EQ(p.GetHost(), QStringLiteral("first"));
    EXPECT_EQ(p.GetPort(), 10);
    EXPECT_EQ(p.GetGnuSTLVersion(), QStringLiteral("b"));
    EXPECT_EQ(p.GetProfileName(), QStringLiteral("y"));
    EXPECT_TRUE(p.SetPlatform(QStringLiteral("Win32")));
    // The result reports that the platform name is valid, not that it was stored: this call
    // returns true while "Win32" stays in place.
    EXPECT_TRUE(p.SetPlatform(QStringLiteral("Android")));
    EXPECT_EQ(p.GetPlatform(), QStringLiteral("Win32"));
}

// Each string is split at semicolons and empty pieces are dropped, so the two strings give four
// items. The last segment becomes the mask; a trailing separator or a closing "**" gives the mask
// "*". A "**" segment sets IncludeSubDir and is removed from the path, so "C:\inc\**\*.h" becomes
// "C:\inc" with "*.h".
TEST(ClientProfile, TextFormOfPathItems)
{
    TRAClientProfile p;
    p.SetIncludePaths(
        QStringList{QStringLiteral("C:\\inc\\**\\*.h;C:\\lib\\"), QStringLiteral("C:/one/file.txt;;C:\\all\\**")},
        RAClientBase::INCLUDE_PATH);
    const auto l = p.GetIncludePaths(RAClientBase::INCLUDE_PATH);
    // The loop below indexes four entries, so a shorter list has to end the test here.
    ASSERT_EQ(l.size(), 4);
    struct Want {
        const char* path;
        const char* mask;
        bool sub;
    };
    const Want want[] = {
        {"C:\\inc", "*.h", true}, {"C:\\lib", "*", false}, {"C:\\one", "file.txt", false}, {"C:\\all", "*", true}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(l[i].Path, QString::fromLatin1(want[i].path)) << i;
        EXPECT_EQ(l[i].MaskOrFramework, QString::fromLatin1(want[i].mask)) << i;
        EXPECT_EQ(l[i].IncludeSubDir, want[i].sub) << i;
    }
}

// The profile path is the generic data folder, a vendor part, a base folder, a version and the
// profile name. KPXAppDataBaseDir replaces the base folder "KPX", so the first check needs that
// variable to be unset when the test starts.
TEST(ClientProfile, DefaultLocations)
{
    TRAClientProfile p;
    p.SetProfileName(QStringLiteral("mac1"));
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    EXPECT_EQ(p.GetProfilePath(), data + QStringLiteral("/Vantrel/KPX/20.0/mac1.profile"));
    qputenv("KPXAppDataBaseDir", "Other");
    p.SetProfileName(QStringLiteral("mac2"));
    EXPECT_EQ(p.GetProfilePath(), data + QStringLiteral("/Vantrel/Other/20.0/mac2.profile"));
    // The environment belongs to the whole process; left set, this value would carry over into
    // later tests that use default locations.
    qunsetenv("KPXAppDataBaseDir");

    qputenv("KPXPROFILESDIR", "/profiles");
    TRAClientProfile q;
    q.SetProfileName(QStringLiteral("p"));
    // The default root keeps the variable as a macro instead of inserting "/profiles", so it can
    // still be expanded later. GetSysRoot(true) falls back to this default when no root was set,
    // while GetSysRoot(false) reports the empty stored value.
    EXPECT_EQ(q.GetDefaultSysRoot(), QStringLiteral("$(KPXPROFILESDIR)/p"));
    EXPECT_EQ(q.GetSysRoot(true), QStringLiteral("$(KPXPROFILESDIR)/p"));
    EXPECT_EQ(q.GetSysRoot(false), QString());
    qunsetenv("KPXPROFILESDIR");
}

// A set variable is replaced by its value, and an unset one turns into the %NAME% form. Values are
// expanded in turn: "$(KX_NESTED)" gives "$(KX_SET_VAR)/inner" and then "/set/inner". A dollar
// sign without a parenthesis stays as it is.
TEST(ClientProfile, ExpandRootMacro)
{
    qputenv("KX_SET_VAR", "/set");
    qputenv("KX_NESTED", "$(KX_SET_VAR)/inner");
    // Clears the variable in case the surrounding environment defines it, because two cases depend
    // on it being absent.
    qunsetenv("UNSET_VAR");
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"plain\\text", "plain\\text"}, {"$(UNSET_VAR)\\x", "%UNSET_VAR%\\x"},
        {"$(KX_SET_VAR)/a", "/set/a"},  {"a$(KX_SET_VAR)b$(UNSET_VAR)", "a/setb%UNSET_VAR%"},
        {"$(KX_NESTED)", "/set/inner"}, {"cost $5", "cost $5"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TRAClientProfile::ExpandRootMacro(QString::fromLatin1(c.in)), QString::fromLatin1(c.out)) << c.in;
}

} // namespace

// A settings file far larger than any real one is not read: false, and
// ReadError says why.
TEST_F(ProfileFileTest, AnOversizedSettingsFileIsRefusedWithItsName)
{
    const QString file = path(QStringLiteral("huge.profile"));
    {
        // Resizing gives the file its length without the test having to build the content. It ends
        // up one byte over the limit, and the inner scope closes it before the profile reads it.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(TRAClientProfile::MaxProfileSettingsFileSize + 1));
    }
    TRAClientProfile p;
    EXPECT_FALSE(p.ReadProfileSettings(file));
    // 16777216 bytes is 16 * 1024 * 1024. The fragment starts with the file name and its closing
    // quote, so the message must name the file as well as the limit.
    EXPECT_TRUE(p.ReadError().contains(QLatin1String("huge.profile\" is larger than 16777216 bytes")))
        << qPrintable(p.ReadError());
    EXPECT_EQ(p.GetHost(), QStringLiteral("localhost"));

    writeAll(file, profileDoc("<Profile_host>h</Profile_host>"));
    // The same object is used again on purpose: a successful read has to clear the error left by
    // the refused one.
    EXPECT_TRUE(p.ReadProfileSettings(file));
    EXPECT_TRUE(p.ReadError().isEmpty());
}

namespace {

// A value with line breaks in any form reads back as it was written.
TEST_F(ProfileFileTest, LineBreaksInValuesReadBackAsWritten)
{
    // XML parsers turn CR LF and a lone CR into LF, and line breaks inside an attribute into
    // spaces. Values like these survive only if the writer escapes them, both in element text and
    // in the Include attribute that holds an item's path.
    const QString values[] = {QStringLiteral("one\r\ntwo"), QStringLiteral("cr\ronly"), QStringLiteral("lf\nonly"),
                              QStringLiteral("\r\n\r\nlead and trail\r\n"), QStringLiteral("plain")};
    for (const QString& v : values) {
        TRAClientProfile p;
        p.SetDisplayName(v);
        p.SetHost(v);
        p.SetSDKName(v);
        RAClientBase::TRAPathItem item;
        item.Init();
        item.Path = v;
        item.MaskOrFramework = v;
        item.DestDir = v;
        p.SetIncludePaths(RAClientBase::TRAPathArray{item}, RAClientBase::INCLUDE_PATH);
        // Flags is set after the include list has been stored because it is read back for
        // framework items only; for the include item it would be lost.
        item.Flags = v;
        p.SetIncludePaths(RAClientBase::TRAPathArray{item}, RAClientBase::FRAMEWORK);
        const QString file = path(QStringLiteral("breaks.profile"));
        ASSERT_TRUE(p.SaveProfileSettings(file)) << qPrintable(p.WriteError());
        EXPECT_TRUE(xmllintAccepts(file));
        TRAClientProfile q;
        ASSERT_TRUE(q.ReadProfileSettings(file));
        EXPECT_EQ(q.GetDisplayName(), v);
        EXPECT_EQ(q.GetHost(), v);
        EXPECT_EQ(q.GetSDKName(), v);
        const auto include = q.GetIncludePaths(RAClientBase::INCLUDE_PATH);
        ASSERT_EQ(include.size(), 1);
        EXPECT_EQ(include[0].Path, v);
        EXPECT_EQ(include[0].MaskOrFramework, v);
        EXPECT_EQ(include[0].DestDir, v);
        const auto framework = q.GetIncludePaths(RAClientBase::FRAMEWORK);
        ASSERT_EQ(framework.size(), 1);
        EXPECT_EQ(framework[0].Flags, v);
        // Saved again, the same bytes.
        const QString again = path(QStringLiteral("again.profile"));
        ASSERT_TRUE(q.SaveProfileSettings(again));
        // Matching bytes show that escaped line breaks are neither escaped twice nor dropped on a
        // second save.
        EXPECT_EQ(readAll(file), readAll(again));
    }
}

// A plain password that the stored encoding (the ANSI code page) cannot
// hold is refused with the client's message; nothing is written, and an
// earlier file stays.  Passwords of the code page are stored as before.
TEST_F(ProfileFileTest, APasswordTheEncodingCannotHoldIsNotSaved)
{
    const QString file = path(QStringLiteral("pw.profile"));
    // Known content that a refused save must leave untouched. The accepted case overwrites it, so
    // the loop puts it back before the next password.
    writeAll(file, "earlier");
    struct Case {
        QString password;
        bool saved;
    };
    // The first password has umlauts and a euro sign, the second is Cyrillic, and the third has
    // two Latin letters and one Chinese character, so a single character that does not fit refuses
    // the whole password.
    const Case cases[] = {{QStringLiteral("p\u00e4ssw\u00f6rd\u20ac"), true},
                          {QStringLiteral("\u043f\u0430\u0440\u043e\u043b\u044c"), false},
                          {QStringLiteral("ab\u4e2d"), false}};
    for (const Case& c : cases) {
        TRAClientProfile p;
        // The last flag says the text is not yet encoded, which is what makes the save encode it
        // and so check its characters.
        p.SetCredential({c.password, true, false});
        EXPECT_EQ(p.SaveProfileSettings(file), c.saved) << qPrintable(c.password);
        if (c.saved) {
            TRAClientProfile q;
            ASSERT_TRUE(q.ReadProfileSettings(file));
            EXPECT_EQ(q.GetCredential().PasswordOrPassFile, RACipher::Encrypt(c.password));
            writeAll(file, "earlier");
        } else {
            EXPECT_EQ(p.WriteError(), RACipher::PasswordEncodingError(c.password));
            EXPECT_TRUE(p.WriteError().contains(QLatin1String("cannot represent"))) << qPrintable(p.WriteError());
            EXPECT_EQ(readAll(file), "earlier");
        }
    }
    // An encoding already made is stored as it stands.
    TRAClientProfile encoded;
    // Here the last flag is true, so the text counts as finished encoding and is saved without
    // being encoded again.
    encoded.SetCredential({QStringLiteral("0123ABCD"), true, true});
    EXPECT_TRUE(encoded.SaveProfileSettings(file));
}

} // namespace
