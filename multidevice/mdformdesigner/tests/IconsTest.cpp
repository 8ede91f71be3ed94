// The icons of non-visual components: when one is due, the square and its
// picture, the class bitmaps found in the packages' resources (own,
// ancestor's, DEFAULT; the PNG variant; the bottom-left colour made
// transparent, checked against ImageMagick), places kept in the design
// information, shared class bitmaps, captions, and the routing of a drag.
#include "SurfaceFixture.h"

#include "mdformdesigner/ZuvIcons.h"

#include "kxtest/QtPrinters.h"
#include "loom/Classes.h"
#include "rtl/PackageResources.h"
#include "zuv/Registration.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace ZuvSurface;

namespace {

// Non-visual components of the tests' own classes.
struct TIconTestBase : TComponent {
    using TComponent::TComponent;
};
// It has no bitmap of its own in the test resources, so its icon has to come from TIconTestBase,
// its parent both in C++ and in the class information.
struct TIconTestDerived : TIconTestBase {
    using TIconTestBase::TIconTestBase;
};
// Its 32 x 32 bitmap is larger than the icon's inner square, which is the case where the picture
// is fitted and not centred.
struct TIconTestBig : TComponent {
    using TComponent::TComponent;
};
// The resources hold both a PNG and a bitmap under this name, to settle which one wins.
struct TIconTestPng : TComponent {
    using TComponent::TComponent;
};
// Neither this class nor its ancestors have a bitmap, so the search ends at DEFAULT.
struct TIconTestPlain : TComponent {
    using TComponent::TComponent;
};

// Returns the one record kept for a class name, creating it on first use. Passing null as parent
// leaves a parent set earlier in place, so the tests can fetch a registered class by name alone.
TPersistentClassInfo& info(const char* name, TPersistentClass parent)
{
    // A std::map never moves its elements, so the pointers handed to RegisterClass stay valid
    // while further names are added.
    static std::map<QByteArray, TPersistentClassInfo> infos;
    TPersistentClassInfo& i = infos[name];
    i.ClassName = name;
    if (parent) i.Parent = parent;
    return i;
}

// Adds test classes and their resources to the surface fixture. Both are registered once for the
// whole suite, so a test that changes the registered packages must put icontests back before it
// ends.
struct Icons : SurfaceFixture {
    // The package's units are initialized before the tests run: its
    // bitmaps are registered and its icon maker is installed.
    static void SetUpTestSuite()
    {
        QFile rcc(qEnvironmentVariable("KX_ICON_TEST_RCC"));
        ASSERT_TRUE(rcc.open(QIODevice::ReadOnly)) << rcc.fileName().toStdString();
        // The bytes go into a static because the registration gets only a raw pointer into them,
        // and one test registers the same data a second time.
        data() = rcc.readAll();
        ASSERT_TRUE(kx::registerPackageResources(QStringLiteral("icontests"),
                                                 reinterpret_cast<const uchar*>(data().constData())));
        TPersistentClass component = GetClass(QStringLiteral("TComponent"));
        RegisterClass<TIconTestBase>(&info("TIconTestBase", component));
        // The inner call returns the record registered on the line before, so the parent link
        // leads to the very object the registry knows.
        RegisterClass<TIconTestDerived>(&info("TIconTestDerived", &info("TIconTestBase", component)));
        RegisterClass<TIconTestBig>(&info("TIconTestBig", component));
        RegisterClass<TIconTestPng>(&info("TIconTestPng", component));
        RegisterClass<TIconTestPlain>(&info("TIconTestPlain", component));
    }
    static void TearDownTestSuite()
    {
        // Null as parent matters here: it fetches the registered records without altering them.
        for (const char* name : {"TIconTestDerived", "TIconTestBase", "TIconTestBig", "TIconTestPng", "TIconTestPlain"})
            UnRegisterClass(&info(name, nullptr));
        kx::unregisterPackageResources(QStringLiteral("icontests"));
    }
    static QByteArray& data()
    {
        static QByteArray bytes;
        return bytes;
    }
    // Stands in for dropping a component on the form. The name is set before the surface is told,
    // so the icon is made for a component that already has it. Unless another owner is given, the
    // form owns the component.
    template <class T = TIconTestBase>
    T* insert(const QString& name, TComponent* owner = nullptr)
    {
        auto* c = new T(owner ? owner : &form);
        c->SetName(name);
        // 0 is the insert operation; this call is what makes the surface create the icon.
        self->Notification(c, 0);
        return c;
    }
    // Gives null both when the component has no icon and when the icon is of another type. The
    // pointer is a plain one, so look the icon up again after the surface has dropped or remade
    // it.
    TContainer* icon(TComponent* c) { return dynamic_cast<TContainer*>(self->IconOf(c).get()); }
    static QImage fixture(const QString& file)
    {
        return QImage(qEnvironmentVariable("KX_ICON_FIXTURES") + QLatin1Char('/') + file);
    }
};

TEST_F(Icons, ResourcesAreFoundInTheFirstPackageInLoadOrder)
{
    // The designer's package brought its bitmaps and its icon maker.
    EXPECT_TRUE(dynamic_cast<TContainerIconMaker*>(ComponentIconMaker().get()));
    // Nothing in the tests registers this package; its own start-up code has done it.
    EXPECT_TRUE(kx::resourcePackages().contains(QStringLiteral("mdformdesigner")));
    // Lookups ignore case: "bitmap" and "Default" find the upper-case BITMAP/DEFAULT, and the path
    // comes back as it is stored.
    EXPECT_EQ(kx::findPackageResource(QStringLiteral("bitmap"), QStringLiteral("Default")),
              QStringLiteral(":/mdformdesigner/BITMAP/DEFAULT"));
    // A package loaded later with the same names does not win; once the
    // first goes, it does.
    const QByteArray copy = data();
    // The same resources under a second package name give every bitmap two candidates, so only the
    // load order can decide between them.
    ASSERT_TRUE(
        kx::registerPackageResources(QStringLiteral("later"), reinterpret_cast<const uchar*>(copy.constData())));
    EXPECT_EQ(kx::findPackageResource(QStringLiteral("BITMAP"), QStringLiteral("TIconTestBase")),
              QStringLiteral(":/icontests/BITMAP/TICONTESTBASE"));
    kx::unregisterPackageResources(QStringLiteral("icontests"));
    EXPECT_EQ(kx::findPackageResource(QStringLiteral("BITMAP"), QStringLiteral("TIconTestBase")),
              QStringLiteral(":/later/BITMAP/TICONTESTBASE"));
    // Registered again, it comes after the other.
    ASSERT_TRUE(
        kx::registerPackageResources(QStringLiteral("icontests"), reinterpret_cast<const uchar*>(data().constData())));
    // The filter keeps the list's order and drops other packages, so the check does not depend on
    // what else is loaded.
    EXPECT_EQ(kx::resourcePackages().filter(QRegularExpression("^(later|icontests)$")),
              (QStringList{"later", "icontests"}));
    // With "later" gone, icontests is registered as the suite set it up, which the following tests
    // rely on.
    kx::unregisterPackageResources(QStringLiteral("later"));
    EXPECT_FALSE(kx::resourcePackages().contains(QStringLiteral("later")));
    EXPECT_TRUE(kx::findPackageResource(QStringLiteral("BITMAP"), QStringLiteral("TNoSuchThing")).isEmpty());
    EXPECT_FALSE(
        kx::registerPackageResources(QStringLiteral("broken"), reinterpret_cast<const uchar*>("not rcc data")));
    // A refused registration must not leave its name in the list either.
    EXPECT_FALSE(kx::resourcePackages().contains(QStringLiteral("broken")));
}

// Notification is called for each kind of component, and only the one that is non-visual and owned
// by the root may end up with an icon.
TEST_F(Icons, OnlyNonVisualComponentsOfTheRootOrAModifiableFrameGetIcons)
{
    auto* timer = insert(QStringLiteral("Timer1"));
    EXPECT_TRUE(icon(timer));
    // Controls, effects and animations have no icon; nor does a
    // component owned by something other than the root.
    for (TComponent* c : std::initializer_list<TComponent*>{new Zuv::TLayout(&form), new Zuv::TEffect(&form),
                                                            new Zuv::TFloatAnimation(&form)}) {
        c->SetName(QStringLiteral("C%1").arg(quintptr(c) % 1000));
        self->Notification(c, 0);
        EXPECT_FALSE(self->IconOf(c)) << c->Name().toStdString();
    }
    // The holder is not part of the form, so its child is refused because of its owner; the same
    // class under the form got an icon above.
    TIconTestBase holder(nullptr);
    auto* inner = new TIconTestBase(&holder);
    inner->SetName(QStringLiteral("Inner1"));
    self->Notification(inner, 0);
    EXPECT_FALSE(self->IconOf(inner));
    // A second insertion makes no second icon.
    self->Notification(timer, 0);
    // Four components were refused and one was announced twice, which leaves just the first one's
    // icon.
    EXPECT_EQ(self->Icons().size(), 1);
}

// Sizes follow from the 28 x 28 square with a padding of 2 on each side, which leaves 24 x 24 for
// the picture. A bitmap that fits is centred at its own size; a larger one is scaled to the inner
// square.
TEST_F(Icons, TheSquareHoldsTheClassBitmapFilledOrCentred)
{
    auto* small = insert(QStringLiteral("Small1"));
    auto* big = insert<TIconTestBig>(QStringLiteral("Big1"));
    TContainer* s = icon(small);
    TContainer* b = icon(big);
    ASSERT_TRUE(s && b);
    auto* square = dynamic_cast<Zuv::TRectangle*>(s->GetVisual());
    ASSERT_TRUE(square);
    EXPECT_EQ(square->Width(), 28);
    EXPECT_EQ(square->Height(), 28);
    EXPECT_EQ(square->XRadius, 4);
    EXPECT_EQ(square->YRadius, 4);
    EXPECT_EQ(square->Padding.Left, 2);
    EXPECT_EQ(square->Fill.Color, 0xFFF0FFFFu);
    EXPECT_EQ(square->Stroke.Color, 0xFF000000u);
    EXPECT_FALSE(square->Stored);
    // The way back from the shape to its icon: the square carries the icon's tag.
    EXPECT_EQ(square->TagObject, s->Tag());
    EXPECT_TRUE(Supports<Zuv::IDesignerControl>(square));
    // 12 x 10 inside the 24 x 24 inner square: centred at its size.
    EXPECT_EQ(s->Image()->Align(), Zuv::TAlignLayout::Center);
    // Across, 2 + (24 - 12) / 2 = 8; down, 2 + (24 - 10) / 2 = 9.
    EXPECT_EQ(QRectF(s->Image()->Position.X(), s->Image()->Position.Y(), s->Image()->Width(), s->Image()->Height()),
              QRectF(8, 9, 12, 10));
    // The picture takes no part in hit testing, so a press on it goes to the square behind, which
    // stands for the icon.
    EXPECT_FALSE(s->Image()->HitTest);
    EXPECT_TRUE(s->Image()->Locked);
    // 32 x 32 fills it.
    EXPECT_EQ(b->Image()->Align(), Zuv::TAlignLayout::Client);
    EXPECT_EQ(QRectF(b->Image()->Position.X(), b->Image()->Position.Y(), b->Image()->Width(), b->Image()->Height()),
              QRectF(2, 2, 24, 24));
}

// Follows the search order: the class itself, then its ancestors, then DEFAULT. A PNG is preferred
// to a bitmap of the same name.
TEST_F(Icons, ClassBitmapsComeFromTheClassItsAncestorsOrDefault)
{
    const QImage own = ClassBitmap(&info("TIconTestBase", nullptr));
    const QImage derived = ClassBitmap(&info("TIconTestDerived", nullptr));
    EXPECT_EQ(own.size(), QSize(12, 10));
    EXPECT_EQ(derived, own);
    // Nothing of its own below TComponent: the designer's DEFAULT.
    const QImage plain = ClassBitmap(&info("TIconTestPlain", GetClass(QStringLiteral("TComponent"))));
    EXPECT_EQ(plain.size(), QSize(24, 24));
    EXPECT_EQ(plain, ResourceClassBitmap(QStringLiteral("default")));
    // The PNG raw data wins over the bitmap of the same name.
    const QImage png = ClassBitmap(&info("TIconTestPng", nullptr));
    EXPECT_EQ(png.pixel(5, 5), qRgba(0, 255, 0, 255));
    // Row 15 is the last of this picture, so (0, 15) is the bottom-left pixel. The colour key
    // applies to PNG data just as to bitmaps.
    EXPECT_EQ(png.pixel(0, 15), 0u); // its bottom-left colour, black, is gone
    // No package holds it: none; a name with a separator never matches.
    EXPECT_TRUE(ResourceClassBitmap(QStringLiteral("TNoSuchThing")).isNull());
    // This path would lead to a bitmap that exists; it is refused because a resource name may not
    // contain a separator.
    EXPECT_TRUE(ResourceClassBitmap(QStringLiteral("../BITMAP/DEFAULT")).isNull());
}

// Checks a few known pixels first, then compares the whole picture with one made by ImageMagick
// from the same file.
TEST_F(Icons, TheBottomLeftColourIsTransparentAsImageMagickMakesIt)
{
    const QImage ours = ClassBitmap(&info("TIconTestBase", nullptr));
    // Magenta everywhere it was, including the single pixel inside.
    EXPECT_EQ(ours.pixel(0, 0), 0u);
    // 0u asks for more than zero alpha: red, green and blue must be cleared as well.
    EXPECT_EQ(ours.pixel(5, 4), 0u);
    EXPECT_EQ(ours.pixel(3, 3), qRgba(0, 0, 255, 255));
    EXPECT_EQ(ours.pixel(11, 0), qRgba(255, 255, 0, 255));
    const QString convert = QStandardPaths::findExecutable(QStringLiteral("convert"));
    const QString compare = QStandardPaths::findExecutable(QStringLiteral("compare"));
    // Only the comparison with the tools is skipped; the pixel checks above have already run.
    if (convert.isEmpty() || compare.isEmpty()) GTEST_SKIP() << "ImageMagick (convert, compare) is not installed";
    QTemporaryDir dir;
    const QString theirs = dir.filePath(QStringLiteral("theirs.png"));
    const QString mine = dir.filePath(QStringLiteral("ours.png"));
    ASSERT_TRUE(ours.save(mine));
    // The bitmap is 12 x 10, so its bottom-left pixel is (0, 9). The key is read from the file,
    // before any transparency is applied.
    const QColor key = fixture(QStringLiteral("base16.bmp")).pixelColor(0, 9);
    QProcess p;
    // "-transparent" alone would keep the key colour under the clear pixels. Black as background
    // with "-alpha background" zeroes it, matching the 0u pixels of our picture; the PNG32 prefix
    // keeps the full alpha channel.
    p.start(convert, {qEnvironmentVariable("KX_ICON_FIXTURES") + QStringLiteral("/base16.bmp"), "-alpha", "set",
                      "-transparent", key.name(), "-background", "black", "-alpha", "background", "PNG32:" + theirs});
    ASSERT_TRUE(p.waitForFinished(30000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    p.start(compare, {"-metric", "AE", mine, theirs, "null:"});
    ASSERT_TRUE(p.waitForFinished(30000));
    // The AE metric counts the pixels that differ, and compare prints it on standard error;
    // "null:" throws the difference picture away.
    EXPECT_EQ(p.readAllStandardError().trimmed(), QByteArray("0"));
    EXPECT_EQ(p.exitCode(), 0);
}

// The design information is one 32-bit number with left in the low half and top in the high half.
// Each half is signed, so an icon may lie partly outside the form's left or top edge.
TEST_F(Icons, APlaceIsKeptInTheDesignInformationAsTwoSignedHalves)
{
    auto* timer = insert(QStringLiteral("Timer1"));
    TContainer* i = icon(timer);
    ASSERT_TRUE(i);
    i->SetBoundsRect(QRect(-5, 300, 28, 28));
    // -5 in 16 bits is 0xFFFB. Reading it back must extend the sign, or left would become 65531.
    EXPECT_EQ(quint32(ComponentDesignInfo(timer)) & 0xFFFF, 0xFFFBu);
    EXPECT_EQ(quint32(ComponentDesignInfo(timer)) >> 16, 300u);
    EXPECT_EQ(i->GetBoundsRect(), QRect(-5, 300, 28, 28));
    EXPECT_EQ(i->Position(), QRect(-5, 300, 28, 28));
    // A new icon of the component starts there.
    SetComponentDesignInfo(timer, qint32(quint32(40) << 16 | quint32(-12 & 0xFFFF)));
    auto* other = insert(QStringLiteral("Timer2"));
    // The insertion has already made an icon at some other place. The stored place counts only
    // when an icon is created, so the old one is removed and the component announced again.
    SetComponentDesignInfo(other, ComponentDesignInfo(timer));
    self->InstanceRemoved(other);
    self->Notification(other, 0);
    // Left -12 and top 40 come from the stored number; the 28 x 28 size is not part of it.
    EXPECT_EQ(icon(other)->GetBoundsRect(), QRect(-12, 40, 28, 28));
}

// The bitmaps are counted by the icons that use them: created for the first icon of a class,
// dropped with the last one.
TEST_F(Icons, IconsOfOneClassShareOneBitmapThatGoesWithTheLast)
{
    // The manager is shared by the whole process, so the test measures differences from this count
    // and not absolute numbers.
    const int before = TContainerIconMgr::Instance().Count();
    auto* a = insert(QStringLiteral("A1"));
    auto* b = insert(QStringLiteral("B1"));
    EXPECT_EQ(icon(a)->ContainerIcon().get(), icon(b)->ContainerIcon().get());
    auto* c = insert<TIconTestBig>(QStringLiteral("C1"));
    // Three icons but two classes, hence two more bitmaps.
    EXPECT_EQ(TContainerIconMgr::Instance().Count(), before + 2);
    delete a;
    EXPECT_FALSE(self->IconOf(a));
    // B1 still uses the bitmap, so removing A1's icon changes nothing here.
    EXPECT_EQ(TContainerIconMgr::Instance().Count(), before + 2);
    delete b;
    EXPECT_EQ(TContainerIconMgr::Instance().Count(), before + 1);
    // The other way to lose an icon: the surface is told first and the component deleted
    // afterwards. The bitmap must be released once, not twice.
    self->InstanceRemoved(c);
    delete c;
    EXPECT_EQ(TContainerIconMgr::Instance().Count(), before);
    EXPECT_TRUE(self->Icons().isEmpty());
}

TEST_F(Icons, NamesShowBelowWhenAskedAndFollowRenames)
{
    auto* timer = insert(QStringLiteral("Timer1"));
    TContainer* i = icon(timer);
    EXPECT_FALSE(i->Caption()); // captions are off on a form
    TDesignerOptions options;
    options.ShowCaptions = true;
    self->ApplyDesignerOptions(options);
    ASSERT_TRUE(i->Caption());
    EXPECT_EQ(i->Caption()->Current(), QStringLiteral("Timer1"));
    const QRect square = i->GetBoundsRect();
    const QRect name = i->GetCaptionRect();
    // QRect's bottom() is the last row inside, so + 1 is the first row below the square and + 2
    // the gap. A square with top 0 ends at row 27 and its name starts at row 30.
    EXPECT_EQ(name.top(), square.bottom() + 1 + 2);
    // left + right is twice the centre. When one width is odd and the other even the centres
    // cannot meet exactly, so a difference of 1 is allowed.
    EXPECT_LE(std::abs((name.left() + name.right()) - (square.left() + square.right())), 1);
    timer->SetName(QStringLiteral("Clock"));
    // The new name reaches the caption through this update.
    self->UpdateIcons();
    EXPECT_EQ(i->Caption()->Current(), QStringLiteral("Clock"));
    // Hiding non-visual components hides the icon and its name.
    options.ShowNonVisualComponents = false;
    self->ApplyDesignerOptions(options);
    EXPECT_FALSE(i->GetVisible());
    EXPECT_FALSE(i->GetVisual()->Visible);
    // ShowCaptions is still on, but a hidden icon has no caption.
    EXPECT_FALSE(i->Caption());
    // A component joining the design switches them on again.
    auto* other = insert(QStringLiteral("Timer2"));
    EXPECT_TRUE(self->ShowNonVisualComponents());
    EXPECT_TRUE(icon(other)->GetVisible());
    // Showing the new component's icon applies to the whole surface, so the icon hidden before
    // comes back as well.
    EXPECT_TRUE(i->GetVisible());
}

// The fixture works on a form, so the surface is built by hand here, with the data module as root
// and a separate form as its container. Module and container are declared first and so outlive the
// designer and the surface.
TEST(IconsOnADataModule, NamesAreAlwaysShownOnADataModule)
{
    {
        Zuv::TDataModule module;
        module.SetName(QStringLiteral("DataModule1"));
        // The timer exists before the surface does and is never announced, so its icon shows that
        // components already present are picked up.
        auto* timer = new Zuv::TTimer(&module);
        timer->SetName(QStringLiteral("Timer1"));
        Zuv::TForm container;
        container.SetDesign(true, true);
        IPtr<TRootDesigner> designer(new TRootDesigner(&module));
        IPtr<IHostForm> hostForm(new ZuvRootDesigner::TZuvHostFormWrapper(&container, {}));
        IPtr<IComponentDesignSurface> surface =
            GetZuvDesignSurface(hostForm, &container, &module, nullptr, {}, designer.get());
        auto* self = dynamic_cast<TZuvDesignSurface*>(surface.get());
        auto* i = dynamic_cast<TContainer*>(self->IconOf(timer).get());
        ASSERT_TRUE(i);
        // The option itself stays off; the caption is there because the root is a data module.
        EXPECT_FALSE(self->ShowCaptions());
        EXPECT_TRUE(i->Caption());
        // The surface is closed while the module, the container and the designer still exist.
        self->Close();
    }
}

TEST_F(Icons, AnIconIsDraggedLikeAControlAndItsNameSelectsItToo)
{
    auto* timer = insert(QStringLiteral("Timer1"));
    TContainer* i = icon(timer);
    i->SetBoundsRect(QRect(200, 100, 28, 28));
    // Snapping would round the move, and the exact places below would no longer hold.
    self->SnapDisabled = true;
    // The press at (210, 110) lies inside the icon. The mouse moves by (30, 40), so the corner
    // goes from (200, 100) to (230, 140).
    drag({210, 110}, {240, 150});
    EXPECT_EQ(selection(), QList<TPersistent*>{timer});
    EXPECT_EQ(i->GetBoundsRect(), QRect(230, 140, 28, 28));
    EXPECT_EQ(quint32(ComponentDesignInfo(timer)), quint32(140) << 16 | 230);
    // One undo step takes back the whole drag.
    self->UndoStack().undo();
    EXPECT_EQ(i->GetBoundsRect(), QRect(200, 100, 28, 28));
    // A press on the name selects the component too.
    TDesignerOptions options;
    options.ShowCaptions = true;
    self->ApplyDesignerOptions(options);
    // The drag left the timer selected. Selecting the form first makes sure that the final check
    // sees the effect of the press on the name.
    designer->SelectComponent(&form);
    const QPoint onName = i->GetCaptionRect().center();
    // ControlUnder finds the name's shape, and IconOfShape leads from it to the same icon as the
    // square does.
    ASSERT_EQ(self->IconOfShape(self->ControlUnder(onName)).get(), static_cast<IComponentIcon*>(i));
    send(Zuv::WM_LBUTTONDOWN, onName, Zuv::MK_LBUTTON);
    send(Zuv::WM_LBUTTONUP, onName);
    EXPECT_EQ(selection(), QList<TPersistent*>{timer});
    // Disabled icons (during a drop) are not hit, nor are their names.
    i->SetEnabled(false);
    // After the undo the icon is back at (200, 100), so this point would hit it if it were
    // enabled.
    EXPECT_EQ(self->ControlUnder({210, 110}), nullptr);
    EXPECT_EQ(self->ControlUnder(onName), nullptr);
}

} // namespace
