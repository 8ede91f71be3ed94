// Windows 10 SDK detection against fixture SDK folders: the default root
// setting, the win10Manifest one level deep, the version rule, the depth-first
// search for the architecture folder holding signtool.exe.
#include "SDKTestSupport.h"

#include "toolkitregistry/WindowsSDKUtils.h"

#include <QTemporaryDir>

using namespace WindowsSDKUtils;

namespace {

// Makes the missing parent folders as well. The one-byte default serves files whose presence alone
// matters, such as the tools.
void win10Put(const QString& path, const QByteArray& bytes = QByteArray("x"))
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << qPrintable(path);
    f.write(bytes);
}

// The identity goes into the attribute as it is, so quotes inside it have to be passed as &quot;
// to keep the XML well formed.
QByteArray win10Manifest(const QByteArray& identity)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<FileList DisplayName=\"Windows SDK\" PlatformIdentity=\""
           + identity + "\" TargetFramework=\"UAP\">\r\n  <File Reference=\"Windows.winmd\"/>\r\n</FileList>\r\n";
}

} // namespace

class Win10SDKDetectTest : public SDKTest {
protected:
    void SetUp() override
    {
        SDKTest::SetUp();
        ASSERT_TRUE(tmp.isValid());
        // The base class clears only the PlatformSDKs section. A default root left here would hide
        // the fixed text that the first test expects.
        AppIniFile()->EraseSection(Win10SDKSettingsSection);
    }
    void TearDown() override
    {
        AppIniFile()->EraseSection(Win10SDKSettingsSection);
        SDKTest::TearDown();
    }
    QString path(const QString& sub) const { return tmp.filePath(sub); }
    QTemporaryDir tmp;
};

TEST_F(Win10SDKDetectTest, DefaultRootIsAHostSettingWithTheFixedTextAsDefault)
{
    EXPECT_EQ(Win10DefaultSDKRootText(true), "C:\\Program Files (x86)\\Windows Kits\\10");
    EXPECT_EQ(Win10DefaultSDKRootText(false), "C:\\Program Files\\Windows Kits\\10");
    EXPECT_EQ(GetWin10DefaultSDKPath(), Win10DefaultSDKRootText(IsWin64BitSystem()));
    // Once the setting is written it wins over the fixed text, and the folder need not exist:
    // kits/10 is never made.
    AppIniFile()->WriteString(Win10SDKSettingsSection, Win10SDKDefaultRootIdent, path("kits/10"));
    EXPECT_EQ(GetWin10DefaultSDKPath(), path("kits/10"));
}

TEST_F(Win10SDKDetectTest, ManifestInTheFolderOrTheFirstSubfolderThatHoldsOne)
{
    win10Put(path("a/SDKManifest.xml"));
    win10Put(path("a/b/SDKManifest.xml"));
    // Both folders hold a manifest, and the one in the folder itself comes before the one in its
    // subfolder.
    EXPECT_EQ(FindWin10SDKManifestXMLFile(path("a")), path("a/SDKManifest.xml"));
    win10Put(path("r/10.0.17763.0/SDKManifest.xml"));
    win10Put(path("r/10.0.17134.0/SDKManifest.xml"));
    QDir().mkpath(path("r/0-empty"));
    // 10.0.17134.0 was written second but comes first by name, so name order decides and not the
    // order of creation. The folder 0-empty sorts before both and is passed over because it holds
    // no manifest.
    EXPECT_EQ(FindWin10SDKManifestXMLFile(path("r")), path("r/10.0.17134.0/SDKManifest.xml"));
    win10Put(path("deep/x/y/SDKManifest.xml"));
    // Here the manifest lies two levels down, which is beyond the search, so the result is empty
    // just as for a missing folder or an empty path.
    EXPECT_EQ(FindWin10SDKManifestXMLFile(path("deep")), QString());
    EXPECT_EQ(FindWin10SDKManifestXMLFile(path("missing")), QString());
    EXPECT_EQ(FindWin10SDKManifestXMLFile(QString()), QString());
}

