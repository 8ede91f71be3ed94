// The SDK Manager page and connection profiles, against the stand-in agent
// over TCP: the import of an old connection profile (a macOS profile with
// SDK paths becomes a new SDK through the "Add a New SDK" dialog and a pull;
// other profiles give their messages and leave the service as it was), and
// Update Local File Cache for an SDK of a platform group, which pulls over a
// profile of the item's own group platform.
#include "SDKAddTestSupport.h"

#include "../SDKManagerOptionsPage.h"
#include "../SelectProfilePlatformDlg.h"

#include "hostdesign/PlatformsComboBox.h"
#include "remoteagentclient/RAClientProfile.h"

#include <QComboBox>
#include <QJsonArray>
#include <QTreeWidget>

#include <optional>

using SDKManagerOptionsPage::TSDKManagerOptions;
using SelectProfilePlatformDlg::TSelectProfilePlatformDialog;

namespace {

const QString kProfileMacSDK = QStringLiteral("MacOSX14.2.sdk");

class SDKManagerPageProfileTest : public SDKAddTest {
protected:
    void SetUp() override
    {
        SDKAddTest::SetUp();
        const QString sdk = path("agent/Xcode/MacOSX14.2.sdk");
        writeFile(sdk + "/usr/include/stdio.h", "// stdio");
        writeFile(sdk + "/usr/include/sys/types.h", "// types");
        writeFile(sdk + "/usr/lib/libSystem.tbd", "--- !tapi-tbd");
        QJsonObject config;
        config.insert("xcodeSDKs", QJsonArray::fromStringList({kProfileMacSDK, "macOS 14.2", "0", sdk, "14.2", "14.2",
                                                               "23C53", "15.1", "15C65"}));
        agent = startAgent(config);
        SelectProfilePlatformDlg::initialization();
    }
    void TearDown() override
    {
        SelectProfilePlatformDlg::finalization();
        agent.reset();
        SDKAddTest::TearDown();
    }
    QString cache() const { return sdksDir() + "/" + kProfileMacSDK; }

    // The platform's default path file: the libraries only.
    void writeMacDefaults()
    {
        const OTASDK sdk = described(kProfileMacSDK, "OSX64");
        Supports<IOTAPlatformSDKOSX>(sdk)->SetPaths({item("$(SDKROOT)/usr/lib", "*.tbd", rpptLibrary)});
        TPlatformSDKManager(nullptr).SavePlatformSDKFile(path("bin/OSX64.defaultsdkpaths"), sdk, QString());
    }
    // A connection profile file as the profile service writes it; an old
    // one also carries the headers' path.
    QString profileFile(const QString& name, const QString& platform, bool withPaths)
    {
        RAClientProfile::TRAClientProfile p;
        p.SetProfileName(name);
        p.SetPlatform(platform);
        p.SetHost("127.0.0.1");
        p.SetPort(agent->port());
        if (withPaths) {
            RAClientBase::TRAPathItem headers;
            headers.Path = "$(SDKROOT)/usr/include";
            headers.MaskOrFramework = "*";
            p.SetIncludePaths(RAClientBase::TRAPathArray{headers}, RAClientBase::INCLUDE_PATH);
        }
        const QString file = path(name + ".profile");
        EXPECT_TRUE(p.SaveProfileSettings(file));
        return file;
    }
    static QStringList messages()
    {
        QStringList r;
        for (const kx::DialogRecord& d : kx::DialogScript::asked())
            if (d.kind == kx::DialogKind::Message) r << d.text;
        return r;
    }
    // Imports the file; the dialog's answer, when given, follows the file
    // name.
    static void import(TSDKManagerOptions& page, const QString& file,
                       const std::optional<kx::DialogAnswer>& answer = std::nullopt)
    {
        kx::DialogScript::clearAsked();
        kx::DialogScript::pushText(file);
        if (answer) kx::DialogScript::push(*answer);
        page.ImportPlatformSDKActionExecute();
    }
    static int sdkCount(TSDKManagerOptions& page)
    {
        int n = 0;
        for (const QString& p : kx::standardPlatformNames()) n += page.WorkingCopy()->GetPlatformSDKCount(p);
        return n;
    }

