// The SQL root over a real SQLite file with definitions of the test's own:
// catalog tables and their columns, listing queries with join fields,
// identity, user names, the definitions' errors, and the statements a save
// builds and runs (rename, drop and create, a failed statement).
#include "classicdbbrowser/DbSql.h"
#include "classicdbbrowser/DbSqlObjects.h"

#include "classicdbbrowser/RudCtrl.h"

#include "kxtest/SqliteShell.h"
#include "rtl/Exceptions.h"
#include "rtl/StringList.h"
#include "vqe/Session.h"

#include "ClassicUnits.h"
#include "RaisedText.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace DbExplIF;
using namespace ExplDx;
using classictest::childNames;

namespace {

// The message of whatever a call raises.
QString sqlFailure(const std::function<void()>& f)
{
    // Only the rtl Exception is caught, so an exception of another type still escapes and fails
    // the test. When nothing is raised, the caller gets a marker text that matches none of the
    // expected messages, and the mismatch shows in the test output.
    try {
        f();
    } catch (const Exception& e) {
        return e.Message();
    }
    return QStringLiteral("<nothing raised>");
}

// A root whose saves run in a transaction of its own, as a server dialect's
// do, and whose catalog stores long texts in fixed-width pieces.
class TTestSql : public DbSql::TDbSQL {
public:
    // The root has no parent, so whoever makes one must release it. The kind becomes the driver
    // name, and that is the prefix under which definitions are looked up: TESTSQL for the working
    // root, BADID for the one whose identity query fails.
    TTestSql(const QString& alias, const QString& kind) : TDbSQL(nullptr)
    {
        SetName(alias);
        SetDriverName(kind);
    }
    // The base step runs before the transaction is opened, so it never sees the transaction this
    // override starts. The drop and the create of one save then share that transaction, which the
    // rollback test relies on.
    void DoBeforeSaveOp() override
    {
        TDbSQL::DoBeforeSaveOp();
        if (ownTransaction) StartSaveTransaction();
    }
    // Size 4 picks out parts.piece, the CHAR(4) column; the other character columns are 20, 64 and
    // 200 wide. Its stored 'ab', 'cd' and 'e' must be padded back to width before they are joined,
    // giving "ab  cd  e" rather than "abcde".
    bool IsFixedChar(TDataSetField* field) override { return field->Size() == 4; }
    bool ownTransaction = true;
};

// The classes differ in the statements they offer: Item has New, Delete, Modify and Rename, Piece
// only New and Delete, and Script a text but no New. Broken, Nothing, Bogus, NoText and BADID are
// wrong on purpose, each for one error. In the statements `NQ` becomes the new name as a quoted
// literal, `OQ` the old name, `:body` a quoted value and `@body` the bare value. Renaming b to
// it's through Item:Rename thus gives SET name = 'it''s' WHERE name = 'b'.
const char* const kSqlRootDefinitions = R"([Properties]
TESTSQL:Identity=SELECT 'Lite ' || sqlite_version()
TESTSQL:IdentityRE=Lite ([0-9]+)\.(.*)
TESTSQL:IdentityMap:3=Three
BADID:Identity=SELECT nothing FROM nowhere
[TESTSQL Properties]
TESTSQL:Objects=Q:C:0M::Items:Item,Q:C:0M::Pieces:Piece,Q:C:0M::Joined:Joined,Q:C:0M::Scripts:Script
TESTSQL:Comments=/*,*/
Root:UserName=SELECT 'joe'
objs:FilterSystemObjects=A.name NOT LIKE 'sys%'
kinds:Dataset=id, label
Item:Definition=Root=objs
Item:Name=name
Item:Attrs=name=Name:1:+E,body=Body:1:+E
Joined:Objects=Q:O:0M::Broken:Broken,P:R:01::Same:Item,P:R:01::Lost:Item:^>Nowhere
Joined:Reference:"Same"=name=name
Joined:Reference:"Lost"=name=name
Broken:Definition=Dataset=SELECT nothing FROM nowhere
Item:Attrs:P=Shout=Shout:2
Item:Shout:Template=`@body`!
Item:Attrs:Q=Pieces=Pieces:3
Item:Pieces:Template=SELECT piece FROM parts WHERE owner = `:name` ORDER BY seq
Item:EAttrs=Text,New,Delete,Modify,Rename
Item:Actions="Touch":;
Item:"Touch":Text=UPDATE objs SET body = 'touched' WHERE name = `NQ`
Item:Text:Get=ITEM `N` `=body`
Item:Text:RE=ITEM ([^ ]+) (.*)
Item:Text:Set=*N=1,body=2
Item:New:Text=INSERT INTO objs (name, body) VALUES (`NQ`, `:body`)
Item:Delete:Text=DELETE FROM objs WHERE name = `OQ`
Item:Modify:Text=UPDATE objs SET body = `:body` WHERE name = `NQ`
Item:Rename:Text=UPDATE objs SET name = `NQ` WHERE name = `OQ`
Piece:Definition=Root=objs
Piece:Name=name
Piece:Attrs=name=Name:1:+E,body=Body:1:+E
Piece:Warning=DataLoss
Piece:EAttrs=New,Delete
Piece:New:Text=INSERT INTO objs (name, body) VALUES (`NQ`, `:body`)
Piece:Delete:Text=DELETE FROM objs WHERE name = `OQ`
Joined:Definition=Root=objs
Joined:Name=name
Joined:Attrs:T=kinds.label=Kind:1
Joined:AttrReference:label=kind=id
Joined:Values=A.kind IS NOT NULL
Script:Definition=Dataset=SELECT name FROM objs WHERE 0=1
Script:Name=name
Script:EAttrs=Text,Delete
Script:Text:Get=`N`
Owned:Definition=Root=objs
Owned:Name=kind,name
NoText:Definition=Root=objs
NoText:EAttrs=Text
Nothing:Name=name
Bogus:Definition=View=objs
)";

