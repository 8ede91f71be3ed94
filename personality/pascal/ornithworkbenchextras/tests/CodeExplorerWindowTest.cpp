// The Code Explorer window over a real Pascal unit: the edit window's
// module hands out the Pascal controller, the unit info model parses the
// unit on the parse thread, and the tree shows its classes; Enter on a
// method lands the caret on its line; the window commands navigate.
#include "ExplorerTestSupport.h"

#include "ornithworkbenchextras/OrnithProCmd.h"
#include "workbenchextras/ModExplorerForm.h"

#include "hostdesign/EditWindows.h"

#include <QCoreApplication>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace {

// A source module: the file, and the Pascal controller for the explorer.
class CewModule final : public TInterfacedObject, public Updaters::IModule, public IExplorerEditModule {
public:
    KX_INTERFACES(Updaters::IModule, IExplorerEditModule)
    explicit CewModule(QString File) : FFile(std::move(File)) {}
    QString GetFileName() override { return FFile; }
    IPtr<IExplorerController> GetExplorerController() override
    {
        return Supports<IExplorerController>(OrnithProUpdaters::TProPascalUpdaters().GetExplorerController());
    }
    IPtr<IOTAEditBuffer> GetEditBuffer() override { return {}; }

private:
    QString FFile;
};

const char* const kShapes = "unit Shapes;\n"
                            "\n"
                            "interface\n"
                            "\n"
                            "type\n"
                            "  TShape = class\n"
                            "  public\n"
                            "    procedure Draw;\n"
                            "  end;\n"
                            "\n"
                            "implementation\n"
                            "\n"
                            "procedure TShape.Draw;\n"
                            "begin\n"
                            "end;\n"
                            "\n"
                            "end.\n";

class CodeExplorerWindowTest : public ExplorerTestBase {
protected:
    void SetUp() override
    {
        ExplorerTestBase::SetUp();
        kx::resetEditWindows();
        kx::clearSourceModules();
        ModExplorerForm::InitializeEditorWindowHooks();
    }
    void TearDown() override
    {
        kx::closeAllEditWindows();
        ModExplorerForm::finalization();
        OrnithProUpdaters::finalization();
        kx::closeAllEditors();
        kx::clearSourceModules();
        kx::resetEditWindows();
        ExplorerTestBase::TearDown();
    }
    // Lets the parse thread finish and its refresh reach the tree.
    static void settle()
    {
        for (int i = 0; i < 3; ++i) {
            ASSERT_TRUE(Pasmgr::ParseThread().WaitIdle(10000));
            QCoreApplication::processEvents();
        }
    }
    static QTreeWidgetItem* find(QTreeWidget* Tree, const QString& Text)
    {
        const auto items = Tree->findItems(Text, Qt::MatchStartsWith | Qt::MatchRecursive);
        return items.isEmpty() ? nullptr : items.first();
    }
};

TEST_F(CodeExplorerWindowTest, TheTreeShowsTheParsedUnitAndLeadsToTheSource)
{
    const QString path = WriteUnit(QStringLiteral("Shapes.pas"), QString::fromUtf8(kShapes));
    RegisterSourceModule(path, IPtr<IInterface>(static_cast<Updaters::IModule*>(new CewModule(path))));
    TEditWindow* w = kx::newEditWindow();
    IPtr<TEditBuffer> buffer = kx::openEditor(path, QString::fromUtf8(kShapes));
    w->SetCurrentView(IPtr<TEditView>(buffer->View(0)));
    settle();

    ModExplorerForm::TExplorerData* d = ModExplorerForm::EditorWindowHooks()->DataOf(w);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->ExplorerForm()->Caption(), QStringLiteral("Code Explorer - Shapes.pas"));
    ASSERT_TRUE(d->ExplorerController);
    EXPECT_TRUE(dynamic_cast<PascalParserNodes::TUnitInfoModel*>(d->ExplorerFrame()->GetModel().get()));
    QTreeWidget* tree = d->ExplorerFrame()->Explorer;
    QTreeWidgetItem* shape = find(tree, QStringLiteral("TShape"));
    QStringList shown;
    for (QTreeWidgetItemIterator it(tree); *it; ++it) shown << (*it)->text(0);
    ASSERT_NE(shape, nullptr) << "the parsed class is shown: " << qPrintable(shown.join(QLatin1Char('|')));
    QTreeWidgetItem* draw = find(tree, QStringLiteral("Draw"));
    ASSERT_NE(draw, nullptr);

    // Enter on the method goes to its source.
    tree->setCurrentItem(draw);
    d->ExplorerFrame()->ExplorerActionPerformed();
    const int line = w->CurrentView()->GetCursorPos().Line;
    EXPECT_TRUE(line == 8 || line == 13) << line;

    // An edit of the source reaches the tree once the unit is parsed again.
    buffer->SetText(QString::fromUtf8(kShapes).replace(QStringLiteral("TShape"), QStringLiteral("TFigure")));
    w->ViewModified();
    settle();
    EXPECT_NE(find(tree, QStringLiteral("TFigure")), nullptr);
    EXPECT_EQ(find(tree, QStringLiteral("TShape")), nullptr);

    // Before the package goes, the explorers let its controller and models go.
    OrnithProUpdaters::finalization();
    EXPECT_FALSE(d->ExplorerController);
    EXPECT_FALSE(d->ExplorerFrame()->GetModel());
    EXPECT_EQ(tree->topLevelItemCount(), 0);
}

} // namespace
