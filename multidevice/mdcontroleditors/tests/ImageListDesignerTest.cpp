// The image-list editor window: the edit states and applying, the
// coalesced updates (order, re-entrance, a failing part retried), the
// sources column (names refused, layers renamed with their source, Clear),
// layer rows with tile stepping and the entry rule, "New Layer", and the
// embedded bitmap editor kept in step with the current layer.
#include "mdcontroleditors/ZuvImageListDesigner.h"
#include "mdcontroleditors/ZuvMultiResBitmapEdit.h"

#include "hostcore/Settings.h"
#include "loom/Dialogs.h"
#include "loom/ExtCtrls.h"
#include "zuv/Catalog.h"
#include "zuv/Registration.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QProcess>
#include <QScrollBar>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace mdce;
using namespace Zuv;

namespace {

using kx::DialogScript;

// A source of w × h pixels at scale 1, red.
void addSource(TCustomImageList& list, const QString& name, int w, int h)
{
    // The new source is appended, so its index in the list follows the order of the calls; the
    // tests later reach it by that index.
    TCustomSourceItem* s = list.Source().Add();
    s->SetName(name);
    // Emptying the collection first makes the picture added below item 0, which later tests read
    // directly for its size and file name. Without it an item the new source already had would
    // come first.
    s->MultiResBitmap().Clear();
    TBitmap picture(w, h);
    picture.Clear(0xFFFF0000);
    s->MultiResBitmap().Add()->SetBitmap(picture);
}
// Appends an image with a single layer. The layer refers to its source by name, with no check here
// that such a source exists or is spelled in the same case. The rectangle reads left, top, width,
// height in source pixels: TRectF(16, 0, 16, 16) is the second 16-pixel tile of a strip.
void addImage(TCustomImageList& list, const QString& source, const TRectF& rect)
{
    TLayer* l = list.Destination().Add()->Layers().Add();
    l->SetName(source);
    l->SetRect(rect);
}

// Surrounds a test with the class registration, an empty dialog script and the factory that
// supplies the embedded bitmap editor. The group scope is a member, so it is entered before SetUp
// and left after TearDown, enclosing the registration.
class ImageListDesigner : public ::testing::Test {
protected:
    // The dialog script and the editor factory are shared by the whole process, so they are
    // brought to a known state here. An answer left over from an earlier test would otherwise be
    // taken by the first dialog of this one.
    void SetUp() override
    {
        RegisterZuvClasses();
        DialogScript::clear();
        SetImageListBitmapEditorFactory(&NewEmbeddedBitmapEditor);
    }
    // Undoes SetUp in reverse order, ending with the class registration. An empty factory is put
    // back so that the next fixture in the process does not inherit this one.
    void TearDown() override
    {
        SetImageListBitmapEditorFactory({});
        DialogScript::clear();
        UnregisterZuvClasses();
    }
    // Delivers the events that are pending now. The window posts its coalesced updates, so a test
    // calls this where it wants them run without asking for them through RunUpdates.
    static void settle() { QCoreApplication::processEvents(); }
    // The bitmap editor embedded in the window; null when none is open.
    static TMultiResBitmapFormEx* editorOf(const TImageListDesignerForm& form)
    {
        return EmbeddedBitmapForm(form.MultiresEditor());
    }
    // The scale of the editor's selected row; 0 without one.
    static double selectedScale(TMultiResBitmapFormEx* editor)
    {
        // The first selected frame decides, and ItemByFrame leads from the frame to its bitmap
        // item. The scales compared in these tests are 1 and 2, so 0 cannot be confused with a
        // real answer.
        for (int i = 0; i < editor->FrameCount(); ++i)
            if (editor->GetFrames(i)->Selected()) return editor->ItemByFrame(editor->GetFrames(i))->Scale();
        return 0;
    }
    TZuvClassGroupScope group_;
};

// Both rounds share one list, so their order matters: the round without a change must come first,
// while the list still has no image. With the order reversed, the applied image would already be
// there when a count of 0 is expected.
TEST_F(ImageListDesigner, OkWithoutAChangeCancelsAndAfterAChangeAppliesAndAnswersOk)
{
    Zuv::TImageList list;
    list.SetName(QStringLiteral("ImageList1"));
    addSource(list, QStringLiteral("A"), 16, 16);
    for (bool change : {false, true}) {
        TImageListDesignerForm form;
        // SetImages fills a working copy. Edits go to that copy and reach the list when they are
        // applied, which is why the test changes WorkingCopy and then looks at the list.
        form.SetImages(&list);
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Editing ImageList1"));
        // The copy's notification after assigning: it equals the list.
        EXPECT_EQ(form.EditState(), TEditState::NoChanges);
        form.show();
        settle();
        // The edit state is read directly after the change with no settle between, so the copy's
        // notification has to set it at once and not wait for a posted update.
        if (change) addImage(*form.WorkingCopy(), QStringLiteral("A"), TRectF(0, 0, 16, 16));
        EXPECT_EQ(form.EditState(), change ? TEditState::Changed : TEditState::NoChanges);
        // The enabled states are worked out in UpdateActions. Apply follows the edit state, while
        // OK stays enabled in both rounds because it also serves to leave without a change.
        form.UpdateActions();
        EXPECT_EQ(form.ActnApply->isEnabled(), change);
        EXPECT_TRUE(form.ActnOk->isEnabled());
        form.ExecuteOk();
        EXPECT_EQ(form.result(), change ? mrOk : mrCancel);
        // Count is the number of images, not of sources: the list has held source A since the
        // start and still answers 0 after the first round.
        EXPECT_EQ(list.Count(), change ? 1 : 0);
    }
}

// Goes through the close question twice on one window. Cancel must leave the window open and the
// list as it was, with the edit still pending, so that the second close asks again and Yes can
// apply it.
TEST_F(ImageListDesigner, ClosingWithUnappliedChangesAsksAndCancelKeepsTheWindow)
{
    Zuv::TImageList list;
    TImageListDesignerForm form;
    form.SetImages(&list);
    form.show();
    settle();
    addSource(*form.WorkingCopy(), QStringLiteral("A"), 16, 16);
    ASSERT_EQ(form.EditState(), TEditState::Changed);
    // The answer is queued before the call that asks for it, since close() does not return until
    // the question has been answered.
    DialogScript::push(mrCancel);
    form.close();
    EXPECT_TRUE(form.isVisible());
    ASSERT_EQ(DialogScript::asked().size(), 1);
    EXPECT_EQ(DialogScript::asked()[0].text, QStringLiteral("Apply the changes made to the image list?"));
    // The added source is still in the working copy alone; a Cancel that had applied it first
    // would show here as 1.
    EXPECT_EQ(list.Source().Count(), 0);
    DialogScript::push(mrYes);
    form.close();
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.result(), mrOk);
    EXPECT_EQ(list.Source().Count(), 1);
}