// Each test gets a new directory, database file and root, so what one test saves cannot reach
// another. Results are checked by running SQL on the file through the shell helper, apart from the
// root under test.
class DbSqlRootTest : public ::testing::Test {
protected:
    classictest::DatabaseUnits units{false};
    void SetUp() override
    {
        // A failed assertion here leaves SetUp at once, but googletest still calls TearDown, which
        // is why root starts as null and is tested before its release.
        ASSERT_TRUE(dir.isValid());
        classictest::IsolateSession(dir);
        DbSql::initialization();
        file = dir.filePath(QStringLiteral("catalog.sqlite"));
        // The rows serve particular tests. b has no kind and so falls out of the joined list, sys1
        // is there to be filtered as a system row, the CHECK on body lets a test provoke a refused
        // INSERT, and the three parts of a form one long text.
        sqlite("CREATE TABLE kinds (id INTEGER PRIMARY KEY, label VARCHAR(20));\n"
               "CREATE TABLE objs (name VARCHAR(64) PRIMARY KEY, body VARCHAR(200) CHECK (body NOT LIKE 'bad%'),"
               " kind INTEGER);\n"
               "CREATE TABLE parts (owner VARCHAR(64), seq INTEGER, piece CHAR(4));\n"
               "INSERT INTO kinds VALUES (1, 'plain'), (2, 'fancy');\n"
               "INSERT INTO objs VALUES ('a', 'first', 2), ('b', 'second', NULL), ('c', 'third', 1),"
               " ('sys1', 'hidden', 1);\n"
               "INSERT INTO parts VALUES ('a', 1, 'ab'), ('a', 2, 'cd'), ('a', 3, 'e');\n");
        // The mode is set before the alias is added, and the root made below is put in the same
        // mode, so that it looks for the alias where this call stored it.
        Session().SetConfigMode(cfmSession);
        Session().AddAlias(QStringLiteral("L"), QStringLiteral("SQLITE"), {QStringLiteral("DATABASE NAME=") + file});
        RudCtrl::MDManager()->LoadFromText(QString::fromUtf8(kSqlRootDefinitions));
        root = new TTestSql(QStringLiteral("L"), QStringLiteral("TESTSQL"));
        root->SetMode(cfmSession);
    }
    void TearDown() override
    {
        // The root goes first, while the unit and the session it works with are still up;
        // finalization and the session reset follow.
        if (root) root->Release();
        DbSql::finalization();
        ResetSession();
    }
    QStringList sqlite(const QByteArray& script)
    {
        // Dropping empty parts removes the piece after the last newline and turns empty output
        // into an empty list. A row that is itself blank would vanish too, so the queries here
        // must not count on one. Columns within a row stay joined by a bar, as in b2|second.
        return kxtest::RunSqliteShell(file, script).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    TEObjectSet* set(const char* objectClass) { return root->GetOSet(QString::fromLatin1(objectClass)); }
    TEObject* object(const char* objectClass, const char* name)
    {
        TEObjectSet* s = set(objectClass);
        // A dynamic_cast of a null pointer is null, so an unknown name and a child of another type
        // both come back as nullptr, which a test can assert on before it uses the object.
        return s ? dynamic_cast<TEObject*>(s->Children()->FindByName(QString::fromLatin1(name))) : nullptr;
    }

    QTemporaryDir dir;
    QString file;
    TTestSql* root = nullptr;
};

TEST_F(DbSqlRootTest, CatalogTablesAreDescribedFromTheirColumnQuery)
{
    TQuery query;
    // objs has no Dataset definition, so all its columns are asked for, while kinds lists id and
    // label. The condition 0=1 fetches no rows but still describes the columns. One query object
    // serves both calls, so the second text has to replace the first, not add to it.
    root->GetTableQuery(QStringLiteral("objs"), &query);
    EXPECT_EQ(query.SQL().join(QLatin1Char('\n')), QStringLiteral("SELECT * FROM objs WHERE 0=1"));
    root->GetTableQuery(QStringLiteral("kinds"), &query);
    EXPECT_EQ(query.SQL().join(QLatin1Char('\n')), QStringLiteral("SELECT id, label FROM kinds WHERE 0=1"));

    DbSql::TDbSQLTableDef* objs = root->Dictionary()->Get(QStringLiteral("objs"));
    // The same pointer must come back: the description is made once and then kept in the
    // dictionary.
    EXPECT_EQ(root->Dictionary()->Get(QStringLiteral("objs")), objs);
    QStringList columns;
    for (int i = 0; i < objs->PropDefs()->Count(); ++i) columns << objs->PropDefs()->Items(i)->Name();
    EXPECT_EQ(columns, (QStringList{"name", "body", "kind"}));
    EXPECT_EQ(objs->FilterSystemObjects(), QStringLiteral("A.name NOT LIKE 'sys%'"));

    // Clearing the catalog forgets the object types made from it.
    EXPECT_NE(root->ObjectDefs()->GetObjectDef(QStringLiteral("Item")), nullptr);
    root->Dictionary()->Clear();
    EXPECT_EQ(root->Dictionary()->Count(), 0);
    // Find looks only among the types already made. GetObjectDef would build Item again and so
    // hide whether it had been forgotten.
    EXPECT_EQ(root->ObjectDefs()->Find(QStringLiteral("Item")), nullptr);
}

TEST_F(DbSqlRootTest, ObjectsAreListedFromTheirCatalogWithJoinedColumns)
{
    // The catalog's system rows stay out.
    EXPECT_EQ(childNames(set("Item")), (QStringList{"a", "b", "c"}));

    TEObject* a = object("Item", "a");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->NameDisplayText(QStringLiteral("body")), QStringLiteral("first"));
    // The template `@body`! puts the value in without quotes, so the body first gives first! and
    // not 'first'!.
    EXPECT_EQ(a->NameDisplayText(QStringLiteral("Shout")), QStringLiteral("first!"));
    // The catalog's fixed-width pieces, padded but the last.
    EXPECT_EQ(a->NameDisplayText(QStringLiteral("Pieces")), QStringLiteral("ab  cd  e"));

