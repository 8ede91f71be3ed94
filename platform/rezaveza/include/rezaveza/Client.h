// Client side of the RezaVeza remote-method layer: a connection made from
// connection properties, server-method commands with positional
// parameters, callbacks that the server calls while a call runs, and
// streams in both directions.  The wire format is in rezaveza/Wire.h.
//
// Connection properties (names compared without regard to case):
//   "DriverName"               must be "RezaVeza"
//   "HostName", "Port"         where the server listens (default localhost:211)
//   "CommunicationProtocol"    "tcp/ip" (the only one; default)
//   "DSAuthenticationUser"     sent to the server at connect
//   "DSAuthenticationPassword" sent to the server at connect; never shown
//   "BufferKBSize"             stream chunk size in KiB (default 32; 1..1023)
//   "ConnectTimeout"           ms for the TCP connect and the greeting (default 10000)
//   "CommunicationTimeout"     ms the client waits for any frame of the server
//                              (default 30000; 0 waits without limit).  A busy
//                              server sends keep-alives, so only a silent or
//                              vanished server runs into it.
//   "CallTimeout"              ms a whole request may take, however busy the
//                              server keeps the client (keep-alives,
//                              callbacks, a frame trickled byte by byte);
//                              each returned stream has as long again from
//                              the result to its end (default 3600000, one
//                              hour; 0 no limit).  A command may set its own.
//   "IPImplementationID"       accepted and kept; there is one TCP implementation
//
// A connection and its commands are used by one thread at a time.
// Failures raise: EIdSocketError (and EIdConnectTimeout, EIdReadTimeout) for
// the socket, ERUDServerError for what the server reported, ERUDError for
// bad use, ERUDProtocolError for a peer that breaks the format (the
// connection is then closed).
#pragma once

#include "rezaveza/ChunkedInput.h"
#include "rezaveza/Wire.h"
#include "rtl/Interfaces.h"

#include <QIODevice>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>

#include <memory>

namespace rezaveza {
class Channel;
class TRUDInboundStream;
} // namespace rezaveza

// A callback object: the server calls Execute with a JSON value and gets
// the returned JSON value.  Reference counted: a callback handed to a
// parameter belongs to the call from then on.
class REZAVEZA_EXPORT TVEVizerivCallback : public TInterfacedObject, public IInterface {
public:
    KX_INTERFACES(IInterface)
    ~TVEVizerivCallback() override;
    virtual QJsonValue Execute(const QJsonValue& Arg) = 0;
};

// The ordered property list of a connection.
class REZAVEZA_EXPORT TRUDProperties {
public:
    // Sets a property (replacing one of the same name, keeping its place).
    void Add(const QString& name, const QString& value);
    QString Value(const QString& name, const QString& defaultValue = QString()) const;
    bool Has(const QString& name) const;
    const QList<QPair<QString, QString>>& Items() const { return items_; }

private:
    QList<QPair<QString, QString>> items_;
};

class TRUDCommand;

// Default of the "CallTimeout" property: one hour.
inline constexpr int kDefaultCallTimeoutMs = 3600 * 1000;
// How long giving up a stream may take when reads wait without limit.
inline constexpr int kDefaultDrainMs = 30000;

class REZAVEZA_EXPORT TRUDConnection {
public:
    explicit TRUDConnection(TRUDProperties properties);
    ~TRUDConnection();
    TRUDConnection(const TRUDConnection&) = delete;
    TRUDConnection& operator=(const TRUDConnection&) = delete;

    // Connects and greets the server.  Raises on failure (the connection
    // stays closed).
    void Open();
    bool IsOpen() const;
    // Closes the socket; streams still being read fail from then on.
    void Close();

    std::unique_ptr<TRUDCommand> CreateCommand();
    const TRUDProperties& Properties() const { return properties_; }

    // What went over the wire so far (frames in each direction, prepares).
    std::int64_t FramesSent() const;
    std::int64_t FramesReceived() const;
    int PrepareCount() const { return prepareCount_; }
    QString ServerName() const { return serverName_; }

