#include "hostdesign/MainWindow.h"

#include "hostcore/MessageView.h"
#include "hostdesign/DesktopForms.h"
#include "hostdesign/EditorViews.h"
#include "hostdesign/MainMenu.h"
#include "loom/QtMenus.h"

#include <QCoreApplication>
#include <QDockWidget>
#include <QMainWindow>
#include <QMenuBar>

namespace kx {

QMainWindow* CreateHostMainWindow()
{
    auto* window = new QMainWindow;
    window->setObjectName(QStringLiteral("AppBuilder"));
    const QString title = Application()->Title;
    window->setWindowTitle(title.isEmpty() ? QCoreApplication::applicationName() : title);
    new QtMenuBinder(HostMainMenu(), window->menuBar());
    auto* dock = new QDockWidget(QStringLiteral("Messages"), window);
    dock->setObjectName(QStringLiteral("MessageViewDock"));
    dock->setWidget(CreateMessageViewWidget(dock));
    window->addDockWidget(Qt::BottomDockWidgetArea, dock);
    // The editor area's pages (the custom editor views) fill the middle.
    window->setCentralWidget(editorArea());
    window->resize(1024, 700);
    // The tool windows dock at its side, those made later too.
    setHostMainWindow(window);
    return window;
}

} // namespace kx
