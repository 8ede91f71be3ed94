// The design commands' object as far as the Design view and the designer
// frame drive it: the browser its command updater is attached to, its
// actions by name and the main menu it merges into the host's.  The
// commands themselves, the selection timer, the palette and the tag editor
// come with their own units; until then the actions listed here are absent
// and what would run them does nothing.
#pragma once

#include "webpagedesigner/Export.h"

#include "loom/Actions.h"
#include "loom/Menus.h"

#include <QPointer>
#include <QString>

class TWebBrowserEx;

class WEBPAGEDESIGNER_EXPORT THTMLDesignerCommands : public TComponent {
public:
    explicit THTMLDesignerCommands(TComponent* AOwner = nullptr);
    ~THTMLDesignerCommands() override;

    // The browser the command updater drives (null when detached).
    TWebBrowserEx* WebBrowser() const;
    void AttachBrowser(TWebBrowserEx* Browser);
    void DetachBrowser();

    // The commands' actions, by component name ("WebBrowserAlignControlsTop1",
    // "HTMLSnapToGridActn", ...); null for one not made yet.
    TActionList* Actions() const { return FActions; }
    TAction* Action(const QString& Name) const { return FActions->FindAction(Name); }
    // The items the Design view moves into the host's "ViewsMenu".
    TMenuItem* ViewMenuItems() const { return FViewMenuItems; }
    // The select-all-controls action the Design view binds after
    // "EditSelectAll".
    TAction* SelectAllControlsAction() const { return FSelectAllControls; }

private:
    TActionList* FActions;
    TMenuItem* FViewMenuItems;
    TAction* FSelectAllControls;
    QPointer<TComponent> FBrowser;
    TWebBrowserEx* FBrowserPtr = nullptr;
};

// The one object, made on first use and freed when the package unloads.
WEBPAGEDESIGNER_EXPORT THTMLDesignerCommands* HTMLDesignerCommands();

namespace HTMLDesignCommands {
void finalization();
} // namespace HTMLDesignCommands
