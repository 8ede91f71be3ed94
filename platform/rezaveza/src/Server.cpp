// Server side of the remote-method layer (rezaveza/Server.h): the method
// registry, one thread per connection, keep-alives and failure injection.
#include "rezaveza/Server.h"

#include "rezaveza/ChunkedInput.h"

#include "Channel.h"
#include "RezaVezaLog.h"
#include "rtl/Exceptions.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace rezaveza {

// ---- registry ----------------------------------------------------------------

void TRUDMethodRegistry::Add(const QString& name, const QList<ParamInfo>& params, TRUDServerHandler handler)
{
    // Adding a name again replaces the earlier method. No lock is taken here or in Find, while
    // connection threads look methods up and running calls keep references to them, so
    // registration has to be finished before the server listens.
    methods_.insert(name, TRUDServerMethod{name, params, std::move(handler)});
}

const TRUDServerMethod* TRUDMethodRegistry::Find(const QString& name) const
{
    // Names must match exactly, case included, unlike parameter and session property names. The
    // pointer refers into the registry and holds only while the registry is unchanged.
    auto it = methods_.constFind(name);
    return it == methods_.constEnd() ? nullptr : &it.value();
}

QStringList TRUDMethodRegistry::Names() const
{
    QStringList n = methods_.keys();
    n.sort();
    return n;
}

QString TRUDServerSession::Property(const QString& name) const
{
    for (const auto& p : properties_)
        if (p.first.compare(name, Qt::CaseInsensitive) == 0) return p.second;
    return QString();
}

// ---- input streams of a call -------------------------------------------------

class TRUDServerInStream : public TRUDChunkedInput {
public:
    // Keeps a plain pointer to the call that owns it, so the device must not be used after the
    // handler has returned.
    TRUDServerInStream(TRUDServerCall* call, std::uint32_t id, std::int64_t size)
        : TRUDChunkedInput(size), call_(call), id_(id)
    {}

protected:
    // Reading the device receives frames from the connection when nothing is queued, so it can
    // block and belongs on the handler's thread.
    QByteArray nextChunk() override { return call_->takeChunk(id_); }

private:
    TRUDServerCall* call_;
    std::uint32_t id_;
};

// ---- call --------------------------------------------------------------------

TRUDServerCall::TRUDServerCall(Channel& channel, TRUDServerSession& session, const TRUDServerMethod& method,
                               QList<WireValue> values, std::uint32_t chunkSize)
    : channel_(channel), session_(session), method_(method), in_(std::move(values)), chunkSize_(chunkSize)
{
    // Builds one output slot and one stream slot per parameter, so a single index serves all the
    // lists. in_ is indexed without a test: checkCall must have matched the counts first. Outputs
    // start as null, which is what the client gets for those the handler leaves alone.
    for (int i = 0; i < method_.params.size(); ++i) {
        out_.append(WireValue::null());
        outStreams_.emplace_back();
        if (in_[i].type == TRUDDataType::Stream) {
            auto* s = new InStream;
            // The parameter's index doubles as its stream id on the wire. A parameter passed as
            // null is not of type Stream here and gets no device.
            s->device = std::make_unique<TRUDServerInStream>(this, std::uint32_t(i), in_[i].integer);
            inStreams_.insert(std::uint32_t(i), s);
        }
    }
}

TRUDServerCall::~TRUDServerCall() { qDeleteAll(inStreams_); }

