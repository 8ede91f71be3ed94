// The design windows: notifications reach the window while it lives, its
// designer closing closes it, the tool bar's settings, and window places
// kept in the settings store.
#include "hostdesign/DesignWindow.h"

#include "hostdesign/ComponentRoot.h"
#include "loom/Component.h"

#include <QAction>
#include <QPointer>
#include <QToolBar>

#include <gtest/gtest.h>

namespace {

// Broadcasts design notifications with NotifyDesignNotifications and counts, through an
// ItemsModified override in a subclass, what reaches a live window. The other tests trigger a tool
// bar window's own actions, and pass widget geometry through a TRegIniFile section. The window in
// the first test is made on the heap and deletes itself when closed, so its end is watched through
// a QPointer.
class TListeningWindow : public TToolbarDesignWindow {
public:
    void ItemsModified(const IPtr<IDesigner>&) override { ++modified; }
    int modified = 0;
};

TEST(DesignWindow, HearsTheNotificationsAndClosesWithItsDesigner)
{
    TComponent root;
    IPtr<IDesigner> designer(new TRootDesigner(&root));
    IPtr<IDesigner> other(new TRootDesigner(&root));
    QPointer<TListeningWindow> w = new TListeningWindow;
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->SetDesigner(designer);
    w->show();
    NotifyDesignNotifications([&](IDesignNotification& n) { n.ItemsModified(designer); });
    EXPECT_EQ(w->modified, 1);
    NotifyDesignNotifications([&](IDesignNotification& n) { n.DesignerClosed(other, false); });
    // The designer is the window's own this time, but with true as the second argument the window
    // has to stay; the same call with false closes it.
    NotifyDesignNotifications([&](IDesignNotification& n) { n.DesignerClosed(designer, true); });
    // WA_DeleteOnClose deletes through deleteLater and no event loop runs here, so the posted
    // deletion is delivered by hand. Without it a window closed too early would still look alive
    // to the next check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(w.isNull());
    NotifyDesignNotifications([&](IDesignNotification& n) { n.DesignerClosed(designer, false); });
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(w.isNull());
    // Gone: the next notification reaches nobody.
    NotifyDesignNotifications([&](IDesignNotification& n) { n.ItemsModified(designer); });
}

TEST(DesignWindow, TheToolBarsSettingsAndActions)
{
    TToolbarDesignWindow w;
    EXPECT_FALSE(w.LargeButtons());
    EXPECT_TRUE(w.ToolbarVisible());
    w.TextLabels1->trigger();
    EXPECT_TRUE(w.LargeButtons());
    EXPECT_EQ(w.ToolBar1->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    w.Toolbar1->trigger();
    EXPECT_FALSE(w.ToolbarVisible());
    QAction* a = w.AddAction("actGo", QStringLiteral("Go"), QKeySequence(Qt::CTRL | Qt::Key_G));
    EXPECT_EQ(w.Actions.last(), a);
    EXPECT_EQ(w.HelpCmd->shortcut(), QKeySequence(Qt::Key_F1));
    EXPECT_TRUE(w.actions().contains(a));
}

TEST(DesignWindow, FormPositionsRoundTripThroughTheSettings)
{
    TRegIniFile ini(QStringLiteral("Software\\Tests\\FormPos"));
    QWidget a;
    a.setGeometry(40, 50, 320, 210);
    SaveFormPos(ini, QStringLiteral("7"), a);
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("7"), QStringLiteral("Width"), 0), 320);
    QWidget b;
    // One load shows both cases: the stored width 320 is under the minimum 400 and gives way to
    // it, while the stored height 210 is over the minimum 100 and is taken as it is.
    b.setMinimumSize(400, 100);
    LoadFormPos(ini, QStringLiteral("7"), b);
    EXPECT_EQ(b.width(), 400) << "not below the minimum";
    EXPECT_EQ(b.height(), 210);
    // Nothing stored: the window stays as it was.
    QWidget c;
    c.resize(123, 45);
    LoadFormPos(ini, QStringLiteral("none"), c);
    EXPECT_EQ(c.size(), QSize(123, 45));
}

} // namespace
