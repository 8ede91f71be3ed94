// The multi-device wizard packages in the running IDE: however they come
// and go, the host knows one ZUV framework and one ZUV form designer; the
// New Component wizard finds the ZUV components' callback, and the
// designer of ".zuv" files names the units a new ZUV component needs.  A
// new unit with a multi-device form, made by File > New > Multi-Device
// Form, opens in the designer of ".zuv" files: its root designer comes up
// with the form inside the device container, shown in the module's
// embedded form designer, editable (its caption set in View > Object
// Inspector) and reachable by the source updaters;
// its design surface selects and moves a control, undoably, shows a
// timer's icon whose place the form file keeps, and makes a rectangle
// dragged from the tool palette where it is dropped; an image list on it
// shows in the IDE's action editor as a Loom image list and is written and
// read back with the form.  A styled control's local menu opens the style
// designer in the editor area, where a platform is added and the style is
// saved to a file that a second edit loads back.  With a
// preview app connected over app tethering, each change of the designed
// form reaches the app through the mirror hub and the live preview.
#include "JourneyDefaults.h"
#include "JourneyHost.h"
#include "JourneySteps.h"

#include "JourneyUI.h"
#include "hostcore/Cryptutils.h"
#include "hostcore/PackageLoader.h"
#include "hostcore/Settings.h"
#include "hostdesign/ComponentDesigner.h"
#include "hostdesign/ComponentPalette.h"
#include "hostdesign/ComponentRoot.h"
#include "hostdesign/DesignLocalMenu.h"
#include "hostdesign/DesignRootClasses.h"
#include "hostdesign/DesignSurface.h"
#include "hostdesign/DesignerWindows.h"
#include "hostdesign/DesktopForms.h"
#include "hostdesign/EditWindows.h"
#include "hostdesign/EditorViews.h"
#include "hostdesign/FileDoors.h"
#include "hostdesign/FormDesigner.h"
#include "hostdesign/FrameworkServices.h"
#include "hostdesign/IDEActions.h"
#include "hostdesign/ModuleCreation.h"
#include "hostdesign/ObjectInspector.h"
#include "hostdesign/OptionsDialog.h"
#include "hostdesign/ProjectModel.h"
#include "hostdesign/WizardCallbacks.h"
#include "kxtest/Ports.h"
#include "loom/Dialogs.h"
#include "loom/Menus.h"
#include "loom/QtMenus.h"
#include "mdformdesigner/ZuvFormDesigner.h"
#include "mdstyleeditor/ZuvBitmapLinksEdit.h"
#include "mdstyleeditor/ZuvSelectPlatform.h"
#include "mdstyleeditor/ZuvStyleDesignerToolbar.h"
#include "mdstyleeditor/ZuvStyleTree.h"
#include "mdstyleeditor/ZuvStyleWindow.h"
#include "previewpeer/PreviewPeerProcess.h"
#include "rtl/ObjectStream.h"
#include "rtl/PackageResources.h"
#include "zuv/Catalog.h"
#include "zuv/Forms.h"
#include "zuv/Registration.h"
#include "zuv/Styles.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QMimeData>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <functional>

#include <QCoreApplication>
#include <QImage>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <gtest/gtest.h>

