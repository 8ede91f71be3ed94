// The Databases branch over the engine's session: aliases of every mode
// listed once, the alias operations on real SQLite files, the name rule,
// activation, and the reference codes of the definitions.
#include "classicdbbrowser/ExplDbNodes.h"

#include "classicdbbrowser/CfgRev.h"
#include "classicdbbrowser/RudCtrl.h"

#include "vqe/Errors.h"

#include "rtl/Exceptions.h"

#include "kxtest/SqliteShell.h"

#include "ClassicUnits.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace DbExplIF;
using namespace ExplDb;

namespace {

// The message of any exception a call raises.
QString raisedAny(const std::function<void()>& f)
{
    // Only exceptions derived from the rtl Exception are turned into text; others pass through and
    // fail the test.
    try {
        f();
    } catch (const Exception& e) {
        return e.Message();
    }
    // A marker instead of an empty string, so that a call that raised nothing cannot be mistaken
    // for an exception with an empty message.
    return QStringLiteral("<nothing raised>");
}

// Fixture for the Databases branch. SetUp fills a session of its own with aliases in two
// configuration modes, load() builds the branch over it, and node() finds one alias's node. Tests
// change aliases either through the session or through a node and then check the other side, with
// params() reading the session's view of one mode.
class ExplDbNodes : public ::testing::Test {
protected:
    // Declared first, so it is built before the other members and before SetUp, and destroyed
    // after all of them.
    classictest::DatabaseUnits units{false};
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // Has to precede the first alias: alias() saves the configuration, which config() expects
        // to find inside the temporary folder.
        classictest::IsolateSession(dir);
        file = dir.filePath(QStringLiteral("a.sqlite"));
        kxtest::RunSqliteShell(file, "CREATE TABLE t (x);\n");
        // The aliases cover the ways two modes can overlap: P is only persistent, S only in the
        // session, Both is in the two modes with one driver, and Diff is in the two with different
        // drivers.
        alias(cfmPersistent, "P", "SQLITE");
        alias(cfmPersistent, "Both", "SQLITE");
        alias(cfmPersistent, "Diff", "STANDARD");
        alias(cfmSession, "Both", "SQLITE");
        alias(cfmSession, "Diff", "SQLITE");
        alias(cfmSession, "S", "SQLITE");
        // alias() leaves the session in the mode it wrote to, so the view over all modes is set
        // again here.
        Session().SetConfigMode(cmAll);
    }
    // The branch is released while its session still exists. It is null in a test that never
    // called load().
    void TearDown() override
    {
        if (databases) databases->Release();
        ResetSession();
    }
    QString config() const { return dir.filePath(QStringLiteral("vqe.cfg")); }
    // Adds an alias in one mode and saves it. The session stays in that mode afterwards, so a
    // caller that needs another must set it. SQLITE aliases point at the shared file, others at
    // the folder. Each also gets an empty parameter, which lets tests see which operations keep it
    // and which drop it.
    void alias(TConfigModes mode, const char* name, const char* driver)
    {
        Session().SetConfigMode(mode);
        const QString param = QString::fromLatin1(driver) == QLatin1String("SQLITE")
                                  ? QStringLiteral("DATABASE NAME=") + file
                                  : QStringLiteral("PATH=") + dir.path();
        Session().AddAlias(QString::fromLatin1(name), QString::fromLatin1(driver), {param, QStringLiteral("EMPTY=")});
        Session().SaveConfigFile();
    }
    // The alias's parameters in one mode, or "<none>".
    static QString params(TConfigModes mode, const QString& name)
    {
        // The mode is put back after reading, so checking an alias does not alter the state under
        // test.
        const TConfigModes saved = Session().ConfigMode();
        Session().SetConfigMode(mode);
        const QString text =
            Session().IsAlias(name) ? Session().GetAliasParams(name).join(QLatin1Char('|')) : QStringLiteral("<none>");
        Session().SetConfigMode(saved);
        return text;
    }
    // The branch has no parent and the fixture holds the only pointer for TearDown to release, so
    // call this once per test.
    TDatabases* load()
    {
        databases = new TDatabases(nullptr);
        databases->Children()->Load();
        return databases;
    }
    // Null when the branch has no child of that name or the child is not a database node, which
    // tests use to check that a node is gone.
    TDb* node(const char* name)
    {
        return dynamic_cast<TDb*>(databases->Children()->FindByName(QString::fromLatin1(name)));
    }

