// The font dialog: set-up with a family that is not installed, typed sizes
// and family names, the faces of both canvas kinds, and the font editor
// that writes the choice into every selected font only on OK.
#include "mdcontroleditors/ZuvCommonEditors.h"
#include "mdcontroleditors/ZuvDesignFont.h"

#include "loom/Dialogs.h"
#include "zuv/Fonts.h"
#include "zuv/Registration.h"

#include <QCheckBox>
#include <QFontDatabase>
#include <QLineEdit>
#include <QListWidget>

#include <gtest/gtest.h>

namespace {

// Drives the font dialog through its own list boxes, edits and check boxes, and compares the
// choice it holds with the sample text it draws. Setup puts a family, size and style into the
// controls; later changes to a control flow on to the stored choice and the sample. The last test
// reaches the dialog through the property editor and follows the choice into the selected fonts.
// Two tests change the default canvas kind, which is shared state, so TearDown puts it back.
class FontDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        Zuv::RegisterZuvClasses();
        kx::DialogScript::clear();
    }
    void TearDown() override
    {
        // Done here and not at the end of the tests, so that it also happens when a fatal check
        // ends a test early.
        Zuv::SetDefaultCanvasKind(Zuv::TCanvasKind::Accelerated);
        kx::DialogScript::clear();
        Zuv::UnregisterZuvClasses();
    }
    // Keeps the order of the rows, so an index in the result is also a row of the list.
    static QStringList texts(QListWidget* list)
    {
        QStringList out;
        for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
        return out;
    }
};

TEST_F(FontDialog, AFamilyThatIsNotInstalledSelectsTheFirstAndTypedTextsChangeOnlyWhatTheyName)
{
    TFontDialogDesigner d;
    const QStringList families = texts(d.FontFamilyListBox);
    // The first and the last family have to differ, or the checks on typed names below would prove
    // nothing.
    ASSERT_GE(families.size(), 2);
    // The unknown name does not stay in the edit: the first family replaces it there, in the list
    // and in the stored choice.
    d.Setup(QStringLiteral("No Such Family"), 12, {});
    EXPECT_EQ(d.FontFamilyListBox->currentRow(), 0);
    EXPECT_EQ(d.FFamilyName, families[0]);
    EXPECT_EQ(d.FontFamilyEdit->text(), families[0]);
    EXPECT_EQ(d.FontSizeEdit->text(), QStringLiteral("12"));

    // Sizes: a fraction changes nothing; 13 is taken without a list entry.
    d.FontSizeEdit->setText(QStringLiteral("10.5"));
    EXPECT_EQ(d.FFontSize, 12);
    d.FontSizeEdit->setText(QStringLiteral("13"));
    EXPECT_EQ(d.FFontSize, 13);
    // No row stays selected, because 13 is a valid size that the list does not offer.
    EXPECT_EQ(d.FontSizeListBox->currentRow(), -1);
    // Now the other way round: choosing a row fills the edit, the stored size and the sample.
    d.FontSizeListBox->setCurrentRow(int(texts(d.FontSizeListBox).indexOf(QStringLiteral("24"))));
    EXPECT_EQ(d.FontSizeEdit->text(), QStringLiteral("24"));
    EXPECT_EQ(d.FFontSize, 24);
    EXPECT_EQ(d.SampleText->TextSettings.Font.Size, 24);

    // Part of a name selects nothing; the whole name (any case) selects it.
    const QString last = families.last();
    // Four characters from inside the name. The row and the stored family stay as they were.
    d.FontFamilyEdit->setText(last.mid(2, 4));
    EXPECT_EQ(d.FontFamilyListBox->currentRow(), 0);
    EXPECT_EQ(d.FFamilyName, families[0]);
    // The name is matched without regard to case, and what is stored is the list's spelling, not
    // the capitals typed here.
    d.FontFamilyEdit->setText(last.toUpper());
    EXPECT_EQ(d.FontFamilyListBox->currentItem()->text(), last);
    EXPECT_EQ(d.FFamilyName, last);
    EXPECT_EQ(d.SampleText->TextSettings.Font.Family, last);

    d.UnderlineCheckBox->setChecked(true);
    EXPECT_TRUE(d.FFontStyle.SimpleStyle & Zuv::fsUnderline);
    d.UnderlineCheckBox->setChecked(false);
    EXPECT_FALSE(d.FFontStyle.SimpleStyle & Zuv::fsUnderline);
}

