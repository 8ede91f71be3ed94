// The gallery browser: a category's visible items, the selection, taking
// the item out, the list switched off, double clicks and the embedding.
#include "hostdesign/GalleryBrowser.h"

#include <gtest/gtest.h>

#include "kxtest/QtPrinters.h"

namespace {
// Drives the gallery dialog against a small gallery that the fixture rebuilds for each test. SetUp
// empties the registry, makes the categories and registers items through factories, which give the
// dialog a fresh TCountedItem on request. Running such an item raises the shared counter gRuns, so
// a test can tell a run from a mere selection. The first test looks at the embedded dialog and
// what it lists, the second at the callbacks and at handing the item over.
int gRuns = 0;

class TCountedItem : public TGalleryItem {
public:
    explicit TCountedItem(bool Visible = true) : visible_(Visible) {}
    bool IsVisible(const IPtr<IOTAProject>&) override { return visible_; }
    void Execute() override { ++gRuns; }

private:
    bool visible_;
};

class GalleryBrowserTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        kx::resetGallery();
        gRuns = 0;
        auto m = GalleryCategoryManager();
        const auto top = m->AddCategory(nullptr, QStringLiteral("Top"), QStringLiteral("Top"));
        const auto multi = m->AddCategory(top, QStringLiteral("Multi"), QStringLiteral("Multi"));
        const auto other = m->AddCategory(top, QStringLiteral("Other"), QStringLiteral("Other"));
        // The ASSERT inside the lambda leaves only the lambda when it fails, so SetUp goes on with
        // the next item; the test is still marked as failed.
        auto add = [](const char* id, const QList<IPtr<IOTAGalleryCategory>>& cats, bool visible) {
            ASSERT_TRUE(RegisterNewHandler(
                QString::fromLatin1(id), QStringLiteral("T"),
                [visible] { return std::unique_ptr<TGalleryItem>(new TCountedItem(visible)); }, cats, QString(),
                QStringLiteral("Caption ") + QString::fromLatin1(id), true,
                QStringLiteral("About ") + QString::fromLatin1(id)));
        };
        add("A", {multi}, true);
        // B sits in two categories so that it shows up in both lists: A, B under Multi and B, C
        // under Other.
        add("B", {multi, other}, true);
        add("Hidden", {multi}, false);
        add("C", {other}, true);
    }
    void TearDown() override { kx::resetGallery(); }
};
} // namespace

TEST_F(GalleryBrowserTest, ListsTheVisibleItemsOfTheCategoryWithTheGivenOneSelected)
{
    QWidget panel;
    // The panel becomes the dialog's parent and destroys it with its other children, so the raw
    // pointer is never deleted here.
    TGalleryBrowseDlg* b = BrowseNewDialogEmbedded(&panel, QStringLiteral("b"), QStringLiteral("Multi"));
    ASSERT_TRUE(b);
    EXPECT_EQ(b->parentWidget(), &panel);
    EXPECT_EQ(b->ItemIds(), (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
    EXPECT_EQ(b->ItemList->item(0)->text(), QStringLiteral("Caption A"));
    EXPECT_EQ(b->SelectedItemId(), QStringLiteral("B")) << "ids compared without regard to case";
    EXPECT_EQ(b->DescriptionLabel->text(), QStringLiteral("About B"));
    EXPECT_TRUE(b->CopyOption->isChecked());

    // No item has the id Nowhere, so the list is filled but nothing is selected, and both ways of
    // asking for the item give null.
    b->Browse(QStringLiteral("Nowhere"), QStringLiteral("Other"));
    EXPECT_EQ(b->ItemIds(), (QStringList{QStringLiteral("B"), QStringLiteral("C")}));
    EXPECT_FALSE(b->IsItemSelected());
    EXPECT_EQ(b->GetSelectedItem(), nullptr);
    EXPECT_EQ(b->ExtractItemAndClear(), nullptr);
}

TEST_F(GalleryBrowserTest, TheSelectedItemIsTakenOutAndRun)
{
    TGalleryBrowseDlg b;
    int selected = 0, doubled = 0;
    b.OnItemSelected = [&] { ++selected; };
    b.OnItemDblClick = [&] { ++doubled; };
    b.Browse(QString(), QStringLiteral("Multi"));
    EXPECT_EQ(selected, 0) << "browsing tells nobody";
    ASSERT_TRUE(b.SelectItem(QStringLiteral("A")));
    EXPECT_EQ(selected, 1);
    TGalleryItem* first = b.GetSelectedItem();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(b.GetSelectedItem(), first) << "one object per selection";

    // Ownership moves to the caller here and the selection is cleared; first stays usable only
    // because taken now holds the same object.
    std::unique_ptr<TGalleryItem> taken = b.ExtractItemAndClear();
    EXPECT_EQ(taken.get(), first);
    EXPECT_FALSE(b.IsItemSelected());
    DoSelect(taken.get(), gboUse);
    EXPECT_EQ(gRuns, 1);
    // A null item is accepted and runs nothing, so the counter stays at 1.
    DoSelect(nullptr, gboCopy);
    EXPECT_EQ(gRuns, 1);

    b.DoubleClickItem(QStringLiteral("B"));
    EXPECT_EQ(doubled, 1);
    EXPECT_EQ(b.SelectedItemId(), QStringLiteral("B"));
    // With the list off, a double click neither calls back nor moves the selection, which stays on
    // B.
    b.EnableGalleryList(false);
    b.DoubleClickItem(QStringLiteral("A"));
    EXPECT_EQ(doubled, 1) << "a switched-off list takes no clicks";
    EXPECT_EQ(b.SelectedItemId(), QStringLiteral("B"));
}
