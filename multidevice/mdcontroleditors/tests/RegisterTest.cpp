// The registration in process: its palette, editors and actions in the
// host's registry, the hooks it installs and what the unit's finalization
// puts back, and a registration call that raises in the middle.
#include "mdcontroleditors/ZuvActnRes.h"
#include "mdcontroleditors/ZuvAnimationEditors.h"
#include "mdcontroleditors/ZuvCommonEditors.h"
#include "mdcontroleditors/ZuvReg.h"
#include "mdformdesigner/ZuvIcons.h"

#include "hostcore/Registrations.h"
#include "hostdesign/DesignRegistry.h"
#include "hostdesign/PaletteWindow.h"
#include "hostdesign/PropertyCategories.h"
#include "loom/Component.h"
#include "zuv/DesignHooks.h"
#include "zuv/Registration.h"
#include "zuv/Shapes.h"

#include "rtl/ObjectStream.h"
#include "rtl/PackageResources.h"

#include <QFile>
#include <QTreeWidget>

#include <memory>

#include <gtest/gtest.h>

namespace {

using namespace Zuv;

// The tests run the package's initialization and Register inside a PackageScope, look at what the
// host then answers, and call finalization to see it withdrawn. The fixture supplies the ground
// for this: the library's classes and a fresh design registry for each test. Much of the state is
// process-wide (proxy factory, gesture hook, window handle procedure, component hook), so a test
// that replaces some of it also clears it or puts it back. These two proxies stand for earlier
// registrations; they are compared by address, so a mere copy put back in their place would fail.
const TPresentationProxyClassInfo kNativeEdit{QStringLiteral("TNativeEditProxy")};
const TPresentationProxyClassInfo kNativeDefault{QStringLiteral("TNativeDefaultProxy")};

class RegisterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The classes come first because the design registry's entries refer to them; TearDown
        // goes the other way round.
        RegisterZuvClasses();
        designRegistry_ = kx::installDesignRegistry();
    }
    void TearDown() override
    {
        designRegistry_.reset();
        UnregisterZuvClasses();
    }
    kx::RegistrationHandle designRegistry_;
};

