// The tests' add-in library that brings host libraries of its own along:
// the framework part (the Object Inspector's services) and the platforms
// part, which a program that links neither loads with it and unloads with
// it.
#include "TestAddIns.h"

#include "hostdesign/FrameworkServices.h"
#include "hostdesign/ObjectInspector.h"
#include "hostdotnet/ManagedAddIns.h"

namespace {
class TGreeter : public TInterfacedObject, public ITestAddInService {
public:
    KX_INTERFACES(ITestAddInService)
    QString Greeting() override { return QStringLiteral("hello from the add-in with host parts"); }
};
} // namespace

extern "C" KX_DECL_EXPORT void KxManagedAddInStart(IManagedAddInSite* Site)
{
    // Uses of both libraries, so that they are loaded with this one.
    if (!kx::PropInspServices()) throw Exception(QStringLiteral("no Object Inspector services"));
    kx::clearFrameworks();
    Site->AddService(IPtr<IInterface>(new TGreeter), QStringLiteral("TGreeter"));
}
