// An add-in library whose entry point adds a service, then raises.
#include "TestAddIns.h"

#include "hostdotnet/ManagedAddIns.h"

namespace {
class TGreeter : public TInterfacedObject, public ITestAddInService {
public:
    KX_INTERFACES(ITestAddInService)
    QString Greeting() override { return QStringLiteral("half started"); }
};
} // namespace

extern "C" KX_DECL_EXPORT void KxManagedAddInStart(IManagedAddInSite* Site)
{
    Site->AddService(IPtr<IInterface>(new TGreeter), QStringLiteral("TGreeter"));
    throw Exception(QStringLiteral("the engine cannot start"));
}
