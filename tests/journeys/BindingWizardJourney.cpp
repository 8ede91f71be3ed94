// Journey: a DadoVAD binding source made through the data-binding wizard.
// With every package loaded, the Object Inspector's context menu offers
// the wizard over the DadoVAD data source the binding design package
// registered; on a form opened with File > Open in its designer, a person
// picks a connection definition of an SQLite file and a table whose name
// has a blank, and finishes: the form gets the binding source over the open
// table, a connection named after the definition, the SQLite driver link
// and one wait cursor.  A second run on the same form starts on that
// connection and adds no second one, link or wait cursor; a cancelled run
// adds nothing.
#include "JourneyHost.h"
#include "JourneySteps.h"
#include "JourneyUI.h"

#include "data/DataSet.h"
#include "hostdesign/ComponentRoot.h"
#include "hostdesign/ObjectInspector.h"
#include "hostdesign/PropertyEditors.h"
#include "kxtest/SqliteShell.h"
#include "loom/Classes.h"
#include "loom/Dialogs.h"

#include <QComboBox>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace journeys {
namespace {

int countOf(TComponent& Root, const char* ClassName)
{
    int n = 0;
    for (TComponent* c : Root.ComponentList())
        if (const TPersistentClass cls = ClassOf(*c); cls && cls->ClassName == ClassName) ++n;
    return n;
}

kx::DialogAnswer chooseTable(const QString& Definition, const QString& Table, const char* Button)
{
    kx::DialogAnswer a;
    a.onForm = [=](QWidget* Form) {
        Form->findChild<QComboBox*>(QStringLiteral("ComboBoxConnectionName"))->setCurrentText(Definition);
        Form->findChild<QComboBox*>(QStringLiteral("ComboBoxCommandText"))->setEditText(Table);
    };
    a.press = {QString::fromLatin1(Button)};
    a.result = mrCancel;
    return a;
}

} // namespace

TEST(Journey, TheBindingWizardMakesADadoVADBindingSourceOnAForm)
{
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    const QString db = work.filePath(QStringLiteral("shop.sqlite"));
    kxtest::RunSqliteShell(db, "CREATE TABLE \"Order Details\" (Id INTEGER, Item TEXT);\n"
                               "INSERT INTO \"Order Details\" VALUES (1, 'pen');\n"
                               "INSERT INTO \"Order Details\" VALUES (2, 'ink');\n");
    const QString definitions = work.filePath(QStringLiteral("definitions.dvdef"));
    {
        QFile f(definitions);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("[Shop]\nDriverID=SQLite\nDatabase=%1\n").arg(db).toUtf8());
    }
    qputenv("KPX_DADOVAD_DEFINITIONS", QFile::encodeName(definitions));
    qputenv("KPX_DADOVAD_DRIVERS", QFile::encodeName(work.filePath(QStringLiteral("drivers.dvdef"))));
    const QString formFile = work.filePath(QStringLiteral("Form1.ofm"));
    {
        QFile f(formFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("object Form1: TForm1\nend\n");
    }
    JourneyHost host;
    ASSERT_TRUE(host.errors().isEmpty()) << host.errors().join('\n').toStdString();
    host.app().showMainWindow();
    kx::DialogScript::clear();

    // The form, opened with File > Open in the designer of its kind.
    const IPtr<IRoot> root = openFormWithFileMenu(host, formFile);
    ASSERT_TRUE(root);
    TComponent& form = *root->GetRootComponent();
    EXPECT_EQ(form.Name(), QStringLiteral("Form1"));
    const IPtr<IDesigner> designer = Supports<IDesigner>(root);
    ASSERT_TRUE(designer);

    // View > Object Inspector, the form selected: the inspector's context
    // menu holds the wizard's verb for DadoVAD.
    TObjectInspector* inspector = showObjectInspector(host);
    ASSERT_TRUE(inspector);
    designer->SelectComponent(&form);
    const QString verb = QStringLiteral("New Bind Source (DadoVAD)...");
    QStringList verbs;
    for (QAction* a : inspector->actions()) verbs << a->text();
    ASSERT_TRUE(verbs.contains(verb)) << "the binding design package offers DadoVAD to the wizard: "
                                      << verbs.join(u", ").toStdString();

    kx::DialogScript::push(chooseTable(QStringLiteral("Shop (SQLite)"), QStringLiteral("\"Order Details\""), "Cancel"));
    ASSERT_TRUE(trigger(inspector, verb));
    EXPECT_EQ(kx::DialogScript::pending(), 0) << "the wizard showed";
    EXPECT_TRUE(form.ComponentList().isEmpty()) << "a cancelled wizard adds nothing";

    kx::DialogScript::push(chooseTable(QStringLiteral("Shop (SQLite)"), QStringLiteral("\"Order Details\""), "Finish"));
    ASSERT_TRUE(trigger(inspector, verb));
    TComponent* scope = designer->GetComponent(QStringLiteral("BindSourceOrder_Details"));
    ASSERT_TRUE(scope);
    EXPECT_EQ(countOf(form, "TBindSourceDB"), 1);
    IPtr<IDesignerSelections> selected(new TDesignerSelections);
    designer->GetSelections(selected);
    EXPECT_TRUE(selected->GetCount() == 1 && selected->Get(0) == scope) << "the new source is selected";
    auto* table = dynamic_cast<TDataSet*>(designer->GetComponent(QStringLiteral("DVTableOrder_Details")));
    ASSERT_TRUE(table);
    EXPECT_TRUE(table->Active());
    EXPECT_EQ(table->RecordCount(), 2);
    EXPECT_TRUE(designer->GetComponent(QStringLiteral("DVConnectionShop")));
    EXPECT_EQ(countOf(form, "TDVPhysSQLITEDriverLink"), 1);
    EXPECT_EQ(countOf(form, "TDVGUIxWaitCursor"), 1);

    // A second source on the same form: the form's one connection is chosen
    // at the start, so no second connection, link or wait cursor is made.
    kx::DialogScript::push(chooseTable(QStringLiteral("Shop (SQLite)"), QStringLiteral("\"Order Details\""), "Finish"));
    ASSERT_TRUE(trigger(inspector, verb));
    EXPECT_EQ(countOf(form, "TBindSourceDB"), 2);
    EXPECT_EQ(countOf(form, "TDVConnection"), 1);
    EXPECT_EQ(countOf(form, "TDVPhysSQLITEDriverLink"), 1);
    EXPECT_EQ(countOf(form, "TDVGUIxWaitCursor"), 1);
    kx::DialogScript::clear();
}

} // namespace journeys
