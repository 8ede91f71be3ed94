// The designer over a small widget form, driven by synthetic mouse and key
// events: selection and handles, drags with snapping, keyboard commands,
// test mode, scaling, the grid and setting properties.
#include "formfiletranslator/PolyxOFMDesigner.h"

#include "kxtest/QtPrinters.h"

#include "MouseDrag.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Turns each notification into one line of text in log, in call order, so a test can compare what
// was reported, with which numbers and in which sequence. Selections, moves and resizes share the
// list, which is why tests clear it after their setup steps or look only at its last line.
class RecordingNotifier : public TPolyxStubIDispatch, public IPolyxFormDesignerNotifier {
public:
    KX_INTERFACES(IPolyxFormDesignerNotifier)
    HResult GetTypeInfoCount(int* count) override { return TPolyxStubIDispatch::GetTypeInfoCount(count); }
    HResult GetTypeInfo(int index, std::uint32_t lcid, void** info) override
    {
        // The qualified name runs the stub base's version directly. An unqualified call would be
        // virtual and come back to this override without end.
        return TPolyxStubIDispatch::GetTypeInfo(index, lcid, info);
    }
    HResult GetIDsOfNames(const TGUID& iid, const QStringList& names, std::uint32_t lcid, std::int32_t* ids) override
    {
        return TPolyxStubIDispatch::GetIDsOfNames(iid, names, lcid, ids);
    }
    HResult Invoke(std::int32_t id, const TGUID& iid, std::uint32_t lcid, std::uint16_t flags, void* params,
                   void* result, void* info, std::uint32_t* argErr) override
    {
        return TPolyxStubIDispatch::Invoke(id, iid, lcid, flags, params, result, info, argErr);
    }
    void ComponentMoved(const QString& path, int left, int top) override
    {
        log << QStringLiteral("moved %1 %2,%3").arg(path).arg(left).arg(top);
    }
    void ComponentResized(const QString& path, int width, int height) override
    {
        log << QStringLiteral("resized %1 %2,%3").arg(path).arg(width).arg(height);
    }
    void ComponentSelected(const QString& path) override { log << QStringLiteral("selected %1").arg(path); }
    QStringList log;
};

