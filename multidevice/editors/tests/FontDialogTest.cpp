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

// Gives each test the registered ZUV classes and an empty dialog script, and undoes both
// afterwards.
class FontDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        Zuv::RegisterZuvClasses();
        kx::DialogScript::clear();
    }
    void TearDown() override
    {
        // The canvas kind is a global default that one test changes. TearDown also runs after a
        // failed ASSERT, so the next test starts on the accelerated canvas again.
        Zuv::SetDefaultCanvasKind(Zuv::TCanvasKind::Accelerated);
        // An answer left unused would otherwise be given to a dialog of a later test.
        kx::DialogScript::clear();
        Zuv::UnregisterZuvClasses();
    }
    // Keeps the list's order, so an index in the result is also a row number.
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
    // With a single family the first and the last would be the same, and the name checks further
    // down would prove nothing.
    ASSERT_GE(families.size(), 2);
    d.Setup(QStringLiteral("No Such Family"), 12, 0);
    EXPECT_EQ(d.FontFamilyListBox->currentRow(), 0);
    EXPECT_EQ(d.FFamilyName, families[0]);
    EXPECT_EQ(d.FontFamilyEdit->text(), families[0]);
    EXPECT_EQ(d.FontSizeEdit->text(), QStringLiteral("12"));

    // Sizes: a fraction changes nothing; 13 is taken without a list entry.
    d.FontSizeEdit->setText(QStringLiteral("10.5"));
    // Still the 12 from Setup.
    EXPECT_EQ(d.FFontSize, 12);
    d.FontSizeEdit->setText(QStringLiteral("13"));
    EXPECT_EQ(d.FFontSize, 13);
    // Qt's value for no current row.
    EXPECT_EQ(d.FontSizeListBox->currentRow(), -1);
    // If the list had no "24", indexOf would give -1, no row would be chosen and the checks below
    // would fail.
    d.FontSizeListBox->setCurrentRow(int(texts(d.FontSizeListBox).indexOf(QStringLiteral("24"))));
    EXPECT_EQ(d.FontSizeEdit->text(), QStringLiteral("24"));
    EXPECT_EQ(d.FFontSize, 24);
    EXPECT_EQ(d.SampleText->TextSettings.Font.Size, 24);

    // Part of a name selects nothing; the whole name (any case) selects it.
    const QString last = families.last();
    // Four characters from the third on: "DejaVu Sans" would give "jaVu".
    d.FontFamilyEdit->setText(last.mid(2, 4));
    EXPECT_EQ(d.FontFamilyListBox->currentRow(), 0);
    EXPECT_EQ(d.FFamilyName, families[0]);
    d.FontFamilyEdit->setText(last.toUpper());
    EXPECT_EQ(d.FontFamilyListBox->currentItem()->text(), last);
    // The field takes the listed spelling, not the upper-case text that was typed.
    EXPECT_EQ(d.FFamilyName, last);
    EXPECT_EQ(d.SampleText->TextSettings.Font.Family, last);

    d.UnderlineCheckBox->setChecked(true);
    EXPECT_TRUE(d.FFontStyle & Zuv::fsUnderline);
    d.UnderlineCheckBox->setChecked(false);
    EXPECT_FALSE(d.FFontStyle & Zuv::fsUnderline);
}

