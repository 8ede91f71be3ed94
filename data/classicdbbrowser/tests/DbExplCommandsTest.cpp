// The main window's commands that act on the focused control and on the
// window itself: the edit items (the Edit menu's, the popups' and the hidden
// old-style ones behave alike), their enable rules, Switch View, Text Font,
// Save Text to File and HotKey.
#include "classicdbbrowser/DbExplMenus.h"
#include "classicdbbrowser/DbFmMisc.h"

#include "ClassicUnits.h"
#include "kxtest/QtPrinters.h"
#include "loom/DBGrids.h"
#include "loom/Dialogs.h"
#include "loom/ExceptionHandler.h"
#include "loom/QtMenus.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFile>
#include <QFontDialog>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTreeWidget>

using namespace DbExplIF;
using DbExplFm::TDbExplorerForm;
using DbExplFm::TRuDForm;
using DbExplMenus::TExplorerCommands;

namespace dbexplcommandstest {

// The one explorer of the window: a branch, so that the window has a tree.
class TCommandBranch : public TExploreObject {
public:
    // The parent is only passed on. The name and the static attributes are set here, so a branch
    // is complete once constructed.
    explicit TCommandBranch(TExploreObject* parent) : TExploreObject(parent)
    {
        SetName(QStringLiteral("Branch"));
        SetStaticAttrs({eaRefresh});
    }
    // The address of the function's static object serves as the class's identity. It is the same
    // on every call, so registering, ClassType and unregistering all speak of one class.
    static TExploreObjectClass StaticClass()
    {
        static const TExploreClass cls{"TCommandBranch", TExploreObject::StaticClass()};
        return &cls;
    }
    TExploreObjectClass ClassType() const override { return StaticClass(); }
};

// Gives each test a shown main window over a root with one branch. Errors that reach the
// application's handler are collected in shown instead of opening a box, and tests that expect
// none check at their end that it is empty.
class DbExplCommandsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        DbFmMisc::finalization();
        kx::DialogScript::clear();
        // The lambda holds this, so TearDown has to remove it before the fixture object is
        // destroyed.
        kx::applicationExceptionHandler() = [this](const std::exception& e) { shown << QString::fromUtf8(e.what()); };
        // Registered before the root is made, so that the branch is there as the root's first
        // child, which tests select through Items(0).
        RudCtrl::RegisterExplorer(TCommandBranch::StaticClass(),
                                  [](TExploreObject* p) { return new TCommandBranch(p); });
        root = new TRuDForm();
        form = new TDbExplorerForm({});
        root->SetForm(form);
        form->Show();
        QWidget* window = form->Widget();
        // Without an active window QApplication::focusWidget() returns null, and the edit commands
        // work on the focused control. Some platforms refuse the activation, so tests that need
        // the focus check for it and skip.
        window->activateWindow();
        QApplication::setActiveWindow(window);
        commands = TExplorerCommands::Of(form);
        // A fatal failure here keeps the test body from running, though TearDown still does.
        ASSERT_NE(commands, nullptr);
    }
    void TearDown() override
    {
        root->Release();
        // The registry outlives the fixture; a class left in it would still be there when the next
        // SetUp registers the branch again.
        for (TExploreObjectClass cls : RudCtrl::RegisteredExplorers()) RudCtrl::UnregisterExplorer(cls);
        kx::applicationExceptionHandler() = nullptr;
        kx::DialogScript::clear();
    }
    // Focuses a memo holding `text` with the characters [from, to) selected.
    // False when the window system gives the window no focus.
    bool focusMemo(QPlainTextEdit* memo, const QString& text, int from, int to)
    {
        // Cut, paste and delete have no effect on a read-only memo.
        memo->setReadOnly(false);
        // Setting the whole text also clears the memo's undo history, so a later Undo can only
        // take back what the test did after this.
        memo->setPlainText(text);
        QTextCursor cursor = memo->textCursor();
        cursor.setPosition(from);
        // The anchor stays at from while the position moves to to. 0 and 6 in "select x" select
        // "select"; equal values select nothing.
        cursor.setPosition(to, QTextCursor::KeepAnchor);
        memo->setTextCursor(cursor);
        memo->setFocus();
        return QApplication::focusWidget() == memo;
    }
    bool enabled(const char* name) const { return form->MenuItem(QString::fromLatin1(name))->Enabled(); }

    classictest::ClassicUnits units;
    TRuDForm* root = nullptr;
    TDbExplorerForm* form = nullptr;
    TExplorerCommands* commands = nullptr;
    QStringList shown;
};

