// The Libraries node on a private library tree: the default scan, the two
// lists and their bookkeeping, the release-to-debug fallback, user archives
// in the project file, order, looks and menus, and reverting.
#include "ClassesdexContainer.h"

#include "hostcore/Folders.h"
#include "hostdesign/ProjectModel.h"
#include "kxtest/QtPrinters.h"
#include "loom/Dialogs.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace ClassesdexContainer;

namespace {

// Each test gets a fresh directory tree and a fresh project, both owned by the fixture. The
// environment variables, the scripted dialogs, the creator registry and the project manager model
// are shared by the whole process, so the tests set them up or compare against a baseline instead
// of assuming a clean start.
class LibrariesNode : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Answers queued by another test would otherwise be taken by this test's first dialog.
        kx::DialogScript::clear();
        // Library paths are stored relative to $(KPX), so the variable has to point at the private
        // tree before a category is built; the category's constructor already looks for archives.
        EnvironmentList().AddVariable(QStringLiteral("KPX"), root.path(), vutSystem, true);
        // The debug folder mixes two archives that count (A and b) with names the scan must pass
        // over: plain.jar has no .dex part, and upper.DEX.JAR differs only in case. Release holds
        // b alone, which lets the fallback test tell the two folders apart.
        for (const char* f : {"lib/android/debug/b.dex.jar", "lib/android/debug/A.dex.jar",
                              "lib/android/debug/plain.jar", "lib/android/debug/upper.DEX.JAR",
                              "lib/android/release/b.dex.jar", "user/one.jar", "user/Two.JAR", "user/notes.txt"})
            Write(root.filePath(QString::fromLatin1(f)));
        // A directory whose name fits the pattern: the scan has to list files only, so it must not
        // turn up among the captions.
        QDir().mkpath(root.filePath(QStringLiteral("lib/android/debug/folder.dex.jar")));
        project = IPtr<TConfigurableProject>(new TConfigurableProject(QStringLiteral("App"), true));
        project->SetFileName(root.filePath(QStringLiteral("App.oproj")));
        // The result is dropped because the call is made for its effect: the base configuration
        // then has an Android platform, the place where both archive lists are stored.
        project->BaseConfiguration()->PlatformConfiguration(QStringLiteral("Android"));
        // The returned number is the only handle for taking the creator out again, so it is kept
        // for TearDown.
        creator = RegisterItemContainerCreator(IPtr<IItemContainerCreator>(new TClassesdexFileContainerCreator));
    }
    void TearDown() override
    {
        UnregisterItemContainerCreator(creator);
        kx::DialogScript::clear();
    }
    // Makes an empty file and any missing parent folders. The tests depend on names and existence,
    // not on archive contents. A failed ASSERT leaves only this helper, not the test that called
    // it.
    static void Write(const QString& path)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // The cast names ICustomProject so that the IInterface handed out is the one reached through
    // that base.
    IPtr<IInterface> AsProject() const { return IPtr<IInterface>(static_cast<ICustomProject*>(project.get())); }
    // Reads the list stored in the project, not the state of the nodes, so a test can check that a
    // change on screen was also saved.
    QString Value(const QString& name) const { return ReadSysJars(AsProject(), name); }
    // The constructor fills the node. Calling this a second time on the same project stands for
    // opening that project again: the second category sees only what the first one stored.
    IPtr<TStdClassesdexCategory> NewCategory()
    {
        return IPtr<TStdClassesdexCategory>(
            new TStdClassesdexCategory(ProjectManagerHiddenRoot(), QStringLiteral("loc"), AsProject()));
    }
    // Takes the sorted children, so order is part of each expectation. It ignores case: one.jar
    // comes before Two.JAR, although a plain character comparison would put the capital T first.
    static QStringList Captions(TStdContainer* c)
    {
        QStringList r;
        for (const IPtr<IModelContainer>& n : c->SortedChildren()) r.append(n->GetDisplayName());
        return r;
    }
    // Finds a system archive by caption; user archives are another type and are passed over. The
    // pointer is borrowed from the category's child list, so it is good only while the category
    // keeps that node. Gives null when nothing matches.
    static TClassesDexSystemJarFileContainer* System(TStdContainer* c, const QString& caption)
    {
        for (const IPtr<IModelContainer>& n : c->Children())
            if (auto* s = dynamic_cast<TClassesDexSystemJarFileContainer*>(n.get()); s && s->GetCaption() == caption)
                return s;
        return nullptr;
    }
    QTemporaryDir root;
    IPtr<TConfigurableProject> project;
    int creator = 0;
};

} // namespace

