// What the host asks of a document module's handlers beyond the ToolsAPI:
// its place in a project, reloading, its default view, and what the
// module's file menu and save dialog need.
//
//     if (auto v = Supports<IModuleDefaultEditView>(module)) {
//         QString name;
//         v->GetDefaultEditViewName(name);  // a sub-view's identifier, or the file name (the code view)
//     }
#pragma once

#include "hostdesign/EditorAPI.h"
#include "rtl/Interfaces.h"

#include <QString>

// A module of the host's own making.
struct IInternalModule : IInterface {
    KX_INTERFACE(IInternalModule, IInterface, "{8B4E1D62-3F07-4A95-B6C8-2D91E0A7F354}");
    // Adds the module's file to the project (under Name, empty: its own).
    virtual void AddToProject(const IPtr<IInterface>& Project, const QString& Name) = 0;
    virtual bool CanReloadFile() = 0;
    // Whether the host checks the file's date before it saves.
    virtual bool CheckFileDate() = 0;
    // The file was read again into the module's buffer.
    virtual void ReloadFile() = 0;
    virtual QString GetModuleTab() = 0;
    virtual QString GetModuleTitle() = 0;
    virtual IPtr<IInterface> GetActiveEditor() = 0;
};

// What the host shows of the module.
struct IInternalModuleInfo : IInterface {
    KX_INTERFACE(IInternalModuleInfo, IInterface, "{2D7A5F90-C16E-4B38-9E04-7F3B8A1C6D27}");
    virtual bool HasExternalViewer() = 0;
    virtual bool HasForm() = 0;
    virtual bool ModuleIs(const QString& Kind) = 0;
    virtual bool Update() = 0;
    virtual QString GetFormName() = 0;
    virtual QString GetFormFileName() = 0;
    // The save dialog's filter ("Text (*.ext)|*.ext").
    virtual QString GetSaveFilter() = 0;
    virtual bool GetIsModuleModified() = 0;
    // Shows the module in its external viewer; false when it has none.
    virtual bool ShowExternalViewer() = 0;
};

// The view a module opens in: a sub-view's identifier, or the module's
// file name for the code view; empty leaves the host's choice.
struct IModuleDefaultEditView : IInterface {
    KX_INTERFACE(IModuleDefaultEditView, IInterface, "{E6C39B17-05D4-4F2A-8A7E-91B0D4F5C368}");
    virtual void GetDefaultEditViewName(QString& Name) = 0;
};