namespace journeys {
namespace {

const TGUID kZuvComponentsCallback = TGUID::parse("{F0A45AE7-2A7A-4633-B12E-E423CE3FC6CA}");

int zuvDesigners()
{
    int n = 0;
    for (int i = 0; i < Designers()->Count(); ++i)
        if (Designers()->Get(i)->GetExtension() == QStringLiteral("zuv")) ++n;
    return n;
}

// The case's start-up folder, where the host puts new files: a folder of
// its own while it lives.
struct MultiDeviceStartupFolder {
    QTemporaryDir dir;
    MultiDeviceStartupFolder() { qputenv("KPX_STARTUP_DIR", dir.path().toUtf8()); }
    ~MultiDeviceStartupFolder() { qunsetenv("KPX_STARTUP_DIR"); }
};

// File > New > Multi-Device Form, the gallery's item taken with its
// defaults: the host makes the unit with its form, which opens in the
// designer of ".zuv" files; null (and a failure) when it is in none.
IPtr<IRoot> newMultiDeviceFormRoot(JourneyHost& host)
{
    DefaultsAnswerer dialogs(QStringLiteral("Kestrix.Ornith.IndividualFiles"), QStringLiteral("NewOrnithMobZuvForm"));
    if (!host.click(QStringLiteral("FileNewItem"))) {
        ADD_FAILURE() << "File > New is not offered";
        return {};
    }
    EXPECT_TRUE(dialogs.chose) << "the New Items dialog did not show";
    for (const IPtr<IRoot>& r : kx::designedForms())
        if (QFileInfo(r->GetFileName()).suffix() == QLatin1String("zuv") && r->GetRootComponent()) return r;
    ADD_FAILURE() << "the new form is in no designer";
    return {};
}

// The rectangle a person puts on the new form (as the palette's drop
// does): the form's first component.
TComponent* putFirstRectangle(const IPtr<IRoot>& root)
{
    TComponent* rectangle = root->CreateComponentPos(Zuv::FindZuvClass(QStringLiteral("TRectangle")), 8, 8);
    EXPECT_TRUE(rectangle && rectangle->Name() == QStringLiteral("Rectangle1"));
    return rectangle;
}

// The first line of the form's text: its name and class.
QByteArray formHead(const IPtr<IRoot>& root)
{
    return QStringLiteral("object %1: %2\r\n")
        .arg(root->GetRootComponent()->Name(), Supports<IForm>(root)->GetFormClassName())
        .toUtf8();
}

void expectOneFrameworkAndOneDesigner(const char* when)
{
    SCOPED_TRACE(when);
    EXPECT_TRUE(FrameworkServices()->IsFrameworkKnown(QStringLiteral("ZUV"), sOrnithPersonality));
    EXPECT_EQ(zuvDesigners(), 1);
    EXPECT_EQ(TopLevelsHandlers().size(), 1);
}

TEST(Journey, MultiDevicePackagesLeaveOneFrameworkAndOneDesigner)
{
    MultiDeviceStartupFolder startup;
    JourneyHost host;
    ASSERT_EQ(host.errors(), QStringList());
    const QString report = host.app().report(false);
    for (const char* p : {"mdformdesigner", "ornithmdforms", "ornithmobileforms", "ornithandroidsvc"})
        EXPECT_TRUE(report.contains(QStringLiteral("\n%1: registered\n").arg(QLatin1String(p)))) << p;
    expectOneFrameworkAndOneDesigner("at start-up");

    // The two packages above ornithmdforms go and come back in the other
    // order.
    kx::PackageLoader* loader = kx::PackageLoader::host();
    ASSERT_TRUE(loader);
    const QStringList top{QStringLiteral("ornithandroidsvc"), QStringLiteral("ornithmobileforms")};
    for (const QString& p : top) {
        QString error;
        ASSERT_TRUE(kx::UnloadPackage(loader->handleOf(p), &error)) << qPrintable(error);
    }
    expectOneFrameworkAndOneDesigner("without the wizard packages");
    for (auto it = top.rbegin(); it != top.rend(); ++it) {
        QString error;
        const QString file = QDir(JourneyHost::packageFolder()).filePath(*it + QStringLiteral(".so"));
        ASSERT_NE(kx::LoadPackage(file, &error), kx::PackageHandle(0)) << qPrintable(error);
    }
    expectOneFrameworkAndOneDesigner("after loading them again");

    // The New Component wizard's selection manager of ZUV components.
    auto callback = Supports<ISelectionManagerWizardCallback>(FindWizardCallback(kZuvComponentsCallback));
    ASSERT_TRUE(callback);
    const IPtr<ISelectionManager> manager = callback->CreateSelectionManager();
    ASSERT_TRUE(manager);
    manager->Initialize();
    for (const QString& item : manager->Items()) EXPECT_FALSE(item.isEmpty());

    // A new component descending from a ZUV rectangle needs these units.
    QStringList units;
    Designers()
        ->FindByExtension(QStringLiteral("zuv"))
        ->GetUnitNames(QStringLiteral("TRectangle"), [&](const QString& u) { units << u; });
    EXPECT_EQ(units, (QStringList{QStringLiteral("ZUV.Objects"), QStringLiteral("ZUV.Controls"),
                                  QStringLiteral("ZUV.Types")}));

    // A new unit with a multi-device form: File > New > Multi-Device Form;
    // the host makes the module with the gallery item's creator, then the
    // designer of its form file brings up the root designer.
    host.app().showMainWindow();
    const IPtr<IRoot> root = newMultiDeviceFormRoot(host);
    ASSERT_TRUE(root);
    TComponent* form = root->GetRootComponent();
    ASSERT_TRUE(form);
    const QString formFile = root->GetFileName();
    auto files = Supports<IOTAModuleFiles>(root->GetModule());
    ASSERT_TRUE(files) << "the form belongs to the module the host made";
    EXPECT_EQ(files->GetFormName(), form->Name());
    EXPECT_EQ(QFileInfo(files->GetFileName()).completeBaseName(), QFileInfo(formFile).completeBaseName());
    // A rectangle on it; then the form selected and its caption typed into
    // View > Object Inspector.
    ASSERT_TRUE(putFirstRectangle(root));
    Supports<IDesigner>(root)->SelectComponent(form);
    TObjectInspector* inspector = showObjectInspector(host);
    ASSERT_TRUE(inspector);
    IPtr<IDesignerSelections> formSelected(new TDesignerSelections);
    formSelected->Add(form);
    kx::PropInspServices()->SelectObjects(Supports<IDesigner>(root), formSelected);
    EXPECT_EQ(typeIntoInspector(*inspector, QStringLiteral("Caption"), QStringLiteral("Phone")), QString());
    kx::PropInspServices()->SetSelection(nullptr);
    EXPECT_EQ(Supports<IInternalRoot>(root.get())->GetRootCaption(), QStringLiteral("Phone"));
    EXPECT_EQ(ActiveRoot(), root.get());
    // The form is in its container, which the module's embedded form
    // designer shows.
    auto* componentRoot = dynamic_cast<TComponentRoot*>(root.get());
    ASSERT_TRUE(componentRoot && componentRoot->HostForm());
    EXPECT_TRUE(componentRoot->HostForm()->IsContainerHost());
    EXPECT_EQ(componentRoot->HostForm()->GetForm(), form);
    EXPECT_TRUE(componentRoot->HostForm()->GetVisible());
    const IPtr<IFormDesignerEditor> formEditor = FindFormDesignerEditor(formFile);
    ASSERT_TRUE(formEditor);
    EXPECT_TRUE(formEditor->GetShown());
    TEditorFormDesigner* designerView = formEditor->GetFormDesigner();
    ASSERT_TRUE(designerView && designerView->Displayed());
    EXPECT_EQ(designerView->Displayed()->GetRootClassName(), Supports<IForm>(root)->GetFormClassName());
    EXPECT_TRUE(designerView->Displayed()->IsChildView(designerView));
    EXPECT_EQ(designerView->ActiveDesigner().get(), Supports<IDesigner>(root.get()).get());
    // The source updaters reach it through the form file.
    IPtr<IForm> asForm = Supports<IForm>(FindModuleDesigner(formFile));
    ASSERT_TRUE(asForm);
    EXPECT_EQ(asForm->GetComponentNames(), QStringList{QStringLiteral("Rectangle1")});
    auto edit = Supports<IEditHandler>(root.get());
    ASSERT_TRUE(edit);
    // The design surface over the form: a press on the rectangle selects
    // it, a drag moves it onto the grid, and Undo puts it back.
    IPtr<IComponentDesignSurface> surface = Supports<IComponentDesignSurface>(componentRoot->DesignSurface());
    ASSERT_TRUE(surface);
    TComponent* rectangle = form->FindComponent(QStringLiteral("Rectangle1"));
    ASSERT_TRUE(rectangle);
    IPtr<IItem> item = surface->GetItem(rectangle);
    ASSERT_TRUE(item && item->GetParent());
    const QRect before = item->GetBoundsRect();
    const QPoint inside = item->ItemToClient(QPoint(2, 2));
    EXPECT_TRUE(surface->ItemAtPoint(inside)->Equals(item));
    auto* base = dynamic_cast<TDesignSurface*>(surface.get());
    ASSERT_TRUE(base);
    base->InputHandler().MouseDown(surface->ItemAtPoint(inside), 0, inside, false, 0, 0);
    base->InputHandler().MouseMove(0, inside + QPoint(9, 5));
    base->InputHandler().MouseUp(0, inside + QPoint(17, 9));
    ASSERT_EQ(surface->GetItemsCount(), 1);
    EXPECT_TRUE(surface->GetItems(0)->Equals(item));
    ASSERT_TRUE(surface->GetGrabHandles());
    EXPECT_TRUE(surface->GetGrabHandles()->GetSelection()->Equals(item));
    const QRect after = item->GetBoundsRect();
    EXPECT_NE(after, before);
    EXPECT_EQ(after.size(), before.size());
    EXPECT_EQ(after.left() % 8, 0);
    EXPECT_EQ(after.top() % 8, 0);
    EXPECT_TRUE(edit->GetEditState() & esCanUndo);
    edit->EditAction(eaUndo);
    EXPECT_EQ(item->GetBoundsRect(), before);
    // A click on the empty form selects the form.
    const QPoint empty = surface->GetRootItem()->GetBoundsRect().bottomRight() - QPoint(2, 2);
    ASSERT_TRUE(surface->ItemAtPoint(empty)->Equals(surface->GetRootItem()));
    base->InputHandler().MouseDown(surface->ItemAtPoint(empty), 0, empty, false, 0, 0);
    base->InputHandler().MouseUp(0, empty);
    ASSERT_EQ(surface->GetItemsCount(), 1);
    EXPECT_TRUE(surface->GetItems(0)->Equals(surface->GetRootItem()));
    EXPECT_FALSE(surface->GetGrabHandles()->GetSelection());
    // Through the form's own messages, as the mouse makes them: a right
    // click on the rectangle selects it and opens the local menu there.
    auto* zform = dynamic_cast<Zuv::TCustomForm*>(form);
    ASSERT_TRUE(zform);
    const auto mouse = [&](unsigned msg, QPoint p, std::uintptr_t keys) {
        Zuv::TMessage m{msg, keys, Zuv::MakeLParam(p.x(), p.y()), 0};
        zform->Dispatch(m);
    };
    kx::clearPoppedUpMenus();
    mouse(Zuv::WM_RBUTTONDOWN, inside, Zuv::MK_RBUTTON);
    mouse(Zuv::WM_RBUTTONUP, inside, 0);
    ASSERT_EQ(surface->GetItemsCount(), 1);
    EXPECT_TRUE(surface->GetItems(0)->Equals(item));
    ASSERT_EQ(kx::poppedUpMenus().size(), 1);
    EXPECT_EQ(kx::poppedUpMenus().first().Point, surface->ClientToScreen(inside));
    // A timer joins the form: it shows as an icon (the designer's package
    // brought the class bitmaps), and dragging the icon moves it onto the
    // grid, the place kept with the timer.
    EXPECT_EQ(kx::findPackageResource(QStringLiteral("BITMAP"), QStringLiteral("DEFAULT")),
              QStringLiteral(":/mdformdesigner/BITMAP/DEFAULT"));
    TComponent* timer = Supports<IDesigner>(root.get())->CreateComponent(Zuv::FindZuvClass(QStringLiteral("TTimer")));
    ASSERT_TRUE(timer);
    const IPtr<IItem> timerItem = surface->GetItem(timer);
    ASSERT_TRUE(Supports<IComponentItem>(timerItem));
    EXPECT_TRUE(Supports<IComponentItem>(timerItem)->GetVisible());
    const QRect iconAt = timerItem->GetBoundsRect();
    EXPECT_EQ(iconAt.size(), QSize(28, 28));
    const QPoint onIcon = iconAt.topLeft() + QPoint(14, 14);
    mouse(Zuv::WM_LBUTTONDOWN, onIcon, Zuv::MK_LBUTTON);
    mouse(Zuv::WM_MOUSEMOVE, onIcon + QPoint(9, 9), Zuv::MK_LBUTTON);
    mouse(Zuv::WM_MOUSEMOVE, onIcon + QPoint(17, 25), Zuv::MK_LBUTTON);
    mouse(Zuv::WM_LBUTTONUP, onIcon + QPoint(17, 25), 0);
    ASSERT_EQ(surface->GetItemsCount(), 1);
    EXPECT_TRUE(surface->GetItems(0)->Equals(timerItem));
    const QRect iconNow = timerItem->GetBoundsRect();
    EXPECT_EQ(iconNow.topLeft(), iconAt.topLeft() + QPoint(16, 24));
    EXPECT_EQ(timer->property("DesignInfo").toInt(), iconNow.top() << 16 | iconNow.left());
    // The form file keeps the icon's place.
    const QByteArray placed = ObjectBinaryToText(Supports<IInternalRoot>(root.get())->WriteToStream(QString()));
    EXPECT_TRUE(placed.contains(
        QStringLiteral("    Left = %1\r\n    Top = %2\r\n").arg(iconNow.left()).arg(iconNow.top()).toLatin1()))
        << placed.constData();
    // A rectangle dragged from the tool palette (the controls package put it
    // there) onto the form's window is made where it is dropped.
    IPtr<IOTABasePaletteItem> paletteItem =
        kx::PaletteServices()->GetBaseGroup()->FindItem(QStringLiteral("TRectangle"), true);
    ASSERT_TRUE(Supports<IOTAComponentPaletteItem>(paletteItem));
    const std::unique_ptr<QMimeData> drag(kx::NewPaletteDragData(paletteItem));
    QWidget& window = zform->Window();
    const QPoint dropAt(200, 400);
    const QPointF inWindow = window.mapFromGlobal(surface->ClientToScreen(dropAt));
    QDragEnterEvent enter(inWindow.toPoint(), Qt::CopyAction, drag.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(inWindow, Qt::CopyAction, drag.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &drop);
    EXPECT_TRUE(drop.isAccepted());
    auto* dropped = dynamic_cast<Zuv::TControl*>(form->FindComponent(QStringLiteral("Rectangle2")));
    ASSERT_TRUE(dropped);
    EXPECT_EQ(QPointF(dropped->Position.X(), dropped->Position.Y()), QPointF(dropAt));
    ASSERT_EQ(surface->GetItemsCount(), 1);
    EXPECT_TRUE(surface->GetItems(0)->Equals(surface->GetItem(dropped)));
    // An image list and an action list that shows its images: the list's
    // picture comes from a file (the package's default bitmap saved as
    // PNG), the IDE's action editor sees the images as a Loom list through
    // the framework's actions, and the form writes and reads back whole.
    TComponent* images =
        Supports<IDesigner>(root.get())->CreateComponent(Zuv::FindZuvClass(QStringLiteral("TImageList")));
    TComponent* actions =
        Supports<IDesigner>(root.get())->CreateComponent(Zuv::FindZuvClass(QStringLiteral("TActionList")));
    auto* imageList = dynamic_cast<Zuv::TImageList*>(images);
    auto* actionList = dynamic_cast<Zuv::TActionList*>(actions);
    ASSERT_TRUE(imageList && actionList);
    actionList->Images = imageList;
    QTemporaryDir pictures;
    const QString png = pictures.filePath(QStringLiteral("default.png"));
    ASSERT_TRUE(QImage(kx::findPackageResource(QStringLiteral("BITMAP"), QStringLiteral("DEFAULT"))).save(png));
    Zuv::TCustomSourceItem* source = imageList->Source().Add();
    source->SetName(QStringLiteral("Package"));
    Zuv::TCustomBitmapItem* picture = source->MultiResBitmap().Add();
    picture->FileName = png;
    std::unique_ptr<Zuv::TBitmap> loaded = picture->CreateBitmapFromFile();
    ASSERT_TRUE(loaded);
    picture->SetBitmap(*loaded);
    imageList->Destination().Add()->Layers().Add()->SetName(QStringLiteral("Package"));
    const TIDEActions& ideActions = FrameworkIDEActions(QStringLiteral("ZUV"));
    EXPECT_EQ(ideActions.BaseActionListClass(), Zuv::FindZuvClass(QStringLiteral("TCustomActionList")));
    std::unique_ptr<TImageList> shown = ideActions.CreateImageList(actionList);
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->Count(), 1);
    EXPECT_EQ(shown->Picture(0).size(), QSize(19, 19));
    const QByteArray withImages = Supports<IInternalRoot>(root.get())->WriteToStream(QString());
    const QByteArray imagesText = ObjectBinaryToText(withImages);
    EXPECT_TRUE(imagesText.contains("    Images = ImageList1\r\n")) << imagesText.constData();
    EXPECT_TRUE(imagesText.contains("        Name = 'Package'\r\n")) << imagesText.constData();
    // Read back as the designer reads a form of its unit's own class.
    std::unique_ptr<TComponent> reread =
        ZuvFormDesigner::ReadZuvRoot(withImages, kx::rootAncestors(formFile, withImages, QStringLiteral("TForm")));
    ASSERT_TRUE(reread);
    {
        Zuv::TZuvClassGroupScope group;
        EXPECT_EQ(WriteRootComponent(*reread), withImages);
    }
    // Select All, then Delete through the edit actions; the written root
    // then holds the form alone.
    EXPECT_TRUE(edit->GetEditState() & esCanSelectAll);
    edit->EditAction(eaSelectAll);
    edit->EditAction(eaDelete);
    EXPECT_TRUE(edit->GetEditState() & esCanUndo);
    const QByteArray text = ObjectBinaryToText(Supports<IInternalRoot>(root.get())->WriteToStream(QString()));
    EXPECT_TRUE(text.startsWith(formHead(root))) << text.constData();
    EXPECT_FALSE(text.contains("Rectangle")) << text.constData();
    EXPECT_FALSE(text.contains("Timer")) << text.constData();
    EXPECT_FALSE(text.contains("ImageList1")) << text.constData();
    root->Close();
    EXPECT_FALSE(FindModuleDesigner(formFile));
    // Its container went with it.
    EXPECT_EQ(designerView->Displayed(), nullptr);
    EXPECT_FALSE(designerView->ActiveDesigner());
    CloseFormDesignerEditor(formFile);
    EXPECT_EQ(host.app().warnings(), QStringList());
}

// The text of the newest form a preview app wrote; empty before the first.
QByteArray newestFormText(PreviewPeerProcess& peer)
{
    const int n = int(peer.linesStartingWith(QStringLiteral("form")).size());
    return n == 0 ? QByteArray() : ObjectBinaryToText(peer.form(n));
}

TEST(Journey, LivePreviewSendsEachChangeOfTheDesignedFormToAPreviewApp)
{
    // The host's settings: discovery on a port of this test, a password.
    kxtest::ReservedPort port;
    ASSERT_GT(port.port(), 0);
    auto& settings = kx::SettingsStore::instance();
    settings.setValue(rkBaseRegKey + QStringLiteral("\\Tethering"), QStringLiteral("DiscoveryPort"),
                      kx::SettingsValue::integerValue(port.port()));
    settings.setValue(rkBaseRegKey + QStringLiteral("\\LivePreview"), QStringLiteral("LivePreviewServicePassword"),
                      kx::SettingsValue::string(Cryptutils::EncryptPassword(QStringLiteral("journey-pw"))));
    MultiDeviceStartupFolder startup;
    JourneyHost host;
    ASSERT_EQ(host.errors(), QStringList());
    const QString report = host.app().report(false);
    EXPECT_TRUE(report.contains(QStringLiteral("\nechorelay: "))) << qPrintable(report);
    EXPECT_TRUE(report.contains(QStringLiteral("\ndevicepreview: "))) << qPrintable(report);

    // View > Broadcast to devices, after its separator; off and on again.
    TMenuItem* separator = host.menuItem(QStringLiteral("miLivePreviewSeparator"));
    TMenuItem* toggle = host.menuItem(QStringLiteral("miToggleLivePreviewBroadcast"));
    ASSERT_TRUE(separator && toggle);
    EXPECT_EQ(separator->Parent(), host.menuItem(QStringLiteral("ViewsMenu")));
    EXPECT_EQ(toggle->Caption(), QStringLiteral("Broadcast to devices"));
    auto broadcast = [&] {
        return settings.value(rkBaseRegKey + QStringLiteral("\\LivePreview"), QStringLiteral("LivePreviewBroadcast"))
            .value_or(kx::SettingsValue{})
            .integer;
    };
    EXPECT_EQ(broadcast(), 1);
    EXPECT_TRUE(host.click(QStringLiteral("miToggleLivePreviewBroadcast")));
    EXPECT_EQ(broadcast(), 0);
    EXPECT_TRUE(host.click(QStringLiteral("miToggleLivePreviewBroadcast")));
    EXPECT_EQ(broadcast(), 1);
    // The switch shows the package's broadcast picture in the main window's
    // View menu.
    host.app().showMainWindow();
    QCoreApplication::processEvents();
    QMainWindow* main = kx::hostMainWindow();
    ASSERT_TRUE(main);
    QAction* shown = nullptr;
    for (QAction* top : main->menuBar()->actions())
        if (top->menu())
            for (QAction* a : top->menu()->actions())
                if (a->text() == toggle->Caption()) shown = a;
    ASSERT_TRUE(shown);
    const QImage picture(kx::findPackageResource(QLatin1String(kx::rtBitmap), QStringLiteral("TOGGLEBROADCAST")));
    ASSERT_FALSE(picture.isNull()) << "devicepreview registered its bitmaps";
    EXPECT_EQ(shown->icon().pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32),
              picture.convertToFormat(QImage::Format_ARGB32));

