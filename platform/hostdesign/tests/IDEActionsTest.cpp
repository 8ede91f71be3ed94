// The host's answers for Loom actions in the action-list editor, and the
// object a framework registers beside its actions record.
#include "hostdesign/IDEActions.h"
#include "hostdesign/ComponentDesigner.h"

#include "loom/Actions.h"
#include "loom/Controls.h"
#include "loom/Menus.h"

#include <QIcon>
#include <QImage>
#include <QPixmap>

#include <gtest/gtest.h>

#include "kxtest/QtPrinters.h"

namespace {

// Checks what HostIDEActions answers for Loom actions: copying an action's values, naming the
// classes, linking to image lists and showing or copying pictures. Objects that are not Loom
// actions or lists are passed in as well and must be left alone or give null. The last test
// registers a framework's own object and checks that the lookup by framework name returns it, and
// falls back to the host's object otherwise. Pictures are single-coloured swatches, so reading one
// pixel back tells which one was copied.
TEST(HostIDEActions, LoomActionsAreCopiedWhole)
{
    TComponent owner;
    auto* source = new TAction(&owner);
    source->SetName(QStringLiteral("Open1"));
    source->SetCaption(QStringLiteral("&Open"));
    source->SetCategory(QStringLiteral("File"));
    source->SetHint(QStringLiteral("Open|Opens a file"));
    source->SetImageIndex(4);
    source->SetChecked(true);
    source->SetEnabled(false);
    source->SetVisible(false);
    source->SetHelpContext(12);
    source->SetShortCut(ShortCut(Qt::Key_O, Qt::ControlModifier));
    auto* dest = new TAction(&owner);
    HostIDEActions().AssignAction(source, dest);
    // Some values are compared with literals instead of the source's getters, so that a setter
    // which did nothing would not pass unnoticed.
    EXPECT_EQ(std::tuple(dest->Caption(), dest->Category(), dest->Hint(), dest->ImageIndex(), dest->Checked(),
                         dest->Enabled(), dest->Visible(), dest->HelpContext(), dest->ShortCut()),
              std::tuple(source->Caption(), source->Category(), source->Hint(), 4, true, false, false, 12,
                         source->ShortCut()));
    // Anything that is not a Loom action is left alone.
    auto* other = new TComponent(&owner);
    // Once with a source that is no action, once with such a target; dest must keep its caption
    // through both.
    HostIDEActions().AssignAction(other, dest);
    HostIDEActions().AssignAction(source, other);
    EXPECT_EQ(dest->Caption(), QStringLiteral("&Open"));
}

TEST(HostIDEActions, LoomClassesLinksAndNoImagesOfTheirOwn)
{
    RegisterStandardControls(); // as the host does at start
    const TIDEActions& host = HostIDEActions();
    ASSERT_TRUE(host.DefaultActionClass());
    EXPECT_EQ(host.DefaultActionClass()->ClassName, QByteArray("TAction"));
    EXPECT_EQ(host.BaseActionClass(), host.DefaultActionClass());
    ASSERT_TRUE(host.BaseActionListClass());
    EXPECT_EQ(host.BaseActionListClass()->ClassName, QByteArray("TActionList"));

    TActionList list;
    // The list has no images assigned, so there is nothing to show.
    EXPECT_EQ(host.CreateImageList(&list), nullptr);
    int told = 0;
    // The callback refers to told, which is declared first and so outlives the link.
    std::unique_ptr<TImageLink> link = host.CreateImageLink([&] { ++told; });
    ASSERT_TRUE(link);
    host.RegisterImageLink(&list, link.get());
    EXPECT_EQ(link->Images(), nullptr);
    TBaseImageList images;
    link->SetImages(&images);
    images.Change();
    // One call for the newly set images and one for their Change.
    EXPECT_EQ(told, 2);
    host.UnregisterImageLink(&list, link.get());
    // Unregistering parts the link from the action list only; the images set on it by hand remain.
    EXPECT_EQ(link->Images(), &images);
}

// Makes a small picture of one opaque colour. Full alpha matters: the colour then comes back
// unchanged after the trip through the pixmap.
QIcon swatch(QRgb colour)
{
    QImage picture(4, 4, QImage::Format_ARGB32);
    picture.fill(colour);
    return QIcon(QPixmap::fromImage(picture));
}

// Any pixel would do, since a swatch has a single colour.
QRgb colourOf(const TImageList& images, int index) { return images.Picture(index).pixel(1, 1); }

TEST(HostIDEActions, ALoomListsImagesShowAsACopy)
{
    const TIDEActions& host = HostIDEActions();
    TActionList list;
    TImageList images;
    list.SetImages(&images);
    EXPECT_EQ(host.CreateImageList(&list), nullptr) << "an empty list shows none";
    images.Width = 24;
    images.Add(swatch(0xFFFF0000));
    images.Add(swatch(0xFF00FF00));
    // The caller owns the result, a separate list with the same width and pictures, so changing
    // what is shown cannot touch the action list's own images.
    std::unique_ptr<TImageList> shown = host.CreateImageList(&list);
    ASSERT_TRUE(shown);
    EXPECT_NE(shown.get(), &images);
    EXPECT_EQ(shown->Width, 24);
    ASSERT_EQ(shown->Count(), 2);
    EXPECT_EQ(colourOf(*shown, 1), 0xFF00FF00u);
    TComponent other;
    // A component that is not an action list gives null too.
    EXPECT_EQ(host.CreateImageList(&other), nullptr);
}

// A new action took its values (its image index among them) from a list
// with images of its own: the picture follows it into its own list's images.
TEST(HostIDEActions, ANewActionsPictureIsCopiedIntoTheImagesOfItsList)
{
    // The starting lists hold two pictures each. An index is kept when the action's list has no
    // images or both sides share them, and becomes -1 when there is no picture to copy.
    struct Case {
        const char* name;
        int index;         // the new action's image index
        bool targetImages; // its own list has images
        bool sourceImages; // the list its values came from has images
        bool sameImages;   // both lists share one image list
        bool sameList;     // the values came from its own list
        int expectedIndex;
        // Zero stands for a target list without images, where there is nothing to count.
        int expectedTargetCount;
    } cases[] = {
        {"a picture there is copied to the end", 1, true, true, false, false, 2, 3},
        {"no image", -1, true, true, false, false, -1, 2},
        {"an index beyond the source's pictures", 5, true, true, false, false, -1, 2},
        {"a source without images", 1, true, false, false, false, -1, 2},
        {"its own list has no images", 1, false, true, false, false, 1, 0},
        {"shared images", 1, true, true, true, false, 1, 2},
        {"its own list", 1, true, true, false, true, 1, 2},
    };
    // In the first case index 1 picks the source's second picture. The target already holds two,
    // so the copy lands at index 2 and the count becomes 3.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared before the action lists, so they are destroyed after the lists that point to
        // them.
        TImageList targetImages, sourceImages;
        // These colours differ from the source's, so a copied picture can be told from one that
        // was already there.
        targetImages.Add(swatch(0xFF000001));
        targetImages.Add(swatch(0xFF000002));
        sourceImages.Add(swatch(0xFFFF0000));
        sourceImages.Add(swatch(0xFF00FF00));
        TActionList target, source;
        if (c.targetImages) target.SetImages(&targetImages);
        if (c.sourceImages) source.SetImages(c.sameImages ? &targetImages : &sourceImages);
        TAction action;
        action.SetActionList(&target);
        action.SetImageIndex(c.index);
        HostIDEActions().CopyImageIfAvailable(&action, c.sameList ? &target : &source);
        EXPECT_EQ(action.ImageIndex(), c.expectedIndex);
        EXPECT_EQ(c.targetImages ? targetImages.Count() : 0, c.expectedTargetCount);
        if (c.expectedTargetCount == 3) {
            // The picture at the end must be the source's second one, not merely some third
            // picture.
            EXPECT_EQ(colourOf(targetImages, 2), 0xFF00FF00u);
        }
        EXPECT_EQ(sourceImages.Count(), 2) << "the source keeps its pictures";
    }
    // Anything but a Loom action is left alone.
    TComponent notAnAction;
    TActionList list;
    EXPECT_NO_THROW(HostIDEActions().CopyImageIfAvailable(&notAnAction, &list));
}

