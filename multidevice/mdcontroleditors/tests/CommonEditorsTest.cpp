// The common property and component editors: number lists of meshes,
// shortcuts, triggers, font families and sizes, the sub-object rows, the
// path designer's live preview and the component editors' verbs.
#include "mdcontroleditors/ZuvCommonEditors.h"
#include "mdcontroleditors/ZuvDesignPath.h"
#include "mdcontroleditors/ZuvDsnConst.h"

#include "hostdesign/HostStrings.h"
#include "loom/Actions.h"
#include "loom/Dialogs.h"
#include "zuv/Catalog.h"
#include "zuv/Fonts.h"
#include "zuv/Registration.h"

#include <QPlainTextEdit>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

// A persistent with the string and number rows the editors edit.
struct TTestRows : TPersistent {
    QString Points;
    QString TexCoordinates;
    QString TriangleIndices;
    qint64 ShortCut = 0;
    QString Trigger;
};

// Builds a string row from a pointer to member, so one pair of lambdas serves all four text
// fields. The casts are unchecked: the row may be used only with TTestRows objects.
TPropInfo stringRow(const char* name, QString TTestRows::*field)
{
    TPropInfo p;
    p.Name = name;
    p.Kind = pkString;
    p.Get = [field](TPersistent& o) { return QVariant(static_cast<TTestRows&>(o).*field); };
    p.Set = [field](TPersistent& o, const QVariant& v) { static_cast<TTestRows&>(o).*field = v.toString(); };
    return p;
}

// Gives the tests a hand-written property table for TTestRows, a designer over an empty root, and
// a clean dialog script. The Zuv classes are registered as well, because the font and path tests
// look up their properties by class name.
class CommonEditors : public ::testing::Test {
protected:
    void SetUp() override
    {
        Zuv::RegisterZuvClasses();
        info_.ClassName = "TTestRows";
        info_.Properties = {
            stringRow("Points", &TTestRows::Points), stringRow("TexCoordinates", &TTestRows::TexCoordinates),
            stringRow("TriangleIndices", &TTestRows::TriangleIndices), stringRow("Trigger", &TTestRows::Trigger)};
        // Written out by hand because stringRow makes only string rows; this one carries a 64-bit
        // integer.
        TPropInfo sc;
        sc.Name = "ShortCut";
        sc.Kind = pkInteger;
        sc.Get = [](TPersistent& o) { return QVariant(static_cast<TTestRows&>(o).ShortCut); };
        sc.Set = [](TPersistent& o, const QVariant& v) { static_cast<TTestRows&>(o).ShortCut = v.toLongLong(); };
        info_.Properties.push_back(sc);
        RegisterClass<TTestRows>(&info_);
        // The script is shared by all tests. It is cleared here and again in TearDown, so that
        // answers and recorded dialogs do not pass from one test to the next.
        kx::DialogScript::clear();
    }
    void TearDown() override
    {
        kx::DialogScript::clear();
        UnRegisterClass(&info_);
        Zuv::UnregisterZuvClasses();
    }
    template <class Editor>
    IPtr<Editor> editorOf(TPersistent& object, const char* property)
    {
        IPtr<Editor> e(new Editor(IPtr<IDesigner>(designer_.get()), 1));
        // The row comes from the fixture's own table, so the object must be a TTestRows. Tests of
        // fonts and paths fill their editors from the registered class instead.
        e->SetPropEntry(0, &object, info_.FindProperty(property));
        return e;
    }
    // Must stay above designer_: members are built in order of declaration, and the designer takes
    // this component's address. The order also destroys the designer first.
    TComponent root_;
    IPtr<TRootDesigner> designer_{new TRootDesigner(&root_)};
    TPersistentClassInfo info_;
};

