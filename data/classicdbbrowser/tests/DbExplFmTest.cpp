// The explorer's main window: the command line, the caption, the add-ons,
// binding to the root, the state kept in the settings store and closing.
#include "classicdbbrowser/DbExplFm.h"
#include "classicdbbrowser/DbFmMisc.h"

#include "ClassicUnits.h"
#include "RaisedText.h"
#include "hostcore/Settings.h"
#include "kxtest/QtPrinters.h"
#include "loom/Dialogs.h"
#include "loom/ExceptionHandler.h"
#include "rtl/Exceptions.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFont>
#include <QLocale>
#include <QStatusBar>
#include <QToolButton>
#include <QTreeWidget>

#include <memory>

using namespace DbExplIF;
using DbExplFm::TDbExplorerForm;
using DbExplFm::TRuDForm;

namespace dbexplfmtest {

using classictest::raised;

// A branch of the root with one editable property and a save and cancel
// that can be made to fail.
class TBranch : public TExploreObject {
public:
    // Save and cancel are among the fixed attributes, so a closing window can do either to a
    // modified branch.
    explicit TBranch(TExploreObject* parent) : TExploreObject(parent) { SetStaticAttrs({eaModify, eaSave, eaCancel}); }
    void DoSave() override
    {
        // Thrown before the count and the base call, so saves counts the attempts that got past
        // this point and a failed one leaves the edit pending.
        if (failSave) throw Exception(QStringLiteral("disk full"));
        ++saves;
        TExploreObject::DoSave();
    }
    void DoCancel() override
    {
        ++cancels;
        TExploreObject::DoCancel();
    }
    bool failSave = false;
    int saves = 0;
    int cancels = 0;
};

// The object's name and its class name are the same text, and the settings test looks for that
// text as the stored root.
class TFirstBranch : public TBranch {
public:
    explicit TFirstBranch(TExploreObject* parent) : TBranch(parent) { SetName(QStringLiteral("TFirstBranch")); }
    static TExploreObjectClass StaticClass()
    {
        // The parent record is that of TExploreObject, because TBranch declares no class record of
        // its own.
        static const TExploreClass cls{"TFirstBranch", TExploreObject::StaticClass()};
        return &cls;
    }
    TExploreObjectClass ClassType() const override { return StaticClass(); }
};

class TSecondBranch : public TBranch {
public:
    explicit TSecondBranch(TExploreObject* parent) : TBranch(parent) { SetName(QStringLiteral("TSecondBranch")); }
    static TExploreObjectClass StaticClass()
    {
        static const TExploreClass cls{"TSecondBranch", TExploreObject::StaticClass()};
        return &cls;
    }
    TExploreObjectClass ClassType() const override { return StaticClass(); }
};

// Tests that need branches call branches first and open afterwards, so that the window finds them
// on binding. Tests of the window alone build the form on the stack and leave root null.
class DbExplFmTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Runs before and after each test, since the state key and the add-ons are global and
        // would carry over.
        DbFmMisc::finalization();
        kx::DialogScript::clear();
        kx::applicationExceptionHandler() = [this](const std::exception& e) { shown << QString::fromUtf8(e.what()); };
    }
    void TearDown() override
    {
        // Releasing the root also frees a window bound to it, so the fixture keeps no pointer to
        // the form.
        if (root) root->Release();
        for (TExploreObjectClass cls : RudCtrl::RegisteredExplorers()) RudCtrl::UnregisterExplorer(cls);
        DbFmMisc::finalization();
        kx::applicationExceptionHandler() = nullptr;
    }
    // Any count above one registers both branches.
    void branches(int count)
    {
        RudCtrl::RegisterExplorer(TFirstBranch::StaticClass(), [](TExploreObject* p) { return new TFirstBranch(p); });
        if (count > 1)
            RudCtrl::RegisterExplorer(TSecondBranch::StaticClass(),
                                      [](TExploreObject* p) { return new TSecondBranch(p); });
    }
    // A window bound to a fresh root.
    TDbExplorerForm* open(const QStringList& arguments = {})
    {
        // The root is made once. After a test deletes its window, the next call binds a new window
        // to the same root and its objects.
        if (!root) root = new TRuDForm();
        auto* form = new TDbExplorerForm(arguments);
        root->SetForm(form);
        return form;
    }
    // The cast is unchecked; it holds because both registered branch classes derive from TBranch,
    // and the index must be within the registered branches.
    TBranch* branch(int i) { return static_cast<TBranch*>(root->Children()->Items(i)); }

    classictest::ClassicUnits units;
    TRuDForm* root = nullptr;
    QStringList shown;
};

