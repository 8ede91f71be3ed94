// The dictionary import in the explorer: when the action is offered, the
// database dialog, the confirmation on a target, and the expression editor
// validating through the engine.
#include "classicdbbrowser/ExplImpV.h"

#include "classicdbbrowser/DbExplFm.h"
#include "classicdbbrowser/DbSql.h"
#include "classicdbbrowser/ExplDbNodes.h"
#include "classicdbbrowser/ExplDr.h"
#include "classicdbbrowser/RudCtrl.h"
#include "hostdesign/HelpAPI.h"
#include "kxtest/SqliteShell.h"
#include "loom/Dialogs.h"
#include "vqe/Session.h"

#include "ClassicUnits.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace DbExplIF;

namespace {

// Each test gets its own session, two SQLite aliases, an explorer tree and the import action.
// SetUp makes no dictionary, so a test has to call NewDictionary before the action is offered or
// anything can be imported.
class ExplImpVTest : public ::testing::Test {
protected:
    // Declared first, so it is constructed before the other members and destroyed after them.
    classictest::DatabaseUnits units{false};
    void SetUp() override
    {
        // A fatal assertion here ends SetUp and skips the test body, but TearDown still runs and
        // has to cope with a fixture that is only half built.
        ASSERT_TRUE(dir.isValid());
        classictest::IsolateSession(dir);
        DbSql::initialization();
        // The key must match the driver type given to AddAlias below, and TearDown unregisters
        // under the same string.
        ExplDb::RegisterDbExplorer([](TExploreObject* parent) -> ExplDb::TDb* { return new DbSql::TDbSQL(parent); },
                                   QStringLiteral("SQLITE"));
        RudCtrl::MDManager()->Load();
        ExplDr::initialization();
        ExplImpV::initialization();
        kx::DialogScript::clear();
        const QString shop = dir.filePath(QStringLiteral("shop.sqlite"));
        // The tests rely on these names: orders and items are the tables expected in the
        // dictionary, and id and total are the columns that the validated expressions use.
        kxtest::RunSqliteShell(
            shop, "CREATE TABLE orders (id INTEGER PRIMARY KEY, total NUMERIC);\nCREATE TABLE items (sku TEXT);\n");
        // Both aliases are added under cfmSession, and the mode is set to cmAll before the tree is
        // built.
        Session().SetConfigMode(cfmSession);
        Session().AddAlias(QStringLiteral("Shop"), QStringLiteral("SQLITE"), {QStringLiteral("DATABASE NAME=") + shop});
        // Repo is the alias that NewDictionary is given. Unlike shop.sqlite, no shell script fills
        // its file beforehand.
        Session().AddAlias(QStringLiteral("Repo"), QStringLiteral("SQLITE"),
                           {QStringLiteral("DATABASE NAME=") + dir.filePath(QStringLiteral("repo.sqlite"))});
        Session().SetConfigMode(cmAll);
        top = new DbExplFm::TRuDForm();
        SetExploreRoot(top);
        // A leading colon in a path looks the child up by object class, not by name. The cast
        // yields null both when nothing is found and when the node has another type, so the one
        // assertion below covers both.
        repository = dynamic_cast<ExplDr::TRepository*>(top->Find(QStringLiteral(":DATAREP")));
        ASSERT_NE(repository, nullptr);
        action = ExplImpV::ImportAction();
        ASSERT_NE(action, nullptr);
    }
    void TearDown() override
    {
        // The global root is cleared before the tree is released, so that it never points at a
        // released object.
        SetExploreRoot(nullptr);
        // top is still null when an assertion stopped SetUp early.
        if (top) top->Release();
        // The units are shut down in the reverse of the order in which SetUp started them: import,
        // dictionary, explorer registration, SQL.
        ExplImpV::finalization();
        ExplDr::finalization();
        ExplDb::UnregisterDbExplorer(QStringLiteral("SQLITE"));
        DbSql::finalization();
        kx::DialogScript::clear();
        ResetSession();
    }
    // Reads the NAME of each TABLE object straight from the store, past the explorer tree. The
    // names are sorted so that expectations do not depend on the store's order. Duplicates are
    // kept, so a repeated import that added a second orders would show up as an extra entry.
    QStringList dictionaryTables()
    {
        TDrStore& s = *repository->DRHandle();
        QStringList names;
        for (const TDrObjId& id : s.Objects("TABLE")) names << s.Values(id).value("NAME");
        names.sort();
        return names;
    }

