// The rows below a connection's "Driver": the driver's settings and the
// chain of delegate drivers (SqlPropertyEditors.h).
#include "sqldrivereditors/SqlPropertyEditors.h"

#include "vevizeriv/ConnectionAdmin.h"
#include "vevizeriv/ConnectionData.h"
#include "vevizeriv/ConnectionFactory.h"

#include <QMetaProperty>

namespace {

// A secret is never shown: the row answers a mask while it has a value.
bool secret(const QString& name) { return name.contains(QLatin1String("Password"), Qt::CaseInsensitive); }
// GetValue shows this text and SetValue compares against it, so both must use the same constant.
const QString kMask = QStringLiteral("********");

// Finds a setting by name among the Qt properties of the data's settings object. Null data, no
// settings object or an unknown name gives an invalid QMetaProperty, whose type matches neither
// Bool nor Int, so callers can test the type directly.
QMetaProperty settingOf(const TConnectionData* data, const QString& name)
{
    const QObject* settings = data ? data->Properties() : nullptr;
    if (!settings) return {};
    const int i = settings->metaObject()->indexOfProperty(name.toLatin1().constData());
    return i >= 0 ? settings->metaObject()->property(i) : QMetaProperty();
}

// The driver of a named connection; empty when the name is unknown.
QString driverOfConnection(const IPtr<IConnectionAdmin>& admin, const QString& connection,
                           QStringList* params = nullptr)
{
    try {
        const QStringList lines = admin->GetConnectionParams(connection);
        // The lines are handed out before the driver is searched for, so the caller receives them
        // even if none names a driver.
        if (params) *params = lines;
        for (const QString& line : lines)
            if (line.startsWith(QLatin1String("DriverName="), Qt::CaseInsensitive)) return line.mid(11);
    } catch (const Exception&) {
    }
    return {};
}

} // namespace

// Emits one row per setting, then the delegate's name and its driver. The driver row calls this
// function again for its own delegate when expanded, so a chain of delegates unfolds one level at
// a time and ends where there is no delegate.
void GetConnectionDataProperties(const IPtr<IDesigner>& designer, TConnectionData* data, const TGetPropProc& proc)
{
    if (!data) return;
    for (const QString& name : SettingNames(data->Properties()))
        proc(IPtr<IProperty>(new TConnectionSettingProperty(designer, data, name)));
    proc(IPtr<IProperty>(new TDelegateNameProperty(designer, data)));
    proc(IPtr<IProperty>(new TDelegateDriverProperty(designer, data)));
}

bool TConnectionDataProperty::GetEditValue(QString& value)
{
    value = GetValue();
    return true;
}

void TConnectionDataProperty::modified()
{
    if (designer_) designer_->Modified();
}

// ---- one setting -------------------------------------------------------------------------------------------

TPropertyAttributes TConnectionSettingProperty::GetAttributes()
{
    // Only a boolean setting gets a drop-down list; others, and settings that cannot be found, are
    // plain text.
    if (settingOf(FConnectionData, name_).metaType().id() == QMetaType::Bool) return {paValueList, paSortList};
    return {};
}

QString TConnectionSettingProperty::GetValue()
{
    const QMetaProperty p = settingOf(FConnectionData, name_);
    if (!p.isValid()) return {};
    const QVariant v = p.read(FConnectionData->Properties());
    // The same spellings are offered by GetValues and accepted by SetValue.
    if (p.metaType().id() == QMetaType::Bool) return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    const QString text = v.toString();
    // An empty secret is shown as empty, so the user can see that none is set.
    return secret(name_) && !text.isEmpty() ? kMask : text;
}

void TConnectionSettingProperty::GetValues(const TGetStrProc& proc)
{
    if (settingOf(FConnectionData, name_).metaType().id() != QMetaType::Bool) return;
    proc(QStringLiteral("False"));
    proc(QStringLiteral("True"));
}

