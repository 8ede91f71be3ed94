// The tests' add-in libraries: one adds a service; built with
// KX_ADDIN_RAISES its entry point adds the service, then raises; built with
// KX_ADDIN_HOST_PARTS it brings host libraries of its own along (the
// framework part, the Object Inspector's services, and the platforms part),
// which a program that links neither loads with it and unloads with it.
#include "TestAddIns.h"

#include "hostdotnet/ManagedAddIns.h"

#ifdef KX_ADDIN_HOST_PARTS
#include "hostdesign/FrameworkServices.h"
#include "hostdesign/ObjectInspector.h"
#endif

namespace {
class TGreeter : public TInterfacedObject, public ITestAddInService {
public:
    KX_INTERFACES(ITestAddInService)
    QString Greeting() override { return QStringLiteral("hello from the add-in"); }
};

class TCounter : public TInterfacedObject, public ITestCounter {
public:
    KX_INTERFACES(ITestCounter)
    int Next() override { return ++FCount; }

private:
    int FCount = 0;
};
} // namespace

extern "C" KX_DECL_EXPORT void KxManagedAddInStart(IManagedAddInSite* Site)
{
#ifdef KX_ADDIN_HOST_PARTS
    // Uses of both libraries, so that they are loaded with this one.
    if (!kx::PropInspServices()) throw Exception(QStringLiteral("no Object Inspector services"));
    kx::clearFrameworks();
#endif
    Site->AddService(IPtr<IInterface>(new TGreeter), QStringLiteral("TGreeter"));
#if !defined(KX_ADDIN_HOST_PARTS) && !defined(KX_ADDIN_RAISES)
    Site->AddComClass(CLSID_TestCounter, [] { return IPtr<IInterface>(new TCounter); });
#endif
#ifdef KX_ADDIN_RAISES
    throw Exception(QStringLiteral("the engine cannot start"));
#endif
}
