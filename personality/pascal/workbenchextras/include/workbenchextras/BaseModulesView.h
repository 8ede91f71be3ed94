// The Modules view: per debugged process its modules (module pane), the
// selected module's compile units with their sources (bottom pane), and its
// entry points or the process's scope tree (right pane); module-load
// breakpoints, reloading symbols, opening sources, going to entry points.
// Rows are rebuilt from TModulesModel on every debugger event; they name
// processes by serial, so a process gone meanwhile is found missing.
#pragma once

#include "workbenchextras/Export.h"
#include "workbenchextras/ModulesModel.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

class QAction;
class QMenu;
class QSplitter;
class QTreeWidget;
class QTreeWidgetItem;
class TDebugScope;

namespace BaseModulesView {

enum class TModuleInfoType { mitEntryPoints, mitScope };

// Roles of the items' data: the row image, and in the right pane's scope
// mode the row kind, its scope and its member index.
constexpr int kModImageRole = 0x0101;
constexpr int kModRowRole = 0x0102;
constexpr int kScopeKindRole = 0x0103;
constexpr int kScopePtrRole = 0x0104;
constexpr int kScopeIndexRole = 0x0105;
constexpr int kUnitRole = 0x0106;
constexpr int kFileRole = 0x0107;

class WORKBENCHEXTRAS_EXPORT TModulesView : public QWidget {
public:
    explicit TModulesView(QWidget* Parent = nullptr);
    ~TModulesView() override;

    static constexpr int HelpContext = 1376;

    // The debugger events.
    void ProcessCreated(TProcess* Process);
    void ProcessTerminated(TProcess* Process);
    void ProcessModuleCreated(TProcessModule* Module, TProcess* Process);
    void ProcessModuleDestroyed(TProcessModule* Module, TProcess* Process);
    void RootScopeChanged(TProcess* Process);
    void BreakpointChanged(const QString& ModuleName);

    // Rebuilds the module pane from the debugger manager, keeping the
    // focused row when it still exists.
    void UpdateRows();
    void HeaderClick(int Column);
    // Focuses a module-pane row (index into Rows(), -1 none) as a click does.
    void SetFocusedRow(int Row);
    int FocusedRow() const;
    const QList<TModRow>& Rows() const { return FFlat; }
    int RowIndexOf(const QString& Column0Text) const;
    QString CellText(int Row, int Column) const;

    // Menus and commands.
    void ModViewPopupMenuPopup();
    void BreakonLoadItemClick();
    void AddModuleItemClick();
    void ReloadSymbolsItemClick();
    void EntryPointPopupMenuPopup();
    void GotoEntryPointClick();
    void ScopePopupMenuPopup();
    void BrowseClassClick();
    void ScopeEditSourceClick();
    void SourcePopupMenuPopup();
    // Edit Source (false) or View Source (true) of the selected compile-unit item.
    void EditSourceClick(bool ViewOnly);
    void EntryPointHeaderClick(int Column);
    QAction* Action(const char* Name) const;

    // Copy (true) or select all (false) in the focused tree; the edit state
    // bits: 8 select all, 3 copy.
    bool EditAction(bool Copy);
    std::uint32_t GetEditState() const;

    TModuleInfoType ModuleInfoType() const { return FModuleInfoType; }
    TProcessModule* LastProcModIntf() const { return FLastModule; }
    QTreeWidget* ModulesTree() const { return FModulesTree; }
    QTreeWidget* CompUnitTree() const { return FCompUnitTree; }
    QTreeWidget* ModuleInfoTree() const { return FModuleInfoTree; }
    TModulesModel& Model() { return FModel; }
    int RowsBuilt() const { return FRowsBuilt; }

    // The pane layout; SetLayout applies what is not -1 (widths beyond the
    // tree's columns and negative sizes are left out), always the sort, then
    // clears the saved layout.
    void SetLayout(const TModViewLayout& Layout);
    TModViewLayout GetLayout() const;
    // The layout of the last destroyed view, applied to the next one that
    // gets a parent when its CompUnitHeight is above 0.
    static TModViewLayout& SavedLayout();

protected:
    void showEvent(QShowEvent* Event) override;

private:
    void focusChanged();
    void updateProcessModuleInfo(TProcessModule* Module, TProcess* Process);
    void setModuleInfoType(TModuleInfoType Type);
    void fillScopeChildren(QTreeWidgetItem* Item);
    void cleanup();
    TProcess* rowProcess(int Row) const;
    bool anyModLoadDebugger() const;
    void toggleBreakOnLoad(const QString& Name);

    TModulesModel FModel;
    QList<TModRow> FFlat;
    QSplitter* FMainSplit = nullptr;
    QSplitter* FLeftSplit = nullptr;
    QTreeWidget* FModulesTree = nullptr;
    QTreeWidget* FCompUnitTree = nullptr;
    QTreeWidget* FModuleInfoTree = nullptr;
    QMenu* FModViewPopupMenu = nullptr;
    QMenu* FEntryPointPopupMenu = nullptr;
    QMenu* FScopePopupMenu = nullptr;
    QMenu* FSourcePopupMenu = nullptr;
    TProcessModule* FLastModule = nullptr;
    std::uint64_t FLastProcess = 0; // serial of the process whose scopes show
    std::uint64_t FPaneProcess = 0; // serial of the process the panes show
    int FCurSortColumn = 255;
    int FSortDir = 0;
    TModuleInfoType FModuleInfoType = TModuleInfoType::mitEntryPoints;
    QList<std::function<void()>> FCookies;
    bool FLayoutApplied = false;
    bool FUpdating = false;
    int FRowsBuilt = 0;
};

} // namespace BaseModulesView