TEST_F(RegisterTest, FinalizationTakesEveryHookServiceAndProxyAwayAndPutsBackWhatWasThere)
{
    // What a process had before the package came.
    TPresentationProxyFactory& factory = TPresentationProxyFactory::Current();
    // Both names are ones the package registers too, one for a class and one as the general
    // default, so finalization has something to restore in each case.
    factory.Register(QStringLiteral("TEdit"), TControlType::Platform, &kNativeEdit);
    factory.Register(QStringLiteral("default-native"), &kNativeDefault);
    // Taken after the two registrations above, so they are part of the number that must come back.
    const int proxiesBefore = factory.Count();
    bool oldGestureHookRan = false;
    TGestureManager::FDesignerHook = [&](TCustomGestureCollectionItem*) { oldGestureHookRan = true; };
    // The 7 is just a recognisable answer: seeing it again after finalization proves that this
    // procedure is back.
    RegisterApplicationHWNDProc([] { return quintptr(7); });
    Zuv::TApplication app;
    SetApplication(&app);
    // The package installs an answer that follows ::Application(), so the fixed false here is what
    // must return afterwards.
    app.HostApplicationAssigned = [] { return false; };

    // The second round shows that finalization leaves a state from which the package can start
    // again, and that what it saved in the first round doesn't disturb the next.
    for (int round = 0; round < 2; ++round) {
        {
            // What is registered while the scope lives is filed under this package name, which is
            // how registrationsOf finds it below. The scope closes before finalization, which
            // therefore has to work without it.
            kx::PackageScope scope(QStringLiteral("mdcontroleditors"));
            ZuvReg::initialization();
            ZuvReg::Register();
        }
        // Inside: the styled proxies, the overlay service and the hooks.
        EXPECT_EQ(factory.Find(QStringLiteral("TEdit"), TControlType::Platform)->ClassName,
                  QStringLiteral("TStyledPresentationProxy<ZUV.Edit.Style.TStyledEdit>"));
        EXPECT_EQ(factory.Find(QStringLiteral("default-native"))->ClassName,
                  QStringLiteral("TStyledPresentationProxy"));
        // Nothing was registered for TCalendar beforehand, so this is the case where finalization
        // must remove an entry instead of restoring one.
        EXPECT_NE(factory.Find(QStringLiteral("TCalendar"), TControlType::Platform), nullptr);
        EXPECT_TRUE(TBehaviorServices::Current().SupportsBehaviorService(IPresentedControlBehavior::IID, nullptr));
        IPtr<IPresentedControlBehavior> icon = Supports<IPresentedControlBehavior>(
            TBehaviorServices::Current().GetBehaviorService(IPresentedControlBehavior::IID, nullptr));
        ASSERT_TRUE(icon);
        // The package's own overlay picture, a small bitmap.
        std::unique_ptr<TBitmap> overlay(icon->GetOverlayIcon());
        ASSERT_NE(overlay, nullptr);
        EXPECT_EQ(overlay->Width(), 16);
        EXPECT_EQ(overlay->Height(), 16);
        // The bitmap and the service reference are dropped here, so that neither is still held
        // when finalization takes the service away.
        overlay.reset();
        icon = nullptr;
        EXPECT_EQ(ApplicationHWND(), quintptr(::Application()));
        EXPECT_EQ(app.HasHostApplication(), ::Application() != nullptr);
        TCustomGestureCollectionItem gesture;
        gesture.GestureName = QStringLiteral("Swirl");
        gesture.UnitName = QStringLiteral("SwirlGestures");
        TGestureManager manager;
        // The package's hook notes the gesture's unit under its name, Swirl to SwirlGestures. It
        // replaces the earlier hook and doesn't call it, hence the false flag below.
        EXPECT_TRUE(manager.AddCustomGesture(&gesture));
        EXPECT_EQ(TGestureSelectionEditor::GestureUnits().value(QStringLiteral("Swirl")),
                  QStringLiteral("SwirlGestures"));
        EXPECT_FALSE(oldGestureHookRan);
        EXPECT_FALSE(kx::registrationsOf(QStringLiteral("mdcontroleditors")).isEmpty());

        ZuvReg::finalization();

        // Outside again: nothing of the package is left behind.
        EXPECT_TRUE(kx::registrationsOf(QStringLiteral("mdcontroleditors")).isEmpty());
        EXPECT_EQ(factory.Find(QStringLiteral("TEdit"), TControlType::Platform), &kNativeEdit);
        EXPECT_EQ(factory.Find(QStringLiteral("default-native")), &kNativeDefault);
        EXPECT_EQ(factory.Find(QStringLiteral("TCalendar"), TControlType::Platform), nullptr);
        EXPECT_EQ(factory.Count(), proxiesBefore);
        EXPECT_FALSE(TBehaviorServices::Current().SupportsBehaviorService(IPresentedControlBehavior::IID, nullptr));
        EXPECT_EQ(ApplicationHWND(), quintptr(7));
        EXPECT_FALSE(app.HasHostApplication());
        // The same manager and gesture are used again, so the only difference from the call above
        // is which hook is installed.
        EXPECT_TRUE(manager.AddCustomGesture(&gesture));
        EXPECT_TRUE(oldGestureHookRan);
        // Cleared for the next round, whose check inside the package expects that the old hook
        // hasn't run.
        oldGestureHookRan = false;
        EXPECT_TRUE(PalettePages().isEmpty());
        EXPECT_TRUE(RegisteredActionClasses().isEmpty());
        EXPECT_FALSE(IsPropertyInCategory(sVisualCategoryName, QStringLiteral("TButton"), QStringLiteral("OnShow")));
        EXPECT_FALSE(kx::resourcePackages().contains(QStringLiteral("mdcontroleditors")));
    }
    // The hook captures a local variable of this test by reference and would outlive it in the
    // static member, so it must be cleared before the test returns.
    TGestureManager::FDesignerHook = nullptr;
    RegisterApplicationHWNDProc({});
    factory.Unregister(QStringLiteral("TEdit"), TControlType::Platform);
    factory.Unregister(QStringLiteral("default-native"));
}

