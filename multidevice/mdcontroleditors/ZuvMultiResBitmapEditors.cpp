// The inspector's ways into the multi-resolution bitmap editor: the row of
// a bitmap collection and the verb of selected collections.
#include "mdcontroleditors/ZuvBitmapEditors.h"
#include "mdcontroleditors/ZuvImageListTexts.h"

namespace {

// Opens the multi-resolution bitmap editor for collections reached from a property row or from the
// verb on a selection. Both ways pass their object through one dynamic_cast, so null or an object
// of another type opens nothing.
void showFor(const IPtr<IDesigner>& designer, TPersistent* object, const TMultiResBitmapFormClass& formClass)
{
    if (auto* collection = dynamic_cast<Zuv::TCustomMultiResBitmap*>(object))
        ShowMultiResBitmapEditor(designer, collection, collection->NamePath(), formClass);
}

} // namespace

TPropertyAttributes TMultiResBitmapProperty::GetAttributes()
{
    TPropertyAttributes a = TClassProperty::GetAttributes();
    // The value is edited in its own form, so the row gets a dialog button and does not expand.
    a.remove(paSubProperties).remove(paMultiSelect);
    return a << paDialog;
}

void TMultiResBitmapProperty::Edit()
{
    const TPropInfo* info = GetPropInfo();
    if (!info || !info->Object) return;
    // The property is read from each selected instance in turn, so the editor is called once per
    // collection.
    for (int i = 0; i < PropCount(); ++i)
        if (TPersistent* instance = GetComponent(i)) showFor(Designer(), info->Object(*instance), GetEditorClass());
}

QString TMultiResBitmapEditor::GetVerb(int index) { return index == 0 ? mdce::StrEditMultiResBitmap : QString(); }

void TMultiResBitmapEditor::ExecuteVerb(int, const IPtr<IDesignerSelections>& list)
{
    for (int i = 0; list && i < list->GetCount(); ++i) showFor(Designer(), list->Get(i), GetEditorClass());
}
