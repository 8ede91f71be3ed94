// Attribute value editors and their registry (see MLEditors.h).
#include "markupcompletion/MLEditors.h"

#include "hostcontrols/WebColorDlg.h"
#include "webpagedialogs/HTMLSelectURLDlg.h"

#include <QFileInfo>

#include <mutex>

namespace {

// Supplies attribute values through editors looked up by id in one shared registry. An editor's
// Execute fills FValue from the attribute's value list or from a dialog, and its result tells
// whether a value was chosen. The registry is created on first use, filled by initialization and
// released by finalization. This lock guards the registry pointer, while each registry's FLock
// guards its editors and factories.
std::mutex gRegistryLock;
TMLEditorResgistry* gRegistry = nullptr;

} // namespace

bool TDefaultAttributeEditor::Execute(const IPtr<IInterface>& MLItem, int Index)
{
    const IPtr<IOTAMLTagAttribute> attr = Supports<IOTAMLTagAttribute>(MLItem);
    if (!attr) return false;
    FValue = attr->GetValue(Index);
    return true;
}

bool THTMLColorAttributeEditor::Execute(const IPtr<IInterface>&, int)
{
    TWebColorDlg dlg;
    const bool accepted = dlg.Execute();
    // A cancelled dialog clears the value, so one from an earlier run cannot linger in a reused
    // editor.
    FValue = accepted ? dlg.SelectedColor : QString();
    return accepted;
}

bool THTMLURIAttributeEditor::Execute(const IPtr<IInterface>&, int)
{
    TSelectURLDialog dlg;
    dlg.InitialDir = QFileInfo(dlg.ModuleFileName()).path();
    const bool accepted = dlg.Execute();
    FValue = accepted ? dlg.PreviewURL() : QString();
    return accepted;
}

bool TMLEditorResgistry::RegisterEditor(const QString& EditorId, const TMLEditorClass& EditorClass)
{
    std::lock_guard lock(FLock);
    FEditorIdToClassMap.insert(EditorId, EditorClass);
    return true;
}

IPtr<IOTAMLEditor> TMLEditorResgistry::GetEditor(const QString& EditorId)
{
    std::lock_guard lock(FLock);
    // Instances are matched by their own GetEditorId, not by the registered key. Once made, one is
    // shared by later callers, even if its id is registered again.
    for (const IPtr<IOTAMLEditor>& e : std::as_const(FAttributeEditors))
        if (e->GetEditorId() == EditorId) return e;
    const auto it = FEditorIdToClassMap.constFind(EditorId);
    if (it != FEditorIdToClassMap.constEnd() && *it) {
        const IPtr<IInterface> made = (*it)();
        if (const IPtr<IOTAMLEditor> editor = Supports<IOTAMLEditor>(made)) {
            FAttributeEditors.append(editor);
            return editor;
        }
    }
    // An unknown id or empty factory gets a fresh default editor that is not stored, so a later
    // registration still takes effect.
    return IPtr<IOTAMLEditor>(new TDefaultAttributeEditor);
}

IOTAMLEditorRegistry* GetMLEditorRegistry()
{
    std::lock_guard lock(gRegistryLock);
    if (!gRegistry) {
        gRegistry = new TMLEditorResgistry;
        // This is the registry's own reference; callers get a plain pointer without one.
        gRegistry->_AddRef();
    }
    return gRegistry;
}

namespace MLEditors {

void initialization()
{
    GetMLEditorRegistry()->RegisterEditor(QStringLiteral("default"),
                                          [] { return IPtr<IInterface>(new TDefaultAttributeEditor); });
    GetMLEditorRegistry()->RegisterEditor(QStringLiteral("color"),
                                          [] { return IPtr<IInterface>(new THTMLColorAttributeEditor); });
    GetMLEditorRegistry()->RegisterEditor(QStringLiteral("uri"),
                                          [] { return IPtr<IInterface>(new THTMLURIAttributeEditor); });
}

void finalization()
{
    std::lock_guard lock(gRegistryLock);
    // The pointer is cleared too, so a later request builds a new, empty registry.
    if (gRegistry) std::exchange(gRegistry, nullptr)->_Release();
}

} // namespace MLEditors
