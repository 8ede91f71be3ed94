// The multi-device image editors in the running IDE, on forms opened with
// File > Open in their designer.  An image list's
// source opens the multi-resolution bitmap editor from its MultiResBitmap
// row; pictures dropped on it fill the scales.  An image list's editor,
// opened from its local menu, imports icons and applies them to the list on
// the form.
#include "JourneyHost.h"
#include "JourneySteps.h"
#include "JourneyUI.h"

#include "hostcore/Registrations.h"
#include "hostdesign/ComponentRoot.h"
#include "hostdesign/DesignRegistry.h"
#include "hostdesign/DesktopForms.h"
#include "hostdesign/ObjectInspector.h"
#include "loom/Dialogs.h"
#include "zuv/Catalog.h"
#include "zuv/ImageList.h"
#include "zuv/Registration.h"

#include "loom/Classes.h"
#include "rtl/ObjectStream.h"

#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMimeData>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

namespace journeys {
namespace {

using namespace Zuv;

// A person picks an image list's source in the inspector and presses the
// dialog button of its MultiResBitmap row: the bitmap editor opens (once,
// the second press brings it forward), they drop Adwaita's pictures at 16
// and 32 pixels on it, which fill scales 1 and 2, type a width, press
// Apply; when the designer selects the form the editor hands activation to
// the main window; they close it; the designer is told and the source keeps both
// pictures.
TEST(Journey, MultiDeviceEditorsFillAnImageListSourceThroughTheBitmapEditor)
{
    JourneyHost host;
    ASSERT_EQ(host.errors(), QStringList());
    // The form, a person's file with an image list of one source.
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    QByteArray formText;
    {
        TZuvClassGroupScope group;
        std::unique_ptr<TComponent> written(FindZuvClass(QStringLiteral("TForm"))->Create(nullptr));
        written->SetName(QStringLiteral("Form1"));
        auto* list = dynamic_cast<TCustomImageList*>(FindZuvClass(QStringLiteral("TImageList"))->Create(written.get()));
        ASSERT_TRUE(list);
        list->SetName(QStringLiteral("ImageList1"));
        list->Source().Add();
        formText = ObjectBinaryToText(WriteRootComponent(*written));
    }
    host.app().showMainWindow();
    const IPtr<IRoot> root = openFormTextWithFileMenu(host, work.filePath(QStringLiteral("Form1.zuv")), formText);
    ASSERT_TRUE(root);
    TComponent* form = root->GetRootComponent();
    auto* images = dynamic_cast<TCustomImageList*>(form->FindComponent(QStringLiteral("ImageList1")));
    ASSERT_TRUE(images);
    ASSERT_EQ(images->Source().Count(), 1);
    TCustomSourceItem* source = images->Source().Items(0);
    const IPtr<IDesigner> designer = Supports<IDesigner>(root);
    ASSERT_TRUE(designer);

    // View > Object Inspector shows the source the person picks.
    TObjectInspector* inspector = showObjectInspector(host);
    ASSERT_TRUE(inspector);
    IPtr<IDesignerSelections> selection(new TDesignerSelections);
    selection->Add(source);
    kx::PropInspServices()->SelectObjects(designer, selection);
    TInspectorRows& rows = inspector->Rows();
    const int row = rows.Find(QStringLiteral("MultiResBitmap"));
    ASSERT_GE(row, 0) << rowNames(rows).join(QLatin1Char(' ')).toStdString();
    // The editor's windows among the host's windows.
    const auto editors = [] {
        QList<QWidget*> found;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QStringLiteral("MultiResBitmapForm") && w->isVisible()) found << w;
        return found;
    };
    rows.Edit(row);
    ASSERT_EQ(editors().size(), 1);
    QWidget* editor = editors().first();
    // The rows come a moment after the window.
    QDeadlineTimer deadline(30000);
    while (editor->windowTitle() != QStringLiteral("Editing ImageList1.Item 0") && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("Editing ImageList1.Item 0"));
    rows.Edit(row);
    EXPECT_EQ(editors().size(), 1);

