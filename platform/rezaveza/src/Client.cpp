// Client side of the remote-method layer (rezaveza/Client.h): connections,
// prepared commands, callbacks and returned streams.
#include "rezaveza/Client.h"

#include "Channel.h"

#include <algorithm>
#include <limits>

using namespace rezaveza;

// Runs remote method calls over one Channel, one request at a time. TRUDConnection greets the
// server and lends its channel to TRUDCommand, whose Prepare() fetches the parameter list and
// whose ExecuteUpdate() sends values and input streams, answers callbacks and stores the results
// in the parameters. Returned streams are still on the wire after the call: pending_ lists them in
// order, and a read, a cancel or the next request first drains those ahead. busy_ marks a running
// request, and protocol or socket errors during one end the connection through fail().
TVEVizerivCallback::~TVEVizerivCallback() = default;

// ---- properties --------------------------------------------------------------

void TRUDProperties::Add(const QString& name, const QString& value)
{
    // Names are unique whatever their case: adding PORT after Port overwrites the value and keeps
    // the first spelling and place.
    for (auto& p : items_) {
        if (p.first.compare(name, Qt::CaseInsensitive) == 0) {
            p.second = value;
            return;
        }
    }
    items_.append({name, value});
}

QString TRUDProperties::Value(const QString& name, const QString& defaultValue) const
{
    for (const auto& p : items_)
        if (p.first.compare(name, Qt::CaseInsensitive) == 0) return p.second;
    // Returned only for a name that is absent; a property set to an empty text yields that empty
    // text, which Open() turns into localhost for the host.
    return defaultValue;
}

bool TRUDProperties::Has(const QString& name) const
{
    for (const auto& p : items_)
        if (p.first.compare(name, Qt::CaseInsensitive) == 0) return true;
    return false;
}

// ---- connection --------------------------------------------------------------

namespace {

int intProperty(const TRUDProperties& props, const char* name, int def, int lo, int hi)
{
    const QString text = props.Value(QLatin1String(name)).trimmed();
    // A blank value counts as unset and gives def. Text that is no number or lies outside lo to hi
    // raises, so a Port of 70000 stops Open() before it connects.
    if (text.isEmpty()) return def;
    bool ok = false;
    const int v = text.toInt(&ok);
    if (!ok || v < lo || v > hi)
        throw ERUDError(
            QStringLiteral("Invalid value of the connection property %1: %2").arg(QLatin1String(name), text));
    return v;
}

// Clears the busy mark of a connection when a request ends, however it ends.
struct RequestScope {
    TRUDConnection* c;
    // The scope must be made after beginRequest() has succeeded: a call refused as busy would
    // otherwise clear the mark of the call that is running.
    ~RequestScope() { c->endRequest(); }
};

} // namespace

TRUDConnection::TRUDConnection(TRUDProperties properties) : properties_(std::move(properties)) {}

TRUDConnection::~TRUDConnection() { Close(); }

