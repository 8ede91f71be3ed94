// Client proxy generation: the server's method metadata (read by a
// metadata provider over the TCP or the REST face), the proxy writers
// registered by name that turn it into client classes (one class per
// server class, in Pascal or C++), and the proxy generator component that
// runs a writer into streams.
//
//   TDSProxyGenerator g;
//   g.Writer = "Object Pascal REST";
//   g.MetaDataProvider = &provider;       // a TDSRestMetaDataProvider, ...
//   g.TargetDirectory = dir; g.TargetUnitName = "ClientClassesUnit1";
//   g.Write();                            // files, or OnCreateStream's streams
//
// Writers name their streams "implementation" and (C++) "interface".
// Names from the server become identifiers only when they are identifiers;
// anything else fails with EDSProxyException.
#pragma once

#include "rezaveza/RestClient.h"
#include "rezaveza/Wire.h"

#include "loom/Classes.h"
#include "loom/Component.h"

#include <QByteArray>
#include <QIODevice>
#include <QJsonValue>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class TRUDConnection;

// The class library's proxy exception.
class REZAVEZA_EXPORT EDSProxyException : public rezaveza::ERUDError {
public:
    using rezaveza::ERUDError::ERUDError;
    QString ClassName() const override { return QStringLiteral("EDSProxyException"); }
};

struct TDSProxyParameter {
    QString Name;
    rezaveza::TRUDParameterDirection Direction = rezaveza::TRUDParameterDirection::In;
    rezaveza::TRUDDataType DataType = rezaveza::TRUDDataType::Unknown;
    QString TypeName;
};

struct TDSProxyMethod {
    QString Name;
    // The result, when there is one, is the last parameter.
    QList<TDSProxyParameter> Parameters;
};

struct TDSProxyClass {
    QString Name;
    QList<TDSProxyMethod> Methods;
};

using TDSProxyMetadata = QList<TDSProxyClass>;

// The metadata from the parameter rows the server's "DSAdmin" answers: a
// data set {"fields": [...], "rows": [[MethodAlias, Name, Direction,
// DBXType, TypeName], ...]}.  Classes and methods in the order they first
// appear.  Raises EDSProxyException for anything else.
REZAVEZA_EXPORT TDSProxyMetadata ProxyMetadataFromParameterRows(const QJsonValue& dataSet);

// ---- metadata providers -------------------------------------------------------------------------------

class REZAVEZA_EXPORT TDSCustomMetaDataProvider : public TComponent {
public:
    using TComponent::TComponent;
    static TPersistentClass Class();
    // Raises the connection's errors or EDSProxyException.
    virtual TDSProxyMetadata Load() = 0;
};

// Over the TCP face: a connection made from the properties, or a
// connection the caller keeps open.
class REZAVEZA_EXPORT TDSServerMetaDataProvider : public TDSCustomMetaDataProvider {
public:
    using TDSCustomMetaDataProvider::TDSCustomMetaDataProvider;
    static TPersistentClass Class();
    TRUDConnection* Connection = nullptr;
    TDSProxyMetadata Load() override;
};

class REZAVEZA_EXPORT TDSRestMetaDataProvider : public TDSCustomMetaDataProvider {
public:
    using TDSCustomMetaDataProvider::TDSCustomMetaDataProvider;
    static TPersistentClass Class();
    QPointer<TDSCustomRestConnection> Connection;
    TDSProxyMetadata Load() override;
};

// ---- writers ------------------------------------------------------------------------------------------

// What a writer tells about itself.
struct TDSProxyWriterProperties {
    // "Pascal" or "C++".
    QString Language;
    // The units (comma or semicolon separated) a form that runs the
    // generated classes needs.
    QString UsedUnits;
};

// Hands a writer the stream for an id and the file it was meant for.
using TDSProxyStreamCreator = std::function<QIODevice*(const QString& id, const QString& fileName)>;

class REZAVEZA_EXPORT TDSCustomProxyWriter {
public:
    virtual ~TDSCustomProxyWriter();
    virtual TDSProxyWriterProperties Properties() const = 0;
    // Takes the metadata and the unit to write (the class names are known
    // from then on).
    virtual void Prepare(const TDSProxyMetadata& metadata, const QString& unitName) = 0;
    // The files the writer writes for a unit, in the order of StreamIds.
    virtual QStringList FileNames(const QString& directory, const QString& unitName) const = 0;
    virtual QStringList StreamIds() const = 0;
    // Writes the client classes into the streams (one per id), as UTF-8.
    virtual void Write(const QList<QIODevice*>& streams) = 0;
};

// A writer that tells the class names it generated.
class REZAVEZA_EXPORT TDSCustomExtendedProxyWriter : public TDSCustomProxyWriter {
public:
    QStringList GeneratedClassNames() const { return classNames_; }

protected:
    QStringList classNames_;
};

using TDSProxyWriterFactoryProc = std::function<std::unique_ptr<TDSCustomProxyWriter>()>;

class REZAVEZA_EXPORT TDSProxyWriterFactory {
public:
    // "Object Pascal REST", "Corvane REST", "Object Pascal RUD",
    // "Corvane RUD", "Ornith RUD", "Ornith REST" from the start, in the order
    // registered.
    static QStringList RegisteredWritersList();
    static void RegisterWriter(const QString& name, TDSProxyWriterFactoryProc make);
    static void UnregisterWriter(const QString& name);
    // Raises EDSProxyException "Unknown proxy writer: %s".
    static std::unique_ptr<TDSCustomProxyWriter> GetProxyWriter(const QString& name);
};

// ---- the generator ------------------------------------------------------------------------------------

class REZAVEZA_EXPORT TDSCustomProxyGenerator : public TComponent {
public:
    using TComponent::TComponent;
    static TPersistentClass Class();

    QString Writer;
    QString TargetDirectory;
    QString TargetUnitName;
    QPointer<TDSCustomMetaDataProvider> MetaDataProvider;
    // The stream for an id (null: the generator writes the file).  Its
    // name is the event's handler as the form keeps it.
    QString OnCreateStream;
    std::function<QIODevice*(const QString& id, const QString& fileName)> CreateStream;
    // May change the list of output file names before streams are made.
    std::function<void(QStringList& fileNames)> OnGetFileNames;
    std::function<void(TDSCustomProxyWriter& writer)> OnWriterCreated;
    std::function<void()> OnAfterWrite;

    // The writer's properties; raises EDSProxyException for an unknown writer.
    TDSProxyWriterProperties GetWriterProperties() const;
    // Copies the settings (writer, targets, provider, events).
    virtual void Assign(const TDSCustomProxyGenerator& source);
    // A new component of this one's own class, without owner.
    virtual std::unique_ptr<TDSCustomProxyGenerator> NewInstance() const;
    // Loads the metadata and writes the client classes.  Raises
    // EDSProxyException "No metadata provider" without a provider, and
    // whatever the provider and the writer raise.
    void Write();
};

class REZAVEZA_EXPORT TDSProxyGenerator : public TDSCustomProxyGenerator {
public:
    using TDSCustomProxyGenerator::TDSCustomProxyGenerator;
    static TPersistentClass Class();
    std::unique_ptr<TDSCustomProxyGenerator> NewInstance() const override;
};

// Makes a component of the generator's own class (no owner) holding a copy
// of its settings.
REZAVEZA_EXPORT std::unique_ptr<TDSCustomProxyGenerator> CloneProxyGenerator(const TDSCustomProxyGenerator& source);