// Returns -1 for an unknown name. The getters and setters refuse that index with an exception, so
// the result can be passed straight on to them.
int TRUDServerCall::IndexOf(const QString& name) const
{
    for (int i = 0; i < method_.params.size(); ++i)
        if (method_.params[i].name.compare(name, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

// Compares with the declared type and converts nothing: GetInt32 on an Int64 parameter throws. The
// value itself is not looked at, so null passes and a handler that must tell it apart asks IsNull
// first. Setters are also refused on input parameters.
void TRUDServerCall::check(int i, TRUDDataType t, bool setting) const
{
    if (i < 0 || i >= method_.params.size())
        throw ERUDError(QStringLiteral("%1 has no parameter %2").arg(method_.name).arg(i));
    const ParamInfo& p = method_.params[i];
    if (p.dataType != t)
        throw ERUDError(QStringLiteral("Parameter %1 (%2) is of type %3, not %4")
                            .arg(i)
                            .arg(p.name, dataTypeName(p.dataType), dataTypeName(t)));
    if (setting && p.direction == TRUDParameterDirection::In)
        throw ERUDError(QStringLiteral("Parameter %1 (%2) is an input parameter").arg(i).arg(p.name));
}

// An index out of range counts as null here instead of throwing as the getters do.
bool TRUDServerCall::IsNull(int i) const { return i < 0 || i >= in_.size() || in_[i].isNull(); }
QString TRUDServerCall::GetString(int i) const
{
    check(i, TRUDDataType::WideString, false);
    return in_[i].text;
}
std::int32_t TRUDServerCall::GetInt32(int i) const
{
    check(i, TRUDDataType::Int32, false);
    return std::int32_t(in_[i].integer);
}
std::int64_t TRUDServerCall::GetInt64(int i) const
{
    check(i, TRUDDataType::Int64, false);
    return in_[i].integer;
}
bool TRUDServerCall::GetBool(int i) const
{
    check(i, TRUDDataType::Boolean, false);
    return in_[i].integer != 0;
}
QJsonValue TRUDServerCall::GetJson(int i) const
{
    check(i, TRUDDataType::JsonValue, false);
    return in_[i].isNull() ? QJsonValue(QJsonValue::Null) : in_[i].jsonValue();
}
QIODevice* TRUDServerCall::GetStream(int i)
{
    check(i, TRUDDataType::Stream, false);
    InStream* s = inStreams_.value(std::uint32_t(i));
    // Null when the client passed no stream. The device stays owned by the call, so the handler
    // must not delete it.
    return s ? s->device.get() : nullptr;
}
bool TRUDServerCall::HasCallback(int i) const
{
    check(i, TRUDDataType::Callback, false);
    return !in_[i].isNull();
}

void TRUDServerCall::SetString(int i, const QString& v)
{
    check(i, TRUDDataType::WideString, true);
    out_[i] = WireValue::ofString(v);
}
void TRUDServerCall::SetInt32(int i, std::int32_t v)
{
    check(i, TRUDDataType::Int32, true);
    out_[i] = WireValue::ofInt32(v);
}
void TRUDServerCall::SetInt64(int i, std::int64_t v)
{
    check(i, TRUDDataType::Int64, true);
    out_[i] = WireValue::ofInt64(v);
}
void TRUDServerCall::SetBool(int i, bool v)
{
    check(i, TRUDDataType::Boolean, true);
    out_[i] = WireValue::ofBool(v);
}
void TRUDServerCall::SetJson(int i, const QJsonValue& v)
{
    check(i, TRUDDataType::JsonValue, true);
    out_[i] = (v.isNull() || v.isUndefined()) ? WireValue::null() : WireValue::ofJson(v);
}
void TRUDServerCall::SetStream(int i, std::unique_ptr<QIODevice> stream)
{
    check(i, TRUDDataType::Stream, true);
    // Announces what is left from the current position, because sending starts there: size 100 at
    // position 40 gives 60. A sequential device has no known size and announces -1. This must come
    // before the stream is moved away below.
    if (stream) out_[i] = WireValue::ofStream(stream->isSequential() ? -1 : stream->size() - stream->pos());
    else out_[i] = WireValue::null();
    outStreams_[std::size_t(i)] = std::move(stream);
}
void TRUDServerCall::SetNull(int i)
{
    if (i < 0 || i >= out_.size()) throw ERUDError(QStringLiteral("%1 has no parameter %2").arg(method_.name).arg(i));
    out_[i] = WireValue::null();
    // Drops a stream set earlier; otherwise outputStreams would still send its data after a null
    // result.
    outStreams_[std::size_t(i)].reset();
}

QList<WireValue> TRUDServerCall::resultValues() const { return out_; }

// The pointers are borrowed from the call, which must outlive the sending. They come in order of
// parameter index, and that index is the stream id.
std::vector<std::pair<std::uint32_t, QIODevice*>> TRUDServerCall::outputStreams() const
{
    std::vector<std::pair<std::uint32_t, QIODevice*>> v;
    for (std::size_t i = 0; i < outStreams_.size(); ++i)
        if (outStreams_[i]) v.emplace_back(std::uint32_t(i), outStreams_[i].get());
    return v;
}

Frame TRUDServerCall::pump() { return channel_.receive(-1); }

// Puts a stream frame where it belongs, whichever stream the caller is waiting for. Other frame
// types count as protocol errors, so a caller expecting one, such as CallBack, must pick it out
// first.
void TRUDServerCall::file(Frame& f)
{
    switch (f.type) {
    case FrameType::StreamData: {
        InStream* s = inStreams_.value(f.streamId);
        if (!s || s->ended)
            throw ERUDProtocolError(
                QStringLiteral("Protocol error: data for stream %1, which is not open").arg(f.streamId));
        // The client may have sent this before it saw the cancel, so it is dropped without
        // complaint.
        if (s->cancelled) return;
        qsizetype queued = f.body.size();
        for (const auto& b : s->queue) queued += b.size();
        // Bytes are acknowledged when takeChunk hands them out, so the queue holds just what the
        // client has sent without new credit. That sum may not pass the window, nor one frame the
        // agreed chunk size, which bounds the memory a stream can take.
        if (queued > qsizetype(chunkSize_) * kStreamWindowChunks || f.body.size() > qsizetype(chunkSize_))
            throw ERUDProtocolError(QStringLiteral("Protocol error: stream %1 sent beyond its credit").arg(f.streamId));
        // An empty block is not queued, because takeChunk returns an empty array to mean the end
        // of the stream.
        if (!f.body.isEmpty()) s->queue.append(std::move(f.body));
        return;
    }
    case FrameType::StreamEnd: {
        const StreamEndMsg e = decodeStreamEnd(f.body);
        InStream* s = inStreams_.value(e.id);
        if (!s || s->ended)
            throw ERUDProtocolError(QStringLiteral("Protocol error: end of stream %1, which is not open").arg(e.id));
        s->ended = true;
        s->status = e.status;
        return;
    }
    default:
        throw ERUDProtocolError(QStringLiteral("Protocol error: %1 frame during a call").arg(frameTypeName(f.type)));
    }
}

QByteArray TRUDServerCall::takeChunk(std::uint32_t id)
{
    InStream* s = inStreams_.value(id);
    if (!s) return QByteArray();
    // Frames of other streams that arrive meanwhile are filed in their own queues, so a handler
    // may read several streams in any order.
    while (s->queue.isEmpty() && !s->ended) {
        Frame f = pump();
        file(f);
    }
    if (!s->queue.isEmpty()) {
        QByteArray b = s->queue.takeFirst();
        // Credit goes back when the handler takes the data, not when it arrives: a block of 500
        // bytes frees 500. A handler that stops reading therefore holds the client at the window.
        channel_.send(FrameType::StreamAck, encodeStreamAck({id, std::uint32_t(b.size())}));
        return b;
    }
    // Looked at only after the queue is empty, so data that came before the client's failure is
    // still delivered. Status 2 is the same code sendOutStream uses for a source it could not
    // read.
    if (s->status == 2) throw ERUDError(QStringLiteral("The client could not read the stream's source"));
    return QByteArray();
}

// Clears the connection of stream frames before the answer is sent. Left there, they would reach
// the request loop in Serve, which treats them as protocol errors.
void TRUDServerCall::finishInputStreams()
{
    for (auto it = inStreams_.begin(); it != inStreams_.end(); ++it) {
        InStream* s = it.value();
        if (s->ended) continue;
        if (!s->cancelled) {
            // Set before the waiting below, so that file() drops data still on its way. The stream
            // counts as finished when the client's StreamEnd arrives, not when the cancel is sent.
            s->cancelled = true;
            s->queue.clear();
            channel_.send(FrameType::StreamCancel, encodeStreamId(it.key()));
        }
        while (!s->ended) {
            Frame f = pump();
            file(f);
        }
    }
}

QJsonValue TRUDServerCall::CallBack(int i, const QJsonValue& argument)
{
    check(i, TRUDDataType::Callback, false);
    if (in_[i].isNull())
        throw ERUDError(QStringLiteral("Parameter %1 (%2) holds no callback").arg(i).arg(method_.params[i].name));
    channel_.send(FrameType::Callback, encodeCallback({in_[i].callbackId, argument}));
    // Stream frames may come before the reply and are filed as usual. The next CallbackReply is
    // taken as the answer without comparing an id, so one callback must be finished before another
    // is started.
    for (;;) {
        Frame f = pump();
        if (f.type == FrameType::CallbackReply) return decodeJson(f.body);
        if (f.type == FrameType::CallbackError) {
            const ErrorMsg e = decodeError(f.body);
            throw ERUDError(QStringLiteral("Callback failed: %1: %2").arg(e.className, e.message));
        }
        file(f);
    }
}

void TRUDServerCall::DropConnection()
{
    // Stops the ticker from sending on a connection that is about to be shut. The exception then
    // takes Serve out without an answer, so a handler must let it pass.
    suppressKeepAlive_ = true;
    channel_.shutdown();
    throw ERUDConnectionDropped();
}

void TRUDServerCall::NeverAnswer()
{
    suppressKeepAlive_ = true;
    channel_.waitForClose();
    throw ERUDConnectionDropped();
}

void TRUDServerCall::SendRawAndStall(const QByteArray& bytes)
{
    // Set before the raw bytes go out, so that no new keep-alive is started behind them while the
    // call stalls.
    suppressKeepAlive_ = true;
    channel_.sendRaw(bytes);
    NeverAnswer();
}

void TRUDServerCall::SendRaw(const QByteArray& bytes)
{
    // Keep-alives stay off for the rest of this call. The method returns, so a handler that has
    // written its whole answer this way ends with AnsweredByHand.
    suppressKeepAlive_ = true;
    channel_.sendRaw(bytes);
}

void TRUDServerCall::StallWithKeepAlives()
{
    // Unlike NeverAnswer this leaves keep-alives on: the ticker goes on sending while the call
    // hangs until the connection closes.
    channel_.waitForClose();
    throw ERUDConnectionDropped();
}

// Makes Serve go on to the next request with no Result of its own and without finishing input
// streams, so the handler must have dealt with both.
void TRUDServerCall::AnsweredByHand() { throw ERUDAnsweredByHand(); }

// ---- connection --------------------------------------------------------------

namespace {

// Atomic because connections run on threads of their own. It is incremented before use, so the
// first session gets 1.
std::atomic<std::uint64_t> gSessionIds{0};

// Sends keep-alives while a call runs and the connection has been quiet.
class KeepAliveTicker {
public:
    KeepAliveTicker(Channel& ch, int intervalMs) : ch_(ch), interval_(intervalMs)
    {
        // An interval of 0 starts no thread; begin and end then just store the pointer.
        if (interval_ > 0) thread_ = std::thread([this] { run(); });
    }
    ~KeepAliveTicker()
    {
        {
            std::lock_guard l(m_);
            stop_ = true;
        }
        cv_.notify_all();
        if (thread_.joinable()) thread_.join();
    }
    // The thread holds the same lock while it looks at the call and while it sends. Once end() has
    // returned, it no longer touches the call and no keep-alive is under way.
    void begin(TRUDServerCall* call)
    {
        std::lock_guard l(m_);
        call_ = call;
    }
    void end()
    {
        std::lock_guard l(m_);
        call_ = nullptr;
    }

private:
    void run()
    {
        std::unique_lock l(m_);
        while (!stop_) {
            // Wakes four times per interval but at least 5 ms apart. With an interval of 200 it
            // looks every 50 ms, so a keep-alive leaves roughly 200 to 250 ms after the last
            // frame.
            cv_.wait_for(l, std::chrono::milliseconds(std::max(5, interval_ / 4)));
            if (stop_) break;
            if (!call_ || call_->keepAliveSuppressed()) continue;
            if (Channel::nowMs() - ch_.lastSendMs() < interval_) continue;
            // An exception leaving a thread's function would end the whole process, so whatever
            // the send throws is logged here.
            try {
                ch_.send(FrameType::KeepAlive, QByteArray());
            } catch (...) {
                qCWarning(lcRezaVeza, "Sending a keep-alive failed: %s", qUtf8Printable(currentExceptionText()));
                // The handler finds out about a dead connection itself.
            }
        }
    }

    Channel& ch_;
    int interval_;
    std::mutex m_;
    std::condition_variable cv_;
    TRUDServerCall* call_ = nullptr;
    bool stop_ = false;
    std::thread thread_;
};

void sendError(Channel& ch, const QString& cls, const QString& msg)
{
    ch.send(FrameType::Error, encodeError({cls, msg}));
}

// Gives up input streams of a call that is refused before its handler ran.
void drainRefusedStreams(Channel& ch, const CallMsg& call)
{
    // Stream ids are the positions of the values. After the cancels, frames are read until each of
    // these streams has ended; a call without streams sends and reads nothing.
    QList<std::uint32_t> open;
    for (int i = 0; i < call.values.size(); ++i)
        if (call.values[i].type == TRUDDataType::Stream) {
            open.append(std::uint32_t(i));
            ch.send(FrameType::StreamCancel, encodeStreamId(std::uint32_t(i)));
        }
    while (!open.isEmpty()) {
        Frame f = ch.receive(-1);
        // Data sent before the client saw the cancel. It gets no acknowledgement, so the client
        // cannot send beyond its first window.
        if (f.type == FrameType::StreamData && open.contains(f.streamId)) continue;
        if (f.type == FrameType::StreamEnd) {
            const StreamEndMsg e = decodeStreamEnd(f.body);
            if (open.removeAll(e.id) > 0) continue;
        }
        throw ERUDProtocolError(
            QStringLiteral("Protocol error: %1 frame while input streams were given up").arg(frameTypeName(f.type)));
    }
}

// Returns the reason for a refusal, or an empty string when the call may run. The count is
// compared first, so the loop can index both lists and so can the constructor of TRUDServerCall.
QString checkCall(const TRUDServerMethod& m, const CallMsg& call)
{
    if (call.values.size() != m.params.size())
        return QStringLiteral("Server method %1 takes %2 parameters, not %3")
            .arg(m.name)
            .arg(m.params.size())
            .arg(call.values.size());
    for (int i = 0; i < m.params.size(); ++i) {
        const ParamInfo& p = m.params[i];
        const WireValue& v = call.values[i];
        // Null is accepted for a parameter of whatever type and direction; pure outputs accept
        // nothing else.
        if (v.isNull()) continue;
        if (p.direction == TRUDParameterDirection::Out || p.direction == TRUDParameterDirection::Return)
            return QStringLiteral("Parameter %1 (%2) of %3 is an %4 parameter and takes no value")
                .arg(i)
                .arg(p.name, m.name, directionName(p.direction));
        if (v.type != p.dataType)
            return QStringLiteral("Parameter %1 (%2) of %3 takes %4, not %5")
                .arg(i)
                .arg(p.name, m.name, dataTypeName(p.dataType), dataTypeName(v.type));
        // A callback is named by its parameter's position: the one in parameter 2 must carry the
        // id 2.
        if (v.type == TRUDDataType::Callback && v.callbackId != std::uint32_t(i))
            return QStringLiteral("Parameter %1 (%2) of %3 names callback %4")
                .arg(i)
                .arg(p.name, m.name)
                .arg(v.callbackId);
    }
    return QString();
}

void sendOutStream(Channel& ch, std::uint32_t id, QIODevice* dev, std::uint32_t chunk)
{
    // Sending starts with a full window, without waiting for an acknowledgement. Each block sent
    // takes from the credit and each StreamAck gives back.
    std::int64_t credit = std::int64_t(chunk) * kStreamWindowChunks;
    QByteArray buf(qsizetype(chunk), Qt::Uninitialized);
    for (;;) {
        // Reads frames when the credit is used up, but also when something is already waiting, so
        // that a cancel is noticed between two blocks and not only when the window is full.
        while (credit <= 0 || ch.inputPending()) {
            Frame f = ch.receive(-1);
            if (f.type == FrameType::StreamAck) {
                const StreamAckMsg a = decodeStreamAck(f.body);
                // Acknowledgements with another id belong to a stream sent earlier: its StreamEnd
                // goes out without waiting for the last of them.
                if (a.id == id) credit += a.bytes;
                continue;
            }
            if (f.type == FrameType::StreamCancel) {
                if (decodeStreamId(f.body) != id) continue;
                // A cancelled stream still gets its StreamEnd, with status 1, just as this side
                // waits for one after its own cancels.
                ch.send(FrameType::StreamEnd, encodeStreamEnd({id, 1}));
                return;
            }
            throw ERUDProtocolError(
                QStringLiteral("Protocol error: %1 frame while a stream was being sent").arg(frameTypeName(f.type)));
        }
        qint64 n = 0;
        try {
            // Takes no more than the credit allows: with 300 left and blocks of 1000 it asks for
            // 300, so the credit does not fall below zero.
            n = dev->atEnd() ? 0 : dev->read(buf.data(), std::min<std::int64_t>(chunk, credit));
        } catch (...) {
            qCWarning(lcRezaVeza, "Reading a stream being sent failed: %s", qUtf8Printable(currentExceptionText()));
            // The Result has already gone out by now, so a read error cannot become an Error
            // frame. It is passed on as status 2 in the StreamEnd; a normal end has status 0.
            n = -1;
        }
        if (n <= 0) {
            ch.send(FrameType::StreamEnd, encodeStreamEnd({id, std::uint8_t(n < 0 ? 2 : 0)}));
            return;
        }
        ch.sendStreamData(id, buf.constData(), std::uint32_t(n));
        credit -= n;
    }
}

} // namespace

void TRUDServerConnection::Serve(int fd, const TRUDMethodRegistry& registry, const TRUDServerOptions& options,
                                 const std::function<void()>& beforeClose)
{
    struct BeforeClose {
        const std::function<void()>& f;
        ~BeforeClose()
        {
            if (f) f();
        }
    };
    Channel ch(fd);
    // Declared after the channel and so destroyed before it, whichever return is taken: the
    // callback runs while ch still exists. TRUDServer uses it to forget the descriptor in time.
    BeforeClose guard{beforeClose};
    TRUDServerSession session;
    session.id_ = ++gSessionIds;
    try {
        Frame f = ch.receive(10000);
        if (f.type != FrameType::Hello) {
            sendError(ch, QStringLiteral("ERUDProtocolError"),
                      QStringLiteral("Protocol error: a connection starts with a greeting"));
            return;
        }
        const HelloMsg hello = decodeHello(f.body);
        if (hello.version != kProtocolVersion) {
            sendError(ch, QStringLiteral("ERUDProtocolError"),
                      QStringLiteral("Protocol version %1 is not supported (the server speaks %2)")
                          .arg(hello.version)
                          .arg(kProtocolVersion));
            return;
        }
        session.properties_ = hello.properties;
        // Runs before the Welcome, so a hook can turn a client away by throwing; the client then
        // gets that error in place of the greeting. The properties are filled in by now.
        if (options.onConnect) {
            try {
                options.onConnect(session);
            } catch (const Exception& e) {
                sendError(ch, e.ClassName(), e.Message());
                return;
            } catch (const std::exception& e) {
                sendError(ch, QStringLiteral("Exception"), QString::fromUtf8(e.what()));
                return;
            }
        }
        // The client's wish is brought into the permitted range. The result goes back in the
        // Welcome and is the size used for the streams of this connection.
        const std::uint32_t chunk = std::clamp(hello.chunkSize, kMinChunkSize, kMaxChunkSize);
        int keepAlive = 0;
        // A third of the client's idle timeout, between 10 ms and the configured maximum: 30000
        // with a maximum of 5000 gives 5000, and 15 gives 10. The inner max keeps the upper bound
        // from falling below the lower, which std::clamp does not allow. A timeout of 0 turns
        // keep-alives off.
        if (hello.idleTimeoutMs > 0)
            keepAlive = int(std::clamp<std::uint32_t>(hello.idleTimeoutMs / 3, 10,
                                                      std::uint32_t(std::max(10, options.maxKeepAliveMs))));
        WelcomeMsg w;
        w.keepAliveMs = std::uint32_t(keepAlive);
        w.chunkSize = chunk;
        w.server = options.serverName;
        ch.send(FrameType::Welcome, encodeWelcome(w));

        // Declared after the channel, so its thread is joined before the channel it sends on is
        // destroyed.
        KeepAliveTicker ticker(ch, keepAlive);
        // Requests are handled one at a time: the next is read after the answer and its output
        // streams are done.
        for (;;) {
            Frame req = ch.receive(-1);
            switch (req.type) {
            case FrameType::Prepare: {
                const QString name = decodeString(req.body);
                const TRUDServerMethod* m = registry.Find(name);
                if (!m)
                    sendError(ch, QStringLiteral("ERUDError"), QStringLiteral("Server method %1 not found").arg(name));
                else ch.send(FrameType::Prepared, encodePrepared(m->params));
                break;
            }
            case FrameType::Call: {
                const CallMsg call = decodeCall(req.body);
                const TRUDServerMethod* m = registry.Find(call.method);
                const QString refusal =
                    m ? checkCall(*m, call) : QStringLiteral("Server method %1 not found").arg(call.method);
                if (!refusal.isEmpty()) {
                    // Comes before the error, so that leftover stream frames are not read as the
                    // next request.
                    drainRefusedStreams(ch, call);
                    sendError(ch, QStringLiteral("ERUDError"), refusal);
                    break;
                }
                TRUDServerCall sc(ch, session, *m, call.values, chunk);
                ErrorMsg error;
                bool failed = false;
                ticker.begin(&sc);
                // The first catch that fits wins, so the cases that end the connection or need no
                // answer stand before the general ones. Those that leave must call ticker.end()
                // themselves, because sc is destroyed on the way out and the ticker still points
                // to it.
                try {
                    m->handler(sc);
                } catch (const ERUDConnectionDropped&) {
                    ticker.end();
                    return;
                } catch (const ERUDAnsweredByHand&) {
                    ticker.end();
                    break;
                } catch (const EIdSocketError&) {
                    ticker.end();
                    return;
                } catch (const ERUDProtocolError&) {
                    ticker.end();
                    throw;
                } catch (const Exception& e) {
                    // The failure is only noted here; the error is sent below, after the ticker
                    // has let go of the call and the input streams are finished.
                    failed = true;
                    error = {e.ClassName(), e.Message()};
                } catch (const std::exception& e) {
                    failed = true;
                    error = {QStringLiteral("Exception"), QString::fromUtf8(e.what())};
                } catch (...) {
                    failed = true;
                    error = {QStringLiteral("Exception"), QStringLiteral("unknown exception")};
                }
                ticker.end();
                sc.finishInputStreams();
                if (failed) {
                    ch.send(FrameType::Error, encodeError(error));
                    break;
                }
                // The values go first and carry the sizes of the streams, whose data follows one
                // stream after another. sc owns the devices and has to live until the last is
                // sent.
                ch.send(FrameType::Result, encodeValues(sc.resultValues()));
                for (const auto& [id, dev] : sc.outputStreams()) sendOutStream(ch, id, dev, chunk);
                break;
            }
            case FrameType::StreamAck:
            case FrameType::StreamCancel:
                // Late word about a stream that has already ended.
                break;
            default:
                throw ERUDProtocolError(QStringLiteral("Protocol error: %1 frame where a request was expected")
                                            .arg(frameTypeName(req.type)));
            }
        }
    } catch (const ERUDProtocolError& e) {
        // Tells the client why the connection ends, if it can still be reached. The inner try is
        // needed because this runs inside a catch: a failed send would otherwise leave Serve and
        // end the process through the worker thread.
        try {
            if (!ch.isBroken()) sendError(ch, e.ClassName(), e.Message());
        } catch (...) {
            qCWarning(lcRezaVeza, "Answering a protocol error failed: %s", qUtf8Printable(currentExceptionText()));
        }
    } catch (const EIdSocketError&) {
        // The client went away.
    } catch (const Exception&) {
        // Anything else ends this connection only.
    }
}

// ---- server ------------------------------------------------------------------

TRUDServer::TRUDServer(const TRUDMethodRegistry& registry, TRUDServerOptions options)
    : registry_(registry), options_(std::move(options))
{}

// The threads capture this object, so they must be joined before its members are destroyed.
TRUDServer::~TRUDServer() { Close(); }

void TRUDServer::Listen(int port)
{
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listenFd_ < 0)
        throw EIdSocketError(QStringLiteral("socket: %1").arg(QString::fromLocal8Bit(std::strerror(errno))));
    int one = 1;
    ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    // Binds to the loopback address, so just programs on this machine can connect.
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(std::uint16_t(port));
    if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) < 0 || ::listen(listenFd_, 64) < 0) {
        // Saved first, because close() may change errno before the message is made.
        const int err = errno;
        ::close(listenFd_);
        listenFd_ = -1;
        throw EIdSocketError(
            QStringLiteral("Cannot listen on port %1: %2").arg(port).arg(QString::fromLocal8Bit(std::strerror(err))));
    }
    socklen_t len = sizeof addr;
    ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len);
    // Read back from the socket, since port 0 lets the system choose one.
    port_ = ntohs(addr.sin_port);
    if (::pipe2(wakeFd_, O_CLOEXEC) < 0) throw EIdSocketError(QStringLiteral("pipe failed"));
    // Started last: the loop uses both the listening socket and the wake pipe from its first poll.
    acceptThread_ = std::thread([this] { acceptLoop(); });
}

