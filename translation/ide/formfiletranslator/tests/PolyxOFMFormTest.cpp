// The form file type "OFMFileType" and the form editor offscreen: FormatItem
// for both personalities, form-text literals, the translated form updated
// while typing, moves and resizes written back into the right rows, the
// refresh question, pick lists and the display switches kept in the
// settings.
#include "formfiletranslator/PolyxOFMForm.h"

#include "OFMEditorFixture.h"

#include "formfiletranslator/PolyxOFMDesigner.h"
#include "formfiletranslator/PolyxOFMViewer.h"

#include "translationkernel/PolyxCommon.h"
#include "translationkernel/PolyxGrid.h"
#include "translationkernel/PolyxGridModel.h"
#include "translationkernel/PolyxINTOptionProp.h"
#include "translationkernel/PolyxOTA.h"
#include "translationkernel/PolyxStrs.h"

#include "hostcore/Settings.h"
#include "loom/Dialogs.h"

#include <QAction>
#include <QApplication>
#include <QCompleter>
#include <QFile>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "kxtest/QtPrinters.h"

namespace {

using ofmtest::OFMEditor;

// The type is reached by name, by extension and through the translator, and each way must lead to
// the same index or object.
TEST(OFMFileType, IsRegisteredByThePackageWithItsColumnsAndSubKey)
{
    ASSERT_EQ(Initialize(), nullptr);
    ASSERT_TRUE(OFMTranslator);
    const int i = PolyxFileTypes->IndexOf(QStringLiteral("OFMFileType"));
    ASSERT_GE(i, 0);
    const IPtr<IPolyxFileType> type = PolyxFileTypes->GetPolyxFileType(i);
    EXPECT_EQ(type.get(), OFMTranslator->PolyxFileType().get());
    EXPECT_EQ(type->GetDesc(), QStringLiteral("Forms"));
    EXPECT_EQ(PolyxFileTypes->ExtIndexOf(QStringLiteral(".ofm")), i);
    EXPECT_EQ(type->GetColumnCount(), 15);
    // The last test of this file finds the editor's display switches under this sub key, below
    // PolyxBaseRegKey.
    EXPECT_EQ(type->GetSubKey(), QStringLiteral("\\Form"));
    EXPECT_EQ(type->GetUpdater().get(), Updater.get());
}

// The ancestor loses its leading T in the output, TForm1 becoming Form1, while the Pascal line
// keeps the design class as TForm2. Without an ancestor the Pascal line drops the brackets and the
// C++ comment names TForm2 instead. Null info gives lines for the file alone, with plain TForm in
// C++.
TEST(OFMFileType, FormatItemWritesBothPersonalities)
{
    TFormInfo withAncestor;
    withAncestor.ObjectName = QStringLiteral("Form2");
    withAncestor.DesignClass = QStringLiteral("TForm2");
    withAncestor.Ancestor = QStringLiteral("TForm1");
    TFormInfo plain = withAncestor;
    plain.Ancestor.clear();
    struct Case {
        const TFormInfo* info;
        bool pascal;
        const char* line;
    };
    const Case cases[] = {
        {nullptr, true, "{$R 'a.ofm'}\r\n"},
        {&withAncestor, true, "{$R 'a.ofm' 'Form2:TForm2(Form1)'}\r\n"},
        {&plain, true, "{$R 'a.ofm' 'Form2:TForm2'}\r\n"},
        {nullptr, false, "USEFORMRES(\"a.ofm\", TForm);\r\n#pragma resource \"a.ofm\"\r\n"},
        {&withAncestor, false,
         "USEFORMRES(\"a.ofm\", Form2, Form2); /* Form1: DesignClass */\r\n#pragma resource \"a.ofm\"\r\n"},
        {&plain, false,
         "USEFORMRES(\"a.ofm\", Form2, Form2); /* TForm2: DesignClass */\r\n#pragma resource \"a.ofm\"\r\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OFMFormatItem(QStringLiteral("a.ofm"), c.info, c.pascal), QString::fromLatin1(c.line));
}

// Text that starts with a quote or # is read as a literal: a doubled quote stands for one, and
// codes may be decimal or hex, so #65 is A and #$43 is C. Other text, such as 42, passes
// unchanged. An open quote, a letter straight after the closing quote or a # without digits is
// refused.
TEST(OFMFileType, FormTextLiteralsGiveTheirText)
{
    struct Case {
        const char* text;
        bool ok;
        const char* value;
    };
    const Case cases[] = {
        {"'Hello'", true, "Hello"},  {"'It''s'", true, "It's"},
        {"#65'b'#$43", true, "AbC"}, {"plain text", true, "plain text"},
        {"42", true, "42"},          {"'open", false, ""},
        {"'a'x", false, ""},         {"#", false, ""},
    };
    for (const Case& c : cases) {
        QString value;
        EXPECT_EQ(PolyxFormLiteralValue(QString::fromLatin1(c.text), value), c.ok) << c.text;
        // Nothing is expected of value after a refusal, so it is compared only on success.
        if (c.ok) {
            EXPECT_EQ(value, QString::fromLatin1(c.value)) << c.text;
        }
    }
}

// On the dark schemes the pen is the edit foreground unless that equals another background. Navy
// lines would vanish on the navy non-edit background and blue ones on the blue selection, so there
// the non-edit foreground is used, gray and yellow in these cases.
TEST(OFMFileType, SeparatorLinesAreBlackOnLightSchemesAndReadableOnDarkOnes)
{
    const TColor white = clWhite, navy = clNavy, gray = clGray;
    struct Case {
        TColor editBack, editFore, nonEditBack, nonEditFore, selBack, pen;
    };
    const Case cases[] = {
        {white, clBlack, gray, clBlack, navy, clBlack},      // all backgrounds light
        {clBlack, white, navy, gray, navy, white},           // edit foreground
        {clBlack, navy, navy, gray, clBlue, gray},           // edit foreground equals the non-edit background
        {clBlack, clBlue, navy, clYellow, clBlue, clYellow}, // ... or the selection background
    };
    for (const Case& c : cases)
        EXPECT_EQ(OFMSeparatorColor(c.editBack, c.editFore, c.nonEditBack, c.nonEditFore, c.selBack), c.pen);
}

TEST_F(OFMEditor, ATranslationTypedAppearsOnTheShownForm)
{
    form_->ShowXlatFormExecute(true);
    ASSERT_TRUE(form_->ShowXlatForm());
    TCustomForm* xlat = shownXlat();
    ASSERT_NE(xlat, nullptr);
    EXPECT_TRUE(xlat->Widget()->isVisible());
    auto* button = xlat->Widget()->findChild<QPushButton*>(QStringLiteral("OkButton"));
    ASSERT_NE(button, nullptr);
    ASSERT_GE(rowOf("O:Form1.O:Panel1.O:OkButton.Caption"), 0);
    // The row holds the quoted literal, while the button shows only the text inside the quotes.
    EXPECT_TRUE(type("O:Form1.O:Panel1.O:OkButton.Caption", QStringLiteral("'Hello'")));
    EXPECT_EQ(button->text(), QStringLiteral("Hello"));
    EXPECT_TRUE(type("O:Form1.Caption", QStringLiteral("'Haupt'")));
    EXPECT_EQ(xlat->Widget()->windowTitle(), QStringLiteral("Haupt"));
    // A text that is not a literal is refused with a message; the form keeps its text.
    shown_.clear();
    EXPECT_FALSE(type("O:Form1.O:Panel1.O:OkButton.Caption", QStringLiteral("'Broken")));
    EXPECT_FALSE(shown_.isEmpty());
    EXPECT_EQ(button->text(), QStringLiteral("Hello"));
}

// Calls the editor's notification methods directly, with no designer taking part, to check the way
// from a component path back to its rows. A row's id is the path, a dot and the property name.
TEST_F(OFMEditor, MovesAndResizesAreWrittenIntoTheRowsTheNotesHold)
{
    ASSERT_FALSE(form_->IsDirty());
    // The panel holds Left and Top; an equal value changes nothing.
    form_->ComponentMoved(QStringLiteral("O:Form1.O:Panel1"), 8, 8);
    EXPECT_FALSE(form_->IsDirty());
    form_->ComponentMoved(QStringLiteral("O:Form1.O:Panel1"), 16, 24);
    EXPECT_EQ(xlat("O:Form1.O:Panel1.Left"), QStringLiteral("16"));
    EXPECT_EQ(xlat("O:Form1.O:Panel1.Top"), QStringLiteral("24"));
    EXPECT_TRUE(form_->IsDirty());
    // The form holds ClientWidth and ClientHeight, the panel Width and Height.
    form_->ComponentResized(QStringLiteral("O:Form1"), 320, 240);
    // The same call fills ClientWidth for the form and Width for the panel: the rows that exist
    // under the path decide which property takes the number.
    EXPECT_EQ(xlat("O:Form1.ClientWidth"), QStringLiteral("320"));
    EXPECT_EQ(xlat("O:Form1.ClientHeight"), QStringLiteral("240"));
    form_->ComponentResized(QStringLiteral("O:Form1.O:Panel1"), 180, 90);
    EXPECT_EQ(xlat("O:Form1.O:Panel1.Width"), QStringLiteral("180"));
    EXPECT_EQ(xlat("O:Form1.O:Panel1.Height"), QStringLiteral("90"));
    // The button's rows are not the panel's.
    EXPECT_EQ(xlat("O:Form1.O:Panel1.O:OkButton.Width"), QStringLiteral("75"));
    // Selecting a component makes its first row current.
    form_->ComponentSelected(QStringLiteral("O:Form1.O:Panel1.O:OkButton"));
    EXPECT_EQ(grid()->Row(), rowOf("O:Form1.O:Panel1.O:OkButton.Left"));
}

// The package's designer on the shown translated form: what the user drags
// there lands in the notes rows, through the notifier the editor attaches.
TEST_F(OFMEditor, DraggingOnTheShownFormWritesTheRowsBack)
{
    ASSERT_TRUE(PolyxINTOptionProps);
    // The steps are set before the form is shown and differ, 8 across and 4 down, so swapped axes
    // would show in the numbers below.
    ASSERT_TRUE(PolyxINTOptionProps->GridSizeX.SetValue(8));
    ASSERT_TRUE(PolyxINTOptionProps->GridSizeY.SetValue(4));
    PolyxINTOptionProps->SnapToGrid.SetValue(true);
    form_->ShowXlatFormExecute(true);
    TCustomForm* shown = shownXlat();
    ASSERT_NE(shown, nullptr);
    const IPtr<IPolyxFormDesigner> designer = Supports<IPolyxFormDesigner>(OFMViewer()->GetDesigner());
    ASSERT_TRUE(designer) << "the package installs the viewer's designer";
    // Borrowed from designer, which has to stay in scope for as long as surface is used.
    auto* surface = dynamic_cast<TPolyxFormDesigner*>(designer.get());
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(surface->Form(), shown->Widget());
    EXPECT_FALSE(surface->StoresWidth()) << "the form stores its client size";
    // The grid settings reached the designer.
    EXPECT_EQ(surface->GetGridSize(), QPoint(8, 4));
    EXPECT_TRUE(surface->GetSnapToGrid());
    auto* panel = shown->Widget()->findChild<QWidget*>(QStringLiteral("Panel1"));
    ASSERT_NE(panel, nullptr);
    ASSERT_FALSE(form_->IsDirty());

    // A drag that snaps back to where the panel is changes nothing.
    // (150, 60) of the panel is clear of its button.
    drag(panel, QPoint(150, 60), QPoint(2, 1));
    // 8 + 2 = 10 returns to 8 on the step of 8, and 8 + 1 = 9 returns to 8 on the step of 4. The
    // press selects the panel all the same, though nothing becomes dirty.
    EXPECT_EQ(panel->pos(), QPoint(8, 8));
    EXPECT_FALSE(form_->IsDirty());
    EXPECT_EQ(surface->GrabHandles()->Selection(), panel);
    EXPECT_TRUE(surface->GetEnabled());
    // Selecting it made its first row current.
    EXPECT_EQ(grid()->Row(), rowOf("O:Form1.O:Panel1.Left"));
    drag(panel, QPoint(150, 60), QPoint(16, 12));
    // Both distances are whole steps, so snapping adds nothing: 8 + 16 = 24 is 3 x 8, and 8 + 12 =
    // 20 is 5 x 4.
    EXPECT_EQ(xlat("O:Form1.O:Panel1.Left"), QStringLiteral("24"));
    EXPECT_EQ(xlat("O:Form1.O:Panel1.Top"), QStringLiteral("20"));
    EXPECT_TRUE(form_->IsDirty());
    // The bottom-right handle resizes it: Width and Height.
    drag(surface->GrabHandles()->Handle(4), QPoint(2, 2), QPoint(16, 8));
    // The dragged edges land on the grid, the right one at 24 + 216 = 240 and the bottom one at 20
    // + 108 = 128, while the left edge stays at 24.
    EXPECT_EQ(xlat("O:Form1.O:Panel1.Width"), QStringLiteral("216"));
    EXPECT_EQ(xlat("O:Form1.O:Panel1.Height"), QStringLiteral("108"));
    EXPECT_EQ(xlat("O:Form1.O:Panel1.Left"), QStringLiteral("24"));
    // The form itself: ClientWidth and ClientHeight.
    shown->Widget()->resize(320, 240);
    // Lets events still queued after the resize arrive before the rows are read.
    QApplication::processEvents();
    EXPECT_EQ(xlat("O:Form1.ClientWidth"), QStringLiteral("320"));
    EXPECT_EQ(xlat("O:Form1.ClientHeight"), QStringLiteral("240"));

    // Typed values go through the designer, colours by name too.
    EXPECT_TRUE(designer->SetPropValue(QStringLiteral("Panel1"), QStringLiteral("Color"), QStringLiteral("clRed")));
    EXPECT_EQ(ControlOfWidget(panel)->Color(), TColor(clRed));
    EXPECT_FALSE(designer->SetPropValue(QStringLiteral("Panel1"), QStringLiteral("Left"), QStringLiteral("wide")));
    EXPECT_FALSE(designer->SetPropValue(QStringLiteral("NoSuchPanel"), QStringLiteral("Left"), QStringLiteral("1")));
    // The control keeps what the designer did to its widget.
    EXPECT_TRUE(type("O:Form1.O:Panel1.Left", QStringLiteral("40")));
    // Only Left was typed. Top and size come from the drags, so a control that still held its
    // earlier bounds would put the old ones back here.
    EXPECT_EQ(panel->geometry(), QRect(40, 20, 216, 108));
}

TEST_F(OFMEditor, AMassEditMustCoverValuesOfOneKind)
{
    const int col = form_->EnumToCol(idColCurr);
    const int left = rowOf("O:Form1.O:Panel1.Left");
    const int top = rowOf("O:Form1.O:Panel1.Top");
    const int caption = rowOf("O:Form1.Caption");
    ASSERT_GE(left, 0);
    grid()->Model()->SetSelected(left, true);
    grid()->Model()->SetSelected(top, true);
    EXPECT_TRUE(form_->IsSelectionOfOneType(col)) << "two integers";
    grid()->Model()->SetSelected(caption, true);
    EXPECT_FALSE(form_->IsSelectionOfOneType(col)) << "a string among integers";
    for (const int row : {left, top, caption}) grid()->Model()->SetSelected(row, false);

    struct Case {
        const char *first, *other;
        bool same;
    };
    // The kind is told from the text alone. 42 and 7.5 differ as integer and fraction. Case and
    // outer spaces do not matter for True and False, but 1 is not one of them. An empty set
    // matches a filled one. Single and double quotes make different kinds, and bare words match
    // neither a quoted string nor a number.
    const Case cases[] = {
        {"42", "7", true},
        {"42", "7.5", false},
        {"True", " false ", true},
        {"True", "1", false},
        {"[akTop]", "[]", true},
        {"[akTop]", "(x)", false},
        {"'Hello'", "'x'#13", true},
        {"'Hello'", "\"x\"", false},
        {"\"a\\\"b\"", "\"c\"", true},
        {"plain", "other text", true},
        {"plain", "'quoted'", false},
        {"plain", "12", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OFMSameValueKind(QString::fromLatin1(c.first), QString::fromLatin1(c.other)), c.same)
            << c.first << " / " << c.other;
}

TEST_F(OFMEditor, RefreshWithUnsavedChangesAsksAndNoKeepsTheOldForm)
{
    form_->ShowXlatFormExecute(true);
    // This reference keeps the old form object alive to the end of the test. Without it the new
    // form could be created at the same address, and the comparison by pointer below would prove
    // nothing.
    const IPtr<IPolyxDesignerForm> before = OFMViewer()->Form(false);
    ASSERT_TRUE(before);
    ASSERT_TRUE(type("O:Form1.Caption", QStringLiteral("'Haupt'")));
    ASSERT_TRUE(form_->IsDirty());
    // The answer has to be queued before the call, because the question is asked inside it.
    kx::DialogScript::push(mrNo);
    form_->RefreshXlatFormExecute();
    ASSERT_EQ(kx::DialogScript::asked().size(), 1);
    EXPECT_EQ(kx::DialogScript::asked()[0].text,
              QStringLiteral("Project must be saved before refreshing form. Save changes?"));
    EXPECT_EQ(OFMViewer()->Form(false).get(), before.get());
    EXPECT_TRUE(form_->IsDirty());
    // Yes saves and builds the form anew from the saved notes.
    kx::DialogScript::push(mrYes);
    form_->RefreshXlatFormExecute();
    EXPECT_FALSE(form_->IsDirty());
    ASSERT_TRUE(OFMViewer()->Form(false));
    EXPECT_NE(OFMViewer()->Form(false).get(), before.get());
    // The rebuilt form can only know this title from the notes, so the save must have come before
    // the rebuild.
    EXPECT_EQ(shownXlat()->Widget()->windowTitle(), QStringLiteral("Haupt"));
}

TEST_F(OFMEditor, EnumerationPropertiesOfferTheirValueNames)
{
    const QStringList names = form_->PickListItems(rowOf("O:Form1.O:Panel1.Align"));
    ASSERT_FALSE(names.isEmpty());
    EXPECT_EQ(names.first(), QStringLiteral("alNone"));
    EXPECT_TRUE(names.contains(QStringLiteral("alClient")));
    EXPECT_TRUE(form_->PickListItems(rowOf("O:Form1.O:Panel1.Left")).isEmpty());
    // The translation cell's editor offers them.
    const int col = form_->EnumToCol(idColCurr);
    for (const auto& [id, listed] :
         {std::pair{"O:Form1.O:Panel1.Align", true}, std::pair{"O:Form1.O:Panel1.Left", false}}) {
        // The editor belongs to the current cell, so the cell is chosen first. edit then opens the
        // editor at once, without the event loop.
        grid()->SetCurrentCell(col, rowOf(id));
        grid()->edit(grid()->currentIndex());
        auto* editor = qobject_cast<QLineEdit*>(grid()->InplaceEditor());
        ASSERT_NE(editor, nullptr) << id;
        // Align must have a completer and Left must have none. Stopping here on a mismatch keeps
        // the lines below from using a null completer.
        ASSERT_EQ(editor->completer() != nullptr, listed) << id;
        if (listed) {
            EXPECT_EQ(editor->completer()->model()->rowCount(), names.size());
            EXPECT_EQ(editor->completer()->model()->index(0, 0).data().toString(), QStringLiteral("alNone"));
        }
        // Closes this row's editor before the next pass, so that InplaceEditor cannot hand back
        // the previous one.
        grid()->TurnOffEditors(true);
    }
}

TEST_F(OFMEditor, OnTopModeAndTheDisplaySwitchesAreKeptInTheSettings)
{
    form_->ShowOrigFormExecute(true);
    ASSERT_TRUE(OFMViewer()->Form(true));
    form_->OnTopModeExecute();
    EXPECT_TRUE(form_->StayOnTop());
    EXPECT_TRUE(OFMViewer()->Form(true)->GetStayOnTop());
    // The tool tip tells what the next use of the action would do, so with the mode on it offers
    // to turn it off.
    EXPECT_EQ(form_->findChild<QAction*>(QStringLiteral("EditOnTopMode"))->toolTip(),
              QStringLiteral("Don't keep forms on top"));
    // Closing the original's window clears its switch.
    auto* orig = dynamic_cast<TPolyxDesignerForm*>(OFMViewer()->Form(true).get());
    // Closes the window itself and not through the editor's command, so the switch can clear only
    // if the editor learns of the close.
    orig->Form()->Widget()->close();
    EXPECT_FALSE(form_->ShowOrigForm());
    form_->ShowXlatFormExecute(true);
    // The settings are read once the editor is gone, so they show what it left behind: the
    // original's switch cleared by the close, the other two on.
    form_.reset();
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKeyReadOnly(PolyxBaseRegKey() + QStringLiteral("\\Form")));
    EXPECT_FALSE(reg.ReadBool(QStringLiteral("ShowOrigForm")));
    EXPECT_TRUE(reg.ReadBool(QStringLiteral("ShowXlatForm")));
    EXPECT_TRUE(reg.ReadBool(QStringLiteral("StayOnTop")));
    // The next editor starts with them.
    form_ = std::make_unique<TPolyxOFMForm>();
    EXPECT_TRUE(form_->ShowXlatForm());
    EXPECT_TRUE(form_->StayOnTop());
    EXPECT_TRUE(form_->findChild<QAction*>(QStringLiteral("EditShowXlatForm"))->isChecked());
}

} // namespace
