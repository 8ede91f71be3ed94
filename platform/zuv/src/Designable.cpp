// Design-time links: the interfaced persistent's defaults.
#include "zuv/Designable.h"

namespace Zuv {

TInterfacedPersistent::~TInterfacedPersistent() = default;

HResult TInterfacedPersistent::QueryInterface(const TGUID& iid, void** obj)
{
    (void)iid;
    *obj = nullptr;
    return E_NOINTERFACE;
}

} // namespace Zuv