    const QString legacy =
        QStringLiteral("/usr/share/icons/Adwaita/%1x%1/legacy/accessories-calculator-symbolic.symbolic.png");
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(legacy.arg(32)), QUrl::fromLocalFile(legacy.arg(16))});
    QDragEnterEvent enter(QPoint(20, 60), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(editor, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(20, 60), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(editor, &drop);
    EXPECT_TRUE(drop.isAccepted());
    TCustomMultiResBitmap& bitmap = source->MultiResBitmap();
    ASSERT_EQ(bitmap.Count(), 2);
    EXPECT_EQ(bitmap.ItemByScale(1, true, true)->Width(), 16);
    EXPECT_EQ(bitmap.ItemByScale(2, true, true)->Width(), 32);
    EXPECT_EQ(editor->findChildren<QWidget*>(QStringLiteral("BitmapItemFrame")).size(), 2);
    EXPECT_TRUE(designer->IsModified());

    auto* width = editor->findChild<QLineEdit*>(QStringLiteral("meWidth"));
    ASSERT_TRUE(width);
    width->setText(QStringLiteral("16"));
    QKeyEvent key(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(width, &key);
    EXPECT_EQ(bitmap.Width, 16);
    auto* apply = editor->findChild<QAction*>(QStringLiteral("actRefresh"));
    ASSERT_TRUE(apply);
    ASSERT_TRUE(apply->isEnabled());
    apply->trigger();

    // The designer selects the form, nothing of the bitmaps: the editor,
    // in front, hands activation to the main window.
    const auto activeAfterEvents = [](QWidget* window) {
        for (int i = 0; i < 10 && QApplication::activeWindow() != window; ++i) QCoreApplication::processEvents();
        return QApplication::activeWindow() == window;
    };
    editor->activateWindow();
    ASSERT_TRUE(activeAfterEvents(editor));
    IPtr<IDesignerSelections> formOnly(new TDesignerSelections);
    formOnly->Add(form);
    designer->SetSelections(formOnly);
    EXPECT_TRUE(activeAfterEvents(kx::hostMainWindow()));
    EXPECT_TRUE(editor->isVisible()) << "the editor stays open behind";

    editor->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(editors().isEmpty());

    // The source keeps both pictures with their files, and draws at 32.
    EXPECT_EQ(bitmap.ItemByScale(1, true, true)->FileName, legacy.arg(16));
    EXPECT_EQ(bitmap.ItemByScale(2, true, true)->FileName, legacy.arg(32));
    TBitmap* found = bitmap.Bitmaps(2);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->Width(), 32);
    kx::PropInspServices()->SetSelection(nullptr);
    EXPECT_EQ(host.errors(), QStringList());
}

// A person opens the image-list editor from an image list's local menu,
// adds three sizes of one Adwaita icon in one go (named as the editor's
// "Add" expects), sees one source for them, double-clicks it to open the
// bitmap editor on it inside the window and leaves with OK: the list on
// the form holds the source with three scales and one image, and the form
// is modified.
TEST(Journey, MultiDeviceEditorsImportIconsIntoAnImageListAndApplyThem)
{
    JourneyHost host;
    ASSERT_EQ(host.errors(), QStringList());
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    const IPtr<IRoot> root =
        openFormTextWithFileMenu(host, work.filePath(QStringLiteral("Form1.zuv")),
                                 "object Form1: TForm\n  object ImageList1: TImageList\n  end\nend\n");
    ASSERT_TRUE(root);
    TComponent* form = root->GetRootComponent();
    auto* list = dynamic_cast<TCustomImageList*>(form->FindComponent(QStringLiteral("ImageList1")));
    ASSERT_TRUE(list);
    const IPtr<IDesigner> designer = Supports<IDesigner>(root);
    ASSERT_TRUE(designer);
    kx::DialogScript::clear();

    QTemporaryDir dir;
    QStringList files;
    for (int size : {16, 24, 32}) {
        files << dir.filePath(QStringLiteral("Star_%1.png").arg(size));
        ASSERT_TRUE(
            QFile::copy(QStringLiteral("/usr/share/icons/Adwaita/%1x%1/status/starred-symbolic.symbolic.png").arg(size),
                        files.last()));
    }

    IPtr<IComponentEditor> editor = GetComponentEditor(list, designer);
    ASSERT_TRUE(editor);
    ASSERT_EQ(editor->GetVerbCount(), 1);
    EXPECT_EQ(editor->GetVerb(0), QStringLiteral("Image List Editor..."));
    int sources = -1;
    bool embeddedShown = false;
    QString embeddedCaption;
    kx::DialogAnswer run;
    run.onForm = [&](QWidget* window) {
        window->show();
        auto* add = window->findChild<QAction*>(QStringLiteral("FileOpen1"));
        ASSERT_TRUE(add);
        kx::DialogScript::pushFiles(files);
        add->trigger();
        QApplication::processEvents();
        auto* sourceList = window->findChild<QListWidget*>(QStringLiteral("ListSource"));
        sources = sourceList->count();
        // A double click on the source opens the bitmap editor the package
        // embeds in the window, on that source.
        ASSERT_EQ(sources, 1);
        QWidget* area = sourceList->viewport();
        const QPointF at = sourceList->visualItemRect(sourceList->item(0)).center();
        const QPointF global = area->mapToGlobal(at);
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                                  QEvent::MouseButtonRelease}) {
            QMouseEvent click(type, at, global, Qt::LeftButton,
                              type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(area, &click);
        }
        QApplication::processEvents();
        auto* bitmaps = window->findChild<QWidget*>(QStringLiteral("MultiResBitmapForm"));
        ASSERT_TRUE(bitmaps);
        embeddedShown = bitmaps->isVisible();
        embeddedCaption = bitmaps->windowTitle();
    };
    run.press = {QStringLiteral("ButtonOk")};
    kx::DialogScript::push(run);
    editor->ExecuteVerb(0);

    const QList<kx::DialogRecord> asked = kx::DialogScript::asked();
    ASSERT_EQ(asked.size(), 3);
    EXPECT_EQ(asked[0].kind, kx::DialogKind::OpenFile);
    EXPECT_TRUE(asked[0].filter.contains(QStringLiteral("*.png")));
    EXPECT_EQ(asked[1].text, QStringLiteral("Sources added: 1\nSources updated: 2\nTotal: 3\nFailed: 0\nSkipped: 0\n"
                                            "Unmatched: 0"));
    EXPECT_EQ(asked[2].kind, kx::DialogKind::Form);
    EXPECT_EQ(asked[2].caption, QStringLiteral("Editing Form1.ImageList1"));
    EXPECT_EQ(asked[2].result, mrOk);
    EXPECT_EQ(sources, 1);
    EXPECT_TRUE(embeddedShown);
    EXPECT_EQ(embeddedCaption, QStringLiteral("Editing Star"));
    ASSERT_EQ(list->Source().Count(), 1);
    EXPECT_EQ(list->Source().Items(0)->Name(), QStringLiteral("Star"));
    EXPECT_EQ(list->Source().Items(0)->MultiResBitmap().ScaleArray(), (QList<double>{1, 1.5, 2}));
    EXPECT_EQ(list->Count(), 1);
    EXPECT_NE(list->Bitmap(TSizeF(32, 32), 0), nullptr);
    EXPECT_TRUE(designer->IsModified());

    // An action's image index in the inspector is the package's image-index
    // row, by its type.
    TComponent* action = designer->CreateComponent(FindZuvClass(QStringLiteral("TAction")));
    ASSERT_TRUE(action);
    TPersistent* holder = nullptr;
    const TPropInfo* index = FindPropertyPath(*action, QStringLiteral("ImageIndex"), &holder);
    ASSERT_TRUE(index);
    const TPropertyEditorClass row =
        GetEditorClass(PropertyTypeName(*index), ClassOf(*action), QStringLiteral("ImageIndex"));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->ClassName, QStringLiteral("TImageIndexProperty"));
    kx::DialogScript::clear();
    EXPECT_EQ(host.errors(), QStringList());
}

} // namespace
} // namespace journeys
