// The code-template model: dirty rules of the setters, the item lists with
// the group of each item, and the arguments of an insertion.
#include "snippetmanager/CodeTemplates.h"

#include "rtl/Exceptions.h"
#include "rtl/SysUtils.h"

#include <algorithm>

namespace CodeTemp {
namespace {
// Holds the data of code templates: each script, reference and point is kept in a list entry
// together with the group that was current when it was added. A GroupScope sets that group for the
// additions made during its life and puts it back to -1 at its end, and ClearGroupIDOf later
// removes all that one group added. Setters of a template raise FDirty when a stored value really
// changes, and Clear lowers it again. The arguments of an insertion are a separate small name and
// value store, looked up without regard to case.
int gCurrentGroup = -1;
}

int CurrentGroupID() { return gCurrentGroup; }
GroupScope::GroupScope(int group) { gCurrentGroup = group; }
GroupScope::~GroupScope() { gCurrentGroup = -1; }

// One object can be reached through different interface pointers, so both sides are first asked
// for IInterface and those pointers are compared. Null equals nothing, not even another null.
bool sameObject(IInterface* a, IInterface* b)
{
    if (!a || !b) return false;
    return Supports<IInterface>(a).get() == Supports<IInterface>(b).get();
}

// Builds one line of text per property and item. A null reference still gives a line with empty
// fields, while a null point is left out together with its scripts.
QString describeTemplate(IOTACodeTemplate* t)
{
    if (!t) return QStringLiteral("(none)");
    QStringList out;
    auto scriptText = [](IOTACodeTemplateScript* s) {
        return s ? QStringLiteral("script [%1] %2: %3")
                       .arg(s->GetScriptLanguage())
                       .arg(s->GetExecution())
                       .arg(s->GetScript())
                 : QStringLiteral("script (none)");
    };
    out << QStringLiteral("shortcut: ") + t->GetShortcut() << QStringLiteral("type: %1").arg(t->GetTemplateType())
        << QStringLiteral("invoke: %1").arg(t->GetInvokeKind()) << QStringLiteral("title: ") + t->GetTitle()
        << QStringLiteral("description: ") + t->GetDescription() << QStringLiteral("author: ") + t->GetAuthor()
        << QStringLiteral("help: ") + t->GetHelpUrl() << QStringLiteral("language: ") + t->GetLanguage()
        << QStringLiteral("options: ") + t->GetEditorOpts() << QStringLiteral("delimiter: ") + t->GetDelimiter()
        << QStringLiteral("kind: %1").arg(t->GetKind()) << QStringLiteral("code: ") + t->GetCode();
    for (int i = 0; i < t->KeywordCount(); ++i) out << QStringLiteral("keyword: ") + t->GetKeywords(i);
    for (int i = 0; i < t->NamespaceCount(); ++i) out << QStringLiteral("namespace: ") + t->GetImportedNamespaces(i);
    for (int i = 0; i < t->ReferencesCount(); ++i) {
        const auto r = t->GetReferences(i);
        out << QStringLiteral("reference: %1 %2").arg(r ? r->GetReference() : QString(), r ? r->GetUrl() : QString());
    }
    for (int i = 0; i < t->GetPointsCount(); ++i) {
        const auto p = t->GetPoints(i);
        if (!p) continue;
        // Only a point that answers for IOTACodeTemplateObject is printed as an object with a
        // type; queryPoint decides that.
        const auto o = Supports<IOTACodeTemplateObject>(p);
        out << QStringLiteral("%1 %2 editable %3 multiline %4 default %5 hint %6 value %7 type %8")
                   .arg(o ? QStringLiteral("object") : QStringLiteral("point"), p->GetID())
                   .arg(p->GetEditable())
                   .arg(p->GetMultiLine())
                   .arg(p->GetIsDefault())
                   .arg(p->GetToolTip(), p->GetValue(), o ? o->GetType() : QString());
        // The pointer returned by GetScripts lives until the end of the full statement, so the raw
        // pointer passed to scriptText stays valid during the call.
        for (int k = 0; k < p->GetScriptCount(); ++k) out << QStringLiteral("  ") + scriptText(p->GetScripts(k).get());
    }
    for (int i = 0; i < t->ScriptCount(); ++i) out << scriptText(t->GetScript(i).get());
    return out.join(QLatin1Char('\n'));
}

} // namespace CodeTemp

