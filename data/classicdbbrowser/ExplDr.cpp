// The "Dictionary" root: selecting, opening, making, registering and
// deleting dictionaries, the root's properties, and the object types and
// relationships read from the open dictionary.
#include "classicdbbrowser/ExplDr.h"

#include "hostcore/Registrations.h"

#include "classicdbbrowser/ExploreValues.h"
#include "classicdbbrowser/RudCtrl.h"
#include "data/DataSet.h"
#include "rtl/StringList.h"
#include "vqe/Errors.h"
#include "vqe/Session.h"

namespace ExplDr {

using namespace DbExplIF;
using namespace ExplDx;

namespace {

// The objects of one type as a data set: OBJID, VERSION and one field per
// attribute.  A dictionary BLOB holds text, so it is read as a string.
class TDrObjectList : public TDataSet {
public:
    // ref may be null, and then the list holds each object of the type; with a ref it holds just
    // the objects related to source. The store pointer is borrowed from the open dictionary, so
    // the data set must not be used after the repository drops its handle.
    TDrObjectList(TDrStore* store, TDrTypeDesc type, TDRObjectRef* ref, TDrObjId source)
        : store_(store), type_(std::move(type)), ref_(ref), source_(source)
    {}

protected:
    void InternalOpen() override
    {
        AddFieldDef(TFieldDef(QStringLiteral("OBJID"), ftLargeint, 0));
        AddFieldDef(TFieldDef(QStringLiteral("VERSION"), ftSmallint, 0));
        // Fields are defined in the order of type_.Attrs after the two identity columns. The rows
        // below are filled in the same order, so the two loops must change together.
        for (const TDrAttrDesc& a : std::as_const(type_.Attrs)) {
            const TFieldType t = DrFieldType(a.FldType);
            AddFieldDef(TFieldDef(a.Name, t == ftMemo ? ftString : t, DrFieldSize(a.FldType, a.Units)));
        }
        // The objects in the order of their names (then identities).
        const QList<TDrObjId> ids = ref_ ? ref_->RelatedIds(source_) : store_->Objects(type_.Name);
        // Each row is kept with its NAME text until all are read, because AppendRow needs them
        // already sorted. An object without a NAME value gets an empty key and sorts first.
        QList<QPair<QString, std::vector<Variant>>> rows;
        for (const TDrObjId& id : ids) {
            // The ids can come from a relationship, so objects of another type are dropped here;
            // their attributes would not fit the fields defined above.
            if (store_->TypeOf(id) != type_.Name) continue;
            const QMap<QString, QString> values = store_->Values(id);
            std::vector<Variant> row{Variant(static_cast<long long>(id.ObjId)), Variant(id.Version)};
            // An attribute that was not stored is passed as not present and becomes null, which
            // keeps it apart from one stored as empty text.
            for (const TDrAttrDesc& a : std::as_const(type_.Attrs))
                row.push_back(TextToValue(DrFieldType(a.FldType), values.value(a.Name), values.contains(a.Name)));
            rows.append(qMakePair(values.value(QStringLiteral("NAME")), std::move(row)));
        }
        // The sort is stable, so objects with equal names keep the order in which the store or the
        // relationship gave them. The comparison is case-sensitive.
        std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (auto& r : rows) AppendRow(std::move(r.second));
    }

private:
    static Variant TextToValue(TFieldType type, const QString& text, bool present)
    {
        if (!present) return Variant::null();
        // The text "True" in any case and the text "1" give true. Any other stored text, an empty
        // one included, gives false without an error.
        if (type == ftBoolean)
            return Variant(text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0 || text == QLatin1String("1"));
        // The type is still ftMemo here, although InternalOpen declares the field as ftString; the
        // text goes through unconverted.
        if (type == ftMemo) return Variant(text);
        try {
            return VarAsFieldType(Variant(text), type);
        } catch (const Exception&) {
            // A value the attribute's type cannot hold shows as its text.
            return Variant(text);
        }
    }

