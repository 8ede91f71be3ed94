// Exception classes of the host.
#pragma once

#include "rtl/Exceptions.h"

// The host's general exception for failures that the caller reports to the
// user (invalid names, missing platforms, failed starts of a session).
class HOSTCORE_EXPORT ENonAIRException : public Exception {
public:
    using Exception::Exception;
    QString ClassName() const override { return QStringLiteral("ENonAIRException"); }
};

// A settings-store operation failed (a value of the wrong type, a store
// that cannot be written).
class HOSTCORE_EXPORT ERegistryException : public Exception {
public:
    using Exception::Exception;
    QString ClassName() const override { return QStringLiteral("ERegistryException"); }
};