    // --- used by commands and streams --------------------------------------
    rezaveza::Channel& channel();
    int communicationTimeout() const { return commTimeoutMs_; }
    std::uint32_t chunkSize() const { return chunkSize_; }
    // Before a new request: ends what is left of streams of earlier calls.
    void beginRequest();
    void endRequest() { busy_ = false; }
    void countPrepare() { ++prepareCount_; }
    void addInboundStream(rezaveza::TRUDInboundStream* s);
    // Reads the next chunk of stream `id` (giving up earlier streams);
    // empty at its end.
    QByteArray readStreamChunk(rezaveza::TRUDInboundStream* s);
    // Fails the connection after a protocol error or a lost socket.
    void fail();
    // Stops a returned stream before its end: sends StreamCancel and reads
    // what the server still sends, bounded by one stream window and the
    // read time-out; a server that goes on is disconnected (raises).
    void cancelStream(rezaveza::TRUDInboundStream* s);
    // The monotonic time at which a request started now must have ended
    // (0: no limit); callTimeoutMs -1 takes the connection's.
    std::int64_t deadlineAfter(int callTimeoutMs) const;
    int callTimeout() const { return callTimeoutMs_; }

private:
    void finishStreamsBefore(rezaveza::TRUDInboundStream* s);
    void drainStream(std::uint32_t id, std::int64_t deadlineMs);

    TRUDProperties properties_;
    std::unique_ptr<rezaveza::Channel> channel_;
    int connectTimeoutMs_ = 10000;
    int commTimeoutMs_ = 30000;
    int callTimeoutMs_ = kDefaultCallTimeoutMs;
    std::uint32_t chunkSize_ = 32 * 1024;
    QString serverName_;
    int prepareCount_ = 0;
    bool busy_ = false;
    struct Pending {
        std::uint32_t id;
        QPointer<rezaveza::TRUDInboundStream> stream;
        bool ended = false;
        bool cancelled = false;
    };
    QList<Pending> pending_;
};

// Creates opened connections from property lists.
class REZAVEZA_EXPORT TRUDConnectionFactory {
public:
    static TRUDConnectionFactory& GetConnectionFactory();
    // An open connection; raises when it cannot be opened.
    std::unique_ptr<TRUDConnection> GetConnection(const TRUDProperties& properties);
};

// One positional parameter of a prepared command.
class REZAVEZA_EXPORT TRUDParameter {
public:
    QString Name() const { return info_.name; }
    rezaveza::TRUDParameterDirection Direction() const { return info_.direction; }
    rezaveza::TRUDDataType DataType() const { return info_.dataType; }

    // Setters raise ERUDError when the server declared another type, or
    // the parameter is not sent (out and result parameters).
    void SetWideString(const QString& v);
    void SetInt32(std::int32_t v);
    void SetInt64(std::int64_t v);
    void SetBoolean(bool v);
    // The stream is read from its current position to its end while the
    // call runs.  With owned the command frees it after the call.
    void SetStream(QIODevice* stream, bool owned);
    // The same with a stream the command owns from then on.
    void SetStream(std::unique_ptr<QIODevice> stream);
    void SetJSONValue(const QJsonValue& v);
    // Holds the callback (may be null) for the call.
    void SetCallbackValue(IPtr<TVEVizerivCallback> callback);
    void SetNull();

    // Getters raise ERUDError on a type mismatch; a null value reads as
    // empty, 0, false, null JSON or no stream.
    bool IsNull() const;
    QString GetWideString() const;
    std::int32_t GetInt32() const;
    std::int64_t GetInt64() const;
    bool GetBoolean() const;
    QJsonValue GetJSONValue() const;
    // The JSON value, which the parameter no longer holds afterwards (a big
    // answer is then held by the caller alone).
    QJsonValue TakeJSONValue();
    // The same as the text that arrived (rezaveza/JsonText.h): the value
    // inside a one-element array, for reading a big answer without Qt's
    // document of it.
    QByteArray TakeJSONText();
    // A returned stream; with take the caller owns it from then on,
    // otherwise the command keeps it until the next call.
    QIODevice* GetStream(bool take);

private:
    friend class TRUDCommand;
    void check(rezaveza::TRUDDataType t, bool setting) const;
    void clear();