TEST_F(ImageListDesigner, UpdatesRunOnceInTheirOrderAndAFailingOneIsTriedAgain)
{
    TImageListDesignerForm form;
    // Anything the constructor posted is run now, before the recorders go in, so that it cannot
    // add entries to the recorded order.
    settle();
    QStringList ran;
    bool fail = true;
    const char* names[] = {"Source", "Destination", "Layers", "MultiresEdit"};
    // Replaces the work of the four parts with recorders. The loop index doubles as the
    // TChangePart value, so the names must stand in the enumeration's order. It is captured by
    // value because the functions run after the loop has ended; the list and the failure flag are
    // captured by reference so that later changes to them are seen.
    for (int p = 0; p < 4; ++p)
        form.FUpdatePart[p] = [&, p] {
            ran << QString::fromLatin1(names[p]);
            // A part asking for itself while it runs is not run again.
            form.RunUpdates(Part(TChangePart(p)));
            if (p == 2 && fail) throw EComponentError(QStringLiteral("failed"));
        };
    // The requests come in a different order from the expected run: MultiresEdit with Source, then
    // Layers, then Destination. They are merely collected, and the run later goes by the order of
    // the parts, since a later part may rely on an earlier one.
    form.UpdateControls(Part(TChangePart::MultiresEdit) | Part(TChangePart::Source));
    form.UpdateControls(Part(TChangePart::Layers));
    form.UpdateControls(Part(TChangePart::Destination));
    EXPECT_TRUE(ran.isEmpty());
    // Source and Destination finish and leave the changed set. Layers throws, so it stays in the
    // set together with MultiresEdit, which was not reached. The exception passes on to the
    // caller.
    EXPECT_THROW(form.RunUpdates(form.ChangedParts()), EComponentError);
    EXPECT_EQ(ran, (QStringList{"Source", "Destination", "Layers"}));
    EXPECT_EQ(form.ChangedParts(), Part(TChangePart::Layers) | Part(TChangePart::MultiresEdit));
    // The marks that keep a part from re-entering itself must be taken back on the way out of the
    // exception as well. A mark left on Layers would make the retry skip it.
    EXPECT_EQ(form.UpdatingParts(), 0u);
    fail = false;
    ran.clear();
    settle(); // the posted run
    // The finished parts do not run a second time, and the three earlier requests lead to a single
    // run of the two that remained.
    EXPECT_EQ(ran, (QStringList{"Layers", "MultiresEdit"}));
    EXPECT_EQ(form.ChangedParts(), 0u);
}

