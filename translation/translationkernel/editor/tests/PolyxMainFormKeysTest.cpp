// The workspace main window offscreen: the reopen items and their keys 0-9
// and A-Z, key dispatch through the registered shortcuts of the view shown
// in the workspace panel, and the window's placement kept in the options.
#include "translationkernel/PolyxINTOptionProp.h"
#include "translationkernel/PolyxMainForm.h"
#include "translationkernel/PolyxOTA.h"
#include "translationkernel/PolyxProjectPage.h"
#include "translationkernel/PolyxStrs.h"

#include "loom/Dialogs.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QToolBar>

#include "tests/KernelTestSupport.h"

#include <kxtest/QtPrinters.h>

using kx::DialogScript;

namespace {

// Fixture for window cases that dispatch keys. A case gets its own temporary folder and an empty
// dialog script. Shortcuts go in through registerShortcut, which keeps a copy of the record, so
// that TearDown can take exactly those records out again.
class MainFormKeys : public ::testing::Test {
protected:
    void SetUp() override
    {
        DialogScript::clear();
        ASSERT_TRUE(dir_.isValid());
    }
    void TearDown() override
    {
        // The handlers registered by a case capture its local counters by reference, and those are
        // gone once the case body returns. The records must therefore be removed here, before the
        // next case sends a key.
        UnRegisterPolyxShortcuts(registered_);
        DialogScript::clear();
    }
    // Writes a small project with one language and one file as p<i>.qdk and returns its path. It
    // checks with EXPECT because ASSERT needs a function that returns void. The QFile closes on
    // return, so the text is on disk before a caller opens the path.
    QString project(int i)
    {
        const QString p = dir_.filePath(QStringLiteral("p%1.qdk").arg(i));
        QFile f(p);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[Environment]\nLCID=1033\n[Extensions]\nx=DEU,$00000407,de\n[Files]\n1=Main.ofm,ofm\n");
        return p;
    }
    void registerShortcut(const TPolyxShortcut& s)
    {
        RegisterPolyxShortcut(s);
        registered_.push_back(s);
    }
    QTemporaryDir dir_;
    TPolyxShortcuts registered_;
};

// A view that counts what reaches its own key handlers.
class TKeyView : public QWidget {
public:
    using QWidget::QWidget;
    QList<int> downs, ups;

protected:
    // Neither handler calls the base class. QWidget's own handlers ignore the key, and Qt would
    // then offer it to the parent widget too.
    void keyPressEvent(QKeyEvent* e) override { downs << e->key(); }
    void keyReleaseEvent(QKeyEvent* e) override { ups << e->key(); }
};

TEST_F(MainFormKeys, ReopenItemsCarryTheKeysZeroToNineThenAToZAndOpenTheirFile)
{
    TPolyxfrmMain form;
    QStringList files;
    // Prepending puts p29 at index 0 and p0 at index 29. The next loop adds from index 29 down, so
    // p29 is added last, and a history with the newest first must equal the list.
    for (int i = 0; i < 30; ++i) files.prepend(project(i));
    for (int i = 29; i >= 0; --i) form.AddReopenItem(files[i]);
    ASSERT_EQ(form.FileHistory(), files);
    auto* fileMenu = qobject_cast<QMenu*>(form.ReopenMenu->parent());
    ASSERT_NE(fileMenu, nullptr);
    // The File menu is not opened here, so its signal is sent by hand before the items are read,
    // as opening it would do.
    emit fileMenu->aboutToShow();
    const QList<QAction*> items = form.ReopenMenu->actions();
    ASSERT_EQ(items.size(), 30);
    EXPECT_TRUE(form.ReopenMenu->isEnabled());
    // Indexes 0 to 9 take the digits and later ones the letters from A: index 29 is letter 29 - 10
    // = 19 after A, which is T.
    struct Case {
        int index;
        Qt::Key key;
    } cases[] = {{0, Qt::Key_0}, {9, Qt::Key_9}, {10, Qt::Key_A}, {11, Qt::Key_B}, {29, Qt::Key_T}};
    for (const Case& c : cases) {
        QAction* item = items[c.index];
        EXPECT_EQ(item->objectName(), QStringLiteral("File%1").arg(c.index));
        EXPECT_EQ(QKeySequence::mnemonic(item->text()), QKeySequence(Qt::ALT | c.key)) << item->text().toStdString();
        // The first three characters are the ampersand, the key and a space, as in "&B ", and the
        // rest must be the unchanged path.
        EXPECT_EQ(item->text().mid(3), files[c.index]);
    }
    // Choosing "B" opens that file and moves it to the top.
    const QString chosen = files[11];
    // Index 11 holds p18. Opening it moves the entry instead of adding a second one, so the size
    // stays 30 and the path occurs once.
    items[11]->trigger();
    EXPECT_EQ(form.CurrFileName(), chosen);
    EXPECT_EQ(form.FileHistory().first(), chosen);
    EXPECT_EQ(form.FileHistory().size(), 30);
    EXPECT_EQ(form.FileHistory().count(chosen), 1);
}

TEST_F(MainFormKeys, KeysGoToTheShortcutsOfTheCurrentViewFirst)
{
    TPolyxfrmMain form;
    auto* view = new TKeyView(form.tsWorkspace);
    auto* other = new QWidget(form.tsWorkspace);
    form.SetCurrForm(view);
    int ownHits = 0, otherHits = 0, pressHits = 0;
    // The other view's record has the same chord and is registered first, so a lookup that ignored
    // the view would be likely to hit it.
    registerShortcut(
        MakePolyxShortcut(other, keDown, Qt::Key_K, Qt::ControlModifier, &otherHits, [&] { ++otherHits; }));
    registerShortcut(MakePolyxShortcut(view, keDown, Qt::Key_K, Qt::ControlModifier, &ownHits, [&] { ++ownHits; }));
    registerShortcut(MakePolyxShortcut(view, kePress, 'q', Qt::NoModifier, &pressHits, [&] { ++pressHits; }));
    // No handler: the view's own key handler gets the key.
    registerShortcut(MakePolyxShortcut(view, keDown, Qt::Key_F3, Qt::NoModifier, nullptr, nullptr));

    // Through the window's key preview, as a person types into any of its widgets.
    QKeyEvent ctrlK(QEvent::KeyPress, Qt::Key_K, Qt::ControlModifier, QStringLiteral("\x0b"));
    QCoreApplication::sendEvent(form.tsEnv, &ctrlK);
    EXPECT_EQ(ownHits, 1);
    EXPECT_EQ(otherHits, 0) << "only the records of the current view";
    // The key goes in by reference, and 0 on return means it was consumed.
    int up = Qt::Key_K;
    form.FormKeyUp(up, Qt::ControlModifier);
    EXPECT_EQ(up, 0) << "the release of a consumed key is swallowed";

    // The key up did not end the swallowing that Ctrl+K started. The character is cleared although
    // a matching record exists, and that record's handler does not run.
    QChar q = QLatin1Char('q');
    form.FormKeyPress(q);
    EXPECT_TRUE(q.isNull()) << "still swallowed until the next key down";
    EXPECT_EQ(pressHits, 0);
    // This key down has no record and leaves the key alone, but it ends the swallowing, so the
    // same character now reaches the kePress record.
    int plain = Qt::Key_Q;
    form.FormKeyDown(plain, Qt::NoModifier);
    EXPECT_EQ(plain, Qt::Key_Q) << "no record: the key goes on";
    q = QLatin1Char('q');
    form.FormKeyPress(q);
    EXPECT_TRUE(q.isNull());
    EXPECT_EQ(pressHits, 1);

    int f3 = Qt::Key_F3;
    form.FormKeyDown(f3, Qt::NoModifier);
    EXPECT_EQ(f3, 0);
    // The list holds F3 alone, which also shows that Ctrl+K, having a handler of its own, was not
    // passed to the view as well.
    EXPECT_EQ(view->downs, QList<int>{Qt::Key_F3});

    // Another view shown: the first view's records no longer apply.
    form.SetCurrForm(other);
    int k = Qt::Key_K;
    form.FormKeyDown(k, Qt::ControlModifier);
    EXPECT_EQ(otherHits, 1);
    EXPECT_EQ(ownHits, 1);
}

TEST_F(MainFormKeys, F11TogglesMaximized)
{
    TPolyxfrmMain form;
    int key = Qt::Key_F11;
    form.FormKeyDown(key, Qt::NoModifier);
    EXPECT_EQ(key, 0);
    EXPECT_TRUE(form.windowState() & Qt::WindowMaximized);
    // The first call set the variable to 0, so the key has to be filled in again before the second
    // toggle.
    key = Qt::Key_F11;
    form.FormKeyDown(key, Qt::NoModifier);
    EXPECT_FALSE(form.windowState() & Qt::WindowMaximized);
}

TEST_F(MainFormKeys, PlacementComesFromTheOptionsAndGoesBackAtDestruction)
{
    ASSERT_NE(PolyxINTOptionProps, nullptr);
    TPolyxINTOptionProps& o = *PolyxINTOptionProps;
    // The options are set before the window exists because it takes its placement from them while
    // it is being built.
    o.QDKLeft.SetValue(40);
    o.QDKTop.SetValue(50);
    o.QDKWidth.SetValue(700);
    o.QDKHeight.SetValue(500);
    {
        TPolyxfrmMain form;
        EXPECT_EQ(form.geometry(), QRect(40, 50, 700, 500));
        form.setGeometry(60, 70, 800, 600);
    }
    EXPECT_EQ(o.QDKLeft.Value(), 60);
    EXPECT_EQ(o.QDKTop.Value(), 70);
    EXPECT_EQ(o.QDKWidth.Value(), 800);
    EXPECT_EQ(o.QDKHeight.Value(), 600);
    // A stored size of 0 leaves the window where the platform puts it.
    o.QDKWidth.SetValue(0);
    TPolyxfrmMain form;
    // Left and top still hold 60 and 70 from the first window, so a different corner shows that
    // the stored position is ignored along with the zero width.
    EXPECT_NE(form.geometry().topLeft(), QPoint(60, 70));
}

} // namespace

