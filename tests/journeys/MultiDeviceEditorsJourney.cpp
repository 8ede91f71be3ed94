// The multi-device control editors in the running IDE, on forms opened with
// File > Open in their designer and the inspector of View > Object
// Inspector: the host loads them
// after the form designer and reports every palette page, class, editor,
// category and action they register; the structure view shows a ZUV form
// with the designer's nodes; a ZUV form opened by the ZUV designer is in
// the host's Structure view, and a design dialog bound to it hands the
// designer its selection and the object inspector the keyboard, which
// comes back when the edit ends; and when the package goes, nothing of it
// is left behind: no registration, proxy, hook or service, until it comes
// back.  A list view read from a form file is designed through the
// package's structure nodes, inspector rows and verbs: its design mode
// shows the prototype items, drawn and kept as a picture for a person.
// The rows and verbs of a designed form's list box, path, rectangle and
// language table open their dialogs, whose edits reach the components.  A
// model of a designed form loads a model file through its mesh-collection
// row.  (The image editors' journeys are in MultiDeviceImageEditorsJourney.)
#include "JourneyHost.h"
#include "JourneySteps.h"
#include "JourneyUI.h"

#include "hostcontrols/InspListBox.h"
#include "hostcore/PackageLoader.h"
#include "hostcore/Registrations.h"
#include "hostdesign/ComponentRoot.h"
#include "hostdesign/DesignRegistry.h"
#include "hostdesign/DesktopForms.h"
#include "hostdesign/EditWindows.h"
#include "hostdesign/MainMenu.h"
#include "hostdesign/ObjectInspector.h"
#include "hostdesign/PaletteWindow.h"
#include "hostdesign/PropertyCategories.h"
#include "hostdesign/Sprigs.h"
#include "loom/Dialogs.h"
#include "mdformdesigner/ZuvDesignWindows.h"
#include "mdformdesigner/ZuvIcons.h"
#include "zuv/Catalog.h"
#include "zuv/DesignHooks.h"
#include "zuv/ImageList.h"
#include "zuv/ListView.h"
#include "zuv/Model3D.h"
#include "zuv/Registration.h"

#include "loom/Classes.h"
#include "rtl/ObjectStream.h"

#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolTip>
#include <QTreeWidget>
#include <QUrl>

#include <gtest/gtest.h>