TEST_F(FontDialog, FacesAreTheFamilysRealFacesOrTheFourStandardOnesOnThePlainCanvas)
{
    {
        // The block ends this dialog before the canvas kind changes, so the second one is made and
        // set up wholly on the plain canvas.
        TFontDialogDesigner d;
        d.Setup(QStringLiteral("DejaVu Sans"), 10, Zuv::fsBold);
        // Needs DejaVu Sans installed, since Setup would otherwise fall back to the first family
        // and show its faces.
        EXPECT_EQ(texts(d.FontFaceListBox), QFontDatabase::styles(QStringLiteral("DejaVu Sans")));
        ASSERT_TRUE(d.FontFaceListBox->currentItem());
        EXPECT_TRUE(QFontDatabase::bold(QStringLiteral("DejaVu Sans"), d.FontFaceListBox->currentItem()->text()));
        // The mask leaves out underline and strike-out, which are not part of a face.
        EXPECT_EQ(d.FFontStyle & (Zuv::fsBold | Zuv::fsItalic), qulonglong(Zuv::fsBold));
    }
    Zuv::SetDefaultCanvasKind(Zuv::TCanvasKind::Plain);
    TFontDialogDesigner d;
    const QStringList standard{"Regular", "Bold", "Italic", "Bold Italic"};
    d.Setup(QStringLiteral("DejaVu Serif"), 10, Zuv::fsBold | Zuv::fsItalic | Zuv::fsStrikeOut);
    EXPECT_EQ(texts(d.FontFaceListBox), standard);
    // Rows count from 0, so 3 is "Bold Italic". Strike-out has no face and shows in its check box
    // instead.
    EXPECT_EQ(d.FontFaceListBox->currentRow(), 3);
    EXPECT_TRUE(d.StrikeOutCheckBox->isChecked());
    EXPECT_EQ(d.FFontStyle, qulonglong(Zuv::fsBold | Zuv::fsItalic | Zuv::fsStrikeOut));
    d.FontFamilyListBox->setCurrentRow(0);
    EXPECT_EQ(texts(d.FontFaceListBox), standard);
    // Choosing a family drops the earlier bold italic and starts at "Regular".
    EXPECT_EQ(d.FontFaceListBox->currentRow(), 0);
}

TEST_F(FontDialog, TheFontEditorWritesEverySelectedFontOnOkOnly)
{
    Zuv::TTextSettings a, b;
    // Only the second font gets another family, so the name the dialog opens with tells which
    // entry it was read from.
    b.Font.Family = QStringLiteral("DejaVu Serif");
    TPersistentClass cls = Zuv::FindZuvClass(QStringLiteral("TTextSettings"));
    ASSERT_TRUE(cls);
    TComponent root;
    // The designer holds the address of root, which is declared first and so destroyed last.
    IPtr<TRootDesigner> designer(new TRootDesigner(&root));
    // The 2 is the number of edited objects; both entries are set before Edit is called.
    IPtr<TFontProperty> editor(new TFontProperty(IPtr<IDesigner>(designer.get()), 2));
    editor->SetPropEntry(0, &a, cls->FindProperty("Font"));
    editor->SetPropEntry(1, &b, cls->FindProperty("Font"));

    QString setUpWith;
    kx::DialogAnswer cancel;
    cancel.result = mrCancel;
    // Runs while Edit has the dialog open, which is when FontDialogDesigner can be used.
    cancel.onForm = [&](QWidget*) {
        ASSERT_TRUE(FontDialogDesigner);
        setUpWith = FontDialogDesigner->FFamilyName;
        FontDialogDesigner->FontSizeEdit->setText(QStringLiteral("30"));
    };
    // The answer has to be queued before Edit, which returns only when the dialog is closed.
    kx::DialogScript::push(cancel);
    editor->Edit();
    EXPECT_EQ(setUpWith, QStringLiteral("DejaVu Sans"));
    // The 30 typed before the cancel must not reach the font.
    EXPECT_EQ(a.Font.Size, 12);
    EXPECT_FALSE(designer->IsModified());

    kx::DialogAnswer ok;
    ok.onForm = [&](QWidget*) {
        FontDialogDesigner->FontFamilyEdit->setText(QStringLiteral("DejaVu Sans Mono"));
        FontDialogDesigner->FontSizeEdit->setText(QStringLiteral("30"));
        FontDialogDesigner->UnderlineCheckBox->setChecked(true);
    };
    // This time the dialog is closed through its own button, so the path from OK to the fonts is
    // tested too.
    ok.press = QStringList{QStringLiteral("OKButton")};
    kx::DialogScript::push(ok);
    editor->Edit();
    // Both fonts get the result, although the dialog was set up from the first one alone.
    for (const Zuv::TTextSettings* s : {&a, &b}) {
        EXPECT_EQ(s->Font.Family, QStringLiteral("DejaVu Sans Mono"));
        EXPECT_EQ(s->Font.Size, 30);
        EXPECT_TRUE(s->Font.Style & Zuv::fsUnderline);
    }
    EXPECT_TRUE(designer->IsModified());
    EXPECT_EQ(kx::DialogScript::asked().last().caption, QStringLiteral("Font"));
}

} // namespace
