// What the style tree's units share: the host's safe-call convention and
// the Structure view.
#pragma once

#include "MdStyleEditorLog.h"

#include "hostdesign/EditWindows.h"
#include "hostdesign/HelpIntf.h"
#include "rtl/Exceptions.h"

namespace styletree {

// The host's safe-call convention: an exception becomes an error result,
// its text logged as the error's information.
template <class F>
HResult safeCall(const char* operation, F&& body)
{
    try {
        body();
        return S_OK;
    } catch (...) {
        qCWarning(lcMdStyleEditor).noquote() << operation << "failed:" << currentExceptionText();
        return E_FAIL;
    }
}

inline IPtr<IOTAStructureView> view() { return StructureView(); }

} // namespace styletree
