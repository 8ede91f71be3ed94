/*
 * Runs the registry of connections and drivers against real files: where they are looked for, how
 * their sections are parsed and saved, and how connections are listed and edited. Fixture tests
 * start from a fresh pair of files, one for connections and one for drivers. Edits go through the
 * admin object, and a second reader of the same file then shows what was stored. The drivers file
 * supplies defaults twice, to newly added connections and to the factory's property objects. File
 * lookup depends on environment variables and the factory is a shared object, so tests set the
 * variables, or close the factory, before relying on them.
 */
#include "vevizeriv/Registry.h"
#include "vevizeriv/ConnectionAdmin.h"
#include "vevizeriv/ConnectionFactory.h"
#include "vevizeriv/Errors.h"

#include "kxtest/QtPrinters.h"
#include "rtl/FileUtils.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaProperty>
#include <QTemporaryDir>

namespace {

// Replaces the whole file. The QFile closes on return, so the bytes are on disk before the code
// under test reads them. The directory must already exist.
void writeText(const QString& path, const QByteArray& text)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
}

// Returns the raw bytes, so that comparing before and after notices a changed line ending too.
QByteArray readText(const QString& path)
{
    QByteArray bytes;
    kx::readFileBytes(path, &bytes);
    return bytes;
}

// Oracle is listed with 0 and so does not count as installed. Sqlite has no section of its own,
// which makes its display name fall back to the driver name. The settings under Quillite are the
// defaults for its new connections.
const QByteArray kDrivers =
    "[Installed Drivers]\nSqlite=1\nQuillite=1\nOracle=0\n\n"
    "[Quillite]\nDisplayName=Quillite Server\nUser_Name=SYSDBA\nHostName=dbhost\nRoleName=ADMIN\n";
const QByteArray kConnections =
    "; our connections\n[Sales]\nDriverName=Quillite\nDatabase=/data/sales.fdb\n"
    "User_Name=SYSDBA\nPassword=s3cret\n\n[Notes]\nDriverName=Sqlite\nDatabase=/data/notes.db\n";

// The connections file lies in a subdirectory and not beside the drivers file, so its path differs
// from the one the directory variable would give.
class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        connections_ = dir_.filePath("conn/connections.vvreg");
        drivers_ = dir_.filePath("drivers.vvreg");
        // Opening a file for writing does not create missing directories, so this comes before
        // writeText.
        QDir().mkpath(dir_.filePath("conn"));
        writeText(connections_, kConnections);
        writeText(drivers_, kDrivers);
    }

    QTemporaryDir dir_;
    QString connections_;
    QString drivers_;
};

TEST_F(RegistryTest, FilesLieWhereTheVariablesSay)
{
    qputenv("KPX_VEVIZERIV_DIR", QFile::encodeName(dir_.path()));
    EXPECT_EQ(GetConnectionRegistryFile(true), dir_.filePath("connections.vvreg"));
    EXPECT_EQ(GetDriverRegistryFile(false), dir_.filePath("drivers.vvreg"));
    // The directory variable is still set here, so these checks show that a variable for one file
    // wins over it.
    qputenv("KPX_VEVIZERIV_CONNECTIONS", QFile::encodeName(connections_));
    qputenv("KPX_VEVIZERIV_DRIVERS", QFile::encodeName(drivers_));
    EXPECT_EQ(GetConnectionRegistryFile(true), connections_);
    EXPECT_EQ(GetDriverRegistryFile(true), drivers_);
    qunsetenv("KPX_VEVIZERIV_DIR");
    qunsetenv("KPX_VEVIZERIV_CONNECTIONS");
    EXPECT_TRUE(GetConnectionRegistryFile(false).endsWith("/Vantrel/veVizeriv/connections.vvreg"));
}

TEST_F(RegistryTest, ParsesSectionsTrimsAndLetsALaterEntryReplaceTheValue)
{
    TRegistryFile f("x.vvreg");
    // Covers a byte order mark, CRLF and LF endings, both comment signs and a section that appears
    // twice. The literal is split before the last e because a hex escape takes in any hex digits
    // that follow: \x9F and e written together would be one escape.
    f.Parse("\xEF\xBB\xBF; comment\r\n[A]\r\n k = 1 \r\n# other "
            "comment\n[B]\nk=2\n[A]\nk=3\nj=\n[Caf\xC3\xA9]\nName=Gr\xC3\xBC\xC3\x9F"
            "e\n");
    // The second [A] continues the first, so four headings give three sections.
    ASSERT_EQ(f.Sections().size(), 3);
    EXPECT_EQ(f.Sections()[0].Name, "A");
    // k keeps its first position and takes the later value 3. An entry with nothing after the
    // equals sign is kept with an empty value.
    EXPECT_EQ(f.Sections()[0].Lines(), QStringList({"k=3", "j="}));
    EXPECT_EQ(f.Sections()[1].Lines(), QStringList({"k=2"}));
    EXPECT_EQ(f.Sections()[2].Name, QStringLiteral("Café"));
    EXPECT_EQ(f.Find(QStringLiteral("Café"))->Value("Name"), QStringLiteral("Grüße"));
    EXPECT_EQ(f.Find("a"), nullptr); // names are exact
}