namespace {

[[noreturn]] void listIndexError(int index)
{
    throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
}

// Stores the item as its IInterface and stamps it with the group current at this moment. Outside a
// GroupScope the stamp is -1.
TIntfReference newEntry(IInterface* item) { return {Supports<IInterface>(item), CodeTemp::CurrentGroupID()}; }

// Gives an empty pointer for an index out of range, where the script getters raise EListError
// instead.
template <class T>
IPtr<T> entryAt(const TIntfReferenceList& list, int index)
{
    if (index < 0 || index >= static_cast<int>(list.size())) return {};
    return Supports<T>(list[static_cast<size_t>(index)].FIntf);
}

// Removes the entries of one group and keeps the order of the rest. With groups -1, 3, -1, 3,
// dropping 3 leaves the two -1 entries; dropping -1 would remove those added outside a scope.
void dropGroup(TIntfReferenceList& list, int group)
{
    list.erase(
        std::remove_if(list.begin(), list.end(), [group](const TIntfReference& r) { return r.FGroupID == group; }),
        list.end());
}

} // namespace

// ---- points -----------------------------------------------------------------

HResult TCodeTemplatePoint::queryPoint(const TGUID& iid, void** obj, bool isObject)
{
    // A plain point must deny the object interface although the class implements it, because
    // callers tell points from objects by this query. The out pointer is set to null before the
    // refusal.
    if (!isObject && iid == IOTACodeTemplateObject::IID) {
        *obj = nullptr;
        return E_NOINTERFACE;
    }
    return kx::detail::queryChains<TCodeTemplatePoint, IClearGroupID, IOTACodeTemplateObject>(this, iid, obj);
}

IPtr<IOTACodeTemplateScript> TCodeTemplatePoint::GetScripts(int index)
{
    if (index < 0 || index >= GetScriptCount()) listIndexError(index);
    return Supports<IOTACodeTemplateScript>(FScripts[static_cast<size_t>(index)].FIntf);
}

void TCodeTemplatePoint::AddScript(const IPtr<IOTACodeTemplateScript>& script)
{
    FScripts.push_back(newEntry(script.get()));
}

void TCodeTemplatePoint::ClearGroupIDOf(int group) { dropGroup(FScripts, group); }

// ---- templates ----------------------------------------------------------------

void TCodeTemplate::setString(QString& field, const QString& value)
{
    // An equal value leaves FDirty as it was, so writing back what was read does not mark the
    // template as changed.
    if (field == value) return;
    field = value;
    FDirty = true;
}

IPtr<IOTATemplateCodeReference> TCodeTemplate::GetReferences(int index)
{
    return entryAt<IOTATemplateCodeReference>(FReferences, index);
}

void TCodeTemplate::SetReferences(int index, const IPtr<IOTATemplateCodeReference>& value)
{
    // An index out of range is ignored; this setter replaces entries and does not extend the list.
    if (index < 0 || index >= ReferencesCount()) return;
    TIntfReference& r = FReferences[static_cast<size_t>(index)];
    // Setting the same object again keeps the entry and its old group. A different object gets a
    // new entry, stamped with the group current now and not with that of the entry it replaces.
    if (CodeTemp::sameObject(r.FIntf.get(), value.get())) return;
    r = newEntry(value.get());
    FDirty = true;
}

void TCodeTemplate::AddReference(const IPtr<IOTATemplateCodeReference>& value)
{
    FReferences.push_back(newEntry(value.get()));
    FDirty = true;
}

IPtr<IOTACodeTemplatePoint> TCodeTemplate::GetPoints(int index)
{
    return entryAt<IOTACodeTemplatePoint>(FPoints, index);
}

void TCodeTemplate::AddPoint(const IPtr<IOTACodeTemplatePoint>& point)
{
    FPoints.push_back(newEntry(point.get()));
    FDirty = true;
}

IPtr<IOTACodeTemplatePoint> TCodeTemplate::FindPoint(const QString& name)
{
    // The first match in list order wins when several points have names that differ only in case.
    for (const TIntfReference& r : FPoints)
        if (auto p = Supports<IOTACodeTemplatePoint>(r.FIntf); p && SameText(p->GetID(), name)) return p;
    return {};
}

IPtr<IOTACodeTemplateScript> TCodeTemplate::GetScript(int index)
{
    // An empty list answers any index with an empty pointer, before the range check. With no
    // scripts index 2 gives nothing, but with two scripts index 2 raises EListError.
    if (FScripts.empty()) return {};
    if (index < 0 || index >= ScriptCount()) listIndexError(index);
    return Supports<IOTACodeTemplateScript>(FScripts[static_cast<size_t>(index)].FIntf);
}

