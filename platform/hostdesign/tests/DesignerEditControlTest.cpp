// A designer's own edit control over a private buffer: the buffer is never
// among the open files but takes error marks; the control's events and
// completion and template requests; custom editor event handlers of an
// edit window; a status bar lent to another control and given back.
#include "hostdesign/DesktopForms.h"
#include "hostdesign/EditWindows.h"
#include "hostdesign/EditorSubViews.h"
#include "hostdesign/EditorWidget.h"
#include "hostdesign/Faultwise.h"
#include "hostdesign/Hintwise.h"

#include "kxtest/QtPrinters.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMainWindow>

#include <gtest/gtest.h>

namespace {

// Drives editor controls over private buffers by sending made-up key presses to a TEditorWidget
// and watching the control's callbacks, the buffer's text and the host's completion and template
// hooks. The small helpers turn text into key events and a buffer into the view interface a
// control is built on. Further tests lend an edit window's status bar, hide controls through event
// handlers and undock a tool form. Private buffers, hooks and the main window are known to the
// whole host, so the tests close or reset them before they end.
void dcKey(QWidget* Widget, int Key, Qt::KeyboardModifiers Mods, const QString& Text = QString())
{
    QKeyEvent press(QEvent::KeyPress, Key, Mods, Text);
    QCoreApplication::sendEvent(Widget, &press);
}

// Each character is sent as a press of its own with Key_unknown, so the widget can learn it from
// the event's text alone. No key release follows.
void dcType(QWidget* Widget, const QString& Text)
{
    for (const QChar c : Text) dcKey(Widget, Qt::Key_unknown, Qt::NoModifier, QString(c));
}

IPtr<IOTAEditView> dcView(const IPtr<TEditBuffer>& Buffer)
{
    // View 0 is the buffer's first view; the step through IOTAEditView140 settles which base the
    // interface pointer is taken from.
    return IPtr<IOTAEditView>(static_cast<IOTAEditView140*>(Buffer->View(0)));
}

} // namespace

TEST(DesignerEditControl, APrivateBufferIsNeverAnOpenFileButTakesErrorMarksWhileItLives)
{
    kx::closeAllEditors();
    const IPtr<TEditBuffer> b = kx::newPrivateBuffer(QStringLiteral("Private.htm"));
    b->SetFileName(QStringLiteral("Private_page.aspx"));
    EXPECT_EQ(b->GetFileName(), QStringLiteral("Private_page.aspx"));
    EXPECT_FALSE(kx::openEditors().contains(b));
    EXPECT_TRUE(kx::privateBuffers().contains(b));
    const TOTAErrors errors{{QStringLiteral("bad"), TOTACharPos{0, 2}, TOTACharPos{3, 2}}};
    kx::UpdateErrorMarks(errors, b.get(), true);
    ASSERT_EQ(kx::errorMarks(b.get()).value(2).size(), 1);
    // Undo history and the modified flag can be cleared after a load.
    b->SetText(QStringLiteral("<p>x</p>"));
    EXPECT_TRUE(b->IsModified());
    b->ClearUndo();
    b->SetModified(false);
    // With the history cleared there is nothing to take back, so Undo answers false and must also
    // leave the modified flag as it was just set.
    EXPECT_FALSE(b->Undo());
    EXPECT_FALSE(b->IsModified());
    kx::closePrivateBuffer(b);
    EXPECT_FALSE(kx::privateBuffers().contains(b));
    // The test still holds its own reference, so the pointer can serve as a key after the buffer
    // is closed; the marks go on closing, not on the last release.
    EXPECT_TRUE(kx::errorMarks(b.get()).isEmpty()) << "the marks leave with the buffer";
    // Constructed directly and not through newPrivateBuffer, so the host has no entry for it and
    // drops its marks.
    const IPtr<TEditBuffer> stray(new TEditBuffer(QStringLiteral("stray.htm"), QString()));
    kx::UpdateErrorMarks(errors, stray.get(), true);
    EXPECT_TRUE(kx::errorMarks(stray.get()).isEmpty()) << "a buffer the host does not know";
}