    // The joined table takes the next letter; its column its own letter.
    TQuery query;
    // The WHERE clause is made of three parts in a fixed order: the system filter of objs, the
    // Values condition of the class, and the join made from kind=id.
    root->CreateQueryFromObjectRef(root, set("Joined")->ObjectRef(), &query);
    EXPECT_EQ(query.SQL().join(QLatin1Char('\n')),
              QStringLiteral("SELECT\nA.name\n, A.body\n, A.kind\n, B.label\nFROM\nobjs A\n, kinds B\n"
                             "WHERE (A.name NOT LIKE 'sys%')\nAND (A.kind IS NOT NULL)\nAND (  (A.kind = B.id))"));
    // b has a null kind, so the Values condition removes it. sys1 has kind 1 and would pass that
    // condition, but the system filter keeps it out.
    EXPECT_EQ(childNames(set("Joined")), (QStringList{"a", "c"}));
    EXPECT_EQ(object("Joined", "a")->NameDisplayText(QStringLiteral("label")), QStringLiteral("fancy"));
    EXPECT_EQ(object("Joined", "c")->NameDisplayText(QStringLiteral("label")), QStringLiteral("plain"));
}

TEST_F(DbSqlRootTest, IdentityUserNameAndServerComments)
{
    // The root is opened and its properties are asked for before the identity is read; the count
    // itself is not used. The BADID root below goes through the same two steps.
    root->Open();
    root->Properties()->Count();
    EXPECT_TRUE(root->IdentityText().startsWith(QStringLiteral("Lite 3.")));
    // IdentityRE takes the digits before the first dot as its first group, so an identity starting
    // "Lite 3." yields 3, and IdentityMap:3 turns that into Three after the driver name.
    EXPECT_EQ(root->RootId(false), QStringLiteral("TESTSQL Three"));
    EXPECT_EQ(root->GetUserName(), QStringLiteral("joe"));
    EXPECT_EQ(root->QueryForString(QStringLiteral("SELECT label FROM kinds WHERE id = 2")), QStringLiteral("fancy"));
    // The accepted query above yields one column of one row. This one yields two columns and two
    // rows, and is refused with its own text in the message instead of quietly giving its first
    // value.
    EXPECT_EQ(classictest::raised([&] { root->QueryForString(QStringLiteral("SELECT id, label FROM kinds")); }),
              QStringLiteral("Mapping error: Bad string query: SELECT id, label FROM kinds"));
    EXPECT_EQ(root->DelimitText(false, object("Item", "a")), QStringLiteral("\n/*  Item a  */\n"));

    // A two-part name given with one part gets the user as owner.
    TEObjectDef* owned = root->ObjectDefs()->GetObjectDef(QStringLiteral("Owned"));
    EXPECT_EQ(owned->GetQualifiedName(false, false, QStringLiteral("t1")), QStringLiteral("joe.t1"));
    EXPECT_EQ(owned->GetQualifiedName(false, false, QStringLiteral("ann.t1")), QStringLiteral("ann.t1"));

    // A failing identity query names the driver and the engine's message.
    auto* bad = new TTestSql(QStringLiteral("L"), QStringLiteral("BADID"));
    bad->SetMode(cfmSession);
    bad->Open();
    bad->Properties()->Count();
    EXPECT_TRUE(bad->IdentityText().startsWith(QStringLiteral("BADID: Unknown Version: ")))
        << bad->IdentityText().toStdString();
    EXPECT_TRUE(bad->IdentityText().contains(QStringLiteral("nowhere"))) << bad->IdentityText().toStdString();
    // This root has no parent and TearDown knows only the fixture's own, so it is released here.
    // The checks above are EXPECTs, which do not leave the test early and skip this line.
    bad->Release();
}

