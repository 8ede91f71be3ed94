// Copying actions in the IDE's action-list editor, Loom and ZUV mixed.
#include "mdformdesigner/ZuvIDEActions.h"

#include "loom/Actions.h"
#include "zuv/Catalog.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// A caption equal to the action's own name counts as not set, and the target then takes its own
// name instead. "Open file" is copied as it is; "ActionOpen" matches the source's name, so the
// target shows "ActionSave".
TEST(IDEActions, TheCaptionIsTheSourcesUnlessItIsOnlyItsName)
{
    struct Case {
        const char* sourceCaption;
        const char* expected;
    };
    for (const Case& c : {Case{"Open file", "Open file"}, Case{"ActionOpen", "ActionSave"}}) {
        // A new owner for each case frees both actions at the end of the pass, so the same names
        // can be used again.
        TComponent owner;
        auto* source = new TAction(&owner);
        source->SetName(QStringLiteral("ActionOpen"));
        source->SetCaption(QString::fromUtf8(c.sourceCaption));
        auto* dest = new Zuv::TAction(&owner);
        dest->SetName(QStringLiteral("ActionSave"));
        // A text that neither case expects, so an assignment that left the target untouched would
        // be noticed.
        dest->Text = QStringLiteral("old");
        ASSERT_TRUE(ZuvIDEActions::AssignAction(source, dest));
        EXPECT_EQ(dest->Text, QString::fromUtf8(c.expected)) << c.sourceCaption;
    }
}

TEST(IDEActions, StatesHintImageAndShortcutAreCopied)
{
    TComponent owner;
    auto* source = new TAction(&owner);
    source->SetName(QStringLiteral("A1"));
    source->SetCaption(QStringLiteral("Run"));
    source->SetHint(QStringLiteral("Run|Runs it"));
    source->SetImageIndex(3);
    // The three states are set to the opposite of an action's defaults; a copy that skipped one
    // would leave the default behind and fail.
    source->SetChecked(true);
    source->SetEnabled(false);
    source->SetVisible(false);
    source->SetHelpContext(42);
    source->SetShortCut(ShortCut(Qt::Key_F9));
    auto* dest = new TAction(&owner);
    dest->SetName(QStringLiteral("A2"));
    ASSERT_TRUE(ZuvIDEActions::AssignAction(source, dest));
    EXPECT_EQ(dest->Caption(), QStringLiteral("Run"));
    EXPECT_EQ(dest->Hint(), QStringLiteral("Run|Runs it"));
    EXPECT_EQ(dest->ImageIndex(), 3);
    EXPECT_TRUE(dest->Checked());
    EXPECT_FALSE(dest->Enabled());
    EXPECT_FALSE(dest->Visible());
    EXPECT_EQ(dest->HelpContext(), 42);
    EXPECT_EQ(dest->ShortCut(), ShortCut(Qt::Key_F9));

    // Now from ZUV to Loom, into the target filled above: "Run" has to give way to "Share" and
    // image 3 to image 5.
    auto* zuv = new Zuv::TAction(&owner);
    zuv->SetName(QStringLiteral("Z1"));
    zuv->Text = QStringLiteral("Share");
    zuv->Hint = QStringLiteral("Share it");
    zuv->ImageIndex = 5;
    ASSERT_TRUE(ZuvIDEActions::AssignAction(zuv, dest));
    EXPECT_EQ(dest->Caption(), QStringLiteral("Share"));
    EXPECT_EQ(dest->Hint(), QStringLiteral("Share it"));
    EXPECT_EQ(dest->ImageIndex(), 5);
}

TEST(IDEActions, OnlyActionsAreCopied)
{
    TComponent owner;
    auto* action = new TAction(&owner);
    action->SetCaption(QStringLiteral("Keep"));
    auto* other = new TComponent(&owner);
    // A source that is no action, a target that is none and a null source are each refused with
    // false. The caption checked at the end shows that the refusals left the action unchanged.
    EXPECT_FALSE(ZuvIDEActions::AssignAction(other, action));
    EXPECT_FALSE(ZuvIDEActions::AssignAction(action, other));
    EXPECT_FALSE(ZuvIDEActions::AssignAction(nullptr, action));
    EXPECT_EQ(action->Caption(), QStringLiteral("Keep"));
}

} // namespace
