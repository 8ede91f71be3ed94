/*
 * Builds the popup menu of the style structure and exposes its items through
 * IOTAStructureNodeMenuItem. InitPopupMenu puts Edit and Control submenus at the top of the given
 * menu, with enabled states worked out once from the selection and EditState. Invoke clicks an
 * item, which runs the closure stored in it. The Control closures look up the selection again at
 * that moment, so they act on the node selected then.
 */
#include "mdstyleeditor/ZuvStyleTree.h"

#include "StyleTreeCalls.h"

using styletree::safeCall;
using styletree::view;

// ---- popup menu ----------------------------------------------------------------------------------------------

TStyleMenuItem::TStyleMenuItem(TComponent* owner, const QString& caption, std::function<void()> onClick, bool enabled)
    : TMenuItem(owner), onClick_(std::move(onClick))
{
    SetCaption(caption);
    SetEnabled(enabled);
    SetImageIndex(-1);
    // Submenu headings pass no handler; calling an empty std::function would throw, so OnClick
    // stays unset for them.
    if (onClick_) OnClick = [this](TComponent*) { onClick_(); };
}

HResult TStyleMenuItem::QueryInterface(const TGUID& iid, void** obj)
{
    if (iid == IOTAStructureNodeMenuItem::IID || iid == IInterface::IID) {
        *obj = static_cast<IOTAStructureNodeMenuItem*>(this);
        return S_OK;
    }
    if (iid == ISupportErrorInfo::IID) {
        *obj = static_cast<ISupportErrorInfo*>(this);
        return S_OK;
    }
    *obj = nullptr;
    return E_NOINTERFACE;
}

HResult TStyleMenuItem::Get_Caption(QString& value)
{
    value = Caption();
    return S_OK;
}

HResult TStyleMenuItem::Get_Enabled(bool& value)
{
    value = Enabled();
    return S_OK;
}

HResult TStyleMenuItem::Get_Count(int& value)
{
    value = Count();
    return S_OK;
}

HResult TStyleMenuItem::Get_Item(int index, IPtr<IOTAStructureNodeMenuItem>& item)
{
    // Cleared first, so the caller gets a null item along with E_FAIL when the child is not a
    // TStyleMenuItem.
    item = {};
    auto* child = dynamic_cast<TStyleMenuItem*>(Items(index));
    if (!child) return E_FAIL;
    item = IPtr<IOTAStructureNodeMenuItem>(static_cast<IOTAStructureNodeMenuItem*>(child));
    return S_OK;
}

HResult TStyleMenuItem::Invoke()
{
    return safeCall("Invoke", [&] {
        const IPtr<IOTAStructureView> v = view();
        if (v) v->BeginUpdate();
        try {
            Click();
        } catch (...) {
            // The update must be closed on the failure path too, or the view would stay in
            // BeginUpdate; the rethrow then hands the exception to safeCall.
            if (v) v->EndUpdate();
            throw;
        }
        if (v) v->EndUpdate();
    });
}

HResult TStyleStructure::InitPopupMenu(const IPtr<IOTAStructureNode>&, TMenuItem* menu)
{
    if (!menu) return S_OK;
    return safeCall("InitPopupMenu", [&] {
        TStyleStructureNode* node = Selected();
        // Reordering is offered only below the top level: a node directly under the root, or no
        // selection, disables both Control items. With three siblings, index 2 can only go back (2
        // < 2 fails) and index 0 can only go to the front.
        const bool inner = node && node->ParentNode() && node->ParentNode() != FTreeRoot.get();
        const int index = node ? node->Index() : -1;
        const int count = node && node->ParentNode() ? node->ParentNode()->ChildCount() : 0;
        IPtr<TStyleStructure> self(this);

        auto* control = new TStyleMenuItem(menu, QStringLiteral("Control"), nullptr, true);
        control->Add(new TStyleMenuItem(
            control, SBringToFront(),
            [self] {
                if (TStyleStructureNode* n = self->Selected()) {
                    n->SetIndex(n->ParentNode() ? n->ParentNode()->ChildCount() - 1 : 0);
                    self->StructureChanged();
                }
            },
            inner && index < count - 1));
        control->Add(new TStyleMenuItem(
            control, SSendToBack(),
            [self] {
                if (TStyleStructureNode* n = self->Selected()) {
                    n->SetIndex(0);
                    self->StructureChanged();
                }
            },
            inner && index > 0));
        menu->Insert(0, control);

        const unsigned state = EditState();
        auto* edit = new TStyleMenuItem(menu, QStringLiteral("Edit"), nullptr, true);
        const struct {
            const char* caption;
            unsigned bit;
            int action;
        } entries[] = {{"Cu&t", esCanCut, eaCut},
                       {"&Copy", esCanCopy, eaCopy},
                       {"&Paste", esCanPaste, eaPaste},
                       {"&Delete", esCanDelete, eaDelete}};
        for (const auto& e : entries) {
            // Copied by value because the closure runs after the entries array has gone out of
            // scope.
            const int action = e.action;
            edit->Add(new TStyleMenuItem(
                edit, QString::fromLatin1(e.caption),
                [self, action] {
                    bool done = false;
                    self->EditAction(action, done);
                },
                (state & e.bit) != 0));
        }
        // Also inserted at 0, after Control, so Edit ends up above it.
        menu->Insert(0, edit);
    });
}
