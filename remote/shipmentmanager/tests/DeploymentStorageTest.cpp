// The deployment list in the project file: the XML of one item, the
// "Deployment" node in any version with its upgrades, bad input, new
// projects, a real project file, and the defaults read through the
// template filter.
#include "DeploymentTestSupport.h"

#include "hostdesign/ProjectStorage.h"
#include "rtl/Exceptions.h"

#include <QLocale>
#include <QProcess>
#include <QStandardPaths>

namespace {

// The item fills an element that the caller has made, so the tag is chosen here and not by the
// item. The text is taken while the local document still exists.
QString writeItem(TDeploymentItem& item, const QString& tag)
{
    QDomDocument doc;
    QDomElement e = doc.createElement(tag);
    doc.appendChild(e);
    item.Write(e);
    return elementText(e);
}

// Sets values for two platforms and for all platforms, in an order unlike the written one, and
// compares the complete text, so a change in the order of elements or attributes shows up here.
TEST(DeploymentXml, FileElementWithItsElementAndAttributeOrder)
{
    IPtr<TDeploymentFile> f(new TDeploymentFile(QStringLiteral("Android\\Debug\\libP.so")));
    f->SetConfiguration(QStringLiteral("Debug"));
    f->SetDeploymentClass(QStringLiteral("ProjectOutput"));
    f->SetCondition(QStringLiteral("'$(X)'=='1'"));
    f->SetRequired(true);
    // linux64 gets its values before Android, yet Android has to come first in the XML.
    f->SetRemoteDir(QStringLiteral("linux64"), QStringLiteral("bin\\"));
    f->SetEnabled(QStringLiteral("linux64"), false);
    f->SetRemoteName(QStringLiteral("Android"), QStringLiteral("libP.so"));
    f->SetOperation(QStringLiteral("Android"), 1);
    f->GetLocalCommands(QStringLiteral("Android"))->append(QStringLiteral("echo 1"));
    f->GetRemoteCommands(QStringLiteral("Android"))->append(QStringLiteral("chmod +x libP.so"));
    // Values for all platforms have no Platform element of their own: this one becomes the
    // Overwrite element directly below DeployFile. The two platform records keep their own value,
    // true.
    f->SetOverwrite(sAllPlatforms, false);
    // In the expected text only linux64 has an Enabled element, because the value true is left
    // out, while Overwrite is written for both platforms even when it is true.
    const QString xml = writeItem(*f, QStringLiteral("DeployFile"));
    // Sorted platforms (ignoring case), the all-platforms record flat in the
    // item, attributes Condition, Required, LocalName, Configuration, Class.
    EXPECT_EQ(xml, "<DeployFile Condition=\"'$(X)'=='1'\" Required=\"true\" LocalName=\"Android\\Debug\\libP.so\" "
                   "Configuration=\"Debug\" Class=\"ProjectOutput\">"
                   "<Overwrite>false</Overwrite>"
                   "<Platform Name=\"Android\"><Operation>1</Operation><LocalCommand>echo 1</LocalCommand>"
                   "<RemoteCommand>chmod +x libP.so</RemoteCommand><RemoteName>libP.so</RemoteName>"
                   "<Overwrite>true</Overwrite></Platform>"
                   "<Platform Name=\"linux64\"><RemoteDir>bin\\</RemoteDir><Enabled>false</Enabled>"
                   "<Overwrite>true</Overwrite></Platform></DeployFile>");

    // Reading it back gives the same item, the all-platforms record included.
    QDomDocument doc;
    // Starts from an item without a name, so all that is compared below must come from the XML.
    IPtr<TDeploymentFile> back(new TDeploymentFile);
    back->Read(parseElement(xml, &doc));
    // Writing the item again and comparing the text covers each written value without a check of
    // its own; the lines below add what the text does not show, such as the default of Enabled.
    EXPECT_EQ(writeItem(*back, QStringLiteral("DeployFile")), xml);
    EXPECT_FALSE(back->GetOverwrite(sAllPlatforms));
    EXPECT_TRUE(back->GetEnabled(sAllPlatforms));
    EXPECT_EQ(back->GetFilePlatform(), "linux64"); // the last platform read
    EXPECT_EQ(*back->GetRemoteCommands("Android"), QStringList{"chmod +x libP.so"});
}

TEST(DeploymentXml, ClassElementAndReadingInAnyCase)
{
    IPtr<TDeploymentClass> c(new TDeploymentClass(QStringLiteral("ProjectOSXResource")));
    c->SetDescription(QStringLiteral("Resources"));
    c->SetRemoteDir(QStringLiteral("OSX64"), QStringLiteral("Contents\\Resources\\"));
    // Extensions exists only in the record type of classes, so the record has to be cast before
    // the field can be set.
    static_cast<TClassData*>(c->GetData(QStringLiteral("OSX64"), true))->Extensions = QStringLiteral(".icns");
    // A class record writes only what was set: there is no Operation and, unlike for a file, no
    // Overwrite.
    EXPECT_EQ(writeItem(*c, QStringLiteral("DeployClass")),
              "<DeployClass Name=\"ProjectOSXResource\" Description=\"Resources\"><Platform Name=\"OSX64\">"
              "<RemoteDir>Contents\\Resources\\</RemoteDir><Extensions>.icns</Extensions></Platform></DeployClass>");

    QDomDocument doc;
    IPtr<TDeploymentFile> f(new TDeploymentFile);
    // "TRUE", "False" and "FALSE" must all be understood. The unknown attribute and the elements
    // Other and Junk are passed over without an error.
    f->Read(parseElement("<DeployFile LocalName=\"a\" Required=\"TRUE\" Unknown=\"x\"><Platform Name=\"Linux64\">"
                         "<Enabled>False</Enabled><Overwrite>FALSE</Overwrite><Other/></Platform><Junk/></DeployFile>",
                         &doc));
    EXPECT_TRUE(f->GetRequired());
    EXPECT_FALSE(f->GetEnabled("Linux64"));
    EXPECT_FALSE(f->GetOverwrite("Linux64"));
    EXPECT_EQ(f->GetOperation("Linux64"), doNotSpecified); // no "Operation": 6
    // A missing Class attribute reads as an empty class name and is no error, whereas a missing
    // LocalName is one, as the next test shows.
    EXPECT_EQ(f->GetDeploymentClass(), "");
}

// Reading stops with an exception at the first bad element and does not undo what came before. The
// test checks that the message names the element or attribute at fault and that earlier entries
// are still in the list.
TEST(DeploymentXml, BadElementsNameTheirElementAndAttributeAndKeepWhatWasRead)
{
    struct Case {
        const char* xml;
        const char* message; // the error names these
    };
    // Each case puts kept.txt in front of the bad element, so its presence afterwards proves that
    // the read entries stay. The faults are missing names, a missing platform, a version that is
    // no number and an operation that is no number.
    const Case cases[] = {
        {"<Deployment Version=\"3\"><DeployClass Name=\"Kept\"/><ProjectRoot Platform=\"OSX64\" Name=\"k\"/>"
         "<DeployFile LocalName=\"kept.txt\"/><DeployFile LocalName=\"b\"><Platform/></DeployFile></Deployment>",
         "\"Name\" of element \"Platform\""},
        {"<Deployment Version=\"3\"><DeployFile LocalName=\"kept.txt\"/><DeployFile Class=\"x\"/></Deployment>",
         "\"LocalName\" of element \"DeployFile\""},
        {"<Deployment Version=\"3\"><DeployFile LocalName=\"kept.txt\"/><DeployClass Name=\"Kept\"/>"
         "<DeployClass Description=\"d\"/></Deployment>",
         "\"Name\" of element \"DeployClass\""},
        {"<Deployment Version=\"three\"><DeployFile LocalName=\"kept.txt\"/></Deployment>", "\"Version\""},
        {"<Deployment Version=\"3\"><DeployFile LocalName=\"kept.txt\"/><DeployFile LocalName=\"o\"><Platform "
         "Name=\"A\"><Operation>many</Operation></Platform></DeployFile></Deployment>",
         "element \"Operation\""},
        {"<Deployment Version=\"3\"><DeployFile LocalName=\"kept.txt\"/><ProjectRoot Name=\"x\"/></Deployment>",
         "\"Platform\" of element \"ProjectRoot\""},
    };
    for (const auto& c : cases) {
        TDeployProject p;
        IPtr<TDeploymentStorageManager> storage(new TDeploymentStorageManager);
        QDomDocument doc;
        try {
            storage->Read(p.deployment(), parseElement(c.xml, &doc));
            // Records a failure and lets the loop go on, so one case that reads without an error
            // does not hide the others.
            ADD_FAILURE() << "no error for " << c.xml;
        } catch (const Exception& e) {
            EXPECT_TRUE(e.Message().contains(QLatin1String(c.message))) << e.Message().toStdString();
        }
        // The version is an attribute of the node itself and is read before its children. When it
        // is bad, kept.txt is never reached and the list has to be empty.
        if (QByteArray(c.xml).contains("Version=\"three\"")) {
            EXPECT_TRUE(p.list->IsEmpty());
            continue;
        }
        // kept.txt has neither a configuration nor a platform in the XML, so it is looked up with
        // both empty.
        EXPECT_TRUE(p.list->GetFile(QString(), QString(), QStringLiteral("kept.txt"))) << c.xml;
    }
}

// Golden nodes as older versions wrote them.
const char* kNodeV0 =
    "<Deployment>"
    "<DeployFile LocalName=\"iOSDevice\\Debug\\Project1\" Configuration=\"Debug\" Class=\"ProjectOutput\">"
    "<Platform Name=\"iOSDevice\"><RemoteDir>.\\</RemoteDir><Operation>1</Operation><RemoteName>Project1</RemoteName>"
    "<Overwrite>false</Overwrite></Platform></DeployFile>"
    "<DeployFile LocalName=\"iOSDevice\\readme.txt\" Configuration=\"\" Class=\"File\">"
    "<Platform Name=\"iOSDevice\"><RemoteDir>docs\\</RemoteDir></Platform></DeployFile>"
    "<DeployFile LocalName=\"$(KPX)\\Redist\\osx32\\libcgunwind.1.0.dylib\" Class=\"DependencyModule\">"
    "<Platform Name=\"iOSSimulator\"/></DeployFile>"
    "<DeployClass Name=\"ProjectiOSInfoPList\"><Platform Name=\"iOSDevice\"><RemoteDir>.\\</RemoteDir>"
    "<Operation>0</Operation><Extensions>.plist</Extensions></Platform></DeployClass>"
    "<ProjectRoot Platform=\"iOSDevice\" Name=\"$(PROJECTNAME).app\"/>"
    "<ProjectRoot Platform=\"Android\" Name=\"$(PROJECTNAME)\"/>"
    "</Deployment>";
// Version 1 already has the current platform names. The library's path and class are spelled in
// another case than in the node above ("OSX32", "dependencymodule"), and libx.so is a file that
// the upgrade has to leave alone.
const char* kNodeV1 =
    "<Deployment Version=\"1\">"
    "<DeployFile LocalName=\"$(KPX)\\Redist\\OSX32\\libcgunwind.1.0.dylib\" Class=\"dependencymodule\">"
    "<Platform Name=\"iOSSimulator\"/></DeployFile>"
    "<DeployFile LocalName=\"libx.so\" Class=\"File\"><Platform Name=\"Android\"/></DeployFile>"
    "</Deployment>";
// Version 2 has a generated output with a platform record and one class. The upgrade is expected
// to empty the record and to drop the class.
const char* kNodeV2 =
    "<Deployment Version=\"2\">"
    "<DeployFile LocalName=\"libP.so\" Configuration=\"Debug\" Class=\"ProjectOutput\"><Platform Name=\"Android\"/>"
    "</DeployFile>"
    "<DeployClass Name=\"AndroidLibnativeX86File\"><Platform Name=\"Android\"><RemoteDir>x86\\</RemoteDir></Platform>"
    "</DeployClass></Deployment>";
// The current version, and so the counterpart to the others: a record and a class much like those
// that version 2 loses must survive here, and the project must not count as modified.
const char* kNodeV3 =
    "<Deployment Version=\"3\">"
    "<DeployFile LocalName=\"libP.so\" Configuration=\"Debug\" Class=\"ProjectOutput\"><Platform Name=\"Android\">"
    "<Overwrite>true</Overwrite></Platform></DeployFile>"
    "<DeployClass Name=\"ProjectOutput\"><Platform "
    "Name=\"Android\"><RemoteDir>lib\\</RemoteDir></Platform></DeployClass>"
    "<ProjectRoot Platform=\"Android\" Name=\"$(PROJECTNAME)\"/>"
    "</Deployment>";

// Loads a node the way the host does after reading a project file.
void load(TDeployProject& p, TDeploymentStorageManager& storage, const char* xml, QDomDocument* doc)
{
    storage.ProjectLoaded(p.module(), parseElement(xml, doc));
}

// Write fills in the attributes and children of a node that the caller has made, as it would
// within a project file. The text is indented by one space a level, which the literal expectations
// below rely on.
QString writeNode(TDeploymentStorageManager& storage, const IPtr<IProjectDeployment>& d)
{
    QDomDocument doc;
    QDomElement node = doc.createElement(QStringLiteral("Deployment"));
    doc.appendChild(node);
    storage.Write(d, node);
    return MSBuildNodeText(node, 1);
}

// Follows the oldest node through all upgrade steps. The old platform "iOSDevice" becomes
// iOSDevice32; generated entries lose their records so that they can be made anew, while the
// user's file keeps its settings.
TEST(DeploymentNode, VersionZeroSplitsTheOldDevicePlatformAndRevertsGeneratedEntries)
{
    TDeployProject p;
    IPtr<TDeploymentStorageManager> storage(new TDeploymentStorageManager);
    QDomDocument doc;
    load(p, *storage, kNodeV0, &doc);
    // An upgrade changes the list, so the project has to be marked as modified; otherwise the
    // upgraded node would not be seen as something to save.
    EXPECT_TRUE(p.project->GetModified());
    EXPECT_EQ(storage->DeploymentFileVersion(), 3);

    // The project output: renamed and moved, then reverted (generated).
    const auto out = p.list->GetFilesOfClass(QStringLiteral("ProjectOutput"));
    ASSERT_EQ(out.size(), 1);
    // The platform is also the first folder of a generated output's path, so
    // "iOSDevice\Debug\Project1" changes along with it. The user's file below also begins with
    // "iOSDevice\", but that is a real path and must not change.
    EXPECT_EQ(out[0]->GetLocalName(), "iOSDevice32\\Debug\\Project1");
    EXPECT_EQ(out[0]->GetFilePlatform(), "iOSDevice32");
    EXPECT_TRUE(out[0]->GetPlatforms().isEmpty()); // RevertAllPlatforms(true)
    // A user file keeps its name and its moved record.
    const auto user = p.list->GetFilesOfClass(QStringLiteral("File"));
    ASSERT_EQ(user.size(), 1);
    EXPECT_EQ(user[0]->GetLocalName(), "iOSDevice\\readme.txt");
    EXPECT_EQ(user[0]->GetPlatforms(), QStringList{"iOSDevice32"});
    EXPECT_EQ(user[0]->GetRemoteDir("iOSDevice32"), "docs\\");
    EXPECT_EQ(user[0]->GetRemoteName("iOSDevice32"), "readme.txt"); // an empty remote name arrives as the file name
    EXPECT_TRUE(user[0]->GetEnabled("iOSDevice32"));
    // The old unwind library is gone, the classes are emptied for the defaults.
    EXPECT_TRUE(p.list->GetFilesOfClass(QStringLiteral("DependencyModule")).isEmpty());
    EXPECT_TRUE(p.list->GetClasses().isEmpty());
    // One root became two.
    EXPECT_EQ(p.list->ProjectDirs().Keys(), (QStringList{"Android", "iOSDevice32", "iOSDevice64"}));
    // The old root's text is carried over unchanged, with its macro unexpanded, to the new 64-bit
    // platform.
    EXPECT_EQ(p.list->ProjectDirs().Value("iOSDevice64"), "$(PROJECTNAME).app");
}

// Runs each version through load, check, write, load and write. Whatever version came in, the
// first write must give a node that loads without a further upgrade and is written again byte for
// byte.
TEST(DeploymentNode, UpgradesFromEachVersionAndWritesStably)
{
    struct Case {
        const char* xml;
        bool modified;
        // An ASSERT inside such a function leaves only the function, so the write and read steps
        // below still run for that case.
        std::function<void(TDeployProject&)> check;
    };
    // The flag is true for versions 0 to 2, which are upgraded, and false for version 3, which is
    // taken as it is.
    const Case cases[] = {
        {kNodeV0, true,
         [](TDeployProject& p) {
             EXPECT_EQ(p.list->GetFilesOfClass("File")[0]->GetPlatforms(), QStringList{"iOSDevice32"});
         }},
        {kNodeV1, true,
         [](TDeployProject& p) {
             EXPECT_TRUE(p.list->GetFilesOfClass("DependencyModule").isEmpty());
             const auto kept = p.list->GetFilesOfClass("File");
             ASSERT_EQ(kept.size(), 1);
             EXPECT_EQ(kept[0]->GetPlatforms(), QStringList{"Android"});
         }},
        {kNodeV2, true,
         [](TDeployProject& p) {
             EXPECT_TRUE(p.list->GetClasses().isEmpty());
             EXPECT_TRUE(p.list->GetFilesOfClass("ProjectOutput")[0]->GetPlatforms().isEmpty());
         }},
        {kNodeV3, false,
         [](TDeployProject& p) {
             EXPECT_EQ(p.list->GetFilesOfClass("ProjectOutput")[0]->GetPlatforms(), QStringList{"Android"});
             EXPECT_EQ(p.list->GetClass("ProjectOutput")->GetRemoteDir("Android"), "lib\\");
         }},
    };
    for (const auto& c : cases) {
        TDeployProject p;
        IPtr<TDeploymentStorageManager> storage(new TDeploymentStorageManager);
        QDomDocument doc;
        load(p, *storage, c.xml, &doc);
        EXPECT_EQ(p.project->GetModified(), c.modified) << c.xml;
        c.check(p);
        // Write, read, write: the same bytes.
        const QString once = writeNode(*storage, p.deployment());
        // A second, empty project makes sure that the text compared below comes only from the
        // written node and not from entries still in the first list.
        TDeployProject q;
        QDomDocument again;
        load(q, *storage, once.toUtf8().constData(), &again);
        // What was just written has the current version, so loading it must not start an upgrade,
        // even for a node that began as version 0.
        EXPECT_FALSE(q.project->GetModified());
        EXPECT_EQ(writeNode(*storage, q.deployment()), once);
    }
}

TEST(DeploymentNode, WrittenOrderAndTheEmptyList)
{
    TDeployProject p;
    IPtr<TDeploymentStorageManager> storage(new TDeploymentStorageManager);
    QDomDocument doc;
    // Children in any order; classes come out sorted, roots in table order.
    load(p, *storage,
         "<Deployment Version=\"3\"><ProjectRoot Platform=\"OSX64\" Name=\"b\"/><DeployClass Name=\"zeta\"/>"
         "<DeployFile LocalName=\"2\"/><DeployClass Name=\"Alpha\"/><DeployFile LocalName=\"1\"/>"
         "<ProjectRoot Platform=\"Android\" Name=\"a\"/><Other/></Deployment>",
         &doc);
    // The files keep the order they were read in, "2" before "1", while the classes are sorted,
    // "Alpha" before "zeta". Files come first, then classes, then roots, and the unknown element
    // Other is not written back.
    EXPECT_EQ(writeNode(*storage, p.deployment()),
              "<Deployment Version=\"3\">\n <DeployFile LocalName=\"2\" Configuration=\"\" Class=\"\"/>\n"
              " <DeployFile LocalName=\"1\" Configuration=\"\" Class=\"\"/>\n <DeployClass Name=\"Alpha\"/>\n"
              " <DeployClass Name=\"zeta\"/>\n <ProjectRoot Platform=\"OSX64\" Name=\"b\"/>\n"
              " <ProjectRoot Platform=\"Android\" Name=\"a\"/>\n</Deployment>");

    TDeployProject empty;
    // The version is written even when there are no entries, so the node is not taken for an old
    // one without a version.
    EXPECT_EQ(writeNode(*storage, empty.deployment()), "<Deployment Version=\"3\"/>");
    // A node of another name is ignored.
    QDomDocument other;
    // The version "x" is no number and would raise an error in a Deployment node. That nothing is
    // thrown shows that the node's name is checked before its attributes.
    storage->Read(empty.deployment(),
                  parseElement("<Deploy Version=\"x\"><DeployFile LocalName=\"a\"/></Deploy>", &other));
    EXPECT_TRUE(empty.list->IsEmpty());
}

// Attaches a list to every new or loaded project and registers the storage
// manager, as the package's start-up does.
struct TStorageRegistration {
    class TAttach : public TModuleHandlerGauntletMember {
    public:
        void AttachHandler(const IPtr<IInterface>& Module) override
        {
            TDeploymentModuleHandler::AttachTo(Supports<IOTAProject>(Module));
        }
    };
    // The members are set up in the order they are declared. The storage manager has to come first
    // because the registration further down passes it on.
    IPtr<TDeploymentStorageManager> storage{new TDeploymentStorageManager};
    // The returned handle is kept because the destructor needs it to take the handler out again.
    int member = kx::addModuleHandlerGauntletMember(IPtr<TModuleHandlerGauntletMember>(new TAttach), 1000);
    int index = Supports<IOTAProjectFileStorage>(KestrixIDEServices())
                    ->AddNotifier(IPtr<IOTAProjectFileStorageNotifier>(storage.get()));
    // Both registrations are made with services that outlive the test, so they are undone here, in
    // reverse order. Left in place, they would act on projects of later tests.
    ~TStorageRegistration()
    {
        Supports<IOTAProjectFileStorage>(KestrixIDEServices())->RemoveNotifier(index);
        kx::removeModuleHandlerGauntletMember(member);
    }
};

// ASSERT and GTEST_SKIP return without a value, so this helper must return void. Both leave only
// the helper: a test that calls it goes on with its next line even when xmllint is absent.
void expectWellFormed(const QString& path)
{
    const QString xmllint = QStandardPaths::findExecutable("xmllint");
    if (xmllint.isEmpty()) GTEST_SKIP() << "xmllint is not installed";
    QProcess p;
    p.start(xmllint, {QStringLiteral("--noout"), QStringLiteral("--nonet"), path});
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0) << qPrintable(QString::fromLocal8Bit(p.readAllStandardError()));
}

