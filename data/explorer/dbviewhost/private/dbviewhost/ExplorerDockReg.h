// The dockable "Data Explorer" window: a dock widget of the host's main
// window holding the explorer tree frame, its View command (placed in the
// View menu after the first of "ViewMessagesItem", "ViewToolPaletteItem"
// and "ViewPrjMgrItem", else under "Tool Windows"), and its registration
// with the desktop as "DataExplorerDockForm" in the section
// "DataExplorerContainer".  The window is made when the main form exists.
#pragma once

#include "dbviewhost/Export.h"
#include "hostdesign/DesktopForms.h"

#include <QRect>

class TAction;
class TImageList;
class TMenuItem;
class TPopupMenu;

namespace ExplorerTree {
class TExplorerTreeFrame;
}

namespace ExplorerDockReg {

inline constexpr char kDeskSection[] = "DataExplorerContainer";
inline constexpr char kDesktopName[] = "DataExplorerDockForm";
inline constexpr char kClassName[] = "TDataExplorerDockForm";

class DBVIEWHOST_EXPORT TDataExplorerDockForm : public TDockableToolbarForm {
public:
    explicit TDataExplorerDockForm(TComponent* AOwner);
    ~TDataExplorerDockForm() override;

    ExplorerTree::TExplorerTreeFrame* Frame() const { return FFrame; }
    // Shown and focused, or hidden when it is shown and has the focus.
    void ViewDataExplorerCmdExecute();
    // The first placement below the main window, unless the desktop placed
    // the window already.
    void DoMainFormShown();
    // Left at the main window's left edge, 2 pixels below it, as wide as
    // given, two fifths of the work area's height below the main window
    // (whole fifths) less 2.
    static QRect PlacementFor(const QRect& AMainWindow, const QRect& AWorkArea, int AWidth);
    void LoadWindowState(TMemIniFile& Desktop) override;

    TAction* ViewDataExplorerCmd;
    TPopupMenu* PopupMenu1;
    TMenuItem* ViewToolWindowsItem;
    TMenuItem* ViewDataExplorerMenuItem;
    TImageList* ExplorerImages;

private:
    ExplorerTree::TExplorerTreeFrame* FFrame;
    bool FPlacedByDesktop = false;
};

// The one window while it exists.
DBVIEWHOST_EXPORT TDataExplorerDockForm* DataExplorerDockForm();
// Makes the window, its menu entry and its desktop registration, when the
// host offers its IDE services; the window goes again when a step fails.
DBVIEWHOST_EXPORT void ProductStartup();

DBVIEWHOST_EXPORT void initialization();
DBVIEWHOST_EXPORT void finalization();

} // namespace ExplorerDockReg

namespace DataExplorerReg {
// Adds the data-explorer service to the IDE.
DBVIEWHOST_EXPORT void IDERegister();
DBVIEWHOST_EXPORT void finalization();
} // namespace DataExplorerReg
