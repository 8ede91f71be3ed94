// The style designer's tool bar: the platform list, the commands and their
// file dialogs, adding a platform through its dialog, the custom-style
// generator, zoom and backgrounds.
#include "mdstyleeditor/ZuvSelectPlatform.h"
#include "mdstyleeditor/ZuvStyleDesignerFrm.h"
#include "mdstyleeditor/ZuvStyleDesignerToolbar.h"

#include "loom/Dialogs.h"
#include "zuv/Registration.h"
#include "zuv/Styles.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A controller that records what the tool bar asks of it.
class TRecordingHost : public IStyleDesignerToolbarHost {
public:
    Zuv::TStyleBook* DesignBook() override { return &book; }
    // Taken from the book, so a style object that a test puts into the book is what the tool bar
    // finds.
    TZuvObject* DesignStyle() override { return book.Style(); }
    TStyleDesignerForm* DesignForm() override { return form; }
    TComponent* DesignerRoot() override { return &root; }
    bool CustomStyleDesigning() override { return custom; }
    bool PlatformStyleDesigning() override { return platformStyle; }
    // Each command is noted as its name, followed by its argument if it has one, so a test can
    // compare both the calls and their order.
    void CreateStyle() override { calls << "CreateStyle"; }
    void LoadStyle(const QString& f) override { calls << "LoadStyle " + f; }
    void AddStyle(const QString& f) override { calls << "AddStyle " + f; }
    void SaveStyle(const QString& f) override { calls << "SaveStyle " + f; }
    void ApplyStyle() override { calls << "ApplyStyle"; }
    void AddNewPlatform(const QString& p) override { calls << "AddNewPlatform " + p; }
    void ChangePlatform(const QString& p) override { calls << "ChangePlatform " + p; }
    void DeletePlatform() override { calls << "DeletePlatform"; }
    // This call has no argument: the request travels in the book's DesignInfo. Reading the
    // component name at the moment of the call shows whether the tool bar filled it in beforehand.
    void CreateCustomStyle() override { calls << "CreateCustomStyle " + book.DesignInfo.ComponentName; }

    Zuv::TStyleBook book;
    TComponent root;
    // Null until a test makes a form. A test that sets it clears it again, because the host
    // outlives that local form.
    TStyleDesignerForm* form = nullptr;
    bool custom = false;
    bool platformStyle = false;
    QStringList calls;
};

// Starts each test with a book of two platforms, the unnamed one and Android, with Android current
// and the list already filled. Dialogs are answered from kx::DialogScript, which is shared between
// tests and therefore cleared before and after each.
class StyleToolbarTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Zuv::RegisterZuvClasses();
        kx::DialogScript::clear();
        for (const char* p : {"", "Android"}) host.book.AddStyleItem()->Platform = QString::fromLatin1(p);
        host.book.SetCurrentItemIndex(1);
        toolbar = std::make_unique<TStyleDesignerToolbar>(nullptr, &host);
        toolbar->UpdatePlatforms();
    }
    void TearDown() override { kx::DialogScript::clear(); }
    // Triggers the action by its name, without a click on a button.
    void run(const char* action) { toolbar->Action(QString::fromLatin1(action))->trigger(); }

    // The tool bar keeps a pointer to the host, so the host is declared first and destroyed last.
    TRecordingHost host;
    std::unique_ptr<TStyleDesignerToolbar> toolbar;
};

QStringList boxItems(QComboBox* box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i) out << box->itemText(i);
    return out;
}

} // namespace

TEST_F(StyleToolbarTest, ThePlatformListShowsTheItemsAndAPersonsChoiceChangesThePlatform)
{
    // The item with the empty platform name is shown as "Default".
    EXPECT_EQ(boxItems(toolbar->PlatformBox()), (QStringList{"Default", "Android"}));
    EXPECT_EQ(toolbar->PlatformBox()->currentIndex(), 1);
    EXPECT_TRUE(host.calls.isEmpty()) << "filling the list changes nothing";
    // The list stood at 1, so this is a real change. The host receives the shown text "Default",
    // not the item's empty name.
    toolbar->PlatformBox()->setCurrentIndex(0);
    EXPECT_EQ(host.calls, QStringList{"ChangePlatform Default"});

    toolbar->UpdateActions();
    EXPECT_TRUE(toolbar->Action("PlatformDelete")->isEnabled());
    // Removes the unnamed item and leaves Android alone. The enabled state is read only after
    // UpdateActions has worked it out again.
    host.book.DeleteStyleItem(0);
    toolbar->UpdatePlatforms();
    toolbar->UpdateActions();
    EXPECT_FALSE(toolbar->Action("PlatformDelete")->isEnabled()) << "one platform cannot be deleted";
    run("PlatformDelete");
    // Still only the ChangePlatform call from before: neither refilling the list nor the disabled
    // command reached the host.
    EXPECT_EQ(host.calls.size(), 1);
}

