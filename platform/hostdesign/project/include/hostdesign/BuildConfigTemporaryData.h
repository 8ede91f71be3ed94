// The project options dialog's unsaved values of a build configuration:
// while the dialog is open, pages that edit one value (the version
// information's keys) put what the user typed here, and other pages of the
// same dialog read it or listen for it.  A configuration offers the service
// only while the dialog offers it (kx::offerTemporaryData).  Main thread
// only.
#pragma once

#include "rtl/Export.h"
#include "rtl/Interfaces.h"

#include <QHash>
#include <QList>
#include <QString>

class TBuildConfiguration;

struct IBuildConfigTemporaryDataNotifier : IInterface {
    KX_INTERFACE(IBuildConfigTemporaryDataNotifier, IInterface, "{3E7B1C52-9A0D-4F68-B2E5-6C1D8F40A937}");
    // A value of the configuration changed in the dialog.
    virtual void SetTempValueEvent(const QString& Name, const QString& Value) = 0;
};

class HOSTDESIGN_EXPORT TBuildConfigTemporaryData {
public:
    // Whether the dialog holds an unsaved value of that name (names
    // compared without regard to case).
    bool GetTempValue(const QString& Name, QString& Value) const;
    // Keeps the value and tells every notifier, in the order added.
    void SetTempValue(const QString& Name, const QString& Value);
    void AddNotifier(const IPtr<IBuildConfigTemporaryDataNotifier>& Notifier);
    // Removes every registration of that notifier object.
    void RemoveNotifier(IBuildConfigTemporaryDataNotifier* Notifier);
    int NotifierCount() const { return int(notifiers_.size()); }

private:
    QHash<QString, QString> values_; // lower-cased name to value
    QList<IPtr<IBuildConfigTemporaryDataNotifier>> notifiers_;
};

// The service of a configuration; null when it offers none.
HOSTDESIGN_EXPORT TBuildConfigTemporaryData* BuildConfigTemporaryData(TBuildConfiguration* Config);

namespace kx {
// The dialog starts and ends offering the service for a configuration;
// ending it drops the values and the notifiers.
HOSTDESIGN_EXPORT TBuildConfigTemporaryData* offerTemporaryData(TBuildConfiguration* Config);
HOSTDESIGN_EXPORT void withdrawTemporaryData(TBuildConfiguration* Config);
} // namespace kx
