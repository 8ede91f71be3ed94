// The "Dictionary" root over a dictionary kept in a SQLite alias: selection
// through the session, the types, relationships and objects read from the
// dictionary, saving by identity, the cycle check, and making, registering,
// deleting, exporting and importing dictionaries.
#include "classicdbbrowser/ExplDr.h"

#include "classicdbbrowser/ExplDbNodes.h"
#include "classicdbbrowser/RudCtrl.h"
#include "vqe/Errors.h"
#include "vqe/Session.h"

#include "ClassicUnits.h"
#include "RaisedText.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace DbExplIF;
using namespace ExplDx;
using classictest::childNames;
using classictest::raised;
using ExplDr::TRepository;

namespace {

// Only EDBEngineError is turned into text. An exception of another type escapes and fails the
// test, so each use checks the type as well as the message.
QString engineError(const std::function<void()>& f)
{
    try {
        f();
    } catch (const EDBEngineError& e) {
        return e.Message();
    }
    return QStringLiteral("<nothing raised>");
}

// Fixture for the dictionary root. SetUp makes an isolated session, two session aliases and an
// explorer root, and finds the repository node in it. makeMain() creates a dictionary, fill()
// writes objects straight into its store, and the tests compare the explorer's tree with the store
// reached through DRHandle().
class ExplDrTest : public ::testing::Test {
protected:
    classictest::DatabaseUnits units{false};
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        classictest::IsolateSession(dir);
        // The definitions and the unit's initialisation come before the root is made, as the
        // search for ":DATAREP" below must find a TRepository.
        RudCtrl::MDManager()->Load();
        ExplDr::initialization();
        // Session aliases last only as long as the session, so a test that resets it has to add
        // them again.
        Session().SetConfigMode(cfmSession);
        Session().AddAlias(QStringLiteral("DrDb"), QStringLiteral("SQLITE"),
                           {QStringLiteral("DATABASE NAME=") + dir.filePath(QStringLiteral("dr.sqlite"))});
        // A folder alias that cannot hold a dictionary; it is there for the refusal of a driver
        // other than SQLITE.
        Session().AddAlias(QStringLiteral("Folder"), QStringLiteral("STANDARD"),
                           {QStringLiteral("PATH=") + dir.path()});
        Session().SetConfigMode(cmAll);
        top = new RudCtrl::TRuDRoot(nullptr);
        // Made the explorer's root before the repository is looked up and used.
        SetExploreRoot(top);
        repository = dynamic_cast<TRepository*>(top->Find(QStringLiteral(":DATAREP")));
        ASSERT_NE(repository, nullptr);
    }
    void TearDown() override
    {
        // The global root is cleared before the object behind it is released, and the session goes
        // last because the nodes work over it. The test for null covers a SetUp that stopped early
        // and the test that releases the root itself.
        SetExploreRoot(nullptr);
        if (top) top->Release();
        ExplDr::finalization();
        ResetSession();
    }
    // New takes its settings as name=value lines. It creates the dictionary's tables in DrDb,
    // registers the name and selects it, so the tests can use the repository right after.
    void makeMain()
    {
        repository->New(QStringLiteral("DRName=Main\nDRDB=DrDb\nDRTable=DICT\nDRDesc=The shop's dictionary"));
    }
    // SHOP with ORDERS (field AMOUNT) and ITEMS (field QTY); AMOUNT uses
    // the attribute set ORDERSAMOUNT, which inherits from MONEY.
    void fill()
    {
        // The dictionary must be open by now: the handle is used without a check, so callers run
        // repository->Open() first.
        TDrStore& s = *repository->DRHandle();
        const TDrObjId root = s.RootId();
        const TDrObjId db = s.AddObject("DATABASE", {{"NAME", "SHOP"}, {"DRIVER", "SQLITE"}});
        s.Relate("DATABASE", root, db);
        const TDrObjId orders = s.AddObject("TABLE", {{"NAME", "ORDERS"}, {"DESCRIPTION", "what was bought"}});
        const TDrObjId items = s.AddObject("TABLE", {{"NAME", "ITEMS"}});
        s.Relate("TABLE", db, orders);
        // ORDERS is added before ITEMS, so the sorted child lists in the tests differ from the
        // order of insertion.
        s.Relate("TABLE", db, items);
        const TDrObjId amount = s.AddObject("FIELD", {{"NAME", "AMOUNT"}, {"LOGTYPE", "6"}});
        const TDrObjId qty = s.AddObject("FIELD", {{"NAME", "QTY"}});
        s.Relate("FIELD", orders, amount);
        s.Relate("FIELD", items, qty);
        const TDrObjId amountSet = s.AddObject("EXTFIELD", {{"NAME", "ORDERSAMOUNT"}, {"REQUIRED", "True"}});
        const TDrObjId money = s.AddObject("EXTFIELD", {{"NAME", "MONEY"}, {"SRVCHECK", "value > 0"}});
        const TDrObjId other = s.AddObject("EXTFIELD", {{"NAME", "OTHER"}});
        for (const TDrObjId& set : {amountSet, money, other}) s.Relate("EXTFIELDS", root, set);
        // Two different relationships: EXTFIELD ties a field to its attribute set, INHERITS ties a
        // set to the one it builds on. OTHER gets neither, which leaves it free as a new target.
        s.Relate("EXTFIELD", amount, amountSet);
        s.Relate("INHERITS", amountSet, money);
        // The objects went to the store directly, so the nodes learn of them only through this
        // refresh.
        repository->Refresh();
    }
    // Null when the path leads nowhere or to a node that is not a TEObject, for example a set of
    // objects.
    TEObject* object(const QString& path) { return dynamic_cast<TEObject*>(repository->Find(path)); }

