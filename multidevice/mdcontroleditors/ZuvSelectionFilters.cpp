// The property filters of forms, tabs, tints and per-state font colours,
// and the editors that name the units a form's source needs.
#include "mdcontroleditors/ZuvCommonEditors.h"

#include "zuv/Behaviors.h"
#include "zuv/Catalog.h"
#include "zuv/Forms.h"
#include "zuv/Styles.h"

#include <initializer_list>

namespace {

// Removes the rows of those names (any case), from the last to the first.
void removeRows(TPropertyList& properties, std::initializer_list<const char*> names)
{
    for (int i = int(properties.size()) - 1; i >= 0; --i) {
        const QString name = properties[size_t(i)] ? properties[size_t(i)]->GetName() : QString();
        for (const char* n : names)
            if (name.compare(QLatin1String(n), Qt::CaseInsensitive) == 0) {
                properties.erase(properties.begin() + i);
                break;
            }
    }
}

// The form an object is shown on (its scene); null outside a form.
Zuv::TCustomForm* sceneOf(TZuvObject* object)
{
    return object ? dynamic_cast<Zuv::TCustomForm*>(object->Root()) : nullptr;
}

// The style that applies to an object of a scene: the scene's style book's
// style, else the active style for the scene.
TZuvObject* styleForScene(Zuv::TCustomForm* scene)
{
    if (!scene) return nullptr;
    try {
        if (Zuv::TStyleBook* book = scene->StyleBook.data())
            if (TZuvObject* style = book->Style()) return style;
        return TStyleManager::ActiveStyleForScene(scene);
    } catch (const Exception&) {
        return nullptr; // a style that does not read offers no element
    }
}

TZuvObject* findStyleElement(Zuv::TStyledControl* control);

// The style element a control takes: the object of its lookup name (its
// default one when StyleLookup is empty) in its scene's style book, else in
// the active style.
TZuvObject* styleElementOf(Zuv::TStyledControl* control)
{
    try {
        return findStyleElement(control);
    } catch (const Exception&) {
        return nullptr; // a style that does not read offers no element
    }
}

TZuvObject* findStyleElement(Zuv::TStyledControl* control)
{
    Zuv::TCustomForm* scene = sceneOf(control);
    const QString lookup = control->StyleLookup.isEmpty() ? control->GetDefaultStyleLookupName() : control->StyleLookup;
    if (scene && scene->StyleBook)
        if (TZuvObject* style = scene->StyleBook->Style())
            if (TZuvObject* element = Zuv::FindStyleResource(style, lookup)) return element;
    TZuvObject* active = TStyleManager::ActiveStyleForScene(scene ? static_cast<QObject*>(scene) : control);
    return active ? Zuv::FindStyleResource(active, lookup) : nullptr;
}

// The element's object of that style name (itself excluded); null without one.
TZuvObject* resourceOf(TZuvObject* element, const char* name)
{
    return element ? element->FindStyleResource(QLatin1String(name)) : nullptr;
}

bool tintable(TZuvObject* object)
{
    return dynamic_cast<Zuv::TTintedStyleObject*>(object) || dynamic_cast<Zuv::TTintedButtonStyleObject*>(object);
}

} // namespace

void TMobileFormFilter::FilterProperties(const IPtr<IDesignerSelections>& selection, TPropertyList& properties)
{
    if (!selection) return;
    for (int i = 0; i < selection->GetCount(); ++i) {
        auto* form = dynamic_cast<Zuv::TCustomForm*>(selection->Get(i));
        if (!form || !form->Designer() || !form->Designer()->GetHasFixedSize()) continue;
        removeRows(properties, {"Width", "Height", "ClientWidth", "ClientHeight", "Left", "Top", "WindowState",
                                "Position", "BorderIcons", "TopMost"});
    }
}

void TTabItemFilter::FilterProperties(const IPtr<IDesignerSelections>& selection, TPropertyList& properties)
{
    if (!selection) return;
    for (int i = 0; i < selection->GetCount(); ++i) {
        auto* tab = dynamic_cast<Zuv::TTabItem*>(selection->Get(i));
        if (TZuvObject* style = tab ? styleForScene(sceneOf(tab)) : nullptr)
            for (int c = 0; c < style->ChildrenCount(); ++c)
                if (style->Children(c)->StyleName.toLower().contains(QLatin1String("tabitemcustom"))) return;
        removeRows(properties, {"CustomIcon"});
    }
}

void TTintColorFilter::FilterProperties(const IPtr<IDesignerSelections>& selection, TPropertyList& properties)
{
    if (!selection) return;
    for (int i = 0; i < selection->GetCount(); ++i) {
        auto* control = dynamic_cast<Zuv::TStyledControl*>(selection->Get(i));
        TZuvObject* element = control ? styleElementOf(control) : nullptr;
        const bool button = dynamic_cast<Zuv::TButton*>(control) || dynamic_cast<Zuv::TSpeedButton*>(control);
        const bool tinted =
            (button || dynamic_cast<Zuv::TToolBar*>(control)) && tintable(resourceOf(element, "background"));
        if (!tinted) removeRows(properties, {"TintColor"});
        if (!button || !tintable(resourceOf(element, "icon"))) removeRows(properties, {"IconTintColor"});
    }
}

void TFontColorForStateFilter::FilterProperties(const IPtr<IDesignerSelections>& selection, TPropertyList& properties)
{
    if (!selection) return;
    for (int i = 0; i < selection->GetCount(); ++i) {
        auto* control = dynamic_cast<Zuv::TTextControl*>(selection->Get(i));
        if (control && dynamic_cast<Zuv::TButtonStyleTextObject*>(resourceOf(styleElementOf(control), "text"))) return;
    }
    removeRows(properties, {"FontColorForState"});
}

void TGridSelectionEditor::RequiresUnits(const TGetStrProc& proc)
{
    TSelectionEditor::RequiresUnits(proc);
    proc(QStringLiteral("System.Rtti"));
    proc(QStringLiteral("ZUV.Grid.Style"));
}

void TAddressBookSelectionEditor::RequiresUnits(const TGetStrProc& proc)
{
    TSelectionEditor::RequiresUnits(proc);
    proc(QStringLiteral("ZUV.AddressBook.Types"));
}

void TCommon3DSelectionEditor::RequiresUnits(const TGetStrProc& proc)
{
    TSelectionEditor::RequiresUnits(proc);
    proc(QStringLiteral("System.Math.Vectors"));
}

void TLightSelectionEditor::RequiresUnits(const TGetStrProc& proc)
{
    proc(QStringLiteral("ZUV.Types3D"));
    proc(QStringLiteral("System.Math.Vectors"));
}
