// Parameter lists of any component in the collection editor, without the
// move buttons, and the data sets' parameters kept with the form.
#include "sqldrivereditors/SqlParamsEditors.h"
#include "sqldrivereditors/SqlReg.h"

#include "hostdesign/DesignRegistry.h"
#include "hostdesign/ObjectInspector.h"
#include "kxtest/QtPrinters.h"
#include "loom/Dialogs.h"
#include "rtl/ObjectStream.h"
#include "vevizeriv/Classes.h"
#include "vevizeriv/SqlExpr.h"

#include <QListWidget>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

class TParamsForm : public TComponent {
public:
    using TComponent::TComponent;
    // Hands every owned component to the writer. This is how the query gets into the stream when
    // the form is written as a root.
    void GetChildren(const std::function<void(TComponent*)>& proc, TComponent*) override
    {
        for (int i = 0; i < ComponentCount(); ++i) proc(Components(i));
    }
};

// The rows carry the index as well as the name, for example "0 - Id", so the tests see the
// renumbering after a deletion.
QStringList paramRows(QListWidget* list)
{
    QStringList r;
    for (int i = 0; i < list->count(); ++i) r << list->item(i)->text();
    return r;
}

// The root is a TParamsForm, so the same fixture serves the editor test and the streaming test.
class SqlParamsEditorsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        hook = kx::installDesignRegistry();
        SqlReg::Register();
        kx::DialogScript::clear();
        root.SetName(QStringLiteral("DataModule1"));
        designer = IPtr<IDesigner>(new TRootDesigner(&root));
    }
    void TearDown() override
    {
        kx::DialogScript::clear();
        SqlReg::finalization();
        hook.reset();
    }
    kx::RegistrationHandle hook;
    TParamsForm root;
    IPtr<IDesigner> designer;
};

} // namespace

TEST_F(SqlParamsEditorsTest, EveryDataSetsParamsOpenWithoutMoveButtons)
{
    // Covers four classes that carry a Params list; the same editor is expected for each, with the
    // same behaviour.
    std::vector<TSQLDataSet*> sets{new TSQLDataSet(&root), new TSQLQuery(&root), new TSQLStoredProc(&root),
                                   new TSqlServerMethod(&root)};
    for (TSQLDataSet* set : sets) {
        set->SetName(QStringLiteral("Set%1").arg(set->Params.Count() + root.ComponentCount()));
        // One named parameter gives the editor a row that can be recognized before the edit and
        // missed after it.
        set->Params.CreateParam(ftInteger, QStringLiteral("Id"), ptInput);
        TInspectorRows rows;
        IPtr<IDesignerSelections> selection(new TDesignerSelections);
        selection->Add(set);
        rows.SetSelection(IPtr<IPropListBoxSelection>(new TComponentPropInspSelection(designer, selection)));
        const int row = rows.Find(QStringLiteral("Params"));
        ASSERT_GE(row, 0) << set->Name().toStdString();
        EXPECT_EQ(rows.Value(row), "(TParams)");
        QStringList before, after;
        // Both flags start at the wrong value, so the checks below fail if the form callback never
        // runs.
        bool moveShown = true, addShown = false;
        kx::DialogAnswer answer;
        answer.onForm = [&](QWidget* form) {
            auto* list = form->findChild<QListWidget*>("ItemList");
            // Visibility is asked relative to the form, which gives the button's own state even if
            // the form is not on screen.
            moveShown = form->findChild<QPushButton*>("MoveUpButton")->isVisibleTo(form)
                        || form->findChild<QPushButton*>("MoveDownButton")->isVisibleTo(form);
            addShown = form->findChild<QPushButton*>("AddButton")->isVisibleTo(form);
            before = paramRows(list);
            // One row plus two added ones makes three. Deleting row 0 then removes Id and leaves
            // two unnamed parameters, renumbered from 0.
            form->findChild<QPushButton*>("AddButton")->click();
            form->findChild<QPushButton*>("AddButton")->click();
            list->setCurrentRow(0);
            form->findChild<QPushButton*>("DeleteButton")->click();
            form->findChild<QPushButton*>("MoveDownButton")->click(); // hidden: does nothing
            after = paramRows(list);
        };
        answer.press = {QStringLiteral("CloseButton")};
        kx::DialogScript::push(answer);
        rows.Edit(row);
        EXPECT_FALSE(moveShown);
        EXPECT_TRUE(addShown);
        EXPECT_EQ(before, QStringList({"0 - Id"}));
        EXPECT_EQ(after, QStringList({"0 - ", "1 - "}));
        // The dialog is left through its Close button and the changes are in the data set: one
        // parameter, plus two, minus one.
        EXPECT_EQ(set->Params.Count(), 2);
    }
    EXPECT_TRUE(designer->IsModified());
}

