// An add-in library that adds one service.
#include "TestAddIns.h"

#include "hostdotnet/ManagedAddIns.h"

namespace {
class TGreeter : public TInterfacedObject, public ITestAddInService {
public:
    KX_INTERFACES(ITestAddInService)
    QString Greeting() override { return QStringLiteral("hello from the add-in"); }
};
} // namespace

// C linkage keeps the exported name unmangled, so the library can be searched for exactly this
// name.
extern "C" KX_DECL_EXPORT void KxManagedAddInStart(IManagedAddInSite* Site)
{
    // The entry point keeps no pointer to the greeter.
    Site->AddService(IPtr<IInterface>(new TGreeter), QStringLiteral("TGreeter"));
}
