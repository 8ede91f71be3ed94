// The template store: stable indices with reused free slots, the shortcut
// and edit-options tables, exact and incomplete matching, character sets.
#include "snippetmanager/CodeTemp.h"

namespace {

// ASCII letters compared without case, every other byte exactly.
bool startsWithAsciiCaseless(const QByteArray& text, const QByteArray& prefix)
{
    // A text shorter than the prefix cannot match, and this check also keeps text[i] in range
    // below.
    if (text.size() < prefix.size()) return false;
    for (qsizetype i = 0; i < prefix.size(); ++i) {
        char a = text[i];
        char b = prefix[i];
        // Lower case is raised to upper case, 32 below it in ASCII. The bytes of a non-ASCII
        // character in UTF-8 lie outside a to z, so "é" and "É" stay different.
        if (a >= 'a' && a <= 'z') a = char(a - 32);
        if (b >= 'a' && b <= 'z') b = char(b - 32);
        if (a != b) return false;
    }
    return true;
}

} // namespace

TCodeObjects::TCodeObjects() : FCodeObjectsTable(false, 1, 0, 2.0), FEdOptsTable(false, 0, 0, 2.0) {}

TCodeObjects::~TCodeObjects()
{
    // The edit-options table does not own its entries.
    const QList<TEdOptsEntry*> entries = FEdOptsTable.Values();
    // The pointers were copied out first, because after Clear the table can no longer name the
    // entries to delete.
    FEdOptsTable.Clear();
    qDeleteAll(entries);
}

// Null stands both for an index out of range and for a free slot, so callers that walk stored
// indices test the result.
IPtr<IOTACodeTemplate> TCodeObjects::At(int index) const
{
    if (index < 0 || index >= FFullList.size()) return {};
    return FFullList[index];
}

int TCodeObjects::IndexOf(IOTACodeTemplate* codeTemplate) const
{
    // Free slots hold null, so without this check a null template would be "found" in the first of
    // them.
    if (!codeTemplate) return -1;
    for (int i = 0; i < FFullList.size(); ++i)
        if (FFullList[i].get() == codeTemplate) return i;
    return -1;
}

// The template must not be null. The slot freed last is reused first: with three slots and number
// 1 free, Add returns 1 and the list stays at three. Adding the same template twice gives it two
// indices.
int TCodeObjects::Add(const IPtr<IOTACodeTemplate>& codeTemplate)
{
    int index;
    if (!FFreeIndecies.isEmpty()) {
        index = FFreeIndecies.takeLast();
        FFullList[index] = codeTemplate;
    } else {
        index = static_cast<int>(FFullList.size());
        FFullList.append(codeTemplate);
    }
    const QString shortcut = codeTemplate->GetShortcut();
    TTemplateIndexArray* list = FCodeObjectsTable.Get(shortcut);
    if (!list) {
        list = new TTemplateIndexArray;
        FCodeObjectsTable.Put(shortcut, list);
    }
    list->append(index);
    const QString edOpts = codeTemplate->GetEditorOpts();
    TEdOptsEntry* entry = FEdOptsTable.Get(edOpts);
    if (!entry) {
        entry = new TEdOptsEntry;
        entry->EdOpts = edOpts;
        FEdOptsTable.Put(edOpts, entry);
    }
    entry->List.append(index);
    // A new shortcut may bring new characters, so CharSet has to go over the list again.
    entry->IsDirty = true;
    return index;
}

// The index lists are looked up by the template's present shortcut and edit options, so these must
// still be the ones it was added under. Returns the freed index, or -1 for an unknown template.
int TCodeObjects::Remove(const IPtr<IOTACodeTemplate>& codeTemplate)
{
    const int index = IndexOf(codeTemplate.get());
    if (index < 0) return -1;
    FFreeIndecies.append(index);
    // The slot is emptied and not erased, so the indices of the other templates do not move.
    FFullList[index] = nullptr;
    const QString shortcut = codeTemplate->GetShortcut();
    if (TTemplateIndexArray* list = FCodeObjectsTable.Get(shortcut)) {
        list->removeAll(index);
        if (list->isEmpty()) FCodeObjectsTable.Remove(shortcut);
    }
    if (TEdOptsEntry* entry = FEdOptsTable.Get(codeTemplate->GetEditorOpts())) {
        TTemplateIndexArray& l = entry->List;
        // The last element takes the freed place.
        for (qsizetype i = 0; i < l.size();) {
            if (l[i] != index) {
                ++i;
                continue;
            }
            // i stays where it is, so the element moved in is tested next. Removing 4 from 4, 7, 9
            // leaves 9, 7: the order is not kept.
            l[i] = l.last();
            l.removeLast();
        }
        entry->IsDirty = true;
    }
    return index;
}

// The shortcut narrows the search to one list, then both strings are compared without case. Of
// several matches the first in the list wins.
int TCodeObjects::FindByID(const QString& shortcut, const QString& editorOpts) const
{
    const TTemplateIndexArray* list = FCodeObjectsTable.Get(shortcut);
    if (!list) return -1;
    for (int index : *list) {
        const IPtr<IOTACodeTemplate> t = At(index);
        if (t && t->GetShortcut().compare(shortcut, Qt::CaseInsensitive) == 0
            && t->GetEditorOpts().compare(editorOpts, Qt::CaseInsensitive) == 0)
            return index;
    }
    return -1;
}

TTemplateIndexArray TCodeObjects::MatchExact(const QString& token, const QString& editorOpts) const
{
    const int index = FindByID(token, editorOpts);
    return index < 0 ? TTemplateIndexArray() : TTemplateIndexArray{index};
}

// Results follow the order of the entry's list, which Remove may change. An empty token matches
// each template of these options, and a template without a shortcut matches whatever the token.
TTemplateIndexArray TCodeObjects::MatchIncomplete(const QString& token, const QString& editorOpts) const
{
    TTemplateIndexArray result;
    const TEdOptsEntry* entry = FEdOptsTable.Get(editorOpts);
    if (!entry) return result;
    const QByteArray prefix = token.toUtf8();
    for (int index : entry->List) {
        const IPtr<IOTACodeTemplate> t = At(index);
        if (!t) continue;
        const QByteArray shortcut = t->GetShortcut().toUtf8();
        if (shortcut.isEmpty() || startsWithAsciiCaseless(shortcut, prefix)) result.append(index);
    }
    return result;
}

// The set is worked out on demand and kept until Add or Remove marks the entry dirty.
TSysCharSet TCodeObjects::CharSet(const QString& editorOpts)
{
    TEdOptsEntry* entry = FEdOptsTable.Get(editorOpts);
    if (!entry) return {};
    if (entry->IsDirty) {
        for (int index : std::as_const(entry->List)) {
            const IPtr<IOTACodeTemplate> t = At(index);
            if (!t) continue;
            for (QChar c : t->GetShortcut()) {
                const ushort u = c.unicode();
                if (u == 9 || u == 10 || u == 13 || u == 32) continue;
                // Only the low byte counts, so a character above 255 shares a place with another:
                // U+0141 sets 0x41, the place of "A". A set bit therefore means "may occur".
                entry->CharSet.set(u & 0xFF);
            }
        }
        entry->IsDirty = false;
    }
    return entry->CharSet;
}
