// The local (right-click) menu of the design surface, built afresh for
// every opening: the verbs of the selected component's editor, of the
// root's custom module and of the selection editors, each group closed by
// a separator, in that order from the top.
#include "mdformdesigner/ZuvMenus.h"
#include "mdformdesigner/ZuvSurface.h"

#include "mdformdesigner/ZuvWidgetDesignForm.h"

#include "hostdesign/ComponentDesigner.h"
#include "hostdesign/ComponentRoot.h"
#include "hostdesign/HostStrings.h"
#include "loom/Classes.h"
#include "zuv/Controls.h"
#include "zuv/Shapes.h"
#include "zuv/Styles.h"

namespace ZuvSurface {

namespace {

constexpr int kVerbHelpContext = 28500;

// Drops the accelerator marks, so that "&Edit" and "Edit" count as the same caption.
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
    // Runs before the new item goes in, or the item would hide itself. As the groups are inserted
    // from the lowest to the topmost, the later one wins: "&Delete" from the component editor
    // hides "delete" from a selection editor. Separators are exempt, since their captions are all
    // alike.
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
    // Tells whether a line has been met since the last visible entry. Hidden entries do not reset
    // it: for line, hidden "Copy", line, "Paste", the second line is hidden. A single line at the
    // very top or bottom stays.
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

// A command entry: a Loom item bound to the IDE's action of that name
// when the surface host knows one, else an item that runs the host's
// handler.
TMenuItem* commandItem(TPopupMenu* menu, ISurfaceHost* host, IDesigner* designer, const char* actionName,
                       const QString& caption, int helpContext, TDesignerCommand command)
{
    auto* item = new TMenuItem(menu);
    TAction* action = nullptr;
    try {
        action = host ? dynamic_cast<TAction*>(host->FindGlobalComponent(QString::fromLatin1(actionName))) : nullptr;
    } catch (const std::exception&) {
        action = nullptr; // a failure counts as no answer
    }
    if (action) {
        // With an action bound, the caption, help context and command passed in go unused; they
        // serve the fallback below.
        item->SetAction(action);
        return item;
    }
    item->SetCaption(caption);
    item->SetHelpContext(helpContext);
    // Holds a bare pointer to the designer, so the entry must not be run once the designer is
    // gone.
    item->OnClick = [command, designer](TComponent*) { RunDesignerCommand(command, designer); };
    return item;
}

TMenuItem* plainItem(TPopupMenu* menu, const QString& caption, int helpContext, TNotifyEvent onClick)
{
    auto* item = new TMenuItem(menu);
    item->SetCaption(caption);
    item->SetHelpContext(helpContext);
    item->OnClick = std::move(onClick);
    return item;
}

TMenuItem* subMenu(TPopupMenu* menu, const QString& caption, int helpContext, std::initializer_list<TMenuItem*> items)
{
    TMenuItem* sub = plainItem(menu, caption, helpContext, {});
    for (TMenuItem* i : items) sub->Add(i);
    return sub;
}

// The form a control is shown in.
Zuv::TCustomForm* sceneOf(TZuvObject* object)
{
    // Starts with the object itself, so a form is its own scene. A null object, or one under no
    // form, gives null.
    for (TZuvObject* o = object; o; o = o->Parent())
        if (auto* form = dynamic_cast<Zuv::TCustomForm*>(o)) return form;
    return nullptr;
}

} // namespace

// Fills the empty menu with the designer's own commands; the verb groups are inserted above them
// later. A TZuvObject root gets the full layout with submenus, another root a flat list without
// size, flip, tab order and the switch for non-visual components.
void TZuvDesignSurface::addDesignerItems(TPopupMenu* menu)
{
    ISurfaceHost* host = Host();
    IDesigner* designer = Designer();
    TMenuItem* top = menu->Items();
    const auto command = [&](const char* action, const QString& caption, int help, TDesignerCommand c) {
        return commandItem(menu, host, designer, action, caption, help, c);
    };
    // These four are held by QPointer because the popup handler below keeps them: an entry deleted
    // in the meantime then reads as null and is skipped.
    QPointer<TMenuItem> revert = plainItem(menu, kx::sMenuRevert, 30010, [designer](TComponent*) {
        RunDesignerCommand(TDesignerCommand::RevertComponent, designer);
    });
    QPointer<TMenuItem> viewAsText = plainItem(menu, kx::sMenuViewAsText, 30009, [this](TComponent*) {
        // Asks for the host at the time of the click, so a surface that has lost its host does
        // nothing.
        if (ISurfaceHost* h = Host()) h->Command(4);
    });
    QPointer<TMenuItem> repository = plainItem(menu, kx::sMenuSaveAsTemplate, 30007, [designer](TComponent*) {
        RunDesignerCommand(TDesignerCommand::SaveTemplateDialog, designer);
    });
    QPointer<TMenuItem> textForm = plainItem(menu, kx::sMenuTextZUV, 30014, [designer](TComponent*) {
        RunDesignerCommand(TDesignerCommand::TextOFM, designer);
    });
    TMenuItem* alignToGrid =
        command("EditAlignGridCommand", kx::sMenuAlignToGrid, 30000, TDesignerCommand::AlignToGrid);
    TMenuItem* align = command("EditAlignCommand", kx::sMenuAlign, 30003, TDesignerCommand::AlignDialog);
    TMenuItem* creationOrder =
        command("EditCreationOrderCommand", kx::sMenuCreatOrder, 30008, TDesignerCommand::CreationOrderDialog);
    if (dynamic_cast<TZuvObject*>(RootComponent())) {
        TMenuItem* size = command("EditSizeCommand", kx::sMenuSize, 30004, TDesignerCommand::SizeDialog);
        top->Add(subMenu(menu, kx::sPositionItems, 0, {alignToGrid, align, size}));
        top->Add(subMenu(menu, kx::sMenuFlipChildren, 30011,
                         {command("EditFlipChildrenAllCommand", kx::sSubMenuFlipChildrenAll, 30012,
                                  TDesignerCommand::FlipChildrenAll),
                          command("EditFlipChildrenSelectedCommand", kx::sSubMenuFlipChidrenSelected, 30013,
                                  TDesignerCommand::FlipChildrenSelected)}));
        top->Add(command("EditTabOrderCommand", kx::sMenuTabOrder, 30006, TDesignerCommand::TabOrderDialog));
        top->Add(creationOrder);
        top->Add(command("ToggleNonVisualComponentVisibilityCommand", kx::sShowNonVisualComponents, 30016,
                         TDesignerCommand::ShowNonVisualComponents));
        for (TMenuItem* i : {revert.data(), repository.data(), viewAsText.data(), textForm.data()}) top->Add(i);
    } else {
        for (TMenuItem* i :
             {alignToGrid, revert.data(), align, creationOrder, repository.data(), viewAsText.data(), textForm.data()})
            top->Add(i);
    }
    // Their state follows the surface host on every opening.
    top->OnPopup = [this, revert, viewAsText, repository, textForm](TMenuItem*) {
        // With no host the entries keep the state they had. The host is asked again here because
        // the menu may be opened some time after it was built.
        ISurfaceHost* h = Host();
        if (!h) return;
        if (revert) revert->SetEnabled(h->CanRevert());
        if (viewAsText) viewAsText->SetEnabled(h->CanModify());
        if (repository) repository->SetEnabled(h->CanModify());
        if (textForm) textForm->SetChecked(h->GetTextOFM());
    };
}

bool TZuvDesignSurface::StyleEntriesOffered(TPersistent* Selected)
{
    auto* control = dynamic_cast<Zuv::TStyledControl*>(Selected);
    // Anything but a styled control fails the cast, null included, and views do not offer style
    // editing.
    if (!control || IsView()) return false;
    Zuv::TCustomForm* scene = sceneOf(control);
    // A single-control design form has no styles of its own to edit.
    if (!scene || dynamic_cast<ZuvWidgetDesignForm::TControlForm*>(scene)) return false;
    // Nor is a style made for mobile platforms edited here.
    Zuv::TStyleBook* book = scene->StyleBook.data();
    TZuvObject* style = nullptr;
    try {
        style = book ? book->Style() : nullptr;
    } catch (const Exception&) {
        // A style book whose stream does not read has no description to refuse by.
    }
    auto* description = dynamic_cast<Zuv::TStyleDescription*>(TStyleManager::FindStyleDescriptor(style));
    // Only a description marked as mobile refuses. No style book, an unreadable one or a style
    // without such a description all leave the entries on offer.
    return !(description && description->MobilePlatform);
}

// Finds or makes the style book that the edit goes to, notes in it what is to be edited, and opens
// its component editor. Custom tells the two menu entries apart and is merely passed on.
void TZuvDesignSurface::EditStyle(Zuv::TStyledControl* Control, bool Custom)
{
    Zuv::TCustomForm* scene = Control ? sceneOf(Control) : nullptr;
    IDesigner* designer = Designer();
    // The control comes from a guarded pointer in the menu and may be null if it was deleted since
    // the menu was built.
    if (!Control || !scene || !designer) return;
    TComponent* root = scene; // the scene's root component
    Zuv::TStyleBookDesignInfo info;
    Zuv::TStyleBook* book = scene->StyleBook.data();
    // A form without an assigned book takes the first one among its components. The assignment
    // stands in the condition, so book is null again when none is found and a new one is made
    // below.
    if (!book)
        for (TComponent* c : root->ComponentList())
            if ((book = dynamic_cast<Zuv::TStyleBook*>(c))) break;
    if (!book) {
        book = new Zuv::TStyleBook(root);
        book->SetName(UniqueName(QStringLiteral("StyleBook")));
        // Noted so that the receiver of the design info can tell a book made for this edit from
        // one that was there.
        info.CreatedBook = true;
        InstanceInserted(book);
    }
    // Also ties a book that was merely found or just made to the form, so the next call takes it
    // directly.
    scene->StyleBook = book;
    TPersistentClass cls = ClassOf(*Control);
    info.ClassName = cls ? QString::fromLatin1(cls->ClassName) : QString();
    info.StyleLookup = Control->StyleLookup;
    info.DefaultStyleLookup = Control->GetDefaultStyleLookupName();
    info.ComponentName = Control->Name();
    info.CustomStyle = Custom;
    info.Control = Control;
    // The editor is given just the book, so the request travels inside it and has to be in place
    // before the book is selected and edited.
    book->DesignInfo = info;
    designer->SelectComponent(book);
    if (IPtr<IComponentEditor> editor = GetComponentEditor(book, IPtr<IDesigner>(designer))) editor->Edit();
}

IPtr<IPopupMenu> TZuvDesignSurface::BuildLocalMenu(int Filter)
{
    return ZuvMenus::IPopupMenuFor(MakeLocalMenu(Filter));
}

IPtr<IPopupMenu> TZuvDesignSurface::BuildLocalMenuFor(const IPtr<IDesignerSelections>& Selection, int Filter)
{
    QList<TPersistent*> selection;
    // A null selection is treated as an empty one, which makes the component group fall back to
    // the root.
    if (Selection)
        for (int i = 0; i < Selection->GetCount(); ++i) selection.append(Selection->Get(i));
    return ZuvMenus::IPopupMenuFor(MakeLocalMenu(selection, Filter));
}

// Filter is a set of bits: 1 the designer's commands and style entries, 2 the custom module's
// verbs, 4 the selection editors' verbs, 8 the component editor's. Filter 9 gives the component
// editor's verbs above the designer's commands. The surface owns the returned menu, and the next
// call destroys it, so callers must not delete or keep it.
TPopupMenu* TZuvDesignSurface::MakeLocalMenu(const QList<TPersistent*>& selection, int Filter)
{
    localMenu_.reset();
    auto menu = std::make_unique<TPopupMenu>();
    const IPtr<IDesigner> designer(Designer());
    if (Filter & 1) addDesignerItems(menu.get());
    // Verbs are inserted from the top, group by group, so that the
    // component editor's come first, then the module's, then the
    // selection editors'.  A verb that raises leaves the menu as it is.
    if (Filter & 4) {
        // The list is shared by the handlers below, which keep it alive and work on the selection
        // as it was when the menu was built.
        IPtr<IDesignerSelections> list(new TDesignerSelections);
        for (TPersistent* p : selection) list->Add(p);
        // Runs on across the editors, so that their verbs keep their order. Two editors with 2 and
        // 1 verbs fill places 0 to 2, and the line goes in at 3, above what was there before.
        // Without verbs no line is added.
        int at = 0;
        for (const IPtr<ISelectionEditor>& editor : GetSelectionEditors(list, designer))
            for (int i = 0; i < editor->GetVerbCount(); ++i) {
                TMenuItem* item = insertVerb(menu.get(), at++, editor->GetVerb(i),
                                             [editor, i, list](TComponent*) { editor->ExecuteVerb(i, list); });
                // Called once the entry is in the menu with its caption and handler, so the editor
                // adjusts the finished item.
                editor->PrepareItem(i, ZuvMenus::IMenuItemFor(item));
            }
        if (at > 0) insertLine(menu.get(), at);
    }
    if (Filter & 2) {
        IPtr<TCustomModule> module;
        // A custom module that is not a TCustomModule comes out null and adds no group.
        if (ISurfaceHost* host = Host())
            module = IPtr<TCustomModule>(dynamic_cast<TCustomModule*>(host->GetCustomModule().get()));
        int at = 0;
        if (module)
            for (int i = 0; i < module->GetVerbCount(); ++i)
                insertVerb(menu.get(), at++, module->GetVerb(i), [module, i](TComponent*) { module->ExecuteVerb(i); });
        if (at > 0) insertLine(menu.get(), at);
    }
    if (Filter & 8) {
        // With one component selected its editor supplies the verbs. With none, several, or a
        // single object that is no component, the root's editor does.
        auto* component = selection.size() == 1 ? dynamic_cast<TComponent*>(selection.first()) : nullptr;
        if (!component) component = RootComponent();
        int at = 0;
        if (IPtr<IComponentEditor> editor =
                component ? GetComponentEditor(component, designer) : IPtr<IComponentEditor>())
            for (int i = 0; i < editor->GetVerbCount(); ++i) {
                TMenuItem* item = insertVerb(menu.get(), at++, editor->GetVerb(i),
                                             [editor, i](TComponent*) { editor->ExecuteVerb(i); });
                editor->PrepareItem(i, ZuvMenus::IMenuItemFor(item));
            }
        if (at > 0) insertLine(menu.get(), at);
    }
    // Has to wait for the groups above: a verb inserted late can hide the entries of an earlier
    // group and leave two lines next to each other.
    collapseSeparators(menu.get());
    // The style entries for one styled control.
    selectedItem_ = nullptr;
    // Set afresh on each build and left null unless exactly one styled control is selected.
    if (selection.size() == 1) selectedItem_ = dynamic_cast<Zuv::TStyledControl*>(selection.first());
    if ((Filter & 1) && selectedItem_ && StyleEntriesOffered(selectedItem_)) {
        insertLine(menu.get(), menu->Items()->Count());
        // The handlers keep this guarded copy and not selectedItem_, which the next build changes.
        // If the control is deleted first, EditStyle gets null and returns.
        QPointer<Zuv::TStyledControl> control = selectedItem_.data();
        // True comes first, so the custom entry stands above the default one.
        for (const bool custom : {true, false}) {
            auto* entry = new TMenuItem(menu.get());
            entry->SetCaption(custom ? QStringLiteral("Edit Custom Style...")
                                     : QStringLiteral("Edit Default Style..."));
            entry->OnClick = [this, control, custom](TComponent*) { EditStyle(control.data(), custom); };
            menu->Items()->Add(entry);
        }
    }
    // Stored only when complete: if building raises on the way, the unfinished menu is freed and
    // localMenu_ stays empty.
    localMenu_ = std::move(menu);
    return localMenu_.get();
}

} // namespace ZuvSurface
