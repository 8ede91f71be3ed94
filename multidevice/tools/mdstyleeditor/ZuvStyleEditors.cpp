#include "mdstyleeditor/ZuvStyleEditors.h"

#include "mdstyleeditor/ZuvStyleWindow.h"

#include "hostcore/Registrations.h"
#include "hostdesign/EditorViews.h"
#include "zuv/Registration.h"

namespace {
kx::RegistrationList gRegistrations;

IPtr<INTACustomEditorView> viewOf(TStyleWindow* window)
{
    return IPtr<INTACustomEditorView>(static_cast<INTACustomEditorView150*>(window));
}
} // namespace

const TComponentEditorClassInfo TStyleBookEditor::Class{
    QStringLiteral("TStyleBookEditor"),
    [](TComponent* component, const IPtr<IDesigner>& designer) -> TBaseComponentEditor* {
        return new TStyleBookEditor(component, designer);
    }};

void TStyleBookEditor::Edit()
{
    auto* book = dynamic_cast<Zuv::TStyleBook*>(GetComponent());
    if (!book) return;
    if (Zuv::TStyleCollectionItem* item = book->CurrentItem())
        ShowStyleDesigner(item, item->Index(), GetDesigner());
    else
        ShowStyleDesigner(book, -1, GetDesigner());
}

void ShowStyleDesigner(Zuv::TStyleCollectionItem* item, int index, const IPtr<IDesigner>& designer)
{
    if (item) ShowStyleDesigner(item->Book(), index, designer);
}

void ShowStyleDesigner(Zuv::TStyleBook* book, int index, const IPtr<IDesigner>& designer)
{
    if (!book) return;
    IPtr<IOTAEditorViewServices> views = kx::hostEditorViewServices();
    if (!views) return;
    if (TStyleWindow* open = StyleWindow) {
        if (open->Controller() && open->Controller()->DesignBook() == book) {
            views->ShowEditorView(viewOf(open));
            return;
        }
        // The open view asks about its changes first; only once it has
        // closed does the new one come.
        IPtr<TStyleWindow> keep(open);
        bool allowed = true;
        open->Close(allowed);
        if (!allowed) {
            views->ShowEditorView(viewOf(open));
            return;
        }
        views->CloseEditorView(viewOf(open));
        if (StyleWindow == open) StyleWindow = nullptr;
    }
    // The book may have gone with the old view (a book made for that edit
    // and not kept).
    IPtr<TStyleWindow> window(new TStyleWindow(book, index, designer));
    StyleWindow = window.get();
    views->ShowEditorView(viewOf(window.get()));
}

namespace ZuvStyleEditors {

void finalization()
{
    if (TStyleWindow* open = StyleWindow)
        if (IPtr<IOTAEditorViewServices> views = kx::hostEditorViewServices()) {
            IPtr<TStyleWindow> keep(open);
            views->CloseEditorView(viewOf(open));
        }
    StyleWindow = nullptr;
    gRegistrations.reset();
}

void Register()
{
    gRegistrations << kx::addComponentEditor(Zuv::FindZuvClass(QStringLiteral("TStyleBook")), &TStyleBookEditor::Class);
}

} // namespace ZuvStyleEditors