void TRUDConnection::Open()
{
    Close();
    const QString driver = properties_.Value(QStringLiteral("DriverName"), QStringLiteral("RezaVeza"));
    if (driver.compare(QLatin1String("RezaVeza"), Qt::CaseInsensitive) != 0)
        throw ERUDError(QStringLiteral("Unknown driver: %1").arg(driver));
    const QString protocol = properties_.Value(QStringLiteral("CommunicationProtocol"), QStringLiteral("tcp/ip"));
    if (protocol.compare(QLatin1String("tcp/ip"), Qt::CaseInsensitive) != 0)
        throw ERUDError(QStringLiteral("Unsupported communication protocol: %1").arg(protocol));
    const QString host = properties_.Value(QStringLiteral("HostName"), QStringLiteral("localhost"));
    const int port = intProperty(properties_, "Port", 211, 1, 65535);
    const int kb = intProperty(properties_, "BufferKBSize", 32, 1, 1023);
    connectTimeoutMs_ = intProperty(properties_, "ConnectTimeout", 10000, 0, 24 * 3600 * 1000);
    commTimeoutMs_ = intProperty(properties_, "CommunicationTimeout", 30000, 0, 24 * 3600 * 1000);
    callTimeoutMs_ = intProperty(properties_, "CallTimeout", kDefaultCallTimeoutMs, 0, std::numeric_limits<int>::max());
    // A property value of 0 means no limit, which Channel spells -1. The same wait serves for
    // connecting and then for the greeting.
    const int connectWait = connectTimeoutMs_ == 0 ? -1 : connectTimeoutMs_;
    // The default of 32 gives 32768 bytes, then kept within the protocol's bounds. This is an
    // offer that the server may lower in its answer.
    chunkSize_ = std::clamp<std::uint32_t>(std::uint32_t(kb) * 1024u, kMinChunkSize, kMaxChunkSize);

    const int fd = Channel::connectTcp(host.isEmpty() ? QStringLiteral("localhost") : host, port, connectWait);
    // Held locally until the greeting is done, so a throw on the way closes the socket and leaves
    // this connection closed.
    auto channel = std::make_unique<Channel>(fd);
    channel->setSendTimeout(commTimeoutMs_ == 0 ? -1 : commTimeoutMs_);
    channel->setDeadlineSpan(callTimeoutMs_);
    HelloMsg hello;
    // Tells the server how long this side puts up with silence before it gives up; 0 stands for no
    // limit.
    hello.idleTimeoutMs = std::uint32_t(commTimeoutMs_);
    hello.chunkSize = chunkSize_;
    for (const auto& p : properties_.Items()) {
        if (p.first.compare(QLatin1String("HostName"), Qt::CaseInsensitive) == 0) continue;
        if (p.first.compare(QLatin1String("Port"), Qt::CaseInsensitive) == 0) continue;
        hello.properties.append(p);
    }
    channel->send(FrameType::Hello, encodeHello(hello));
    Frame f = channel->receive(connectWait);
    if (f.type == FrameType::Error) {
        const ErrorMsg e = decodeError(f.body);
        throw ERUDServerError(e.className, e.message);
    }
    if (f.type != FrameType::Welcome)
        throw ERUDProtocolError(
            QStringLiteral("Protocol error: %1 frame instead of the server's greeting").arg(frameTypeName(f.type)));
    const WelcomeMsg w = decodeWelcome(f.body);
    if (w.version != kProtocolVersion)
        throw ERUDProtocolError(
            QStringLiteral("Protocol error: server speaks version %1, not %2").arg(w.version).arg(kProtocolVersion));
    // The server may lower the offer but not raise it: for 32768 offered, 16384 is taken over and
    // 65536 refused.
    if (w.chunkSize > chunkSize_)
        throw ERUDProtocolError(
            QStringLiteral("Protocol error: server chunk size %1 exceeds %2").arg(w.chunkSize).arg(chunkSize_));
    chunkSize_ = w.chunkSize;
    serverName_ = w.server;
    channel_ = std::move(channel);
    prepareCount_ = 0;
}

// Also false once the peer has closed its side, even if data are still unread.
bool TRUDConnection::IsOpen() const { return channel_ && !channel_->isBroken() && !channel_->peerClosed(); }

std::int64_t TRUDConnection::deadlineAfter(int callTimeoutMs) const
{
    // Negative means the connection's own limit, 0 means none: with -1 here and callTimeoutMs_ at
    // 60000 the deadline is 60000 ms from now. The result 0 stands for no deadline, as in
    // Channel::receive().
    const int span = callTimeoutMs < 0 ? callTimeoutMs_ : callTimeoutMs;
    if (span <= 0) return 0;
    if (channel_) channel_->setDeadlineSpan(span);
    return Channel::nowMs() + span;
}

void TRUDConnection::Close()
{
    // A stream taken by the caller can outlive this object. Those still listed are cut loose
    // before the channel goes, so a later cancel() doesn't reach back here.
    for (auto& p : pending_)
        if (p.stream) {
            p.stream->giveUp();
            p.stream->detach();
        }
    pending_.clear();
    channel_.reset();
    busy_ = false;
}

std::unique_ptr<TRUDCommand> TRUDConnection::CreateCommand() { return std::make_unique<TRUDCommand>(this); }

std::int64_t TRUDConnection::FramesSent() const { return channel_ ? channel_->framesSent() : 0; }
std::int64_t TRUDConnection::FramesReceived() const { return channel_ ? channel_->framesReceived() : 0; }

Channel& TRUDConnection::channel()
{
    if (!channel_ || channel_->isBroken()) throw EIdSocketError(QStringLiteral("Connection is closed"));
    return *channel_;
}

void TRUDConnection::fail()
{
    // Shut down but not deleted: callers such as ExecuteUpdate() still hold a reference to the
    // channel, while channel() refuses it from now on.
    if (channel_) channel_->shutdown();
    for (auto& p : pending_)
        if (p.stream) p.stream->giveUp();
    pending_.clear();
}

