// The designer and formatter option sets: key paths, value names, defaults
// and limits, which fields report changes, what stored settings of the
// wrong kind give, the derived answers, and the two pages in the options
// dialog.
#include "webpagedesigner/HTMLDesignerOptions.h"

#include "HTMLOptionPages.h"

#include "hostcontrols/PropControls.h"
#include "hostcontrols/WebColorDlg.h"
#include "hostcore/Settings.h"
#include "hostdesign/OptionsDialog.h"
#include "loom/Dialogs.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include <gtest/gtest.h>

namespace {

// The tests write to the store under these paths themselves. The first test compares them with the
// paths of the option sets, so a moved key is noticed there and does not leave the other tests
// writing where nobody reads.
const QString kDesignerKey = rkBaseRegKey + QStringLiteral("\\HTMLDesigner\\General");
const QString kFormatterKey = rkBaseRegKey + QStringLiteral("\\Editor\\HTML\\Formatter");

kx::SettingsStore& store() { return kx::SettingsStore::instance(); }

// Writes past the option fields and their limits, which is how a test gets a value into the store
// that SetValue would refuse.
void setInt(const QString& Key, const QString& Name, int Value)
{
    store().setValue(Key, Name, kx::SettingsValue::integerValue(Value));
}

} // namespace

TEST(DesignerOptions, AFreshProfileGivesTheDefaults)
{
    // A set reads the store when it is constructed, so these defaults appear only as long as none
    // of the values has been stored before.
    THTMLDesignerAddInOptions d;
    THTMLFormatterAddInOptions f;
    EXPECT_EQ(d.DesignerOptions.KeyPath(), kDesignerKey);
    EXPECT_EQ(f.FormatterOptions.KeyPath(), kFormatterKey);
    EXPECT_EQ(d.DesignerOptGridSizeX.Value(), 8);
    EXPECT_EQ(d.DesignerOptGridSizeY.Value(), 8);
    EXPECT_TRUE(d.DesignerOptShowGrid.Value());
    EXPECT_TRUE(d.DesignerOptSnapToGrid.Value());
    EXPECT_EQ(d.DesignerHighlightColor.Value(), QStringLiteral("#FFFFD7"));
    EXPECT_EQ(d.DesignerHighlightErrorColor.Value(), QStringLiteral("lightpink"));
    EXPECT_EQ(d.TrayPanelSplitterPos.Value(), 100);
    EXPECT_EQ(d.DesignerMaxFaultwiseErrors.Value(), 100);
    EXPECT_EQ(d.GetDefaultPositioning(), dpFlowLayout);
    EXPECT_EQ(d.GetDefaultEditorView(), devDesigner);
    EXPECT_EQ(d.GetAspDefaultEditorView(), devAspDesigner);
    EXPECT_EQ(f.FormatterOptionsIndentSize.Value(), 2);
    EXPECT_EQ(f.FormatterOptionsWrapMargin.Value(), 250);
    EXPECT_EQ(f.HTMLTagCase.Value(), 0);
    EXPECT_EQ(f.HTMLAttributeCase.Value(), 0);
    EXPECT_EQ(f.FormatterOptionsAttributeAlignment.Value(), 1);
    EXPECT_TRUE(f.FormatterOptionsWrapAttributes.Value());
}

