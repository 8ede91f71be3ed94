// Copying actions in the IDE's action-list editor, Loom and ZUV mixed.
#include "mdformdesigner/ZuvFormDesigner.h"
#include "mdformdesigner/ZuvIDEActions.h"

#include "hostdesign/ComponentDesigner.h"
#include "loom/Actions.h"
#include "loom/Menus.h"
#include "zuv/Catalog.h"
#include "zuv/Registration.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Two rows cover the rule. A source captioned "Open file" passes that caption on. A source
// captioned "ActionOpen", the same as its own name, has no real caption, so the destination gets
// its own name, "ActionSave", and not the source's.
TEST(IDEActions, TheCaptionIsTheSourcesUnlessItIsOnlyItsName)
{
    struct Case {
        const char* sourceCaption;
        const char* expected;
    };
    for (const Case& c : {Case{"Open file", "Open file"}, Case{"ActionOpen", "ActionSave"}}) {
        // Each row has its own owner and two new actions, so the second row cannot pass on
        // something the first one left behind.
        TComponent owner;
        auto* source = new TAction(&owner);
        source->SetName(QStringLiteral("ActionOpen"));
        source->SetCaption(QString::fromUtf8(c.sourceCaption));
        auto* dest = new Zuv::TAction(&owner);
        dest->SetName(QStringLiteral("ActionSave"));
        // "old" matches neither expected text, so a copy that left Text alone would fail both
        // rows.
        dest->Text = QStringLiteral("old");
        ASSERT_TRUE(ZuvIDEActions::AssignAction(source, dest));
        EXPECT_EQ(dest->Text, QString::fromUtf8(c.expected)) << c.sourceCaption;
    }
}