// Goes through the host's own project functions instead of calling the storage manager directly:
// create, fill, save, load, save again.
TEST(DeploymentNode, NewProjectsAndARealProjectFileRoundTrip)
{
    // Has to exist before the project is created. The list is attached and the storage node is
    // written while the host creates or loads a project, so registering later would be too late.
    TStorageRegistration reg;
    QTemporaryDir dir;
    const QString path = dir.filePath("App.oproj");
    const IPtr<IOTAProject> p = kx::newProject(path, "Android");
    const auto storageService = Supports<IOTAProjectFileStorage>(KestrixIDEServices());
    const IPtr<IInterface> module(static_cast<IOTAProject*>(p.get()));
    // A new project gets an empty node of the current version.
    const QDomElement node = storageService->GetProjectStorageNode(module, "Deployment");
    ASSERT_FALSE(node.isNull());
    EXPECT_EQ(node.attribute("Version"), "3");
    EXPECT_FALSE(node.hasChildNodes());

    const auto d = Supports<IProjectDeployment>(p);
    ASSERT_TRUE(d);
    const auto f = d->CreateFile("Debug", "Android", "Android\\Debug\\libApp.so");
    f->SetDeploymentClass("ProjectOutput");
    f->SetRemoteDir("Android", "library\\lib\\armeabi-v7a\\");
    // Set for all platforms, while the folder above is set for Android alone, so both kinds of
    // record pass through the file.
    f->SetOperation(sAllPlatforms, 1);
    d->SetProjectRoot("Android", "$(PROJECTNAME)");
    d->CreateClass("ProjectOutput")->SetRemoteDir("Android", "lib\\");
    kx::saveProjectFile(p);
    expectWellFormed(path);
    // Keeps the bytes of the first save, because the second save writes to the same path.
    const QByteArray first = readText(path);

    const IPtr<IOTAProject> back = kx::loadProjectFile(path);
    // The file already has the current version, so loading it must not mark the project as
    // modified.
    EXPECT_FALSE(back->GetModified());
    const auto loaded = Supports<IProjectDeployment>(back);
    ASSERT_TRUE(loaded);
    const auto g = loaded->GetFile("Debug", "Android", "Android\\Debug\\libApp.so");
    ASSERT_TRUE(g);
    EXPECT_EQ(g->GetRemoteDir("Android"), "library\\lib\\armeabi-v7a\\");
    EXPECT_EQ(g->GetOperation(sAllPlatforms), 1);
    // The root is stored as "$(PROJECTNAME)", but GetProjectRoot gives it expanded and with a
    // delimiter: App.oproj leads to "App\".
    EXPECT_EQ(loaded->GetProjectRoot("Android"), "App\\");
    kx::saveProjectFile(back);
    // Equal bytes mean that opening and saving a project without changes leaves its file as it
    // was.
    EXPECT_EQ(readText(path), first);
}

