// The host's framework services: which form frameworks a personality knows
// and which platforms each framework supports.
#pragma once

#include "rtl/Interfaces.h"

#include <QString>
#include <QStringList>

struct IOTAFramework : IInterface {
    KX_INTERFACE(IOTAFramework, IInterface, "{63A0E9C5-1D84-4B7F-A2C6-5E93F0B18D47}");
    virtual QString GetDisplayName() = 0;
    // Platform names compared exactly.
    virtual bool SupportsPlatform(const QString& platform) = 0;
};

struct IOTAFrameworkServices : IInterface {
    KX_INTERFACE(IOTAFrameworkServices, IInterface, "{F4B91C27-6E05-4D3A-8170-C9D2A6E4B53F}");
    virtual bool IsFrameworkKnown(const QString& frameworkType, const QString& personality) = 0;
    // Null when not known.
    virtual IPtr<IOTAFramework> GetFramework(const QString& frameworkType, const QString& personality) = 0;
};

HOSTDESIGN_EXPORT IPtr<IOTAFrameworkServices> FrameworkServices();

namespace kx {
// A framework of a personality (type compared without regard to case,
// personality too); registering again replaces.
HOSTDESIGN_EXPORT void registerFramework(const QString& frameworkType, const QString& personality,
                                         const QString& displayName, const QStringList& platforms);
HOSTDESIGN_EXPORT void clearFrameworks();
} // namespace kx