TEST(DesignerOptions, SavedValuesGoUnderTheirNamesAndComeBack)
{
    {
        // The sets that save live in a block of their own. The one made after it shares no fields
        // with them and can know the values only from the store.
        THTMLDesignerAddInOptions d;
        d.DesignerOptGridSizeX.SetValue(500);
        d.DesignerHighlightColor.SetValue(QStringLiteral("Red"));
        d.DefaultPageLayoutEnumPropField.SetValue(0);
        d.SaveOptions();
        THTMLFormatterAddInOptions f;
        f.FormatterOptionsIndentSize.SetValue(4);
        f.HTMLTagCase.SetValue(1);
        f.SaveOptions();
    }
    // Reads the raw values by name. A save and load through the same field would agree even if the
    // value name had changed; this check would not.
    EXPECT_EQ(store().value(kDesignerKey, QStringLiteral("GridSizeX"))->integer, 500);
    EXPECT_EQ(store().value(kDesignerKey, QStringLiteral("HighlightColor"))->text, QStringLiteral("Red"));
    EXPECT_EQ(store().value(kDesignerKey, QStringLiteral("DefaultPageLayout"))->integer, 0);
    EXPECT_EQ(store().value(kFormatterKey, QStringLiteral("IndentSize"))->integer, 4);
    EXPECT_EQ(store().value(kFormatterKey, QStringLiteral("HTMLTagCase"))->integer, 1);
    THTMLDesignerAddInOptions d;
    EXPECT_EQ(d.DesignerOptGridSizeX.Value(), 500);
    // The saved layout value 0 comes back as grid layout, which is not the default, so the answer
    // must rest on the stored value.
    EXPECT_EQ(d.GetDefaultPositioning(), dpGridLayout);
}

TEST(DesignerOptions, StoredValuesOfTheWrongKindOrOutOfRangeGiveTheDefault)
{
    // 501 and 1 lie just outside the accepted range of 2 to 500. They are not moved to the nearest
    // limit: the field falls back to its default of 8.
    setInt(kDesignerKey, QStringLiteral("GridSizeX"), 501);
    setInt(kDesignerKey, QStringLiteral("GridSizeY"), 1);
    store().setValue(kDesignerKey, QStringLiteral("ShowGrid"), kx::SettingsValue::string(QStringLiteral("perhaps")));
    // An integer stored for a text field is not turned into the text \"7\"; the default colour is
    // used.
    store().setValue(kDesignerKey, QStringLiteral("HighlightColor"), kx::SettingsValue::integerValue(7));
    setInt(kDesignerKey, QStringLiteral("DefaultEditorView"), 7);
    setInt(kFormatterKey, QStringLiteral("HTMLTagCase"), 2);
    // The single byte has the value 4, but a binary value is not read as a number, so the indent
    // stays 2.
    store().setValue(kFormatterKey, QStringLiteral("IndentSize"), kx::SettingsValue::binaryValue("\x04"));
    THTMLDesignerAddInOptions d;
    THTMLFormatterAddInOptions f;
    EXPECT_EQ(d.DesignerOptGridSizeX.Value(), 8);
    EXPECT_EQ(d.DesignerOptGridSizeY.Value(), 8);
    EXPECT_TRUE(d.DesignerOptShowGrid.Value());
    EXPECT_EQ(d.DesignerHighlightColor.Value(), QStringLiteral("#FFFFD7"));
    EXPECT_EQ(d.GetDefaultEditorView(), devDesigner) << "7 is no value of the list";
    EXPECT_EQ(f.HTMLTagCase.Value(), 0);
    EXPECT_EQ(f.FormatterOptionsIndentSize.Value(), 2);
    // SetValue reports a refused value by returning false. With 2 accepted right after it, the
    // lower limit is seen to belong to the range.
    EXPECT_FALSE(d.DesignerOptGridSizeX.SetValue(501)) << "the grid accepts 2 to 500";
    EXPECT_TRUE(d.DesignerOptGridSizeX.SetValue(2));
}

TEST(DesignerOptions, TheDerivedAnswers)
{
    // Made before the rows are stored, so it is LoadOptions in the loop that brings each row's
    // values into the live fields.
    THTMLDesignerAddInOptions d;
    const struct {
        int stored;
        TDefaultPositioning positioning;
        TAspDefaultEditorView asp;
    } cases[] = {
        {0, dpGridLayout, devAspDesigner}, {1, dpFlowLayout, devAspMarkupEditor}, {2, dpFlowLayout, devAspCodeEditor}};
    for (const auto& c : cases) {
        setInt(kDesignerKey, QStringLiteral("DefaultPageLayout"), c.stored);
        setInt(kDesignerKey, QStringLiteral("AspDefaultEditorView"), c.stored);
        d.LoadOptions();
        // The stored number goes to both fields, but 2 is tested only for the second one. The
        // positioning in the last row just fills the table and is not compared.
        if (c.stored < 2) {
            EXPECT_EQ(d.GetDefaultPositioning(), c.positioning) << c.stored;
        }
        EXPECT_EQ(d.GetAspDefaultEditorView(), c.asp) << c.stored;
    }
    // The derived answer follows the live field at once, with neither a save nor a load between.
    d.DefaultEditorViewEnumPropField.SetValue(1);
    EXPECT_EQ(d.GetDefaultEditorView(), devMarkupEditor);
}

