// Editors that take the mouse on their rows and give hints, editors that
// paint part of their cells, and the width of the inspector's drop-downs,
// through the inspector's window as a person uses it.
#include "hostdesign/ObjectInspector.h"

#include "GaugeFixture.h"
#include "hostcontrols/InspListBox.h"
#include "hostcore/RegistrationList.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHelpEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

namespace inspector_messages_test {

using namespace designtest;

// A row with a check box of its own: a release over the square that
// starts at its value area toggles the gauge's style between its first two
// values; the hint names the style.  Paints its name green and a ten
// pixel box red; the inspector writes the value's text after the box.
class TToggleStyleProperty : public TEnumProperty, public ICustomPropertyDrawing80, public ICustomPropertyMessage {
public:
    KX_INTERFACES(IProperty160, IPropertyDescription, IWideProperty10, IPropertyKind, ICustomPropertyDrawing80,
                  ICustomPropertyMessage)
    using TEnumProperty::TEnumProperty;
    static inline QStringList heard;
    void PropDrawName(QPainter& canvas, const QRect& rect, bool) override { canvas.fillRect(rect, Qt::green); }
    // Paints all it is given: the inspector keeps it to its part.
    void PropDrawValue(QPainter& canvas, const QRect& rect, bool) override
    {
        canvas.fillRect(rect.adjusted(0, 0, 500, 0), Qt::red);
    }
    QRect PropDrawNameRect(const QRect& rect) override { return rect; }
    QRect PropDrawValueRect(const QRect& rect) override { return QRect(rect.left(), rect.top(), 10, rect.height()); }
    void MouseDown(Qt::MouseButton, Qt::KeyboardModifiers, const QPoint&, const QRect&, bool& handled) override
    {
        heard << QStringLiteral("down");
        handled = false;
    }
    void MouseMove(Qt::KeyboardModifiers, const QPoint&, const QRect&, bool& handled) override
    {
        heard << QStringLiteral("move");
        handled = false;
    }
    void MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers, const QPoint& point, const QRect& itemRect,
                 bool& handled) override
    {
        heard << QStringLiteral("up");
        const QRect box(itemRect.right() + 2, itemRect.top(), itemRect.height(), itemRect.height());
        handled = button == Qt::LeftButton && box.contains(point);
        if (handled)
            SetValue(GetValue() == QStringLiteral("gsBar") ? QStringLiteral("gsDial") : QStringLiteral("gsBar"));
    }
    void HintShow(THintInfo& hint, bool inNameRect, bool& handled) override
    {
        hint.HintStr =
            QStringLiteral("Style: %1%2").arg(GetValue(), inNameRect ? QStringLiteral(" (name)") : QString());
        handled = true;
    }
};
const TPropertyEditorClassInfo gToggle{
    QStringLiteral("TToggleStyleProperty"),
    [](const IPtr<IDesigner>& d, int n) -> TBasePropertyEditor* { return new TToggleStyleProperty(d, n); }};