TEST_F(FontDialog, FacesAreTheFamilysRealFacesOrTheFourStandardOnesOnThePlainCanvas)
{
    {
        // The block destroys this dialog before the canvas kind changes, and the second one is
        // made after the change.
        TFontDialogDesigner d;
        d.Setup(QStringLiteral("DejaVu Sans"), 10, Zuv::TFontStyleExt::Of(Zuv::fsBold));
        EXPECT_EQ(texts(d.FontFaceListBox), QFontDatabase::styles(QStringLiteral("DejaVu Sans")));
        ASSERT_TRUE(d.FontFaceListBox->currentItem());
        // The font database is asked whether the chosen face is bold, so the test does not depend
        // on what the face is called.
        EXPECT_TRUE(QFontDatabase::bold(QStringLiteral("DejaVu Sans"), d.FontFaceListBox->currentItem()->text()));
        // The mask leaves out the other style bits: the face must be bold and not italic.
        EXPECT_EQ(d.FFontStyle.SimpleStyle & (Zuv::fsBold | Zuv::fsItalic), qulonglong(Zuv::fsBold));
    }
    Zuv::SetDefaultCanvasKind(Zuv::TCanvasKind::Plain);
    TFontDialogDesigner d;
    const QStringList standard{"Regular", "Bold", "Italic", "Bold Italic"};
    d.Setup(QStringLiteral("DejaVu Serif"), 10, Zuv::TFontStyleExt::Of(Zuv::fsBold | Zuv::fsItalic | Zuv::fsStrikeOut));
    EXPECT_EQ(texts(d.FontFaceListBox), standard);
    // Bold and italic together pick row 3, "Bold Italic". Strike-out belongs to no face, so it
    // goes to its check box and still counts in the stored style.
    EXPECT_EQ(d.FontFaceListBox->currentRow(), 3);
    EXPECT_TRUE(d.StrikeOutCheckBox->isChecked());
    EXPECT_EQ(d.FFontStyle.SimpleStyle, qulonglong(Zuv::fsBold | Zuv::fsItalic | Zuv::fsStrikeOut));
    d.FontFamilyListBox->setCurrentRow(0);
    EXPECT_EQ(texts(d.FontFaceListBox), standard);
    // A new family starts again at its first face; the bold italic choice is not carried over.
    EXPECT_EQ(d.FontFaceListBox->currentRow(), 0);
}

TEST_F(FontDialog, FacesCarryTheirWeightSlantAndStretchAndSetupFindsTheFaceOfAStyle)
{
    using Zuv::TFontSlant;
    using Zuv::TFontStretch;
    using Zuv::TFontWeight;
    const QString family = QStringLiteral("DejaVu Sans");
    struct Case {
        const char* face;
        TFontWeight weight;
        TFontSlant slant;
        TFontStretch stretch;
        qulonglong simple;
    };
    // "Book" and "ExtraLight" both have the simple style 0 and differ only in weight, so a face
    // cannot be found from the simple bits alone. An oblique face counts as italic in those bits.
    const Case cases[] = {
        {"Book", TFontWeight::Regular, TFontSlant::Regular, TFontStretch::Regular, 0},
        {"Bold", TFontWeight::Bold, TFontSlant::Regular, TFontStretch::Regular, Zuv::fsBold},
        {"Oblique", TFontWeight::Regular, TFontSlant::Oblique, TFontStretch::Regular, Zuv::fsItalic},
        {"Condensed", TFontWeight::Regular, TFontSlant::Regular, TFontStretch::SemiCondensed, 0},
        {"Condensed Bold", TFontWeight::Bold, TFontSlant::Regular, TFontStretch::SemiCondensed, Zuv::fsBold},
        {"ExtraLight", TFontWeight::UltraLight, TFontSlant::Regular, TFontStretch::Regular, 0},
    };
    // One dialog serves all the cases, so each Setup has to move the selection away from the face
    // before it.
    TFontDialogDesigner d;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.face);
        const Zuv::TFontStyleExt style = Zuv::FaceStyleExt(family, QString::fromLatin1(c.face));
        EXPECT_EQ(style.Weight, c.weight);
        EXPECT_EQ(style.Slant, c.slant);
        EXPECT_EQ(style.Stretch, c.stretch);
        EXPECT_EQ(style.SimpleStyle, c.simple);
        // Set up with that style, the dialog selects that face and keeps its style.
        d.Setup(family, 10, style);
        ASSERT_TRUE(d.FontFaceListBox->currentItem());
        EXPECT_EQ(d.FontFaceListBox->currentItem()->text(), QString::fromLatin1(c.face));
        EXPECT_EQ(d.FFontStyle, style);
        EXPECT_EQ(d.SampleText->TextSettings.Font.StyleExt(), style);
    }
    // The sample draws with the face's weight and stretch.
    d.Setup(family, 10, Zuv::FaceStyleExt(family, QStringLiteral("Condensed Bold")));
    const QFont drawn = d.SampleText->TextSettings.Font.ToQFont();
    EXPECT_EQ(drawn.weight(), QFont::Bold);
    // 87 is the value of Qt's QFont::SemiCondensed, the stretch expected for "Condensed Bold".
    EXPECT_EQ(drawn.stretch(), 87);

    // On the plain canvas the four faces keep the family's regular weight,
    // and their names give the simple styles.
    Zuv::SetDefaultCanvasKind(Zuv::TCanvasKind::Plain);
    // The kind is switched before the style is asked for, since the same call gives real weights
    // on the other canvas. Here bold and italic appear only as simple bits.
    const Zuv::TFontStyleExt boldItalic = Zuv::FaceStyleExt(family, QStringLiteral("Bold Italic"));
    EXPECT_EQ(boldItalic.SimpleStyle, qulonglong(Zuv::fsBold | Zuv::fsItalic));
    EXPECT_EQ(boldItalic.Weight, TFontWeight::Regular);
    EXPECT_EQ(boldItalic.Slant, TFontSlant::Regular);
    // With the plain canvas still set, the style comes from the face's name, so the family need
    // not be installed.
    EXPECT_EQ(Zuv::FaceStyleExt(QStringLiteral("No Such Family"), QStringLiteral("Bold")).SimpleStyle,
              qulonglong(Zuv::fsBold));
}

