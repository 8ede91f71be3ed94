// Journey: the application server's resource components on a module.
// With every package loaded, the palette's "Skyhold" page lists the file
// and data-set resources.  On a module opened with File > Open in its
// designer, a person drops a data-set resource next to a DadoVAD query of an SQLite file: its KeyFields row does nothing while the
// resource has no data set; once the DataSet row names the query, the row
// opens "Select field names" with the query's fields, the current key
// ticked; ticking a second field and OK sets both in field order; Cancel
// on the ValueFields row leaves it empty.
#include "JourneyHost.h"
#include "JourneySteps.h"

#include "dadovad/Connection.h"
#include "hostdesign/ComponentRoot.h"
#include "hostdesign/DesignRegistry.h"
#include "hostdesign/PropertyEditors.h"
#include "kxtest/SqliteShell.h"
#include "loom/Classes.h"
#include "loom/Dialogs.h"

#include <QFile>
#include <QListWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

namespace journeys {
namespace {

std::map<QString, IPtr<IProperty>> rowsOf(const IPtr<IDesigner>& designer, TPersistent* selected)
{
    IPtr<IDesignerSelections> sel(new TDesignerSelections);
    sel->Add(selected);
    std::map<QString, IPtr<IProperty>> rows;
    GetComponentProperties(sel, designer, [&](const IPtr<IProperty>& p) { rows[p->GetName()] = p; });
    return rows;
}

} // namespace

TEST(Journey, ADataSetResourcesKeyFieldsArePickedFromItsQuerysFields)
{
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    const QString db = work.filePath(QStringLiteral("library.sqlite"));
    kxtest::RunSqliteShell(db, "CREATE TABLE Books (Id INTEGER, Title TEXT, Author TEXT);\n"
                               "INSERT INTO Books VALUES (1, 'Dune', 'Herbert');\n");
    const QString definitions = work.filePath(QStringLiteral("definitions.dvdef"));
    {
        QFile f(definitions);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("[Library]\nDriverID=SQLite\nDatabase=%1\n").arg(db).toUtf8());
    }
    qputenv("KPX_DADOVAD_DEFINITIONS", QFile::encodeName(definitions));
    qputenv("KPX_DADOVAD_DRIVERS", QFile::encodeName(work.filePath(QStringLiteral("drivers.dvdef"))));
    const QString moduleFile = work.filePath(QStringLiteral("BooksResource1.ofm"));
    {
        QFile f(moduleFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("object BooksResource1: TBooksResource1\nend\n");
    }
    JourneyHost host;
    ASSERT_TRUE(host.errors().isEmpty()) << host.errors().join('\n').toStdString();
    kx::DialogScript::clear();

    const QList<TPaletteEntry> page = PaletteEntries(QStringLiteral("Skyhold"));
    ASSERT_EQ(page.size(), 2);
    EXPECT_EQ(page[0].Class->ClassName, QByteArray("TSkyholdFileResource"));
    EXPECT_EQ(page[1].Class->ClassName, QByteArray("TSkyholdDataSetResource"));
    EXPECT_EQ(page[1].Package, QStringLiteral("skyholdeditors"));

    // The module, opened with File > Open in the designer of its kind.
    const IPtr<IRoot> root = openFormWithFileMenu(host, moduleFile);
    ASSERT_TRUE(root);
    EXPECT_EQ(root->GetRootComponent()->Name(), QStringLiteral("BooksResource1"));
    const IPtr<IDesigner> designer = Supports<IDesigner>(root);
    ASSERT_TRUE(designer);
    kx::DialogScript::clear();
    TComponent* connection = designer->CreateComponent(GetClass(QStringLiteral("TDVConnection")));
    ASSERT_TRUE(connection);
    rowsOf(designer, connection)[QStringLiteral("ConnectionDefName")]->SetValue(QStringLiteral("Library"));
    auto* query = dynamic_cast<TDVQuery*>(designer->CreateComponent(GetClass(QStringLiteral("TDVQuery"))));
    ASSERT_TRUE(query);
    rowsOf(designer, query)[QStringLiteral("Connection")]->SetValue(connection->Name());
    query->SQL = QStringLiteral("select Id, Title, Author from Books");
    query->Open();

    TComponent* resource = designer->CreateComponent(page[1].Class);
    ASSERT_TRUE(resource);
    auto rows = rowsOf(designer, resource);
    ASSERT_TRUE(rows.count(QStringLiteral("KeyFields")) && rows.count(QStringLiteral("ValueFields")));
    rows[QStringLiteral("KeyFields")]->SetValue(QStringLiteral("Id"));
    // No data set yet: nothing opens.
    rows[QStringLiteral("KeyFields")]->Edit();
    EXPECT_TRUE(kx::DialogScript::asked().isEmpty());

    rows[QStringLiteral("DataSet")]->SetValue(query->Name());
    QStringList listed;
    kx::DialogAnswer pick;
    pick.onForm = [&listed](QWidget* form) {
        auto* list = form->findChild<QListWidget*>(QStringLiteral("FieldList"));
        ASSERT_TRUE(list);
        for (int i = 0; i < list->count(); ++i) {
            listed << list->item(i)->text()
                          + (list->item(i)->checkState() == Qt::Checked ? QStringLiteral("+") : QString());
            if (list->item(i)->text() == QStringLiteral("Title")) list->item(i)->setCheckState(Qt::Checked);
        }
    };
    pick.press = {QStringLiteral("OK")};
    kx::DialogScript::push(pick);
    rows[QStringLiteral("KeyFields")]->Edit();
    ASSERT_EQ(kx::DialogScript::asked().size(), 1);
    EXPECT_EQ(kx::DialogScript::asked()[0].caption, QStringLiteral("Select field names"));
    EXPECT_EQ(listed, (QStringList{QStringLiteral("Id+"), QStringLiteral("Title"), QStringLiteral("Author")}));
    EXPECT_EQ(rows[QStringLiteral("KeyFields")]->GetValue(), QStringLiteral("Id;Title"));

    kx::DialogAnswer cancel;
    cancel.press = {QStringLiteral("Cancel")};
    cancel.result = mrCancel;
    kx::DialogScript::push(cancel);
    rows[QStringLiteral("ValueFields")]->Edit();
    EXPECT_EQ(rows[QStringLiteral("ValueFields")]->GetValue(), QString());
    kx::DialogScript::clear();
}

} // namespace journeys
