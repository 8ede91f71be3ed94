// The class library's input/output error of file routines.
#pragma once

#include "rtl/Exceptions.h"

// An input or output failure of a file routine, with the system's error
// code ("File not found", code 2).
class RTL_EXPORT EInOutError : public Exception {
public:
    EInOutError(QString message, int errorCode) : Exception(std::move(message)), errorCode_(errorCode) {}
    QString ClassName() const override { return QStringLiteral("EInOutError"); }
    int ErrorCode() const { return errorCode_; }

private:
    int errorCode_;
};
