// The cloud storage components and their property editors (DSAzureReg.h).
#include "azureeditors/DSAzureReg.h"

#include "hostcore/RegistrationList.h"
#include "hostdesign/DesignRegistry.h"
#include "rezaveza/CloudStorage.h"

namespace DSAzureReg {

namespace {

// Builds the class record of an editor: its name and a factory that makes an E for a designer and
// a number of edited components. E therefore needs a constructor taking these two, which the
// editors here inherit from their base.
template <class E>
TPropertyEditorClassInfo editorClass(const char* name)
{
    return {QString::fromLatin1(name),
            [](const IPtr<IDesigner>& designer, int count) -> TBasePropertyEditor* { return new E(designer, count); }};
}

// Collects what Register() adds, so that finalization() can withdraw all of it in one step.
kx::RegistrationList gRegistrations;

} // namespace

// The address of each of these records is what gets registered and what lookups return, so an
// editor class is identified by its record, not by its name.
const TPropertyEditorClassInfo TCtxEnabledProperty::Class = editorClass<TCtxEnabledProperty>("TCtxEnabledProperty");
const TPropertyEditorClassInfo TCtx2EnabledProperty::Class = editorClass<TCtx2EnabledProperty>("TCtx2EnabledProperty");
const TPropertyEditorClassInfo TConnectionProtocolProperty::Class =
    editorClass<TConnectionProtocolProperty>("TConnectionProtocolProperty");

// Adds to the inherited attributes and never removes any. Disabled() is virtual, so a derived
// editor changes the condition without repeating this method.
TPropertyAttributes TCtxEnabledProperty::GetAttributes()
{
    TPropertyAttributes a = TStringProperty::GetAttributes();
    // The first edited component decides; another class keeps the inherited ones.
    if (auto* connection = dynamic_cast<TAzureConnectionString*>(GetComponent(0)); connection && Disabled(*connection))
        a << paReadOnly << paDisplayReadOnly;
    return a;
}

bool TCtxEnabledProperty::Disabled(TAzureConnectionString& connection) { return connection.UseLocalEmulator; }

// Only the property named AccountKey is masked, whatever the case of its name, because the same
// editor also serves AccountName and others. An empty key stays empty, so the user can see that
// none is set.
QString TCtxEnabledProperty::GetValue()
{
    const QString value = TStringProperty::GetValue();
    if (GetName().compare(QLatin1String("AccountKey"), Qt::CaseInsensitive) == 0 && !value.isEmpty())
        return sSecretMask;
    return value;
}

// The text offered for editing needs the same mask as GetValue(), or the key would appear as soon
// as the row is edited. The base's result is passed on unchanged.
bool TCtxEnabledProperty::GetEditValue(QString& value)
{
    const bool ok = TStringProperty::GetEditValue(value);
    if (GetName().compare(QLatin1String("AccountKey"), Qt::CaseInsensitive) == 0 && !value.isEmpty())
        value = sSecretMask;
    return ok;
}

// With the emulator off and standard endpoints on, an endpoint row is disabled while the account
// rows, which use the base class, stay editable.
bool TCtx2EnabledProperty::Disabled(TAzureConnectionString& connection)
{
    return TCtxEnabledProperty::Disabled(connection) || connection.UseStandardEndpoints;
}

void TConnectionProtocolProperty::GetValues(const TGetStrProc& proc)
{
    proc(QStringLiteral("http"));
    proc(QStringLiteral("https"));
}

// The editors are bound to a string property of the connection class by name, so an AccountName on
// another component keeps its usual editor. Components and editors appear in the host's report in
// the order given here.
void Register()
{
    const TPersistentClass connection = TAzureConnectionString::Class();
    const QString string = QStringLiteral("string");
    gRegistrations
        << kx::addComponents(QStringLiteral("Microsoft Azure"),
                             {{connection, &typeid(TAzureConnectionString)},
                              {TAzureBlobManagement::Class(), &typeid(TAzureBlobManagement)},
                              {TAzureQueueManagement::Class(), &typeid(TAzureQueueManagement)},
                              {TAzureTableManagement::Class(), &typeid(TAzureTableManagement)}})
        << kx::addPropertyEditor(string, connection, QStringLiteral("Protocol"), &TConnectionProtocolProperty::Class)
        << kx::addPropertyEditor(string, connection, QStringLiteral("AccountKey"), &TCtxEnabledProperty::Class)
        << kx::addPropertyEditor(string, connection, QStringLiteral("AccountName"), &TCtxEnabledProperty::Class)
        << kx::addPropertyEditor(string, connection, QStringLiteral("BlobEndpoint"), &TCtx2EnabledProperty::Class)
        << kx::addPropertyEditor(string, connection, QStringLiteral("QueueEndpoint"), &TCtx2EnabledProperty::Class)
        << kx::addPropertyEditor(string, connection, QStringLiteral("TableEndpoint"), &TCtx2EnabledProperty::Class)
        << kx::addPropertyEditor(string, connection, QStringLiteral("UseDefaultEndpoint"), &TCtxEnabledProperty::Class);
}

void finalization() { gRegistrations.reset(); }

} // namespace DSAzureReg
