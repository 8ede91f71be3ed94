// The Pascal symbol browser's back end: finds the symbol of a class that a
// unit declares through the host's Pascal compiler (the personality's
// compiler trait for the platform last set) and forwards the browser's
// symbol questions to it.  A unit that will not load is looked for with the
// user: each folder chosen is added to the compiler command line as a
// quoted " -U" entry, in the order chosen, until the unit loads or the user
// gives up (a silent abort).  Without a compiler for the platform the
// operations answer nothing (false, null, 0, empty).
#pragma once

#include "ornithextras/Export.h"

#include "ornithhostcore/PascalBrowserHost.h"
#include "ornithhostcore/PascalCodeInsight.h"

namespace PComBrow {

class ORNITHEXTRAS_EXPORT TPascalBrowserCompiler : public TInterfacedObject,
                                                   public IPascalBrowserCompiler,
                                                   public IBrowserCompiler {
public:
    KX_INTERFACES(IPascalBrowserCompiler, IBrowserCompiler)

    // IPascalBrowserCompiler
    bool CanCompile(const QString& UnitName) override;
    bool Compile(const QString& ClassName, const QString& UnitName, const TCompilerCallback& Callback) override;
    // IBrowserCompiler
    quint16 GetMembers(PSymbol Symbol, quint32 Scope, PSymList SymList) override;
    void GetText(PSymbol Symbol, QString& Text, quint16 Flags) override;
    quint32 GetFlags(PSymbol Symbol) override;
    TTypeCode GetTypeCode(PSymbol Symbol) override;
    TTypeCode GetBaseTypeCode(PSymbol Symbol) override;
    PSymbol GetResultType(PSymbol Symbol) override;
    PSymbol GetTypeSymbol(PSymbol Symbol) override;
    PSymbol GetBaseTypeSymbol(PSymbol Symbol) override;
    PSymbol GetObjectType(PSymbol Symbol, quint16 Flags) override;
    PSymbol FindSymbol(const QString& Name, PSymbol Scope, quint16 Flags) override;
    void SetPlatform(const QString& Platform) override { FPlatform = Platform; }

    QString Platform() const { return FPlatform; }

private:
    IPtr<IPascalCompiler> GetCompiler() const;
    PSymbol FindClassSymbol(const QString& ClassName, const QString& UnitName);

    QString FPlatform;
};

ORNITHEXTRAS_EXPORT void initialization();
ORNITHEXTRAS_EXPORT void finalization();

} // namespace PComBrow
