// The inspector model's drawing into images and its drop-downs: the text
// of plain rows, and editors that paint their cells and the entries of
// their value list themselves.
#include "hostdesign/ObjectInspector.h"

#include "GaugeFixture.h"
#include "hostcontrols/InspListBox.h"
#include "hostcore/RegistrationList.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

namespace {

using namespace designtest;

// Paints a swatch per style: red for the value cell, entries 30 high.
class TSwatchStyleProperty : public TEnumProperty, public ICustomPropertyDrawing, public ICustomPropertyListDrawing {
public:
    KX_INTERFACES(IProperty160, IPropertyDescription, IWideProperty10, IPropertyKind, ICustomPropertyDrawing,
                  ICustomPropertyListDrawing)
    using TEnumProperty::TEnumProperty;
    void PropDrawName(QPainter& canvas, const QRect& rect, bool) override { canvas.fillRect(rect, Qt::green); }
    void PropDrawValue(QPainter& canvas, const QRect& rect, bool) override { canvas.fillRect(rect, Qt::red); }
    // Adds to the width that comes in instead of replacing it. A list asked for at least 50 pixels
    // should therefore give entries of at least 50 + 20 = 70.
    void ListMeasureWidth(const QString&, QPainter&, int& width) override { width += 20; }
    // Unlike the width, the height that comes in is replaced. A value called gsHuge answers 1 <<
    // 30, which is 1073741824 and still fits a 32-bit int; other values answer 30.
    void ListMeasureHeight(const QString& value, QPainter&, int& height) override
    {
        height = value == QStringLiteral("gsHuge") ? 1 << 30 : 30;
    }
    // Only gsDial is blue, so one pixel tells the second entry from its neighbours and shows that
    // the value's name reached the editor.
    void ListDrawValue(const QString& value, QPainter& canvas, const QRect& rect, bool) override
    {
        canvas.fillRect(rect, value == QStringLiteral("gsDial") ? Qt::blue : Qt::yellow);
    }
};
// The tests register this by its address. At namespace scope it outlives every RegistrationList
// that a test makes.
const TPropertyEditorClassInfo gSwatch{
    QStringLiteral("TSwatchStyleProperty"),
    [](const IPtr<IDesigner>& d, int n) -> TBasePropertyEditor* { return new TSwatchStyleProperty(d, n); }};

// Sends both events straight to the widget, so their handlers have run when this returns and no
// event loop is needed. The point is in the widget's own coordinates; for a list that means
// passing its viewport, not the list itself.
void click(QWidget* w, QPoint at)
{
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), w->mapToGlobal(QPointF(at)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    // Qt reports the buttons still held after the event: the press above carries the left button,
    // the release none.
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), w->mapToGlobal(QPointF(at)), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &release);
}

// The colour at a point of the list as it paints.
QRgb shownAt(TInspListBox* list, QPoint at) { return list->viewport()->grab().toImage().pixel(at); }

// Shows a control of its own in the inspector's drop-down: a button that
// sets gsText, or raises when the editor is told to fail.
class TPickerStyleProperty : public TEnumProperty {
public:
    using TEnumProperty::Edit;
    using TEnumProperty::TEnumProperty;
    // Static because the inspector creates the editor through gPicker and a test has no instance
    // to set it on. It keeps its value between tests, so whoever sets it must set it back.
    static inline bool fail = false;
    TPropertyAttributes GetAttributes() override
    {
        // Trades the value list for a custom drop-down, so that opening the row leads to Edit with
        // a host instead of a list of names.
        return TEnumProperty::GetAttributes().remove(paValueList) << paCustomDropDown;
    }
    void Edit(const IPtr<IPropertyHost>& host, bool) override
    {
        // Raises before the button exists, so a failing editor leaves no control behind.
        if (fail) throw Exception(QStringLiteral("No picker"));
        auto* button = new QPushButton(QStringLiteral("Text"));
        button->setObjectName(QStringLiteral("StylePicker"));
        // The lambda holds self and host by value. This keeps the editor and its host alive as
        // long as the connection, which ends with the button.
        IPtr<IProperty> self(this);
        QObject::connect(button, &QPushButton::clicked, [self, host] {
            self->SetValue(QStringLiteral("gsText"));
            // Closing comes last, after the value is set, so nothing is done here once the control
            // may be gone.
            host->CloseDropDown();
        });
        // The button is made without a parent; the host places it in the list's viewport.
        host->DropDownControl(button);
    }
};
const TPropertyEditorClassInfo gPicker{
    QStringLiteral("TPickerStyleProperty"),
    [](const IPtr<IDesigner>& d, int n) -> TBasePropertyEditor* { return new TPickerStyleProperty(d, n); }};