TEST_F(ImageListDesigner, RenamingASourceRefusesBadNamesAndRenamesItsLayersInEveryImage)
{
    Zuv::TImageList list;
    addSource(list, QStringLiteral("A"), 16, 16);
    addSource(list, QStringLiteral("C"), 16, 16);
    addImage(list, QStringLiteral("A"), TRectF(0, 0, 16, 16));
    // The lower-case "a" still belongs to source "A": names are matched without regard to case, so
    // this layer must be renamed as well. The layer on "C" added next shows that other sources'
    // layers are left alone.
    addImage(list, QStringLiteral("a"), TRectF(0, 0, 16, 16));
    list.Destination().Items(1)->Layers().Add()->SetName(QStringLiteral("C"));
    TImageListDesignerForm form;
    form.SetImages(&list);
    form.RunUpdates(AllParts);
    ASSERT_EQ(form.ListSource->count(), 2);
    struct Case {
        const char* text;
        bool accepted;
        const char* shown;
        int beeps, messages;
    };
    // Two kinds of refusal: "_" and a blank beep without a message, while "C", taken by the other
    // source, and "9x", starting with a digit, bring a message and no beep. " B " is accepted with
    // its blanks trimmed. It comes last because the refused cases expect the name to be still "A".
    for (const Case& c : {Case{"_", false, "A", 1, 0}, Case{" ", false, "A", 1, 0}, Case{"C", false, "A", 0, 1},
                          Case{"9x", false, "A", 0, 1}, Case{" B ", true, "B", 0, 0}}) {
        // The beep counter keeps running through the process, so the difference to this starting
        // value is compared.
        const int beeps = kx::messageBeeps();
        DialogScript::clearAsked();
        // Setting the item's text raises the list's change signal just as typing does. A refused
        // text has to be replaced in the item by the old name, which is why the shown text is
        // checked along with the source.
        form.ListSource->item(0)->setText(QString::fromLatin1(c.text)); // as typed in place
        EXPECT_EQ(form.ListSource->item(0)->text(), QString::fromLatin1(c.shown)) << c.text;
        EXPECT_EQ(kx::messageBeeps() - beeps, c.beeps) << c.text;
        EXPECT_EQ(DialogScript::asked().size(), c.messages) << c.text;
        EXPECT_EQ(form.WorkingCopy()->Source().Items(0)->Name(), QString::fromLatin1(c.shown)) << c.text;
    }
    // Image 0 had "A" and image 1 had "a" and "C". After the rename to "B" they read "B" and "B",
    // "C", so the rename goes through the layers of both images and not just the current one.
    const TDestinationCollection& images = form.WorkingCopy()->Destination();
    EXPECT_EQ(images.Items(0)->Layers().Items(0)->Name(), QStringLiteral("B"));
    EXPECT_EQ(images.Items(1)->Layers().Items(0)->Name(), QStringLiteral("B"));
    EXPECT_EQ(images.Items(1)->Layers().Items(1)->Name(), QStringLiteral("C"));
    EXPECT_EQ(list.Destination().Items(0)->Layers().Items(0)->Name(), QStringLiteral("A")); // not applied yet
}

TEST_F(ImageListDesigner, NewSourceAsksForANameAndOpensTheEditorOnIt)
{
    TImageListDesignerForm form;
    // Without a list the window still has a working copy to edit, and the title shows "(nil)" in
    // place of a list's name.
    form.SetImages(nullptr);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("(nil)"));
    // "@" beeps and asks again; a refused name offers Retry.
    DialogScript::pushText(QStringLiteral("@"));
    DialogScript::pushText(QStringLiteral("1st"));
    DialogScript::push(mrRetry);
    DialogScript::pushText(QStringLiteral("Star"));
    const int beeps = kx::messageBeeps();
    form.NewSource();
    // The single beep belongs to "@". The name "1st" is refused with a message, whose Retry takes
    // the next text from the script.
    EXPECT_EQ(kx::messageBeeps() - beeps, 1);
    ASSERT_EQ(form.WorkingCopy()->Source().Count(), 1);
    EXPECT_EQ(form.WorkingCopy()->Source().Items(0)->Name(), QStringLiteral("Star"));
    // Its empty scale-1 item is found: the editor opens on it to fill it.
    TMultiResBitmapFormEx* editor = editorOf(form);
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(editor->PropertyName(), QStringLiteral("Star"));
    // The addresses are compared: the editor works on the source's own collection inside the
    // working copy, so its edits are edits of that copy and need no transfer back.
    EXPECT_EQ(editor->Collection(), &form.WorkingCopy()->Source().Items(0)->MultiResBitmap());
    // A source rectangle belongs to a layer. Here the editor was opened for a source, so there is
    // none to show.
    EXPECT_FALSE(editor->SourceRectVisible());
    EXPECT_TRUE(ZuvMultiResBitmapEdit::OpenEditors().isEmpty());
}

TEST_F(ImageListDesigner, ClearTakesDesignTimeInformationAway)
{
    Zuv::TImageList list;
    addSource(list, QStringLiteral("A"), 16, 16);
    TCustomMultiResBitmap& m = list.Source().Items(0)->MultiResBitmap();
    // Four traces of design time are set on the list before it is copied: the file name of a
    // bitmap and the collection's transparent colour, size kind and width. HasDesignInfo then
    // finds them in the working copy.
    m.Items(0)->FileName = QStringLiteral("/pictures/a.png");
    m.TransparentColor = TTransparentColors::Default;
    m.SizeKind = TSizeKind::Source;
    m.Width = 16;
    TImageListDesignerForm form;
    form.SetImages(&list);
    form.RunUpdates(AllParts);
    EXPECT_TRUE(form.ActnClearUserInfo->isEnabled());
    // The first answer is No and must leave the information in place. The second question,
    // answered Yes, therefore starts from the same state.
    DialogScript::push(mrNo);
    form.ClearUserInfo();
    EXPECT_TRUE(form.HasDesignInfo());
    DialogScript::push(mrYes);
    form.ClearUserInfo();
    EXPECT_FALSE(form.HasDesignInfo());
    // Clearing is an ordinary edit of the working copy, so it counts as an unapplied change and
    // can still be discarded with the window.
    EXPECT_EQ(form.EditState(), TEditState::Changed);
    const TCustomMultiResBitmap& w = form.WorkingCopy()->Source().Items(0)->MultiResBitmap();
    EXPECT_EQ(w.Items(0)->FileName, QString());
    EXPECT_EQ(w.TransparentColor, TTransparentColors::None);
    form.UpdateActions();
    EXPECT_FALSE(form.ActnClearUserInfo->isEnabled());
}

