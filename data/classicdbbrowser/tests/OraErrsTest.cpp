// The Oracle errors window and its action over a catalog kept in SQLite:
// the dialect root reads its stored objects from tables shaped as the
// server's catalog, and the error view sits in an attached database named
// as the server's dictionary schema.
#include "classicdbbrowser/OraErrs.h"

#include "classicdbbrowser/DbSqlDialects.h"
#include "classicdbbrowser/ExplDx.h"
#include "classicdbbrowser/RudCtrl.h"

#include "kxtest/SqliteShell.h"
#include "loom/Dialogs.h"
#include "vqe/Session.h"

#include "ClassicUnits.h"

#include <QPlainTextEdit>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace DbExplIF;
using namespace ExplDx;

namespace {

// Declares three object classes, each read from a table of its own and named by owner and name, as
// in "SCOTT.EMP". Procedure and PackageBody also load STATUS; Table does not.
const char* const Definitions = R"([ORACLE Properties]
ORACLE:Objects=Q:C:0M::Tables:Table,Q:C:0M::Procedures:Procedure,Q:C:0M::PackageBodies:PackageBody
Root:UserName=SELECT 'SCOTT'
Table:Definition=Root=tabs
Table:Name=OWNER,NAME
Procedure:Definition=Root=procs
Procedure:Name=OWNER,NAME
Procedure:Attrs=STATUS=STATUS:1
PackageBody:Definition=Root=bodies
PackageBody:Name=OWNER,NAME
PackageBody:Attrs=STATUS=STATUS:1
)";

class OraErrsTest : public ::testing::Test {
protected:
    // As a member it is constructed before SetUp and destroyed after TearDown, so it encloses the
    // two units started and ended there.
    classictest::DatabaseUnits units{false};
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        classictest::IsolateSession(dir);
        DbSql::initialization();
        OraErrs::initialization();
        kx::DialogScript::clear();
        file = dir.filePath(QStringLiteral("catalog.sqlite"));
        errors = dir.filePath(QStringLiteral("sys.sqlite"));
        // One valid and one invalid procedure, an invalid package body and a table give the action
        // each of its three states.
        kxtest::RunSqliteShell(
            file, "CREATE TABLE tabs (OWNER VARCHAR(32), NAME VARCHAR(64));\n"
                  "INSERT INTO tabs VALUES ('SCOTT', 'EMP');\n"
                  "CREATE TABLE procs (OWNER VARCHAR(32), NAME VARCHAR(64), STATUS VARCHAR(8));\n"
                  "INSERT INTO procs VALUES ('SCOTT', 'RAISE_PAY', 'INVALID'), ('SCOTT', 'HIRE', 'VALID');\n"
                  "CREATE TABLE bodies (OWNER VARCHAR(32), NAME VARCHAR(64), STATUS VARCHAR(8));\n"
                  "INSERT INTO bodies VALUES ('SCOTT', 'PAYROLL', 'INVALID');\n");
        // The row with SEQUENCE 2 is inserted before the one with 1, so insertion order would give
        // the wrong listing. The last row has the same name and type under another owner and must
        // be filtered out.
        kxtest::RunSqliteShell(
            errors, "CREATE TABLE ALL_ERRORS (OWNER VARCHAR(32), NAME VARCHAR(64), TYPE VARCHAR(16),"
                    " SEQUENCE INTEGER, LINE INTEGER, POSITION INTEGER, TEXT VARCHAR(200));\n"
                    "INSERT INTO ALL_ERRORS VALUES"
                    " ('SCOTT', 'RAISE_PAY', 'PROCEDURE', 2, 7, 3, 'PL/SQL: Statement ignored'),"
                    " ('SCOTT', 'RAISE_PAY', 'PROCEDURE', 1, 7, 10, 'PLS-00201: identifier ''X'' must be declared'),"
                    " ('SCOTT', 'PAYROLL', 'PACKAGE BODY', 1, 12, 1, 'PLS-00103: Encountered the symbol \"END\"'),"
                    " ('OTHER', 'RAISE_PAY', 'PROCEDURE', 1, 1, 1, 'not this owner');\n");
        Session().SetConfigMode(cfmSession);
        // The alias opens the SQLite file, while the root below is given the driver name ORACLE:
        // the Oracle dialect writes the SQL and SQLite answers it.
        Session().AddAlias(QStringLiteral("O"), QStringLiteral("SQLITE"), {QStringLiteral("DATABASE NAME=") + file});
        RudCtrl::MDManager()->LoadFromText(QString::fromLatin1(Definitions));
        ExplDb::TDb* db = ExplDb::DbExplorerClass(QStringLiteral("ORACLE"))(nullptr);
        db->SetName(QStringLiteral("O"));
        db->SetDriverName(QStringLiteral("ORACLE"));
        db->SetMode(cfmSession);
        // The member is set before the assertion, so TearDown can release the root even if that
        // check fails.
        root = dynamic_cast<DbSql::TDbSQL*>(db);
        ASSERT_NE(dynamic_cast<DbSql::TDbOracle*>(root), nullptr);
    }
    void TearDown() override
    {
        // SetUp can stop at a failed assertion before root is set, and TearDown runs all the same.
        // The units then end in the reverse order of their start.
        if (root) root->Release();
        OraErrs::finalization();
        DbSql::finalization();
        ResetSession();
        kx::DialogScript::clear();
    }
    // Finds an object by class and full name. Null stands for an unknown class as well as for a
    // missing object.
    TEObject* object(const char* cls, const char* name)
    {
        TEObjectSet* set = root->GetOSet(QString::fromLatin1(cls));
        return set ? dynamic_cast<TEObject*>(set->Children()->FindByName(QString::fromLatin1(name))) : nullptr;
    }
    TEAction* showErrors() { return RegisteredActions()->ByText(QStringLiteral("Show Errors...")); }
    void attachErrorView()
    {
        TQuery attach;
        // SQLite keeps an attached database per connection, so the statement has to run through
        // the root's own. The name SYS is what lets SYS.ALL_ERRORS resolve.
        attach.SetSQL(QStringLiteral("ATTACH DATABASE '%1' AS SYS").arg(errors));
        root->ExecuteQuery(&attach);
    }

    QTemporaryDir dir;
    QString file, errors;
    DbSql::TDbSQL* root = nullptr;
};