// ProjectLoaded has to return quietly in two cases: the project has no deployment list, or it does
// not support MSBuild.
TEST(DeploymentNode, ProjectsWithoutAListOrMSBuildAreLeftAlone)
{
    IPtr<TDeploymentStorageManager> storage(new TDeploymentStorageManager);
    // No TStorageRegistration exists in this test, so nothing attaches a list to the new project.
    const IPtr<IOTAProject> bare = kx::newProject("/w/Bare.oproj");
    const IPtr<IInterface> module(static_cast<IOTAProject*>(bare.get()));
    QDomDocument doc;
    storage->ProjectLoaded(module, parseElement("<Deployment/>", &doc));
    EXPECT_FALSE(bare->GetModified());

    TDeployProject p;
    // The node used below is the oldest one, which would otherwise be upgraded and mark the
    // project as modified. An empty list and an unmodified project show that it was not read at
    // all.
    dynamic_cast<TConfigurableProject*>(p.project.get())->SetSupportMSBuild(false);
    QDomDocument doc2;
    storage->ProjectLoaded(p.module(), parseElement(kNodeV0, &doc2));
    EXPECT_TRUE(p.list->IsEmpty());
    EXPECT_FALSE(p.project->GetModified());
}

// The product root in a private folder, for defaults written by the tests.
struct TPrivateRoot {
    QTemporaryDir dir;
    // Initialised before the constructor's body runs, so it holds the value from before the
    // change. The destructor's body runs before the members are destroyed, so the variable is
    // restored before the folder is removed.
    QByteArray old = qgetenv("KPX_ROOT_DIR");
    TPrivateRoot() { qputenv("KPX_ROOT_DIR", dir.path().toUtf8()); }
    ~TPrivateRoot() { qputenv("KPX_ROOT_DIR", old); }
    QString defaults() const { return dir.filePath("ObjRepos/Deploy/defaults.xml"); }
};

