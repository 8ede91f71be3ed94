// The external viewers' menu and viewer service: one entry per viewer of
// the value's type, an entry opens its viewer, and a name no viewer has for
// that type is refused without a record.
#include "hostdebugkernel/ExternalViewers.h"
#include "hostdebugkernel/DebugMgr.h"

#include "kxtest/QtPrinters.h"

#include <QAction>
#include <QMenu>

#include <gtest/gtest.h>

TEST(ExternalViewersTest, EntriesOpenTheirViewerAndUnknownViewersAreRefused)
{
    kx::clearExternalViewerRequests();
    const std::int32_t a = DebugMgr().RegisterExternalViewer({QStringLiteral("TStrings")}, QStringLiteral("Lines"));
    const std::int32_t b = DebugMgr().RegisterExternalViewer({QStringLiteral("Integer")}, QStringLiteral("Hex"));
    int sent = 0;
    const int cookie = ExternalViewerShown().Add([&](const TExternalViewerRequest& r) {
        ++sent;
        EXPECT_EQ(r.Data.Expression, QStringLiteral("list"));
    });

    TVisualizerData data;
    data.Expression = QStringLiteral("list");
    data.Value = QStringLiteral("('a', 'b')");
    data.TypeName = QStringLiteral("tstrings");
    QMenu menu;
    menu.addAction(QStringLiteral("left over"));
    ASSERT_EQ(PopulateMenuWithExternalViewers(&menu, data, QPoint(5, 6)), 1);
    ASSERT_EQ(menu.actions().size(), 1);
    EXPECT_EQ(menu.actions().first()->text(), QStringLiteral("Lines"));
    menu.actions().first()->trigger();
    const QList<TExternalViewerRequest> asked = kx::externalViewerRequests();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].Viewer, QStringLiteral("Lines"));
    EXPECT_EQ(asked[0].Data.Value, data.Value);
    EXPECT_EQ(asked[0].SuggestedPos, QPoint(5, 6));

    // A viewer of another type, or none, is not opened on this value.
    for (const QString& viewer : {QStringLiteral("Hex"), QStringLiteral("Nothing"), QString()})
        EXPECT_FALSE(ShowExternalViewer(viewer, data, QPoint())) << viewer.toStdString();
    EXPECT_EQ(kx::externalViewerRequests().size(), 1);
    EXPECT_EQ(sent, 1);

    ExternalViewerShown().Remove(cookie);
    DebugMgr().UnregisterExternalViewer(a);
    DebugMgr().UnregisterExternalViewer(b);
    kx::clearExternalViewerRequests();
}