TEST_F(RegistryTest, DamagedAndMissingFilesNameTheFileAndTheLine)
{
    struct Case {
        QByteArray text;
        const char* expected;
    };
    // Lines count from 1. In the last case the bracket is never closed, so the line opens no
    // section and is reported as lying outside one, not as lacking an equals sign.
    const Case cases[] = {
        {"Database=x\n[A]\n", "line 1 lies outside a section"},
        {"[A]\nk=1\nno equals sign\n", "line 3 is not of the form Name=Value"},
        {"[A]\n = value\n", "line 2 has no name"},
        {"[A\nk=1\n", "line 1 lies outside a section"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        writeText(connections_, c.text);
        TRegistryFile f(connections_);
        try {
            f.Load();
            FAIL() << "loaded";
        } catch (const TVEVizerivError& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("veVizeriv registry file \"%1\": %2").arg(connections_, c.expected));
        }
        // The admin reads the connections file when it is created, so damage shows here and not at
        // the first query.
        EXPECT_THROW(GetConnectionAdmin(connections_, drivers_), TVEVizerivError);
    }
    TRegistryFile missing(dir_.filePath("none.vvreg"));
    try {
        missing.Load();
        FAIL() << "loaded";
    } catch (const TVEVizerivError& e) {
        EXPECT_TRUE(e.Message().contains(dir_.filePath("none.vvreg"))) << e.Message().toStdString();
    }
}