TEST_F(CommonEditors, MeshNumberListsAreCheckedBeforeTheyAreStoredAndAFaultIsShownNotRaised)
{
    struct Case {
        const char* property;
        const char* text;
        const char* message; // null: accepted
    };
    // The sets are counted over the whole text: "1,2,3 4,5,6" is two triplets, "1,2" falls one
    // short, and an empty text passes as no sets. In the float lists a comma separates values, so
    // "0,5" is a pair and not one half. The integer list takes spaces and refuses commas. A word
    // that is no number gets the same message as a wrong count.
    const Case cases[] = {
        {"Points", "1,2,3 4,5,6", nullptr},
        {"Points", "1,2", "Float values must be entered in sets of three."},
        {"Points", "1,x,3", "Float values must be entered in sets of three."},
        {"Points", "", nullptr},
        {"TexCoordinates", "0.5 0.5", nullptr},
        {"TexCoordinates", "0,5", nullptr},
        {"TexCoordinates", "0.5", "Float values must be entered in sets of two."},
        {"TriangleIndices", "0 1 2", nullptr},
        {"TriangleIndices", "0,1,2", "Integer values must be entered in sets of one."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.property) + " " + c.text);
        TTestRows rows;
        // A marker in all three fields, so that a refused text shows as an unchanged field and an
        // accepted empty text as a changed one.
        rows.Points = rows.TexCoordinates = rows.TriangleIndices = QStringLiteral("old");
        // The designer outlives the single case. Without the reset, the mark of an accepted text
        // would still be set when a refused one is checked.
        designer_->ResetModified();
        kx::DialogScript::clear();
        IPtr<IProperty> editor;
        if (QByteArray(c.property) == "Points") editor = editorOf<TStringOfFloatTripletsProperty>(rows, c.property);
        else if (QByteArray(c.property) == "TexCoordinates")
            editor = editorOf<TStringOfFloatDoublesProperty>(rows, c.property);
        else editor = editorOf<TStringOfIntegersProperty>(rows, c.property);
        EXPECT_NO_THROW(editor->SetValue(QString::fromLatin1(c.text)));
        const QString stored = QByteArray(c.property) == "Points"           ? rows.Points
                               : QByteArray(c.property) == "TexCoordinates" ? rows.TexCoordinates
                                                                            : rows.TriangleIndices;
        if (c.message) {
            EXPECT_EQ(stored, QStringLiteral("old"));
            EXPECT_FALSE(designer_->IsModified());
            // Stops here if no message was recorded, since the next line reads the first entry.
            ASSERT_EQ(kx::DialogScript::asked().size(), 1);
            EXPECT_EQ(kx::DialogScript::asked()[0].text, QString::fromLatin1(c.message));
        } else {
            // The text is stored as typed, with its separators, and not rewritten from the parsed
            // numbers.
            EXPECT_EQ(stored, QString::fromLatin1(c.text));
            EXPECT_TRUE(designer_->IsModified());
            EXPECT_TRUE(kx::DialogScript::asked().isEmpty());
        }
    }
}

TEST_F(CommonEditors, ShortCutsShowNoneNamesAndNumbersAndTakeANumberInParentheses)
{
    TTestRows rows;
    auto editor = editorOf<ZuvReg::TShortCutProperty>(rows, "ShortCut");
    EXPECT_EQ(editor->GetValue(), srNone);
    const int ctrlS = ShortCut(Qt::Key_S, Qt::ControlModifier);
    // The blanks around the name are ignored.
    editor->SetValue(QStringLiteral(" Ctrl+S "));
    EXPECT_EQ(rows.ShortCut, ctrlS);
    EXPECT_EQ(editor->GetValue(), ShortCutToText(ctrlS));
    // A value the platform has no name for shows as its number.
    rows.ShortCut = 0x01FFFFFF;
    // Guards the premise: if the platform had a name for this value, the next check would not
    // reach the fallback to a number. 0x01FFFFFF is 33554431 in decimal.
    ASSERT_TRUE(ShortCutToText(int(rows.ShortCut)).isEmpty());
    EXPECT_EQ(editor->GetValue(), QStringLiteral("(33554431)"));
    editor->SetValue(QStringLiteral("(123)"));
    EXPECT_EQ(rows.ShortCut, 123);
    editor->SetValue(QStringLiteral("(none)"));
    EXPECT_EQ(rows.ShortCut, 0);
    // A known value goes in first, so that the check after the refusal can tell that the field was
    // left alone. Unlike the mesh lists, this editor raises its error.
    rows.ShortCut = ctrlS;
    try {
        editor->SetValue(QStringLiteral("no such key"));
        // Reached only when the bad text raises nothing.
        ADD_FAILURE() << "accepted";
    } catch (const EPropertyError& e) {
        EXPECT_EQ(e.Message(), SInvalidPropertyValue);
    }
    EXPECT_EQ(rows.ShortCut, ctrlS);
    QStringList values;
    editor->GetValues([&](const QString& v) { values << v; });
    // One entry for no shortcut, then one for each registered shortcut. The check is fatal because
    // the entries are read by index below.
    ASSERT_EQ(values.size(), 1 + Zuv::RegisteredShortCuts().size());
    EXPECT_EQ(values[0], srNone);
    EXPECT_EQ(values[1], ShortCutToText(ShortCut(Qt::Key_A, Qt::ControlModifier)));
}

