/*
 * Checks that a TSQLMonitor attached to a connection records the statements the connection runs,
 * numbered in the order they are logged. A statement first goes to OnTrace, which may refuse it;
 * an accepted one gets its number, enters TraceList, is told to OnLogTrace and, with AutoSave, is
 * appended to the file. Recording needs both a connection and the active state, set in either
 * order. The remaining tests free one of the two objects before the other and stream a form that
 * holds both.
 */
#include "VvFixtures.h"

#include "rtl/InOutError.h"
#include "rtl/ObjectStream.h"
#include "vevizeriv/Classes.h"
#include "vevizeriv/SqlMonitor.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

// A minimal root for streaming. It reports the components it owns as its children, which is how
// the writer comes to include the connection and the monitor.
class TMonitorForm : public TComponent {
public:
    using TComponent::TComponent;
    void GetChildren(const std::function<void(TComponent*)>& proc, TComponent*) override
    {
        for (int i = 0; i < ComponentCount(); ++i) proc(Components(i));
    }
};

class SqlMonitorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        db_ = dir_.filePath("trace.db");
        vvtest::makeSqliteFixture(db_);
        conn_ = vvtest::connection("Sqlite", {"Database=" + db_});
    }
    // Members are destroyed in reverse order, so the connection closes its database before the
    // folder is removed.
    QTemporaryDir dir_;
    QString db_;
    std::unique_ptr<TSQLConnection> conn_;
};

TEST_F(SqlMonitorTest, AnActiveMonitorRecordsEveryStatementTheConnectionRuns)
{
    TSQLMonitor monitor;
    monitor.SetSQLConnection(conn_.get());
    conn_->ExecuteDirect("UPDATE Orders SET Total = 1 WHERE Id = 99"); // not active yet
    monitor.SetActive(true);
    conn_->ExecuteDirect("UPDATE Orders SET Total = 10 WHERE Id = 2");
    TParams params;
    params.CreateParam(ftInteger, "Id", ptInput)->SetValue(Variant(1));
    conn_->Execute("DELETE FROM Orders WHERE Id = ?", &params);
    TSQLDataSet orders;
    orders.SQLConnection = conn_.get();
    orders.CommandText = "SELECT Id FROM Orders";
    orders.Open();
    // Two orders were in the table and the DELETE took Id 1, which shows that the parameter
    // reached the engine although the trace shows just the question mark.
    EXPECT_EQ(orders.RecordCount(), 1);
    orders.Close();
    conn_->GetFieldNames("Orders"); // catalog queries reach the engine too
    monitor.SetActive(false);
    conn_->ExecuteDirect("UPDATE Orders SET Total = 3");

    // The four are the UPDATE, the DELETE, the SELECT and the catalog query; the statements before
    // and after the active time are missing. An ASSERT, as the list is indexed next.
    ASSERT_EQ(monitor.TraceCount(), 4) << monitor.TraceList.Text().toStdString();
    EXPECT_EQ(monitor.TraceList[0], "1: UPDATE Orders SET Total = 10 WHERE Id = 2");
    EXPECT_EQ(monitor.TraceList[1], "2: DELETE FROM Orders WHERE Id = ?"); // the value stays out
    EXPECT_EQ(monitor.TraceList[2], "3: SELECT Id FROM Orders");
    EXPECT_TRUE(monitor.TraceList[3].startsWith("4: SELECT name FROM pragma_table_info"));
    EXPECT_FALSE(monitor.TraceList.Text().contains("Total = 3"));
    EXPECT_FALSE(monitor.TraceList.Text().contains("Id = 99"));
}

TEST_F(SqlMonitorTest, OnTraceChoosesWhatIsLoggedAndMaxTraceCountKeepsTheNewest)
{
    TSQLMonitor monitor;
    QStringList told, logged;
    monitor.OnTrace = [&](TSQLMonitor* sender, const TSQLTraceInfo& info, bool& log) {
        EXPECT_EQ(sender, &monitor);
        told << info.Message;
        // The flag is passed by reference, and the monitor reads it after the handler returns.
        log = !info.Message.startsWith("SELECT");
    };
    monitor.OnLogTrace = [&](TSQLMonitor*, const TSQLTraceInfo& info) { logged << info.Message; };
    // Of the three logged statements the list keeps the last two. They keep their numbers 2 and 3,
    // and the refused SELECT used up none.
    monitor.MaxTraceCount = 2;
    monitor.SetActive(true);
    monitor.SetSQLConnection(conn_.get()); // attaches once both are set
    for (const char* sql :
         {"UPDATE Orders SET Total = 1", "SELECT 1", "UPDATE Orders SET Total = 2", "UPDATE Orders SET Total = 3"})
        conn_->ExecuteDirect(sql);
    EXPECT_EQ(told.size(), 4);
    EXPECT_EQ(logged, QStringList({"UPDATE Orders SET Total = 1", "UPDATE Orders SET Total = 2",
                                   "UPDATE Orders SET Total = 3"}));
    EXPECT_EQ(monitor.TraceList.toQStringList(),
              QStringList({"2: UPDATE Orders SET Total = 2", "3: UPDATE Orders SET Total = 3"}));
}

