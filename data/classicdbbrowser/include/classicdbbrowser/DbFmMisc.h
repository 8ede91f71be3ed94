// What extends the explorer's main window without changing it: add-ons
// that units register at initialization and that every new window applies
// at creation (a hidden item of the window shown and given a click
// handler, or a procedure run with the window), the key of the window
// state in the settings store, and the pop-up of a hot-key menu item.
#pragma once

#include "classicdbbrowser/Export.h"

#include "hostcore/Settings.h"
#include "loom/Component.h"

#include <QString>

#include <functional>
#include <memory>

class QMenu;
class QWidget;
class TMenuItem;

namespace DbFmMisc {

// A click handler (named entries: called with the clicked component) or a
// procedure run with the new window (entries without a name).
using TRuDAddOn = std::function<void(TComponent* sender)>;

// Appends an entry; units call it from their initialization.
CLASSICDBBROWSER_EXPORT void RegisterRuDAddOn(const QString& componentName, const TRuDAddOn& handler);
// Applies every entry to the window in registration order: a named entry
// needs a component of that name owned by the window ("Object %s does not
// exist" otherwise), which is made visible and gets the handler as its
// click; an entry without a name runs with the window.
CLASSICDBBROWSER_EXPORT void RuDCreate(TComponent* window);
// Whether any entry was registered (the list exists from the first one).
CLASSICDBBROWSER_EXPORT bool HasRuDAddOns();

// The settings key of the window state; empty keeps no state.
CLASSICDBBROWSER_EXPORT QString& FormStateKey();
// The settings store opened on FormStateKey, or none when it is empty.
CLASSICDBBROWSER_EXPORT std::unique_ptr<TRegistryIniFile> ApplicationState();

// Opens the popup menu that owns the item at a third of the widget's
// client width and height; answers the shown menu (null when the item
// belongs to no popup menu).
CLASSICDBBROWSER_EXPORT QMenu* HotKeyPopup(QWidget* form, TMenuItem* item);

// Shows the error in flight (called from a catch block) through the
// application's exception handler.
CLASSICDBBROWSER_EXPORT void ShowCurrentException();

// Frees the add-on list and clears FormStateKey.
CLASSICDBBROWSER_EXPORT void finalization();

} // namespace DbFmMisc