namespace {

TEST(MainFormInIDE, OnlyOptionsRepositoryAndExitRemainAndNoMenu)
{
    // Copies the global flag before the loop changes it and puts it back however the case ends, so
    // other cases see the old value.
    struct Restore {
        bool saved = InIDE;
        ~Restore() { InIDE = saved; }
    } restore;
    for (bool inIDE : {false, true}) {
        // The flag must be set before the window is built, because the toolbar, menus and caption
        // are checked right after construction.
        InIDE = inIDE;
        TPolyxfrmMain form;
        QStringList shown;
        // An action's visible flag can be read although the window is not shown. Separators are
        // listed as "-", so they count towards the ten entries expected outside the IDE.
        for (QAction* a : form.MainToolBar->actions())
            if (a->isVisible()) shown << (a->isSeparator() ? QStringLiteral("-") : a->text());
        QStringList menus;
        for (QAction* a : form.menuBar()->actions())
            if (a->isVisible()) menus << a->text();
        if (inIDE) {
            EXPECT_EQ(shown, (QStringList{QStringLiteral("&Options..."), QStringLiteral("Translation Repository"),
                                          QStringLiteral("-"), QStringLiteral("E&xit")}));
            EXPECT_TRUE(menus.isEmpty()) << menus.join(QLatin1Char(',')).toStdString();
            EXPECT_EQ(form.windowTitle(), QStringLiteral("Translation Manager"));
            EXPECT_TRUE(form.tsEnv->FilesToolBar->isHidden());
        } else {
            EXPECT_EQ(shown.size(), 10);
            EXPECT_EQ(menus, (QStringList{QStringLiteral("&File"), QStringLiteral("&Project"), QStringLiteral("&Tools"),
                                          QStringLiteral("&Help")}));
            EXPECT_EQ(form.windowTitle(), QStringLiteral("Polyxdesk"));
        }
    }
}

} // namespace
