// Helpers of the engine-native objects' editing (DbVqeEditing.cpp,
// DbVqeIndexes.cpp): property values, the table of a sub-object, the
// database an engine call runs on, and rows of the engine's lists.
#pragma once

#include "classicdbbrowser/DbVqe.h"
#include "classicdbbrowser/ExplDxProps.h"

#include "vqe/DBTables.h"
#include "vqe/MetaLists.h"
#include "vqe/Session.h"

namespace DbVqe::editing {

using namespace DbExplIF;
using namespace ExplDx;

inline Variant PropValue(TExploreObject* object, const char* name)
{
    TEProperty* property = object->Properties()->FindProperty(QString::fromLatin1(name));
    return property ? property->Value() : Variant::null();
}

inline QString PropText(TExploreObject* object, const char* name)
{
    const Variant value = PropValue(object, name);
    return value.isNull() ? QString() : value.toString();
}

inline int PropInt(TExploreObject* object, const char* name)
{
    const Variant value = PropValue(object, name);
    return value.isNull() ? 0 : value.toInteger();
}

inline bool PropBool(TExploreObject* object, const char* name)
{
    const Variant value = PropValue(object, name);
    return !value.isNull() && value.toBoolean();
}

// The table an object of a table's set belongs to.
inline TExploreObject* TableOf(TExploreObject* object) { return object->Owner() ? object->Owner()->Owner() : nullptr; }

// The database of the node's root while an engine call runs: the bound one,
// else opened through the session for the call.
class TEngineDatabase {
public:
    explicit TEngineDatabase(TExploreObject* node)
    {
        database_ = ExplDb::DbOf(node);
        if (database_) return;
        auto* root = dynamic_cast<ExplDb::TDb*>(static_cast<TEObjects*>(node)->Root());
        if (!root) RuDError(DbExplIF::Res::SErrorNotSupported);
        database_ = Session().OpenDatabase(root->Name());
        opened_ = true;
    }
    ~TEngineDatabase()
    {
        if (opened_) Session().CloseDatabase(database_);
    }
    TEngineDatabase(const TEngineDatabase&) = delete;
    TEngineDatabase& operator=(const TEngineDatabase&) = delete;
    TDatabase* get() const { return database_; }

private:
    TDatabase* database_ = nullptr;
    bool opened_ = false;
};

// Whether the object sits inside a table that exists (is not new).
inline bool InExistingTable(TExploreObject* object)
{
    TExploreObject* table = TableOf(object);
    return table && table->State() != esNew;
}

// The row of an engine list whose first field is `name`, or none.
inline const std::vector<Variant>* ListRow(const TVqeResult& list, const QString& name)
{
    for (const auto& row : list.Rows)
        if (!row.empty() && row[0].toString().compare(name, Qt::CaseInsensitive) == 0) return &row;
    return nullptr;
}

// A field of an engine list's row by the list layout's field name.
inline Variant ListField(TVqeList list, const std::vector<Variant>& row, const char* field)
{
    const QList<TVqeListField>& layout = VqeListLayout(list);
    for (int i = 0; i < layout.size(); ++i)
        if (layout[i].Name == QLatin1String(field)) return i < int(row.size()) ? row[size_t(i)] : Variant::null();
    return Variant::null();
}

// Lets the object's property be edited as its definition allows, or not at
// all; no change when it already is so.  False when the object has no such
// property.
inline bool SetEditable(TExploreObject* object, const QString& name, bool allowed)
{
    auto* property = dynamic_cast<TEProp*>(object->Properties()->FindProperty(name));
    if (!property) return false;
    const TEPropertyAttributes edit{paEditable, paEditNew};
    const TEPropertyAttributes wanted = allowed ? property->StaticAttrs() + (property->PropDef()->StaticAttrs() * edit)
                                                : property->StaticAttrs() - edit;
    if (!(wanted == property->StaticAttrs())) property->SetStaticAttrs(wanted);
    return true;
}

} // namespace DbVqe::editing