    QTemporaryDir dir;
    RudCtrl::TRuDRoot* top = nullptr;
    TRepository* repository = nullptr;
};

TEST_F(ExplDrTest, WithoutADictionaryTheRootSaysNoneAndRefusesToOpenOrList)
{
    EXPECT_EQ(repository->Name(), QStringLiteral("Dictionary"));
    EXPECT_EQ(repository->Hint(), QStringLiteral("Dictionary: <none>"));
    // With nothing selected, a dictionary can be made but there is none to delete.
    EXPECT_TRUE(repository->Attributes().contains(eaNew));
    EXPECT_FALSE(repository->Attributes().contains(eaDelete));
    EXPECT_EQ(raised([&] { repository->Open(); }), QStringLiteral("No data dictionary is selected"));
    // Listing the children raises the same message as opening, so an empty branch is not mistaken
    // for an empty dictionary.
    EXPECT_EQ(raised([&] { repository->Children()->Count(); }), QStringLiteral("No data dictionary is selected"));
    EXPECT_FALSE(repository->Active());
    // Selecting a name the session does not know changes nothing.
    EXPECT_EQ(engineError([&] { repository->SetDRName(QStringLiteral("Nowhere")); }),
              QStringLiteral("Unknown data dictionary: Nowhere"));
    // The failed selection leaves the name empty instead of keeping the unknown one.
    EXPECT_TRUE(repository->DRName().isEmpty());
}