TEST_F(DbSqlRootTest, DefinitionErrorsNameTheClassAndTheItem)
{
    // A set whose query the server refuses: the engine's error, and the
    // tree stays whole.
    TEObject* a = object("Joined", "a");
    ASSERT_NE(a, nullptr);
    // The query is tried twice because a first failure must not leave the set marked as read: the
    // second attempt has to raise the same error, not show an empty list.
    for (int attempt = 0; attempt < 2; ++attempt)
        EXPECT_TRUE(sqlFailure([&] { childNames(a); }).contains(QStringLiteral("nowhere")));
    EXPECT_EQ(childNames(set("Joined")), (QStringList{"a", "c"}));

    TEObjectDefs* defs = root->ObjectDefs();
    // Nothing has a Name but no Definition line. The Definition of Bogus starts with View=, where
    // the working classes use Root= or Dataset=. NoText lists Text among its attributes without
    // giving a Text:Get.
    const struct {
        const char* objectClass;
        const char* message;
    } cases[] = {
        {"Nothing", "No definition defined for Nothing"},
        {"Bogus", "No definition pointer defined for Bogus"},
        {"NoText", "No defn text defined for NoText"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(classictest::raised([&] { defs->GetObjectDef(QString::fromLatin1(c.objectClass)); }),
                  QString::fromLatin1(c.message))
            << c.objectClass;
    // A type whose definition failed must not stay registered, or a later lookup would hand out a
    // half-built one.
    EXPECT_EQ(defs->Find(QStringLiteral("NoText")), nullptr);
}

TEST_F(DbSqlRootTest, DefinitionTextsParseBackThroughTheClassExpression)
{
    TEObject* a = object("Item", "a");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->GetObjectText(0), QStringLiteral("ITEM a first"));
    // Item:Text:RE wants the word ITEM, a name without blanks and a body, so this text does not
    // match. Cancel then puts the object back before the next text is tried.
    EXPECT_EQ(sqlFailure([&] { a->SetObjectText(0, QStringLiteral("THING a")); }), QStringLiteral("Syntax error"));
    a->Cancel();
    // The expression's first group is a and its second is changed; Item:Text:Set assigns group 1
    // to the name and group 2 to body. The name is unchanged, so the save needs only the Modify
    // statement.
    a->SetObjectText(0, QStringLiteral("ITEM a changed"));
    EXPECT_EQ(a->NameDisplayText(QStringLiteral("body")), QStringLiteral("changed"));
    EXPECT_EQ(a->GetObjectText(2), QStringLiteral("UPDATE objs SET body = 'changed' WHERE name = 'a'"));
    a->Save();
    EXPECT_EQ(sqlite("SELECT body FROM objs WHERE name = 'a';"), QStringList{QStringLiteral("changed")});
}

TEST_F(DbSqlRootTest, ARenameRunsOnlyTheRenameWhereTheClassHasOne)
{
    TEObject* b = object("Item", "b");
    ASSERT_NE(b, nullptr);
    b->Rename(QStringLiteral("it's"));
    // Text 2 is the statement a save would run, where text 0 is the definition. The quote inside
    // the new name is doubled, and the old name is still known for the WHERE clause.
    EXPECT_EQ(b->GetObjectText(2), QStringLiteral("UPDATE objs SET name = 'it''s' WHERE name = 'b'"));
    b->Save();
    EXPECT_EQ(b->State(), esOld);
    EXPECT_EQ(sqlite("SELECT name FROM objs ORDER BY name;"), (QStringList{"a", "c", "it's", "sys1"}));
}

TEST_F(DbSqlRootTest, WithoutRenameTheObjectIsDroppedAndCreatedWithTheClassWarning)
{
    TEObject* b = object("Piece", "b");
    ASSERT_NE(b, nullptr);
    b->Rename(QStringLiteral("b2"));
    TEWarning warning = ewNone;
    // BuildOps only puts the statements together; the database changes at the Save below. The
    // warning starts as ewNone, so the data loss checked afterwards must come from BuildOps, as
    // Piece:Warning asks.
    const QList<DbSql::TDbSQLOp> ops = static_cast<DbSql::TDbSQLObject*>(b)->BuildOps(warning);
    ASSERT_EQ(ops.size(), 2);
    EXPECT_EQ(ops.at(0).text, QStringLiteral("DELETE FROM objs WHERE name = 'b'"));
    EXPECT_EQ(ops.at(1).text, QStringLiteral("INSERT INTO objs (name, body) VALUES ('b2', 'second')"));
    EXPECT_EQ(warning, ewDataLoss);
    b->Save();
    // The pattern b% would match the old name as well as the new one, so a single row shows both
    // that b2 exists and that b is gone.
    EXPECT_EQ(sqlite("SELECT name, body FROM objs WHERE name LIKE 'b%';"), QStringList{QStringLiteral("b2|second")});
}

// A drop and create whose create the server refuses: the drop goes back
// with the root's transaction, and the object keeps its edits.
TEST_F(DbSqlRootTest, AFailedCreateRollsBackTheDropAndLeavesTheObjectDirty)
{
    TEObject* b = object("Piece", "b");
    ASSERT_NE(b, nullptr);
    b->Rename(QStringLiteral("b2"));
    // The CHECK on body refuses values that start with bad. The DELETE of b has therefore already
    // succeeded when the INSERT of b2 fails, which is the case the rollback has to repair.
    b->Properties()->ByName(QStringLiteral("body"))->SetText(1, QStringLiteral("bad body"));
    const QString message = sqlFailure([&] { b->Save(); });
    EXPECT_TRUE(message.contains(QStringLiteral("CHECK"), Qt::CaseInsensitive)) << message.toStdString();
    EXPECT_EQ(sqlite("SELECT name, body FROM objs WHERE name LIKE 'b%';"), QStringList{QStringLiteral("b|second")});
    EXPECT_NE(b->State(), esOld);
    EXPECT_EQ(b->Name(), QStringLiteral("b2"));
    // A transaction left open here would make the next save be refused, so the failed save must
    // have ended its own.
    EXPECT_FALSE(root->Database()->InTransaction());

    // Mended, the same object saves.
    b->Properties()->ByName(QStringLiteral("body"))->SetText(1, QStringLiteral("good"));
    b->Save();
    EXPECT_EQ(sqlite("SELECT name, body FROM objs WHERE name LIKE 'b%';"), QStringList{QStringLiteral("b2|good")});
}

TEST_F(DbSqlRootTest, UserActionsRunTheirTextForTheObject)
{
    TEObject* c = object("Item", "c");
    ASSERT_NE(c, nullptr);
    auto* def = static_cast<DbSql::TDbSQLObjectDef*>(c->ObjectDef());
    DbExplIF::TEAction* touch = def->Actions()->ByText(QStringLiteral("Touch"));
    // The delimiter comes from the character after the colon in the Actions line, "Touch":; in
    // this case.
    EXPECT_EQ(static_cast<DbSql::TDbSQLAction*>(touch)->StmtDelimit(), QLatin1Char(';'));
    EXPECT_TRUE(def->DefaultAttrs().contains(eaCustom));
    EXPECT_EQ(touch->EnabledState(c), enEnabled);
    // The action runs its UPDATE at once, with no Save, and `NQ` stands for the name of the object
    // it is given.
    touch->Execute(c);
    EXPECT_EQ(sqlite("SELECT body FROM objs WHERE name = 'c';"), QStringList{QStringLiteral("touched")});
    // Not while the object has unsaved edits.
    c->Properties()->ByName(QStringLiteral("body"))->SetText(1, QStringLiteral("edited"));
    EXPECT_EQ(touch->EnabledState(c), enDisabled);
    // Execute has to check the state itself, since a caller may not have asked for EnabledState
    // first.
    EXPECT_EQ(classictest::raised([&] { touch->Execute(c); }), QStringLiteral("Operation not supported"));
}

TEST_F(DbSqlRootTest, PathReferencesFindTheirTargetsByKeyPairs)
{
    TEObject* a = object("Joined", "a");
    ASSERT_NE(a, nullptr);
    TEObjectRef* same = a->ObjectDef()->ObjectRefs()->ByTitle(QStringLiteral("Same"));
    // The reference leads to the very set that the root holds for Item, not to a copy, so the
    // pointers can be compared. Within that set the name=name pair picks the target: a of Joined
    // matches a of Item and not b.
    EXPECT_EQ(same->GetTargets(a), set("Item"));
    EXPECT_FALSE(same->IsNil(a));
    EXPECT_TRUE(same->IsTarget(a, object("Item", "a")));
    EXPECT_FALSE(same->IsTarget(a, object("Item", "b")));
    EXPECT_EQ(same->GetTarget(a), object("Item", "a"));
    TEObjectRef* lost = a->ObjectDef()->ObjectRefs()->ByTitle(QStringLiteral("Lost"));
    // The path names a set that does not exist. Joined itself was still defined and listed, so the
    // error comes only when the reference is followed.
    EXPECT_EQ(classictest::raised([&] { lost->GetTargets(a); }),
              QStringLiteral("Mapping error: No set for a: ^>Nowhere"));
}

TEST_F(DbSqlRootTest, SavingIsRefusedWhileATransactionIsOpen)
{
    TEObject* c = object("Item", "c");
    ASSERT_NE(c, nullptr);
    c->Properties()->ByName(QStringLiteral("body"))->SetText(1, QStringLiteral("later"));
    root->Database()->StartTransaction();
    EXPECT_EQ(classictest::raised([&] { c->Save(); }),
              QStringLiteral("A transaction is in progress.  First commit or rollback"));
    root->Database()->Rollback();
    // The refused save must not lose the edit: the object is still modified and valid, and the
    // same Save goes through once the outer transaction has ended.
    EXPECT_EQ(c->State(), esModified);
    TStringList errors;
    c->Validate(&errors);
    EXPECT_EQ(errors.Count(), 0);
    c->Save();
    EXPECT_EQ(sqlite("SELECT body FROM objs WHERE name = 'c';"), QStringList{QStringLiteral("later")});
}

TEST_F(DbSqlRootTest, NewObjectsAreCreatedByTheirNewStatementOrTheirText)
{
    TExploreObject* made = set("Item")->New(QStringLiteral("d"));
    made->EndModifying();
    made->Properties()->ByName(QStringLiteral("body"))->SetText(1, QStringLiteral("fourth"));
    // The object was never stored, so the statement is the class's New text, filled with the name
    // d and the body set above.
    EXPECT_EQ(made->GetObjectText(2), QStringLiteral("INSERT INTO objs (name, body) VALUES ('d', 'fourth')"));
    made->Save();
    EXPECT_EQ(sqlite("SELECT body FROM objs WHERE name = 'd';"), QStringList{QStringLiteral("fourth")});

    // A class without "New" but with a text runs the text.
    TExploreObject* script = set("Script")->New(QStringLiteral("s1"));
    script->EndModifying();
    script->SetObjectText(0, QStringLiteral("INSERT INTO objs (name, body) VALUES ('s1', 'from text')"));
    script->Save();
    EXPECT_EQ(sqlite("SELECT body FROM objs WHERE name = 's1';"), QStringList{QStringLiteral("from text")});
}

} // namespace