    QTemporaryDir dir;
    QString file;
    TDatabases* databases = nullptr;
};

TEST_F(ExplDbNodes, EveryAliasHasOneNodeInTheFirstModeThatHoldsIt)
{
    load();
    EXPECT_EQ(databases->Name(), QStringLiteral("Databases"));
    EXPECT_EQ(databases->Hint(), QStringLiteral("All Database Aliases"));
    QStringList names;
    for (TExploreObject* child : databases->Children()->RawItems()) names << child->Name();
    EXPECT_EQ(names, (QStringList{"Both", "Diff", "P", "S"}));
    // Both and Diff exist in two modes and are expected in session mode: the session alias hides
    // the persistent one. Diff shows it by its driver, SQLITE and not STANDARD.
    struct Case {
        const char* name;
        TConfigModes mode;
        const char* driver;
    } cases[] = {{"Both", cfmSession, "SQLITE"},
                 {"Diff", cfmSession, "SQLITE"},
                 {"P", cfmPersistent, "SQLITE"},
                 {"S", cfmSession, "SQLITE"}};
    for (const Case& c : cases) {
        TDb* db = node(c.name);
        ASSERT_NE(db, nullptr) << c.name;
        EXPECT_EQ(db->Mode(), c.mode) << c.name;
        EXPECT_EQ(db->ObjectClass(), QString::fromLatin1(c.driver)) << c.name;
        EXPECT_EQ(db->Category(), ecDatabase);
        EXPECT_EQ(db->RootId(false), QString::fromLatin1(c.driver));
    }
    // Building the branch has to look into single modes; the session's own mode must come out
    // unchanged.
    EXPECT_EQ(Session().ConfigMode(), cmAll);

    // A deleted session alias: the node moves to the persistent alias of
    // the same driver, and goes when the persistent one has another.
    Session().SetConfigMode(cfmSession);
    // Nothing refreshes the branch here. The nodes follow the session's notice of the deletion,
    // which is why the next checks can look at them straight away.
    Session().DeleteAlias(QStringLiteral("Both"));
    Session().DeleteAlias(QStringLiteral("Diff"));
    ASSERT_NE(node("Both"), nullptr);
    EXPECT_EQ(node("Both")->Mode(), cfmPersistent);
    EXPECT_EQ(node("Diff"), nullptr);
    // A new alias gets its node.
    alias(cfmSession, "New", "SQLITE");
    ASSERT_NE(node("New"), nullptr);
    EXPECT_EQ(node("New")->Mode(), cfmSession);
    // At this point the names are Both, New, P and S, because Diff has lost its node; New is
    // therefore at index 1.
    EXPECT_EQ(databases->Children()->IndexOf(node("New")), 1); // sorted in

    // An alias the branch was not told of: a refresh lists it, keeping an
    // open database's node.
    TDb* p = node("P");
    // An open database is what makes the later refresh keep its nodes instead of building new
    // ones.
    p->Open();
    // While events are suspended the branch ignores the session's notice, so Quiet exists in the
    // session without a node until the refresh.
    databases->SuspendEvents(true);
    alias(cfmSession, "Quiet", "SQLITE");
    databases->SuspendEvents(false);
    Session().SetConfigMode(cmAll);
    EXPECT_EQ(node("Quiet"), nullptr);
    databases->Refresh();
    // The same pointer, not merely the same name: code that holds an open node may go on using it
    // after a refresh.
    EXPECT_EQ(node("P"), p);
    EXPECT_TRUE(p->Active());
    ASSERT_NE(node("Quiet"), nullptr);
    EXPECT_EQ(node("Quiet")->LockCount(), 0);
    // With none open, the nodes are made anew (the persistent "Diff", whose
    // node went with its session alias, is listed again).
    p->Close();
    // Quiet lives in the session mode, so the deletion has to run there; the view over all modes
    // is set again before the refresh.
    Session().SetConfigMode(cfmSession);
    databases->SuspendEvents(true);
    Session().DeleteAlias(QStringLiteral("Quiet"));
    databases->SuspendEvents(false);
    Session().SetConfigMode(cmAll);
    databases->Refresh();
    EXPECT_EQ(classictest::childNames(databases), (QStringList{"Both", "Diff", "New", "P", "S"}));
}