// Follows one layer through two sources. The first argument of MoveSourceRectHorz chooses the
// direction, true for forward, and the result tells whether there is a tile to go to.
TEST_F(ImageListDesigner, TheArrowsStepTheLayerTileByTileThroughItsSource)
{
    Zuv::TImageList list;
    addSource(list, QStringLiteral("Strip"), 64, 16);
    addSource(list, QStringLiteral("Square"), 32, 32);
    addImage(list, QStringLiteral("Strip"), TRectF(0, 0, 16, 16));
    TImageListDesignerForm form;
    form.SetImages(&list);
    form.RunUpdates(AllParts);
    ASSERT_EQ(form.LayerRows().size(), 1);
    TFrameLayer* row = form.LayerRows()[0];
    EXPECT_FALSE(row->MoveSourceRectHorz(false, true));
    // The strip is 64 pixels wide, so 16-pixel tiles start at 0, 16, 32 and 48. After the third
    // step the rectangle ends at 48 + 16 = 64, the right edge, and a next row would start at 16,
    // below a strip only 16 high. The next step is refused and the rectangle stays.
    for (int x : {16, 32, 48}) {
        EXPECT_TRUE(row->MoveSourceRectHorz(true, false));
        EXPECT_EQ(row->Layer()->Rect(), TRectF(x, 0, 16, 16));
        // The edit is compared without an update in between: stepping writes the new position into
        // the row's own edits as well as into the layer.
        EXPECT_EQ(row->EditLeft->text(), QString::number(x));
    }
    EXPECT_FALSE(row->MoveSourceRectHorz(true, true));
    EXPECT_FALSE(row->MoveSourceRectHorz(true, false));
    EXPECT_EQ(row->Layer()->Rect(), TRectF(48, 0, 16, 16));

    // In the 32 × 32 source a step from left 16 would reach 32, the right edge, so it goes on at
    // the start of the next row: (16, 0) becomes (0, 16). The step back crosses the same row end
    // the other way and returns to (16, 0).
    row->Layer()->SetName(QStringLiteral("Square"));
    row->Layer()->SetRect(TRectF(16, 0, 16, 16));
    EXPECT_TRUE(row->MoveSourceRectHorz(true, false));
    EXPECT_EQ(row->Layer()->Rect(), TRectF(0, 16, 16, 16));
    EXPECT_TRUE(row->MoveSourceRectHorz(false, false));
    EXPECT_EQ(row->Layer()->Rect(), TRectF(16, 0, 16, 16));
}

TEST_F(ImageListDesigner, RectangleEditsTakeDigitsOnlyAndAPastedTextIsReportedFromItsFault)
{
    Zuv::TImageList list;
    addSource(list, QStringLiteral("A"), 64, 16);
    addImage(list, QStringLiteral("A"), TRectF(0, 0, 16, 16));
    TImageListDesignerForm form;
    form.SetImages(&list);
    form.RunUpdates(AllParts);
    TFrameLayer* row = form.LayerRows()[0];
    row->EditLeft->setText(QStringLiteral("12"));
    const int beeps = kx::messageBeeps();
    // The key event goes straight to the edit and is checked by its key handling. setText does not
    // pass there, which is how the test brings in "12x" further down, as pasting would.
    QKeyEvent x(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    QApplication::sendEvent(row->EditLeft, &x);
    EXPECT_EQ(row->EditLeft->text(), QStringLiteral("12"));
    EXPECT_EQ(kx::messageBeeps() - beeps, 1);
    // Pasted: applying it selects from the x and reports it; the layer
    // keeps its rectangle.
    row->EditLeft->setText(QStringLiteral("12x"));
    try {
        // UpdateLayer must throw. Coming back normally would reach ADD_FAILURE, so a silently
        // accepted text fails the test too.
        row->UpdateLayer();
        ADD_FAILURE() << "no error";
    } catch (const EComponentError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("'12x' is not a valid integer value"));
    }
    EXPECT_EQ(row->EditLeft->selectedText(), QStringLiteral("x"));
    // Nothing of the row is stored when one of its edits is bad, so the layer cannot end up with a
    // half-changed rectangle.
    EXPECT_EQ(row->Layer()->Rect(), TRectF(0, 0, 16, 16));
    // An empty edit takes the current value.
    row->EditLeft->setText(QString());
    row->EditTop->setText(QStringLiteral("0"));
    row->EditWidth->setText(QStringLiteral("32"));
    // The empty left edit is filled with the layer's present 0, top is typed as 0, width becomes
    // 32, and the untouched height stays 16, which gives (0, 0, 32, 16).
    row->UpdateLayer();
    EXPECT_EQ(row->EditLeft->text(), QStringLiteral("0"));
    EXPECT_EQ(row->Layer()->Rect(), TRectF(0, 0, 32, 16));
    // Tile sizes below 0 are refused with the text selected.
    form.EditWidth->setText(QStringLiteral("-4"));
    // The window's own tile size edits are read by the Source part, so the error comes out of
    // RunUpdates and not out of setText.
    EXPECT_THROW(form.RunUpdates(Part(TChangePart::Source)), EComponentError);
    EXPECT_EQ(form.EditWidth->selectedText(), QStringLiteral("-4"));
}

