// The method frame over a method admin whose parameters are plain
// parameter objects: the list and its names, accessors per parameter,
// values loaded and stored by property type, clearing, the type rows, the
// output shown after a run, and the edit actions.
#include "dbviewquilldriver/MethodsFrameForm.h"
#include "dbviewquilldriver/TableCreator.h"

#include "data/ClientDataSet.h"
#include "data/Params.h"
#include "hostdesign/ComponentRoot.h"
#include "kxtest/QtPrinters.h"
#include "rtl/Exceptions.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>

#include <limits>

namespace {

using MethodsFrameForm::TMethodsFrame;
using namespace TableIntf;

// An admin over a fixed parameter collection; a run doubles the 32-bit
// input into every output.
class TParamsAdmin : public TInterfacedObject, public IMethodAdmin {
public:
    KX_INTERFACES(IMethodAdmin)
    TParamsAdmin() : whole(&params) {}
    QStringList GetTypes() override { return {}; }
    qint32 GetTypeIndex(const QString&) override { return -1; }
    QString GetTypeName(qint32) override { return {}; }
    TConnectionObject* GetConnection() override { return nullptr; }
    void RemoveMethod(const QString&, const QString&) override {}
    void ExecuteMethod(const QString&, const QString&, TParamInfoArray& Params) override
    {
        ran = Params;
        if (run) {
            run(params);
            return;
        }
        for (int i = 0; i < params.Count(); ++i)
            if (params[i]->ParamType != ptInput)
                params[i]->SetAsInteger(params.FindParam("A") ? params.FindParam("A")->AsInteger() * 2 : 0);
    }
    TParamInfoArray GetParamInfoArray(TMethodObject*) override
    {
        TParamInfoArray infos;
        for (int i = 0; i < params.Count(); ++i) {
            TParamInfo info;
            info.ParamName = params[i]->Name();
            info.ParamIndex = i;
            info.TypeName = FieldTypeName(params[i]->DataType);
            info.Direction = ParamTypeName(params[i]->ParamType);
            infos << info;
        }
        return infos;
    }
    QStringList GetParamGetters(const QString&, const QString&) override
    {
        return {"AsBlob", "AsBoolean", "AsFloat", "AsInteger", "AsLargeInt", "AsString"};
    }
    QStringList GetParamSetters(const QString& s, const QString& m) override { return GetParamGetters(s, m); }
    QObject* GetParamObj(const QString&, const QString&, const TParamInfo& AParamInfo) override
    {
        if (AParamInfo.ParamName.isEmpty() && AParamInfo.ParamIndex == -1) return &whole;
        if (!AParamInfo.ParamName.isEmpty()) return params.ParamByName(AParamInfo.ParamName);
        return params[AParamInfo.ParamIndex];
    }
    QString GetValueFrameClass() override { return {}; }

    TParams params;
    TableCreator::TParamsObject whole;
    TParamInfoArray ran;
    // Replaces the doubling run when set.
    std::function<void(TParams&)> run;
};

class QuillMethodsFrameTest : public ::testing::Test {
protected:
    TParam* add(const QString& name, TFieldType type, TParamType direction)
    {
        return admin->params.CreateParam(type, name, direction);
    }
    void bind() { frame.InitMethod(nullptr, nullptr, IPtr<IMethodAdmin>(admin)); }
    QStringList listed() const
    {
        QStringList texts;
        for (int i = 0; i < frame.ListBox1->count(); ++i) texts << frame.ListBox1->item(i)->text();
        return texts;
    }
    void select(int row)
    {
        frame.ListBox1->setCurrentRow(row);
        frame.ListBox1Click();
    }
    void choose(const QString& accessor)
    {
        frame.ComboBox1->setCurrentIndex(frame.ComboBox1->findText(accessor));
        frame.ComboBox1Change();
    }
    void type(const QString& text)
    {
        frame.Edit1->setText(text);
        frame.Edit1Change();
    }

