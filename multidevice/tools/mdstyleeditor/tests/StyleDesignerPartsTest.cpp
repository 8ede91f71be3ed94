// The pieces the package installs in the style designer's controller: the
// tool bar, the design form, the preview and the structure tree take the
// controller's frame and its Structure view place, go with the frame in
// either order, and leave the plain pieces behind when the package goes.
#include "mdstyleeditor/ZuvStyleContainer.h"
#include "mdstyleeditor/ZuvStyleController.h"
#include "mdstyleeditor/ZuvStyleDesignerFrm.h"
#include "mdstyleeditor/ZuvStyleDesignerParts.h"
#include "mdstyleeditor/ZuvStyleDesignerToolbar.h"
#include "mdstyleeditor/ZuvStylePreviewFrm.h"
#include "mdstyleeditor/ZuvStyleTree.h"

#include "hostdesign/EditWindows.h"
#include "loom/Dialogs.h"
#include "zuv/Forms.h"
#include "zuv/Registration.h"
#include "zuv/Shapes.h"

#include <QComboBox>
#include <QLabel>
#include <QPointer>

#include <gtest/gtest.h>

namespace {

struct PartsFixture {
    PartsFixture()
    {
        Zuv::RegisterZuvClasses();
        kx::DialogScript::clear();
        kx::resetEditWindows();
        form = std::make_unique<Zuv::TForm>();
        form->SetName(QStringLiteral("Form1"));
        book = new Zuv::TStyleBook(form.get());
        book->SetName(QStringLiteral("StyleBook1"));
        auto* rect = new Zuv::TRectangle;
        rect->StyleName = QStringLiteral("panelstyle");
        book->AddStyleItem()->Style()->AddObject(rect);
        book->SetCurrentItemIndex(0);
        designer = IPtr<TRootDesigner>(new TRootDesigner(form.get()));
        ZuvStyleDesignerParts::Register();
    }
    ~PartsFixture() { ZuvStyleDesignerParts::finalization(); }
    std::unique_ptr<Zuv::TForm> form;
    Zuv::TStyleBook* book = nullptr;
    IPtr<TRootDesigner> designer;
};

TEST(StyleDesignerParts, TheControllerShowsTheRealPiecesInItsFrameAndItsTreeInTheStructureView)
{
    PartsFixture f;
    IPtr<IOTAStructureContext> before = StructureView()->GetStructureContext();
    IPtr<TStyleController> c(new TStyleController(f.book, 0, IPtr<IDesigner>(f.designer.get())));
    auto frame = std::make_unique<QWidget>();
    frame->resize(900, 500);
    c->SetFrame(frame.get());
    frame->show();

    auto* toolbar = dynamic_cast<TStyleDesignerToolbar*>(c->Toolbar()->Widget());
    ASSERT_TRUE(toolbar);
    EXPECT_EQ(toolbar->parentWidget(), frame.get());
    EXPECT_EQ(toolbar->PlatformBox()->currentText(), QStringLiteral("Default"));
    auto* preview = dynamic_cast<TStyleDesignerPreview*>(c->Preview()->Widget());
    ASSERT_TRUE(preview);
    EXPECT_TRUE(frame->isAncestorOf(preview));
    // The container holds the design form's window, sized to it.
    ASSERT_TRUE(c->Container());
    QWidget* holder = c->DesignForm()->Window();
    EXPECT_EQ(holder->parentWidget(), c->Container());
    QList<Zuv::TFormWindow*> windows;
    for (QObject* child : holder->children())
        if (auto* w = dynamic_cast<Zuv::TFormWindow*>(child)) windows << w;
    ASSERT_EQ(windows.size(), 1);
    EXPECT_EQ(windows.first()->size(), holder->size());
    EXPECT_EQ(c->DesignForm()->Root(), c->DesignStyle());

    // The zoom reaches the form, and the tool bar shows it.
    toolbar->Action(QStringLiteral("ZoomIn"))->trigger();
    EXPECT_EQ(c->DesignForm()->Scale(), 2.0);
    EXPECT_EQ(toolbar->ZoomLabel()->text(), QStringLiteral("200%"));
    // An unknown background from the settings is the chessboard.
    c->DesignForm()->SetBackground(7);
    EXPECT_EQ(c->DesignForm()->Background(), 0);

    // Selected, the view shows the style's tree; left, what was there before.
    c->Activate();
    const IPtr<IOTAStructureContext> tree = c->Structure()->StructureContext();
    ASSERT_TRUE(tree);
    EXPECT_EQ(StructureView()->GetStructureContext().get(), tree.get());
    auto* structure = dynamic_cast<TStyleStructure*>(tree.get());
    ASSERT_TRUE(structure && structure->TreeRoot());
    EXPECT_EQ(structure->TreeRoot()->ChildCount(), 1) << "the rectangle of the style";
    c->Deactivate();
    EXPECT_EQ(StructureView()->GetStructureContext().get(), before.get());

    // The frame goes first (as the host frees it), then the controller.
    frame.reset();
    c->Activate();
    c.reset();
    EXPECT_EQ(StructureView()->GetStructureContext().get(), before.get());
}

TEST(StyleDesignerParts, TheControllerMayGoBeforeItsFrameAndThePlainPiecesComeBackWithThePackage)
{
    auto frame = std::make_unique<QWidget>();
    {
        PartsFixture f;
        IPtr<TStyleController> c(new TStyleController(f.book, 0, IPtr<IDesigner>(f.designer.get())));
        c->SetFrame(frame.get());
        EXPECT_TRUE(dynamic_cast<TStyleDesignerToolbar*>(c->Toolbar()->Widget()));
        const QPointer<QWidget> preview = c->Preview()->Widget();
        const QPointer<QWidget> holder = c->DesignForm()->Window();
        ASSERT_TRUE(preview && holder);
        c.reset();
        EXPECT_FALSE(preview) << "the pieces took their widgets";
        EXPECT_FALSE(holder);
    }
    frame.reset();
    // Without the package's pieces a controller gets plain ones.
    Zuv::RegisterZuvClasses();
    Zuv::TForm form;
    auto* book = new Zuv::TStyleBook(&form);
    IPtr<TStyleController> c(new TStyleController(book, 0, {}));
    EXPECT_FALSE(dynamic_cast<TStyleDesignerToolbar*>(c->Toolbar()->Widget()));
    EXPECT_FALSE(c->Structure()->StructureContext());
}

} // namespace
