// Editing engine-native tables and indexes (see DbVqe.h): a table's save
// creates, renames or deletes it, an index's save adds or drops it, through
// the engine's table and index calls.
#include "DbVqeEditingSupport.h"

#include "vqe/DBTables.h"
#include "vqe/Errors.h"
#include "vqe/MetaLists.h"
#include "vqe/Session.h"

#include <algorithm>

namespace DbVqe {

using namespace DbExplIF;
using namespace ExplDx;
using namespace editing;

namespace {

// "TABLETYPE" of a standard table, computed on first read.
class TDbVQETableType : public TEProp {
public:
    using TEProp::TEProp;
    // Computes the value on the first read and then answers from the cache. A null result is
    // cached too, since computed_ and not the value tells whether it was read. When Compute
    // raises, computed_ stays false and the next read tries again.
    Variant GetValue() override
    {
        if (!computed_) {
            cached_ = Compute();
            computed_ = true;
        }
        return cached_;
    }
    // A value given (by the user or with the table's type) stands.
    void SetValue(const Variant& value) override
    {
        // The base class takes the value first: if it raises, the cache still holds what it held
        // before.
        TEProp::SetValue(value);
        cached_ = value;
        computed_ = true;
    }
    // GetValue answers from cached_ alone, so a reset has to fill it just as a set does.
    void ResetValue(const Variant& value) override
    {
        TEProp::ResetValue(value);
        cached_ = value;
        computed_ = true;
    }
    // Read from the table (or the list) again at the next use.
    void Forget()
    {
        TEProp::ResetValue(Variant::null());
        // cached_ may keep its old value here, because GetValue looks at computed_ first and
        // overwrites it.
        computed_ = false;
    }

private:
    // Finds the table type in one of three ways: null for a deleted table or one outside a TDbVQE
    // root, the last entry of the driver's list for a new table, and the opened table's own answer
    // for an existing one.
    Variant Compute()
    {
        auto* table = dynamic_cast<TEObjects*>(Properties()->Object());
        auto* root = table ? dynamic_cast<TDbVQE*>(table->Root()) : nullptr;
        // A deleted table has none to read.
        if (!root || table->State() == esDeleted) return Variant::null();
        if (table->State() == esNew) {
            // A new table has nothing to open yet, so its type comes from the list. Entries may
            // have the form "name=text": section 0 keeps "name", and an entry without "=" is taken
            // whole. SetPropertyValue makes the same choice of the last type when TYPE changes.
            TESimpleValues* values = root->TableTypeValues(root->TableDriver(table));
            const QStringList entries = values ? values->Strings() : QStringList();
            return entries.isEmpty() ? Variant::null() : Variant(entries.last().section(QLatin1Char('='), 0, 0));
        }
        TTable cursor;
        cursor.SetDatabaseName(root->Name());
        cursor.SetTableName(TDbVQE::TableFileName(table));
        cursor.SetTableType(root->TableDriver(table));
        // Repeats the open for as long as a password is what is missing and one is supplied; a
        // successful open leaves the loop.
        for (;;) {
            try {
                cursor.Open();
                break;
            } catch (const EDBEngineError& e) {
                // Only the password error with a true answer from GetPassword tries again. For
                // other engine errors, or when no password is given, the table's children are
                // cleared and the error goes on to the reader of the property.
                if (e.ErrorCode() == VqeErr::PasswordRequired && Session().GetPassword()) continue;
                table->Children()->Clear();
                throw;
            }
        }
        // At most the first 260 characters of the engine's answer are kept.
        return Variant(cursor.GetStringProp(curTableType).left(260));
    }

