// The host's side of the main form: firing its created event, idle
// processing, and building the window from the menus and views the
// packages registered.
#pragma once

#include <QMainWindow>

#include <memory>

namespace kx {
void fireMainFormCreated();
void runIdleOnce();
void beforeUnload();
std::unique_ptr<QMainWindow> createMainWindow();
} // namespace kx
