// The host's project files: the MSBuild node layer, the template filter,
// the path and macro functions of project data, the storage service with
// its notifiers, the module-handler gauntlet and module handlers.
#include "hostdesign/ExpertFilter.h"
#include "hostdesign/HostPaths.h"
#include "hostdesign/MSBuild.h"
#include "hostdesign/PlatformAPI.h"
#include "hostdesign/ProjectModel.h"
#include "hostdesign/ProjectStorage.h"
#include "hostdesign/ToolsAPI.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// These tests cover the host's project files from single XML nodes up to whole projects. Documents
// are built, saved, reloaded and compared, and template text, paths and macros go through their
// functions as plain strings. Projects are created, saved and loaded while small recording classes
// listen. Those classes write what the host tells them into lists or flags owned by the test,
// which are then compared in order. The storage service, the gauntlet and the platform manager
// outlive a single test, so whatever a test registers there is taken out again at its end.
TEST(MSBuildNodes, BuildSaveAndLoadAProject)
{
    QTemporaryDir dir;
    TProjectDocument doc;
    TProjectNode root = doc.Root();
    root.SetProperty("Config", "Debug");
    TPropertyGroup devices = root.AddPropertyGroup();
    devices.SetProperty("DeviceId", "emulator-5554", "'$(Platform)'=='Android'");
    // Name and condition together identify a setting, so this replaces the value. The reloaded
    // group has one DeviceId, and it holds "5555".
    devices.SetProperty("DeviceId", "5555", "'$(Platform)'=='Android'"); // the same one again
    TItemGroup g = root.AddItemGroup();
    g.SetCondition("'$(Platform)'=='Linux64'");
    TItem i = g.AddItem("DeployFile", "a\\b.so");
    i.SetCondition("'$(Config)'=='Debug'");
    i.AddMetadata("RemoteDir", "lib\\");
    // An empty value still makes an element: it is written as <LocalCommand/> and its name is
    // listed after loading.
    i.AddMetadata("LocalCommand", "");
    root.AddImport("x.deployproj", "Exists('x.deployproj')");
    // Imports are matched without regard to case. The first entry keeps its Exists condition, and
    // the file ends up with a single Import element.
    root.AddImport("X.DEPLOYPROJ"); // there already
    const QString path = dir.filePath("p.proj");
    doc.Save(path);

    const TProjectDocument loaded = MSBuildLoadProjectDocument(path);
    const TProjectNode r = loaded.Root();
    EXPECT_EQ(r.Element().attribute("xmlns"), sMSBuildNamespace);
    EXPECT_EQ(r.GetProperty("Config"), "Debug");
    EXPECT_EQ(r.GetProperty("DeviceId"), ""); // only conditional settings
    // Setting Config on the root made the first group by itself; the group added by hand is the
    // second, at index 1.
    ASSERT_EQ(r.PropertyGroups().size(), 2);
    EXPECT_EQ(r.PropertyGroups()[1].Element().elementsByTagName("DeviceId").size(), 1);
    EXPECT_EQ(r.PropertyGroups()[1].Element().firstChildElement("DeviceId").text(), "5555");
    ASSERT_EQ(r.ItemGroups().size(), 1);
    const auto items = r.ItemGroups()[0].Items();
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items[0].Include(), "a\\b.so");
    EXPECT_EQ(items[0].GetCondition(), "'$(Config)'=='Debug'");
    EXPECT_EQ(items[0].MetadataNames(), (QStringList{"RemoteDir", "LocalCommand"}));
    EXPECT_TRUE(r.HasImport("x.deployproj"));
    EXPECT_EQ(r.Element().elementsByTagName("Import").size(), 1);
    // Attributes in one order, the declaration in one form: what was read
    // is written back byte for byte.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_TRUE(bytes.startsWith("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Project xmlns=")) << bytes.constData();
    EXPECT_TRUE(bytes.contains("<Import Project=\"x.deployproj\" Condition=\"Exists('x.deployproj')\"/>"));
    EXPECT_TRUE(bytes.contains("<DeployFile Include=\"a\\b.so\" Condition=\"'$(Config)'=='Debug'\">"));
    EXPECT_EQ(loaded.ToXml(), bytes);
    // With -1 the node comes out on one line, without breaks or indentation between the elements.
    EXPECT_EQ(MSBuildNodeText(items[0].Element(), -1),
              "<DeployFile Include=\"a\\b.so\" Condition=\"'$(Config)'=='Debug'\"><RemoteDir>lib\\</RemoteDir>"
              "<LocalCommand/></DeployFile>");
}