TEST_F(DbExplCommandsTest, EveryEditItemOfAKindDoesTheSameToTheFocusedMemo)
{
    // A widget on a hidden page cannot take the focus, so the page is shown first.
    form->ShowPage(QStringLiteral("Enter SQL"));
    QPlainTextEdit* memo = form->QueryMemo();
    struct Case {
        QStringList items; // the Edit menu's, the Enter SQL popup's, the hidden ones
        int from, to;      // the selection before
        const char* text;  // the memo after
        const char* clip;  // the clipboard after
    } const cases[] = {
        {{"MCut", "PMQCut", "MOldCut", "MOtherCut"}, 0, 6, " x", "select"},
        {{"MCopy", "PMQCopy", "MOldCopy"}, 0, 6, "select x", "select"},
        {{"MPaste", "PMQPaste", "MOldPaste"}, 7, 8, "select pasted", "pasted"},
        {{"MEditDelete", "PMQEditDelete"}, 6, 8, "select", "pasted"},
    };
    for (const Case& c : cases) {
        for (const QString& name : c.items) {
            // Text and clipboard are set again for each item, so that no item passes on what the
            // one before it left behind.
            QApplication::clipboard()->setText(QStringLiteral("pasted"));
            if (!focusMemo(memo, QStringLiteral("select x"), c.from, c.to))
                GTEST_SKIP() << "the window system gives the window no focus";
            TMenuItem* item = form->MenuItem(name);
            ASSERT_NE(item, nullptr) << qPrintable(name);
            item->Click();
            EXPECT_EQ(memo->toPlainText(), QString::fromLatin1(c.text)) << qPrintable(name);
            EXPECT_EQ(QApplication::clipboard()->text(), QString::fromLatin1(c.clip)) << qPrintable(name);
        }
    }
    // Select All, then Undo takes back the last change.
    for (const char* name : {"MSelectAll", "PMQSelectAll"}) {
        // The focus was granted in the loop above, so a refusal now counts as a failure and not as
        // a reason to skip. The selection starts empty, so the text selected afterwards comes from
        // the command.
        ASSERT_TRUE(focusMemo(memo, QStringLiteral("select x"), 0, 0));
        form->MenuItem(QString::fromLatin1(name))->Click();
        EXPECT_EQ(memo->textCursor().selectedText(), QStringLiteral("select x")) << name;
    }
    for (const char* name : {"MUndo", "PMQUndo"}) {
        ASSERT_TRUE(focusMemo(memo, QStringLiteral("select x"), 0, 6));
        // Makes exactly one change for Undo to take back: "select x" becomes " x" and then "select
        // x" again.
        form->MenuItem(QStringLiteral("MEditDelete"))->Click();
        ASSERT_EQ(memo->toPlainText(), QStringLiteral(" x"));
        form->MenuItem(QString::fromLatin1(name))->Click();
        EXPECT_EQ(memo->toPlainText(), QStringLiteral("select x")) << name;
    }
    EXPECT_TRUE(shown.isEmpty());
}