TEST_F(RegisterTest, TheRegistryAnswersWithThePackagesEditorsAndTheStandardActionsDefaults)
{
    {
        kx::PackageScope scope(QStringLiteral("mdcontroleditors"));
        ZuvReg::initialization();
        ZuvReg::Register();
    }
    // Stays in force to the end of the test, so that the lookups by class below run in the
    // library's class group.
    TZuvClassGroupScope group;
    struct Case {
        const char* type;
        const char* owner;
        const char* name;
        // An empty name means that no editor is expected: GetEditorClass then gives null, which
        // the loop turns into an empty string. TFont shows both sides, as Size of type Single has
        // an editor of its own while Family asked for as a Single has none.
        const char* editor;
    } cases[] = {
        {"TAlphaColor", "TFontColorForState", "Color", "TColorForStateProperty"}, // the class-specific binding
        {"TAlphaColor", "TRectangle", "Color", "TAlphaColorProperty"},            // a ZUV object
        {"TAlphaColor", "TBrush", "Color", "TAlphaColorProperty"},                // any other persistent
        {"TAlphaColor", "TGradientPoint", "Color", "TAlphaColorProperty"},        // an item of a gradient's points
        {"TGradient", "TBrush", "Gradient", "TGradientProperty"},
        {"Single", "TFont", "Size", "TFontSizeProperty"}, // the more specific binding
        {"Single", "TFont", "Family", ""},
        {"Single", "TPosition", "X", "TZuvFloatProperty"},
        {"Single", "TButton", "Opacity", "TZuvFloatProperty"},
        {"Single", "TCustomBitmapItem", "Scale", "TBitmapScaleProperty"},
        {"string", "TButton", "StyleLookup", "TStyleLookupPropertyButton"},
        {"string", "TLabel", "StyleLookup", "TStyleLookupProperty"},
    };
    // The library's classes stay in its one group.
    EXPECT_EQ(GetClass(QStringLiteral("TRectangle")), FindZuvClass(QStringLiteral("TRectangle")));
    EXPECT_EQ(ClassGroupOf(FindZuvClass(QStringLiteral("TWindowsStore"))), ZuvObjectClass());
    for (const Case& c : cases) {
        TPropertyEditorClass e = GetEditorClass(QString::fromLatin1(c.type), FindZuvClass(QString::fromLatin1(c.owner)),
                                                QString::fromLatin1(c.name));
        EXPECT_EQ(e ? e->ClassName : QString(), QString::fromLatin1(c.editor))
            << c.type << " " << c.owner << "." << c.name;
    }
    // A selected gradient point has rows of its own: its colour, with the
    // colour editor, and its offset.
    {
        TComponent root;
        auto* rect = dynamic_cast<TRectangle*>(FindZuvClass(QStringLiteral("TRectangle"))->Create(&root));
        ASSERT_NE(rect, nullptr);
        IPtr<TRootDesigner> designer(new TRootDesigner(&root));
        IPtr<IDesignerSelections> point(new TDesignerSelections);
        // The selection holds a gradient point, which is an item of a collection inside the
        // rectangle's fill and not a component on the form.
        point->Add(rect->Fill.Gradient.Points.Items(0));
        QStringList names;
        IPtr<IProperty> color;
        // The callback runs once for each property found. The list of names therefore checks the
        // order as well as the content, and the colour's editor is kept for the cast below.
        GetComponentProperties(point, IPtr<IDesigner>(designer.get()), [&](const IPtr<IProperty>& p) {
            names << p->GetName();
            if (p->GetName() == QStringLiteral("Color")) color = p;
        });
        EXPECT_EQ(names, QStringList({"Color", "Offset"}));
        EXPECT_NE(dynamic_cast<TAlphaColorProperty*>(color.get()), nullptr);
    }
    EXPECT_EQ(GetComponentEditorClass(FindZuvClass(QStringLiteral("TSaveDialog")))->ClassName,
              QStringLiteral("TCommonDialogEditor"));
    // An empty page with a class present means registered but on no page. An unknown class would
    // give a null Class, which the next line rules out.
    EXPECT_EQ(FindPaletteEntry(QStringLiteral("TClearingEdit")).Page, QString());
    ASSERT_NE(FindPaletteEntry(QStringLiteral("TClearingEdit")).Class, nullptr);
    // The standard actions module gives the file actions their defaults.
    const QList<TActionClassEntry> offered = RegisteredActionClasses();
    const auto exit = std::find_if(offered.begin(), offered.end(),
                                   [](const TActionClassEntry& e) { return e.Class->ClassName == "TFileExit"; });
    ASSERT_NE(exit, offered.end());
    ASSERT_NE(exit->Resource, nullptr);
    // Created without an owner, so the unique_ptr alone deletes the module. Its actions are read
    // from the form resource during creation.
    std::unique_ptr<TComponent> module(exit->Resource->Create(nullptr));
    auto* actions = dynamic_cast<TStandardActions*>(module.get());
    ASSERT_NE(actions, nullptr);
    // The default is looked up by the action's class, so a caller needs no component name such as
    // FileExit1.
    TCustomAction* fileExit = actions->DefaultOf(exit->Class);
    ASSERT_NE(fileExit, nullptr);
    EXPECT_EQ(fileExit->Category, QStringLiteral("File"));
    EXPECT_EQ(fileExit->ImageIndex, 43);
    EXPECT_EQ(fileExit->Hint, QStringLiteral("Quit|Quits the application"));
    TCustomAction* view = actions->DefaultOf(FindZuvClass(QStringLiteral("TViewAction")));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->Text, QStringLiteral("ViewAction1"));
    EXPECT_EQ(actions->ActionList->Actions().size(), 6);
    // The module is read from its form: written back, it gives that form.
    const QByteArray form = ObjectBinaryToText(WriteRootComponent(*actions));
    EXPECT_TRUE(form.startsWith("object StandardActions: TStandardActions\r\n")) << form.constData();
    EXPECT_TRUE(
        form.contains("  object FileExit1: TFileExit\r\n    ActionList = ActionList\r\n    Category = 'File'\r\n"
                      "    Hint = 'Quit|Quits the application'\r\n    ImageIndex = 43\r\n  end\r\n"))
        << form.constData();
    // The form is the package's resource named by the class.
    EXPECT_TRUE(kx::packageHasResource(QStringLiteral("mdcontroleditors"), QStringLiteral("RCDATA"),
                                       QStringLiteral("TStandardActions")));
    // The module goes before the package whose resource it was made from.
    module.reset();
    ZuvReg::finalization();
    // Without the package's resources there is no form to read.
    try {
        // The class entry saved earlier can still be used to create a module, but the resource it
        // reads has gone with the package, so creation must raise instead of giving an empty
        // module.
        std::unique_ptr<TComponent> orphan(exit->Resource->Create(nullptr));
        ADD_FAILURE() << "the module was made without its form";
    } catch (const EReadError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Resource TStandardActions not found"));
    }
}