    // A preview app joins; a wrong password does not.
    PreviewPeerProcess phone(port.port(), QStringLiteral("journey-pw"),
                             {QStringLiteral("--name"), QStringLiteral("Journey phone")});
    PreviewPeerProcess stranger(port.port(), QStringLiteral("guess"));
    ASSERT_TRUE(phone.waitForLine(QStringLiteral("connected"))) << qPrintable(phone.lines().join(u'\n'));
    ASSERT_TRUE(stranger.waitForLine(QStringLiteral("refused")));
    // Tools > Options > Glassview Live Preview lists the phone (once the
    // server has read its description); Cancel.
    QStringList listed;
    kx::setOptionsDialogRunner([&](kx::OptionsDialogState& state) -> TModalResult {
        TPropertySheet* page = state.ShowPage(QStringLiteral("User Interface.Form Designer.Glassview Live Preview"));
        auto* list = page && page->PageWidget() ? page->PageWidget()->findChild<QTreeWidget*>() : nullptr;
        if (!list) return mrCancel;
        phone.waitUntil([&] { return list->topLevelItemCount() > 0; });
        for (int i = 0; i < list->topLevelItemCount(); ++i) listed << list->topLevelItem(i)->text(0);
        return mrCancel;
    });
    EXPECT_TRUE(host.click(QStringLiteral("ToolsOptionsItem")));
    kx::setOptionsDialogRunner({});
    EXPECT_EQ(listed, QStringList{QStringLiteral("Journey phone")});

