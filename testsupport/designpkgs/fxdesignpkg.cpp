// The fixture design packages: each registers one control class through
// the class library's component registration (the host's hook sees it) and
// takes it away from the class registry in its finalization; FxRaisesReg
// raises after registering its class.
#include "loom/Classes.h"
#include "loom/Controls.h"

#include "rtl/Exceptions.h"

namespace fxdesignpkg {

// A control of a design package: a component with a published caption
// (localizable) and position (not localizable).
class TFxControl : public TComponent {
public:
    using TComponent::TComponent;
    QString Caption;
    int Position = 0;
};

TPersistentClassInfo makeClass(const char* name)
{
    TPersistentClassInfo info;
    info.ClassName = name;
    TPropInfo caption;
    caption.Name = "Caption";
    caption.Kind = pkString;
    caption.Get = [](TPersistent& p) { return QVariant(static_cast<TFxControl&>(p).Caption); };
    caption.Set = [](TPersistent& p, const QVariant& v) { static_cast<TFxControl&>(p).Caption = v.toString(); };
    info.Properties.push_back(caption);
    TPropInfo position;
    position.Name = "Position";
    position.Kind = pkInteger;
    position.Get = [](TPersistent& p) { return QVariant(qint64(static_cast<TFxControl&>(p).Position)); };
    position.Set = [](TPersistent& p, const QVariant& v) { static_cast<TFxControl&>(p).Position = v.toInt(); };
    info.Properties.push_back(position);
    info.Create = [](TComponent* owner) -> TComponent* { return new TFxControl(owner); };
    return info;
}

void registerControl(TPersistentClassInfo* cls)
{
    RegisterComponents(QStringLiteral("Fixture"), {{cls, &typeid(TFxControl)}});
}

} // namespace fxdesignpkg

#if defined(dclfxcontrols_EXPORTS)
namespace FxDialReg {
TPersistentClassInfo gClass = fxdesignpkg::makeClass("TFxDial");
void Register() { fxdesignpkg::registerControl(&gClass); }
void finalization() { UnRegisterClass(&gClass); }
} // namespace FxDialReg
#elif defined(dclfxtwin_EXPORTS)
namespace FxTwinReg {
TPersistentClassInfo gClass = fxdesignpkg::makeClass("TFxTwin");
void Register() { fxdesignpkg::registerControl(&gClass); }
void finalization() { UnRegisterClass(&gClass); }
} // namespace FxTwinReg
#elif defined(dclfxraises_EXPORTS)
namespace FxRaisesReg {
TPersistentClassInfo gClass = fxdesignpkg::makeClass("TFxGauge");
void Register()
{
    fxdesignpkg::registerControl(&gClass);
    throw Exception(QStringLiteral("gauge registration failed"));
}
void finalization() { UnRegisterClass(&gClass); }
} // namespace FxRaisesReg
#endif
