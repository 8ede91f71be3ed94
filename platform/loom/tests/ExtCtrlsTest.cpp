// The design-time windows' standard controls: the scroll box reports every
// scroll, the colour box keeps a custom colour, the masked edit's filter.
#include "loom/ExtCtrls.h"

#include <QKeyEvent>
#include <QScrollBar>

#include <gtest/gtest.h>

namespace {

// Keys typed into a widget as a person types them.
void pressKey(QWidget* w, int key, const QString& text = QString())
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(w, &release);
}
void typeText(QWidget* w, const QString& text)
{
    // Qt's key codes for letters are those of the capitals, so the code is made from the
    // upper-case character while the text keeps the case as typed.
    for (QChar c : text) pressKey(w, int(c.toUpper().unicode()), QString(c));
}

TEST(ExtCtrls, TheScrollBoxReportsEveryScroll)
{
    TScrollBox box;
    auto* inner = new QWidget;
    // Far larger than the box, so that both scroll bars have room for the positions set below.
    inner->resize(1000, 1000);
    box.setWidget(inner);
    box.resize(100, 100);
    box.show();
    int scrolls = 0;
    box.OnScroll = [&scrolls] { ++scrolls; };
    box.SetHorzPosition(30);
    box.SetVertPosition(40);
    // Setting the position it already has is not a scroll, so the count stays at 2.
    box.SetVertPosition(40);
    EXPECT_EQ(scrolls, 2);
    EXPECT_EQ(box.HorzPosition(), 30);
    bool wheel = false;
    // Sets the flag and returns true in one step; true tells the box that the wheel has been dealt
    // with.
    box.OnMouseWheel = [&wheel](QWheelEvent*) { return wheel = true; };
    // One notch down, which would move the box on from 40 if the handler did not take it.
    QWheelEvent e(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(box.viewport(), &e);
    EXPECT_TRUE(wheel);
    EXPECT_EQ(box.VertPosition(), 40) << "the handler took the wheel";
}

TEST(ExtCtrls, TheColourBoxNamesColoursAndKeepsACustomOne)
{
    TColorBox box;
    struct Case {
        qint64 colour;
        const char* shown;
    };
    // Red comes both before and after the custom colour, so going back from "Custom..." to a named
    // colour is covered as well.
    const Case cases[] = {
        {0x1FFFFFFF, "None"}, {0x20000000, "Default"}, {0x0000FF, "Red"}, {0x123456, "Custom..."}, {0x0000FF, "Red"}};
    for (const Case& c : cases) {
        box.SetSelected(c.colour);
        EXPECT_EQ(box.Selected(), c.colour);
        EXPECT_EQ(box.currentText(), QString::fromLatin1(c.shown));
    }
    EXPECT_EQ(TColorBox::PrettyName(-16777201), QStringLiteral("Btn Face"));
}

TEST(ExtCtrls, TheMaskedEditFiltersKeysAndReportsLeaving)
{
    QWidget host;
    auto* edit = new TMaskEdit(&host);
    auto* other = new QLineEdit(&host);
    host.show();
    // Returning true swallows the key, so typing 1x2 leaves 12.
    edit->OnKeyPress = [](QKeyEvent* e) { return e->text() == QStringLiteral("x"); };
    int exits = 0;
    edit->OnExit = [&exits] { ++exits; };
    typeText(edit, QStringLiteral("1x2"));
    EXPECT_EQ(edit->text(), QStringLiteral("12"));
    edit->setFocus();
    other->setFocus();
    // The focus calls above may deliver no event when the window is not active, so one is sent
    // directly. Both may arrive, hence at least one exit and not exactly one.
    QFocusEvent out(QEvent::FocusOut);
    QCoreApplication::sendEvent(edit, &out);
    EXPECT_GE(exits, 1);
    // The limit applies to typing only. The edit holds 12, so 3 still fits while 4 and 5 are
    // dropped; the seven characters set by the program afterwards stay whole.
    edit->TypedMaxLength = 3;
    typeText(edit, QStringLiteral("345"));
    EXPECT_EQ(edit->text(), QStringLiteral("123"));
    edit->setText(QStringLiteral("100.000"));
    EXPECT_EQ(edit->text(), QStringLiteral("100.000")) << "the program's text is not cut";
    edit->SetReadOnlyLook(true);
    EXPECT_TRUE(edit->isReadOnly());
}

} // namespace
