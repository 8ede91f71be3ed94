// The engine-native databases (see DbVqe.h).
#include "classicdbbrowser/DbVqe.h"

#include "hostcore/Registrations.h"

#include "classicdbbrowser/DbVqeRecord.h"
#include "classicdbbrowser/RudCtrl.h"
#include "classicdbbrowser/VQETable.h"

#include <memory>

namespace DbVqe {

using namespace DbExplIF;
using namespace ExplDx;

namespace {

// Builds the explorer roots for databases reached through the engine's own metadata lists, and the
// object definitions and list datasets beneath them. A root's CreateDef turns an object class name
// into a definition: its properties, its permitted actions and the factory for its objects.
// CreateDataset then picks the metadata list that fills a set of that class, and LoadRecordValues
// reads rows whose definition is laid out as a raw record. Three root kinds share this code; tests
// for TDbStandard inside it switch on editing and per-table drivers. initialization() must run
// before a root can be made by name, and finalization() undoes it.
template <class T>
ExplDb::TDb* MakeRoot(TExploreObject* parent)
{
    return new T(parent);
}

// The object types this kind knows: the attributes their objects have,
// and those they gain on a standard database with every edit enabled.
struct TKnownType {
    const char* objectClass;
    TExploreAttributes attrs;
    // Added to attrs, not used in place of them; an empty set also keeps the class's properties
    // from being marked editable on new objects.
    TExploreAttributes edits;
};
// CreateDef accepts these names and the key field classes, and raises for others. A class added
// here also needs a branch in CreateDataset, which matches the same names and raises on one it
// does not know.
const TKnownType knownTypes[] = {
    {"Table", {eaRefresh, eaData}, {eaNew, eaDelete, eaModify, eaRename, eaSave, eaCancel}},
    {"Procedure", {eaRefresh}, {}},
    {"Column", {eaRefresh}, {eaNew, eaDelete, eaModify, eaRename}},
    {"Index", {eaRefresh}, {eaNew, eaDelete, eaModify, eaRename}},
    {"ValCheck", {eaRefresh}, {eaNew, eaDelete, eaModify}},
    {"Reference", {eaRefresh}, {eaNew, eaDelete, eaModify}},
    {"Security", {eaRefresh}, {eaNew, eaDelete, eaModify}},
    {"Family", {eaRefresh}, {}},
    {"FormalParameter", {eaRefresh}, {}},
};

TEObject* ColumnObjectClass(TEObjectSet* set) { return new TDbVQEColumn(set); }

TEObject* TableObjectClass(TEObjectSet* set) { return new TDbVQETable(set); }

TEObject* IndexObjectClass(TEObjectSet* set) { return new TDbVQEIndex(set); }

TEObject* ValCheckObjectClass(TEObjectSet* set) { return new TDbVQEValCheck(set); }

TEObject* ReferenceObjectClass(TEObjectSet* set) { return new TDbVQEReference(set); }

// A value list from an engine list (value field, display field), cached
// under the key; none when there is no cache to own it.
TESimpleValues* CachedListValues(const QString& key, TDataSet* list, const QString& valueField,
                                 const QString& displayField)
{
    // Ownership is taken before anything else, because callers pass a bare new: the list is then
    // freed on a cache hit, without a cache, and when opening it throws.
    std::unique_ptr<TDataSet> owned(list);
    RudCtrl::TCachedValues* cache = RudCtrl::CachedValues();
    if (!cache) return nullptr;
    TEPropertyEditor* cached = nullptr;
    // The cast is unchecked, so whatever is stored under such a key must be a TESimpleValues. The
    // kind word inside the key keeps these entries apart from each other.
    if (cache->Find(key, &cached)) return static_cast<TESimpleValues*>(cached);
    // The list is opened on a cache miss alone; a hit costs no engine call.
    owned->Open();
    std::unique_ptr<TESimpleValues> editor(
        GetDatasetValues(owned.get(), valueField, displayField, ccAsIs, ValuesClass<TEValueMap>));
    // The plain pointer is read first, because release() leaves the unique_ptr empty while handing
    // the editor to the cache. The caller borrows the result and must not delete it.
    TESimpleValues* result = editor.get();
    cache->Add(key, editor.release());
    return result;
}

} // namespace

TExploreObjectClass TDbVQEColumn::StaticClass()
{
    static const TExploreClass cls{"TDbVQEColumn", TEObject::StaticClass()};
    return &cls;
}

void TDbVQEColumn::GetPropertyEditor(TEPropertyDef* definition)
{
    auto* root = dynamic_cast<TDbVQE*>(Root());
    TExploreObject* table = Owner() ? Owner()->Owner() : nullptr;
    // The column's owner is its set and the set's owner is the table, hence the two steps up. The
    // choices for TYPE depend on that table's type, so they cannot be fixed once in the shared
    // definition; without a root or table the base class decides.
    if (root && table && definition->Name() == QLatin1String("TYPE")) {
        definition->SetEditor(root->FieldTypeValues(root->TableType(table)));
        return;
    }
    TEObject::GetPropertyEditor(definition);
}

TExploreObjectClass TDbVQE::StaticClass()
{
    static const TExploreClass cls{"TDbVQE", ExplDb::TDb::StaticClass()};
    return &cls;
}

TExploreObjectClass TDbStandard::StaticClass()
{
    static const TExploreClass cls{"TDbStandard", TDbVQE::StaticClass()};
    return &cls;
}

TExploreObjectClass TDbMSAccess::StaticClass()
{
    static const TExploreClass cls{"TDbMSAccess", TDbVQE::StaticClass()};
    return &cls;
}

TExploreObjectClass TDbODBC::StaticClass()
{
    static const TExploreClass cls{"TDbODBC", TDbVQE::StaticClass()};
    return &cls;
}

TEObjectDef* TDbVQE::CreateDef(const QString& objectClass)
{
    // Key field classes have no row in knownTypes and no engine dataset to describe them, so they
    // must leave before the lookup below raises.
    if (TDbVQEXColumnRef::IsXColumnClass(objectClass)) return TDbVQEXColumnRef::CreateDef(this, objectClass);
    const TKnownType* known = nullptr;
    for (const TKnownType& t : knownTypes) {
        if (objectClass == QLatin1String(t.objectClass)) known = &t;
    }
    if (!known) RuDErrorFmt(SErrorNoExplorer, {objectClass});
    // Held by a unique_ptr until the end, so that an error raised while describing frees the
    // half-built definition.
    auto def = std::make_unique<TDbVQEObjectDef>(this, objectClass);
    const bool column = objectClass == QLatin1String("Column");
    if (column) def->SetNewObject(ColumnObjectClass);
    else if (objectClass == QLatin1String("Table")) def->SetNewObject(TableObjectClass);
    else if (objectClass == QLatin1String("Index")) def->SetNewObject(IndexObjectClass);
    else if (objectClass == QLatin1String("ValCheck")) def->SetNewObject(ValCheckObjectClass);
    else if (objectClass == QLatin1String("Reference")) def->SetNewObject(ReferenceObjectClass);
    else def->SetNewObject(PlainObjectClass);
    // Both conditions are needed. With edits enabled a Table on a standard root gets its two basic
    // attributes plus six more, eight in all; on an Access or ODBC root it keeps the two.
    const bool edits = EnableAllEdits() && InheritsFrom(TDbStandard::StaticClass());
    def->SetDefaultAttrs(edits ? known->attrs + known->edits : known->attrs);
    // This fills the property definitions that the rest of the method checks and adjusts, so it
    // comes first. No properties afterwards means the class's dataset is not described, which is
    // an error rather than an empty object.
    def->DescribeDataset(PropDefClass);
    if (def->PropDefs()->RawItems().isEmpty())
        RuDErrorFmt(ExplDx::Res::SErrorNoDefine, {QStringLiteral("dataset"), objectClass});
    def->DescribeMode();
    def->Describe();
    if (objectClass == QLatin1String("Index")) {
        // These references give each index or reference its child sets of key fields. Their target
        // names must be ones TDbVQEXColumnRef knows, since its constructor looks up the title by
        // name.
        new TDbVQEXColumnRef(def->ObjectRefs(), QStringLiteral("IndexColumn"));
    } else if (objectClass == QLatin1String("Reference")) {
        new TDbVQEXColumnRef(def->ObjectRefs(), QStringLiteral("PrimaryColumn"));
        new TDbVQEXColumnRef(def->ObjectRefs(), QStringLiteral("ForeignColumn"));
    }
    // What a new table, column or index (and its table's other entries)
    // holds is the user's to fill in before it is created.
    if (edits && !known->edits.isEmpty())
        for (TEPropertyDef* property : def->PropDefs()->RawItems())
            property->SetStaticAttrs(property->StaticAttrs() + TEPropertyAttributes{paEditNew});
    // Added on a standard root even when editing is off, with edits passed along. It follows the
    // loop above, so that loop does not mark this property.
    if (objectClass == QLatin1String("Table") && InheritsFrom(TDbStandard::StaticClass()))
        TDbVQETable::AddTableTypeProperty(def.get(), edits);
    // Sends the choice of editor for TYPE to TDbVQEColumn::GetPropertyEditor. The pointer is null
    // for other classes, and for a Column definition without TYPE.
    if (TEPropertyDef* type = column ? def->PropDefs()->FindByName(QStringLiteral("TYPE")) : nullptr)
        type->SetStaticAttrs(type->StaticAttrs() + TEPropertyAttributes{paGetEditor});
    return def.release();
}

// Must run before rows are loaded, since LoadRecordValues tests the flag set here. A missing mode
// and "Dataset" in any letter case both mean ordinary field-by-field loading; any other text means
// a raw record.
void TDbVQEObjectDef::DescribeMode()
{
    const QString mode = RudCtrl::RequiresMDManager()->GetItem(Root(), ObjectClass());
    recordDefined_ = !mode.isEmpty() && mode.compare(QLatin1String("Dataset"), Qt::CaseInsensitive) != 0;
}

bool TDbVQEObjectDef::LoadRecordValues(TDataSet* dataSet, const QList<ExplDx::TEFieldProp*>& properties)
{
    // False tells the caller that no value was set here, so the row still has to be loaded another
    // way.
    if (!recordDefined_) return false;
    auto* list = dynamic_cast<TMetaDataList*>(dataSet);
    if (!list) RuDErrorFmt(ExplDx::Res::SErrorNoDefine, {QStringLiteral("record"), ObjectClass()});
    const QByteArray record = list->RecordBuffer();
    QList<std::pair<TFieldType, int>> layout;
    // The offsets are worked out from the whole layout, so the properties must come in record
    // order and none may be left out: entry i of properties, layout and offsets describes the same
    // field.
    for (const ExplDx::TEFieldProp* property : properties) layout.append({property->DataType(), property->DataSize()});
    const QList<int> offsets = RecordOffsets(layout);
    const QString locale = list->Locale();
    for (int i = 0; i < properties.size(); ++i)
        properties[i]->ResetValue(ReadRecordField(record, offsets[i], layout[i].first, layout[i].second, locale));
    // A column's number is its position in the list, not what the record holds. This has to follow
    // the loop above, which would otherwise overwrite it.
    if (ObjectClass() == QLatin1String("Column"))
        for (ExplDx::TEFieldProp* property : properties)
            if (property->Name() == QLatin1String("FIELDNUM")) property->ResetValue(Variant(list->RecNo()));
    return true;
}

// FILENAME "ORDERS" with EXTENSION "DB" gives "ORDERS.DB", while "orders.db" is returned as it
// stands because the ending is compared without case. With no file name the extension is returned
// alone, without a dot.
QString TDbVQE::TableFileName(TExploreObject* table)
{
    const QString file = table->NameDefinitionText(QStringLiteral("FILENAME"));
    const QString extension = table->NameDefinitionText(QStringLiteral("EXTENSION"));
    if (extension.isEmpty() || file.endsWith(QLatin1Char('.') + extension, Qt::CaseInsensitive)) return file;
    if (file.isEmpty()) return extension;
    return file + QLatin1Char('.') + extension;
}

// Tables of a standard database can differ in type, so each names its own driver through TYPE; on
// other roots one driver serves the whole database.
QString TDbVQE::TableDriver(TExploreObject* table)
{
    if (InheritsFrom(TDbStandard::StaticClass())) return table->NameDefinitionText(QStringLiteral("TYPE"));
    return GetDriverName();
}

QString TDbVQE::TableType(TExploreObject* table) { return TableDriver(table); }

TESimpleValues* TDbVQE::TableTypeValues(const QString& driver)
{
    auto* list = new TTableTypesList;
    list->DriverName = driver;
    // The root's id and the driver are both in the key, so lists of different databases or drivers
    // do not mix. "TABLETYPE" here and "TYPE" in FieldTypeValues keep the two lists apart for the
    // same driver name.
    return CachedListValues(RudCtrl::MDKey({RootId(false), QStringLiteral("TABLETYPE"), driver}), list,
                            QStringLiteral("NAME"), QStringLiteral("DESCRIPTION"));
}

TESimpleValues* TDbVQE::FieldTypeValues(const QString& tableType)
{
    auto* list = new TFieldTypesList;
    list->DriverName = tableType;
    // The list is asked about a type, not one particular table, so tables of the same type share a
    // cached entry.
    list->ObjectName = tableType;
    return CachedListValues(RudCtrl::MDKey({RootId(false), QStringLiteral("TYPE"), tableType}), list,
                            QStringLiteral("PHYSICALTYPE"), QStringLiteral("NAME"));
}

// Returns an unopened list that the caller owns.
TDataSet* TDbVQE::CreateDataset(TEObjectSet* set)
{
    const QString cls = set->ObjectClass();
    // The table (or procedure) the set's list is about.
    TExploreObject* owner = set->Owner();
    std::unique_ptr<TMetaDataList> list;
    // Generic because the names are set through the concrete list type, before the pointer is
    // stored as a TMetaDataList.
    auto objectList = [&](auto* items) {
        items->ObjectName = TableFileName(owner);
        items->DriverName = TableDriver(owner);
        list.reset(items);
    };
    if (cls == QLatin1String("Table")) {
        auto* tables = new TTableList;
        tables->ExtendedInfo = true;
        tables->SystemTables = SystemObjects();
        list.reset(tables);
    } else if (cls == QLatin1String("Procedure")) {
        auto* procedures = new TStoredProcList;
        procedures->ExtendedInfo = true;
        procedures->SystemTables = SystemObjects();
        list.reset(procedures);
    } else if (cls == QLatin1String("Column")) {
        auto* fields = new TFieldList;
        fields->PhysicalTypes = true;
        objectList(fields);
    } else if (cls == QLatin1String("Index")) {
        objectList(new TIndexList);
    } else if (cls == QLatin1String("ValCheck")) {
        objectList(new TValCheckList);
    } else if (cls == QLatin1String("Reference")) {
        objectList(new TRIList);
    } else if (cls == QLatin1String("Security")) {
        objectList(new TSecurityList);
    } else if (cls == QLatin1String("Family")) {
        objectList(new TFamilyList);
    } else if (cls == QLatin1String("FormalParameter")) {
        // A procedure is known by NAME and has no file name or table type, so objectList does not
        // fit and the root's driver is used.
        auto* params = new TStoredProcParamsList;
        params->PhysicalTypes = true;
        params->ObjectName = owner->NameDefinitionText(QStringLiteral("NAME"));
        params->DriverName = GetDriverName();
        list.reset(params);
    } else {
        RuDErrorFmt(SErrorNoExplorer, {cls});
    }
    list->SetDatabaseName(Name());
    return list.release();
}

namespace {
// Each handle holds the call that takes its registration back.
kx::RegistrationHandle gStandard;
kx::RegistrationHandle gAccess;
} // namespace

void initialization()
{
    ExplDb::RegisterDbExplorer(MakeRoot<TDbStandard>, QStringLiteral("STANDARD"));
    gStandard = kx::RegistrationHandle([] { ExplDb::UnregisterDbExplorer(QStringLiteral("STANDARD")); });
    ExplDb::RegisterDbExplorer(MakeRoot<TDbMSAccess>, QStringLiteral("MSACCESS"));
    gAccess = kx::RegistrationHandle([] { ExplDb::UnregisterDbExplorer(QStringLiteral("MSACCESS")); });
    // TDbODBC has no driver name of its own here: it is the fallback root, and so has no handle.
    ExplDb::SetDefaultDbExplorer(MakeRoot<TDbODBC>);
}

void finalization()
{
    // Released in the reverse order of registration; the default is cleared by hand.
    gAccess.reset();
    gStandard.reset();
    ExplDb::SetDefaultDbExplorer(nullptr);
}

} // namespace DbVqe
