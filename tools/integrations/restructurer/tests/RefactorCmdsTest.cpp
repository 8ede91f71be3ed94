// The refactoring commands over a module whose items are scripted: the
// update rule, the Find References key, "No Refactorings Available", the
// editor's Find, the Refactor submenu, the menu insertions, the keyboard
// binding and the code-completion hooks.
#include "EngineDouble.h"

#include "restructurer/RefactorCmds.h"

#include "hostdesign/DocumentModules.h"
#include "hostdesign/HostBuild.h"
#include "hostdesign/KeyBindings.h"
#include "hostdesign/MainMenu.h"
#include "hostdesign/ProjectAPI.h"
#include "hostdesign/ProjectModel.h"
#include "hostdesign/RefactoringHost.h"
#include "hostdesign/ToolsAPI.h"

#include <gtest/gtest.h>

#include <thread>

namespace rftest {
namespace {

// Runs the command module against a scripted module face and checks what its actions, menus, key
// binding and hooks do. The fixture starts the unit, makes the command module itself and installs
// a source that hands out the face for one file name. A test adds items, opens the unit, calls the
// update that the host would run when idle, and then reads the actions or executes them. The
// actions change on an update, so a changed item has no effect on them until the next one. Much of
// the state is global to the host, which is why TearDown resets it.
class RefactorCommandsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The command module inserts its items beside the host's own, so the menu has to be fresh
        // before the module is made.
        kx::resetMainMenu();
        RefactorCmds::initialization();
        Face = IPtr<TModuleFace>(new TModuleFace);
        // The source captures the fixture and reads Face at each call. Files other than
        // /src/Unit1.pas get null, and TearDown removes the source before the fixture goes away.
        kx::setModuleRefactoringsSource([this](const QString& File) {
            return File == QLatin1String("/src/Unit1.pas") ? IPtr<IOTAModuleRefactorings>(Face.get()) : nullptr;
        });
        Cmds = new TRefactorCommands;
        FindKey = TextToShortCut("Ctrl+Shift+Return");
    }
    void TearDown() override
    {
        // The fixture does not delete Cmds itself: after this call RefactorCommands() answers null
        // and the pointer must not be used. The lines below put back host-wide settings that would
        // otherwise leak into the next test.
        RefactorCmds::finalization();
        kx::setModuleRefactoringsSource(nullptr);
        kx::setBackgroundCompileActive(false);
        RefactoringManager()->SetEnabledRefactoringCount(0);
        RefactoringManager()->SetEntries({});
        kx::closeAllModules();
        kx::closeAllProjects();
        kx::resetIDEServices();
    }
    IPtr<TItem> add(const QString& Kind, const QString& Caption, bool Enabled = true)
    {
        IPtr<TItem> i(new TItem(Kind, Caption, Enabled));
        Face->Items << i;
        return i;
    }
    // The path has to match the one the refactorings source compares with, or the commands would
    // find no items.
    void openUnit() { kx::createModule("/src/Unit1.pas", "unit Unit1;\nend."); }
    IPtr<TModuleFace> Face;
    TRefactorCommands* Cmds = nullptr;
    TShortCut FindKey = 0;
};

TEST_F(RefactorCommandsTest, WithoutAModuleEveryCommandIsOffAndNoRefactoringsShows)
{
    kx::UpdateActions();
    for (TAction* a : {Cmds->actnMMFindRefs, Cmds->actnMMRename, Cmds->actnMMExtractMethod, Cmds->actnFindRefs,
                       Cmds->actnGotoSymbol}) {
        EXPECT_FALSE(a->Enabled()) << a->Name().toStdString();
        EXPECT_FALSE(a->Visible()) << a->Name().toStdString();
    }
    EXPECT_TRUE(Cmds->actnNoRefactorings->Visible());
    EXPECT_FALSE(Cmds->actnNoRefactorings->Enabled());
    // A count of one from the native manager is enough to hide the "none available" entry,
    // although there is still no module.
    RefactoringManager()->SetEnabledRefactoringCount(1);
    kx::UpdateActions();
    EXPECT_FALSE(Cmds->actnNoRefactorings->Visible()) << "the native manager has refactorings";
    EXPECT_FALSE(Cmds->actnFind->Visible()) << "no project";
}