    QTemporaryDir dir;
    DbExplFm::TRuDForm* top = nullptr;
    ExplDr::TRepository* repository = nullptr;
    ExplImpV::TRADRImport* action = nullptr;
};

TEST_F(ExplImpVTest, TheActionIsOfferedForDatabasesTablesAndTypesOfASelectedDictionary)
{
    EXPECT_EQ(action->Text(), QStringLiteral("Import to Dictionary"));
    EXPECT_EQ(action->HelpContext(), 4050);
    TExploreObject* shop = top->Find(QStringLiteral(":Databases/Shop"));
    ASSERT_NE(shop, nullptr);
    // As long as there is no dictionary the action is absent altogether, with a target or without.
    // Once Main exists the answer depends on the target: enabled or disabled, but present.
    EXPECT_EQ(action->EnabledState(nullptr), enNotPresent);
    EXPECT_EQ(action->EnabledState(shop), enNotPresent);
    repository->NewDictionary({QStringLiteral("Main"), QStringLiteral("Repo"), QStringLiteral("DICT"), QString()});
    // The name only labels a failing row through SCOPED_TRACE. A null target counts as enabled
    // because the action then asks for the database itself.
    struct Case {
        const char* name;
        TExploreObject* target;
        TEnabledState state;
    } cases[] = {
        {"no target", nullptr, enEnabled},
        {"a database", shop, enEnabled},
        {"a table", top->Find(QStringLiteral(":Databases/Shop/Tables/orders")), enEnabled},
        {"a set", top->Find(QStringLiteral(":Databases/Shop/Tables")), enDisabled},
        {"the dictionary root", repository, enDisabled},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(action->EnabledState(c.target), c.state);
    }
}

TEST_F(ExplImpVTest, WithoutATargetTheDatabaseIsChosenInTheDialog)
{
    repository->NewDictionary({QStringLiteral("Main"), QStringLiteral("Repo"), QStringLiteral("DICT"), QString()});
    kx::DialogAnswer answer;
    QStringList listed;
    bool okBefore = false;
    // Runs on the open form while Execute is in progress. It captures by reference, which works
    // because the locals outlive that call. A failed assertion inside leaves only the lambda, not
    // the test.
    answer.onForm = [&](QWidget* form) {
        auto* list = form->findChild<QComboBox*>(QStringLiteral("DbList"));
        ASSERT_NE(list, nullptr);
        for (int i = 0; i < list->count(); ++i) listed << list->itemText(i);
        // Read before Shop is chosen, so it records whether the dialog already allows OK with its
        // initial selection.
        okBefore = form->findChild<QWidget*>(QStringLiteral("OK"))->isEnabled();
        list->setCurrentText(QStringLiteral("Shop"));
        form->findChild<QCheckBox*>(QStringLiteral("SystemObjects"))->setChecked(true);
    };
    // Help shows the dialog's topic and leaves it open for OK.
    answer.press = {QStringLiteral("HelpBtn"), QStringLiteral("OK")};
    // The answer has to be queued before Execute, since the dialog is opened and closed within
    // that call.
    kx::DialogScript::push(answer);
    kx::resetHelp();
    action->Execute(nullptr);
    EXPECT_EQ(kx::helpShown(), QStringList{QStringLiteral("context 2010")});
    // Repo is listed first although Shop was the first alias added.
    EXPECT_EQ(listed, QStringList({"Repo", "Shop"}));
    EXPECT_TRUE(okBefore);
    ASSERT_EQ(kx::DialogScript::asked().size(), 1);
    EXPECT_EQ(kx::DialogScript::asked().first().caption, QStringLiteral("Import Database"));
    EXPECT_EQ(kx::DialogScript::asked().first().helpContext, 2010);
    // The box ticked on the form arrives in the action's own field.
    EXPECT_TRUE(action->SysObjects);
    EXPECT_EQ(dictionaryTables(), QStringList({"items", "orders"}));
    EXPECT_FALSE(top->EnableAllEdits());
    // Cancelled, nothing happens.
    kx::DialogScript::push(mrCancel);
    // The whole exported store is compared, not just the table names, so a change to any object in
    // it would be noticed.
    const QByteArray before = repository->DRHandle()->ExportBytes();
    action->Execute(nullptr);
    EXPECT_EQ(repository->DRHandle()->ExportBytes(), before);
}

TEST_F(ExplImpVTest, OnATargetTheImportIsConfirmedFirstWhenTheMainWindowExists)
{
    repository->NewDictionary({QStringLiteral("Main"), QStringLiteral("Repo"), QStringLiteral("DICT"), QString()});
    // Without the main window nothing is asked.
    TExploreObject* items = top->Find(QStringLiteral(":Databases/Shop/Tables/items"));
    ASSERT_NE(items, nullptr);
    // The table is imported at once; items alone arrives, which also shows that a table target
    // does not bring in the rest of its database.
    action->Execute(items);
    EXPECT_TRUE(kx::DialogScript::asked().isEmpty());
    EXPECT_EQ(dictionaryTables(), QStringList{"items"});

    // From here on the tree has a form, and each Execute on a target asks first.
    top->SetForm(new DbExplFm::TDbExplorerForm({}));
    TExploreObject* orders = top->Find(QStringLiteral(":Databases/Shop/Tables/orders"));
    ASSERT_NE(orders, nullptr);
    kx::DialogScript::push(mrNo);
    action->Execute(orders);
    // The records add up until clear() is called, so the counts in this test run 1, 2, 3, one for
    // each Execute made with the form present.
    ASSERT_EQ(kx::DialogScript::asked().size(), 1);
    EXPECT_EQ(kx::DialogScript::asked().first().text, QStringLiteral("Import orders into dictionary Main?"));
    EXPECT_EQ(dictionaryTables(), QStringList{"items"});
    kx::DialogScript::push(mrYes);
    action->Execute(orders);
    EXPECT_EQ(kx::DialogScript::asked().size(), 2);
    EXPECT_EQ(dictionaryTables(), QStringList({"items", "orders"}));
    // A table of the dictionary imports its server table again.
    TExploreObject* inDictionary = repository->Find(QStringLiteral("DATABASE/Shop/TABLE/orders"));
    ASSERT_NE(inDictionary, nullptr);
    EXPECT_EQ(action->EnabledState(inDictionary), enEnabled);
    kx::DialogScript::push(mrYes);
    action->Execute(inDictionary);
    EXPECT_EQ(kx::DialogScript::asked().size(), 3);
    // orders is still listed once, so importing again does not leave a second object of that name.
    EXPECT_EQ(dictionaryTables(), QStringList({"items", "orders"}));
}

TEST_F(ExplImpVTest, TheExpressionEditorValidatesThroughTheEngine)
{
    repository->NewDictionary({QStringLiteral("Main"), QStringLiteral("Repo"), QStringLiteral("DICT"), QString()});
    repository->Open();
    TDrStore& s = *repository->DRHandle();
    // Fills the store directly, without the action, so that the field total and the table orders
    // exist for the relations below.
    DbiDRLoadDBObject(s, Session(), QStringLiteral("Shop"), false);
    const TDrObjId money = s.AddObject("EXTFIELD", {{"NAME", "MONEY"}});
    s.Relate("EXTFIELDS", s.RootId(), money);
    // This relation ties the attribute set to a real column. Without it the set would have no
    // field against which an expression could be checked.
    s.Relate("EXTFIELD", s.FindObject("FIELD", "total"), money);
    const TDrObjId check = s.AddObject("CONSTRAINT", {{"NAME", "POSITIVE"}});
    s.Relate("CONSTRAINT", s.FindObject("TABLE", "orders"), check);
    // The objects above were added to the store without going through the tree, so the tree is
    // refreshed before the paths below are looked up.
    repository->Refresh();

    TExploreObject* set = repository->Find(QStringLiteral("EXTFIELDS/MONEY"));
    ASSERT_NE(set, nullptr);
    // The kind of expression follows from the object and the property together: LOCCHECK on the
    // set is a field check on total, DEFAULT on the same set is a default, and LOCCHECK on a
    // table's constraint is a record check.
    const ExplImpV::TDataSources forCheck = ExplImpV::GetDataSources(set, QStringLiteral("LOCCHECK"));
    EXPECT_EQ(forCheck.Kind, drExprField);
    EXPECT_EQ(forCheck.Field, QStringLiteral("total"));
    EXPECT_EQ(ExplImpV::GetDataSources(set, QStringLiteral("DEFAULT")).Kind, drExprDefault);
    TExploreObject* constraint =
        repository->Find(QStringLiteral("DATABASE/Shop/TABLE/orders/\"Check Constraints\"/POSITIVE"));
    ASSERT_NE(constraint, nullptr);
    const ExplImpV::TDataSources forTable = ExplImpV::GetDataSources(constraint, QStringLiteral("LOCCHECK"));
    EXPECT_EQ(forTable.Kind, drExprRecord);
    EXPECT_EQ(forTable.Table, s.FindObject("TABLE", "orders"));

    TEProperty* local = set->Properties()->ByName(QStringLiteral("LOCCHECK"));
    ASSERT_NE(dynamic_cast<ExplImpV::TExprPropEditor*>(local->Editor()), nullptr);
    // An empty result means the expression is valid; otherwise it holds the error. In a field
    // check both the word value and the column's own name are accepted.
    EXPECT_TRUE(ExplImpV::ValidateExpression(local, QStringLiteral("value >= 0 AND total < 1000")).isEmpty());
    EXPECT_FALSE(ExplImpV::ValidateExpression(local, QStringLiteral("nosuch > 0")).isEmpty());
    TEProperty* rule = constraint->Properties()->ByName(QStringLiteral("LOCCHECK"));
    EXPECT_TRUE(ExplImpV::ValidateExpression(rule, QStringLiteral("id > 0 AND total >= 0")).isEmpty());
    // A record check may name several columns of orders, but value is refused there, although the
    // field check above accepts it.
    EXPECT_FALSE(ExplImpV::ValidateExpression(rule, QStringLiteral("value > 0")).isEmpty());

    // In the dialog: a refused text shows the engine's error, a valid one
    // nothing; OK keeps the memo's text.
    const auto edit = [&](const QString& text, TModalResult result) {
        kx::DialogAnswer answer;
        answer.result = result;
        answer.onForm = [text](QWidget* form) {
            form->findChild<QPlainTextEdit*>(QStringLiteral("ExpressionText"))->setPlainText(text);
        };
        answer.press = {QStringLiteral("HelpBtn"), QStringLiteral("Validate")};
        kx::DialogScript::push(answer);
        local->Edit();
    };
    kx::resetHelp();
    edit(QStringLiteral("nosuch > 0"), mrCancel);
    EXPECT_EQ(kx::helpShown(), QStringList{QStringLiteral("context 4052")});
    QList<kx::DialogRecord> asked = kx::DialogScript::asked();
    // The error shown from the form is recorded before the form closes.
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked.at(0).type, mtError);
    EXPECT_TRUE(asked.at(0).text.contains(QStringLiteral("nosuch"))) << asked.at(0).text.toStdString();
    EXPECT_EQ(asked.at(1).caption, QStringLiteral("Expression Editor"));
    EXPECT_EQ(asked.at(1).helpContext, 4052);
    // Cancel discards the typed text, so the property is still empty.
    EXPECT_TRUE(set->NameDisplayText(QStringLiteral("LOCCHECK")).isEmpty());
    // Starts the record afresh, so that the count below covers only the second pass.
    kx::DialogScript::clear();
    edit(QStringLiteral("value >= 0"), mrOk);
    // Only the form itself is recorded; an error from Validate would have made it two, as in the
    // first pass.
    EXPECT_EQ(kx::DialogScript::asked().size(), 1);
    EXPECT_EQ(set->NameDisplayText(QStringLiteral("LOCCHECK")), QStringLiteral("value >= 0"));
    // OK puts the text into the property in the tree; the store is checked once Save has written
    // it.
    set->Save();
    EXPECT_EQ(s.Values(money).value("LOCCHECK"), QStringLiteral("value >= 0"));
}

} // namespace
