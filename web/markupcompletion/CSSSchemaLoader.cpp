// The reader of css.xml: properties, value types, resolution of type
// references and the value editors (see CSSParser.h).
#include "markupcompletion/CSSParser.h"

#include "rtl/Exceptions.h"
#include "rtl/Xml.h"

#include <QFileInfo>
#include <QFontDatabase>

namespace {
// An absent attribute reads as an empty string and so counts as false. Case and surrounding blanks
// don't matter, so " TRUE " is true, while "1" and "yes" are false.
bool boolAttr(const QDomElement& E, const QString& Name)
{
    return E.attribute(Name).trimmed().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

// The bytes produced are UTF-8, and names outside ASCII therefore take more than one byte per
// character.
QByteArray latin(const QString& S) { return S.toUtf8(); }

// Visits direct children only and passes over text and comment nodes. The next sibling is read
// after Fn returns, so Fn must not detach the node it is given.
template <class F>
void forChildElements(const QDomNode& Parent, F&& Fn)
{
    for (QDomNode n = Parent.firstChild(); !n.isNull(); n = n.nextSibling())
        if (n.isElement()) Fn(n.toElement());
}

// The attributes are tested in a fixed order, and their mere presence decides. An element with
// "optional" or "sequence" is a group whose children are read by recursion into the same property,
// so nesting is flattened into one list of values and types.
void readPropertyValue(TCSSSymbolTable* Table, TCSSProperty* Prop, const QDomElement& E)
{
    if (E.hasAttribute(QStringLiteral("optional")) || E.hasAttribute(QStringLiteral("sequence"))) {
        forChildElements(E, [&](const QDomElement& C) { readPropertyValue(Table, Prop, C); });
    } else if (E.hasAttribute(QStringLiteral("name"))) {
        // NewValue hands back the existing object when the name is already in the table, so one
        // value is shared by the properties that list it.
        TCSSValue* v = Table->NewValue(latin(E.attribute(QStringLiteral("name"))));
        v->Kind = cssVkName;
        Prop->AddValue(v);
    } else if (E.hasAttribute(QStringLiteral("type"))) {
        // The type may not have been read yet. NewType then creates an empty one, which its own
        // element fills in later, so the order of elements in the file is free.
        Prop->AddType(Table->NewType(latin(E.attribute(QStringLiteral("type")))));
    }
}

// A "ref" is kept by name and followed later by ResolveType, once the other types exist. An
// intrinsic type is kept apart from the values, because CreateEditors uses that list as the units
// of a unit editor.
void readTypeValue(TCSSType* Type, const QDomElement& E)
{
    if (E.hasAttribute(QStringLiteral("name"))) {
        Type->ValueList.Add(latin(E.attribute(QStringLiteral("name"))));
    } else if (E.hasAttribute(QStringLiteral("ref"))) {
        Type->RefList.Add(latin(E.attribute(QStringLiteral("ref"))));
    } else if (E.hasAttribute(QStringLiteral("type"))) {
        const QByteArray t = latin(E.attribute(QStringLiteral("type")));
        if (t == "font") {
            // The font type is expanded at load time into the installed families, which then
            // behave like ordinary literal values.
            for (const QByteArray& family : CSSFontFamilies()) Type->ValueList.Add(family);
        } else {
            Type->IntrinsicTypeList.Add(t);
        }
    }
}
} // namespace

QList<QByteArray> CSSFontFamilies()
{
    // A scalable family by its name of at most 64 characters, any other by
    // one of at most 32.
    QList<QByteArray> out;
    for (const QString& family : QFontDatabase::families()) {
        const int limit = QFontDatabase::isScalable(family) ? 64 : 32;
        out.append(family.toUtf8().left(limit));
    }
    return out;
}

// A missing file leaves the table as it was, without values or editors, and raises nothing. A file
// that can't be loaded throws with its bare file name in the message. With a root other than "css"
// no schema is read, but the editors are still created.
void TCSSReader::LoadFromFile(const QString& FileName)
{
    if (!QFileInfo::exists(FileName)) return;
    QDomDocument doc;
    QString error;
    if (!kx::xmlLoadFromFile(FileName, &doc, &error, false))
        throw Exception(QStringLiteral("%1: %2").arg(QFileInfo(FileName).fileName(), error));
    const QDomElement root = doc.documentElement();
    if (root.tagName() == QLatin1String("css")) {
        forChildElements(root, [&](const QDomElement& E) {
            if (!E.hasAttribute(QStringLiteral("name"))) return;
            const QByteArray name = latin(E.attribute(QStringLiteral("name")));
            if (E.tagName() == QLatin1String("property")) {
                // A second element with the same name gets the same property back and extends it,
                // and its "inherited" flag replaces the former one.
                TCSSProperty* p = FTable->NewProperty(name);
                p->IsInherited = boolAttr(E, QStringLiteral("inherited"));
                forChildElements(E, [&](const QDomElement& C) {
                    if (C.tagName() == QLatin1String("value")) readPropertyValue(FTable, p, C);
                    else if (C.tagName() == QLatin1String("media") && C.hasAttribute(QStringLiteral("name")))
                        p->Media.Add(latin(C.attribute(QStringLiteral("name"))));
                });
            } else if (E.tagName() == QLatin1String("type")) {
                TCSSType* t = FTable->NewType(name);
                t->Editable = boolAttr(E, QStringLiteral("editable"));
                forChildElements(E, [&](const QDomElement& C) {
                    if (C.tagName() == QLatin1String("value")) readTypeValue(t, C);
                });
            }
        });
    }
    // This has to wait until the whole document is read, since a type or property may refer to
    // types defined further down.
    Resolve();
    CreateEditors();
}

// Works depth first: each referenced type is completed before its values are copied. If A refers
// to B and B to C, C's values reach B first and then A along with B's own. A reference to an
// unknown type is skipped.
void TCSSReader::ResolveType(TCSSType* T, QList<TCSSType*>& Stack)
{
    // A type met again on the way (a cycle) is taken as it stands.
    if (T->Resolved || Stack.contains(T)) return;
    Stack.append(T);
    for (int i = 0; i < T->RefList.Count(); ++i)
        if (TCSSType* r = FTable->LookupType(T->RefList.GetItem(i))) {
            ResolveType(r, Stack);
            for (int j = 0; j < r->ValueList.Count(); ++j) T->ValueList.Add(r->ValueList.GetItem(j));
        }
    // The stack holds just the path from the outermost type to this one. Without the removal, a
    // type met through a second path would be mistaken for a cycle.
    Stack.removeLast();
    T->Resolved = true;
}

// Turns the property's types into entries of its value list, which is what completion shows.
// AddValue drops repeated entries, so reaching a name by several routes does no harm.
void TCSSReader::ResolveProperty(TCSSProperty* P)
{
    if (P->Resolved) return;
    // Set before the work starts, so two properties that refer to each other end the recursion
    // instead of calling each other without end.
    P->Resolved = true;
    const auto addNames = [&](const TCSSType* T) {
        for (int i = 0; i < T->ValueList.Count(); ++i) {
            TCSSValue* v = FTable->NewValue(T->ValueList.GetItem(i));
            v->Kind = cssVkName;
            P->AddValue(v);
        }
    };
    // An editable type adds an entry under its own name. GetKibitzValue shows such an entry with
    // "..." appended, so "length" appears as "length...".
    const auto addEditorEntry = [&](const TCSSType* T) {
        TCSSValue* v = FTable->NewValue(T->Name);
        v->Kind = cssVkType;
        P->AddValue(v);
    };
    const QList<TCSSType*> types = P->TypeList;
    for (TCSSType* t : types) {
        addNames(t);
        if (t->Editable) {
            addEditorEntry(t);
        } else if (TCSSProperty* same = FTable->LookupProperty(t->Name); same && same != P) {
            // A type named like another property stands for that property's values. It must be
            // resolved first, or its list would still lack the values that come from its own
            // types.
            ResolveProperty(same);
            for (TCSSValue* v : std::as_const(same->ValueList)) P->AddValue(v);
        }
        // ResolveType has merged the names of referenced types but not their editor entries, so
        // the direct references are visited again for those.
        for (int i = 0; i < t->RefList.Count(); ++i)
            if (TCSSType* r = FTable->LookupType(t->RefList.GetItem(i))) {
                addNames(r);
                if (r->Editable) addEditorEntry(r);
            }
    }
}

// Types come before properties because ResolveProperty copies from the finished value lists of the
// types. The stack is empty again after each outer call, so one list serves the whole loop.
void TCSSReader::Resolve()
{
    QList<TCSSType*> stack;
    for (int i = 0; i < FTable->TypeCount(); ++i) ResolveType(FTable->GetType(i), stack);
    for (int i = 0; i < FTable->PropCount(); ++i) ResolveProperty(FTable->GetProp(i));
}

void TCSSReader::CreateEditors()
{
    // Fills the unit list from the intrinsic types of the schema type. If the schema has no such
    // type the list stays empty, and the editor's dialog then offers no unit.
    const auto units = [&](TCSSUnitEditor* E, const char* Type) {
        if (const TCSSType* t = FTable->LookupType(Type))
            for (int i = 0; i < t->IntrinsicTypeList.Count(); ++i) E->UnitList.Add(t->IntrinsicTypeList.GetItem(i));
        return E;
    };
    // The table takes ownership of each editor and deletes it in its destructor.
    FTable->AddEditor(new TCSSColorEditor("color..."));
    FTable->AddEditor(new TCSSURIEditor("uri..."));
    FTable->AddEditor(units(new TCSSAngleEditor(sEditorNameAngle.toUtf8()), "angle"));
    FTable->AddEditor(units(new TCSSLengthEditor(sEditorNameLength.toUtf8()), "length"));
    auto* percentage = new TCSSPercentageEditor(sEditorNamePercentage.toUtf8());
    // The percent sign is set here rather than taken from a type in the schema.
    percentage->UnitList.Add("%");
    FTable->AddEditor(percentage);
    FTable->AddEditor(units(new TCSSTimeEditor(sEditorNameTime.toUtf8()), "time"));
    FTable->AddEditor(units(new TCSSFrequencyEditor(sEditorNameFrequency.toUtf8()), "frequency"));
    FTable->AddEditor(new TCSSFamilyNameEditor("family-name..."));
}
