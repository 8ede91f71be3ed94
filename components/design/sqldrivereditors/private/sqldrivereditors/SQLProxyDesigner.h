// The hook through which another package installs the proxy writer of SQL
// connections to a RezaVeza server, and generation into strings through it.
//
// The writer gets the connection, the personality and the unit name, makes
// its output streams through the given factories (UTF-16, little-endian,
// with a byte-order mark), writes client classes for the server's methods
// and hands the code stream and, for C++, the header stream to the
// finished procedure.  The streams belong to the writer.
#pragma once

#include "sqldrivereditors/Export.h"

#include <QIODevice>
#include <QString>
#include <QStringConverter>

#include <functional>
#include <memory>

class TSQLConnection;

using TCreateProxyStream = std::function<std::unique_ptr<QIODevice>()>;
using TProxyStreamEncoding = std::function<QStringConverter::Encoding()>;
using TProxyGenerationFinished = std::function<void(QIODevice* code, QIODevice* header)>;
using TGenerateProxyProc =
    std::function<void(TSQLConnection* connection, const QString& personality, const QString& unitName,
                       const TCreateProxyStream& createStream, const TCreateProxyStream& createHeaderStream,
                       const TProxyStreamEncoding& encoding, const TProxyGenerationFinished& finished)>;

namespace SQLProxyDesigner {

SQLDRIVEREDITORS_EXPORT extern TGenerateProxyProc GGenerateProxyProc;

class SQLDRIVEREDITORS_EXPORT TDSPersonalityProxyGenerator {
public:
    explicit TDSPersonalityProxyGenerator(QString personality) : FPersonality(std::move(personality)) {}
    virtual ~TDSPersonalityProxyGenerator();

    QString ConnectionString;
    QString TargetUnitName;

    // Runs the installed writer on the connection; nothing without one.
    void GenerateProxy(TSQLConnection* connection);
    // Opens a connection from ConnectionString (empty: the default
    // "DriverName=RezaVeza;Port=211;HostName=<loopback>;") and runs the
    // writer on it; the connection is freed afterwards.
    void GenerateProxy();

protected:
    virtual std::unique_ptr<QIODevice> CreateOutputStream() = 0;
    virtual std::unique_ptr<QIODevice> CreateHeaderOutputStream() = 0;
    virtual QStringConverter::Encoding GetStreamEncoding() = 0;
    virtual void GenerationFinished(QIODevice*, QIODevice*) {}
    QString FPersonality;
};

class SQLDRIVEREDITORS_EXPORT TDSStringPersonalityProxyGenerator : public TDSPersonalityProxyGenerator {
public:
    using TDSPersonalityProxyGenerator::TDSPersonalityProxyGenerator;
    QString CodeAsString() const { return FCodeAsString; }
    QString HeaderAsString() const { return FHeaderAsString; }

protected:
    std::unique_ptr<QIODevice> CreateOutputStream() override;
    std::unique_ptr<QIODevice> CreateHeaderOutputStream() override;
    QStringConverter::Encoding GetStreamEncoding() override { return QStringConverter::Utf16LE; }
    void GenerationFinished(QIODevice* code, QIODevice* header) override;

private:
    QString FCodeAsString, FHeaderAsString;
};

SQLDRIVEREDITORS_EXPORT bool CanGenerateProxy();
// Generates into strings (both empty without a writer).
SQLDRIVEREDITORS_EXPORT void GenerateProxy(TSQLConnection* connection, const QString& unitName,
                                           const QString& personality, QString& code, QString& header);
// A text written in a stream's encoding, read back from its start (the
// byte-order mark decides; UTF-8 without one).
SQLDRIVEREDITORS_EXPORT QString ReadStreamText(QIODevice* stream);

SQLDRIVEREDITORS_EXPORT void finalization();

} // namespace SQLProxyDesigner