// The defaults file is a template: its "[!NAME]" fields are replaced and its "[!if]" blocks
// decided before the result is read as XML. The class description collects three of the variables,
// so one string shows them all; the project name is seen in a root.
TEST(DeploymentDefaults, TheTemplateGetsItsFourVariables)
{
    TPrivateRoot root;
    // NOSUCH is not defined, so the whole block with the class Dropped has to vanish. The Linux64
    // root uses the MSBuild form "$(PROJECTNAME)", which the template step must leave alone.
    writeText(root.defaults(), "<Deployment Version=\"3\">\n"
                               "  <DeployClass Name=\"Info\" Description=\"[!APPTYPE]|[!PERSONALITY]|[!FRAMEWORK]\"/>\n"
                               "[!if=(NOSUCH)]\n  <DeployClass Name=\"Dropped\"/>\n[!endif]\n"
                               "  <ProjectRoot Platform=\"OSX64\" Name=\"[!PROJECTNAME].app\"/>\n"
                               "  <ProjectRoot Platform=\"Linux64\" Name=\"$(PROJECTNAME)\"/>\n"
                               "</Deployment>\n");
    // Application type and framework can come from two places, the project itself or a property of
    // its project file, so each has two fields here. The description is expected in the order
    // type, personality, framework.
    struct Case {
        const char* appType;
        const char* frameworkOwn;
        const char* frameworkFile;
        const char* appFile;
        const char* expected;
    };
    // The many application types are reduced to a few words: "ZuvGuiApplication" gives
    // "Application" and "CppPackage" gives "Package". Where the project's own value is empty, the
    // property in the project file is used, as for "Loom" and "CppManagedDynamicLibrary". A type
    // that is not known, like "application" in lower case, passes through unchanged.
    const Case cases[] = {
        {"ZuvGuiApplication", "ZUV", "", "", "Application|Ornith.Personality|ZUV"},
        {"CppPackage", "", "Loom", "", "Package|Ornith.Personality|Loom"},
        {"CppConsoleApplication", "", "", "", "Console|Ornith.Personality|"},
        {"Library", "", "", "", "Library|Ornith.Personality|"},
        {"Service", "", "", "", "Service|Ornith.Personality|"},
        {"", "", "", "CppManagedDynamicLibrary", "Library|Ornith.Personality|"},
        {"application", "", "", "", "application|Ornith.Personality|"}, // exact comparison
    };
    IPtr<TDeploymentStorageManager> storage(new TDeploymentStorageManager);
    for (const auto& c : cases) {
        // A new project for each case, so that the class Info cannot be left over from the case
        // before.
        TDeployProject p(QStringLiteral("OSX64"), QStringLiteral("Game"));
        auto* cp = dynamic_cast<TConfigurableProject*>(p.project.get());
        cp->SetApplicationType(c.appType);
        cp->SetFrameworkType(c.frameworkOwn);
        // Looks at the first character, so an empty string leaves the property unset instead of
        // setting it to an empty value.
        if (*c.frameworkFile) p.project->GetMSProjectFile().SetProperty("FrameworkType", c.frameworkFile);
        if (*c.appFile) p.project->GetMSProjectFile().SetProperty("AppType", c.appFile);
        storage->ReadDefaultDeployment(p.module());
        ASSERT_TRUE(p.list->GetClass("Info")) << c.appType;
        EXPECT_EQ(p.list->GetClass("Info")->GetDescription(), c.expected) << c.appType;
        EXPECT_FALSE(p.list->GetClass("Dropped"));
        EXPECT_EQ(p.list->ProjectDirs().Value("OSX64"), "Game.app");
        EXPECT_EQ(p.list->ProjectDirs().Value("Linux64"), "$(PROJECTNAME)"); // a macro, not a template field
    }
}

