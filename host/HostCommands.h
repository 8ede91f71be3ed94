// The host's own answers to the standard items of its main menu: the
// Project, Run, View, Search, Component, Tools and Help items that no
// package answers.  Each is bound to its item by name only when the item
// has no handler yet, so a package's own command stays.
#pragma once

#include "hostcore/Registrations.h"

#include <QString>
#include <QStringList>

#include <cstdint>

class TEditorWidget;
class TMenuItem;
class TProcess;

namespace kx {

// Project > Add to Project, Remove from Project, Options, Compile, Build.
void installProjectCommands();
// A unit the module services make in a Pascal program or library (File >
// New > Unit, a form, a project's main form) is listed in the project's
// uses clause, as Add to Project lists one.  The handle takes it away.
[[nodiscard]] RegistrationHandle installProjectSourceUpdater();
// Run > Run (the active project compiled and started under the debugger of
// its platform when no process is held), Parameters, Step Over, Trace
// Into, Run to Cursor.
void installRunCommands();
// A thread of the debugged program that stops shows its source file in the
// editor, the caret on the stop's line (once the stop's notifications are
// done).  The handle takes it away.
[[nodiscard]] RegistrationHandle installStopShowsSource();
// The source file the process's debugger names by that index (a frame's or
// a stop's position); empty when it names none.
QString debuggeeSourceFile(TProcess* Process, std::int32_t FileIndex);
// View > Projects, Object Inspector, Messages and Debug Windows'
// Breakpoints, Call Stack and Watches as docked windows of the main
// window; View > Structure shows its flag's window.
void installViewCommands();
// Search > Find and Go to Line Number on the edit view in front; Component
// > Install Packages over the loader; Help > Contents and About; the
// environment options dialog's runner.
void installOtherCommands();

// The edit view's widget of the editor page in front; null when none.
TEditorWidget* frontEditorWidget();

// The active project's compile through its personality's compiler for its
// current platform (mode 0 make, 1 build), the IDE notifiers told before
// and after; the message view is shown.  False when there is no active
// project or compiler, or the compile failed.
bool compileActiveProject(int Mode);

// Every enabled, visible item of the main menu with no handler, no action
// and no sub-items, by name ("-" lines and the configured-tools marker
// left out).
QStringList unansweredMenuItems();
// Hides each such item (and a top menu or submenu left with nothing to
// show): an item that does nothing is not offered.
void hideUnansweredMenuItems();

} // namespace kx