void TRUDConnection::beginRequest()
{
    // This also refuses a request made from inside a callback, since the outer call still holds
    // the mark.
    if (busy_) throw ERUDError(QStringLiteral("The connection is busy with another call"));
    channel();
    try {
        // Streams left unread by an earlier call stand on the wire before the answer to a new
        // request, so they are cancelled and drained first, in their order of arrival.
        while (!pending_.isEmpty()) {
            Pending p = pending_.takeFirst();
            if (p.stream) p.stream->giveUp();
            if (!p.ended) {
                if (!p.cancelled) channel_->send(FrameType::StreamCancel, encodeStreamId(p.id));
                drainStream(p.id, p.stream ? p.stream->deadline() : 0);
            }
        }
    } catch (...) {
        // After a failed drain it is unknown what the next frame belongs to, so the connection is
        // ended.
        fail();
        throw;
    }
    // Set last: when the steps above throw, no RequestScope exists yet to clear the mark.
    busy_ = true;
}

void TRUDConnection::drainStream(std::uint32_t id, std::int64_t deadlineMs)
{
    // A server that obeys the cancel sends at most what its credit allowed:
    // one window (and the chunk that may be on its way).  More, or no end
    // within the read time-out, and the server is given up.
    std::int64_t budget = std::int64_t(chunkSize_) * (kStreamWindowChunks + 1);
    // Here the read time-out bounds the drain as a whole, so a trickle of keep-alives can't
    // stretch it; without a time-out kDefaultDrainMs takes its place. The stream's own deadline
    // can only shorten it.
    std::int64_t deadline = Channel::nowMs() + (commTimeoutMs_ > 0 ? commTimeoutMs_ : kDefaultDrainMs);
    if (deadlineMs > 0) deadline = std::min(deadline, deadlineMs);
    for (;;) {
        Frame f = channel_->receive(commTimeoutMs_ == 0 ? -1 : commTimeoutMs_, deadline);
        if (f.type == FrameType::KeepAlive) continue;
        if (f.type == FrameType::StreamData && f.streamId == id) {
            // No StreamAck is sent for dropped data, so the server gets no new credit and the
            // budget can hold.
            budget -= f.body.size();
            if (budget < 0)
                throw ERUDProtocolError(
                    QStringLiteral("Protocol error: the server went on sending stream %1 after it was cancelled")
                        .arg(id));
            continue;
        }
        // The status doesn't matter here: an end of whatever kind closes the stream.
        if (f.type == FrameType::StreamEnd && decodeStreamEnd(f.body).id == id) return;
        throw ERUDProtocolError(
            QStringLiteral("Protocol error: %1 frame while a stream was being ended").arg(frameTypeName(f.type)));
    }
}

void TRUDConnection::cancelStream(TRUDInboundStream* s)
{
    const bool listed = std::any_of(pending_.begin(), pending_.end(), [s](const Pending& p) { return p.stream == s; });
    // Marks the stream even when nothing can be sent, so that a later fetch of a chunk raises
    // instead of waiting.
    s->giveUp();
    // During a running request nothing may be sent for the stream; if it is listed, the next
    // beginRequest() drains it.
    if (!listed || busy_ || !channel_ || channel_->isBroken()) return;
    try {
        // Afterwards s is the first entry, so takeFirst() below takes s itself.
        finishStreamsBefore(s);
        Pending p = pending_.takeFirst();
        if (!p.ended) {
            channel_->send(FrameType::StreamCancel, encodeStreamId(p.id));
            drainStream(p.id, s->deadline());
        }
    } catch (...) {
        fail();
        throw;
    }
}

// The order of appending must be the order in which the server sends the streams, since reads and
// drains work from the front.
void TRUDConnection::addInboundStream(TRUDInboundStream* s) { pending_.append({s->id(), s}); }

void TRUDConnection::finishStreamsBefore(TRUDInboundStream* s)
{
    // s must be listed, or the loop would throw away the whole list. With streams 2, 4 and 5
    // pending, reading 5 discards 2 and 4 for good.
    while (!pending_.isEmpty() && pending_.first().stream != s) {
        Pending p = pending_.takeFirst();
        if (p.stream) p.stream->giveUp();
        if (!p.ended) {
            if (!p.cancelled) channel_->send(FrameType::StreamCancel, encodeStreamId(p.id));
            drainStream(p.id, p.stream ? p.stream->deadline() : 0);
        }
    }
}

