// The file-type registry: order by description, look-ups by name and
// extension, filters, the framed bitmaps in the image list, removal of an
// absent plug-in, and the editor shortcuts.
#include "translationkernel/PolyxOTA.h"
#include "translationkernel/PolyxFileTypeStub.h"
#include "translationkernel/PolyxGridColor.h"

#include "loom/Actions.h"
#include "loom/Menus.h"

#include "tests/KernelTestSupport.h"

namespace {

// Test plug-in with three file and three kind bitmaps held by value. The getters give out pointers
// into the object, so the image index and the frame the registry writes can be read back through
// file_ and kind_.
class TTestFileType : public TPolyxFileTypeStub {
public:
    TTestFileType(QString name, QString desc, QStringList exts, QSize bitmapSize = {})
        : TPolyxFileTypeStub(std::move(name), exts, std::move(desc))
    {
        // A default QSize is -1 by -1 and so not valid: without a size the six images stay null
        // and the plug-in brings no pictures.
        if (bitmapSize.isValid())
            for (TPolyxBitmap* b : {&file_[0], &file_[1], &file_[2], &kind_[0], &kind_[1], &kind_[2]}) {
                b->Bitmap = QImage(bitmapSize, QImage::Format_ARGB32);
                b->Bitmap.fill(qRgb(1, 2, 3));
                b->Bitmap.setPixel(0, bitmapSize.height() - 1, qRgb(9, 9, 9)); // the transparent colour
            }
    }
    // An index outside 0 to 2 gives a null pointer, so a caller may probe past the end.
    PPolyxBitmap GetFileBitmap(int i) override { return i >= 0 && i < 3 ? &file_[i] : nullptr; }
    PPolyxBitmap GetKindBitmap(int i) override { return i >= 0 && i < 3 ? &kind_[i] : nullptr; }

    TPolyxBitmap file_[3];
    TPolyxBitmap kind_[3];
};

IPtr<TTestFileType> makeType(const char* name, const char* desc, QStringList exts, QSize size = {})
{
    return IPtr<TTestFileType>(new TTestFileType(QString::fromLatin1(name), QString::fromLatin1(desc), exts, size));
}

// The internal names in registry order; the tests compare this list with the order they expect.
QStringList names(const TPolyxFileTypes& types)
{
    QStringList out;
    for (int i = 0; i < types.Count(); ++i) out << types.GetPolyxFileType(i)->GetName();
    return out;
}

} // namespace

TEST(PolyxOTATest, PlugInsStayInOrderOfDescriptionWithLaterEqualOnesBehind)
{
    TPolyxFileTypes types;
    types.Add(makeType("RCFileType", "Resource Scripts", {".rc"}));
    types.Add(makeType("FormFileType", "Forms", {".ofm", ".xfm"}));
    types.Add(makeType("Second", "forms", {".x"})); // equal ignoring case: after the first
    types.Add(makeType("Ascii", "a", {".a"}));
    EXPECT_EQ(names(types), (QStringList{"Ascii", "FormFileType", "Second", "RCFileType"}));
    // The latest added plug-in is remembered apart from its place: "a" came last but sorts to
    // index 0.
    EXPECT_EQ(types.LatestAdded()->GetName(), QStringLiteral("Ascii"));
    EXPECT_EQ(types.IndexOf(QStringLiteral("Second")), 2);
    EXPECT_EQ(types.IndexOf(QStringLiteral("second")), -1); // names compare exactly
    // Index 0 is also the latest added one here, so its removal must clear that reference too.
    types.Delete(0);
    EXPECT_EQ(types.LatestAdded(), nullptr);
}

