/*
 * Binds tool windows to the designer in use and lets them select, copy and paste its components. A
 * window puts itself in a shared list and signs up for design notifications when it is built;
 * those notifications then set or clear FDesigner and FComponentDesigner, and the calls that need
 * one of them do nothing while it is null. The first window also creates an exception watcher,
 * which walks the same list when an error arrives. The watcher does not end with the last window
 * but with finalization().
 */
#include "mdformdesigner/ZuvDesignWindows.h"

#include "hostdesign/ComponentRoot.h"
#include "hostdesign/DesktopForms.h"
#include "loom/ExceptionHandler.h"
#include "mdformdesigner/ZuvEditors.h"
#include "rtl/MemoryStream.h"

#include <QApplication>
#include <QMainWindow>

#include <memory>

namespace {

// Built on first use, so the list is ready however early the first window is constructed.
QList<TZuvDesignWindow*>& windows()
{
    static QList<TZuvDesignWindow*> list;
    return list;
}

std::unique_ptr<TExceptionWatcher>& watcher()
{
    static std::unique_ptr<TExceptionWatcher> w;
    return w;
}

} // namespace

// The first active entry wins. The result is null when there is no list or no entry is active, so
// callers have to test it.
IPtr<IComponentDesigner> ActiveComponentDesigner()
{
    IPtr<IDesignerList> list = Designers();
    for (int i = 0; list && i < list->Count(); ++i)
        if (IPtr<IComponentDesigner> d = list->Get(i); d && d->Active()) return d;
    return {};
}

TZuvDesignWindow::TZuvDesignWindow(TComponent* owner) : Zuv::TForm(owner)
{
    FComponentDesigner = ActiveComponentDesigner();
    // A selection change the window made itself is not news to it.
    notifications_ =
        kx::addDesignNotification(IPtr<IDesignNotification>(new kx::TWindowDesignNotifications<TZuvDesignWindow>(
            this, [this] { return kx::selectionChangeSource() == static_cast<IDesignWindow*>(this); })));
    // Has to follow the FComponentDesigner assignment, because place() asks it for the main
    // window's rectangle.
    place();
    windows().append(this);
    if (!watcher()) watcher() = std::make_unique<TExceptionWatcher>();
}

HResult TZuvDesignWindow::QueryInterface(const TGUID& iid, void** obj)
{
    if (iid == IActivatable::IID) {
        *obj = static_cast<IActivatable*>(this);
        return S_OK;
    }
    if (iid == IEditHandler::IID) {
        *obj = static_cast<IEditHandler*>(this);
        return S_OK;
    }
    // Both ids get the IDesignWindow pointer, the same one the constructor's filter compares with
    // the source of a selection change.
    if (iid == IDesignWindow::IID || iid == IDesignNotification::IID) {
        *obj = static_cast<IDesignWindow*>(this);
        return S_OK;
    }
    return Zuv::TForm::QueryInterface(iid, obj);
}

TZuvDesignWindow::~TZuvDesignWindow()
{
    kx::forgetInspectorReturnTarget(this);
    // Leaves the list before the members go, so HandleAppException no longer reaches a
    // half-destroyed window.
    windows().removeOne(this);
    // The IDE's main window comes forward, also while other design
    // windows stay open.
    if (QMainWindow* main = kx::hostMainWindow(); main && main->isVisible()) {
        main->raise();
        main->activateWindow();
    }
    FDesigner = nullptr;
    FComponentDesigner = nullptr;
    // The registered object holds a plain pointer to this window, so the registration must end
    // with it.
    notifications_.reset();
}

bool TZuvDesignWindow::StayOnTop() { return HasWindow() && Window().windowFlags().testFlag(Qt::WindowStaysOnTopHint); }