TEST(HostIDEActions, AFrameworkAnswersWithTheObjectItRegistered)
{
    // Answers null for the default class, so its answer can be told from the host's.
    class Custom : public TIDEActions {
    public:
        TPersistentClass DefaultActionClass() const override { return nullptr; }
    } custom;
    // The registry hands back this very address, so the record has to outlive the handle, as does
    // custom.
    const TDesignRecordClassInfo record{QStringLiteral("TCdActions"), {}};
    // Nothing is registered under the name yet, so the host answers.
    EXPECT_EQ(&FrameworkIDEActions(QStringLiteral("CD")), &HostIDEActions());
    {
        // The registration lasts as long as the handle: the end of this block withdraws both the
        // record and the object. The name is then looked up in lower case, since case does not
        // count.
        kx::RegistrationHandle h = kx::addActionsInFramework(QStringLiteral("CD"), &record, &custom);
        EXPECT_EQ(FrameworkActions(QStringLiteral("cd")), &record);
        EXPECT_EQ(&FrameworkIDEActions(QStringLiteral("cd")), &custom);
        EXPECT_EQ(FrameworkIDEActions(QStringLiteral("cd")).DefaultActionClass(), nullptr);
    }
    EXPECT_EQ(FrameworkActions(QStringLiteral("CD")), nullptr);
    EXPECT_EQ(&FrameworkIDEActions(QStringLiteral("CD")), &HostIDEActions());
    // A record without an object: the host answers.
    kx::RegistrationHandle plain = kx::addActionsInFramework(QStringLiteral("CD"), &record);
    EXPECT_EQ(&FrameworkIDEActions(QStringLiteral("CD")), &HostIDEActions());
}

} // namespace
