// The host's main menu, its action list and its images.
//
// The main menu starts with the host's standard items, by component name:
//
//   FileMenu:      FileNewItem FileOpenItem FileSaveItem FileSaveAsItem FileSaveAllItem
//                  FileCloseItem FileCloseAllItem FileSeparator FileExitItem
//   EditMenu:      EditUndoItem EditRedoItem EditSeparator EditCutItem EditCopyItem
//                  EditPasteItem EditDeleteItem EditSelectAllItem
//   SearchMenu:    SearchFindItem SearchReplaceItem SearchIncrementalItem SearchGotoItem
//   ViewsMenu:     ViewPrjMgrItem ViewObjInspItem ViewStructureItem ViewToolPaletteItem
//                  ViewMessagesItem ViewDebugItem (ViewBreakpointsItem ViewCallStackItem
//                  ViewWatchesItem ViewCPUItem) HistoryMenuItem EditWindowSeparator
//                  ViewDesktopsMenu ViewWelcomePageItem
//   ProjectMenu:   ProjectAddItem ProjectRemoveItem ProjectViewResourcesItem ProjectSeparator1
//                  ProjectCompileItem ProjectBuildItem ProjectDependenciesItem
//                  ProjectSeparator2 ProjectOptionsItem
//   RunMenu:       RunRunItem RunParametersItem RunParametersSeparator RunStepOverItem
//                  RunTraceIntoItem RunGotoCursorItem RunResetItem RunInspectSeparator
//                  RunAddBreakItem (RunAddSourceBreakpointItem RunAddAddressBreakpointItem)
//   ComponentMenu: ComponentInstallItem
//   ToolsMenu:     ToolsOptionsItem ToolsGalleryItem ParcelryMenu ToolsSeparator ToolsConfigureItem CustomToolsItem
//   HelpMenu:      HelpContentsItem HelpAboutItem
//
// The action list starts with the host's action "actnCompDummy" (category
// "Component").  Everything is owned by the application object.
#pragma once

#include "loom/Menus.h"

namespace kx {
HOSTDESIGN_EXPORT TMainMenu* HostMainMenu();
HOSTDESIGN_EXPORT TActionList* HostActionList();
HOSTDESIGN_EXPORT TImageList* HostImageList();
// Adds the standard items above to a menu.
HOSTDESIGN_EXPORT void fillStandardMainMenu(TMainMenu* menu);
// Tests: a new main menu, with or without the standard items.
HOSTDESIGN_EXPORT void resetMainMenu(bool withStandardItems = true);
} // namespace kx
