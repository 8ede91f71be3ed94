// A style book's items in the Object Inspector: the book's "Styles" row
// opens the host's collection editor window on them, the item a person
// selects there is shown with its "Resource" row, which reads
// "(Resource)" and whose ellipsis opens the style designer on that item.
#include "mdstyleeditor/ZuvStyleController.h"
#include "mdstyleeditor/ZuvStyleEditors.h"
#include "mdstyleeditor/ZuvStyleWindow.h"

#include "hostdesign/CollectionEditor.h"
#include "hostdesign/EditorViews.h"
#include "hostdesign/ObjectInspector.h"
#include "loom/Dialogs.h"
#include "zuv/Forms.h"
#include "zuv/Registration.h"
#include "zuv/Shapes.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QListWidget>

namespace {

QStringList rowNames(const TInspectorRows& rows)
{
    QStringList names;
    for (int i = 0; i < rows.Count(); ++i) names << rows.Name(i);
    return names;
}

TEST(ResourceProperty, TheItemPickedFromTheBooksStylesShowsResourceAndItsEllipsisOpensTheDesignerOnIt)
{
    Zuv::RegisterZuvClasses();
    kx::DialogScript::clear();
    ZuvStyleEditors::Register();
    Zuv::TForm form;
    form.SetName(QStringLiteral("Form1"));
    auto* book = new Zuv::TStyleBook(&form);
    book->SetName(QStringLiteral("StyleBook1"));
    auto* rect = new Zuv::TRectangle;
    rect->StyleName = QStringLiteral("panelstyle");
    book->AddStyleItem()->Style()->AddObject(rect);
    book->AddStyleItem()->Platform = QStringLiteral("Android");
    book->SetCurrentItemIndex(0);
    IPtr<TRootDesigner> designer(new TRootDesigner(&form));
    const IPtr<IDesigner> d(designer.get());

    // The editors the package registered for the two rows.
    EXPECT_EQ(GetEditorClass(QStringLiteral("string"), Zuv::FindZuvClass(QStringLiteral("TStyleCollectionItem")),
                             QStringLiteral("Resource")),
              &TResourceProperty::Class);
    EXPECT_EQ(GetEditorClass(QStringLiteral("TStyleCollection"), Zuv::FindZuvClass(QStringLiteral("TStyleBook")),
                             QStringLiteral("Styles")),
              &TStyleCollectionProperty::Class);

    IPtr<IDesignerSelections> selection(new TDesignerSelections);
    selection->Add(book);
    kx::PropInspServices()->SelectObjects(d, selection);
    TInspectorRows rows;
    rows.SetSelection(kx::PropInspServices()->GetSelection());
    const int styles = rows.Find(QStringLiteral("Styles"));
    ASSERT_GE(styles, 0) << rowNames(rows).join(u' ').toStdString();
    EXPECT_EQ(rows.Value(styles), QStringLiteral("(TStyleCollection)"));
    EXPECT_EQ(rows.Attributes(styles), (TPropertyAttributes{paDialog, paReadOnly}));
    rows.Edit(styles);
    TCollectionEditor* window = FindCollectionEditor(book, QStringLiteral("Styles"));
    ASSERT_TRUE(window);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Editing StyleBook1.Styles"));
    ASSERT_EQ(window->ListView->count(), 2);
    EXPECT_EQ(window->ListView->item(1)->text(), QStringLiteral("1 - TStyleCollectionItem"));
    EXPECT_FALSE(window->AddCmd->isVisible() || window->DeleteCmd->isVisible() || window->MoveUpCmd->isVisible())
        << "the items change in the style designer only";

    // The Android item is picked: its rows.
    window->ListView->item(1)->setSelected(true);
    rows.SetSelection(kx::PropInspServices()->GetSelection());
    EXPECT_EQ(rowNames(rows), (QStringList{"Platform", "Resource"}));
    EXPECT_EQ(rows.Value(rows.Find(QStringLiteral("Platform"))), QStringLiteral("Android"));
    const int resource = rows.Find(QStringLiteral("Resource"));
    EXPECT_EQ(rows.Value(resource), QStringLiteral("(Resource)"));
    EXPECT_EQ(rows.Attributes(resource), (TPropertyAttributes{paDialog, paReadOnly}));

    // Its ellipsis: the designer on the item's book, handed the item's
    // index; the edit starts on the book's current item.
    rows.Edit(resource);
    ASSERT_TRUE(StyleWindow);
    TStyleController* controller = StyleWindow->Controller();
    ASSERT_TRUE(controller);
    EXPECT_EQ(controller->StyleBook(), book);
    EXPECT_EQ(controller->StyleIndex(), 1);
    ASSERT_TRUE(controller->DesignBook()->CurrentItem());
    EXPECT_EQ(controller->DesignBook()->CurrentItem()->DisplayName(), QStringLiteral("Default"));
    EXPECT_EQ(kx::shownEditorViews().size(), 1);
    // The Default item's row, with the view open and unchanged: the view
    // closes without a question and one on that item takes its place.
    window->SetSelection({0});
    rows.SetSelection(kx::PropInspServices()->GetSelection());
    kx::DialogScript::clearAsked();
    rows.Edit(rows.Find(QStringLiteral("Resource")));
    EXPECT_TRUE(kx::DialogScript::asked().isEmpty());
    ASSERT_TRUE(StyleWindow);
    EXPECT_EQ(StyleWindow->Controller()->StyleIndex(), 0);
    EXPECT_EQ(kx::shownEditorViews().size(), 1);

    // Applying makes the book's items anew: the item the inspector shows
    // is taken again from the book.
    window->SetSelection({1});
    const qsizetype given = kx::PropInspServices()->History().size();
    StyleWindow->Controller()->ApplyStyle();
    ASSERT_GT(kx::PropInspServices()->History().size(), given);
    const TPropInspRecord last = kx::PropInspServices()->History().last();
    EXPECT_EQ(last.Selection.get(), kx::PropInspServices()->GetSelection().get());
    ASSERT_EQ(last.Objects->GetCount(), 1);
    EXPECT_EQ(last.Objects->Get(0), book->StyleItem(1));
    EXPECT_EQ(book->CurrentItemIndex(), 0);

    kx::closeAllEditorViews();
    EXPECT_FALSE(StyleWindow);
    delete window;
    rows.SetSelection({});
    ZuvStyleEditors::finalization();
}

} // namespace