// Form1 (400 x 300):
//   Panel1 (16,16 160x120) with Button1 (8,8 80x24) and Edit1 (8,48 80x24)
//   Button2 (200,16 80x24)
//   an unnamed container (200,100 150x100) with Check1 (8,8 80x20)
class PolyxOFMDesignerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        form = std::make_unique<QWidget>();
        form->setObjectName(QStringLiteral("Form1"));
        form->resize(400, 300);
        panel = named<QWidget>(form.get(), "Panel1", 16, 16, 160, 120);
        button1 = named<QPushButton>(panel, "Button1", 8, 8, 80, 24);
        edit1 = named<QLineEdit>(panel, "Edit1", 8, 48, 80, 24);
        button2 = named<QPushButton>(form.get(), "Button2", 200, 16, 80, 24);
        // This container keeps an empty object name and so adds no part to a path: Check1 inside
        // it is reported as O:Form1.O:Check1.
        auto* container = new QWidget(form.get());
        container->setGeometry(200, 100, 150, 100);
        check1 = named<QCheckBox>(container, "Check1", 8, 8, 80, 20);
        designerIntf = PolyxOFMDesigner::Create(form.get(), QStringLiteral("Form1"));
        // Borrowed from designerIntf and usable only while that holds its reference. The tests
        // need it for methods of the class itself, such as GrabHandles.
        designer = dynamic_cast<TPolyxFormDesigner*>(designerIntf.get());
        notifier = new RecordingNotifier;
        notifierIntf = IPtr<IPolyxFormDesignerNotifier>(notifier);
        designer->SetNotifier(notifierIntf);
        form->show();
        // Drops whatever was reported while the form was shown, so each test starts from an empty
        // log and can compare the whole list.
        notifier->log.clear();
    }
    void TearDown() override
    {
        // The designer goes first, while its form still exists. Tests that have already released
        // one or both may still end here, as clearing an empty pointer does nothing.
        designerIntf = nullptr;
        form.reset();
    }
    template <class W>
    W* named(QWidget* parent, const char* name, int x, int y, int w, int h)
    {
        auto* widget = new W(parent);
        widget->setObjectName(QString::fromLatin1(name));
        widget->setGeometry(x, y, w, h);
        return widget;
    }
    static void click(QWidget* target, QPoint pos = QPoint(5, 5))
    {
        mouse(target, QEvent::MouseButtonPress, pos);
        mouse(target, QEvent::MouseButtonRelease, pos);
    }
    static void keyTo(QWidget* target, int k, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = {})
    {
        // sendEvent delivers at once and to target itself, whichever widget has the focus. It
        // takes no ownership, so the events may live on the stack.
        QKeyEvent press(QEvent::KeyPress, k, mods, text);
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, k, mods, text);
        QApplication::sendEvent(target, &release);
    }
    static void typeInto(QWidget* target, const QString& text)
    {
        // Qt's letter keys have the codes of the capitals, so 'a' is sent as key 65, Qt::Key_A,
        // with the text "a". The line edit inserts the text, not the key.
        for (QChar c : text) keyTo(target, c.toUpper().unicode(), Qt::NoModifier, QString(c));
    }
    void key(int k, Qt::KeyboardModifiers mods = Qt::NoModifier) { keyTo(form.get(), k, mods); }
    // Counts the button's clicked signals.
    static std::shared_ptr<int> clickCounter(QPushButton* button)
    {
        // The lambda holds its own copy of the shared pointer, so the counter lives as long as the
        // connection. A loop can therefore connect a new counter in each pass and let the old one
        // go.
        auto count = std::make_shared<int>(0);
        QObject::connect(button, &QPushButton::clicked, button, [count] { ++*count; });
        return count;
    }
    QWidget* selection() const { return designer->GrabHandles()->Selection(); }

    std::unique_ptr<QWidget> form;
    QWidget* panel = nullptr;
    QPushButton* button1 = nullptr;
    QLineEdit* edit1 = nullptr;
    QPushButton* button2 = nullptr;
    QCheckBox* check1 = nullptr;
    IPtr<IPolyxFormDesigner> designerIntf;
    TPolyxFormDesigner* designer = nullptr;
    RecordingNotifier* notifier = nullptr;
    IPtr<IPolyxFormDesignerNotifier> notifierIntf;
};

} // namespace

TEST_F(PolyxOFMDesignerTest, ClickSelectsAndPutsEightHandlesAround)
{
    click(edit1);
    EXPECT_EQ(selection(), edit1);
    EXPECT_EQ(notifier->log, QStringList{QStringLiteral("selected O:Form1.O:Panel1.O:Edit1")});
    // Edit1 lies at (24, 64) on the form.
    const QPoint expected[PolyxGrabHandleCount] = {{22, 62},  {61, 62}, {101, 62}, {101, 73},
                                                   {101, 85}, {61, 85}, {22, 85},  {22, 73}};
    // The 5x5 squares are centred on the control's outermost pixels, clockwise from the top left.
    // Edit1 covers x 24 to 103, so the left squares start at 24 - 2 = 22, the right ones at 103 -
    // 2 = 101, and the middle ones at 61, since (24 + 103) / 2 is cut down to 63.
    for (int i = 0; i < PolyxGrabHandleCount; ++i) {
        TGrabHandle* h = designer->GrabHandles()->Handle(i);
        EXPECT_TRUE(h->isVisible()) << i;
        EXPECT_EQ(h->pos(), expected[i]) << i;
        EXPECT_EQ(h->size(), QSize(5, 5));
    }
    // A click on an unnamed widget selects its nearest named parent... here
    // the container has none, so the form's own click clears the selection.
    click(form.get(), QPoint(390, 290));
    EXPECT_EQ(selection(), nullptr);
    EXPECT_EQ(notifier->log.last(), QStringLiteral("selected O:Form1"));
    EXPECT_FALSE(designer->GrabHandles()->Handle(0)->isVisible());
    // Picking by name ignores case.
    designer->SelectComponent(QStringLiteral("button1"));
    EXPECT_EQ(selection(), button1);
    designer->SelectComponent(QStringLiteral("NoSuchThing"));
    // An unknown name leaves the selection as it was instead of clearing it.
    EXPECT_EQ(selection(), button1);
}

