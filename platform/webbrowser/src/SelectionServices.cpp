// The browser control's selection services (SelectionServices.h).
#include "webbrowser/SelectionServices.h"

#include "webbrowser/WebBrowserEx.h"

using kx::web::E_INVALIDARG;
using kx::web::E_UNEXPECTED;
using kx::web::S_OK;

// The browser is the QObject parent and so owns this object. The object name is the key by which
// SelectionServices() finds it again.
TSelectionServices::TSelectionServices(TWebBrowserEx* Browser) : QObject(Browser), FBrowser(Browser)
{
    setObjectName(QStringLiteral("SelectionServices"));
}

HRESULT TSelectionServices::SetSelectionType(TSelectionType Type, std::shared_ptr<ISelectionServicesListener> Listener)
{
    // The new listener and type are in place before the old listener is called, so a query from
    // inside that call sees the new state.
    const std::shared_ptr<ISelectionServicesListener> before = std::exchange(FListener, std::move(Listener));
    const TSelectionType typeBefore = std::exchange(FType, Type);
    // The old listener hears of a change of type or of listener; setting the same pair again does
    // not call it.
    if (before && (before != FListener || typeBefore != Type)) before->OnChangeType(Type, FListener.get());
    if (FListener) FListener->BeginSelectionUndo();
    FBrowser->ClearSelection();
    if (FListener) FListener->EndSelectionUndo();
    return S_OK;
}

// A text segment replaces the browser's selection, while a control segment is added to the
// controls already selected.
HRESULT TSelectionServices::AddSegment(const TMarkupPointer* Start, const TMarkupPointer* Finish)
{
    if (FType == stNone) return E_UNEXPECTED;
    const auto doc = FBrowser->Document();
    if (!Start || !Finish || !Start->IsPositioned() || !Finish->IsPositioned() || Start->Document() != doc
        || Finish->Document() != doc)
        return E_INVALIDARG;
    THTMLElement* control = nullptr;
    if (FType == stControl) {
        TMarkupPointer p(doc);
        p.MoveToPointer(Start);
        TMarkupContext c;
        // For a control, the element directly right of Start is the one selected. Finish must be
        // valid but does not affect the choice.
        if (kx::web::Failed(p.Right(false, &c)) || (c.Type != CONTEXT_TYPE_EnterScope && c.Type != CONTEXT_TYPE_NoScope)
            || !c.Element)
            return E_INVALIDARG;
        control = c.Element;
    }
    // Kept alive through the listener's calls, which may set another type.
    const std::shared_ptr<ISelectionServicesListener> listener = FListener;
    if (listener) listener->BeginSelectionUndo();
    if (control) {
        // SetControlSelection takes the whole list, so the present items are gathered first and
        // the new one goes last.
        std::vector<THTMLElement*> items;
        if (FBrowser->SelectionType() == stControl)
            for (int i = 0; i < FBrowser->SelectionControls()->length(); ++i)
                items.push_back(FBrowser->SelectionControls()->item(i));
        items.push_back(control);
        FBrowser->SetControlSelection(items);
    } else {
        FBrowser->SetTextSelection(Start, Finish);
    }
    if (listener) listener->EndSelectionUndo();
    return S_OK;
}

// Creates the services on first use and hands back the same object afterwards. Only direct
// children are searched, so a nested object of that name is not taken.
TSelectionServices* SelectionServices(TWebBrowserEx* Browser)
{
    if (!Browser) return nullptr;
    if (auto* s =
            Browser->findChild<TSelectionServices*>(QStringLiteral("SelectionServices"), Qt::FindDirectChildrenOnly))
        return s;
    return new TSelectionServices(Browser);
}