// Uses one project throughout, with a file of its own, so that each read also shows what happens
// to entries already in the list.
TEST(DeploymentDefaults, LocaleVariantMissingAndBrokenFiles)
{
    TPrivateRoot root;
    IPtr<TDeploymentStorageManager> storage(new TDeploymentStorageManager);
    TDeployProject p;
    p.list->CreateFile(QStringLiteral("mine.txt"));
    // No file: no defaults and no error.
    EXPECT_NO_THROW(storage->ReadDefaultDeployment(p.module()));
    EXPECT_EQ(p.list->GetFiles().size(), 1);

    writeText(root.defaults(), "<Deployment Version=\"3\"><DeployClass Name=\"Plain\"/></Deployment>");
    // The variant for a locale lies beside the plain file, with the country code added to the full
    // name: defaults.xml.DE. Both files exist here, so the test shows which one is preferred.
    writeText(root.defaults() + ".DE", "<Deployment Version=\"3\"><DeployClass Name=\"German\"/></Deployment>");
    const QLocale before;
    // The default locale holds for the whole process. It is changed just for this one read and put
    // back before the checks.
    QLocale::setDefault(QLocale(QStringLiteral("de_DE")));
    storage->ReadDefaultDeployment(p.module());
    QLocale::setDefault(before);
    EXPECT_TRUE(p.list->GetClass("German"));
    EXPECT_FALSE(p.list->GetClass("Plain"));

    // The DeployClass element is never closed, so the XML does not parse. The locale is the
    // earlier one again and this plain file is the one meant to be read, which is why the message
    // has to contain its name.
    writeText(root.defaults(), "<Deployment Version=\"3\"><DeployClass Name=\"Half\">");
    try {
        storage->ReadDefaultDeployment(p.module());
        ADD_FAILURE() << "a broken defaults file reads";
    } catch (const Exception& e) {
        EXPECT_TRUE(e.Message().contains("defaults.xml")) << e.Message().toStdString();
    }
    // The failed read must not cost the list anything: both the class from the earlier defaults
    // and the user's file are still there.
    EXPECT_TRUE(p.list->GetClass("German"));
    EXPECT_TRUE(p.list->GetFile(QStringLiteral("mine.txt")));
}