TEST_F(SqlParamsEditorsTest, ParametersStreamWithTheFormAndADamagedListChangesNothing)
{
    // The class description lives on the stack and is registered by address, so it has to be
    // unregistered before the test returns.
    TPersistentClassInfo formClass;
    formClass.ClassName = "TParamsForm";
    formClass.Create = [](TComponent* owner) -> TComponent* { return new TParamsForm(owner); };
    RegisterClass<TParamsForm>(&formClass);
    root.SetName(QStringLiteral("ParamsForm"));
    auto* query = new TSQLQuery(&root);
    query->SetName(QStringLiteral("Orders"));
    query->Params.CreateParam(ftInteger, QStringLiteral("Id"), ptInput);
    // Differs from the first parameter in type, direction and name, so mixed-up entries or values
    // left at a default would show after reading.
    query->Params.CreateParam(ftString, QStringLiteral("Zoë's name"), ptOutput);
    const QByteArray binary = WriteRootComponent(root);
    const QByteArray text = ObjectBinaryToText(binary);
    // The list is written as a defined property of its own, named Params.Items, and it has to show
    // up in the text form too.
    EXPECT_TRUE(text.contains("Params.Items = (")) << text.constData();

    TParamsForm read;
    ReadRootComponent(binary, 0, &read);
    auto* q = dynamic_cast<TSQLQuery*>(read.FindComponent(QStringLiteral("Orders")));
    // Null if the query was not found or came back as another class. It is fatal because the
    // pointer is used right after.
    ASSERT_TRUE(q);
    ASSERT_EQ(q->Params.Count(), 2);
    EXPECT_EQ(q->Params.Items(1)->Name(), QStringLiteral("Zoë's name"));
    EXPECT_EQ(q->Params.Items(1)->DataType, ftString);
    EXPECT_EQ(q->Params.Items(1)->ParamType, ptOutput);
    EXPECT_EQ(q->Params.Items(0)->DataType, ftInteger);

    // A direction or a field type out of range: the reader's error, the
    // parameters kept.
    TParamsObject holder(q->Params);
    // Each pair spoils one value and keeps the other plausible: direction 9 with type 1, then
    // types -1 and 4000 with direction 1. That covers both ends of the type range.
    for (const auto& [type, direction] : {std::pair<qint64, qint64>{1, 9}, {-1, 1}, {4000, 1}}) {
        TWriter w;
        // The outer list holds the parameters and the inner one a single parameter: its name, its
        // type and its direction, in that order.
        w.WriteListBegin();
        w.WriteListBegin();
        w.WriteString(QStringLiteral("Id"));
        w.WriteInteger(type);
        w.WriteInteger(direction);
        w.WriteListEnd();
        w.WriteListEnd();
        TReader r(w.Data());
        EXPECT_THROW(r.ReadDefinedProperty("Items", holder), EReadError) << type << " " << direction;
        // The damaged list has one entry and the query has two, so a reader that cleared or
        // replaced the parameters before checking the values would change this count.
        EXPECT_EQ(q->Params.Count(), 2);
        EXPECT_EQ(q->Params.Items(1)->Name(), QStringLiteral("Zoë's name"));
    }
    UnRegisterClass(&formClass);
}