QByteArray TRUDConnection::readStreamChunk(TRUDInboundStream* s)
{
    const bool listed = std::any_of(pending_.begin(), pending_.end(), [s](const Pending& p) { return p.stream == s; });
    // A stream whose end has been read is no longer listed; the empty array tells readData() that
    // it is over.
    if (!listed) return QByteArray();
    if (busy_) throw ERUDError(QStringLiteral("The connection is busy with another call"));
    channel();
    try {
        finishStreamsBefore(s);
        for (;;) {
            Frame f = channel_->receive(commTimeoutMs_ == 0 ? -1 : commTimeoutMs_, s->deadline());
            if (f.type == FrameType::KeepAlive) continue;
            if (f.type == FrameType::StreamData && f.streamId == s->id()) {
                // Skipped, because an empty return would be taken as the end of the stream.
                if (f.body.isEmpty()) continue;
                if (f.body.size() > qsizetype(chunkSize_))
                    throw ERUDProtocolError(QStringLiteral("Protocol error: stream chunk of %1 bytes exceeds %2")
                                                .arg(f.body.size())
                                                .arg(chunkSize_));
                // Gives the server back as much credit as the chunk used, so it may send on while
                // the caller works on this one.
                channel_->send(FrameType::StreamAck, encodeStreamAck({s->id(), std::uint32_t(f.body.size())}));
                return f.body;
            }
            if (f.type == FrameType::StreamEnd) {
                const StreamEndMsg e = decodeStreamEnd(f.body);
                if (e.id != s->id()) break;
                // Unlisted before the status is judged: the stream is over either way, and the
                // connection stays in step for the next request even when an error is raised.
                pending_.removeFirst();
                s->markEnded();
                if (e.status == 2)
                    throw ERUDServerError(QStringLiteral("EReadError"),
                                          QStringLiteral("The server could not read the stream's source"));
                if (e.status == 1) throw ERUDError(QStringLiteral("The server gave up the stream before its end"));
                return QByteArray();
            }
            throw ERUDProtocolError(
                QStringLiteral("Protocol error: %1 frame inside a stream").arg(frameTypeName(f.type)));
        }
        throw ERUDProtocolError(QStringLiteral("Protocol error: end of another stream inside a stream"));
    } catch (const ERUDServerError&) {
        // Comes from status 2 above, after a proper StreamEnd, so the connection isn't failed.
        throw;
    } catch (const ERUDProtocolError&) {
        fail();
        throw;
    } catch (const EIdSocketError&) {
        fail();
        throw;
    }
}

TRUDConnectionFactory& TRUDConnectionFactory::GetConnectionFactory()
{
    static TRUDConnectionFactory factory;
    return factory;
}

std::unique_ptr<TRUDConnection> TRUDConnectionFactory::GetConnection(const TRUDProperties& properties)
{
    auto c = std::make_unique<TRUDConnection>(properties);
    c->Open();
    return c;
}

// ---- parameters --------------------------------------------------------------

void TRUDParameter::check(TRUDDataType t, bool setting) const
{
    // Types must match exactly; an Int32 isn't accepted for an Int64 parameter. Getters pass
    // setting as false, so they may read whatever the direction.
    if (info_.dataType != t)
        throw ERUDError(QStringLiteral("Parameter %1 (%2) is of type %3, not %4")
                            .arg(index_)
                            .arg(info_.name, dataTypeName(info_.dataType), dataTypeName(t)));
    if (setting
        && (info_.direction == TRUDParameterDirection::Out || info_.direction == TRUDParameterDirection::Return))
        throw ERUDError(QStringLiteral("Parameter %1 (%2) is an %3 parameter and takes no value")
                            .arg(index_)
                            .arg(info_.name, directionName(info_.direction)));
}

void TRUDParameter::clear()
{
    // Only an owned stream is deleted. The typed setters call this after check(), so a refused
    // value leaves the old one in place.
    if (ownsStream_) delete stream_;
    stream_ = nullptr;
    ownsStream_ = false;
    callback_ = nullptr;
    value_ = WireValue::null();
}

void TRUDParameter::SetWideString(const QString& v)
{
    check(TRUDDataType::WideString, true);
    clear();
    value_ = WireValue::ofString(v);
}
void TRUDParameter::SetInt32(std::int32_t v)
{
    check(TRUDDataType::Int32, true);
    clear();
    value_ = WireValue::ofInt32(v);
}
void TRUDParameter::SetInt64(std::int64_t v)
{
    check(TRUDDataType::Int64, true);
    clear();
    value_ = WireValue::ofInt64(v);
}
void TRUDParameter::SetBoolean(bool v)
{
    check(TRUDDataType::Boolean, true);
    clear();
    value_ = WireValue::ofBool(v);
}
void TRUDParameter::SetJSONValue(const QJsonValue& v)
{
    check(TRUDDataType::JsonValue, true);
    clear();
    // JSON null and undefined leave the parameter null, as clear() made it.
    if (!v.isNull() && !v.isUndefined()) value_ = WireValue::ofJson(v);
}

