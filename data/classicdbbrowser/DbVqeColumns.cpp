// The key fields of an engine-native table's indexes and references: each
// an object pointing at a column of its table by field number, loaded from
// its index's or reference's own descriptor after the owner is read.
#include "DbVqeEditingSupport.h"

#include "data/ClientDataSet.h"

namespace DbVqe {

using namespace editing;

namespace {

// Supplies the key fields shown under an index or reference as child objects. TDbVQEXColumnRef
// describes their properties by hand in CreateDef and, when a set is loaded, reads the field lists
// held in the owner's properties. It turns them into rows pairing a field number with a column
// name, looking the columns up in this table or, for foreign fields, in the other one. The rows
// pass through an in-memory dataset, so the objects load from a cursor like any others. The lookup
// may itself load the tables and columns it needs.
struct TXColumnKind {
    const char* objectClass;
    const char* title;
    // Decides both whether the class has a DESCENDING property and whether its rows carry that
    // value, so the two stay in step.
    bool descending;
};
const TXColumnKind xColumnKinds[] = {
    {"IndexColumn", "Fields", true},
    {"PrimaryColumn", "Primary Fields", false},
    {"ForeignColumn", "Foreign Fields", false},
};

// Null for a class not in the table. The constructor, CreateDef and DoLoadChildren use the result
// unchecked, so test other names with IsXColumnClass first.
const TXColumnKind* XColumnKind(const QString& objectClass)
{
    for (const TXColumnKind& kind : xColumnKinds)
        if (objectClass == QLatin1String(kind.objectClass)) return &kind;
    return nullptr;
}

TEObject* XColumnObjectClass(TEObjectSet* set) { return new TDbVQEXColumn(set); }

// "2; 5;" gives "2" and "5": empty parts are dropped, so positions in the result need not match
// those in the text.
QStringList SplitList(const QString& text)
{
    QStringList parts = text.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (QString& part : parts) part = part.trimmed();
    return parts;
}

// The columns of a table by field number; the table is loaded when it was not.
QMap<int, QString> ColumnsOf(TExploreObject* table)
{
    QMap<int, QString> map;
    auto* objects = dynamic_cast<TEObjects*>(table);
    if (!objects) return map;
    // The child sets must be loaded before GetOSet can find the columns, and that set's own
    // children before they are walked. Deleted columns are left out, so a key field naming one
    // finds no entry.
    objects->Children()->Load();
    TEObjectSet* columns = objects->GetOSet(QStringLiteral("Column"));
    if (!columns) return map;
    for (TExploreObject* column : columns->Children()->RawItems())
        if (column->State() != esDeleted) map.insert(PropInt(column, "FIELDNUM"), column->Name());
    return map;
}

// The table of the root's "Table" set named `file` (the other table of a
// reference; on a standard database its name carries this table's
// extension when it has none).
TExploreObject* OtherTable(TExploreObject* table, QString file)
{
    auto* root = dynamic_cast<TDbVQE*>(static_cast<TEObjects*>(table)->Root());
    if (!root) return nullptr;
    if (root->InheritsFrom(TDbStandard::StaticClass()) && !file.contains(QLatin1Char('.'))) {
        const QString extension = table->NameDefinitionText(QStringLiteral("EXTENSION"));
        if (!extension.isEmpty()) file += QLatin1Char('.') + extension;
    }
    // Each level is loaded before the next is searched. A table matches by object name or by file
    // name with extension, ignoring case, and the first match wins.
    root->Children()->Load();
    TEObjectSet* tables = root->GetOSet(QStringLiteral("Table"));
    if (!tables) return nullptr;
    tables->Children()->Load();
    for (TExploreObject* other : tables->Children()->RawItems())
        if (other->Name().compare(file, Qt::CaseInsensitive) == 0
            || TDbVQE::TableFileName(other).compare(file, Qt::CaseInsensitive) == 0)
            return other;
    return nullptr;
}

} // namespace

TExploreObjectClass TDbVQEXColumn::StaticClass()
{
    static const TExploreClass cls{"TDbVQEXColumn", TEObject::StaticClass()};
    return &cls;
}

QString TDbVQEXColumn::GetNameFromProperties() { return PropText(this, "COLUMN"); }

TDbVQEXColumnRef::TDbVQEXColumnRef(TEObjectRefs* list, const QString& targetClass)
    : TEObjectRef(list, targetClass, QString::fromLatin1(XColumnKind(targetClass)->title))
{
    SetRefType(rfOwns);
}

bool TDbVQEXColumnRef::IsXColumnClass(const QString& objectClass) { return XColumnKind(objectClass) != nullptr; }

TEObjectDef* TDbVQEXColumnRef::CreateDef(TERoot* root, const QString& objectClass)
{
    const TXColumnKind* kind = XColumnKind(objectClass);
    auto def = std::make_unique<TEObjectDef>(root, objectClass);
    def->SetNewObject(XColumnObjectClass);
    def->SetDefaultAttrs({});
    auto field = [&](const char* text, const char* title) {
        TEPropDef* property = PropDefClass(def->PropDefs());
        QString info = QString::fromLatin1(text);
        property->GetFieldInfoText(info);
        property->SetTitle(QString::fromLatin1(title));
        property->SetProp(FieldPropClass);
    };
    // Names, types and the length 128 repeat those of the dataset built in DoLoadChildren; change
    // both together.
    field("FIELDNUM=ftInteger", "Field Number");
    field("COLUMN=ftString:128", "Name");
    if (kind->descending) field("DESCENDING=ftBoolean", "Descending");
    def->Describe();
    return def.release();
}

void TDbVQEXColumnRef::DoLoadChildren(TEObjectSet* set)
{
    TExploreObject* owner = set->Owner();
    // A new owner has no stored descriptor yet, so its set stays empty.
    if (!owner || owner->State() == esNew) return;
    TExploreObject* table = TableOf(owner);
    const bool descending = XColumnKind(TargetClass())->descending;
    // The order here is the order of values in each row below; DESCENDING comes last because it is
    // optional.
    std::vector<TFieldDef> fields{TFieldDef(QStringLiteral("FIELDNUM"), ftInteger, 0),
                                  TFieldDef(QStringLiteral("COLUMN"), ftString, 128)};
    if (descending) fields.emplace_back(QStringLiteral("DESCENDING"), ftBoolean, 0);
    std::vector<std::vector<Variant>> rows;
    if (TargetClass() == QLatin1String("ForeignColumn")) {
        // The other table's fields by name; a field it lacks has no number.
        TExploreObject* other = OtherTable(table, PropText(owner, "OTHERTABLE"));
        const QMap<int, QString> columns = other ? ColumnsOf(other) : QMap<int, QString>();
        for (const QString& name : SplitList(PropText(owner, "OTHERFIELDS"))) {
            // Zero means not found and is stored as null; the name is kept, so the field still
            // shows when the other table is missing.
            int number = 0;
            for (auto it = columns.cbegin(); it != columns.cend(); ++it)
                if (it.value().compare(name, Qt::CaseInsensitive) == 0) number = it.key();
            rows.push_back({number ? Variant(number) : Variant::null(), Variant(name)});
        }
    } else {
        // This table's fields by number, in key order, with the index's
        // per-field descending flags.
        const QMap<int, QString> columns = ColumnsOf(table);
        const QStringList numbers = SplitList(PropText(owner, "FIELDS"));
        // Split without dropping empty parts, unlike the field list, so that flag i stays with
        // field i. FIELDS "3;1" with FLDDESC "0;1" makes field 3 ascending and field 1 descending;
        // ";1" does the same.
        const QStringList flags = PropText(owner, "FLDDESC").split(QLatin1Char(';'));
        for (int i = 0; i < numbers.size(); ++i) {
            bool ok = false;
            const int number = numbers[i].toInt(&ok);
            // An entry that is not a number becomes the name itself, with a null number. A number
            // the table lacks, say 7, keeps its number and is named "7".
            const QString name = ok ? columns.value(number, numbers[i]) : numbers[i];
            std::vector<Variant> row{ok ? Variant(number) : Variant::null(), Variant(name)};
            if (descending) {
                // value(i) gives an empty string past the end, so a short or empty flag list means
                // ascending.
                row.push_back(Variant(flags.value(i).trimmed() == QLatin1String("1")));
            }
            rows.push_back(std::move(row));
        }
    }
    TClientDataSet dataSet;
    dataSet.SetProvider(std::make_unique<TRowsProvider>(std::move(fields), std::move(rows)));
    dataSet.Open();
    // One object is made per row, in row order, which keeps the fields in key order.
    for (; !dataSet.Eof(); dataSet.Next()) CreateInstance(set)->LoadFromCursor(&dataSet);
}

} // namespace DbVqe