TEST_F(RegistryTest, SavesWithOwnerOnlyModeAndReadsBackTheSameEntries)
{
    TRegistryFile f(connections_);
    f.Load();
    // Ensure adds the section if it is not there. The value contains an equals sign and a blank:
    // only the first equals sign on a line separates, so p=w d must come back whole.
    f.Ensure("New One").SetValue("Password", "p=w d");
    // The file already exists with the ordinary mode SetUp gave it, so Save has to narrow that
    // too. The mask used below leaves out Qt's separate bits for the current user, which would
    // otherwise add to the owner's.
    f.Save();
    // Owner, group and other bits: rw-------.
    EXPECT_EQ(QFileInfo(connections_).permissions() & 0x7077, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    TRegistryFile again(connections_);
    again.Load();
    ASSERT_EQ(again.Sections().size(), 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(again.Sections()[i].Values, f.Sections()[i].Values);

    // What cannot be written is refused and the file stays as it was.
    const QByteArray before = readText(connections_);
    // Each of these would read back as something else: the name would be cut at its equals sign,
    // the value would spill onto a second line, and the leading blank would be trimmed away.
    const std::pair<QString, QString> bad[] = {{"Na=me", "v"}, {"Name", "two\nlines"}, {" padded", "v"}};
    for (const auto& [name, value] : bad) {
        // Works on a copy, so a refused entry does not stay behind and make the next case fail for
        // the wrong reason.
        TRegistryFile g = again;
        g.Ensure("X").SetValue(name, value);
        EXPECT_THROW(g.Save(), TVEVizerivError) << name.toStdString();
    }
    EXPECT_EQ(readText(connections_), before);
}

TEST_F(RegistryTest, AdminListsAddsRenamesModifiesAndDeletesConnections)
{
    IPtr<IConnectionAdmin> admin = GetConnectionAdmin(connections_, drivers_);
    // An empty driver name means no filter, and names come in file order. With a driver given, its
    // spelling must match exactly, so quillite finds nothing.
    EXPECT_EQ(admin->GetConnectionNames({}), QStringList({"Sales", "Notes"}));
    EXPECT_EQ(admin->GetConnectionNames("Quillite"), QStringList({"Sales"}));
    EXPECT_EQ(admin->GetConnectionNames("quillite"), QStringList());
    EXPECT_EQ(admin->GetConnectionParams("Sales"),
              QStringList({"DriverName=Quillite", "Database=/data/sales.fdb", "User_Name=SYSDBA", "Password=s3cret"}));
    EXPECT_EQ(admin->GetDriverNames(), QStringList({"Sqlite", "Quillite"}));
    EXPECT_EQ(admin->GetDriverDisplayName("Quillite"), "Quillite Server");
    EXPECT_EQ(admin->GetDriverDisplayName("Sqlite"), "Sqlite");

    admin->AddConnection("Local", "Quillite");
    // The new connection starts with its driver, followed by the driver's defaults in file order.
    // DisplayName describes the driver itself and is not copied.
    EXPECT_EQ(admin->GetConnectionParams("Local"),
              QStringList({"DriverName=Quillite", "User_Name=SYSDBA", "HostName=dbhost", "RoleName=ADMIN"}));
    EXPECT_THROW(admin->AddConnection("Sales", "Sqlite"), TVEVizerivError);
    EXPECT_THROW(admin->AddConnection(" ", "Sqlite"), TVEVizerivError);
    admin->RenameConnection("Local", "Local Copy");
    EXPECT_THROW(admin->RenameConnection("Local Copy", "Sales"), TVEVizerivError);
    EXPECT_THROW(admin->RenameConnection("Nowhere", "Else"), TVEVizerivError);
    // The given list replaces the old settings, so User_Name, HostName and RoleName disappear.
    // DriverName stays although it is not passed, and blanks around the equals sign are dropped.
    admin->ModifyConnection("Local Copy", {"Database = /data/local.fdb", "Password=pw"});
    EXPECT_EQ(admin->GetConnectionParams("Local Copy"),
              QStringList({"DriverName=Quillite", "Database=/data/local.fdb", "Password=pw"}));
    admin->DeleteConnection("Notes");
    EXPECT_THROW(admin->DeleteConnection("Notes"), TVEVizerivError);

    // Every change is on disk at once, with owner-only mode.
    IPtr<IConnectionAdmin> reread = GetConnectionAdmin(connections_, drivers_);
    EXPECT_EQ(reread->GetConnectionNames({}), QStringList({"Sales", "Local Copy"}));
    EXPECT_EQ(QFileInfo(connections_).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), 0);
}

TEST_F(RegistryTest, WithoutADriversFileNoDriverIsInstalled)
{
    // A missing drivers file only means an empty driver list, whereas a missing connections file,
    // at the end of this test, is an error.
    QFile::remove(drivers_);
    IPtr<IConnectionAdmin> admin = GetConnectionAdmin(connections_, drivers_);
    EXPECT_EQ(admin->GetDriverNames(), QStringList());
    EXPECT_EQ(admin->GetConnectionNames({}), QStringList({"Sales", "Notes"}));
    // Adding works even for a driver that is not installed; with no defaults to copy, the
    // connection holds its driver name alone.
    admin->AddConnection("Plain", "Sqlite");
    EXPECT_EQ(admin->GetConnectionParams("Plain"), QStringList({"DriverName=Sqlite"}));
    QFile::remove(connections_);
    EXPECT_THROW(GetConnectionAdmin(connections_, drivers_), TVEVizerivError);
}

// A driver's properties object publishes its settings; the drivers file's
// defaults fill it, and Close forgets what was read.
TEST_F(RegistryTest, FactoryGivesDriverPropertiesFromTheDriversFile)
{
    qputenv("KPX_VEVIZERIV_DRIVERS", QFile::encodeName(drivers_));
    TVEVizerivConnectionFactory& factory = TVEVizerivConnectionFactory::GetConnectionFactory();
    // The factory is shared, so anything it read earlier from another drivers file is dropped
    // before the new path is used.
    factory.Close();
    QObject* props = factory.GetDriverProperties("Quillite");
    ASSERT_NE(props, nullptr);
    QStringList names;
    const QMetaObject* meta = props->metaObject();
    // Starts after the properties QObject itself declares, such as objectName, so only the
    // driver's own settings are compared, in the order they are declared.
    for (int i = QObject::staticMetaObject.propertyCount(); i < meta->propertyCount(); ++i)
        names << meta->property(i).name();
    EXPECT_EQ(names, QStringList({"DriverName", "Database", "UserName", "Password", "HostName", "Port", "RoleName",
                                  "ServerCharSet"}));
    // The file spells this setting User_Name, while the property is called UserName; the default
    // has to cross that difference.
    EXPECT_EQ(props->property("UserName").toString(), "SYSDBA");
    EXPECT_EQ(props->property("HostName").toString(), "dbhost");
    // A second request returns the same object and not a new one.
    EXPECT_EQ(factory.GetDriverProperties("Quillite"), props);
    EXPECT_NE(factory.GetDriverProperties("Oracle"), nullptr); // known, though not available here
    EXPECT_EQ(factory.GetDriverProperties("NoSuchDriver"), nullptr);
    factory.Close();
}

} // namespace