TEST(DesignerEditControl, TheControlsEventsAndRequests)
{
    const IPtr<TEditBuffer> b = kx::newPrivateBuffer(QStringLiteral("Events.htm"));
    // The widget takes ownership of the control; the plain pointer taken from it below is good for
    // as long as the widget lives.
    TEditorWidget widget(IPtr<TEditView>(b->View(0)), std::make_unique<TEditControl>(nullptr, dcView(b)));
    TEditControl* c = widget.Control();
    QStringList heard;
    c->OnChange = [&](QObject*) { heard << QStringLiteral("change"); };
    c->OnKeyPress = [&](QObject*, QChar& Key) {
        heard << QStringLiteral("key ") + Key;
        // The key comes by reference, and setting it to the null character cancels it. That is why
        // "key !" has no "change" after it in the list below.
        if (Key == u'!') Key = QChar(); // swallowed
    };
    c->OnNavigate = [&](QObject*, bool Forward) { heard << (Forward ? QStringLiteral("in") : QStringLiteral("out")); };
    dcType(&widget, QStringLiteral("a!"));
    EXPECT_EQ(b->Text(), QStringLiteral("a")) << "a swallowed key is not typed";
    EXPECT_EQ(heard, (QStringList{QStringLiteral("key a"), QStringLiteral("change"), QStringLiteral("key !")}));
    c->Navigate(true);
    EXPECT_EQ(heard.last(), QStringLiteral("in"));

    // Completion: the control's own request, else the host's hook.
    QList<QChar> asked;
    // The hook is shared by the whole host and the lambda below refers to locals of this test, so
    // the old hook is kept and put back once completion has been checked.
    const kx::TCodeCompletionHook saved = kx::InvokeCodeCompletion();
    kx::InvokeCodeCompletion() = [&](QObject* Sender, QChar Key, int) {
        EXPECT_EQ(Sender, c);
        asked << Key;
        return false;
    };
    // Ctrl+Space reaches the hook with a null character as its key, which tells an asked-for
    // completion from one set off by typing; the space in the event's text is not typed.
    dcKey(&widget, Qt::Key_Space, Qt::ControlModifier, QStringLiteral(" "));
    EXPECT_EQ(asked, (QList<QChar>{QChar()})) << "an explicit request";
    c->OnCodeCompletion = [&](QObject*, QChar Key, int) {
        asked << Key;
        // True means the request was handled, so the "<" that set it off never reaches the buffer
        // and the text stays "a".
        return true;
    };
    dcType(&widget, QStringLiteral("<"));
    EXPECT_EQ(asked.last(), QChar(u'<'));
    EXPECT_EQ(b->Text(), QStringLiteral("a")) << "the request took the key";
    kx::InvokeCodeCompletion() = saved;

    // Templates: the control's own request, else the host's hook.
    int hostTemplates = 0, ownTemplates = 0;
    kx::InvokeCodeTemplate() = [&](QObject*) { ++hostTemplates; };
    dcKey(&widget, Qt::Key_J, Qt::ControlModifier, QStringLiteral("j"));
    c->OnCodeTemplate = [&](QObject*) { ++ownTemplates; };
    // The control now has its own handler, which is used in place of the host's hook: the host's
    // count stays at the 1 it got from Ctrl+J.
    c->InvokeCodeTemplate();
    // The hook refers to a local counter and must not outlast this test.
    kx::InvokeCodeTemplate() = nullptr;
    EXPECT_EQ(hostTemplates, 1);
    EXPECT_EQ(ownTemplates, 1);

    // Read-only goes to the buffer; the insert state is "neither" without
    // the focus.
    c->SetReadOnly(true);
    EXPECT_TRUE(b->GetIsReadOnly());
    EXPECT_TRUE(c->ReadOnly());
    // 2 stands for no focus; with the focus the state is 1 for inserting and 0 for overwriting, as
    // the shared editor options say.
    EXPECT_EQ(c->GetInsertState(), 2);
    c->SetFocus();
    EXPECT_EQ(c->GetInsertState(), kx::editorEnvironmentOptions().InsertMode ? 1 : 0);
    c->KillFocus();
    EXPECT_FALSE(c->Focused());
    kx::closePrivateBuffer(b);
}

