// The host's Edit menu: the edit handler of the focused tool window or dock
// form takes its items, the innermost such window first; without one the
// editor area's current page takes them, its code view included.
#include "hostcore/RegistrationList.h"
#include "hostdesign/DesktopForms.h"
#include "hostdesign/EditHandler.h"
#include "hostdesign/EditWindows.h"
#include "hostdesign/EditorSubViews.h"
#include "hostdesign/EditorViews.h"
#include "hostdesign/EditorWidget.h"
#include "hostdesign/MainMenu.h"
#include "hostdesign/MainWindow.h"
#include "loom/Menus.h"

#include "kxtest/QtPrinters.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLayout>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>

#include <functional>
#include <memory>

namespace {

// A tool window that takes the Edit menu and records what it got.
class THandlerForm : public TDockableToolbarForm, public IEditHandler {
public:
    THandlerForm(const QString& Section) : TDockableToolbarForm(nullptr, Section)
    {
        Field = new QLineEdit(Widget());
        Widget()->layout()->addWidget(Field);
    }
    HResult QueryInterface(const TGUID& iid, void** obj) override
    {
        if (iid == IEditHandler::IID || iid == IInterface::IID) {
            *obj = static_cast<IEditHandler*>(this);
            return S_OK;
        }
        *obj = nullptr;
        return E_NOINTERFACE;
    }
    std::int32_t _AddRef() override { return -1; }
    std::int32_t _Release() override { return -1; }
    bool EditAction(int Action) override
    {
        Actions << Action;
        return true;
    }
    TEditState GetEditState() override { return esCanCopy; }

    QLineEdit* Field;
    QList<int> Actions;
};

// A tool window that does not.
class TPlainForm : public TDockableToolbarForm {
public:
    explicit TPlainForm(const QString& Section) : TDockableToolbarForm(nullptr, Section)
    {
        Field = new QLineEdit(Widget());
        Widget()->layout()->addWidget(Field);
    }
    QLineEdit* Field;
};

bool waitUntil(const std::function<bool()>& Done)
{
    QDeadlineTimer deadline(10000);
    while (!Done() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return Done();
}

// The person puts the keyboard focus into a widget of the shown window.
bool focus(QWidget* Widget)
{
    Widget->window()->activateWindow();
    Widget->setFocus(Qt::MouseFocusReason);
    return waitUntil([&] { return QApplication::focusWidget() == Widget; });
}

bool click(const char* Item)
{
    TMenuItem* item = kx::HostMainMenu()->FindItem(QString::fromLatin1(Item));
    if (!item || !item->OnClick) return false;
    item->Click();
    return true;
}

class EditMenuTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window.reset(kx::CreateHostMainWindow());
        window->show();
    }
    void TearDown() override
    {
        kx::closeAllEditors();
        window.reset();
    }
    std::unique_ptr<QMainWindow> window;
};

TEST_F(EditMenuTest, TheFocusedWindowsHandlerTakesTheEditMenuInnermostFirst)
{
    THandlerForm outer(QStringLiteral("OuterView"));
    outer.SetVisible(true);
    ASSERT_TRUE(focus(outer.Field));
    EXPECT_EQ(kx::focusedEditHandler().get(), static_cast<IEditHandler*>(&outer));
    const struct {
        const char* item;
        int action;
    } items[] = {{"EditUndoItem", eaUndo},          {"EditRedoItem", eaRedo},   {"EditCutItem", eaCut},
                 {"EditCopyItem", eaCopy},          {"EditPasteItem", eaPaste}, {"EditDeleteItem", eaDelete},
                 {"EditSelectAllItem", eaSelectAll}};
    for (const auto& i : items) {
        outer.Actions.clear();
        ASSERT_TRUE(click(i.item)) << i.item;
        EXPECT_EQ(outer.Actions, QList<int>{i.action}) << i.item;
    }

    // A window without a handler inside it: the one round it takes the menu.
    TPlainForm plain(QStringLiteral("PlainView"));
    plain.UndockFromMainWindow();
    outer.Widget()->layout()->addWidget(plain.Widget());
    plain.Widget()->show();
    ASSERT_TRUE(focus(plain.Field));
    outer.Actions.clear();
    ASSERT_TRUE(click("EditCopyItem"));
    EXPECT_EQ(outer.Actions, QList<int>{eaCopy});

    // A window with a handler inside it takes the menu before the outer one.
    THandlerForm inner(QStringLiteral("InnerView"));
    inner.UndockFromMainWindow();
    plain.Widget()->layout()->addWidget(inner.Widget());
    inner.Widget()->show();
    ASSERT_TRUE(focus(inner.Field));
    outer.Actions.clear();
    ASSERT_TRUE(click("EditPasteItem"));
    EXPECT_EQ(inner.Actions, QList<int>{eaPaste});
    EXPECT_TRUE(outer.Actions.isEmpty());
}