void TZuvDesignWindow::SetStayOnTop(bool value)
{
    // An unchanged value stops here; otherwise the window would be hidden and shown again for
    // nothing.
    if (value == StayOnTop()) return;
    QWidget& window = Window();
    // Changing a window's flags hides it.
    const bool shown = window.isVisible();
    window.setWindowFlag(Qt::WindowStaysOnTopHint, value);
    if (shown) window.show();
}

// Puts the window two pixels under the main window: with y 0 and height 100, Top becomes 102.
// Without a component designer or environment it stays at 200, 200.
void TZuvDesignWindow::place()
{
    Left = 200;
    Top = 200;
    if (!FComponentDesigner) return;
    // The main window's bottom edge is the first row below it.
    if (IPtr<IDesignEnvironment> env = FComponentDesigner->GetEnvironment()) {
        const QRect main = env->GetMainWindowRect();
        Top = main.y() + main.height() + 2;
    }
}

// Looks for a component designer only while none is bound, so a later designer, or null, leaves
// the bound one in place.
void TZuvDesignWindow::SetDesigner(const IPtr<IDesigner>& value)
{
    if (value == FDesigner) return;
    FDesigner = value;
    if (value && !FComponentDesigner) {
        // The component designer the designer names, from the host's list.
        const IPtr<IComponentDesignerName> named = Supports<IComponentDesignerName>(value);
        const IPtr<IDesignerList> list = Designers();
        const QString name = named ? named->GetComponentDesignerName() : QString();
        if (list && !name.isEmpty()) FComponentDesigner = list->FindByName(name);
        // Runs again because the position may have been computed without a component designer. It
        // overwrites Left and Top even when the name was not found.
        place();
    }
}

void TZuvDesignWindow::ForceActive()
{
    Zuv::TFormWindow& window = Window();
    window.raise();
    window.activateWindow();
}

void TZuvDesignWindow::ActivateInspector(QChar ch)
{
    if (!FComponentDesigner) return;
    if (IPtr<IDesignEnvironment> env = FComponentDesigner->GetEnvironment())
        env->ActivateInspector(ch, IPtr<IActivatable>(static_cast<IActivatable*>(this)));
}

void TZuvDesignWindow::SetSelection(const IPtr<IDesignerSelections>& selection)
{
    if (!FComponentDesigner || !FDesigner) return;
    FComponentDesigner->SetSelection(FDesigner, IPtr<IDesignWindow>(static_cast<IDesignWindow*>(this)), selection);
}

// The designer makes the name from the class name, not from the component's present name. Without
// a designer or a component the result is empty.
QString TZuvDesignWindow::UniqueName(TComponent* component)
{
    if (!FDesigner || !component) return {};
    TPersistentClass cls = ClassOf(*component);
    return FDesigner->UniqueName(cls ? QString::fromUtf8(cls->ClassName) : QString());
}

// Writes the signature and the data of one component after another, then a single zero byte.
// Selected objects that are not components are left out.
void TZuvDesignWindow::CopyComponents(TComponent* root, const IPtr<IDesignerSelections>& components)
{
    QByteArray out;
    for (int i = 0; components && i < components->GetCount(); ++i)
        if (auto* c = dynamic_cast<TComponent*>(components->Get(i))) {
            out += "TPF0";
            WriteComponent(out, *c, root);
        }
    // ReadComponentStream() stops at this zero byte where the next entry would begin.
    out += '\0';
    TMemoryStream stream;
    stream.Write(out.constData(), out.size());
    stream.SetPosition(0);
    ZuvEditors::CopyStreamToClipboard(stream);
}

