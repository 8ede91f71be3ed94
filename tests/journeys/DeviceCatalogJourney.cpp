// The device catalog in the running IDE: the package loads through the
// loader and registers its options page and add-in; Tools > Options opens
// the "Device Manager" page, which lists the designer devices (a phone the
// person added in an earlier session, read from the user's device store);
// a person adds a desktop device through the device editor, and OK keeps it
// in the host's device store with its thumbnail.
#include "JourneyHost.h"
#include "JourneyUI.h"

#include "hostcore/Folders.h"
#include "hostdesign/DesignerDevices.h"
#include "hostdesign/IDERegistry.h"
#include "hostdesign/OptionsDialog.h"
#include "loom/Dialogs.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QListWidget>

#include <gtest/gtest.h>

namespace journeys {
namespace {

QStringList listed()
{
    QStringList r;
    if (QWidget* page = windowTitled(QStringLiteral("Device Manager")))
        if (auto* list = page->findChild<QListWidget*>(QStringLiteral("lvDevices")))
            for (int i = 0; i < list->count(); ++i) r << list->item(i)->text();
    return r;
}

TEST(Journey, DeviceManagerAddsADeviceThatTheStoreKeeps)
{
    // What an earlier session left in the user's device store, which the
    // package reads as it loads.
    const QString earlier = fnAppDataDir() + QStringLiteral("/DesignerDevices");
    ASSERT_TRUE(QDir().mkpath(earlier));
    {
        QFile f(earlier + QStringLiteral("/devices.json"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QJsonDocument(QJsonObject{{"devices", QJsonArray{QJsonObject{{"name", "Phone"},
                                                                             {"displayName", "Phone"},
                                                                             {"default", true},
                                                                             {"userData", false},
                                                                             {"formFactor", int(dffPhone)},
                                                                             {"osFamily", int(osfAndroid)}}}}})
                    .toJson());
    }
    JourneyHost host;
    ASSERT_EQ(host.errors(), QStringList());
    const QString report = host.app().report(false);
    EXPECT_TRUE(report.contains(QStringLiteral("\ndevicecatalog: registered\n"))) << qPrintable(report);
    EXPECT_TRUE(kx::registeredPropertySheets().contains(QStringLiteral("TDeviceManagerPage")));
    EXPECT_TRUE(
        TEnvironmentOptions::AddInClassNames().contains(QStringLiteral("TDefaultMobileAddInEnvironmentOptions")));
    const QString store = kx::designerDeviceStore();
    ASSERT_EQ(QDir(store).canonicalPath(), QDir(earlier).canonicalPath());

    kx::DialogAnswer editor;
    editor.onForm = [](QWidget* form) {
        form->findChild<QLineEdit*>(QStringLiteral("ebDescription"))->setText(QStringLiteral("Desk"));
        auto* factor = form->findChild<QComboBox*>(QStringLiteral("cbFormFactor"));
        factor->setCurrentIndex(factor->findText(QStringLiteral("Desktop")));
        auto* platform = form->findChild<QComboBox*>(QStringLiteral("cbPlatform"));
        platform->setCurrentIndex(platform->findText(QStringLiteral("Linux")));
    };
    editor.press = {QStringLiteral("btnOk")};
    kx::DialogScript::push(editor);
    bool added = false;
    QStringList before, after;
    kx::setOptionsDialogRunner([&](kx::OptionsDialogState& state) -> TModalResult {
        if (!state.ShowPage(QStringLiteral("User Interface.Form Designer.Device Manager"))) return mrCancel;
        before = listed();
        added = trigger(windowTitled(QStringLiteral("Device Manager")), QStringLiteral("&Add..."));
        after = listed();
        return mrOk;
    });
    EXPECT_TRUE(host.click(QStringLiteral("ToolsOptionsItem")));
    kx::setOptionsDialogRunner({});
    ASSERT_TRUE(added);
    EXPECT_EQ(before, QStringList{QStringLiteral("Phone")});
    EXPECT_EQ(after, (QStringList{QStringLiteral("Phone"), QStringLiteral("Desk")}));
    for (const kx::DialogRecord& d : kx::DialogScript::asked())
        if (d.kind == kx::DialogKind::Message) ADD_FAILURE() << "message: " << qPrintable(d.text);

    QFile file(store + QStringLiteral("/devices.json"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    EXPECT_TRUE(text.contains("\"displayName\": \"Desk\"")) << text.constData();
    EXPECT_TRUE(text.contains("thumbnails/")) << text.constData();
}

} // namespace
} // namespace journeys
