// The indexes of engine-native tables (see DbVqe.h): their kinds, the
// attributes the engine's index types let the user change, their names by
// kind, and their save (added to or dropped from an existing table).
#include "DbVqeEditingSupport.h"

#include "vqe/Errors.h"

namespace DbVqe {

using namespace DbExplIF;
using namespace ExplDx;
using namespace editing;

namespace {

// Driver names are compared without regard to case.
bool IsDbase(const QString& driver) { return driver.compare(u"DBASE", Qt::CaseInsensitive) == 0; }

// The live indexes of the index's set other than itself.
QList<TExploreObject*> OtherIndexes(TExploreObject* index)
{
    // Stays empty for an index without an owner. Deleted indexes are left out, so their names and
    // their PRIMARY flag are free to be used again.
    QList<TExploreObject*> others;
    if (index->Owner())
        for (TExploreObject* other : index->Owner()->Children()->RawItems())
            if (other != index && other->State() != esDeleted) others << other;
    return others;
}

// A name of the class and a number that no other index and no column has.
QString UniqueIndexName(TExploreObject* index, const QMap<int, QString>& columns)
{
    const QString base = static_cast<TEObject*>(index)->GetObjectClass();
    // Counts up until a name is free, ignoring case. If the class is "Index", an index "Index1"
    // and a column "index2" exist, the result is "Index3". The loop ends because the names to
    // avoid are finite in number.
    for (int n = 1;; ++n) {
        const QString name = base + QString::number(n);
        bool taken = false;
        for (TExploreObject* other : OtherIndexes(index))
            taken = taken || other->Name().compare(name, Qt::CaseInsensitive) == 0;
        for (const QString& column : columns) taken = taken || column.compare(name, Qt::CaseInsensitive) == 0;
        if (!taken) return name;
    }
}

} // namespace

// Returns one attribute set for each index type of the table's driver, read from the engine once
// and then cached. A change of TYPE clears indexTypesRead_, which makes the next call read again.
const QList<TVQEIndexAttrs>& TDbVQETable::IndexTypes()
{
    if (indexTypesRead_) return indexTypes_;
    indexTypes_.clear();
    auto* root = dynamic_cast<TDbVQE*>(Root());
    // Without a TDbVQE root the list is empty, and it is not marked as read, so a later call tries
    // again.
    if (!root) return indexTypes_;
    const TVqeResult types = DbiOpenIndexTypesList(root->TableDriver(this));
    // Pairs the field names of the engine's list with the attributes they switch on.
    static const std::pair<const char*, TVQEIndexAttr> fields[] = {
        {"PRIMARY", iaPrimary},
        {"UNIQUE", iaUnique},
        {"DESCENDING", iaKeyDesc},
        {"FLDDESCENDING", iaFldDesc},
        {"CASEINSENSITIVE", iaCaseInsensitive},
        {"MAINTAINED", iaMaintained},
        {"SUBSET", iaSubset},
        {"EXPRESSION", iaKeyExpr},
        {"COMPOSITE", iaComposite},
    };
    for (const auto& row : types.Rows) {
        TVQEIndexAttrs attrs;
        for (const auto& [field, attr] : fields)
            if (ListField(TVqeList::IndexTypes, row, field).toBoolean()) attrs += {attr};
        indexTypes_ << attrs;
    }
    // Set only when all rows are in: if reading raises, the next call starts over from an empty
    // list.
    indexTypesRead_ = true;
    return indexTypes_;
}

// Asks the engine's list whether the current table type supports primary keys. A type the list
// does not have counts as one without them.
bool TDbVQETable::HasPrimaryKeys()
{
    auto* root = dynamic_cast<TDbVQE*>(Root());
    if (!root) return false;
    const TVqeResult types = DbiOpenTableTypesList(root->TableDriver(this));
    const std::vector<Variant>* row = ListRow(types, TableTypeName());
    return row && ListField(TVqeList::TableTypes, *row, "PRIMARYKEY").toBoolean();
}

// Derives the kind from the current properties each time, and the order of the tests matters: a
// dBASE index is itDBase even with PRIMARY set, and a primary one stays itPDoxPrimary however many
// fields it has. Of the rest, FIELDS "2" is itPDox1ColCaseSense, while "2;3" or a case-insensitive
// "2" is itPDoxNColSec. Outside a standard database the result is itUnknown.
TVQEIndexType TDbVQEIndex::IndexType()
{
    TExploreObject* table = TableOf(this);
    auto* root = dynamic_cast<TDbVQE*>(Root());
    if (!table || !root || !root->InheritsFrom(TDbStandard::StaticClass())) return itUnknown;
    if (IsDbase(root->TableDriver(table))) return itDBase;
    if (PropBool(this, "PRIMARY")) return itPDoxPrimary;
    if (PropBool(this, "CASEINSENSITIVE")
        || PropText(this, "FIELDS").split(QLatin1Char(';'), Qt::SkipEmptyParts).size() > 1)
        return itPDoxNColSec;
    return itPDox1ColCaseSense;
}

// Joins what the driver's index types offer for this kind. A primary index looks only at types
// that include iaPrimary; other kinds require nothing, so all types count. With types {iaPrimary,
// iaUnique} and {iaUnique, iaMaintained}, a primary index gets {iaUnique}. The required attribute
// is taken out at the end, as there is no choice in it.
TVQEIndexAttrs TDbVQEIndex::IndexAttrs()
{
    auto* table = dynamic_cast<TDbVQETable*>(TableOf(this));
    const TVQEIndexType type = IndexType();
    if (!table || type == itUnknown) return {};
    const TVQEIndexAttrs required = type == itPDoxPrimary ? TVQEIndexAttrs{iaPrimary} : TVQEIndexAttrs{};
    TVQEIndexAttrs offered;
    for (const TVQEIndexAttrs& attrs : table->IndexTypes())
        if ((attrs * required) == required) offered += attrs;
    return offered - required;
}

// Sets what the user may do with the index by its kind and by what the driver offers. DoAfterNew
// and SetPropertyValue call it after ApplyIndexType, because it skips a new index whose kind has
// not been applied yet.
void TDbVQEIndex::AdjustAttrs()
{
    TEObject::AdjustAttrs();
    if (InExistingTable(this)) ChangeStaticAttrs({}, {eaRename});
    // The kind needs the properties (they are not read for it), and a new
    // index has one once it is made.
    if (!Properties()->Loaded() || (State() == esNew && appliedType_ == itUnknown)) return;
    const TVQEIndexType type = IndexType();
    if (type == itUnknown) return;
    // A primary index can be neither deleted nor renamed. A single-column index is named by its
    // column and a dBASE one by its tag, so those two lose only renaming.
    if (type == itPDoxPrimary) ChangeStaticAttrs({}, {eaDelete, eaRename});
    else if (type == itPDox1ColCaseSense || type == itDBase) ChangeStaticAttrs({}, {eaRename});
    const TVQEIndexAttrs attrs = IndexAttrs();
    const bool primary = type == itPDoxPrimary;
    // For a primary index PRIMARY and UNIQUE are fixed, as ApplyIndexType sets both. TAGNAME is
    // open for dBASE only.
    const std::pair<const char*, bool> editable[] = {
        {"TAGNAME", type == itDBase},
        {"PRIMARY", !primary && attrs.contains(iaPrimary)},
        {"UNIQUE", !primary && attrs.contains(iaUnique)},
        {"DESCENDING", attrs.contains(iaKeyDesc)},
        {"CASEINSENSITIVE", attrs.contains(iaCaseInsensitive)},
        {"EXPRESSION", attrs.contains(iaKeyExpr)},
        {"CONDITION", attrs.contains(iaSubset)},
        {"FLDDESC", attrs.contains(iaFldDesc)},
    };
    // SetEditable skips properties the index lacks and opens one only as far as its definition
    // allows.
    for (const auto& [name, allowed] : editable) SetEditable(this, QString::fromLatin1(name), allowed);
}

// A dBASE index is known by its tag, since its NAME is the table's. An index with no name at all
// is shown under SPrimaryIndexName.
QString TDbVQEIndex::GetNameFromProperties()
{
    if (IndexType() == itDBase)
        if (const QString tag = PropText(this, "TAGNAME"); !tag.isEmpty()) return tag;
    const QString name = TEObject::GetNameFromProperties();
    return name.isEmpty() ? SPrimaryIndexName : name;
}

// The first index of a table type with primary keys becomes the primary one; later ones start as
// secondary. dBASE indexes do not take part in this.
void TDbVQEIndex::DoAfterNew()
{
    TEObject::DoAfterNew();
    auto* table = dynamic_cast<TDbVQETable*>(TableOf(this));
    if (!table || IndexType() == itUnknown) return;
    if (IndexType() != itDBase && table->HasPrimaryKeys()) {
        bool hasPrimary = false;
        for (TExploreObject* other : OtherIndexes(this)) hasPrimary = hasPrimary || PropBool(other, "PRIMARY");
        // PRIMARY has to be set before ApplyIndexType, which works out the kind from it.
        if (!hasPrimary) ResetValue(QStringLiteral("PRIMARY"), Variant(true), false);
    }
    ApplyIndexType();
    AdjustAttrs();
}

// Gives a new index the name and flags that go with its kind; called when it is made and when
// PRIMARY, CASEINSENSITIVE or FIELDS changes. appliedType_ remembers the kind, so the next call
// can tell whether the present name came from the former one.
void TDbVQEIndex::ApplyIndexType()
{
    TExploreObject* table = TableOf(this);
    if (State() != esNew || !table) return;
    const TVQEIndexType was = appliedType_;
    const TVQEIndexType type = IndexType();
    appliedType_ = type;
    const auto name = [&](const QString& value) {
        ResetValue(QStringLiteral("NAME"), Variant(value), false);
        SetName(value);
    };
    switch (type) {
    case itPDoxPrimary:
        // NAME is stored empty, and SetName below gives only the display name. IndexDesc sends
        // NAME for a primary index, so the engine gets no name for it.
        ResetValue(QStringLiteral("NAME"), Variant(QString()), false);
        ResetValue(QStringLiteral("PRIMARY"), Variant(true), false);
        ResetValue(QStringLiteral("UNIQUE"), Variant(true), false);
        SetName(SPrimaryIndexName);
        break;
    case itPDox1ColCaseSense: {
        const QStringList keys = PropText(this, "FIELDS").split(QLatin1Char(';'), Qt::SkipEmptyParts);
        auto* t = dynamic_cast<TDbVQETable*>(table);
        const QString column = keys.isEmpty() || !t ? QString() : t->ColumnMap().value(keys.first().trimmed().toInt());
        // With FIELDS "2" and column 2 named "City" the index is called "City". Without a usable
        // field it keeps its name, unless that came from having been the primary index or is
        // empty.
        if (!column.isEmpty()) name(column);
        else if (was == itPDoxPrimary || Name().isEmpty() || Name() == SPrimaryIndexName)
            name(UniqueIndexName(this, t ? t->ColumnMap() : QMap<int, QString>()));
        break;
    }
    case itPDoxNColSec: {
        // Its own name, unless it had its name from its kind (a column's or
        // the primary index's); no column's name.
        auto* t = dynamic_cast<TDbVQETable*>(table);
        const QMap<int, QString> columns = t ? t->ColumnMap() : QMap<int, QString>();
        bool columnName = false;
        for (const QString& column : columns)
            columnName = columnName || column.compare(Name(), Qt::CaseInsensitive) == 0;
        // An index "City" on field 2 that gets a second field had its name from the column, so it
        // is given a new one. If it already was itPDoxNColSec, a name that matches a column is
        // left alone.
        if (Name().isEmpty() || Name() == SPrimaryIndexName || (columnName && was != itPDoxNColSec))
            name(UniqueIndexName(this, columns));
        break;
    }
    case itDBase: {
        QString tag = PropText(this, "TAGNAME");
        // A tag already given is kept, else the index's own name becomes the tag. The empty map
        // lets a tag be equal to a column's name.
        if (tag.isEmpty()) tag = Name().isEmpty() || Name() == SPrimaryIndexName ? UniqueIndexName(this, {}) : Name();
        ResetValue(QStringLiteral("TAGNAME"), Variant(tag), false);
        ResetValue(QStringLiteral("NAME"), Variant(table->Name()), false);
        SetName(tag);
        break;
    }
    case itUnknown: break;
    }
}

// Keeps a new index consistent as its properties change. The base class stores the value first, so
// IndexType below already sees the new one. Indexes that are not new get no more than that.
void TDbVQEIndex::SetPropertyValue(TEProperty* property)
{
    TEObject::SetPropertyValue(property);
    TExploreObject* table = TableOf(this);
    if (State() != esNew || !table) return;
    const QString name = property->Name();
    if (IndexType() == itDBase && (name == QLatin1String("NAME") || name == QLatin1String("TAGNAME"))) {
        // What names a dBASE index is its tag; NAME is its table's.
        const QString tag = PropText(this, name == QLatin1String("NAME") ? "NAME" : "TAGNAME");
        // An empty tag or the table's own name says nothing about the index, so its tag and name
        // stay as they are.
        if (tag.isEmpty() || tag == table->Name()) return;
        ResetValue(QStringLiteral("TAGNAME"), Variant(tag), false);
        ResetValue(QStringLiteral("NAME"), Variant(table->Name()), false);
        SetName(tag);
        return;
    }
    // The key of a primary index is the table's first fields, in order.
    auto* t = dynamic_cast<TDbVQETable*>(table);
    if (t && table->State() == esNew && IndexType() == itPDoxPrimary
        && (name == QLatin1String("FIELDS") || name == QLatin1String("PRIMARY"))) {
        const QString fields = PropText(this, "FIELDS");
        // The keys come in ascending order. With columns 1, 2, 4 the fields "1;2" and "1;2;4"
        // pass; "1;4" and "2" are refused. Empty FIELDS pass, so a primary index can exist before
        // its fields are chosen.
        const QList<int> numbers = t->ColumnMap().keys();
        const QStringList keys = fields.split(QLatin1Char(';'), Qt::SkipEmptyParts);
        bool leading = keys.size() <= numbers.size();
        for (qsizetype i = 0; leading && i < keys.size(); ++i) leading = keys[i].trimmed().toInt() == numbers[i];
        if (!leading) {
            ResetValue(QStringLiteral("FIELDS"), Variant(acceptedFields_), false);
            // If switching PRIMARY on caused the refusal, the switch is undone too, and the index
            // goes on as a secondary one.
            if (name == QLatin1String("PRIMARY")) ResetValue(QStringLiteral("PRIMARY"), Variant(false), false);
            RuDErrorFmt(DbExplIF::Res::SErrorBadValue,
                        {Properties()->ByName(QStringLiteral("FIELDS"))->TitleName(), fields});
        }
    }
    // Reached only with fields that passed the check, so they are what a later refusal restores.
    if (name == QLatin1String("FIELDS")) acceptedFields_ = PropText(this, "FIELDS");
    // These are the three properties IndexType reads from the index itself, so the kind may have
    // changed. The name and flags are applied first, then the attributes.
    if (name == QLatin1String("PRIMARY") || name == QLatin1String("CASEINSENSITIVE")
        || name == QLatin1String("FIELDS")) {
        ApplyIndexType();
        AdjustAttrs();
    }
}

// Returns the error, or null for a valid name. Beyond the base class's rules, a new itPDoxNColSec
// index may not have a column's name, compared without regard to case.
ERuDError* TDbVQEIndex::CheckValidName(const QString& name)
{
    if (ERuDError* error = TEObject::CheckValidName(name)) return error;
    if (State() == esNew && IndexType() == itPDoxNColSec)
        if (auto* table = dynamic_cast<TDbVQETable*>(TableOf(this)))
            for (const QString& column : table->ColumnMap())
                if (column.compare(name, Qt::CaseInsensitive) == 0)
                    return ERuD(DbExplIF::Res::SErrorInvalidName, {name});
    return nullptr;
}

// Runs DoDelete directly within a modifying lock. ApplyTableType uses it to remove new indexes
// that the table type does not support.
void TDbVQEIndex::Discard()
{
    Locked(lsModifying, [this] { DoDelete(); });
}

TExploreObjectClass TDbVQEIndex::StaticClass()
{
    static const TExploreClass cls{"TDbVQEIndex", TEObject::StaticClass()};
    return &cls;
}

// Describes the index for DbiCreateTable and DbiAddIndex, with its fields turned into column names
// in key order. `columns` is the map from TDbVQETable::ColumnMap.
TVqeIndexDesc TDbVQEIndex::IndexDesc(const QMap<int, QString>& columns)
{
    TVqeIndexDesc desc;
    // A tag names the index within its table's dBASE index.
    desc.Primary = PropBool(this, "PRIMARY");
    desc.Name = PropText(this, "TAGNAME");
    // Otherwise its name, as the user renamed it; the primary index has none.
    if (desc.Name.isEmpty()) desc.Name = desc.Primary ? PropText(this, "NAME") : Name();
    // A primary index is sent as unique whatever its UNIQUE property says.
    desc.Unique = desc.Primary || PropBool(this, "UNIQUE");
    const QStringList numbers = PropText(this, "FIELDS").split(QLatin1Char(';'), Qt::SkipEmptyParts);
    const QStringList descending = PropText(this, "FLDDESC").split(QLatin1Char(';'));
    const bool allDescending = PropBool(this, "DESCENDING");
    for (int i = 0; i < numbers.size(); ++i) {
        bool ok = false;
        const int number = numbers[i].trimmed().toInt(&ok);
        // A part that is not a number, or a field without a live column, raises here, before the
        // engine is called.
        if (!ok || !columns.contains(number))
            RuDErrorFmt(ExplDx::Res::SErrorNoDefine, {QStringLiteral("field %1").arg(numbers[i].trimmed()), Name()});
        desc.Columns << columns.value(number);
        // value(i) gives an empty text past the end of the list, so missing flags mean ascending.
        // FLDDESC "0;1" makes only the second column descending; DESCENDING makes all of them so.
        desc.Descending << (allDescending || descending.value(i).trimmed() == QLatin1String("1"));
    }
    return desc;
}

// Adds or drops the index in an existing table. For a new table the indexes are part of the
// description its own save sends, and for a deleted table there is nothing left to change. An
// index that is neither new nor deleted sends nothing to the engine.
void TDbVQEIndex::DoBeforeSave()
{
    TEObject::DoBeforeSave();
    auto* table = dynamic_cast<TDbVQETable*>(TableOf(this));
    auto* root = dynamic_cast<TDbVQE*>(Root());
    if (!table || !root || table->State() == esNew || table->State() == esDeleted) return;
    if (State() == esNew) {
        // Built before the database is opened, so a missing field raises without an engine call.
        const TVqeIndexDesc desc = IndexDesc(table->ColumnMap());
        const TEngineDatabase db(this);
        DbiAddIndex(db.get(), TDbVQE::TableFileName(table), root->TableDriver(table), desc);
    } else if (State() == esDeleted) {
        // The engine gets both NAME and TAGNAME, because for dBASE NAME is shared by the table's
        // indexes and only the tag tells them apart.
        const TEngineDatabase db(this);
        DbiDeleteIndex(db.get(), TDbVQE::TableFileName(table), PropText(this, "NAME"), PropText(this, "TAGNAME"));
    }
}

} // namespace DbVqe
