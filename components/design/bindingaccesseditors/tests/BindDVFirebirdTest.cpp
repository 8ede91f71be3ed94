// The DadoVAD page and the components it makes over embedded Firebird (a
// database file in the suite's folder, nothing started): the page lists
// what isql-fb shows, and Finish's components open the table through the
// Firebird driver link.
#include "bindingaccesseditors/BindCompDVReg.h"
#include "bindingaccesseditors/BindDVDataSetFrameUnit.h"

#include "bindwise/BindSource.h"
#include "dadovad/Classes.h"
#include "dadovad/Connection.h"
#include "dadovad/Manager.h"
#include "dbservers/DbServers.h"
#include "hostdesign/PropertyEditors.h"
#include "kxtest/QtPrinters.h"
#include "loom/Classes.h"
#include "loom/Dialogs.h"
#include "loom/ExceptionHandler.h"
#include "vevizeriv/Errors.h"
#include "vevizeriv/SqlExpr.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

// The database is made once for the suite and shared through static members, while the manager's
// files are new for each test. A reason stored in skip_ makes every test skip instead of fail.
class BindDVFirebirdTest : public ::testing::Test {
protected:
    // Both obstacles, an absent isql-fb and an engine that cannot create the file, end up as a
    // text in skip_, which SetUp turns into a skip.
    static void SetUpTestSuite()
    {
        folder_ = new QTemporaryDir();
        // Comes before the first connection, so the engine already finds its settings when it is
        // loaded.
        dbservers::firebirdEmbeddedEnvironment(folder_->path());
        if (QStandardPaths::findExecutable("isql-fb").isEmpty()) {
            skip_ = "Firebird: isql-fb (firebird3.0-utils) is not installed";
            return;
        }
        try {
            TSQLConnection c;
            c.SetDriverName("Quillite");
            // The file does not exist yet; CreateDatabase makes it when the first statement opens
            // the connection. The connection is local to the try block, so it is gone before
            // another process needs the file.
            c.Params.AddStrings({"Database=" + file(), "CreateDatabase=True"});
            c.LoginPrompt = false;
            // Firebird stores an unquoted name in upper case and a quoted one as written, so
            // ORDERS here and "orders" below are two tables.
            c.ExecuteDirect("CREATE TABLE ORDERS (ID INTEGER)");
            c.ExecuteDirect("CREATE TABLE \"Order Details\" (ID INTEGER, ITEM VARCHAR(10))");
            c.ExecuteDirect("CREATE TABLE \"orders\" (ID INTEGER)");
            c.ExecuteDirect("INSERT INTO \"Order Details\" VALUES (1, 'pen')");
        } catch (const TVEVizerivError& e) {
            skip_ = "Firebird: the embedded engine cannot make the fixture: " + e.Message();
        }
    }
    // Deleting the folder object removes the directory along with the database file in it.
    static void TearDownTestSuite()
    {
        delete folder_;
        folder_ = nullptr;
    }
    void SetUp() override
    {
        dbservers::firebirdEmbeddedEnvironment(folder_->path());
        // GoogleTest still calls TearDown after a skip in SetUp. That is why TearDown makes the
        // same check and undoes nothing when nothing was set up.
        if (!skip_.isEmpty()) GTEST_SKIP() << skip_.toStdString();
        ASSERT_TRUE(dir.isValid());
        DVManager().SetConnectionDefFileName(dir.filePath(QStringLiteral("definitions.dvdef")));
        DVManager().SetDriverDefFileName(dir.filePath(QStringLiteral("drivers.dvdef")));
        DVManager().Load();
        // Gives a user name but no password, which matches PasswordRequired being false in the
        // answers further down.
        DVManager().AddConnectionDef(
            QStringLiteral("Local"), QStringLiteral("FB"),
            {{QStringLiteral("Database"), file()}, {QStringLiteral("User_Name"), QStringLiteral("SYSDBA")}}, false);
        RegisterDadoVADClasses();
        bindwise::RegisterBindSourceClasses();
        designer = IPtr<TRootDesigner>(new TRootDesigner(&root));
        kx::applicationExceptionHandler() = [this](const std::exception& e) { shown << QString::fromUtf8(e.what()); };
        kx::DialogScript::clear();
    }
    void TearDown() override
    {
        if (!skip_.isEmpty()) return;
        kx::DialogScript::clear();
        kx::applicationExceptionHandler() = nullptr;
        root.DestroyComponents();
        bindwise::UnregisterBindSourceClasses();
        UnregisterDadoVADClasses();
        DVManager().GetConnectionDefs().Clear();
    }
    // Reads folder_, so it can be used only between the suite's set-up and tear-down.
    static QString file() { return folder_->filePath("fixture.fdb"); }
    // The table names isql-fb shows, sorted.
    static QStringList isqlTables()
    {
        QProcess p;
        p.start(QStandardPaths::findExecutable("isql-fb"), {"-q", file()});
        p.write("SHOW TABLES;\nQUIT;\n");
        // Ends the input after QUIT, so the client cannot sit waiting for more commands.
        p.closeWriteChannel();
        p.waitForFinished(60000);
        QStringList names;
        // The client prints names in padded columns. Splitting at two or more spaces separates the
        // columns but keeps a name with a single space whole: "ORDERS", padding and "Order
        // Details" give two names, not three.
        for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts))
            names += line.trimmed().split(QRegularExpression("\\s{2,}"), Qt::SkipEmptyParts);
        names.sort();
        return names;
    }

    QTemporaryDir dir;
    TComponent root;
    IPtr<TRootDesigner> designer;
    QStringList shown;
    // Created and deleted by the suite functions, since the folder must outlive the single fixture
    // objects.
    static inline QTemporaryDir* folder_ = nullptr;
    static inline QString skip_;
};

} // namespace

