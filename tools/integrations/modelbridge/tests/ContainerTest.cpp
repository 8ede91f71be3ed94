// Diagram files under a project in the project manager: the container
// creator the package registers and the nodes it makes.
#include "ModelBridgeFixture.h"

#include "modelbridge/TessalyContainer.h"
#include "modelbridge/TessalyDocModule.h"

#include "hostdesign/EditorViews.h"

namespace {

// The tests here open documents through the creator and through a node's "Open" command, which
// leave pages in the host's editor, so each test ends by closing them.
class ContainerTest : public ModelBridgeTest {
protected:
    void TearDown() override
    {
        // The pages go first, while what the base fixture set up is still in place for them to
        // close against.
        kx::closeAllEditorViews();
        ModelBridgeTest::TearDown();
    }
};

TEST_F(ContainerTest, TheCreatorIsRegisteredForDiagramFilesOnlyWhileThePackageIs)
{
    // This reference is held to the end of the test, so the creator object outlives its
    // registration and can still be called after the main form is destroyed.
    const IPtr<TTessalyContainerCreator> creator = TessalyContainerCreator();
    ASSERT_TRUE(creator);
    EXPECT_EQ(FindItemContainerCreatorById(QStringLiteral("TessalyDiagram")).get(), creator.get());
    const QString file = diagram("orders.qzvClassDiagram20", {"Order"});
    EXPECT_EQ(FindItemContainerCreator(file).get(), creator.get());
    EXPECT_FALSE(creator->CanHandle(write("notes.txt", "text\n")));
    // The list starts with an extension that is not a diagram's, which shows that DefaultFor
    // appends to what it is given instead of replacing it.
    QStringList extensions{QStringLiteral(".txt")};
    creator->DefaultFor(extensions);
    EXPECT_EQ(extensions, (QStringList{".txt", ".qzvClassDiagram20", ".qzvUseCaseDiagram20", ".qzvuse", ".qzvact"}))
        << "the engine's extensions are added in its order";
    EXPECT_EQ(creator->GetFilters(), QString());
    const auto entry = creator->CreateFileEntry(file, {});
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->FileName, file);
    EXPECT_EQ(entry->ContainerId, QStringLiteral("TessalyDiagram"));
    EXPECT_FALSE(creator->HaveAHome({}));
    EXPECT_FALSE(creator->ThisIsHome({}));

    // Registration and behaviour are checked apart from here on: the lookups return null, while
    // the creator still held refuses the same file it was found for above.
    kx::mainFormDestroyed();
    EXPECT_FALSE(TessalyContainerCreator());
    EXPECT_FALSE(FindItemContainerCreatorById(QStringLiteral("TessalyDiagram")));
    EXPECT_FALSE(FindItemContainerCreator(file));
    EXPECT_FALSE(creator->CanHandle(file)) << "without the engine nothing is a diagram";
    extensions.clear();
    creator->DefaultFor(extensions);
    EXPECT_TRUE(extensions.isEmpty());
}

TEST_F(ContainerTest, ADiagramNodeKeepsItsFileAndOpensItAsADiagramPage)
{
    const IPtr<TTessalyContainerCreator> creator = TessalyContainerCreator();
    ASSERT_TRUE(creator);
    const QString file = diagram("orders.qzvClassDiagram20", {"Order", "Customer"});
    // A container kind such as "Folder" in the second argument gives null; the empty string in the
    // next call gives the node.
    EXPECT_FALSE(creator->CreateContainer(file, QStringLiteral("Folder"), {}, {}, {})) << "only a file's own node";
    const IPtr<IModelContainer> made = creator->CreateContainer(file, QString(), {}, {}, QStringLiteral("here"));
    auto* node = dynamic_cast<TTessalyContainer*>(made.get());
    ASSERT_TRUE(node);
    EXPECT_EQ(node->GetCaption(), QStringLiteral("orders.qzvClassDiagram20"));
    EXPECT_EQ(node->GetPathName(), file);
    EXPECT_EQ(node->GetImageIndex(), DefaultImageIndex(QStringLiteral(".qzvClassDiagram20")));
    EXPECT_GE(node->GetImageIndex(), 0) << "the diagram images are registered";
    for (int kind : {0, 1, 2, -1}) EXPECT_EQ(node->IsKind(kind), kind == 0 || kind == 1) << kind;

    // Rename, RemoveItem and SaveAs are taken and change nothing.
    for (const char* command : {"Rename", "RemoveItem", "SaveAs"}) {
        // True means the node has consumed the command, so the host does nothing more with it.
        // "Compile" below returns false and is left to the host.
        EXPECT_TRUE(node->HandleCommand(QString::fromLatin1(command))) << command;
        EXPECT_TRUE(QFile::exists(file)) << command;
        EXPECT_EQ(node->GetPathName(), file) << command;
    }
    EXPECT_FALSE(node->HandleCommand(QStringLiteral("Compile"))) << "other commands go to the host";
    // Making the node and sending it commands has opened no document so far; the module found
    // below comes from Open alone.
    EXPECT_FALSE(FindTessalyDocModule(file));

    creator->Open(made);
    const IPtr<TTessalyDocModule> m(FindTessalyDocModule(file));
    ASSERT_TRUE(m) << "opened as a diagram document";
    ASSERT_TRUE(m->View());
    EXPECT_EQ(m->View()->GetViewTabNames(), QStringList{QStringLiteral("Diagram")});
    EXPECT_TRUE(node->HandleCommand(QStringLiteral("Open")));
    EXPECT_EQ(TessalyDocModules().size(), 1) << "the open diagram is shown again";
}

} // namespace