    TDrStore* store_;
    TDrTypeDesc type_;
    TDRObjectRef* ref_;
    TDrObjId source_;
};

} // namespace

// ---- Types -------------------------------------------------------------------------

TFieldType DrFieldType(int fldType)
{
    // The table is indexed directly by the dictionary's field type number, so the position of each
    // entry matters. An entry inserted in the middle would shift the types after it.
    static const TFieldType map[] = {
        ftUnknown,  ftString,   ftDate,     ftMemo,  ftBoolean,   ftSmallint, ftInteger,   ftFloat,   ftBCD,
        ftBytes,    ftTime,     ftDateTime, ftWord,  ftInteger,   ftUnknown,  ftVarBytes,  ftUnknown, ftCursor,
        ftLargeint, ftLargeint, ftADT,      ftArray, ftReference, ftDataSet,  ftTimeStamp,
    };
    if (fldType < 0 || fldType >= int(std::size(map))) return ftUnknown;
    return map[fldType];
}

// Units counts for the types whose length varies, BLOB included, because its field is read as a
// string. A 40-unit ZString gives 40, while an Int32 gives 4 whatever units says. Types not listed
// give 0.
int DrFieldSize(int fldType, int units)
{
    switch (fldType) {
    case DrFld::ZString:
    case DrFld::Blob:
    case DrFld::BCD:
    case DrFld::Bytes:
    case DrFld::VarBytes: return units;
    case DrFld::Int16: return 2;
    case DrFld::Int32: return 4;
    case DrFld::Float: return 8;
    default: return 0;
    }
}

// Null is allowed: both casts then fail and the null identity comes back.
// TDRObjectRef::NewReference relies on this when a reference is cleared. Nodes that are neither a
// repository nor a dictionary object give the null identity too.
TDrObjId DrObjectId(TExploreObject* node)
{
    if (auto* repository = dynamic_cast<TRepository*>(node)) return repository->ObjectId();
    if (auto* object = dynamic_cast<TDRObject*>(node)) return object->ObjectId();
    return {};
}

// ---- The root ----------------------------------------------------------------------

TExploreObjectClass TRepository::StaticClass()
{
    // A function-local static is built on first use, after its base descriptor, and keeps one
    // address. The same descriptor therefore serves for both registering and unregistering the
    // explorer.
    static const TExploreClass cls{"TRepository", TERoot::StaticClass()};
    return &cls;
}

TRepository::TRepository(TExploreObject* parent) : TERoot(parent)
{
    SetName(Res::SDictionary);
    QString current;
    try {
        // If the session cannot supply the property, the root still comes up, just with no
        // dictionary selected.
        current = Session().GetStringProp(sesDRName).left(32);
    } catch (const Exception&) {
        current.clear();
    }
    drName_ = current;
    ApplyStaticAttrs();
}

TRepository::~TRepository()
{
    // The children go while this object is still a whole TRepository and the dictionary is open.
    // TERoot's destructor clears them as well, but by then handle_ and the overrides of this class
    // are gone.
    Children()->Clear();
    handle_.reset();
}

void TRepository::ApplyStaticAttrs()
{
    // Delete, save and cancel make sense only with a dictionary selected, so they follow drName_.
    // Every method that changes drName_ has to call this again.
    const TExploreAttributes selected{eaDelete, eaSave, eaCancel};
    if (drName_.isEmpty()) ChangeStaticAttrs({eaOpen, eaNew, eaRefresh}, selected);
    else ChangeStaticAttrs(TExploreAttributes{eaOpen, eaNew, eaRefresh} + selected, {});
}

// Runs an engine call with the session's sesDRDbLogin property set to 1, unless ownDRDb_ is set,
// and puts it back to 0 on both the normal and the failing path. Without the reset after an
// exception, the setting would leak into later calls on the same session.
template <typename F>
auto TRepository::WithDbLogin(F&& call)
{
    TSession& session = Session();
    if (!ownDRDb_) session.SetIntProp(sesDRDbLogin, 1);
    try {
        // A call without a result cannot be stored in a variable, so the two kinds need separate
        // branches. In the second, the result is held while the property is reset and returned
        // afterwards.
        if constexpr (std::is_void_v<decltype(call())>) {
            call();
            session.SetIntProp(sesDRDbLogin, 0);
        } else {
            auto result = call();
            session.SetIntProp(sesDRDbLogin, 0);
            return result;
        }
    } catch (...) {
        session.SetIntProp(sesDRDbLogin, 0);
        throw;
    }
}

void TRepository::SetDRName(const QString& name)
{
    if (name == drName_) return;
    TSession& session = Session();
    TDrInfo info;
    // The name is checked before anything changes: an unknown name raises while the current
    // dictionary is still selected and, if it was open, still open. An empty name skips the check
    // and means no dictionary.
    if (!name.isEmpty() && !session.FindDictionary(name, &info))
        throw EDBEngineError(VqeErr::Dictionary, QStringLiteral("Unknown data dictionary: %1").arg(name));
    if (GetActive()) Close();
    // The name is taken from what the session found, not from the caller's spelling.
    drName_ = name.isEmpty() ? QString() : info.Name;
    session.SetStringProp(sesDRName, QString());
    session.SetStringProp(sesDRName, drName_);
    // MakeDefault and ApplyStaticAttrs both read drName_, so they must follow the assignment
    // above.
    MakeDefault();
    ApplyStaticAttrs();
    Refresh();
}

QString TRepository::DefaultDRName() const { return DbiDRGetDefault(Session()).left(31); }

// This is the identity of the dictionary's root object and is null while the dictionary is closed.
// RootId below is something else, a text made from the class name.
TDrObjId TRepository::ObjectId() const { return handle_ ? handle_->RootId() : TDrObjId{}; }

void TRepository::MakeDefault() { DbiDRMakeDefault(Session(), drName_); }

void TRepository::SetActive(bool value)
{
    if (value) {
        if (drName_.isEmpty()) RuDError(Res::SNoDictionary);
        // handle_ is assigned only when the open succeeds, so a failed login or open leaves it as
        // it was and sends no event.
        handle_ = WithDbLogin([this] { return DbiDROpen(Session(), drName_); });
        // DoLoadProperties gives more properties for an open dictionary than for a closed one, so
        // the list is emptied on both transitions.
        Properties()->Clear();
        ChangeEvent(exActiveChanged, 1);
    } else {
        // Children, types and references were built from the open store, and data sets hold a bare
        // pointer to it. They are cleared before handle_ is released, not after.
        Children()->Clear();
        ObjectDefs()->Clear();
        ObjectRefs()->Clear();
        handle_.reset();
        Properties()->Clear();
        ChangeEvent(exActiveChanged, 0);
    }
}

QString TRepository::GetHint()
{
    return Format(Res::SDictionaryHint, {drName_.isEmpty() ? ExplDx::Res::SNone : drName_});
}

// Gives the class name alone for the base form or a closed dictionary. Otherwise the root object's
// VERSIONNUM follows after a space, so class "X" with VERSIONNUM "4" gives "X 4".
QString TRepository::RootId(bool base) const
{
    const QString cls = GetObjectClass();
    if (base || !handle_) return cls;
    return cls + QLatin1Char(' ') + handle_->Values(handle_->RootId()).value(QStringLiteral("VERSIONNUM"));
}

// Works in two stages. The description comes from the engine by name, so it is there for a closed
// dictionary too; the root object's own attributes are added only when handle_ exists.
void TRepository::DoLoadProperties()
{
    if (drName_.isEmpty()) return;
    const TDrInfo info = DbiDRGetDesc(Session(), drName_);
    const QList<QPair<QString, QString>> desc = {{Res::SDatabase, info.Database},
                                                 {Res::STable, info.Table},
                                                 {Res::SDescription, info.Description},
                                                 {Res::SLanguage, info.Language}};
    for (const auto& [title, value] : desc) {
        auto* p = new TEProperty(Properties());
        p->SetName(title);
        p->SetTitle(title);
        p->SetTitleLevel(2);
        p->SetDataType(ftString);
        p->ResetValue(Variant(value));
    }
    if (!handle_) return;
    const TDrTypeDesc type = handle_->Type(GetObjectClass());
    const QMap<QString, QString> values = handle_->Values(handle_->RootId());
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        auto* p = new TEProperty(Properties());
        p->SetName(it.key());
        p->SetDataType(ftString);
        // This level stands for values whose name matches no attribute of the root type. A match
        // below replaces it with the attribute's own title and level.
        p->SetTitleLevel(-1);
        for (const TDrAttrDesc& a : type.Attrs) {
            if (a.Name == it.key()) {
                p->SetTitle(a.DisplayName);
                p->SetTitleLevel(a.DisplayProp);
            }
        }
        p->ResetValue(Variant(it.value()));
    }
}

