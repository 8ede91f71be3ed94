// Test helpers for the form creator: the notes items of a form, made from
// the values GetData lists, in walk order (original and translation both
// the form's own text).
#pragma once

#include "formfiletranslator/PolyxFormNotes.h"
#include "formfiletranslator/PolyxFormUtils.h"

#include <vector>

inline std::vector<IPtr<IPolyxFormNotesItem>> formItemsOf(const QByteArray& form)
{
    TPolyxFormStream fs(1033);
    fs.LoadFromBytes(form);
    TPolyxFormDataList list;
    fs.GetData(list);
    std::vector<IPtr<IPolyxFormNotesItem>> items;
    for (int i = 0; i < list.Count(); ++i) {
        const TPolyxFormDataString* d = list.Data(i);
        IPtr<IPolyxFormNotesItem> item = Supports<IPolyxFormNotesItem>(NewPolyxFormNotesItem(1252, 1252));
        item->SetID(list.Strings(i));
        item->SetOrigText(d->OrigText);
        item->SetXlatText(d->OrigText);
        item->SetOrder(i);
        item->SetClassType(d->ObjClass);
        item->SetOpen(d->Open);
        item->SetClose(d->Close);
        item->SetStatus(rsTranslated);
        items.push_back(item);
    }
    return items;
}

// A notes object holding the items.
inline IPtr<IPolyxNotesFile> notesOf(const std::vector<IPtr<IPolyxFormNotesItem>>& items)
{
    IPtr<IPolyxNotesFile> notes(new TPolyxFormNotesFile);
    for (const IPtr<IPolyxFormNotesItem>& item : items) notes->GetItems()->Add(item);
    return notes;
}
