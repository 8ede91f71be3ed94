// The resource components on the "Skyhold" page and the field-list editor
// of a data-set resource's KeyFields and ValueFields, over a query of a
// real SQLite file.
#include "skyholdeditors/SkyholdResourceReg.h"

#include "dadovad/Connection.h"
#include "dadovad/GUIxFormsFieldList.h"
#include "dadovad/Manager.h"
#include "hostdesign/DesignRegistry.h"
#include "kxtest/SqliteShell.h"
#include "loom/Dialogs.h"
#include "skyhold/Resources.h"

#include <QListWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

namespace {

// Gives each test a temporary directory with a one-row SQLite database and a connection definition
// named Books that points at it. The connection manager, the dialog script and the editor
// registration are reached through global functions, so whatever SetUp puts there TearDown has to
// take out again, or it would leak into the next test.
class SkyholdResourceRegTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        kx::DialogScript::clear();
        hook = kx::installDesignRegistry();
        SkyholdResourceReg::Register();
        // Both names are set before Load and point into the fresh directory, so the tests do not
        // depend on definitions already on the machine.
        DVManager().SetConnectionDefFileName(dir.filePath(QStringLiteral("definitions.dvdef")));
        DVManager().SetDriverDefFileName(dir.filePath(QStringLiteral("drivers.dvdef")));
        DVManager().Load();
        const QString file = dir.filePath(QStringLiteral("books.sqlite"));
        kxtest::RunSqliteShell(file, "CREATE TABLE Books (Id INTEGER, Title TEXT, Author TEXT);\n"
                                     "INSERT INTO Books VALUES (1, 'Dune', 'Herbert');\n");
        DVManager().AddConnectionDef(QStringLiteral("Books"), QStringLiteral("SQLite"),
                                     {{QStringLiteral("Database"), file}}, false);
    }
    void TearDown() override
    {
        // Destroys the connection, query and resources that a test created with root as owner.
        // This comes first so that they are gone before their definition is cleared and before the
        // directory is deleted along with the database file.
        root.DestroyComponents();
        SkyholdResourceReg::finalization();
        hook.reset();
        DVManager().GetConnectionDefs().Clear();
        kx::DialogScript::clear();
    }

    // The connection and the query belong to root, so callers must not delete them. The column
    // order of the select, Id, Title, Author, is the order the dialog test expects its rows in.
    TDVQuery* openQuery()
    {
        auto* connection = new TDVConnection(&root);
        connection->SetConnectionDefName(QStringLiteral("Books"));
        auto* query = new TDVQuery(&root);
        query->Connection = connection;
        query->SQL = QStringLiteral("select Id, Title, Author from Books");
        query->Open();
        return query;
    }

    // Finds a property by walking those of a selection that holds just this item. The result is
    // null when no name matches, and the tests dereference it directly, so a misspelt name crashes
    // rather than fails.
    IPtr<IProperty> row(TPersistent* item, const QString& name)
    {
        IPtr<IDesignerSelections> sel(new TDesignerSelections);
        sel->Add(item);
        IPtr<IProperty> found;
        GetComponentProperties(sel, designer, [&](const IPtr<IProperty>& p) {
            if (p->GetName() == name) found = p;
        });
        return found;
    }

    // Ticks exactly the named rows of the dialog and presses a button.
    static kx::DialogAnswer tick(const QStringList& names, const char* button)
    {
        kx::DialogAnswer a;
        // The names are captured by copy because the lambda runs when the dialog opens, after tick
        // has returned.
        a.onForm = [names](QWidget* form) {
            auto* list = form->findChild<QListWidget*>(QStringLiteral("FieldList"));
            ASSERT_TRUE(list);
            // Rows are set both ways, so ticks that came from the current property value do not
            // survive. The comparison is case-sensitive.
            for (int i = 0; i < list->count(); ++i)
                list->item(i)->setCheckState(names.contains(list->item(i)->text()) ? Qt::Checked : Qt::Unchecked);
        };
        a.press = {QString::fromLatin1(button)};
        a.result = mrCancel;
        return a;
    }

    QTemporaryDir dir;
    kx::RegistrationHandle hook;
    TComponent root;
    // Takes the address of root, so it is declared after it and destroyed before it.
    IPtr<IDesigner> designer{new TRootDesigner(&root)};
};