TEST(MSBuildNodes, BadDocumentsAreRefusedWithTheirName)
{
    QTemporaryDir dir;
    struct Case {
        const char* name;
        QByteArray text;
        // Text the error message must contain: the file name for a malformed file, the expected
        // root name for well-formed XML with another root.
        const char* expect;
    };
    const Case cases[] = {
        {"broken.proj", "<Project><PropertyGroup></Project>", "broken.proj"},
        {"other.proj", "<Other/>", "not \"Project\""},
        {"entity.proj", "<!DOCTYPE Project [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><Project>&x;</Project>",
         "entity.proj"},
    };
    for (const auto& c : cases) {
        const QString path = dir.filePath(c.name);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.text);
        // The file is closed before loading, since written bytes may still sit in the QFile buffer
        // until then.
        f.close();
        try {
            const TProjectDocument d = MSBuildLoadProjectDocument(path);
            // An external entity is never loaded: nothing of the file appears.
            EXPECT_FALSE(d.ToXml().contains("root:")) << c.name;
        } catch (const EMSBuildError& e) {
            EXPECT_TRUE(e.Message().contains(QLatin1String(c.expect))) << e.Message().toStdString();
        }
    }
    // A file that cannot be opened raises a different exception type from one with bad content, so
    // callers can tell the two apart.
    EXPECT_THROW(MSBuildLoadProjectDocument(dir.filePath("missing.proj")), EFOpenError);
    // A folder where the file should go: the save fails and says why.
    QDir().mkpath(dir.filePath("taken"));
    EXPECT_THROW(TProjectDocument().Save(dir.filePath("taken")), EFCreateError);
}

// Variable names match in any case, in fields as well as in conditions, and so does the value:
// "FALSE" switches a section off. Only the [! ] forms are replaced.
TEST(ExpertFilter, FillsFieldsAndKeepsOrDropsSections)
{
    const IPtr<IExpertFilter> f = CoExpertFilter::Create();
    f->SetVariable("ProjectName", "Game");
    f->SetVariable("MOBILE", "true");
    f->SetVariable("DESKTOP", "FALSE");
    // Marker lines vanish whole, with their indentation and either kind of line end. The Mobile
    // section is kept and leaves only "mobile Game", because the Desktop section nested in it is
    // dropped. The unset field becomes empty text, while $(KPX) and %PATH% pass through.
    const QString text = "root=[!PROJECTNAME].app $(KPX) %PATH%\n"
                         "[!if=(Mobile)]\n"
                         "mobile [!projectname]\n"
                         "  [!if=(Desktop)]\n"
                         "nested\n"
                         "  [!endif]\n"
                         "[!endif]\n"
                         "[!if=(Desktop)]\r\n"
                         "desktop\r\n"
                         "[!endif]\r\n"
                         "unset=[!Nothing];\n";
    EXPECT_EQ(f->FilterText(text), "root=Game.app $(KPX) %PATH%\nmobile Game\nunset=;\n");
    // A section without its end, or an end without its section, throws instead of returning
    // half-filtered text.
    EXPECT_THROW(f->FilterText("[!if=(MOBILE)]\nx\n"), EExpertFilterError);
    EXPECT_THROW(f->FilterText("x\n[!endif]\n"), EExpertFilterError);
    // Reset forgets the variables, so ProjectName now gives empty text like a name that was never
    // set.
    f->Reset();
    EXPECT_EQ(f->FilterText("[!ProjectName]"), "");
    EXPECT_THROW(f->FilterTemplate("/nonexistent-folder", "t.xml"), EFOpenError);
}

// A ".." removes the segment before it. At a root it is dropped, and in a relative path with
// nothing left to remove it is kept: in "a\..\..\b\" the first one cancels "a" and the second
// stays, giving "..\b\". Separators keep their style, and a trailing one survives.
TEST(HostPaths, CanonicalizeAndAbsolute)
{
    struct Case {
        const char *in, *out;
    };
    const Case cases[] = {
        {"Project1\\Contents\\MacOS\\", "Project1\\Contents\\MacOS\\"},
        {"Project1\\.\\Contents\\..\\lib\\", "Project1\\lib\\"},
        {"\\Contents\\..\\..\\x", "\\x"},
        {"..\\lib", "..\\lib"},
        {"a\\..\\..\\b\\", "..\\b\\"},
        {"a/b/../c", "a/c"},
        {"C:\\x\\..\\..\\y", "C:\\y"},
        {"\\\\server\\share\\.\\f", "\\\\server\\share\\f"},
        {"", ""},
        {"\\", "\\"},
    };
    for (const auto& c : cases) EXPECT_EQ(CanonicalizePath(c.in), c.out) << c.in;
    // Windows and Unix forms both count on every platform, and a bare drive such as "c:" is
    // enough.
    for (const char* yes : {"C:\\x", "c:", "\\\\srv\\x", "/usr/lib", "\\x"}) EXPECT_TRUE(IsAbsolutePath(yes)) << yes;
    for (const char* no : {"x\\y", "..\\x", ".\\x", ""}) EXPECT_FALSE(IsAbsolutePath(no)) << no;
}