void TRepository::DoLoadChildren()
{
    if (drName_.isEmpty()) RuDError(Res::SNoDictionary);
    TERoot::DoLoadChildren();
}

void TRepository::DoRefresh() { TERoot::DoRefresh(); }

// Drops the selection without deleting anything. Unlike SetDRName with an empty name, it does not
// call MakeDefault. DRUnregister and DoDelete use it to close the dictionary before they remove
// it.
void TRepository::Deselect()
{
    if (GetActive()) Close();
    drName_.clear();
    Session().SetStringProp(sesDRName, QString());
    ApplyStaticAttrs();
    Refresh();
}

namespace {
// The engine's description of a dictionary, cut to its field sizes.
TDrInfo drDescription(const DRInfo& info)
{
    TDrInfo desc;
    desc.Name = info.DRName.left(31);
    desc.Description = info.DRDesc.left(127);
    desc.Database = info.DRDB.left(31);
    desc.Table = info.DRTable.left(31);
    return desc;
}
} // namespace

void TRepository::NewDictionary(const DRInfo& info)
{
    // The open dictionary is closed before the new one is made. If the creation fails, the old one
    // stays selected but closed.
    if (GetActive()) Close();
    TDrInfo desc = drDescription(info);
    desc.Language = QStringLiteral("ANSIINTL");
    WithDbLogin([&] { DbiDRCreate(Session(), desc); });
    // The cut name must be used here: the engine was given that one, so looking up the longer
    // original would fail as unknown.
    SetDRName(desc.Name);
}

