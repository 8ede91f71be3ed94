// The definition-driven model over real SQLite files: a test database kind
// whose references, types and data sets come from its definition sections,
// listing tables, columns, indexes and foreign keys from sqlite_master and
// the pragma functions; the fixture that makes one over a small database.
#pragma once

#include "classicdbbrowser/ExplDx.h"

#include "classicdbbrowser/ExplMisc.h"
#include "classicdbbrowser/ExploreValues.h"
#include "vqe/DBTables.h"
#include "vqe/Session.h"

#include "kxtest/SqliteShell.h"
#include "rtl/StringList.h"

#include "ClassicUnits.h"
#include "RaisedText.h"

#include <QTemporaryDir>

#include <utility>

#include <gtest/gtest.h>

namespace sqlitemodel {

using namespace DbExplIF;
using namespace ExplDx;

// A foreign key's reference back to the table it names: its targets are the
// root's tables, its target the one named by the key's TARGET; a key may not
// name the table that holds it.
class TKeyTarget : public TEObjectRef {
public:
    using TEObjectRef::TEObjectRef;
    TEObjectSet* GetTargets(TExploreObject* source) override
    {
        return static_cast<TEObjects*>(source)->Root()->GetOSet(TargetClass());
    }
    bool IsTarget(TExploreObject* source, TExploreObject* target) override
    {
        return target->Name() == source->NameDefinitionText(QStringLiteral("TARGET"));
    }
    void CheckReference(TERefProp* property) override
    {
        if (property->Target() && property->Target()->IsOwnerOf(property->Source()))
            RuDErrorCxt(DbExplIF::Res::SErrorMapping, QStringLiteral("A key names its own table"));
    }
};

// An index column's reference to the column it names: its targets are the
// columns of the index's table, its target the one named by its NAME.
class TColumnTarget : public TEObjectRef {
public:
    using TEObjectRef::TEObjectRef;
    TEObjectSet* GetTargets(TExploreObject* source) override
    {
        // index column < index columns < index < indexes < table
        TExploreObject* table = source->Owner()->Owner()->Owner()->Owner();
        return static_cast<TEObjects*>(table)->GetOSet(TargetClass());
    }
    bool IsTarget(TExploreObject* source, TExploreObject* target) override
    {
        return target->Name() == source->NameDefinitionText(QStringLiteral("NAME"));
    }
};

// An object whose texts are a statement (index 0) and its name (index 1).
class TTextObject : public TEObject {
public:
    using TEObject::TEObject;
    QString GetText(int index) override
    {
        return index == 0 ? QStringLiteral("CREATE INDEX ") + Name() : index == 1 ? Name() : QString();
    }
};

inline TEObject* TextObjectClass(TEObjectSet* set) { return new TTextObject(set); }

// Saves of objects, in order, and whether the next save gives up.
struct TSaveLog {
    QStringList entries;
    bool abortNext = false;
};
inline TSaveLog saveLog;

// An object that logs its save hooks (and writes nothing).
class TSavingObject : public TEObject {
public:
    using TEObject::TEObject;
    void DoBeforeSave() override
    {
        saveLog.entries << QStringLiteral("before ") + Name();
        if (std::exchange(saveLog.abortNext, false)) AbortOp();
        TEObject::DoBeforeSave();
    }
    void DoAfterSave() override { saveLog.entries << QStringLiteral("after ") + Name(); }
};

inline TEObject* SavingObjectClass(TEObjectSet* set) { return new TSavingObject(set); }

// Attributes every type of the test database has besides its own (reset
// after each test).
inline TExploreAttributes extraDefaultAttrs;

class TTestDb : public TERoot {
public:
    explicit TTestDb(const QString& alias) : TERoot(nullptr), alias_(alias) { SetName(alias); }
    static TExploreObjectClass StaticClass()
    {
        static const TExploreClass cls{"TTestDb", TERoot::StaticClass()};
        return &cls;
    }
    TExploreObjectClass ClassType() const override { return StaticClass(); }
    bool GetActive() const override { return true; }