TEST_F(ImageListDesigner, NewLayerCoversTheSelectedSourceAndTheEditorFollowsTheLayer)
{
    Zuv::TImageList list;
    addSource(list, QStringLiteral("Big"), 48, 48);
    addImage(list, QStringLiteral("Big"), TRectF(0, 0, 16, 16));
    TImageListDesignerForm form;
    form.SetImages(&list);
    form.RunUpdates(AllParts);
    form.ListSource->setCurrentRow(0);
    // With the sources column active and no current layer, the selected source decides what the
    // new layer shows. Its rectangle is the full 48 × 48, not the 16 × 16 of the layer already
    // there.
    form.SetSourcesActive(true);
    form.SetLayerIndex(-1);
    form.NewLayer();
    TCustomDestinationItem* image = form.DestinationItem();
    ASSERT_EQ(image->Layers().Count(), 2);
    EXPECT_EQ(image->Layers().Items(1)->Name(), QStringLiteral("Big"));
    EXPECT_EQ(image->Layers().Items(1)->Rect(), TRectF(0, 0, 48, 48));
    // The new layer becomes the current one, and its row exists as soon as NewLayer returns,
    // without an update asked for here.
    EXPECT_EQ(form.LayerIndex(), 1);
    ASSERT_EQ(form.LayerRows().size(), 2);

    // The editor on the current layer shows its rectangle; moving the
    // rectangle in the editor moves the layer's.
    form.SetSourcesActive(false);
    // The sources column is made inactive and layer 0 current before the editor is shown, so that
    // it opens for the layer, with its rectangle, and not for the source alone.
    form.SetLayerIndex(0);
    form.ShowLayerEditor();
    TMultiResBitmapFormEx* editor = editorOf(form);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->PropertyName(), QStringLiteral("Big"));
    EXPECT_EQ(editor->SourceRect(), QRect(0, 0, 16, 16));
    EXPECT_TRUE(editor->SourceRectVisible());
    editor->SetSourceRect(QRect(8, 8, 16, 16));
    EXPECT_EQ(image->Layers().Items(0)->Rect(), TRectF(8, 8, 16, 16));
    // The editor's rectangle reaches the layer at once, but the row's text is refreshed by the
    // Layers part, hence the explicit update before reading it.
    form.RunUpdates(Part(TChangePart::Layers));
    EXPECT_EQ(form.LayerRows()[0]->EditLeft->text(), QStringLiteral("8"));
    // Deleting the layer closes the editor.
    form.DeleteLayer();
    // The second layer is still there and shows the same source, yet the editor is not moved over
    // to it.
    EXPECT_FALSE(form.MultiresVisible());
}

TEST_F(ImageListDesigner, SettingsGoUnderTheDesignersKey)
{
    TComponent root;
    IPtr<TRootDesigner> designer(new TRootDesigner(&root));
    TImageListDesignerForm form;
    // The key is built from the designer's base key, so without a designer it is empty.
    EXPECT_EQ(form.RegKey(), QString());
    form.SetDesigner(IPtr<IDesigner>(designer.get()));
    EXPECT_EQ(form.RegKey(), designer->GetBaseRegKey()
                                 + QStringLiteral("\\Property Editors\\ImageList Editor\\"
                                                  "TImageListDesignerForm"));
    form.SetDefaultWidth(24);
    form.resize(700, 520);
    form.SaveSettings();
    // Reads the values back past the window, which fixes the stored names and places and not just
    // that saving and loading agree with each other. The empty section stands for the key itself.
    TRegistryIniFile ini(form.RegKey());
    EXPECT_EQ(ini.ReadInteger(QString(), QStringLiteral("DefaultWidth"), 0), 24);
    // The window's place in subkey "0".
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("0"), QStringLiteral("Width"), 0), 700);
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("0"), QStringLiteral("Height"), 0), 520);
    // A second window with the same designer has the same key, so it must come up with the tile
    // width 24 and the size 700 × 520 stored by the first.
    TImageListDesignerForm again;
    again.SetDesigner(IPtr<IDesigner>(designer.get()));
    again.LoadSettings();
    EXPECT_EQ(again.DefaultWidth(), 24);
    EXPECT_EQ(again.size(), QSize(700, 520));
    // The embedded bitmap editor keeps its settings below the window's.
    std::unique_ptr<IImageListBitmapEditor> embedded = NewEmbeddedBitmapEditor(again);
    ASSERT_NE(EmbeddedBitmapForm(embedded.get()), nullptr);
    EXPECT_EQ(EmbeddedBitmapForm(embedded.get())->GetRegKey(),
              again.RegKey() + QStringLiteral("\\MultiResBitmap Editor"));
}