TEST(HostPaths, IDEMacrosOfAProject)
{
    // A name that the project does not define is looked up in the process environment, so it must
    // be set before the expansion.
    qputenv("KPX_DEPLOY_TEST_MACRO", "fromenv");
    const IPtr<IOTAProject> p = kx::newProject("/w/Game.oproj", "OSX64");
    // Macro names match in any case, and Debug is the configuration a new project starts with. An
    // unknown macro stays in the text as written.
    EXPECT_EQ(TIDEMacros::ExpandMacros("$(PROJECTNAME).app\\$(platform)\\$(Config)\\$(MSBuildProjectName)\\"
                                       "$(KPX_DEPLOY_TEST_MACRO)\\$(UNKNOWN_THING)",
                                       IPtr<IInterface>(static_cast<IOTAProject*>(p.get()))),
              "Game.app\\OSX64\\Debug\\Game\\fromenv\\$(UNKNOWN_THING)");
}

// Records what the host hands a storage notifier.
class TRecordingStorage : public TInterfacedObject, public IOTAProjectFileStorageNotifier {
public:
    KX_INTERFACES(IOTAProjectFileStorageNotifier)
    QStringList calls;
    // The name under which the host keeps this notifier's node; the test looks it up as "probe"
    // and "PROBE", so case does not matter.
    QString GetName() override { return "Probe"; }
    void ProjectLoaded(const IPtr<IInterface>&, const QDomElement& Node) override
    {
        // Logging the attribute shows that the stored data arrived, not merely that the call was
        // made.
        calls.append("loaded " + Node.attribute("Value"));
    }
    void CreatingProject(const IPtr<IInterface>&) override { calls.append("creating"); }
    void ProjectSaving(const IPtr<IInterface>&, const QDomElement& Node) override
    {
        calls.append("saving");
        // Node is const, but a QDomElement copy refers to the same underlying element, so the
        // attribute lands in the host's document. With an empty value the node is left untouched.
        if (!write.isEmpty()) QDomElement(Node).setAttribute("Value", write);
    }
    void ProjectClosing(const IPtr<IInterface>&) override {}
    // Value to store at the next save; while it is empty the node stays empty.
    QString write;
};

// Two of these, registered with different priorities, show in which order the gauntlet calls its
// members.
class TAttachProbe : public TModuleHandlerGauntletMember {
public:
    // Points at a list in the test, so it must be set before registration, and the member must be
    // removed before that list goes away.
    QStringList* log;
    QString name;
    void AttachHandler(const IPtr<IInterface>& Module) override
    {
        log->append(name + ":" + Supports<IOTAProject>(Module)->GetProjectName());
    }
};

TEST(ProjectStorage, NodesRoundTripThroughARealProjectFile)
{
    QTemporaryDir dir;
    const auto storage = Supports<IOTAProjectFileStorage>(KestrixIDEServices());
    ASSERT_TRUE(storage);
    IPtr<TRecordingStorage> probe(new TRecordingStorage);
    const int index = storage->AddNotifier(IPtr<IOTAProjectFileStorageNotifier>(probe.get()));
    QStringList attached;
    IPtr<TAttachProbe> low(new TAttachProbe), high(new TAttachProbe);
    low->log = high->log = &attached;
    low->name = "low";
    high->name = "high";
    // The larger number is called first: "high" with 1000 comes before "low" with 10 although it
    // was added later.
    const int g1 = kx::addModuleHandlerGauntletMember(IPtr<TModuleHandlerGauntletMember>(low.get()), 10);
    const int g2 = kx::addModuleHandlerGauntletMember(IPtr<TModuleHandlerGauntletMember>(high.get()), 1000);

    const QString path = dir.filePath("App.oproj");
    const IPtr<IOTAProject> p = kx::newProject(path, "Linux64");
    EXPECT_EQ(attached, (QStringList{"high:App", "low:App"}));
    EXPECT_EQ(probe->calls, QStringList{"creating"});
    const IPtr<IInterface> module(static_cast<IOTAProject*>(p.get()));
    // Before anything is stored the lookup gives a null node, not an empty element.
    EXPECT_TRUE(storage->GetProjectStorageNode(module, "probe").isNull());

    // A node left empty by its notifier is not written.
    kx::saveProjectFile(p);
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_FALSE(written.readAll().contains("ProjectExtensions"));
    written.close();

    probe->write = "42";
    // Platform and AppType travel as ordinary properties; loading turns them into the current
    // platform and the application type.
    p->GetMSProjectFile().SetProperty("Platform", "Linux64");
    p->GetMSProjectFile().SetProperty("AppType", "Console");
    p->MarkModified();
    kx::saveProjectFile(p);
    EXPECT_FALSE(p->GetModified());
    EXPECT_EQ(storage->GetProjectStorageNode(module, "PROBE").attribute("Value"), "42");

    // Both logs are emptied so that the checks below see only what loading causes.
    probe->calls.clear();
    attached.clear();
    const IPtr<IOTAProject> back = kx::loadProjectFile(path);
    EXPECT_EQ(attached, (QStringList{"high:App", "low:App"}));
    // Loading reports the stored node and does not also report a creation.
    EXPECT_EQ(probe->calls, QStringList{"loaded 42"});
    EXPECT_EQ(back->GetCurrentPlatform(), "Linux64");
    EXPECT_EQ(Supports<ICustomProject>(back)->GetApplicationType(), "Console");
    // Filling the project from its file does not count as a change.
    EXPECT_FALSE(back->GetModified());

    // The members write to the local list, so they have to leave the gauntlet before the test
    // returns.
    kx::removeModuleHandlerGauntletMember(g1);
    kx::removeModuleHandlerGauntletMember(g2);
    storage->RemoveNotifier(index);
    storage->RemoveNotifier(index); // once is enough
    attached.clear();
    probe->calls.clear();
    kx::newProject(dir.filePath("Other.oproj"));
    EXPECT_TRUE(attached.isEmpty());
    EXPECT_TRUE(probe->calls.isEmpty());
}