void send(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButton button = Qt::LeftButton)
{
    const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::MouseButtons(button) : Qt::MouseButtons();
    QMouseEvent e(type, QPointF(at), w->mapToGlobal(QPointF(at)), type == QEvent::MouseMove ? Qt::NoButton : button,
                  held, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

void click(QWidget* w, QPoint at, Qt::MouseButton button = Qt::LeftButton)
{
    send(w, QEvent::MouseButtonPress, at, button);
    send(w, QEvent::MouseButtonRelease, at, button);
}

QRgb shownAt(TInspListBox* list, QPoint at) { return list->viewport()->grab().toImage().pixel(at); }

// The hint the list shows when the cursor rests at the point.
QString tipAt(TInspListBox* list, QPoint at)
{
    QToolTip::hideText();
    QHelpEvent help(QEvent::ToolTip, at, list->viewport()->mapToGlobal(at));
    QApplication::sendEvent(list->viewport(), &help);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
}

class InspectorMessages : public ::testing::Test {
protected:
    void SetUp() override
    {
        form.SetName("Form1");
        designer = IPtr<TRootDesigner>(new TRootDesigner(&form));
        gauge = static_cast<TPeGauge*>(designer->CreateComponent(&gGauge));
        TToggleStyleProperty::heard.clear();
        window.resize(320, 400);
        window.show();
    }
    void TearDown() override { kx::PropInspServices()->SetSelection(nullptr); }
    void inspect()
    {
        IPtr<IDesignerSelections> sel(new TDesignerSelections);
        sel->Add(gauge);
        kx::PropInspServices()->SelectObjects(IPtr<IDesigner>(designer.get()), sel);
    }
    GaugeClasses classes;
    TComponent form;
    IPtr<TRootDesigner> designer;
    TPeGauge* gauge = nullptr;
    TObjectInspector window;
};

// A click on the row's own check box toggles its value, and only there;
// the hint is the editor's.  Rows whose editor takes no messages get a
// click as before (it selects them) and no hint.
TEST_F(InspectorMessages, AClickOnARowsOwnBoxReachesItsEditorAndTheHintIsTheEditors)
{
    kx::RegistrationList regs;
    regs << kx::addPropertyEditor(QStringLiteral("TGaugeStyle"), nullptr, QString(), &gToggle);
    inspect();
    TInspListBox* list = window.List();
    const int style = window.Rows().Find(QStringLiteral("Style"));
    const int caption = window.Rows().Find(QStringLiteral("Caption"));
    ASSERT_GE(style, 0);
    ASSERT_GE(caption, 0);
    const QRect value = list->ValueRect(style);
    const QRect item = list->ItemRect(style);
    EXPECT_EQ(item.right() + 2, value.left()) << "the value area starts 2 pixels right of the item";
    EXPECT_EQ(item.top(), value.top());

    const QPoint box(value.left() + 3, value.center().y());
    send(list->viewport(), QEvent::MouseMove, box);
    click(list->viewport(), box);
    EXPECT_EQ(TToggleStyleProperty::heard, (QStringList{"move", "down", "up"}));
    EXPECT_EQ(gauge->Style, 1) << "gsDial";
    EXPECT_EQ(list->ItemIndex(), style) << "the press still selects the row";
    EXPECT_EQ(window.ValueEdit()->text(), QStringLiteral("gsDial")) << "the edit line follows";
    click(list->viewport(), box);
    EXPECT_EQ(gauge->Style, 0) << "toggled back";
    click(list->viewport(), box, Qt::RightButton);
    EXPECT_EQ(gauge->Style, 0) << "the editor left the right button alone";
    click(list->viewport(), QPoint(value.left() + value.height() + 20, value.center().y()));
    EXPECT_EQ(gauge->Style, 0) << "beside the box";
    click(list->viewport(), QPoint(item.center().x(), value.center().y()));
    EXPECT_EQ(gauge->Style, 0) << "over the name";

    EXPECT_EQ(tipAt(list, box), QStringLiteral("Style: gsBar"));
    EXPECT_EQ(tipAt(list, QPoint(item.center().x(), value.center().y())), QStringLiteral("Style: gsBar (name)"));
    EXPECT_EQ(list->HintAt(box), QStringLiteral("Style: gsBar"));

    // A plain row: the click selects it, nothing else hears of it.
    TToggleStyleProperty::heard.clear();
    const QRect captionValue = list->ValueRect(caption);
    click(list->viewport(), QPoint(captionValue.left() + 3, captionValue.center().y()));
    EXPECT_EQ(list->ItemIndex(), caption);
    EXPECT_TRUE(TToggleStyleProperty::heard.isEmpty());
    EXPECT_EQ(list->HintAt(QPoint(captionValue.left() + 3, captionValue.center().y())), QString());
    EXPECT_EQ(gauge->Style, 0);
}

// An editor that paints part of its value cell: its drawing stays in the
// part it answered and the inspector writes the value after it; the name
// cell is the editor's.  The inspector's drop-downs are as wide as the
// value column with its button.
TEST_F(InspectorMessages, APartlyPaintedCellGetsTheValuesTextAfterTheEditorsPart)
{
    kx::RegistrationList regs;
    regs << kx::addPropertyEditor(QStringLiteral("TGaugeStyle"), nullptr, QString(), &gToggle);
    inspect();
    TInspectorRows& rows = window.Rows();
    const int style = rows.Find(QStringLiteral("Style"));
    ASSERT_GE(style, 0);
    const QImage cell = rows.DrawValue(style, QSize(120, 18));
    EXPECT_EQ(cell.pixel(5, 9), QColor(Qt::red).rgba());
    bool redAfter = false, ink = false;
    for (int x = 10; x < cell.width(); ++x)
        for (int y = 0; y < cell.height(); ++y) {
            redAfter = redAfter || cell.pixel(x, y) == QColor(Qt::red).rgba();
            ink = ink || cell.pixel(x, y) != QColor(Qt::white).rgba();
        }
    EXPECT_FALSE(redAfter) << "the editor's drawing is kept to its part";
    EXPECT_TRUE(ink) << "the value's text follows";
    EXPECT_EQ(rows.DrawName(style, QSize(60, 18)).pixel(30, 9), QColor(Qt::green).rgba());

    TInspListBox* list = window.List();
    const QRect value = list->ValueRect(style);
    EXPECT_EQ(shownAt(list, QPoint(value.left() + 5, value.center().y())), QColor(Qt::red).rgba());
    EXPECT_NE(shownAt(list, QPoint(value.left() + 40, value.center().y())), QColor(Qt::red).rgba());

    list->SetItemIndex(style);
    IPtr<IPropertyHost20> host = Supports<IPropertyHost20>(window.PropertyHost());
    ASSERT_TRUE(host);
    EXPECT_EQ(host->GetDropDownWidth(), list->ButtonRect(style).right() - value.left() + 1);
}

} // namespace inspector_messages_test
