// What the Modules view shows, without widgets: one row per live process
// with its modules, then one "<Not Loaded>" row per module-load breakpoint
// whose module no live process has loaded; the cell texts, images and the
// sort order of the module pane; and the pane layout kept with the desktop.
#pragma once

#include "workbenchextras/Export.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <cstdint>

class TProcess;
class TProcessModule;

namespace BaseModulesView {

// The pane layout; -1 in a count, size or width means "not to be applied".
struct WORKBENCHEXTRAS_EXPORT TModViewLayout {
    std::int32_t CompUnitHeight = -1;
    std::int32_t RightPanelWidth = -1;
    std::int32_t ModulePaneColumnCount = -1;
    QList<std::int32_t> ModulePaneColumnWidths;
    std::int32_t ModulePaneSortColumn = -1;
    std::int32_t ModulePaneSortDirection = 0; // 0 ascending, 1 descending
    std::int32_t ModuleInfoPaneColumnCount = -1;
    QList<std::int32_t> ModuleInfoPaneColumnWidths;
};

enum class TModRowKind { None, Process, Unloaded, Module };

struct WORKBENCHEXTRAS_EXPORT TModRow {
    TModRowKind Kind = TModRowKind::None;
    std::uint64_t ProcessSerial = 0; // process rows and module rows (the owner)
    TProcessModule* Module = nullptr;
    QString UnloadedName;
    QList<TModRow> Children; // a process row's modules, in view order
};

// The columns of the module pane.
enum TModColumn : int { mcName = 0, mcBase = 1, mcPath = 2, mcSymbols = 3, mcOrder = 4, mcCount = 5 };

class WORKBENCHEXTRAS_EXPORT TModulesModel {
public:
    // The processes that get rows: the manager's, less those terminated (state 6).
    static QList<TProcess*> ValidProcesses();
    // The names of every module-load breakpoint of every debugger that offers
    // them, sorted and without duplicates; with ExcludeLoaded, without the
    // names of modules some live process has loaded (by the module's name or
    // its path's file name).  Linear in modules plus breakpoints.
    static QStringList ModLoadBreakpointList(bool ExcludeLoaded);
    // The file names a module answers to ("" parts left out).
    static QSet<QString> LoadedNames();

    // The rows in view order (sorted by SortColumn and SortDirection).
    QList<TModRow> Build() const;
    static QString CellText(const TModRow& Row, int Column);
    // Column 0's image: 6 the current process, 7 another; 8 a module with
    // symbols, 26 one without, 0 one its debugger breaks on loading; 0 for
    // an unloaded row.
    static int ImageIndex(const TModRow& Row);
    // Module rows compare by the column (name, path and symbol file as text
    // without regard to case, base address as unsigned, load order); other
    // pairs are equal.
    static int Compare(const TModRow& A, const TModRow& B, int Column);
    // A left click on a header column: the sort column while ascending turns
    // descending; any other click sorts ascending by that column.
    void HeaderClick(int Column);

    int SortColumn = -1;
    int SortDirection = 0;
};

// The file-name part of a path with either separator.
WORKBENCHEXTRAS_EXPORT QString ModFileName(const QString& Path);
// A base address as the view shows it: 16 digits for 64-bit process kinds
// (and any address above 32 bits), else 8.
WORKBENCHEXTRAS_EXPORT QString ModAddressText(std::uint64_t Address, std::uint8_t ProcKind);

} // namespace BaseModulesView