TEST_F(ImageListDesigner, AddAsksThroughTheHostsDialogsAndExportWritesTheGrid)
{
    QTemporaryDir dir;
    const QString icon = QStringLiteral("/usr/share/icons/Adwaita/16x16/status/starred-symbolic.symbolic.png");
    const QString strip = dir.filePath(QStringLiteral("Strip.png"));
    QProcess montage;
    // Four 16-pixel icons in a 4 × 1 arrangement give a 64 × 16 strip. The test depends on the
    // montage tool and on the Adwaita icons being installed, and the assertions below stop it if
    // the strip cannot be made.
    montage.start(QStringLiteral("montage"),
                  {icon, icon, icon, icon, QStringLiteral("-tile"), QStringLiteral("4x1"), QStringLiteral("-geometry"),
                   QStringLiteral("16x16+0+0"), QStringLiteral("-background"), QStringLiteral("none"), strip});
    ASSERT_TRUE(montage.waitForFinished(60000));
    ASSERT_EQ(montage.exitCode(), 0);
    Zuv::TImageList list;
    TImageListDesignerForm form;
    form.SetImages(&list);
    form.RunUpdates(AllParts);
    // The name box keeps the file's name; the split is accepted.
    DialogScript::push(mrOk);
    DialogScript::push(mrYes);
    form.AddFiles({strip});
    const QList<kx::DialogRecord> asked = DialogScript::asked();
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked[0].kind, kx::DialogKind::InputQuery);
    EXPECT_EQ(asked[0].value, QStringLiteral("Strip"));
    EXPECT_EQ(asked[1].text,
              QStringLiteral("The image %1 can be divided into 4 separate images. Divide it?").arg(strip));
    // The 64-pixel strip divided into 16-pixel tiles gives four images. They share the single
    // source "Strip", and the last one added, index 3, becomes current.
    EXPECT_EQ(form.WorkingCopy()->Count(), 4);
    EXPECT_EQ(form.ImageIndex(), 3);
    // The folder for adding is kept with a closing slash, the export folder further down without
    // one. Code that joins a file name to them has to know the difference.
    EXPECT_EQ(form.DefaultDir(), dir.path() + QLatin1Char('/'));
    ASSERT_EQ(form.ListSource->count(), 1);
    EXPECT_EQ(form.ListSource->item(0)->text(), QStringLiteral("Strip"));

    // Export: the save dialog in the export folder, then a 2 × 2 grid.
    const QString out = dir.filePath(QStringLiteral("out.png"));
    form.UpdateActions();
    ASSERT_TRUE(form.FileSaveAs1->isEnabled());
    DialogScript::clearAsked();
    DialogScript::pushText(out);
    form.FileSaveAs1->trigger();
    ASSERT_EQ(DialogScript::asked().size(), 1);
    EXPECT_EQ(DialogScript::asked()[0].kind, kx::DialogKind::SaveFile);
    // Four tiles of 16 pixels in two rows of two make 32 × 32.
    EXPECT_EQ(QImage(out).size(), QSize(32, 32));
    EXPECT_EQ(form.DefaultExportDir(), dir.path());
    // Tiles below 8 pixels leave nothing to export.
    form.SetDefaultWidth(4);
    // The new tile width takes effect in the Source part; the export action is looked at after
    // that has run.
    form.RunUpdates(Part(TChangePart::Source));
    EXPECT_FALSE(form.FileSaveAs1->isEnabled());
}

TEST_F(ImageListDesigner, TheWheelScrollsTheImagesAndStepsTheLayerUnderTheCursor)
{
    Zuv::TImageList list;
    addSource(list, QStringLiteral("Strip"), 64, 16);
    // Thirty images make the strip wider than its view. With just a few there would be nothing to
    // scroll and the positions below could not be reached.
    for (int i = 0; i < 30; ++i) addImage(list, QStringLiteral("Strip"), TRectF(0, 0, 16, 16));
    TImageListDesignerForm form;
    form.SetImages(&list);
    form.resize(700, 500);
    // The window has to be shown and laid out first, because the wheel is directed by comparing a
    // position with the places of the controls.
    form.show();
    settle();
    form.RunUpdates(AllParts);
    settle(); // the rows are laid out
    ASSERT_EQ(form.LayerRows().size(), 1);
    // MouseWheel and LayerRowContext take positions relative to the window, so a control's centre
    // is mapped up to the form.
    const auto centre = [&](QWidget* w) { return w->mapTo(&form, w->rect().center()); };
    form.Strip.SetPosition(100);
    // A delta of 120 is one wheel notch, and turned away from the user it moves the strip back by
    // 40: from 100 to 60.
    EXPECT_TRUE(form.MouseWheel(centre(form.PaintBoxDestination), 120, false, false));
    EXPECT_EQ(form.Strip.Position(), 60);
    settle(); // the posted Destination update
    EXPECT_EQ(form.ScrollBarDestination->value(), 60);
    // The bar's value is the left edge of the view, so its highest value is the range less the
    // visible width.
    EXPECT_EQ(form.ScrollBarDestination->maximum(), form.Strip.Range() - form.Strip.ClientWidth);
    // The way back: moving the scroll bar moves the strip.
    form.ScrollBarDestination->setValue(90);
    settle();
    EXPECT_EQ(form.Strip.Position(), 90);
    // Ctrl: the row under the cursor steps forward for a wheel towards the
    // user, back for one away.
    TFrameLayer* row = form.LayerRows()[0];
    EXPECT_TRUE(form.MouseWheel(centre(row->PaintBoxLayer), -120, true, false));
    EXPECT_EQ(row->Layer()->Rect(), TRectF(16, 0, 16, 16));
    // Either of the last two arguments switches from scrolling to stepping: the call above sets
    // the first of them, this one the second, and the call with both false leaves the layer's
    // rectangle alone.
    EXPECT_TRUE(form.MouseWheel(centre(row->PaintBoxLayer), 120, false, true));
    EXPECT_EQ(row->Layer()->Rect(), TRectF(0, 0, 16, 16));
    // Without Ctrl the rows scroll; over the sources the list scrolls itself.
    EXPECT_TRUE(form.MouseWheel(centre(row->PaintBoxLayer), -120, false, false));
    EXPECT_EQ(row->Layer()->Rect(), TRectF(0, 0, 16, 16));
    EXPECT_FALSE(form.MouseWheel(centre(form.ListSource), 120, false, false));
    // The right button over the row makes its layer current; elsewhere
    // nothing.
    form.SetLayerIndex(-1);
    EXPECT_FALSE(form.LayerRowContext(centre(form.ListSource)));
    EXPECT_EQ(form.LayerIndex(), -1);
    EXPECT_TRUE(form.LayerRowContext(centre(row->PaintBoxLayer)));
    EXPECT_EQ(form.LayerIndex(), 0);
    EXPECT_EQ(form.PopupMenuSource->defaultAction(), form.ActnShowSourceEditor);
}

