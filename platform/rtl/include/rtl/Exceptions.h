// The class library's exception root and the silent abort.
#pragma once

#include "rtl/Export.h"

#include <QByteArray>
#include <QString>

#include <exception>

class RTL_EXPORT Exception : public std::exception {
public:
    explicit Exception(QString message) : message_(std::move(message)), utf8_(message_.toUtf8()) {}
    Exception(QString message, int helpContext)
        : message_(std::move(message)), utf8_(message_.toUtf8()), helpContext_(helpContext)
    {}
    ~Exception() override;

    const QString& Message() const { return message_; }
    void SetMessage(const QString& m)
    {
        message_ = m;
        utf8_ = m.toUtf8();
    }
    // Name of the class as the system shows it ("Exception", "EAbort", ...).
    virtual QString ClassName() const { return QStringLiteral("Exception"); }
    const char* what() const noexcept override { return utf8_.constData(); }

    // The help topic the message box of the exception offers; 0 for none.
    int HelpContext() const { return helpContext_; }
    void SetHelpContext(int helpContext) { helpContext_ = helpContext; }

private:
    QString message_;
    QByteArray utf8_;
    int helpContext_ = 0;
};

// Raised to leave an operation silently: callers catch it and show nothing.
class RTL_EXPORT EAbort : public Exception {
public:
    explicit EAbort(QString message = QStringLiteral("Operation aborted")) : Exception(std::move(message)) {}
    QString ClassName() const override { return QStringLiteral("EAbort"); }
};

// A value or a format text that cannot be converted (Format, StrToInt, ...).
class RTL_EXPORT EConvertError : public Exception {
public:
    explicit EConvertError(QString message) : Exception(std::move(message)) {}
    QString ClassName() const override { return QStringLiteral("EConvertError"); }
};

// A string list operation that is not allowed (index out of bounds,
// duplicates where none are allowed, changing a sorted list by position).
class RTL_EXPORT EStringListError : public Exception {
public:
    explicit EStringListError(QString message) : Exception(std::move(message)) {}
    QString ClassName() const override { return QStringLiteral("EStringListError"); }
};

// An index outside a list's items ("List index out of bounds (%d)").
class RTL_EXPORT EListError : public Exception {
public:
    explicit EListError(QString message) : Exception(std::move(message)) {}
    QString ClassName() const override { return QStringLiteral("EListError"); }
};

// A file that cannot be read or written by the stream-based loaders.
class RTL_EXPORT EStreamError : public Exception {
public:
    explicit EStreamError(QString message) : Exception(std::move(message)) {}
    QString ClassName() const override { return QStringLiteral("EStreamError"); }
};

// A file that cannot be opened for reading.
class RTL_EXPORT EFOpenError : public EStreamError {
public:
    explicit EFOpenError(QString message) : EStreamError(std::move(message)) {}
    QString ClassName() const override { return QStringLiteral("EFOpenError"); }
};

// A file that cannot be created or written.
class RTL_EXPORT EFCreateError : public EStreamError {
public:
    explicit EFCreateError(QString message) : EStreamError(std::move(message)) {}
    QString ClassName() const override { return QStringLiteral("EFCreateError"); }
};

// An argument outside the range the routine takes (a list index).
class RTL_EXPORT EArgumentOutOfRangeException : public Exception {
public:
    explicit EArgumentOutOfRangeException(QString message = QStringLiteral("Argument out of range"))
        : Exception(std::move(message))
    {}
    QString ClassName() const override { return QStringLiteral("EArgumentOutOfRangeException"); }
};

// A cast to a class the object is not of ("Invalid class typecast").
class RTL_EXPORT EInvalidCast : public Exception {
public:
    explicit EInvalidCast(QString message = QStringLiteral("Invalid class typecast")) : Exception(std::move(message)) {}
    QString ClassName() const override { return QStringLiteral("EInvalidCast"); }
};

// A value that cannot be converted to the type asked for, such as a null
// (missing) value read as text.
class RTL_EXPORT EVariantTypeCastError : public EConvertError {
public:
    explicit EVariantTypeCastError(QString message) : EConvertError(std::move(message)) {}
    QString ClassName() const override { return QStringLiteral("EVariantTypeCastError"); }
};

// Raises the silent abort.
[[noreturn]] RTL_EXPORT void Abort();

// "ClassName: message" text of any exception in flight; for use in catch (...).
RTL_EXPORT QString currentExceptionText();
