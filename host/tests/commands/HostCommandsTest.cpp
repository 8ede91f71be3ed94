// The host's own menu commands: the check that hides what does nothing,
// the standard items bound, the options dialog the host shows, and the
// package dialog over the real loader.
#include "HostCommands.h"
#include "HostApp.h"

#include "hostcore/PackageLoader.h"
#include "hostdesign/DocumentModules.h"
#include "hostdesign/Gallery.h"
#include "hostdesign/HelpAPI.h"
#include "hostdesign/MainMenu.h"
#include "hostdesign/OptionsDialog.h"
#include "loom/Dialogs.h"
#include "loom/Menus.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>

namespace {

// The tests drive the host's commands inside the test process, so they share its global state: the
// main menu, the registered option pages, the record of help requests and the dialog script. That
// is why they reset the menu or the help record around their work and unregister what they add.
// Dialogs are not operated by hand: a test pushes its answers to DialogScript before the call that
// opens the dialog, and reads from asked() afterwards which messages came up. The menu tests build
// items with addItem or look up standard ones by name, and judge them by their handlers and
// visibility.
TMenuItem* addItem(TMenuItem* Parent, const QString& Name, const QString& Caption)
{
    auto* item = new TMenuItem(kx::HostMainMenu());
    item->SetName(Name);
    item->SetCaption(Caption);
    Parent->Add(item);
    return item;
}

TEST(HostCommandsTest, OfferedItemsThatDoNothingAreHidden)
{
    // The exact list expected below leaves no room for standard items, so this test starts from a
    // menu reset with false and adds its own; true brings the standard items, as the next test
    // uses them.
    kx::resetMainMenu(false);
    TMenuItem* root = kx::HostMainMenu()->Items();
    TMenuItem* a = addItem(root, QStringLiteral("AMenu"), QStringLiteral("&A"));
    TMenuItem* answered = addItem(a, QStringLiteral("Answered"), QStringLiteral("Answered"));
    // An empty handler is enough: what counts is that one is set, not what it does.
    answered->OnClick = [](TComponent*) {};
    TMenuItem* idle = addItem(a, QStringLiteral("Idle"), QStringLiteral("Idle"));
    addItem(a, QStringLiteral("Line"), QStringLiteral("-"));
    TMenuItem* disabled = addItem(a, QStringLiteral("Disabled"), QStringLiteral("Disabled"));
    // It has no handler either, but a disabled item offers nothing to click, so it is neither
    // reported nor hidden.
    disabled->SetEnabled(false);
    TMenuItem* filled = addItem(a, QStringLiteral("Filled"), QStringLiteral("Filled on opening"));
    // It has no handler and no children yet; the popup handler alone marks it as answered, since
    // its content may come only on opening.
    filled->OnPopup = [](TMenuItem*) {};
    TMenuItem* sub = addItem(a, QStringLiteral("Sub"), QStringLiteral("Sub"));
    addItem(sub, QStringLiteral("IdleInSub"), QStringLiteral("Idle in sub"));
    TMenuItem* b = addItem(root, QStringLiteral("BMenu"), QStringLiteral("&B"));
    addItem(b, QStringLiteral("IdleInB"), QStringLiteral("Idle in B"));

    // The names come in menu order. Sub and BMenu are not listed themselves, only the idle items
    // inside them; the separator is left out too.
    EXPECT_EQ(kx::unansweredMenuItems(),
              (QStringList{QStringLiteral("Idle"), QStringLiteral("IdleInSub"), QStringLiteral("IdleInB")}));
    kx::hideUnansweredMenuItems();
    // Hidden items are no longer offered, so a second look finds nothing.
    EXPECT_TRUE(kx::unansweredMenuItems().isEmpty());
    EXPECT_FALSE(idle->Visible());
    EXPECT_FALSE(sub->Visible()) << "a submenu left with nothing goes";
    EXPECT_FALSE(b->Visible()) << "a top menu left with nothing goes";
    for (TMenuItem* kept : {a, answered, disabled, filled}) EXPECT_TRUE(kept->Visible()) << qPrintable(kept->Name());
    // Puts the standard menu back for whichever test runs next in this process.
    kx::resetMainMenu(true);
}

TEST(HostCommandsTest, TheStandardItemsOfTheMenusAreAnswered)
{
    kx::resetMainMenu(true);
    kx::installProjectCommands();
    kx::installRunCommands();
    kx::installViewCommands();
    kx::installOtherCommands();
    const char* answered[] = {"ProjectAddItem",      "ProjectRemoveItem",     "ProjectCompileItem",
                              "ProjectBuildItem",    "ProjectOptionsItem",    "RunRunItem",
                              "RunParametersItem",   "RunStepOverItem",       "RunTraceIntoItem",
                              "RunGotoCursorItem",   "ViewPrjMgrItem",        "ViewObjInspItem",
                              "ViewToolPaletteItem", "ViewMessagesItem",      "ViewBreakpointsItem",
                              "ViewCallStackItem",   "ViewWatchesItem",       "SearchFindItem",
                              "SearchGotoItem",      "ComponentInstallItem",  "HelpContentsItem",
                              "HelpAboutItem",       "EditCopyItem",          "ToolsOptionsItem",
                              "SearchReplaceItem",   "SearchIncrementalItem", "ViewCPUItem",
                              "ViewDesktopSaveItem", "ViewDesktopDeleteItem"};
    for (const char* name : answered) {
        TMenuItem* item = kx::HostMainMenu()->FindItem(QString::fromLatin1(name));
        // Stops here when a name is unknown, since the next line uses the item.
        ASSERT_TRUE(item) << name;
        EXPECT_TRUE(item->OnClick) << name;
    }
    // Without a project, Compile says so and compiles nothing.
    kx::DialogScript::clearAsked();
    EXPECT_FALSE(kx::compileActiveProject(0));
    ASSERT_EQ(kx::DialogScript::asked().size(), 1);
    EXPECT_EQ(kx::DialogScript::asked().first().text, QStringLiteral("No project is open."));
    kx::resetMainMenu(true);
}

// A page that counts the OKs it was told of.
struct Page : TPropertySheet {
    using TPropertySheet::TPropertySheet;
    qintptr PropertySheetBroadcast(int Msg, qintptr Param) override
    {
        // Only a close with parameter 1 is counted, the one that stands for OK; other messages and
        // other ways of closing leave the counter alone.
        if (Msg == cmPropertySheetClose && Param == 1) ++closedWithOk;
        return 0;
    }
    // Static because the dialog makes the page through the factory, so the test never holds the
    // instance.
    static inline int closedWithOk = 0;
};

TEST(HostCommandsTest, TheOptionsDialogShowsThePagesAndClosesWithOK)
{
    kx::installOtherCommands();
    RegisterPropertySheetFactory(QStringLiteral("TCommandsTestPage"), QStringLiteral("Testing.Page"),
                                 [](TComponent* owner) { return new Page(owner); });
    QStringList paths;
    kx::DialogAnswer answer;
    // Runs with the open dialog before the buttons in press are pushed. A failing ASSERT leaves
    // only this lambda; the check of paths after the dialog then fails as well, because nothing
    // was added.
    answer.onForm = [&](QWidget* form) {
        auto* tree = form->findChild<QTreeWidget*>(QStringLiteral("PageTree"));
        ASSERT_TRUE(tree);
        // The registered name "Testing.Page" is split at the dot into a parent node "Testing" and
        // a child "Page", hence the recursive search.
        const auto found = tree->findItems(QStringLiteral("Page"), Qt::MatchRecursive | Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1);
        paths << found.first()->parent()->text(0);
        // Choosing the node makes the page; without it no page would be there to be told of the
        // OK.
        tree->setCurrentItem(found.first());
    };
    answer.press = {QStringLiteral("OKButton")};
    kx::DialogScript::push(answer);
    EXPECT_TRUE(EditEnvironmentOptions(DefaultEnvironmentOptionsDialog, QString()));
    EXPECT_EQ(paths, QStringList{QStringLiteral("Testing")});
    EXPECT_EQ(Page::closedWithOk, 1) << "the page chosen was made and told of the OK";
    UnregisterPropertySheetFactory(QStringLiteral("TCommandsTestPage"));
    // An empty runner takes the options dialog away again, so it does not reach into later tests.
    kx::setOptionsDialogRunner({});
}

// Help buttons: one that nothing answers goes to the help services (its
// window's help context, else the window's title); one its window answers,
// itself or through its button box's help request, is left alone.
TEST(HostCommandsTest, UnansweredHelpButtonsGoToTheHelpServices)
{
    kx::installOtherCommands();
    kx::resetHelp();
    QDialog plain;
    plain.setWindowTitle(QStringLiteral("Plain Dialog"));
    auto* plainHelp = new QPushButton(QStringLiteral("&Help"), &plain);
    QDialog numbered;
    // The number takes precedence over the title as the help topic, and appears below as "context
    // 4711".
    numbered.setProperty("helpContext", 4711);
    auto* numberedBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Help, &numbered);
    QDialog own;
    int ownClicks = 0;
    auto* ownHelp = new QPushButton(QStringLiteral("Help"), &own);
    // This button answers its own click, the next dialog answers through its button box. Both are
    // connected before the windows are shown.
    QObject::connect(ownHelp, &QPushButton::clicked, [&] { ++ownClicks; });
    QDialog boxed;
    int requests = 0;
    auto* boxedBox = new QDialogButtonBox(QDialogButtonBox::Help, &boxed);
    QObject::connect(boxedBox, &QDialogButtonBox::helpRequested, [&] { ++requests; });
    for (QDialog* d : {&plain, &numbered, &own, &boxed}) d->show();
    // A second show wires nothing twice.
    plain.hide();
    plain.show();