// A picture of the window for a person (kept in KX_DIALOG_SHOTS_DIR):
// Adwaita's folder icons at two sizes imported, the second image selected.
TEST_F(ImageListDesigner, TheWindowShowsItsSourcesLayerAndImages)
{
    QTemporaryDir dir;
    QStringList files;
    for (const char* name : {"folder-documents", "folder-download", "folder-music"})
        for (int size : {16, 32}) {
            // The size goes into the name as "_16" or "_32" so that the importer can take two
            // files as one picture at two scales.
            files << dir.filePath(QStringLiteral("%1_%2.png").arg(QString::fromLatin1(name)).arg(size));
            ASSERT_TRUE(QFile::copy(
                QStringLiteral("/usr/share/icons/Adwaita/%1x%1/places/%2.png").arg(size).arg(QString::fromLatin1(name)),
                files.last()));
        }
    TImageListDesignerForm form;
    form.SetImages(nullptr);
    form.resize(640, 420);
    form.show();
    settle();
    const TImportCounters c = form.AddListOfFiles(files);
    // Of the six files, the first size of a name adds a source and the second updates it with
    // another scale. That makes three added and three updated, and 32 / 16 gives the scale 2.000
    // in the size hint.
    EXPECT_EQ(c.Added, 3);
    EXPECT_EQ(c.Updated, 3);
    form.SetImageIndex(1);
    form.RunUpdates(AllParts);
    // An update may post another one, so several passes are made before the window is grabbed.
    for (int i = 0; i < 3; ++i) settle();
    form.RunUpdates(AllParts);
    ASSERT_EQ(form.ListSource->count(), 3);
    ASSERT_EQ(form.LayerRows().size(), 1);
    TFrameLayer* row = form.LayerRows()[0];
    EXPECT_FALSE(row->Bitmap().isNull());
    EXPECT_TRUE(row->SizeHint().contains(QStringLiteral("scales: 1.000, 2.000"))) << row->SizeHint().toStdString();
    EXPECT_EQ(row->ComboBoxName->currentText(), QStringLiteral("folder-download"));
    // Converted to ARGB32 so that its pixels can be compared with those of the preview.
    const QImage image = form.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    const QString folder = qEnvironmentVariable("KX_DIALOG_SHOTS_DIR", dir.path());
    QDir().mkpath(folder);
    EXPECT_TRUE(image.save(folder + QStringLiteral("/imagelisteditor.png")));
    // The strip shows three previews, the selected one among them.
    for (int i = 0; i < 3; ++i) EXPECT_NE(form.Strip.Preview(i), nullptr) << i;
    const QImage* selected = form.Strip.Preview(1);
    ASSERT_NE(selected, nullptr);
    // Image 1 lies one cell to the right of image 0. Its preview is expected 5 pixels into that
    // cell and 10 below the top of the strip.
    const QPoint cell = form.PaintBoxDestination->mapTo(&form, QPoint(form.Strip.CellWidth() + 5, 10));
    int same = 0;
    for (int y = 0; y < selected->height(); ++y)
        for (int x = 0; x < selected->width(); ++x) same += image.pixel(cell + QPoint(x, y)) == selected->pixel(x, y);
    // Up to about a tenth of the pixels may differ: for a 32 × 32 preview, more than 921 of 1024
    // must match.
    EXPECT_GT(same, selected->width() * selected->height() * 9 / 10);
}