TEST_F(SkyholdResourceRegTest, TheComponentsAndTheirEditors)
{
    const QList<TPaletteEntry> page = PaletteEntries(QStringLiteral("Skyhold"));
    ASSERT_EQ(page.size(), 2);
    EXPECT_EQ(page[0].Class, TSkyholdFileResource::Class());
    EXPECT_EQ(page[1].Class, TSkyholdDataSetResource::Class());
    for (const char* name : {"KeyFields", "ValueFields"})
        EXPECT_EQ(GetEditorClass(QStringLiteral("string"), TSkyholdDataSetResource::Class(), QString::fromLatin1(name)),
                  &SkyholdResourceReg::TFieldsProp::Class)
            << name;
    // A string property that has no editor registered, which shows the lookup depends on class and
    // name and not on the type alone.
    EXPECT_FALSE(
        GetEditorClass(QStringLiteral("string"), TSkyholdFileResource::Class(), QStringLiteral("PathTemplate")));
    auto* resource = new TSkyholdDataSetResource(&root);
    const TPropertyAttributes a = row(resource, QStringLiteral("KeyFields"))->GetAttributes();
    EXPECT_TRUE(a.contains(paDialog) && a.contains(paMultiSelect));
    SkyholdResourceReg::finalization();
    EXPECT_TRUE(PaletteEntries(QStringLiteral("Skyhold")).isEmpty());
    // Registers again so that the finalization in TearDown starts from the same state as in the
    // other tests.
    SkyholdResourceReg::Register();
}

// No answer is scripted here, so the empty list of asked dialogs proves that Edit returned without
// opening one.
TEST_F(SkyholdResourceRegTest, WithoutADataSetTheEditorDoesNothing)
{
    auto* resource = new TSkyholdDataSetResource(&root);
    resource->KeyFields = QStringLiteral("Id");
    row(resource, QStringLiteral("KeyFields"))->Edit();
    EXPECT_TRUE(kx::DialogScript::asked().isEmpty());
    EXPECT_EQ(resource->KeyFields, QStringLiteral("Id"));
}

TEST_F(SkyholdResourceRegTest, TheFieldListDialogChoosesTheFields)
{
    auto* resource = new TSkyholdDataSetResource(&root);
    resource->SetDataSet(openQuery());
    // Written in lower case on purpose: the row Id must still come up ticked, and the value
    // written back takes the field's own spelling.
    resource->KeyFields = QStringLiteral("id");

    // The dialog lists the fields, the current one ticked; OK takes the ticks in field order.
    kx::DialogAnswer a = tick({QStringLiteral("Author"), QStringLiteral("Id")}, "ButtonOK");
    QStringList seen;
    // The original handler is copied before onForm is replaced, so the wrapper can record the rows
    // as first shown and only then apply the ticks.
    const auto fill = a.onForm;
    a.onForm = [&seen, fill](QWidget* form) {
        auto* list = form->findChild<QListWidget*>(QStringLiteral("FieldList"));
        for (int i = 0; list && i < list->count(); ++i)
            seen << list->item(i)->text()
                        + (list->item(i)->checkState() == Qt::Checked ? QStringLiteral("+") : QString());
        fill(form);
    };
    kx::DialogScript::push(a);
    row(resource, QStringLiteral("KeyFields"))->Edit();
    ASSERT_EQ(kx::DialogScript::asked().size(), 1);
    EXPECT_EQ(kx::DialogScript::asked()[0].caption, QStringLiteral("Select field names"));
    EXPECT_EQ(seen, (QStringList{QStringLiteral("Id+"), QStringLiteral("Title"), QStringLiteral("Author")}));
    EXPECT_EQ(resource->KeyFields, QStringLiteral("Id;Author"));

    // Cancel keeps the value.
    kx::DialogScript::push(tick({QStringLiteral("Title")}, "ButtonCancel"));
    row(resource, QStringLiteral("ValueFields"))->Edit();
    EXPECT_EQ(resource->ValueFields, QString());
    kx::DialogScript::push(tick({QStringLiteral("Title"), QStringLiteral("Author")}, "ButtonOK"));
    row(resource, QStringLiteral("ValueFields"))->Edit();
    EXPECT_EQ(resource->ValueFields, QStringLiteral("Title;Author"));
}

// The text "Legacy; title ;" is split at the semicolons and trimmed, and the empty last piece is
// dropped. "title" ticks the existing row Title, while Legacy matches no field and is appended as
// a third, ticked row. Value joins the ticked rows in row order, hence "Title;Legacy" and not the
// order given.
TEST(SkyholdFieldListTest, NamesTheDataSetLacksAreKeptTicked)
{
    TfrmDVGUIxFormsFieldList form;
    form.LoadFields({QStringLiteral("Id"), QStringLiteral("Title")}, QStringLiteral("Legacy; title ;"));
    ASSERT_EQ(form.FieldList->count(), 3);
    EXPECT_EQ(form.FieldList->item(2)->text(), QStringLiteral("Legacy"));
    EXPECT_EQ(form.Value(), QStringLiteral("Title;Legacy"));
    // A second load replaces the rows of the first, including the appended one.
    form.LoadFields({}, QString());
    EXPECT_EQ(form.FieldList->count(), 0);
    EXPECT_EQ(form.Value(), QString());
}

} // namespace