TEST_F(LibrariesNode, ANewProjectGetsTheDebugFoldersDexArchives)
{
    auto category = NewCategory();
    EXPECT_EQ(category->GetDisplayName(), QStringLiteral("Libraries"));
    EXPECT_EQ(category->Id(), QStringLiteral("ClassesdexFile"));
    EXPECT_EQ(Captions(category.get()), QStringList({"A.dex.jar", "b.dex.jar"}));
    EXPECT_EQ(Value(sEnabledSysJars), QStringLiteral("A.dex.jar;b.dex.jar"));
    // The value must exist although it is empty. Reading it gives an empty string either way, so
    // HasValue is what tells a stored empty list from one that was not written.
    EXPECT_TRUE(project->BaseConfiguration()->PlatformConfiguration("Android")->HasValue(sDisabledSysJars, false));
    EXPECT_EQ(Value(sDisabledSysJars), QString());
    for (const IPtr<IModelContainer>& n : category->Children())
        EXPECT_TRUE(TProjectManagerModel::Instance().IsRegistered(n.get()));
    // Filling the node must close each update it opens on the shared model, or the depth would
    // stay above zero for later users.
    EXPECT_EQ(TProjectManagerModel::Instance().UpdateDepth(), 0);
}

TEST_F(LibrariesNode, DisablingAndEnablingMovesTheNameBetweenTheLists)
{
    auto category = NewCategory();
    TClassesDexSystemJarFileContainer* b = System(category.get(), QStringLiteral("b.dex.jar"));
    ASSERT_TRUE(b);
    // The count is read first because building the node may already have raised it; only the
    // difference belongs to the switch.
    const int changes = TProjectManagerModel::Instance().ChangeCount(b);
    b->SwitchEnableJarFile();
    EXPECT_TRUE(b->FDisabled);
    EXPECT_EQ(TProjectManagerModel::Instance().ChangeCount(b), changes + 1);
    // The name has to leave one list as it enters the other: from "A.dex.jar;b.dex.jar" and "" to
    // "A.dex.jar" and "b.dex.jar".
    EXPECT_EQ(Value(sEnabledSysJars), QStringLiteral("A.dex.jar"));
    EXPECT_EQ(Value(sDisabledSysJars), QStringLiteral("b.dex.jar"));
    EXPECT_EQ(b->GetOverlay(), TNodeOverlay::Disabled);
    EXPECT_TRUE(b->GetGreyed());
    ASSERT_EQ(b->GetMenuCommands().size(), 1u);
    EXPECT_EQ(b->GetMenuCommands().front()->Caption, QStringLiteral("Enable"));
    b->GetMenuCommands().front()->Execute({IPtr<IModelContainer>(b)});
    EXPECT_FALSE(b->FDisabled);
    EXPECT_EQ(Value(sEnabledSysJars), QStringLiteral("A.dex.jar;b.dex.jar"));
    EXPECT_EQ(Value(sDisabledSysJars), QString());
    // The menu is asked for again, since its single command takes its caption from the current
    // state: Enable while disabled, Disable while enabled.
    EXPECT_EQ(b->GetMenuCommands().front()->Caption, QStringLiteral("Disable"));
    // A command acts on exactly one node.
    b->GetMenuCommands().front()->Execute({IPtr<IModelContainer>(b), IPtr<IModelContainer>(b)});
    EXPECT_FALSE(b->FDisabled);

    // A project read back shows the stored state, and does not scan again.
    b->SwitchEnableJarFile();
    // This file matches the scan pattern and lies in the scanned folder, so a second scan would
    // show three captions instead of two.
    Write(root.filePath(QStringLiteral("lib/android/debug/c.dex.jar")));
    auto again = NewCategory();
    EXPECT_EQ(Captions(again.get()), QStringList({"A.dex.jar", "b.dex.jar"}));
    EXPECT_TRUE(System(again.get(), QStringLiteral("b.dex.jar"))->FDisabled);
    EXPECT_FALSE(System(again.get(), QStringLiteral("A.dex.jar"))->FDisabled);
}

