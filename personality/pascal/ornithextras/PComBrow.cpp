// The Pascal symbol browser's back end (see PComBrow.h).
#include "ornithextras/PComBrow.h"

#include "ornithhostcore/PascalHostHooks.h"
#include "ornithhostcore/PascalSymbolCompiler.h"

#include "hostcore/Folders.h"
#include "hostdesign/ProjectModelIntf.h"
#include "loom/Dialogs.h"
#include "rtl/Exceptions.h"
#include "rtl/Format.h"
#include "rtl/Paths.h"

#include <QFileInfo>

namespace PComBrow {

namespace {
// Number of initialization() calls not yet matched by finalization(); the browser compiler is
// registered while it is above zero.
int gInitCount = 0;
kx::RegistrationHandle gCompiler;
} // namespace

// Asked anew on each use instead of being cached, so a platform change takes effect with the next
// call. The result can be null.
IPtr<IPascalCompiler> TPascalBrowserCompiler::GetCompiler() const { return Compiler(sOrnithPersonality, FPlatform); }

bool TPascalBrowserCompiler::CanCompile(const QString& UnitName)
{
    const IPtr<IOTAProject> project = ActiveProject();
    if (!project) return false;
    const QVariant path = ProjectOptionValue(project, QStringLiteral("PQC_UnitSearchPath"));
    // A project without a value for the option gives true without a look at the disk.
    if (path.isNull()) return true;
    const auto custom = Supports<ICustomProject>(project);
    const QString dirs = ExpandRootMacro(path.toString(), custom ? custom->GetProjectProperties() : QString());
    // The unit name with the compiled-unit extension in place of a source
    // extension; any other name (a dotted unit name too) gains it.
    QString binary = UnitName;
    // At most one extension is removed, whatever its case: "Widgets.PAS" becomes "Widgets", while
    // "a.pp.pas" keeps its ".pp" because of the break.
    for (const char* ext : {".pas", ".pp", ".ocu"})
        if (binary.endsWith(QString::fromLatin1(ext), Qt::CaseInsensitive)) {
            binary.chop(qsizetype(qstrlen(ext)));
            break;
        }
    binary += UnitBinaryExt;
    // The name is tried as it stands first, so a relative one is resolved against the current
    // directory before the search path is used.
    if (QFileInfo(binary).isFile()) return true;
    for (const QString& dir : dirs.split(u';', Qt::SkipEmptyParts))
        if (QFileInfo(IncludeTrailingPathDelimiter(dir.trimmed()) + binary).isFile()) return true;
    return false;
}

// Gives null when there is no project, no compiler or no such class in the loaded unit; throws
// EAbort when the user declines to look for the unit.
PSymbol TPascalBrowserCompiler::FindClassSymbol(const QString& ClassName, const QString& UnitName)
{
    const IPtr<IOTAProject> project = ActiveProject();
    if (!project) return nullptr;
    const auto packages = Supports<IOTAPackageList>(project);
    const QString projectText = packages ? packages->GetPackageText() : QString();
    // Built once per request and kept outside the loop, so chosen folders add up across retries
    // but are gone at the next request.
    QString commandLine = GetCompilerCommandLine(project, QString(), QString());
    PSymbol unit = nullptr;
    for (;;) {
        const IPtr<IPascalCompiler> compiler = GetCompiler();
        if (!compiler) return nullptr;
        unit = compiler->LoadUnit(commandLine, projectText, UnitName);
        if (unit) break;
        if (MessageDlg(Format(sCouldNotLoadUnitSymbol, {UnitName, ClassName}), mtError, mbYesNo, 0) != mrYes)
            throw EAbort();
        TOpenDialog dialog(Application());
        dialog.Title = sFindUnit;
        dialog.Filter = sUnitOnlyFilter;
        if (!dialog.Execute()) throw EAbort();
        // An empty file name gives an empty folder, which leaves the command line as it was, and
        // the same load is tried again.
        const QString folder =
            dialog.FileName.isEmpty() ? QString() : IncludeTrailingPathDelimiter(ExtractFilePath(dialog.FileName));
        // Quoted where needed, so a folder with blanks stays one entry.
        if (!folder.isEmpty()) commandLine = AppendUnitFolder(commandLine, folder);
    }
    const IPtr<IPascalCompiler> compiler = GetCompiler();
    // The loaded unit is the scope of the search. The UTF-8 buffer is a temporary that lives only
    // until the call returns.
    return compiler ? compiler->FindSymbol(ClassName.toUtf8().constData(), unit, 0) : nullptr;
}

bool TPascalBrowserCompiler::Compile(const QString& ClassName, const QString& UnitName,
                                     const TCompilerCallback& Callback)
{
    PSymbol symbol = FindClassSymbol(ClassName, UnitName);
    if (!symbol) return false;
    // The result is the callback's answer, so false can also mean that the class was found but the
    // callback refused it or was not set.
    return Callback ? Callback(symbol) : false;
}

quint16 TPascalBrowserCompiler::GetMembers(PSymbol Symbol, quint32 Scope, PSymList SymList)
{
    const auto c = GetCompiler();
    // Without a compiler SymList is left untouched, so a caller must go by the returned count.
    return c ? c->GetSymbols(Symbol, Scope, SymList) : 0;
}

void TPascalBrowserCompiler::GetText(PSymbol Symbol, QString& Text, quint16 Flags)
{
    if (const auto c = GetCompiler()) c->GetSymbolText(Symbol, Text, Flags);
    else Text.clear();
}

quint32 TPascalBrowserCompiler::GetFlags(PSymbol Symbol)
{
    const auto c = GetCompiler();
    return c ? c->GetSymbolFlags(Symbol) : 0;
}

TTypeCode TPascalBrowserCompiler::GetTypeCode(PSymbol Symbol)
{
    const auto c = GetCompiler();
    return c ? c->GetTypeCode(Symbol) : TTypeCode(tcNone);
}

TTypeCode TPascalBrowserCompiler::GetBaseTypeCode(PSymbol Symbol) { return GetTypeCode(Symbol); }

PSymbol TPascalBrowserCompiler::GetResultType(PSymbol Symbol)
{
    const auto c = GetCompiler();
    return c ? c->GetResultType(Symbol) : nullptr;
}

PSymbol TPascalBrowserCompiler::GetTypeSymbol(PSymbol Symbol)
{
    const auto c = GetCompiler();
    return c ? c->GetTypeSymbol(Symbol) : nullptr;
}

PSymbol TPascalBrowserCompiler::GetBaseTypeSymbol(PSymbol Symbol) { return GetTypeSymbol(Symbol); }

PSymbol TPascalBrowserCompiler::GetObjectType(PSymbol Symbol, quint16 Flags)
{
    const auto c = GetCompiler();
    return c ? c->GetObjectType(Symbol, Flags) : nullptr;
}

PSymbol TPascalBrowserCompiler::FindSymbol(const QString& Name, PSymbol Scope, quint16 Flags)
{
    const auto c = GetCompiler();
    return c ? c->FindSymbol(Name.toUtf8().constData(), Scope, Flags) : nullptr;
}

void initialization()
{
    // The old value is tested: the first call sees 0 and registers, a second sees 1 and only
    // raises the count.
    if (gInitCount++ != 0) return;
    gCompiler = addPascalBrowserCompiler(IPtr<IPascalBrowserCompiler>(new TPascalBrowserCompiler));
}

void finalization()
{
    // The new value is tested: after two initializations the first call goes from 2 to 1 and
    // returns, the second reaches 0 and drops the registration. Each call must pair with an
    // earlier initialization().
    if (--gInitCount != 0) return;
    gCompiler.reset();
}

} // namespace PComBrow
