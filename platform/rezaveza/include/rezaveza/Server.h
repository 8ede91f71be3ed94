// Server side of the RezaVeza remote-method layer: a registry of server
// methods with their parameter lists, and a TCP server that serves each
// connection on a thread of its own (blocking, so a handler simply calls
// back into the client or reads a stream when it needs to).
//
//   TRUDMethodRegistry reg;
//   reg.Add("TServerMethods.Echo", {{"Text", In, WideString}, {"Result", Return, WideString}},
//           [](TRUDServerCall& c) { c.SetString(1, c.GetString(0)); });
//   TRUDServer server(reg);
//   server.Listen(0);          // loopback; ServerPort() tells the port
//
// A handler that raises an Exception (or anything else) fails the call: the
// client gets the exception's class name and message.  While a handler runs
// the connection sends keep-alives on its own, so long calls need nothing.
#pragma once

#include "rezaveza/Wire.h"

#include <QHash>
#include <QIODevice>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <any>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace rezaveza {

class Channel;
class TRUDServerCall;

using TRUDServerHandler = std::function<void(TRUDServerCall&)>;

struct REZAVEZA_EXPORT TRUDServerMethod {
    QString name;
    QList<ParamInfo> params;
    TRUDServerHandler handler;
};

class REZAVEZA_EXPORT TRUDMethodRegistry {
public:
    // Adds (or replaces) a method.  The parameter list is what Prepare
    // answers; a result, when there is one, is the last parameter.
    void Add(const QString& name, const QList<ParamInfo>& params, TRUDServerHandler handler);
    const TRUDServerMethod* Find(const QString& name) const;
    QStringList Names() const;

private:
    QHash<QString, TRUDServerMethod> methods_;
};

// One client connection as a handler sees it.
class REZAVEZA_EXPORT TRUDServerSession {
public:
    // The connection properties the client sent (without host and port).
    QString Property(const QString& name) const;
    const QList<QPair<QString, QString>>& Properties() const { return properties_; }
    // Per-connection state of the application, created on first use.
    template <class T>
    T& State()
    {
        if (!state_.has_value()) state_ = std::make_shared<T>();
        return *std::any_cast<std::shared_ptr<T>&>(state_);
    }
    std::uint64_t Id() const { return id_; }

private:
    friend class TRUDServerConnection;
    QList<QPair<QString, QString>> properties_;
    std::any state_;
    std::uint64_t id_ = 0;
};

// Raised inside a handler to end the connection without an answer.
class REZAVEZA_EXPORT ERUDConnectionDropped : public Exception {
public:
    ERUDConnectionDropped() : Exception(QStringLiteral("connection dropped")) {}
    QString ClassName() const override { return QStringLiteral("ERUDConnectionDropped"); }
};

// Raised inside a handler that has written its answer by hand (SendRaw):
// the connection goes on with the next request.
class REZAVEZA_EXPORT ERUDAnsweredByHand : public Exception {
public:
    ERUDAnsweredByHand() : Exception(QStringLiteral("answered by hand")) {}
    QString ClassName() const override { return QStringLiteral("ERUDAnsweredByHand"); }
};

class TRUDServerInStream;

// One running call as its handler sees it.  Parameters are read and set by
// index; getters and setters check the declared type and raise ERUDError.
class REZAVEZA_EXPORT TRUDServerCall {
public:
    TRUDServerCall(Channel& channel, TRUDServerSession& session, const TRUDServerMethod& method,
                   QList<WireValue> values, std::uint32_t chunkSize);
    ~TRUDServerCall();

    const TRUDServerMethod& Method() const { return method_; }
    TRUDServerSession& Session() { return session_; }
    int ParamCount() const { return int(method_.params.size()); }
    int IndexOf(const QString& name) const;

    bool IsNull(int i) const;
    QString GetString(int i) const;
    std::int32_t GetInt32(int i) const;
    std::int64_t GetInt64(int i) const;
    bool GetBool(int i) const;
    QJsonValue GetJson(int i) const;
    // The input stream of parameter i (null when the client sent none); read
    // it like any device.  Data arrive in chunks as it is read.
    QIODevice* GetStream(int i);
    bool HasCallback(int i) const;

    void SetString(int i, const QString& v);
    void SetInt32(int i, std::int32_t v);
    void SetInt64(int i, std::int64_t v);
    void SetBool(int i, bool v);
    void SetJson(int i, const QJsonValue& v);
    // An output stream, sent after the result from its current position.
    void SetStream(int i, std::unique_ptr<QIODevice> stream);
    void SetNull(int i);