// The left edge goes to the nearest multiple of 8, not to the lower one: 200 - 187 = 13 is 3 away
// from 16 and 5 from 8, so it becomes 16, while 200 - 189 = 11 becomes 8.
TEST_F(PolyxOFMDesignerTest, DraggingAControlSnapsItsLeftEdge)
{
    struct Case {
        int dx;
        int expectedLeft;
    } cases[] = {{-187, 16}, {-189, 8}}; // from 200 to 13 and to 11
    for (const Case& c : cases) {
        // Each pass needs the starting place back. Without this the second drag would begin at 16
        // and end far outside the form.
        button2->move(200, 16);
        notifier->log.clear();
        const auto clicked = clickCounter(button2);
        drag(button2, QPoint(5, 5), QPoint(c.dx, 0));
        EXPECT_EQ(button2->pos(), QPoint(c.expectedLeft, 16)) << c.dx;
        // Only the last line is compared, because pressing on a control that is not selected also
        // selects it and logs that before the move.
        EXPECT_EQ(notifier->log.last(), QStringLiteral("moved O:Form1.O:Button2 %1,16").arg(c.expectedLeft));
        EXPECT_EQ(*clicked, 0) << "the button must not see design-mode clicks";
        EXPECT_EQ(designer->GrabHandles()->DragFrame(), nullptr);
        EXPECT_TRUE(designer->GrabHandles()->Handle(0)->isVisible());
    }
}

TEST_F(PolyxOFMDesignerTest, DraggingAHandleMovesOnlyItsEdges)
{
    designer->SelectComponent(QStringLiteral("Button2")); // 200,16 80x24
    notifier->log.clear();
    // Handle 1 (top middle) up by 5: only the top edge moves, to 8.
    drag(designer->GrabHandles()->Handle(1), QPoint(2, 2), QPoint(3, -5));
    // 16 - 5 = 11 snaps to 8 while the bottom edge stays at 40, so the height grows to 32. The 3
    // pixels sideways are ignored, as a middle handle has one edge to move.
    EXPECT_EQ(button2->geometry(), QRect(200, 8, 80, 32));
    // Moving the top edge changes both position and size, and the move is reported before the
    // resize. Moving the right edge leaves the position alone, hence the single line in the next
    // check.
    EXPECT_EQ(notifier->log, (QStringList{QStringLiteral("moved O:Form1.O:Button2 200,8"),
                                          QStringLiteral("resized O:Form1.O:Button2 80,32")}));
    notifier->log.clear();
    // Handle 3 (middle right) right by 13: only the right edge, 280 -> 293 -> 296.
    drag(designer->GrabHandles()->Handle(3), QPoint(2, 2), QPoint(13, 7));
    EXPECT_EQ(button2->geometry(), QRect(200, 8, 96, 32));
    EXPECT_EQ(notifier->log, QStringList{QStringLiteral("resized O:Form1.O:Button2 96,32")});
    // A drag that ends where it began changes and reports nothing.
    notifier->log.clear();
    // One pixel to the right makes 297, which snaps back to 296, where the edge already is.
    drag(designer->GrabHandles()->Handle(3), QPoint(2, 2), QPoint(1, 0));
    EXPECT_EQ(button2->geometry(), QRect(200, 8, 96, 32));
    EXPECT_TRUE(notifier->log.isEmpty());
}