TEST_F(RefactorCommandsTest, CommandsFollowTheirItems)
{
    openUnit();
    const auto rename = add(RefactorKinds::Rename, "Rename Count...");
    const auto params = add(RefactorKinds::ChangeParams, "Change Parameters of Add...");
    const auto refs = add(RefactorKinds::FindReferences, "Find References of Count");
    const auto field = add(RefactorKinds::CreateField, "Declare Field", false);
    // Starts false so that the later check also fails if the update callback is not run at all.
    bool lockedElsewhere = false;
    rename->OnUpdate = [&] {
        // The item updates under the host's COM lock.
        std::thread([&] {
            // The attempt is made from a second thread because the updating thread is the one
            // expected to own the lock. If the attempt succeeds the lock is given back at once,
            // and the join makes the result ready before the callback returns.
            lockedElsewhere = !Comtypes().try_lock();
            if (!lockedElsewhere) Comtypes().unlock();
        }).join();
    };
    kx::UpdateActions();
    EXPECT_TRUE(lockedElsewhere);
    EXPECT_TRUE(Cmds->actnMMRename->Enabled() && Cmds->actnMMRename->Visible());
    EXPECT_EQ(Cmds->actnMMRename->Caption(), "Rename...") << "the main-menu command keeps its caption";
    EXPECT_EQ(Cmds->actnMMChangeParams->Caption(), "Change Parameters of Add...") << "then takes the item's";
    EXPECT_EQ(Cmds->actnFindRefs->Caption(), "Find References of Count") << "the editor's command takes the item's";
    EXPECT_EQ(Cmds->actnMMFindRefs->Caption(), "&Find References");
    // Two separate rules meet here: visibility follows whether an item of the kind exists, enabled
    // state follows what that item answers. A disabled CreateField item leaves its command visible
    // but off, while ExtractMethod has no item and is hidden.
    EXPECT_FALSE(Cmds->actnMMDeclareField->Enabled());
    EXPECT_TRUE(Cmds->actnMMDeclareField->Visible()) << "an item exists";
    EXPECT_FALSE(Cmds->actnMMExtractMethod->Visible()) << "no item";
    EXPECT_FALSE(Cmds->actnNoRefactorings->Visible());

    // Executing runs the item.
    ASSERT_TRUE(Cmds->actnMMRename->Execute());
    EXPECT_EQ(rename->Runs, 1);
    rename->FailRun = true;
    EXPECT_THROW(Cmds->actnMMRename->Execute(), Exception) << "a failing status passes to the action handling";

    // A background compile disables and changes nothing else.
    kx::setBackgroundCompileActive(true);
    // The count and the caption are taken just before the update, so an unchanged count shows that
    // the item was not asked, and "kept" shows that the caption was not rewritten.
    const int updates = rename->Updates;
    Cmds->actnMMRename->SetCaption("kept");
    kx::UpdateActions();
    EXPECT_FALSE(Cmds->actnMMRename->Enabled());
    EXPECT_TRUE(Cmds->actnMMRename->Visible());
    EXPECT_EQ(Cmds->actnMMRename->Caption(), "kept");
    EXPECT_EQ(rename->Updates, updates);
    Q_UNUSED(params);
    Q_UNUSED(refs);
    Q_UNUSED(field);
}

TEST_F(RefactorCommandsTest, TheFindReferencesKeyMovesToFindLocalReferences)
{
    openUnit();
    const auto refs = add(RefactorKinds::FindReferences, "Find References");
    const auto local = add(RefactorKinds::FindLocalReferences, "Find Local References");
    const auto rename = add(RefactorKinds::Rename, "Rename...");
    kx::UpdateActions();
    // Both items are enabled here, and Find References has precedence: it holds the key and the
    // local command has none.
    EXPECT_EQ(Cmds->actnMMFindRefs->ShortCut(), FindKey);
    EXPECT_EQ(Cmds->actnFindLocalRefs->ShortCut(), 0);
    ASSERT_EQ(kx::keyboardBindings(), QStringList{"RefactoringCommands"});
    EXPECT_TRUE(kx::dispatchKey(FindKey));
    EXPECT_EQ(refs->Runs, 1);
    // The key is the one Rename goes by, yet the binding reports it as not handled and the run
    // count stays 0. The binding itself runs Find References alone.
    EXPECT_FALSE(kx::dispatchKey(TextToShortCut("Ctrl+Shift+E"))) << "other recorded keys pass on";
    EXPECT_EQ(rename->Runs, 0);

    // Disabling the item changes no shortcut by itself; the update that follows moves the key on
    // the main-menu and the editor commands together.
    refs->Enabled = false;
    kx::UpdateActions();
    EXPECT_EQ(Cmds->actnMMFindRefs->ShortCut(), 0);
    EXPECT_EQ(Cmds->actnFindRefs->ShortCut(), 0);
    EXPECT_EQ(Cmds->actnMMFindLocalRefs->ShortCut(), FindKey);
    EXPECT_EQ(Cmds->actnFindLocalRefs->ShortCut(), FindKey);
    // The binding declines the key now, so the local search is started through its action, and the
    // count of 1 for the other item shows it did not run again.
    EXPECT_FALSE(kx::dispatchKey(FindKey)) << "the key now belongs to Find Local References";
    ASSERT_TRUE(Cmds->actnFindLocalRefs->Execute());
    EXPECT_EQ(local->Runs, 1);
    EXPECT_EQ(refs->Runs, 1);
}