TEST_F(ExplDbNodes, AliasNamesFollowTheEnginesRule)
{
    load();
    TDb* p = node("P");
    // The longest valid name has 31 characters, so 31 pass and 32 fail. A colon and a backslash
    // are refused. "s" clashes with the alias S because case is ignored, while P may keep its own
    // name.
    struct Case {
        QString name;
        const char* error;
    } cases[] = {
        {QString(), "\"\" is not a valid name"},
        {QString(31, QLatin1Char('a')), ""},
        {QString(32, QLatin1Char('a')), "\"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\" is not a valid name"},
        {QStringLiteral("a:b"), "\"a:b\" is not a valid name"},
        {QStringLiteral("a\\b"), "\"a\\b\" is not a valid name"},
        {QStringLiteral("s"), "\"s\" is not a unique name"}, // the locale's case-insensitive order
        {QStringLiteral("P"), ""},
    };
    for (const Case& c : cases) {
        // CheckValidName returns its error instead of raising it. The caller owns the object, and
        // null means the name is valid.
        std::unique_ptr<ERuDError> error(p->CheckValidName(c.name));
        EXPECT_EQ(error ? error->Message() : QString(), QString::fromLatin1(c.error)) << qPrintable(c.name);
    }
    // Parameters get the editors registered for their names.
    EXPECT_NE(p->Properties()->ByName(QStringLiteral("DATABASE NAME"))->Editor(), nullptr);
    EXPECT_EQ(p->Properties()->ByName(QStringLiteral("EMPTY"))->Editor(), nullptr);
    // A virtual alias can be neither deleted nor renamed.
    p->SetMode(cfmVirtual);
    EXPECT_FALSE(p->StaticAttrs().contains(eaDelete));
    EXPECT_FALSE(p->StaticAttrs().contains(eaRename));
    // Setting the mode back restores both attributes, which shows they are worked out from the
    // node's current mode.
    p->SetMode(cfmPersistent);
    EXPECT_TRUE(p->StaticAttrs().contains(eaDelete));
    EXPECT_TRUE(p->StaticAttrs().contains(eaRename));
}

TEST_F(ExplDbNodes, AliasOperationsRunInTheNodesModeAndRestoreTheSessions)
{
    load();
    TDb* p = node("P");
    // A mode that is neither the node's own nor the usual cmAll, so that a missing switch or a
    // missing restore would each be noticed.
    Session().SetConfigMode(cfmVirtual);
    EXPECT_EQ(raisedAny([&] {
                  // ConfigOp runs the callable with the session in the node's mode, here
                  // persistent. When the callable raises, the exception passes on, yet the
                  // session's mode is restored and the node is left unlocked, as the two checks
                  // after it show.
                  p->ConfigOp([] {
                      EXPECT_EQ(Session().ConfigMode(), cfmPersistent);
                      throw EDBEngineError(VqeErr::Unknown, QStringLiteral("failed"));
                  });
              }),
              QStringLiteral("failed"));
    EXPECT_EQ(Session().ConfigMode(), cfmVirtual);
    EXPECT_EQ(p->LockState(), lsNone);

    // A saved alias is renamed at once, in its file, keeping an empty
    // parameter.
    Session().SetConfigMode(cmAll);
    p->Rename(QStringLiteral("P2"));
    EXPECT_EQ(p->Name(), QStringLiteral("P2"));
    EXPECT_EQ(params(cfmPersistent, QStringLiteral("P")), QStringLiteral("<none>"));
    EXPECT_EQ(params(cfmPersistent, QStringLiteral("P2")),
              QStringLiteral("DATABASE NAME=") + file + QStringLiteral("|EMPTY="));
    QFile saved(config());
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_TRUE(saved.readAll().contains("[DATABASES\\P2\\DB INFO]"));
    // In Qt's permission flags these bits are the rights of the group and of others, so zero means
    // that neither can read, write or run the file.
    EXPECT_EQ(QFile::permissions(config()) & 0x0077, 0); // the owner's alone

    // An add that fails puts the old alias back with its parameters.
    Session().SetConfigMode(cfmPersistent);
    // Changed behind the node's back, so the parameters put back later must come from the session
    // and not from what the node loaded earlier.
    Session().ModifyAlias(QStringLiteral("P2"), {QStringLiteral("OPEN MODE=READ ONLY")});
    Session().SetConfigMode(cmAll);
    const QString before = params(cfmPersistent, QStringLiteral("P2"));
    p->Properties()->Clear();
    // Both already exists among the persistent aliases, so adding under that name fails. P2 must
    // then be there again with the parameters recorded in `before`, and the node must keep its
    // name.
    EXPECT_EQ(raisedAny([&] { p->RenameAlias(QStringLiteral("P2"), QStringLiteral("Both")); }),
              QStringLiteral("Duplicate alias: Both"));
    EXPECT_EQ(params(cfmPersistent, QStringLiteral("P2")), before);
    EXPECT_EQ(p->Name(), QStringLiteral("P2"));
    EXPECT_EQ(Session().ConfigMode(), cmAll);

    // Modifying removes an empty parameter.
    p->Properties()->ByName(QStringLiteral("OPEN MODE"))->SetPropertyValue(Variant(QStringLiteral("READ/WRITE")));
    p->Save();
    EXPECT_EQ(params(cfmPersistent, QStringLiteral("P2")),
              QStringLiteral("DATABASE NAME=") + file + QStringLiteral("|OPEN MODE=READ/WRITE"));

    // A deleted alias goes at once.
    node("S")->Delete();
    EXPECT_EQ(params(cfmSession, QStringLiteral("S")), QStringLiteral("<none>"));
}

