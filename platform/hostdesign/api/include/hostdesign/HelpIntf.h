// The interfaces of the help system: help services, help traits and the
// dispatch interface.  Header-only; the host's help objects and switches
// are in hostdesign/HelpAPI.h (hostdesigneditor).
#pragma once

#include "hostdesign/EditorIntf.h"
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