TEST_F(LibrariesNode, ArchivesFallBackFromTheConfigurationToReleaseToDebug)
{
    // Setting the list before the category exists makes the node use these names instead of
    // scanning. gone.dex.jar has no file in either folder, which gives a case where each fallback
    // fails.
    project->BaseConfiguration()->PlatformConfiguration("Android")->SetValue(
        sEnabledSysJars, QStringLiteral("A.dex.jar;b.dex.jar;gone.dex.jar"));
    // The blanks and the capital are deliberate: the expected path has a plain "release" folder,
    // so the configuration name must be trimmed and lowered before it goes into the path.
    project->SetCurrent(QStringLiteral("Android"), QStringLiteral(" Release "));
    auto category = NewCategory();
    TClassesDexSystemJarFileContainer* a = System(category.get(), QStringLiteral("A.dex.jar"));
    TClassesDexSystemJarFileContainer* b = System(category.get(), QStringLiteral("b.dex.jar"));
    TClassesDexSystemJarFileContainer* gone = System(category.get(), QStringLiteral("gone.dex.jar"));
    ASSERT_TRUE(a && b && gone);
    EXPECT_EQ(b->GetPathName(), root.filePath(QStringLiteral("lib/android/release/b.dex.jar")));
    // No release file: the debug one, without the missing overlay.
    EXPECT_EQ(a->GetPathName(), root.filePath(QStringLiteral("lib/android/debug/A.dex.jar")));
    EXPECT_EQ(a->GetOverlay(), TNodeOverlay::None);
    // The entry stays visible though no file backs it, but it offers no command, so it cannot be
    // switched.
    EXPECT_EQ(gone->GetOverlay(), TNodeOverlay::NotExisting);
    EXPECT_TRUE(gone->GetMenuCommands().empty());
    // No folder is called staging, so the search moves on: b is found in release, while A is
    // missing there too and ends in debug. The nodes are the ones built under Release, so the path
    // is worked out when asked for, not fixed at construction.
    project->SetCurrent(QStringLiteral("Android"), QStringLiteral("Staging"));
    EXPECT_EQ(b->GetPathName(), root.filePath(QStringLiteral("lib/android/release/b.dex.jar")));
    EXPECT_EQ(a->GetPathName(), root.filePath(QStringLiteral("lib/android/debug/A.dex.jar")));
    // The stored path keeps its variables and backslashes. Expanding it in place would tie the
    // node to one configuration and one library root.
    EXPECT_EQ(a->FFilePath, QStringLiteral("$(KPX)\\lib\\android\\$(Config)\\A.dex.jar"));
}