TEST_F(DbExplCommandsTest, TheEditItemsFollowTheFocusedControlAndItsSelection)
{
    form->ShowPage(QStringLiteral("Enter SQL"));
    QPlainTextEdit* memo = form->QueryMemo();
    struct Case {
        const char* what;
        // A function and not a value, because the focus has to be set when the case runs, not when
        // the table is built.
        std::function<bool()> focus;
        const char* clip;
        // The expected states. Cut, copy and delete need a selection in a memo, and paste needs a
        // memo and a clipboard with text; Undo and Select All are on in all three cases.
        bool undo, cut, copy, paste, clear, selectAll;
    } const cases[] = {
        {"memo with a selection", [&] { return focusMemo(memo, QStringLiteral("abc"), 0, 2); }, "x", true, true, true,
         true, true, true},
        {"memo without one, empty clipboard", [&] { return focusMemo(memo, QStringLiteral("abc"), 1, 1); }, "", true,
         false, false, false, false, true},
        {"the tree",
         [&] {
             form->CurrentTree()->setFocus();
             return QApplication::focusWidget() == form->CurrentTree();
         },
         "x", true, false, false, false, false, true},
    };
    for (const Case& c : cases) {
        // Set before the menus are opened, as the paste item's state depends on it.
        QApplication::clipboard()->setText(QString::fromLatin1(c.clip));
        if (!c.focus()) GTEST_SKIP() << "the window system gives the window no focus";
        // The Edit menu and the Enter SQL popup apply one rule.
        form->MenuItem(QStringLiteral("MEdit"))->OnPopup(nullptr);
        auto* popup = dynamic_cast<TPopupMenu*>(form->FindComponent(QStringLiteral("QueryPopupMenu")));
        ASSERT_NE(popup, nullptr);
        popup->Items()->OnPopup(nullptr);
        for (const char* prefix : {"M", "PMQ"}) {
            // Joins prefix and name, so "M" and "PMQ" with "Cut" give MCut and PMQCut. The
            // temporary byte array lives until the call to enabled has returned, which keeps the
            // pointer passed to it valid.
            auto on = [&](const char* name) {
                return enabled((QString::fromLatin1(prefix) + QLatin1String(name)).toLatin1());
            };
            EXPECT_EQ(on("Undo"), c.undo) << c.what << prefix;
            EXPECT_EQ(on("Cut"), c.cut) << c.what << prefix;
            EXPECT_EQ(on("Copy"), c.copy) << c.what << prefix;
            EXPECT_EQ(on("Paste"), c.paste) << c.what << prefix;
            EXPECT_EQ(on("EditDelete"), c.clear) << c.what << prefix;
            EXPECT_EQ(on("SelectAll"), c.selectAll) << c.what << prefix;
        }
    }
}

TEST_F(DbExplCommandsTest, SwitchViewMovesTheFocusBetweenTheTreeAndThePages)
{
    QTreeWidget* tree = form->CurrentTree();
    ASSERT_NE(tree, nullptr);
    auto* pages = form->Widget()->findChild<QTabWidget*>(QStringLiteral("PageControl"));
    ASSERT_NE(pages, nullptr);
    // Selecting the branch brings up the pages; with none visible there would be nothing to switch
    // to.
    form->Select(root->Children()->Items(0));
    ASSERT_TRUE(pages->isVisible());
    ASSERT_FALSE(form->CurrentPage().isEmpty());
    tree->setFocus();
    if (QApplication::focusWidget() != tree) GTEST_SKIP() << "the window system gives the window no focus";
    // The page control passes the focus on to its tab bar.
    form->MenuItem(QStringLiteral("MSwitchView"))->Click();
    QWidget* focus = QApplication::focusWidget();
    // Accepts the page control or any widget inside it, since the focus may be passed on.
    EXPECT_TRUE(focus == pages || pages->isAncestorOf(focus));
    form->MenuItem(QStringLiteral("MSwitchView"))->Click();
    // The same command leads back, so it decides by where the focus is at the moment.
    EXPECT_EQ(QApplication::focusWidget(), tree);
}