TEST_F(OraErrsTest, TheActionIsPresentForStoredCodeAndEnabledWhenInvalid)
{
    const struct {
        const char* cls;
        const char* name;
        TEnabledState state;
    } cases[] = {
        {"Procedure", "SCOTT.RAISE_PAY", enEnabled},
        {"Procedure", "SCOTT.HIRE", enDisabled},
        {"PackageBody", "SCOTT.PAYROLL", enEnabled},
        {"Table", "SCOTT.EMP", enNotPresent},
    };
    for (const auto& c : cases) {
        TEObject* item = object(c.cls, c.name);
        ASSERT_NE(item, nullptr) << c.name;
        EXPECT_EQ(showErrors()->EnabledState(item), c.state) << c.name;
    }
    // The root is not a stored object, and null is no object at all; both answer "not present"
    // without raising.
    EXPECT_EQ(showErrors()->EnabledState(root), enNotPresent);
    EXPECT_EQ(showErrors()->EnabledState(nullptr), enNotPresent);
}

TEST_F(OraErrsTest, TheQueryNamesTheObjectAndItsType)
{
    // Class and name become literals: "SCOTT.RAISE_PAY" is split into owner and name, and the type
    // is the class in capitals. PackageBody needs a space, 'PACKAGE BODY', which the next check
    // covers.
    EXPECT_EQ(OraErrs::ErrorsQueryText(object("Procedure", "SCOTT.RAISE_PAY")),
              QStringLiteral("SELECT LINE, POSITION, TEXT FROM SYS.ALL_ERRORS WHERE OWNER = 'SCOTT' AND NAME = "
                             "'RAISE_PAY' AND TYPE = 'PROCEDURE' ORDER BY SEQUENCE"));
    EXPECT_TRUE(OraErrs::ErrorsQueryText(object("PackageBody", "SCOTT.PAYROLL"))
                    .endsWith(QStringLiteral("TYPE = 'PACKAGE BODY' ORDER BY SEQUENCE")));
}

TEST_F(OraErrsTest, ShowErrorsListsTheObjectsErrorsInOrder)
{
    attachErrorView();
    QString caption, memo;
    kx::DialogAnswer answer;
    // Runs while the window exists, so the texts are copied out here; the form is not touched
    // after ExecuteAction returns.
    answer.onForm = [&](QWidget* form) {
        caption = form->windowTitle();
        memo = form->findChild<QPlainTextEdit*>(QStringLiteral("ErrorMemo"))->toPlainText();
    };
    kx::DialogScript::push(answer);
    ExecuteAction(showErrors(), object("Procedure", "SCOTT.RAISE_PAY"));
    EXPECT_EQ(caption, QStringLiteral("Errors in SCOTT.RAISE_PAY"));
    // Each line reads LINE line (position): text. The entry at position 10 has SEQUENCE 1 and
    // comes first, although its row was inserted second.
    EXPECT_EQ(memo, QStringLiteral("LINE 7 (10): PLS-00201: identifier 'X' must be declared\n"
                                   "LINE 7 (3): PL/SQL: Statement ignored\n"));
}

TEST_F(OraErrsTest, AFailingErrorQueryPassesOnAndAValidObjectCannotBeAsked)
{
    // No error view attached: the engine's error passes on, no window.
    EXPECT_THROW(ExecuteAction(showErrors(), object("PackageBody", "SCOTT.PAYROLL")), EDBEngineError);
    // HIRE is valid, so its action is disabled and refuses to run. The error differs in type from
    // the engine's error above.
    EXPECT_THROW(ExecuteAction(showErrors(), object("Procedure", "SCOTT.HIRE")), ERuDError);
    // Covers both calls: neither the failed query nor the refused action got as far as opening a
    // window.
    EXPECT_TRUE(kx::DialogScript::asked().isEmpty());
}

} // namespace