    // A multi-device form from File > New in its designer, a rectangle on
    // it; moving the rectangle changes it.
    const IPtr<IRoot> root = newMultiDeviceFormRoot(host);
    ASSERT_TRUE(root);
    ASSERT_TRUE(putFirstRectangle(root));
    auto* componentRoot = dynamic_cast<TComponentRoot*>(root.get());
    ASSERT_TRUE(componentRoot);
    IPtr<IComponentDesignSurface> surface = Supports<IComponentDesignSurface>(componentRoot->DesignSurface());
    auto* base = dynamic_cast<TDesignSurface*>(surface.get());
    ASSERT_TRUE(surface && base);
    // A device that joins while the form is in front gets it at once.
    PreviewPeerProcess late(port.port(), QStringLiteral("journey-pw"),
                            {QStringLiteral("--name"), QStringLiteral("Late phone")});
    ASSERT_TRUE(late.waitForLine(QStringLiteral("connected"))) << qPrintable(late.lines().join(u'\n'));
    ASSERT_TRUE(late.waitUntil([&] { return newestFormText(late).contains("object Rectangle1: TRectangle"); }))
        << qPrintable(late.lines().join(u'\n'));
    IPtr<IItem> item = surface->GetItem(root->GetRootComponent()->FindComponent(QStringLiteral("Rectangle1")));
    ASSERT_TRUE(item);
    const QPoint inside = item->ItemToClient(QPoint(2, 2));
    base->InputHandler().MouseDown(surface->ItemAtPoint(inside), 0, inside, false, 0, 0);
    base->InputHandler().MouseMove(0, inside + QPoint(9, 5));
    base->InputHandler().MouseUp(0, inside + QPoint(41, 33));
    ASSERT_TRUE(phone.waitUntil([&] { return !newestFormText(phone).isEmpty(); }))
        << qPrintable(phone.lines().join(u'\n'));
    const QByteArray text = newestFormText(phone);
    EXPECT_TRUE(text.startsWith(formHead(root))) << text.constData();
    EXPECT_TRUE(text.contains("object Rectangle1: TRectangle")) << text.constData();
    // Delete the rectangle: the app's form has it no more.
    auto edit = Supports<IEditHandler>(root.get());
    edit->EditAction(eaSelectAll);
    edit->EditAction(eaDelete);
    ASSERT_TRUE(phone.waitUntil([&] { return !newestFormText(phone).contains("Rectangle1"); }));
    root->Close();
}

TEST(Journey, AStyledControlsMenuOpensTheStyleDesignerWhoseStyleIsSavedAndLoadsBack)
{
    MultiDeviceStartupFolder startup;
    JourneyHost host;
    ASSERT_EQ(host.errors(), QStringList());
    EXPECT_TRUE(host.app().report(false).contains(QStringLiteral("\nmdstyleeditor: registered\n")));
    host.app().showMainWindow();
    const IPtr<IRoot> root = newMultiDeviceFormRoot(host);
    ASSERT_TRUE(root);
    TComponent* form = root->GetRootComponent();
    const IPtr<IDesigner> designer = Supports<IDesigner>(root.get());
    ASSERT_TRUE(form && designer);
    TComponent* button = designer->CreateComponent(Zuv::FindZuvClass(QStringLiteral("TButton")));
    ASSERT_TRUE(button);
    dynamic_cast<TZuvObject*>(button)->SetParent(dynamic_cast<TZuvObject*>(form));

    // The button's local menu: "Edit Custom Style..." makes the form a
    // style book and opens the designer on it.
    auto* componentRoot = dynamic_cast<TComponentRoot*>(root.get());
    ASSERT_TRUE(componentRoot);
    IPtr<IDesignLocalMenu140> local = Supports<IDesignLocalMenu140>(componentRoot->DesignSurface());
    ASSERT_TRUE(local);
    IPtr<IDesignerSelections> selection(new TDesignerSelections);
    selection->Add(button);
    IPtr<IPopupMenu> menu = local->BuildLocalMenuFor(selection, lmAll);
    ASSERT_TRUE(menu && menu->GetItems());
    IPtr<IMenuItem> entry;
    QStringList captions;
    for (int i = 0; i < menu->GetItems()->GetCount(); ++i) {
        captions << menu->GetItems()->GetItem(i)->GetCaption();
        if (captions.last() == QStringLiteral("Edit Custom Style...")) entry = menu->GetItems()->GetItem(i);
    }
    ASSERT_TRUE(entry) << captions.join(u'|').toStdString();
    kx::DialogScript::clear();
    entry->Click();
    auto* book = dynamic_cast<Zuv::TStyleBook*>(form->FindComponent(QStringLiteral("StyleBook1")));
    ASSERT_TRUE(book);
    ASSERT_TRUE(StyleWindow);
    TStyleController* controller = StyleWindow->Controller();
    ASSERT_TRUE(controller);
    EXPECT_EQ(controller->StyleBook(), book);
    EXPECT_FALSE(book->DesignInfo.IsPending()) << "the request went to the edit";
    QTabWidget* area = kx::editorArea();
    ASSERT_TRUE(area);
    QStringList tabs;
    for (int i = 0; i < area->count(); ++i) tabs << area->tabText(i);
    EXPECT_TRUE(tabs.contains(QStringLiteral("Style Designer"))) << tabs.join(u',').toStdString();
    ASSERT_TRUE(StyleWindow->Frame());
    EXPECT_TRUE(StyleWindow->Frame()->isAncestorOf(controller->DesignForm()->Window()));

    // The person adds a platform with the tool bar: the dialog offers the
    // targets of the registered styles and the iOS one is picked.
    auto* toolbar = dynamic_cast<TStyleDesignerToolbar*>(
        StyleWindow->Frame()->findChild<QWidget*>(QStringLiteral("StyleDesignerToolbar")));
    ASSERT_TRUE(toolbar) << "the designer shows its tool bar";
    EXPECT_EQ(controller->Toolbar()->Widget(), toolbar);
    QAction* addPlatform = toolbar->Action(QStringLiteral("PlatformAdd"));
    ASSERT_TRUE(addPlatform);
    QStringList offered;
    QString ios;
    kx::DialogScript::push(kx::DialogAnswer{mrOk, {}, {}, {}, [&offered, &ios](QWidget* dialog) {
                                                QListWidget* list =
                                                    static_cast<TSelectPlatformFrm*>(dialog)->PlatformList;
                                                for (int i = 0; i < list->count(); ++i)
                                                    offered << list->item(i)->text();
                                                const QList<QListWidgetItem*> found =
                                                    list->findItems(QStringLiteral("IOS"), Qt::MatchContains);
                                                if (found.isEmpty()) return;
                                                list->setCurrentItem(found.first());
                                                ios = found.first()->text();
                                            }});
    addPlatform->trigger();
    ASSERT_FALSE(ios.isEmpty()) << offered.join(u',').toStdString();
    ASSERT_TRUE(controller->PlatformExists(ios));
    EXPECT_EQ(toolbar->PlatformBox()->currentText(), ios);
    EXPECT_EQ(book->StyleCount(), 0) << "nothing reaches the book before the person applies";

    // The Structure view shows the style's tree: the custom style made for
    // the button is a node under the style's root, and picking it there
    // selects it in the designer and on the design form.
    TZuvObject* designStyle = controller->DesignStyle();
    ASSERT_TRUE(designStyle && designStyle->ChildrenCount() > 0);
    const IPtr<IOTAStructureView> view = StructureView();
    ASSERT_TRUE(view);
    const IPtr<IOTAStructureContext> shown = view->GetStructureContext();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown.get(), controller->Structure()->StructureContext().get());
    int rootCount = 0;
    ASSERT_EQ(shown->Get_RootNodeCount(rootCount), S_OK);
    ASSERT_EQ(rootCount, 1);
    IPtr<IOTAStructureNode> styleRoot;
    ASSERT_EQ(shown->GetRootStructureNode(0, styleRoot), S_OK);
    ASSERT_TRUE(styleRoot);
    // The first named style object in the tree (depth first).
    IPtr<IOTAStructureNode> customNode;
    TZuvObject* custom = nullptr;
    QStringList nodeCaptions;
    std::function<void(const IPtr<IOTAStructureNode>&)> walk = [&](const IPtr<IOTAStructureNode>& node) {
        for (int i = 0; i < node->GetChildCount(); ++i) {
            IPtr<IOTAStructureNode> child = node->GetStructureChild(i);
            nodeCaptions << child->GetCaption();
            auto n = Supports<IStyleStructureNode>(child);
            if (!customNode && n && n->GetStyleObject() && !n->GetStyleObject()->StyleName.isEmpty()) {
                customNode = child;
                custom = n->GetStyleObject();
            }
            walk(child);
        }
    };
    walk(styleRoot);
    ASSERT_TRUE(customNode) << nodeCaptions.join(u',').toStdString();
    EXPECT_EQ(customNode->GetCaption(), custom->StyleName);
    EXPECT_EQ(custom->Root(), designStyle->Root()) << "the tree shows the design style";
    kx::userSelectStructureNodes({customNode});
    IPtr<IDesignerSelections> picked(new TDesignerSelections);
    designer->GetSelections(picked);
    ASSERT_EQ(picked->GetCount(), 1);
    EXPECT_EQ(picked->Get(0), custom);
    EXPECT_EQ(controller->DesignForm()->Selected(), custom);