TEST_F(LibrariesNode, UserArchivesLiveInTheProjectFile)
{
    auto category = NewCategory();
    // The answer has to be queued before the Add command runs, because the command opens the
    // dialog at once. notes.txt is included since a dialog filter alone does not stop another file
    // type from being returned.
    kx::DialogScript::pushFiles({root.filePath(QStringLiteral("user/one.jar")),
                                 root.filePath(QStringLiteral("user/Two.JAR")),
                                 root.filePath(QStringLiteral("user/notes.txt"))});
    ASSERT_EQ(category->GetMenuCommands().size(), 2u);
    EXPECT_EQ(category->GetMenuCommands()[1]->Caption, QStringLiteral("Add..."));
    EXPECT_EQ(category->GetMenuCommands()[1]->Position, 471);
    category->GetMenuCommands()[1]->Execute({IPtr<IModelContainer>(category.get())});
    EXPECT_EQ(kx::DialogScript::asked().last().filter, QStringLiteral("Jar file (*.jar)|*.jar"));
    EXPECT_EQ(Captions(category.get()), QStringList({"A.dex.jar", "b.dex.jar", "one.jar", "Two.JAR"}));
    // Two.JAR is accepted despite its capitals, while the text file is dropped before it reaches
    // the project.
    EXPECT_TRUE(project->GetProjectFileList().contains(root.filePath(QStringLiteral("user/Two.JAR"))));
    EXPECT_FALSE(project->GetProjectFileList().contains(root.filePath(QStringLiteral("user/notes.txt"))));
    const QString xml = QString::fromUtf8(project->MSBuildDocument().ToXml());
    EXPECT_TRUE(xml.contains(QStringLiteral("<JavaReference Include=\"") + root.filePath(QStringLiteral("user/one.jar"))
                             + "\">"))
        << xml.toStdString();
    // The container id is written with the item, tying the file to this node when the project is
    // read.
    EXPECT_TRUE(xml.contains(QStringLiteral("<ContainerId>ClassesdexFile</ContainerId>")));

    // Disabling is kept in the project file and read back.
    TClassesdexContainer* one = nullptr;
    for (const IPtr<IModelContainer>& n : category->Children())
        if (auto* c = dynamic_cast<TClassesdexContainer*>(n.get()); c && c->GetCaption() == QLatin1String("one.jar"))
            one = c;
    ASSERT_TRUE(one);
    EXPECT_EQ(one->GetImageIndex(), JarFileImageIndex);
    one->SwitchEnableJarFile();
    EXPECT_EQ(one->GetOverlay(), TNodeOverlay::Disabled);
    EXPECT_TRUE(
        QString::fromUtf8(project->MSBuildDocument().ToXml()).contains(QStringLiteral("<Disabled>True</Disabled>")));
    TClassesdexFileContainerCreator creatorObject;
    // Builds the node from the project alone, with no parent, so a set FDisabled can only come
    // from the stored entry and not from the node switched above.
    const IPtr<IModelContainer> reread = creatorObject.CreateContainer(root.filePath(QStringLiteral("user/one.jar")),
                                                                       QString(), AsProject(), nullptr, QString());
    ASSERT_TRUE(reread);
    EXPECT_TRUE(dynamic_cast<TClassesdexContainer*>(reread.get())->FDisabled);
    // With "sub" in place of the empty second argument the creator declines and returns null, even
    // for a file the project knows.
    EXPECT_FALSE(creatorObject.CreateContainer(root.filePath(QStringLiteral("user/one.jar")), QStringLiteral("sub"),
                                               AsProject(), nullptr, QString()));
    // User archives carry their own mark, so switching one must leave the system lists as they
    // were.
    EXPECT_EQ(Value(sEnabledSysJars), QStringLiteral("A.dex.jar;b.dex.jar"));

    // Removing: refused while fixed or busy.
    one->Fixed = true;
    // Fixed takes away the menu as well as blocking Remove, and Remove checks the flag itself, so
    // a direct call is refused too.
    EXPECT_TRUE(one->GetMenuCommands().empty());
    EXPECT_FALSE(one->Remove());
    one->Fixed = false;
    one->Busy = true;
    EXPECT_FALSE(one->Remove());
    one->Busy = false;
    ASSERT_EQ(one->GetMenuCommands().size(), 1u);
    // Takes out both the child node and the project item. The variable one is a bare pointer and
    // must not be used after this.
    EXPECT_TRUE(one->Remove());
    EXPECT_EQ(Captions(category.get()), QStringList({"A.dex.jar", "b.dex.jar", "Two.JAR"}));
    EXPECT_FALSE(QString::fromUtf8(project->MSBuildDocument().ToXml()).contains(QStringLiteral("one.jar")));

    // A missing user archive shows as such.
    QFile::remove(root.filePath(QStringLiteral("user/Two.JAR")));
    // Only Two.JAR is left as a user archive, and the cast skips the system nodes. The file was
    // deleted after the node was made, so the overlay has to reflect the disk at the time of the
    // call.
    for (const IPtr<IModelContainer>& n : category->Children())
        if (auto* c = dynamic_cast<TClassesdexContainer*>(n.get())) {
            EXPECT_EQ(c->GetOverlay(), TNodeOverlay::NotExisting);
        }
}

TEST_F(LibrariesNode, RevertDiscardsEveryDisabledMark)
{
    auto category = NewCategory();
    // Adds the file to the project first and hands the result to the category, the same end state
    // as the Add command but without a dialog.
    category->AddUserArchives(kx::projectAddFiles(project.get(), {root.filePath(QStringLiteral("user/one.jar"))}));
    System(category.get(), QStringLiteral("A.dex.jar"))->SwitchEnableJarFile();
    System(category.get(), QStringLiteral("b.dex.jar"))->SwitchEnableJarFile();
    EXPECT_EQ(Value(sEnabledSysJars), QString());
    // Added after the first scan, so it can appear only if reverting scans the folder again rather
    // than just clearing the marks.
    Write(root.filePath(QStringLiteral("lib/android/debug/c.dex.jar")));
    const auto commands = category->GetMenuCommands();
    EXPECT_EQ(commands[0]->Caption, QStringLiteral("Revert System Files to Default"));
    EXPECT_EQ(commands[0]->Position, 470);
    EXPECT_EQ(commands[0]->Section, QStringLiteral("Platform"));
    commands[0]->Execute({IPtr<IModelContainer>(category.get())});
    // Reverting rebuilds the system archives alone: c.dex.jar is picked up, and the user's one.jar
    // stays.
    EXPECT_EQ(Captions(category.get()), QStringList({"A.dex.jar", "b.dex.jar", "c.dex.jar", "one.jar"}));
    EXPECT_EQ(Value(sEnabledSysJars), QStringLiteral("A.dex.jar;b.dex.jar;c.dex.jar"));
    EXPECT_EQ(Value(sDisabledSysJars), QString());
    // The nodes are fetched anew from the category, because pointers taken before the revert may
    // belong to replaced nodes.
    for (const IPtr<IModelContainer>& n : category->Children())
        if (auto* s = dynamic_cast<TClassesDexSystemJarFileContainer*>(n.get())) {
            EXPECT_FALSE(s->FDisabled);
        }
}