void TRUDParameter::SetStream(QIODevice* stream, bool owned)
{
    check(TRUDDataType::Stream, true);
    clear();
    stream_ = stream;
    ownsStream_ = owned && stream;
    // The size announced is what lies ahead of the position: a device of 100 bytes at position 40
    // gives 60. A sequential device can't tell, hence -1, and a null stream leaves the value null.
    if (stream) value_ = WireValue::ofStream(stream->isSequential() ? -1 : stream->size() - stream->pos());
}

void TRUDParameter::SetStream(std::unique_ptr<QIODevice> stream)
{
    // Checked while the unique_ptr still owns the stream, so a refusal frees it; after release()
    // nothing would.
    check(TRUDDataType::Stream, true);
    SetStream(stream.release(), true);
}

void TRUDParameter::SetCallbackValue(IPtr<TVEVizerivCallback> callback)
{
    // A fresh object is released even when the check or clearing raises.
    check(TRUDDataType::Callback, true);
    clear();
    callback_ = std::move(callback);
    // The index serves as the callback's id; runCallback() uses it to find the parameter again.
    if (callback_) value_ = WireValue::ofCallback(std::uint32_t(index_));
}

void TRUDParameter::SetNull()
{
    // Only the direction is tested, because check() would demand a type and null suits them all.
    if (info_.direction == TRUDParameterDirection::Out || info_.direction == TRUDParameterDirection::Return)
        throw ERUDError(QStringLiteral("Parameter %1 (%2) takes no value").arg(index_).arg(info_.name));
    clear();
}

bool TRUDParameter::IsNull() const { return value_.isNull() && !stream_ && !callback_; }
QString TRUDParameter::GetWideString() const
{
    check(TRUDDataType::WideString, false);
    return value_.text;
}
std::int32_t TRUDParameter::GetInt32() const
{
    check(TRUDDataType::Int32, false);
    return std::int32_t(value_.integer);
}
std::int64_t TRUDParameter::GetInt64() const
{
    check(TRUDDataType::Int64, false);
    return value_.integer;
}
bool TRUDParameter::GetBoolean() const
{
    check(TRUDDataType::Boolean, false);
    return value_.integer != 0;
}
QJsonValue TRUDParameter::GetJSONValue() const
{
    check(TRUDDataType::JsonValue, false);
    return value_.isNull() ? QJsonValue(QJsonValue::Null) : value_.jsonValue();
}

QJsonValue TRUDParameter::TakeJSONValue()
{
    check(TRUDDataType::JsonValue, false);
    if (value_.isNull()) return QJsonValue(QJsonValue::Null);
    // A value kept as text is parsed now, a parsed one is moved out without a copy. The parameter
    // is null afterwards, so a second take gives JSON null.
    QJsonValue v = value_.jsonText.isNull() ? std::move(value_.json) : value_.jsonValue();
    value_ = WireValue::null();
    return v;
}

QByteArray TRUDParameter::TakeJSONText()
{
    check(TRUDDataType::JsonValue, false);
    // Stored text is handed on without parsing; a null parameter gives the JSON text of null.
    QByteArray text = value_.isNull()            ? encodeJson(QJsonValue(QJsonValue::Null))
                      : value_.jsonText.isNull() ? encodeJson(value_.json)
                                                 : std::move(value_.jsonText);
    value_ = WireValue::null();
    return text;
}

QIODevice* TRUDParameter::GetStream(bool take)
{
    check(TRUDDataType::Stream, false);
    QIODevice* s = stream_;
    // With take, an owned stream passes to the caller, who must delete it. Without take, it lives
    // only until the parameter is cleared, for instance by the next call.
    if (take) {
        stream_ = nullptr;
        ownsStream_ = false;
        value_ = WireValue::null();
    }
    return s;
}

// ---- command -----------------------------------------------------------------

TRUDCommand::TRUDCommand(TRUDConnection* connection) : connection_(connection) {}

TRUDCommand::~TRUDCommand()
{
    for (TRUDParameter* p : params_) {
        p->clear();
        delete p;
    }
}

