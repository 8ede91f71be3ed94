// The to-do list's commands (IDEToDoCmd.h).
#include "tasklist/IDEToDoCmd.h"

#include "tasklist/IDEToDoAddDlg.h"
#include "tasklist/IDEToDoForm.h"
#include "tasklist/IDEToDoList.h"
#include "tasklist/IDEToDoTableDlg.h"

#include "hostcore/HostEvents.h"
#include "hostdesign/DesktopForms.h"
#include "hostdesign/DocumentModules.h"
#include "hostdesign/EditWindows.h"
#include "hostdesign/EditorAPI.h"
#include "hostdesign/IDERegistry.h"
#include "hostdesign/Idetodointf.h"
#include "hostdesign/RegistrationHandles.h"
#include "hostdesign/ToolsAPI.h"
#include "loom/Dialogs.h"
#include "rtl/Exceptions.h"

#include <QPainter>
#include <QPixmap>
#include <QPointer>

namespace {

// Adds the to-do list's two commands to the host: one shows the list window, the other inserts a
// new to-do comment into the current file. IDERegister runs ProductStartup at once or when the
// main form is created; that builds the single TToDoCommands object kept here, places its menu
// items and creates the list. The object's Registrations hold what was added to the host, and its
// destructor takes them back. finalization undoes everything in a fixed order.
QPointer<TToDoCommands>& tcCommands()
{
    static QPointer<TToDoCommands> commands;
    return commands;
}

// Holds the handler that waits for the main form. Resetting it cancels the wait; both
// ProductStartup and finalization do so.
kx::RegistrationHandle& tcStartupEvent()
{
    static kx::RegistrationHandle handle;
    return handle;
}

// Finds the updater of the current module, null when there is none to use. A caller that also
// needs the module gets it through the pointer, so both come from the same lookup even if the
// current module changes later.
IPtr<IToDoUpdater> tcActiveUpdater(IPtr<TDocumentModule>* Module = nullptr)
{
    const IPtr<TDocumentModule> module = kx::currentModule();
    if (Module) *Module = module;
    return Supports<IToDoUpdater>(module);
}

// The View command's picture: a small ticked list.
QIcon tcViewImage()
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(Qt::darkGray);
    p.drawRect(1, 1, 13, 13);
    p.setPen(Qt::darkGreen);
    p.drawLine(3, 7, 6, 11);
    p.drawLine(6, 11, 12, 3);
    return QIcon(pm);
}

// The View menu: after the first of the host's tool-window items that
// exists; else under Tool Windows, made before Desktops when missing.
void tcPlaceViewItem(TToDoCommands* C, const IPtr<INTAServices>& Nta)
{
    for (const char* after :
         {"ViewMessagesItem", "ViewToolPaletteItem", "ViewObjInspItem", "ViewStructureItem", "ViewPrjMgrItem"})
        if (Nta->FindMenuItem(QString::fromLatin1(after))) {
            C->Registrations << kx::addActionMenu(QString::fromLatin1(after), C->ViewToDoListCommand,
                                                  C->ViewToDoListItem, true, false);
            return;
        }
    // The two flags choose the place relative to the named item: true, false puts the new item
    // after it; false, false before it; true, true inside it. Tool Windows has to be registered
    // first, because the next call looks it up by name as the parent.
    if (!Nta->FindMenuItem(QStringLiteral("ViewToolWindowsItem")))
        C->Registrations << kx::addActionMenu(QStringLiteral("ViewDesktopsMenu"), nullptr, C->ViewToolWindowsItem,
                                              false, false);
    C->Registrations << kx::addActionMenu(QStringLiteral("ViewToolWindowsItem"), C->ViewToDoListCommand,
                                          C->ViewToDoListItem, true, true);
}

} // namespace

TToDoCommands::TToDoCommands(TComponent* Owner) : TComponent(Owner)
{
    SetName(QStringLiteral("ToDoCommands"));
    ImageList1 = new TImageList(this);
    ImageList1->SetName(QStringLiteral("ImageList1"));
    ImageList1->Add(tcViewImage());
    ActionList1 = new TActionList(this);
    ActionList1->SetName(QStringLiteral("ActionList1"));
    PopupMenu1 = new TPopupMenu(this);
    PopupMenu1->SetName(QStringLiteral("PopupMenu1"));

    ViewToDoListCommand = new TAction(this);
    ViewToDoListCommand->SetName(QStringLiteral("ViewToDoListCommand"));
    ViewToDoListCommand->SetCategory(QStringLiteral("View"));
    ViewToDoListCommand->SetCaption(QStringLiteral("To-Do &List"));
    ViewToDoListCommand->SetHint(QStringLiteral("View To-Do List"));
    ViewToDoListCommand->SetHelpContext(6000);
    // Index 0 is the picture added to ImageList1 above, so that one has to stay first.
    ViewToDoListCommand->SetImageIndex(0);
    ViewToDoListCommand->OnExecute = [this](TComponent*) { ViewToDoListCommandExecute(); };
    ActionList1->AddAction(ViewToDoListCommand);

    EditAddToDoItemCommand = new TAction(this);
    EditAddToDoItemCommand->SetName(QStringLiteral("EditAddToDoItemCommand"));
    EditAddToDoItemCommand->SetCategory(QStringLiteral("Edit"));
    EditAddToDoItemCommand->SetCaption(QStringLiteral("Add To-Do It&em..."));
    EditAddToDoItemCommand->SetHelpContext(6001);
    EditAddToDoItemCommand->OnUpdate = [this](TComponent*) { EditAddToDoItemCommandUpdate(); };
    EditAddToDoItemCommand->OnExecute = [this](TComponent*) { EditAddToDoItemCommandExecute(); };
    ActionList1->AddAction(EditAddToDoItemCommand);

    ViewToolWindowsItem = new TMenuItem(this);
    ViewToolWindowsItem->SetName(QStringLiteral("ViewToolWindowsItem"));
    ViewToolWindowsItem->SetCaption(QStringLiteral("&Tool Windows"));
    ViewToDoListItem = new TMenuItem(this);
    ViewToDoListItem->SetName(QStringLiteral("ViewToDoListItem"));
    ViewToDoListItem->SetAction(ViewToDoListCommand);

    // The host's desktop finds, creates and restores the window through
    // this field.
    Registrations << kx::addFieldAddress(QStringLiteral("ToDoListWindow"), &ToDoListWindow());
}

