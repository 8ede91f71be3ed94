// The database page on a real SQLite file through DadoVAD: definition names,
// the table list for a filter ("%" lists all; Enter or leaving the edit
// applies it), checked tables, validation and info texts, a definition that
// cannot open, and what the wizard hands on.
#include "skyholdeditors/SkyholdExpertsDBEndpointsFrame.h"
#include "skyholdeditors/SkyholdExpertsUIUnit.h"

#include "dadovad/Manager.h"
#include "kxtest/QtPrinters.h"
#include "kxtest/SqliteShell.h"
#include "loom/Dialogs.h"
#include "loom/ExceptionHandler.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using namespace SkyholdExpertsDBEndpointsFrame;
using namespace SkyholdExpertsUIUnit;

namespace {

// The connection manager, the dialog script and the exception handler are shared by the whole
// process, so the fixture sets them up before each test and takes its changes back afterwards.
class SkyholdDBEndpointsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        kx::DialogScript::clear();
        // Both file names are set before Load, so that it reads from the temporary folder.
        DVManager().SetConnectionDefFileName(dir.filePath(QStringLiteral("definitions.dvdef")));
        DVManager().SetDriverDefFileName(dir.filePath(QStringLiteral("drivers.dvdef")));
        DVManager().Load();
        const QString file = dir.filePath(QStringLiteral("shop.sqlite"));
        // The table with a space in its name has to come back quoted, and the view shows that
        // views are listed among the tables.
        kxtest::RunSqliteShell(file, "CREATE TABLE Customers (Id INTEGER);\n"
                                     "CREATE TABLE \"Order Details\" (Id INTEGER);\n"
                                     "CREATE TABLE Orders (Id INTEGER);\n"
                                     "CREATE VIEW OrderView AS SELECT * FROM Orders;\n");
        DVManager().AddConnectionDef(QStringLiteral("Shop"), QStringLiteral("SQLite"),
                                     {{QStringLiteral("Database"), file}}, false);
        // SQLite can create a missing database file but not the folders above it, so opening this
        // definition fails.
        DVManager().AddConnectionDef(
            QStringLiteral("Broken"), QStringLiteral("SQLite"),
            {{QStringLiteral("Database"), dir.filePath(QStringLiteral("no/such/dir/x.sqlite"))}}, false);
        // The handler captures the fixture and collects messages in its list; TearDown has to
        // remove it before the fixture is destroyed.
        kx::applicationExceptionHandler() = [this](const std::exception& e) { handled << QString::fromUtf8(e.what()); };
    }
    void TearDown() override
    {
        kx::applicationExceptionHandler() = nullptr;
        DVManager().GetConnectionDefs().Clear();
        kx::DialogScript::clear();
    }
    // Gives the titles in row order; a caller that compares them with a fixed list sorts them
    // first.
    static QStringList titles(const TFleetcoreDBEndpointsFrame& f)
    {
        QStringList out;
        for (const TTableRow& r : f.Rows()) out << r.Title;
        return out;
    }
    // Collects the error boxes recorded since SetUp cleared the script; dialogs of other types are
    // passed over.
    static QStringList errorsShown()
    {
        QStringList out;
        for (const kx::DialogRecord& r : kx::DialogScript::asked())
            if (r.type == mtError) out << r.text;
        return out;
    }
    QTemporaryDir dir;
    QStringList handled;
};