TRUDParameter& TRUDCommand::Parameter(int index)
{
    if (index < 0 || index >= params_.size())
        throw ERUDError(QStringLiteral("%1 has no parameter %2 (it has %3)").arg(Text).arg(index).arg(params_.size()));
    return *params_[index];
}

QList<ParamInfo> TRUDCommand::ParameterInfo() const
{
    QList<ParamInfo> out;
    for (const TRUDParameter* p : params_) out.append(p->info_);
    return out;
}

void TRUDCommand::Prepare()
{
    if (CommandType.compare(QLatin1String("RezaVeza.ServerMethod"), Qt::CaseInsensitive) != 0)
        throw ERUDError(QStringLiteral("Unsupported command type: %1").arg(CommandType));
    if (Text.isEmpty()) throw ERUDError(QStringLiteral("No server method named"));
    connection_->beginRequest();
    RequestScope scope{connection_};
    Channel& ch = connection_->channel();
    const int timeout = connection_->communicationTimeout() == 0 ? -1 : connection_->communicationTimeout();
    // One deadline for the whole exchange: a KeepAlive starts the read time-out anew but doesn't
    // move this.
    const std::int64_t deadline = connection_->deadlineAfter(CallTimeout);
    QList<ParamInfo> infos;
    try {
        ch.send(FrameType::Prepare, encodeString(Text));
        connection_->countPrepare();
        for (;;) {
            Frame f = ch.receive(timeout, deadline);
            if (f.type == FrameType::KeepAlive) continue;
            if (f.type == FrameType::Error) {
                const ErrorMsg e = decodeError(f.body);
                throw ERUDServerError(e.className, e.message);
            }
            if (f.type != FrameType::Prepared)
                throw ERUDProtocolError(
                    QStringLiteral("Protocol error: %1 frame in answer to Prepare").arg(frameTypeName(f.type)));
            infos = decodePrepared(f.body);
            break;
        }
    } catch (const ERUDServerError&) {
        throw;
    } catch (...) {
        // The answer may still be on its way and would be taken for that of the next request, so
        // the connection is ended. An Error frame is a full answer and leaves it open.
        connection_->fail();
        throw;
    }
    // Replaced only once the answer is decoded, so a failed Prepare() keeps the old list.
    // References got from Parameter() are invalid after this.
    for (TRUDParameter* p : params_) {
        p->clear();
        delete p;
    }
    params_.clear();
    for (int i = 0; i < infos.size(); ++i) {
        auto* p = new TRUDParameter;
        // The position is also the id of the parameter's stream or callback on the wire.
        p->index_ = i;
        p->info_ = infos[i];
        params_.append(p);
    }
    prepared_ = true;
}

void TRUDCommand::runCallback(const QByteArray& body)
{
    Channel& ch = connection_->channel();
    const CallbackMsg m = decodeCallback(body);
    TVEVizerivCallback* cb = nullptr;
    // The id comes from the server, so its range and the parameter's type are tested before use.
    if (m.id < std::uint32_t(params_.size()) && params_[int(m.id)]->info_.dataType == TRUDDataType::Callback)
        cb = params_[int(m.id)]->callback_.get();
    if (!cb) {
        // Answered with an error frame and not thrown, so the call itself goes on.
        ch.send(FrameType::CallbackError,
                encodeError({QStringLiteral("ERUDError"), QStringLiteral("No callback in parameter %1").arg(m.id)}));
        return;
    }
    // A second reference, so the object survives Execute() even if that changes the parameter.
    IPtr<TVEVizerivCallback> hold(cb);
    QJsonValue answer;
    try {
        // What the callback throws is sent to the server in place of an answer and goes no further
        // here, so the outer call keeps running.
        answer = cb->Execute(m.argument);
    } catch (const Exception& e) {
        ch.send(FrameType::CallbackError, encodeError({e.ClassName(), e.Message()}));
        return;
    } catch (const std::exception& e) {
        ch.send(FrameType::CallbackError, encodeError({QStringLiteral("Exception"), QString::fromUtf8(e.what())}));
        return;
    } catch (...) {
        ch.send(FrameType::CallbackError,
                encodeError({QStringLiteral("Exception"), QStringLiteral("unknown exception")}));
        return;
    }
    // Outside the try block, so a failed send isn't reported as a failure of the callback.
    ch.send(FrameType::CallbackReply, encodeJson(answer));
}

