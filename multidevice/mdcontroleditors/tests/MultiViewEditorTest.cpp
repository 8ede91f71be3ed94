// The multi-view's component editor: its two commands, the mode submenu
// and what choosing an entry does to the control and the designer.
#include "mdcontroleditors/ZuvEditorMultiView.h"

#include "zuv/Catalog.h"

#include <gtest/gtest.h>

namespace {

// Both tests put a multi-view on a bare root and give its editor a designer that only counts
// Modified calls. They then drive the editor as a host's menu would: read a verb's caption, let
// PrepareItem fill or enable a menu item, then click the item or execute the verb. The view's own
// state shows whether a change was made, and the count shows whether it was reported.
struct TModifiedCounter : TRootDesigner {
    using TRootDesigner::TRootDesigner;
    int modified = 0;
    void Modified() override { ++modified; }
};

TEST(MultiViewEditor, ADrawerShowsItsModeAndTheSubmenuChecksIt)
{
    TComponent root;
    auto* view = new Zuv::TMultiView(&root);
    view->SetMode(Zuv::TMultiViewMode::Drawer);
    IPtr<TModifiedCounter> designer(new TModifiedCounter(&root));
    // The editor gets a second IPtr to the same object, and the typed one stays here so that the
    // count can be read later.
    TMultiViewEditor editor(view, IPtr<IDesigner>(designer.get()));
    EXPECT_EQ(editor.GetVerbCount(), 2);
    EXPECT_EQ(editor.GetVerb(1), QStringLiteral("Mode (Drawer)"));
    EXPECT_EQ(editor.GetVerb(0), QStringLiteral("Show"));
    // An index past the last verb gives an empty caption.
    EXPECT_EQ(editor.GetVerb(2), QString());
    IPtr<TDesignMenuItem> modes(new TDesignMenuItem(editor.GetVerb(1)));
    editor.PrepareItem(1, IPtr<IMenuItem>(modes.get()));
    ASSERT_EQ(modes->GetCount(), 6);
    QStringList captions, checked;
    for (int i = 0; i < modes->GetCount(); ++i) {
        IPtr<IMenuItem> m = modes->GetItem(i);
        captions << m->GetCaption();
        if (m->GetChecked()) checked << m->GetCaption();
        EXPECT_TRUE(m->GetRadioItem());
        EXPECT_EQ(m->GetGroupIndex(), 1);
        // The tag carries the mode's number back to the editor on a click, so the captions must
        // stand in the order of the modes: entry 3 is Drawer.
        EXPECT_EQ(m->GetTag(), i);
    }
    EXPECT_EQ(captions,
              (QStringList{"Platform Behavior", "Docked Panel", "Popover", "Drawer", "Custom", "Navigation Pane"}));
    EXPECT_EQ(checked, QStringList{QStringLiteral("Drawer")});

    // Choosing the navigation pane: mode 5, the form modified.
    modes->GetItem(5)->Click();
    EXPECT_EQ(view->Mode(), Zuv::TMultiViewMode::NavigationPane);
    EXPECT_EQ(designer->modified, 1);
    EXPECT_EQ(editor.GetVerb(1), QStringLiteral("Mode (Navigation Pane)"));

    // Show and hide.
    IPtr<TDesignMenuItem> show(new TDesignMenuItem);
    editor.PrepareItem(0, IPtr<IMenuItem>(show.get()));
    EXPECT_TRUE(show->GetEnabled());
    editor.ExecuteVerb(0);
    EXPECT_TRUE(view->IsShowed());
    EXPECT_EQ(editor.GetVerb(0), QStringLiteral("Hide"));
    // The count runs on from the mode change, so showing the pane added exactly one.
    EXPECT_EQ(designer->modified, 2);
}

TEST(MultiViewEditor, WithoutAPresenterShowAndHideIsDisabledAndTheModeIsItsText)
{
    TComponent root;
    auto* view = new Zuv::TMultiView(&root);
    IPtr<TModifiedCounter> designer(new TModifiedCounter(&root));
    TMultiViewEditor editor(view, IPtr<IDesigner>(designer.get()));
    ASSERT_EQ(view->Presenter(), nullptr);
    EXPECT_EQ(editor.GetVerb(1), QStringLiteral("Mode (Platform Behavior)"));
    IPtr<TDesignMenuItem> show(new TDesignMenuItem);
    editor.PrepareItem(0, IPtr<IMenuItem>(show.get()));
    EXPECT_FALSE(show->GetEnabled());
    // A docked panel's presenter keeps the pane as it is in the designer.
    view->SetMode(Zuv::TMultiViewMode::Panel);
    // Enabled first, so that the false below must come from PrepareItem and isn't left over from
    // the check before.
    show->SetEnabled(true);
    editor.PrepareItem(0, IPtr<IMenuItem>(show.get()));
    EXPECT_FALSE(show->GetEnabled());
    // An entry without a fitting tag changes nothing.
    IPtr<TDesignMenuItem> stray(new TDesignMenuItem);
    editor.DoSetMode(IPtr<IMenuItem>(stray->AddItem(QStringLiteral("x"), -1, false, true, 1, {}).get()));
    editor.DoSetMode({});
    EXPECT_EQ(view->Mode(), Zuv::TMultiViewMode::Panel);
    // SetMode above went straight to the view, past the editor, so even that change isn't counted.
    EXPECT_EQ(designer->modified, 0);
}

} // namespace