// The source's states are the reverse of a new action's, which is unchecked, enabled and visible.
// A state that AssignAction skipped would therefore show up in the destination.
TEST(IDEActions, StatesHintImageAndShortcutAreCopied)
{
    TComponent owner;
    auto* source = new TAction(&owner);
    source->SetName(QStringLiteral("A1"));
    source->SetCaption(QStringLiteral("Run"));
    // Both halves around the bar have to arrive; the hint is copied as one string, not cut to its
    // short part.
    source->SetHint(QStringLiteral("Run|Runs it"));
    source->SetImageIndex(3);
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

    // The same destination is used again, now with a Zuv source whose Text has to land in the Loom
    // Caption. Each value checked differs from the first copy's (image 5 against 3, "Share"
    // against "Run"), so leftovers cannot pass.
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

// AssignAction reports false when either side is not an action or when the source is null, and a
// refused call must leave the destination as it was.
TEST(IDEActions, OnlyActionsAreCopied)
{
    TComponent owner;
    auto* action = new TAction(&owner);
    action->SetCaption(QStringLiteral("Keep"));
    auto* other = new TComponent(&owner);
    EXPECT_FALSE(ZuvIDEActions::AssignAction(other, action));
    EXPECT_FALSE(ZuvIDEActions::AssignAction(action, other));
    EXPECT_FALSE(ZuvIDEActions::AssignAction(nullptr, action));
    // The action was the destination in two of the refused calls, with a plain component and with
    // null as source; "Keep" shows that neither wrote to it.
    EXPECT_EQ(action->Caption(), QStringLiteral("Keep"));
}

// Two copies into one destination: the first from a Zuv action, which brings everything, the
// second from a Loom action, which must replace the states but keep the platform fields the first
// one set.
TEST(IDEActions, ZuvActionsTakeStatesAndBetweenThemselvesTheirPlatformFields)
{
    TComponent owner;
    auto* source = new Zuv::TAction(&owner);
    source->SetName(QStringLiteral("Z1"));
    // Text equal to the name counts as no caption, the same rule as for a Loom source's Caption.
    source->Text = QStringLiteral("Z1");
    source->Checked = true;
    source->Enabled = false;
    source->Visible = false;
    source->HelpContext = 9;
    source->ShortCut = 0x4053;
    source->UnsupportedPlatforms = 6;
    source->UnsupportedArchitectures = 1;
    source->CustomText = QStringLiteral("Send");
    auto* dest = new Zuv::TAction(&owner);
    dest->SetName(QStringLiteral("Z2"));
    ASSERT_TRUE(ZuvIDEActions::AssignAction(source, dest));
    EXPECT_EQ(dest->Text, QStringLiteral("Z2")); // no caption of its own: the destination's name
    // Comparing tuples checks all the fields at once. The u suffixes keep the expected platform
    // values unsigned like the fields.
    EXPECT_EQ(std::tuple(dest->Checked, dest->Enabled, dest->Visible, dest->HelpContext, dest->ShortCut,
                         dest->UnsupportedPlatforms, dest->UnsupportedArchitectures, dest->CustomText),
              std::tuple(true, false, false, 9, 0x4053, 6u, 1u, QStringLiteral("Send")));

    // From a Loom action: the states, not the platform fields.
    auto* loom = new TAction(&owner);
    // The loom action's states stay at their defaults on purpose. Default values must overwrite
    // too: Checked goes from true to false and ShortCut from 0x4053 to 0.
    loom->SetName(QStringLiteral("L1"));
    loom->SetCaption(QStringLiteral("Run"));
    loom->SetHelpContext(3);
    ASSERT_TRUE(ZuvIDEActions::AssignAction(loom, dest));
    // 6u and "Send" are still the values from the Zuv source Z1, since a Loom action has nothing
    // to put in their place.
    EXPECT_EQ(std::tuple(dest->Text, dest->Checked, dest->Enabled, dest->Visible, dest->HelpContext, dest->ShortCut,
                         dest->UnsupportedPlatforms, dest->CustomText),
              std::tuple(QStringLiteral("Run"), false, true, true, 3, 0, 6u, QStringLiteral("Send")));
}

// The framework "ZUV" answers with its own object once the package runs.
TEST(IDEActions, TheZuvFrameworkOffersZuvClassesImagesAndLinks)
{
    // Both registrations come before the lookups below: the first makes the framework "ZUV" answer
    // with the package's object, the second lets FindZuvClass find the classes by name.
    ZuvFormDesigner::RegisterDesigner(); // the package's start
    Zuv::RegisterZuvClasses();
    const TIDEActions& actions = FrameworkIDEActions(QStringLiteral("ZUV"));
    // This compares identity, not type. The cast brings both addresses to the same base class
    // first.
    ASSERT_EQ(&actions, static_cast<const TIDEActions*>(&ZuvIDEActions::ZuvActions()));
    EXPECT_EQ(actions.DefaultActionClass(), Zuv::FindZuvClass(QStringLiteral("TAction")));
    EXPECT_EQ(actions.BaseActionClass(), Zuv::FindZuvClass(QStringLiteral("TCustomAction")));
    EXPECT_EQ(actions.BaseActionListClass(), Zuv::FindZuvClass(QStringLiteral("TCustomActionList")));
    // The comparisons above would also hold if both sides were null, so the class itself is
    // checked as well.
    ASSERT_TRUE(actions.DefaultActionClass());

    TComponent owner;
    auto* list = new Zuv::TActionList(&owner);
    auto* images = new Zuv::TImageList(&owner);
    // No images, then an image list without images: no Loom list.
    EXPECT_EQ(actions.CreateImageList(list), nullptr);
    list->Images = images;
    EXPECT_EQ(actions.CreateImageList(list), nullptr);
    // A Loom action list is not one the ZUV actions can read, and the answer is null again.
    EXPECT_EQ(actions.CreateImageList(new TActionList(&owner)), nullptr);
    Zuv::TCustomSourceItem* source = images->Source().Add();
    Zuv::TBitmap red(16, 16);
    red.Clear(0xFFFF0000);
    source->MultiResBitmap().Add()->SetBitmap(red);
    // Each destination entry has one layer that refers to the source by name, so a single bitmap
    // yields three pictures. The Loom list's count follows the destination entries, not the
    // sources.
    for (int i = 0; i < 3; ++i) images->Destination().Add()->Layers().Add()->SetName(source->Name());
    std::unique_ptr<TImageList> loom = actions.CreateImageList(list);
    ASSERT_TRUE(loom);
    EXPECT_EQ(loom->Count(), 3);
    EXPECT_EQ(loom->Width, 19);
    EXPECT_EQ(loom->Picture(2).size(), QSize(19, 19));
    // The 16 x 16 source comes out as 19 x 19, so (9, 9) is the exact centre, away from any
    // blending at the edges.
    EXPECT_EQ(loom->Picture(2).pixel(9, 9), qRgb(255, 0, 0));

    // A link that follows the list's images, not its own index.
    int told = 0;
    // The callback writes to told by reference; told is declared first and so outlives the link.
    std::unique_ptr<TImageLink> link = actions.CreateImageLink([&] { ++told; });
    ASSERT_TRUE(dynamic_cast<ZuvIDEActions::TZUVImageLink*>(link.get()));
    EXPECT_TRUE(link->IgnoreIndex);
    actions.RegisterImageLink(list, link.get());
    EXPECT_EQ(link->Images(), images);
    // Registering may already have called back; the count starts afresh so that only the next
    // steps are measured.
    told = 0;
    // With IgnoreIndex set, a new index on the link is no change worth reporting.
    link->SetImageIndex(2);
    EXPECT_EQ(told, 0);
    // Removing one destination entry changes the images themselves and must be reported exactly
    // once.
    images->Destination().Delete(0);
    EXPECT_EQ(told, 1);
    // Unregistering also takes the images away from the link, so it no longer points at the list's
    // images.
    actions.UnregisterImageLink(list, link.get());
    EXPECT_EQ(link->Images(), nullptr);
    // Copying goes through the host's step and the ZUV one.
    auto* a = new Zuv::TAction(&owner);
    a->SetName(QStringLiteral("A"));
    a->CustomText = QStringLiteral("x");
    auto* b = new Zuv::TAction(&owner);
    // The call goes through the framework's interface, not the static function used in the other
    // tests. CustomText belongs to Zuv actions, so its arrival shows that the ZUV step ran.
    actions.AssignAction(a, b);
    EXPECT_EQ(b->CustomText, QStringLiteral("x"));
    Zuv::UnregisterZuvClasses();
}

} // namespace