void TRUDCommand::ExecuteUpdate()
{
    // Prepare() takes and releases the busy mark itself, so it has to come before beginRequest().
    if (!prepared_) Prepare();
    connection_->beginRequest();
    RequestScope scope{connection_};
    Channel& ch = connection_->channel();
    const int timeout = connection_->communicationTimeout() == 0 ? -1 : connection_->communicationTimeout();
    const std::uint32_t chunk = connection_->chunkSize();
    // Opening credit of an input stream: this many bytes may go out before the first StreamAck.
    const std::int64_t window = std::int64_t(chunk) * kStreamWindowChunks;
    const std::int64_t deadline = connection_->deadlineAfter(CallTimeout);

    // Parameters that are sent lose their callbacks and owned streams once
    // the call is over, however it ends.
    struct Cleanup {
        QList<TRUDParameter*>& params;
        ~Cleanup()
        {
            for (TRUDParameter* p : params) {
                if (p->info_.direction == TRUDParameterDirection::In
                    || p->info_.direction == TRUDParameterDirection::InOut) {
                    if (p->info_.dataType == TRUDDataType::Callback || p->info_.dataType == TRUDDataType::Stream)
                        p->clear();
                }
            }
        }
    } cleanup{params_};

    CallMsg call;
    call.method = Text;
    QList<int> active;
    // One entry per parameter, stream or not, so the id in a StreamAck is the index as it stands.
    std::vector<std::int64_t> credit(std::size_t(params_.size()), 0);
    for (TRUDParameter* p : params_) {
        const bool sent =
            p->info_.direction == TRUDParameterDirection::In || p->info_.direction == TRUDParameterDirection::InOut;
        if (!sent) {
            // A null keeps the place, so that values and parameters count alike.
            call.values.append(WireValue::null());
            continue;
        }
        // A stream parameter set to null has no stream_ and goes out as a null value, with no data
        // and no StreamEnd.
        if (p->info_.dataType == TRUDDataType::Stream && p->stream_) {
            active.append(p->index_);
            credit[std::size_t(p->index_)] = window;
        }
        call.values.append(p->value_);
    }

    QList<WireValue> results;
    try {
        ch.send(FrameType::Call, encodeCall(call));
        QByteArray buffer;
        if (!active.isEmpty()) buffer.resize(qsizetype(chunk));
        for (;;) {
            bool worked = false;
            // Waiting input goes first, so a StreamCancel or a callback is heeded between two
            // rounds of sending.
            if (!active.isEmpty() && !ch.inputPending()) {
                // At most one chunk per stream and round, so a long stream doesn't hold up the
                // others.
                for (int k = 0; k < active.size();) {
                    const int idx = active[k];
                    QIODevice* src = params_[idx]->stream_;
                    std::int64_t& c = credit[std::size_t(idx)];
                    if (c <= 0) {
                        ++k;
                        continue;
                    }
                    // Bound by the credit as well: with chunks of 32768 and 10000 left, at most
                    // 10000 are read. A count of 0 ends the stream, a negative one ends it with
                    // status 2.
                    const qint64 n = src->atEnd() ? 0 : src->read(buffer.data(), std::min<std::int64_t>(chunk, c));
                    if (n > 0) {
                        ch.sendStreamData(std::uint32_t(idx), buffer.constData(), std::uint32_t(n));
                        c -= n;
                        worked = true;
                        ++k;
                    } else {
                        ch.send(FrameType::StreamEnd,
                                encodeStreamEnd({std::uint32_t(idx), std::uint8_t(n < 0 ? 2 : 0)}));
                        // The next stream moves into place k, so k isn't advanced.
                        active.removeAt(k);
                        worked = true;
                    }
                }
            }
            // receive() may block, so it is reached only when no stream could move: they have
            // ended, are out of credit, or input is waiting.
            if (worked) continue;
            Frame f = ch.receive(timeout, deadline);
            switch (f.type) {
            case FrameType::KeepAlive: break;
            case FrameType::StreamAck: {
                const StreamAckMsg a = decodeStreamAck(f.body);
                // Ids beyond the list are ignored; an ack for a stream that has ended adds to
                // credit no longer used.
                if (a.id < credit.size()) credit[a.id] += a.bytes;
                break;
            }
            case FrameType::StreamCancel: {
                const std::uint32_t id = decodeStreamId(f.body);
                // Status 1 marks a stream stopped early. If its own StreamEnd crossed with the
                // cancel, the id is no longer active and no second end is sent.
                if (active.removeAll(int(id)) > 0) ch.send(FrameType::StreamEnd, encodeStreamEnd({id, 1}));
                break;
            }
            case FrameType::Callback: runCallback(f.body); break;
            case FrameType::Error: {
                // An answer is accepted only after the input streams have ended; a server that
                // wants to stop early must cancel them first.
                if (!active.isEmpty())
                    throw ERUDProtocolError(
                        QStringLiteral("Protocol error: error answer before the input streams ended"));
                const ErrorMsg e = decodeError(f.body);
                throw ERUDServerError(e.className, e.message);
            }
            case FrameType::Result:
                if (!active.isEmpty())
                    throw ERUDProtocolError(QStringLiteral("Protocol error: result before the input streams ended"));
                results = decodeValues(f.body);
                // A break would leave only the switch, not the loop.
                goto done;
            default:
                throw ERUDProtocolError(
                    QStringLiteral("Protocol error: %1 frame during a call").arg(frameTypeName(f.type)));
            }
        }
    done:
        if (results.size() != params_.size())
            throw ERUDProtocolError(QStringLiteral("Protocol error: %1 result values for %2 parameters")
                                        .arg(results.size())
                                        .arg(params_.size()));
        // Checked in full before the loop below stores anything, so a wrong answer doesn't leave
        // the parameters half updated. Null is accepted whatever the type and direction.
        for (int i = 0; i < params_.size(); ++i) {
            const WireValue& v = results[i];
            TRUDParameter* p = params_[i];
            const bool returned = p->info_.direction != TRUDParameterDirection::In;
            if (v.isNull()) continue;
            if (!returned || v.type != p->info_.dataType || v.type == TRUDDataType::Callback)
                throw ERUDProtocolError(
                    QStringLiteral("Protocol error: result value %1 (%2) for parameter %3 (%4 %5)")
                        .arg(i)
                        .arg(dataTypeName(v.type))
                        .arg(p->info_.name, directionName(p->info_.direction), dataTypeName(p->info_.dataType)));
        }
    } catch (const ERUDServerError&) {
        // An error reported by the server is a regular end of the call, so the connection stays
        // open.
        throw;
    } catch (const ERUDError&) {
        connection_->fail();
        throw;
    } catch (const EIdSocketError&) {
        connection_->fail();
        throw;
    }
    for (int i = 0; i < params_.size(); ++i) {
        TRUDParameter* p = params_[i];
        // Input-only parameters keep their plain values, so the command can run again without
        // setting them anew.
        if (p->info_.direction == TRUDParameterDirection::In) continue;
        p->clear();
        const WireValue& v = results[i];
        if (v.type == TRUDDataType::Stream) {
            auto* s = new TRUDInboundStream(connection_, std::uint32_t(i), v.integer);
            // Reading the stream gets a fresh span, not what the call left over: with a limit of
            // 60000 ms of which 50000 are used, it still has 60000.
            s->setDeadline(connection_->deadlineAfter(CallTimeout));
            p->stream_ = s;
            p->ownsStream_ = true;
            p->value_ = v;
            connection_->addInboundStream(s);
        } else {
            p->value_ = v;
        }
    }
}

