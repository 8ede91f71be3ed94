// A connection's driver settings: the driver's properties object (one
// published property per setting, the factory's defaults for the driver)
// and a chain of delegate drivers, each with settings of its own.
//
//     TConnectionData* data = connection.ConnectionData();  // null while no driver
//     data->SetSetting("Database", "/tmp/shop.db");          // also the connection's Params
//     TConnectionData* d = data->EnsureDelegate();
//     d->SetDriver("Trace");                                 // the delegate's defaults
//
// A setting written through SetSetting marks the data modified and is
// reported through OnSettingChanged (the connection keeps its Params in
// step: "UserName" is its "User_Name").
#pragma once

#include "vevizeriv/Export.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>

class VEVIZERIV_EXPORT TConnectionData {
public:
    explicit TConnectionData(TConnectionData* parent = nullptr);
    ~TConnectionData();
    TConnectionData(const TConnectionData&) = delete;
    TConnectionData& operator=(const TConnectionData&) = delete;

    // The settings this one is the delegate of; null for a connection's own.
    TConnectionData* Parent() const { return parent_; }

    QString DriverName;
    QString ConnectionName;

    // The driver's settings object; null when the driver is unknown.
    QObject* Properties() const { return properties_.get(); }
    // Takes the factory's defaults of the driver (the driver name too);
    // unmodified afterwards.
    void SetDriver(const QString& driverName);
    // Writes the settings the object publishes from "Name=Value" lines
    // ("User_Name" is "UserName"); other lines are passed over.  Does not
    // mark the data modified.
    void LoadSettings(const QStringList& lines);
    // Writes one setting, marks the data modified and reports it.  False
    // when there is no such setting (nothing changes).
    bool SetSetting(const QString& name, const QVariant& value);
    bool Modified() const { return modified_; }
    void SetModified(bool modified) { modified_ = modified; }
    // Called after a setting changed: its name and its value as text.
    std::function<void(const QString& name, const QString& value)> OnSettingChanged;

    TConnectionData* Delegate() const { return delegate_.get(); }
    // The delegate, made (empty, with this as parent) when missing.
    TConnectionData* EnsureDelegate();
    // Drops the delegate with its own delegates.
    void RemoveDelegate() { delegate_.reset(); }

private:
    TConnectionData* parent_;
    std::unique_ptr<QObject> properties_;
    std::unique_ptr<TConnectionData> delegate_;
    bool modified_ = false;
};

// The settings a settings object publishes (QObject's own "objectName"
// left out), in declaration order.
VEVIZERIV_EXPORT QStringList SettingNames(const QObject* settings);
