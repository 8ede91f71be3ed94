// The registry files the install step writes: both connections open with
// nothing started, the Firebird file made on the first connect.
#include "dbviewquilldriver/VEVizerivServices.h"
#include "dbviewquilldriver/VeVizerivIntImpl.h"

#include "kxtest/QtPrinters.h"
#include "vevizeriv/Registry.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QProcess>

namespace {

TEST(QuillDefaultsTest, TheWrittenConnectionsOpenWithoutAServer)
{
    // The environment names the script to run. The ASSERT stops the test here if it is unset or
    // names no file, since nothing further on could hold without the files the script writes.
    const QString script = qEnvironmentVariable("KX_VEVIZERIV_DEFAULTS");
    ASSERT_TRUE(QFileInfo::exists(script)) << script.toStdString();
    const QString appdata = QDir::home().filePath(".local/share/Vantrel/KPX/20.0");
    // Set in this process before the start, because the child inherits this environment: the
    // script and the lookups below then use the same folder.
    qputenv("KPX_APPDATA_DIR", QFile::encodeName(appdata));
    QProcess p;
    p.start("bash", {script});
    ASSERT_TRUE(p.waitForFinished(60000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();

    const QString file = GetConnectionRegistryFile(true);
    // Qt reports a file's rights twice, for its owner and for the current user. The mask 0x7077
    // drops the user digit and keeps owner, group and others, so mode 0600 gives 0x6000, read and
    // write for the owner. A right given to the group or others makes the comparison fail.
    EXPECT_EQ(QFileInfo(file).permissions() & 0x7077, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    VeVizerivIntImpl::ReleaseConnectionAdmin();
    IPtr<VEVizerivIntf::IVEVizerivConnectionConfig> c =
        VEVizerivServices::TVEVizerivServices::GetConnectionConfigAdmin();
    c->ReloadDrivers();
    EXPECT_EQ(c->GetConnectionNames("Sqlite"), QStringList({"Sample Sqlite"}));
    EXPECT_EQ(c->GetConnectionNames("Quillite"), QStringList({"Local Quillite"}));
    EXPECT_EQ(c->GetDisplayDriverName("Quillite"), "Quillite Server");

    VeVizerivIntImpl::TDefaultConnection sample("Sqlite", "Sample Sqlite");
    EXPECT_EQ(sample.GetTableNames(""), QStringList({"Customers", "Orders"}));
    EXPECT_EQ(sample.GetViewNames(""), QStringList({"BigOrders"}));

    const QString fdb = appdata + "/veVizeriv/local.fdb";
    // Checked after the script and the configuration calls but before the connection opens, so the
    // file found below can only come from Open.
    EXPECT_FALSE(QFileInfo::exists(fdb));
    VeVizerivIntImpl::TDefaultConnection local("Quillite", "Local Quillite");
    local.Open();
    EXPECT_TRUE(local.GetConnected());
    EXPECT_TRUE(QFileInfo::exists(fdb));
    EXPECT_EQ(local.GetTableNames(""), QStringList());
    local.Close();

    // A second run keeps what is there.
    const QByteArray before = [&] {
        QFile f(file);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    QProcess again;
    again.start("bash", {script});
    ASSERT_TRUE(again.waitForFinished(60000));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The whole file is compared byte for byte, so even reordered sections or a changed line end
    // would count as a change.
    EXPECT_EQ(f.readAll(), before);
}

} // namespace