    // A style element drawn from a picture: the person selects it, presses
    // the dialog button of its SourceLinks row, adds a picture from files
    // in the links editor (its scales come from the files beside it and it
    // opens in the bitmap editor) and drags the source rectangle's
    // bottom-right handle 4 picture pixels in.
    auto* linked = new Zuv::TStyleObject;
    linked->SetParent(designStyle);
    controller->ObjectCreated(linked);
    ASSERT_FALSE(linked->StyleName.isEmpty());
    Zuv::TBitmapLink* first = linked->SourceLinks.Add();
    first->Scale = 1;
    linked->SourceLinks.Add()->Scale = 2;
    linked->SetSize(40, 20);
    QTemporaryDir pictures;
    const QString legacy =
        QStringLiteral("/usr/share/icons/Adwaita/%1x%1/legacy/accessories-calculator-symbolic.symbolic.png");
    ASSERT_TRUE(QFile::copy(legacy.arg(16), pictures.filePath(QStringLiteral("btn.png"))));
    ASSERT_TRUE(QFile::copy(legacy.arg(32), pictures.filePath(QStringLiteral("btn@2x.png"))));
    {
        IPtr<IDesignerSelections> only(new TDesignerSelections);
        only->Add(linked);
        TObjectInspector* inspector = showObjectInspector(host);
        ASSERT_TRUE(inspector);
        kx::PropInspServices()->SelectObjects(designer, only);
        TInspectorRows& rows = inspector->Rows();
        const int row = rows.Find(QStringLiteral("SourceLinks"));
        ASSERT_GE(row, 0) << rowNames(rows).join(u' ').toStdString();
        bool shown = false;
        kx::DialogScript::clearAsked();
        kx::DialogScript::push(kx::DialogAnswer{
            mrOk, {}, {}, {}, [&](QWidget* window) {
                auto* links = dynamic_cast<TBitmapLinksEditForm*>(window);
                ASSERT_TRUE(links);
                shown = true;
                EXPECT_EQ(links->StyleObject(), linked);
                EXPECT_EQ(links->StyleRoot(), designStyle);
                EXPECT_EQ(links->DefaultStyle(), controller->PlatformStyle());
                // The open dialog's answer, then the bitmap editor's.
                kx::DialogScript::pushFiles({pictures.filePath(QStringLiteral("btn.png"))});
                kx::DialogScript::push(mrOk);
                links->ActionButton(QStringLiteral("FileOpen1"))->click();
                EXPECT_EQ(linked->SourceLookup, QStringLiteral("btn.png"));
                EXPECT_EQ(first->SourceRect.Right, 16) << "the link takes the picture's size";
                TGrabHandle* corner = links->Handle(ghBottomRight);
                const int z = links->ImageScale();
                for (auto [type, at] : {std::pair{QEvent::MouseButtonPress, QPoint(4, 4)},
                                        {QEvent::MouseMove, QPoint(4 - 4 * z, 4 - 4 * z)},
                                        {QEvent::MouseButtonRelease, QPoint(4 - 4 * z, 4 - 4 * z)}}) {
                    QMouseEvent e(type, QPointF(at), corner->mapToGlobal(QPointF(at)),
                                  type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                                  type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
                    QApplication::sendEvent(corner, &e);
                }
                EXPECT_EQ(first->SourceRect.Right, 12);
                EXPECT_EQ(links->PreviewBitmap().Width(), 40) << "the preview draws the element";
            }});
        rows.Edit(row);
        ASSERT_TRUE(shown);
        // The links editor and, inside it, the file dialog and the bitmap
        // editor shown modally.
        int forms = 0, files = 0;
        for (const kx::DialogRecord& r : kx::DialogScript::asked()) {
            forms += r.kind == kx::DialogKind::Form;
            files += r.kind == kx::DialogKind::OpenFile;
        }
        EXPECT_EQ(forms, 2);
        EXPECT_EQ(files, 1);
        EXPECT_EQ(kx::DialogScript::pending(), 0);
        kx::PropInspServices()->SelectObjects(designer, IPtr<IDesignerSelections>(new TDesignerSelections));
    }
    IPtr<IDesignerSelections> afterLinks(new TDesignerSelections);
    designer->GetSelections(afterLinks);
    ASSERT_EQ(afterLinks->GetCount(), 1);
    EXPECT_EQ(afterLinks->Get(0), linked) << "the element is selected again after the editor";
    auto* picture = dynamic_cast<Zuv::TImage*>(Zuv::FindStyleResource(designStyle, QStringLiteral("btn.png")));
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->MultiResBitmap.ScaleArray(), (QList<double>{1, 2}));
    const QString linkedName = linked->StyleName;