void TCodeTemplate::AddScript(const IPtr<IOTACodeTemplateScript>& script)
{
    FScripts.push_back(newEntry(script.get()));
}

// QStringList::value returns an empty string for an index out of range, so this getter needs no
// check of its own.
QString TCodeTemplate::GetImportedNamespaces(int index) { return FNamespaces.value(index); }

void TCodeTemplate::SetImportedNamespaces(int index, const QString& value) { setEntry(FNamespaces, index, value); }

void TCodeTemplate::AddNamespace(const QString& value) { addEntry(FNamespaces, value); }

QString TCodeTemplate::GetKeywords(int index) { return FKeywords.value(index); }

void TCodeTemplate::SetKeywords(int index, const QString& value) { setEntry(FKeywords, index, value); }

void TCodeTemplate::AddKeyword(const QString& value) { addEntry(FKeywords, value); }

void TCodeTemplate::setEntry(QStringList& list, int index, const QString& value)
{
    // Both an index out of range and an equal value end here without touching FDirty.
    if (index < 0 || index >= list.size() || list[index] == value) return;
    list[index] = value;
    FDirty = true;
}

// Duplicates are kept, and each addition marks the template as changed.
void TCodeTemplate::addEntry(QStringList& list, const QString& value)
{
    list.append(value);
    FDirty = true;
}

void TCodeTemplate::SetFileName(const QString& value)
{
    // The age is read anew on each call, so setting the same name again still picks up a file that
    // has changed on disk. FDirty is not involved, since the name is not part of the template's
    // content.
    const int age = FileAge(value);
    if (value == FFileName && age == FFileAge) return;
    FFileName = value;
    FFileAge = age;
}

void TCodeTemplate::Clear()
{
    FReferences.clear();
    FPoints.clear();
    FScripts.clear();
    FNamespaces.clear();
    FKeywords.clear();
    FTemplateType = 0;
    FTemplateKind = 0;
    // The strings are cleared directly and not through setString, and FDirty is lowered last, so
    // an emptied template counts as unchanged.
    for (QString* s : {&FDescription, &FAuthor, &FShortcut, &FLanguage, &FEditorOpts, &FDelimiter, &FCode, &FFileName,
                       &FHelpUrl, &FTitle, &FFormat})
        s->clear();
    FDirty = false;
}

// The interface of the item picks the one list to search, with scripts tested first, then
// references, then points. The result -1 means either that the item is not in that list or that it
// was added outside a group.
int TCodeTemplate::GetGroupIDOf(const IPtr<IInterface>& item)
{
    const TIntfReferenceList* list = nullptr;
    if (Supports<IOTACodeTemplateScript>(item)) list = &FScripts;
    else if (Supports<IOTATemplateCodeReference>(item)) list = &FReferences;
    else if (Supports<IOTACodeTemplatePoint>(item)) list = &FPoints;
    if (!list) return -1;
    for (const TIntfReference& r : *list)
        if (CodeTemp::sameObject(r.FIntf.get(), item.get())) return r.FGroupID;
    return -1;
}

void TCodeTemplate::ClearGroupIDOf(int group)
{
    dropGroup(FScripts, group);
    dropGroup(FReferences, group);
    dropGroup(FPoints, group);
    // Points that stay may still hold scripts added by the group, so each is asked to drop them.
    // This runs after the lists are pruned, so points already removed are not visited.
    for (const TIntfReference& r : FPoints)
        if (auto c = Supports<IClearGroupID>(r.FIntf)) c->ClearGroupIDOf(group);
}

// ---- arguments ---------------------------------------------------------------

QString TTemplateArgs::GetValue(const QString& name)
{
    // The two lists are made together by the first SetValue, so testing FNames covers both.
    if (!FNames) return QString();
    for (qsizetype i = 0; i < FNames->size(); ++i)
        if (SameText(FNames->at(i), name)) return FValues->at(i);
    return QString();
}

// FNames and FValues run in parallel: a value belongs to the name at the same position, so both
// must grow together. Setting "selected" and then "SELECTED" leaves one entry, with the first
// spelling and the second value.
void TTemplateArgs::SetValue(const QString& name, const QString& value)
{
    if (!FNames) {
        FNames = std::make_unique<QStringList>();
        FValues = std::make_unique<QStringList>();
    }
    for (qsizetype i = 0; i < FNames->size(); ++i)
        if (SameText(FNames->at(i), name)) {
            (*FValues)[i] = value;
            return;
        }
    FNames->append(name);
    FValues->append(value);
}
