// The fixture design packages: each registers one control class with the
// class library in its registration and takes it away in its finalization;
// FxRaisesReg raises after registering its class.
#include "loom/Classes.h"

#include "rtl/Exceptions.h"

namespace fxdesignpkg {

// A control of a design package: a component with one published property.
class TFxControl : public TComponent {
public:
    using TComponent::TComponent;
    QString Caption;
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
    info.Create = [](TComponent* owner) -> TComponent* { return new TFxControl(owner); };
    return info;
}

} // namespace fxdesignpkg

#if defined(dclfxcontrols_EXPORTS)
namespace FxDialReg {
TPersistentClassInfo gClass = fxdesignpkg::makeClass("TFxDial");
void Register() { RegisterClass<fxdesignpkg::TFxControl>(&gClass); }
void finalization() { UnRegisterClass(&gClass); }
} // namespace FxDialReg
#elif defined(dclfxtwin_EXPORTS)
namespace FxTwinReg {
TPersistentClassInfo gClass = fxdesignpkg::makeClass("TFxTwin");
void Register() { RegisterClass<fxdesignpkg::TFxControl>(&gClass); }
void finalization() { UnRegisterClass(&gClass); }
} // namespace FxTwinReg
#elif defined(dclfxraises_EXPORTS)
namespace FxRaisesReg {
TPersistentClassInfo gClass = fxdesignpkg::makeClass("TFxGauge");
void Register()
{
    RegisterClass<fxdesignpkg::TFxControl>(&gClass);
    throw Exception(QStringLiteral("gauge registration failed"));
}
void finalization() { UnRegisterClass(&gClass); }
} // namespace FxRaisesReg
#endif
