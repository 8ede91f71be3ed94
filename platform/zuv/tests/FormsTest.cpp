// Forms and messages: records dispatched to the designer hook first, mouse
// and keys to controls, Qt events turned into records at the window, and
// animations with triggers.
#include "zuv/Forms.h"
#include "zuv/Registration.h"
#include "zuv/Shapes.h"

#include <QKeyEvent>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include "kxtest/QtPrinters.h"

using namespace Zuv;

namespace {

// A hook that records the messages it is offered and eats the ones asked.
class RecordingHook : public TInterfacedObject, public IDesignerHook {
public:
    KX_INTERFACES(IDesignerHook)
    QList<unsigned> seen;
    QList<unsigned> eat;
    int grids = 0;
    void Modified() override {}
    void Notification(TComponent*, int) override {}
    bool CanInsertComponent(TComponent*) override { return true; }
    // Notes the message before deciding, so `seen` holds the eaten ones too. For an eaten message
    // the 4 goes into the caller's own record, since it is passed by reference, and the test
    // recognises it there as proof that the hook's answer came back.
    bool IsDesignMsg(TZuvObject*, TMessage& m) override
    {
        seen << m.Msg;
        if (!eat.contains(m.Msg)) return false;
        m.Result = 4;
        return true;
    }
    void UpdateBorder() override {}
    void PaintGrid() override { ++grids; }
    void DrawSelectionMarks(TZuvObject*) override {}
    bool IsSelected(TPersistent*) override { return false; }
    bool IsView() override { return false; }
    bool GetHasFixedSize() override { return false; }
    void DesignerModified(bool) override {}
    void ValidateRename(TComponent*, const QString&, const QString&) override {}
    QString UniqueName(const QString& b) override { return b + QLatin1Char('1'); }
    TComponent* GetRoot() override { return nullptr; }
    void FormFamilyChanged(const QString&, const QString&, const QString&) override {}
    void SelectComponent(TPersistent*) override {}
    void Decorate(QObject*) override {}
};

class KeyControl : public TRectangle {
public:
    using TRectangle::TRectangle;
    QList<int> keys;
    QString chars;
    void KeyDown(int& key, QChar& ch, TShiftState shift) override
    {
        // A key without a character is stored as one number: the key code in the low 16 bits and
        // the shift state above them, so a single comparison checks both. A key with a character
        // adds only the character, and its shift state is not kept.
        if (ch.isNull()) keys << (key | (shift << 16));
        else chars += ch;
        // The key is a reference, so the zero goes back to the caller. It must come after the
        // recording above, which still needs the code.
        key = 0;
    }
};

TEST(ZuvFormsTest, MessagesGoToTheHookThenToControls)
{
    TForm form;
    auto* button = new KeyControl(&form);
    button->SetParent(&form);
    // The button covers x 10 to 60 and y 10 to 30, so (20, 15) and (21, 16) lie on it and (200,
    // 150) does not.
    button->SetBounds(10, 10, 50, 20);
    int clicks = 0;
    button->ClickEvent = [&](TComponent*) { ++clicks; };
    // The test keeps its own pointer beside the one given to the form, to read `seen` and fill
    // `eat` while the form is using the hook.
    IPtr<RecordingHook> hook(new RecordingHook);
    form.SetDesigner(IPtr<IDesignerHook>(hook.get()));

    // Returns the record after the dispatch, so that a test can look at the `Result` written into
    // it.
    auto send = [&](unsigned msg, std::uintptr_t w, std::intptr_t l) {
        TMessage m{msg, w, l, 0};
        form.Dispatch(m);
        return m;
    };
    send(WM_MOUSEMOVE, 0, MakeLParam(20, 15));
    EXPECT_EQ(form.Hovered(), button);
    EXPECT_TRUE(button->IsMouseOver());
    send(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(20, 15));
    EXPECT_EQ(form.Captured(), button);
    EXPECT_TRUE(button->IsPressed());
    // The release is one pixel away from the press but still on the button, which is enough for a
    // click.
    send(WM_LBUTTONUP, 0, MakeLParam(21, 16));
    EXPECT_EQ(clicks, 1);
    // Released outside: no click.
    send(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(20, 15));
    send(WM_LBUTTONUP, 0, MakeLParam(200, 150));
    EXPECT_EQ(clicks, 1);
    // Two presses, two releases and one move make five, so the hook was offered each message, also
    // those that went on to the button.
    EXPECT_EQ(hook->seen.size(), 5);

    // The hook eats a button-down: the control never sees it.
    hook->eat << WM_LBUTTONDOWN;
    const TMessage eaten = send(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(20, 15));
    EXPECT_EQ(eaten.Result, 4);
    EXPECT_FALSE(button->IsPressed());

    // Keys go to the focused control, with the shift state of the key data.
    send(WM_KEYDOWN, 'A', 1);
    EXPECT_TRUE(button->keys.isEmpty());
    button->SetFocus();
    EXPECT_TRUE(button->GetIsFocused());
    // The shift state has two sources: Shift comes from the modifiers set here, Alt from the
    // `KF_ALTDOWN` bit in the key data of the message. The expected value joins both. The
    // modifiers are set back to 0 right after the key, so that they do not affect the character or
    // later tests.
    SetKeyboardModifiers(ssShift);
    send(WM_KEYDOWN, VK_LEFT, 1 | KF_ALTDOWN);
    SetKeyboardModifiers(0);
    send(WM_CHAR, 'x', 1);
    ASSERT_EQ(button->keys.size(), 1);
    EXPECT_EQ(button->keys[0], VK_LEFT | ((ssShift | ssAlt) << 16));
    EXPECT_EQ(button->chars, QStringLiteral("x"));

    // Painting asks the hook for its grid.
    TBitmap picture;
    form.PaintToBitmap(picture);
    EXPECT_EQ(hook->grids, 1);
    // Takes the hook off while both it and the form still exist, so the form is destroyed without
    // a designer.
    form.SetDesigner(nullptr);
}

// Counts the moves and releases that reach it and then calls the base class, so the control still
// behaves as a rectangle while it is watched.
class MoveControl : public TRectangle {
public:
    using TRectangle::TRectangle;
    int moves = 0, ups = 0;
    void MouseMove(TShiftState shift, double x, double y) override
    {
        ++moves;
        TRectangle::MouseMove(shift, x, y);
    }
    void MouseUp(TMouseButton b, TShiftState shift, double x, double y) override
    {
        ++ups;
        TRectangle::MouseUp(b, shift, x, y);
    }
};

TEST(ZuvFormsTest, OnlyAControlWithAutoCaptureKeepsTheMouseAfterAPress)
{
    for (const bool capture : {true, false}) {
        TForm form;
        auto* pressed = new MoveControl(&form);
        pressed->SetParent(&form);
        pressed->SetBounds(10, 10, 50, 20);
        pressed->AutoCapture = capture;
        auto* other = new MoveControl(&form);
        other->SetParent(&form);
        other->SetBounds(100, 10, 50, 20);
        auto send = [&](unsigned msg, std::uintptr_t w, std::intptr_t l) {
            TMessage m{msg, w, l, 0};
            form.Dispatch(m);
        };
        // The press at x 20 is on the first control, which spans 10 to 60. The move and the
        // release at x 110 are on the second, which spans 100 to 150. Whichever control counts
        // them shows whether the capture or the position decided.
        send(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(20, 15));
        EXPECT_EQ(form.Captured(), capture ? pressed : nullptr) << capture;
        send(WM_MOUSEMOVE, MK_LBUTTON, MakeLParam(110, 15));
        send(WM_LBUTTONUP, 0, MakeLParam(110, 15));
        EXPECT_EQ(pressed->moves, capture ? 1 : 0) << capture;
        EXPECT_EQ(pressed->ups, capture ? 1 : 0) << capture;
        EXPECT_EQ(other->moves, capture ? 0 : 1) << capture;
        EXPECT_EQ(other->ups, capture ? 0 : 1) << capture;
        // After the release nothing holds the mouse in either round: the capture has ended, or
        // there never was one.
        EXPECT_EQ(form.Captured(), nullptr) << capture;
    }
}

TEST(ZuvFormsTest, TheWindowShowsTheCursorOfTheControlUnderTheMouseOrHoldingIt)
{
    TForm form;
    form.SetClientSize(300, 100);
    auto* sizing = new MoveControl(&form);
    sizing->SetParent(&form);
    sizing->SetBounds(10, 10, 50, 20);
    sizing->Cursor = crSizeWE;
    auto* plain = new MoveControl(&form);
    plain->SetParent(&form);
    plain->SetBounds(100, 10, 50, 20);
    auto* other = new MoveControl(&form);
    other->SetParent(&form);
    other->SetBounds(200, 10, 50, 20);
    other->Cursor = -22; // a value without a shape of its own
    auto send = [&](unsigned msg, std::uintptr_t w, int x, int y) {
        TMessage m{msg, w, MakeLParam(x, y), 0};
        form.Dispatch(m);
    };
    // One message and the cursor expected after it. The steps run in order on one form and build
    // on each other: the release at 110 still shows the sizing cursor, and only the next move, at
    // 111, changes it to that of the control there.
    struct Step {
        unsigned msg;
        std::uintptr_t keys;
        int x;
        Qt::CursorShape shape;
    } steps[] = {
        {WM_MOUSEMOVE, 0, 20, Qt::SizeHorCursor},
        {WM_MOUSEMOVE, 0, 110, Qt::ArrowCursor},
        {WM_MOUSEMOVE, 0, 210, Qt::ArrowCursor},
        {WM_MOUSEMOVE, 0, 20, Qt::SizeHorCursor},
        // Pressed, the control keeps the mouse and its cursor goes along.
        {WM_LBUTTONDOWN, MK_LBUTTON, 20, Qt::SizeHorCursor},
        {WM_MOUSEMOVE, MK_LBUTTON, 110, Qt::SizeHorCursor},
        {WM_LBUTTONUP, 0, 110, Qt::SizeHorCursor},
        {WM_MOUSEMOVE, 0, 111, Qt::ArrowCursor},
        {WM_MOUSEMOVE, 0, 20, Qt::SizeHorCursor},
        {CM_MOUSELEAVE, 0, 0, Qt::ArrowCursor},
    };
    for (const Step& s : steps) {
        send(s.msg, s.keys, s.x, 15);
        // The form's own idea of the shape and the cursor set on the real window are compared
        // separately, as one could change without the other.
        EXPECT_EQ(form.CursorShape(), s.shape) << s.msg << " at " << s.x;
        EXPECT_EQ(form.Window().cursor().shape(), s.shape) << s.msg << " at " << s.x;
    }
    // A window made later starts with the shape.
    TForm late;
    auto* c = new MoveControl(&late);
    c->SetParent(&late);
    c->SetBounds(0, 0, 40, 40);
    c->Cursor = crSizeNS;
    TMessage m{WM_MOUSEMOVE, 0, MakeLParam(5, 5), 0};
    late.Dispatch(m);
    // The move alone makes no window, so the form has to remember the shape until `Window()` is
    // called on the next line.
    EXPECT_FALSE(late.HasWindow());
    EXPECT_EQ(late.Window().cursor().shape(), Qt::SizeVerCursor);
}

TEST(ZuvFormsTest, QtEventsBecomeMessageRecords)
{
    // An event with the message number, `WParam` and `LParam` it must turn into.
    struct Case {
        QEvent* event;
        unsigned msg;
        std::uintptr_t w;
        std::intptr_t l;
    };
    const QPointF p(12, 34);
    QMouseEvent press(QEvent::MouseButtonPress, p, p, Qt::LeftButton, Qt::LeftButton, Qt::ShiftModifier);
    // For a release Qt reports the buttons still held, here none, so the expected `WParam` has
    // only the Control flag and the right button shows in the message number alone.
    QMouseEvent release(QEvent::MouseButtonRelease, p, p, Qt::RightButton, Qt::NoButton, Qt::ControlModifier);
    QMouseEvent dbl(QEvent::MouseButtonDblClick, p, p, Qt::MiddleButton, Qt::MiddleButton, Qt::NoModifier);
    // A position left of the window, as happens while the mouse is held, checks that the sign
    // survives the packing.
    QMouseEvent move(QEvent::MouseMove, QPointF(-3, 7), QPointF(-3, 7), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QKeyEvent key(QEvent::KeyPress, Qt::Key_Delete, Qt::AltModifier);
    QKeyEvent keyUp(QEvent::KeyRelease, Qt::Key_F5, Qt::NoModifier);
    // Has a text but no key code to put into a key message, so the conversion below must refuse
    // it.
    QKeyEvent noCode(QEvent::KeyPress, Qt::Key_Eacute, Qt::NoModifier, QStringLiteral("é"));
    QEvent close(QEvent::Close);
    for (const Case& c :
         {Case{&press, WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, MakeLParam(12, 34)},
          Case{&release, WM_RBUTTONUP, MK_CONTROL, MakeLParam(12, 34)},
          Case{&dbl, WM_MBUTTONDBLCLK, MK_MBUTTON, MakeLParam(12, 34)}, Case{&move, WM_MOUSEMOVE, 0, MakeLParam(-3, 7)},
          Case{&key, WM_KEYDOWN, VK_DELETE, std::intptr_t(1 | KF_ALTDOWN)},
          Case{&keyUp, WM_KEYUP, VK_F1 + 4, std::intptr_t(1 | KF_REPEAT | KF_UP)}, Case{&close, WM_CLOSE, 0, 0}}) {
        TMessage m;
        ASSERT_TRUE(TFormWindow::EventToMessage(*c.event, m)) << c.msg;
        EXPECT_EQ(m.Msg, c.msg);
        EXPECT_EQ(m.WParam, c.w) << c.msg;
        EXPECT_EQ(m.LParam, c.l) << c.msg;
    }
    // In 16 bits -3 is 0xFFFD, which read without its sign would come back as 65533.
    EXPECT_EQ(LParamX(MakeLParam(-3, 7)), -3);
    EXPECT_EQ(LParamY(MakeLParam(-3, -7)), -7);
    TMessage m;
    EXPECT_FALSE(TFormWindow::EventToMessage(noCode, m)); // becomes a character at the window
    EXPECT_FALSE(TFormWindow::EventToMessage(QEvent(QEvent::Timer), m));

    // Through a real window: a click arrives as records in order.
    TForm form;
    form.SetClientSize(100, 60);
    IPtr<RecordingHook> hook(new RecordingHook);
    form.SetDesigner(IPtr<IDesignerHook>(hook.get()));
    TFormWindow& w = form.Window();
    QMouseEvent down(QEvent::MouseButtonPress, p, w.mapToGlobal(p), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    // One key press with a text must give two records, `WM_KEYDOWN` and then `WM_CHAR`, in that
    // order.
    QKeyEvent typed(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QCoreApplication::sendEvent(&w, &down);
    QCoreApplication::sendEvent(&w, &typed);
    EXPECT_EQ(hook->seen, (QList<unsigned>{WM_LBUTTONDOWN, WM_KEYDOWN, WM_CHAR}));
    form.Show();
    EXPECT_TRUE(w.isVisible());
    // Closing the window also passes the hook as a message. While the hook eats it the window
    // stays open; once `eat` is cleared the same call closes it.
    hook->eat << WM_CLOSE;
    w.close(); // the hook keeps it open
    EXPECT_TRUE(w.isVisible());
    hook->eat.clear();
    w.close();
    EXPECT_FALSE(w.isVisible());
    form.SetDesigner(nullptr);
}

TEST(ZuvFormsTest, AnimationsRunByTicksAndTriggers)
{
    TForm form;
    auto* r = new TRectangle(&form);
    r->SetParent(&form);
    r->SetBounds(0, 0, 10, 10);
    RegisterZuvClasses();
    auto* fade = new TFloatAnimation(&form);
    fade->SetParent(r);
    fade->PropertyName = QStringLiteral("Opacity");
    fade->StartValue = 1;
    fade->StopValue = 0;
    fade->Duration = 1;
    // Both triggers are conditions written as text on a property of the parent.
    // `SetMouseOver(true)` meets the first and starts the fade from 1 to 0, and
    // `SetMouseOver(false)` meets the second and runs it from 0 to 1.
    fade->Trigger = QStringLiteral("IsMouseOver=true");
    fade->TriggerInverse = QStringLiteral("IsMouseOver=false");
    auto* tint = new TColorAnimation(&form);
    tint->SetParent(r);
    tint->PropertyName = QStringLiteral("Fill.Color");
    tint->StartValue = 0xFF000000;
    tint->StopValue = 0xFF0000FE;
    tint->Duration = 2;
    tint->Delay = 0.5;

    // The progress event follows each step, the property already set.
    QList<double> progress;
    fade->OnProcess = [&](TComponent* sender) {
        EXPECT_EQ(sender, fade);
        // Reads the opacity from the rectangle itself, so the list is right only if the property
        // was set before the event.
        progress << r->Opacity;
    };
    r->SetMouseOver(true);
    EXPECT_TRUE(fade->Running());
    fade->ProcessTick(0.25);
    EXPECT_DOUBLE_EQ(r->Opacity, 0.75);
    // The leading 1 comes from the start itself, which sets the start value and reports it before
    // any tick. The tick of 0.25 in a duration of 1 then gives 1 - 0.25 = 0.75.
    EXPECT_EQ(progress, (QList<double>{1, 0.75}));
    // Far more time than is left: the value must stop at 0 and not run on below it, and the
    // animation ends.
    fade->ProcessTick(5);
    EXPECT_FALSE(fade->Running());
    EXPECT_DOUBLE_EQ(r->Opacity, 0);
    r->SetMouseOver(false); // the inverse trigger runs it back
    EXPECT_TRUE(fade->Inverse);
    fade->ProcessTick(0.5);
    EXPECT_DOUBLE_EQ(r->Opacity, 0.5);
    // Stopping jumps to the end of the current direction, which is the start value 1 in an inverse
    // run, and reports that step as well.
    fade->Stop();
    EXPECT_DOUBLE_EQ(r->Opacity, 1);
    EXPECT_EQ(progress.last(), 1);
    // The handler refers to `progress`, which is destroyed before the form that owns the
    // animation, so it is removed here.
    fade->OnProcess = nullptr;

    tint->Start();
    tint->ProcessTick(0.5); // the delay
    EXPECT_EQ(r->Fill.Color, 0xFF000000u);
    // One second of two after the delay is half way: blue goes from 0 to 0xFE, that is 254, and
    // half of it is 127 or 0x7F.
    tint->ProcessTick(1);
    EXPECT_EQ(r->Fill.Color, 0xFF00007Fu);
    // All four channels are blended, alpha too, and 127.5 is rounded up to 0x80.
    EXPECT_EQ(InterpolateColor(0x00000000, 0xFFFFFFFF, 0.5), 0x80808080u);

    // An unknown property does nothing.
    tint->PropertyName = QStringLiteral("Nothing.Here");
    // This tick would complete the two seconds and set 0xFF0000FE, so the unchanged colour shows
    // that the name was not resolved.
    tint->ProcessTick(1);
    EXPECT_EQ(r->Fill.Color, 0xFF00007Fu);
}

} // namespace