// The layer rows and the embedded bitmap editor kept in step both ways: a
// row's typed rectangle moves the editor's, the editor's rectangle moves
// the layer's, a change to the bitmaps refreshes the sources, and the
// scale picked in the editor is picked again on the next layer's source.
TEST_F(ImageListDesigner, TheLayerRowsAndTheEmbeddedEditorKeepInStepBothWays)
{
    Zuv::TImageList list;
    addSource(list, QStringLiteral("Big"), 48, 48);
    addSource(list, QStringLiteral("Small"), 32, 32);
    // Both sources get a second, green bitmap at scale 2 with twice the pixels, 96 × 96 for "Big"
    // and 64 × 64 for "Small", so that a scale picked on one has a counterpart on the other.
    for (int s = 0; s < 2; ++s) {
        TCustomMultiResBitmap& bitmaps = list.Source().Items(s)->MultiResBitmap();
        TCustomBitmapItem* twice = bitmaps.Add();
        twice->SetScale(2);
        TBitmap picture(bitmaps.Items(0)->Width() * 2, bitmaps.Items(0)->Height() * 2);
        picture.Clear(0xFF00FF00);
        twice->SetBitmap(picture);
    }
    addImage(list, QStringLiteral("Big"), TRectF(0, 0, 16, 16));
    TLayer* small = list.Destination().Items(0)->Layers().Add();
    small->SetName(QStringLiteral("Small"));
    small->SetRect(TRectF(16, 0, 16, 16));

    TImageListDesignerForm form;
    form.SetImages(&list);
    form.RunUpdates(AllParts);
    form.SetSourcesActive(false);
    form.SetLayerIndex(0);
    form.ShowLayerEditor();
    TMultiResBitmapFormEx* editor = editorOf(form);
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(form.MultiresVisible());
    TCustomSourceItem* big = form.WorkingCopy()->Source().Items(0);
    TCustomSourceItem* smallSource = form.WorkingCopy()->Source().Items(1);
    EXPECT_EQ(editor->Collection(), &big->MultiResBitmap());
    EXPECT_EQ(editor->FrameCount(), 2);
    EXPECT_DOUBLE_EQ(selectedScale(editor), 1);
    // Not a window of the designer: nothing under a key, not in the list.
    EXPECT_EQ(editor->GetRegKey(), QString());
    EXPECT_TRUE(ZuvMultiResBitmapEdit::OpenEditors().isEmpty());

    // The row's typed top reaches the editor with the next update.
    TFrameLayer* row = form.LayerRows()[0];
    row->EditTop->setText(QStringLiteral("16"));
    row->UpdateLayer();
    // UpdateLayer stores the typed value in the layer; the editor takes it over in the
    // MultiresEdit part.
    form.RunUpdates(Part(TChangePart::MultiresEdit));
    EXPECT_EQ(editor->SourceRect(), QRect(0, 16, 16, 16));
    // The editor's rectangle reaches the layer and, updated, the row.
    editor->SetSourceRect(QRect(24, 8, 20, 20));
    TLayer* layer = form.DestinationItem()->Layers().Items(0);
    EXPECT_EQ(layer->Rect(), TRectF(24, 8, 20, 20));
    form.RunUpdates(Part(TChangePart::Layers));
    EXPECT_EQ(row->EditLeft->text(), QStringLiteral("24"));
    EXPECT_EQ(row->EditWidth->text(), QStringLiteral("20"));
    // While the window updates the editor, the editor's reports are not
    // taken back as the layer's rectangle.
    form.RunUpdates(Part(TChangePart::MultiresEdit));
    EXPECT_EQ(layer->Rect(), TRectF(24, 8, 20, 20));

    // A scale added in the editor asks the window for a Source update.
    form.RunUpdates(AllParts);
    settle();
    ASSERT_EQ(form.ChangedParts() & Part(TChangePart::Source), 0u);
    editor->actAddExecute();
    EXPECT_EQ(big->MultiResBitmap().Count(), 3);
    EXPECT_NE(form.ChangedParts() & Part(TChangePart::Source), 0u);
    editor->actDeleteExecute();
    // The collection is back at its two bitmaps, from which the scale-2 row is picked next.
    EXPECT_EQ(big->MultiResBitmap().Count(), 2);

    // Scale 2 picked in the editor, the editor left: the other layer's
    // source opens at scale 2 too.
    editor->FrameByItem(big->MultiResBitmap().ItemByScale(2, true, true))->SetSelected(true);
    ASSERT_DOUBLE_EQ(selectedScale(editor), 2);
    // The person goes back to the image-list window.
    form.show();
    QApplication::setActiveWindow(&form);
    settle();
    ASSERT_FALSE(editor->isActiveWindow());
    // The activation event is sent by hand so that the step does not depend on the window system.
    // The editor is checked first to be no longer the active window; handling the event then
    // leaves the picked scale in LastSelectedScale.
    QEvent deactivated(QEvent::ActivationChange);
    QCoreApplication::sendEvent(editor, &deactivated);
    EXPECT_DOUBLE_EQ(editor->LastSelectedScale(), 2);
    form.SetLayerIndex(1);
    form.RunUpdates(Part(TChangePart::MultiresEdit));
    // The same editor window is turned to the other collection, not replaced. On its first opening
    // it selected scale 1, so the 2 found below comes from the remembered scale.
    EXPECT_EQ(editor->Collection(), &smallSource->MultiResBitmap());
    EXPECT_EQ(editor->PropertyName(), QStringLiteral("Small"));
    EXPECT_EQ(editor->SourceRect(), QRect(16, 0, 16, 16));
    EXPECT_DOUBLE_EQ(selectedScale(editor), 2);

    // "Show Editor" off: the editor closes and goes.
    form.SetMultiresVisible(false);
    EXPECT_FALSE(form.MultiresVisible());
    EXPECT_EQ(editorOf(form), nullptr);
}

} // namespace
