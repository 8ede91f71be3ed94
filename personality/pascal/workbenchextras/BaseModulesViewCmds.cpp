// The Modules view's commands: module-load breakpoints, reloading symbols,
// entry points, the scope tree, sources, copy and select all, and the pane
// layout.
#include "workbenchextras/BaseModulesView.h"

#include "workbenchextras/ModViewAdd.h"

#include "hostdebugkernel/DebugMgr.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QSplitter>
#include <QTreeWidget>

namespace BaseModulesView {

// One supporting debugger is enough. With none registered, or none supporting it, the result is
// false and ModViewPopupMenuPopup hides both the break-on-load and the add item.
bool TModulesView::anyModLoadDebugger() const
{
    for (TDebugger* d : DebugMgr().Debuggers())
        if (d->SupportsModuleLoadBreakpoints()) return true;
    return false;
}

void TModulesView::ModViewPopupMenuPopup()
{
    // The focused row counts only while exactly one row is selected. Otherwise row is -1, which
    // must not index FFlat, and a default row stands in for it.
    const int row = FModulesTree->selectedItems().size() == 1 ? FocusedRow() : -1;
    const TModRow r = row >= 0 ? FFlat[row] : TModRow{};
    QAction* breakOn = Action("BreakonLoadItem");
    QAction* reload = Action("ReloadSymbolsItem");
    QAction* addItem = Action("AddModuleItem");
    const bool offered = anyModLoadDebugger();
    breakOn->setVisible(offered);
    addItem->setVisible(offered);
    TProcess* p = rowProcess(row);
    // An unloaded row is enabled and ticked from the start. A module row can gain both only in the
    // block below.
    bool enabled = r.Kind == TModRowKind::Unloaded;
    bool checked = enabled;
    // Whether the item is enabled depends on the debugger of the row's own process, while the tick
    // appears if any supporting debugger holds the breakpoint, since toggleBreakOnLoad addresses
    // all of them.
    if (r.Kind == TModRowKind::Module && r.Module && p && p->Debugger()
        && p->Debugger()->SupportsModuleLoadBreakpoints()) {
        enabled = true;
        const QString name = ModFileName(r.Module->ModuleName);
        for (TDebugger* d : DebugMgr().Debuggers())
            checked |= d->SupportsModuleLoadBreakpoints() && d->HasModuleLoadBreakpoint(name);
    }
    breakOn->setEnabled(enabled);
    breakOn->setChecked(enabled && checked);
    reload->setEnabled(r.Kind == TModRowKind::Module && r.Module && r.Module->CanReloadSymbols());
    addItem->setText(r.Kind == TModRowKind::Unloaded ? QStringLiteral("&Edit Module...")
                                                     : QStringLiteral("&Add Module..."));
}

// Passes the toggle to each supporting debugger, which flips its own breakpoint for Name. An empty
// name is dropped first.
void TModulesView::toggleBreakOnLoad(const QString& Name)
{
    if (Name.isEmpty()) return;
    for (TDebugger* d : DebugMgr().Debuggers())
        if (d->SupportsModuleLoadBreakpoints()) d->ToggleModuleLoadBreakpoint(Name);
}

void TModulesView::BreakonLoadItemClick()
{
    const int row = FocusedRow();
    // The focused row can be unselected, for instance after a Ctrl+click, so the current item must
    // also be selected before anything is toggled.
    if (row < 0 || !FModulesTree->currentItem() || !FModulesTree->currentItem()->isSelected()) return;
    // Works on a copy, so the name passed on does not depend on FFlat keeping its rows during the
    // toggle.
    const TModRow r = FFlat[row];
    if (r.Kind == TModRowKind::Module && r.Module) toggleBreakOnLoad(ModFileName(r.Module->ModuleName));
    else if (r.Kind == TModRowKind::Unloaded) toggleBreakOnLoad(r.UnloadedName);
}

void TModulesView::AddModuleItemClick()
{
    const int row = FocusedRow();
    const bool edit = row >= 0 && FFlat[row].Kind == TModRowKind::Unloaded;
    // The old name is copied before the dialog runs, so the removal afterwards needs no second
    // look into FFlat.
    const QString old = edit ? FFlat[row].UnloadedName : QString();
    ModViewAdd::TAddModuleForm form(this, false);
    form.setWindowTitle(edit ? QStringLiteral("Edit Module") : QStringLiteral("Add Module"));
    if (edit) form.SetModuleName(old);
    if (!form.Execute()) return;
    // Goes through ModFileName like the names of module rows, so a breakpoint added here is looked
    // up under the same form of name.
    const QString name = ModFileName(form.ModuleName());
    // An edit is a removal of the old name followed by an add. Cancelling has already returned
    // above, so the old breakpoint then stays.
    if (edit) {
        FLastModule = nullptr;
        DebugMgr().RemoveModuleLoadBreakpoint(old);
    }
    DebugMgr().AddModuleLoadBreakpoint(name);
}

void TModulesView::ReloadSymbolsItemClick()
{
    const int row = FocusedRow();
    if (row < 0 || FFlat[row].Kind != TModRowKind::Module || !FFlat[row].Module) return;
    TProcessModule* module = FFlat[row].Module;
    // The process is remembered by its serial, not by pointer, so that it can be looked up again
    // once the dialog has closed.
    const std::uint64_t serial = FFlat[row].ProcessSerial;
    ModViewAdd::TAddModuleForm form(this, true);
    form.setWindowTitle(QStringLiteral("Reload Symbol Table"));
    form.InputLabel()->setText(QStringLiteral("Module Path"));
    form.HelpContext = 1667;
    const QString path = TModulesModel::CellText(FFlat[row], mcPath);
    // The dialog starts with the row's path cell and falls back to the module name when that cell
    // is empty.
    form.SetModuleName(path.isEmpty() ? module->ModuleName : path);
    if (!form.Execute()) return;
    // The module may have gone while the dialog was open.
    TProcess* p = DebugMgr().FindProcess(serial);
    // A negative load order means the process no longer lists this module, so its pointer is not
    // used. The rows are refreshed in either case.
    if (p && p->ModuleLoadOrder(module) >= 0) module->ReloadSymbols(form.ModuleName());
    UpdateRows();
}

void TModulesView::EntryPointPopupMenuPopup()
{
    QAction* go = Action("GotoEntryPointItem");
    go->setVisible(FModuleInfoType == TModuleInfoType::mitEntryPoints);
    const QTreeWidgetItem* it = FModuleInfoTree->currentItem();
    // Only top-level items after the first qualify: index 0 disables the command, index 3 enables
    // it, and a nested item gives -1 and disables it as well.
    go->setEnabled(it && FModuleInfoTree->indexOfTopLevelItem(const_cast<QTreeWidgetItem*>(it)) > 0);
}

void TModulesView::GotoEntryPointClick()
{
    QTreeWidgetItem* it = FModuleInfoTree->currentItem();
    if (FModuleInfoType != TModuleInfoType::mitEntryPoints || !it || !FLastModule) return;
    // The pane's process is made current before the module is told to jump. The item's top-level
    // position serves as the entry point index, so the tree must keep the module's order.
    if (TProcess* p = DebugMgr().FindProcess(FPaneProcess)) DebugMgr().SetCurrentProcess(p);
    FLastModule->GotoEntryPoint(FModuleInfoTree->indexOfTopLevelItem(it));
}

void TModulesView::ScopePopupMenuPopup()
{
    const QTreeWidgetItem* it = FModuleInfoTree->currentItem();
    // The scope pointer is stored in the item as an integer. An item without that data yields 0
    // and therefore a null scope, which disables the browse command.
    auto* scope = it ? reinterpret_cast<TDebugScope*>(it->data(0, kScopePtrRole).value<quintptr>()) : nullptr;
    Action("BrowseClassItem")->setEnabled(scope && scope->IsBrowsableClass());
    // Kind 2 marks the items ScopeEditSourceClick accepts; both places must test the same value.
    Action("ScopeEditSourceItem")->setEnabled(it && it->data(0, kScopeKindRole).toInt() == 2);
}

void TModulesView::BrowseClassClick()
{
    const QTreeWidgetItem* it = FModuleInfoTree->currentItem();
    auto* scope = it ? reinterpret_cast<TDebugScope*>(it->data(0, kScopePtrRole).value<quintptr>()) : nullptr;
    if (scope && scope->IsBrowsableClass()) scope->Browse();
}

void TModulesView::ScopeEditSourceClick()
{
    const QTreeWidgetItem* it = FModuleInfoTree->currentItem();
    if (!it || it->data(0, kScopeKindRole).toInt() != 2) return;
    if (TProcess* p = DebugMgr().FindProcess(FLastProcess)) DebugMgr().SetCurrentProcess(p);
    // The member item holds only its index, so the walk goes up to the nearest ancestor of kind 1,
    // whose scope resolves that index. Ancestors of other kinds are passed over.
    for (const QTreeWidgetItem* up = it->parent(); up; up = up->parent()) {
        if (up->data(0, kScopeKindRole).toInt() != 1) continue;
        if (auto* cls = reinterpret_cast<TDebugScope*>(up->data(0, kScopePtrRole).value<quintptr>()))
            cls->ShowSourceOfMember(it->data(0, kScopeIndexRole).toInt());
        return;
    }
}

void TModulesView::SourcePopupMenuPopup()
{
    const bool selected = FCompUnitTree->currentItem() != nullptr;
    Action("EditSourceItem")->setEnabled(selected);
    Action("ViewSourceItem")->setEnabled(selected);
}

void TModulesView::EditSourceClick(bool ViewOnly)
{
    const QTreeWidgetItem* it = FCompUnitTree->currentItem();
    if (!it || !FLastModule) return;
    TProcess* p = DebugMgr().FindProcess(FPaneProcess);
    // FLastModule is used only while the pane's process still exists and still lists it.
    if (!p || p->ModuleLoadOrder(FLastModule) < 0) return;
    DebugMgr().SetCurrentProcess(p);
    const int unit = it->data(0, kUnitRole).toInt();
    int file = it->data(0, kFileRole).toInt();
    // A negative file index marks a unit item instead of one of its source files.
    if (file < 0) {
        // A unit item opens its own source: the child named after the unit
        // (Pascal units and programs), or the unit itself (C sources).
        const QString base = QFileInfo(it->text(0)).completeBaseName();
        // The loop ends at the first match, because file is then no longer negative. A unit shown
        // as "Main" takes a child named "main.pas" or "main.opr" in any case, while "util.c" needs
        // a child with exactly that text.
        for (int i = 0; i < it->childCount() && file < 0; ++i) {
            const QString name = ModFileName(it->child(i)->text(0));
            if (name.compare(base + QLatin1String(".pas"), Qt::CaseInsensitive) == 0
                || name.compare(base + QLatin1String(".opr"), Qt::CaseInsensitive) == 0 || name == it->text(0))
                file = it->child(i)->data(0, kFileRole).toInt();
        }
    }
    if (file < 0) return;
    const QString source = FLastModule->SourceFile(unit, file);
    // ViewOnly only changes the mode value, 265 being 257 plus 8. An empty source path opens
    // nothing.
    if (!source.isEmpty()) DebugMgr().ShowInEditor(source, 0, ViewOnly ? 265 : 257);
}

// --- edit commands ------------------------------------------------------------

bool TModulesView::EditAction(bool Copy)
{
    // The tree with keyboard focus is the target. A null target means that neither of these two
    // trees has it, and the unit tree is then handled separately.
    QTreeWidget* target = FModulesTree->hasFocus()      ? FModulesTree
                          : FModuleInfoTree->hasFocus() ? FModuleInfoTree
                                                        : nullptr;
    if (Copy) {
        QStringList lines;
        if (target) {
            // Selected items are copied in tree order, one line each with the cells separated by
            // tabs, so two rows of three columns become two lines with two tabs each.
            for (QTreeWidgetItemIterator i(target, QTreeWidgetItemIterator::Selected); *i; ++i) {
                QStringList cells;
                for (int c = 0; c < target->columnCount(); ++c) cells << (*i)->text(c);
                lines << cells.join(QLatin1Char('\t'));
            }
        } else if (FCompUnitTree->hasFocus() && FCompUnitTree->currentItem()) {
            lines << FCompUnitTree->currentItem()->text(0);
        } else {
            return false;
        }
        QApplication::clipboard()->setText(lines.join(QLatin1Char('\n')));
        return true;
    }
    // Select all covers only the two target trees. With focus in the unit tree the result is
    // false, so the caller sees the command as not handled.
    if (!target) return false;
    target->selectAll();
    return true;
}

// Reports what EditAction could do for the focused pane. Bit 8 needs at least one row and bit 3
// something to copy, so a tree with a selected row gives 256 + 8 = 264. The unit tree can only
// give 8.
std::uint32_t TModulesView::GetEditState() const
{
    QTreeWidget* target = FModulesTree->hasFocus()      ? FModulesTree
                          : FModuleInfoTree->hasFocus() ? FModuleInfoTree
                                                        : nullptr;
    std::uint32_t state = 0;
    if (target) {
        if (target->topLevelItemCount() > 0) state |= 1u << 8;
        if (!target->selectedItems().isEmpty()) state |= 1u << 3;
    } else if (FCompUnitTree->hasFocus() && FCompUnitTree->currentItem()) {
        state |= 1u << 3;
    }
    return state;
}

// --- layout ----------------------------------------------------------------------

void TModulesView::SetLayout(const TModViewLayout& Layout)
{
    // Sizes below the panes' minimum (or negative ones from an edited
    // desktop file) are not applied; widths beyond the columns are left out.
    if (Layout.CompUnitHeight >= 30) {
        // The total is at least 30 more than the lower pane, so the upper one never gets a zero or
        // negative size. For a height of 200, a splitter 500 high gets {300, 200} and one 100 high
        // gets {30, 200}, which QSplitter scales to fit.
        const int total = std::max(FLeftSplit->height(), Layout.CompUnitHeight + 30);
        FLeftSplit->setSizes({total - Layout.CompUnitHeight, Layout.CompUnitHeight});
    }
    if (Layout.RightPanelWidth >= 30) {
        const int total = std::max(FMainSplit->width(), Layout.RightPanelWidth + 30);
        FMainSplit->setSizes({total - Layout.RightPanelWidth, Layout.RightPanelWidth});
    }
    auto widths = [](QTreeWidget* tree, std::int32_t count, const QList<std::int32_t>& list) {
        if (count < 0) return;
        // The smallest of the three limits wins: a count of 6 with 4 stored widths and 5 columns
        // sets 4 widths. This keeps both the list and the tree within range.
        const qsizetype n = std::min<qsizetype>({count, list.size(), tree->columnCount()});
        // A width of zero or less leaves the column as it is, and a small one is raised, so 20
        // becomes 50.
        for (qsizetype i = 0; i < n; ++i)
            if (list[i] > 0) tree->setColumnWidth(static_cast<int>(i), std::max(list[i], 50));
    };
    widths(FModulesTree, Layout.ModulePaneColumnCount, Layout.ModulePaneColumnWidths);
    widths(FModuleInfoTree, Layout.ModuleInfoPaneColumnCount, Layout.ModuleInfoPaneColumnWidths);
    // A sort column outside 0 to mcCount - 1 becomes -1. The sort settings must be in place before
    // UpdateRows at the end.
    FModel.SortColumn =
        Layout.ModulePaneSortColumn >= 0 && Layout.ModulePaneSortColumn < mcCount ? Layout.ModulePaneSortColumn : -1;
    FModel.SortDirection = Layout.ModulePaneSortDirection == 1 ? 1 : 0;
    FLayoutApplied = true;
    SavedLayout() = TModViewLayout{};
    UpdateRows();
}

// Counterpart of SetLayout. A splitter without a second pane yields -1, which SetLayout skips
// because it is below 30.
TModViewLayout TModulesView::GetLayout() const
{
    TModViewLayout l;
    const QList<int> left = FLeftSplit->sizes();
    const QList<int> main = FMainSplit->sizes();
    l.CompUnitHeight = left.size() > 1 ? left[1] : -1;
    l.RightPanelWidth = main.size() > 1 ? main[1] : -1;
    l.ModulePaneColumnCount = FModulesTree->columnCount();
    for (int c = 0; c < FModulesTree->columnCount(); ++c) l.ModulePaneColumnWidths << FModulesTree->columnWidth(c);
    l.ModulePaneSortColumn = FModel.SortColumn;
    l.ModulePaneSortDirection = FModel.SortDirection;
    l.ModuleInfoPaneColumnCount = FModuleInfoTree->columnCount();
    for (int c = 0; c < FModuleInfoTree->columnCount(); ++c)
        l.ModuleInfoPaneColumnWidths << FModuleInfoTree->columnWidth(c);
    return l;
}

} // namespace BaseModulesView
