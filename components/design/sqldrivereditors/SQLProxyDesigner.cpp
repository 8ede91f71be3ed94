// The proxy writer hook and generation into strings (SQLProxyDesigner.h).
#include "sqldrivereditors/SQLProxyDesigner.h"

#include "vevizeriv/SqlExpr.h"

#include <QBuffer>
#include <QStringDecoder>

namespace SQLProxyDesigner {

// Empty until a proxy writer is installed; CanGenerateProxy reports whether one is.
TGenerateProxyProc GGenerateProxyProc;

TDSPersonalityProxyGenerator::~TDSPersonalityProxyGenerator() = default;

// Hands the writer callbacks for its streams, encoding and completion instead of finished objects.
// They capture this, so the generator must outlive their use. Without a writer the call does
// nothing.
void TDSPersonalityProxyGenerator::GenerateProxy(TSQLConnection* connection)
{
    if (!GGenerateProxyProc) return;
    GGenerateProxyProc(
        connection, FPersonality, TargetUnitName, [this] { return CreateOutputStream(); },
        [this] { return CreateHeaderOutputStream(); }, [this] { return GetStreamEncoding(); },
        [this](QIODevice* code, QIODevice* header) { GenerationFinished(code, header); });
}

// Builds a connection from ConnectionString and opens it for the other overload. It is a local
// object, gone once this call returns.
void TDSPersonalityProxyGenerator::GenerateProxy()
{
    if (ConnectionString.isEmpty())
        ConnectionString = QStringLiteral("DriverName=RezaVeza;Port=211;HostName=localhost;");
    TSQLConnection connection;
    connection.LoginPrompt = false;
    for (const QString& pair : ConnectionString.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString name = pair.section(QLatin1Char('='), 0, 0).trimmed();
        // Takes everything after the first '=', so Filter=a=b gives the value a=b.
        const QString value = pair.section(QLatin1Char('='), 1);
        if (name.compare(QLatin1String("DriverName"), Qt::CaseInsensitive) == 0) connection.SetDriverName(value);
        else connection.Params.SetValue(name, value);
    }
    connection.Open();
    GenerateProxy(&connection);
}

std::unique_ptr<QIODevice> TDSStringPersonalityProxyGenerator::CreateOutputStream()
{
    auto b = std::make_unique<QBuffer>();
    // The buffer must be readable too: ReadStreamText reads back what the writer put in.
    b->open(QIODevice::ReadWrite);
    return b;
}

std::unique_ptr<QIODevice> TDSStringPersonalityProxyGenerator::CreateHeaderOutputStream()
{
    return CreateOutputStream();
}

QString ReadStreamText(QIODevice* stream)
{
    if (!stream) return {};
    // Writing leaves the position at the end of the stream, so reading has to start over from 0.
    stream->seek(0);
    const QByteArray bytes = stream->readAll();
    // A byte order mark decides the encoding; without one the bytes are taken as UTF-8.
    const std::optional<QStringConverter::Encoding> bom = QStringConverter::encodingForData(bytes);
    QStringDecoder decode(bom.value_or(QStringConverter::Utf8),
                          QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString text = decode(bytes);
    // ConvertInitialBom keeps the mark in the decoded text as U+FEFF, so it is removed here.
    if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
    return text;
}

void TDSStringPersonalityProxyGenerator::GenerationFinished(QIODevice* code, QIODevice* header)
{
    FCodeAsString = ReadStreamText(code);
    // Without a header stream the stored header text stays as it was.
    if (header) FHeaderAsString = ReadStreamText(header);
}

bool CanGenerateProxy() { return bool(GGenerateProxyProc); }

void GenerateProxy(TSQLConnection* connection, const QString& unitName, const QString& personality, QString& code,
                   QString& header)
{
    // Cleared first, so both stay empty if generation throws.
    code.clear();
    header.clear();
    TDSStringPersonalityProxyGenerator generator(personality);
    generator.TargetUnitName = unitName;
    generator.GenerateProxy(connection);
    code = generator.CodeAsString();
    header = generator.HeaderAsString();
}

// Afterwards CanGenerateProxy answers false and generation does nothing.
void finalization() { GGenerateProxyProc = nullptr; }

} // namespace SQLProxyDesigner
