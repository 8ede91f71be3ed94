// The fixture packages of the design-time registry.  dclfxdesign puts a
// control on the palette page "Fixture Design" and binds a property editor,
// a component editor, a selection editor, a custom module and two sprigs to
// it (the property editor a class of its own), all held in handles that its
// finalization resets; dclfxforgetful binds a property editor and never takes
// it away.
#include "hostcore/RegistrationList.h"
#include "hostdesign/DesignRegistry.h"
#include "hostdesign/PropertyEditors.h"
#include "loom/Classes.h"

namespace fxdesignregistry {

class TFxMeter : public TComponent {
public:
    using TComponent::TComponent;
    QString Caption;
};

TPersistentClassInfo makeClass()
{
    TPersistentClassInfo info;
    info.ClassName = "TFxMeter";
    TPropInfo caption;
    caption.Name = "Caption";
    caption.Kind = pkString;
    caption.Get = [](TPersistent& p) { return QVariant(static_cast<TFxMeter&>(p).Caption); };
    caption.Set = [](TPersistent& p, const QVariant& v) { static_cast<TFxMeter&>(p).Caption = v.toString(); };
    info.Properties.push_back(caption);
    info.Create = [](TComponent* owner) -> TComponent* { return new TFxMeter(owner); };
    return info;
}

} // namespace fxdesignregistry

#if defined(dclfxdesign_EXPORTS)
namespace FxDesignReg {
TPersistentClassInfo gClass = fxdesignregistry::makeClass();
// The caption's row is an editor of the package's own making: its code goes
// with the package.
class TFxCaptionProperty : public TStringProperty {
public:
    using TStringProperty::TStringProperty;
    QString GetValue() override { return QStringLiteral("[%1]").arg(TStringProperty::GetValue()); }
};
const TPropertyEditorClassInfo gCaptionEditor{
    QStringLiteral("TFxCaptionProperty"),
    [](const IPtr<IDesigner>& d, int n) -> TBasePropertyEditor* { return new TFxCaptionProperty(d, n); }};
const TComponentEditorClassInfo gMeterEditor{QStringLiteral("TFxMeterEditor"), {}};
const TSelectionEditorClassInfo gMeterSelection{QStringLiteral("TFxMeterSelectionEditor"), {}};
const TDesignRecordClassInfo gModule{QStringLiteral("TFxMeterModule")};
const TDesignRecordClassInfo gSprig{QStringLiteral("TFxMeterSprig")};
const TDesignRecordClassInfo gRootSprig{QStringLiteral("TFxMeterRootSprig")};
kx::RegistrationList gRegistrations;
void Register()
{
    gRegistrations << kx::addComponents(QStringLiteral("Fixture Design"),
                                        {{&gClass, &typeid(fxdesignregistry::TFxMeter)}})
                   << kx::addPropertyEditor(QStringLiteral("string"), &gClass, QStringLiteral("Caption"),
                                            &gCaptionEditor)
                   << kx::addComponentEditor(&gClass, &gMeterEditor)
                   << kx::addSelectionEditor(&gClass, &gMeterSelection) << kx::addCustomModule(&gClass, &gModule)
                   << kx::addSprigType(&gClass, &gSprig) << kx::addRootSprigType(&gClass, &gRootSprig);
}
void finalization() { gRegistrations.reset(); }
} // namespace FxDesignReg
#elif defined(dclfxforgetful_EXPORTS)
namespace FxForgetfulReg {
const TPropertyEditorClassInfo gEditor{QStringLiteral("TFxForgottenProperty"), {}};
void Register() { RegisterPropertyEditor(QStringLiteral("TFxForgotten"), nullptr, QString(), &gEditor); }
void finalization() {}
} // namespace FxForgetfulReg
#endif