    bool computed_ = false;
    Variant cached_ = Variant::null();
};

// The factory given to SetProp in AddTableTypeProperty. It makes TABLETYPE a TDbVQETableType,
// which ApplyTableType relies on when it casts the property to call Forget.
TEProp* TableTypePropClass(TEProperties* properties, TEPropDef* definition)
{
    return new TDbVQETableType(properties, definition);
}

} // namespace

// Prefers TABLETYPE and falls back to TYPE when that is empty. The first call on an existing table
// may open it, because reading TABLETYPE runs Compute, so it can raise engine errors.
QString TDbVQETable::TableTypeName()
{
    const QString tableType = PropText(this, "TABLETYPE");
    return tableType.isEmpty() ? PropText(this, "TYPE") : tableType;
}

// Defines TABLETYPE with its own property class. Without `editable` the definition gets no edit
// attributes beyond those it starts with.
void TDbVQETable::AddTableTypeProperty(TEObjectDef* definition, bool editable)
{
    auto* tableType = new TEPropDef(definition->PropDefs());
    tableType->SetName(QStringLiteral("TABLETYPE"));
    tableType->SetTitle(QStringLiteral("Table Type"));
    tableType->SetTitleLevel(2);
    tableType->SetDataType(ftString);
    tableType->SetDataSize(32);
    tableType->SetProp(TableTypePropClass);
    // With edits, a change is the table type's rules to refuse.
    if (editable) tableType->SetStaticAttrs(tableType->StaticAttrs() + TEPropertyAttributes{paEditable, paEditNew});
}

// The list offered for TABLETYPE depends on this table's driver, so it is looked up per table and
// the base class is not asked. Other properties, and tables under another kind of root, get the
// base class's editor.
void TDbVQETable::GetPropertyEditor(TEPropertyDef* definition)
{
    auto* root = dynamic_cast<TDbVQE*>(Root());
    if (root && definition->Name() == QLatin1String("TABLETYPE")) {
        definition->SetEditor(root->TableTypeValues(root->TableDriver(this)));
        return;
    }
    TEObject::GetPropertyEditor(definition);
}

// The function-local static is built once, on the first call, so each call returns the same
// pointer and it stays valid for the rest of the run.
TExploreObjectClass TDbVQETable::StaticClass()
{
    static const TExploreClass cls{"TDbVQETable", TEObject::StaticClass()};
    return &cls;
}

TExploreObjectClass TDbVQEReference::StaticClass()
{
    static const TExploreClass cls{"TDbVQEReference", TEObject::StaticClass()};
    return &cls;
}

// Translates FIELDS from field numbers to 1-based positions among the table's live columns. With
// fieldNumbers 2, 5, 7 and FIELDS "5;7" the result is 2, 3. A number that is not in the list gives
// 0, as indexOf returns -1. OTHERFIELDS is passed on as trimmed text, since the other table's
// columns are not at hand here.
TVqeRefDesc TDbVQEReference::RefDesc(const QList<int>& fieldNumbers)
{
    TVqeRefDesc desc;
    desc.Name = Name();
    desc.OtherTable = PropText(this, "OTHERTABLE");
    for (const QString& number : PropText(this, "FIELDS").split(QLatin1Char(';'), Qt::SkipEmptyParts))
        desc.Fields << int(fieldNumbers.indexOf(number.trimmed().toInt()) + 1);
    for (const QString& field : PropText(this, "OTHERFIELDS").split(QLatin1Char(';'), Qt::SkipEmptyParts))
        desc.OtherFields << field.trimmed();
    return desc;
}

// In a standard database only a new table may have its columns, validity checks and references
// edited; for an existing table the three sets are disabled. Nothing is done until the children
// are loaded. A set that is already disabled is not set again.
void TDbVQETable::AdjustAttrs()
{
    TEObject::AdjustAttrs();
    if (!Children()->Loaded() || !Root() || !Root()->InheritsFrom(TDbStandard::StaticClass())) return;
    for (const char* cls : {"Column", "ValCheck", "Reference"})
        if (TEObjectSet* set = GetOSet(QString::fromLatin1(cls)); set && State() != esNew && set->Enabled())
            set->SetEnabled(false);
}

TExploreObjectClass TDbVQEValCheck::StaticClass()
{
    static const TExploreClass cls{"TDbVQEValCheck", TEObject::StaticClass()};
    return &cls;
}

// A new table in a standard database starts as PARADOX, the same type TableDesc assumes when TYPE
// is empty.
void TDbVQETable::DoAfterNew()
{
    TEObject::DoAfterNew();
    if (Root() && Root()->InheritsFrom(TDbStandard::StaticClass()))
        ResetValue(QStringLiteral("TYPE"), Variant(QStringLiteral("PARADOX")), false);
}

// The base class stores the value first, so the code below reads the new TYPE or TABLETYPE back
// from the properties. A new TABLETYPE only needs ApplyTableType; a new TYPE first resets what
// depends on the driver (extension, type lists, table type) and then goes the same way.
void TDbVQETable::SetPropertyValue(TEProperty* property)
{
    TEObject::SetPropertyValue(property);
    if (!Root() || !Root()->InheritsFrom(TDbStandard::StaticClass())) return;
    if (property->Name() == QLatin1String("TABLETYPE")) {
        ApplyTableType();
        return;
    }
    if (property->Name() != QLatin1String("TYPE")) return;
    const QString type = PropText(this, "TYPE");
    // The cached index types belong to the former driver. They are dropped before ApplyTableType
    // runs, as the primary index it may create asks for them.
    indexTypesRead_ = false;
    const TVqeResult types = DbiOpenTableTypesList(type);
    // Looks for the row whose table type has the driver's own name, ignoring case. Without such a
    // row, or with a null FILEEXT in it, the extension becomes "DB".
    const std::vector<Variant>* row = ListRow(types, type);
    const Variant extension = row ? ListField(TVqeList::TableTypes, *row, "FILEEXT") : Variant::null();
    ResetValue(QStringLiteral("EXTENSION"), Variant(extension.isNull() ? QStringLiteral("DB") : extension.toString()),
               false);
    // The columns' types are those of the new table type: their lists are
    // looked up again.
    if (TEObjectSet* columns = GetOSet(QStringLiteral("Column")))
        for (TExploreObject* column : columns->Children()->RawItems())
            if (TEProperty* columnType = column->Properties()->FindProperty(QStringLiteral("TYPE")))
                columnType->SetStaticAttrs(columnType->StaticAttrs() + TEPropertyAttributes{paGetEditor});
    // The table type is the new driver's last one, its list the driver's.
    if (TEProperty* tableType = Properties()->FindProperty(QStringLiteral("TABLETYPE"))) {
        // The added paGetEditor has the list of table types looked up again, as for the columns
        // above.
        tableType->SetStaticAttrs(tableType->StaticAttrs() + TEPropertyAttributes{paGetEditor});
        // Takes the first field of the last row, or null when the engine lists no table types. It
        // has to be stored before ApplyTableType, which reads TABLETYPE back and would otherwise
        // judge the former driver's type.
        const Variant last = types.Rows.empty() ? Variant::null() : types.Rows.back()[0];
        ResetValue(QStringLiteral("TABLETYPE"), last, false);
    }
    ApplyTableType();
    // dBASE keeps a table's indexes as tags of one index named after the
    // table: each index is named so, its own name kept as its tag.
    if (TEObjectSet* indexes = GetOSet(QStringLiteral("Index"));
        indexes && type.compare(u"DBASE", Qt::CaseInsensitive) == 0)
        for (TExploreObject* index : indexes->Children()->RawItems())
            if (index->State() != esDeleted && index->State() != esOld) {
                // The tag must be taken before NAME is overwritten below. In a table "Orders" an
                // index "ByCity" ends up with TAGNAME "ByCity" and NAME "Orders"; a tag already
                // given is kept.
                if (PropText(index, "TAGNAME").isEmpty())
                    index->ResetValue(QStringLiteral("TAGNAME"), Variant(index->Name()), false);
                index->ResetValue(QStringLiteral("NAME"), Variant(Name()), false);
            }
}

// Checks the current TABLETYPE against the engine's list, then fits the table's sets to it:
// unsupported sets are disabled, new indexes the type cannot have are discarded, and a missing
// primary index is made. The check comes first, so a refused type changes none of the sets.
void TDbVQETable::ApplyTableType()
{
    auto* root = dynamic_cast<TDbVQE*>(Root());
    if (!root) return;
    const QString tableType = PropText(this, "TABLETYPE");
    const TVqeResult types = DbiOpenTableTypesList(root->TableDriver(this));
    const std::vector<Variant>* row = ListRow(types, tableType);
    // Answers false when the list has no row for the type, so an unknown type is refused and
    // supports nothing.
    const auto can = [&](const char* field) { return row && ListField(TVqeList::TableTypes, *row, field).toBoolean(); };
    const auto refuse = [&](const QString& format, const QString& arg) {
        // Puts back the last accepted type before raising. If none was accepted yet, the property
        // forgets its value and computes it at the next read, so the refused type does not stay in
        // either case.
        if (!acceptedTableType_.isEmpty()) ResetValue(QStringLiteral("TABLETYPE"), Variant(acceptedTableType_), false);
        else if (auto* property =
                     dynamic_cast<TDbVQETableType*>(Properties()->FindProperty(QStringLiteral("TABLETYPE"))))
            property->Forget();
        RuDErrorFmt(format, {arg});
    };
    // A new table needs a type the engine can create; an existing one needs a type it can
    // restructure.
    if (State() == esNew) {
        if (!can("CANCREATE")) refuse(ExplDx::Res::SErrorCannotCreate, tableType);
    } else if (!can("CANRESTRUCTURE")) {
        refuse(DbExplIF::Res::SErrorCannotEdit, Name());
    }
    // Recorded only after the check has passed, so refuse has a good type to return to.
    acceptedTableType_ = tableType;
    // The sets the table type has no support for lose their objects and
    // take no new ones.
    const auto enable = [&](const char* set, bool enabled) {
        TEObjectSet* objects = GetOSet(QString::fromLatin1(set));
        if (!objects) return;
        // A copy: deleting a new object takes it out of the list.
        const QList<TExploreObject*> children = objects->Children()->RawItems();
        // Only objects that are still new are deleted. Those that exist in the database stay in
        // the list, though the set is disabled.
        if (!enabled)
            for (TExploreObject* child : children)
                if (child->State() == esNew) child->Delete();
        objects->SetEnabled(enabled);
    };
    enable("ValCheck", can("VALCHECKS"));
    enable("Security", can("SECURITY"));
    enable("Reference", can("REFINTEGRITY"));
    const bool primaryKeys = can("PRIMARYKEY");
    const bool indexing = can("INDEXING");
    // Primary and secondary indexes share one set, so it stays enabled when the type supports
    // either kind.
    enable("Index", primaryKeys || indexing);
    TEObjectSet* indexes = GetOSet(QStringLiteral("Index"));
    if (!indexes || !(primaryKeys || indexing)) return;
    bool hasPrimary = false;
    const QList<TExploreObject*> all = indexes->Children()->RawItems();
    for (TExploreObject* index : all) {
        // Deleted indexes do not count as the primary index, so one can be created to take the
        // place of a deleted one.
        if (index->State() == esDeleted) continue;
        const bool primary = PropBool(index, "PRIMARY");
        auto* i = dynamic_cast<TDbVQEIndex*>(index);
        // Each new index is judged by its own kind: a primary one goes when the type has no
        // primary keys, a secondary one when it has no indexing. Discard is used since AdjustAttrs
        // takes eaDelete away from primary indexes. hasPrimary counts only the indexes that stay.
        if (i && index->State() == esNew && (primary ? !primaryKeys : !indexing)) i->Discard();
        else hasPrimary = hasPrimary || primary;
    }
    // A table type with primary keys starts with its primary index.
    if (primaryKeys && !hasPrimary && State() == esNew) {
        TExploreObject* primary = indexes->New(SPrimaryIndexName);
        // PRIMARY is set explicitly, whatever TDbVQEIndex::DoAfterNew has already decided;
        // EndModifying then ends the edit of the new index.
        primary->ResetValue(QStringLiteral("PRIMARY"), Variant(true), true);
        primary->EndModifying();
    }
}

// Maps field number to column name for the live columns. QMap keeps the keys in ascending order,
// and the check of a primary index's fields depends on that. Of two columns with the same FIELDNUM
// the later one stays, and a column without a number is filed under 0.
QMap<int, QString> TDbVQETable::ColumnMap()
{
    QMap<int, QString> map;
    TEObjectSet* columns = GetOSet(QStringLiteral("Column"));
    if (!columns) return map;
    for (TExploreObject* column : columns->Children()->RawItems())
        if (column->State() != esDeleted) map.insert(PropInt(column, "FIELDNUM"), column->Name());
    return map;
}

// Collects the live objects of the table into the one description DbiCreateTable takes: columns in
// field order, then checks and references by column position, then indexes by column name. It can
// raise, as IndexDesc refuses an index on a field the table lacks.
TVqeTableDesc TDbVQETable::TableDesc()
{
    TVqeTableDesc desc;
    desc.Name = Name();
    desc.Type = PropText(this, "TYPE");
    if (desc.Type.isEmpty()) desc.Type = QStringLiteral("PARADOX");
    if (TEObjectSet* columns = GetOSet(QStringLiteral("Column"))) {
        QList<TExploreObject*> ordered;
        for (TExploreObject* column : columns->Children()->RawItems())
            if (column->State() != esDeleted) ordered << column;
        // Columns are sent in the order of FIELDNUM, not of the list. The stable sort keeps the
        // list's order among equal numbers.
        std::stable_sort(ordered.begin(), ordered.end(), [](TExploreObject* a, TExploreObject* b) {
            return PropInt(a, "FIELDNUM") < PropInt(b, "FIELDNUM");
        });
        for (TExploreObject* column : ordered) {
            TVqeColumn c;
            c.Name = column->Name();
            c.TypeName = PropText(column, "TYPE");
            // A null unit is sent as 0, since PropInt reads null so; AdjustUnits leaves null where
            // a type's units are fixed at the usual value.
            c.Size = PropInt(column, "UNITS1");
            c.Scale = PropInt(column, "UNITS2");
            c.Required = PropBool(column, "REQUIRED");
            desc.Columns << c;
        }
        QList<int> fieldNumbers;
        // Runs parallel to desc.Columns, so an index into this list plus one is the position in
        // the created table. With FIELDNUMs 1, 3, 4 left after a deletion, field 3 becomes
        // position 2.
        for (TExploreObject* column : ordered) fieldNumbers << PropInt(column, "FIELDNUM");
        if (TEObjectSet* checks = GetOSet(QStringLiteral("ValCheck")))
            for (TExploreObject* check : checks->Children()->RawItems())
                if (auto* v = dynamic_cast<TDbVQEValCheck*>(check); v && v->State() != esDeleted)
                    desc.ValChecks << v->ValCheckDesc(fieldNumbers);
        if (TEObjectSet* references = GetOSet(QStringLiteral("Reference")))
            for (TExploreObject* reference : references->Children()->RawItems())
                if (auto* r = dynamic_cast<TDbVQEReference*>(reference); r && r->State() != esDeleted)
                    desc.References << r->RefDesc(fieldNumbers);
    }
    // Indexes name their columns, so they need this map and not the positions.
    const QMap<int, QString> columnMap = ColumnMap();
    if (TEObjectSet* indexes = GetOSet(QStringLiteral("Index")))
        for (TExploreObject* index : indexes->Children()->RawItems())
            if (auto* i = dynamic_cast<TDbVQEIndex*>(index); i && i->State() != esDeleted)
                desc.Indexes << i->IndexDesc(columnMap);
    return desc;
}

// Validates the index set of a new table in a standard database; existing tables get only the base
// class's check.
void TDbVQETable::DoValidate(TStringList* errors)
{
    TEObject::DoValidate(errors);
    TEObjectSet* indexes = State() == esNew ? GetOSet(QStringLiteral("Index")) : nullptr;
    if (!indexes || !Root() || !Root()->InheritsFrom(TDbStandard::StaticClass())) return;
    QList<TExploreObject*> live;
    for (TExploreObject* index : indexes->Children()->RawItems())
        if (index->State() != esDeleted) live << index;
    const bool primaryKeys = HasPrimaryKeys();
    // With primary keys, the first live index has to be the primary one; an empty set is invalid.
    // Without primary keys an empty set is valid.
    bool valid = !primaryKeys || (!live.isEmpty() && PropBool(live.first(), "PRIMARY"));
    // Only vsInvalid counts against the set. Once one index has failed, the rest are no longer
    // asked.
    for (TExploreObject* index : live) valid = valid && index->Valid() != vsInvalid;
    indexes->ForceValid(valid ? vsValid : vsInvalid);
    // While editing, the set's invalidity keeps Save off; an explicit check
    // names what is missing.
    if (!valid && !IsRaiseMode(errors))
        LogERuD(errors, this, ERuD(ExplDx::Res::SErrorNoDefine, {QStringLiteral("primary index"), Name()}));
}

// Does the engine's work for a save, chosen by the state: create, delete, or rename when the name
// changed. TEngineDatabase is local to each branch, so a database opened just for the call is
// closed again even when the call raises.
void TDbVQETable::DoBeforeSave()
{
    TEObject::DoBeforeSave();
    auto* root = dynamic_cast<TDbVQE*>(Root());
    if (!root) return;
    switch (State()) {
    case esNew: {
        // The description is built before the database is opened: an index on a missing field
        // raises here, with nothing created.
        const TVqeTableDesc desc = TableDesc();
        const TEngineDatabase db(this);
        DbiCreateTable(db.get(), desc);
        break;
    }
    case esDeleted: {
        const TEngineDatabase db(this);
        DbiDeleteTable(db.get(), TDbVQE::TableFileName(this), root->TableDriver(this));
        break;
    }
    default:
        // Without an old name, or with the same one, there is nothing to send to the engine.
        if (!OldName().isEmpty() && OldName() != Name()) {
            const TEngineDatabase db(this);
            DbiRenameTable(db.get(), TDbVQE::TableFileName(this), root->TableDriver(this), Name());
            // The file's name follows.
            const QString extension = NameDefinitionText(QStringLiteral("EXTENSION"));
            // With name "Orders" and extension "DB" the file is "Orders.DB"; without an extension
            // it is just the name. This runs after the engine's rename, so a failed rename leaves
            // FILENAME as it was.
            ResetValue(QStringLiteral("FILENAME"),
                       Variant(extension.isEmpty() ? Name() : Name() + QLatin1Char('.') + extension), false);
        }
        break;
    }
}

// Checks a changed unit or type of a column against the engine's field types. A refused value is
// replaced by the last accepted one before the error is raised. Columns in state esOld are left to
// the base class.
void TDbVQEColumn::SetPropertyValue(TEProperty* property)
{
    TEObject::SetPropertyValue(property);
    auto* root = dynamic_cast<TDbVQE*>(Root());
    TExploreObject* table = TableOf(this);
    if (State() == esOld || !root || !table) return;
    // unit is 1 or 2 for the two size properties and 0 for others; the accepted values are kept at
    // unit - 1.
    if (const int unit = property->Name() == QLatin1String("UNITS1")   ? 1
                         : property->Name() == QLatin1String("UNITS2") ? 2
                                                                       : 0) {
        const Variant value = property->Value();
        int minimum = 0, maximum = 0;
        // A null unit passes, and so does any value when UnitRange finds no row for the type. With
        // a range of 1 to 50 the values 1 and 50 pass, while 51 is refused and the former value
        // comes back.
        if (!value.isNull() && UnitRange(unit, minimum, maximum)
            && (value.toInteger() < minimum || value.toInteger() > maximum)) {
            ResetValue(property->Name(), acceptedUnits_[unit - 1], false);
            RuDErrorFmt(DbExplIF::Res::SErrorBadValue, {property->TitleName(), value.toString()});
        }
        acceptedUnits_[unit - 1] = value;
        return;
    }
    if (property->Name() != QLatin1String("TYPE")) return;
    const QString type = PropText(this, "TYPE");
    const QString tableType = root->TableType(table);
    const TVqeResult types = DbiOpenFieldTypesList(tableType, tableType);
    const std::vector<Variant>* row = ListRow(types, type);
    const auto refuse = [&](const QString& format, std::initializer_list<TVarRec> args) {
        // The type goes back to the accepted one, or to null if there was none. RuDErrorFmt has to
        // raise here: the code after the first check dereferences row, which may be the null that
        // was refused.
        ResetValue(QStringLiteral("TYPE"), acceptedType_.isEmpty() ? Variant::null() : Variant(acceptedType_), false);
        RuDErrorFmt(format, args);
    };
    if (!row || !ListField(TVqeList::FieldTypes, *row, "CANCREATE").toBoolean())
        refuse(ExplDx::Res::SErrorCannotCreate, {type});
    // Some types may occur once per table. Deleted columns do not count, so the type is free again
    // after its column is deleted.
    if (ListField(TVqeList::FieldTypes, *row, "ONEPERTABLE").toBoolean())
        for (TExploreObject* other : Owner()->Children()->RawItems())
            if (other != this && other->State() != esDeleted
                && PropText(other, "TYPE").compare(type, Qt::CaseInsensitive) == 0)
                refuse(ExplDx::Res::SErrorTooMany, {1, type, table->Name()});
    // Accepted before the follow-up steps, so a later refusal returns to this type. AdjustUnits
    // then reads TYPE to find the new ranges.
    acceptedType_ = type;
    AdjustUnits();
    // The table's sub-objects follow: a field that cannot be indexed leaves
    // the indexes, and the field's validity check takes what the type allows.
    const int field = PropInt(this, "FIELDNUM");
    if (!ListField(TVqeList::FieldTypes, *row, "CANINDEX").toBoolean()) LeaveIndexes(field);
    if (auto* objects = dynamic_cast<TEObjects*>(table))
        if (TEObjectSet* checks = objects->GetOSet(QStringLiteral("ValCheck")))
            for (TExploreObject* check : checks->Children()->RawItems())
                if (auto* c = dynamic_cast<TDbVQEValCheck*>(check);
                    c && c->State() != esDeleted && PropInt(c, "FIELDNUM") == field)
                    c->AdjustToField();
}

// Gives the engine's limits for unit 1 or 2 of the column's current TYPE. It returns false, with
// both outputs untouched, when there is no root, no table or no row for the type.
bool TDbVQEColumn::UnitRange(int unit, int& minimum, int& maximum)
{
    auto* root = dynamic_cast<TDbVQE*>(Root());
    TExploreObject* table = TableOf(this);
    if (!root || !table) return false;
    const QString tableType = root->TableType(table);
    const TVqeResult types = DbiOpenFieldTypesList(tableType, tableType);
    const std::vector<Variant>* row = ListRow(types, PropText(this, "TYPE"));
    if (!row) return false;
    minimum = ListField(TVqeList::FieldTypes, *row, unit == 1 ? "MINUNITS1" : "MINUNITS2").toInteger();
    maximum = ListField(TVqeList::FieldTypes, *row, unit == 1 ? "MAXUNITS1" : "MAXUNITS2").toInteger();
    return true;
}

// Fits both units to the column's type: a fixed unit is locked to its value, a ranged one is
// opened for editing and brought into range. Columns of existing tables are skipped.
void TDbVQEColumn::AdjustUnits()
{
    if (State() == esOld || InExistingTable(this)) return;
    for (const int unit : {1, 2}) {
        const QString name = unit == 1 ? QStringLiteral("UNITS1") : QStringLiteral("UNITS2");
        int minimum = 0, maximum = 0;
        if (!UnitRange(unit, minimum, maximum)) continue;
        // Equal limits leave no choice, so the unit is not editable.
        const bool ranged = minimum != maximum;
        if (!SetEditable(this, name, ranged)) continue;
        const Variant value = PropValue(this, unit == 1 ? "UNITS1" : "UNITS2");
        // A fixed unit is shown as null when it has its usual value, 1 for UNITS1 and 0 for
        // UNITS2, and otherwise as the number. UNITS1 fixed at 1 becomes null; fixed at 8 it
        // becomes 8. In a range of 1 to 50, 80 is brought down to 50, and null stays null.
        if (!ranged) ResetValue(name, minimum == (unit == 1 ? 1 : 0) ? Variant::null() : Variant(minimum), false);
        else if (!value.isNull() && (value.toInteger() < minimum || value.toInteger() > maximum))
            ResetValue(name, Variant(std::clamp(int(value.toInteger()), minimum, maximum)), false);
    }
}

// Takes a field out of the new indexes of a new table; existing tables and existing indexes are
// not touched. FIELDS and FLDDESC are parallel lists, so both lose the same positions.
void TDbVQEColumn::LeaveIndexes(int fieldNumber)
{
    auto* table = dynamic_cast<TEObjects*>(TableOf(this));
    TEObjectSet* indexes = table && table->State() == esNew ? table->GetOSet(QStringLiteral("Index")) : nullptr;
    if (!indexes) return;
    for (TExploreObject* index : indexes->Children()->RawItems()) {
        if (index->State() != esNew) continue;
        QStringList keys = PropText(index, "FIELDS").split(QLatin1Char(';'), Qt::SkipEmptyParts);
        // Empty parts are kept here, unlike in FIELDS, so that each flag stays at the position of
        // its key: ";1" still marks the second key.
        QStringList descending = PropText(index, "FLDDESC").split(QLatin1Char(';'));
        qsizetype at = -1;
        for (qsizetype i = 0; i < keys.size() && at < 0; ++i)
            if (keys[i].trimmed().toInt() == fieldNumber) at = i;
        if (at < 0) continue;
        // A primary key is a leading run of the fields: what follows goes too.
        const qsizetype count = PropBool(index, "PRIMARY") ? keys.size() - at : 1;
        // Removing field 2 from a primary key "1;2;3" leaves "1" (at 1, count 2), while a
        // secondary index "3;2;5" becomes "3;5".
        keys.remove(at, count);
        // The list of flags may be shorter than the keys, so the count is cut to what is there.
        if (at < descending.size()) descending.remove(at, std::min(count, descending.size() - at));
        index->ResetValue(QStringLiteral("FIELDS"), Variant(keys.join(QLatin1Char(';'))), false);
        // An index without FLDDESC is left without one.
        if (!PropText(index, "FLDDESC").isEmpty())
            index->ResetValue(QStringLiteral("FLDDESC"), Variant(descending.join(QLatin1Char(';'))), false);
    }
}

// Before a new column of a new table goes, its field number is taken out of the new indexes, and
// the new validity checks on it are deleted. The base class comes last, since FIELDNUM is read
// from the column first.
void TDbVQEColumn::DoDelete()
{
    TExploreObject* table = TableOf(this);
    if (State() == esNew && table && table->State() == esNew) {
        const int field = PropInt(this, "FIELDNUM");
        LeaveIndexes(field);
        if (TEObjectSet* checks = static_cast<TEObjects*>(table)->GetOSet(QStringLiteral("ValCheck"))) {
            // A copy, as deleting a check takes it out of the set's list.
            const QList<TExploreObject*> all = checks->Children()->RawItems();
            for (TExploreObject* check : all)
                if (check->State() == esNew && PropInt(check, "FIELDNUM") == field) check->Delete();
        }
    }
    TEObject::DoDelete();
}

// Gives a new column the first field type the engine lists for the table type, unless it already
// has one. With no list, or an empty one, TYPE stays empty.
void TDbVQEColumn::DoAfterNew()
{
    TEObject::DoAfterNew();
    auto* root = dynamic_cast<TDbVQE*>(Root());
    TExploreObject* table = TableOf(this);
    if (!root || !table || !PropText(this, "TYPE").isEmpty()) return;
    TESimpleValues* values = root->FieldTypeValues(root->TableType(table));
    const QStringList entries = values ? values->Strings() : QStringList();
    if (entries.isEmpty()) return;
    // The part before "=" is the type's name. It is recorded as accepted so that a later refused
    // change comes back to it.
    acceptedType_ = entries.first().section(QLatin1Char('='), 0, 0);
    ResetValue(QStringLiteral("TYPE"), Variant(acceptedType_), false);
    AdjustUnits();
}

// A loaded type counts as accepted, so a refused change restores it.
void TDbVQEColumn::LoadFromCursor(TDataSet* dataSet)
{
    TEObject::LoadFromCursor(dataSet);
    acceptedType_ = PropText(this, "TYPE");
}

// Columns of an existing table cannot be added, deleted, modified or renamed; those of a new table
// keep the base class's attributes.
void TDbVQEColumn::AdjustAttrs()
{
    TEObject::AdjustAttrs();
    if (InExistingTable(this)) ChangeStaticAttrs({}, {eaNew, eaDelete, eaModify, eaRename});
}

namespace {

// The columns of the check's table that are not deleted, by field number.
QMap<int, TExploreObject*> ColumnsOf(TExploreObject* check)
{
    // The map is sorted by field number, so callers that walk it meet the lowest one first. It is
    // empty when the check has no table or the table has no column set. The pointers still belong
    // to the column set.
    QMap<int, TExploreObject*> columns;
    TExploreObject* table = TableOf(check);
    auto* objects = dynamic_cast<TEObjects*>(table);
    if (TEObjectSet* set = objects ? objects->GetOSet(QStringLiteral("Column")) : nullptr)
        for (TExploreObject* column : set->Children()->RawItems())
            if (column->State() != esDeleted) columns.insert(PropInt(column, "FIELDNUM"), column);
    return columns;
}

} // namespace

// Places a new check on the lowest field that has none yet: with columns 1, 2, 3 and a check on 1
// it takes 2. When every field has its check, FIELDNUM is left alone.
void TDbVQEValCheck::DoAfterNew()
{
    TEObject::DoAfterNew();
    QList<int> taken;
    for (TExploreObject* other : Owner()->Children()->RawItems())
        if (other != this && other->State() != esDeleted) taken << PropInt(other, "FIELDNUM");
    const QMap<int, TExploreObject*> columns = ColumnsOf(this);
    for (auto it = columns.cbegin(); it != columns.cend(); ++it)
        if (!taken.contains(it.key())) {
            acceptedField_ = it.key();
            ResetValue(QStringLiteral("FIELDNUM"), Variant(it.key()), false);
            // The name is the field number, the same rule SetPropertyValue follows.
            SetName(QString::number(it.key()));
            break;
        }
    // REQUIRED is switched on before AdjustToField, which sets it back to null if the field's type
    // does not allow it.
    ResetValue(QStringLiteral("REQUIRED"), Variant(true), false);
    AdjustToField();
}

// Keeps to one live check per field. A second one for the same field is refused, and the check
// returns to its last accepted field; an accepted change renames the check and fits its rules to
// the new field.
void TDbVQEValCheck::SetPropertyValue(TEProperty* property)
{
    TEObject::SetPropertyValue(property);
    TExploreObject* table = TableOf(this);
    if (property->Name() != QLatin1String("FIELDNUM") || State() == esOld || !table) return;
    const int field = PropInt(this, "FIELDNUM");
    for (TExploreObject* other : Owner()->Children()->RawItems())
        if (other != this && other->State() != esDeleted && PropInt(other, "FIELDNUM") == field) {
            TExploreObject* column = ColumnsOf(this).value(field);
            // acceptedField_ 0 stands for no field yet, which brings back null and an empty name.
            ResetValue(QStringLiteral("FIELDNUM"), acceptedField_ ? Variant(acceptedField_) : Variant::null(), false);
            SetName(acceptedField_ ? QString::number(acceptedField_) : QString());
            RuDErrorFmt(ExplDx::Res::SErrorTooMany,
                        {1, column ? column->Name() : QString::number(field), table->Name()});
        }
    acceptedField_ = field;
    // Named by its field, as the engine's list names it.
    SetName(QString::number(field));
    AdjustToField();
}

// Opens or closes the check's properties by what the column's type allows, and clears the values
// of those it does not. Nothing changes if no live column has the check's field number or the type
// is not in the engine's list.
void TDbVQEValCheck::AdjustToField()
{
    auto* root = dynamic_cast<TDbVQE*>(Root());
    TExploreObject* table = TableOf(this);
    TExploreObject* column = ColumnsOf(this).value(PropInt(this, "FIELDNUM"));
    if (!root || !table || !column || State() == esOld) return;
    const QString tableType = root->TableType(table);
    const TVqeResult types = DbiOpenFieldTypesList(tableType, tableType);
    const std::vector<Variant>* row = ListRow(types, PropText(column, "TYPE"));
    if (!row) return;
    // Pairs each property with the field type's flag that permits it; both limits depend on the
    // single flag MINMAX.
    const std::pair<const char*, const char*> rules[] = {
        {"REQUIRED", "REQUIRED"},
        {"MINVALUE", "MINMAX"},
        {"MAXVALUE", "MINMAX"},
        {"DEFAULT", "DEFAULT"},
    };
    for (const auto& [name, rule] : rules) {
        const bool allowed = ListField(TVqeList::FieldTypes, *row, rule).toBoolean();
        // SetEditable returns true when the property exists, whether or not it changed it, so a
        // forbidden property is cleared on each pass.
        if (SetEditable(this, QString::fromLatin1(name), allowed) && !allowed)
            ResetValue(QString::fromLatin1(name), Variant::null(), false);
    }
}

// Describes the check for DbiCreateTable, with the field as its position among the live columns:
// FIELDNUM 5 in a table with fields 2 and 5 is sent as 2.
TVqeValCheckDesc TDbVQEValCheck::ValCheckDesc(const QList<int>& fieldNumbers)
{
    TVqeValCheckDesc desc;
    const int field = PropInt(this, "FIELDNUM");
    // A field the table lacks reaches the engine as 0, which it refuses.
    desc.FieldNum = fieldNumbers.indexOf(field) + 1;
    desc.Required = PropBool(this, "REQUIRED");
    desc.MinValue = PropText(this, "MINVALUE");
    desc.MaxValue = PropText(this, "MAXVALUE");
    desc.Default = PropText(this, "DEFAULT");
    // Presence is judged by the text: a minimum of "0" counts as given, an empty text does not.
    desc.HasMinValue = !desc.MinValue.isEmpty();
    desc.HasMaxValue = !desc.MaxValue.isEmpty();
    desc.HasDefault = !desc.Default.isEmpty();
    return desc;
}

} // namespace DbVqe
