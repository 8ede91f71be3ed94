// What a selection may answer the Object Inspector beyond its rows: hot
// commands under the grid, the instance list above it (the drop-down that
// names what is shown), the pages with their display settings and the
// arrangement, and a plain string list.  The inspector's arrangement is an
// environment option; changing it through kx::SetInspectorArrangeMode saves
// it and tells everyone listening to the inspector's options-changed event.
//
//     if (auto list = Supports<IOTAPropInspInstanceList>(insp->GetSelection()))
//         title = list->GetActiveName();                      // "DOCUMENT", "Button1", ...
//     kx::InspectorOptionsChanged().Add([] { relayout(kx::InspectorArrangeMode()); });
#pragma once

#include "hostdesign/PropertyEditors.h"
#include "hostdesign/ToolsAPI.h"

#include "hostcore/Events.h"
#include "rtl/Export.h"
#include "rtl/Interfaces.h"

#include <QString>
#include <QStringList>

// How the inspector orders its rows.
enum TInspArrangeMode { iamByCategory = 0, iamByName = 1 };

// Commands shown as links under the grid.
struct IOTAPropInspHotCommands : IInterface {
    KX_INTERFACE(IOTAPropInspHotCommands, IInterface, "{3B0F6E52-81C4-4A9D-9E27-5D1A0C7B4F63}");
    virtual int GetHotCommandCount() = 0;
    virtual QString GetHotCommandText(int Index) = 0;
    virtual bool GetHotCommandEnabled(int Index) = 0;
    virtual void HotCommandClick(int Index) = 0;
};

// The instance list above the grid: its entries, the one chosen and the
// name and value shown in its closed box.
struct IOTAPropInspInstanceList : IInterface {
    KX_INTERFACE(IOTAPropInspInstanceList, IInterface, "{7C2A9D14-5E3B-4F80-A6C1-2B9E8D0F3A57}");
    virtual int GetDropDownCount() = 0;
    virtual QString GetDropDownName(int Index) = 0;
    virtual QString GetDropDownValue(int Index) = 0;
    // "name=value".
    virtual QString GetDropDownItem(int Index) = 0;
    virtual QString GetDropDownHint(int Index) = 0;
    virtual int GetItemIndex() = 0;
    virtual void SetItemIndex(int Index) = 0;
    virtual QString GetActiveName() = 0;
    virtual QString GetActiveValue() = 0;
};

// The same list for selections whose names need the whole of Unicode.
struct IOTAWidePropInspInstanceList : IInterface {
    KX_INTERFACE(IOTAWidePropInspInstanceList, IInterface, "{E4B81F39-0A6D-4C72-B5E8-91D3C2F7A604}");
    virtual QString GetDropDownNameW(int Index) = 0;
    virtual QString GetDropDownValueW(int Index) = 0;
    virtual QString GetDropDownItemW(int Index) = 0;
    virtual QString GetDropDownHintW(int Index) = 0;
    virtual QString GetActiveNameW() = 0;
    virtual QString GetActiveValueW() = 0;
};

// The pages of the inspector and how the grid shows a selection.
struct IOTAPropInspPages : IInterface {
    KX_INTERFACE(IOTAPropInspPages, IInterface, "{5A93C0E7-2D18-4B6F-8C45-F07E1B9A2D36}");
    virtual int GetPageCount() = 0;
    virtual QString GetPageCaption(int Index) = 0;
    virtual int GetPageIndex() = 0;
    virtual void SetPageIndex(int Index) = 0;
    virtual bool GetShowDescriptionPane() = 0;
    virtual bool GetShowHotCommands() = 0;
    virtual bool GetExpandAll() = 0;
    virtual QStringList GetExpandedItems() = 0;
    virtual QString GetStatusText() = 0;
    virtual int GetCategoryCount() = 0;
    virtual QString GetCategory(int Index) = 0;
    virtual bool HasSubItems(const IPtr<IProperty>& Item) = 0;
    virtual bool GetItemExpandable(const IPtr<IProperty>& Item) = 0;
    // The row the grid had selected, by name.
    virtual QString GetActiveItem() = 0;
    virtual void SetActiveItem(const QString& Name) = 0;
    virtual TInspArrangeMode GetArrangeMode() = 0;
    virtual void SetArrangeMode(TInspArrangeMode Mode) = 0;
    // Help for a row and the grid's activation.
    virtual void InvokeHelp(const IPtr<IProperty>& Item) = 0;
    virtual void Activate() = 0;
};

// A plain list of strings.
struct IOTAStrings : IInterface {
    KX_INTERFACE(IOTAStrings, IInterface, "{91D6E2A8-4F07-4B35-AE1C-8C3B5D0F7E29}");
    virtual int GetStringCount() = 0;
    virtual QString GetString(int Index) = 0;
    virtual void SetString(int Index, const QString& Value) = 0;
    virtual int AddString(const QString& Value) = 0;
    virtual void ClearStrings() = 0;
};

// Told when a designer's selection changed or its state should be shown
// again.
struct IOTASelectionNotifier : IOTANotifier {
    KX_INTERFACE(IOTASelectionNotifier, IOTANotifier, "{C86E1B47-3D92-4A05-9F1B-6E2A7D40C815}");
    virtual void SelectionChanged(const IPtr<IDesigner>& Designer, const IPtr<IDesignerSelections>& Selection) = 0;
    virtual void UpdateState() = 0;
};

namespace kx {
// The environment option that holds the arrangement (an integer).
inline constexpr const char* InspectorArrangeOption = "ObjectInspectorArrangement";
// The arrangement: the environment option, else the saved setting, else
// by category.
HOSTDESIGN_EXPORT TInspArrangeMode InspectorArrangeMode();
// Sets the environment option, saves it with the host's settings, and
// sends InspectorOptionsChanged.
HOSTDESIGN_EXPORT void SetInspectorArrangeMode(TInspArrangeMode Mode);
// Sent after the inspector's options changed.
HOSTDESIGN_EXPORT TMulticastEvent<>& InspectorOptionsChanged();
// The caption of the inspector's properties page.
HOSTDESIGN_EXPORT QString InspectorPropertiesCaption();
} // namespace kx