// The rows cover both prefixes, any letter case, a word without a prefix, and unknown arguments
// between known ones, which are passed over.
TEST_F(DbExplFmTest, TheCommandLineSwitchesStartWithADashOrASlash)
{
    struct Case {
        QStringList args;
        bool enableEdits;
        bool raw;
    };
    const Case cases[] = {
        {{"-EnableEdits"}, true, false},
        {{"/enableedits"}, true, false},
        {{"EnableEdits"}, false, false},
        {{"x.db", "-rud"}, false, true},
        {{"/RUD", "-ENABLEEDITS", "-other"}, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        TDbExplorerForm form(c.args);
        EXPECT_EQ(form.EnableAllEdits(), c.enableEdits);
        // isHidden is used because the window is not shown here; isVisible would be false for the
        // button in every row.
        EXPECT_EQ(!form.ShowAllAttrsButton()->isHidden(), c.raw);
        EXPECT_EQ(form.MenuItem("MRefreshAll")->Visible(), c.raw);
    }
}

TEST_F(DbExplFmTest, TheCaptionComesFromTheDefinitionFileUnquoted)
{
    TDbExplorerForm form({});
    EXPECT_EQ(form.Caption(), "Classic database explorer definitions");
    EXPECT_EQ(form.PropertyList()->objectName(), "PropList");
}

TEST_F(DbExplFmTest, AddOnsApplyInRegistrationOrder)
{
    EXPECT_FALSE(DbFmMisc::HasRuDAddOns());
    {
        TDbExplorerForm none({});
    } // nothing registered: nothing happens
    QStringList calls;
    // An entry with an item name attaches its function to that menu item's click. An entry with an
    // empty name runs when a window is created and gets the window itself.
    DbFmMisc::RegisterRuDAddOn("MQuery", [&](TComponent*) { calls << "first"; });
    DbFmMisc::RegisterRuDAddOn({}, [&](TComponent* w) { calls << "window " + w->Name(); });
    DbFmMisc::RegisterRuDAddOn("MQuery", [&](TComponent*) { calls << "second"; });
    EXPECT_TRUE(DbFmMisc::HasRuDAddOns());
    TDbExplorerForm a({});
    TDbExplorerForm b({});
    // Two windows make two calls of the nameless entry, while the functions for MQuery have not
    // run yet.
    EXPECT_EQ(calls, (QStringList{"window DbExplorerForm", "window DbExplorerForm"}));
    TMenuItem* item = a.MenuItem("MQuery");
    EXPECT_TRUE(item->Visible());
    item->Click();
    EXPECT_EQ(calls.last(), "second"); // the later entry set the handler last

    // The wrong name passes at registration and raises when the next window is constructed. The
    // entry stays registered until TearDown clears it.
    DbFmMisc::RegisterRuDAddOn("MNoSuchItem", [](TComponent*) {});
    EXPECT_EQ(raised([] { TDbExplorerForm c({}); }), "Object MNoSuchItem does not exist");
}

TEST_F(DbExplFmTest, OneBranchHidesTheTreeTabs)
{
    branches(1);
    TDbExplorerForm* form = open({"-EnableEdits"});
    EXPECT_EQ(form->TreeCount(), 1);
    EXPECT_FALSE(form->TabsVisible());
    EXPECT_TRUE(root->EnableAllEdits());
    EXPECT_TRUE(form->HaveState());
    // Shown, the tree panel keeps its design width beside the pages.
    form->Show();
    // Lets the layout settle before the widths are read.
    QCoreApplication::processEvents();
    EXPECT_EQ(form->MainSplit(), 200);
    EXPECT_GT(form->Widget()->width() - form->MainSplit(), 300);
}

TEST_F(DbExplFmTest, TwoBranchesShowTabsAndTheStateChoosesOne)
{
    branches(2);
    // The key is set before the window is bound, because binding reads the stored state.
    DbFmMisc::FormStateKey() = "ExplorerTest";
    TDbExplorerForm* form = open();
    EXPECT_EQ(form->TreeCount(), 2);
    EXPECT_TRUE(form->TabsVisible());
    EXPECT_EQ(form->CurrentTree()->topLevelItem(0)->text(0), "TFirstBranch");
    form->SetTabIndex(1);
    root->SetForm(nullptr); // detaching saves the state and frees the trees
    EXPECT_EQ(form->TreeCount(), 0);
    TRegistryIniFile state("ExplorerTest");
    EXPECT_EQ(state.ReadString("RuDForm", "RuD.ViewRoot", {}), "TSecondBranch");
    // The window outlives the detaching and can be bound again; its trees are rebuilt and the
    // stored root picks the tab.
    root->SetForm(form);
    EXPECT_EQ(form->TabIndex(), 1);
    // A stored root that is none of the branches: the first tab.
    root->SetForm(nullptr);
    // Written while the window is detached, since a later detach would store the current root over
    // it.
    state.WriteString("RuDForm", "RuD.ViewRoot", "TNoSuchBranch");
    root->SetForm(form);
    EXPECT_EQ(form->TabIndex(), 0);
}

TEST_F(DbExplFmTest, TheStateIsWrittenAndReadBack)
{
    branches(1);
    DbFmMisc::FormStateKey() = "ExplorerTest";
    TDbExplorerForm* form = open();
    // Defaults with nothing stored.
    EXPECT_TRUE(form->ShowToolBar());
    EXPECT_EQ(form->ViewStyle(), DbExplFm::vsReport);
    EXPECT_EQ(form->TextFontText(), "1:Courier New:0:8");
    EXPECT_TRUE(form->ObjectView());
    EXPECT_EQ(form->DbQuery()->Script().LineDelimit(), "---");
    EXPECT_EQ(form->DbQuery()->Script().Comments(), (QStringList{"--", "/*,*/"}));

    form->SetBounds(30, 40, 700, 500);
    form->SetShowToolBar(false);
    form->SetViewStyle(DbExplFm::vsList);
    // The parts are character set, family, pitch and size, so this is DejaVu Sans Mono at 11
    // points, as the checks on the reopened window confirm.
    form->SetTextFontText("0:DejaVu Sans Mono:1:11");
    form->SetWordWrap(true);
    form->SetShowWarnings(false);
    form->SetMainSplit(150);
    form->DbQuery()->Script().SetStmtDelimit(';');
    form->DbQuery()->Script().SetComments({"#"});
    form->PropertyList()->resize(300, 100);
    form->PropertyList()->SetPropertySplit(90);
    form->SetViewEditText(false);
    // Detaching writes the state. The window is then deleted, so what the next one shows can only
    // come from the store.
    root->SetForm(nullptr);
    delete form;

    TRegistryIniFile state("ExplorerTest");
    EXPECT_EQ(state.ReadString("RuDForm", "RuD.TextFont", {}), "0:DejaVu Sans Mono:1:11");
    EXPECT_EQ(state.ReadString("RuDForm", "RuD.Query.StmtDelimit", {}), ";");
    // No escape character was set, and the null character is stored as readable text.
    EXPECT_EQ(state.ReadString("RuDForm", "RuD.Query.Escape", {}), "#0");
    form = open();
    EXPECT_EQ(form->Left(), 30);
    EXPECT_EQ(form->Width(), 700);
    EXPECT_FALSE(form->ShowToolBar());
    EXPECT_EQ(form->ViewStyle(), DbExplFm::vsList);
    EXPECT_EQ(form->TextFont().family(), "DejaVu Sans Mono");
    EXPECT_EQ(form->TextFont().pointSize(), 11);
    EXPECT_TRUE(form->WordWrap());
    EXPECT_FALSE(form->ShowWarnings());
    EXPECT_EQ(form->MainSplit(), 150);
    EXPECT_EQ(form->DbQuery()->Script().StmtDelimit(), ';');
    // The stored list replaces the default comment marks; it is not added to them.
    EXPECT_EQ(form->DbQuery()->Script().Comments(), QStringList{"#"});
    EXPECT_EQ(form->PropertyList()->PropertySplit(), 90);
    EXPECT_FALSE(form->ViewEditText());
}

TEST_F(DbExplFmTest, AMaximizedWindowKeepsItsNormalBounds)
{
    branches(1);
    DbFmMisc::FormStateKey() = "ExplorerTest";
    TDbExplorerForm* form = open();
    form->SetBounds(10, 20, 600, 400);
    root->SetForm(nullptr);
    root->SetForm(form);
    // Maximized after the normal bounds have been set and the window bound again, so the two sizes
    // differ when the state is next written.
    form->Widget()->setWindowState(Qt::WindowMaximized);
    root->SetForm(nullptr);
    TRegistryIniFile state("ExplorerTest");
    EXPECT_EQ(state.ReadInteger("RuDForm", "RuD.WindowState", -1), 2);
    // The width stored is the 600 from before maximizing, which gives the next window a normal
    // size to return to.
    EXPECT_EQ(state.ReadInteger("RuDForm", "RuD.Width", -1), 600);
    delete form;
    form = open();
    // Tested as a flag, because the window state can combine several.
    EXPECT_TRUE(form->Widget()->windowState() & Qt::WindowMaximized);
    EXPECT_EQ(form->Width(), 600);
}

TEST_F(DbExplFmTest, StoredValuesOfTheWrongKindGiveTheDefaults)
{
    branches(1);
    DbFmMisc::FormStateKey() = "ExplorerTest";
    // The values are stored before the window opens. They are present but unusable, which is a
    // different path from missing entries.
    TRegistryIniFile state("ExplorerTest");
    state.WriteInteger("RuDForm", "RuD.ViewStyle", 6);
    state.WriteString("RuDForm", "RuD.ToolBar", "maybe");
    state.WriteString("RuDForm", "RuD.TextFont", "x:Courier New:y");
    state.WriteInteger("RuDForm", "RuD.ViewEditText", 77);
    TDbExplorerForm* form = open();
    EXPECT_EQ(form->ViewStyle(), DbExplFm::vsReport);
    EXPECT_TRUE(form->ShowToolBar());
    // Numbers that are none read as 0: no character set, no pitch, the
    // font's own size.
    EXPECT_EQ(form->TextFontText(),
              QStringLiteral("0:Courier New:0:%1").arg(QFont(QStringLiteral("Courier New")).pointSize()));
    EXPECT_TRUE(form->ViewEditText());
}

TEST_F(DbExplFmTest, WithoutAStateKeyNothingIsKept)
{
    branches(1);
    TDbExplorerForm* form = open();
    // Without a key there is no store at all, yet the window still counts as having its state,
    // made of the defaults.
    EXPECT_EQ(DbFmMisc::ApplicationState(), nullptr);
    EXPECT_TRUE(form->HaveState());
    form->SetShowToolBar(false);
    root->SetForm(nullptr);
    // The key is set after the detach, so the hidden toolbar was not written anywhere. Binding
    // again finds an empty store and returns the toolbar to its default, even though the window is
    // the same one.
    DbFmMisc::FormStateKey() = "ExplorerTest";
    root->SetForm(form);
    EXPECT_TRUE(form->ShowToolBar());
}

TEST_F(DbExplFmTest, TheJapaneseDefaultFontIsTheApplications)
{
    // The default locale is global to the process, so it is put back right after the one call that
    // needs it.
    QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
    const QString text = TDbExplorerForm::DefaultTextFontText();
    QLocale::setDefault(QLocale::c());
    EXPECT_EQ(text,
              QStringLiteral("1:%1:0:%2").arg(QApplication::font().family()).arg(QApplication::font().pointSize()));
    EXPECT_EQ(TDbExplorerForm::DefaultTextFontText(), "1:Courier New:0:8");
}

// Goes through the three answers in turn on one modified branch: cancel keeps the window open, yes
// with a failing save does too, and no drops the edit and lets it close.
TEST_F(DbExplFmTest, ClosingWithEditsAsksAndCancelKeepsTheWindowOpen)
{
    branches(1);
    TDbExplorerForm* form = open();
    EXPECT_TRUE(form->FormCloseQuery()); // nothing edited: no question
    EXPECT_TRUE(kx::DialogScript::asked().isEmpty());

    // The state is set directly, which is enough for the window to see an unsaved edit.
    branch(0)->SetState(esModified);
    // The answer is queued before the call, because the dialog takes it instead of waiting for a
    // person.
    kx::DialogScript::push(mrCancel);
    EXPECT_FALSE(form->FormCloseQuery());
    ASSERT_EQ(kx::DialogScript::asked().size(), 1);
    EXPECT_EQ(kx::DialogScript::asked()[0].text, "Save all edits to Classic database explorer definitions?");
    // Cancel touches nothing: the branch is neither saved nor cancelled.
    EXPECT_EQ(branch(0)->saves + branch(0)->cancels, 0);

    branch(0)->failSave = true;
    kx::DialogScript::push(mrYes);
    // The save error is shown through the application handler instead of leaving FormCloseQuery,
    // and the edit keeps the window open.
    EXPECT_FALSE(form->FormCloseQuery());
    EXPECT_EQ(shown, QStringList{"disk full"});

    branch(0)->failSave = false;
    kx::DialogScript::push(mrNo);
    EXPECT_TRUE(form->FormCloseQuery());
    EXPECT_EQ(branch(0)->cancels, 1);
}

// Setting the hook on an existing window changes the menu at once, so no new window is needed.
TEST_F(DbExplFmTest, TheOutsideEditorHookSwapsAboutForText)
{
    TDbExplorerForm form({});
    EXPECT_TRUE(form.MenuItem("MAbout")->Visible());
    EXPECT_FALSE(form.MenuItem("MText")->Visible());
    form.SetOnEdit([](TExploreObject*) {});
    EXPECT_FALSE(form.MenuItem("MAbout")->Visible());
    EXPECT_TRUE(form.MenuItem("MText")->Visible());
    EXPECT_TRUE(form.MenuItem("MTextSep")->Visible());
}

TEST_F(DbExplFmTest, FreeingTheRootFreesTheWindow)
{
    branches(1);
    // QPointer turns null when its object is destroyed, so the check below does not touch freed
    // memory.
    QPointer<TDbExplorerForm> form = open();
    root->Release();
    // Cleared so that TearDown does not release the root a second time.
    root = nullptr;
    EXPECT_TRUE(form.isNull());
}

} // namespace dbexplfmtest