// Control moves the selection by one pixel and Shift resizes it by one. Both together move it by a
// whole grid step, so 200 becomes 208. Shift with Up takes a pixel off the height, 24 to 23, and
// leaves the top at 16.
TEST_F(PolyxOFMDesignerTest, ArrowKeysMoveResizeAndWalkSiblings)
{
    struct Case {
        int key;
        Qt::KeyboardModifiers mods;
        QRect expected;
        QString report;
    } cases[] = {
        {Qt::Key_Right, Qt::ControlModifier | Qt::ShiftModifier, {208, 16, 80, 24}, "moved O:Form1.O:Button2 208,16"},
        {Qt::Key_Up, Qt::ControlModifier | Qt::ShiftModifier, {200, 8, 80, 24}, "moved O:Form1.O:Button2 200,8"},
        {Qt::Key_Left, Qt::ControlModifier, {199, 16, 80, 24}, "moved O:Form1.O:Button2 199,16"},
        {Qt::Key_Right, Qt::ShiftModifier, {200, 16, 81, 24}, "resized O:Form1.O:Button2 81,24"},
        {Qt::Key_Up, Qt::ShiftModifier, {200, 16, 80, 23}, "resized O:Form1.O:Button2 80,23"},
    };
    for (const Case& c : cases) {
        // The expected rectangles all count from this geometry, so it is restored for each case.
        // The log is cleared after the selection so that the key's report stands alone.
        button2->setGeometry(200, 16, 80, 24);
        designer->SelectComponent(QStringLiteral("Button2"));
        notifier->log.clear();
        key(c.key, c.mods);
        EXPECT_EQ(button2->geometry(), c.expected) << c.report.toStdString();
        EXPECT_EQ(notifier->log, QStringList{c.report});
    }
    // Without modifiers the arrows pick the nearest sibling that way.
    designer->SelectComponent(QStringLiteral("Button1"));
    key(Qt::Key_Down);
    EXPECT_EQ(selection(), edit1);
    key(Qt::Key_Down); // nothing further down in Panel1
    EXPECT_EQ(selection(), edit1);
    designer->SelectComponent(QStringLiteral("Panel1"));
    // The arrows stay among siblings: Panel1 ends at x 176, and the key goes on to Button2 at 200,
    // not into the panel's own children.
    key(Qt::Key_Right);
    EXPECT_EQ(selection(), button2);
}

TEST_F(PolyxOFMDesignerTest, TabWalksEveryControlAndWraps)
{
    // Pre-order: Panel1, Button1, Edit1, Button2, Check1 (found through its
    // unnamed container).
    const QList<QWidget*> order = {panel, button1, edit1, button2, check1};
    EXPECT_EQ(designer->ControlsInOrder(), order);
    // Nothing is selected at first, so the first Tab lands on the first control and not on the
    // second.
    for (int i = 0; i < order.size(); ++i) {
        key(Qt::Key_Tab);
        EXPECT_EQ(selection(), order[i]) << i;
    }
    key(Qt::Key_Tab); // past the last control: back to the first
    EXPECT_EQ(selection(), panel);
    key(Qt::Key_Tab, Qt::ShiftModifier); // and backwards to the last
    EXPECT_EQ(selection(), check1);
    EXPECT_EQ(notifier->log.last(), QStringLiteral("selected O:Form1.O:Check1"));
}

TEST_F(PolyxOFMDesignerTest, EscapeSelectsTheParent)
{
    designer->SelectComponent(QStringLiteral("Button1"));
    key(Qt::Key_Escape);
    EXPECT_EQ(selection(), panel);
    notifier->log.clear();
    key(Qt::Key_Escape); // Panel1 lies on the form: nothing is selected
    EXPECT_EQ(selection(), nullptr);
    EXPECT_EQ(notifier->log, QStringList{QStringLiteral("selected O:Form1")});
    // Keys that reach a control in design mode are the designer's too.
    edit1->setFocus();
    // The keys are sent to the line edit itself, so its text can stay empty only if the designer
    // takes them first.
    typeInto(edit1, QStringLiteral("ab"));
    EXPECT_TRUE(edit1->text().isEmpty());
}