TEST(DesignerOptions, OnlyTheListedFieldsReportTheirChanges)
{
    THTMLDesignerAddInOptions d;
    // These are the value names as they stand in the store, since the loop below looks up each
    // field's ValueName here.
    const QStringList reporting{
        QStringLiteral("GridSizeX"),        QStringLiteral("GridSizeY"),         QStringLiteral("ShowGrid"),
        QStringLiteral("SnapToGrid"),       QStringLiteral("UseWindowsTheme"),   QStringLiteral("TagEditorSplitterPos"),
        QStringLiteral("DisplayTagEditor"), QStringLiteral("InsertDIVonReturn"), QStringLiteral("HighlightColor")};
    for (TPropField* field : d.DesignerOptions.Fields()) {
        // Saving clears the modified mark, so a field is judged by its own change and not by that
        // of the field before it.
        d.SaveOptions();
        ASSERT_FALSE(d.GetIsModified());
        // Each kind of field gets a value that differs from its present one: a flag is flipped, a
        // number goes up by one (8 becomes 9), a text grows by a letter, and a list takes its last
        // value, or its first if it already has the last.
        if (auto* b = dynamic_cast<TBooleanPropField*>(field)) b->SetValue(!b->Value());
        else if (auto* i = dynamic_cast<TIntegerPropField*>(field)) i->SetValue(i->Value() + 1);
        else if (auto* s = dynamic_cast<TStringPropField*>(field)) s->SetValue(s->Value() + QStringLiteral("x"));
        else if (auto* e = dynamic_cast<TEnumPropField*>(field))
            e->SetValue(e->Values().last().second == e->Value() ? e->Values().first().second
                                                                : e->Values().last().second);
        // Works in both directions: a listed field must set the mark, and a field that is not
        // listed must leave it clear although its value changed.
        EXPECT_EQ(d.GetIsModified(), reporting.contains(field->ValueName())) << field->ValueName().toStdString();
    }
    THTMLFormatterAddInOptions f;
    // The order matters: the wrap margin goes first, while the mark is still clear, because the
    // indent size sets it and nothing saves in between.
    f.FormatterOptionsWrapMargin.SetValue(80);
    EXPECT_FALSE(f.GetIsModified());
    f.FormatterOptionsIndentSize.SetValue(3);
    EXPECT_TRUE(f.GetIsModified());
}

