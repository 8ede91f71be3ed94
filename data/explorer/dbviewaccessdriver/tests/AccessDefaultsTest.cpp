// The DadoVAD definitions file the install step writes: its definition
// opens with nothing started, and a second run keeps the file.
#include "dbviewaccessdriver/DadoVADIntImpl.h"

#include "dadovad/Manager.h"
#include "kxtest/QtPrinters.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

// Runs the install script in a temporary folder, loads the definitions file it writes and reads
// names through the sample connection. A marker line added by hand then shows whether a second run
// leaves the file alone. The environment variables must be set before the script starts, as they
// steer its output into the folder.
TEST(AccessDefaultsTest, TheWrittenDefinitionOpensWithoutAServer)
{
    const QString script = qEnvironmentVariable("KX_VEVIZERIV_DEFAULTS");
    ASSERT_TRUE(QFileInfo::exists(script)) << script.toStdString();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("KPX_VEVIZERIV_DIR", dir.filePath("vv"));
    env.insert("KPX_APPDATA_DIR", dir.filePath("appdata"));
    env.insert("KPX_DADOVAD_DIR", dir.filePath("dv"));
    const auto run = [&] {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start("bash", {script});
        EXPECT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    };
    run();
    const QString file = dir.filePath("dv/definitions.dvdef");
    // The mask keeps the owner, group and other bits and drops Qt's current-user bits (0x0700),
    // which would repeat the owner's: mode 0600 reads 0x6600 and leaves 0x6000.
    EXPECT_EQ(QFileInfo(file).permissions() & 0x7077, QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    DVManager().SetConnectionDefFileName(file);
    DVManager().Load();
    EXPECT_EQ(DVManager().GetConnectionNames("SQLite"), QStringList({"Sample SQLite"}));
    DadoVADIntImpl::TDefaultConnection sample("SQLite", "Sample SQLite");
    // No Open call comes first; asking for names connects.
    EXPECT_EQ(sample.GetTableNames({}, {}), QStringList({"Customers", "Orders"}));
    EXPECT_EQ(sample.GetViewNames({}, {}), QStringList({"BigOrders"}));
    EXPECT_EQ(sample.GetForeignKeyNames({}, {}, "Orders"), QStringList({"FK_Orders_0"}));
    sample.Close();

    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite | QIODevice::Append));
    f.write("; kept\n");
    f.close();
    run();
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().endsWith("; kept\n"));
    DVManager().GetConnectionDefs().Clear();
}