TEST_F(RefactorCommandsTest, TheRefactorSubmenuListsEachRefactoringOnceThenTheNativeEntries)
{
    openUnit();
    add(RefactorKinds::Rename, "Rename...")->Shortcut = "Ctrl+Shift+E";
    add(RefactorKinds::FindReferences, "Find References");
    // The null entry takes index 2 without being listed. Entry names carry the item's index in the
    // face, so Extract Method is "_3" and not "_1". The item at index 4 repeats the caption at
    // index 0 and is left out, as are the two Find items at 1 and 5.
    Face->Items << IPtr<TItem>();
    add(RefactorKinds::ExtractMethod, "Extract Method...");
    add(RefactorKinds::CreateField, "Rename...");
    add(RefactorKinds::GotoSymbol, "Find Symbol");
    RefactoringManager()->SetEntries({"Native One"});
    // A second opening has to give the same three entries, which shows that the submenu is rebuilt
    // and not added to.
    for (int opening = 0; opening < 2; ++opening) {
        Cmds->mnuRefactoring->OnPopup(Cmds->mnuRefactoring);
        QStringList entries;
        for (int i = 0; i < Cmds->mnuRefactoring->Count(); ++i)
            entries << Cmds->mnuRefactoring->Items(i)->Name() + "=" + Cmds->mnuRefactoring->Items(i)->Caption();
        EXPECT_EQ(entries, (QStringList{"mnuRefactoring_0=Rename...", "mnuRefactoring_3=Extract Method...",
                                        "NativeRefactoring0=Native One"}))
            << "opening " << opening;
    }
    TMenuItem* rename = Cmds->mnuRefactoring->Items(0);
    EXPECT_EQ(rename->ShortCut(), TextToShortCut("Ctrl+Shift+E"));
    rename->Click();
    EXPECT_EQ(Face->Items[0]->Runs, 1);

    // The submenu command fills whichever item shows its submenu, named
    // after that item, without taking the other submenu's entries away.
    EXPECT_EQ(Cmds->RefactorActions->FindAction("actnRefactorMenu"), Cmds->actnRefactorMenu);
    TMenuItem shown;
    shown.SetName("EditorRefactorItem");
    Cmds->actnRefactorMenu->PopulateSubMenu(&shown);
    EXPECT_TRUE(Cmds->actnRefactorMenu->Enabled());
    QStringList entries;
    for (int i = 0; i < shown.Count(); ++i) entries << shown.Items(i)->Name() + "=" + shown.Items(i)->Caption();
    EXPECT_EQ(entries, (QStringList{"EditorRefactorItem_0=Rename...", "EditorRefactorItem_3=Extract Method...",
                                    "NativeRefactoring0=Native One"}));
    // The earlier entry must still have its action after another item was filled. The run count
    // goes from 1 to 3: one click on the old entry and one on the new.
    ASSERT_TRUE(rename->Action());
    rename->Click();
    shown.Items(0)->Click();
    EXPECT_EQ(Face->Items[0]->Runs, 3);

    // An item freed by its owner takes its entries' actions along: the
    // idle update reaches none of them.
    const int actions = Cmds->RefactorActions->ActionCount();
    auto* held = new TMenuItem;
    held->SetName("HeldItem");
    Cmds->actnRefactorMenu->PopulateSubMenu(held);
    ASSERT_EQ(held->Count(), 3);
    EXPECT_EQ(Cmds->RefactorActions->ActionCount(), actions + 2);
    delete held;
    EXPECT_EQ(Cmds->RefactorActions->ActionCount(), actions);
    // An action left behind by the deleted item would be reached by this update, so getting
    // through it is part of the check.
    kx::UpdateActions();
}