void TRUDServer::acceptLoop()
{
    for (;;) {
        pollfd p[2] = {{listenFd_, POLLIN, 0}, {wakeFd_[0], POLLIN, 0}};
        const int r = ::poll(p, 2, -1);
        if (r < 0) {
            if (errno == EINTR) continue;
            return;
        }
        // The pipe is looked at before the listening socket, so a connection waiting at the moment
        // of Close is not accepted any more.
        if (p[1].revents) return;
        if (!(p[0].revents & POLLIN)) continue;
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        // Turns off the gathering of small packets, which would hold back short frames such as
        // acknowledgements and callbacks.
        int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        std::lock_guard l(mutex_);
        // Reap finished workers.
        for (auto it = workers_.begin(); it != workers_.end();) {
            // Finished threads are collected when the next connection arrives, or in Close. done
            // is the last thing a worker sets, so this join hardly waits.
            if (it->slot->done) {
                it->thread.join();
                it = workers_.erase(it);
            } else {
                ++it;
            }
        }
        // Shared by the worker's entry and its thread, so both can reach it however long the other
        // lives.
        auto slot = std::make_shared<Slot>();
        slot->fd = fd;
        Worker w;
        w.slot = slot;
        w.thread = std::thread([this, fd, slot] {
            TRUDServerConnection::Serve(fd, registry_, options_, [slot] {
                // Runs before the channel is destroyed. Under this lock Close sees either a
                // descriptor that still belongs to the connection or -1, and so cannot shut down a
                // number the system has given to something else.
                std::lock_guard sl(slot->mutex);
                slot->fd = -1;
            });
            slot->done = true;
        });
        workers_.push_back(std::move(w));
    }
}