// In test mode the handles hide, clicks and keys reach the controls and the designer reports
// nothing. The selection is remembered meanwhile: Button2 stays selected through the click on
// Button1 and gets its handles back afterwards.
TEST_F(PolyxOFMDesignerTest, TestModeLetsClicksThrough)
{
    designer->SelectComponent(QStringLiteral("Button2"));
    ASSERT_TRUE(designer->TestAction());
    EXPECT_EQ(designer->TestAction()->text(), QStringLiteral("&Test"));
    EXPECT_TRUE(form->actions().contains(designer->TestAction()));
    designer->TestAction()->trigger(); // into test mode
    EXPECT_FALSE(designer->GetEnabled());
    EXPECT_FALSE(designer->GrabHandles()->Handle(0)->isVisible());
    notifier->log.clear();
    const auto clicked = clickCounter(button1);
    click(button1);
    EXPECT_EQ(*clicked, 1);
    EXPECT_EQ(selection(), button2);
    EXPECT_TRUE(notifier->log.isEmpty());
    typeInto(edit1, QStringLiteral("ab"));
    EXPECT_EQ(edit1->text(), QStringLiteral("ab"));
    // And back: the handles return, clicks select again.
    designer->SetEnabled(true);
    // Action and mode follow each other both ways: triggering the action disabled the designer
    // above, and enabling the designer by code takes the check mark off.
    EXPECT_FALSE(designer->TestAction()->isChecked());
    EXPECT_TRUE(designer->GrabHandles()->Handle(0)->isVisible());
    click(button1);
    EXPECT_EQ(*clicked, 1);
    EXPECT_EQ(selection(), button1);
}

TEST_F(PolyxOFMDesignerTest, ReportsAreInFormFileUnits)
{
    // Stored with TextHeight 13, shown with 16.
    designer->SetTextHeights(PolyxFormTextHeights(13, 16, true));
    drag(button2, QPoint(5, 5), QPoint(-40, 0)); // screen left 160
    // The control stays at 160 on the screen, while the report is scaled by 13/16: 160 x 13 / 16 =
    // 130 and 16 x 13 / 16 = 13.
    EXPECT_EQ(button2->x(), 160);
    EXPECT_EQ(notifier->log.last(), QStringLiteral("moved O:Form1.O:Button2 130,13"));
    // The shown form's resizes: its client size, scaled...
    notifier->log.clear();
    form->resize(320, 160);
    EXPECT_EQ(notifier->log, QStringList{QStringLiteral("resized O:Form1 260,130")});
    // ...or its outer size as it is when the form file stores Width.
    designer->SetStoresWidth(true);
    notifier->log.clear();
    // The width must differ from the 320 set before, because Qt sends no resize event when the
    // size stays the same.
    form->resize(336, 160);
    ASSERT_EQ(notifier->log.size(), 1);
    // The frame's size depends on the platform, so the expected text is taken from the form
    // itself. No 13/16 is applied to it.
    EXPECT_EQ(
        notifier->log[0],
        QStringLiteral("resized O:Form1 %1,%2").arg(form->frameGeometry().width()).arg(form->frameGeometry().height()));
}

TEST_F(PolyxOFMDesignerTest, GridIsPaintedInDesignModeOnly)
{
    // grab paints the form anew on each call, so a changed setting shows without running the event
    // loop. The mask drops the alpha byte, which leaves only the colour to compare.
    auto pixel = [&](int x, int y) { return form->grab().toImage().pixel(x, y) & 0xFFFFFF; };
    const QRgb dot = PolyxGridDotColor & 0xFFFFFF;
    // Dots sit where both coordinates are multiples of the grid step: 392 = 49 x 8 and 288 = 36 x
    // 8, later 390 = 39 x 10 and 290 = 29 x 10. The controls end at x 350 and y 200, so none
    // covers these points.
    EXPECT_EQ(pixel(392, 288), dot);
    EXPECT_NE(pixel(393, 288), dot);
    designer->SetGridSize(QPoint(10, 10));
    EXPECT_EQ(designer->GetGridSize(), QPoint(10, 10));
    EXPECT_EQ(pixel(390, 290), dot);
    designer->SetDisplayGrid(false);
    EXPECT_NE(pixel(390, 290), dot);
    designer->SetDisplayGrid(true);
    designer->SetEnabled(false);
    EXPECT_NE(pixel(390, 290), dot);
}