    TParamsAdmin* admin = new TParamsAdmin;
    TMethodsFrame frame;
};

// Names, unnamed parameters by index, duplicates dropped; the first
// parameter is selected without its value loaded.
TEST_F(QuillMethodsFrameTest, ListsEachParameterOnce)
{
    add("CUSTNO", ftInteger, ptInput)->SetAsInteger(5);
    add("", ftString, ptOutput);
    add("", ftString, ptInput);
    add("CUSTNO", ftString, ptInput);
    add("CUSTNO", ftString, ptOutput);
    bind();
    EXPECT_EQ(listed(), QStringList({"CUSTNO (ptInput)", "(Unnamed Param 1) (ptOutput)", "(Unnamed Param 2) (ptInput)",
                                     "CUSTNO (ptOutput)"}));
    EXPECT_EQ(frame.Params().size(), 4u);
    EXPECT_EQ(frame.ListBox1->currentRow(), 0);
    EXPECT_TRUE(frame.Loaded());
    EXPECT_TRUE(frame.Edit1->text().isEmpty());
    EXPECT_EQ(frame.ComboBox1->currentText(), "AsString");
    EXPECT_EQ(frame.ValueListEditor1->item(0, 1)->text(), "ftInteger");

    select(0);
    EXPECT_EQ(frame.Edit1->text(), "5");
    // Binding again starts afresh.
    admin->params.Clear();
    bind();
    EXPECT_TRUE(listed().isEmpty());
    EXPECT_EQ(frame.ComboBox1->count(), 6);
}

// The accessor is remembered per parameter; the others read "AsString".
// Values are shown by the property's type.
TEST_F(QuillMethodsFrameTest, LoadsByTheChosenAccessor)
{
    add("A", ftFloat, ptInput)->SetAsFloat(2.5);
    add("B", ftBoolean, ptInput)->SetAsBoolean(true);
    add("Big", ftLargeint, ptInput)->SetAsLargeInt(std::numeric_limits<qint64>::max());
    bind();
    select(0);
    EXPECT_EQ(frame.Edit1->text(), "2.5");
    choose("AsInteger");
    EXPECT_EQ(frame.Edit1->text(), "2");
    select(1);
    EXPECT_EQ(frame.ComboBox1->currentText(), "AsString");
    choose("AsBoolean");
    EXPECT_EQ(frame.Edit1->text(), "True");
    select(2);
    EXPECT_EQ(frame.Edit1->text(), "9223372036854775807");
    choose("AsLargeInt");
    EXPECT_EQ(frame.Edit1->text(), "9223372036854775807");
    select(0);
    EXPECT_EQ(frame.ComboBox1->currentText(), "AsInteger");
    EXPECT_FALSE(frame.HasData());
}

// A binary parameter shows its type, read-only, whatever the accessor.
TEST_F(QuillMethodsFrameTest, BinaryParametersShowTheirType)
{
    add("Picture", ftBlob, ptOutput)->SetAsBlob("\x01\x02");
    add("Raw", ftBytes, ptInput);
    add("Name", ftString, ptInput)->SetAsString("x");
    bind();
    for (const char* accessor : {"AsString", "AsBlob", "AsInteger"}) {
        SCOPED_TRACE(accessor);
        select(0);
        // Bytes read as a number: the conversion error, and still the type.
        if (QLatin1String(accessor) == QLatin1String("AsInteger")) {
            EXPECT_THROW(choose(accessor), EConvertError);
        } else {
            choose(accessor);
        }
        EXPECT_EQ(frame.Edit1->text(), "(Blob)");
        EXPECT_TRUE(frame.Edit1->isReadOnly());
    }
    select(1);
    EXPECT_EQ(frame.Edit1->text(), "(Bytes)");
    select(2);
    EXPECT_EQ(frame.Edit1->text(), "x");
    EXPECT_FALSE(frame.Edit1->isReadOnly());
}

// Storing converts by the property's type; 64-bit values are written
// whole; an edit left without typing, and an output, are not written; a
// text the type does not take raises the conversion error.
TEST_F(QuillMethodsFrameTest, StoresByThePropertyType)
{
    TParam* a = add("A", ftInteger, ptInput);
    TParam* big = add("Big", ftLargeint, ptInputOutput);
    TParam* out = add("Out", ftString, ptOutput);
    bind();
    const struct {
        int row;
        const char* accessor;
        const char* text;
        QVariant (*read)(TParam*);
        QVariant expected;
    } cases[] = {
        {0, "AsInteger", "42", [](TParam* p) { return QVariant(p->AsInteger()); }, 42},
        {0, "AsFloat", "1.25", [](TParam* p) { return QVariant(p->AsFloat()); }, 1.25},
        {0, "AsBoolean", "false", [](TParam* p) { return QVariant(p->AsBoolean()); }, false},
        {0, "AsBoolean", "True", [](TParam* p) { return QVariant(p->AsBoolean()); }, true},
        {0, "AsString", "abc", [](TParam* p) { return QVariant(p->AsString()); }, "abc"},
        {1, "AsLargeInt", "9007199254740993", [](TParam* p) { return QVariant(p->AsLargeInt()); },
         qint64(9007199254740993LL)},
        {1, "AsLargeInt", "-9223372036854775808", [](TParam* p) { return QVariant(p->AsLargeInt()); },
         std::numeric_limits<qint64>::min()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        select(c.row);
        choose(c.accessor);
        type(c.text);
        frame.Edit1Exit();
        EXPECT_EQ(c.read(c.row == 0 ? a : big), c.expected);
    }
    EXPECT_EQ(big->DataType, ftLargeint);

    // Leaving without typing writes nothing.
    select(0);
    choose("AsString");
    a->SetAsString("kept");
    frame.Edit1->setText("never typed");
    frame.Edit1Exit();
    EXPECT_EQ(a->AsString(), "kept");

    // An output is not written.
    select(2);
    type("x");
    frame.Edit1Exit();
    EXPECT_TRUE(out->IsNull());

    // Conversion errors, at the next store; the value stays.
    for (const char* accessor : {"AsInteger", "AsLargeInt", "AsFloat", "AsBoolean"}) {
        SCOPED_TRACE(accessor);
        a->SetAsInteger(7);
        select(0);
        choose(accessor);
        type("seven");
        EXPECT_THROW(frame.SetValue(), EConvertError);
        EXPECT_EQ(a->AsInteger(), 7);
    }
    select(0);
    choose("AsInteger");
    type("99999999999");
    EXPECT_THROW(frame.SetValue(), EConvertError);
}

// Clear makes the value null and shows it again; the type rows change the
// record and an input's precision and scale.
TEST_F(QuillMethodsFrameTest, ClearsAndEditsTheTypeRows)
{
    TParam* a = add("A", ftFloat, ptInput);
    TParam* out = add("Out", ftFloat, ptOutput);
    a->SetAsFloat(3);
    bind();
    select(0);
    frame.ClearMenuItemClick();
    EXPECT_TRUE(a->IsNull());
    EXPECT_EQ(frame.Edit1->text(), "");
    EXPECT_FALSE(frame.HasData());

    frame.ValueListEditor1SetEditText(1, 1, "ftBCD");
    frame.ValueListEditor1SetEditText(1, 2, "12");
    frame.ValueListEditor1SetEditText(1, 3, "4");
    frame.ValueListEditor1SetEditText(0, 2, "99"); // the key column
    frame.ValueListEditor1SetEditText(1, 2, "");   // no value
    const TParamInfo& info = frame.Params().at("A (ptInput)");
    EXPECT_EQ(info.TypeName, "ftBCD");
    EXPECT_EQ(info.Precision, 12);
    EXPECT_EQ(info.Scale, 4);
    EXPECT_EQ(a->Precision, 12);
    EXPECT_EQ(a->NumericScale, 4);
    EXPECT_THROW(frame.ValueListEditor1SetEditText(1, 2, "twelve"), EConvertError);
    EXPECT_EQ(frame.Params().at("A (ptInput)").Precision, 12);

    select(1);
    frame.ValueListEditor1SetEditText(1, 2, "5");
    EXPECT_EQ(frame.Params().at("Out (ptOutput)").Precision, 5);
    EXPECT_EQ(out->Precision, 0);
}

// A run stores the pending edit, passes every record, selects the first
// output and shows one row of all parameters.
TEST_F(QuillMethodsFrameTest, ExecutionShowsTheOutputs)
{
    add("A", ftInteger, ptInput);
    add("Doubled", ftInteger, ptOutput);
    add("Note", ftString, ptInput)->SetAsString("n");
    bind();
    frame.resize(600, 400);
    select(0);
    type("21");
    frame.ButtonExecuteClick();
    EXPECT_EQ(admin->ran.size(), 3);
    EXPECT_EQ(frame.ListBox1->currentRow(), 1);
    EXPECT_EQ(frame.Edit1->text(), "42");
    ASSERT_TRUE(frame.ClientDataSet1.Active());
    EXPECT_EQ(frame.ClientDataSet1.RecordCount(), 1);
    const QStringList expected{"A", "Doubled", "Note"};
    const QStringList values{"21", "42", "n"};
    ASSERT_EQ(frame.ClientDataSet1.FieldCount(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(frame.ClientDataSet1.Fields(i)->FieldName(), expected[i]);
        EXPECT_EQ(frame.ClientDataSet1.Fields(i)->AsString(), values[i]);
    }
    // A second run shows the new values in the same grid.
    select(0);
    type("5");
    frame.ButtonExecuteClick();
    EXPECT_EQ(frame.ClientDataSet1.Fields(1)->AsString(), "10");
    EXPECT_EQ(frame.DBGrid1->model()->columnCount(), 3);
}

// A data-set output is selected after the run and its rows fill the grid;
// a run that leaves it without rows shows an empty, closed grid.
TEST_F(QuillMethodsFrameTest, ADataSetOutputFillsTheGrid)
{
    add("Min", ftInteger, ptInput);
    add("Rows", ftDataSet, ptResult);
    admin->run = [](TParams& p) {
        const int min = p.ParamByName("Min")->AsInteger();
        std::vector<std::vector<Variant>> rows;
        for (int n = min; n < 4; ++n) rows.push_back({Variant(n), Variant(QStringLiteral("row %1").arg(n))});
        auto data = std::make_shared<TClientDataSet>();
        data->SetProvider(std::make_unique<TRowsProvider>(
            std::vector<TFieldDef>{TFieldDef("N", ftInteger, 0), TFieldDef("Text", ftWideString, 10)},
            std::move(rows)));
        p.ParamByName("Rows")->SetAsDataSet(data);
    };
    bind();
    frame.resize(600, 400);
    type("1");
    frame.ButtonExecuteClick();
    EXPECT_EQ(frame.ListBox1->currentItem()->text(), "Rows (ptResult)");
    EXPECT_EQ(frame.Edit1->text(), "");
    ASSERT_TRUE(frame.ClientDataSet1.Active());
    EXPECT_EQ(frame.ClientDataSet1.FieldNames(), QStringList({"N", "Text"}));
    EXPECT_EQ(frame.ClientDataSet1.RecordCount(), 3);
    EXPECT_EQ(frame.ClientDataSet1.FieldByName("Text")->AsString(), "row 1");
    EXPECT_EQ(frame.DBGrid1->model()->rowCount(), 3);

    admin->run = [](TParams& p) { p.ParamByName("Rows")->Clear(); };
    frame.ButtonExecuteClick();
    EXPECT_FALSE(frame.ClientDataSet1.Active());
    EXPECT_TRUE(frame.Panel3->isVisibleTo(&frame));
}

// With inputs only, the selection stays.
TEST_F(QuillMethodsFrameTest, InputsOnlyKeepTheSelection)
{
    add("A", ftInteger, ptInput);
    add("B", ftInteger, ptInput);
    bind();
    select(1);
    frame.ButtonExecuteClick();
    EXPECT_EQ(frame.ListBox1->currentRow(), 1);
    EXPECT_EQ(frame.ClientDataSet1.FieldCount(), 2);
}

// The columns share the grid's width; none is narrower than its title.
TEST_F(QuillMethodsFrameTest, ColumnsFillTheGrid)
{
    add("A", ftInteger, ptInput);
    add("A rather long parameter name", ftInteger, ptInput);
    bind();
    frame.resize(800, 400);
    frame.show();
    frame.ButtonExecuteClick();
    QApplication::processEvents();
    const int client = frame.DBGrid1->viewport()->width();
    const QFontMetrics fm = frame.DBGrid1->horizontalHeader()->fontMetrics();
    const int titles = fm.horizontalAdvance("A") + fm.horizontalAdvance("A rather long parameter name");
    const int share = (client - titles - 2) / 2;
    EXPECT_EQ(frame.DBGrid1->columnWidth(0), fm.horizontalAdvance("A") + share);
    EXPECT_EQ(frame.DBGrid1->columnWidth(1), fm.horizontalAdvance("A rather long parameter name") + share);
}

// Edit actions reach the focused value edit; nothing focused: none.
TEST_F(QuillMethodsFrameTest, EditActionsOnTheValueEdit)
{
    add("A", ftString, ptInput)->SetAsString("hello");
    bind();
    select(0);
    EXPECT_EQ(frame.GetEditState(), 0);
    EXPECT_FALSE(frame.EditAction(eaSelectAll));
    frame.show();
    frame.activateWindow();
    frame.Edit1->setFocus();
    QApplication::processEvents();
    if (!frame.Edit1->hasFocus()) GTEST_FAIL() << "the value edit took no focus";
    QApplication::clipboard()->setText("clip");
    EXPECT_TRUE(frame.EditAction(eaSelectAll));
    EXPECT_EQ(frame.GetEditState() & (esCanCopy | esCanCut | esCanDelete | esCanPaste),
              esCanCopy | esCanCut | esCanDelete | esCanPaste);
    EXPECT_TRUE(frame.EditAction(eaPaste));
    EXPECT_EQ(frame.Edit1->text(), "clip");
    EXPECT_FALSE(frame.EditAction(eaRedo));
    EXPECT_FALSE(frame.EditAction(eaPrint));
}

} // namespace
