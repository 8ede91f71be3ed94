#include "loom/Actions.h"
#include "loom/Menus.h"
#include "loom/QtMenus.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QIcon>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QPointer>

#include <memory>

TEST(ActionsTest, ExecuteRunsOnlyWhenEnabledAndUpdateSetsStates)
{
    TComponent owner;
    auto* list = new TActionList(&owner);
    auto* a = new TAction(&owner);
    a->SetName(QStringLiteral("ProjectDeployCommand"));
    a->SetCaption(QStringLiteral("Deploy"));
    list->AddAction(a);
    int executed = 0;
    bool available = false;
    a->OnExecute = [&](TComponent*) { ++executed; };
    a->OnUpdate = [&](TComponent* sender) { static_cast<TAction*>(sender)->SetEnabled(available); };

    EXPECT_EQ(list->FindAction(QStringLiteral("projectdeploycommand")), a);
    EXPECT_EQ(a->Index(), 0);
    EXPECT_EQ(kx::UpdateActions(), 1);
    EXPECT_FALSE(a->Enabled());
    EXPECT_FALSE(a->Execute());
    available = true;
    kx::UpdateActions();
    EXPECT_TRUE(a->Execute());
    EXPECT_EQ(executed, 1);
}

TEST(ActionsTest, IdleUpdateSurvivesHandlersThatFreeOtherActionsOrThrow)
{
    auto* first = new TAction;
    auto* second = new TAction;
    auto* third = new TAction;
    int thirdRan = 0;
    first->OnUpdate = [&](TComponent*) {
        delete second;
        second = nullptr;
    };
    second->OnUpdate = [&](TComponent*) { FAIL() << "freed action updated"; };
    third->OnUpdate = [&](TComponent*) {
        ++thirdRan;
        throw std::runtime_error("boom");
    };
    kx::UpdateActions();
    EXPECT_EQ(thirdRan, 1);
    EXPECT_EQ(second, nullptr);
    delete first;
    delete third;
}

TEST(ActionsTest, ShortCutText)
{
    const TShortCut sc = ShortCut(Qt::Key_F9, Qt::ShiftModifier | Qt::ControlModifier);
    EXPECT_EQ(ShortCutToText(sc), QStringLiteral("Ctrl+Shift+F9"));
    EXPECT_EQ(TextToShortCut(QStringLiteral("Shift+Ctrl+F9")), sc);
    EXPECT_EQ(TextToShortCut(QStringLiteral("")), 0);
    EXPECT_EQ(ShortCut(Qt::Key_P, Qt::ShiftModifier | Qt::AltModifier | Qt::ControlModifier) & 0xFFFF, 80);
}

TEST(MenusTest, TreeOperationsAndFreeing)
{
    TMainMenu menu;
    auto* file = new TMenuItem(&menu);
    file->SetName(QStringLiteral("FileMenu"));
    file->SetCaption(QStringLiteral("&File"));
    menu.Items()->Add(file);
    auto* open = new TMenuItem(&menu);
    open->SetName(QStringLiteral("FileOpenItem"));
    file->Add(open);

    auto owner = std::make_unique<TComponent>();
    auto* mine = new TMenuItem(owner.get());
    mine->SetName(QStringLiteral("MyItem"));
    file->Insert(0, mine);
    EXPECT_EQ(menu.FindItem(QStringLiteral("myitem")), mine);
    EXPECT_EQ(mine->MenuIndex(), 0);
    EXPECT_EQ(open->MenuIndex(), 1);
    EXPECT_EQ(menu.Items()->Find(QStringLiteral("file")), file);
    EXPECT_EQ(mine->GetParentMenu(), &menu);

    int structural = 0;
    menu.AddChangeHandler([&](bool s) { structural += s ? 1 : 0; });
    owner.reset(); // freeing the owner takes its item out of the menu
    EXPECT_EQ(file->Count(), 1);
    EXPECT_EQ(menu.FindItem(QStringLiteral("MyItem")), nullptr);
    EXPECT_EQ(structural, 1);

    QPointer<TMenuItem> openGuard(open);
    delete file; // sub-items go with their parent
    EXPECT_TRUE(openGuard.isNull());
    EXPECT_EQ(menu.Items()->Count(), 0);
}

TEST(MenusTest, ItemShowsAndClicksItsAction)
{
    TComponent owner;
    auto* action = new TAction(&owner);
    action->SetCaption(QStringLiteral("Deploy"));
    action->SetShortCut(ShortCut(Qt::Key_F9, Qt::ShiftModifier | Qt::ControlModifier));
    int runs = 0;
    action->OnExecute = [&](TComponent*) { ++runs; };
    action->OnUpdate = [&](TComponent* s) { static_cast<TAction*>(s)->SetCaption(QStringLiteral("Deploy x.apk")); };
    auto* item = new TMenuItem(&owner);
    item->SetAction(action);
    EXPECT_EQ(item->Caption(), QStringLiteral("Deploy"));
    item->Click();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(item->Caption(), QStringLiteral("Deploy x.apk"));
    action->SetEnabled(false);
    EXPECT_FALSE(item->Enabled());
    item->Click();
    EXPECT_EQ(runs, 1);
    delete action;
    EXPECT_EQ(item->Action(), nullptr);
}