// ---- admin proxy -------------------------------------------------------------

TDSAdminClient::TDSAdminClient(TRUDConnection* connection) : TDSAdminClient(connection, true) {}
TDSAdminClient::TDSAdminClient(TRUDConnection* connection, bool instanceOwner)
    : FRUDConnection(connection), FInstanceOwner(instanceOwner)
{
    // Raised here, so a missing connection is noticed before the first remote call.
    if (!connection)
        throw ERUDError(QStringLiteral("Connection cannot be nil.  Make sure the connection has been opened."));
}
TDSAdminClient::~TDSAdminClient() = default;

// ---- returned streams --------------------------------------------------------

TRUDInboundStream::TRUDInboundStream(TRUDConnection* connection, std::uint32_t id, std::int64_t size)
    : TRUDChunkedInput(size), connection_(connection), id_(id)
{}

TRUDInboundStream::~TRUDInboundStream() = default;

void TRUDInboundStream::cancel()
{
    // Without a connection there is no one to tell, so the stream is only marked.
    if (connection_) connection_->cancelStream(this);
    else giveUp();
}

void TRUDInboundStream::beforeNextChunk()
{
    // Raising keeps a stream that was given up from looking like one that ended normally.
    if (givenUp_) throw ERUDError(QStringLiteral("The stream was given up: the connection went on to another request"));
}

QByteArray TRUDInboundStream::nextChunk()
{
    // An empty chunk would read as the end of the stream, so a lost connection raises.
    if (!connection_) throw EIdSocketError(QStringLiteral("Connection is closed"));
    return connection_->readStreamChunk(this);
}