    // Calls the client's callback in parameter i and waits for its answer.
    // Raises ERUDError when the client's callback failed (message "Class:
    // text" of the client's exception).
    QJsonValue CallBack(int i, const QJsonValue& argument);

    // ---- failure injection (stand-in peers) ----
    // Closes the connection at once; the handler ends (raises
    // ERUDConnectionDropped).
    [[noreturn]] void DropConnection();
    // Sends nothing more (no keep-alives either) until the client goes away.
    [[noreturn]] void NeverAnswer();
    // Writes bytes as they stand, then behaves as NeverAnswer.
    [[noreturn]] void SendRawAndStall(const QByteArray& bytes);
    // Writes bytes as they stand (frames made with encodeFrames); no
    // keep-alive is sent for the rest of the call.  Raises EIdSocketError
    // when the client has gone.
    void SendRaw(const QByteArray& bytes);
    // Reads nothing and answers nothing, but keeps sending keep-alives,
    // until the client goes away.
    [[noreturn]] void StallWithKeepAlives();
    // Ends a handler whose answer went out through SendRaw: the connection
    // serves the next request (raises ERUDAnsweredByHand).
    [[noreturn]] void AnsweredByHand();

    // ---- used by the connection ----
    QList<WireValue> resultValues() const;
    std::vector<std::pair<std::uint32_t, QIODevice*>> outputStreams() const;
    // Gives up and drains input streams the handler left unread.
    void finishInputStreams();
    bool keepAliveSuppressed() const { return suppressKeepAlive_.load(); }
    QByteArray takeChunk(std::uint32_t id); // for TRUDServerInStream

private:
    void check(int i, TRUDDataType t, bool setting) const;
    // Reads one frame that belongs to the running call and files it.
    Frame pump();
    void file(Frame& f);

    Channel& channel_;
    TRUDServerSession& session_;
    const TRUDServerMethod& method_;
    QList<WireValue> in_;
    QList<WireValue> out_;
    std::vector<std::unique_ptr<QIODevice>> outStreams_;
    std::uint32_t chunkSize_;
    struct InStream {
        QList<QByteArray> queue;
        bool ended = false;
        bool cancelled = false;
        std::uint8_t status = 0;
        std::unique_ptr<TRUDServerInStream> device;
    };
    QHash<std::uint32_t, InStream*> inStreams_;
    std::atomic<bool> suppressKeepAlive_{false};
};

struct REZAVEZA_EXPORT TRUDServerOptions {
    QString serverName = QStringLiteral("RezaVeza");
    // Called with the session once the client greeted; raising refuses the
    // connection with the exception's class and message.
    std::function<void(TRUDServerSession&)> onConnect;
    // Upper bound of the keep-alive interval (ms).
    int maxKeepAliveMs = 5000;
};

// Serves one accepted socket until the client leaves (blocking).
class REZAVEZA_EXPORT TRUDServerConnection {
public:
    // beforeClose runs just before the socket is closed.
    static void Serve(int fd, const TRUDMethodRegistry& registry, const TRUDServerOptions& options,
                      const std::function<void()>& beforeClose = {});
};

// Listens on loopback and serves every connection on its own thread.
class REZAVEZA_EXPORT TRUDServer {
public:
    explicit TRUDServer(const TRUDMethodRegistry& registry, TRUDServerOptions options = {});
    ~TRUDServer();
    TRUDServer(const TRUDServer&) = delete;
    TRUDServer& operator=(const TRUDServer&) = delete;

    // Listens on 127.0.0.1 (port 0: a free port).  Raises EIdSocketError.
    void Listen(int port);
    int ServerPort() const { return port_; }
    // Stops listening and ends every connection; waits for their threads.
    void Close();
    int ConnectionCount() const;

private:
    void acceptLoop();

    const TRUDMethodRegistry& registry_;
    TRUDServerOptions options_;
    int listenFd_ = -1;
    int wakeFd_[2] = {-1, -1};
    int port_ = 0;
    std::thread acceptThread_;
    mutable std::mutex mutex_;
    struct Slot {
        std::mutex mutex;
        int fd = -1;
        std::atomic<bool> done{false};
    };
    struct Worker {
        std::thread thread;
        std::shared_ptr<Slot> slot;
    };
    std::vector<Worker> workers_;
};

} // namespace rezaveza
