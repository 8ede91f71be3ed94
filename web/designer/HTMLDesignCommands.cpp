// The design commands' object as the Design view and the frame drive it.
#include "webpagedesigner/HTMLDesignerCommands.h"

#include "webbrowser/WebBrowserEx.h"

#include <utility>

// A using-directive of its own keeps this unit out of the parser's units'
// unity batches: the browser control and the markup parser share type names.
using namespace Qt::Literals::StringLiterals;

namespace {
THTMLDesignerCommands* gCommands = nullptr;
} // namespace

THTMLDesignerCommands::THTMLDesignerCommands(TComponent* AOwner)
    : TComponent(AOwner), FActions(new TActionList(this)), FViewMenuItems(new TMenuItem(this)),
      FSelectAllControls(new TAction(this))
{
    SetName(QStringLiteral("HTMLDesignerCommands"));
    FSelectAllControls->SetName(QStringLiteral("HTMLSelectAllControlsActn"));
    FSelectAllControls->SetCaption(QStringLiteral("Select All Controls"));
    FActions->AddAction(FSelectAllControls);
}

THTMLDesignerCommands::~THTMLDesignerCommands() = default;

TWebBrowserEx* THTMLDesignerCommands::WebBrowser() const { return FBrowser ? FBrowserPtr : nullptr; }

void THTMLDesignerCommands::AttachBrowser(TWebBrowserEx* Browser)
{
    FBrowser = Browser;
    FBrowserPtr = Browser;
}

void THTMLDesignerCommands::DetachBrowser()
{
    FBrowser = nullptr;
    FBrowserPtr = nullptr;
}

THTMLDesignerCommands* HTMLDesignerCommands()
{
    if (!gCommands) gCommands = new THTMLDesignerCommands;
    return gCommands;
}

namespace HTMLDesignCommands {
void finalization() { delete std::exchange(gCommands, nullptr); }
} // namespace HTMLDesignCommands
