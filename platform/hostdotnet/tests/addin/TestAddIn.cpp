// The tests' add-in libraries: one adds a service; built with
// KX_ADDIN_RAISES its entry point adds the service, then raises.
#include "TestAddIns.h"

#include "hostdotnet/ManagedAddIns.h"

namespace {
class TGreeter : public TInterfacedObject, public ITestAddInService {
public:
    KX_INTERFACES(ITestAddInService)
    QString Greeting() override { return QStringLiteral("hello from the add-in"); }
};
} // namespace

extern "C" KX_DECL_EXPORT void KxManagedAddInStart(IManagedAddInSite* Site)
{
    Site->AddService(IPtr<IInterface>(new TGreeter), QStringLiteral("TGreeter"));
#ifdef KX_ADDIN_RAISES
    throw Exception(QStringLiteral("the engine cannot start"));
#endif
}
