/*
 * Checks how the names of database servers and data sources are gathered for the various clients.
 * TnsNames and SqlIniServers are tried on plain text first; the client functions are then run
 * against settings and files that lead to such text. The settings store is shared by the process,
 * so that fixture resets it before and after each test. The remaining tests cover the libraries
 * listed for a driver, the data sources listed for an ODBC driver and the length limit on a picked
 * path.
 */
#include "classicdbbrowser/CfgRev.h"

#include "OdbcFiles.h"
#include "hostcore/Settings.h"
#include "rtl/InOutError.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace CfgRev;

namespace {

// Makes the folders on the way and replaces an existing file. A failed ASSERT leaves only this
// helper; the calling test goes on.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

TEST(TnsNamesTest, EntriesCommentsAndOddLines)
{
    struct Case {
        const char* what;
        QByteArray text;
        QStringList names;
    };
    // A name counts only when its value is a parenthesis that gets closed. "PLAIN = value" is
    // therefore dropped, and "OPEN = (DESCRIPTION = (A=1)" opens two but closes one, so it lists
    // nothing.
    const Case cases[] = {
        {"one entry over several lines",
         "ORCL =\n  (DESCRIPTION =\n    (ADDRESS = (PROTOCOL = TCP)(HOST = db1)(PORT = 1521))\n"
         "    (CONNECT_DATA = (SERVICE_NAME = orcl))\n  )\n",
         {QStringLiteral("ORCL")}},
        {"comments and two entries",
         "# the sales database\nSALES=(DESCRIPTION=(ADDRESS=(HOST=s)))\n#X=(Y)\nHR = (DESCRIPTION=(A=1))\n",
         {QStringLiteral("SALES"), QStringLiteral("HR")}},
        {"the description starts on the next line", "LATE =\n\n   (DESCRIPTION=(A=1))", {QStringLiteral("LATE")}},
        {"spaces go, tabs stay", "A B = (X)\n\tTAB=(Y)", {QStringLiteral("AB"), QStringLiteral("\tTAB")}},
        {"a name over two lines", "LONG\nNAME=(X)", {QStringLiteral("LONGNAME")}},
        {"CR LF", "W1 = (A)\r\nW2 = (B)\r\n", {QStringLiteral("W1"), QStringLiteral("W2")}},
        {"an unclosed description lists nothing", "OPEN = (DESCRIPTION = (A=1)", {}},
        // An IFILE line ends at its line: the names after it are listed.
        {"IFILE lines",
         "IFILE = /etc/oracle/more.ora\nAFTER = (DESCRIPTION=(A=1))\nIFILE=x.ora\nLAST=(B)\n",
         {QStringLiteral("AFTER"), QStringLiteral("LAST")}},
        {"a value that is no description", "PLAIN = value\nNEXT = (X)", {QStringLiteral("NEXT")}},
        {"empty", "", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(TnsNames(c.text), c.names) << c.what;
    // Binary bytes end too, reading nothing outside the text.
    QByteArray binary;
    // 37 is odd, so each run of 256 steps gives every byte value once, zero, parentheses, "=" and
    // "#" among them; 4096 bytes make 16 such runs.
    for (int i = 0; i < 4096; ++i) binary += char((i * 37) & 0xFF);
    EXPECT_NO_THROW(TnsNames(binary));
}

TEST(SqlIniTest, BracketedLinesGiveTheirNames)
{
    // The bracket has to open the line, so " ;[not]" is passed over, while a lone "[" still counts
    // and gives an empty name.
    EXPECT_EQ(SqlIniServers("[SYB1]\nmaster=TCP,host,5000\n[SYB2]\r\nquery=x\n ;[not]\n[\n"),
              (QStringList{QStringLiteral("SYB1"), QStringLiteral("SYB2"), QString()}));
}

class ClientFilesTest : public ::testing::Test {
protected:
    void SetUp() override { kx::SettingsStore::instance().reset(); }
    void TearDown() override { kx::SettingsStore::instance().reset(); }
    void set(const QString& key, const QString& name, const QString& value)
    {
        kx::SettingsStore::instance().setValue(key, name, kx::SettingsValue::string(value));
    }
    QTemporaryDir dir;
};

TEST_F(ClientFilesTest, OracleNamesFollowTheSettingsAndAMissingFileIsAnIOError)
{
    EXPECT_TRUE(OracleServerNames().isEmpty()); // no key
    const QString home = dir.filePath(QStringLiteral("oracle"));
    set(QStringLiteral("Software\\ORACLE"), QStringLiteral("ORACLE_HOME"), home);
    // There is no net80/admin folder yet, so the path falls back to network/admin, whether or not
    // the file is there.
    EXPECT_EQ(TnsNamesFile(), home + QStringLiteral("/network/admin/tnsnames.ora"));
    try {
        OracleServerNames();
        FAIL() << "listed a missing file";
    } catch (const EInOutError& e) {
        // Code 2 means file not found. Callers can thus tell a configured client whose file is
        // missing from one that is not configured, which gives an empty list.
        EXPECT_EQ(e.ErrorCode(), 2);
    }
    QDir().mkpath(home + QStringLiteral("/net80/admin"));
    // The folder alone switches the path; the file has not been written yet.
    EXPECT_EQ(TnsNamesFile(), home + QStringLiteral("/net80/admin/tnsnames.ora"));
    writeFile(home + QStringLiteral("/net80/admin/tnsnames.ora"), "A=(X)\nB=(Y)\n");
    EXPECT_EQ(OracleServerNames(), (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
    set(QStringLiteral("Software\\ORACLE"), QStringLiteral("TNS_ADMIN"),
        dir.filePath(QStringLiteral("tns")) + QStringLiteral("\\"));
    writeFile(dir.filePath(QStringLiteral("tns/tnsnames.ora")), "C=(X)\n");
    // TNS_ADMIN wins over ORACLE_HOME, names the file's folder directly and may end in a
    // backslash.
    EXPECT_EQ(OracleServerNames(), QStringList{QStringLiteral("C")});
}

TEST_F(ClientFilesTest, ServerNamesOfTheOtherClients)
{
    EXPECT_TRUE(SybaseServerNames().isEmpty());
    EXPECT_TRUE(MSSQLServerNames().isEmpty());
    EXPECT_TRUE(InformixServerNames().isEmpty());
    set(QStringLiteral("Software\\SYBASE\\Setup"), QStringLiteral("SYBASE"), dir.path());
    // Unlike Oracle's list, a missing file here gives an empty list and no exception.
    EXPECT_TRUE(SybaseServerNames().isEmpty()); // no sql.ini
    writeFile(dir.filePath(QStringLiteral("ini/sql.ini")), "[ALPHA]\nmaster=x\n[BETA]\n");
    EXPECT_EQ(SybaseServerNames(), (QStringList{QStringLiteral("ALPHA"), QStringLiteral("BETA")}));
    set(QStringLiteral("Software\\Microsoft\\MSSQLServer\\Client\\ConnectTo"), QStringLiteral("MSS1"),
        QStringLiteral("DBMSSOCN,h,1433"));
    // The server is the name of the value; its data does not appear in the list.
    EXPECT_EQ(MSSQLServerNames(), QStringList{QStringLiteral("MSS1")});
    // For this client each server is a subkey, so an empty key is enough.
    kx::SettingsStore::instance().createKey(QStringLiteral("Software\\INFORMIX\\SqlHosts\\ifx1"));
    EXPECT_EQ(InformixServerNames(), QStringList{QStringLiteral("ifx1")});
}

TEST(VendorInitTest, ListsByTheDriverLibrary)
{
    EXPECT_EQ(VendorInitLibraries(QStringLiteral("VQORA8.DLL")), QStringList{QStringLiteral("OCI.DLL")});
    // A driver library without a list of its own gets a general one of three.
    EXPECT_EQ(VendorInitLibraries(QStringLiteral("OTHER.DLL")).size(), 3);
}

TEST(DataSourcesTest, PerDriverDescriptionAndAbsentLibraries)
{
    // Data sources refer to a driver by its section name. The library paths do not exist, so
    // listing cannot depend on loading them.
    classictest::UseOdbcFiles("[DrvA]\nDriver=/nonexistent/a.so\n[DrvB]\nDriver=/nonexistent/b.so\n",
                              "[One]\nDriver=DrvA\n[Two]\nDriver=DrvB\n[Three]\nDriver=DrvA\n");
    EXPECT_EQ(GetDSN(QStringLiteral("DrvA")), (QStringList{QStringLiteral("One"), QStringLiteral("Three")}));
    EXPECT_EQ(GetDSN(QStringLiteral("DrvB")), QStringList{QStringLiteral("Two")});
    EXPECT_TRUE(GetDSN(QStringLiteral("DrvC")).isEmpty());
    // DB2's library is not here: the empty list.
    EXPECT_TRUE(GetDSN(QString(), Db2LibraryNames).isEmpty());
}

TEST(PickedPathTest, OverLongNamesAreRefusedNotCut)
{
    // An empty result means accepted, any text is the complaint. 127 characters pass; the slash
    // below makes it 128, which is refused.
    EXPECT_TRUE(CheckPickedPath(QString(127, QLatin1Char('p'))).isEmpty());
    const QString tooLong = QStringLiteral("/") + QString(127, QLatin1Char('p'));
    EXPECT_FALSE(CheckPickedPath(tooLong).isEmpty());
}

} // namespace