// Converts the text to the setting's type and stores it. Text that does not fit, such as yes for a
// boolean or 12a for an integer, raises EPropertyError before the designer is marked as modified.
void TConnectionSettingProperty::SetValue(const QString& value)
{
    const QMetaProperty p = settingOf(FConnectionData, name_);
    QVariant v;
    bool ok = p.isValid();
    switch (p.metaType().id()) {
    case QMetaType::Bool:
        ok = ok
             && (value.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0
                 || value.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0);
        v = value.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0;
        break;
    case QMetaType::Int:
        // toInt overwrites ok, so the validity of the property is joined in again on the next
        // line.
        v = value.trimmed().toInt(&ok);
        ok = ok && p.isValid();
        break;
    default: v = value; break;
    }
    // The mask read back unchanged is no new password.
    if (ok && secret(name_) && value == kMask) return;
    // The test of ok comes first: it holds only if the property was found, which also means
    // FConnectionData is not null.
    if (!ok || !FConnectionData->SetSetting(name_, v)) throw EPropertyError(QStringLiteral("Invalid property value"));
    modified();
}

// ---- DelegateConnection ------------------------------------------------------------------------------------

QString TDelegateDriverProperty::GetValue()
{
    const TConnectionData* d = FConnectionData->Delegate();
    return d ? d->DriverName : QString();
}

void TDelegateDriverProperty::GetValues(const TGetStrProc& proc)
{
    // While a delegate with settings exists, the list offers nothing but its removal. The driver
    // names appear once it is gone.
    if (const TConnectionData* d = FConnectionData->Delegate(); d && d->Properties()) {
        proc(rsRemoveDelegate);
        return;
    }
    for (const QString& name : GetDelegateDriverNames()) proc(name);
}

void TDelegateDriverProperty::SetValue(const QString& value)
{
    // Any text that names no delegate driver ("Remove Delegate" too)
    // takes the delegate away.
    if (!GetDelegateDriverNames().contains(value)) {
        FConnectionData->RemoveDelegate();
    } else {
        // EnsureDelegate supplies the object to fill. Its connection name becomes the driver's
        // name, because the choice was a driver and not a named connection.
        TConnectionData* d = FConnectionData->EnsureDelegate();
        d->SetDriver(value);
        d->ConnectionName = value;
    }
    FConnectionData->SetModified(true);
    modified();
}

void TDelegateDriverProperty::GetProperties(const TGetPropProc& proc)
{
    // Without a delegate the row has nothing to expand.
    if (TConnectionData* d = FConnectionData->Delegate()) GetConnectionDataProperties(designer_, d, proc);
}

// ---- DelegateName ------------------------------------------------------------------------------------------

QString TDelegateNameProperty::GetValue()
{
    const TConnectionData* d = FConnectionData->Delegate();
    return d ? d->ConnectionName : QString();
}

// Offers the connections that could serve as the delegate. If the delegate has a driver, these are
// the connections using that same driver; if not, those whose driver has a DelegateDriver property
// that is true.
void TDelegateNameProperty::GetValues(const TGetStrProc& proc)
{
    const TConnectionData* d = FConnectionData->Delegate();
    const QString driver = d ? d->DriverName : QString();
    IPtr<IConnectionAdmin> admin = GetConnectionAdmin();
    auto& factory = TVEVizerivConnectionFactory::GetConnectionFactory();
    for (const QString& name : admin->GetConnectionNames(QString())) {
        const QString connectionDriver = driverOfConnection(admin, name);
        if (connectionDriver == driver) {
            proc(name);
        } else if (driver.isEmpty()) {
            QObject* props = factory.GetDriverProperties(connectionDriver);
            // The factory's answer may be null, in which case the name is passed over.
            if (props && props->property("DelegateDriver").toBool()) proc(name);
        }
    }
}

// Makes the named connection the delegate, copying its driver, name and settings. A name without a
// known driver, including an empty or mistyped one, removes the delegate instead.
void TDelegateNameProperty::SetValue(const QString& value)
{
    QStringList params;
    QString driver;
    try {
        // One lookup yields both the driver and the connection's lines, which LoadSettings uses
        // below.
        driver = driverOfConnection(GetConnectionAdmin(), value, &params);
    } catch (const Exception&) {
        // No registry files: no connection of that name.
    }
    if (driver.isEmpty() || !TVEVizerivConnectionFactory::GetConnectionFactory().GetDriverProperties(driver)) {
        FConnectionData->RemoveDelegate();
    } else {
        TConnectionData* d = FConnectionData->EnsureDelegate();
        // The driver is set before the settings are loaded, so the connection's values go to the
        // delegate of the new driver.
        d->SetDriver(driver);
        d->ConnectionName = value;
        d->LoadSettings(params);
    }
    FConnectionData->SetModified(true);
    modified();
}
