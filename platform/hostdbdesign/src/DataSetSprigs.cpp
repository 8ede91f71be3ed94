/*
 * Defines the class records of two sprig types, with factories that wrap an item, plus helpers
 * that build captions and find the sprig a property points at.
 */
#include "hostdbdesign/DataSetSprigs.h"

#include "loom/Classes.h"
#include "loom/Component.h"

const TDesignRecordClassInfo TTransientSprig::Class{QStringLiteral("TTransientSprig"), &TSprig::Class,
                                                    [](TPersistent* item) { return new TTransientSprig(item); }};
const TDesignRecordClassInfo TDataSetSprig::Class{QStringLiteral("TDataSetSprig"), &TComponentSprig::Class,
                                                  [](TPersistent* item) { return new TDataSetSprig(item); }};

IDBSprig::~IDBSprig() = default;

// An empty part is left out together with the brackets: Orders and Table1 give Orders (Table1),
// Orders alone gives Orders.
QString CaptionFor(const QString& first, const QString& second)
{
    if (first.isEmpty()) return second;
    if (second.isEmpty()) return first;
    return first + QStringLiteral(" (") + second + u')';
}

QString TDataSetSprig::UniqueName() const { return Component() ? Component()->Name() : QString(); }

// Answers null when the item, the property, its getter or its value is missing, or the property is
// not of component kind.
TSprig* SprigOfPropertyValue(TRootSprig& root, TPersistent* item, const char* propertyName)
{
    TPersistentClass cls = item ? ClassOf(*item) : nullptr;
    const TPropInfo* info = cls ? cls->FindProperty(propertyName) : nullptr;
    if (!info || info->Kind != pkComponent || !info->Get) return nullptr;
    auto* target = dynamic_cast<TComponent*>(info->Get(*item).value<QObject*>());
    return target ? root.Find(target) : nullptr;
}
