// The classic database explorer as a person starts it, with every edit
// enabled from its command line: a new table of a standard database is
// designed in the explorer (columns, its primary index, a validity check
// and a reference to another table of the folder) and created as its file,
// which the sqlite3 client then reads.
#include "ExplorerProgram.h"

#include "classicdbbrowser/DbVqe.h"
#include "classicdbbrowser/ExplDbNodes.h"
#include "kxtest/SqliteShell.h"
#include "loom/Dialogs.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace journeys {
namespace {

TEST(Journey, ANewStandardTableIsDesignedInTheExplorerAndCreatedAsItsFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QDir(dir.path()).mkpath(QStringLiteral("shop"));
    kxtest::RunSqliteShell(dir.filePath(QStringLiteral("shop/country.DB")),
                           "CREATE TABLE country (code CHAR(2) PRIMARY KEY, name CHAR(20));\n"
                           "INSERT INTO country VALUES ('AA', 'Aland');\n");
    // A standard alias over the folder, its tables of the Paradox kind.
    writeExplorerAliases(
        dir.filePath(QStringLiteral("vqe.cfg")),
        {{QStringLiteral("Shop"),
          QStringLiteral("STANDARD"),
          {QStringLiteral("PATH=") + dir.filePath(QStringLiteral("shop")), QStringLiteral("DEFAULT DRIVER=PARADOX")}}});
    kx::DialogScript::clear();
    // Editing database objects is switched on from the command line.
    ExplorerProgram program({QStringLiteral("-EnableEdits")});
    ASSERT_TRUE(program.started()) << qPrintable(program.error());
    ASSERT_TRUE(program.form()->EnableAllEdits());
    auto* databases = program.showTree<ExplDb::TDatabases>();
    ASSERT_NE(databases, nullptr);
    // The alias is explored by the class the package registered for its driver.
    EXPECT_NE(dynamic_cast<DbVqe::TDbStandard*>(databases->Find(QStringLiteral("Shop"))), nullptr);
    auto* tables = dynamic_cast<ExplDx::TEObjectSet*>(databases->Find(QStringLiteral("Shop/Tables")));
    ASSERT_NE(tables, nullptr);
    // Object > New on the Tables set, the new table named in the tree's
    // label editor.
    program.form()->Select(tables);
    ASSERT_TRUE(program.click(QStringLiteral("MNew")));
    ASSERT_TRUE(program.typeLabel(QStringLiteral("visits")));
    auto* visits = dynamic_cast<ExplDx::TEObjects*>(program.form()->ActiveObject());
    ASSERT_NE(visits, nullptr);
    ASSERT_EQ(visits->Name(), QStringLiteral("visits"));
    // As the user fills in the property grid.
    const auto add = [](ExplDx::TEObjectSet* set, const QString& name,
                        std::initializer_list<std::pair<const char*, Variant>> values) {
        DbExplIF::TExploreObject* made = set->New(name);
        for (const auto& [property, value] : values)
            made->Properties()->ByName(QString::fromLatin1(property))->SetPropertyValue(value);
        made->EndModifying();
        return made;
    };
    ExplDx::TEObjectSet* columns = visits->GetOSet(QStringLiteral("Column"));
    ASSERT_NE(columns, nullptr);
    add(columns, QStringLiteral("no"), {{"TYPE", Variant(QStringLiteral("AUTOINC"))}});
    DbExplIF::TExploreObject* country = add(columns, QStringLiteral("country"), {{"UNITS1", Variant(2)}});
    const Variant field = country->NameValue(QStringLiteral("FIELDNUM"));
    add(visits->GetOSet(QStringLiteral("Index")), QString(), {{"FIELDS", Variant(QStringLiteral("1"))}});
    add(visits->GetOSet(QStringLiteral("Reference")), QStringLiteral("to_country"),
        {{"OTHERTABLE", Variant(QStringLiteral("country"))},
         {"FIELDS", Variant(field.toString())},
         {"OTHERFIELDS", Variant(QStringLiteral("code"))}});
    add(visits->GetOSet(QStringLiteral("ValCheck")), QString(),
        {{"FIELDNUM", field}, {"DEFAULT", Variant(QStringLiteral("AA"))}});
    EXPECT_TRUE(visits->Attributes().contains(DbExplIF::eaSave));
    // Object > Apply, its question answered OK.
    program.form()->Select(visits);
    kx::DialogScript::push(mrOk);
    ASSERT_TRUE(program.click(QStringLiteral("MApply")));
    EXPECT_EQ(kx::DialogScript::pending(), 0);

    // What the sqlite3 client finds in the new file.
    const QString file = dir.filePath(QStringLiteral("shop/visits.DB"));
    EXPECT_EQ(kxtest::RunSqliteShell(
                  file, "SELECT name || ' ' || type || ' ' || pk FROM pragma_table_info('visits') ORDER BY cid;"),
              QStringLiteral("no AUTOINC 1\ncountry CHAR(2) 0\n"));
    EXPECT_EQ(kxtest::RunSqliteShell(file, "SELECT \"table\" || ' ' || \"to\" FROM pragma_foreign_key_list('visits');"),
              QStringLiteral("country code\n"));
    EXPECT_EQ(kxtest::RunSqliteShell(file, "INSERT INTO visits (no) VALUES (1); SELECT country FROM visits;"),
              QStringLiteral("AA\n"));
    // The explorer lists the new table among the folder's.
    tables->Refresh();
    EXPECT_NE(tables->Children()->FindByName(QStringLiteral("visits")), nullptr);
    // Listed again, its primary index and its reference show their key fields.
    const auto names = [](ExplDx::TEObjects* set) {
        QStringList found;
        for (int i = 0; set && i < set->Children()->Count(); ++i) found << set->Children()->Items(i)->Name();
        return found;
    };
    // The first object of a set below a node, and a set of an object by class.
    const auto first = [](DbExplIF::TExploreObject* set) {
        auto* objects = dynamic_cast<ExplDx::TEObjects*>(set);
        return objects && objects->Children()->Count() > 0
                   ? dynamic_cast<ExplDx::TEObjects*>(objects->Children()->Items(0))
                   : nullptr;
    };
    const auto setOf = [](ExplDx::TEObjects* object, const char* cls) {
        return object ? object->GetOSet(QString::fromLatin1(cls)) : nullptr;
    };
    ExplDx::TEObjects* primary = first(databases->Find(QStringLiteral("Shop/Tables/visits/Indexes")));
    ASSERT_NE(primary, nullptr);
    EXPECT_EQ(primary->Name(), QStringLiteral("<Primary>"));
    EXPECT_EQ(names(setOf(primary, "IndexColumn")), QStringList{QStringLiteral("no")});
    ExplDx::TEObjects* reference = first(databases->Find(QStringLiteral("Shop/Tables/visits/References")));
    ASSERT_NE(reference, nullptr);
    EXPECT_EQ(names(setOf(reference, "PrimaryColumn")), QStringList{QStringLiteral("country")});
    EXPECT_EQ(names(setOf(reference, "ForeignColumn")), QStringList{QStringLiteral("code")});
}

} // namespace
} // namespace journeys