TEST_F(DbExplCommandsTest, TextFontStartsWithTheTextFontAndSetsItOnOk)
{
    const QFont before = form->TextFont();
    QFont chosen(QStringLiteral("Monospace"), 14);
    // Cancelled: nothing changes.
    kx::DialogAnswer cancel;
    cancel.result = mrCancel;
    // An ASSERT inside the callback leaves only the callback; the test itself goes on.
    cancel.onForm = [&](QWidget* dialog) {
        auto* fonts = qobject_cast<QFontDialog*>(dialog);
        ASSERT_NE(fonts, nullptr);
        // The family shown is the nearest one the machine has.
        EXPECT_EQ(fonts->currentFont().pointSize(), before.pointSize());
        // Picks another font before the cancel, so that an unchanged text font shows the choice
        // was dropped and not merely that none was made.
        fonts->setCurrentFont(chosen);
    };
    kx::DialogScript::push(cancel);
    form->MenuItem(QStringLiteral("MTextFont"))->Click();
    EXPECT_EQ(form->TextFont(), before);
    // OK: the font chosen becomes the text font of the memos.
    kx::DialogAnswer ok;
    ok.result = mrOk;
    ok.onForm = [&](QWidget* dialog) { qobject_cast<QFontDialog*>(dialog)->setCurrentFont(chosen); };
    kx::DialogScript::push(ok);
    form->MenuItem(QStringLiteral("MTextFont"))->Click();
    // Only the size is compared, because the machine may lack the family and substitute another.
    EXPECT_EQ(form->TextFont().pointSize(), 14);
    EXPECT_EQ(form->DefinitionMemo()->font().pointSize(), 14);
    EXPECT_TRUE(shown.isEmpty());
}

TEST_F(DbExplCommandsTest, SaveTextWritesTheMemoToTheChosenFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    form->DefinitionMemo()->setPlainText(QStringLiteral("CREATE TABLE t (a INTEGER);\n"));
    // Cancelled: no file.
    const QString file = dir.filePath(QStringLiteral("t.sql"));
    // The dialog is answered with a result and no file name.
    kx::DialogScript::push(mrCancel);
    form->MenuItem(QStringLiteral("PMSaveText"))->Click();
    EXPECT_FALSE(QFile::exists(file));
    ASSERT_EQ(kx::DialogScript::asked().size(), 1);
    EXPECT_EQ(kx::DialogScript::asked()[0].caption, QStringLiteral("Save Query"));
    // Chosen: the Definition memo's text, the focus being elsewhere.
    kx::DialogScript::pushText(file);
    form->MenuItem(QStringLiteral("PMSaveText"))->Click();
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // The file is opened without text translation, so this also checks that line ends are written
    // as a bare line feed.
    EXPECT_EQ(written.readAll(), QByteArray("CREATE TABLE t (a INTEGER);\n"));
    // A folder that is not there: the error is shown, nothing is written.
    kx::DialogScript::pushText(dir.filePath(QStringLiteral("gone/t.sql")));
    form->MenuItem(QStringLiteral("PMSaveText"))->Click();
    // Compares the whole list, so it also shows that the cancelled and the successful save
    // reported nothing.
    EXPECT_EQ(shown, QStringList{QStringLiteral("Cannot write %1").arg(dir.filePath(QStringLiteral("gone/t.sql")))});
}