TEST_F(EditMenuTest, WithoutAFocusedHandlerTheCodePageInFrontTakesTheEditMenu)
{
    THandlerForm tool(QStringLiteral("ToolView"));
    tool.SetVisible(true);
    const auto buffer = kx::openEditor(QStringLiteral("/src/Unit1.pas"), QStringLiteral("begin end."));
    auto* page = dynamic_cast<TEditorWidget*>(kx::editorArea()->currentWidget());
    ASSERT_TRUE(page);
    ASSERT_TRUE(focus(page));
    EXPECT_FALSE(kx::focusedEditHandler()) << "the code page is no tool window";

    buffer->Replace(0, 5, QStringLiteral("BEGIN"));
    ASSERT_TRUE(click("EditUndoItem"));
    EXPECT_EQ(buffer->Text(), QStringLiteral("begin end."));
    ASSERT_TRUE(click("EditRedoItem"));
    EXPECT_EQ(buffer->Text(), QStringLiteral("BEGIN end."));
    ASSERT_TRUE(click("EditSelectAllItem"));
    ASSERT_TRUE(click("EditCopyItem"));
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("BEGIN end."));
    EXPECT_TRUE(tool.Actions.isEmpty()) << "the tool window without the focus gets nothing";
}

// The editor control a person clicks into is the host's focused one (the
// designers ask it whether to follow their selection); a menu opened over it
// leaves it so, a click into another widget takes it away.
TEST_F(EditMenuTest, TheEditControlAPersonFocusesIsTheFocusedOneUntilAnotherWidgetTakesTheFocus)
{
    TPlainForm tool(QStringLiteral("PlainView"));
    tool.SetVisible(true);
    kx::openEditor(QStringLiteral("/src/Unit1.pas"), QStringLiteral("begin end."));
    auto* page = dynamic_cast<TEditorWidget*>(kx::editorArea()->currentWidget());
    ASSERT_TRUE(page);
    int entered = 0, left = 0;
    const auto onEnter = kx::addHandler(EvEditorControlSetFocus(), [&] { ++entered; });
    const auto onLeave = kx::addHandler(EvEditorControlKillFocus(), [&] { ++left; });

    ASSERT_TRUE(focus(page));
    EXPECT_TRUE(page->Control()->Focused());
    EXPECT_EQ(kx::FocusedEditControl(), page->Control());
    EXPECT_EQ(entered, 1);

    QMenu menu;
    menu.addAction(QStringLiteral("Undo"));
    menu.popup(page->mapToGlobal(QPoint(10, 10)));
    ASSERT_TRUE(waitUntil([&] { return menu.isVisible(); }));
    EXPECT_TRUE(page->Control()->Focused()) << "a menu over the control leaves it the focused one";
    menu.close();

    ASSERT_TRUE(focus(tool.Field));
    EXPECT_FALSE(page->Control()->Focused());
    EXPECT_EQ(kx::FocusedEditControl(), nullptr);
    EXPECT_EQ(left, 1);
    EXPECT_EQ(entered, 1);
}

// The edit actions on an edit view, the buffer's state before and after.
TEST_F(EditMenuTest, EditViewActionsAndStates)
{
    const auto buffer = kx::openEditor(QStringLiteral("/src/Unit2.pas"), QStringLiteral("one two"));
    TEditView* view = buffer->View(0);
    QApplication::clipboard()->setText(QStringLiteral("three"));
    EXPECT_EQ(kx::editViewState(view), TEditStates(esCanSelectAll | esCanPaste));

    // "two" selected, cut, pasted back over nothing, then over "one".
    view->Select(view->OffsetToEditPos(4), view->OffsetToEditPos(7));
    EXPECT_EQ(kx::editViewState(view), TEditStates(esCanSelectAll | esCanPaste | esCanCopy | esCanCut | esCanDelete));
    ASSERT_TRUE(kx::editViewAction(view, eaCut));
    EXPECT_EQ(buffer->Text(), QStringLiteral("one "));
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("two"));
    EXPECT_TRUE(kx::editViewState(view) & esCanUndo);
    ASSERT_TRUE(kx::editViewAction(view, eaPaste));
    EXPECT_EQ(buffer->Text(), QStringLiteral("one two"));
    view->Select(view->OffsetToEditPos(0), view->OffsetToEditPos(3));
    ASSERT_TRUE(kx::editViewAction(view, eaPaste));
    EXPECT_EQ(buffer->Text(), QStringLiteral("two two"));
    ASSERT_TRUE(kx::editViewAction(view, eaUndo));
    EXPECT_EQ(buffer->Text(), QStringLiteral("one two")) << "a paste over a selection is one step";
    EXPECT_TRUE(kx::editViewState(view) & esCanRedo);
    ASSERT_TRUE(kx::editViewAction(view, eaRedo));
    EXPECT_EQ(buffer->Text(), QStringLiteral("two two"));

    ASSERT_TRUE(kx::editViewAction(view, eaSelectAll));
    ASSERT_TRUE(kx::editViewAction(view, eaDelete));
    EXPECT_EQ(buffer->Text(), QString());
    EXPECT_FALSE(kx::editViewAction(view, eaPrint)) << "not an edit view's action";

    // A read-only buffer: copy and select all only, and nothing changes.
    ASSERT_TRUE(kx::editViewAction(view, eaUndo));
    buffer->SetIsReadOnly(true);
    ASSERT_TRUE(kx::editViewAction(view, eaSelectAll));
    EXPECT_EQ(kx::editViewState(view), TEditStates(esCanSelectAll | esCanCopy));
    for (int action : {eaUndo, eaRedo, eaCut, eaPaste, eaDelete}) {
        kx::editViewAction(view, action);
        EXPECT_EQ(buffer->Text(), QStringLiteral("two two")) << action;
    }
    EXPECT_EQ(kx::editViewState(nullptr), TEditStates(0));
    EXPECT_FALSE(kx::editViewAction(nullptr, eaUndo));
}

} // namespace