TEST_F(CommonEditors, TriggersOfferSixteenStatesAndStoreTheText)
{
    TTestRows rows;
    auto editor = editorOf<TTriggerProperty>(rows, "Trigger");
    QStringList values;
    editor->GetValues([&](const QString& v) { values << v; });
    // Positions 0, 7 and 15 are then compared, which pins the order of the list without repeating
    // all of it.
    ASSERT_EQ(values.size(), 16);
    EXPECT_EQ(values.first(), QStringLiteral("IsChecked=true"));
    EXPECT_EQ(values[7], QStringLiteral("IsMouseOver=false"));
    EXPECT_EQ(values.last(), QStringLiteral("IsVisible=false"));
    editor->SetValue(QStringLiteral("IsMouseOver=true"));
    EXPECT_EQ(rows.Trigger, QStringLiteral("IsMouseOver=true"));
    EXPECT_EQ(editor->GetValue(), QStringLiteral("IsMouseOver=true"));
    EXPECT_TRUE(designer_->IsModified());
    // The sets are compared whole, so an added attribute fails the test as well as a lost one.
    EXPECT_EQ(editor->GetAttributes(), (TPropertyAttributes{paValueList, paMultiSelect, paRevertable}));
}

TEST_F(CommonEditors, AFontFamilyShowsDefaultOnlyWhileNoSelectedFontStoresOneAndTheListIsFontconfigs)
{
    Zuv::TFont a, b;
    TPersistentClass fontClass = Zuv::FindZuvClass(QStringLiteral("TFont"));
    ASSERT_TRUE(fontClass);
    // Made for two objects, so both slots are filled before a value is read.
    IPtr<TFontNameProperty> name(new TFontNameProperty(IPtr<IDesigner>(designer_.get()), 2));
    name->SetPropEntry(0, &a, fontClass->FindProperty("Family"));
    name->SetPropEntry(1, &b, fontClass->FindProperty("Family"));
    IPtr<TFontSizeProperty> size(new TFontSizeProperty(IPtr<IDesigner>(designer_.get()), 2));
    size->SetPropEntry(0, &a, fontClass->FindProperty("Size"));
    size->SetPropEntry(1, &b, fontClass->FindProperty("Size"));
    EXPECT_EQ(name->GetValue(), QStringLiteral("(Default)"));
    EXPECT_EQ(size->GetValue(), QStringLiteral("(Default)"));
    // Only the second font stores a family now, so the two disagree and the row goes blank instead
    // of showing the default text.
    b.Family = QStringLiteral("DejaVu Serif");
    b.Size = 13;
    // The families differ: the row shows no common value.
    EXPECT_EQ(name->GetValue(), QString());
    a.Family = b.Family;
    a.Size = 13;
    EXPECT_EQ(name->GetValue(), QStringLiteral("DejaVu Serif"));
    EXPECT_EQ(size->GetValue(), QStringLiteral("13"));

    // The value list: each installed family once, as fontconfig lists them.
    QProcess fc;
    // Asks fontconfig's own tool for an independent list: the pattern ":" matches every font, and
    // "family" limits the output to the family names.
    fc.start(QStringLiteral("fc-list"), {QStringLiteral(":"), QStringLiteral("family")});
    ASSERT_TRUE(fc.waitForFinished(60000));
    QStringList expected;
    for (const QString& line :
         QString::fromUtf8(fc.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        // A line can hold several names for one font, parted by commas, and the first is the one
        // kept: "DejaVu Sans,DejaVu Sans Light" gives "DejaVu Sans".
        const QString family = line.section(QLatin1Char(','), 0, 0).trimmed();
        // Faces of one family repeat its name, so repeats are dropped.
        if (!expected.contains(family)) expected << family;
    }
    expected.sort(Qt::CaseInsensitive);
    // Two empty lists would compare equal and prove nothing.
    ASSERT_FALSE(expected.isEmpty());
    QStringList listed;
    name->GetValues([&](const QString& v) { listed << v; });
    EXPECT_EQ(listed, expected);
    EXPECT_TRUE(name->GetAttributes().contains(paSortList));
}

TEST_F(CommonEditors, SubObjectRowsShowTheirKindAndTheMeshCollectionOpensADialog)
{
    // These editors get no designer and no object: the text shown is fixed for the kind of row and
    // does not depend on a value.
    EXPECT_EQ(IPtr<TBrushProperty>(new TBrushProperty({}, 1))->GetValue(), QStringLiteral("(Brush)"));
    EXPECT_EQ(IPtr<TPathDataProperty>(new TPathDataProperty({}, 1))->GetValue(), QStringLiteral("(PathData)"));
    EXPECT_EQ(IPtr<TMeshDataProperty>(new TMeshDataProperty({}, 1))->GetValue(), QStringLiteral("(Mesh)"));
    IPtr<TMeshCollectionProperty> meshes(new TMeshCollectionProperty({}, 1));
    EXPECT_EQ(meshes->GetValue(), QStringLiteral("(MeshCollection)"));
    EXPECT_EQ(meshes->GetAttributes(), (TPropertyAttributes{paDialog, paReadOnly}));
    EXPECT_EQ(IPtr<TFontProperty>(new TFontProperty({}, 1))->GetAttributes(),
              (TPropertyAttributes{paSubProperties, paDialog, paMultiSelect, paReadOnly}));
}

TEST_F(CommonEditors, ThePathDesignerPreviewsWhatParsesAndOkWritesTheTextBack)
{
    auto* path = new Zuv::TPath(&root_);
    path->Data.SetData(QStringLiteral("M 0 0 L 10 0 L 10 10 Z"));
    TPersistentClass pathClass = Zuv::FindZuvClass(QStringLiteral("TPath"));
    ASSERT_TRUE(pathClass);
    IPtr<TPathDataProperty> editor(new TPathDataProperty(IPtr<IDesigner>(designer_.get()), 1));
    editor->SetPropEntry(0, path, pathClass->FindProperty("Data"));

    // Typing: the preview follows text that parses and keeps the last
    // path while the text does not parse; Cancel writes nothing.
    QStringList previews;
    kx::DialogAnswer cancel;
    cancel.result = mrCancel;
    cancel.onForm = [&](QWidget* form) {
        auto* memo = form->findChild<QPlainTextEdit*>(QStringLiteral("PathData"));
        ASSERT_TRUE(memo);
        // The global is set while the dialog is open. A fatal check inside the lambda leaves only
        // the lambda; the comparison of the previews after Edit then fails too.
        ASSERT_TRUE(PathDataDesigner);
        previews << PathDataDesigner->PreviewPath->Data.Data();
        memo->setPlainText(QStringLiteral("M 1 1 L 5 5"));
        previews << PathDataDesigner->PreviewPath->Data.Data();
        // The last point lacks its y, so the text does not parse and the third preview repeats the
        // second.
        memo->setPlainText(QStringLiteral("M 1 1 L 5"));
        previews << PathDataDesigner->PreviewPath->Data.Data();
    };
    // The answer has to be queued before Edit, which runs the dialog to its end.
    kx::DialogScript::push(cancel);
    editor->Edit();
    EXPECT_EQ(previews, (QStringList{"M 0,0 L 10,0 L 10,10 Z", "M 1,1 L 5,5", "M 1,1 L 5,5"}));
    EXPECT_EQ(path->Data.Data(), QStringLiteral("M 0,0 L 10,0 L 10,10 Z"));
    EXPECT_FALSE(designer_->IsModified());
    EXPECT_EQ(PathDataDesigner, nullptr);

    // OK (the form's own button) writes the text back and modifies the form.
    kx::DialogAnswer ok;
    ok.onForm = [](QWidget* form) {
        // Relative commands come back as absolute ones: from (2, 2), "h 4" ends at x = 2 + 4,
        // hence "L 6,2".
        form->findChild<QPlainTextEdit*>(QStringLiteral("PathData"))->setPlainText(QStringLiteral("m 2 2 h 4"));
    };
    // No result is given, so the mrOk checked below comes from the button itself.
    ok.press = QStringList{QStringLiteral("Button2")};
    kx::DialogScript::push(ok);
    editor->Edit();
    EXPECT_EQ(path->Data.Data(), QStringLiteral("M 2,2 L 6,2"));
    EXPECT_TRUE(designer_->IsModified());
    // The script was not cleared after the cancelled run, so the accepted dialog is the second
    // entry.
    ASSERT_EQ(kx::DialogScript::asked().size(), 2);
    EXPECT_EQ(kx::DialogScript::asked()[1].caption, QStringLiteral("Path Designer"));
    EXPECT_EQ(kx::DialogScript::asked()[1].result, mrOk);
}

// Stands in for a real dialog: Execute only counts its calls, so the test can see that the verb
// ran it once.
struct TCountingDialog : Zuv::TCommonDialog {
    using Zuv::TCommonDialog::TCommonDialog;
    int runs = 0;
    bool Execute() override
    {
        ++runs;
        return true;
    }
};

TEST_F(CommonEditors, TheDialogAndActionListEditorsHaveOneVerbEach)
{
    auto* dialog = new TCountingDialog(&root_);
    TCommonDialogEditor dialogEditor(dialog, IPtr<IDesigner>(designer_.get()));
    EXPECT_EQ(dialogEditor.GetVerbCount(), 1);
    EXPECT_EQ(dialogEditor.GetVerb(0), STestDialog);
    dialogEditor.ExecuteVerb(0);
    EXPECT_EQ(dialog->runs, 1);

    // The root's name and the list's name together make the caption expected below,
    // "Form1.ActionList1".
    root_.SetName(QStringLiteral("Form1"));
    auto* list = new Zuv::TActionList(&root_);
    list->SetName(QStringLiteral("ActionList1"));
    auto* action = new Zuv::TCustomAction(&root_);
    action->SetName(QStringLiteral("FileExit1"));
    action->Category = QStringLiteral("File");
    list->AddAction(action);
    TActionListEditor listEditor(list, IPtr<IDesigner>(designer_.get()));
    EXPECT_EQ(listEditor.GetVerb(0), SActionListEdit);
    listEditor.ExecuteVerb(0);
    ASSERT_EQ(kx::DialogScript::asked().size(), 1);
    EXPECT_EQ(kx::DialogScript::asked()[0].caption, QStringLiteral("Editing Form1.ActionList1"));
    // Not an action list: an invalid-cast error.
    TActionListEditor wrong(dialog, IPtr<IDesigner>(designer_.get()));
    // The editor accepts the wrong component when it is built; the cast is made, and fails, when
    // the verb runs.
    EXPECT_THROW(wrong.ExecuteVerb(0), EInvalidCast);
}

} // namespace