class InspectorDrawing : public ::testing::Test {
protected:
    void SetUp() override
    {
        form.SetName("Form1");
        designer = IPtr<TRootDesigner>(new TRootDesigner(&form));
        // The cast is unchecked and relies on gGauge creating a TPeGauge.
        gauge = static_cast<TPeGauge*>(designer->CreateComponent(&gGauge));
    }
    // Selects the gauge alone and builds the rows for it. A test that brings its own editor
    // registers it before calling this.
    void inspect()
    {
        IPtr<IDesignerSelections> sel(new TDesignerSelections);
        sel->Add(gauge);
        rows.SetSelection(
            IPtr<IPropListBoxSelection>(new TComponentPropInspSelection(IPtr<IDesigner>(designer.get()), sel)));
    }
    // The order of these members matters: the classes are set up first and go last, and the rows
    // are destroyed before the designer, which in turn goes before the form it was made on.
    GaugeClasses classes;
    TComponent form;
    IPtr<TRootDesigner> designer;
    TPeGauge* gauge = nullptr;
    TInspectorRows rows;
};

TEST_F(InspectorDrawing, PlainRowsDrawTheirTextAndDropDownTheirValues)
{
    inspect();
    const int style = rows.Find(QStringLiteral("Style"));
    ASSERT_GE(style, 0);
    const QImage value = rows.DrawValue(style, QSize(120, 18));
    EXPECT_EQ(value.size(), QSize(120, 18));
    // Looks for one pixel that is not white and stops both loops at the first. Which glyphs are
    // drawn depends on the font, so only their presence is checked.
    bool ink = false;
    for (int x = 0; x < value.width() && !ink; ++x)
        for (int y = 0; y < value.height() && !ink; ++y) ink = value.pixel(x, y) != QColor(Qt::white).rgba();
    EXPECT_TRUE(ink) << "the value's text is drawn";
    // The third argument asks for the selected look. Pixel (119, 0) is the top right corner of the
    // 120 wide image, where the background shows rather than the text.
    EXPECT_EQ(rows.DrawValue(style, QSize(120, 18), true).pixel(119, 0), QColor(0x33, 0x99, 0xFF).rgba());
    // The entries come in the order of the style's values, gsBar, gsDial and gsText, so index 1 is
    // gsDial and index 2 is gsText.
    const auto entries = rows.DropDown(style, 80);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[1].Value, QStringLiteral("gsDial"));
    EXPECT_GE(entries[1].Size.width(), 80);
    rows.PickDropDown(style, 2);
    EXPECT_EQ(rows.Value(style), QStringLiteral("gsText"));
    rows.PickDropDown(style, 7); // no such entry
    EXPECT_EQ(rows.Value(style), QStringLiteral("gsText"));
    // Stays -1 if every row has a value list, which the assertion below reports before the index
    // is used.
    int plain = -1;
    for (int i = 0; i < rows.Count() && plain < 0; ++i)
        if (!rows.Attributes(i).contains(paValueList)) plain = i;
    ASSERT_GE(plain, 0);
    EXPECT_TRUE(rows.DropDown(plain, 80).empty()) << "no value list";
}

TEST_F(InspectorDrawing, AnEditorPaintsItsCellsAndItsDropDownEntries)
{
    kx::RegistrationList regs;
    regs << kx::addPropertyEditor(QStringLiteral("TGaugeStyle"), nullptr, QString(), &gSwatch);
    inspect();
    const int style = rows.Find(QStringLiteral("Style"));
    ASSERT_GE(style, 0);
    EXPECT_EQ(rows.DrawValue(style, QSize(40, 16)).pixel(20, 8), QColor(Qt::red).rgba());
    EXPECT_EQ(rows.DrawName(style, QSize(40, 16)).pixel(20, 8), QColor(Qt::green).rgba());
    const auto entries = rows.DropDown(style, 50);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[1].Size.height(), 30);
    // The 50 asked for plus the 20 that the editor adds.
    EXPECT_GE(entries[1].Size.width(), 70);
    EXPECT_EQ(entries[1].Image.pixel(5, 5), QColor(Qt::blue).rgba());
    EXPECT_EQ(entries[0].Image.pixel(5, 5), QColor(Qt::yellow).rgba());
}

