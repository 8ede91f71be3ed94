// The Modules view's rows, texts, images and sort order, read from the
// debugger manager's processes, modules and module-load breakpoints.
#include "workbenchextras/ModulesModel.h"

#include "hostdebugkernel/DebugMgr.h"

#include <algorithm>

namespace BaseModulesView {

// Cuts after whichever separator comes last, so paths in either style, or mixed, work: in
// `C:\bin/a.dll` the backslash is at 2 and the slash at 6, which gives `a.dll`. A text without
// separators comes back whole, and one that ends in a separator gives an empty string, which
// callers must allow for.
QString ModFileName(const QString& Path)
{
    const qsizetype at = std::max(Path.lastIndexOf(QLatin1Char('/')), Path.lastIndexOf(QLatin1Char('\\')));
    return at < 0 ? Path : Path.mid(at + 1);
}

// Pads to 16 digits for the listed process kinds and to 8 for the others: 0x401000 becomes
// `$0000000000401000` or `$00401000`. An address above 32 bits takes the wide form whatever the
// kind, so no digits are cut off.
QString ModAddressText(std::uint64_t Address, std::uint8_t ProcKind)
{
    const bool wide = ProcKind == 2 || ProcKind == 5 || ProcKind == 6 || ProcKind == 7 || Address > 0xFFFFFFFFull;
    if (wide) return QStringLiteral("$%1").arg(Address, 16, 16, QLatin1Char('0'));
    return QStringLiteral("$%1").arg(Address & 0xFFFFFFFFull, 8, 16, QLatin1Char('0'));
}

// Only terminated processes are dropped. One that has not started stays in the list, so it still
// gets a row, though CellText leaves its name blank.
QList<TProcess*> TModulesModel::ValidProcesses()
{
    QList<TProcess*> r;
    for (TProcess* p : DebugMgr().Processes())
        if (p->State() != psTerminated) r << p;
    return r;
}

// Collects both the module's name and the file part of its path, since the two can differ and a
// breakpoint may match either. The set compares case-sensitively.
QSet<QString> TModulesModel::LoadedNames()
{
    QSet<QString> names;
    for (TProcess* p : ValidProcesses()) {
        for (std::int32_t i = 0; i < p->ModuleCount(); ++i) {
            const TProcessModule* m = p->Module(i);
            const QString name = ModFileName(m->ModuleName);
            const QString path = ModFileName(m->ModulePath);
            if (!name.isEmpty()) names.insert(name);
            if (!path.isEmpty()) names.insert(path);
        }
    }
    return names;
}

// Merges the lists of the debuggers that support these breakpoints. Sorting and removing
// duplicates leaves one entry for a name set in several debuggers. With ExcludeLoaded, an entry
// goes when its file part is among the loaded names, so a breakpoint given with a full path is
// matched too.
QStringList TModulesModel::ModLoadBreakpointList(bool ExcludeLoaded)
{
    QStringList list;
    for (TDebugger* d : DebugMgr().Debuggers()) {
        if (!d->SupportsModuleLoadBreakpoints()) continue;
        for (std::int32_t i = 0; i < d->ModuleLoadBreakpointCount(); ++i) list << d->ModuleLoadBreakpoint(i);
    }
    list.sort();
    list.removeDuplicates();
    if (ExcludeLoaded && !list.isEmpty()) {
        const QSet<QString> loaded = LoadedNames();
        list.removeIf([&loaded](const QString& n) { return loaded.contains(ModFileName(n)); });
    }
    return list;
}

// Process rows come first in the manager's order, each with its modules as children, then the
// breakpoints whose module is not loaded. A sort reorders only the modules within their process.
QList<TModRow> TModulesModel::Build() const
{
    QList<TModRow> roots;
    for (TProcess* p : ValidProcesses()) {
        TModRow row;
        row.Kind = TModRowKind::Process;
        row.ProcessSerial = p->Serial();
        for (std::int32_t i = 0; i < p->ModuleCount(); ++i) {
            TModRow m;
            m.Kind = TModRowKind::Module;
            m.ProcessSerial = p->Serial();
            // The row keeps a plain pointer to the process's module, so rows must be built anew
            // once the process drops that module.
            m.Module = p->Module(i);
            row.Children << m;
        }
        // A negative SortColumn means unsorted and keeps the process's own module order.
        if (SortColumn >= 0) {
            const int column = SortColumn;
            const bool down = SortDirection == 1;
            std::stable_sort(row.Children.begin(), row.Children.end(),
                             [column, down](const TModRow& a, const TModRow& b) {
                                 const int c = Compare(a, b, column);
                                 // Descending tests `c > 0` instead of negating the ascending
                                 // test, so equal rows compare as equal both ways. The sort needs
                                 // that, and being stable it then leaves them in module order.
                                 return down ? c > 0 : c < 0;
                             });
        }
        roots << row;
    }
    for (const QString& name : ModLoadBreakpointList(true)) {
        TModRow row;
        row.Kind = TModRowKind::Unloaded;
        row.UnloadedName = name;
        roots << row;
    }
    return roots;
}

QString TModulesModel::CellText(const TModRow& Row, int Column)
{
    switch (Row.Kind) {
    case TModRowKind::Process: {
        TProcess* p = DebugMgr().FindProcess(Row.ProcessSerial);
        if (Column != mcName || !p || p->State() == psNotStarted || p->State() == 8) return {};
        return QStringLiteral("Process %1").arg(p->ProcessId);
    }
    case TModRowKind::Unloaded:
        if (Column == mcName) return Row.UnloadedName;
        if (Column == mcBase) return QStringLiteral("<Not Loaded>");
        return {};
    case TModRowKind::Module: {
        // The process is looked up by serial before the module pointer is touched, so a row left
        // over from a process that is gone yields empty text.
        TProcess* p = DebugMgr().FindProcess(Row.ProcessSerial);
        const TProcessModule* m = Row.Module;
        if (!p || !m) return {};
        switch (Column) {
        case mcName: return ModFileName(m->ModuleName);
        case mcBase: return ModAddressText(m->BaseAddress, p->GetProcType());
        case mcPath: {
            QString path = m->ModulePath;
            const QString delimiter = p->Debugger() ? p->Debugger()->GetPathDelimiter() : QString();
            if (!delimiter.isEmpty() && delimiter != QLatin1String("\\")) path.replace(QLatin1Char('\\'), delimiter);
            return path;
        }
        case mcSymbols: return m->SymbolFileName;
        // The load order counts from 0 and is shown from 1.
        case mcOrder: return QString::number(p->ModuleLoadOrder(m) + 1);
        default: return {};
        }
    }
    case TModRowKind::None: break;
    }
    return {};
}

int TModulesModel::ImageIndex(const TModRow& Row)
{
    switch (Row.Kind) {
    case TModRowKind::Process: {
        TProcess* current = DebugMgr().CurrentProcess();
        return current && current->Serial() == Row.ProcessSerial ? 6 : 7;
    }
    case TModRowKind::Module: {
        TProcess* p = DebugMgr().FindProcess(Row.ProcessSerial);
        // The breakpoint test comes first, so a module with a breakpoint gets the same image as an
        // unloaded row, whatever its Status.
        if (p && Row.Module && p->Debugger() && p->Debugger()->SupportsModuleLoadBreakpoints()
            && p->Debugger()->HasModuleLoadBreakpoint(ModFileName(Row.Module->ModuleName)))
            return 0;
        return Row.Module && Row.Module->Status ? 8 : 26;
    }
    case TModRowKind::Unloaded: return 0;
    case TModRowKind::None: break;
    }
    return -1;
}

// Gives a negative, zero or positive result in ascending sense; Build applies the direction. Rows
// that are not both modules count as equal.
int TModulesModel::Compare(const TModRow& A, const TModRow& B, int Column)
{
    if (A.Kind != TModRowKind::Module || B.Kind != TModRowKind::Module || !A.Module || !B.Module) return 0;
    const TProcessModule& a = *A.Module;
    const TProcessModule& b = *B.Module;
    auto text = [](const QString& x, const QString& y) { return QString::compare(x, y, Qt::CaseInsensitive); };
    switch (Column) {
    case mcName: return text(ModFileName(a.ModuleName), ModFileName(b.ModuleName));
    // The addresses are compared, not subtracted, because a 64-bit difference need not fit the int
    // result.
    case mcBase: return a.BaseAddress < b.BaseAddress ? -1 : (a.BaseAddress > b.BaseAddress ? 1 : 0);
    case mcPath: return text(a.ModulePath, b.ModulePath);
    case mcSymbols: return text(a.SymbolFileName, b.SymbolFileName);
    case mcOrder: {
        const std::int32_t x = a.Process ? a.Process->ModuleLoadOrder(&a) : 0;
        const std::int32_t y = b.Process ? b.Process->ModuleLoadOrder(&b) : 0;
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    default: return 0;
    }
}

// The first click on a column sorts ascending, the second descending, the third ascending again;
// there is no click back to unsorted. The new order shows up only at the next Build.
void TModulesModel::HeaderClick(int Column)
{
    if (Column < 0 || Column >= mcCount) return;
    if (Column == SortColumn && SortDirection == 0) SortDirection = 1;
    else {
        SortColumn = Column;
        SortDirection = 0;
    }
}

} // namespace BaseModulesView
