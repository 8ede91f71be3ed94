// The bitmap links editor on a style object: the pictures offered (the
// platform style's and the style's own), a picture added from files
// becomes the object's source and opens in the multi-resolution bitmap
// editor, deleting one points the object at its neighbour, the links
// properties of the object or its tinted stages, the preview drawn with the
// edited links, the designer's selection cleared before every action, and
// the inspector's row that opens the window.
#include "mdstyleeditor/ZuvBitmapLinksEdit.h"
#include "mdstyleeditor/ZuvBitmapLinksEditor.h"

#include "loom/Dialogs.h"
#include "zuv/Registration.h"
#include "zuv/Styles.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QListWidget>
#include <QLocale>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace bitmaplinksstyle {
using namespace Zuv;

namespace {

// One arg() call fills both %1 marks, so icon(16) asks for the 16x16 folder. The pictures come
// from the installed Adwaita theme, and SetUp fails when they are not there.
const char* const kIcons = "/usr/share/icons/Adwaita/%1x%1/legacy/accessories-calculator-symbolic.symbolic.png";

QString icon(int size) { return QString::fromLatin1(kIcons).arg(size); }

QStringList entries(QListWidget* box)
{
    QStringList l;
    for (int i = 0; i < box->count(); ++i) l << box->item(i)->text();
    return l;
}

TAlphaColor pixel(const Zuv::TBitmap& b, int x, int y) { return TAlphaColor(b.Image().pixel(x, y)); }

// An image of the style with a picture per scale.
TImage* addImage(TZuvObject& style, const QString& name, QList<double> scales = {1})
{
    // The image is registered with the style under its StyleName, the key that SourceLookup and
    // FindStyleResource use to find it.
    auto* image = new TImage(&style);
    image->StyleName = name;
    style.AddObject(image);
    // Each entry gets a scale but no pixels. A test that looks at drawn colours has to supply the
    // bitmap itself, as the preview test does with SetBitmap.
    for (double s : scales) image->MultiResBitmap.Add()->SetScale(s);
    return image;
}

TBitmapLink* addLink(TBitmapLinks& links, double scale, double right, double bottom)
{
    // Only the right and bottom edges are set, and left and top keep their defaults. Tests use
    // small, odd sizes here so that a later change to the rectangle shows.
    TBitmapLink* l = links.Add();
    l->Scale = scale;
    l->SourceRect.Right = right;
    l->SourceRect.Bottom = bottom;
    return l;
}

class BitmapLinksStyleTest : public ::testing::Test {
protected:
    // Scripted dialog answers are global, so they are cleared both here and in TearDown; otherwise
    // an answer one test left unused would be given to a dialog of the next. The C locale keeps
    // number texts the same on every machine.
    void SetUp() override
    {
        RegisterZuvClasses();
        kx::DialogScript::clear();
        QLocale::setDefault(QLocale::c());
        ASSERT_TRUE(dir.isValid());
        // The 32 pixel icon is stored under the @2x name, so the pair serves scales 1 and 2 of one
        // picture. There is no file for a scale such as 1.5, which the last test relies on.
        for (const auto& [size, name] : {std::pair{16, "btn.png"}, {32, "btn@2x.png"}})
            ASSERT_TRUE(QFile::copy(icon(size), dir.filePath(QString::fromLatin1(name))));
        // A recorder stands in for the bitmap editor, so no window opens and a test can compare
        // the addresses of the bitmap and the designer it was called with.
        SetMultiResBitmapEditor([this](const IPtr<IDesigner>& d, TCustomMultiResBitmap& b) {
            edited << &b;
            designers << d.get();
        });
        designer = IPtr<TRootDesigner>(new TRootDesigner(&form));
        // Only the count is kept, so a cleared selection is recorded as 0.
        designer->OnSelectionChanged = [this](const IPtr<IDesignerSelections>& s) { selections << s->GetCount(); };
    }
    void TearDown() override
    {
        // The recorder captures this fixture, so it has to be taken out before the fixture is
        // destroyed.
        SetMultiResBitmapEditor(nullptr);
        kx::DialogScript::clear();
    }
    QTemporaryDir dir;
    QList<TCustomMultiResBitmap*> edited;
    QList<IDesigner*> designers;
    TForm form;
    // Declared after the form, so this reference is dropped before the form it was built on is
    // destroyed.
    IPtr<TRootDesigner> designer;
    QList<int> selections; // the designer's selection counts, change by change
};

} // namespace

