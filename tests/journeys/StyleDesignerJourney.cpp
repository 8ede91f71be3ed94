// The style designer's pieces in the running host, every package loaded
// through the real loader: the preview classes and sample-data parts the
// package registered, and a person working on the design-time Android
// style (which the designer package registered, loaded from a style file
// into the style designer of a form's style book) in the host's Structure
// view and in the design form; and a person picking a style book's item in
// the Object Inspector and opening the style designer from its "Resource"
// row.  The forms are opened with File > Open in their designer, the
// inspector with View > Object Inspector.
#include "JourneyHost.h"
#include "JourneySteps.h"
#include "JourneyUI.h"

#include "hostdesign/CollectionEditor.h"
#include "hostdesign/ComponentRoot.h"
#include "hostdesign/DesignRegistry.h"
#include "hostdesign/EditWindows.h"
#include "hostdesign/EditorViews.h"
#include "hostdesign/ObjectInspector.h"
#include "hostdesign/PropertyEditors.h"
#include "loom/Dialogs.h"
#include "mdstyleeditor/ZuvStyleController.h"
#include "mdstyleeditor/ZuvStyleDesignerFrm.h"
#include "mdstyleeditor/ZuvStyleDesignerToolbar.h"
#include "mdstyleeditor/ZuvStylePreviewFrm.h"
#include "mdstyleeditor/ZuvStyleStdPreviews.h"
#include "mdstyleeditor/ZuvStyleTree.h"
#include "mdstyleeditor/ZuvStyleWindow.h"
#include "rtl/ObjectStream.h"
#include "zuv/Forms.h"
#include "zuv/Registration.h"
#include "zuv/Shapes.h"
#include "zuv/Styles.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QListWidget>
#include <QTabWidget>
#include <QTemporaryDir>