TEST(PolyxOTATest, ExtensionsAreFoundWithoutRegardToCaseAndFiltersListThem)
{
    TPolyxFileTypes types;
    auto rc = makeType("RCFileType", "Resource Scripts", {".rc"});
    auto forms = makeType("FormFileType", "Forms", {".OFM", ".xfm"});
    rc->GetExts()->SetCaseSensitive(true); // the look-up ignores case all the same
    types.Add(rc);
    types.Add(forms);
    // Indexes are those after sorting: Forms comes before Resource Scripts and has 0, though it
    // was added second.
    struct Case {
        const char* ext;
        int index;
    };
    // The dot is part of the extension, so "rc" finds nothing where ".rc" finds index 1.
    for (const Case& c :
         {Case{".RC", 1}, Case{".rc", 1}, Case{".ofm", 0}, Case{".Xfm", 0}, Case{".pas", -1}, Case{"rc", -1}}) {
        EXPECT_EQ(types.ExtIndexOf(QString::fromLatin1(c.ext)), c.index) << c.ext;
    }
    // The extension was registered as ".OFM"; the filter shows it in lower case.
    EXPECT_EQ(types.GetFilter(0), QStringLiteral("Forms (*.ofm;*.xfm)|*.ofm;*.xfm"));
    // Index 2 equals the count, one past the end, and gives an empty filter rather than an error.
    EXPECT_EQ(types.GetFilter(2), QString());
    // Pairs of description and masks joined by "|" become Qt's form: entries parted by ";;", masks
    // by spaces, and the mask half of each pair dropped.
    EXPECT_EQ(PolyxFilterToQt(types.GetFilter(0) + QLatin1Char('|') + types.GetFilter(1)),
              QStringLiteral("Forms (*.ofm *.xfm);;Resource Scripts (*.rc)"));
}

TEST(PolyxOTATest, UnregisteringAnAbsentPlugInIsIgnored)
{
    ASSERT_NE(PolyxFileTypes, nullptr);
    // The list is shared by the whole process and may hold other plug-ins already, so counts are
    // compared with this starting value.
    const int before = PolyxFileTypes->Count();
    auto a = makeType("A", "A", {".a"});
    auto b = makeType("B", "B", {".b"});
    RegisterPolyxFileType(a);
    UnRegisterPolyxFileType(b); // never registered
    EXPECT_EQ(PolyxFileTypes->Count(), before + 1);
    UnRegisterPolyxFileType(a);
    UnRegisterPolyxFileType(a); // an editor form and the package both remove it
    EXPECT_EQ(PolyxFileTypes->Count(), before);
    EXPECT_EQ(PolyxFileTypes->IndexOf(a), -1);
}

// Works out for each pixel whether it should be framed and compares the whole image. In the 5x4
// case three pixels each at top and bottom and two at each side change, ten in all; the four
// corners and the inside keep the ground colour.
TEST(PolyxOTATest, ColorBitmapFramesTheEdgesAndLeavesCornersAndNarrowSides)
{
    struct Case {
        int w, h;
        bool topBottom, sides;
    };
    const QRgb frame = qRgb(255, 0, 0);
    const QRgb ground = qRgb(0, 0, 255);
    // A side two pixels wide or high consists of corners alone, so 2x5 has no top or bottom frame
    // and 5x2 none at the sides. In 3x3 one pixel per edge is framed.
    for (const Case& c : {Case{5, 4, true, true}, Case{2, 5, false, true}, Case{5, 2, true, false},
                          Case{1, 1, false, false}, Case{3, 3, true, true}}) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        QImage image(c.w, c.h, QImage::Format_ARGB32);
        image.fill(ground);
        ColorBitmap(image, frame);
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x) {
                const bool corner = (x == 0 || x == c.w - 1) && (y == 0 || y == c.h - 1);
                const bool edgeRow = (y == 0 || y == c.h - 1) && x > 0 && x < c.w - 1;
                const bool edgeCol = (x == 0 || x == c.w - 1) && y > 0 && y < c.h - 1;
                const bool framedPixel = !corner && ((edgeRow && c.topBottom) || (edgeCol && c.sides));
                EXPECT_EQ(image.pixel(x, y), framedPixel ? frame : ground) << x << "," << y;
            }
    }
}