TEST_F(ExplDrTest, ANewDictionaryIsSelectedThroughTheSessionAndShowsWhatItHolds)
{
    makeMain();
    EXPECT_EQ(repository->DRName(), QStringLiteral("Main"));
    // The selection is kept in the session as well as shown by the node; both must name the new
    // dictionary, which also becomes the default.
    EXPECT_EQ(Session().GetStringProp(sesDRName), QStringLiteral("Main"));
    EXPECT_EQ(repository->DefaultDRName(), QStringLiteral("Main"));
    EXPECT_EQ(Session().GetIntProp(sesDRDbLogin), 0);
    EXPECT_EQ(repository->Hint(), QStringLiteral("Dictionary: Main"));
    EXPECT_TRUE(repository->Attributes().contains(eaDelete));
    EXPECT_EQ(repository->NameDisplayText(QStringLiteral("Database")), QStringLiteral("DrDb"));
    EXPECT_EQ(repository->NameDisplayText(QStringLiteral("Table")), QStringLiteral("DICT"));
    EXPECT_EQ(repository->NameDisplayText(QStringLiteral("Description")), QStringLiteral("The shop's dictionary"));
    // makeMain gives no language, so this is the default.
    EXPECT_EQ(repository->NameDisplayText(QStringLiteral("Language")), QStringLiteral("ANSIINTL"));
    repository->Open();
    fill();
    EXPECT_EQ(repository->RootId(true), QStringLiteral("DATAREP"));
    // With false the identifier also carries the dictionary's version, 20, the same number that
    // VERSIONNUM shows below; with true it is the bare type name.
    EXPECT_EQ(repository->RootId(false), QStringLiteral("DATAREP 20"));
    EXPECT_EQ(repository->NameDisplayText(QStringLiteral("VERSIONNUM")), QStringLiteral("20"));
    EXPECT_EQ(childNames(repository), QStringList({"DATABASE", "EXTFIELDS"}));
    EXPECT_EQ(childNames(repository->Find(QStringLiteral("DATABASE/SHOP/TABLE"))), QStringList({"ITEMS", "ORDERS"}));
    TEObject* orders = object(QStringLiteral("DATABASE/SHOP/TABLE/ORDERS"));
    ASSERT_NE(orders, nullptr);
    EXPECT_EQ(orders->NameDisplayText(QStringLiteral("DESCRIPTION")), QStringLiteral("what was bought"));
    EXPECT_EQ(childNames(orders), QStringList({"Check Constraints", "FIELD"}));
    // Attribute properties from the type's descriptors.
    TEPropertyDef* required =
        object(QStringLiteral("EXTFIELDS/ORDERSAMOUNT"))->Properties()->FindProperty(QStringLiteral("REQUIRED"));
    ASSERT_NE(required, nullptr);
    // fill() stores REQUIRED as the text "True". The descriptor makes the property boolean, so the
    // value read from the node converts to true.
    EXPECT_EQ(required->DataType(), ftBoolean);
    EXPECT_EQ(required->Title(), QStringLiteral("Required"));
    EXPECT_EQ(object(QStringLiteral("EXTFIELDS/ORDERSAMOUNT"))->NameValue(QStringLiteral("REQUIRED")).toBoolean(),
              true);
    // The field's attribute set is a reference property; the sets that use
    // one are listed under it, each standing for the object at its path.
    TEObject* amount = object(QStringLiteral("DATABASE/SHOP/TABLE/ORDERS/FIELD/AMOUNT"));
    ASSERT_NE(amount, nullptr);
    EXPECT_EQ(amount->NameDisplayText(QStringLiteral("EXTFIELD")), QStringLiteral("ORDERSAMOUNT"));
    EXPECT_EQ(
        object(QStringLiteral("DATABASE/SHOP/TABLE/ITEMS/FIELD/QTY"))->NameDisplayText(QStringLiteral("EXTFIELD")),
        QStringLiteral("<none>"));
    // The quotes keep the title, which contains a blank, together as one step of the path.
    TExploreObject* users = repository->Find(QStringLiteral("EXTFIELDS/ORDERSAMOUNT/\"Referencing Fields\""));
    ASSERT_NE(users, nullptr);
    ASSERT_EQ(users->Children()->Count(), 1);
    TExploreObject* entry = users->Children()->Items(0);
    // The entry sits under the attribute set but reports the path of the field itself, and finding
    // that path gives the very same object, not a copy.
    EXPECT_EQ(entry->PathName(), QStringLiteral("/:DATAREP:DATABASE/SHOP:TABLE/ORDERS:FIELD/AMOUNT"));
    EXPECT_EQ(top->Find(entry->PathName()), amount);
}

TEST_F(ExplDrTest, ARelationshipBetweenObjectsOfOneTypeIsSeenFromBothSides)
{
    makeMain();
    repository->Open();
    fill();
    // INHERITS leads from EXTFIELD to EXTFIELD, so one class definition must hold two references
    // for it: the inverse one toward the set inherited from, and "Inheriting Sets" toward those
    // that inherit.
    TEObjectDef* sets = repository->ObjectDefs()->GetObjectDef(QStringLiteral("EXTFIELD"));
    QStringList refs;
    for (int i = 0; i < sets->ObjectRefs()->Count(); ++i) {
        auto* ref = dynamic_cast<ExplDr::TDRObjectRef*>(sets->ObjectRefs()->Items(i));
        ASSERT_NE(ref, nullptr);
        // The class takes part in other relationships too; only the two ends of this one are
        // collected.
        if (ref->RefName() == QLatin1String("INHERITS"))
            refs << ref->Title() + (ref->Inverse() ? QStringLiteral(" inverse") : QString()) + QLatin1Char(' ')
                        + ref->TargetClass();
    }
    EXPECT_EQ(refs, QStringList({"INHERITS inverse EXTFIELD", "Inheriting Sets EXTFIELD"}));
    // The property is named after the target class and shows the set inherited from.
    EXPECT_EQ(object(QStringLiteral("EXTFIELDS/ORDERSAMOUNT"))->NameDisplayText(QStringLiteral("EXTFIELD")),
              QStringLiteral("MONEY"));
    // Entries of a referring set are named by the steps of their path.
    EXPECT_EQ(childNames(repository->Find(QStringLiteral("EXTFIELDS/MONEY/\"Inheriting Sets\""))),
              QStringList{"DATAREP.ORDERSAMOUNT"});
}