// The inspector's window paints rows through their editors and opens a
// row's value list below it; a click on an entry sets the value.
TEST_F(InspectorDrawing, TheInspectorWindowPaintsThroughTheEditorAndAPersonPicksFromTheDropDown)
{
    IPtr<IOTAPropInspServices> insp = kx::PropInspServices();
    // Runs the same steps without and with the painting editor. The window is declared after the
    // registrations and so is destroyed before them in each round.
    for (const bool swatch : {false, true}) {
        SCOPED_TRACE(swatch ? "editor drawing" : "plain rows");
        kx::RegistrationList regs;
        if (swatch) regs << kx::addPropertyEditor(QStringLiteral("TGaugeStyle"), nullptr, QString(), &gSwatch);
        // The first round leaves the style at 1, while the checks below expect to start from 0.
        gauge->Style = 0;
        TObjectInspector window;
        window.resize(320, 400);
        window.show();
        IPtr<IDesignerSelections> sel(new TDesignerSelections);
        sel->Add(gauge);
        insp->SelectObjects(IPtr<IDesigner>(designer.get()), sel);
        TInspListBox* list = window.List();
        const int style = window.Rows().Find(QStringLiteral("Style"));
        ASSERT_GE(style, 0);
        ASSERT_TRUE(list->Row(style)->RowHasDropDown());
        const QRect value = list->ValueRect(style);
        ASSERT_FALSE(value.isEmpty());
        // Comparing with swatch checks both ways: the cell must be red with the editor and must
        // not be red without it.
        EXPECT_EQ(shownAt(list, value.center()) == QColor(Qt::red).rgba(), swatch);
        EXPECT_EQ(shownAt(list, QPoint(list->NameColumnWidth() / 2, value.center().y())) == QColor(Qt::green).rgba(),
                  swatch);

        EXPECT_EQ(window.DropDownControl(), nullptr);
        click(list->viewport(), list->ButtonRect(style).center());
        auto* drop = qobject_cast<QListWidget*>(window.DropDownControl());
        ASSERT_NE(drop, nullptr) << "the button opens the drop-down";
        EXPECT_TRUE(drop->isVisible());
        EXPECT_EQ(list->ItemIndex(), style);
        EXPECT_GE(drop->geometry().top(), value.bottom()) << "below the row";
        ASSERT_EQ(drop->count(), 3);
        EXPECT_EQ(drop->currentRow(), 0) << "the current value is marked";
        if (swatch) {
            EXPECT_EQ(drop->item(1)->sizeHint().height(), 30);
            const QRect entry = drop->visualItemRect(drop->item(1));
            EXPECT_EQ(drop->viewport()->grab().toImage().pixel(entry.topLeft() + QPoint(5, 5)),
                      QColor(Qt::blue).rgba());
        }
        // The list is not touched after this click, because picking an entry closes it.
        click(drop->viewport(), drop->visualItemRect(drop->item(1)).center());
        EXPECT_EQ(gauge->Style, 1) << "gsDial picked";
        EXPECT_EQ(window.Rows().Value(style), QStringLiteral("gsDial"));
        EXPECT_EQ(window.DropDownControl(), nullptr) << "picking closes the drop-down";

        // Another row's button closes an open drop-down; a row without a list opens none.
        EXPECT_TRUE(window.OpenDropDown(style));
        int plain = -1;
        for (int i = 0; i < window.Rows().Count() && plain < 0; ++i)
            if (!window.Rows().Attributes(i).contains(paValueList)) plain = i;
        ASSERT_GE(plain, 0);
        EXPECT_FALSE(list->Row(plain)->RowHasDropDown());
        EXPECT_FALSE(window.OpenDropDown(plain));
        EXPECT_EQ(window.DropDownControl(), nullptr);
        EXPECT_FALSE(window.OpenDropDown(99));
        // The service outlives this round's window, so the selection is cleared while the window
        // and its editor still exist.
        insp->SetSelection(nullptr);
    }
}

// An editor with a drop-down of its own hands its control to the
// inspector's host, which shows it below the row until the editor closes it.
TEST_F(InspectorDrawing, AnEditorsOwnDropDownControlIsShownByTheInspectorsHost)
{
    IPtr<IOTAPropInspServices> insp = kx::PropInspServices();
    kx::RegistrationList regs;
    regs << kx::addPropertyEditor(QStringLiteral("TGaugeStyle"), nullptr, QString(), &gPicker);
    TObjectInspector window;
    window.resize(320, 400);
    window.show();
    IPtr<IDesignerSelections> sel(new TDesignerSelections);
    sel->Add(gauge);
    insp->SelectObjects(IPtr<IDesigner>(designer.get()), sel);
    TInspListBox* list = window.List();
    const int style = window.Rows().Find(QStringLiteral("Style"));
    ASSERT_GE(style, 0);
    // The row still offers a button although its editor has given up paValueList; paCustomDropDown
    // is enough.
    ASSERT_TRUE(list->Row(style)->RowHasDropDown());
    click(list->viewport(), list->ButtonRect(style).center());
    auto* picker = qobject_cast<QPushButton*>(window.DropDownControl());
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->objectName(), QStringLiteral("StylePicker"));
    EXPECT_EQ(picker->parentWidget(), list->viewport());
    EXPECT_TRUE(picker->isVisible());
    // Runs the editor's lambda before returning: it sets gsText, which is style 2, and then closes
    // the drop-down.
    picker->click();
    EXPECT_EQ(gauge->Style, 2);
    EXPECT_EQ(window.DropDownControl(), nullptr);

    // An editor that fails: its error is shown and nothing stays open.
    TPickerStyleProperty::fail = true;
    EXPECT_FALSE(window.OpenDropDown(style));
    // Set back at once, before the checks, so that no later use of the editor fails.
    TPickerStyleProperty::fail = false;
    EXPECT_EQ(window.ErrorText(), QStringLiteral("No picker"));
    EXPECT_EQ(window.DropDownControl(), nullptr);
    insp->SetSelection(nullptr);
}

} // namespace
