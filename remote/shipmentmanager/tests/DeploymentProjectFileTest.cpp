// The deployment project file: the devices, one item group per platform of
// the personality, the items with their conditions, remote folders and
// metadata; a failed write keeps the old file; xbuild evaluates the file.
#include "DeploymentTestSupport.h"

#include "hostdesign/MSBuildEval.h"
#include "hostdesign/PlatformAPI.h"
#include "rtl/Exceptions.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

namespace {

// A project on Android with a list of files that shows every rule.
struct TWriterFixture : TDeployProject {
    // The six files below each carry a different mix of class, platform record, folder and
    // condition, and the tests compare against exactly these values. Changing one here means
    // changing the expected lists in both the metadata test and the xbuild test.
    TWriterFixture() : TDeployProject(QStringLiteral("Android"), QStringLiteral("Project1"))
    {
        // The available platforms belong to the global platform manager, not to this project, so
        // they outlive the fixture unless the destructor clears them. Their order here is the
        // order in which the item groups are expected in the written file.
        PlatformManager().SetAvailablePlatforms(sOrnithPersonality, {"Android", "iOSDevice64", "OSX64", "Linux64"});
        const auto platforms = Supports<IOTAProjectPlatforms>(project);
        // Only iOSDevice64 and Linux64 are switched on for the project; OSX64 is not. The file
        // still gets an OSX64 group, because the groups follow the personality's platforms and not
        // the project's.
        platforms->SetSupported("iOSDevice64", true);
        platforms->SetSupported("Linux64", true);
        auto* base = Supports<IProjectBuildConfigurations>(project)->BaseConfiguration();
        // Of a device value with a "%", only the part behind it is written: "Pixel
        // 5%emulator-5554" gives the DeviceId "emulator-5554". A value without "%", like "iPhone"
        // below, is written whole.
        base->PlatformConfiguration("Android")->SetValue("Device", "Pixel 5%emulator-5554");
        base->PlatformConfiguration("iOSDevice64")->SetValue("Device", "iPhone");

        const auto d = deployment();
        // Android and OSX64 get a root while iOSDevice64 and Linux64 are left without one, so the
        // same file can be checked with a root folder in front ("Project1\docs\") and without
        // ("\docs\").
        d->SetProjectRoot("Android", "$(PROJECTNAME)");
        d->SetProjectRoot("OSX64", "$(PROJECTNAME).app");
        const auto cls = d->CreateClass("ProjectOutput");
        // The class holds a folder and an operation for Android only, plus the required flag. A
        // file of this class that sets none of these itself takes them from here, which is how
        // libProject1.so gets operation 1, its library folder and Required=True.
        cls->SetOperation("Android", 1);
        cls->SetRemoteDir("Android", "library\\lib\\armeabi-v7a\\");
        cls->SetRequired(true);

        // This file belongs to the Debug configuration and has a condition of its own as well, so
        // its item must carry both, joined by "And". It sets no remote folder, so the folder comes
        // from the class.
        const auto out = d->CreateFile("Debug", "Android", "Android\\Debug\\libProject1.so");
        out->SetDeploymentClass("ProjectOutput");
        out->SetEnabled("Android", true);
        out->SetRemoteName("Android", "libProject1.so");
        out->SetCondition("'$(Extra)'=='1'");
        // Two commands are needed to see the separator: they end up in one LocalCommand value with
        // a carriage return and line feed between them.
        out->GetLocalCommands("Android")->append("echo one");
        out->GetLocalCommands("Android")->append("echo two");

        // An empty configuration means the item gets no test on $(Config). The class has no OSX64
        // values, so folder and operation are set on the file; the remote name is left out and
        // becomes the local file name, "Project1".
        const auto mac = d->CreateFile(QString(), "OSX64", "OSX64\\Project1");
        mac->SetDeploymentClass("ProjectOutput");
        mac->SetEnabled("OSX64", true);
        mac->SetRemoteDir("OSX64", "Contents\\MacOS\\");
        mac->SetOperation("OSX64", 1);
        mac->SetOverwrite("OSX64", false);

        // No class named "File" is created in this list, so nothing is inherited: the operation
        // falls back to 6 and no Required metadata is written. The folder also lacks its closing
        // delimiter, which the writer has to add.
        const auto up = d->CreateFile(QString(), "Android", "lib\\extra.so");
        up->SetDeploymentClass("File");
        up->SetEnabled("Android", true);
        up->SetRemoteDir("Android", "..\\lib");
        up->SetCondition("'$(Extra)'=='1'");

        // A folder that starts with "/" is absolute and must not be put below a project root or a
        // lone delimiter.
        const auto abs = d->CreateFile(QString(), "Linux64", "tools/run.sh");
        abs->SetDeploymentClass("File");
        abs->SetEnabled("Linux64", true);
        abs->SetRemoteDir("Linux64", "/usr/local/bin");

        // Switched off for Android but given values for all platforms, whose record stays enabled.
        // The file therefore appears in each group, Android included, with the folder and name set
        // for all platforms; the leading ".\" of the folder is dropped.
        const auto all = d->CreateFile(QString(), "Android", "readme.txt");
        all->SetDeploymentClass("File");
        all->SetEnabled("Android", false);
        all->SetRemoteDir(sAllPlatforms, ".\\docs");
        all->SetRemoteName(sAllPlatforms, "README");

        // The counterpart of readme.txt: also switched off for Android, but with nothing set for
        // all platforms, so no group may contain it.
        const auto off = d->CreateFile(QString(), "Android", "never.txt");
        off->SetDeploymentClass("File");
        off->SetEnabled("Android", false);
    }
    // Clears the global platform list again; otherwise tests that run later in the same process
    // would see this fixture's platforms.
    ~TWriterFixture() { PlatformManager().SetAvailablePlatforms(sOrnithPersonality, {}); }
    QString target() const { return dir.filePath("Project1.deployproj"); }
};

// Gives "Name=Value" strings in the order the item lists its metadata, so a comparison with an
// expected list checks names, values, order and the absence of extra entries at once.
QStringList metadataOf(const TItem& item)
{
    QStringList r;
    for (const QString& n : item.MetadataNames()) r.append(n + "=" + item.GetMetadata(n));
    return r;
}

// Saves the fixture's list, loads the result with the host's own project reader and walks it group
// by group, so the checks concern structure and values rather than the layout of the XML.
TEST(DeploymentProjectFile, DevicesGroupsItemsAndTheirMetadata)
{
    TWriterFixture p;
    p.list->SaveToMSBuild();
    const TProjectDocument doc = MSBuildLoadProjectDocument(p.target());
    const TProjectNode root = doc.Root();

    ASSERT_EQ(root.PropertyGroups().size(), 1);
    const QDomElement devices = root.PropertyGroups()[0].Element();
    EXPECT_TRUE(root.PropertyGroups()[0].GetCondition().isEmpty());
    // Each device becomes "tag|condition|text". One comparison then shows that a platform with a
    // device has one conditioned entry and that platforms without a device, such as Linux64, add
    // none.
    QStringList seen;
    for (QDomElement e = devices.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        seen.append(e.tagName() + "|" + e.attribute("Condition") + "|" + e.text());
    EXPECT_EQ(seen, (QStringList{"DeviceId|'$(Platform)'=='Android'|emulator-5554",
                                 "DeviceId|'$(Platform)'=='iOSDevice64'|iPhone"}));

    const auto groups = root.ItemGroups();
    ASSERT_EQ(groups.size(), 4);
    QStringList conditions;
    for (const auto& g : groups) conditions.append(g.GetCondition());
    EXPECT_EQ(conditions, (QStringList{"'$(Platform)'=='Android'", "'$(Platform)'=='iOSDevice64'",
                                       "'$(Platform)'=='OSX64'", "'$(Platform)'=='Linux64'"}));
    // The file enabled for all platforms is in every group.
    for (const auto& g : groups) {
        QStringList includes;
        for (const auto& i : g.Items()) includes.append(i.Include());
        EXPECT_TRUE(includes.contains("readme.txt")) << g.GetCondition().toStdString();
        EXPECT_FALSE(includes.contains("never.txt"));
    }

    const auto android = groups[0].Items();
    // Three items, in the order the files were created: the output, extra.so and readme.txt. The
    // ASSERT matters because the lines below index into the list.
    ASSERT_EQ(android.size(), 3);
    EXPECT_EQ(android[0].Include(), "Android\\Debug\\libProject1.so");
    // The configuration test comes first and the file's own condition follows. Without a
    // configuration, as for extra.so below, the file's condition stands alone.
    EXPECT_EQ(android[0].GetCondition(), "'$(Config)'=='Debug' And '$(Extra)'=='1'");
    // The remote folder is built from the root and the class folder: "$(PROJECTNAME)" becomes
    // "Project1", a delimiter follows, then "library\lib\armeabi-v7a\". An empty command list is
    // still written, as an empty RemoteCommand.
    EXPECT_EQ(metadataOf(android[0]),
              (QStringList{"RemoteDir=Project1\\library\\lib\\armeabi-v7a\\", "RemoteName=libProject1.so",
                           "DeployClass=ProjectOutput", "Operation=1", "LocalCommand=echo one\r\necho two",
                           "RemoteCommand=", "Overwrite=True", "Required=True"}));
    // "..\" stays behind the root as it stands.
    EXPECT_EQ(android[1].Include(), "lib\\extra.so");
    EXPECT_EQ(android[1].GetCondition(), "'$(Extra)'=='1'");
    EXPECT_EQ(android[1].GetMetadata("RemoteDir"), "Project1\\..\\lib\\");
    // A file that is not required has no Required entry at all, instead of one with the value
    // False.
    EXPECT_FALSE(android[1].HasMetadata("Required"));
    EXPECT_EQ(android[1].GetMetadata("Operation"), "6");
    // Disabled for the platform, enabled for all: the all-platforms values.
    EXPECT_EQ(android[2].Include(), "readme.txt");
    EXPECT_EQ(android[2].GetCondition(), "");
    EXPECT_EQ(android[2].GetMetadata("RemoteDir"), "Project1\\docs\\");
    EXPECT_EQ(android[2].GetMetadata("RemoteName"), "README");

    const auto mac = groups[2].Items();
    ASSERT_EQ(mac.size(), 2);
    // The root "$(PROJECTNAME).app" expands to "Project1.app" and the file's own folder follows
    // it.
    EXPECT_EQ(mac[0].GetMetadata("RemoteDir"), "Project1.app\\Contents\\MacOS\\");
    EXPECT_EQ(mac[0].GetMetadata("Overwrite"), "False");
    EXPECT_EQ(mac[0].GetMetadata("RemoteName"), "Project1");

    const auto linux = groups[3].Items();
    ASSERT_EQ(linux.size(), 2);
    EXPECT_EQ(linux[0].GetMetadata("RemoteDir"), "/usr/local/bin/"); // absolute: only the delimiter
    // Without a project root the folder goes below a lone delimiter.
    EXPECT_EQ(linux[1].GetMetadata("RemoteDir"), "\\docs\\");
}

// Three available platforms and a single Linux64 file: the groups for Win64 and Android must still
// be there, without items, and in the order of the platform list.
TEST(DeploymentProjectFile, EveryPlatformGetsAGroupEvenWhenEmpty)
{
    TDeployProject p(QStringLiteral("Linux64"), QStringLiteral("Tool"));
    PlatformManager().SetAvailablePlatforms(sOrnithPersonality, {"Win64", "Linux64", "Android"});
    const auto f = p.list->CreateFile(QString(), "Linux64", "Tool");
    f->SetEnabled("Linux64", true);
    p.list->SaveToMSBuild();
    // Reset as soon as the file is saved, since the list is needed only while writing. A failing
    // ASSERT further down leaves the test at once and would skip a reset placed at the end.
    PlatformManager().SetAvailablePlatforms(sOrnithPersonality, {});
    const TProjectDocument doc = MSBuildLoadProjectDocument(p.dir.filePath("Tool.deployproj"));
    const auto groups = doc.Root().ItemGroups();
    ASSERT_EQ(groups.size(), 3);
    EXPECT_TRUE(groups[0].Items().isEmpty());
    EXPECT_EQ(groups[1].Items().size(), 1);
    EXPECT_TRUE(groups[2].Items().isEmpty());
    EXPECT_EQ(groups[1].Items()[0].GetMetadata("RemoteDir"), "\\"); // no folder, no root: the lone delimiter
    // No device platform among the project's: an empty device group.
    ASSERT_EQ(doc.Root().PropertyGroups().size(), 1);
    EXPECT_FALSE(doc.Root().PropertyGroups()[0].Element().hasChildNodes());
}

// Covers two failures, one before the target is touched and one when it is to be replaced, and
// then saves the same list successfully to show that neither failure left it unusable.
TEST(DeploymentProjectFile, AFailedWriteKeepsTheOldFile)
{
    TWriterFixture p;
    writeText(p.target(), "old contents");
    {
        // No template: the writer fails before touching the file.
        QTemporaryDir empty;
        // The writer finds its template below KPX_ROOT_DIR, so an empty folder there makes the
        // template missing. The variable holds for the whole process and has to be put back before
        // the later saves, which need the real template.
        const QByteArray old = qgetenv("KPX_ROOT_DIR");
        qputenv("KPX_ROOT_DIR", empty.path().toUtf8());
        // EXPECT_THROW rather than ASSERT_THROW: after a failure the test goes on and the next
        // line still restores the variable.
        EXPECT_THROW(p.list->SaveToMSBuild(), EFOpenError);
        qputenv("KPX_ROOT_DIR", old);
    }
    EXPECT_EQ(readText(p.target()), "old contents");
    // The target cannot be replaced (a folder is in its place): the error
    // reaches the caller and nothing else changes.
    QFile::remove(p.target());
    // The folder gets a subfolder so that it is not empty, and the check below can tell that the
    // failed save removed nothing in it.
    QDir().mkpath(p.target() + "/inside");
    EXPECT_THROW(p.list->SaveToMSBuild(), EFCreateError);
    EXPECT_TRUE(QFileInfo(p.target() + "/inside").isDir());
    QDir(p.target()).removeRecursively();
    p.list->SaveToMSBuild();
    EXPECT_TRUE(readText(p.target()).contains("<DeployFile"));
    const QString xmllint = QStandardPaths::findExecutable("xmllint");
    // The skip comes after the checks that need no external tool, so those run on a machine
    // without xmllint too.
    if (xmllint.isEmpty()) GTEST_SKIP() << "xmllint is not installed";
    QProcess lint;
    lint.start(xmllint, {"--noout", "--nonet", p.target()});
    ASSERT_TRUE(lint.waitForFinished(30000));
    EXPECT_EQ(lint.exitCode(), 0) << lint.readAllStandardError().constData();
}

// What xbuild makes of the file: one line per DeployFile item that holds
// for the platform and configuration, and the DeviceId.
QStringList evaluate(const QString& xbuild, const QString& folder, const QString& platform, const QString& config,
                     QString* device)
{
    // The wrapper imports the project by its bare file name, so it has to lie in the same folder,
    // and the name is fixed to the fixture's Project1. Each call overwrites the wrapper of the
    // call before.
    const QString wrapper = folder + "/Evaluate.proj";
    // The condition on the second message is needed for an empty item list: a task that refers to
    // item metadata would still run once, with all fields empty, and print a row that stands for
    // no item.
    writeText(wrapper,
              "<Project xmlns=\"http://schemas.microsoft.com/developer/msbuild/2003\" DefaultTargets=\"Show\">\n"
              "  <Import Project=\"Project1.deployproj\" Condition=\"Exists('Project1.deployproj')\"/>\n"
              "  <Target Name=\"Show\">\n"
              "    <Message Importance=\"high\" Text=\"DEVICE=[$(DeviceId)]\"/>\n"
              "    <Message Importance=\"high\" Condition=\"'@(DeployFile)'!=''\" Text=\"ITEM=[%(DeployFile.Identity)|"
              "%(DeployFile.RemoteDir)|%(DeployFile.RemoteName)|%(DeployFile.DeployClass)|%(DeployFile.Operation)|"
              "%(DeployFile.Overwrite)|%(DeployFile.Required)]\"/>\n"
              "  </Target>\n</Project>\n");
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.setWorkingDirectory(folder);
    // Platform and Config choose the group and the items; Extra=1 makes the files' own condition
    // '$(Extra)'=='1' hold, so only platform and configuration decide between the cases.
    p.start(xbuild,
            {"/nologo", "/verbosity:minimal", "/p:Platform=" + platform, "/p:Config=" + config, "/p:Extra=1", wrapper});
    // After three minutes the result is a single row "timeout". It equals none of the expected
    // lists, so the caller's comparison fails and shows the reason.
    if (!p.waitForFinished(180000)) return {"timeout"};
    const QString out = QString::fromUtf8(p.readAll());
    EXPECT_EQ(p.exitCode(), 0) << out.toStdString();
    QStringList items;
    // Each row runs up to the first "]", so no field of the fixture may contain that character.
    for (const auto& m : QRegularExpression(R"(ITEM=\[([^\]]*)\])").globalMatch(out)) {
        // xbuild may show item names with "/" on Linux.
        items.append(m.hasMatch() ? m.captured(1).replace('/', '\\') : QString());
    }
    // Without a matching device the property is empty, the output has "DEVICE=[]" and the caller
    // gets an empty string.
    const auto d = QRegularExpression(R"(DEVICE=\[([^\]]*)\])").match(out);
    *device = d.captured(1);
    return items;
}

// The reader test above checks what is written; this one checks that the conditions work when a
// real build engine evaluates them.
TEST(DeploymentProjectFile, XBuildSeesExactlyTheItemsMeantForEachPlatformAndConfiguration)
{
    const QString xbuild = QStandardPaths::findExecutable("xbuild");
    if (xbuild.isEmpty()) GTEST_SKIP() << "xbuild (mono-xbuild) is not installed";
    TWriterFixture p;
    p.list->SaveToMSBuild();
    struct Case {
        const char *platform, *config, *device;
        QStringList items;
    };
    // The rows follow the fields of the wrapper's message. Android with Release loses
    // libProject1.so but keeps extra.so; Win32 is not among the available platforms, so neither a
    // group nor a device applies. An empty last field means that the item has no Required entry.
    // The Linux64 folder appears with backslashes because evaluate() replaces "/" in the whole
    // row.
    const Case cases[] = {
        {"Android",
         "Debug",
         "emulator-5554",
         {"Android\\Debug\\libProject1.so|Project1\\library\\lib\\armeabi-v7a\\|libProject1.so|ProjectOutput|1|True|"
          "True",
          "lib\\extra.so|Project1\\..\\lib\\|extra.so|File|6|True|",
          "readme.txt|Project1\\docs\\|README|File|6|True|"}},
        {"Android",
         "Release",
         "emulator-5554",
         {"lib\\extra.so|Project1\\..\\lib\\|extra.so|File|6|True|",
          "readme.txt|Project1\\docs\\|README|File|6|True|"}},
        {"OSX64",
         "Release",
         "",
         {"OSX64\\Project1|Project1.app\\Contents\\MacOS\\|Project1|ProjectOutput|1|False|True",
          "readme.txt|Project1.app\\docs\\|README|File|6|True|"}},
        {"Linux64",
         "Debug",
         "",
         {"tools\\run.sh|\\usr\\local\\bin\\|run.sh|File|6|True|", "readme.txt|\\docs\\|README|File|6|True|"}},
        {"iOSDevice64", "Debug", "iPhone", {"readme.txt|\\docs\\|README|File|6|True|"}},
        {"Win32", "Debug", "", {}},
    };
    for (const auto& c : cases) {
        QString device;
        QStringList items = evaluate(xbuild, p.dir.path(), c.platform, c.config, &device);
        // Both lists are sorted before the comparison, so the order in which xbuild prints the
        // items does not matter here.
        items.sort();
        QStringList expected = c.items;
        expected.sort();
        EXPECT_EQ(items, expected) << c.platform << " " << c.config;
        EXPECT_EQ(device, c.device) << c.platform;
    }
}

// Names and values are MSBuild text in the file: each special character
// ("%", "$", "@", "'", ";", "?", "*") is written as %XX, so that the file's
// readers take every name as it stands and no "'" ends a condition's value.
TEST(DeploymentProjectFile, NamesAndValuesAreWrittenEscaped)
{
    TDeployProject p(QStringLiteral("Linux64"), QStringLiteral("Tool"));
    PlatformManager().SetAvailablePlatforms(sOrnithPersonality, {"Linux64"});
    // The name holds each special character, and "%41" besides: written as it stands, a reader
    // would decode it to "A". The quote in the configuration name would end the quoted value
    // inside the item's condition.
    const auto f = p.list->CreateFile("Rel'ease", "Linux64", "a%41$(Config)@(X);b'c?*.txt");
    f->SetEnabled("Linux64", true);
    f->SetRemoteDir("Linux64", "/opt/$(Dir)/");
    f->SetRemoteName("Linux64", "n%41;$(N)");
    f->GetLocalCommands("Linux64")->append("echo 'a;b' $(X)");
    p.list->SaveToMSBuild();
    PlatformManager().SetAvailablePlatforms(sOrnithPersonality, {});
    const TProjectDocument doc = MSBuildLoadProjectDocument(p.dir.filePath("Tool.deployproj"));
    const auto items = doc.Root().ItemGroups().value(0).Items();
    ASSERT_EQ(items.size(), 1);
    // "%" becomes "%25", so "%41" is written as "%2541" and decodes back to "%41", not to "A".
    // Parentheses are not special and stay, so "$(Config)" turns into "%24(Config)" and is no
    // longer a property reference.
    EXPECT_EQ(items[0].Include(), "a%2541%24(Config)%40(X)%3Bb%27c%3F%2A.txt");
    // Only the configuration's name is escaped. The "$(Config)" on the left has to stay a live
    // reference, or the condition would compare fixed text.
    EXPECT_EQ(items[0].GetCondition(), "'$(Config)'=='Rel%27ease'");
    EXPECT_EQ(items[0].GetMetadata("RemoteDir"), "/opt/%24(Dir)/");
    EXPECT_EQ(items[0].GetMetadata("RemoteName"), "n%2541%3B%24(N)");
    EXPECT_EQ(items[0].GetMetadata("LocalCommand"), "echo %27a%3Bb%27 %24(X)");
    // The host's evaluator reads each back as it was.
    const TMSBuildEvaluation e = TMSBuildEvaluation::Evaluate(p.dir.filePath("Tool.deployproj"),
                                                              {{"Config", "Rel'ease"}, {"Platform", "Linux64"}});
    const auto evaluated = e.Items("DeployFile");
    ASSERT_EQ(evaluated.size(), 1);
    EXPECT_EQ(evaluated[0].Include, "a%41$(Config)@(X);b'c?*.txt");
    EXPECT_EQ(evaluated[0].GetMetadata("RemoteName"), "n%41;$(N)");
    EXPECT_EQ(evaluated[0].GetMetadata("RemoteDir"), "/opt/$(Dir)/");
    EXPECT_EQ(evaluated[0].GetMetadata("LocalCommand"), "echo 'a;b' $(X)");
    // "Rel" is the part of the name before its quote. If the quote ended the value early, this
    // configuration could match or the condition could fail to parse; it must simply give no item.
    EXPECT_TRUE(
        TMSBuildEvaluation::Evaluate(p.dir.filePath("Tool.deployproj"), {{"Config", "Rel"}, {"Platform", "Linux64"}})
            .Items("DeployFile")
            .isEmpty());
}

} // namespace