void TRUDServer::Close()
{
    // Makes a second call harmless, such as the destructor's after an explicit Close. A handler
    // must not call Close, since it would wait for its own thread.
    if (listenFd_ < 0) return;
    const char c = 'x';
    [[maybe_unused]] auto n = ::write(wakeFd_[1], &c, 1);
    // Once the accept thread has ended no worker can be added, so the list taken below is
    // complete.
    if (acceptThread_.joinable()) acceptThread_.join();
    std::vector<Worker> workers;
    {
        std::lock_guard l(mutex_);
        workers.swap(workers_);
    }
    for (auto& w : workers) {
        std::lock_guard sl(w.slot->mutex);
        // Wakes workers blocked on their socket; the descriptor itself is left to the connection.
        // The slot's lock is released before the joins, because the worker needs it on its way
        // out.
        if (w.slot->fd >= 0) ::shutdown(w.slot->fd, SHUT_RDWR);
    }
    // Waits for running handlers, so one that is busy with other work delays Close. mutex_ is not
    // held here, and ConnectionCount can still be called.
    for (auto& w : workers) w.thread.join();
    ::close(listenFd_);
    ::close(wakeFd_[0]);
    ::close(wakeFd_[1]);
    // Marks the server as closed. By now no thread uses these descriptors.
    listenFd_ = -1;
    wakeFd_[0] = wakeFd_[1] = -1;
}

int TRUDServer::ConnectionCount() const
{
    std::lock_guard l(mutex_);
    // Finished workers may stay in the list until they are collected, so they are left out by
    // their done flag.
    return int(std::count_if(workers_.begin(), workers_.end(), [](const Worker& w) { return !w.slot->done; }));
}

} // namespace rezaveza
