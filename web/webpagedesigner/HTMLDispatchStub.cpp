// The designer's automation base: dispatch not implemented, error
// information supported, safe-call exceptions as result codes.
#include "webpagedesigner/HTMLDispatchStub.h"

#include "DesignerOleErrors.h"

using namespace webpagedesigner;

namespace webpagedesigner {

HResult TStubIDispatch::GetTypeInfoCount(int& Count)
{
    Count = 0;
    return E_NOTIMPL;
}

HResult TStubIDispatch::GetTypeInfo(int, int, void*& TypeInfo)
{
    TypeInfo = nullptr;
    return E_NOTIMPL;
}

HResult TStubIDispatch::GetIDsOfNames(const TGUID&, const QStringList&, int, QList<int>&) { return E_NOTIMPL; }

HResult TStubIDispatch::Invoke(int, const TGUID&, int, int, void*, void*) { return E_NOTIMPL; }

HResult TStubIDispatch::InterfaceSupportsErrorInfo(const TGUID&) { return 0; }

HResult TStubIDispatch::SafeCallException(const std::exception& E)
{
    // An OLE error keeps its code.
    int code = 0;
    if (DesignerOleErrorCode(E, code)) return HResult(code);
    return E_UNEXPECTED_CALL;
}

} // namespace webpagedesigner