TEST_F(FontDialog, TheFontEditorWritesEverySelectedFontOnOkOnly)
{
    Zuv::TTextSettings a, b;
    // The first font keeps its default family, so the two selected fonts differ. The dialog is
    // expected to open with the first one's family.
    b.Font.Family = QStringLiteral("DejaVu Serif");
    TPersistentClass cls = Zuv::FindZuvClass(QStringLiteral("TTextSettings"));
    ASSERT_TRUE(cls);
    TComponent root;
    IPtr<TRootDesigner> designer(new TRootDesigner(&root));
    IPtr<TFontProperty> editor(new TFontProperty(IPtr<IDesigner>(designer.get()), 2));
    editor->SetPropEntry(0, &a, cls->FindProperty("Font"));
    editor->SetPropEntry(1, &b, cls->FindProperty("Font"));

    QString setUpWith;
    kx::DialogAnswer cancel;
    cancel.result = mrCancel;
    cancel.onForm = [&](QWidget*) {
        ASSERT_TRUE(FontDialogDesigner);
        setUpWith = FontDialogDesigner->FFamilyName;
        // A change made before Cancel: the first font must still have size 12 afterwards.
        FontDialogDesigner->FontSizeEdit->setText(QStringLiteral("30"));
    };
    kx::DialogScript::push(cancel);
    editor->Edit();
    EXPECT_EQ(setUpWith, QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(a.Font.Size, 12);
    EXPECT_FALSE(designer->IsModified());

    kx::DialogAnswer ok;
    ok.onForm = [&](QWidget*) {
        // The family goes first, because choosing one fills the list of faces anew; a face picked
        // earlier would be lost.
        FontDialogDesigner->FontFamilyEdit->setText(QStringLiteral("DejaVu Sans Mono"));
        FontDialogDesigner->FontSizeEdit->setText(QStringLiteral("30"));
        FontDialogDesigner->UnderlineCheckBox->setChecked(true);
        const QList<QListWidgetItem*> face =
            FontDialogDesigner->FontFaceListBox->findItems(QStringLiteral("Bold Oblique"), Qt::MatchExactly);
        // Exactly one match is needed, since the first item is used next. A failure here leaves
        // only the lambda, and the checks after Edit still run.
        ASSERT_EQ(face.size(), 1);
        FontDialogDesigner->FontFaceListBox->setCurrentItem(face.first());
    };
    ok.press = QStringList{QStringLiteral("OKButton")};
    kx::DialogScript::push(ok);
    editor->Edit();
    // Both fonts must hold the whole choice, although the dialog was set up from the first alone.
    for (const Zuv::TTextSettings* s : {&a, &b}) {
        EXPECT_EQ(s->Font.Family, QStringLiteral("DejaVu Sans Mono"));
        EXPECT_EQ(s->Font.Size, 30);
        EXPECT_TRUE(s->Font.Style & Zuv::fsUnderline);
        EXPECT_EQ(s->Font.Weight, Zuv::TFontWeight::Bold);
        EXPECT_EQ(s->Font.Slant, Zuv::TFontSlant::Oblique);
        // Bold and italic come from the face "Bold Oblique", underline from the check box.
        EXPECT_EQ(s->Font.Style, qulonglong(Zuv::fsBold | Zuv::fsItalic | Zuv::fsUnderline));
    }
    EXPECT_TRUE(designer->IsModified());
    // The cancelled dialog was recorded too, so the accepted one is the last entry.
    EXPECT_EQ(kx::DialogScript::asked().last().caption, QStringLiteral("Font"));
}

} // namespace