TEST_F(ExplDbNodes, ANewNodeBecomesAnAliasWhenSaved)
{
    load();
    TExploreObject* made = databases->New(QStringLiteral("SQLITE"));
    auto* db = dynamic_cast<TDb*>(made);
    ASSERT_NE(db, nullptr);
    EXPECT_EQ(db->Mode(), cfmPersistent);
    EXPECT_EQ(db->State(), esNew);
    // Renamed in memory only; its parameters are the driver's defaults.
    db->Rename(QStringLiteral("Fresh"));
    // Renaming a node in state esNew touches no alias, unlike the rename of a saved one; the
    // session learns the name at Save.
    EXPECT_EQ(params(cfmPersistent, QStringLiteral("Fresh")), QStringLiteral("<none>"));
    TEProperty* name = db->Properties()->ByName(QStringLiteral("DATABASE NAME"));
    name->SetPropertyValue(Variant(file));
    EXPECT_EQ(db->Properties()->ByName(QStringLiteral("Identity"))->DisplayText(), QStringLiteral("SQLITE"));
    // Ends the editing begun with the new node, before Save turns it into an alias and its state
    // into esOld.
    db->EndModifying();
    db->Save();
    EXPECT_EQ(db->State(), esOld);
    // Only this parameter is looked for, since the driver's defaults are saved beside it.
    EXPECT_TRUE(params(cfmPersistent, QStringLiteral("Fresh")).contains(QStringLiteral("DATABASE NAME=") + file));
    // Its database opens and closes through the session.
    db->Open();
    EXPECT_TRUE(db->Active());
    ASSERT_NE(db->Database(), nullptr);
    // DbOf gives the node's database while it is open and null once it is closed.
    EXPECT_EQ(DbOf(db), db->Database());
    EXPECT_EQ(db->Database()->DatabaseName(), QStringLiteral("Fresh"));
    db->Close();
    EXPECT_FALSE(db->Active());
    EXPECT_EQ(DbOf(db), nullptr);
    EXPECT_EQ(Session().FindDatabase(QStringLiteral("Fresh")), nullptr); // the temporary component went

    // A query through the node: rows, or a statement without any.
    TQuery query;
    query.SetSQL(QStringLiteral("SELECT count(*) AS n FROM t"));
    // ExecuteQuery ties the query to the node's alias and opens the node if needed, so the query
    // needs neither a database name nor an Open beforehand.
    db->ExecuteQuery(&query);
    EXPECT_TRUE(db->Active()); // the query opened the node
    EXPECT_EQ(query.DatabaseName(), QStringLiteral("Fresh"));
    // SetUp creates table t without rows, hence a count of 0.
    EXPECT_EQ(query.FieldByName(QStringLiteral("n"))->AsInteger(), 0);
    query.Close();
    TQuery statement;
    statement.SetSQL(QStringLiteral("CREATE TABLE u (y)"));
    // A statement that returns no rows must be run too, without an error about a missing result.
    EXPECT_EQ(raisedAny([&] { db->ExecuteQuery(&statement); }), QStringLiteral("<nothing raised>"));
    // Read by the SQLite shell and not through the session, so the new table is known to have
    // reached the file.
    EXPECT_EQ(kxtest::RunSqliteShell(file, "SELECT name FROM sqlite_master WHERE name = 'u';").trimmed(),
              QStringLiteral("u"));
    db->Close();

    // A node outside the branch binds its database itself.
    auto* lone = new TDb(nullptr);
    // Without a branch to supply them, the driver and the alias name must be set by hand before
    // Open.
    lone->SetDriverName(QStringLiteral("SQLITE"));
    lone->SetName(QStringLiteral("P"));
    lone->Open();
    ASSERT_TRUE(lone->Active());
    EXPECT_TRUE(lone->Database()->Connected());
    lone->Close();
    EXPECT_FALSE(lone->Active());
    EXPECT_EQ(Session().FindDatabase(QStringLiteral("P")), nullptr);
    // It has no parent and the fixture does not know it, so the test releases it itself.
    lone->Release();
}

