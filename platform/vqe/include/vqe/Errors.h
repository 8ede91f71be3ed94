// The engine's errors: EDBEngineError with its error stack, ENoResultSet.
#pragma once

#include "vqe/Export.h"

#include "data/Params.h"

#include <QList>
#include <QString>

// Engine error codes the system relies on.  The engine's own codes; the
// native code of an entry is the backend's (SQLite's extended result code,
// the ODBC driver's native error).
namespace VqeErr {
inline constexpr int Unknown = 0x2101;         // unknown database or alias
inline constexpr int DuplicateAlias = 0x2102;  // an alias of that name exists
inline constexpr int UnknownDriver = 0x2103;   // no such driver
inline constexpr int NoClient = 0x2104;        // the driver's client library is not here
inline constexpr int ConfigFile = 0x2105;      // the configuration file is damaged or cannot be written
inline constexpr int InvalidParam = 0x2106;    // a name or value the configuration cannot hold
inline constexpr int CannotOpen = 0x2107;      // the database cannot be opened
inline constexpr int SqlError = 0x2108;        // a statement failed
inline constexpr int NoTable = 0x2109;         // no such table
inline constexpr int Transaction = 0x210A;     // a transaction is (not) active
inline constexpr int ReadOnly = 0x210B;        // the data set or database is read-only
inline constexpr int NotSupported = 0x210C;    // the driver cannot do this
inline constexpr int ExchangeFile = 0x210D;    // a damaged dictionary exchange file
inline constexpr int Dictionary = 0x210E;      // no such dictionary, type, object or relationship
inline constexpr int PasswordRequired = 10498; // a password is needed to open the object
} // namespace VqeErr

// One entry of an engine error's stack.
struct VQE_EXPORT TDBError {
    int ErrorCode = 0;
    int NativeError = 0;
    QString Message;
    int Category() const { return (ErrorCode >> 8) & 0xFF; }
    int SubCode() const { return ErrorCode & 0xFF; }
};

// An error the engine reports: a stack of entries, the first the main one;
// the message is the entries' messages, one a line.
class VQE_EXPORT EDBEngineError : public EDatabaseError {
public:
    explicit EDBEngineError(QList<TDBError> errors);
    EDBEngineError(int code, const QString& message, int native = 0);
    ~EDBEngineError() override;
    QString ClassName() const override { return QStringLiteral("EDBEngineError"); }

    int ErrorCount() const { return int(errors_.size()); }
    const TDBError& Errors(int index) const { return errors_.at(index); }
    // The first entry's code.
    int ErrorCode() const { return errors_.isEmpty() ? 0 : errors_.first().ErrorCode; }

private:
    QList<TDBError> errors_;
};

// Open asked for rows from a statement that returns none.
class VQE_EXPORT ENoResultSet : public EDatabaseError {
public:
    explicit ENoResultSet(QString message = QStringLiteral("Error creating cursor handle"))
        : EDatabaseError(std::move(message))
    {}
    ~ENoResultSet() override;
    QString ClassName() const override { return QStringLiteral("ENoResultSet"); }
};
