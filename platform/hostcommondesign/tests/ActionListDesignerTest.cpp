// The action-list designer: its categories, the actions of each, and the
// window it shows for a list of a designed root.
#include "hostcommondesign/ActionListDesigner.h"

#include "loom/Dialogs.h"

#include <QListWidget>

#include <gtest/gtest.h>

namespace {

// Checks the model on its own, then the window over the same actions. The window is modal, so a
// scripted answer works it from within: it picks a category and copies out the actions shown,
// which are compared once the window has closed.
TEST(ActionListDesigner, TheWindowShowsTheCategoriesOnceAndTheActionsOfTheChosenOne)
{
    // File comes twice and apart, and one action has no category, so that merging, order and the
    // (No Category) entry all show.
    const QList<TActionListEntry> actions{{QStringLiteral("File"), QStringLiteral("FileExit1")},
                                          {QString(), QStringLiteral("Loose1")},
                                          {QStringLiteral("View"), QStringLiteral("ViewAction1")},
                                          {QStringLiteral("File"), QStringLiteral("FileOpen1")}};
    const TActionListDesignerModel model(actions);
    EXPECT_EQ(model.Categories(), (QStringList{"(All Actions)", "File", "(No Category)", "View"}));
    EXPECT_EQ(model.ActionsOf(QStringLiteral("File")), (QStringList{"FileExit1", "FileOpen1"}));
    EXPECT_EQ(model.ActionsOf(QStringLiteral("(No Category)")), QStringList{"Loose1"});
    EXPECT_EQ(model.ActionsOf(QStringLiteral("(All Actions)")).size(), 4);

    TComponent root;
    root.SetName(QStringLiteral("Form1"));
    auto* list = new TComponent(&root);
    list->SetName(QStringLiteral("ActionList1"));
    IPtr<TRootDesigner> designer(new TRootDesigner(&root));
    kx::DialogScript::clear();
    QStringList shown;
    kx::DialogAnswer a;
    a.result = mrCancel;
    a.onForm = [&](QWidget* form) {
        auto* cats = form->findChild<QListWidget*>(QStringLiteral("CategoryList"));
        auto* acts = form->findChild<QListWidget*>(QStringLiteral("ActionList"));
        // A failure here leaves only this callback; the test itself goes on.
        ASSERT_TRUE(cats && acts);
        // Row 0 is (All Actions), so row 1 is File; the change refills the action list before it
        // is read.
        cats->setCurrentRow(1);
        for (int i = 0; i < acts->count(); ++i) shown << acts->item(i)->text();
    };
    kx::DialogScript::push(a);
    ShowActionListDesigner(IPtr<IDesigner>(designer.get()), list, actions);
    // Exactly one dialog was asked for, so entry 0 is this window.
    ASSERT_EQ(kx::DialogScript::asked().size(), 1);
    EXPECT_EQ(kx::DialogScript::asked()[0].caption, QStringLiteral("Editing Form1.ActionList1"));
    EXPECT_EQ(shown, (QStringList{"FileExit1", "FileOpen1"}));
    kx::DialogScript::clear();
}

} // namespace