TEST_F(RegisterTest, ACallThatRaisesInTheMiddleEndsRegisterAndTheEarlierRegistrationsStay)
{
    // The host's palette refuses the effects page.
    TRegisterComponentsHook inner = SetRegisterComponentsHook({});
    TRegisterComponentsHook failing = [&inner](const QString& page, const std::vector<TComponentClassEntry>& classes) {
        if (page == QStringLiteral("Effects")) throw EDesignRegistrationError(QStringLiteral("no room on Effects"));
        // Every other page goes on to the host, so the pages registered before Effects really
        // arrive in the palette.
        inner(page, classes);
    };
    SetRegisterComponentsHook(failing);
    {
        kx::PackageScope scope(QStringLiteral("mdcontroleditors"));
        ZuvReg::initialization();
        EXPECT_THROW(ZuvReg::Register(), EDesignRegistrationError);
    }
    EXPECT_NE(FindPaletteEntry(QStringLiteral("TColorListBox")).Class, nullptr); // before the effects
    EXPECT_EQ(FindPaletteEntry(QStringLiteral("TViewport3D")).Class, nullptr);   // after them
    EXPECT_NE(GetComponentEditorClass(FindZuvClass(QStringLiteral("TSwitch"))), nullptr);
    // Component editors are cut off at the same point: the one for TSwitch was registered before
    // the exception, the one for TActionList would have come after it.
    EXPECT_EQ(GetComponentEditorClass(FindZuvClass(QStringLiteral("TActionList"))), nullptr);
    // The host's lookups are back in the group they were in.
    EXPECT_EQ(ActiveClassGroup(), nullptr);
    // Finalization has to cope with a Register that stopped halfway and still withdraw the part
    // that was done.
    ZuvReg::finalization();
    EXPECT_TRUE(kx::registrationsOf(QStringLiteral("mdcontroleditors")).isEmpty());
    SetRegisterComponentsHook(std::move(inner));
}

} // namespace

