// The local (right-click) menu of the design surface, built afresh for
// every opening: the verbs of the selected component's editor, of the
// root's custom module and of the selection editors, each group closed by
// a separator, in that order from the top.
#include "mdformdesigner/ZuvMenus.h"
#include "mdformdesigner/ZuvSurface.h"

#include "hostdesign/ComponentDesigner.h"

namespace ZuvSurface {

namespace {

constexpr int kVerbHelpContext = 28500;

QString plainCaption(const QString& caption)
{
    QString s = caption;
    s.remove(QLatin1Char('&'));
    return s;
}

// A verb entry at Index of the menu's top: an entry for a caption other
// than "-" hides every entry already in the menu with the same caption.
TMenuItem* insertVerb(TPopupMenu* menu, int index, const QString& caption, TNotifyEvent onClick)
{
    TMenuItem* top = menu->Items();
    if (caption != QStringLiteral("-"))
        for (int i = 0; i < top->Count(); ++i)
            if (plainCaption(top->Items(i)->Caption()).compare(plainCaption(caption), Qt::CaseInsensitive) == 0)
                top->Items(i)->SetVisible(false);
    auto* item = new TMenuItem(menu);
    item->SetCaption(caption);
    item->SetHelpContext(kVerbHelpContext);
    item->OnClick = std::move(onClick);
    top->Insert(index, item);
    return item;
}

void insertLine(TPopupMenu* menu, int index)
{
    auto* line = new TMenuItem(menu);
    line->SetCaption(QStringLiteral("-"));
    menu->Items()->Insert(index, line);
}

// Hides a separator that follows another with nothing visible between.
void collapseSeparators(TPopupMenu* menu)
{
    TMenuItem* top = menu->Items();
    bool afterLine = false;
    for (int i = 0; i < top->Count(); ++i) {
        TMenuItem* item = top->Items(i);
        if (item->IsLine()) {
            if (afterLine) item->SetVisible(false);
            afterLine = true;
        } else if (item->Visible()) {
            afterLine = false;
        }
    }
}

} // namespace

TPopupMenu* TZuvDesignSurface::BuildLocalMenu(int Filter)
{
    localMenu_.reset();
    auto menu = std::make_unique<TPopupMenu>();
    const QList<TPersistent*> selection = Selection();
    const IPtr<IDesigner> designer(Designer());
    // Verbs are inserted from the top, group by group, so that the
    // component editor's come first, then the module's, then the
    // selection editors'.  A verb that raises leaves the menu as it is.
    if (Filter & 4) {
        IPtr<IDesignerSelections> list(new TDesignerSelections);
        for (TPersistent* p : selection) list->Add(p);
        int at = 0;
        for (const IPtr<ISelectionEditor>& editor : GetSelectionEditors(list, designer))
            for (int i = 0; i < editor->GetVerbCount(); ++i) {
                TMenuItem* item = insertVerb(menu.get(), at++, editor->GetVerb(i), [editor, i, list](TComponent*) {
                    editor->ExecuteVerb(i, list);
                });
                editor->PrepareItem(i, ZuvMenus::IMenuItemFor(item));
            }
        if (at > 0) insertLine(menu.get(), at);
    }
    if (Filter & 2) {
        IPtr<TCustomModule> module;
        if (ISurfaceHost* host = Host()) module = IPtr<TCustomModule>(dynamic_cast<TCustomModule*>(host->GetCustomModule().get()));
        int at = 0;
        if (module)
            for (int i = 0; i < module->GetVerbCount(); ++i)
                insertVerb(menu.get(), at++, module->GetVerb(i), [module, i](TComponent*) { module->ExecuteVerb(i); });
        if (at > 0) insertLine(menu.get(), at);
    }
    if (Filter & 8) {
        auto* component = selection.size() == 1 ? dynamic_cast<TComponent*>(selection.first()) : nullptr;
        if (!component) component = RootComponent();
        int at = 0;
        if (IPtr<IComponentEditor> editor = component ? GetComponentEditor(component, designer) : IPtr<IComponentEditor>())
            for (int i = 0; i < editor->GetVerbCount(); ++i) {
                TMenuItem* item = insertVerb(menu.get(), at++, editor->GetVerb(i),
                                             [editor, i](TComponent*) { editor->ExecuteVerb(i); });
                editor->PrepareItem(i, ZuvMenus::IMenuItemFor(item));
            }
        if (at > 0) insertLine(menu.get(), at);
    }
    collapseSeparators(menu.get());
    localMenu_ = std::move(menu);
    return localMenu_.get();
}

} // namespace ZuvSurface