TEST_F(ExplDrTest, ObjectsAreSavedByTheirIdentity)
{
    makeMain();
    repository->Open();
    fill();
    TDrStore& s = *repository->DRHandle();
    // Taken before the rename, so the checks can tell a renamed object from one deleted and added
    // again.
    const TDrObjId ordersId = s.FindObject("TABLE", "ORDERS");
    // A rename and a changed value keep the object.
    TEObject* orders = object(QStringLiteral("DATABASE/SHOP/TABLE/ORDERS"));
    orders->Rename(QStringLiteral("PURCHASES"));
    orders->SetNameValue(QStringLiteral("DESCRIPTION"), Variant(QStringLiteral("what was paid for")));
    // The new name and the changed description reach the store together with this one Save.
    orders->Save();
    EXPECT_EQ(s.FindObject("TABLE", "PURCHASES"), ordersId);
    EXPECT_EQ(s.Values(ordersId).value("DESCRIPTION"), QStringLiteral("what was paid for"));
    // The old name must be gone too, or the rename would have left a second object behind.
    EXPECT_TRUE(s.FindObject("TABLE", "ORDERS").IsNull());
    // A new object joins its set's owner.
    auto* tables = dynamic_cast<TEObjects*>(repository->Find(QStringLiteral("DATABASE/SHOP/TABLE")));
    TExploreObject* visits = tables->New(QStringLiteral("VISITS"));
    visits->SetNameValue(QStringLiteral("DESCRIPTION"), Variant(QStringLiteral("who came")));
    visits->EndModifying();
    visits->Save();
    const TDrObjId visitsId = s.FindObject("TABLE", "VISITS");
    ASSERT_FALSE(visitsId.IsNull());
    EXPECT_EQ(s.Values(visitsId).value("DESCRIPTION"), QStringLiteral("who came"));
    // Saving also links the new table to SHOP, the owner of the set it was made in; without the
    // link it would exist in the store but have no place in the tree.
    EXPECT_TRUE(s.Related(s.FindObject("DATABASE", "SHOP"), "TABLE").contains(visitsId));
    EXPECT_EQ(ExplDr::DrObjectId(repository->Find(QStringLiteral("DATABASE/SHOP/TABLE/VISITS"))), visitsId);
    // A deleted one goes with its links.
    repository->Find(QStringLiteral("DATABASE/SHOP/TABLE/ITEMS"))->Delete();
    // The set is saved after the deletion and before the store is checked for ITEMS.
    tables->Save();
    EXPECT_TRUE(s.FindObject("TABLE", "ITEMS").IsNull());
    EXPECT_EQ(childNames(tables), QStringList({"PURCHASES", "VISITS"}));
    // A reference property is saved as the source's one link.
    TEObject* amount = object(QStringLiteral("DATABASE/SHOP/TABLE/PURCHASES/FIELD/AMOUNT"));
    // AMOUNT was linked to ORDERSAMOUNT. The store must afterwards hold a list with OTHER alone:
    // the old link is replaced, not joined by a second.
    amount->SetNameDisplayText(QStringLiteral("EXTFIELD"), QStringLiteral("OTHER"));
    amount->Save();
    EXPECT_EQ(s.Related(s.FindObject("FIELD", "AMOUNT"), "EXTFIELD"),
              QList<TDrObjId>{s.FindObject("EXTFIELD", "OTHER")});
}