    // "Source=Target:Title" lines (":refers" after the title: a reference
    // back to one object) of "TestDb Objects"; the root is "Root".
    void CreateRefs(TEObjectRefs* refs) override
    {
        const QString source = refs->SourceDef() ? refs->SourceDef()->ObjectClass() : QStringLiteral("Root");
        for (const QString& line : RudCtrl::RequiresMDManager()->GetSection(this, QStringLiteral("Objects"))) {
            if (ExplMisc::NameOf(line) != source) continue;
            QString rest = ExplMisc::ValueOf(line);
            const QString target = ExplMisc::NextArgOf(rest);
            const QString title = ExplMisc::NextArgOf(rest);
            if (ExplMisc::NextArgOf(rest) == QLatin1String("refers")) {
                TEObjectRef* ref = nullptr;
                if (ExplMisc::NextArgOf(rest) == QLatin1String("columns")) ref = new TColumnTarget(refs, target, title);
                else ref = new TKeyTarget(refs, target, title);
                ref->SetRefType(rfRefers);
                ref->SetInverse(true);
                ref->SetCardinality(cy0M);
                continue;
            }
            auto* ref = new TEObjectRef(refs, target, title);
            ref->SetRefType(rfOwns);
            ref->SetCardinality(cy0M);
        }
    }
    TEObjectDef* CreateDef(const QString& objectClass) override
    {
        auto* def = new TEObjectDef(this, objectClass);
        try {
            def->SetNewObject(objectClass == QLatin1String("Index") ? TextObjectClass : SavingObjectClass);
            def->SetDefaultAttrs(TExploreAttributes{eaRefresh, eaModify, eaRename, eaSave, eaCancel, eaNew}
                                 + extraDefaultAttrs);
            def->DescribeDataset(PropDefClass);
            def->Describe();
            // An index column's column may be chosen.
            if (TEPropertyDef* column = objectClass == QLatin1String("IndexColumn")
                                            ? def->PropDefs()->FindByName(QStringLiteral("Column"))
                                            : nullptr)
                column->SetStaticAttrs(column->StaticAttrs() + TEPropertyAttributes{paEditable});
        } catch (...) {
            delete def;
            throw;
        }
        return def;
    }
    // The query of "TestDb Queries" for the set's class, the owner's name
    // as a literal in place of %OWNER%.
    TDataSet* CreateDataset(TEObjectSet* set) override
    {
        QString sql;
        for (const QString& line : RudCtrl::RequiresMDManager()->GetSection(this, QStringLiteral("Queries")))
            if (ExplMisc::NameOf(line) == set->ObjectClass()) sql = ExplMisc::ValueOf(line);
        sql.replace(QStringLiteral("%OWNER%"), ValueText(ftString, Variant(set->Owner()->Name())));
        auto* query = new TQuery;
        query->SetDatabaseName(alias_);
        query->SetSQL(sql);
        return query;
    }

protected:
    void GetPublishedMethods(TERootMethods& methods) const override
    {
        TERoot::GetPublishedMethods(methods);
        // A column needs a type.
        // Logs a new object; refuses the name "bad".
        methods.insert(QStringLiteral("NEWINDEX"), [](TERoot&, TERootCall& call) {
            saveLog.entries << QStringLiteral("new ") + call.object->Name();
            if (call.object->Name() == QLatin1String("bad"))
                RuDErrorCxt(DbExplIF::Res::SErrorMapping, QStringLiteral("bad index"));
        });
        methods.insert(QStringLiteral("CHECKTYPE"), [](TERoot&, TERootCall& call) {
            if (call.object->NameDisplayText(QStringLiteral("Type")).isEmpty())
                LogERuD(call.errors, call.object, ERuD(QStringLiteral("%s has no type"), {call.object->Name()}));
        });
    }

private:
    QString alias_;
};

inline const char* const kDefinitions = R"([TestDb Properties]
Table:Category=Dataset
Table:Name=NAME
Table:Dataset=NAME=ftString:128,SQL=ftMemo
Table:Attrs=NAME=Name:1,SQL=Definition:2
Column:Category=Column
Column:Name=NAME
Column:Order=CID
Column:OnValidate=CheckType
Column:Dataset=CID=ftInteger,NAME=ftString:128,Type=ftString:32,NOTNULL=ftInteger
Column:Attrs=NAME=Name:1:+E,Type=Type:1:+E,NOTNULL=Nullable:1::::VM=Null,CID=Position:2:+N
Index:Category=Index
Index:Name=NAME
Index:Dataset=NAME=ftString:128,UNIQUE=ftInteger
Index:OnBeforeNew=NewIndex
ForeignKey:Category=ForeignKey
ForeignKey:Name=ID
ForeignKey:Dataset=ID=ftInteger,TARGET=ftString:128,FROMCOL=ftString:128
Key:Name=ID
Key:Dataset=ID=ftString:128,TARGET=ftString:128
IndexColumn:Category=ColumnReference
IndexColumn:Name=Column
IndexColumn:Order=SEQ
IndexColumn:Dataset=SEQ=ftInteger,NAME=ftString:128
IndexColumn:Attrs=SEQ=Position:2:+E
Broken:Name=NAME
Broken:Dataset=NAME=ftString:128,MISSING=ftString:10
Null:Values=Closed,0=NULL:Optional,1=NOT NULL:Required
Template:Decl=  `N` `=Type`  
[TestDb Objects]
Root=Table:Tables
Root=Broken:Broken
Root=Key:Keys
Table=Column:Columns
Table=Index:Indexes
Table=ForeignKey:"Foreign Keys"
Index=IndexColumn:"Index columns"
IndexColumn=Column:Column:refers:columns
ForeignKey=Table:"Target table":refers
Key=Table:"Target table":refers
; (the catalog's "text" columns are memos: names are cast to plain strings)
[TestDb Queries]
Table=SELECT CAST(name AS VARCHAR(128)) AS NAME, sql AS SQL FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' ORDER BY name
Column=SELECT cid AS CID, CAST(name AS VARCHAR(128)) AS NAME, CAST(type AS VARCHAR(32)) AS "Type", "notnull" AS "NOTNULL" FROM pragma_table_info(%OWNER%)
Index=SELECT CAST(name AS VARCHAR(128)) AS NAME, "unique" AS "UNIQUE" FROM pragma_index_list(%OWNER%) ORDER BY name
ForeignKey=SELECT id AS ID, CAST("table" AS VARCHAR(128)) AS TARGET, CAST("from" AS VARCHAR(128)) AS FROMCOL FROM pragma_foreign_key_list(%OWNER%)
Key=SELECT CAST(m.name || '_' || fk.id AS VARCHAR(128)) AS ID, CAST(fk."table" AS VARCHAR(128)) AS TARGET FROM sqlite_master m, pragma_foreign_key_list(m.name) fk WHERE m.type = 'table'
IndexColumn=SELECT seqno AS SEQ, CAST(name AS VARCHAR(128)) AS NAME FROM pragma_index_info(%OWNER%)
Broken=SELECT CAST(name AS VARCHAR(128)) AS NAME FROM sqlite_master
)";

class ExplDxSqlite : public ::testing::Test {
protected:
    classictest::ClassicUnits units;
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        qputenv("KPX_VQE_CONFIG", QFile::encodeName(dir.filePath(QStringLiteral("vqe.cfg"))));
        ResetSession();
        file = dir.filePath(QStringLiteral("model.sqlite"));
        sqlite(
            "CREATE TABLE dept (id INTEGER PRIMARY KEY, name TEXT NOT NULL);\n"
            "CREATE UNIQUE INDEX dept_name ON dept (name);\n"
            "CREATE TABLE emp (id INTEGER PRIMARY KEY, dept_id INTEGER REFERENCES dept (id), name VARCHAR(40), note);\n"
            "CREATE INDEX emp_name ON emp (name);\n");
        Session().SetConfigMode(cfmSession);
        Session().AddAlias(QStringLiteral("M"), QStringLiteral("SQLITE"), {QStringLiteral("DATABASE NAME=") + file});
        RudCtrl::MDManager()->LoadFromText(QString::fromUtf8(kDefinitions));
        root = new TTestDb(QStringLiteral("M"));
    }
    void TearDown() override
    {
        saveLog = TSaveLog();
        extraDefaultAttrs = {};
        root->Release();
        ResetSession();
    }
    QStringList sqlite(const QByteArray& script)
    {
        return kxtest::RunSqliteShell(file, script).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    static QStringList childNames(TExploreObject* node) { return classictest::childNames(node); }
    TEObjectSet* tables()
    {
        TEObjectSet* set = root->GetOSet(QStringLiteral("Table"));
        EXPECT_NE(set, nullptr);
        return set;
    }

    QTemporaryDir dir;
    QString file;
    TTestDb* root = nullptr;
};

} // namespace sqlitemodel