TEST_F(DbExplCommandsTest, EachHotKeyPopsItsOwnMenuUpAtAThirdOfTheWindow)
{
    for (const char* name : {"PMHotKey", "PMTHotKey", "PMQHotKey"}) {
        TMenuItem* hotKey = form->MenuItem(QString::fromLatin1(name));
        ASSERT_NE(hotKey, nullptr) << name;
        QMenu* menu = DbFmMisc::HotKeyPopup(form->Widget(), hotKey);
        ASSERT_NE(menu, nullptr) << name;
        // The items are compared with those of the menu that owns this hot key item, which proves
        // that each key opens its own popup.
        auto* popup = dynamic_cast<TPopupMenu*>(hotKey->GetParentMenu());
        ASSERT_NE(popup, nullptr) << name;
        // The menu shows the popup's visible items.
        QStringList texts, expected;
        // Separators are left out on both sides: here by their kind, below by their caption "-".
        // The lists are compared in order.
        for (QAction* a : menu->actions())
            if (a->isVisible() && !a->isSeparator()) texts << a->text();
        for (int i = 0; i < popup->Items()->Count(); ++i)
            if (TMenuItem* it = popup->Items()->Items(i); it->Visible() && it->Caption() != QLatin1String("-"))
                expected << it->Caption();
        EXPECT_EQ(texts, expected) << name;
        // Whole-number division in the window's own coordinates, then moved to the screen: a
        // window of 900 by 600 gives the local point (300, 200).
        const QPoint third =
            form->Widget()->mapToGlobal(QPoint(form->Widget()->width() / 3, form->Widget()->height() / 3));
        EXPECT_EQ(menu->pos(), third) << name;
        // Closed before the next name is tried, so that the menus do not pile up.
        menu->close();
    }
    // Through the item itself as well.
    form->MenuItem(QStringLiteral("PMHotKey"))->Click();
    // Click returns while the menu is still open, which is why it can be found as the active popup
    // and has to be closed here.
    QMenu* shownMenu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(shownMenu, nullptr);
    shownMenu->close();
    EXPECT_TRUE(shown.isEmpty());
}

TEST_F(DbExplCommandsTest, AContextMenuRequestOpensThePopupOfWhereItWasMade)
{
    form->Select(root->Children()->Items(0));
    struct Case {
        const char* where;
        const char* page; // shown first
        // Called after the case's page has been shown, so the widget is fetched in the state the
        // request will meet.
        std::function<QWidget*()> widget;
        const char* popup;
    } const cases[] = {
        {"the tree", "Summary", [&] { return static_cast<QWidget*>(form->CurrentTree()); }, "BasePopupMenu"},
        {"the text memo", "Text", [&] { return static_cast<QWidget*>(form->DefinitionMemo()); }, "BasePopupMenu"},
        {"the query memo", "Enter SQL", [&] { return static_cast<QWidget*>(form->QueryMemo()); }, "QueryPopupMenu"},
        {"the query grid", "Enter SQL", [&] { return static_cast<QWidget*>(form->QueryGrid()->viewport()); },
         "QueryPopupMenu"},
    };
    for (const Case& c : cases) {
        form->ShowPage(QString::fromLatin1(c.page));
        QWidget* widget = c.widget();
        ASSERT_NE(widget, nullptr) << c.where;
        // Empties the record, so the single entry expected below belongs to this case.
        kx::clearPoppedUpMenus();
        const QPoint local(2, 2);
        // Qt reports a context menu request in one of two ways, depending on the widget's policy:
        // as a signal or as an event. The test follows the policy, so it reaches whichever handler
        // the widget uses.
        if (widget->contextMenuPolicy() == Qt::CustomContextMenu) {
            emit widget->customContextMenuRequested(local);
        } else {
            QContextMenuEvent event(QContextMenuEvent::Mouse, local, widget->mapToGlobal(local));
            QApplication::sendEvent(widget, &event);
        }
        const QList<kx::TPopupRecord> popped = kx::poppedUpMenus();
        ASSERT_EQ(popped.size(), 1) << c.where;
        ASSERT_NE(popped[0].Menu, nullptr) << c.where;
        EXPECT_EQ(popped[0].Menu->Name(), QString::fromLatin1(c.popup)) << c.where;
        // The request is made in the widget's coordinates, but the popup has to open at the
        // matching point on the screen.
        EXPECT_EQ(popped[0].Point, widget->mapToGlobal(local)) << c.where;
        // A menu left open would still be the active popup when the next case starts.
        if (QWidget* menu = QApplication::activePopupWidget()) menu->close();
    }
    EXPECT_TRUE(shown.isEmpty());
}

} // namespace dbexplcommandstest
