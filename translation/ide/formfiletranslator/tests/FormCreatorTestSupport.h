// Test helpers of the creator, updater and manager tests: the notes items
// of a form, made from the values GetData lists, in walk order (original
// and translation both the form's own text), and the ".ofm" form type
// registered in place of the package's own while a test runs (its
// properties named "Secret" are not localizable).
#pragma once

#include "formfiletranslator/PolyxFormNotes.h"
#include "formfiletranslator/PolyxFormType.h"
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

class TestOfmType : public TInterfacedObject, public IPolyxFormType {
public:
    KX_INTERFACES(IPolyxFormType)
    IPtr<IPolyxDesignerForm> CreateDesignerForm(bool) override { return {}; }
    QString GetFormExt() override { return QStringLiteral(".ofm"); }
    QString GetNotesExt() override { return QStringLiteral(".ofn"); }
    bool IsLocalizable(const QString&, const QString& propName, const QString&) override
    {
        return propName != QLatin1String("Secret");
    }
    HResult GetTypeInfoCount(int*) override { return E_NOTIMPL; }
    HResult GetTypeInfo(int, std::uint32_t, void**) override { return E_NOTIMPL; }
    HResult GetIDsOfNames(const TGUID&, const QStringList&, std::uint32_t, std::int32_t*) override { return E_NOTIMPL; }
    HResult Invoke(std::int32_t, const TGUID&, std::uint32_t, std::uint16_t, void*, void*, void*,
                   std::uint32_t*) override
    {
        return E_NOTIMPL;
    }
};

// Stands in for the package's own ".ofm" type while it lives.
struct OfmTypeRegistration {
    IPtr<IPolyxFormType> type{new TestOfmType};
    IPtr<IPolyxFormType> own;
    OfmTypeRegistration()
    {
        own = PolyxFormTypes()->IndexOfExt(QStringLiteral(".ofm"));
        if (own) PolyxFormTypes()->UnregisterFormType(own);
        PolyxFormTypes()->RegisterFormType(type);
    }
    ~OfmTypeRegistration()
    {
        PolyxFormTypes()->UnregisterFormType(type);
        if (own) PolyxFormTypes()->RegisterFormType(own);
    }
};