    // The style goes to a file and into the book.
    auto* rect = new Zuv::TRectangle;
    rect->SetParent(controller->DesignStyle());
    controller->ObjectCreated(rect);
    EXPECT_EQ(rect->StyleName, QStringLiteral("Rectangle1Style"));
    QTemporaryDir dir;
    const QString styleFile = dir.filePath(QStringLiteral("phone.style"));
    controller->SaveStyle(styleFile);
    kx::DialogScript::push(mrYes);
    EXPECT_TRUE(
        kx::closeEditorViewAsked(IPtr<INTACustomEditorView>(static_cast<INTACustomEditorView150*>(StyleWindow))));
    EXPECT_FALSE(StyleWindow);
    ASSERT_GE(book->StyleCount(), 1);
    EXPECT_EQ(book->StyleItem(book->StyleCount() - 1)->Platform, ios);
    // The form keeps the book's styles.
    EXPECT_TRUE(ObjectBinaryToText(WriteRootComponent(*form)).contains("StyleItems = {"));

    // The book's editor opens a new edit, which loads the file back.
    IPtr<IComponentEditor> editor = GetComponentEditor(book, designer);
    ASSERT_TRUE(editor);
    editor->Edit();
    ASSERT_TRUE(StyleWindow);
    controller = StyleWindow->Controller();
    controller->ChangePlatform(QStringLiteral("Default"));
    controller->LoadStyle(styleFile);
    ASSERT_TRUE(controller->DesignStyle());
    EXPECT_TRUE(Zuv::FindStyleResource(controller->DesignStyle(), QStringLiteral("Rectangle1Style")));
    // The element read back keeps the link as the person left it, and
    // draws from the picture of its style.
    auto* reread = dynamic_cast<Zuv::TStyleObject*>(Zuv::FindStyleResource(controller->DesignStyle(), linkedName));
    ASSERT_TRUE(reread);
    ASSERT_EQ(reread->SourceLinks.Count(), 2);
    EXPECT_EQ(reread->SourceLinks.Links(0)->SourceRect.Right, 12);
    EXPECT_EQ(reread->SourceLinks.Links(1)->SourceRect.Right, 32);
    ASSERT_TRUE(reread->SourceImage());
    EXPECT_EQ(reread->SourceImage()->MultiResBitmap.Items(1)->Width(), 32);
    // So does the book's style, which the apply wrote.
    auto* applied = dynamic_cast<Zuv::TStyleObject*>(
        Zuv::FindStyleResource(book->StyleItem(book->StyleCount() - 1)->Style(), linkedName));
    ASSERT_TRUE(applied);
    EXPECT_EQ(applied->SourceLinks.Links(0)->SourceRect.Right, 12);
    kx::closeAllEditorViews();
    EXPECT_FALSE(StyleWindow);
    root->Close();
}

} // namespace
} // namespace journeys
