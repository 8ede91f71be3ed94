// The designer's own entries of the local menu: their order for forms and
// data modules, the host's handlers and actions behind them, their state on
// opening, and the two style entries that hand a styled control to the
// style designer through the host's editor registry.
#include "SurfaceFixture.h"

#include "hostdesign/DesignRegistry.h"
#include "hostdesign/HostStrings.h"
#include "kxtest/QtPrinters.h"
#include "loom/QtMenus.h"
#include "zuv/Registration.h"
#include "zuv/Styles.h"

using namespace ZuvSurface;

namespace {

struct MenuHost : TInterfacedObject, ISurfaceHost {
    KX_INTERFACES(ISurfaceHost)
    void ConvertToTileStyle() override {}
    bool CanRevert() override { return revertable; }
    bool CanModify() override { return modifiable; }
    bool GetTextOFM() override { return textForm; }
    void Command(int c) override { commands << c; }
    TComponent* FindGlobalComponent(const QString& name) override
    {
        if (name == QStringLiteral("Broken")) throw Exception(QStringLiteral("no such action"));
        // An unknown name gives null. With the table empty, the menu entries keep their own
        // captions and handlers.
        return actions.value(name);
    }
    bool revertable = false, modifiable = true, textForm = false;
    QList<int> commands;
    // The table does not own the actions; the test that adds them has to keep them alive.
    QHash<QString, TComponent*> actions;
};

// Goes one level deep and leaves out hidden entries, so a position in this list can differ from
// the index in Items().
QStringList captions(TMenuItem* parent)
{
    QStringList list;
    for (int i = 0; i < parent->Count(); ++i)
        if (parent->Items(i)->Visible()) list << parent->Items(i)->Caption();
    return list;
}

struct LocalMenu : SurfaceFixture {
    LocalMenu()
    {
        host = IPtr<MenuHost>(new MenuHost);
        // The surface gets a plain pointer, while the fixture's own member keeps the host alive.
        self->SetHost(host.get());
        // These records are global, so what earlier tests ran or popped up has to be cleared
        // first.
        kx::clearDesignerCommandsRun();
        kx::clearPoppedUpMenus();
    }
    ~LocalMenu() override
    {
        // This body runs before the host member is released and before the base fixture is taken
        // down, so the surface lets go of the host while both still exist.
        self->SetHost(nullptr);
        kx::clearPoppedUpMenus();
    }
    IPtr<MenuHost> host;
};

TEST_F(LocalMenu, AFormsOwnEntriesComeInTheirOrderWithTheirHandlers)
{
    TPopupMenu* menu = self->MakeLocalMenu(1);
    TMenuItem* top = menu->Items();
    EXPECT_EQ(captions(top), (QStringList{kx::sPositionItems, kx::sMenuFlipChildren, kx::sMenuTabOrder,
                                          kx::sMenuCreatOrder, kx::sShowNonVisualComponents, kx::sMenuRevert,
                                          kx::sMenuSaveAsTemplate, kx::sMenuViewAsText, kx::sMenuTextZUV}));
    EXPECT_EQ(captions(top->Items(0)), (QStringList{kx::sMenuAlignToGrid, kx::sMenuAlign, kx::sMenuSize}));
    EXPECT_EQ(captions(top->Items(1)), (QStringList{kx::sSubMenuFlipChildrenAll, kx::sSubMenuFlipChidrenSelected}));
    // Help contexts by position, in the same order as the nine captions above.
    const QList<int> help{0, 30011, 30006, 30008, 30016, 30010, 30007, 30009, 30014};
    for (int i = 0; i < help.size(); ++i) EXPECT_EQ(top->Items(i)->HelpContext(), help[i]) << i;
    EXPECT_EQ(top->Items(0)->Items(2)->HelpContext(), 30004);
    // Each runs its host handler; view as text is design command 4.
    top->Items(0)->Items(1)->Click();
    top->Items(1)->Items(0)->Click();
    top->Items(2)->Click();
    top->Items(4)->Click();
    top->Items(5)->Click();
    top->Items(8)->Click();
    // The record keeps the order of the clicks. Items 3 and 6 were not clicked, so their commands
    // are missing here.
    EXPECT_EQ(kx::designerCommandsRun(),
              (QList<TDesignerCommand>{TDesignerCommand::AlignDialog, TDesignerCommand::FlipChildrenAll,
                                       TDesignerCommand::TabOrderDialog, TDesignerCommand::ShowNonVisualComponents,
                                       TDesignerCommand::RevertComponent, TDesignerCommand::TextOFM}));
    // This entry goes to the surface host's Command and not to the handlers recorded above.
    top->Items(7)->Click();
    EXPECT_EQ(host->commands, QList<int>{4});
}

TEST_F(LocalMenu, OpeningSetsTheStatesTheSurfaceHostReports)
{
    // Two rounds with opposite values show that each opening sets the states afresh, both on and
    // off.
    for (const bool on : {true, false}) {
        host->revertable = on;
        // Set against the other two flags, so an entry that followed the wrong one would be
        // noticed.
        host->modifiable = !on;
        host->textForm = on;
        self->ShowLocalMenu({10, 10});
        TMenuItem* top = self->LocalMenu()->Items();
        EXPECT_EQ(top->Find(kx::sMenuRevert)->Enabled(), on);
        EXPECT_EQ(top->Find(kx::sMenuViewAsText)->Enabled(), !on);
        EXPECT_EQ(top->Find(kx::sMenuSaveAsTemplate)->Enabled(), !on);
        EXPECT_EQ(top->Find(kx::sMenuTextZUV)->Checked(), on);
    }
}

TEST_F(LocalMenu, AnIDEActionOfTheCommandsNameTakesTheEntrysPlace)
{
    TComponent owner;
    auto* action = new TAction(&owner);
    action->SetCaption(QStringLiteral("Align (IDE)"));
    // The look-up goes by command name; this is the one behind the Align entry.
    host->actions.insert(QStringLiteral("EditAlignCommand"), action);
    TPopupMenu* menu = self->MakeLocalMenu(1);
    TMenuItem* align = menu->Items()->Items(0)->Items(1);
    // The entry takes over the action itself and, with it, the action's caption.
    EXPECT_EQ(align->Action(), action);
    EXPECT_EQ(align->Caption(), QStringLiteral("Align (IDE)"));
    // A failing look-up counts as none.
    host->actions.clear();
    host->actions.insert(QStringLiteral("EditSizeCommand"), &owner); // not an action
    // Built again because the table has changed. The name is now found, but the component is no
    // TAction, so Size keeps its own caption and has no action.
    menu = self->MakeLocalMenu(1);
    EXPECT_EQ(menu->Items()->Items(0)->Items(2)->Action(), nullptr);
    EXPECT_EQ(menu->Items()->Items(0)->Items(2)->Caption(), kx::sMenuSize);
}

TEST_F(LocalMenu, TheHostBuildsAndShowsItThroughTheLocalMenuInterfaces)
{
    IPtr<IDesignLocalMenu140> local = Supports<IDesignLocalMenu140>(surface);
    ASSERT_TRUE(local);
    EXPECT_TRUE(Supports<IDesignLocalMenu>(surface));
    IPtr<IPopupMenu> own = local->BuildLocalMenu(lmDesignerItems);
    ASSERT_TRUE(own && own->GetItems());
    QStringList shown;
    for (int i = 0; i < own->GetItems()->GetCount(); ++i)
        if (own->GetItems()->GetItem(i)->GetVisible()) shown << own->GetItems()->GetItem(i)->GetCaption();
    // Both sides leave out hidden entries, so the menu seen through the interfaces must match the
    // designer's own.
    EXPECT_EQ(shown, captions(self->LocalMenu()->Items()));
    // value() gives an empty string if the list is too short, so this fails cleanly instead of
    // reading past the end.
    EXPECT_EQ(shown.value(5), kx::sMenuRevert);
    // A click through the interface has to run the same command as a click on the menu item
    // itself.
    own->GetItems()->GetItem(5)->Click();
    EXPECT_EQ(kx::designerCommandsRun(), QList<TDesignerCommand>{TDesignerCommand::RevertComponent});

    // A selection of the caller's, not the designer's: one styled control
    // brings the style entries.
    auto* bar = add<Zuv::TScrollBar>(QStringLiteral("ScrollBar1"), nullptr, 10, 10, 100, 20);
    // With the designer's own selection empty, the style entries can come only from the selection
    // passed in.
    designer->ClearSelection();
    IPtr<IDesignerSelections> given(new TDesignerSelections);
    given->Add(bar);
    IPtr<IPopupMenu> forBar = local->BuildLocalMenuFor(given, lmAll);
    const int count = forBar->GetItems()->GetCount();
    EXPECT_EQ(forBar->GetItems()->GetItem(count - 1)->GetCaption(), QStringLiteral("Edit Default Style..."));
    // Goes by the designer's selection, which is empty, so the last entry is not a style one. It
    // also replaces the menu that forBar stands for.
    IPtr<IPopupMenu> none = local->BuildLocalMenu(lmAll);
    EXPECT_NE(none->GetItems()->GetItem(none->GetItems()->GetCount() - 1)->GetCaption(),
              QStringLiteral("Edit Default Style..."));
    // The menu of an earlier build went with it.
    EXPECT_FALSE(forBar->GetItems());
    // The caller may still hold the old interface. Popping it up must do nothing, since its menu
    // is gone.
    forBar->Popup(1, 2);
    EXPECT_TRUE(kx::poppedUpMenus().isEmpty());

    // Shown from the keyboard with nothing selected: at the form's client origin.
    local->ShowLocalMenu(-1, -1);
    ASSERT_EQ(kx::poppedUpMenus().size(), 1);
    // (-1, -1) is not used as a position; the form's origin is used instead, turned into screen
    // coordinates.
    EXPECT_EQ(kx::poppedUpMenus().first().Point, self->ClientToScreen(QPoint(0, 0)));
    local->BuildLocalMenu(lmVerbs)->Popup(30, 40);
    // A real position is passed on as it is.
    EXPECT_EQ(kx::poppedUpMenus().last().Point, QPoint(30, 40));
}

// Sets up the surface by hand instead of using the fixture, because the root is a data module
// shown in a separate container form.
TEST(LocalMenuOfADataModule, ADataModuleGetsTheShortList)
{
    Zuv::TDataModule module;
    module.SetName(QStringLiteral("DataModule1"));
    Zuv::TForm container;
    IPtr<TRootDesigner> designer(new TRootDesigner(&module));
    IPtr<IHostForm> hostForm(new ZuvRootDesigner::TZuvHostFormWrapper(&container, {}));
    IPtr<IComponentDesignSurface> surface =
        GetZuvDesignSurface(hostForm, &container, &module, nullptr, {}, designer.get());
    // A plain pointer to the object that surface holds, so it is good for as long as surface is.
    auto* self = dynamic_cast<TZuvDesignSurface*>(surface.get());
    TPopupMenu* menu = self->MakeLocalMenu(15);
    // Align to Grid and Align stand at the top level here, where a form has them in a submenu. The
    // flip, tab order and show entries are missing.
    EXPECT_EQ(captions(menu->Items()),
              (QStringList{kx::sMenuAlignToGrid, kx::sMenuRevert, kx::sMenuAlign, kx::sMenuCreatOrder,
                           kx::sMenuSaveAsTemplate, kx::sMenuViewAsText, kx::sMenuTextZUV}));
    // Closed while the designer, the container and the module still exist; they are locals and go
    // when the test returns.
    self->Close();
}

// The style designer's stand-in: the style book's editor, as the host's
// registry hands it out.
struct StyleBookEditor : TComponentEditor {
    using TComponentEditor::TComponentEditor;
    static const TComponentEditorClassInfo Class;
    // Shared by all editors of this class and kept between tests, so a test that reads it clears
    // it first.
    static inline QList<Zuv::TStyleBookDesignInfo> edited;
    void Edit() override
    {
        // Stores a copy of the info as it is at this moment. A component that is no style book
        // leaves nothing in the list.
        if (auto* book = dynamic_cast<Zuv::TStyleBook*>(GetComponent())) edited << book->DesignInfo;
    }
};
// The registry gets a function that makes the editor for a given component and designer, so it
// needs no knowledge of the class.
const TComponentEditorClassInfo StyleBookEditor::Class{
    "StyleBookEditor", [](TComponent* c, const IPtr<IDesigner>& d) { return new StyleBookEditor(c, d); }};

TEST_F(LocalMenu, AStyledControlOffersItsStylesAndAFormWithoutBookGetsOne)
{
    kx::RegistrationList regs;
    regs << kx::addComponentEditor(Zuv::FindZuvClass(QStringLiteral("TStyleBook")), &StyleBookEditor::Class);
    StyleBookEditor::edited.clear();
    auto* bar = add<Zuv::TScrollBar>(QStringLiteral("ScrollBar1"), nullptr, 10, 10, 100, 20);
    Zuv::TLayout* plain = add(QStringLiteral("Layout1"), nullptr, 10, 50, 100, 20);
    designer->SelectComponent(plain);
    // A layout has no style of its own to edit, so the entries stay away.
    EXPECT_FALSE(captions(self->MakeLocalMenu(15)->Items()).contains(QStringLiteral("Edit Custom Style...")));
    designer->SelectComponent(bar);
    TPopupMenu* menu = self->MakeLocalMenu(15);
    QStringList shown = captions(menu->Items());
    // Guards the mid() below, which counts back three from the end.
    ASSERT_GE(shown.size(), 3);
    EXPECT_EQ(shown.mid(shown.size() - 3), (QStringList{QStringLiteral("-"), QStringLiteral("Edit Custom Style..."),
                                                        QStringLiteral("Edit Default Style...")}));
    // The form starts without a book, so the click below has to make one.
    EXPECT_FALSE(form.StyleBook);
    menu->Items()->Find(QStringLiteral("Edit Custom Style..."))->Click();
    ASSERT_TRUE(form.StyleBook);
    Zuv::TStyleBook* book = form.StyleBook.data();
    // The form owns the new book, so the test does not delete it.
    EXPECT_EQ(book->Owner(), &form);
    EXPECT_EQ(book->Name(), QStringLiteral("StyleBook1"));
    // Making the book also moves the selection to it, which is why the bar is selected again
    // further down.
    EXPECT_EQ(selection(), QList<TPersistent*>{book});
    ASSERT_EQ(StyleBookEditor::edited.size(), 1);
    // Refers into the list itself. The second click appends to that list and may move its
    // contents, so this must not be used after it.
    const Zuv::TStyleBookDesignInfo& info = StyleBookEditor::edited.first();
    EXPECT_EQ(info.ClassName, QStringLiteral("TScrollBar"));
    EXPECT_EQ(info.ComponentName, QStringLiteral("ScrollBar1"));
    EXPECT_EQ(info.DefaultStyleLookup, bar->GetDefaultStyleLookupName());
    EXPECT_TRUE(info.CustomStyle);
    EXPECT_TRUE(info.CreatedBook);
    EXPECT_EQ(info.Control, bar);
    // Again, for the default style: the form's book is used.
    designer->SelectComponent(bar);
    self->MakeLocalMenu(15)->Items()->Find(QStringLiteral("Edit Default Style..."))->Click();
    ASSERT_EQ(StyleBookEditor::edited.size(), 2);
    EXPECT_FALSE(StyleBookEditor::edited.last().CustomStyle);
    // False this time, because the book from the first click was found; the same pointer is
    // checked next.
    EXPECT_FALSE(StyleBookEditor::edited.last().CreatedBook);
    EXPECT_EQ(form.StyleBook, book);
    regs.reset();
}

TEST_F(LocalMenu, AStyleMadeForMobilePlatformsIsNotOfferedForEditing)
{
    auto* bar = add<Zuv::TScrollBar>(QStringLiteral("ScrollBar1"), nullptr, 10, 10, 100, 20);
    auto* book = new Zuv::TStyleBook(&form);
    book->SetName(QStringLiteral("StyleBook1"));
    form.StyleBook = book;
    // The description belongs to the container from here on, and the container goes to the book's
    // item with the move below. The plain pointer stays usable because the item keeps the style.
    auto style = std::make_unique<Zuv::TStyleContainer>();
    auto* description = new Zuv::TStyleDescription(style.get());
    description->SetParent(style.get());
    description->MobilePlatform = true;
    book->AddStyleItem()->SetStyle(std::move(style));
    // Makes the item just added the current one, so its description is the one that counts.
    book->SetCurrentItemIndex(0);
    designer->SelectComponent(bar);
    EXPECT_FALSE(captions(self->MakeLocalMenu(15)->Items()).contains(QStringLiteral("Edit Custom Style...")));
    // Changing just this flag brings the entry back, which shows that the flag decides and not the
    // book or the control.
    description->MobilePlatform = false;
    EXPECT_TRUE(captions(self->MakeLocalMenu(15)->Items()).contains(QStringLiteral("Edit Custom Style...")));
}

} // namespace