namespace {

// Gives the icon in the first column as 24 by 24 pixels in one fixed format, so that two images
// can be compared pixel by pixel. A missing item or an item without an icon gives a null image.
QImage iconImage(QTreeWidgetItem* item)
{
    return item ? item->icon(0).pixmap(24, 24).toImage().convertToFormat(QImage::Format_ARGB32) : QImage();
}

} // namespace

TEST_F(RegisterTest, ThePaletteShowsEachClassWithTheBitmapItsPackageCarries)
{
    {
        kx::PackageScope scope(QStringLiteral("mdcontroleditors"));
        ZuvReg::initialization();
        ZuvReg::Register();
    }
    // Every class on a page carries its four pictures, but for the ones
    // that have none of their own and the store's PNGs.
    const QStringList without =
        QStringLiteral(
            "TActionList TButton TCalendar TCheckBox TComboBox TEdit TGrid TGroupBox TImage TImageList TLabel TListBox "
            "TListView TMainMenu TMemo TModel3D TOpenDialog TPageSetupDialog TPaintBox TPanel TPopupMenu TPrintDialog "
            "TPrinterSetupDialog TProgressBar TRadioButton TSaveDialog TScrollBar TScrollBox TSmallScrollBar "
            "TSpeedButton "
            "TSplitter TStatusBar TTabControl TTimer TToolBar TTrackBar TTreeView")
            .split(QLatin1Char(' '));
    // Guards the joined literal above: a space lost at the end of a piece would melt two names
    // into one and give 36.
    ASSERT_EQ(without.size(), 37);
    const QString package = QStringLiteral("mdcontroleditors");
    int carrying = 0;
    for (const QString& page : PalettePages())
        for (const TPaletteEntry& e : PaletteEntries(page)) {
            // Resources are named by the class in capitals plus a size. TFloatAnimation has the
            // bitmaps TFLOATANIMATION, TFLOATANIMATION16 and TFLOATANIMATION32, and the raw data
            // TFLOATANIMATION128_PNG.
            const QString name = QString::fromLatin1(e.Class->ClassName).toUpper();
            const bool own = !without.contains(QString::fromLatin1(e.Class->ClassName));
            // The store component is the reverse case: its three sizes are raw data such as
            // TWINDOWSSTORE16_PNG, with no bitmaps and no 128 picture.
            const bool store = name == QLatin1String("TWINDOWSSTORE");
            for (const char* suffix : {"", "16", "32"}) {
                EXPECT_EQ(kx::packageHasResource(package, QStringLiteral("BITMAP"), name + QLatin1String(suffix)),
                          own && !store)
                    << qPrintable(name) << suffix;
                EXPECT_EQ(kx::packageHasResource(package, QStringLiteral("RCDATA"),
                                                 name + QLatin1String(suffix) + QLatin1String("_PNG")),
                          store)
                    << qPrintable(name) << suffix;
            }
            EXPECT_EQ(kx::packageHasResource(package, QStringLiteral("RCDATA"), name + QLatin1String("128_PNG")),
                      own && !store)
                << qPrintable(name);
            carrying += own;
        }
    // Without this the loops would also pass on an empty palette, where nothing is checked at all.
    EXPECT_GT(carrying, 150);

    TComponentPaletteWindow palette;
    palette.Refresh();
    // The package's bitmap of the class (the 24-pixel one), its magenta
    // ground transparent, as the designer shows a component's icon.
    struct Case {
        const char* page;
        const char* className;
    } carried[] = {{"Animations", "TFloatAnimation"}, {"Animations", "TColorAnimation"}, {"Effects", "TShadowEffect"},
                   {"Standard", "TStyleBook"},        {"Layouts", "TFlowLayout"},        {"Services", "TMapView"}};
    QList<QImage> seen;
    for (const Case& c : carried) {
        QTreeWidgetItem* item = palette.FindItem(QString::fromLatin1(c.page), QString::fromLatin1(c.className));
        ASSERT_NE(item, nullptr) << c.className;
        // The picture is read straight from the package's resource file, so the expected image
        // doesn't come from the palette being tested.
        QFile file(kx::packageResourcePath(QStringLiteral("mdcontroleditors"), QStringLiteral("BITMAP"),
                                           QString::fromLatin1(c.className).toUpper()));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << c.className;
        QImage bitmap;
        ASSERT_TRUE(bitmap.loadFromData(file.readAll(), "BMP")) << c.className;
        ASSERT_EQ(bitmap.size(), QSize(24, 24)) << c.className;
        const QImage shown = iconImage(item);
        EXPECT_EQ(shown, ZuvSurface::TransparentByBottomLeft(bitmap).convertToFormat(QImage::Format_ARGB32))
            << c.className;
        // Rows count downward, so (0, 23) is the bottom-left pixel, the one whose colour is taken
        // as transparent, and (23, 0) is the top-right one.
        EXPECT_EQ(qAlpha(shown.pixel(0, 23)), 0) << c.className;   // the ground
        EXPECT_EQ(qAlpha(shown.pixel(23, 0)), 255) << c.className; // the class's mark
        // Comparing with all the earlier pictures shows that each class has its own, and not one
        // shared picture.
        for (const QImage& other : seen) EXPECT_NE(shown, other) << c.className;
        seen << shown;
    }
    // Classes the package carries no picture for: nothing of this package;
    // without the designer's default picture they show none.
    for (const Case& c : {Case{"Standard", "TButton"}, Case{"Dialogs", "TOpenDialog"}, Case{"WinX", "TWindowsStore"}}) {
        QTreeWidgetItem* item = palette.FindItem(QString::fromLatin1(c.page), QString::fromLatin1(c.className));
        ASSERT_NE(item, nullptr) << c.className;
        EXPECT_TRUE(item->icon(0).isNull()) << c.className;
    }
    // With the designer's bitmaps there, they show its default picture.
    ZuvIcons::initialization();
    palette.Refresh();
    const QImage fallback =
        ZuvSurface::ResourceClassBitmap(QStringLiteral("DEFAULT")).convertToFormat(QImage::Format_ARGB32);
    ASSERT_FALSE(fallback.isNull());
    // Two null images would compare equal, so the size is checked first to prove that there is a
    // picture.
    EXPECT_EQ(iconImage(palette.FindItem(QStringLiteral("Standard"), QStringLiteral("TButton"))).size(), QSize(24, 24));
    EXPECT_EQ(iconImage(palette.FindItem(QStringLiteral("Standard"), QStringLiteral("TButton"))),
              iconImage(palette.FindItem(QStringLiteral("Dialogs"), QStringLiteral("TOpenDialog"))));
    // The default doesn't displace a picture the package carries: seen[0] is TFloatAnimation's
    // image from before.
    EXPECT_EQ(iconImage(palette.FindItem(QStringLiteral("Animations"), QStringLiteral("TFloatAnimation"))), seen[0]);
    ZuvIcons::finalization();
    // Pages without a palette entry are not shown.
    EXPECT_EQ(palette.FindItem(QString(), QStringLiteral("TClearingEdit")), nullptr);

    ZuvReg::finalization();
    // The package's source is gone with it.
    EXPECT_TRUE(kx::PaletteIcon(FindZuvClass(QStringLiteral("TFloatAnimation"))).isNull());
}