TEST_F(ExplDrTest, AnIsAReferenceRefusesACycle)
{
    makeMain();
    repository->Open();
    fill();
    TEObject* money = object(QStringLiteral("EXTFIELDS/MONEY"));
    // ORDERSAMOUNT inherits from MONEY: MONEY may not inherit from it, nor
    // from itself.
    EXPECT_EQ(raised([&] { money->SetNameDisplayText(QStringLiteral("EXTFIELD"), QStringLiteral("ORDERSAMOUNT")); }),
              QStringLiteral("Cycles are not allowed: MONEY cannot depend on ORDERSAMOUNT"));
    // The shortest cycle, an object that depends on itself, is refused with the same message form.
    EXPECT_EQ(raised([&] { money->SetNameDisplayText(QStringLiteral("EXTFIELD"), QStringLiteral("MONEY")); }),
              QStringLiteral("Cycles are not allowed: MONEY cannot depend on MONEY"));
    // The refused values leave no trace in the property, so a later Save could not write them.
    EXPECT_EQ(money->NameDisplayText(QStringLiteral("EXTFIELD")), QStringLiteral("<none>"));
    // OTHER inherits from nothing, so this link closes no circle and is accepted and saved.
    money->SetNameDisplayText(QStringLiteral("EXTFIELD"), QStringLiteral("OTHER"));
    money->Save();
    TDrStore& s = *repository->DRHandle();
    EXPECT_EQ(s.Related(s.FindObject("EXTFIELD", "MONEY"), "INHERITS"),
              QList<TDrObjId>{s.FindObject("EXTFIELD", "OTHER")});
}

