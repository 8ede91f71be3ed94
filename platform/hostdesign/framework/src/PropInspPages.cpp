// The inspector's arrangement option and its options-changed event.
#include "hostdesign/PropInspPages.h"

#include "hostcore/Settings.h"
#include "hostdesign/ToolsAPI.h"

namespace {

const QString kSection = QStringLiteral("Object Inspector");
const QString kIdent = QStringLiteral("Arrangement");

IPtr<IOTAEnvironmentOptions> environment()
{
    const IPtr<IOTAServices> services = Supports<IOTAServices>(KestrixIDEServices());
    return services ? services->GetEnvironmentOptions() : IPtr<IOTAEnvironmentOptions>();
}

// Any number other than iamByName, such as a damaged stored value, counts as iamByCategory.
TInspArrangeMode modeOf(int Value) { return Value == iamByName ? iamByName : iamByCategory; }

} // namespace

namespace kx {

TInspArrangeMode InspectorArrangeMode()
{
    if (const IPtr<IOTAEnvironmentOptions> env = environment()) {
        const QVariant v = env->GetOptionValue(QLatin1String(InspectorArrangeOption));
        // An invalid variant means the environment gave no value, so the ini file decides, with
        // iamByCategory as the last resort.
        if (v.isValid()) return modeOf(v.toInt());
    }
    TRegistryIniFile* ini = AppIniFile();
    return ini ? modeOf(ini->ReadInteger(kSection, kIdent, iamByCategory)) : iamByCategory;
}

void SetInspectorArrangeMode(TInspArrangeMode Mode)
{
    if (const IPtr<IOTAEnvironmentOptions> env = environment())
        env->SetOptionValue(QLatin1String(InspectorArrangeOption), int(Mode));
    // Stored here as well, so the mode can still be read when the environment options are
    // unavailable.
    if (TRegistryIniFile* ini = AppIniFile()) {
        ini->WriteInteger(kSection, kIdent, int(Mode));
        ini->UpdateFile();
    }
    // Sent after both writes, so a handler that calls InspectorArrangeMode sees what was stored;
    // it goes out even when the mode is unchanged.
    InspectorOptionsChanged().Send();
}

TMulticastEvent<>& InspectorOptionsChanged()
{
    // Never deleted, so the event stays usable while other static objects are being destroyed at
    // exit.
    static auto* e = new TMulticastEvent<>;
    return *e;
}

QString InspectorPropertiesCaption() { return QStringLiteral("Properties"); }

} // namespace kx