// Reading the defaults goes through the same storage manager and the same version field as reading
// the project. If the upgrade looked at that field between its steps, it would find the 3 of the
// defaults instead of the 0 of the project and skip the rest.
TEST(DeploymentNode, TheUpgradeKeepsTheVersionItReadWhenTheWalksReadTheDefaults)
{
    TPrivateRoot root;
    writeText(root.defaults(), "<Deployment Version=\"3\"><DeployClass Name=\"FromDefaults\"/></Deployment>");
    IPtr<TDeploymentStorageManager> storage(new TDeploymentStorageManager);
    // An ensure step that reads the defaults on every walk, as the list's
    // ensure step does while the classes are missing.
    int reads = 0;
    // The step is shared by all lists and captures local variables by reference, so it must be
    // taken out again before this test ends.
    TDeploymentModuleHandler::SetEnsureStep([&](TDeploymentModuleHandler& l) {
        ++reads;
        storage->ReadDefaultDeployment(IPtr<IInterface>(static_cast<IOTAProject*>(l.Module())));
    });
    TDeployProject p;
    QDomDocument doc;
    load(p, *storage, kNodeV0, &doc);
    TDeploymentModuleHandler::SetEnsureStep({});
    // Without this check the test could pass for nothing: if the ensure step never ran, the
    // version would never have been at risk.
    EXPECT_GT(reads, 0);
    // Step 2 still ran after the defaults (version 3) were read in step 1.
    EXPECT_TRUE(p.list->GetFilesOfClass(QStringLiteral("DependencyModule")).isEmpty());
    EXPECT_EQ(storage->DeploymentFileVersion(), 3);
}