TEST_F(SqlMonitorTest, AutoSaveAppendsToTheFileAndSaveToFileWritesTheList)
{
    TSQLMonitor monitor;
    monitor.FileName = dir_.filePath("live.log");
    monitor.AutoSave = true;
    monitor.SetSQLConnection(conn_.get());
    monitor.SetActive(true);
    conn_->ExecuteDirect("UPDATE Orders SET Customer = 'Zoë' WHERE Id = 1");
    conn_->ExecuteDirect("DELETE FROM Customers");
    // The file is read while the monitor is still active, so a line has to be on disk as soon as
    // its statement has run, not just when the monitor stops.
    QFile live(monitor.FileName);
    ASSERT_TRUE(live.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(live.readAll()),
              "1: UPDATE Orders SET Customer = 'Zoë' WHERE Id = 1\n2: DELETE FROM Customers\n");

    const QString saved = dir_.filePath("saved.log");
    monitor.SaveToFile(saved);
    QFile f(saved);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(f.readAll()),
              "1: UPDATE Orders SET Customer = 'Zoë' WHERE Id = 1\n2: DELETE FROM Customers\n");
    // Missing folders are not created; the failure reaches the caller as an exception.
    EXPECT_THROW(monitor.SaveToFile(dir_.filePath("no/such/folder/x.log")), EInOutError);
}

TEST_F(SqlMonitorTest, AConnectionOrMonitorFreedFirstLeavesTheOtherWorking)
{
    auto monitor = std::make_unique<TSQLMonitor>();
    monitor->SetSQLConnection(conn_.get());
    monitor->SetActive(true);
    conn_->ExecuteDirect("UPDATE Orders SET Total = 5");
    EXPECT_EQ(monitor->TraceCount(), 1);
    // The monitor is freed while active and attached, so it has to detach itself, or the next
    // statement would be reported to a dead object.
    monitor.reset();
    conn_->ExecuteDirect("UPDATE Orders SET Total = 6"); // no monitor to tell

    TSQLMonitor second;
    second.SetSQLConnection(conn_.get());
    second.SetActive(true);
    // The other way round, the connection must clear the monitor's pointer, and SetActive(false)
    // then has to work without a connection.
    conn_.reset();
    EXPECT_EQ(second.SQLConnection(), nullptr);
    second.SetActive(false);
    EXPECT_EQ(second.TraceCount(), 0);
}

TEST_F(SqlMonitorTest, TheMonitorStreamsWithItsConnectionAndHandlers)
{
    // The reader creates components by class name, so the library's classes and the form's class
    // must be registered before the stream is read.
    RegisterVEVizerivClasses();
    TPersistentClassInfo formClass;
    formClass.ClassName = "TMonitorForm";
    formClass.Create = [](TComponent* owner) -> TComponent* { return new TMonitorForm(owner); };
    RegisterClass<TMonitorForm>(&formClass);
    {
        TMonitorForm form;
        form.SetName("TraceForm");
        // The form owns both components and frees them.
        auto* c = new TSQLConnection(&form);
        c->SetName("Conn");
        auto* m = new TSQLMonitor(&form);
        m->SetName("Monitor1");
        m->SetSQLConnection(c);
        m->FileName = "trace.log";
        m->OnTraceHandler = "Monitor1Trace";
        const QByteArray text = ObjectBinaryToText(WriteRootComponent(form));
        for (const char* line : {"object Monitor1: TSQLMonitor", "FileName = 'trace.log'", "SQLConnection = Conn",
                                 "OnTrace = 'Monitor1Trace'"})
            EXPECT_TRUE(text.contains(line)) << line << "\n" << text.constData();
        // A property left at its default is not written.
        EXPECT_FALSE(text.contains("MaxTraceCount")) << text.constData();

        TMonitorForm read;
        ReadRootComponent(WriteRootComponent(form), 0, &read);
        auto* rm = dynamic_cast<TSQLMonitor*>(read.FindComponent("Monitor1"));
        ASSERT_TRUE(rm);
        // The link is streamed as the name "Conn" and must resolve to the connection inside the
        // new form, not to the original one.
        EXPECT_EQ(rm->SQLConnection(), read.FindComponent("Conn"));
        EXPECT_EQ(rm->OnTraceHandler, "Monitor1Trace");
        EXPECT_TRUE(rm->OnLogTraceHandler.isEmpty());
    }
    // formClass is a local variable that was registered by its address, so it has to be taken out
    // before the function returns.
    UnRegisterClass(&formClass);
    UnregisterVEVizerivClasses();
}

} // namespace
