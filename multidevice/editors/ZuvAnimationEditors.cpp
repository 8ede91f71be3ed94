/*
 * Lists the property paths an animation can drive on its parent. GetValues calls the subclass's
 * GetValueList, which passes a property kind and perhaps a type name to CollectPaths. That takes
 * the parent's class, and CollectAnimatablePaths walks the class's property list while the
 * parent's class group is active.
 */
#include "mdcontroleditors/ZuvAnimationEditors.h"

#include "zuv/Objects.h"

TPropertyAttributes TAnimationPropertyName::GetAttributes()
{
    return {paValueList, paMultiSelect, paSortList, paRevertable};
}

void TAnimationPropertyName::GetValues(const TGetStrProc& proc)
{
    QStringList list;
    GetValueList(list);
    if (proc)
        for (const QString& path : std::as_const(list)) proc(path);
}

// An empty prefix marks the top level and is what permits the one step down. A float X in an
// object property Position is listed as "Position.X"; objects inside Position are not entered.
void CollectAnimatablePaths(QStringList& list, const QString& prefix, TPersistentClass cls, TPropKind kind,
                            const char* typeName)
{
    // Reached when a nested type's name finds no class; that property then adds nothing.
    if (!cls) return;
    for (const TPropInfo* p : cls->PropList()) {
        const QString name = QString::fromUtf8(p->Name);
        // A match is tested before the step down, so a wanted TGradient property is listed itself
        // and not opened.
        if (p->Kind == kind && (!typeName || p->TypeName == typeName)) {
            const QString path = prefix + name;
            if (!list.contains(path, Qt::CaseSensitive)) list.append(path);
        } else if (prefix.isEmpty() && p->Kind == pkClass && !p->TypeName.isEmpty()) {
            // One level down: the properties of the object the property holds.
            CollectAnimatablePaths(list, name + QLatin1Char('.'), GetClass(QString::fromUtf8(p->TypeName)), kind,
                                   typeName);
        }
    }
}

void TAnimationPropertyName::CollectPaths(QStringList& list, TPropKind kind, const char* typeName)
{
    auto* object = dynamic_cast<TZuvObject*>(GetComponent(0));
    if (!object || !object->Parent()) return;
    // The types of nested objects are found among the parent's library's
    // classes.
    TPersistentClass cls = ClassOf(*object->Parent());
    // The call hands back what was active before, which is needed to restore it after the walk.
    const TPersistentClass before = ActivateClassGroup(cls);
    CollectAnimatablePaths(list, QString(), cls, kind, typeName);
    ActivateClassGroup(before);
}

// No type name here, so float properties of whatever declared type count.
void TFloatAnimationPropertyName::GetValueList(QStringList& list) { CollectPaths(list, pkFloat, nullptr); }
// Colours are stored as integers; the type name keeps ordinary integer properties out.
void TColorAnimationPropertyName::GetValueList(QStringList& list) { CollectPaths(list, pkInteger, "TAlphaColor"); }
void TGradientAnimationPropertyName::GetValueList(QStringList& list) { CollectPaths(list, pkClass, "TGradient"); }
void TRectAnimationPropertyName::GetValueList(QStringList& list) { CollectPaths(list, pkClass, "TBounds"); }
void TBitmapAnimationPropertyName::GetValueList(QStringList& list) { CollectPaths(list, pkClass, "TBitmap"); }
void TBitmapListAnimationPropertyName::GetValueList(QStringList& list) { CollectPaths(list, pkClass, "TBitmap"); }