    int index_ = 0;
    rezaveza::ParamInfo info_;
    rezaveza::WireValue value_;
    QIODevice* stream_ = nullptr;
    bool ownsStream_ = false;
    IPtr<TVEVizerivCallback> callback_;
};

class REZAVEZA_EXPORT TRUDCommand {
public:
    explicit TRUDCommand(TRUDConnection* connection);
    ~TRUDCommand();
    TRUDCommand(const TRUDCommand&) = delete;
    TRUDCommand& operator=(const TRUDCommand&) = delete;

    // "RezaVeza.ServerMethod" is the only command type.
    QString CommandType;
    // The server method, for example "TServerMethods.SetName".
    QString Text;
    // ms the command's requests may take (see "CallTimeout"); -1 takes the
    // connection's, 0 sets no limit (a request that waits for an event).
    int CallTimeout = -1;

    // Asks the server for the method's parameter list.
    void Prepare();
    bool IsPrepared() const { return prepared_; }
    int ParameterCount() const { return int(params_.size()); }
    TRUDParameter& Parameter(int index);
    // The parameter list as the server declared it.
    QList<rezaveza::ParamInfo> ParameterInfo() const;

    // Runs the call: sends in and var parameters (and input streams),
    // answers callbacks, reads back out, var and result parameters.
    void ExecuteUpdate();

private:
    void sendStreams(QList<int>& active, std::int64_t* credit);
    void runCallback(const QByteArray& body);

    TRUDConnection* connection_;
    bool prepared_ = false;
    QList<TRUDParameter*> params_;
};

// Base of server-method proxies: the connection and whether returned
// objects belong to the proxy's commands (instance owner) or the caller.
class REZAVEZA_EXPORT TDSAdminClient {
public:
    explicit TDSAdminClient(TRUDConnection* connection);
    TDSAdminClient(TRUDConnection* connection, bool instanceOwner);
    virtual ~TDSAdminClient();

    TRUDConnection* Connection() const { return FRUDConnection; }
    bool InstanceOwner() const { return FInstanceOwner; }

protected:
    TRUDConnection* FRUDConnection;
    bool FInstanceOwner;
};

namespace rezaveza {

// A stream returned by the server, read from the connection on demand.
// Reading raises the connection's errors (EIdSocketError, ERUDProtocolError,
// ERUDServerError when the server's source failed).
class REZAVEZA_EXPORT TRUDInboundStream : public TRUDChunkedInput {
public:
    TRUDInboundStream(TRUDConnection* connection, std::uint32_t id, std::int64_t size);
    ~TRUDInboundStream() override;

    std::uint32_t id() const { return id_; }
    // Called by the connection.
    void markEnded() { markInputEnded(); }
    // The connection went on to another request before the stream was read
    // to its end; reading raises from then on.
    void giveUp()
    {
        markInputEnded();
        givenUp_ = true;
    }
    void detach() { connection_ = nullptr; }
    // Wants no more of the stream: cancels it at the server now (see
    // TRUDConnection::cancelStream); reading raises from then on.
    void cancel();
    // The monotonic time by which the stream must have ended (0: none).
    std::int64_t deadline() const { return deadline_; }
    void setDeadline(std::int64_t ms) { deadline_ = ms; }

protected:
    void beforeNextChunk() override;
    QByteArray nextChunk() override;

private:
    TRUDConnection* connection_;
    std::uint32_t id_;
    bool givenUp_ = false;
    std::int64_t deadline_ = 0;
};

} // namespace rezaveza