TEST(DesignerOptions, ThePagesSitInTheOptionsDialogAndWorkOnTheLiveFields)
{
    // Creates the two global option sets and enters their pages in the dialog. The matching call
    // at the end takes the sets away again.
    RegisterHTMLOptions();
    ASSERT_TRUE(HTMLDesignerAddInOptions);
    ASSERT_TRUE(HTMLFormatterAddInOptions);
    EXPECT_TRUE(TEnvironmentOptions::PropertySheets().contains(sHTMLDesignerOptionsPage));
    EXPECT_TRUE(TEnvironmentOptions::PropertySheets().contains(sHTMLFormatterOptionsPage));
    // Declared outside the runner so that the check after the dialog can tell whether the runner
    // was called and found both pages.
    THTMLDesignerOptions* designerPage = nullptr;
    THTMLFormatterOptionsPage* formatterPage = nullptr;
    // Takes the place of a user at the dialog. It is only stored here and runs inside
    // EditEnvironmentOptions below; it holds references to the local pointers, so it must be
    // removed before this test returns.
    kx::setOptionsDialogRunner([&](kx::OptionsDialogState& state) {
        designerPage = dynamic_cast<THTMLDesignerOptions*>(state.ShowPage(sHTMLDesignerOptionsPath));
        formatterPage = dynamic_cast<THTMLFormatterOptionsPage*>(state.ShowPage(sHTMLFormatterOptionsPath));
        if (!designerPage || !formatterPage) return mrCancel;
        // The up-down arrows write at once and stop at 200; the box takes 500.
        designerPage->GridSizeXUpDown->setValue(12);
        EXPECT_EQ(HTMLDesignerAddInOptions->DesignerOptGridSizeX.Value(), 12);
        // The spin box cuts 300 down to its own limit of 200, and that is what reaches the option,
        // although the option itself would accept up to 500.
        designerPage->GridSizeXUpDown->setValue(300);
        EXPECT_EQ(designerPage->GridSizeXUpDown->value(), 200);
        EXPECT_EQ(HTMLDesignerAddInOptions->DesignerOptGridSizeX.Value(), 200);
        designerPage->GridSizeYEdit->setText(QStringLiteral("500"));
        // Setting the text alone is not relied on: Commit takes the value over, and its result
        // tells whether it was accepted.
        EXPECT_TRUE(designerPage->GridSizeYEdit->Commit());
        EXPECT_EQ(HTMLDesignerAddInOptions->DesignerOptGridSizeY.Value(), 500);
        // The colour button follows the highlight check box.
        EXPECT_FALSE(designerPage->HighlightColorButton->isEnabled());
        EXPECT_EQ(designerPage->HighlightSample->text(), QStringLiteral("#FFFFD7"));
        // The click is what enables the colour button, and the button has to be enabled before its
        // own click below can open the colour dialog.
        designerPage->HighlightCheck->click();
        EXPECT_TRUE(designerPage->HighlightColorButton->isEnabled());
        kx::DialogAnswer pick;
        pick.onForm = [](QWidget* form) {
            if (auto* edit = form->findChild<QLineEdit*>(QStringLiteral("ColorEdit")))
                edit->setText(QStringLiteral("#FF0000"));
        };
        // The answer has to be queued before the button is clicked, because the colour dialog
        // opens and is answered within that click.
        kx::DialogScript::push(pick);
        designerPage->HighlightColorButton->click();
        EXPECT_EQ(HTMLDesignerAddInOptions->DesignerHighlightColor.Value(), QStringLiteral("#FF0000"));
        EXPECT_EQ(designerPage->HighlightSample->text(), QStringLiteral("#FF0000"));
        // The sample shows the colour in two ways, as text and as its background, and both must
        // follow the pick.
        EXPECT_EQ(designerPage->HighlightSample->palette().color(QPalette::Window), QColor(255, 0, 0));
        // The radio pair of the formatter page.
        EXPECT_TRUE(formatterPage->UseSpacesRadio->isChecked());
        formatterPage->UseTabsRadio->click();
        EXPECT_TRUE(HTMLFormatterAddInOptions->FormatterOptionsUseTabIndent.Value());
        // Goes back to spaces as well, so the one flag behind the two buttons is seen to be
        // written in both directions.
        formatterPage->UseSpacesRadio->click();
        EXPECT_FALSE(HTMLFormatterAddInOptions->FormatterOptionsUseTabIndent.Value());
        return mrOk;
    });
    EXPECT_TRUE(EditEnvironmentOptions(DefaultEnvironmentOptionsDialog, sHTMLDesignerOptionsPath));
    EXPECT_TRUE(designerPage && formatterPage);
    kx::setOptionsDialogRunner(nullptr);
    // Comes after the dialog has closed, since the pages work directly on the global sets that
    // this call removes.
    UnRegisterHTMLOptions();
    EXPECT_FALSE(HTMLDesignerAddInOptions);
    EXPECT_FALSE(HTMLFormatterAddInOptions);
}
