/*
 * Leads the form designer to the style editor window and adds design-time rows to the inspector.
 * The component editor and the Resource row both end in ShowStyleDesigner, which reuses the window
 * in StyleWindow for the same book and otherwise asks it to close before making another. A
 * selection editor adds size rows to controls that sit directly in a style container. Register
 * collects the registrations in gRegistrations; finalization closes the window first and then
 * drops them.
 */
#include "mdstyleeditor/ZuvStyleEditors.h"

#include "mdstyleeditor/ZuvDsnTexts.h"
#include "mdstyleeditor/ZuvStyleWindow.h"

#include "hostcore/Registrations.h"
#include "hostdesign/EditorViews.h"
#include "zuv/Registration.h"

namespace {
kx::RegistrationList gRegistrations;

// The window is cast to one named interface before it is wrapped, so the pointer is adjusted to
// that base of the object.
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
    // Any component other than a style book makes the cast null, and the edit does nothing.
    auto* book = dynamic_cast<Zuv::TStyleBook*>(GetComponent());
    if (!book) return;
    // With no current item the book is passed with index -1, which stands for no particular item.
    if (Zuv::TStyleCollectionItem* item = book->CurrentItem()) ShowStyleDesigner(item, item->Index(), GetDesigner());
    else ShowStyleDesigner(book, -1, GetDesigner());
}

const TPropertyEditorClassInfo TResourceProperty::Class{
    QStringLiteral("TResourceProperty"), [](const IPtr<IDesigner>& designer, int count) -> TBasePropertyEditor* {
        return new TResourceProperty(designer, count);
    }};

QString TResourceProperty::GetValue() { return SResource(); }

void TResourceProperty::Edit()
{
    // With several components selected, the first one alone decides which item is opened.
    if (auto* item = dynamic_cast<Zuv::TStyleCollectionItem*>(GetComponent(0)))
        ShowStyleDesigner(item, item->Index(), Designer());
}

const TPropertyEditorClassInfo TStyleCollectionProperty::Class{
    QStringLiteral("TStyleCollectionProperty"), [](const IPtr<IDesigner>& designer, int count) -> TBasePropertyEditor* {
        return new TStyleCollectionProperty(designer, count);
    }};

void ShowStyleDesigner(Zuv::TStyleCollectionItem* item, int index, const IPtr<IDesigner>& designer)
{
    // A null item is dropped here; a null book is caught by the overload this calls.
    if (item) ShowStyleDesigner(item->Book(), index, designer);
}

void ShowStyleDesigner(Zuv::TStyleBook* book, int index, const IPtr<IDesigner>& designer)
{
    if (!book) return;
    IPtr<IOTAEditorViewServices> views = kx::hostEditorViewServices();
    if (!views) return;
    if (TStyleWindow* open = StyleWindow) {
        // A view already open for this book is brought to the front as it is; index and designer
        // are not handed to it.
        if (open->Controller() && open->Controller()->DesignBook() == book) {
            views->ShowEditorView(viewOf(open));
            return;
        }
        // The open view asks about its changes first; only once it has
        // closed does the new one come.
        IPtr<TStyleWindow> keep(open);
        bool allowed = true;
        // Close can answer through allowed that the window stays. The old view is then shown again
        // and the request for the other book ends. The reference in keep holds the window alive
        // through both closing calls.
        open->Close(allowed);
        if (!allowed) {
            views->ShowEditorView(viewOf(open));
            return;
        }
        views->CloseEditorView(viewOf(open));
        // Closing may already have changed StyleWindow, so it is cleared only while it still names
        // the closed window.
        if (StyleWindow == open) StyleWindow = nullptr;
    }
    // The book may have gone with the old view (a book made for that edit
    // and not kept).
    IPtr<TStyleWindow> window(new TStyleWindow(book, index, designer));
    // Set before the view is shown, so code that runs during ShowEditorView already finds the new
    // window here.
    StyleWindow = window.get();
    views->ShowEditorView(viewOf(window.get()));
}

// ---- the fixed-size rows ---------------------------------------------------------------------------

void TBaseControlProperty::setFixed(const QString& value, bool width)
{
    // Text that is not a whole number leaves the control untouched: " 48 " gives 48, while "48px"
    // fails the conversion and returns below.
    bool ok = false;
    const int v = value.trimmed().toInt(&ok);
    if (!control_ || !ok) return;
    if (width) control_->FixedWidth = v;
    else control_->FixedHeight = v;
    if (Designer()) Designer()->Modified();
}

const TSelectionEditorClassInfo TCustomPropertyFilter::Class{
    QStringLiteral("TCustomPropertyFilter"),
    [](const IPtr<IDesigner>& designer) -> TBaseSelectionEditor* { return new TCustomPropertyFilter(designer); }};

void TCustomPropertyFilter::FilterProperties(const IPtr<IDesignerSelections>& selection, TPropertyList& properties)
{
    // The extra rows edit a single control, so an empty or multiple selection gets none.
    if (!selection || selection->GetCount() != 1) return;
    auto* control = dynamic_cast<Zuv::TControl*>(selection->Get(0));
    // The control must be a direct child of the style container and carry a style name; deeper
    // parts are left alone.
    if (!control || !dynamic_cast<Zuv::TStyleContainer*>(control->Parent()) || control->StyleName.isEmpty()) return;
    // Without a HitTest row the position stays at the end of the list.
    size_t at = properties.size();
    for (size_t i = 0; i < properties.size(); ++i)
        if (properties[i] && properties[i]->GetName().startsWith(QLatin1String("HitTest"))) {
            at = i;
            break;
        }
    auto* width = new TFixedWidthProperty(Designer(), 1);
    width->SetControl(control);
    properties.insert(properties.begin() + ptrdiff_t(at), IPtr<IProperty>(width));
    auto* height = new TFixedHeightProperty(Designer(), 1);
    height->SetControl(control);
    // Inserted at the same position as the width, which moves down by one: with HitTest at 5,
    // height ends at 5, width at 6 and HitTest at 7.
    properties.insert(properties.begin() + ptrdiff_t(at), IPtr<IProperty>(height));
}

namespace ZuvStyleEditors {

void finalization()
{
    if (TStyleWindow* open = StyleWindow)
        if (IPtr<IOTAEditorViewServices> views = kx::hostEditorViewServices()) {
            // Holds the window while the host lets go of its view.
            IPtr<TStyleWindow> keep(open);
            views->CloseEditorView(viewOf(open));
        }
    StyleWindow = nullptr;
    gRegistrations.reset();
}

void Register()
{
    TPersistentClass book = Zuv::FindZuvClass(QStringLiteral("TStyleBook"));
    gRegistrations << kx::addComponentEditor(book, &TStyleBookEditor::Class);
    gRegistrations << kx::addPropertyEditor(QStringLiteral("string"),
                                            Zuv::FindZuvClass(QStringLiteral("TStyleCollectionItem")),
                                            QStringLiteral("Resource"), &TResourceProperty::Class);
    gRegistrations << kx::addSelectionEditor(Zuv::FindZuvClass(QStringLiteral("TControl")),
                                             &TCustomPropertyFilter::Class);
    // The book's items reach the inspector through its "Styles" row.
    gRegistrations << kx::addPropertyEditor(QStringLiteral("TStyleCollection"), book, QStringLiteral("Styles"),
                                            &TStyleCollectionProperty::Class);
}

} // namespace ZuvStyleEditors