    std::unique_ptr<StandInAgentProcess> agent;
};

TEST_F(SDKManagerPageProfileTest, MessagesOfTheOldProfileImport)
{
    using namespace PlatformSDKManager;
    const std::pair<TPlatformSDKImportError, QString> cases[] = {
        {psieOK, ""},
        {psieUnableDeleteFolder, ""},
        {psieRenameFile, ""},
        {psieUnableRetrieveSDKFiles, ""},
        {psieUnableDeleteTemporalFolder, ""},
        {psieNoOSXPlatform, "You are attempting to import a profile that is not for macOS"},
        {psieActualProfile, "Use import from \"Connection Profile Manager\" to import this type of profile"},
        {psieNoLinuxPlatform, "You are attempting to import a profile that is not for Linux64"},
    };
    for (const auto& [error, text] : cases)
        EXPECT_EQ(TSDKManagerOptions::OldProfileImportMessage(error), text) << int(error);
}

TEST_F(SDKManagerPageProfileTest, ProfilesThatCarryNoMacSDKAreRefusedWithTheirMessage)
{
    const OTASDK kept = described("Kept", "OSX64");
    Supports<IOTAPlatformSDKOSX>(kept)->SetPaths({item("/usr/include", "*", rpptInclude)});
    PlatformSDKMgr()->AddPlatformSDK(kept);
    TSDKManagerOptions page;
    page.PageShown();
    ASSERT_EQ(page.Items().size(), 1);

    const struct {
        QString name, platform;
        bool withPaths;
        QString message;
    } cases[] = {
        {"Current", "OSX64", false, "Use import from \"Connection Profile Manager\" to import this type of profile"},
        {"Kept", "OSX64", false, "Use import from \"Connection Profile Manager\" to import this type of profile"},
        {"Builder", "Linux64", true, "Use import from \"Connection Profile Manager\" to import this type of profile"},
        {"Phone", "iOSDevice64", true, "You are attempting to import a profile that is not for macOS"},
    };
    for (const auto& c : cases) {
        import(page, profileFile(c.name, c.platform, c.withPaths));
        EXPECT_EQ(messages(), QStringList{c.message}) << qPrintable(c.name);
        EXPECT_EQ(page.Items().size(), 1) << qPrintable(c.name);
        EXPECT_EQ(sdkCount(page), 1) << qPrintable(c.name);
    }
    // The SDK whose name a profile shares keeps its paths.
    const OTASDK after = page.WorkingCopy()->GetPlatformSDK("Kept");
    ASSERT_TRUE(after);
    EXPECT_EQ(Supports<IOTAPlatformSDKOSX>(after)->GetPaths().size(), 1);
}

TEST_F(SDKManagerPageProfileTest, OldMacProfileBecomesANewSDKWithItsPaths)
{
    closeProgressWhenWaiting();
    writeMacDefaults();
    addProfile("mac", "OSX64", agent->port());
    TSDKManagerOptions page;
    page.PageShown();
    ASSERT_TRUE(page.Items().isEmpty());
    const QString old = profileFile("OldMac", "OSX64", true);

    // Cancelled in the dialog: nothing changes and nothing is said.
    QString platform;
    kx::DialogAnswer cancel;
    cancel.onForm = [&](QWidget* form) {
        platform = static_cast<TSelectProfilePlatformDialog*>(form)->cbPlatforms->SelectedPlatform();
    };
    cancel.press = {"CancelButton"};
    import(page, old, cancel);
    EXPECT_EQ(platform, "OSX64");
    EXPECT_TRUE(messages().isEmpty()) << qPrintable(messages().join("\n"));
    EXPECT_EQ(sdkCount(page), 0);

    // OK with the host's SDK: the SDK gets the profile's paths instead of
    // the defaults, its cache is pulled over the chosen profile, and it is
    // listed.
    QString version;
    kx::DialogAnswer ok;
    ok.onForm = [&](QWidget* form) {
        version = static_cast<TSelectProfilePlatformDialog*>(form)->SDKVersionsComboBox->currentText();
    };
    ok.press = {"OKButton"};
    import(page, old, ok);
    EXPECT_EQ(version, "macOS 14.2");
    ASSERT_EQ(page.Items().size(), 1) << qPrintable(messages().join("\n"));
    EXPECT_EQ(page.GroupPlatform(page.SelectedItem()), "OSX64");
    EXPECT_EQ(page.SelectedItem()->text(0), "macOS 14.2");
    const OTASDK sdk = page.WorkingCopy()->GetPlatformSDK(kProfileMacSDK);
    ASSERT_TRUE(sdk);
    EXPECT_FALSE(sdk->GetIsDefault());
    EXPECT_EQ(sdk->GetSystemRoot(), "$(KPXPLATFORMSDKSDIR)\\" + kProfileMacSDK);
    const TOTARemoteProfilePathArray paths = Supports<IOTAPlatformSDKOSX>(sdk)->GetPaths();
    ASSERT_EQ(paths.size(), 1);
    EXPECT_EQ(paths[0].Path, "$(SDKROOT)/usr/include");
    EXPECT_TRUE(QFile::exists(cache() + "/usr/include/stdio.h"));
    EXPECT_FALSE(QFileInfo::exists(cache() + "/usr/lib"));
    EXPECT_EQ(sdkCount(page), 1);
    // No SDK is named after the profile.
    EXPECT_FALSE(page.WorkingCopy()->GetPlatformSDK("OldMac"));
}

TEST_F(SDKManagerPageProfileTest, UpdateLocalFileCacheOfAGroupSDKUsesTheItemsPlatform)
{
    closeProgressWhenWaiting();
    // Two profiles serve the Mac platforms, so the user picks one for the
    // platform asked for.
    addProfile("mac", "OSX64", agent->port());
    addProfile("mac32", "OSX32", agent->port());
    const OTASDK sdk = described(kProfileMacSDK, "OSX64;OSX32");
    sdk->SetDisplayName("macOS 14.2");
    sdk->SetSystemRoot("$(KPXPLATFORMSDKSDIR)\\" + kProfileMacSDK);
    sdk->SetVersion("14.2");
    Supports<IOTAPlatformSDKOSX>(sdk)->SetRemotePath(path("agent/Xcode/MacOSX14.2.sdk"));
    Supports<IOTAPlatformSDKOSX>(sdk)->SetPaths({item("$(SDKROOT)/usr/lib", "*.tbd", rpptLibrary)});
    PlatformSDKMgr()->AddPlatformSDK(sdk);
    // The user picks the first profile in the chooser.
    QStringList asked;
    const auto choose = [&] {
        kx::DialogAnswer a;
        a.onForm = [&](QWidget* form) {
            asked << form->windowTitle();
            form->findChild<QComboBox*>()->setCurrentIndex(0);
        };
        a.press = {"OK"};
        kx::DialogScript::push(a);
    };
    const auto platforms = Supports<IOTAPlatformServices>(KestrixIDEServices());
    ASSERT_TRUE(platforms);
    TSDKManagerOptions page;
    page.PageShown();
    ASSERT_EQ(page.Items().size(), 2);

    for (const QString platform : {"OSX64", "OSX32"}) {
        QTreeWidgetItem* item = nullptr;
        for (QTreeWidgetItem* i : page.Items())
            if (page.GroupPlatform(i) == platform) item = i;
        ASSERT_TRUE(item) << qPrintable(platform);
        page.SelectItem(int(page.Items().indexOf(item)));
        asked.clear();
        QDir(cache()).removeRecursively();
        choose();
        page.PullRemoteFilesActionExecute();
        EXPECT_EQ(asked, QStringList{QString("Select Connection Profile for the '%1' Platform")
                                         .arg(platforms->GetPlatformDisplayName(platform))});
        // The stub library is stored under its linkable name.
        EXPECT_EQ(filesBelow(cache()), QStringList{"usr/lib/libSystem.dylib"}) << qPrintable(platform);
    }
}

} // namespace
