// The "Translation Editor" view, offscreen: one view however often it is
// shown, its frame's panels handed to the editor forms, and files of a kind
// no translator serves refused before anything changes.
#include "translationstudio/PolyxBaseResDLLProject.h"
#include "translationstudio/PolyxTranslationEditorForm.h"
#include "translationstudio/PolyxTranslatorManager.h"

#include "translationkernel/PolyxCommon.h"

#include "StudioTestSupport.h"
#include "hostdesign/EditorViews.h"

#include <QTabWidget>

namespace {

class TranslationEditorViewTest : public StudioTest {
protected:
    void SetUp() override { SetPolyxTranslatorFolder(path(QStringLiteral("no-translators"))); }
    void TearDown() override
    {
        kx::closeAllEditorViews();
        SetPolyxTranslatorFolder(QString());
        StudioTest::TearDown();
    }
};

TEST_F(TranslationEditorViewTest, ShowingTwiceMakesOneView)
{
    const IPtr<TTranslationEditorView> first = ShowTranslationEditorView();
    const IPtr<TTranslationEditorView> second = ShowTranslationEditorView();
    EXPECT_EQ(first.get(), second.get());
    EXPECT_EQ(kx::editorArea()->property("HelpContext").toInt(), 7107);
    EXPECT_TRUE(kx::editorArea()->isVisible());
    ASSERT_EQ(kx::shownEditorViews().size(), 1);
    EXPECT_EQ(kx::shownEditorViews().first()->GetCaption(), QStringLiteral("Translation Editor"));
    TTranslationEditorFrame* frame = first->Frame();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->objectName(), QStringLiteral("TranslationEditorView"));
    EXPECT_EQ(GlobalParentPanel(), frame->pnlWorkspace);
    EXPECT_EQ(GlobalParentDockPanel, frame->pnlDock);
    EXPECT_EQ(frame->pnlDock->height(), 36);
    EXPECT_FALSE(frame->DockSplitter->isVisibleTo(frame));
    EXPECT_TRUE(TranslatorsLoaded());

    // Closing the page gives the panels back.
    kx::closeAllEditorViews();
    EXPECT_EQ(GlobalParentPanel(), nullptr);
    EXPECT_EQ(GlobalParentDockPanel, nullptr);
}

TEST_F(TranslationEditorViewTest, AFileNoTranslatorServesIsRefused)
{
    EXPECT_THROW(PolyxOpenFileInTranslationEditor(path(QStringLiteral("Main.xyz"))), Exception);
    EXPECT_EQ(PolyxCurrentTranslationFile(), QString());
    // A project opens its modules in the view.
    ASSERT_TRUE(PolyxOpenTranslationFile);
    EXPECT_THROW(PolyxOpenTranslationFile(path(QStringLiteral("Main.xyz"))), Exception);
    EXPECT_EQ(kx::shownEditorViews().size(), 1);
    PolyxOpenFileInTranslationEditor(QString()); // nothing open: nothing to do
    EXPECT_EQ(PolyxCurrentTranslationForm(), nullptr);
}

} // namespace