// The registrations go first, while the menu items and actions they refer to still exist. The
// shared pointer is cleared only if it refers to this object.
TToDoCommands::~TToDoCommands()
{
    Registrations.reset();
    IDEToDoList::FreeToDoList();
    if (tcCommands() == this) tcCommands() = nullptr;
}

// The window is made on first use and kept in the variable whose address was given to the host's
// desktop, so a window the desktop has already created is reused here.
void TToDoCommands::ViewToDoListCommandExecute()
{
    if (!ToDoListWindow()) ToDoListWindow() = new TToDoListWindow(Application());
    FocusWindow(ToDoListWindow());
}

// The command is enabled only while the current module offers an updater; Execute checks again for
// itself.
void TToDoCommands::EditAddToDoItemCommandUpdate() { EditAddToDoItemCommand->SetEnabled(bool(tcActiveUpdater())); }

void TToDoCommands::EditAddToDoItemCommandExecute()
{
    IPtr<TDocumentModule> module;
    const IPtr<IToDoUpdater> updater = tcActiveUpdater(&module);
    if (!updater) return;
    QString comment = AddToDoItemForm()->Add();
    // An empty text means that the dialog was cancelled, so the file is left alone.
    if (comment.isEmpty()) return;
    updater->MakeComment(comment);
    // The comment goes where the cursor of the file's editor stands.
    const IPtr<TEditBuffer> buffer = module->Buffer();
    TEditView* view = buffer ? buffer->View(0) : nullptr;
    if (!view) return;
    // View 0 is the fallback; the buffer's top view is preferred when it is a TEditView, so that
    // its cursor decides the place.
    if (const IPtr<IOTAEditView> top = buffer->GetTopView())
        if (auto* t = dynamic_cast<TEditView*>(top.get())) view = t;
    const qsizetype offset = view->PosToOffset(view->GetCursorPos());
    // A length of 0 replaces nothing: with the cursor at offset 120 the comment is inserted there
    // and the text after it moves along.
    buffer->Replace(offset, 0, comment);
}

TToDoCommands* ToDoCommands() { return tcCommands(); }

namespace IDEToDoCmd {

// Does its work once: a further call returns while the commands object exists. If a step throws,
// the object is deleted, which takes back the registrations made so far, and the exception goes on
// to the caller. A later call can then start afresh.
void ProductStartup()
{
    tcStartupEvent().reset();
    if (tcCommands()) return;
    auto* commands = new TToDoCommands(Application());
    tcCommands() = commands;
    try {
        const auto nta = Supports<INTAServices>(KestrixIDEServices());
        if (!nta) throw Exception(QStringLiteral("The host's menu services are not available"));
        nta->AddImages(commands->ImageList1);
        tcPlaceViewItem(commands, nta);
        nta->UpdateMenuAccelerators(nta->GetMainMenu());
        if (TEditorActionList* list = EditorActionLists()) list->InsertAction(commands->EditAddToDoItemCommand, -1);
        IDEToDoList::CreateToDoList();
    } catch (...) {
        delete commands;
        tcCommands() = nullptr;
        throw;
    }
}

// When the main form already exists, startup runs at once and its exceptions reach the caller.
// Otherwise it waits for the event, and the handler shows an Exception's message itself instead of
// letting it out into the event's sender.
void IDERegister()
{
    if (kx::mainFormWasCreated()) {
        ProductStartup();
        return;
    }
    tcStartupEvent() = kx::addHandler(MainFormCreated(), [] {
        try {
            ProductStartup();
        } catch (const Exception& e) {
            MessageDlg(e.Message(), mtError, mbOK);
        }
    });
}

// The order matters. The startup handler is dropped first so that it can no longer create the
// commands; the window is deleted before the commands object, whose destructor frees the list.
// Parts that were never created are null, and deleting those does nothing.
void finalization()
{
    tcStartupEvent().reset();
    delete ToDoListWindow();
    delete tcCommands().data();
    FreeAddToDoItemForm();
    FreeTableOptionsDlg();
}

} // namespace IDEToDoCmd
