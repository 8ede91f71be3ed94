// The host's help: the help services (a topic by context number, a keyword
// for a personality, whether the help holds a keyword), whether a help
// system is installed at all, the help-trait interfaces a personality
// registers, the stub dispatch base of trait objects, and the host's shared
// Loom help traits.
//
// The stand-in's help holds the keywords kx::setHelpKeywords gives, per
// personality, and records every topic it was asked to show.
#pragma once

#include "hostdesign/EditorAPI.h"
#include "hostdesign/HelpIntf.h"
#include "rtl/Interfaces.h"

#include <QString>
#include <QStringList>

// A reference-counted object whose dispatch operations do nothing.
class HOSTDESIGN_EXPORT TStubIDispatch : public TInterfacedObject {
public:
    HResult StubGetTypeInfoCount(int& Count)
    {
        Count = 0;
        return S_OK;
    }
};

#define KX_STUB_IDISPATCH                                                                                              \
    HResult GetTypeInfoCount(int& Count) override { return StubGetTypeInfoCount(Count); }                              \
    HResult GetTypeInfo(int, int, void*& TypeInfo) override                                                            \
    {                                                                                                                  \
        TypeInfo = nullptr;                                                                                            \
        return E_NOTIMPL;                                                                                              \
    }                                                                                                                  \
    HResult GetIDsOfNames(const TGUID&, const QStringList&, int, QList<int>&) override { return E_NOTIMPL; }           \
    HResult Invoke(int, const TGUID&, int, int, void*, void*) override { return E_NOTIMPL; }

// The host's Loom help traits object.
class HOSTDESIGN_EXPORT TLoomHelpTraits : public TInterfacedObject, public ILoomHelpTrait {
public:
    KX_INTERFACES(ILoomHelpTrait)
    void ShowClassHelp(const QString& ClassName) override;
};

// Whether a help system is installed.
HOSTDESIGN_EXPORT bool IsIDEHelpInstalled();

namespace kx {
// The host's single shared Loom help traits object (FLoomHelpTrait), made
// on the first call.
HOSTDESIGN_EXPORT IPtr<ILoomHelpTrait> sharedLoomHelpTrait();
// The stand-in's help: installed or not, its keywords per personality
// (compared without regard to case), and what it was asked to show
// ("context 1380", "keyword Format Ornith.Personality").
HOSTDESIGN_EXPORT void setHelpInstalled(bool Installed);
HOSTDESIGN_EXPORT void setHelpKeywords(const QString& Personality, const QStringList& Keywords);
HOSTDESIGN_EXPORT QStringList helpShown();
// What UnderstandsKeyword was asked, in order.
HOSTDESIGN_EXPORT QStringList helpKeywordQueries();
HOSTDESIGN_EXPORT void resetHelp();
HOSTDESIGN_EXPORT HResult queryHelpHostServices(const TGUID& iid, void** obj);
} // namespace kx
