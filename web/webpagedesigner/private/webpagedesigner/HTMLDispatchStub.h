// The base of the designer's automation objects (the inspector bridge's
// element and selection objects): a reference-counted object whose dispatch
// operations are not implemented, that supports error information for
// every interface, and that turns an exception escaping a safe call into a
// result code.
//
//     class TElementDispatch : public webpagedesigner::TStubIDispatch, public IMyElement { ... };
#pragma once

#include "webpagedesigner/Export.h"

#include "hostdesign/GraphModel.h"
#include "hostdesign/HelpAPI.h"

#include <exception>

namespace webpagedesigner {

// The result of a call that raised something other than an OLE error.
inline constexpr HResult E_UNEXPECTED_CALL = static_cast<HResult>(0x8000FFFFu);

class WEBPAGEDESIGNER_EXPORT TStubIDispatch : public TInterfacedObject, public ISupportErrorInfo, public IDispatch {
public:
    KX_INTERFACES(ISupportErrorInfo, IDispatch)
    HResult GetTypeInfoCount(int& Count) override;
    HResult GetTypeInfo(int Index, int LocaleID, void*& TypeInfo) override;
    HResult GetIDsOfNames(const TGUID& IID, const QStringList& Names, int LocaleID, QList<int>& DispIDs) override;
    HResult Invoke(int DispID, const TGUID& IID, int LocaleID, int Flags, void* Params, void* VarResult) override;
    HResult InterfaceSupportsErrorInfo(const TGUID& IID) override;
    // The exception of a safe call as its result code: an error that carries
    // one gives it (ErrorCode), anything else E_UNEXPECTED.
    virtual HResult SafeCallException(const std::exception& E);
    // Runs a safe call: S_OK, or the code of what it raised.
    template <typename F>
    HResult SafeCall(F&& Call)
    {
        try {
            Call();
            return 0;
        } catch (const std::exception& e) {
            return SafeCallException(e);
        }
    }
};

} // namespace webpagedesigner
