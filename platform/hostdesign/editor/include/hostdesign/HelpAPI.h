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
#include "rtl/Interfaces.h"

#include <QString>
#include <QStringList>

// Result codes of the dispatch and safe-call operations.
inline constexpr HResult E_NOTIMPL = static_cast<HResult>(0x80004001u);
inline constexpr HResult E_FAIL = static_cast<HResult>(0x80004005u);

// The dispatch interface of automation objects (four operations).
struct IDispatch : IInterface {
    KX_INTERFACE(IDispatch, IInterface, "{00020400-0000-0000-C000-000000000046}");
    virtual HResult GetTypeInfoCount(int& Count) = 0;
    virtual HResult GetTypeInfo(int Index, int LocaleID, void*& TypeInfo) = 0;
    virtual HResult GetIDsOfNames(const TGUID& IID, const QStringList& Names, int LocaleID, QList<int>& DispIDs) = 0;
    virtual HResult Invoke(int DispID, const TGUID& IID, int LocaleID, int Flags, void* Params, void* VarResult) = 0;
};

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

// Help on the word at the cursor of an edit view (the caller's window handle,
// the word, the view).
struct IEditorHelpTrait : IDispatch {
    KX_INTERFACE(IEditorHelpTrait, IDispatch, "{3D189A81-47F9-4961-808A-727BB9E0B3CF}");
    virtual void ShowEditorHelp(quintptr Handle, const QString& Word, const IPtr<IOTAEditView>& View) = 0;
};

struct IOTAHelpTrait : IDispatch {
    KX_INTERFACE(IOTAHelpTrait, IDispatch, "{DEE36173-1597-498A-A85A-C90BFCAE9B74}");
    virtual void ShowEditorHelp(quintptr Handle, const QString& Word, const IPtr<IOTAEditView>& View) = 0;
};

// Keyword help of a personality.  Safe-call operations: an exception
// inside becomes the error result.
struct IOTAPersonalityHelpTrait : IDispatch {
    KX_INTERFACE(IOTAPersonalityHelpTrait, IDispatch, "{914E82DB-4123-4AA8-91D9-DB105E1FEC64}");
    virtual HResult ShowKeywordHelp(const QString& Keyword) = 0;
    virtual HResult UnderstandsKeyword(const QString& Keyword, bool& Found) = 0;
};

struct ILoomHelpTrait : IInterface {
    KX_INTERFACE(ILoomHelpTrait, IInterface, "{E5C7F259-B34C-4ADE-B27B-E5B7E23FB6E2}");
    // The help of a Loom class (its keyword), for the designer's F1.
    virtual void ShowClassHelp(const QString& ClassName) = 0;
};

struct IOTAHelpServices : IInterface {
    KX_INTERFACE(IOTAHelpServices, IInterface, "{25F4CC12-EA93-4AEC-BC4A-DFDF427053B0}");
    virtual void ShowContextHelp(int ContextID) = 0;
    virtual void ShowKeywordHelp(const QString& Keyword) = 0;
};

// The help services' keyword extension: keywords of one personality.
struct IOTAHelpServicesKeywordExtension : IInterface {
    KX_INTERFACE(IOTAHelpServicesKeywordExtension, IInterface, "{F91345F9-412A-4634-A85D-FEA90A0402E2}");
    virtual void ShowKeywordHelpForPersonality(const QString& Keyword, const QString& Personality) = 0;
    virtual bool UnderstandsKeyword(const QString& Keyword, const QString& Personality) = 0;
};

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
