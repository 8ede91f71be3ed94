// A connection's driver settings and their chain of delegates.
#include "vevizeriv/ConnectionData.h"

#include "vevizeriv/ConnectionFactory.h"

#include <QMetaProperty>

namespace {

// The settings object calls this property UserName, so the spelling with an underscore is
// translated, in any case of letters.
QString settingName(const QString& line)
{
    return line.compare(QLatin1String("User_Name"), Qt::CaseInsensitive) == 0 ? QStringLiteral("UserName") : line;
}

} // namespace

TConnectionData::TConnectionData(TConnectionData* parent) : parent_(parent) {}

TConnectionData::~TConnectionData() = default;

// Must come before loading settings: it replaces the settings object with a new one, and the
// values of the old one are lost.
void TConnectionData::SetDriver(const QString& driverName)
{
    DriverName = driverName;
    properties_ = TVEVizerivConnectionFactory::GetConnectionFactory().NewDriverProperties(driverName);
    modified_ = false;
}

// Loading does not mark the data as modified and does not call OnSettingChanged, unlike
// SetSetting. Names the driver does not have are ignored.
void TConnectionData::LoadSettings(const QStringList& lines)
{
    if (!properties_) return;
    const QMetaObject* meta = properties_->metaObject();
    for (const QString& line : lines) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0) continue;
        const QString name = settingName(line.left(eq).trimmed());
        const int i = meta->indexOfProperty(name.toLatin1().constData());
        // One test refuses both an unknown name, whose index is -1, and the properties of QObject
        // itself, which come first in the numbering.
        if (i >= QObject::staticMetaObject.propertyCount() && meta->property(i).isWritable())
            meta->property(i).write(properties_.get(), line.mid(eq + 1));
    }
}

bool TConnectionData::SetSetting(const QString& name, const QVariant& value)
{
    if (!properties_) return false;
    const QMetaObject* meta = properties_->metaObject();
    const int i = meta->indexOfProperty(name.toLatin1().constData());
    if (i < QObject::staticMetaObject.propertyCount() || !meta->property(i).isWritable()) return false;
    QVariant v = value;
    if (!v.convert(meta->property(i).metaType())) return false;
    meta->property(i).write(properties_.get(), v);
    modified_ = true;
    // Passes on the value read back from the object, so the listener sees what the property now
    // holds, not what was asked for.
    if (OnSettingChanged) OnSettingChanged(name, meta->property(i).read(properties_.get()).toString());
    return true;
}

// Made on first call with this object as its parent, and owned here; later calls return the same
// one.
TConnectionData* TConnectionData::EnsureDelegate()
{
    if (!delegate_) delegate_ = std::make_unique<TConnectionData>(this);
    return delegate_.get();
}

QStringList SettingNames(const QObject* settings)
{
    QStringList names;
    if (!settings) return names;
    const QMetaObject* meta = settings->metaObject();
    // Starts after QObject's own properties, so objectName is not listed as a setting.
    for (int i = QObject::staticMetaObject.propertyCount(); i < meta->propertyCount(); ++i)
        names << QString::fromLatin1(meta->property(i).name());
    return names;
}
