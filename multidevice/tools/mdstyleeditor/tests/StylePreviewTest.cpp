// The preview pane: the standard classes in their order choose the control
// a style name gets; a new selection clears the old control first; the
// form's window lives inside the pane.
#include "mdstyleeditor/ZuvStylePreviewFrm.h"
#include "mdstyleeditor/ZuvStyleStdPreviews.h"

#include "zuv/Catalog.h"
#include "zuv/Registration.h"

#include <QPointer>

#include <gtest/gtest.h>

namespace {

// A style name is turned into a sample control, and these tests check which control that is, how
// the preview pane replaces it and how the form's window follows the pane's size. The fixture
// fills the list of preview classes before a test and empties it afterwards, since that list is
// shared by the whole process. BuildStylePreview is tried directly on a plain form, while the pane
// is driven through Select and UpdatePreview. Counts of components, children and style lookups
// show what was built, freed or applied again.
class StylePreviewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Zuv::RegisterZuvClasses();
        ZuvStyleStdPreviews::Register();
    }
    void TearDown() override
    {
        ZuvStyleStdPreviews::finalization();
        ZuvStylePreviewFrm::finalization();
    }
};

// A class of another package, registered after the standard ones.
class TRulerPreview final : public TStylePreview {
public:
    // The table below expects a progress bar from no standard class, so this type shows that the
    // ruler class was the one chosen.
    Zuv::TStyledControl* CreatePreview(TComponent* owner, const QString&) const override
    {
        return new Zuv::TProgressBar(owner);
    }
    // "buttonruler" is accepted here and by the standard button class as well, so that name tests
    // the order of registration.
    bool CheckStyleName(const QString& s) const override
    {
        return s.contains(QLatin1String("ruler")) || s == "buttonruler";
    }
};

} // namespace

TEST_F(StylePreviewTest, EachStyleNameGetsTheControlOfTheFirstClassThatTakesIt)
{
    // The test relies on starting with the standard classes alone; the last check wants the same
    // list back.
    ASSERT_EQ(StylePreviews(), StandardStylePreviews());
    const TRulerPreview ruler;
    // The list is given the address of a local object, so the ruler is unregistered before the
    // test returns.
    RegisterStylePreview(&ruler);

    struct Case {
        const char* styleName;
        const char* className; // empty: no preview
        int children;
    };
    const Case cases[] = {
        {"buttonstyle", "TButton", 0},
        {"ButtonStyle", "TButton", 0},
        {"buttonlabelstyle", "", 0},
        {"editbuttonstyle", "TButton", 0},
        {"editstyle", "TEdit", 0},
        {"checkboxstyle", "TCheckBox", 0},
        {"listboxstyle", "TListBox", 20},
        {"listboxitemstyle", "", 0},
        {"listboxheaderstyle", "", 0},
        {"listboxfooterstyle", "", 0},
        {"listboxscrollstyle", "", 0},
        {"gridstyle", "TGrid", 1},
        {"groupboxstyle", "TGroupBox", 0},
        {"tabcontrolstyle", "TTabControl", 2},
        {"switchstyle", "TSwitch", 0},
        {"trackbarstyle", "TTrackBar", 0},
        {"rulerstyle", "TProgressBar", 0},
        {"buttonruler", "TButton", 0}, // the standard class comes first
        {"panelstyle", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.styleName);
        // A fresh form for each case keeps the child counts free of controls from the case before.
        Zuv::TForm form;
        Zuv::TStyledControl* control = BuildStylePreview(form, QString::fromLatin1(c.styleName));
        if (!*c.className) {
            EXPECT_EQ(control, nullptr);
            EXPECT_EQ(form.ChildrenCount(), 0);
            continue;
        }
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(QString(ClassOf(*control)->ClassName), QString::fromLatin1(c.className));
        EXPECT_EQ(control->Owner(), &form);
        EXPECT_EQ(control->Parent(), &form);
        EXPECT_EQ(control->Align(), Zuv::TAlignLayout::Center);
        EXPECT_EQ(control->StyleLookup, QString::fromLatin1(c.styleName));
        ASSERT_EQ(control->ChildrenCount(), c.children);
        // Sub-items have the control as parent but the form as owner, so they count among the
        // form's components.
        for (int i = 0; i < c.children; ++i) EXPECT_EQ(control->Children(i)->Owner(), &form);
        // The progress bar comes from TRulerPreview, which sets no text, so it is left out of this
        // check.
        if (auto* text = dynamic_cast<Zuv::TTextControl*>(control); text && QString(c.className) != "TProgressBar") {
            EXPECT_EQ(text->Text, "Sample Text");
        }
        if (auto* edit = dynamic_cast<Zuv::TCustomEdit*>(control)) {
            EXPECT_EQ(edit->Text, "Sample Text");
        }
        // Only the list box case has 20 children, so the count picks it out; index 19 is its last
        // item.
        if (c.children == 20) {
            EXPECT_EQ(static_cast<Zuv::TTextControl*>(control->Children(19))->Text, "Sample Text");
        }
    }
    UnregisterStylePreview(&ruler);
    EXPECT_EQ(StylePreviews(), StandardStylePreviews());
}

