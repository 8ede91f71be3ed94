// Resource scripts and forms of a Win32 resource-module project in the
// project manager: the two tools with the container manager, the leaf
// nodes, their menu (exactly Open and Save) and opening.
#include "W32TestSupport.h"

#include "translationstudio/PolyxBaseResDLLProject.h"

namespace {

// Registers the two container tools around each test and checks them at three levels: the tool
// looked up by its id, the leaf nodes a project's node builds from its file entries, and the Open
// and Save commands run on those leaves. The tools, the open hook and the host's modules and
// editors are process-wide state, so a test that changes the registration must restore it before
// TearDown.
class W32ContainerTest : public W32Test {
protected:
    void SetUp() override { PolyxW32Container::initialization(); }
    void TearDown() override
    {
        // The open test stores a lambda here that refers to its local list; left in place, it
        // would outlive that list.
        PolyxOpenTranslationFile = nullptr;
        PolyxW32Container::finalization();
        W32Test::TearDown();
    }
    // A project with a script and a form, and its node's children.
    QList<TPolyxStdW32ResourceLeafContainer*> leaves(const IPtr<TW32TestProject>& project)
    {
        // The returned list holds bare pointers, so the node is kept in the fixture to hold its
        // children after this returns. A second call replaces the node, so don't use leaves from
        // an earlier call after it.
        node_ = project->GetProjectContainer({});
        QList<TPolyxStdW32ResourceLeafContainer*> list;
        for (const IPtr<IModelContainer>& c : node_->GetChildren())
            list << dynamic_cast<TPolyxStdW32ResourceLeafContainer*>(c.get());
        return list;
    }
    IPtr<TPolyxResDLLProjectContainer> node_;
};

TEST_F(W32ContainerTest, TheToolsAreRegisteredUnderTheirIdsUntilTheUnitEnds)
{
    struct Case {
        const char* id;
        const char* ext;
    };
    for (const Case& c : {Case{"W32RC", ".RC"}, Case{"W32Form", ".ofm"}}) {
        SCOPED_TRACE(c.id);
        const IPtr<IItemContainerCreator> tool = FindItemContainerCreatorById(QString::fromLatin1(c.id));
        ASSERT_TRUE(tool);
        QStringList exts;
        tool->DefaultFor(exts);
        EXPECT_EQ(exts, QStringList{QString::fromLatin1(c.ext)});
        // A tool answers false even for its own extension; the link from extension to tool is what
        // DefaultFor reports.
        EXPECT_FALSE(tool->CanHandle(path(QStringLiteral("a")) + QString::fromLatin1(c.ext)));
        // The name "x" has no extension, so the id can only come from the tool itself.
        EXPECT_EQ(tool->CreateFileEntry(path(QStringLiteral("x")), {})->ContainerId, QString::fromLatin1(c.id));
    }
    PolyxW32Container::finalization();
    EXPECT_FALSE(FindItemContainerCreatorById(sW32RCContainerId));
    EXPECT_FALSE(FindItemContainerCreatorById(sW32FormContainerId));
    PolyxW32Container::initialization(); // for TearDown
}

TEST_F(W32ContainerTest, ASecondTextMeansNoContainer)
{
    const IPtr<IItemContainerCreator> tool = FindItemContainerCreatorById(sW32RCContainerId);
    const QString file = path(QStringLiteral("DEU/Res.rc"));
    // The script's path is valid, yet the non-empty second text alone yields null; the next call
    // passes it empty and gets a leaf.
    EXPECT_FALSE(tool->CreateContainer(file, QStringLiteral("sub"), {}, {}, QString()));
    const IPtr<IModelContainer> node = tool->CreateContainer(file, QString(), {}, {}, QStringLiteral("loc"));
    auto* leaf = dynamic_cast<TPolyxStdW32ResourceLeafContainer*>(node.get());
    ASSERT_NE(leaf, nullptr);
    EXPECT_EQ(leaf->FileName(), file);
    EXPECT_EQ(leaf->GetCaption(), QStringLiteral("Res.rc"));
    EXPECT_EQ(leaf->Location(), QStringLiteral("loc"));
    EXPECT_EQ(leaf->Creator.get(), tool.get());
    EXPECT_FALSE(leaf->CanInplaceRename());
}

TEST_F(W32ContainerTest, TheMenuHoldsExactlyOpenAndSave)
{
    auto project = makeProject(QStringLiteral("DEU/Project1_DEU.kpxproj"));
    // With no container id given, the extension decides: ".rc" matches ".RC" without regard to
    // case.
    project->AddFile(path(QStringLiteral("DEU/Res.rc")), QString(), false);
    project->AddFile(path(QStringLiteral("DEU/Main.ofm")), QString(), false);
    const auto list = leaves(project);
    ASSERT_EQ(list.size(), 2);
    // What the host's file node offers is more.
    TStdFileContainer plain(path(QStringLiteral("DEU/Res.rc")), {}, {}, QString());
    // Guards the count below: if the host's plain node had only two commands, finding two on a
    // leaf would not show that the leaf narrows the menu.
    ASSERT_GT(plain.GetMenuCommands().size(), 2);
    for (TPolyxStdW32ResourceLeafContainer* leaf : list) {
        ASSERT_NE(leaf, nullptr);
        const auto commands = leaf->GetMenuCommands();
        ASSERT_EQ(commands.size(), 2);
        EXPECT_EQ(commands[0], PMMOpen());
        EXPECT_EQ(commands[1], PMMSave());
        EXPECT_EQ(commands[0]->Caption, QStringLiteral("Open"));
        EXPECT_EQ(commands[1]->Caption, QStringLiteral("Save"));
    }
}

TEST_F(W32ContainerTest, OpenUsesTheOpenEditorOrElseTheProject)
{
    auto project = makeProject(QStringLiteral("DEU/Project1_DEU.kpxproj"));
    const QString script = path(QStringLiteral("DEU/Res.rc")), other = path(QStringLiteral("DEU/Other.rc"));
    writeFile(script, "STRINGTABLE {}\r\n");
    writeFile(other, "\r\n");
    project->AddFile(script, QString(), false);
    QStringList opened;
    PolyxOpenTranslationFile = [&](const QString& f) { opened << f; };
    // value(0) gives null for an empty list, so a missing leaf fails the assertion instead of
    // indexing out of range.
    TPolyxStdW32ResourceLeafContainer* leaf = leaves(project).value(0);
    ASSERT_NE(leaf, nullptr);
    EXPECT_EQ(leaf->OwnerProject(), project.get());

    // Not open: the project opens it, and the answer is false.
    EXPECT_FALSE(leaf->OpenItem());
    EXPECT_EQ(opened, QStringList{script});

    // Open in an editor: that editor comes to the front.
    kx::openModule(script);
    // Opened second so that the script is not last; its move to the end then proves that OpenItem
    // brought it forward.
    kx::openModule(other);
    ASSERT_EQ(kx::openEditors().last()->GetFileName(), other);
    EXPECT_TRUE(leaf->OpenItem());
    EXPECT_EQ(kx::openEditors().last()->GetFileName(), script);
    EXPECT_EQ(opened.size(), 1);

    // Busy: nothing.
    kx::closeAllModules();
    // With an editor still open, OpenItem would return true anyway, and the Busy check would prove
    // nothing.
    kx::closeAllEditors();
    leaf->Busy = true;
    EXPECT_TRUE(leaf->OpenItem());
    EXPECT_EQ(opened.size(), 1);
    leaf->Busy = false;

    // The menu's Open runs the same.
    PMMOpen()->Execute({IPtr<IModelContainer>(leaf)});
    // The count goes from 1 to 2 only because Busy was cleared and no editor holds the script, so
    // the command reaches the project's opener.
    EXPECT_EQ(opened.size(), 2);
}

TEST_F(W32ContainerTest, SaveWritesTheOpenModule)
{
    auto project = makeProject(QStringLiteral("DEU/Project1_DEU.kpxproj"));
    const QString form = path(QStringLiteral("DEU/Main.ofm"));
    writeFile(form, "object Form1: TForm1\r\nend\r\n");
    project->AddFile(form, QString(), false);
    TPolyxStdW32ResourceLeafContainer* leaf = leaves(project).value(0);
    ASSERT_NE(leaf, nullptr);
    // Only the buffer changes here; the disk keeps the text without a caption until Save runs, so
    // the final comparison fails if Save writes nothing.
    kx::openModule(form)->Buffer()->SetText(QStringLiteral("object Form1: TForm1\r\n  Caption = 'Haupt'\r\nend\r\n"));
    PMMSave()->Execute({IPtr<IModelContainer>(leaf)});
    EXPECT_EQ(readFile(form), QByteArray("object Form1: TForm1\r\n  Caption = 'Haupt'\r\nend\r\n"));
}

} // namespace
