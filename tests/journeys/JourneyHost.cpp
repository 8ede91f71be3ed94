#include "JourneyHost.h"

#include "hostcore/HostEvents.h"
#include "hostdesign/MainMenu.h"
#include "loom/Actions.h"
#include "loom/Menus.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

namespace journeys {

JourneyHost::JourneyHost()
{
    // What the gallery makes goes to the start-up folder, which is the
    // working directory unless set: a journey that sets none gets one in
    // its case's private home, so that journeys running at once beside each
    // other in the build folder do not number their projects against one
    // another's files (nor leave them there).
    const QString home = qEnvironmentVariable("KX_TEST_HOME");
    if (qEnvironmentVariableIsEmpty("KPX_STARTUP_DIR") && !home.isEmpty()) {
        const QString startup = QDir(home).filePath(QStringLiteral("Projects"));
        QDir().mkpath(startup);
        qputenv("KPX_STARTUP_DIR", QFile::encodeName(startup));
    }
    app_.start(packageFolder());
}

JourneyHost::~JourneyHost() { app_.stop(); }

QString JourneyHost::packageFolder() { return qEnvironmentVariable("KX_PACKAGE_DIR"); }

QStringList JourneyHost::builtPackages()
{
    QStringList names;
    for (const QString& f : QDir(packageFolder()).entryList({QStringLiteral("*.so")}, QDir::Files, QDir::Name))
        names << f.chopped(3);
    return names;
}

void JourneyHost::idle()
{
    QCoreApplication::processEvents();
    kx::runIdleHandlers();
    kx::UpdateActions();
}

TMenuItem* JourneyHost::menuItem(const QString& name) const
{
    TMainMenu* menu = kx::HostMainMenu();
    return menu ? menu->FindItem(name) : nullptr;
}

TAction* JourneyHost::action(const QString& name) const
{
    TActionList* list = kx::HostActionList();
    return list ? list->FindAction(name) : nullptr;
}

bool JourneyHost::click(const QString& menuItemName)
{
    idle();
    TMenuItem* item = menuItem(menuItemName);
    if (!item || !item->Visible() || !item->Enabled()) return false;
    item->Click();
    return true;
}

bool JourneyHost::execute(const QString& actionName)
{
    idle();
    TAction* a = action(actionName);
    if (!a || !a->Visible() || !a->Enabled()) return false;
    return a->Execute();
}

} // namespace journeys