TEST_F(ExplDbNodes, ReferenceCodesAndColumnPairs)
{
    using namespace ExplDx;
    // The type letter is taken in either case, and Z counts as rfContains here. "x" and "?" ask
    // for the type's own cardinality: contains and owns give cy0M, has-part cy1M, refers and is-a
    // cy1M with the inverse flag. Explicit codes are read as pairs: "01" is cy01, while "M0", with
    // the many side first, is cy0M and inverse. An empty code leaves the cardinality unknown.
    struct Case {
        const char* type;
        const char* car;
        TRefType refType;
        TCardinality cardinality;
        bool inverse;
    } cases[] = {
        {"", "", rfUnknown, cyUnknown, false}, {"C", "x", rfContains, cy0M, false},
        {"O", "?", rfOwns, cy0M, false},       {"P", "", rfHasPart, cyUnknown, false},
        {"P", "x", rfHasPart, cy1M, false},    {"R", "x", rfRefers, cy1M, true},
        {"I", "x", rfIsA, cy1M, true},         {"Z", "01", rfContains, cy01, false},
        {"r", "11", rfRefers, cy11, false},    {"R", "M0", rfRefers, cy0M, true},
        {"O", "m1", rfOwns, cy1M, true},       {"", "x", rfUnknown, cyUnknown, false},
    };
    for (const Case& c : cases) {
        const TRefType type = TDbObjectRef::RefOf(QString::fromLatin1(c.type));
        // Starts as the opposite of the expected value, so the check passes only if GetCar writes
        // the flag in every case, the unknown ones included.
        bool inverse = !c.inverse;
        EXPECT_EQ(type, c.refType) << c.type;
        EXPECT_EQ(TDbObjectRef::GetCar(QString::fromLatin1(c.car), type, inverse), c.cardinality) << c.type << c.car;
        EXPECT_EQ(inverse, c.inverse) << c.type << c.car;
    }
}

TEST_F(ExplDbNodes, ADroppedDatabaseNodeIsCopiedIntoANewOne)
{
    load();
    TDb* p = node("P");
    // A database node can only be copied here, not moved or linked, and the branch does not accept
    // itself.
    EXPECT_EQ(databases->CanAcceptObject(p), TEAcceptTypes{atCopy});
    EXPECT_EQ(databases->CanAcceptObject(databases), TEAcceptTypes{});
    p->Properties()->Load();
    TExploreObject* copy = databases->Accept(p, atCopy);
    ASSERT_NE(copy, p);
    auto* db = dynamic_cast<TDb*>(copy);
    ASSERT_NE(db, nullptr);
    EXPECT_EQ(db->State(), esNew);
    EXPECT_EQ(db->GetDriverName(), QStringLiteral("SQLITE"));
    EXPECT_EQ(db->NameDisplayText(QStringLiteral("DATABASE NAME")), file);
    // The copy needs a name of its own before it is saved, since P is taken by the source.
    db->Rename(QStringLiteral("Copy"));
    db->EndModifying();
    db->Save();
    EXPECT_EQ(params(cfmPersistent, QStringLiteral("Copy")).section(QLatin1Char('|'), 0, 0),
              QStringLiteral("DATABASE NAME=") + file);
}

