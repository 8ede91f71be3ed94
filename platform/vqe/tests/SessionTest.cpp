/*
 * Runs a session through its life: making it, adding and changing aliases, saving the
 * configuration file and reading it back in a fresh session. Aliases go into the mode set by
 * SetConfigMode, so each alias test picks a mode before it adds or lists. ResetSession drops the
 * session, and what the next one knows of saved aliases has to come from vqe.cfg. Refusals are
 * checked by the code of the EDBEngineError raised, and some tests then look for side effects.
 */
#include "VqeTestSupport.h"

#include "vqe/DBTables.h"
#include "vqe/Errors.h"
#include "vqe/Session.h"

#include <QFileInfo>

#include <sys/stat.h>

using vqetest::EngineTest;

namespace {

// Needs no set-up beyond EngineTest's; the name is the suite prefix that test filters match.
class SessionTest : public EngineTest {};

TEST_F(SessionTest, AliasesLiveInTheirModesAndTheFileKeepsThePersistentOnes)
{
    // This reference serves only until ResetSession below; after that the test calls Session()
    // again.
    TSession& s = Session();
    s.SetConfigMode(cfmSession);
    s.AddAlias(QStringLiteral("Temp"), QStringLiteral("SQLITE"), {QStringLiteral("DATABASE NAME=/x.db")});
    s.SetConfigMode(cfmPersistent);
    s.AddAlias(QStringLiteral("Kept"), QStringLiteral("STANDARD"),
               {QStringLiteral("PATH=/data"), QStringLiteral("DEFAULT DRIVER=")});
    // Without this save the session made after the reset would have no file to find Kept in.
    s.SaveConfigFile();

    s.SetConfigMode(cfmSession | cfmPersistent);
    // Temp was added first but Kept is expected first, so the list is not in order of adding.
    EXPECT_EQ(s.GetAliasNames(), (QStringList{QStringLiteral("Kept"), QStringLiteral("Temp")}));
    s.SetConfigMode(cfmPersistent);
    EXPECT_EQ(s.GetAliasNames(), QStringList{QStringLiteral("Kept")});
    EXPECT_FALSE(s.IsAlias(QStringLiteral("Temp")));
    // An empty value survives add as a line ending in "=".
    EXPECT_EQ(s.GetAliasParams(QStringLiteral("Kept")),
              (QStringList{QStringLiteral("PATH=/data"), QStringLiteral("DEFAULT DRIVER=")}));

    // The file: mode 0600, and a new session reads the persistent alias only.
    struct stat st {};
    // An assertion, because st would stay zeroed after a failed call and the mode check would mean
    // nothing.
    ASSERT_EQ(::stat(QFile::encodeName(path("vqe.cfg")).constData(), &st), 0);
    // The mask drops the file type bits; 0600 leaves reading and writing to the owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ResetSession();
    Session().SetConfigMode(cfmSession | cfmPersistent);
    EXPECT_EQ(Session().GetAliasNames(), QStringList{QStringLiteral("Kept")});
    EXPECT_EQ(Session().GetAliasDriverName(QStringLiteral("Kept")), QStringLiteral("STANDARD"));
}

TEST_F(SessionTest, ModifyRemovesEmptyValuesAndDeleteNotifies)
{
    TSession& s = Session();
    QStringList events;
    // The payload is cast to QString only for the two alias events, so p is not read for any other
    // event.
    s.SetOnDBNotify([&](TDBEvent e, void* p) {
        if (e == TDBEvent::dbAddAlias || e == TDBEvent::dbDeleteAlias)
            events << (e == TDBEvent::dbAddAlias ? QStringLiteral("add ") : QStringLiteral("delete "))
                          + *static_cast<QString*>(p);
    });
    s.SetConfigMode(cfmPersistent);
    s.AddAlias(QStringLiteral("A"), QStringLiteral("SQLITE"),
               {QStringLiteral("DATABASE NAME=/a.db"), QStringLiteral("USER NAME=me")});
    // Modifying merges by key: DATABASE NAME is not mentioned and stays, USER NAME has an empty
    // value and goes, OPEN MODE is new and is added.
    s.ModifyAlias(QStringLiteral("A"), {QStringLiteral("USER NAME="), QStringLiteral("OPEN MODE=READ ONLY")});
    EXPECT_EQ(s.GetAliasParams(QStringLiteral("A")),
              (QStringList{QStringLiteral("DATABASE NAME=/a.db"), QStringLiteral("OPEN MODE=READ ONLY")}));
    s.DeleteAlias(QStringLiteral("A"));
    // Two entries also mean that ModifyAlias raised neither event.
    EXPECT_EQ(events, (QStringList{QStringLiteral("add A"), QStringLiteral("delete A")}));
    try {
        s.DeleteAlias(QStringLiteral("A"));
        FAIL() << "deleted twice";
    } catch (const EDBEngineError& e) {
        EXPECT_EQ(e.ErrorCode(), VqeErr::Unknown);
    }
}

TEST_F(SessionTest, RefusedNamesAndDrivers)
{
    TSession& s = Session();
    s.SetConfigMode(cfmPersistent);
    struct Case {
        QString name;
        QString driver;
        QStringList params;
        int code;
    };
    // The file keeps an alias under sections such as [DATABASES\Good\DB INFO] with one KEY=value a
    // line, so a backslash in a name or a line break in a value would change its structure.
    const Case cases[] = {
        {QStringLiteral("a:b"), QStringLiteral("SQLITE"), {}, VqeErr::InvalidParam},
        {QStringLiteral("a\\b"), QStringLiteral("SQLITE"), {}, VqeErr::InvalidParam},
        {QString(32, QLatin1Char('n')), QStringLiteral("SQLITE"), {}, VqeErr::InvalidParam},
        {QString(), QStringLiteral("SQLITE"), {}, VqeErr::InvalidParam},
        {QStringLiteral("ok"), QStringLiteral("NOSUCH"), {}, VqeErr::UnknownDriver},
        {QStringLiteral("ok"), QStringLiteral("SQLITE"), {QStringLiteral("NOEQUALS")}, VqeErr::InvalidParam},
        {QStringLiteral("ok"), QStringLiteral("SQLITE"), {QStringLiteral("A=line\nbreak")}, VqeErr::InvalidParam},
    };
    for (const Case& c : cases) {
        try {
            s.AddAlias(c.name, c.driver, c.params);
            // Unlike FAIL, this does not leave the test, so the remaining cases still run.
            ADD_FAILURE() << "accepted " << c.name.toStdString();
        } catch (const EDBEngineError& e) {
            EXPECT_EQ(e.ErrorCode(), c.code) << c.name.toStdString() << ": " << e.Message().toStdString();
        }
    }
    // Both modes are listed, so an alias left behind by a refused call would show wherever it
    // landed.
    s.SetConfigMode(cfmSession | cfmPersistent);
    EXPECT_TRUE(s.GetAliasNames().isEmpty());
    s.SetConfigMode(cfmPersistent);
    // 31 characters is the longest name accepted; the table above refuses 32.
    s.AddAlias(QString(31, QLatin1Char('n')), QStringLiteral("SQLITE"), {});
    // The same name in capitals counts as a duplicate, so names are compared without regard to
    // case.
    EXPECT_THROW(s.AddAlias(QString(31, QLatin1Char('N')), QStringLiteral("SQLITE"), {}), EDBEngineError);
}

TEST_F(SessionTest, DamagedFileIsNamedAndNeverOverwritten)
{
    // Four well-formed lines come first, so the error has to point at the fifth, which is neither
    // a section nor KEY=value.
    const QByteArray damaged =
        "[DATABASES\\Good\\DB INFO]\nTYPE=SQLITE\n[DATABASES\\Good\\DB OPEN]\nDATABASE NAME=/g.db\nnot a line\n";
    writeFile("vqe.cfg", damaged);
    try {
        Session().GetAliasNames();
        FAIL() << "a damaged file loaded";
    } catch (const EDBEngineError& e) {
        EXPECT_EQ(e.ErrorCode(), VqeErr::ConfigFile);
        EXPECT_TRUE(e.Message().contains(path("vqe.cfg"))) << e.Message().toStdString();
        EXPECT_TRUE(e.Message().contains(QStringLiteral("line 5"))) << e.Message().toStdString();
    }
    Session().SetConfigMode(cfmPersistent);
    // Adding to the session still works after the failed load; it is the save that must be
    // refused.
    Session().AddAlias(QStringLiteral("New"), QStringLiteral("SQLITE"), {});
    EXPECT_THROW(Session().SaveConfigFile(), EDBEngineError);
    // The bytes are compared whole, which also rules out a partial write.
    EXPECT_EQ(readFile("vqe.cfg"), damaged);
}

TEST_F(SessionTest, DriverDefaultsHelpAndFileOverrides)
{
    // Written before this test first calls Session(), so the settings are there when the file is
    // read.
    writeFile("vqe.cfg", "[DRIVERS\\SQLITE\\DB OPEN]\nOPEN MODE=READ ONLY\nEXTRA=1\n");
    TSession& s = Session();
    const QStringList params = s.GetDriverParams(QStringLiteral("SQLITE"));
    // The file does not set this key, so it comes from the driver's own defaults, with an empty
    // value.
    EXPECT_TRUE(params.contains(QStringLiteral("DATABASE NAME=")));
    EXPECT_TRUE(params.contains(QStringLiteral("OPEN MODE=READ ONLY")));
    // A key the file adds is listed beside the defaults.
    EXPECT_TRUE(params.contains(QStringLiteral("EXTRA=1")));
    EXPECT_FALSE(s.CfgGetHelp(QStringLiteral("\\DRIVERS\\SQLITE\\DB OPEN"), QStringLiteral("DATABASE NAME")).isEmpty());
    EXPECT_TRUE(s.CfgGetHelp(QStringLiteral("\\DRIVERS\\SQLITE\\DB OPEN"), QStringLiteral("NOSUCH")).isEmpty());
    EXPECT_TRUE(
        s.GetConfigParams(QStringLiteral("\\DRIVERS\\ORACLE\\INIT")).contains(QStringLiteral("VENDOR INIT=OCI.DLL")));
    for (const char* d : {"STANDARD", "SQLITE", "MSACCESS", "ORACLE", "MSSQL", "SYBASE", "INFORMIX", "DB2"})
        EXPECT_TRUE(s.GetDriverNames().contains(QLatin1String(d))) << d;
}

TEST_F(SessionTest, SessionPropertiesLanguageDriversAndInputRequests)
{
    TSession& s = Session();
    const int old = s.GetIntProp(sesCfgRefresh);
    s.SetIntProp(sesCfgRefresh, 1);
    EXPECT_EQ(s.GetIntProp(sesCfgRefresh), 1);
    s.SetIntProp(sesCfgRefresh, old);
    // An unknown property raises instead of giving a default value.
    EXPECT_THROW(s.GetIntProp(0x12345), EDBEngineError);
    for (const TLangDriverInfo& ld : s.LanguageDrivers()) EXPECT_LE(ld.SymbolicName.size(), 20);

    TVQEInputReq request{};
    request.EntryCount = 2;
    // With no callback registered the request is answered with the default.
    EXPECT_EQ(s.RequestInput(request), cbrUSEDEF);
    // The callback gets the caller's own request as an untyped pointer, so the entry it selects is
    // visible in request afterwards.
    s.RegisterCallback(cbInputReq, [](void* buffer) {
        static_cast<TVQEInputReq*>(buffer)->SelectedEntry = 2;
        return cbrCHKINPUT;
    });
    EXPECT_EQ(s.RequestInput(request), cbrCHKINPUT);
    EXPECT_EQ(request.SelectedEntry, 2);
}

TEST_F(SessionTest, InitProcsRunWhenTheSessionIsMade)
{
    int runs = 0;
    const int id = RegisterVQEInitProc([&] { ++runs; });
    // Procedures run when a session is made, so the current one must go first.
    ResetSession();
    EXPECT_EQ(CurrentSession(), nullptr);
    Session();
    // The second call returns the existing session, so the count stays at 1.
    Session();
    EXPECT_EQ(runs, 1);
    // The procedure holds a reference to the local runs, so it must be unregistered before this
    // test returns.
    UnregisterVQEInitProc(id);
    ResetSession();
    Session();
    EXPECT_EQ(runs, 1);
}

} // namespace
