// Dialogs shown for real on the offscreen platform (KPX_REAL_DIALOGS) and
// answered on their widgets from the event loop, and errors of handlers
// that Qt calls given to the application's exception handler.
#include "loom/Dialogs.h"
#include "loom/ExceptionHandler.h"
#include "loom/Menus.h"
#include "loom/QtMenus.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// The environment variable holds for the whole process, so it is removed after each test to let
// later ones run headless again. The exception handler is emptied too, because a test's handler
// refers to its local variables.
class RealDialogsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        kx::DialogScript::clear();
        qputenv("KPX_REAL_DIALOGS", "1");
    }
    void TearDown() override
    {
        qunsetenv("KPX_REAL_DIALOGS");
        kx::DialogScript::clear();
        kx::applicationExceptionHandler() = {};
    }
};

// Presses the button with that caption on the modal dialog once it shows.
void pressWhenShown(const QString& Caption, QString* Seen)
{
    // Must be called before the dialog opens, since the opening call blocks; the timer then fires
    // from the dialog's own event loop. Seen is kept as a pointer and has to stay valid until
    // then.
    auto* timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, timer, [=] {
        QWidget* w = QApplication::activeModalWidget();
        if (!w || !w->isVisible()) return;
        // Stopped before the click, so that no further tick can press a button on a later dialog.
        // Caption must therefore match a button, as there is no second try.
        timer->stop();
        *Seen = w->windowTitle();
        for (auto* b : w->findChildren<QAbstractButton*>())
            if (QString(b->text()).remove(QLatin1Char('&')) == Caption) b->click();
        // The timer is still delivering its timeout here, so it is deleted later from the event
        // loop.
        timer->deleteLater();
    });
    timer->start(5);
}

} // namespace

TEST_F(RealDialogsTest, AnUnscriptedDialogIsTheRealOneAnsweredOnItsButtons)
{
    EXPECT_FALSE(kx::DialogScript::headless());
    struct Case {
        const char* press;
        TModalResult result;
    };
    for (const Case& c : {Case{"No", mrNo}, Case{"Yes", mrYes}, Case{"Cancel", mrCancel}}) {
        QString seen;
        pressWhenShown(QString::fromLatin1(c.press), &seen);
        EXPECT_EQ(MessageDlg(QStringLiteral("Save it?"), mtConfirmation, mbYesNoCancel), c.result) << c.press;
        // The title follows from mtConfirmation.
        EXPECT_EQ(seen, QStringLiteral("Confirm"));
        ASSERT_FALSE(kx::DialogScript::asked().isEmpty());
        EXPECT_TRUE(kx::DialogScript::asked().last().shown);
    }
    qputenv("KPX_REAL_DIALOGS", "0");
    EXPECT_TRUE(kx::DialogScript::headless()) << "\"0\" keeps the offscreen platform headless";
}

TEST_F(RealDialogsTest, AnErrorOfAMenuItemsHandlerGoesToTheApplicationsHandler)
{
    QStringList handled;
    kx::applicationExceptionHandler() = [&](const std::exception& e) { handled << QString::fromUtf8(e.what()); };
    TMainMenu menu;
    auto* file = new TMenuItem(&menu);
    file->SetCaption(QStringLiteral("File"));
    menu.Items()->Add(file);
    auto* open = new TMenuItem(&menu);
    open->SetCaption(QStringLiteral("Open"));
    open->OnClick = [](TComponent*) { throw std::runtime_error("cannot open"); };
    file->Add(open);
    QMenuBar bar;
    new kx::QtMenuBinder(&menu, &bar);
    // value(0) gives null for an empty bar, so a menu that was not built fails at the check below
    // instead of reading past the list.
    QMenu* sub = bar.actions().value(0) ? bar.actions()[0]->menu() : nullptr;
    ASSERT_NE(sub, nullptr);
    ASSERT_EQ(sub->actions().size(), 1);
    // The exception must be caught before it reaches Qt, which does not support exceptions thrown
    // through its signal calls. Its text arriving in handled shows that it was.
    sub->actions()[0]->trigger();
    EXPECT_EQ(handled, QStringList{QStringLiteral("cannot open")});

    // Without a handler of its own the application shows an error box.
    kx::applicationExceptionHandler() = {};
    QString seen;
    // Set up before the trigger, because the error box blocks until its button is pressed.
    pressWhenShown(QStringLiteral("OK"), &seen);
    sub->actions()[0]->trigger();
    EXPECT_EQ(seen, QStringLiteral("Error"));
    ASSERT_FALSE(kx::DialogScript::asked().isEmpty());
    EXPECT_EQ(kx::DialogScript::asked().last().text, QStringLiteral("cannot open"));
    EXPECT_EQ(kx::DialogScript::asked().last().type, mtError);
}