TEST_F(LibrariesNode, StartUpGivesTheHostsMenuManagerTheLibrariesMenu)
{
    TProjectMenuManager& menus = TProjectMenuManager::Instance();
    // The manager is a single shared object, so it is emptied here and again at the end to keep
    // this menu out of other tests.
    menus.Clear();
    menus.MenuNames().append(QStringLiteral("Build"));
    auto category = NewCategory();
    const IPtr<IModelContainer> node(category.get());
    // Having a Libraries node is not enough: until initialization() registers the menu, the
    // manager has nothing to offer for it.
    EXPECT_TRUE(menus.CommandsFor(node).isEmpty());

    initialization();
    initialization(); // the name is listed once
    EXPECT_TRUE(menus.IsRegistered(QStringLiteral("Libraries")));
    EXPECT_EQ(menus.MenuNames(), QStringList({"Build", "Libraries"}));
    // Keeps the manager's own order, which the calls below rely on: index 0 is the revert command
    // and index 1 is Add.
    auto captions = [&menus](const IPtr<IModelContainer>& n) {
        QStringList r;
        for (const auto& c : menus.CommandsFor(n)) r.append(c->Caption);
        return r;
    };
    EXPECT_EQ(captions(node), QStringList({"Revert System Files to Default", "Add..."}));
    // The archives' own commands are theirs, not the Libraries menu's.
    const IPtr<IModelContainer> archive(System(category.get(), QStringLiteral("A.dex.jar")));
    EXPECT_TRUE(captions(archive).isEmpty());

    // The commands the host takes from the manager run the node's handlers.
    System(category.get(), QStringLiteral("b.dex.jar"))->SwitchEnableJarFile();
    EXPECT_EQ(Value(sDisabledSysJars), QStringLiteral("b.dex.jar"));
    menus.CommandsFor(node)[0]->Execute({node});
    EXPECT_EQ(Value(sDisabledSysJars), QString());
    EXPECT_EQ(Value(sEnabledSysJars), QStringLiteral("A.dex.jar;b.dex.jar"));
    kx::DialogScript::pushFiles({root.filePath(QStringLiteral("user/one.jar"))});
    menus.CommandsFor(node)[1]->Execute({node});
    EXPECT_EQ(kx::DialogScript::asked().last().filter, sJarFilter);
    EXPECT_EQ(Captions(category.get()), QStringList({"A.dex.jar", "b.dex.jar", "one.jar"}));

    // One call undoes both initialization() calls, so registration is not counted. The Build
    // entry, which was there before, must survive.
    finalization();
    EXPECT_FALSE(menus.IsRegistered(QStringLiteral("Libraries")));
    EXPECT_EQ(menus.MenuNames(), QStringList{QStringLiteral("Build")});
    EXPECT_TRUE(menus.CommandsFor(node).isEmpty());
    menus.Clear();
}

TEST_F(LibrariesNode, AProjectWithoutAnAndroidConfigurationKeepsNothing)
{
    // The fixture passes true here. With false, the node still shows the scanned archives but has
    // nowhere to store them, so the list reads back empty.
    auto bare = IPtr<TConfigurableProject>(new TConfigurableProject(QStringLiteral("Bare"), false));
    const IPtr<IInterface> asBare(static_cast<ICustomProject*>(bare.get()));
    IPtr<TStdClassesdexCategory> category(new TStdClassesdexCategory(ProjectManagerHiddenRoot(), QString(), asBare));
    EXPECT_EQ(Captions(category.get()), QStringList({"A.dex.jar", "b.dex.jar"}));
    EXPECT_EQ(ReadSysJars(asBare, sEnabledSysJars), QString());
    // Made like the fixture's project but without the PlatformConfiguration call. Writing a list
    // must not create the missing Android platform as a side effect.
    auto other = IPtr<TConfigurableProject>(new TConfigurableProject(QStringLiteral("Other"), true));
    const IPtr<IInterface> asOther(static_cast<ICustomProject*>(other.get()));
    WriteSysJars(asOther, sEnabledSysJars, QStringLiteral("x"));
    EXPECT_FALSE(other->BaseConfiguration()->Platforms().contains(QStringLiteral("Android")));
}