TEST_F(ExplDrTest, DictionariesAreRegisteredUnregisteredAndDeleted)
{
    makeMain();
    const QString file = dir.filePath(QStringLiteral("dr.sqlite"));
    // Only the registration goes; the tables stay and register again.
    repository->DRUnregister();
    EXPECT_TRUE(repository->DRName().isEmpty());
    EXPECT_FALSE(Session().FindDictionary(QStringLiteral("Main")));
    EXPECT_NO_THROW(TDrStore::Open(file, QStringLiteral("DICT")));
    // The parts are the name, the database alias, the table and the description. The same tables
    // are taken up under a new name, and that name is selected.
    repository->DRRegister({QStringLiteral("Again"), QStringLiteral("DrDb"), QStringLiteral("DICT"), QString()});
    EXPECT_EQ(repository->DRName(), QStringLiteral("Again"));
    repository->Open();
    EXPECT_EQ(repository->NameDisplayText(QStringLiteral("VERSIONNUM")), QStringLiteral("20"));
    // Refusals leave the session as it was.
    struct Case {
        const char* name;
        ExplDr::DRInfo info;
        QString message;
    } cases[] = {
        {"no such tables",
         {"Missing", "DrDb", "NOPE", ""},
         QStringLiteral("No dictionary is kept in table NOPE of \"%1\"").arg(file)},
        {"name taken", {"again", "DrDb", "DICT", ""}, QStringLiteral("A data dictionary named again exists already")},
        {"not a SQLite alias",
         {"Paradox", "Folder", "DICT", ""},
         QStringLiteral("A data dictionary is kept in a SQLITE database; Folder is a STANDARD alias")},
        {"unknown alias", {"Lost", "Nowhere", "DICT", ""}, QStringLiteral("Unknown database: Nowhere")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(engineError([&] { repository->DRRegister(c.info); }), c.message);
        // Only "Again" remains registered: a refused registration must not leave a half-made
        // entry.
        EXPECT_EQ(Session().Dictionaries().size(), 1);
        EXPECT_EQ(Session().GetIntProp(sesDRDbLogin), 0);
    }
    // A new dictionary in tables that hold one already is refused.
    EXPECT_NE(engineError([&] {
                  repository->NewDictionary({"Twice", "DrDb", "DICT", ""});
              }),
              QStringLiteral("<nothing raised>"));
    EXPECT_FALSE(Session().FindDictionary(QStringLiteral("Twice")));
    // Deleting drops the tables too.
    repository->SetDRName(QStringLiteral("Again"));
    repository->Delete();
    EXPECT_TRUE(repository->DRName().isEmpty());
    EXPECT_TRUE(Session().Dictionaries().isEmpty());
    // The same call succeeded after unregistering; here it raises, because the tables themselves
    // are gone.
    EXPECT_EQ(engineError([&] { TDrStore::Open(file, QStringLiteral("DICT")); }),
              QStringLiteral("No dictionary is kept in table DICT of \"%1\"").arg(file));
}

TEST_F(ExplDrTest, TheNextSessionFindsTheDictionariesRegisteredBefore)
{
    makeMain();
    repository->DRRegister({QStringLiteral("Again"), QStringLiteral("DrDb"), QStringLiteral("DICT"), QString()});
    // Registering "Again" selected it, so it is the one that goes; Main stays registered but is no
    // longer selected, hence the selection below.
    repository->DRUnregister();
    // Selecting a dictionary makes it the default.
    repository->SetDRName(QStringLiteral("Main"));
    // A new session over the same configuration file, the explorer made anew.
    SetExploreRoot(nullptr);
    top->Release();
    // Should the test stop before a new root is made, TearDown finds null and does not release the
    // old one twice.
    top = nullptr;
    ResetSession();
    Session().SetConfigMode(cfmSession);
    // The alias was made in session mode and did not outlive the reset. The dictionary's
    // registration did, but it needs the alias to find its file.
    Session().AddAlias(QStringLiteral("DrDb"), QStringLiteral("SQLITE"),
                       {QStringLiteral("DATABASE NAME=") + dir.filePath(QStringLiteral("dr.sqlite"))});
    Session().SetConfigMode(cmAll);
    top = new RudCtrl::TRuDRoot(nullptr);
    SetExploreRoot(top);
    // The old repository was released with its root, so the pointer has to be fetched again.
    repository = dynamic_cast<TRepository*>(top->Find(QStringLiteral(":DATAREP")));
    ASSERT_NE(repository, nullptr);
    EXPECT_EQ(repository->DefaultDRName(), QStringLiteral("Main"));
    EXPECT_FALSE(Session().FindDictionary(QStringLiteral("Again")));
    // Selecting in lower case finds "Main"; the description and version then show that the stored
    // tables were opened, not newly made.
    repository->SetDRName(QStringLiteral("main"));
    repository->Open();
    EXPECT_EQ(repository->NameDisplayText(QStringLiteral("Description")), QStringLiteral("The shop's dictionary"));
    EXPECT_EQ(repository->NameDisplayText(QStringLiteral("VERSIONNUM")), QStringLiteral("20"));
}

TEST_F(ExplDrTest, ExportingWithoutAnObjectListExportsTheWholeDictionary)
{
    makeMain();
    repository->Open();
    fill();
    const QString whole = dir.filePath(QStringLiteral("whole.kdx"));
    // With no object list the file must equal the store's own full export byte for byte.
    repository->ExportFile(whole);
    QFile f(whole);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_EQ(bytes, repository->DRHandle()->ExportBytes());
    EXPECT_TRUE(bytes.contains("ITEMS") && bytes.contains("ORDERS") && bytes.contains("MONEY"));
    // One table alone.
    const QString one = dir.filePath(QStringLiteral("one.kdx"));
    repository->ExportFile(one, {repository->Find(QStringLiteral("DATABASE/SHOP/TABLE/ORDERS"))}, false);
    QFile g(one);
    ASSERT_TRUE(g.open(QIODevice::ReadOnly));
    const QByteArray part = g.readAll();
    EXPECT_TRUE(part.contains("ORDERS"));
    // ITEMS belongs to the same database as ORDERS, so its absence shows that the export does not
    // spread to the other tables of the owner.
    EXPECT_FALSE(part.contains("ITEMS"));
    // Imported into another dictionary of the same database.
    repository->NewDictionary({"Copy", "DrDb", "COPYDICT", ""});
    repository->ImportFile(whole);
    // The copy started without SHOP, so these two tables can only have come from the imported
    // file.
    EXPECT_EQ(childNames(repository->Find(QStringLiteral("DATABASE/SHOP/TABLE"))), QStringList({"ITEMS", "ORDERS"}));
    EXPECT_EQ(repository->NameDisplayText(QStringLiteral("VERSIONNUM")), QStringLiteral("20"));
}

} // namespace
