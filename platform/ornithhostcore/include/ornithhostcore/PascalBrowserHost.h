// The host's side of the Pascal symbol browser: the browser-compiler
// interfaces a personality registers (one at a time), the compiler command
// line of a project, a project's option values, and the host texts of the
// browser's unit search.
#pragma once

#include "ornithhostcore/Export.h"
#include "ornithhostcore/PascalSymbols.h"

#include "hostcore/Registrations.h"
#include "hostdesign/ProjectAPI.h"
#include "rtl/Interfaces.h"

#include <QString>
#include <QVariant>

#include <functional>

// Called with the class symbol a compile found; its answer is the compile's.
using TCompilerCallback = std::function<bool(PSymbol Symbol)>;

struct IPascalBrowserCompiler : IInterface {
    KX_INTERFACE(IPascalBrowserCompiler, IInterface, "{EE1A8D81-4684-11D1-A644-00A024C11562}");
    virtual bool CanCompile(const QString& UnitName) = 0;
    virtual bool Compile(const QString& ClassName, const QString& UnitName, const TCompilerCallback& Callback) = 0;
};

struct IBrowserCompiler : IInterface {
    KX_INTERFACE(IBrowserCompiler, IInterface, "{316E6EE0-446D-11D1-A644-00A024C11562}");
    virtual bool Compile(const QString& ClassName, const QString& UnitName, const TCompilerCallback& Callback) = 0;
    virtual quint16 GetMembers(PSymbol Symbol, quint32 Scope, PSymList SymList) = 0;
    virtual void GetText(PSymbol Symbol, QString& Text, quint16 Flags) = 0;
    virtual quint32 GetFlags(PSymbol Symbol) = 0;
    virtual TTypeCode GetTypeCode(PSymbol Symbol) = 0;
    virtual TTypeCode GetBaseTypeCode(PSymbol Symbol) = 0;
    virtual PSymbol GetResultType(PSymbol Symbol) = 0;
    virtual PSymbol GetTypeSymbol(PSymbol Symbol) = 0;
    virtual PSymbol GetBaseTypeSymbol(PSymbol Symbol) = 0;
    virtual PSymbol GetObjectType(PSymbol Symbol, quint16 Flags) = 0;
    virtual PSymbol FindSymbol(const QString& Name, PSymbol Scope, quint16 Flags) = 0;
    virtual void SetPlatform(const QString& Platform) = 0;
};

// The registered browser compiler (the host holds the reference).
ORNITHHOSTCORE_EXPORT void RegisterPascalBrowserCompiler(const IPtr<IPascalBrowserCompiler>& Compiler);
ORNITHHOSTCORE_EXPORT void UnRegisterPascalBrowserCompiler();
// RegisterPascalBrowserCompiler, held by a handle that takes the compiler
// away only while it is the one registered; empty for a null compiler.
[[nodiscard]] ORNITHHOSTCORE_EXPORT kx::RegistrationHandle
addPascalBrowserCompiler(const IPtr<IPascalBrowserCompiler>& Compiler);
// Null when none is registered.
ORNITHHOSTCORE_EXPORT IPtr<IPascalBrowserCompiler> PascalBrowserCompiler();

// The main project group's active project; null without one.
ORNITHHOSTCORE_EXPORT IPtr<IOTAProject> ActiveProject();
// The option's value in the project's current configuration (inherited
// values count); a null QVariant when no configuration sets it.
ORNITHHOSTCORE_EXPORT QVariant ProjectOptionValue(const IPtr<IOTAProject>& Project, const QString& Name);
// The compiler command line of a project: Switches, then the project
// file's folder and each folder of its "PQC_UnitSearchPath" (root macros
// expanded) as " -U" entries, quoted where needed, then FileName when given.
ORNITHHOSTCORE_EXPORT QString GetCompilerCommandLine(const IPtr<IOTAProject>& Project, const QString& Switches,
                                                     const QString& FileName);

// The extension of a compiled unit.
inline const QString UnitBinaryExt = QStringLiteral(".ocu");
// Host texts of the browser's unit search.
ORNITHHOSTCORE_EXPORT extern const QString sCouldNotLoadUnitSymbol; // %s: unit, %s: class
ORNITHHOSTCORE_EXPORT extern const QString sFindUnit;
ORNITHHOSTCORE_EXPORT extern const QString sUnitOnlyFilter;
