// The deployment list in memory: records with the "All" fallback, setters
// that notify only on a change, the three key forms, listeners, finders,
// reverting platforms and the interface versions.
#include "DeploymentTestSupport.h"

#include "rtl/Exceptions.h"

#include <functional>

namespace {

// Exercises the deployment list and its items directly, without a widget. Files are kept under a
// key fixed when they are added, and each holds one record per platform. Items report changes to
// the list that owns them, and the list passes these on to its listeners; the tests read them as
// text, with 0 for an add, 1 for a change, 2 for a removal and 3 for a reconcile, followed by the
// local name. The ensure step is shared by all lists, so a test that sets it has to clear it
// again.
TEST(DeploymentItems, ReadsFallBackToAllWhileSettersMakeThePlatformsOwnRecord)
{
    IPtr<TDeploymentFile> f(new TDeploymentFile(QStringLiteral("Android\\Debug\\libP.so")));
    f->SetRemoteName(QStringLiteral("Android"), QStringLiteral("a.so"));
    f->SetRemoteName(QStringLiteral("All"), QStringLiteral("all.so"));
    // There is no iOSDevice64 record yet, so the read is answered from "All". After the setter
    // below the platform has a record of its own, and "All" keeps its value.
    EXPECT_EQ(f->GetRemoteName(QStringLiteral("iOSDevice64")), "all.so");
    f->SetRemoteName(QStringLiteral("iOSDevice64"), QStringLiteral("x.so"));
    EXPECT_EQ(f->GetRemoteName(QStringLiteral("iOSDevice64")), "x.so");
    EXPECT_EQ(f->GetRemoteName(QStringLiteral("All")), "all.so");
    EXPECT_EQ(f->GetPlatforms(), (QStringList{"Android", "All", "iOSDevice64"}));

    // A file without records.
    IPtr<TDeploymentFile> bare(new TDeploymentFile(QStringLiteral("dir\\lib.so")));
    // Without a record the getters give defaults: not enabled, overwriting allowed, and as remote
    // name the last part of the local path, so "dir\lib.so" gives "lib.so". The command lists come
    // back as null, which callers have to expect.
    EXPECT_FALSE(bare->GetEnabled(QStringLiteral("Android")));
    EXPECT_TRUE(bare->GetOverwrite(QStringLiteral("Android")));
    EXPECT_EQ(bare->GetOperation(QStringLiteral("Android")), doNotSpecified);
    EXPECT_EQ(bare->GetRemoteName(QStringLiteral("Android")), "lib.so");
    EXPECT_EQ(bare->GetRemoteDir(QStringLiteral("Android")), "");
    EXPECT_EQ(bare->GetLocalCommands(QStringLiteral("Android")), nullptr);
    EXPECT_TRUE(bare->GetPlatforms().isEmpty()); // looking up never creates
}

TEST(DeploymentItems, SettersStoreAndNotifyOnlyOnARealChange)
{
    TDeployProject p;
    IPtr<TRecordingListener> listener(new TRecordingListener);
    p.list->AddDeploymentNotifier(IPtr<IProjectDeploymentNotifier>(listener.get()));
    const auto f = p.list->CreateFile(QStringLiteral("a.txt"));
    EXPECT_EQ(listener->calls, QStringList{"0:a.txt"});
    listener->calls.clear();

    // One setter call and whether the listener should hear of it.
    struct Step {
        const char* what;
        std::function<void()> run;
        bool notifies;
    };
    // The steps share one file and build on each other, so their order matters. "disable" is a
    // change only because "enable" before it left an enabled record, and "same operation" needs
    // the operation set just before. Removing a platform that has no record is the exception to
    // the rule: it notifies although nothing changes.
    const Step steps[] = {
        {"same local name", [&] { f->SetLocalName("a.txt"); }, false},
        {"new local name", [&] { f->SetLocalName("b.txt"); }, true},
        {"enable", [&] { f->SetEnabled("Android", true); }, false}, // the new record is enabled already
        {"disable", [&] { f->SetEnabled("Android", false); }, true},
        {"same remote dir", [&] { f->SetRemoteDir("Android", ""); }, false},
        {"remote dir", [&] { f->SetRemoteDir("Android", "x\\"); }, true},
        {"operation", [&] { f->SetOperation("Android", 1); }, true},
        {"same operation", [&] { f->SetOperation("Android", 1); }, false},
        {"condition", [&] { f->SetCondition("'$(A)'=='1'"); }, true},
        {"required", [&] { f->SetRequired(true); }, true},
        {"same required", [&] { f->SetRequired(true); }, false},
        {"overwrite", [&] { f->SetOverwrite("Linux64", false); }, true},
        {"class", [&] { f->SetDeploymentClass("File"); }, true},
        {"remove a missing platform", [&] { f->RemovePlatform("OSX64"); }, true},
    };
    for (const auto& s : steps) {
        listener->calls.clear();
        s.run();
        // A change is told exactly once and carries the current local name. The rename to b.txt is
        // the first step that notifies, so b.txt is expected in each later one too.
        EXPECT_EQ(listener->calls, s.notifies ? QStringList{"1:b.txt"} : QStringList{}) << s.what;
    }
    // The file stays under the key it was added with.
    EXPECT_TRUE(p.list->GetFile(QStringLiteral("a.txt")));
    EXPECT_FALSE(p.list->GetFile(QStringLiteral("b.txt")));

    // Blocked: neither adds nor changes are told.
    listener->calls.clear();
    p.list->SetBlockNotification(true);
    EXPECT_TRUE(p.list->GetBlockNotification());
    f->SetLocalName(QStringLiteral("c.txt"));
    p.list->CreateFile(QStringLiteral("d.txt"));
    // A removal is held back as well, so none of the three calls since the block reaches the
    // listener.
    p.list->RemoveFile(QStringLiteral("d.txt"));
    EXPECT_TRUE(listener->calls.isEmpty());
}

TEST(DeploymentList, ThreeKeyFormsAndTheOperationsOfTheOtherPiece)
{
    TDeployProject p;
    IPtr<TRecordingListener> listener(new TRecordingListener);
    p.list->AddDeploymentNotifier(IPtr<IProjectDeploymentNotifier>(listener.get()));
    const IPtr<IProjectDeployment> d = p.deployment();
    ASSERT_TRUE(d);

    // The same local name is added three times under different keys: alone, behind a prefix, and
    // behind configuration and platform. None replaces another, which is why three files are
    // counted below.
    d->CreateFile(QStringLiteral("lib.so"));
    d->CreateFile(QStringLiteral("pre"), QStringLiteral("lib.so"));
    // What the other piece calls AddDeploymentFile is slot 50.
    const auto added = d->CreateFile(QStringLiteral("Debug"), QStringLiteral("Android"), QStringLiteral("lib.so"));
    EXPECT_EQ(added->GetConfiguration(), "Debug");
    EXPECT_EQ(added->GetFilePlatform(), "Android");
    EXPECT_EQ(d->GetFiles().size(), 3);
    EXPECT_TRUE(d->GetFile(QStringLiteral("lib.so")));
    EXPECT_TRUE(d->GetFile(QStringLiteral("pre"), QStringLiteral("lib.so")));
    // FindDeploymentFile is slot 51.
    EXPECT_EQ(d->GetFile(QStringLiteral("Debug"), QStringLiteral("Android"), QStringLiteral("lib.so")), added);
    EXPECT_FALSE(d->GetFile(QStringLiteral("Debug"), QStringLiteral("iOSDevice64"), QStringLiteral("lib.so")));

    // Adding again under a key replaces, keeping the table's order.
    const auto again = d->CreateFile(QStringLiteral("Debug"), QStringLiteral("Android"), QStringLiteral("lib.so"));
    EXPECT_EQ(d->GetFiles().size(), 3);
    // The new object takes over the key, so the count stays at three and the replaced file is no
    // longer in the list.
    EXPECT_EQ(d->GetFiles().last(), again);

    // RemoveDeploymentFile is slot 21, with the joined key.
    const IPtr<IProjectDeployment170> old = Supports<IProjectDeployment170>(d);
    ASSERT_TRUE(old);
    // The older interface takes the finished key as one string. Configuration, platform and local
    // name are joined without separators: "Debug", "Android" and "lib.so" become
    // "DebugAndroidlib.so".
    old->RemoveFile(QStringLiteral("DebugAndroidlib.so"));
    EXPECT_FALSE(d->GetFile(QStringLiteral("Debug"), QStringLiteral("Android"), QStringLiteral("lib.so")));
    old->RemoveFile(QStringLiteral("DebugAndroidlib.so")); // nothing there: nothing told
    // Three adds and the replacement make four times "0:lib.so"; replacing a file is told as an
    // add, with no removal before it. The first RemoveFile gives "2:lib.so", the second finds
    // nothing and stays silent.
    EXPECT_EQ(listener->calls, (QStringList{"0:lib.so", "0:lib.so", "0:lib.so", "0:lib.so", "2:lib.so"}));
}

TEST(DeploymentList, AnswersEveryVersionIdWithOneObject)
{
    TDeployProject p;
    const auto d = p.deployment();
    const TGUID ids[] = {IProjectDeployment170::IID, IProjectDeployment180::IID, IProjectDeployment190::IID,
                         IProjectDeployment200::IID, IProjectDeployment220::IID, IProjectDeployment230::IID,
                         IProjectDeployment::IID};
    for (const TGUID& id : ids) {
        void* out = nullptr;
        ASSERT_EQ(p.project->QueryInterface(id, &out), S_OK) << id.toString().toStdString();
        // The untyped pointer is first read as the oldest interface, the base of the newer ones,
        // and then cast down to the newest. The comparison holds only if each id is answered with
        // the same interface pointer.
        EXPECT_EQ(static_cast<IProjectDeployment*>(static_cast<IProjectDeployment170*>(out)), d.get());
        // QueryInterface handed out a counted reference; without this release the object would
        // never be freed.
        static_cast<IInterface*>(out)->_Release();
    }
    EXPECT_EQ(IProjectDeployment::IID.toString(), "{3FF68DBA-FB95-477B-B619-43770365EF11}");

    const auto f = d->CreateFile(QStringLiteral("x"));
    for (const TGUID& id : {IProjectDeploymentFile170::IID, IProjectDeploymentFile190::IID, IProjectDeploymentFile::IID,
                            IProjectDeploymentItem::IID}) {
        void* out = nullptr;
        ASSERT_EQ(f->QueryInterface(id, &out), S_OK);
        static_cast<IInterface*>(out)->_Release();
    }
    // Files and classes share the item interface, but a file must not pass for a class.
    EXPECT_FALSE(Supports<IProjectDeploymentClass>(f));
}

TEST(DeploymentList, ListenersKeepTheirSlots)
{
    TDeployProject p;
    IPtr<TRecordingListener> a(new TRecordingListener), b(new TRecordingListener), c(new TRecordingListener);
    const int ia = p.list->AddDeploymentNotifier(IPtr<IProjectDeploymentNotifier>(a.get()));
    const int ib = p.list->AddDeploymentNotifier(IPtr<IProjectDeploymentNotifier>(b.get()));
    // Indexes that were never handed out, too high or negative, are ignored and disturb no
    // listener.
    p.list->RemoveDeploymentNotifier(7);
    p.list->RemoveDeploymentNotifier(-1);
    p.list->RemoveDeploymentNotifier(ia);
    const int ic = p.list->AddDeploymentNotifier(IPtr<IProjectDeploymentNotifier>(c.get()));
    EXPECT_EQ(ia, 0);
    EXPECT_EQ(ib, 1);
    // The slot freed by a is not used again: c gets 2, not 0. Were the slots closed up or reused,
    // an index still held by another listener, such as ib, could point to the wrong one.
    EXPECT_EQ(ic, 2);
    p.list->CreateFile(QStringLiteral("f"));
    EXPECT_TRUE(a->calls.isEmpty());
    EXPECT_EQ(b->calls, QStringList{"0:f"});
    EXPECT_EQ(c->calls, QStringList{"0:f"});
    p.list->RemoveDeploymentNotifier(ib);
    p.list->RemoveFile(QStringLiteral("f"));
    EXPECT_EQ(b->calls, QStringList{"0:f"});
    // Only c hears of the removal, because b left through its own index after the add.
    EXPECT_EQ(c->calls, (QStringList{"0:f", "2:f"}));
}

TEST(DeploymentList, FindFilesAppliesEveryNonEmptyFilter)
{
    TDeployProject p;
    // Adds a file under the third key form, with a class and a record enabled for the same
    // platform.
    auto add = [&](const char* cfg, const char* platform, const char* local, const char* cls) {
        const auto f = p.list->CreateFile(cfg, platform, local);
        f->SetDeploymentClass(cls);
        f->SetEnabled(platform, true);
    };
    add("Debug", "Android", "a.so", "ProjectOutput");
    // The name differs from the first file's only in case, so the cases below show that local
    // names are compared without regard to case.
    add("Release", "Android", "A.SO", "ProjectOutput");
    add("Debug", "iOSDevice64", "a.so", "File");
    struct Case {
        const char *local, *cfg, *cls, *platform;
        QStringList expected; // configuration + platform of each found file
    };
    // An empty filter lets every file pass, and the others must all match. Local name,
    // configuration and class ignore case, the platform does not. In the last case "A.so" fits all
    // three files, and "Release" leaves only the second.
    const Case cases[] = {
        {"", "", "", "", {"DebugAndroid", "ReleaseAndroid", "DebugiOSDevice64"}},
        {"a.so", "", "", "", {"DebugAndroid", "ReleaseAndroid", "DebugiOSDevice64"}},
        {"", "debug", "", "", {"DebugAndroid", "DebugiOSDevice64"}},
        {"", "", "projectoutput", "", {"DebugAndroid", "ReleaseAndroid"}},
        {"", "", "", "iOSDevice64", {"DebugiOSDevice64"}},
        {"", "", "", "android", {}}, // platforms compare exactly
        {"A.so", "Release", "ProjectOutput", "Android", {"ReleaseAndroid"}},
    };
    for (const auto& c : cases) {
        QStringList found;
        for (const auto& f : p.list->FindFiles(c.local, c.cfg, c.cls, c.platform))
            found.append(f->GetConfiguration() + f->GetFilePlatform());
        // The found files are compared in order as well, which is the order they were added in.
        EXPECT_EQ(found, c.expected) << c.local << "|" << c.cfg << "|" << c.cls << "|" << c.platform;
    }
}

TEST(DeploymentList, RemoveFilesOfClassRemovesOnlyFilesUnderTheThirdKeyForm)
{
    TDeployProject p;
    IPtr<TRecordingListener> listener(new TRecordingListener);
    // Stored under "DebugAndroidx.so", the same key that its configuration, platform and local
    // name give when joined again.
    const auto third = p.list->CreateFile(QStringLiteral("Debug"), QStringLiteral("Android"), QStringLiteral("x.so"));
    third->SetDeploymentClass(QStringLiteral("DebugSymbols"));
    // Under the first form with a configuration, and under a prefix: the
    // key made of configuration, platform and local name finds neither.
    const auto plain = p.list->CreateFile(QStringLiteral("y.so"));
    plain->SetDeploymentClass(QStringLiteral("DebugSymbols"));
    // Setting the configuration afterwards does not move the file: it stays under "y.so", while
    // the joined key would begin with "Debug".
    plain->SetConfiguration(QStringLiteral("Debug"));
    const auto prefixed = p.list->CreateFile(QStringLiteral("pre"), QStringLiteral("w.so"));
    prefixed->SetDeploymentClass(QStringLiteral("DebugSymbols"));
    // Has the right key form but another class, so it must survive the call.
    const auto other = p.list->CreateFile(QStringLiteral("Debug"), QStringLiteral("Android"), QStringLiteral("z.so"));
    other->SetDeploymentClass(QStringLiteral("ProjectOutput"));
    // The listener joins after the files were added, so it records only what the removal causes.
    p.list->AddDeploymentNotifier(IPtr<IProjectDeploymentNotifier>(listener.get()));
    // The class id is matched without regard to case; "debugsymbols" finds "DebugSymbols".
    p.list->RemoveFilesOfClass(QStringLiteral("debugsymbols"));
    EXPECT_EQ(listener->calls, QStringList{"2:x.so"});
    EXPECT_TRUE(p.list->GetFile(QStringLiteral("y.so")));
    EXPECT_TRUE(p.list->GetFile(QStringLiteral("pre"), QStringLiteral("w.so")));
    // Finding by class does not depend on the key form, so y.so and w.so are still listed here
    // although the removal passed them over.
    EXPECT_EQ(p.list->GetFilesOfClass(QStringLiteral("DEBUGSYMBOLS")).size(), 2);
}

TEST(DeploymentList, RevertingKeepsUserFilesAndEmptiesTheClasses)
{
    TDeployProject p;
    // Each file gets records for both Android and Linux64, so that reverting one platform can be
    // told from reverting both.
    auto add = [&](const char* local, const char* cls) {
        const auto f = p.list->CreateFile(QString(), QStringLiteral("Android"), local);
        f->SetDeploymentClass(cls);
        f->SetEnabled("Android", true);
        f->SetEnabled("Linux64", true);
        return f;
    };
    const auto user = add("readme.txt", "File");
    const auto service = add("svc.jar", "AndroidServiceOutput");
    const auto output = add("libP.so", "ProjectOutput");
    p.list->CreateClass(QStringLiteral("ProjectOutput"))
        ->SetRemoteDir(QStringLiteral("Android"), QStringLiteral("lib\\"));
    EXPECT_EQ(p.list->CountClassesForPlatform(QStringLiteral("Android")), 1);
    // An empty platform is not a wildcard here; it counts no class.
    EXPECT_EQ(p.list->CountClassesForPlatform(QString()), 0);

    // With true, files of class "File" keep their Android record, as does the Android service
    // output. Only libP.so loses it, and its Linux64 record is not touched.
    p.list->RevertPlatform(QStringLiteral("Android"), true);
    EXPECT_EQ(user->GetPlatforms(), (QStringList{"Android", "Linux64"}));
    EXPECT_EQ(service->GetPlatforms(), (QStringList{"Android", "Linux64"}));
    EXPECT_EQ(output->GetPlatforms(), QStringList{"Linux64"});
    EXPECT_TRUE(p.list->GetClasses().isEmpty());
    EXPECT_EQ(p.list->GetFiles().size(), 3); // files stay, only records go

    // Without keeping user files only the service output stays.
    p.list->RevertAllPlatforms(false);
    EXPECT_TRUE(user->GetPlatforms().isEmpty());
    EXPECT_EQ(service->GetPlatforms(), (QStringList{"Android", "Linux64"}));
    EXPECT_TRUE(output->GetPlatforms().isEmpty());

    // Unlike the reverts, RemovePlatform makes no exception for a class: the service output loses
    // its Linux64 record here.
    p.list->RemovePlatform(QStringLiteral("Linux64"));
    EXPECT_EQ(service->GetPlatforms(), QStringList{"Android"});
}

TEST(DeploymentList, DeploymentPlatformsAreExactNames)
{
    TDeployProject p;
    const QStringList yes{"Android", "iOSSimulator", "iOSDevice32", "iOSDevice64", "OSX32", "OSX64", "Linux64"};
    for (const QString& n : yes) EXPECT_TRUE(p.list->IsDeploymentPlatform(n)) << n.toStdString();
    // Wrong case, Windows platforms, a name without its bit size, the empty name and the entry for
    // all platforms are each refused.
    for (const char* n : {"android", "Win32", "Win64", "iOSDevice", "", "All Platforms"})
        EXPECT_FALSE(p.list->IsDeploymentPlatform(n)) << n;
}

// A class of another implementation.
class TForeignClass : public TInterfacedObject, public IProjectDeploymentClass {
public:
    // It answers the interface's id without being a TDeploymentClass, so a check of the interface
    // alone would let it in.
    KX_INTERFACES(IProjectDeploymentClass)
    QString GetCondition() override { return {}; }
    QStringList* GetLocalCommands(const QString&) override { return nullptr; }
    TDeployOperation GetOperation(const QString&) override { return 6; }
    QStringList GetPlatforms() override { return {}; }
    QStringList* GetRemoteCommands(const QString&) override { return nullptr; }
    QString GetRemoteDir(const QString&) override { return {}; }
    bool GetRequired() override { return false; }
    void RemovePlatform(const QString&) override {}
    void SetCondition(const QString&) override {}
    void SetOperation(const QString&, TDeployOperation) override {}
    void SetRemoteDir(const QString&, const QString&) override {}
    void SetRequired(bool) override {}
    QString GetClassId() override { return QStringLiteral("Foreign"); }
    QString GetDescription() override { return {}; }
    void SetClassId(const QString&) override {}
    void SetDescription(const QString&) override {}
    bool MatchesExtension(const QString&, const QString&) override { return true; }
};

TEST(DeploymentList, OnlyItsOwnItemsAreAccepted)
{
    TDeployProject p;
    EXPECT_THROW(p.list->AddClass(IPtr<IProjectDeploymentClass>(new TForeignClass)), EInvalidCast);
    // A null file is refused with the same exception as a foreign item.
    EXPECT_THROW(p.list->AddFile(IPtr<IProjectDeploymentFile>()), EInvalidCast);
    // Both refusals came before anything was stored.
    EXPECT_TRUE(p.list->IsEmpty());
}

TEST(DeploymentList, ClassesByExtensionSortedAndRoots)
{
    TDeployProject p(QStringLiteral("OSX64"), QStringLiteral("Game"));
    // The extensions are written straight into the class's data record. Passing true to GetData
    // makes the record exist, since a new class has none for the platform.
    auto addClass = [&](const char* id, const char* platform, const char* ext) {
        IPtr<TDeploymentClass> c(new TDeploymentClass(id));
        static_cast<TClassData*>(c->GetData(platform, true))->Extensions = ext;
        p.list->AddClass(IPtr<IProjectDeploymentClass>(c.get()));
    };
    // Extensions are a list divided by semicolons. The upper case ".PNG" is deliberate input for
    // the lookup below.
    addClass("b_icons", "OSX64", ".icns;.PNG");
    addClass("A_lib", "OSX64", ".dylib");
    addClass("c_all", "All", ".png");
    QStringList found;
    for (const auto& c : p.list->FindClassesForFile(QStringLiteral("Contents/x.png"), QStringLiteral("OSX64")))
        found.append(c->GetClassId());
    // Only the extension of "Contents/x.png" counts. b_icons matches through ".PNG", case ignored,
    // c_all through its "All" record, and A_lib has only ".dylib".
    EXPECT_EQ(found, (QStringList{"b_icons", "c_all"}));
    // b_icons has no record for Win32, which leaves c_all alone.
    EXPECT_TRUE(p.list->FindClassesForFile(QStringLiteral("x.png"), QStringLiteral("Win32")).size() == 1);
    QStringList sorted;
    for (const auto& c : p.list->GetSortedClasses()) sorted.append(c->GetClassId());
    // Ordered by id, not as added, which was b_icons, A_lib, c_all.
    EXPECT_EQ(sorted, (QStringList{"A_lib", "b_icons", "c_all"}));

    p.list->SetProjectRoot(QStringLiteral("OSX64"), QStringLiteral("$(PROJECTNAME).app"));
    // The root is read back with the project's name filled in and a backslash at the end, ready
    // for a path to be appended.
    EXPECT_EQ(p.list->GetProjectRoot(QStringLiteral("OSX64")), "Game.app\\");
    EXPECT_EQ(p.list->GetProjectRoot(QString()), "Game.app\\"); // the current platform
    EXPECT_EQ(p.list->GetProjectRoot(QStringLiteral("Linux64")), "");
    p.list->SetProjectRoot(QStringLiteral("Linux64"), QString()); // no entry yet: an empty one
    // The root reads the same whether the entry is missing or empty, so only ProjectDirs() tells
    // the two states apart.
    EXPECT_TRUE(p.list->ProjectDirs().Contains(QStringLiteral("Linux64")));
    EXPECT_EQ(p.list->GetProjectRoot(QStringLiteral("Linux64")), "");
    p.list->SetProjectRoot(QStringLiteral("Linux64"), QString()); // present: removed
    EXPECT_FALSE(p.list->ProjectDirs().Contains(QStringLiteral("Linux64")));
}

TEST(DeploymentList, EnsureRunsForTheMarkedOperationsOnlyAndOnlyWithAModule)
{
    TDeployProject p;
    int runs = 0;
    // The step is static and applies to each list that has a module. It holds a reference to the
    // local counter, so it must not stay set after this test.
    TDeploymentModuleHandler::SetEnsureStep([&](TDeploymentModuleHandler&) { ++runs; });
    const auto d = p.deployment();
    struct Op {
        const char* name;
        std::function<void()> call;
        int ensures;
    };
    // The first group brings the list up to date before answering. Those expecting 0 work on the
    // list as it stands, so a caller that needs the defaults present has to cause the ensure step
    // in another way.
    const Op ops[] = {
        {"GetClasses", [&] { d->GetClasses(); }, 1},
        {"GetClass", [&] { d->GetClass("x"); }, 1},
        {"GetFile", [&] { d->GetFile("x"); }, 1},
        {"GetFile prefix", [&] { d->GetFile("p", "x"); }, 1},
        {"GetFile key", [&] { d->GetFile("c", "p", "x"); }, 1},
        {"GetFiles", [&] { d->GetFiles(); }, 1},
        {"GetFilesOfClass", [&] { d->GetFilesOfClass("x"); }, 1},
        {"FindFiles", [&] { d->FindFiles("", "", "", ""); }, 1},
        {"RemoveFilesOfClass", [&] { d->RemoveFilesOfClass("x"); }, 1},
        {"GetSortedClasses", [&] { d->GetSortedClasses(); }, 1},
        // Once itself, once more in the writer's GetFiles.
        {"SaveToMSBuild", [&] { d->SaveToMSBuild(); }, 2},
        {"FindClassesForFile", [&] { d->FindClassesForFile("x", "Android"); }, 0},
        {"IsEmpty", [&] { d->IsEmpty(); }, 0},
        {"RemovePlatform", [&] { d->RemovePlatform("Android"); }, 0},
        {"RevertPlatform", [&] { d->RevertPlatform("Android", true); }, 0},
        {"CountClassesForPlatform", [&] { d->CountClassesForPlatform("Android"); }, 0},
    };
    for (const auto& op : ops) {
        // Counted afresh for each operation, because the step runs again on each call and not just
        // the first time.
        runs = 0;
        op.call();
        EXPECT_EQ(runs, op.ensures) << op.name;
    }
    // A list without a module never runs it.
    IPtr<TDeploymentModuleHandler> loose(new TDeploymentModuleHandler);
    runs = 0;
    // The same two calls ran the step once each above, where the list belonged to a project's
    // module.
    loose->GetFiles();
    loose->GetClasses();
    EXPECT_EQ(runs, 0);
    TDeploymentModuleHandler::SetEnsureStep({});
}

TEST(DeploymentList, ReconcileSendsOneNotificationAlsoWhenEnsureFails)
{
    TDeployProject p;
    IPtr<TRecordingListener> listener(new TRecordingListener);
    p.list->AddDeploymentNotifier(IPtr<IProjectDeploymentNotifier>(listener.get()));
    // The step changes the list before it fails. This shows both that the add of "quiet" is not
    // told on its own and that the closing notification survives the exception.
    TDeploymentModuleHandler::SetEnsureStep([](TDeploymentModuleHandler& l) {
        l.CreateFile(QStringLiteral("quiet"));
        throw Exception(QStringLiteral("defaults broken"));
    });
    EXPECT_THROW(p.list->Reconcile(QString(), QString()), Exception);
    TDeploymentModuleHandler::SetEnsureStep({});
    // Just the reconcile notification, with no name after the colon and no "0:quiet" before it.
    EXPECT_EQ(listener->calls, QStringList{"3:"});
    // The block is lifted on the failing path too; otherwise the listeners would hear nothing more
    // from this list.
    EXPECT_FALSE(p.list->GetBlockNotification());
    EXPECT_EQ(p.list->Reconcile(QString(), QString(), true), rrNotSupported);
}

TEST(DeploymentList, TheModuleGoingTellsTheListenersAndLeavesItemsWithoutOwner)
{
    IPtr<TRecordingListener> listener(new TRecordingListener);
    // Declared outside the inner block, so this reference keeps the file alive after the project
    // and its list are gone.
    IPtr<IProjectDeploymentFile> survivor;
    {
        TDeployProject p;
        p.list->AddDeploymentNotifier(IPtr<IProjectDeploymentNotifier>(listener.get()));
        survivor = p.list->CreateFile(QStringLiteral("kept"));
        // Drops the add of "kept", so that only what the end of the block causes is recorded.
        listener->calls.clear();
    }
    EXPECT_EQ(listener->calls, QStringList{"destroyed"});
    // With an owner this would be told as "1:changed". The file must have forgotten its list by
    // now, or the setter would call into a destroyed object.
    survivor->SetLocalName(QStringLiteral("changed")); // no owner to tell
    EXPECT_EQ(listener->calls, QStringList{"destroyed"});
}

} // namespace