namespace journeys {
namespace {

TEST(Journey, StyleDesignerPiecesWorkOnThePlatformStyleOfTheLoadedDesigner)
{
    JourneyHost host;
    ASSERT_EQ(host.errors(), QStringList());
    EXPECT_EQ(StylePreviews(), StandardStylePreviews()) << "the package registered its previews once";
    QStringList parts;
    for (const TCustomDataRec& r : StyleDesignerSampleData()) parts << r.StyleName;
    EXPECT_EQ(parts, (QStringList{"text", "detailtext", "prompt", "caption"}));

    // The design-time Android style, as a person's style file.
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    const QString styleFile = work.filePath(QStringLiteral("android.style"));
    {
        Zuv::TZuvClassGroupScope group;
        TStyleStreaming::SetSupportedPlatformHook([](int) { return true; });
        std::unique_ptr<TZuvObject> android = TStyleManager::GetStyleResource(QStringLiteral("ANDROIDSTYLE"));
        TStyleStreaming::SetSupportedPlatformHook(nullptr);
        ASSERT_TRUE(android);
        QFile f(styleFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(TStyleStreaming::SaveToStream(*android, TStyleFormat::Text));
    }

    // A form with a style book, opened with File > Open; the book's editor
    // opens the style designer, whose tool bar opens the file.
    const IPtr<IRoot> root =
        openFormTextWithFileMenu(host, work.filePath(QStringLiteral("Styled.zuv")),
                                 "object Styled: TForm\n  object StyleBook1: TStyleBook\n  end\nend\n");
    ASSERT_TRUE(root);
    const IPtr<IDesigner> d = Supports<IDesigner>(root);
    auto* book = dynamic_cast<Zuv::TStyleBook*>(root->GetRootComponent()->FindComponent(QStringLiteral("StyleBook1")));
    ASSERT_TRUE(d && book);
    IPtr<IComponentEditor> editor = GetComponentEditor(book, d);
    ASSERT_TRUE(editor);
    editor->Edit();
    ASSERT_TRUE(StyleWindow);
    TStyleController* controller = StyleWindow->Controller();
    ASSERT_TRUE(controller);
    // The tool bar's Open..., the file picked in its dialog.
    auto* toolbar = dynamic_cast<TStyleDesignerToolbar*>(
        StyleWindow->Frame()->findChild<QWidget*>(QStringLiteral("StyleDesignerToolbar")));
    ASSERT_TRUE(toolbar) << "the designer shows its tool bar";
    QAction* open = toolbar->Action(QStringLiteral("OpenStyle"));
    ASSERT_TRUE(open);
    kx::DialogScript::clear();
    kx::DialogScript::pushFiles({styleFile});
    open->trigger();
    EXPECT_EQ(kx::DialogScript::pending(), 0) << "the open dialog asked for the file";
    TZuvObject* style = controller->DesignStyle();
    ASSERT_TRUE(style);
    TZuvObject* button = style->FindStyleResource(QStringLiteral("buttonstyle"));
    ASSERT_TRUE(button);

    // The Structure view shows the designer's style tree.
    const IPtr<IOTAStructureView> view = StructureView();
    ASSERT_TRUE(view);
    const IPtr<IOTAStructureContext> shown = view->GetStructureContext();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown.get(), controller->Structure()->StructureContext().get());
    auto* structure = dynamic_cast<TStyleStructure*>(shown.get());
    ASSERT_TRUE(structure);
    IStyleDesignForm* form = controller->DesignForm();
    ASSERT_TRUE(form);

    // The person picks the button style in the Structure view: the designer
    // selects it and the design form shows it with sample text.
    TStyleStructureNode* node = structure->TreeRoot()->Find(button, true);
    ASSERT_TRUE(node);
    EXPECT_EQ(node->GetCaption(), "buttonstyle");
    kx::userSelectStructureNodes({IPtr<IOTAStructureNode>(static_cast<IOTAStructureNode*>(node))});
    EXPECT_EQ(form->Selected(), button);
    EXPECT_EQ(static_cast<Zuv::TText*>(button->FindStyleResource(QStringLiteral("text")))->Text, "Text");
    EXPECT_TRUE(static_cast<Zuv::TControl*>(button)->Visible);

    // Its tool bar moves the text part in front of the background.
    TZuvObject* text = button->FindStyleResource(QStringLiteral("text"));
    d->SelectComponent(text);
    ASSERT_EQ(structure->Invoke(1), S_OK);
    EXPECT_EQ(text->Index(), 0);

    kx::closeAllEditorViews();
    EXPECT_FALSE(StyleWindow);
    EXPECT_EQ(host.errors(), QStringList());
}

TEST(Journey, AStyleBooksItemPickedInTheInspectorOpensTheStyleDesignerOnItFromItsResourceRow)
{
    JourneyHost host;
    ASSERT_EQ(host.errors(), QStringList());
    // A form with a style book of two items, the second for Android, as a
    // person's form file, opened with File > Open.
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    QByteArray formText;
    {
        Zuv::TZuvClassGroupScope group;
        Zuv::TForm written;
        written.SetName(QStringLiteral("Form1"));
        auto* book = new Zuv::TStyleBook(&written);
        book->SetName(QStringLiteral("StyleBook1"));
        auto* panel = new Zuv::TRectangle;
        panel->StyleName = QStringLiteral("panelstyle");
        book->AddStyleItem()->Style()->AddObject(panel);
        book->AddStyleItem()->Platform = QStringLiteral("Android");
        book->SetCurrentItemIndex(0);
        formText = ObjectBinaryToText(WriteRootComponent(written));
    }
    const IPtr<IRoot> root = openFormTextWithFileMenu(host, work.filePath(QStringLiteral("Form1.zuv")), formText);
    ASSERT_TRUE(root);
    TComponent& form = *root->GetRootComponent();
    auto* book = dynamic_cast<Zuv::TStyleBook*>(form.FindComponent(QStringLiteral("StyleBook1")));
    ASSERT_TRUE(book);
    ASSERT_EQ(book->StyleCount(), 2);
    const QByteArray streamed = WriteRootComponent(form);
    const IPtr<IDesigner> d = Supports<IDesigner>(root);
    ASSERT_TRUE(d);

    // The person selects the style book: View > Object Inspector shows its
    // "Styles".
    host.app().showMainWindow();
    TObjectInspector* inspector = showObjectInspector(host);
    ASSERT_TRUE(inspector);
    IPtr<IDesignerSelections> selection(new TDesignerSelections);
    selection->Add(book);
    kx::PropInspServices()->SelectObjects(d, selection);
    TInspectorRows& rows = inspector->Rows();
    const int styles = rows.Find(QStringLiteral("Styles"));
    ASSERT_GE(styles, 0) << rowNames(rows).join(u' ').toStdString();
    EXPECT_EQ(rows.Value(styles), QStringLiteral("(TStyleCollection)"));

    // Its ellipsis lists the book's items; the person picks the Android one.
    rows.Edit(styles);
    QPointer<TCollectionEditor> window = FindCollectionEditor(book, QStringLiteral("Styles"));
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());
    ASSERT_EQ(window->ListView->count(), 2);
    window->ListView->item(1)->setSelected(true);
    EXPECT_EQ(rowNames(rows), (QStringList{"Platform", "Resource"}));
    EXPECT_EQ(rows.Value(rows.Find(QStringLiteral("Platform"))), QStringLiteral("Android"));
    const int resource = rows.Find(QStringLiteral("Resource"));
    ASSERT_GE(resource, 0);
    EXPECT_EQ(rows.Value(resource), QStringLiteral("(Resource)"));
    EXPECT_TRUE(rows.Attributes(resource).contains(paDialog));
    EXPECT_TRUE(rows.Attributes(resource).contains(paReadOnly));

    // The row's ellipsis: the "Style Designer" tab opens on that item's
    // book, handed its index (the edit starts on the book's current item).
    rows.Edit(resource);
    ASSERT_TRUE(StyleWindow);
    TStyleController* controller = StyleWindow->Controller();
    ASSERT_TRUE(controller);
    EXPECT_EQ(controller->StyleBook(), book);
    EXPECT_EQ(controller->StyleIndex(), 1);
    QTabWidget* area = kx::editorArea();
    ASSERT_TRUE(area);
    QStringList tabs;
    for (int i = 0; i < area->count(); ++i) tabs << area->tabText(i);
    EXPECT_TRUE(tabs.contains(QStringLiteral("Style Designer"))) << tabs.join(u',').toStdString();

    // Closed unchanged: nothing is asked, and the book's form is as it was.
    EXPECT_TRUE(
        kx::closeEditorViewAsked(IPtr<INTACustomEditorView>(static_cast<INTACustomEditorView150*>(StyleWindow))));
    EXPECT_FALSE(StyleWindow);
    EXPECT_EQ(WriteRootComponent(form), streamed);
    // The list's window goes: the inspector shows the style book again.
    delete window.data();
    EXPECT_GE(rows.Find(QStringLiteral("Styles")), 0) << rowNames(rows).join(u' ').toStdString();
    kx::PropInspServices()->SetSelection({});
    EXPECT_EQ(host.errors(), QStringList());
}

} // namespace
} // namespace journeys