namespace journeys {
namespace {

using namespace Zuv;

QString sprigName(const TSprig* s) { return s ? s->SprigClass()->ClassName : QString(); }

// View > Object Inspector, the main window large enough to show the rows a
// person works on.
TObjectInspector* editorsInspector(JourneyHost& host)
{
    QMainWindow* before = kx::hostMainWindow();
    host.app().showMainWindow();
    if (before) {
        EXPECT_EQ(kx::hostMainWindow(), before) << "shown again, the main window is the same";
    }
    if (QMainWindow* main = kx::hostMainWindow()) main->resize(1600, 1400);
    TObjectInspector* inspector = showObjectInspector(host);
    QCoreApplication::processEvents();
    return inspector;
}

// A design dialog that counts the times the keyboard came back to it.
class TReturningWindow : public TZuvDesignWindow {
public:
    using TZuvDesignWindow::TZuvDesignWindow;
    void ForceActive() override
    {
        ++forced;
        TZuvDesignWindow::ForceActive();
    }
    int forced = 0;
};

// The captions the Structure view shows, depth first.
QStringList structureShown()
{
    QStringList out;
    const IPtr<IOTAStructureContext> context = StructureView() ? StructureView()->GetStructureContext() : nullptr;
    IPtr<IOTAStructureNode> root;
    if (!context || context->GetRootStructureNode(0, root) != S_OK) return out;
    std::function<void(const IPtr<IOTAStructureNode>&)> walk = [&](const IPtr<IOTAStructureNode>& n) {
        out << n->GetCaption();
        for (int i = 0; i < n->GetChildCount(); ++i) walk(n->GetStructureChild(i));
    };
    walk(root);
    return out;
}

void expectPackageInstalled(bool installed, const char* when)
{
    SCOPED_TRACE(when);
    TPresentationProxyFactory& proxies = TPresentationProxyFactory::Current();
    EXPECT_EQ(proxies.Find(QStringLiteral("TEdit"), TControlType::Platform) != nullptr, installed);
    EXPECT_EQ(proxies.Find(QStringLiteral("default-native")) != nullptr, installed);
    EXPECT_EQ(TBehaviorServices::Current().SupportsBehaviorService(IPresentedControlBehavior::IID, nullptr), installed);
    EXPECT_EQ(static_cast<bool>(TGestureManager::FDesignerHook), installed);
    EXPECT_EQ(ApplicationHWND() != 0, installed && ::Application() != nullptr);
    EXPECT_EQ(FindPaletteEntry(QStringLiteral("TMultiView")).Class != nullptr, installed);
    EXPECT_EQ(IsPropertyInCategory(sVisualCategoryName, QStringLiteral("TButton"), QStringLiteral("OnShow")),
              installed);
    EXPECT_EQ(kx::registrationsOf(QStringLiteral("mdcontroleditors")).isEmpty(), !installed);
    EXPECT_EQ(TPlatformServices::GetPlatformService(IZUVListViewPresentationService::IID) != nullptr, installed);
    EXPECT_EQ(kx::PaletteIcon(FindZuvClass(QStringLiteral("TFloatAnimation"))).isNull(), !installed);
}

// A form file with a list view: an image item appearance and a dynamic
// header with one text object.
const char kListViewForm[] = "object Form1: TForm\n"
                             "  object ListView1: TListView\n"
                             "    Size.Width = 320.0\n"
                             "    Size.Height = 200.0\n"
                             "    ItemAppearance.ItemAppearance = 'ImageListItem'\n"
                             "    ItemAppearance.ItemEditAppearance = 'ImageListItemDelete'\n"
                             "    ItemAppearance.HeaderAppearance = 'DynamicAppearance'\n"
                             "    ItemAppearanceObjects.HeaderObjects.ObjectsCollection = <\n"
                             "      item\n"
                             "        AppearanceObjectName = 'Text1'\n"
                             "        AppearanceClassName = 'TTextObjectAppearance'\n"
                             "      end>\n"
                             "  end\n"
                             "end\n";

// The list view as a person designs it: the structure view, the inspector,
// the verbs and the prototype items on the form.
void designAListView(JourneyHost& host, const QString& workFolder)
{
    const IPtr<IRoot> root =
        openFormTextWithFileMenu(host, QDir(workFolder).filePath(QStringLiteral("ListViewForm.zuv")), kListViewForm);
    ASSERT_TRUE(root);
    TComponent* form = root->GetRootComponent();
    auto* lv = dynamic_cast<TListView*>(form->FindComponent(QStringLiteral("ListView1")));
    ASSERT_NE(lv, nullptr);
    const IPtr<IDesigner> designer = Supports<IDesigner>(root);
    ASSERT_TRUE(designer);

    // The structure view: "ItemAppearance" under the list view, a node per
    // appearance, a node per object.
    std::unique_ptr<TRootSprig> tree = CreateRootSprig(form);
    TSprig* lvNode = tree->Find(lv);
    ASSERT_NE(lvNode, nullptr);
    EXPECT_EQ(sprigName(lvNode), QStringLiteral("TListViewSprig"));
    ASSERT_EQ(lvNode->Count(), 1);
    TSprig* appearances = lvNode->Items(0);
    EXPECT_EQ(appearances->Caption(), QStringLiteral("ItemAppearance"));
    ASSERT_EQ(appearances->Count(), 4);
    TSprig* itemNode = appearances->Items(0);
    TSprig* headerNode = appearances->Items(2);
    EXPECT_EQ(itemNode->Caption(), QStringLiteral("Item"));
    QStringList objects;
    for (int i = 0; i < itemNode->Count(); ++i) objects << itemNode->Items(i)->Caption();
    EXPECT_EQ(objects, (QStringList{"Text", "Image", "Accessory"}));

    // Selecting the header node shows its appearance, its "Objects" row,
    // its object and the adding row in the inspector.
    TObjectInspector* shown = editorsInspector(host);
    ASSERT_TRUE(shown);
    TObjectInspector& inspector = *shown;
    IPtr<IDesignerSelections> selection(new TDesignerSelections);
    selection->Add(headerNode->Item());
    kx::PropInspServices()->SelectObjects(designer, selection);
    EXPECT_EQ(rowNames(inspector.Rows()), (QStringList{"Appearance", "Height", "Objects", "Text1", "+"}));
    const int appearanceRow = inspector.Rows().Find(QStringLiteral("Appearance"));
    ASSERT_GE(appearanceRow, 0);
    EXPECT_EQ(inspector.Rows().Value(appearanceRow), QStringLiteral("DynamicAppearance"));
    EXPECT_TRUE(inspector.Rows().Values(appearanceRow).contains(QStringLiteral("ListHeader")));
    kx::PropInspServices()->SetSelection(nullptr);

    // "Toggle DesignMode" on the item node: three prototype items.
    IPtr<IDesignerSelections> itemSelection(new TDesignerSelections);
    itemSelection->Add(itemNode->Item());
    IPtr<ISelectionEditor> verbs;
    for (const IPtr<ISelectionEditor>& e : GetSelectionEditors(itemSelection, designer))
        if (e->GetVerbCount() == 2 && e->GetVerb(1) == QStringLiteral("Toggle DesignMode")) verbs = e;
    ASSERT_TRUE(verbs);
    verbs->ExecuteVerb(1, itemSelection);
    ASSERT_NE(lv->Presentation(), nullptr);
    ASSERT_EQ(lv->Items()->Count(), 3);
    QStringList shims;
    for (int i = 0; i < lv->ChildrenCount(); ++i)
        if (!lv->Children(i)->Stored) shims << lv->Children(i)->Name();
    EXPECT_EQ(shims, (QStringList{"background_rect", "HeaderPrototype0", "ItemPrototype1", "FooterPrototype2"}));

    // Drawn: the plain item's sample picture in its place, kept for a person.
    TBitmap bitmap(320, 200);
    bitmap.Clear(TAlphaColors::White);
    ASSERT_TRUE(bitmap.Canvas().BeginScene());
    lv->PaintTo(bitmap.Canvas(), TRectF(0, 0, 320, 200));
    bitmap.Canvas().EndScene();
    const QString folder = QDir::current().filePath(QStringLiteral("screenshots"));
    QDir().mkpath(folder);
    bitmap.Image().save(QDir(folder).filePath(QStringLiteral("journey-listview-design-mode.png")));
    const QImage sample = lv->Items()->Item(1)->Data(QStringLiteral("Image")).value<QImage>();
    ASSERT_EQ(sample.size(), QSize(100, 100));
    EXPECT_EQ(bitmap.Image().pixel(24, 56), sample.pixel(50, 80));

    // Off again: the real items, nothing kept; the form writes no shim.
    verbs->ExecuteVerb(1, itemSelection);
    EXPECT_EQ(lv->Presentation(), nullptr);
    EXPECT_EQ(lv->Items(), lv->OwnItems());
    EXPECT_FALSE(ObjectBinaryToText(WriteRootComponent(*form)).contains("Prototype"));
    tree.reset();
    root->Close();
}

TEST(Journey, MultiDeviceEditorsRegisterTheirTableAndLeaveNothingBehindWhenTheyGo)
{
    JourneyHost host;
    ASSERT_EQ(host.errors(), QStringList());
    const QString report = host.app().report(false);
    const qsizetype designer = report.indexOf(QStringLiteral("\nmdformdesigner: registered\n"));
    const qsizetype editors = report.indexOf(QStringLiteral("\nmdcontroleditors: registered\n"));
    ASSERT_GE(designer, 0);
    ASSERT_GT(editors, designer);
    for (const char* line : {"  component: Standard.TButton", "  component: Common Controls.TMultiView",
                             "  component: Effects.TRasterEffect", "  component: WinX.TWindowsStore",
                             "  component editor: TMultiView: TMultiViewEditor",
                             "  selection editor: TLight: TLightSelectionEditor", "  sprig: TListView: TListViewSprig",
                             "  property category: Visual: type TAlphaColor", "  action class: File.TFileExit"})
        EXPECT_TRUE(report.mid(editors).contains(QString::fromLatin1(line))) << line;
    expectPackageInstalled(true, "at start-up");

    // The host's palette shows the classes with the pictures the packages
    // carry: the class's own, else the designer's default one.
    {
        // A person opens it from the View menu.
        ::TMenuItem* item = kx::HostMainMenu()->FindItem(QStringLiteral("ViewToolPaletteItem"));
        ASSERT_TRUE(item);
        item->Click();
        TComponentPaletteWindow* palette = nullptr;
        for (QWidget* w : QApplication::allWidgets())
            if (auto* p = dynamic_cast<TComponentPaletteWindow*>(w); p && p->isVisible()) palette = p;
        ASSERT_TRUE(palette);
        ASSERT_TRUE(palette->isVisible());
        auto shown = [&](const char* page, const char* className) {
            QTreeWidgetItem* item = palette->FindItem(QString::fromLatin1(page), QString::fromLatin1(className));
            return item ? item->icon(0).pixmap(24, 24).toImage().convertToFormat(QImage::Format_ARGB32) : QImage();
        };
        const QImage animation = shown("Animations", "TFloatAnimation");
        ASSERT_EQ(animation.size(), QSize(24, 24));
        EXPECT_EQ(
            animation,
            ZuvSurface::ResourceClassBitmap(QStringLiteral("TFLOATANIMATION")).convertToFormat(QImage::Format_ARGB32));
        EXPECT_NE(animation, shown("Animations", "TColorAnimation"));
        const QImage fallback =
            ZuvSurface::ResourceClassBitmap(QStringLiteral("DEFAULT")).convertToFormat(QImage::Format_ARGB32);
        ASSERT_FALSE(fallback.isNull());
        EXPECT_EQ(shown("Standard", "TButton"), fallback);
        EXPECT_EQ(shown("Dialogs", "TOpenDialog"), fallback);
        palette->close();
    }

    // The structure view of a ZUV form: the designer's node classes.
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    {
        const IPtr<IRoot> root = openFormTextWithFileMenu(
            host, work.filePath(QStringLiteral("Form1.zuv")),
            "object Form1: TForm\n  object Panel1: TPanel\n    object Button1: TButton\n    end\n  end\nend\n");
        ASSERT_TRUE(root);
        TComponent* form = root->GetRootComponent();
        TComponent* panel = form->FindComponent(QStringLiteral("Panel1"));
        TComponent* button = form->FindComponent(QStringLiteral("Button1"));
        ASSERT_TRUE(panel && button);
        std::unique_ptr<TRootSprig> tree = CreateRootSprig(form);
        EXPECT_EQ(sprigName(tree.get()), QStringLiteral("TCommonCustomFormRootSprig"));
        EXPECT_EQ(tree->ImageIndex, 9);
        TSprig* panelNode = tree->Find(panel);
        TSprig* buttonNode = tree->Find(button);
        ASSERT_TRUE(panelNode && buttonNode);
        EXPECT_EQ(sprigName(panelNode), QStringLiteral("TControlSprig"));
        EXPECT_EQ(buttonNode->Parent(), panelNode);
        EXPECT_EQ(buttonNode->Caption(), QStringLiteral("Button1: TButton"));
        EXPECT_FALSE(buttonNode->DragOver(panelNode)) << "a node onto its own child";
        EXPECT_TRUE(tree->DragDrop(buttonNode));
        EXPECT_EQ(dynamic_cast<TZuvObject*>(button)->Parent(), dynamic_cast<TZuvObject*>(form));

        // The inspector shows the button; a person opens a row's drop-down
        // and picks another value.
        const IPtr<IDesigner> designer = Supports<IDesigner>(root);
        ASSERT_TRUE(designer);
        IPtr<IDesignerSelections> selection(new TDesignerSelections);
        selection->Add(button);
        TObjectInspector* shown = editorsInspector(host);
        ASSERT_TRUE(shown);
        TObjectInspector& inspector = *shown;
        kx::PropInspServices()->SelectObjects(designer, selection);
        TInspectorRows& rows = inspector.Rows();
        ASSERT_GT(rows.Count(), 0);
        int row = -1;
        for (int i = 0; i < rows.Count() && row < 0; ++i)
            if (rows.Attributes(i).contains(paValueList) && rows.Values(i).size() >= 2) row = i;
        ASSERT_GE(row, 0) << "a row with a value list";
        const QString path = rows.At(row).Path;
        const QStringList values = rows.Values(row);
        const int other = values.indexOf(rows.Value(row)) == 0 ? 1 : 0;
        inspector.List()->SetItemIndex(row);
        click(inspector.List()->viewport(), inspector.List()->ButtonRect(row).center());
        auto* drop = qobject_cast<QListWidget*>(inspector.DropDownControl());
        ASSERT_NE(drop, nullptr) << qPrintable(path);
        ASSERT_EQ(drop->count(), values.size());
        click(drop->viewport(), drop->visualItemRect(drop->item(other)).center());
        EXPECT_EQ(inspector.DropDownControl(), nullptr);
        EXPECT_EQ(rows.Value(rows.Find(path)), values.at(other)) << qPrintable(path);
        kx::PropInspServices()->SetSelection(nullptr);
        tree.reset();
        root->Close();
    }

    designAListView(host, work.path());
    // A ZUV form opened by the ZUV designer is what the Structure view
    // shows; a design dialog bound to it works through that designer.
    {
        const IPtr<IComponentDesigner> zuv = Designers()->FindByExtension(QStringLiteral("zuv"));
        ASSERT_TRUE(zuv);
        const IPtr<IRoot> root =
            openFormTextWithFileMenu(host, work.filePath(QStringLiteral("EditorsForm.zuv")),
                                     "object EditorsForm: TForm\r\n  object Button1: TButton\r\n  end\r\nend\r\n");
        ASSERT_TRUE(root);
        TComponent* button = root->GetRootComponent()->FindComponent(QStringLiteral("Button1"));
        ASSERT_TRUE(button);
        EXPECT_EQ(structureShown(), (QStringList{"EditorsForm: TForm", "Button1: TButton"}));
        const IPtr<IDesigner> designer = Supports<IDesigner>(root.get());
        TReturningWindow dialog;
        dialog.SetDesigner(designer);
        EXPECT_EQ(dialog.ComponentDesigner(), zuv);
        IPtr<IDesignerSelections> selection(new TDesignerSelections);
        selection->Add(button);
        dialog.SetSelection(selection);
        IPtr<IDesignerSelections> selected(new TDesignerSelections);
        designer->GetSelections(selected);
        ASSERT_EQ(selected->GetCount(), 1);
        EXPECT_EQ(selected->Get(0), button);
        // The typed character starts the edit of the inspector's row; the
        // value taken, the dialog comes forward again.
        TObjectInspector* shown = editorsInspector(host);
        ASSERT_TRUE(shown);
        TObjectInspector& inspector = *shown;
        kx::PropInspServices()->SelectObjects(designer, selection);
        const int opacityRow = inspector.Rows().Find(QStringLiteral("Opacity"));
        ASSERT_GE(opacityRow, 0);
        inspector.List()->SetItemIndex(opacityRow);
        dialog.ActivateInspector(QChar(u'0'));
        EXPECT_EQ(inspector.ValueEdit()->text(), QStringLiteral("0"));
        inspector.ValueEdit()->setText(QStringLiteral("0.5"));
        emit inspector.ValueEdit()->returnPressed();
        EXPECT_EQ(dynamic_cast<TZuvObject*>(button)->Opacity, 0.5);
        EXPECT_EQ(dialog.forced, 1);
        kx::PropInspServices()->SetSelection(nullptr);
        root->Close();
        EXPECT_TRUE(structureShown().isEmpty());
    }

    // The package goes and comes back through the real loader.  The
    // inspector's kept selections hold rows the package's editors made: they
    // go before the package does.
    ASSERT_FALSE(kx::PropInspServices()->History().isEmpty());
    kx::PackageLoader* loader = kx::PackageLoader::host();
    ASSERT_TRUE(loader);
    // The style designer, which requires the package, goes first and comes
    // back after it.
    for (int round = 0; round < 2; ++round) {
        QString error;
        ASSERT_TRUE(kx::UnloadPackage(loader->handleOf(QStringLiteral("mdstyleeditor")), &error)) << qPrintable(error);
        ASSERT_TRUE(kx::UnloadPackage(loader->handleOf(QStringLiteral("mdcontroleditors")), &error))
            << qPrintable(error);
        EXPECT_TRUE(kx::PropInspServices()->History().isEmpty());
        expectPackageInstalled(false, "without the package");
        const QDir folder(JourneyHost::packageFolder());
        ASSERT_NE(kx::LoadPackage(folder.filePath(QStringLiteral("mdcontroleditors.so")), &error), kx::PackageHandle(0))
            << qPrintable(error);
        ASSERT_NE(kx::LoadPackage(folder.filePath(QStringLiteral("mdstyleeditor.so")), &error), kx::PackageHandle(0))
            << qPrintable(error);
        expectPackageInstalled(true, "loaded again");
    }
    EXPECT_EQ(host.errors(), QStringList());
}

// A person designs a ZUV form with the loaded editors: the list box's
// context menu adds items, the path's row opens the path designer whose OK
// writes the path, the rectangle's fill colour gets an animation, its left
// gesture an action, and the language component opens the language
// designer.
TEST(Journey, MultiDeviceEditorsEditPathsItemsAndLanguagesOfADesignedForm)
{
    JourneyHost host;
    ASSERT_EQ(host.errors(), QStringList());
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    const IPtr<IRoot> root = openFormTextWithFileMenu(host, work.filePath(QStringLiteral("Form1.zuv")),
                                                      "object Form1: TForm\n"
                                                      "  object ListBox1: TListBox\n  end\n"
                                                      "  object Path1: TPath\n  end\n"
                                                      "  object Lang1: TLang\n  end\n"
                                                      "  object Rectangle1: TRectangle\n  end\n"
                                                      "end\n");
    ASSERT_TRUE(root);
    TComponent* form = root->GetRootComponent();
    const IPtr<IDesigner> designer = Supports<IDesigner>(root);
    ASSERT_TRUE(designer);
    // What the person drops on the form later, named as the designer names
    // it.
    auto make = [&](const char* cls, const char* name) {
        TComponent* c = designer->CreateComponent(FindZuvClass(QString::fromLatin1(cls)));
        EXPECT_EQ(c->Name(), QString::fromLatin1(name));
        if (auto* o = dynamic_cast<TZuvObject*>(c); o && !o->Parent()) o->SetParent(dynamic_cast<TZuvObject*>(form));
        return c;
    };
    TComponent* list = form->FindComponent(QStringLiteral("ListBox1"));
    auto* path = dynamic_cast<TPath*>(form->FindComponent(QStringLiteral("Path1")));
    TComponent* lang = form->FindComponent(QStringLiteral("Lang1"));
    auto* rectangle = dynamic_cast<TRectangle*>(form->FindComponent(QStringLiteral("Rectangle1")));
    ASSERT_TRUE(list && lang);
    ASSERT_TRUE(path);
    ASSERT_TRUE(rectangle);
    kx::DialogScript::clear();

    // The list box's context menu: the registered item editor.
    IPtr<IComponentEditor> listEditor = GetComponentEditor(list, designer);
    ASSERT_TRUE(listEditor);
    ASSERT_EQ(listEditor->GetVerbCount(), 3);
    EXPECT_EQ(listEditor->GetVerb(0), QStringLiteral("Items Editor..."));
    EXPECT_EQ(listEditor->GetVerb(2), QStringLiteral("Add TListBoxItem"));
    listEditor->ExecuteVerb(2);
    ASSERT_EQ(dynamic_cast<TZuvObject*>(list)->ChildrenCount(), 1);
    EXPECT_EQ(dynamic_cast<TZuvObject*>(list)->Children(0)->Name(), QStringLiteral("ListBoxItem1"));
    EXPECT_TRUE(designer->IsModified());

    // The path's row in the inspector: "(PathData)", and its dialog.
    IPtr<IDesignerSelections> selection(new TDesignerSelections);
    selection->Add(path);
    TObjectInspector* shown = editorsInspector(host);
    ASSERT_TRUE(shown);
    TObjectInspector& inspector = *shown;
    kx::DialogScript::clear();
    kx::PropInspServices()->SelectObjects(designer, selection);
    TInspectorRows& rows = inspector.Rows();
    const int data = rows.Find(QStringLiteral("Data"));
    ASSERT_GE(data, 0);
    EXPECT_EQ(rows.Value(data), QStringLiteral("(PathData)"));
    kx::DialogAnswer ok;
    ok.onForm = [](QWidget* dialog) {
        auto* memo = dialog->findChild<QPlainTextEdit*>(QStringLiteral("PathData"));
        ASSERT_TRUE(memo);
        memo->setPlainText(QStringLiteral("M 0 0 L 20 0 L 10 15 Z"));
    };
    ok.press = QStringList{QStringLiteral("OK")};
    kx::DialogScript::push(ok);
    rows.Edit(data);
    EXPECT_EQ(path->Data.Data(), QStringLiteral("M 0,0 L 20,0 L 10,15 Z"));
    ASSERT_FALSE(kx::DialogScript::asked().isEmpty());
    EXPECT_EQ(kx::DialogScript::asked().last().caption, QStringLiteral("Path Designer"));
    kx::PropInspServices()->SetSelection(nullptr);

    // The rectangle's Fill row opens the brush designer on the fill: its
    // gradient tab makes the fill a gradient, and a press on the gradient
    // bar adds a stop, straight into the fill.
    IPtr<IDesignerSelections> shapes(new TDesignerSelections);
    shapes->Add(rectangle);
    kx::PropInspServices()->SelectObjects(designer, shapes);
    const int fill = rows.Find(QStringLiteral("Fill"));
    ASSERT_GE(fill, 0);
    EXPECT_EQ(rows.Value(fill), QStringLiteral("(Brush)"));
    kx::DialogAnswer brush;
    brush.result = mrCancel;
    brush.onForm = [](QWidget* dialog) {
        auto* tabs = dialog->findChild<QTabWidget*>(QStringLiteral("BrushTabControl"));
        ASSERT_TRUE(tabs);
        tabs->setCurrentIndex(2);
        auto* bar = dialog->findChild<QWidget*>(QStringLiteral("gradEditor"));
        ASSERT_TRUE(bar);
        bar->resize(215, 40);
        const QPointF at(107, 5);
        QMouseEvent press(QEvent::MouseButtonPress, at, bar->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(bar, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, bar->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(bar, &release);
    };
    kx::DialogScript::push(brush);
    rows.Edit(fill);
    EXPECT_EQ(kx::DialogScript::asked().last().caption, QStringLiteral("Brush Designer"));
    EXPECT_EQ(rectangle->Fill.Kind, TBrushKind::Gradient);
    ASSERT_EQ(rectangle->Fill.Gradient.Points.size(), 3);
    EXPECT_DOUBLE_EQ(rectangle->Fill.Gradient.Points[1].Offset, 0.5);
    kx::PropInspServices()->SetSelection(nullptr);

    // The rectangle's fill colour is animated from its row's drop-down: the
    // colours are listed, each with its swatch, and "Create New
    // TColorAnimation" puts a colour animation under the rectangle, bound
    // to the row; the row then expands into a row for that animation, whose
    // edit selects it.
    designer->SelectComponent(rectangle);
    kx::PropInspServices()->SelectObjects(designer, shapes);
    rows.Expand(rows.Find(QStringLiteral("Fill")));
    int color = rows.Find(QStringLiteral("Fill.Color"));
    ASSERT_GE(color, 0);
    EXPECT_EQ(rows.Value(color), AlphaColorToString(rectangle->Fill.Color));
    EXPECT_FALSE(rows.Expandable(color));
    const auto entries = rows.DropDown(color, 120);
    ASSERT_GT(entries.size(), 2u);
    EXPECT_EQ(entries.front().Value, QStringLiteral("Null"));
    EXPECT_EQ(entries.front().Size.height(), 18);
    EXPECT_EQ(entries.back().Value, QStringLiteral("Create New TColorKeyAnimation"));
    ASSERT_EQ(entries[entries.size() - 2].Value, QStringLiteral("Create New TColorAnimation"));
    rows.PickDropDown(color, int(entries.size()) - 2);
    ASSERT_EQ(rectangle->ChildrenCount(), 1);
    auto* animation = dynamic_cast<TColorAnimation*>(rectangle->Children(0));
    ASSERT_TRUE(animation);
    EXPECT_EQ(animation->PropertyName, QStringLiteral("Fill.Color"));
    EXPECT_EQ(animation->Owner(), form);
    rows.Rebuild();
    rows.Expand(rows.Find(QStringLiteral("Fill")));
    color = rows.Find(QStringLiteral("Fill.Color"));
    ASSERT_GE(color, 0);
    EXPECT_EQ(rows.Value(color), AlphaColorToString(rectangle->Fill.Color));
    ASSERT_TRUE(rows.Expandable(color));
    rows.Expand(color);
    const int animationRow = rows.Find(QStringLiteral("Fill.Color.") + animation->Name());
    ASSERT_GE(animationRow, 0) << animation->Name().toStdString();
    rows.Edit(animationRow);
    IPtr<IDesignerSelections> chosen(new TDesignerSelections);
    designer->GetSelections(chosen);
    ASSERT_EQ(chosen->GetCount(), 1);
    EXPECT_EQ(chosen->Get(0), animation);
    kx::PropInspServices()->SetSelection(nullptr);

    // The rectangle reacts to a gesture: a person gives its touch manager
    // the form's gesture manager, opens the standard gestures and picks an
    // action from the "Left" gesture's drop-down; the gesture is checked with
    // that action, and the form file keeps both.
    auto* gestureManager = dynamic_cast<TGestureManager*>(make("TGestureManager", "GestureManager1"));
    make("TActionList", "ActionList1");
    TComponent* action = make("TAction", "Action1");
    ASSERT_TRUE(gestureManager);
    designer->SelectComponent(rectangle);
    kx::PropInspServices()->SelectObjects(designer, shapes);
    rows.Expand(rows.Find(QStringLiteral("Touch")));
    int gestures = rows.Find(QStringLiteral("Touch.Gestures"));
    ASSERT_GE(gestures, 0);
    EXPECT_EQ(rows.At(gestures - 1).Path, QStringLiteral("Touch.GestureManager")) << "the second row";
    EXPECT_EQ(rows.Value(gestures), QStringLiteral("(Assign GestureManager)"));
    EXPECT_FALSE(rows.Expandable(gestures));
    const int managerRow = rows.Find(QStringLiteral("Touch.GestureManager"));
    ASSERT_TRUE(rows.Values(managerRow).contains(QStringLiteral("GestureManager1")));
    rows.SetValue(managerRow, QStringLiteral("GestureManager1"));
    EXPECT_EQ(rectangle->Touch.GestureManager.data(), gestureManager);
    gestures = rows.Find(QStringLiteral("Touch.Gestures"));
    ASSERT_GE(gestures, 0);
    EXPECT_EQ(rows.Value(gestures), QString());
    ASSERT_TRUE(rows.Expandable(gestures));
    rows.Expand(gestures);
    int standard = rows.Find(QStringLiteral("Touch.Gestures.Standard"));
    ASSERT_GE(standard, 0);
    EXPECT_EQ(rows.Value(standard), QStringLiteral("[]"));
    rows.Expand(standard);
    int left = rows.Find(QStringLiteral("Touch.Gestures.Standard.Left"));
    ASSERT_GE(left, 0);
    EXPECT_EQ(rows.Find(QStringLiteral("Touch.Gestures.Standard.Loop")), left + 33) << "34 standard gestures";
    ASSERT_TRUE(inspector.OpenDropDown(left));
    auto* actions = qobject_cast<QListWidget*>(inspector.DropDownControl());
    ASSERT_NE(actions, nullptr);
    const QList<QListWidgetItem*> found = actions->findItems(QStringLiteral("Action1"), Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1);
    click(actions->viewport(), actions->visualItemRect(found[0]).center());
    EXPECT_EQ(inspector.DropDownControl(), nullptr);
    ASSERT_TRUE(rectangle->Touch.FindGesture(zgLeft));
    EXPECT_EQ(rectangle->Touch.FindGesture(zgLeft)->Action.data(), action);
    EXPECT_EQ(rows.Value(rows.Find(QStringLiteral("Touch.Gestures.Standard.Left"))), QStringLiteral("Action1"));
    EXPECT_EQ(rows.Value(rows.Find(QStringLiteral("Touch.Gestures.Standard"))), QStringLiteral("[Left]"));
    // The person clicks the check box of "Circle" in the inspector's
    // window: the gesture is chosen without an action; resting on the row
    // names the gesture and its identifier.  A second click on "Left"
    // drops that gesture.
    inspector.Refresh();
    TInspListBox* inspList = inspector.List();
    const int circle = rows.Find(QStringLiteral("Touch.Gestures.Standard.Circle"));
    ASSERT_GE(circle, 0);
    inspList->SetTopRow(circle - 1);
    const QRect circleValue = inspList->ValueRect(circle);
    ASSERT_FALSE(circleValue.isEmpty());
    const QPoint circleBox(circleValue.left() + 4, circleValue.center().y());
    click(inspList->viewport(), circleBox);
    ASSERT_TRUE(rectangle->Touch.FindGesture(zgCircle)) << "the click checks the gesture";
    EXPECT_EQ(rectangle->Touch.FindGesture(zgCircle)->Action.data(), nullptr);
    EXPECT_EQ(rows.Value(rows.Find(QStringLiteral("Touch.Gestures.Standard"))), QStringLiteral("[Left,Circle]"));
    QToolTip::hideText();
    QHelpEvent rest(QEvent::ToolTip, circleBox, inspList->viewport()->mapToGlobal(circleBox));
    QApplication::sendEvent(inspList->viewport(), &rest);
    EXPECT_EQ(QToolTip::text(), QStringLiteral("Name: Circle  ID: zgCircle"));
    QToolTip::hideText();
    const int leftRow = rows.Find(QStringLiteral("Touch.Gestures.Standard.Left"));
    inspList->SetTopRow(leftRow);
    const QRect leftValue = inspList->ValueRect(leftRow);
    ASSERT_FALSE(leftValue.isEmpty());
    click(inspList->viewport(), QPoint(leftValue.left() + 4, leftValue.center().y()));
    EXPECT_FALSE(rectangle->Touch.FindGesture(zgLeft)) << "a click on a checked box drops the gesture";
    EXPECT_EQ(rows.Value(rows.Find(QStringLiteral("Touch.Gestures.Standard"))), QStringLiteral("[Circle]"));
    click(inspList->viewport(), QPoint(leftValue.left() + 4, leftValue.center().y()));
    ASSERT_TRUE(rectangle->Touch.FindGesture(zgLeft)) << "and a third click chooses it again";

    const QByteArray formText = ObjectBinaryToText(WriteRootComponent(*form));
    EXPECT_TRUE(formText.contains("    Touch.GestureManager = GestureManager1\r\n")) << formText.constData();
    EXPECT_TRUE(formText.contains("    Touch.GestureData = (\r\n")) << formText.constData();
    kx::PropInspServices()->SetSelection(nullptr);

    // The language component: a double-click opens the language designer.
    IPtr<IComponentEditor> langEditor = GetComponentEditor(lang, designer);
    ASSERT_TRUE(langEditor);
    kx::DialogScript::push(mrCancel);
    langEditor->Edit();
    EXPECT_EQ(kx::DialogScript::asked().last().caption, QStringLiteral("Language Designer"));
    kx::DialogScript::clear();
    EXPECT_EQ(host.errors(), QStringList());
}

// A person loads a model file into a model of a designed form: the
// model's "MeshCollection" row in the inspector opens the mesh collection
// editor, whose Load... asks for the file among the import's file types;
// OK puts the file's meshes into the model and marks the form modified.
// A second visit's Clear, then OK, empties the model again.
TEST(Journey, MultiDeviceEditorsLoadAModelThroughItsMeshCollectionRow)
{
    JourneyHost host;
    ASSERT_EQ(host.errors(), QStringList());
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const IPtr<IRoot> root = openFormTextWithFileMenu(host, dir.filePath(QStringLiteral("Form1.zuv")),
                                                      "object Form1: TForm\n  object Viewport3D1: TViewport3D\n"
                                                      "    object Model3D1: TModel3D\n    end\n  end\nend\n");
    ASSERT_TRUE(root);
    auto* model = dynamic_cast<TModel3D*>(root->GetRootComponent()->FindComponent(QStringLiteral("Model3D1")));
    ASSERT_TRUE(model);
    EXPECT_EQ(model->Parent(),
              dynamic_cast<TZuvObject*>(root->GetRootComponent()->FindComponent(QStringLiteral("Viewport3D1"))));
    const IPtr<IDesigner> designer = Supports<IDesigner>(root);
    ASSERT_TRUE(designer);

    // A person's model file: a cube of six squares.
    const QString file = dir.filePath(QStringLiteral("crate.obj"));
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("o crate\nv -1 -1 -1\nv 1 -1 -1\nv 1 1 -1\nv -1 1 -1\nv -1 -1 1\nv 1 -1 1\nv 1 1 1\nv -1 1 1\n"
                  "f 1 4 3 2\nf 5 6 7 8\nf 1 2 6 5\nf 2 3 7 6\nf 3 4 8 7\nf 4 1 5 8\n");
    }

    IPtr<IDesignerSelections> selection(new TDesignerSelections);
    selection->Add(model);
    TObjectInspector* shown = editorsInspector(host);
    ASSERT_TRUE(shown);
    kx::DialogScript::clear();
    kx::PropInspServices()->SelectObjects(designer, selection);
    TInspectorRows& rows = shown->Rows();
    const int meshes = rows.Find(QStringLiteral("MeshCollection"));
    ASSERT_GE(meshes, 0) << rowNames(rows).join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(rows.Value(meshes), QStringLiteral("(MeshCollection)"));

    kx::DialogAnswer load;
    load.press = {QStringLiteral("btnLoad"), QStringLiteral("btnOk")};
    kx::DialogScript::push(load);
    kx::DialogScript::pushText(file);
    rows.Edit(meshes);
    // The file dialog's answer is recorded first, inside the editor's.
    const QList<kx::DialogRecord> asked = kx::DialogScript::asked();
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked[0].kind, kx::DialogKind::OpenFile);
    EXPECT_TRUE(asked[0].filter.contains(QStringLiteral("*.obj"))) << asked[0].filter.toStdString();
    EXPECT_EQ(asked[0].answerText, file);
    EXPECT_EQ(asked[1].caption, QStringLiteral("Mesh Collection Editor"));
    ASSERT_EQ(model->MeshCollection().size(), 1);
    EXPECT_EQ(model->MeshCollection().first()->Data.Indices.size(), 36u); // twelve triangles
    EXPECT_TRUE(designer->IsModified());

    auto* rootDesigner = dynamic_cast<TRootDesigner*>(designer.get());
    ASSERT_TRUE(rootDesigner);
    rootDesigner->ResetModified();
    kx::DialogAnswer clear;
    clear.press = {QStringLiteral("btnClear"), QStringLiteral("btnOk")};
    kx::DialogScript::push(clear);
    rows.Edit(meshes);
    EXPECT_TRUE(model->MeshCollection().isEmpty());
    EXPECT_TRUE(designer->IsModified());
    kx::PropInspServices()->SetSelection(nullptr);
    kx::DialogScript::clear();
    EXPECT_EQ(host.errors(), QStringList());
}

} // namespace
} // namespace journeys