TEST_F(BitmapLinksStyleTest, PicturesOfThePlatformAndTheStyleAreOfferedAndAnAddedOneBecomesTheSource)
{
    TStyleContainer platform, style;
    addImage(platform, QStringLiteral("base.png"), {1, 2});
    // Like own.png this has one entry at scale 1, but its name has no picture extension, and that
    // keeps it out of the list.
    addImage(platform, QStringLiteral("notapicture"));
    addImage(style, QStringLiteral("own.png"));
    addImage(style, QStringLiteral("base.png"), {1, 2}); // the platform's entry comes first, once
    // The object starts with the platform's base.png, whose scales 1 and 2 match its two links.
    // The picture added later takes its scales from that source.
    auto* object = new TStyleObject(&style);
    object->StyleName = QStringLiteral("buttonstyle");
    object->SourceLookup = QStringLiteral("base.png");
    addLink(object->SourceLinks, 1, 4, 4);
    addLink(object->SourceLinks, 2, 4, 4);
    style.AddObject(object);

    // This local form hides the fixture's TForm of the same name. It is declared after both
    // containers, so it is destroyed before the styles it points to.
    TBitmapLinksEditForm form;
    form.SetDesigner(IPtr<IDesigner>(designer.get()));
    form.SetDefaultStyle(&platform);
    form.SetStyleRoot(&style);
    form.SetBitmapLinks(&object->SourceLinks);
    form.SetStyleObject(object);
    EXPECT_EQ(entries(form.ImagesBox()), (QStringList{"base.png", "own.png"}));
    EXPECT_EQ(form.ImagesBox()->currentRow(), 0);
    // The style has a base.png too, yet the merged entry counts as the platform's, so it can be
    // neither deleted nor edited from here.
    EXPECT_FALSE(form.ActionButton("ImagesDel")->isEnabled()) << "the platform's picture is not the style's";
    EXPECT_FALSE(form.ActionButton("ImagesEdit")->isEnabled());

    // A file added: a new picture of the style with the scales of the
    // object's source, each from its file, edited in the bitmap editor.
    selections.clear();
    // The answer must be queued before the click, because the click opens the file dialog and
    // takes its answer at once.
    kx::DialogScript::pushFiles({dir.filePath("btn.png")});
    form.ActionButton("FileOpen1")->click();
    EXPECT_EQ(selections, QList<int>{0}) << "the designer's selection is cleared first";
    // The picture's StyleName is the file name without its folder but with its extension.
    auto* added = dynamic_cast<TImage*>(FindStyleResource(&style, QStringLiteral("btn.png")));
    ASSERT_TRUE(added);
    EXPECT_FALSE(added->Visible);
    EXPECT_EQ(added->MultiResBitmap.SizeKind, TSizeKind::Source);
    ASSERT_EQ(added->MultiResBitmap.Count(), 2);
    EXPECT_EQ(added->MultiResBitmap.Items(0)->Width(), 16);
    EXPECT_EQ(added->MultiResBitmap.Items(1)->Width(), 32);
    // The scale 2 link began with a right edge of 4 and now spans the whole 32 pixel picture.
    EXPECT_EQ(object->SourceLinks.Links(1)->SourceRect.Right, 32) << "the links take the pictures' sizes";
    EXPECT_EQ(edited, QList<TCustomMultiResBitmap*>{&added->MultiResBitmap});
    EXPECT_EQ(designers, QList<IDesigner*>{designer.get()});
    EXPECT_EQ(object->SourceLookup, QStringLiteral("btn.png"));
    EXPECT_EQ(object->SourceImage(), added);
    EXPECT_EQ(entries(form.ImagesBox()), (QStringList{"base.png", "own.png", "btn.png"}));
    // The new entry is appended after the two old ones and becomes current, hence row 2. It
    // belongs to the style, so it may be deleted.
    EXPECT_EQ(form.ImagesBox()->currentRow(), 2);
    EXPECT_TRUE(form.ActionButton("ImagesDel")->isEnabled());
    // Adding it again finds the picture it has.
    form.AddSourceImage(dir.filePath("BTN.png"));
    // The name given differs from btn.png only in case. It has to match the existing picture, so
    // the editor is not called a second time and the count stays at 1.
    EXPECT_EQ(edited.size(), 1);

    // A click on an entry makes it the object's source.
    form.RunAction(QStringLiteral("ImagesBoxClick:1"));
    // The number after the colon in the action name is the row, so row 1 is own.png.
    EXPECT_EQ(object->SourceLookup, QStringLiteral("own.png"));
    EXPECT_EQ(object->SourceImage(), FindStyleResource(&style, QStringLiteral("own.png")));

    // Deleting the last entry points the object at the one before it.
    form.ImagesBox()->setCurrentRow(2);
    // Row 2 is btn.png. No entry follows it, so the choice falls back to row 1, own.png.
    form.ActionButton("ImagesDel")->click();
    EXPECT_FALSE(FindStyleResource(&style, QStringLiteral("btn.png")));
    EXPECT_EQ(object->SourceLookup, QStringLiteral("own.png"));
    EXPECT_EQ(entries(form.ImagesBox()), (QStringList{"base.png", "own.png"}));
    // Objects released with deleteLater go only when this event is delivered. No event loop runs
    // in the test, so it is delivered by hand while the form and the styles still exist.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(BitmapLinksStyleTest, DeletingTheFirstOfTwoPicturesPointsTheObjectAtTheOther)
{
    // Each case gives the row to delete and the name that must remain. Deleting row 0 has to move
    // on to the next picture, deleting row 1 back to the previous one.
    const struct {
        int deleted;
        const char* left;
    } cases[] = {{0, "b.png"}, {1, "a.png"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.deleted);
        TStyleContainer style;
        addImage(style, QStringLiteral("a.png"));
        addImage(style, QStringLiteral("b.png"));
        auto* object = new TStyleObject(&style);
        object->SourceLookup = c.deleted == 0 ? QStringLiteral("a.png") : QStringLiteral("b.png");
        addLink(object->SourceLinks, 1, 1, 1);
        style.AddObject(object);
        // Made anew in each round and after the style, so it is gone before the style it shows.
        TBitmapLinksEditForm form;
        form.SetStyleRoot(&style);
        form.SetBitmapLinks(&object->SourceLinks);
        form.SetStyleObject(object);
        form.ImagesBox()->setCurrentRow(c.deleted);
        // Moving the row from code is followed by an explicit update of the buttons, since click()
        // on a disabled button does nothing and the deletion would be skipped silently.
        form.UpdateActions();
        form.ActionButton("ImagesDel")->click();
        EXPECT_EQ(object->SourceLookup, QString::fromLatin1(c.left));
        EXPECT_EQ(entries(form.ImagesBox()), QStringList{QString::fromLatin1(c.left)});
        // Row 0 is right in both cases: b.png moves up from row 1 when a.png goes, and a.png is
        // there already when b.png goes.
        EXPECT_EQ(form.ImagesBox()->currentRow(), 0);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // The only picture deleted leaves no lookup.
    TStyleContainer style;
    addImage(style, QStringLiteral("a.png"));
    auto* object = new TStyleObject(&style);
    object->SourceLookup = QStringLiteral("a.png");
    addLink(object->SourceLinks, 1, 1, 1);
    style.AddObject(object);
    TBitmapLinksEditForm form;
    form.SetStyleRoot(&style);
    form.SetBitmapLinks(&object->SourceLinks);
    form.SetStyleObject(object);
    // The method is called directly, so the button's state plays no part. With a single entry
    // there is no neighbour to fall back on.
    form.DeleteImage();
    EXPECT_TRUE(object->SourceLookup.isEmpty());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(BitmapLinksStyleTest, TheLinksListNamesTheObjectsLinksPropertiesAndAClickEditsTheChosenOnes)
{
    TStyleContainer style;
    auto* tinted = new TTintedStyleObject(&style);
    // Normal gets one link and Pressed two, so the row chosen in the links list can be told from
    // the number of scales shown.
    addLink(tinted->Stages.Normal, 1, 4, 4);
    addLink(tinted->Stages.Pressed, 1.5, 6, 6);
    addLink(tinted->Stages.Pressed, 3, 12, 12);
    style.AddObject(tinted);
    TBitmapLinksEditForm form;
    form.SetStyleRoot(&style);
    form.SetBitmapLinks(&tinted->Stages.Normal);
    form.SetStyleObject(tinted);
    // Until the stages are set, the list names the object's own property, even though the links
    // handed in are those of Stages.Normal and SourceLinks was given none.
    EXPECT_EQ(entries(form.LinksBox()), QStringList{"SourceLinks"}) << "the object's own links";
    form.SetTintedStages(&tinted->Stages);
    // From here the links properties are read from the stages object instead of the style object,
    // which replaces the list's entries.
    EXPECT_EQ(form.GetCurrentObject(), &tinted->Stages);
    EXPECT_EQ(entries(form.LinksBox()), (QStringList{"Normal", "Pressed"}));
    // Row 0 is current because the links being edited are still those of Normal.
    EXPECT_EQ(form.LinksBox()->currentRow(), 0);
    form.RunAction(QStringLiteral("LinksBoxClick:1"));
    EXPECT_EQ(form.BitmapLinks(), &tinted->Stages.Pressed);
    EXPECT_EQ(form.LinksBox()->currentRow(), 1);
    EXPECT_EQ(entries(form.ScalesBox()).size(), 2);
    // Pressed has links for 1.5 and 3, so one may go. The last link of a property may not, which
    // the return to Normal checks below.
    EXPECT_TRUE(form.ActionButton("DeleteScale")->isEnabled());
    form.RunAction(QStringLiteral("LinksBoxClick:0"));
    EXPECT_FALSE(form.ActionButton("DeleteScale")->isEnabled()) << "one link";
}

TEST_F(BitmapLinksStyleTest, ThePreviewDrawsTheObjectWithTheEditedLinksAndTheirCapInsets)
{
    TStyleContainer style;
    TImage* image = addImage(style, QStringLiteral("frame.png"));
    Zuv::TBitmap picture(16, 16);
    picture.Clear(TAlphaColors::Red);
    {
        TCanvas& c = picture.Canvas();
        c.BeginScene();
        c.Fill.Color = TAlphaColors::Blue;
        // The rectangle is given as left, top, width and height, so blue covers 4 to 12 and leaves
        // a red border 4 pixels wide on all four sides.
        c.FillRect(TRectF(4, 4, 8, 8), 0, 0, 1);
        c.EndScene();
    }
    image->MultiResBitmap.Items(0)->SetBitmap(picture);
    auto* object = new TStyleObject(&style);
    object->SourceLookup = QStringLiteral("frame.png");
    // The size differs from the 16x16 picture in both directions, so the picture has to be
    // stretched and the cap insets make a visible difference.
    object->SetSize(40, 20);
    TBitmapLink* link = addLink(object->SourceLinks, 1, 16, 16);
    // The insets equal the red border, which keeps it from being stretched. Without them 16 pixels
    // drawn over 40 would widen the border to 4 * 2.5 = 10, and the pixel at x = 5 would be red
    // instead of blue.
    link->CapInsets.Left = link->CapInsets.Top = link->CapInsets.Right = link->CapInsets.Bottom = 4;
    style.AddObject(object);

    TBitmapLinksEditForm form;
    form.SetStyleRoot(&style);
    form.SetBitmapLinks(&object->SourceLinks);
    form.SetStyleObject(object);
    // Held by reference, so the check after the refresh reads the redrawn picture and not a copy
    // of the first one.
    const Zuv::TBitmap& preview = form.PreviewBitmap();
    ASSERT_EQ(preview.Width(), 40);
    ASSERT_EQ(preview.Height(), 20);
    EXPECT_EQ(pixel(preview, 1, 1), TAlphaColors::Red);
    EXPECT_EQ(pixel(preview, 5, 10), TAlphaColors::Blue) << "the border stays 4 pixels wide";
    EXPECT_EQ(pixel(preview, 20, 10), TAlphaColors::Blue);

    // The links changed (the left half of the picture only): the preview
    // follows once it is refreshed, and the object's own links are the
    // ones edited.
    link->SourceRect.Right = 4;
    // The source is now only columns 0 to 3, all red. Insets of 4 on both sides would need 8
    // pixels of those 4, so they are cleared, and the red is stretched over the whole preview.
    link->CapInsets = {};
    form.RunAction(QStringLiteral("RefreshAction"));
    EXPECT_EQ(pixel(preview, 20, 10), TAlphaColors::Red);
}

TEST_F(BitmapLinksStyleTest, TheRowOpensTheWindowOnTheLinksOfTheObjectOrItsStagesAndSelectsTheObjectAfter)
{
    auto* style = new TStyleContainer(&form);
    form.AddObject(style);
    addImage(*style, QStringLiteral("a.png"));
    auto* tinted = new TTintedStyleObject(&form);
    tinted->SetName(QStringLiteral("Tinted1"));
    addLink(tinted->SourceLinks, 1, 2, 2);
    addLink(tinted->Stages.Pressed, 1, 3, 3);
    style->AddObject(tinted);

    // The second case hands the row the stages object, not the style object, so the window has to
    // find the tinted object those stages belong to.
    struct Case {
        TPersistent* instance;
        const char* property;
        TBitmapLinks* links;
        TTintedStages* stages;
    } cases[] = {{tinted, "SourceLinks", &tinted->SourceLinks, nullptr},
                 {&tinted->Stages, "Pressed", &tinted->Stages.Pressed, &tinted->Stages}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.property);
        const TPropInfo* info = ClassOf(*c.instance)->FindProperty(c.property);
        ASSERT_TRUE(info);
        // The row is made for one object, and that single entry is filled at index 0 before
        // anything is asked of it.
        IPtr<TBitmapLinksProperty> row(new TBitmapLinksProperty(IPtr<IDesigner>(designer.get()), 1));
        row->SetPropEntry(0, c.instance, info);
        const TPropertyAttributes a = row->GetAttributes();
        EXPECT_TRUE(a.contains(paDialog));
        EXPECT_FALSE(a.contains(paSubProperties));
        EXPECT_FALSE(a.contains(paMultiSelect));
        // The form is selected first, in each round, so that finding the tinted object selected at
        // the end proves that Edit changed the selection.
        designer->SelectComponent(&form);
        bool seen = false;
        kx::DialogAnswer answer;
        answer.result = mrOk;
        // Runs while the window is open. The global pointer is null again once Edit returns, so
        // the window's state can only be checked in here, and seen proves that the checks ran.
        answer.onForm = [&](QWidget* window) {
            seen = true;
            EXPECT_EQ(window, BitmapLinksEditForm);
            EXPECT_EQ(BitmapLinksEditForm->BitmapLinks(), c.links);
            EXPECT_EQ(BitmapLinksEditForm->StyleObject(), tinted);
            EXPECT_EQ(BitmapLinksEditForm->TintedStages(), c.stages);
            EXPECT_EQ(BitmapLinksEditForm->StyleRoot(), style);
            EXPECT_EQ(BitmapLinksEditForm->DefaultStyle(), nullptr) << "no style designer is open";
            EXPECT_EQ(entries(BitmapLinksEditForm->ImagesBox()), QStringList{"a.png"});
            // The right edges started at 2 and 3, so a value of 1 after closing can only come from
            // this edit, made straight on the object's links.
            BitmapLinksEditForm->BitmapLinks()->Links(0)->SourceRect.Right = 1;
        };
        kx::DialogScript::push(answer);
        row->Edit();
        EXPECT_TRUE(seen);
        EXPECT_EQ(BitmapLinksEditForm, nullptr);
        EXPECT_EQ(c.links->Links(0)->SourceRect.Right, 1) << "there is no cancel";
        IPtr<IDesignerSelections> selected(new TDesignerSelections);
        designer->GetSelections(selected);
        ASSERT_EQ(selected->GetCount(), 1);
        EXPECT_EQ(selected->Get(0), tinted);
        EXPECT_TRUE(designer->IsModified());
    }
}

TEST_F(BitmapLinksStyleTest, APictureAddedWithoutASourceTakesTheScalesOfTheLinks)
{
    const struct {
        QList<double> links;
        QList<double> scales;
        QList<int> widths;
    } cases[] = {{{1, 2}, {1, 2}, {16, 32}}, {{2}, {2}, {32}}, {{}, {1}, {16}}, {{1, 1.5}, {1, 1.5}, {16, 0}}};
    // Links for 1 and 2 load both files, and a link for 2 alone loads the @2x file although
    // btn.png is named. No links give the single scale 1. Scale 1.5 has no file, so its entry is
    // made but stays empty, with width 0.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.links.size());
        TStyleContainer style;
        auto* object = new TStyleObject(&style);
        // The object has no SourceLookup, so there is no source picture to take scales from and
        // the links decide.
        for (double s : c.links) addLink(object->SourceLinks, s, 1, 1);
        style.AddObject(object);
        TBitmapLinksEditForm form;
        form.SetStyleRoot(&style);
        form.SetBitmapLinks(&object->SourceLinks);
        form.SetStyleObject(object);
        form.AddSourceImage(dir.filePath("btn.png"));
        TImage* image = object->SourceImage();
        ASSERT_TRUE(image);
        EXPECT_EQ(image->MultiResBitmap.ScaleArray(), c.scales);
        for (int i = 0; i < c.widths.size(); ++i) EXPECT_EQ(image->MultiResBitmap.Items(i)->Width(), c.widths[i]) << i;
    }
}

} // namespace bitmaplinksstyle