    plainHelp->click();
    numberedBox->button(QDialogButtonBox::Help)->click();
    ownHelp->click();
    boxedBox->button(QDialogButtonBox::Help)->click();
    // The exact list shows three things at once: the requests come in click order, the second show
    // of the plain dialog added no second request, and the two dialogs with their own answer added
    // none.
    EXPECT_EQ(kx::helpShown(), (QStringList{QStringLiteral("keyword Plain Dialog"), QStringLiteral("context 4711")}));
    EXPECT_EQ(ownClicks, 1);
    EXPECT_EQ(requests, 1);
    kx::resetHelp();
}

TEST(HostCommandsTest, InstallPackagesNamesTheLoadersError)
{
    kx::resetMainMenu(true);
    kx::installOtherCommands();
    kx::PackageLoader loader;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString notAPackage = dir.filePath(QStringLiteral("notes.so"));
    {
        // The inner block closes the file, so its text is on disk before a loader reads it.
        QFile f(notAPackage);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a package");
    }
    QString expected;
    {
        // A separate loader supplies the expected text, so the test does not repeat the wording.
        // It is gone before the menu command runs.
        kx::PackageLoader probe;
        EXPECT_EQ(probe.loadPackage(notAPackage, &expected), kx::PackageHandle(0));
    }
    // Stays -1 when the dialog never opened, which keeps that case apart from an empty list.
    int listed = -1;
    kx::DialogAnswer form;
    form.onForm = [&](QWidget* f) {
        auto* list = f->findChild<QListWidget*>(QStringLiteral("PackageList"));
        ASSERT_TRUE(list);
        listed = list->count();
    };
    // The buttons are pressed in this order: Add asks for a file, which the text pushed below
    // answers, and OK then closes the dialog.
    form.press = {QStringLiteral("AddButton"), QStringLiteral("OKButton")};
    kx::DialogScript::clearAsked();
    kx::DialogScript::push(form);
    kx::DialogScript::pushText(notAPackage);
    kx::HostMainMenu()->FindItem(QStringLiteral("ComponentInstallItem"))->Click();
    EXPECT_EQ(listed, 0) << "no package is loaded";
    bool named = false;
    // Other records may lie beside the message, so one match among them is enough.
    for (const kx::DialogRecord& r : kx::DialogScript::asked())
        named = named || (r.kind == kx::DialogKind::Message && r.text == expected);
    EXPECT_TRUE(named) << qPrintable(expected);
    // Without this, an empty error text could match an empty message and the test would pass for
    // nothing.
    EXPECT_FALSE(expected.isEmpty());
    kx::resetMainMenu(true);
}

// A module left open and unsaved when the host stops does not outlive the
// session (a later session in the process would save it into a folder that
// may be gone).
TEST(HostCommandsTest, AStoppedHostLeavesNoModuleOpen)
{
    // The first folder stays empty, so the host starts without packages; the second is where the
    // module would be saved.
    QTemporaryDir packages, work;
    ASSERT_TRUE(packages.isValid() && work.isValid());
    const QString file = work.filePath(QStringLiteral("Left1.txt"));
    {
        kx::HostApp host;
        host.start(packages.path());
        ASSERT_TRUE(kx::createModule(file, QStringLiteral("unsaved")));
        // The file is now known in two places, as an open module and as a document module, and
        // both are checked after the stop.
        kx::addOpenDocModule(file);
        ASSERT_TRUE(kx::findModule(file));
        // Stopped explicitly, so that the checks see the state after the stop and not after the
        // destruction of the host.
        host.stop();
        EXPECT_TRUE(kx::openModules().isEmpty());
        EXPECT_FALSE(FindDocModule(file));
    }
    EXPECT_FALSE(QFile::exists(file)) << "nothing is saved on the way out";
}

} // namespace
