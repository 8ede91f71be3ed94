// Per-state font colours: a state left at the null colour shows the colour
// it inherits, and typing "Null" stores the null colour.
#include "mdcontroleditors/ZuvAnimationEditors.h"

#include "zuv/Catalog.h"
#include "zuv/Registration.h"
#include "zuv/Shapes.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace color_for_state_test {
using namespace Zuv;

// Checks the editor of per-state font colours on a live text object: the colour it shows, the
// pixels it paints and the value it stores. The fixture registers the classes, creates a form with
// a text in it and gives the text a red font, the colour at the end of the inheritance chain. The
// tests change the text's states, build an editor over them with row() and compare its answers.
// Registration has to come before the class lookups, and teardown undoes the set-up in reverse.
class ColorForState : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterZuvClasses();
        form_.reset(FindZuvClass(QStringLiteral("TForm"))->Create(nullptr));
        text_ = dynamic_cast<TText*>(FindZuvClass(QStringLiteral("TText"))->Create(form_.get()));
        ASSERT_TRUE(text_);
        designer_ = IPtr<IDesigner>(new TRootDesigner(form_.get()));
        text_->TextSettings.FontColor = TAlphaColors::Red;
    }
    void TearDown() override
    {
        // The designer was built on the form's raw pointer, so it is let go before the form is
        // destroyed.
        designer_ = nullptr;
        form_.reset();
        UnregisterZuvClasses();
    }
    // The editor of a state's row over the given objects.
    IPtr<TColorForStateProperty> row(const char* state, std::initializer_list<TFontColorForState*> objects)
    {
        IPtr<TColorForStateProperty> editor(new TColorForStateProperty(designer_, int(objects.size())));
        int i = 0;
        for (TFontColorForState* o : objects) editor->SetPropEntry(i++, o, ClassOf(*o)->FindProperty(state));
        return editor;
    }
    TFontColorForState& states() { return text_->TextSettings.FontColorForState; }

    TZuvClassGroupScope group_;
    std::unique_ptr<TComponent> form_;
    TText* text_ = nullptr;
    IPtr<IDesigner> designer_;
};

TEST_F(ColorForState, ANullStateShowsTheColourItInheritsFromTheNormalStateAndTheFont)
{
    states().SetColor(TFontColorForState::TIndex::Hot, TAlphaColors::Blue);
    struct Case {
        const char* state;
        TAlphaColor normal;
        TAlphaColor shown;
    } cases[] = {
        {"Normal", 0, TAlphaColors::Red},  // the font colour
        {"Pressed", 0, TAlphaColors::Red}, // the normal state's, which is the font's
        {"Pressed", TAlphaColors::Green, TAlphaColors::Green},
        {"Hot", TAlphaColors::Green, TAlphaColors::Blue}, // its own
    };
    for (const Case& c : cases) {
        // Set anew on each pass, or a green left by one case would be inherited in the next. In
        // the third case Pressed is null and Normal is green, so green hides the font's red.
        states().SetColor(TFontColorForState::TIndex::Normal, c.normal);
        IPtr<TColorForStateProperty> editor = row(c.state, {&states()});
        EXPECT_EQ(editor->TextToAlphaColor(editor->GetValue()), c.shown) << c.state;
    }

    // Two objects: the null colour itself.
    states().SetColor(TFontColorForState::TIndex::Normal, 0);
    TText other(form_.get());
    // Declared after the second text, so the editor is released before the object it points into.
    IPtr<TColorForStateProperty> two = row("Pressed", {&states(), &other.TextSettings.FontColorForState});
    EXPECT_EQ(two->TextToAlphaColor(QStringLiteral("Null")), TAlphaColor(0));
}

TEST_F(ColorForState, TheRowDrawsTheInheritedSwatchAndTypingNullStoresTheNullColour)
{
    IPtr<TColorForStateProperty> pressed = row("Pressed", {&states()});
    QImage image(120, 18, QImage::Format_ARGB32);
    // On a white ground a swatch that is not painted cannot pass for red. The pixel read below is
    // the swatch's centre: 19 + 6 and 3 + 6 give (25, 9).
    image.fill(Qt::white);
    {
        // The inner block ends the painter before the image is read.
        QPainter canvas(&image);
        pressed->PropDrawValue(canvas, QRect(0, 0, 120, 18), false);
    }
    // The swatch's inside, right of the marker: 12 pixels from (19, 3).
    EXPECT_EQ(image.pixel(25, 9), qRgb(255, 0, 0));

    IPtr<TColorForStateProperty> hot = row("Hot", {&states()});
    hot->SetValue(QStringLiteral("Blue"));
    EXPECT_EQ(states().Color(TFontColorForState::TIndex::Hot), TAlphaColors::Blue);
    hot->SetValue(QStringLiteral("Null"));
    // Color gives the stored value and GetColor the resolved one, so the same null state reads 0
    // here and red on the next line.
    EXPECT_EQ(states().Color(TFontColorForState::TIndex::Hot), TAlphaColor(0)) << "not the inherited red";
    EXPECT_EQ(states().GetColor(TFontColorForState::TIndex::Hot), TAlphaColors::Red);
}

TEST_F(ColorForState, TextSettingsKeepTheirStatesThroughACopyAndAFormFile)
{
    states().SetColor(TFontColorForState::TIndex::Focused, TAlphaColors::Green);
    TTextSettings copy(text_->TextSettings);
    EXPECT_EQ(copy.FontColorForState.Owner(), &copy);
    EXPECT_EQ(copy.FontColorForState.Color(TFontColorForState::TIndex::Focused), TAlphaColors::Green);
    // Only the copy's font turns blue. Its null Hot state must follow; a copy still tied to the
    // original settings would answer red.
    copy.FontColor = TAlphaColors::Blue;
    EXPECT_EQ(copy.FontColorForState.GetColor(TFontColorForState::TIndex::Hot), TAlphaColors::Blue);

    form_->SetName(QStringLiteral("Form1"));
    text_->SetName(QStringLiteral("Text1"));
    text_->SetParent(dynamic_cast<TZuvObject*>(form_.get()));
    const QByteArray binary = WriteRootComponent(*form_);
    EXPECT_TRUE(ObjectBinaryToText(binary).contains("TextSettings.FontColorForState.Focused = claGreen"))
        << ObjectBinaryToText(binary).constData();
    // A state at the null colour is left out of the written form.
    EXPECT_FALSE(ObjectBinaryToText(binary).contains("FontColorForState.Hot"));
    std::unique_ptr<TComponent> read(ReadRootComponent(binary, 0, nullptr));
    auto* again = dynamic_cast<TText*>(read->FindComponent(QStringLiteral("Text1")));
    ASSERT_TRUE(again);
    EXPECT_EQ(again->TextSettings.FontColorForState.Color(TFontColorForState::TIndex::Focused), TAlphaColors::Green);
}

} // namespace color_for_state_test