void TZuvDesignWindow::PasteComponents(TComponent* owner, TComponent* parent,
                                       const IPtr<IDesignerSelections>& components)
{
    if (!owner) return;
    std::vector<std::unique_ptr<TComponent>> read;
    {
        // Stream and reader are gone before an error reaches the caller.
        std::unique_ptr<TMemoryStream> stream = ZuvEditors::GetClipboardStream();
        // Everything is read before anything is inserted, so a stream that fails to read leaves
        // the owner unchanged.
        read = ZuvEditors::ReadComponentStream(stream->ToByteArray());
    }
    for (std::unique_ptr<TComponent>& c : read) {
        // The pasted component owns what it brought (its children, theirs,
        // ...) as the stream's root did; the owner takes them all, each
        // under a name of its own in the owner.
        QList<TComponent*> brought;
        // The list grows while it is walked. Index -1 stands for the component itself: if it owns
        // A and B, and A owns A1, the passes give A, B and then A1. It is collected first because
        // the setParent() calls below change who owns what.
        for (qsizetype i = -1; i < brought.size(); ++i) brought << (i < 0 ? c.get() : brought[i])->ComponentList();
        // The test comes before the move to the owner; afterwards FindComponent() could find the
        // component itself and rename it without need.
        if (!c->Name().isEmpty() && owner->FindComponent(c->Name())) c->SetName(UniqueName(c.get()));
        for (TComponent* b : brought) {
            if (!b->Name().isEmpty() && owner->FindComponent(b->Name())) b->SetName(UniqueName(b));
            b->setParent(owner);
        }
        // Given up by the smart pointer here, since from the next line on the owner holds it.
        TComponent* pasted = c.release();
        pasted->setParent(owner);
        // The visual parent is set just when both sides are TZuvObject; any other component is
        // merely owned.
        if (auto* object = dynamic_cast<TZuvObject*>(pasted))
            if (auto* zuvParent = dynamic_cast<TZuvObject*>(parent)) object->SetParent(zuvParent);
        if (components) components->Add(pasted);
    }
}

// Takes over whichever designer opens, without comparing it with the present one. The component
// designer becomes the active one, or null if none is active.
void TZuvDesignWindow::DesignerOpened(const IPtr<IDesigner>& designer, bool)
{
    FDesigner = designer;
    FComponentDesigner = ActiveComponentDesigner();
}

void TZuvDesignWindow::DesignerClosed(const IPtr<IDesigner>& designer, bool)
{
    if (designer == FDesigner) {
        FDesigner = nullptr;
        FComponentDesigner = nullptr;
    } else if (!FDesigner) {
        FComponentDesigner = nullptr;
    }
    // Another designer closed: the window stays bound.
}

// showing_ records the last WindowShow() or WindowHide(), not the real visibility, so hiding has
// an effect only after WindowShow().
void TZuvDesignWindow::WindowHide()
{
    if (!showing_) return;
    Hide();
    showing_ = false;
}

void TZuvDesignWindow::WindowShow()
{
    if (showing_) return;
    Show();
    showing_ = true;
}

QList<TZuvDesignWindow*> TZuvDesignWindow::Windows() { return windows(); }

TExceptionWatcher::TExceptionWatcher()
{
    // The old handler has to be saved before the next line replaces it.
    previous_ = kx::applicationExceptionHandler();
    kx::applicationExceptionHandler() = [this](const std::exception& e) { HandleAppException(e); };
}

// The installed handler captures this object, so it must be gone before the object is. Whatever
// handler is installed by now is replaced with the saved one.
TExceptionWatcher::~TExceptionWatcher() { kx::applicationExceptionHandler() = std::move(previous_); }

void TExceptionWatcher::HandleAppException(const std::exception& e)
{
    // Done before the error is passed on, so these windows do not stay above what the previous
    // handler may show.
    for (TZuvDesignWindow* w : windows()) w->SetStayOnTop(false);
    // The error itself goes where it went before.
    if (previous_) previous_(e);
}

// Null before the first window and after finalization().
TExceptionWatcher* TExceptionWatcher::Instance() { return watcher().get(); }

namespace ZuvDesignWindows {
// Destroying the watcher puts the previous exception handler back. A window built later would
// create a new watcher.
void finalization() { watcher().reset(); }
} // namespace ZuvDesignWindows