// A handler that answers an interface the project does not.
class TVersionHandler : public TInterfacedObject, public IProjectVersionInfo, public IOTANotifier {
public:
    KX_INTERFACES(IProjectVersionInfo, IOTANotifier)
    bool* destroyed;
    bool GetIncludeVersionInfo() override { return true; }
    void AfterSave() override {}
    void BeforeSave() override {}
    // The flag lives outside the handler, so the test can still read it once the handler is gone.
    void Destroyed() override { *destroyed = true; }
    void Modified() override {}
};

TEST(ProjectStorage, ModuleHandlersAnswerForTheProjectAndHearItGo)
{
    // Declared outside the inner block because the handler writes to it when that block releases
    // the project.
    bool destroyed = false;
    {
        const IPtr<IOTAProject> p = kx::newProject("/w/H.oproj");
        EXPECT_FALSE(Supports<IProjectVersionInfo>(p));
        IPtr<TVersionHandler> h(new TVersionHandler);
        h->destroyed = &destroyed;
        // The handler goes in as one interface, yet the project then answers IProjectVersionInfo:
        // it asks its handlers for interfaces it lacks itself.
        Supports<IOTADocumentModule>(p)->AddModuleHandler(IPtr<IInterface>(static_cast<IOTANotifier*>(h.get())));
        EXPECT_TRUE(Supports<IProjectVersionInfo>(p));
        EXPECT_FALSE(Supports<IOTANotifier>(p)); // the module's own notifiers are not its handlers
        EXPECT_TRUE(Supports<IOTADocumentModule>(p)->GetIsProject());
    }
    EXPECT_TRUE(destroyed);
}

TEST(ProjectStorage, DevicesAvailablePlatformsAndChosenDevice)
{
    const auto ps = Supports<IOTAPlatformServices>(KestrixIDEServices());
    ASSERT_TRUE(ps);
    // The second argument decides whether simulators count: iOSSimulator has devices only when it
    // is true, and Linux64 has none even then.
    EXPECT_TRUE(ps->PlatformHasDevices("Android", false));
    EXPECT_FALSE(ps->PlatformHasDevices("iOSSimulator", false));
    EXPECT_TRUE(ps->PlatformHasDevices("iOSSimulator", true));
    EXPECT_FALSE(ps->PlatformHasDevices("Linux64", true));

    PlatformManager().SetAvailablePlatforms("Probe.Personality", {"Linux64", "Android"});
    EXPECT_EQ(PlatformManager().AvailablePlatforms("probe.personality"), (QStringList{"Linux64", "Android"}));
    // An empty list takes the entry back, which keeps the shared manager free of this test's
    // personality.
    PlatformManager().SetAvailablePlatforms("Probe.Personality", {});
    EXPECT_TRUE(PlatformManager().AvailablePlatforms("Probe.Personality").isEmpty());

    const IPtr<IOTAProject> p = kx::newProject("/w/D.oproj", "Android");
    const IPtr<IInterface> module(static_cast<IOTAProject*>(p.get()));
    EXPECT_EQ(ProjectChosenDevice(module, "Android"), "");
    // The choice is stored as the Device value of the platform's configuration. Setting it on the
    // base configuration is enough for the project to find it; without it the answer is empty.
    Supports<IProjectBuildConfigurations>(p)->BaseConfiguration()->PlatformConfiguration("Android")->SetValue(
        "Device", "Pixel%emulator-5554");
    EXPECT_EQ(ProjectChosenDevice(module, "Android"), "Pixel%emulator-5554");
}

} // namespace