TEST(LibrariesCreator, PlacesJarFilesInAnyCase)
{
    TClassesdexFileContainerCreator c;
    for (const char* name : {"a.jar", "B.JAR", "c.Jar", "/p/d e.jar"})
        EXPECT_TRUE(c.CanHandle(QString::fromLatin1(name))) << name;
    // Only the last extension counts, and the dot is needed: "jar" is refused as a bare name, and
    // a.jar.txt is a text file.
    for (const char* name : {"a.jar.txt", "jar", "a.ja", ""})
        EXPECT_FALSE(c.CanHandle(QString::fromLatin1(name))) << name;
    // The list starts non-empty to show that the creator appends its extension and leaves earlier
    // ones in place.
    QStringList ext{QStringLiteral(".java")};
    c.DefaultFor(ext);
    EXPECT_EQ(ext, QStringList({".java", ".jar"}));
    EXPECT_EQ(c.GetContainerId(), QStringLiteral("ClassesdexFile"));
    EXPECT_EQ(c.GetFilters(), QStringLiteral("Jar file (*.jar)|*.jar"));
    const auto entry = c.CreateFileEntry(QStringLiteral("x.jar"), nullptr);
    EXPECT_EQ(entry->ContainerId, QStringLiteral("ClassesdexFile"));
    EXPECT_EQ(entry->ItemKind, QStringLiteral("JavaReference"));
    EXPECT_TRUE(TStdClassesdexCategory::HandlesContainerId(QStringLiteral("ClassesdexFile")));
    // File extensions match in any case, but container ids must match exactly.
    EXPECT_FALSE(TStdClassesdexCategory::HandlesContainerId(QStringLiteral("classesdexfile")));

    // Its home: a category container that holds the Libraries category.
    IPtr<TStdContainer> platformNode(new TStdContainer(QStringLiteral("Android"), nullptr, nullptr, QString()));
    EXPECT_FALSE(c.HaveAHome(IPtr<IModelContainer>(platformNode.get())));
    IPtr<IModelContainer> libraries(new TStdContainerCategory(
        QStringLiteral("ClassesdexFile"), QStringLiteral("Libraries"), nullptr, nullptr, QString()));
    platformNode->AddChild(libraries);
    EXPECT_TRUE(c.HaveAHome(IPtr<IModelContainer>(platformNode.get())));
    // The answer is the Libraries child itself, not the platform node that was asked about; new
    // items go under it.
    EXPECT_EQ(c.ThisIsHome(IPtr<IModelContainer>(platformNode.get())), libraries);
}

TEST(LibrariesEntry, ReadsAndWritesTheDisabledMark)
{
    TProjectDocument doc;
    TItemGroup group = doc.Root().AddItemGroup();
    // A null metadata pointer means the element is absent, while "" means it is present but empty.
    // Both must read as enabled.
    struct Row {
        const char* metadata;
        bool disabled;
    };
    for (const Row& r :
         {Row{"True", true}, Row{"true", true}, Row{"", false}, Row{"maybe", false}, Row{nullptr, false}}) {
        TItem item = group.AddItem(QStringLiteral("JavaReference"), QStringLiteral("a.jar"));
        if (r.metadata) item.AddMetadata(QStringLiteral("Disabled"), QString::fromLatin1(r.metadata));
        TClassesdexFileEntry e(QStringLiteral("a.jar"));
        // Starts from the opposite value, so a read that left the field alone would fail. For
        // "maybe" the field starts true and must be set to false, not kept.
        e.FDisabled = !r.disabled;
        e.ReadMSB(item);
        EXPECT_EQ(e.FDisabled, r.disabled) << (r.metadata ? r.metadata : "missing");
    }
    TClassesdexFileEntry e(QStringLiteral("b.jar"));
    for (bool disabled : {true, false}) {
        // A fresh item for each pass, so the second result cannot be left over from the first.
        TItem item = group.AddItem(QStringLiteral("JavaReference"), QStringLiteral("b.jar"));
        e.FDisabled = disabled;
        e.WriteMSB(item);
        EXPECT_EQ(item.GetMetadata(QStringLiteral("Disabled")), disabled ? QStringLiteral("True") : QString());
        // An enabled archive is written as an empty element rather than none, so the mark exists
        // in both passes.
        EXPECT_TRUE(item.HasMetadata(QStringLiteral("Disabled")));
    }
}