TEST(PolyxOTATest, BitmapsJoinTheImageListFramedInTheSchemeColoursAndFollowIt)
{
    TImageList images;
    QImage globe(8, 8, QImage::Format_RGB32);
    globe.fill(qRgb(0, 255, 0));
    // The globe has to be in the list before the registry gets it, because the framed globes are
    // made from it.
    images.Add(QIcon(QPixmap::fromImage(globe)));
    TPolyxFileTypes types;
    auto withBitmaps = makeType("T", "T", {".t"}, QSize(6, 6));
    auto none = makeType("N", "N", {".n"}); // no bitmaps: nothing added
    types.Add(withBitmaps);
    types.Add(none);
    // Handing over the list adds the pictures of plug-ins registered so far: the file bitmaps,
    // then the kind bitmaps, then the framed globes. That gives 1 + 6 + 2 = 9.
    types.SetImageList(&images);
    // The globe, six file-type images, two framed globes.
    ASSERT_EQ(images.Count(), 9);
    EXPECT_EQ(withBitmaps->file_[0].Index, 1);
    EXPECT_EQ(withBitmaps->kind_[2].Index, 6);
    EXPECT_EQ(types.GlobeUntranslated().Index, 7);
    const QRgb untranslated = ColorToQColor(PolyxSchemeColor(iclUntranslatedItemColor)).rgb();
    // Pixel (3,0) lies on the top edge and takes the scheme colour; the corner (0,0) stays green.
    EXPECT_EQ(types.GlobeUntranslated().Bitmap.pixel(3, 0), untranslated);
    EXPECT_EQ(types.GlobeUntranslated().Bitmap.pixel(0, 0), qRgb(0, 255, 0));

    // A later plug-in adds its own at once.
    auto later = makeType("L", "L", {".l"}, QSize(4, 4));
    types.Add(later);
    // Six more pictures, 9 + 6 = 15; the framed globes are not added again.
    EXPECT_EQ(images.Count(), 15);

    // The scheme changes: the framed variants follow, the plain ones stay.
    const int saved = PolyxColorSchemes->Selected;
    PolyxColorSchemes->Selected = 3; // Twilight: maroon untranslated
    types.UpdateBitmaps();
    EXPECT_EQ(withBitmaps->file_[1].Bitmap.pixel(2, 0), qRgb(128, 0, 0));
    // The bitmap and its copy in the image list must both change, under the same index.
    EXPECT_EQ(images.Picture(withBitmaps->file_[1].Index).pixel(2, 0), qRgb(128, 0, 0));
    EXPECT_EQ(images.Picture(types.GlobeAutoTranslated().Index).pixel(0, 3), qRgb(128, 128, 0));
    const QImage plain = images.Picture(withBitmaps->file_[0].Index);
    EXPECT_EQ(plain.pixel(2, 0), qRgb(1, 2, 3));
    EXPECT_EQ(qAlpha(plain.pixel(0, 5)), 0); // the bottom-left colour is transparent
    PolyxColorSchemes->Selected = saved;
}

TEST(PolyxOTATest, AnEmptyImageListGetsNoFramedGlobes)
{
    TImageList images;
    TPolyxFileTypes types;
    types.SetImageList(&images);
    EXPECT_EQ(images.Count(), 0);
    // An index of -1 marks a bitmap that has no place in the list.
    EXPECT_EQ(types.GlobeUntranslated().Index, -1);
    types.UpdateBitmaps(); // nothing to do, no crash
}

TEST(PolyxOTATest, ShortcutsRegisteredTwiceAndRemovedOnceLeaveOne)
{
    // The shortcut list is global; it is emptied so that the positions and the size below count
    // this test's entries alone.
    PolyxShortcuts.clear();
    QWidget* form = reinterpret_cast<QWidget*>(0x10);
    int calls = 0;
    const int code = 0;
    const auto s = MakePolyxShortcut(form, keDown, Qt::Key_F3, Qt::ShiftModifier, &code, [&] { ++calls; });
    RegisterPolyxShortcuts({s, s});
    auto other = s;
    // A copy that differs in the shift state alone is another shortcut, so its removal finds
    // nothing and gives -1.
    other.FShift = Qt::NoModifier;
    EXPECT_EQ(UnRegisterPolyxShortcut(other), -1);
    EXPECT_EQ(UnRegisterPolyxShortcut(s), 0);
    ASSERT_EQ(PolyxShortcuts.size(), 1u);
    // The entry that is left must still carry its handler.
    PolyxShortcuts[0].FEvent();
    EXPECT_EQ(calls, 1);

    TAction action;
    action.SetShortCut(ShortCut(Qt::Key_F, Qt::ControlModifier));
    int executed = 0;
    action.OnExecute = [&](TComponent*) { ++executed; };
    // Key and modifiers are split out of the action's combined shortcut, and the event runs the
    // action's OnExecute.
    const auto fromAction = MakePolyxShortcutFromAction(form, keDown, &action);
    EXPECT_EQ(fromAction.FKey, int(Qt::Key_F));
    EXPECT_EQ(fromAction.FShift, Qt::ControlModifier);
    fromAction.FEvent();
    EXPECT_EQ(executed, 1);
    // The entry left over holds a reference to the local counter, so it must go before the test
    // returns.
    PolyxShortcuts.clear();
}
