// The IDE's translation menus: their places in the main menu once the main
// form exists, their actions, the enabling by personality and framework,
// the remove and set-active language commands on the wizard's choices, and
// the menus leaving with the package.
#include "translationstudio/PolyxIDECmds.h"
#include "translationstudio/PolyxProject.h"
#include "translationstudio/PolyxRemoveLang.h"
#include "translationstudio/PolyxSetActiveLang.h"
#include "translationstudio/PolyxTranslationEditorForm.h"
#include "translationstudio/PolyxTranslatorManager.h"

#include "hostcore/HostEvents.h"
#include "hostcore/Registrations.h"
#include "hostcore/Settings.h"
#include "hostdesign/EditorViews.h"
#include "hostdesign/MainMenu.h"
#include "hostdesign/Personalities.h"
#include "hostdesign/ToolsAPI.h"

#include "ResDLLWizardTestSupport.h"
#include "WizardTestSupport.h"

namespace idecmdstest {

// Set-active cases compare values read from under this key. The value name is the full target path
// of the project, as given to SetTargetName, and the data is the extension or tag of a language.
const QString kLocalesKey = QStringLiteral("\\Software\\Vantrel\\Locales");

QString storedLocale(const QString& exe)
{
    // An unopened key gives the marker text instead of an empty string, so a failed comparison
    // shows whether the key itself was absent.
    TRegistry reg;
    return reg.OpenKeyReadOnly(kLocalesKey) ? reg.ReadString(exe) : QStringLiteral("<no key>");
}

QStringList childNames(const TMenuItem* item)
{
    // A null item gives an empty list, so a missing menu fails a comparison instead of crashing.
    // Separators are listed by name like other items, which is why N2 and N1 turn up in the
    // expected lists.
    QStringList r;
    for (int i = 0; item && i < item->Count(); ++i) r << item->Items(i)->Name();
    return r;
}

// The message boxes shown so far (other dialogs passed over); forgets them.
QStringList messagesShown()
{
    QStringList r;
    for (const kx::DialogRecord& d : kx::DialogScript::asked())
        if (d.kind == kx::DialogKind::Message) r << d.text;
    // This drops the whole record, forms included, and not just the messages collected here. A
    // case that also wants the forms has to call formsShown first, as the add runs do.
    kx::DialogScript::clearAsked();
    return r;
}

// Finds items at lower levels too, such as Add1 under Languages, and gives null for a name the
// menu does not hold. Callers use that null to show that a menu is gone.
TMenuItem* mainItem(const QString& name) { return Supports<INTAServices>(KestrixIDEServices())->FindMenuItem(name); }

// The item that follows `name` in its menu; null when it is the last.
TMenuItem* itemAfter(const QString& name)
{
    // Null also comes back when the named item itself is missing or has no parent. A null result
    // therefore does not tell a missing anchor from an anchor in last place.
    TMenuItem* item = mainItem(name);
    return item && item->Parent() ? item->Parent()->Items(item->MenuIndex() + 1) : nullptr;
}

// Each case starts with the start-up subscribed, a fresh main menu and no main form. The case
// itself fires the main form event when it wants the module, so it can change the menu or open
// projects beforehand.
class IDECmdsTest : public WizardTest {
protected:
    void SetUp() override
    {
        WizardTest::SetUp();
        kx::resetMainMenu(true);
        InitPersonalityServices();
    }
    void TearDown() override
    {
        // The module goes before the menu it sits in; the start-up is
        // subscribed again for the next case.
        PolyxIDECmds::finalization();
        // The main form has to be marked as gone before initialization runs again. With the form
        // still there, initialization would make the module at once, and the next case would start
        // with menus already in place.
        kx::mainFormDestroyed();
        PolyxIDECmds::initialization();
        kx::resetMainMenu(true);
        WizardTest::TearDown();
    }
    // Removes a standard item from the main menu before the main form exists.
    static void dropItem(const QString& name) { delete mainItem(name); }
    // An open project of that personality and framework (the active one).
    IPtr<TDocumentProject> openProject(const QString& relative, const QString& personality, const QString& framework)
    {
        const auto p = makeProject(relative, personality);
        // The framework is set before the project is opened, so the project already carries both
        // of its traits when it becomes the active one.
        p->SetFrameworkType(framework);
        open(p);
        return p;
    }
};

TEST_F(IDECmdsTest, MenusComeAfterTheirItemsOnceTheMainFormExists)
{
    // The three checks before the event show that subscribing alone makes nothing: the global
    // pointer is null and the menu is absent until the main form is reported.
    ASSERT_FALSE(kx::mainFormWasCreated());
    EXPECT_FALSE(PolyxIDECommands);
    EXPECT_FALSE(mainItem(QStringLiteral("ViewTranslationManagerMenu")));
    kx::fireMainFormCreated();
    ASSERT_TRUE(PolyxIDECommands);
    TMenuItem* tm = itemAfter(QStringLiteral("CustomToolsItem"));
    ASSERT_TRUE(tm);
    EXPECT_EQ(tm, PolyxIDECommands->ViewTranslationManagerMenu);
    EXPECT_EQ(tm->Parent(), mainItem(QStringLiteral("ToolsMenu"))) << "a sibling, not a child";
    EXPECT_EQ(tm->Caption(), QStringLiteral("Translation Manager"));
    EXPECT_EQ(childNames(tm), QStringList({QStringLiteral("PolyxTranslationEditorItem"),
                                           QStringLiteral("PolyxTranslationRepositoryItem")}));
    EXPECT_EQ(tm->Items(0)->Caption(), QStringLiteral("Translation Editor"));
    EXPECT_EQ(tm->Items(1)->Caption(), QStringLiteral("Translation Repository"));

    TMenuItem* languages = itemAfter(QStringLiteral("ProjectViewResourcesItem"));
    ASSERT_TRUE(languages);
    EXPECT_EQ(languages, PolyxIDECommands->Language1);
    EXPECT_EQ(languages->Parent(), mainItem(QStringLiteral("ProjectMenu")));
    EXPECT_EQ(languages->Caption(), QStringLiteral("Languages"));
    EXPECT_EQ(childNames(languages),
              QStringList({QStringLiteral("Add1"), QStringLiteral("Remove1"), QStringLiteral("SetActives1"),
                           QStringLiteral("N2"), QStringLiteral("UpdateLocalizedprojects1")}));
    // Index 3 is N2 in the list above: Add1 is 0, Remove1 is 1 and SetActives1 is 2. The name
    // alone would not show that the item is drawn as a line.
    EXPECT_TRUE(languages->Items(3)->IsLine());
    // The popup's separator stays behind; the popup carries nothing else now.
    EXPECT_EQ(childNames(PolyxIDECommands->PopupMenu2->Items()), QStringList({QStringLiteral("N1")}));
    // Both popups are checked because the items are moved out of them into the main menu, not
    // copied. An item left behind here would mean that the move was incomplete.
    EXPECT_EQ(PolyxIDECommands->PopupMenu1->Items()->Count(), 0);
}

// Each case takes away one more of the preferred anchors, so the menu has to fall back from
// CustomToolsItem to ParcelryMenu and then to ToolsGalleryItem. A new anchor in the search order
// needs a row of its own here.
TEST_F(IDECmdsTest, TheTranslationManagerFollowsTheFirstToolsItemThereIs)
{
    struct Case {
        QStringList dropped;
        QString anchor;
    } cases[] = {
        {{}, QStringLiteral("CustomToolsItem")},
        {{QStringLiteral("CustomToolsItem")}, QStringLiteral("ParcelryMenu")},
        {{QStringLiteral("CustomToolsItem"), QStringLiteral("ParcelryMenu")}, QStringLiteral("ToolsGalleryItem")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.anchor.toStdString());
        // The whole life cycle is run again for each row. The module leaves before its menu is
        // replaced, the reset brings back the items dropped by the row before, and the new drops
        // come before the event, since the anchors are looked up when the main form is reported.
        PolyxIDECmds::finalization();
        kx::mainFormDestroyed();
        kx::resetMainMenu(true);
        PolyxIDECmds::initialization();
        for (const QString& name : c.dropped) dropItem(name);
        kx::fireMainFormCreated();
        ASSERT_TRUE(PolyxIDECommands);
        EXPECT_EQ(itemAfter(c.anchor), PolyxIDECommands->ViewTranslationManagerMenu);
        // Dropping items from the Tools menu must not move the Languages menu, which has an anchor
        // of its own.
        EXPECT_EQ(itemAfter(QStringLiteral("ProjectViewResourcesItem")), PolyxIDECommands->Language1);
    }
}

TEST_F(IDECmdsTest, AFailedInsertionLeavesNoModuleAndNoMenu)
{
    // Only the anchor of the Languages menu is dropped. The Translation Manager menu still finds
    // its place, so the failure comes halfway through and there is something to take back.
    dropItem(QStringLiteral("ProjectViewResourcesItem"));
    kx::fireMainFormCreated(); // the host reports what the handler raised
    EXPECT_FALSE(PolyxIDECommands);
    EXPECT_FALSE(mainItem(QStringLiteral("ViewTranslationManagerMenu")))
        << "the menu inserted before the failure left with the module";
    EXPECT_FALSE(mainItem(QStringLiteral("Language1")));
}

TEST_F(IDECmdsTest, ActionsAsTheModuleMakesThem)
{
    ASSERT_FALSE(PolyxIDECommands);
    // The module is made directly, without the main form event, so the actions are seen as the
    // constructor leaves them and the global pointer stays out of it.
    auto made = std::make_unique<TPolyxIDECommands>();
    const TPolyxIDECommands& m = *made;
    const QString cmds = QStringLiteral("Polyx Commands");
    // Once the update command exists, the hand-over of the language actions
    // has brought the caption up to date already.
    const QString setActive =
        PolyxUpdateResDLLExpert() ? QStringLiteral("&Set Active...  (<none>)") : QStringLiteral("Set Active... (%s)");
    // The enabled column holds the starting state: the four language commands begin disabled,
    // while the two parent actions and the two Translation Manager commands begin enabled. The
    // parents also have no category and no hint.
    struct Case {
        TAction* action;
        QString name, category, caption, hint;
        int help;
        bool enabled;
    } cases[] = {
        {m.PolyxTranslationEditorAction, "PolyxTranslationEditorAction", cmds, "Translation Editor",
         "It is Translation Editor hint", 13816, true},
        {m.PolyxTranslationRepositoryAction, "PolyxTranslationRepositoryAction", cmds, "Translation Repository",
         "It is Translation Repository hint", 7201, true},
        {m.PolyxTranslationManagerAction, "PolyxTranslationManagerAction", "", "Translation Manager", "", 13817, true},
        {m.PolyxAddLanguageAction, "PolyxAddLanguageAction", cmds, "Add...", "Hint", 7002, false},
        {m.PolyxRemoveLanguageAction, "PolyxRemoveLanguageAction", cmds, "Remove...", "Hint", 7003, false},
        {m.PolyxSetActiveLanguageAction, "PolyxSetActiveLanguageAction", cmds, setActive, "Hint", 7004, false},
        {m.PolyxUpdateLocalizedProjects, "PolyxUpdateLocalizedProjects", cmds, "Update Localized Projects", "Hint",
         7005, false},
        {m.PolyxLanguageAction, "PolyxLanguageAction", "", "Languages", "", 7001, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        ASSERT_TRUE(c.action);
        EXPECT_EQ(c.action->Name(), c.name);
        EXPECT_EQ(c.action->Category(), c.category);
        EXPECT_EQ(c.action->Caption(), c.caption);
        EXPECT_EQ(c.action->Hint(), c.hint);
        EXPECT_EQ(c.action->HelpContext(), c.help);
        EXPECT_EQ(c.action->ShortCut(), 0);
        EXPECT_EQ(c.action->Enabled(), c.enabled);
    }
    // The two lists add up to the eight rows of the table, 3 + 5. An action added to the module
    // without a row here makes one of these counts fail.
    EXPECT_EQ(m.ActionList1->ActionCount(), 3);
    EXPECT_EQ(m.ActionList2->ActionCount(), 5);
    // The update command is handed the four language actions while the module lives.
    ASSERT_TRUE(PolyxLanguageActions());
    EXPECT_EQ(PolyxLanguageActions()->PolyxAddLanguageAction, m.PolyxAddLanguageAction);
    EXPECT_EQ(PolyxLanguageActions()->PolyxRemoveLanguageAction, m.PolyxRemoveLanguageAction);
    EXPECT_EQ(PolyxLanguageActions()->PolyxSetActiveLanguageAction, m.PolyxSetActiveLanguageAction);
    EXPECT_EQ(PolyxLanguageActions()->PolyxUpdateLocalizedProjects, m.PolyxUpdateLocalizedProjects);
    // Destroying the module withdraws the hand-over, so the update command is not left with
    // pointers to dead actions. The reference m dangles from here on and must not be used again.
    made.reset();
    EXPECT_FALSE(PolyxLanguageActions());
}

TEST_F(IDECmdsTest, ParentMenusEnabledByPersonalityAndFramework)
{
    kx::fireMainFormCreated();
    ASSERT_TRUE(PolyxIDECommands);
    TPolyxIDECommands& m = *PolyxIDECommands;
    // Sets the language actions to a known state, runs the update handlers, checks that both
    // parent menus agree and returns their common state. One child is left enabled because
    // Languages also goes off when all four are disabled, which would hide the effect of the
    // project.
    const auto parentsEnabled = [&] {
        // The language actions as the update command left them: one enabled.
        for (TAction* a : {m.PolyxAddLanguageAction, m.PolyxRemoveLanguageAction, m.PolyxSetActiveLanguageAction,
                           m.PolyxUpdateLocalizedProjects})
            a->SetEnabled(a == m.PolyxRemoveLanguageAction);
        kx::UpdateActions();
        EXPECT_EQ(m.PolyxTranslationManagerAction->Enabled(), m.PolyxLanguageAction->Enabled());
        return m.PolyxTranslationManagerAction->Enabled();
    };
    EXPECT_FALSE(parentsEnabled()) << "no project is open";
    // The answer depends on the pair, not on one half. Loom enables the menus for Ornith and
    // Corvane but not for the default personality, and an empty framework is not the same as one
    // named None: for Ornith the first disables and the second enables.
    struct Case {
        QString personality, framework;
        bool enabled;
    } cases[] = {
        {sOrnithPersonality, QStringLiteral("Loom"), true},
        {sOrnithPersonality, QStringLiteral("None"), true},
        {sOrnithPersonality, QStringLiteral("ZUV"), false},
        {sOrnithPersonality, QString(), false},
        {sCorvanePersonality, QStringLiteral("Loom"), true},
        {sCorvanePersonality, QStringLiteral("ZUV"), false},
        {QStringLiteral("W32ResourceDLL.Personality"), QStringLiteral("None"), true},
        {QStringLiteral("QDK.Personality"), QStringLiteral("None"), true},
        {QStringLiteral("Default.Personality"), QStringLiteral("Loom"), false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE((c.personality + QLatin1Char(' ') + c.framework).toStdString());
        // The counter gives each project a path of its own, and arg fills both places with the
        // same number: p1/p1.kpxproj, then p2/p2.kpxproj. Earlier projects stay open, so each row
        // also shows that the newest one, being active, decides.
        openProject(QStringLiteral("p%1/p%1.kpxproj").arg(++n), c.personality, c.framework);
        EXPECT_EQ(parentsEnabled(), c.enabled);
    }
    // With every language action disabled the Languages menu is too.
    openProject(QStringLiteral("last/last.kpxproj"), sOrnithPersonality, QStringLiteral("Loom"));
    for (TAction* a : {m.PolyxAddLanguageAction, m.PolyxRemoveLanguageAction, m.PolyxSetActiveLanguageAction,
                       m.PolyxUpdateLocalizedProjects})
        a->SetEnabled(false);
    // The project qualifies, so only the state of the children can turn Languages off. Translation
    // Manager goes through the same update and stays on, which shows that it does not look at the
    // language actions.
    m.PolyxLanguageAction->Update();
    m.PolyxTranslationManagerAction->Update();
    EXPECT_FALSE(m.PolyxLanguageAction->Enabled());
    EXPECT_TRUE(m.PolyxTranslationManagerAction->Enabled());
    // The two items under Translation Manager are always enabled.
    m.PolyxTranslationEditorAction->SetEnabled(false);
    // The action is disabled by hand first, so the enabled state seen afterwards can only come
    // from its update handler.
    m.PolyxTranslationEditorAction->Update();
    EXPECT_TRUE(m.PolyxTranslationEditorAction->Enabled());
}

TEST_F(IDECmdsTest, RemoveGoesOnAfterALanguageThatCannotBeRemoved)
{
    TPolyxOptions* o =
        addProject(QStringLiteral("app/app.kpxproj"), {{0x407, QStringLiteral("DEU")}, {0x40C, QStringLiteral("FRA")}});
    const QString project = projects_.last()->GetFileName();
    // The name is made from the folder of the language and the base name of the main project:
    // app/app.kpxproj with the folder app/FRA gives app/FRA/app_FRA.kpxproj. Projects are opened
    // under these names so that the remove command can find them in the group.
    const QString deuProject = TPolyxRemoveLangExpert::ResDLLProjectName(project, path(QStringLiteral("app/DEU")));
    const QString fraProject = TPolyxRemoveLangExpert::ResDLLProjectName(project, path(QStringLiteral("app/FRA")));
    EXPECT_EQ(fraProject, path(QStringLiteral("app/FRA/app_FRA.kpxproj")));
    for (const QString& name : {deuProject, fraProject})
        open(kx::newDocumentProject(name, QStringLiteral("W32ResourceDLL.Personality")));
    TfrmLocalizedProjectWizard& w = start(rdmRemoveLang);
    TProj* proj = w.GetProj(w.ProjListLoc(project));
    ASSERT_TRUE(proj);
    ASSERT_EQ(proj->FLangList.size(), 2u);
    // Both languages are selected, so the run meets the one that fails and the one that succeeds.
    for (const auto& l : proj->FLangList) l->FSelected = true;
    // German leaves the options behind the wizard's back.
    TLang german;
    // Only the LCID is filled in, which is enough for DeleteLang to find the entry.
    german.FLCID = 0x407;
    // This has to come after the wizard has started. The wizard holds its own list of two
    // languages by then, so German is still selected there although the options no longer know it,
    // and its removal fails.
    ASSERT_TRUE(o->DeleteLang(german));
    int refreshed = 0;
    // The hook refers to a local variable. It is taken off right after the run, before an
    // assertion can leave the case and let the hook outlive the counter.
    GlobalRefreshTM = [&] { ++refreshed; };
    TPolyxRemoveLangExpert::DoAction(&w);
    GlobalRefreshTM = nullptr;
    const QStringList shown = messagesShown();
    ASSERT_EQ(shown.size(), 1) << shown.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(shown[0], QStringLiteral("Unable to removed \"%1\" from \"%2\"").arg(LCIDToLangName(0x407), project));
    // Two languages were stored, one was deleted by hand above and the run took the other, which
    // leaves none.
    EXPECT_EQ(o->LangCount(), 0) << "French was still removed";
    EXPECT_FALSE(ProjectExistsInProjectGroup(fraProject));
    // The project of a language that could not be removed stays in the group; only the French one
    // was closed.
    EXPECT_TRUE(ProjectExistsInProjectGroup(deuProject));
    // One refresh serves the whole run, not one for each language, and the failure does not
    // suppress it.
    EXPECT_EQ(refreshed, 1);
}

TEST_F(IDECmdsTest, RemoveLeavesUnselectedLanguagesAndDisabledProjects)
{
    TPolyxOptions* a =
        addProject(QStringLiteral("a/a.kpxproj"), {{0x407, QStringLiteral("DEU")}, {0x40C, QStringLiteral("FRA")}});
    TPolyxOptions* b = addProject(QStringLiteral("b/b.kpxproj"), {{0x407, QStringLiteral("DEU")}});
    TfrmLocalizedProjectWizard& w = start(rdmRemoveLang);
    TProj* pa = w.GetProj(w.ProjListLoc(projects_[0]->GetFileName()));
    TProj* pb = w.GetProj(w.ProjListLoc(projects_[1]->GetFileName()));
    ASSERT_TRUE(pa && pb);
    // Only French is selected, so German in the same project shows that the selection is honoured
    // language by language.
    for (const auto& l : pa->FLangList) l->FSelected = l->FExt == QStringLiteral("FRA");
    pb->FLangList[0]->FSelected = true;
    // The language of this project is selected, so the disabled project is the only thing that
    // keeps it from being removed.
    pb->FEnabled = false;
    TPolyxRemoveLangExpert::DoAction(&w);
    // Skipping is silent: neither the unselected language nor the disabled project brings up a
    // message.
    EXPECT_EQ(messagesShown(), QStringList());
    ASSERT_EQ(a->LangCount(), 1);
    EXPECT_EQ(a->GetLang(0).FExt, QStringLiteral("DEU"));
    EXPECT_EQ(b->LangCount(), 1) << "a disabled project keeps its languages";
}

TEST_F(IDECmdsTest, SetActiveStoresTheChosenLanguageAndTheBaseRowClearsIt)
{
    TPolyxOptions* o =
        addProject(QStringLiteral("run/run.kpxproj"), {{0x407, QStringLiteral("DEU")}, {0x40C, QStringLiteral("FRA")}});
    // The project language is none of the stored ones, so its name in the description can only
    // come from the base language. The angle brackets mark that no active language has been
    // chosen.
    o->SetProjLang(0x410);
    projects_.last()->SetTargetName(path(QStringLiteral("run/run")));
    const QString exe = o->GetExeName();
    ASSERT_EQ(exe, path(QStringLiteral("run/run")));
    EXPECT_EQ(TPolyxSetActiveLangExpert::Description(),
              QStringLiteral("Set Active Language - (<%1>)").arg(LCIDToLangName(0x410)));

    // The order of the rows matters. The base row comes after French, so there is an active
    // language to clear, and German comes last because the checks after the loop expect it.
    // Clearing empties the active language in the options, while the registry gets the tag of the
    // project language.
    struct Case {
        QString row; // the extension of the row chosen; "" is the base-language row
        QString active, stored;
    } cases[] = {
        {QStringLiteral("FRA"), QStringLiteral("FRA"), QStringLiteral("FRA")},
        {QString(), QString(), LCIDToLangTag(0x410)},
        {QStringLiteral("DEU"), QStringLiteral("DEU"), QStringLiteral("DEU")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row.toStdString());
        TfrmLocalizedProjectWizard& w = start(rdmSetActiveLang);
        TProj* proj = w.GetProj(w.ProjListLoc(ActiveProjectName()));
        ASSERT_TRUE(proj);
        // Three rows: the base language, then German and French from the options.
        ASSERT_EQ(proj->FLangList.size(), 3u);
        EXPECT_TRUE(proj->FLangList[0]->FExt.isEmpty()) << "the base-language row comes first";
        for (const auto& l : proj->FLangList) l->FSelected = l->FExt == c.row;
        TPolyxSetActiveLangExpert::DoAction(&w);
        EXPECT_EQ(o->ActiveLang(), c.active);
        EXPECT_EQ(storedLocale(exe), c.stored);
    }
    EXPECT_EQ(TPolyxSetActiveLangExpert::Description(),
              QStringLiteral("Set Active Language - (%1)").arg(LCIDToLangName(0x407)));

    // Nothing selected: nothing changes.
    TfrmLocalizedProjectWizard& w = start(rdmSetActiveLang);
    TPolyxSetActiveLangExpert::DoAction(&w);
    EXPECT_EQ(o->ActiveLang(), QStringLiteral("DEU"));
}

TEST_F(IDECmdsTest, SetActiveWithoutOptionsNamesNoLanguage)
{
    // The project is opened without being given translation options, unlike those made by
    // addProject. The description then has no base language to name either and falls back to the
    // none marker.
    open(makeProject(QStringLiteral("plain/plain.kpxproj")));
    EXPECT_EQ(TPolyxSetActiveLangExpert::Description(), QStringLiteral("Set Active Language - (<none>)"));
}

TEST_F(IDECmdsTest, TheMenusLeaveWithThePackage)
{
    const QString package = QStringLiteral("translationstudio");
    // What the host credits to the package: its menu items.
    const auto menuItemsOfPackage = [&] {
        QStringList r;
        for (const kx::Registration& reg : kx::registrationsOf(package))
            if (reg.kind == QStringLiteral("menu item")) r << reg.name;
        return r;
    };
    // The unit started as the loader starts it.
    PolyxIDECmds::finalization();
    {
        // The scope covers only the subscription and has ended when the main form event is fired.
        // The menus made later by the handler must still be credited to the package, which the
        // count of two below confirms.
        kx::PackageScope scope(package);
        PolyxIDECmds::initialization();
    }
    kx::fireMainFormCreated();
    ASSERT_TRUE(PolyxIDECommands);
    ASSERT_TRUE(mainItem(QStringLiteral("ViewTranslationManagerMenu")));
    // The count is two although the menus bring in more items than that, so the items inside them
    // are not credited one by one.
    EXPECT_EQ(menuItemsOfPackage().size(), 2) << menuItemsOfPackage().join(QLatin1Char(' ')).toStdString();
    // Both counts are taken while the menus are in place. Each parent has gained one direct child,
    // so each must lose exactly one when the package leaves.
    const int toolsItems = mainItem(QStringLiteral("ToolsMenu"))->Count();
    const int projectItems = mainItem(QStringLiteral("ProjectMenu"))->Count();
    PolyxIDECmds::finalization();
    EXPECT_FALSE(PolyxIDECommands);
    EXPECT_FALSE(PolyxLanguageActions());
    EXPECT_EQ(menuItemsOfPackage(), QStringList()) << "nothing left for the loader to take away";
    for (const char* name :
         {"ViewTranslationManagerMenu", "PolyxTranslationEditorItem", "PolyxTranslationRepositoryItem", "Language1",
          "Add1", "Remove1", "SetActives1", "UpdateLocalizedprojects1"})
        EXPECT_FALSE(mainItem(QString::fromLatin1(name))) << name;
    EXPECT_EQ(mainItem(QStringLiteral("ToolsMenu"))->Count(), toolsItems - 1);
    EXPECT_EQ(mainItem(QStringLiteral("ProjectMenu"))->Count(), projectItems - 1);
    // The start-up left too: a main form made again gets no menus.
    kx::mainFormDestroyed();
    kx::fireMainFormCreated();
    EXPECT_FALSE(PolyxIDECommands);
    // Loaded again while the main form exists, the package adds them at once.
    PolyxIDECmds::initialization();
    ASSERT_TRUE(PolyxIDECommands);
    EXPECT_EQ(itemAfter(QStringLiteral("CustomToolsItem")), PolyxIDECommands->ViewTranslationManagerMenu);
}

// The editor view keeps the loaded translators in the process: a suite of
// its own (one case, so one process).
class TranslationManagerMenuTest : public IDECmdsTest {
protected:
    void SetUp() override
    {
        IDECmdsTest::SetUp();
        // The folder is one the test does not create, so the editor opens without translators from
        // an installation on the machine that runs the case.
        SetPolyxTranslatorFolder(path(QStringLiteral("no-translators")));
    }
    void TearDown() override
    {
        // The views are closed before the base class finalizes the module, so what the editor item
        // opened is gone before the item itself.
        kx::closeAllEditorViews();
        SetPolyxTranslatorFolder(QString());
        IDECmdsTest::TearDown();
    }
};

TEST_F(TranslationManagerMenuTest, TheEditorItemShowsTheTranslationEditor)
{
    kx::fireMainFormCreated();
    ASSERT_TRUE(PolyxIDECommands);
    EXPECT_TRUE(kx::shownEditorViews().isEmpty());
    // Clicking the item goes through the same action as a user's click, so this also checks that
    // the item is wired to its action.
    PolyxIDECommands->PolyxTranslationEditorItem->Click();
    ASSERT_EQ(kx::shownEditorViews().size(), 1);
    EXPECT_EQ(kx::shownEditorViews().first()->GetCaption(), QStringLiteral("Translation Editor"));
    PolyxIDECommands->PolyxTranslationEditorItem->Click();
    EXPECT_EQ(kx::shownEditorViews().size(), 1) << "shown again, not made again";
    // Without a repository window the repository item has nothing to show.
    PolyxIDECommands->PolyxTranslationRepositoryItem->Click();
    EXPECT_EQ(kx::shownEditorViews().size(), 1);
}

// ---- the commands from their menu items ------------------------------------------------

// A project of the Pascal personality served by a test handler and creator,
// with one file type whose updater writes the translated files.
class LangCmdsRunTest : public IDECmdsTest {
protected:
    void SetUp() override
    {
        IDECmdsTest::SetUp();
        SetPolyxTranslatorFolder(path(QStringLiteral("no-translators")));
        handler_ = IPtr<IPolyxResDLLProjectHandler>(new wizardrun::TTestHandler);
        RegisterResDLLProjectHandler(handler_);
        // The creator and the file type both write to the log of the fixture through a plain
        // pointer. TearDown has to unregister them, or a later case could reach a log that no
        // longer exists.
        creator_ = IPtr<IPolyxResDLLProjectCreator>(new wizardrun::TTestCreator(&log_));
        RegisterResDLLProjectCreator(creator_);
        type_ = IPtr<IPolyxFileType>(
            new wizardrun::TLogFileType(QStringLiteral("A"), {QStringLiteral(".aaa"), QStringLiteral(".orc")}, &log_));
        RegisterPolyxFileType(type_);
        wizardrun::writeText(path(QStringLiteral("fixture.orc")), "STRINGTABLE { 1, \"Hello\" }\n");

        project_ = makeProject(QStringLiteral("app/App.kpxproj"));
        project_->SetFrameworkType(QStringLiteral("Loom"));
        project_->SetTargetName(path(QStringLiteral("app/App")));
        wizardrun::writeText(path(QStringLiteral("app/a.aaa")), "a");
        project_->AddFile(path(QStringLiteral("app/a.aaa")));
        open(project_);
        projects_.append(project_);
        auto fresh = std::make_unique<TPolyxOptions>(project_->GetFileName());
        int index = -1;
        list_.Add(fresh, index);
        // The options are read back from the list by the index that Add reports. The fixture keeps
        // only a plain pointer to them, so it is valid only while the list holds the entry.
        options_ = list_.PolyxOptionsFromIndex(index);
        options_->SetBaseDir(ExtractFilePath(project_->GetFileName()));
        options_->SetProjLang(0x409);
        kx::setORCFixture(project_->GetFileName(), path(QStringLiteral("fixture.orc")));

        // Making the main form creates the module and with it the menu items that the cases click.
        // The project and its options are in place by then.
        kx::fireMainFormCreated();
        // Nothing unsaved to ask about.
        mainItem(QStringLiteral("FileSaveAllItem"))->SetEnabled(false);
        RefreshProjContainer();
    }
    void TearDown() override
    {
        // The registrations are taken back in the reverse order of SetUp, each with the same
        // pointer that was registered.
        UnRegisterPolyxFileType(type_);
        UnregisterResDLLProjectCreator(creator_);
        UnregisterResDLLProjectHandler(handler_);
        kx::clearORCFixtures();
        SetPolyxTranslatorFolder(QString());
        IDECmdsTest::TearDown();
    }
    // Clicks the item; the wizard it shows gets `onForm` and OK.  Answers
    // the wizard's caption.
    QString runFromMenu(TMenuItem* item, const std::function<void(TfrmLocalizedProjectWizard&, TProj&)>& onForm)
    {
        kx::DialogScript::clear();
        QString caption;
        kx::DialogAnswer answer;
        // One answer is pushed, for the wizard. When the run shows a second form for the
        // statistics, no scripted answer is waiting for it.
        answer.result = mrOk;
        answer.onForm = [&](QWidget* form) {
            auto* w = static_cast<TfrmLocalizedProjectWizard*>(form);
            // The caption is read inside the callback, while the form is known to exist. The
            // callback writes to locals by reference, which works because Click returns only after
            // the wizard has been answered.
            caption = w->windowTitle();
            if (TProj* proj = w->GetProj(w->ProjListLoc(project_->GetFileName()))) onForm(*w, *proj);
            else ADD_FAILURE() << "the project has no record";
        };
        kx::DialogScript::push(answer);
        // An expectation and not an assertion, because the fatal assertions of the test framework
        // cannot be used in a function that returns a value. The run therefore goes on after a
        // failure here.
        EXPECT_TRUE(item->Action()->Enabled()) << item->Name().toStdString();
        item->Click();
        return caption;
    }
    QStringList formsShown()
    {
        // Leaves the record as it is, unlike messagesShown, so it can be called more than once but
        // must come before that function.
        QStringList r;
        for (const kx::DialogRecord& d : kx::DialogScript::asked())
            if (d.kind == kx::DialogKind::Form) r << d.caption;
        return r;
    }

    QStringList log_;
    IPtr<IPolyxResDLLProjectHandler> handler_;
    IPtr<IPolyxResDLLProjectCreator> creator_;
    IPtr<IPolyxFileType> type_;
    IPtr<TDocumentProject> project_;
    TPolyxOptions* options_ = nullptr;
};

TEST_F(LangCmdsRunTest, AddRemoveAndSetActiveFromTheLanguagesMenu)
{
    ASSERT_TRUE(PolyxIDECommands);
    TPolyxIDECommands& m = *PolyxIDECommands;
    kx::UpdateActions();
    EXPECT_TRUE(m.PolyxLanguageAction->Enabled());
    int refreshed = 0;
    GlobalRefreshTM = [&] { ++refreshed; };

    // Add, first without and then with the statistics.
    struct AddCase {
        std::uint32_t lcid;
        QString ext;
        bool stats;
    } adds[] = {{0x407, QStringLiteral("DEU"), false}, {0x40C, QStringLiteral("FRA"), true}};
    for (const AddCase& c : adds) {
        SCOPED_TRACE(c.ext.toStdString());
        // Starts with a mode that the run must not have. If the callback is never reached, the
        // comparison with rdmAddLang below fails.
        TResDLLMode mode = rdmNormal;
        TWizPages pages;
        const QString caption = runFromMenu(m.Add1, [&](TfrmLocalizedProjectWizard& w, TProj& proj) {
            mode = w.FResDLLMode;
            pages = w.FWizPages;
            // This holds in the second run too, when German is already stored: the add wizard does
            // not list existing languages.
            EXPECT_TRUE(proj.FLangList.empty()) << "an add run starts without languages";
            auto l = std::make_unique<TLang>();
            l->FName = LCIDToLangName(c.lcid);
            l->FLCID = c.lcid;
            l->FExt = c.ext;
            // The base folder is turned from its Windows form into a host path, and the extension
            // becomes the folder name, so DEU gives app/DEU. The translated file and the project
            // checked after the run are expected there.
            l->FPath = QDir(kx::fromWindowsPath(proj.FBaseDir)).absoluteFilePath(c.ext);
            l->FUpdateMode = sCreateNew;
            proj.FLangList.push_back(std::move(l));
            w.cbStats->setChecked(c.stats);
        });
        EXPECT_EQ(caption, QStringLiteral("Add Languages"));
        EXPECT_EQ(mode, rdmAddLang);
        EXPECT_EQ(pages,
                  (TWizPages{pgSelectProjects, pgSelectLanguages, pgPath, pgUpdateMode, pgFinish, pgDone, pgNoChange}));
        const QStringList forms = formsShown();
        EXPECT_EQ(messagesShown(), QStringList());
        // The wizard is one form, and the statistics add a second one when the box was ticked, so
        // German expects 1 and French 2.
        EXPECT_EQ(forms.size(), c.stats ? 2 : 1) << forms.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(QFile::exists(path(QStringLiteral("app/%1/a.aaa").arg(c.ext))));
        EXPECT_TRUE(QFile::exists(path(QStringLiteral("app/%1/App_%1.kpxproj").arg(c.ext))));
    }
    ASSERT_EQ(options_->LangCount(), 2);
    // One refresh for each add run, whether or not the statistics were shown.
    EXPECT_EQ(refreshed, 2);
    kx::UpdateActions();
    // These commands need stored languages to work on, which the two add runs have supplied.
    EXPECT_TRUE(m.PolyxSetActiveLanguageAction->Enabled());
    EXPECT_TRUE(m.PolyxRemoveLanguageAction->Enabled());

    // Update Localized Projects runs both stored languages again, without a wizard.
    log_.clear();
    kx::DialogScript::clear();
    EXPECT_TRUE(m.PolyxUpdateLocalizedProjects->Enabled());
    m.UpdateLocalizedprojects1->Click();
    EXPECT_EQ(formsShown(), QStringList());
    EXPECT_TRUE(log_.contains(QStringLiteral("create App.kpxproj DEU"))) << log_.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(log_.contains(QStringLiteral("create App.kpxproj FRA"))) << log_.join(QLatin1Char('|')).toStdString();

    // Set Active: French.
    const QString setActive = runFromMenu(m.SetActives1, [&](TfrmLocalizedProjectWizard& w, TProj& proj) {
        EXPECT_EQ(w.FResDLLMode, rdmSetActiveLang);
        for (const auto& l : proj.FLangList) l->FSelected = l->FExt == QStringLiteral("FRA");
    });
    // The caption was read before the choice was made, so it still shows the base language in
    // brackets. The caption of the action, checked below, is read after the run and names French
    // without them.
    EXPECT_EQ(setActive, QStringLiteral("Set Active Language - (<%1>)").arg(LCIDToLangName(0x409)));
    EXPECT_EQ(options_->ActiveLang(), QStringLiteral("FRA"));
    EXPECT_EQ(storedLocale(path(QStringLiteral("app/App"))), QStringLiteral("FRA"));
    EXPECT_EQ(m.PolyxSetActiveLanguageAction->Caption(),
              QStringLiteral("&Set Active...  (%1)").arg(LCIDToLangName(0x40C)));

    // Remove German: its resource-module project (where the creator wrote
    // it) leaves the group.
    const QString deuProject = path(QStringLiteral("app/DEU/App_DEU.kpxproj"));
    open(kx::newDocumentProject(deuProject, wizardrun::sTestResPersonality));
    // Opening the German project made it the active one. The main project is made active again
    // because the remove command is meant to run on it.
    kx::hostModuleServices()->MainProjectGroup()->SetActiveProject(
        IPtr<IOTAProject>(static_cast<IOTAProject*>(project_.get())));
    // Counting starts again so that only the remove run is measured, apart from the add runs and
    // the set-active run before it.
    refreshed = 0;
    const QString remove = runFromMenu(m.Remove1, [&](TfrmLocalizedProjectWizard& w, TProj& proj) {
        EXPECT_EQ(w.FResDLLMode, rdmRemoveLang);
        for (const auto& l : proj.FLangList) l->FSelected = l->FExt == QStringLiteral("DEU");
    });
    EXPECT_EQ(remove, QStringLiteral("Remove Languages"));
    EXPECT_EQ(messagesShown(), QStringList());
    ASSERT_EQ(options_->LangCount(), 1);
    EXPECT_EQ(options_->GetLang(0).FExt, QStringLiteral("FRA"));
    EXPECT_FALSE(ProjectExistsInProjectGroup(deuProject));
    EXPECT_EQ(refreshed, 1);
    GlobalRefreshTM = nullptr;
}

} // namespace idecmdstest
