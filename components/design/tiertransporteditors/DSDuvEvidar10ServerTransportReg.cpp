// The TCP server transport and its keep-alive editors
// (DSDuvEvidar10ServerTransportReg.h).
#include "tiertransporteditors/DSDuvEvidar10ServerTransportReg.h"

#include "hostcore/RegistrationList.h"
#include "hostdesign/DesignRegistry.h"
#include "rezaveza/ServerComponents.h"

namespace DSDuvEvidar10ServerTransportReg {

namespace {
kx::RegistrationList gRegistrations;
} // namespace

const TPropertyEditorClassInfo TCtxEnabledProperty::Class{
    QStringLiteral("TCtxEnabledProperty"), [](const IPtr<IDesigner>& designer, int count) -> TBasePropertyEditor* {
        return new TCtxEnabledProperty(designer, count);
    }};

TPropertyAttributes TCtxEnabledProperty::GetAttributes()
{
    TPropertyAttributes a = TIntegerProperty::GetAttributes();
    // The first edited component decides; anything but a transport whose
    // keep-alive setting is its ordinal 1 leaves the times read-only.
    auto* transport = dynamic_cast<TDSTCPServerTransport*>(GetComponent(0));
    if (!transport || int(transport->KeepAliveEnablement) != 1) a << paReadOnly << paDisplayReadOnly;
    return a;
}

void Register()
{
    const TPersistentClass transport = TDSTCPServerTransport::Class();
    const QString integer = QStringLiteral("Integer");
    gRegistrations
        << kx::addComponents(QStringLiteral("Rezaveza Server"), {{transport, &typeid(TDSTCPServerTransport)}})
        << kx::addPropertyEditor(integer, transport, QStringLiteral("KeepAliveTime"), &TCtxEnabledProperty::Class)
        << kx::addPropertyEditor(integer, transport, QStringLiteral("KeepAliveInterval"), &TCtxEnabledProperty::Class);
}

void finalization() { gRegistrations.reset(); }

} // namespace DSDuvEvidar10ServerTransportReg
