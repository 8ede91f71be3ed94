// The veVizeriv error: the class library's exception with an error code.
#pragma once

#include "rtl/Exceptions.h"
#include "vevizeriv/Export.h"

// Error codes the layer raises with.
namespace TVEVizerivErrorCodes {
// A failed request without a more specific code (a statement the server
// refuses, a missing connection in the registry).
inline constexpr int Failed = 1;
// A connection that cannot be opened: server down, wrong password, no such
// database, a driver that is not available here.
inline constexpr int ConnectionFailed = 21;
} // namespace TVEVizerivErrorCodes

// "Cannot connect to database '%s'" (the database's name): a login the
// user cancelled.
VEVIZERIV_EXPORT extern const QString SLoginError;

class VEVIZERIV_EXPORT TVEVizerivError : public Exception {
public:
    TVEVizerivError(int errorCode, QString message) : Exception(std::move(message)), errorCode_(errorCode) {}
    ~TVEVizerivError() override;
    QString ClassName() const override { return QStringLiteral("TVEVizerivError"); }
    int ErrorCode() const { return errorCode_; }

private:
    int errorCode_;
};
