#include "hostcore/HostEvents.h"
#include "hostcore/MessageView.h"
#include "hostcore/Registrations.h"
#include "loom/Actions.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QListWidget>

#include <memory>

using kx::MessageView;

TEST(HostEventsTest, MainFormCreatedRunsEveryHandlerOnceAndCreditsPackages)
{
    QStringList ran;
    int second = 0;
    {
        kx::PackageScope scope(QStringLiteral("pkgA"));
        MainFormCreated().Add([&] {
            ran << kx::currentPackage();
            kx::recordRegistration(QStringLiteral("menu item"), QStringLiteral("ProjectDeployItem"));
        });
    }
    {
        kx::PackageScope scope(QStringLiteral("pkgB"));
        MainFormCreated().Add([&] { throw Exception(QStringLiteral("cannot start")); });
    }
    second = MainFormCreated().Add([&] {
        ran << QStringLiteral("host");
        MainFormCreated().Remove(second); // removing itself while the event is sent
    });
    kx::fireMainFormCreated();
    kx::fireMainFormCreated(); // once only
    EXPECT_EQ(ran, (QStringList{QStringLiteral("pkgA"), QStringLiteral("host")}));
    EXPECT_TRUE(kx::mainFormWasCreated());
    EXPECT_EQ(kx::registrationsOf(QStringLiteral("pkgA")).size(), 1);
    const QString last = MessageView().Messages().last().text;
    EXPECT_TRUE(last.contains(QStringLiteral("pkgB")) && last.contains(QStringLiteral("cannot start")))
        << last.toStdString();
}

TEST(HostEventsTest, IdleRunsActionUpdatesThenIdleHandlers)
{
    QStringList order;
    TComponent owner;
    auto* action = new TAction(&owner);
    action->OnUpdate = [&](TComponent* s) {
        order << QStringLiteral("update");
        static_cast<TAction*>(s)->SetEnabled(false);
    };
    const int cookie = kx::HostIdle().Add([&] { order << QStringLiteral("idle"); });
    EXPECT_EQ(kx::runIdleHandlers(), 1);
    EXPECT_EQ(order, (QStringList{QStringLiteral("update"), QStringLiteral("idle")}));
    EXPECT_FALSE(action->Enabled());
    kx::HostIdle().Remove(cookie);
    delete action;
    order.clear();
    EXPECT_EQ(kx::runIdleHandlers(), 0);
    EXPECT_TRUE(order.isEmpty());
}

TEST(MessageViewTest, GroupsTitleAndToolMessages)
{
    auto& view = MessageView();
    view.ClearAllMessages();
    const int html = view.AddMessageGroup(QStringLiteral("HTML View Errors"));
    EXPECT_EQ(view.AddMessageGroup(QStringLiteral("html view errors")), html);
    EXPECT_EQ(view.GetMessageGroup(QStringLiteral("Nope")), -1);
    view.AddTitleMessage(QStringLiteral("Upgrading project a.oproj to b.oproj."));
    view.AddToolMessage(QStringLiteral("page.html"), QStringLiteral("  bad tag"), QStringLiteral("Error"), 3, 7, html);
    view.AddTitleMessage(QStringLiteral("RSCQ output"), html);
    ASSERT_EQ(view.Messages().size(), 3);
    const auto inHtml = view.Messages(html);
    ASSERT_EQ(inHtml.size(), 2);
    EXPECT_EQ(kx::TMessageView::Format(inHtml[0]), QStringLiteral("Error page.html(3,7):   bad tag"));
    view.ClearToolMessages(html);
    EXPECT_EQ(view.Messages(html).size(), 1);
    view.ShowMessageView(html);
    EXPECT_EQ(view.CurrentGroup(), html);
    view.RemoveMessageGroup(html);
    EXPECT_EQ(view.CurrentGroup(), 0);
    EXPECT_EQ(view.Messages().size(), 1);
    view.AddTitleMessage(QStringLiteral("to a removed group"), html);
    EXPECT_EQ(view.Messages().last().group, 0);
}

TEST(MessageViewTest, WidgetFollowsTheView)
{
    MessageView().ClearAllMessages();
    std::unique_ptr<QWidget> w(kx::CreateMessageViewWidget());
    auto* list = qobject_cast<QListWidget*>(w.get());
    ASSERT_NE(list, nullptr);
    MessageView().AddTitleMessage(QStringLiteral("hello"));
    QCoreApplication::processEvents();
    ASSERT_EQ(list->count(), 1);
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("[Build] hello"));
    MessageView().ClearAllMessages();
    QCoreApplication::processEvents();
    EXPECT_EQ(list->count(), 0);
}

#include <QEventLoop>
#include <QTimer>

TEST(HostEventsTest, IdleTimerRunsIdleHandlersFromTheEventLoop)
{
    int idle = 0;
    QEventLoop loop;
    const int cookie = kx::HostIdle().Add([&] {
        if (++idle == 2) loop.quit();
    });
    kx::installIdleTimer(5);
    QTimer::singleShot(30000, &loop, &QEventLoop::quit); // a bound, not a wait
    loop.exec();
    kx::HostIdle().Remove(cookie);
    EXPECT_GE(idle, 2);
}
