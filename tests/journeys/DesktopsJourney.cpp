// View > Desktops: a person saves the tool windows' layout by name, closes
// a window, and gets it back by choosing the saved desktop; a desktop
// is deleted again; a name that would leave the desktop folder is refused.
#include "JourneyDialogs.h"
#include "JourneyHost.h"
#include "JourneyUI.h"

#include "hostdesign/DesktopForms.h"
#include "hostdesign/MainMenu.h"
#include "loom/Menus.h"
#include "rtl/IniFiles.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDockWidget>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QTemporaryDir>

namespace journeys {
namespace {

QDockWidget* desktopDock(const QString& Caption)
{
    for (QDockWidget* dock : kx::hostMainWindow()->findChildren<QDockWidget*>())
        if (dock->windowTitle() == Caption) return dock;
    return nullptr;
}

// The input box's answer: its text typed, OK pressed.
std::function<void(QWidget*)> typeDesktopName(const QString& Text)
{
    return [Text](QWidget* d) {
        auto* edit = d->findChild<QLineEdit*>();
        ASSERT_TRUE(edit) << "no field in " << d->windowTitle().toStdString();
        edit->setText(Text);
        ASSERT_TRUE(pressButton(d, QStringLiteral("OK")));
    };
}

TMenuItem* desktopItem(const QString& Caption)
{
    TMenuItem* menu = kx::HostMainMenu()->FindItem(QStringLiteral("ViewDesktopsMenu"));
    for (int i = 0; menu && i < menu->Count(); ++i)
        if (menu->Items(i)->Caption() == Caption) return menu->Items(i);
    return nullptr;
}

TEST(Journey, DesktopsSaveAndRestoreTheToolWindows)
{
    QTemporaryDir appData;
    ASSERT_TRUE(appData.isValid());
    qputenv("KPX_APPDATA_DIR", appData.path().toUtf8());
    JourneyHost host;
    ASSERT_EQ(host.errors(), QStringList());
    host.app().showMainWindow();
    DialogAnswerer dialogs;
    host.idle();

    // The Projects and Watches windows shown, then View > Desktops > Save
    // Desktop... as "Debugging".
    ASSERT_TRUE(host.click(QStringLiteral("ViewPrjMgrItem")));
    ASSERT_TRUE(host.click(QStringLiteral("ViewWatchesItem")));
    QDockWidget* projects = desktopDock(QStringLiteral("Projects"));
    QDockWidget* watches = desktopDock(QStringLiteral("Watch List"));
    ASSERT_TRUE(projects && watches);
    ASSERT_TRUE(projects->isVisible() && watches->isVisible());
    dialogs.expect(QStringLiteral("Save Desktop"), typeDesktopName(QStringLiteral("Debugging")));
    ASSERT_TRUE(host.click(QStringLiteral("ViewDesktopSaveItem")));
    const QString file = QDir(appData.path()).filePath(QStringLiteral("Desktops/Debugging.kxdesk"));
    ASSERT_TRUE(QFileInfo::exists(file));
    TMemIniFile saved(file);
    EXPECT_TRUE(saved.ReadBool(QStringLiteral("ProjectManager"), QStringLiteral("Visible"), false));
    EXPECT_TRUE(saved.ReadBool(QStringLiteral("WatchWindow"), QStringLiteral("Visible"), false));

    // The person closes both windows; choosing the desktop brings them back.
    projects->close();
    watches->close();
    ASSERT_FALSE(projects->isVisible() || watches->isVisible());
    TMenuItem* debugging = desktopItem(QStringLiteral("Debugging"));
    ASSERT_TRUE(debugging) << "the saved desktop is not offered";
    ASSERT_TRUE(host.click(debugging->Name()));
    EXPECT_TRUE(projects->isVisible());
    EXPECT_TRUE(watches->isVisible());

    // A name with a separator is refused with a message; nothing is written.
    dialogs.expect(QStringLiteral("Save Desktop (bad name)"), typeDesktopName(QStringLiteral("../escape")));
    dialogs.expect(QStringLiteral("the refusal"), [](QWidget* d) {
        auto* box = qobject_cast<QMessageBox*>(d);
        ASSERT_TRUE(box) << d->windowTitle().toStdString();
        EXPECT_TRUE(box->text().contains(QStringLiteral("not a valid desktop name"))) << box->text().toStdString();
        ASSERT_TRUE(pressButton(d, QStringLiteral("OK")));
    });
    ASSERT_TRUE(host.click(QStringLiteral("ViewDesktopSaveItem")));
    EXPECT_FALSE(QFileInfo::exists(QDir(appData.path()).filePath(QStringLiteral("escape.kxdesk"))));

    // Delete Desktop... takes it away, from the disk and the menu.
    dialogs.expect(QStringLiteral("Delete Desktop"), typeDesktopName(QStringLiteral("Debugging")));
    ASSERT_TRUE(host.click(QStringLiteral("ViewDesktopDeleteItem")));
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_FALSE(desktopItem(QStringLiteral("Debugging")));
    EXPECT_TRUE(dialogs.unexpected.isEmpty());
    qunsetenv("KPX_APPDATA_DIR");
}

} // namespace
} // namespace journeys