TEST_F(BindDVFirebirdTest, ThePageListsWhatIsqlShowsAndFinishOpensTheTable)
{
    // The engine's own client first: the embedded engine opens the file for
    // one process at a time.
    const QStringList expected = isqlTables();
    // Checked first, because a client that failed would give an empty list and comparing with it
    // would say nothing about the page.
    ASSERT_EQ(expected.size(), 3) << expected.join(',').toStdString();
    {
        // Lives in a block of its own, so the page is gone before the components made below open
        // the same file.
        BindDVDataSetFrameUnit::TBindDVDataSetFrame page;
        page.Designer = IPtr<IDesigner>(designer.get());
        page.Initialize();
        page.ComboBoxConnectionName->setCurrentText(QStringLiteral("Local (FB)"));
        page.Idle();
        page.ComboBoxCommandText->showPopup();
        page.ComboBoxCommandText->hidePopup();
        page.Idle();
        QStringList listed;
        // The box holds names as a command needs them, with quotes where required, while isql-fb
        // shows them bare. Decoding takes the quotes off, and both lists are then sorted the same
        // way.
        for (int i = 0; i < page.ComboBoxCommandText->count(); ++i)
            listed << page.DesignConnection()->DecodeObjectName(page.ComboBoxCommandText->itemText(i)).Object;
        listed.sort();
        EXPECT_EQ(listed, expected) << "two names differing only in case are two tables";
        EXPECT_EQ(shown, QStringList());
    }

    // No connection component is given, so the scope gets a new connection made from the
    // definition.
    BindCompDVReg::TBindDVScopeAnswers a;
    a.ConnectionDefName = QStringLiteral("Local");
    a.ConnectionDefDriverName = QStringLiteral("FB");
    a.PasswordRequired = false;
    a.CommandText = QStringLiteral("\"Order Details\"");
    TBindSourceDB* source = BindCompDVReg::CreateDVScope(*designer, a);
    ASSERT_TRUE(source);
    EXPECT_EQ(shown, QStringList());
    // Stops here if the table did not open, as the record count after it needs an active data set.
    ASSERT_TRUE(source->DataSet()->Active());
    EXPECT_EQ(source->DataSet()->RecordCount(), 1);
    EXPECT_EQ(source->Name(), QStringLiteral("BindSourceOrder_Details"));
    // Counts the driver links on the form by class name. A class may not be found for a component,
    // so the pointer is tested before its name is read.
    int links = 0;
    for (TComponent* c : root.ComponentList())
        if (const TPersistentClass cls = ClassOf(*c); cls && cls->ClassName == "TDVPhysFBDriverLink") ++links;
    EXPECT_EQ(links, 1);
    root.DestroyComponents(); // the file is free for the next client
}