TEST_F(PolyxOFMDesignerTest, SetPropValueSetsFromFormText)
{
    designer->SelectComponent(QStringLiteral("Button2"));
    // Object names match in any case, the form's own included, and values come as form-file text.
    // Caption is the button's text here but the window title for the form.
    EXPECT_TRUE(designer->SetPropValue(QStringLiteral("button2"), QStringLiteral("Left"), QStringLiteral("40")));
    EXPECT_EQ(button2->x(), 40);
    // The handles follow the selection.
    EXPECT_EQ(designer->GrabHandles()->Handle(0)->pos(), QPoint(38, 14));
    EXPECT_TRUE(designer->SetPropValue(QStringLiteral("Button2"), QStringLiteral("Caption"), QStringLiteral("Hello")));
    EXPECT_EQ(button2->text(), QStringLiteral("Hello"));
    EXPECT_TRUE(designer->SetPropValue(QStringLiteral("FORM1"), QStringLiteral("Caption"), QStringLiteral("Title")));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Title"));
    EXPECT_TRUE(designer->SetPropValue(QStringLiteral("Form1"), QStringLiteral("ClientWidth"), QStringLiteral("350")));
    EXPECT_EQ(form->width(), 350);
    // Nothing happens for an unknown object or property, or a bad value.
    EXPECT_FALSE(designer->SetPropValue(QStringLiteral("Nobody"), QStringLiteral("Left"), QStringLiteral("1")));
    EXPECT_FALSE(designer->SetPropValue(QStringLiteral("Button2"), QStringLiteral("NoProp"), QStringLiteral("1")));
    EXPECT_FALSE(designer->SetPropValue(QStringLiteral("Button2"), QStringLiteral("Width"), QStringLiteral("wide")));
    EXPECT_EQ(button2->width(), 80);
    // A handler of the viewer's takes over.
    QStringList seen;
    // The handler gets the widget already found by its name, with the value still as text. It
    // refers to the local list, so it must not be called once this test has returned.
    designer->SetPropValueHandler([&](QWidget* target, const QString& prop, const QString& value) {
        seen << target->objectName() + QLatin1Char('.') + prop + QLatin1Char('=') + value;
        return true;
    });
    EXPECT_TRUE(designer->SetPropValue(QStringLiteral("Edit1"), QStringLiteral("Color"), QStringLiteral("clRed")));
    EXPECT_EQ(seen, QStringList{QStringLiteral("Edit1.Color=clRed")});
}

TEST_F(PolyxOFMDesignerTest, ReleasingTheDesignerLeavesTheFormAlone)
{
    designer->SelectComponent(QStringLiteral("Button2"));
    QAction* test = designer->TestAction();
    // A QPointer turns null when its widget is destroyed, so the handles can still be asked about
    // after the designer is gone. Plain pointers would dangle.
    QList<QPointer<QWidget>> handles;
    for (int i = 0; i < PolyxGrabHandleCount; ++i) handles << designer->GrabHandles()->Handle(i);
    designerIntf = nullptr; // the last reference
    // The action is only compared by address here and must not be dereferenced, since it may have
    // gone with the designer.
    EXPECT_FALSE(form->actions().contains(test));
    for (const QPointer<QWidget>& h : handles) EXPECT_TRUE(h.isNull());
    const auto clicked = clickCounter(button2);
    click(button2);
    EXPECT_EQ(*clicked, 1);
}

TEST_F(PolyxOFMDesignerTest, AWidgetTakenOffTheFormIsLeftAlone)
{
    // This widget becomes the owner of edit1 and deletes it when the test returns, so edit1 must
    // not be used from TearDown on.
    QWidget elsewhere;
    edit1->setParent(&elsewhere);
    typeInto(edit1, QStringLiteral("ab"));
    EXPECT_EQ(edit1->text(), QStringLiteral("ab"));
    EXPECT_FALSE(designer->ControlsInOrder().contains(edit1));
}

TEST_F(PolyxOFMDesignerTest, TheFormMayGoBeforeItsDesigner)
{
    designer->SelectComponent(QStringLiteral("Edit1"));
    // This deletes the controls too, so panel, edit1 and the other raw widget pointers dangle from
    // here on. The designer outlives them and has to accept the calls below without a form.
    form.reset();
    EXPECT_EQ(designer->Form(), nullptr);
    designer->SelectComponent(QStringLiteral("Edit1"));
    designer->SetEnabled(false);
    EXPECT_FALSE(designer->SetPropValue(QStringLiteral("Form1"), QStringLiteral("Left"), QStringLiteral("1")));
    // Here the designer goes after its form, the reverse of the order in TearDown, which then
    // finds both already empty.
    designerIntf = nullptr;
}
