// The host's docking: windows docked into a dock form, onto a docked
// window (a tabbed dock host in its place), and floating again.
#include "hostdesign/EditWindows.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPointer>
#include <QWidget>

#include <memory>

namespace {

class DockingTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        for (auto& w : windows)
            if (w) delete w.data();
        kx::closeAllEditWindows();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    QWidget* Window(const QString& Title)
    {
        auto* w = new QWidget(nullptr, Qt::Window | Qt::WindowStaysOnTopHint);
        w->setWindowTitle(Title);
        windows << w;
        return w;
    }
    QList<QPointer<QWidget>> windows;
};

TEST_F(DockingTest, WindowsDockIntoFormsAndOntoDockedWindowsAndFloatAgain)
{
    QWidget* a = Window(QStringLiteral("A"));
    QWidget* b = Window(QStringLiteral("B"));
    QWidget* c = Window(QStringLiteral("C"));
    EXPECT_FALSE(IsDocked(a));
    EXPECT_FALSE(DockOnto(b, a)) << "onto a floating window nothing docks";
    EXPECT_TRUE(b->isWindow());

    TDockableForm* form = kx::newEditWindow()->AddDockForm(QStringLiteral("Side"));
    DockInto(a, form);
    EXPECT_TRUE(IsDocked(a));
    EXPECT_TRUE(form->Visible());
    EXPECT_EQ(TabDockHostOf(a), nullptr);
    EXPECT_FALSE(DockOnto(a, a));

    ASSERT_TRUE(DockOnto(b, a));
    QPointer<TTabDockHost> host = TabDockHostOf(b);
    ASSERT_TRUE(host);
    EXPECT_EQ(TabDockHostOf(a), host.data());
    EXPECT_EQ(host->tabText(0), QStringLiteral("A"));
    EXPECT_EQ(host->tabText(1), QStringLiteral("B"));
    EXPECT_EQ(host->currentWidget(), b);
    // Onto a page: one more page of the same host.
    ASSERT_TRUE(DockOnto(c, a));
    EXPECT_EQ(TabDockHostOf(c), host.data());
    EXPECT_EQ(host->count(), 3);

    // Floating again keeps the window's other flags; the last page out
    // takes the host with it.
    Undock(b);
    EXPECT_TRUE(b->isWindow());
    EXPECT_TRUE(b->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(b->isVisible());
    Undock(b); // not docked: nothing
    Undock(a);
    Undock(c);
    EXPECT_FALSE(IsDocked(a) || IsDocked(c));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(host.isNull());

    // A docked window docked elsewhere leaves its first place.
    DockInto(a, form);
    TDockableForm* other = kx::newEditWindow()->AddDockForm(QStringLiteral("Other"));
    DockInto(a, other);
    EXPECT_EQ(a->parentWidget(), other->Widget());
}

} // namespace