TEST(DesignerEditControl, CustomEventHandlersAndTheLentStatusBar)
{
    TEditWindow* w = kx::newEditWindow();
    TEditorStatus* status = kx::editWindowStatus(w);
    EXPECT_EQ(kx::statusBarControl(status), w->Editor()) << "the window's editor has it";
    const IPtr<TEditBuffer> b = kx::newPrivateBuffer(QStringLiteral("Status.htm"));
    TEditControl own(nullptr, dcView(b));
    kx::setStatusBarControl(status, &own);
    EXPECT_EQ(kx::statusBarControl(status), &own);
    kx::setStatusBarControl(status, nullptr);
    EXPECT_EQ(kx::statusBarControl(status), w->Editor()) << "given back";
    {
        // The block ends this control while it still has the status bar. Its destruction must hand
        // the bar back, or the status would keep a pointer to a control that is gone.
        TEditControl brief(nullptr, dcView(b));
        kx::setStatusBarControl(status, &brief);
    }
    EXPECT_EQ(kx::statusBarControl(status), w->Editor()) << "a control that goes gives it back";

    // Handlers: the base hides its control's widget; one that overrides
    // does not; a handler that goes leaves the window's list.
    QWidget shown;
    shown.show();
    own.Widget = &shown;
    struct Keeper : TEditEventHandler {
        using TEditEventHandler::TEditEventHandler;
        // Counts the request and leaves the widget alone, so a test can tell that the handler was
        // asked from the widget being hidden.
        void HideEditor() override { ++asked; }
        int asked = 0;
    };
    auto* keeper = new Keeper(w);
    keeper->EditControl = &own;
    w->AddCustomEditEventHandler(keeper);
    // Adding the same handler again changes nothing: it is listed once, and so HideEditors asks it
    // once.
    w->AddCustomEditEventHandler(keeper);
    EXPECT_EQ(w->CustomEditEventHandlers().size(), 1);
    w->HideEditors();
    EXPECT_EQ(keeper->asked, 1);
    EXPECT_TRUE(shown.isVisible());
    auto* hider = new TEditEventHandler(w);
    hider->EditControl = &own;
    w->AddCustomEditEventHandler(hider);
    w->HideEditors();
    EXPECT_FALSE(shown.isVisible());
    // The handler leaves the window's list as it is destroyed; the window would otherwise call a
    // deleted object at the next HideEditors.
    delete hider;
    EXPECT_EQ(w->CustomEditEventHandlers(), (QList<TEditEventHandler*>{keeper}));
    // The widget was declared after the control and is destroyed before it, so the control lets go
    // of it here.
    own.Widget = nullptr;
    kx::closeEditWindow(w);
    kx::closePrivateBuffer(b);
}

TEST(DesignerEditControl, AToolbarFormTakenOutOfTheMainWindowFloatsHidden)
{
    QMainWindow main;
    // The host keeps a pointer to this local window. The block below ends the form while the
    // window is still set, and the pointer is cleared after that.
    kx::setHostMainWindow(&main);
    {
        TDockableToolbarForm form(nullptr, QStringLiteral("TagWindowTest"));
        ASSERT_TRUE(form.DockWidget());
        // Undocking drops the dock widget but keeps the form's own widget, now a window without a
        // parent and hidden until it is asked to show.
        form.UndockFromMainWindow();
        EXPECT_EQ(form.DockWidget(), nullptr);
        ASSERT_TRUE(form.Widget());
        EXPECT_EQ(form.Widget()->parentWidget(), nullptr);
        EXPECT_FALSE(form.Visible());
        form.SetVisible(true);
        EXPECT_TRUE(form.Visible());
    }
    kx::setHostMainWindow(nullptr);
}