TEST_F(SkyholdDBEndpointsTest, TablesForTheFilterAndTheCheckedOnes)
{
    TFleetcoreDBEndpointsFrame f;
    EXPECT_EQ(f.ConnectionDefNames, (QStringList{"Shop", "Broken"}));
    EXPECT_TRUE(f.Rows().isEmpty());
    EXPECT_EQ(f.FilterText, "%");
    int changes = 0;
    f.OnTableNamesChange = [&] { ++changes; };

    // The blanks around the name do not matter: " Shop " still finds the definition, and
    // ConnectionName answers "Shop".
    f.ComboText = QStringLiteral(" Shop ");
    f.Refresh();
    EXPECT_TRUE(f.DVConnection1.Connected());
    EXPECT_EQ(f.ConnectionName(), "Shop");
    // Full names: one that needs quotes comes quoted.
    QStringList all = titles(f);
    // Sorting makes the check independent of the order the database lists in. Ignoring case puts
    // Orders before OrderView (s before v); by character code the capital V would come first. The
    // quote sorts ahead of the letters.
    all.sort(Qt::CaseInsensitive);
    EXPECT_EQ(all, (QStringList{"\"Order Details\"", "Customers", "Orders", "OrderView"}));
    EXPECT_EQ(changes, 1);

    // A filter is taken only on Enter (swallowed) or when the edit is left.
    f.FilterText = QStringLiteral("Order%");
    // The new filter text is already in the field, yet a key other than Enter is left to the edit
    // and the four rows stay.
    EXPECT_FALSE(f.FilterKeyPress(Qt::Key_A));
    EXPECT_EQ(f.Rows().size(), 4);
    EXPECT_TRUE(f.FilterKeyPress(Qt::Key_Return));
    QStringList some = titles(f);
    some.sort(Qt::CaseInsensitive);
    EXPECT_EQ(some, (QStringList{"\"Order Details\"", "Orders", "OrderView"}));
    EXPECT_EQ(changes, 2);
    for (const TTableRow& r : f.Rows()) EXPECT_FALSE(r.Checked);

    EXPECT_FALSE(f.IsComplete());
    EXPECT_EQ(f.GetInfo(),
              "Select DadoVAD database connection and then select the tables for which to create endpoints.");
    // The connection name is there by now, so validation gets as far as the tables and reports
    // those.
    EXPECT_FALSE(f.Validate());
    EXPECT_EQ(errorsShown(), QStringList{"At least one table must be selected"});

    const QStringList shown = titles(f);
    // Ticking rows does not notify by itself; ListClicked does, once for both ticks, which takes
    // the count from 2 to 3.
    f.SetChecked(int(shown.indexOf("Orders")), true);
    f.SetChecked(int(shown.indexOf("\"Order Details\"")), true);
    f.ListClicked();
    EXPECT_EQ(changes, 3);
    QStringList expected;
    for (const QString& t : shown)
        if (t == "Orders" || t == "\"Order Details\"") expected << t; // row order, full names
    EXPECT_EQ(f.TableNames(), expected);
    EXPECT_TRUE(f.IsComplete());
    EXPECT_TRUE(f.Validate());
    EXPECT_EQ(f.GetInfo(), "Create endpoints connected to Shop database tables.");
    EXPECT_EQ(f.DriverPackage(), "DadoVADSQLiteDriver");

    // "%" alone lists everything again.
    f.FilterText = QStringLiteral(" % ");
    // The refresh rebuilds the rows, so the two ticks set above are gone along with the old
    // filter.
    f.Refresh();
    EXPECT_EQ(f.Rows().size(), 4);
    EXPECT_TRUE(f.TableNames().isEmpty());
    EXPECT_TRUE(handled.isEmpty());
}

TEST_F(SkyholdDBEndpointsTest, NoConnectionAndOneThatCannotOpen)
{
    TFleetcoreDBEndpointsFrame f;
    // A new frame lacks both a connection and tables, but the connection is checked first and just
    // that one message appears.
    EXPECT_FALSE(f.Validate());
    EXPECT_EQ(errorsShown(), QStringList{"A connection name is required"});
    EXPECT_EQ(f.DriverPackage(), QString());

    f.ComboText = QStringLiteral("Shop");
    f.Refresh();
    ASSERT_EQ(f.Rows().size(), 4);
    int changes = 0;
    f.OnTableNamesChange = [&] { ++changes; };
    // The frame holds Shop's four rows when the switch fails. The error goes to the handler once,
    // the connection ends up closed, and neither the rows nor the listener notice.
    f.ComboText = QStringLiteral("Broken");
    f.Refresh();
    EXPECT_EQ(handled.size(), 1);
    EXPECT_FALSE(f.DVConnection1.Connected());
    EXPECT_EQ(f.Rows().size(), 4); // the list stays as it was
    EXPECT_EQ(changes, 0);
}

TEST_F(SkyholdDBEndpointsTest, TheModuleWizardsDatabasePageDecidesTheFinishAndTheOptions)
{
    TFleetcoreExpertsUIModule ui(TWizardKind::Module);
    ui.ResourceFrame().EditResourceName = QStringLiteral("orders");
    // DBEndPoints is not among the features checked at the start, so it has to be ticked for the
    // database page to be enabled.
    ui.SetFeatureChecked(TFeature::DBEndPoints, true);
    ASSERT_TRUE(ui.Pages().Database);
    // The resource name is filled in, but the enabled database page has no frame yet and counts as
    // incomplete.
    EXPECT_FALSE(ui.WizardCanFinish());
    TFleetcoreDBEndpointsFrame& f = ui.DBEndpointsFrame();
    f.ComboText = QStringLiteral("Shop");
    f.Refresh();
    // A connection with listed tables is not enough; at least one has to be ticked.
    EXPECT_FALSE(ui.WizardCanFinish());
    f.SetChecked(0, true);
    f.ListClicked();
    EXPECT_TRUE(ui.WizardCanFinish());

    const TResourceModuleOptions o = ui.ResourceModuleOptions();
    EXPECT_EQ(o.ConnectionName, "Shop");
    // Compared with the row's own title, because which table comes first is up to the listing.
    EXPECT_EQ(o.TableNames, QStringList{f.Rows().at(0).Title});
    EXPECT_EQ(o.DriverPackage, "DadoVADSQLiteDriver");
    EXPECT_TRUE(o.Has(TResourceModuleOptions::TResourceOption::DBEndPoints));

    // A unit disables the page: the wizard may finish without it.
    ui.ResourceFrame().ResourceFileType = TResourceFileType::UnitFile;
    // Unticking makes the database frame incomplete again, so the wizard can finish just because
    // the page is off. ResourceFileType is a plain field, and its change reaches the page states
    // through EnablePages.
    f.SetChecked(0, false);
    ui.EnablePages();
    EXPECT_FALSE(ui.Pages().Database);
    EXPECT_TRUE(ui.WizardCanFinish());
}

} // namespace