// Follows the same steps as NewDictionary but adds a description through DbiDRAdd in place of
// creating a dictionary.
void TRepository::DRRegister(const DRInfo& info)
{
    if (GetActive()) Close();
    const TDrInfo desc = drDescription(info);
    WithDbLogin([&] { DbiDRAdd(Session(), desc); });
    SetDRName(desc.Name);
}

void TRepository::DRUnregister()
{
    // The name is copied because Deselect clears drName_, and the engine still needs it
    // afterwards.
    const QString name = drName_;
    if (name.isEmpty()) RuDError(Res::SNoDictionary);
    Deselect();
    DbiDRDrop(Session(), name);
}

// The parameter is text with one Name=Value pair per line; a missing name gives an empty value.
// The values go into DRInfo by position, so their order must match its fields. The result is this
// root itself, since the new dictionary becomes its selection and not a child.
void TRepository::DoNew(TExploreObject*& result, const QString& parameter)
{
    TStringList lines;
    lines.SetText(parameter);
    NewDictionary({lines.Values(QStringLiteral("DRName")), lines.Values(QStringLiteral("DRDB")),
                   lines.Values(QStringLiteral("DRTable")), lines.Values(QStringLiteral("DRDesc"))});
    result = this;
}

// Same order as DRUnregister: keep the name, deselect, then make the engine call, so that the
// dictionary is closed when it is deleted.
void TRepository::DoDelete()
{
    const QString name = drName_;
    if (name.isEmpty()) RuDError(Res::SNoDictionary);
    Deselect();
    DbiDRDelete(Session(), name);
}

void TRepository::ImportFile(const QString& fileName)
{
    Open();
    handle_->ImportFromFile(fileName);
    // An import can change types as well as objects, so what was loaded before it has to be read
    // again.
    Refresh();
}