TEST(MenusTest, QtMenuBarFollowsTheModel)
{
    TMainMenu menu;
    auto* tools = new TMenuItem(&menu);
    tools->SetCaption(QStringLiteral("&Tools"));
    menu.Items()->Add(tools);
    auto* action = new TAction(&menu);
    action->SetCaption(QStringLiteral("Options"));
    int runs = 0;
    action->OnExecute = [&](TComponent*) { ++runs; };
    auto* options = new TMenuItem(&menu);
    options->SetAction(action);
    tools->Add(options);

    QMenuBar bar;
    auto* binder = new kx::QtMenuBinder(&menu, &bar);
    ASSERT_EQ(bar.actions().size(), 1);
    QMenu* sub = bar.actions()[0]->menu();
    ASSERT_NE(sub, nullptr);
    ASSERT_EQ(sub->actions().size(), 1);
    EXPECT_EQ(sub->actions()[0]->text(), QStringLiteral("Options"));
    sub->actions()[0]->trigger();
    EXPECT_EQ(runs, 1);

    action->SetEnabled(false); // state change: updated in place
    EXPECT_FALSE(sub->actions()[0]->isEnabled());

    auto* line = new TMenuItem(&menu);
    line->SetCaption(QStringLiteral("-"));
    tools->Add(line);
    binder->Rebuild();
    sub = bar.actions()[0]->menu();
    ASSERT_EQ(sub->actions().size(), 2);
    EXPECT_TRUE(sub->actions()[1]->isSeparator());
}

TEST(MenusTest, ItemsShowTheirImagesFromTheImageListSet)
{
    TMainMenu menu;
    auto* tools = new TMenuItem(&menu);
    tools->SetCaption(QStringLiteral("&Tools"));
    menu.Items()->Add(tools);
    auto* action = new TAction(&menu);
    action->SetCaption(QStringLiteral("Options"));
    action->SetImageIndex(1);
    auto* options = new TMenuItem(&menu);
    options->SetAction(action);
    tools->Add(options);
    auto* plain = new TMenuItem(&menu);
    plain->SetCaption(QStringLiteral("Plain"));
    tools->Add(plain);
    TImageList images;
    QImage red(16, 16, QImage::Format_ARGB32), blue(16, 16, QImage::Format_ARGB32);
    red.fill(Qt::red);
    blue.fill(Qt::blue);
    images.Add(QIcon(QPixmap::fromImage(red)));
    images.Add(QIcon(QPixmap::fromImage(blue)));

    QMenuBar bar;
    auto* binder = new kx::QtMenuBinder(&menu, &bar);
    QMenu* sub = bar.actions()[0]->menu();
    ASSERT_EQ(sub->actions().size(), 2);
    EXPECT_TRUE(sub->actions()[0]->icon().isNull()) << "no image list yet";
    binder->SetImages(&images);
    EXPECT_EQ(sub->actions()[0]->icon().pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32), blue)
        << "the action's image";
    EXPECT_TRUE(sub->actions()[1]->icon().isNull()) << "an item without an image";
    action->SetImageIndex(7); // beyond the list: none
    EXPECT_TRUE(sub->actions()[0]->icon().isNull());
    action->SetImageIndex(0);
    EXPECT_EQ(sub->actions()[0]->icon().pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32), red);
}

TEST(MenusTest, ASubmenuThatFillsItselfShowsItsNewItemsAtOnce)
{
    TMainMenu menu;
    auto* root = new TMenuItem(&menu);
    root->SetCaption(QStringLiteral("Surround"));
    menu.Items()->Add(root);
    root->Add(new TMenuItem(&menu)); // a placeholder makes it a submenu
    int fills = 0;
    QPointer<TComponent> last;
    root->OnPopup = [&](TMenuItem* item) {
        ++fills;
        delete last.data(); // the entries of the last opening go
        last = new TComponent(&menu);
        for (const QString& caption : {QStringLiteral("one"), QStringLiteral("two")}) {
            auto* entry = new TMenuItem(last.data());
            entry->SetCaption(caption);
            item->Add(entry);
        }
    };

    QMenuBar bar;
    new kx::QtMenuBinder(&menu, &bar);
    QMenu* sub = bar.actions()[0]->menu();
    ASSERT_NE(sub, nullptr);
    for (int opening = 1; opening <= 2; ++opening) {
        emit sub->aboutToShow();
        EXPECT_EQ(fills, opening);
        QStringList shown;
        for (QAction* a : sub->actions()) shown << a->text();
        EXPECT_EQ(shown, (QStringList{QString(), QStringLiteral("one"), QStringLiteral("two")}));
    }
    QCoreApplication::processEvents(); // no rebuild was left pending
    EXPECT_EQ(bar.actions()[0]->menu(), sub);
}

TEST(ActionsTest, RegisteredActionClassesGoToTheHookOrElseToTheClassRegistry)
{
    static TPersistentClassInfo info = [] {
        TPersistentClassInfo c;
        c.ClassName = "TTestFileExit";
        c.Create = [](TComponent* o) -> TComponent* { return new TAction(o); };
        return c;
    }();
    static TPersistentClassInfo resource = [] {
        TPersistentClassInfo c;
        c.ClassName = "TTestStandardActions";
        return c;
    }();
    QStringList seen;
    TRegisterActionsHook old = SetRegisterActionsHook(
        [&seen](const QString& category, const std::vector<TComponentClassEntry>& classes, TPersistentClass res) {
            for (const auto& e : classes)
                seen << category + QLatin1Char('/') + QString::fromUtf8(e.Class->ClassName) + QLatin1Char('/')
                            + (res ? QString::fromUtf8(res->ClassName) : QString());
        });
    RegisterActions(QStringLiteral("File"), {{&info, &typeid(TAction)}}, &resource);
    SetRegisterActionsHook(std::move(old));
    EXPECT_EQ(seen, QStringList{QStringLiteral("File/TTestFileExit/TTestStandardActions")});
    EXPECT_EQ(GetClass(QStringLiteral("TTestFileExit")), nullptr); // the hook decides
    RegisterActions(QStringLiteral("File"), {{&info, &typeid(TAction)}}, &resource);
    EXPECT_EQ(GetClass(QStringLiteral("TTestFileExit")), &info);
    UnRegisterClass(&info);
}