TEST_F(ExplDbNodes, ReferencesTakeTheirColumnPairsFromTheDefinitions)
{
    using namespace ExplDx;
    // The definitions are replaced by a small text before the branch and the class definitions are
    // built, because Describe reads the properties, keys and references from it.
    RudCtrl::MDManager()->LoadFromText(
        QStringLiteral("[SQLITE Properties]\n"
                       "Emp:Name=ID\nEmp:Key=DEPT_ID,BOSS_ID\nDept:Name=ID\nDept:Key=NO,CODE\nNone:Category=Dataset\n"
                       "Emp:Reference:\"Works in\"=DEPT_ID,BOSS_ID\n"
                       "Emp:Reference:\"Pairs\"=A=B,C\n"
                       "Emp:Objects=O:O:01::Keys:Key,O:R:x:[New eaDelete]:Boss:Emp\n"));
    load();
    TDb* p = node("P");
    auto* emp = new TEObjectDef(p, QStringLiteral("Emp"));
    auto* dept = new TEObjectDef(p, QStringLiteral("Dept"));
    auto* none = new TEObjectDef(p, QStringLiteral("None"));
    for (TEObjectDef* def : {emp, dept, none}) def->Describe();
    // "<class>:Objects" items through their codes.
    ASSERT_EQ(emp->ObjectRefs()->Count(), 2);
    TEObjectRef* keys = emp->ObjectRefs()->Items(0);
    EXPECT_EQ(keys->Title(), QStringLiteral("Keys"));
    EXPECT_EQ(keys->TargetClass(), QStringLiteral("Key"));
    // The item "O:O:01::Keys:Key" gives in turn the code, the relationship type, the cardinality,
    // an empty attribute part, the title and the target class.
    EXPECT_EQ(keys->RefType(), rfOwns);
    EXPECT_EQ(keys->Cardinality(), cy01);
    TEObjectRef* boss = emp->ObjectRefs()->Items(1);
    EXPECT_EQ(boss->RefType(), rfRefers);
    // The cardinality "x" takes the default of a refers relationship, which is inverse.
    EXPECT_TRUE(boss->Inverse());
    // The attribute list "[New eaDelete]" shows that names are understood with or without their
    // prefix.
    EXPECT_EQ(boss->DisallowedAttrs(), (TExploreAttributes{eaNew, eaDelete}));

    // Missing target columns are filled in from the target's key by position. "Works in" names
    // DEPT_ID and BOSS_ID, and Dept's key is NO, CODE. In "Pairs" the first pair is complete and
    // C, being second, gets CODE. With no definition, Emp's key is paired with Dept's. None has no
    // key, so no pair can be made and the call raises.
    struct Case {
        TEObjectDef* target;
        const char* title;
        QStringList pairs;
        const char* error;
    } cases[] = {
        {dept, "Works in", {"DEPT_ID=NO", "BOSS_ID=CODE"}, ""}, // completed by the target's keys
        {dept, "Pairs", {"A=B", "C=CODE"}, ""},
        {dept, "Elsewhere", {"DEPT_ID=NO", "BOSS_ID=CODE"}, ""}, // none: key by key
        {none, "Elsewhere", {}, "Mapping error: Elsewhere refers (Emp): No column pairs"},
    };
    for (const Case& c : cases) {
        auto* ref = new TEObjectRef(emp->ObjectRefs(), c.target->ObjectClass(), QString::fromLatin1(c.title));
        QStringList pairs;
        const QString error = raisedAny([&] { p->GetReferenceDesc(ref, QStringLiteral("refers"), pairs); });
        EXPECT_EQ(error, c.error[0] ? QString::fromLatin1(c.error) : QStringLiteral("<nothing raised>")) << c.title;
        // The pairs are compared only when success is expected; after an error their content is
        // not relied on.
        if (!c.error[0]) {
            EXPECT_EQ(pairs, c.pairs) << c.title;
        }
        delete ref;
    }
    // An unregistered code is refused.
    RudCtrl::MDManager()->LoadFromText(QStringLiteral("[SQLITE Properties]\nEmp:Objects=Z:O:01::Keys:Key\n"));
    // Drops the items already read, so that the next Count reads the definitions again and meets
    // the code Z.
    emp->ObjectRefs()->Clear();
    EXPECT_EQ(raisedAny([&] { emp->ObjectRefs()->Count(); }),
              QStringLiteral("Mapping error: Unknown reference code Z"));
    // The three definitions were made by the test, so it deletes them, before TearDown releases
    // the branch they refer to.
    delete emp;
    delete dept;
    delete none;
}

} // namespace