void TRepository::ExportFile(const QString& fileName, const QList<TExploreObject*>& objects, bool includeRelated)
{
    Open();
    QList<TDrExportEntry> entries;
    for (TExploreObject* object : objects) {
        TDrExportEntry e;
        e.Type = object->ObjectClass().left(31);
        e.Name = object->Name().left(31);
        // A node that has no dictionary identity is still exported as an entry, with a null Id
        // beside its type and name.
        e.Id = DrObjectId(object);
        e.IncludeRelated = includeRelated;
        entries << e;
    }
    handle_->ExportToFile(fileName, entries);
}

// ---- Types and references ----------------------------------------------------------

TEObjectDef* TRepository::CreateDef(const QString& objectClass)
{
    if (!handle_) RuDError(Res::SNoDictionary);
    // The constructor already enters the type in the root's list, which becomes its owner at
    // release(). If Describe raises, the unique_ptr deletes the type and its destructor takes it
    // off the list, so no half-described type stays behind.
    auto def = std::make_unique<TDRObjectDef>(this, handle_->Type(objectClass));
    def->Describe();
    return def.release();
}

void TRepository::CreateRefs(TEObjectRefs* refs)
{
    if (!handle_) RuDError(Res::SNoDictionary);
    // Without a source type the references are the root's own, so the root's class stands in.
    const QString source = refs->SourceDef() ? refs->SourceDef()->ObjectClass() : GetObjectClass();
    const auto make = [this, refs](const TDrRelDesc& rel, bool fromDestination) {
        // Seen from the destination, a relationship goes by its back name. That name is also the
        // lookup key for the title and the fallback when no title is found.
        const QString name = fromDestination ? rel.BackName : rel.Name;
        const QString title =
            RudCtrl::RequiresMDManager()->GetItem(this, RudCtrl::MDKey({name, QStringLiteral("Reference")}));
        new TDRObjectRef(refs, rel, fromDestination, title.isEmpty() ? name : title);
    };
    for (const TDrRelDesc& rel : handle_->Relationships(source)) {
        // A hidden destination type drops the relationship from both sides, even when the source
        // type is visible.
        if (handle_->Type(rel.DstType).Flags & drTypeHidden) continue;
        // A relationship between two objects of this type is seen from
        // both sides.
        if (rel.SrcType == source) make(rel, false);
        if (rel.DstType == source) make(rel, true);
    }
}

TDataSet* TRepository::CreateDataset(TEObjectSet* set)
{
    if (!handle_) RuDError(Res::SNoDictionary);
    // A reference of another class gives null here, and the data set then lists all objects of the
    // target type. With a dictionary reference but a null source, RelatedIds gives nothing and the
    // set is empty.
    auto* ref = dynamic_cast<TDRObjectRef*>(set->ObjectRef());
    TDrObjId source = DrObjectId(set->Owner());
    if (source.IsNull() && set->Owner() == this) source = ObjectId();
    return new TDrObjectList(handle_.get(), handle_->Type(set->ObjectRef()->TargetClass()), ref, source);
}

// ---- Unit --------------------------------------------------------------------------

namespace {
TExploreObject* MakeRepository(TExploreObject* parent) { return new TRepository(parent); }
kx::RegistrationHandle gRepository;
} // namespace

void initialization()
{
    RudCtrl::TMDManager* manager = RudCtrl::MDManager();
    // The explorer is offered only if the metadata has a non-empty RuDDR entry under Version. The
    // manager itself may be missing, hence the pointer test first.
    if (manager && !manager->ReadString(QStringLiteral("Version"), QStringLiteral("RuDDR"), QString()).isEmpty()) {
        RudCtrl::RegisterExplorer(TRepository::StaticClass(), MakeRepository);
        // The undo action is stored together with the registration, so finalization needs no test
        // of its own for whether the explorer was registered.
        gRepository = kx::RegistrationHandle([] { RudCtrl::UnregisterExplorer(TRepository::StaticClass()); });
    }
}

void finalization() { gRepository.reset(); }

} // namespace ExplDr