TEST_F(RefactorCommandsTest, TheMenusGoWhereTheHostsItemsAre)
{
    TMainMenu* menu = kx::HostMainMenu();
    TMenuItem* incremental = menu->FindItem("SearchIncrementalItem");
    ASSERT_TRUE(incremental);
    TMenuItem* search = incremental->Parent();
    QStringList after;
    // Takes at most six names and stops at the end of the menu, so a short menu fails the
    // comparison instead of reading past the last item.
    for (int i = incremental->MenuIndex() + 1; i < search->Count() && after.size() < 6; ++i)
        after << search->Items(i)->Name();
    EXPECT_EQ(after, (QStringList{"mnuRefresh", "mnuSeparator1", "mnuFindClass", "mnuFindRefs", "mnuFindLocalRefs",
                                  "mnuFindSymbol"}));
    TMenuItem* views = menu->FindItem("ViewsMenu");
    EXPECT_EQ(menu->Items()->Items(views->MenuIndex() + 1), Cmds->mnuRefactoring);
    // The standard menu has no editor item: one goes after the history item, the Find submenu below it.
    TMenuItem* editor = menu->FindItem("ViewEditorItem");
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->Parent()->Items(editor->MenuIndex() - 1)->Name(), "HistoryMenuItem");
    EXPECT_EQ(Cmds->miEditorFindRoot->Parent(), editor);
    EXPECT_EQ(Cmds->miEditorFindRoot->Count(), 3);
    EXPECT_EQ(Cmds->BindingIndex() >= 0, true);
    EXPECT_TRUE(Cmds->RecordedShortcuts().contains(FindKey));

    // The command module going takes its items and its binding.
    RefactorCmds::finalization();
    EXPECT_FALSE(menu->FindItem("mnuFindRefs"));
    EXPECT_FALSE(menu->FindItem("ViewEditorItem"));
    EXPECT_TRUE(kx::keyboardBindings().isEmpty());
    EXPECT_EQ(RefactorCommands(), nullptr);
    // Started again so that the finalization in TearDown has a running unit to stop. Cmds is not
    // to be used from here on.
    RefactorCmds::initialization();
}

TEST_F(RefactorCommandsTest, TheEditorsFindHidesWithoutAProjectAndForCorvane)
{
    struct Case {
        const char* personality;
        bool visible;
    };
    for (const Case& c : {Case{"Ornith.Personality", true}, Case{"corvane.personality", false}}) {
        // The personality has to be in place before the action's update, since that is when the
        // visibility is worked out. Closing the project at the end of the turn keeps the two cases
        // apart.
        const auto project = kx::newProject("/src/App.kpxproj");
        dynamic_cast<TConfigurableProject*>(project.get())->SetPersonality(c.personality);
        kx::openProject(project);
        Cmds->actnFind->Update();
        EXPECT_EQ(Cmds->actnFind->Visible(), c.visible) << c.personality;
        kx::closeAllProjects();
    }
    Cmds->actnFind->Update();
    EXPECT_FALSE(Cmds->actnFind->Visible());
}

TEST_F(RefactorCommandsTest, TheCodeCompletionHooksReachTheItems)
{
    // Asserted first because the next line calls the hook, which is not possible while it is
    // empty.
    ASSERT_TRUE(CodeCompletionHooks::GotoCurrentSymbolDeclaration);
    EXPECT_FALSE(CodeCompletionHooks::GotoCurrentSymbolDeclaration()) << "no module";
    openUnit();
    const auto go = add(RefactorKinds::GotoSymbol, "Find Symbol", false);
    EXPECT_FALSE(CodeCompletionHooks::GotoCurrentSymbolDeclaration());
    go->Enabled = true;
    EXPECT_TRUE(CodeCompletionHooks::GotoCurrentSymbolDeclaration());
    // One run after two calls with the item present: the call made while the item was disabled
    // answered false without running it.
    EXPECT_EQ(go->Runs, 1);
    const auto variable = add(RefactorKinds::CreateVariable, "Declare Variable...");
    const auto import = add(RefactorKinds::ImportNamespace, "Find Import");
    // The three arguments must reach the CreateVariable item unchanged and in order; the import
    // goes to the ImportNamespace item.
    CodeCompletionHooks::DeclareVariableProc(3, "Count", "Integer");
    CodeCompletionHooks::ImportScopeProc("SysUtils");
    EXPECT_EQ(variable->Calls, QStringList{"DeclareVariable 3 Count Integer"});
    EXPECT_EQ(import->Calls, QStringList{"ImportScope SysUtils"});
    RefactorCmds::finalization();
    EXPECT_FALSE(CodeCompletionHooks::GotoCurrentSymbolDeclaration);
    EXPECT_FALSE(CodeCompletionHooks::ImportScopeProc);
    RefactorCmds::initialization();
}

} // namespace
} // namespace rftest