TEST_F(Win10SDKDetectTest, VersionByTheCommaTextRule)
{
    struct Case {
        QByteArray data;
        QString version;
    };
    // The identity is split at its commas and the part named Version gives the result, wherever it
    // stands: "UAP, Version=10.0.17763.0" gives "10.0.17763.0". Quotes keep a value with a blank
    // together, as in "10.0.1 beta". A missing Version part, a missing attribute, a tag that is
    // cut off and an identity made of an external entity all give an empty version.
    const Case cases[] = {
        {win10Manifest("UAP, Version=10.0.17763.0"), "10.0.17763.0"},
        {win10Manifest("Version=10.0.10240.0,UAP"), "10.0.10240.0"},
        {win10Manifest("&quot;Version=10.0.1 beta&quot;, UAP"), "10.0.1 beta"},
        {win10Manifest("UAP, Revision=3"), ""},
        {"<FileList DisplayName=\"x\"/>", ""},
        {"<FileList PlatformIdentity=\"Version=1\"", ""},
        {"<!DOCTYPE x [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><FileList PlatformIdentity=\"&e;\"/>", ""},
    };
    int i = 0;
    for (const Case& c : cases) {
        // The counter gives each case its own folder, m0, m1 and so on, as the file name has to
        // stay the same.
        const QString file = path(QString("m%1/SDKManifest.xml").arg(i++));
        win10Put(file, c.data);
        EXPECT_EQ(GetWin10SDKVersion(file), c.version) << c.data.constData();
    }
    EXPECT_EQ(GetWin10SDKVersion(path("none/SDKManifest.xml")), QString());
}

TEST_F(Win10SDKDetectTest, BinSearchTakesTheArchitectureFolderHoldingSignTool)
{
    // Directly below bin: the version folders are not looked at.
    win10Put(path("k1/bin/x64/signtool.exe"));
    win10Put(path("k1/bin/10.0.17134.0/x64/signtool.exe"));
    EXPECT_EQ(GetWin10SDKBinPath(path("k1"), true), path("k1/bin/x64"));
    // The first version folder in name order.
    win10Put(path("k2/bin/10.0.17763.0/x64/signtool.exe"));
    win10Put(path("k2/bin/10.0.17134.0/x64/signtool.exe"));
    win10Put(path("k2/bin/10.0.17134.0/x86/signtool.exe"));
    // 10.0.10240.0 is the first by name and has an x64 folder, but without signtool.exe it does
    // not count. The search goes on to 10.0.17134.0, which comes before 10.0.17763.0.
    win10Put(path("k2/bin/10.0.10240.0/x64/makeappx.exe"));
    EXPECT_EQ(GetWin10SDKBinPath(path("k2"), true), path("k2/bin/10.0.17134.0/x64"));
    EXPECT_EQ(GetWin10SDKBinPath(path("k2"), false), path("k2/bin/10.0.17134.0/x86"));
    // Deeper levels, and the Linux name of the tool without regard to case.
    win10Put(path("k3/bin/a/b/x64/SignTool"));
    EXPECT_EQ(GetWin10SDKBinPath(path("k3"), true), path("k3/bin/a/b/x64"));
    // Nothing: the bin folder with the architecture, although it is missing.
    QDir().mkpath(path("k4/bin/10.0.1/x64"));
    // The x64 folder below 10.0.1 is empty and so is no match. The result is then built from the
    // root as bin/x64 or bin/x86, and a caller cannot take it as proof that the folder exists.
    EXPECT_EQ(GetWin10SDKBinPath(path("k4"), true), path("k4/bin/x64"));
    EXPECT_EQ(GetWin10SDKBinPath(path("k4"), false), path("k4/bin/x86"));
    // An empty root stays empty and does not turn into a relative bin/x64.
    EXPECT_EQ(GetWin10SDKBinPath(QString(), true), QString());
    // Without the second argument the architecture follows the running system.
    EXPECT_EQ(GetWin10SDKBinPath(path("k2")), GetWin10SDKBinPath(path("k2"), IsWin64BitSystem()));
}