// Ties the shipped defaults to the class names used in code. A class that is missing there, or has
// no folder or operation for one of its platforms, is reported here by name.
TEST(DeploymentDefaults, TheProductFilesCoverEveryClassTheReconcilerUses)
{
    // The product's own files, from the build's root folder.
    const QString defaults = DeploymentDefaultsFileName();
    ASSERT_TRUE(QFileInfo::exists(defaults)) << defaults.toStdString();
    // Checks the template of the project file as well, not only the defaults.
    expectWellFormed(DeploymentTemplateFileName());
    IPtr<TDeploymentStorageManager> storage(new TDeploymentStorageManager);
    TDeployProject p(QStringLiteral("iOSDevice64"), QStringLiteral("Demo"));
    storage->ReadDefaultDeployment(p.module());
    // When code starts to use another class name, it belongs in this list, so that its absence
    // from the defaults is noticed.
    const QStringList used{"ProjectOutput",
                           "DebugSymbols",
                           "DependencyPackage",
                           "DependencyPackageDebugSymbols",
                           "DependencyPackageResource",
                           "ProjectFile",
                           "ProjectOSXInfoPList",
                           "ProjectOSXResource",
                           "ProjectOSXDebug",
                           "ProjectOSXEntitlements",
                           "ProjectiOSInfoPList",
                           "ProjectiOSDeviceResourceRules",
                           "ProjectiOSDeviceDebug",
                           "ProjectOutput_iOS32",
                           "ProjectiOSEntitlements",
                           "ProjectAndroidManifest",
                           "AndroidSplashImageDef",
                           "AndroidSplashStyles",
                           "AndroidSplashStylesV21",
                           "Android_Colors",
                           "Android_Strings",
                           "AndroidFileProvider",
                           "AndroidGDBServer",
                           "AndroidClassesDexFile",
                           "AndroidLibnativeArmeabiFile",
                           "AndroidLibnativeMipsFile",
                           "ProjectUWPManifest",
                           "iPhone_AppIcon57",
                           "iPhone_Launch2688x1242",
                           "iPad_Launch2732x2048",
                           "iOS_AppStore1024",
                           "Android_LauncherIcon144",
                           "Android_SplashImage960",
                           "Android_NotificationIcon96",
                           "UWP_OrnithLogo44",
                           "UWP_CppLogo150"};
    for (const QString& id : used) {
        const auto c = p.list->GetClass(id);
        ASSERT_TRUE(c) << id.toStdString();
        // A class without a platform would give its files nothing to inherit. For each platform it
        // does have, a folder must be given and the operation must be a real one, not the value
        // that means none was specified.
        EXPECT_FALSE(c->GetPlatforms().isEmpty()) << id.toStdString();
        for (const QString& platform : c->GetPlatforms()) {
            EXPECT_FALSE(c->GetRemoteDir(platform).isEmpty()) << id.toStdString();
            EXPECT_NE(c->GetOperation(platform), doNotSpecified) << id.toStdString();
        }
    }
    // The exact number of classes in the shipped file, which is more than the names listed above.
    // Adding or removing a class there means changing this number as well.
    EXPECT_EQ(p.list->GetClasses().size(), 93);
    // Each of these platforms needs a root in the defaults. The check is on text that has been
    // expanded for the project Demo, as the last line shows: the root for iOSDevice64 becomes
    // "Demo.app\".
    for (const char* platform : {"Android", "iOSSimulator", "iOSDevice32", "iOSDevice64", "OSX32", "OSX64", "Linux64"})
        EXPECT_FALSE(p.list->GetProjectRoot(platform).isEmpty()) << platform;
    EXPECT_EQ(p.list->GetProjectRoot("iOSDevice64"), "Demo.app\\");
}

} // namespace