TEST_F(StylePreviewTest, SelectingClearsTheOldControlFirstAndTheSameStyleAgainRebuildsIt)
{
    Zuv::TStyleBook book;
    TStyleDesignerPreview pane(nullptr, &book);
    EXPECT_EQ(pane.PreviewForm().StyleBook, &book);
    EXPECT_EQ(pane.PreviewForm().BorderStyle, Zuv::TFormBorderStyle::None);

    Zuv::TLayout listStyle, buttonStyle;
    listStyle.StyleName = "listboxstyle";
    buttonStyle.StyleName = "buttonstyle";
    // The form's own style is applied again on every update, also with
    // nothing to preview.
    const int formLookups = pane.PreviewForm().StyleLookupRequests();
    // Nothing is selected yet, and still the count goes up by one.
    pane.UpdatePreview();
    EXPECT_EQ(pane.PreviewForm().StyleLookupRequests(), formLookups + 1);
    pane.Select(&listStyle);
    EXPECT_EQ(pane.PreviewForm().StyleLookupRequests(), formLookups + 2);
    // A QPointer turns null when its object is deleted, so the test can see the old control go
    // without touching freed memory.
    QPointer<Zuv::TStyledControl> list = pane.PreviewControl();
    ASSERT_TRUE(list);
    // One list box and its 20 items, all owned by the form.
    EXPECT_EQ(pane.PreviewForm().ComponentCount(), 21);

    pane.Select(&buttonStyle);
    EXPECT_FALSE(list) << "the list box went";
    ASSERT_TRUE(pane.PreviewControl());
    EXPECT_EQ(QString(ClassOf(*pane.PreviewControl())->ClassName), "TButton");
    // Items left behind would make this 21: the 20 of them and the new button.
    EXPECT_EQ(pane.PreviewForm().ComponentCount(), 1) << "its items went with it";
    EXPECT_EQ(pane.PreviewForm().ChildrenCount(), 1);

    QPointer<Zuv::TStyledControl> button = pane.PreviewControl();
    // This counter belongs to the button itself, so the rise by one shows that the same object was
    // styled again, not replaced.
    const int lookups = button->StyleLookupRequests();
    pane.UpdatePreview();
    EXPECT_EQ(pane.PreviewControl(), button.data()) << "an update keeps the control";
    EXPECT_EQ(button->StyleLookupRequests(), lookups + 1) << "and applies its style again";

    pane.Select(&buttonStyle);
    EXPECT_FALSE(button) << "the same style again builds a new control";
    EXPECT_TRUE(pane.PreviewControl());

    // Selecting nothing removes the control and leaves the form empty.
    pane.Select(nullptr);
    EXPECT_EQ(pane.PreviewControl(), nullptr);
    EXPECT_EQ(pane.PreviewForm().ChildrenCount(), 0);
}

TEST_F(StylePreviewTest, TheFormsWindowFillsThePane)
{
    Zuv::TStyleBook book;
    TStyleDesignerPreview pane(nullptr, &book);
    pane.resize(300, 200);
    pane.show();
    ASSERT_TRUE(pane.PreviewForm().HasWindow());
    QWidget& window = pane.PreviewForm().Window();
    EXPECT_EQ(window.parentWidget(), &pane);
    EXPECT_FALSE(window.isWindow());
    EXPECT_EQ(window.geometry(), QRect(0, 0, 300, 200));
    // Wider and lower than before, so the window has to follow both a growing and a shrinking
    // side.
    pane.resize(350, 120);
    EXPECT_EQ(window.geometry(), QRect(0, 0, 350, 120));
    // The form's own client size follows too, not just the widget's geometry.
    EXPECT_EQ(pane.PreviewForm().ClientWidth(), 350);
}