TEST_F(StyleToolbarTest, TheFileCommandsUseTheirFiltersAndHandTheChosenFileOn)
{
    // An answer is queued before the command that opens the dialog, since the command uses it up
    // while it runs.
    kx::DialogScript::pushText("/tmp/a.style");
    run("OpenStyle");
    kx::DialogScript::pushText("/tmp/b.fsf");
    run("AddStyle");
    kx::DialogScript::pushText("/tmp/plain");
    run("SaveStyle");
    // The cancelled save shows a dialog but leaves no call, so the list below has a single
    // SaveStyle.
    kx::DialogScript::push(mrCancel);
    run("SaveStyle");
    run("CreateStyle");
    run("ApplyStyle");
    EXPECT_EQ(host.calls, (QStringList{"LoadStyle /tmp/a.style", "AddStyle /tmp/b.fsf", "SaveStyle /tmp/plain",
                                       "CreateStyle", "ApplyStyle"}))
        << "a name without extension goes to the controller as it is (it saves binary)";
    const QList<kx::DialogRecord> asked = kx::DialogScript::asked();
    // Six commands, four dialogs: open, add and two saves. CreateStyle and ApplyStyle ask nothing.
    ASSERT_EQ(asked.size(), 4);
    EXPECT_EQ(asked[0].filter, "VozaRurevo Style|*.style;*.fsf");
    EXPECT_EQ(asked[1].filter, "VozaRurevo Style|*.style;*.fsf");
    EXPECT_EQ(asked[2].filter, "VozaRurevo Style|*.style|VozaRurevo Style Binary|*.fsf");
    EXPECT_EQ(asked[2].kind, kx::DialogKind::SaveFile);
}

TEST_F(StyleToolbarTest, AddingAPlatformOffersThoseNotPresentAndNoneWhenAllFourAre)
{
    // The function in the answer gets the open dialog, checks what it offers and picks a row; mrOk
    // then accepts that choice. Android is missing from the offer because the book has it, while
    // the unnamed item takes nothing away.
    kx::DialogScript::push(kx::DialogAnswer{mrOk, {}, {}, {}, [](QWidget* form) {
                                                auto* dialog = static_cast<TSelectPlatformFrm*>(form);
                                                QStringList offered;
                                                for (int i = 0; i < dialog->PlatformList->count(); ++i)
                                                    offered << dialog->PlatformList->item(i)->text();
                                                EXPECT_EQ(offered, (QStringList{"Windows", "OSX", "iOS"}));
                                                EXPECT_EQ(dialog->PlatformList->currentRow(), 0);
                                                EXPECT_EQ(dialog->windowTitle(), "Select New Platform");
                                                // Row 2 is "iOS", the name expected in the calls
                                                // below. The dialog opens on row 0, so a choice that
                                                // was ignored would give "Windows".
                                                dialog->PlatformList->setCurrentRow(2);
                                            }});
    run("PlatformAdd");
    // The new platform is added first and then made the current one.
    EXPECT_EQ(host.calls, (QStringList{"AddNewPlatform iOS", "ChangePlatform iOS"}));

    kx::DialogScript::push(mrCancel);
    run("PlatformAdd");
    EXPECT_EQ(host.calls.size(), 2) << "a cancelled dialog adds nothing";

    // The host only records AddNewPlatform, so the book still lacks iOS here and all three items
    // are added by hand.
    for (const char* p : {"Windows", "OSX", "iOS"}) host.book.AddStyleItem()->Platform = QString::fromLatin1(p);
    toolbar->UpdatePlatforms();
    // Forgets the two dialogs shown so far, so the one record left is the message.
    kx::DialogScript::clearAsked();
    run("PlatformAdd");
    EXPECT_EQ(host.calls.size(), 2);
    const QList<kx::DialogRecord> asked = kx::DialogScript::asked();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].text, "No additional platforms are available.");
}

TEST_F(StyleToolbarTest, TheGeneratorListsControlsWhoseStyleTheBookLacksAndAsksForTheirCustomStyle)
{
    // The button's style is in the book and the edit's is not, so only "Edit1Style" should be
    // offered.
    auto* styled = new Zuv::TLayout(nullptr);
    styled->StyleName = "Button1Style";
    styled->SetParent(host.book.Style());
    auto* button = new Zuv::TButton(&host.root);
    button->SetName("Button1");
    button->StyleLookup = "Button1Style";
    auto* edit = new Zuv::TEdit(&host.root);
    edit->SetName("Edit1");
    edit->StyleLookup = "Edit1Style";
    new Zuv::TRectangle(&host.root); // no styled control
    // Set beforehand to see that the flag survives when the tool bar writes the new request.
    host.book.DesignInfo.CreatedBook = true;

    // The menu is filled by UpdateActions, so it has to run after the controls and styles are in
    // place.
    toolbar->UpdateActions();
    ASSERT_EQ(toolbar->CreateStyleMenu()->actions().size(), 1);
    EXPECT_EQ(toolbar->CreateStyleMenu()->actions()[0]->text(), "Edit1Style");
    EXPECT_TRUE(toolbar->Action("CustomStyleCreate")->isEnabled());
    toolbar->CreateStyleMenu()->actions()[0]->trigger();
    // The name Edit1 comes from DesignInfo, so the request was complete before the host was
    // called.
    EXPECT_EQ(host.calls, QStringList{"CreateCustomStyle Edit1"});
    const Zuv::TStyleBookDesignInfo& info = host.book.DesignInfo;
    EXPECT_TRUE(info.CustomStyle);
    EXPECT_EQ(info.DefaultStyleLookup, edit->GetDefaultStyleLookupName());
    EXPECT_EQ(info.StyleLookup, "Edit1Style");
    EXPECT_EQ(info.Control, edit);
    EXPECT_TRUE(info.CreatedBook);
    // The request names the control itself and leaves the class name empty.
    EXPECT_TRUE(info.ClassName.isEmpty());

    auto* editStyle = new Zuv::TLayout(nullptr);
    editStyle->StyleName = "Edit1Style";
    editStyle->SetParent(host.book.Style());
    // With both styles in the book the menu has nothing to offer, and its command is switched off.
    toolbar->UpdateActions();
    EXPECT_TRUE(toolbar->CreateStyleMenu()->actions().isEmpty());
    EXPECT_FALSE(toolbar->Action("CustomStyleCreate")->isEnabled());
}

TEST_F(StyleToolbarTest, ZoomAndBackgroundGoToTheDesignFormAndShowThere)
{
    // Declared before the form, which holds a plain pointer to it, so the style is destroyed after
    // the form.
    auto style = std::make_unique<Zuv::TStyleContainer>();
    TStyleDesignerForm form({}, {}, style.get(), nullptr, nullptr);
    host.form = &form;
    toolbar->UpdateActions();
    // The form starts at its smallest scale, so only zooming in is possible.
    EXPECT_FALSE(toolbar->Action("ZoomOut")->isEnabled());
    run("ZoomIn");
    EXPECT_EQ(form.DesignScale(), 2.0);
    EXPECT_EQ(toolbar->ZoomLabel()->text(), "200%");
    toolbar->UpdateActions();
    EXPECT_TRUE(toolbar->Action("ZoomOut")->isEnabled());
    // From 2.0, eight more steps are enough to reach the upper limit, where ZoomIn is switched
    // off.
    for (int i = 0; i < 8; ++i) run("ZoomIn");
    toolbar->UpdateActions();
    EXPECT_FALSE(toolbar->Action("ZoomIn")->isEnabled()) << "at 10";

    // The chess pattern is the starting background. The three background actions exclude each
    // other, so choosing one unchecks the one before.
    EXPECT_TRUE(toolbar->Action("BackChess")->isChecked());
    run("BackBlack");
    EXPECT_EQ(form.Background(), TDesignBackground::dbBlack);
    EXPECT_TRUE(toolbar->Action("BackBlack")->isChecked());
    EXPECT_FALSE(toolbar->Action("BackChess")->isChecked());
    run("BackWhite");
    EXPECT_EQ(form.Background(), TDesignBackground::dbWhite);
    EXPECT_FALSE(toolbar->Action("BackBlack")->isChecked());
    // The form dies with this test while the host lives on in the fixture, so the pointer is taken
    // back first.
    host.form = nullptr;
}
