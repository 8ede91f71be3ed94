// Client and server of the remote-method layer over TCP on loopback.
#include "kxtest/Ports.h"
#include "rezaveza/Client.h"
#include "rezaveza/Server.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QtEndian>

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace rezaveza;
using D = TRUDParameterDirection;
using T = TRUDDataType;

namespace {

// Byte k is (k * 31) % 251, so the bytes run 0, 31, 62 and so on, and k = 9 wraps to 279 - 251 =
// 28. The sequence repeats after 251 bytes, which does not divide 4096: a lost or doubled 4 KiB
// chunk shifts the rest by 80 places and shows up in a comparison.
QByteArray pattern(qint64 n)
{
    QByteArray b(n, Qt::Uninitialized);
    for (qint64 k = 0; k < n; ++k) b[k] = char((k * 31) % 251);
    return b;
}

// The client's end of a callback parameter. It answers with "re:" and the text of the argument, so
// a test can tell from the result that the reply travelled back to the server method. It is
// reference counted and is either held in an IPtr or handed straight to a parameter.
class Recorder : public TVEVizerivCallback {
public:
    QJsonValue Execute(const QJsonValue& Arg) override
    {
        // Recorded before the check below, so a refused argument is kept too.
        args.append(Arg);
        // toString() gives an empty string for a JSON value that is not a string, so just the
        // string "fail" raises.
        if (Arg.toString() == QLatin1String("fail")) throw Exception(QStringLiteral("listener refused"));
        return QJsonValue(QStringLiteral("re:") + jsonValueText(Arg));
    }
    // Grows with each call; a test that reuses the recorder has to empty it between rounds.
    QJsonArray args;
};

// A gate that "T.Hold" calls wait at until the test opens it (or a minute
// has passed).
struct Gate {
    // Guards waiting and open. Both sides share the one condition variable, hence notify_all
    // wherever either field changes.
    std::mutex m;
    std::condition_variable cv;
    // Counts arrivals and is never lowered, so waitForCaller() also succeeds when the caller got
    // here first.
    int waiting = 0;
    // Stays true once set: later callers of pass() go straight through.
    bool open = false;

    void pass()
    {
        std::unique_lock l(m);
        ++waiting;
        cv.notify_all();
        // The predicate covers a release that came before the wait. The result is ignored, so
        // after a minute the server method goes on even with the gate shut and cannot hang a
        // failed test for good.
        cv.wait_for(l, std::chrono::minutes(1), [this] { return open; });
    }
    bool waitForCaller()
    {
        std::unique_lock l(m);
        // False means that no caller turned up within the minute.
        return cv.wait_for(l, std::chrono::minutes(1), [this] { return waiting > 0; });
    }
    void release()
    {
        std::lock_guard l(m);
        open = true;
        cv.notify_all();
    }
};

// A registry of test methods served by a TRUDServer on a free port.
struct Server {
    // Declared before server, so it exists when the server is built from it and is destroyed after
    // it.
    TRUDMethodRegistry reg;
    std::unique_ptr<TRUDServer> server;
    Gate gate;

    Server()
    {
        // Handlers address parameters by their position in this list: S is 0, L is 2, Out is 5.
        // The return value is simply the last entry, here 6.
        reg.Add("T.Echo",
                {{"S", D::In, T::WideString},
                 {"I", D::In, T::Int32},
                 {"L", D::InOut, T::Int64},
                 {"B", D::In, T::Boolean},
                 {"J", D::In, T::JsonValue},
                 {"Out", D::Out, T::WideString},
                 {"Result", D::Return, T::JsonValue}},
                [](TRUDServerCall& c) {
                    c.SetString(5, c.GetString(0) + QStringLiteral("!"));
                    // An InOut parameter is read and written in the same slot.
                    c.SetInt64(2, c.GetInt64(2) * 2);
                    c.SetJson(6, QJsonArray{c.GetInt32(1), c.GetBool(3), c.GetJson(4)});
                });
        reg.Add("T.Ask", {{"N", D::In, T::Int32}, {"Cb", D::In, T::Callback}, {"Result", D::Return, T::JsonValue}},
                [](TRUDServerCall& c) {
                    // Each callback is answered before the next one is asked, so the answers stand
                    // in the order of k. With N = 0 the client is not called at all and gets an
                    // empty array.
                    QJsonArray answers;
                    for (int k = 0; k < c.GetInt32(0); ++k)
                        answers.append(c.CallBack(1, QJsonValue(QString::number(k))));
                    c.SetJson(2, answers);
                });
        // The exception that CallBack raises is not caught here, so it ends the method before any
        // result is set.
        reg.Add("T.AskFail", {{"Cb", D::In, T::Callback}, {"Result", D::Return, T::Boolean}},
                [](TRUDServerCall& c) { c.CallBack(0, QJsonValue(QStringLiteral("fail"))); });
        reg.Add("T.Sink",
                {{"Stream", D::In, T::Stream},
                 {"Limit", D::In, T::Int64},
                 {"Md5", D::Out, T::WideString},
                 {"Result", D::Return, T::Int64}},
                [](TRUDServerCall& c) {
                    QIODevice* s = c.GetStream(0);
                    QCryptographicHash h(QCryptographicHash::Md5);
                    // Larger than the 4 KiB chunks the tests use and not a multiple of them, so
                    // reads do not line up with chunk borders.
                    QByteArray buf(7000, Qt::Uninitialized);
                    qint64 total = 0;
                    const qint64 limit = c.GetInt64(1);
                    // A negative limit reads to the end. Otherwise the limit is tested between
                    // reads, so the total can pass it by up to 6999 bytes: with 10000 and full
                    // reads the total goes 7000, 14000 and stops there. Without a stream the loop
                    // is skipped and the total is 0.
                    while (s && (limit < 0 || total < limit)) {
                        const qint64 n = s->read(buf.data(), buf.size());
                        // Covers both the end of the stream (0) and a read error (-1).
                        if (n <= 0) break;
                        h.addData(QByteArrayView(buf.constData(), n));
                        total += n;
                    }
                    c.SetString(2, QString::fromLatin1(h.result().toHex()));
                    c.SetInt64(3, total);
                });
        reg.Add("T.Source", {{"Size", D::In, T::Int64}, {"Result", D::Return, T::Stream}}, [](TRUDServerCall& c) {
            // The buffer is handed over to the call, since the data is still being sent after this
            // handler has returned. It must be open for reading by then.
            auto b = std::make_unique<QBuffer>();
            b->setData(pattern(c.GetInt64(0)));
            b->open(QIODevice::ReadOnly);
            c.SetStream(1, std::move(b));
        });
        reg.Add("T.Sleep", {{"Ms", D::In, T::Int32}, {"Result", D::Return, T::Boolean}}, [](TRUDServerCall& c) {
            std::this_thread::sleep_for(std::chrono::milliseconds(c.GetInt32(0)));
            c.SetBool(1, true);
        });
        reg.Add("T.Hold", {{"Result", D::Return, T::Boolean}}, [this](TRUDServerCall& c) {
            gate.pass();
            c.SetBool(0, true);
        });
        reg.Add("T.Raise", {}, [](TRUDServerCall&) { throw ERUDError(QStringLiteral("it broke")); });
        reg.Add("T.Drop", {}, [](TRUDServerCall& c) { c.DropConnection(); });
        reg.Add("T.Silent", {}, [](TRUDServerCall& c) { c.NeverAnswer(); });
        // The header announces three body bytes with type 0x42, but none of them is sent, so the
        // client has to reject the frame from its header alone.
        reg.Add("T.Garbage", {}, [](TRUDServerCall& c) { c.SendRawAndStall(QByteArray::fromHex("0000000342")); });
        // Hostile answers: a result frame trickled a byte at a time, keep-alives
        // only, callbacks without end, a stream longer than announced (that
        // ends, or that goes on whatever the client says).
        reg.Add("T.Trickle", {{"Result", D::Return, T::Boolean}}, [](TRUDServerCall& c) {
            // Announces a body of 0x1000 = 4096 bytes. At one byte every 200 ms that would take
            // over 13 minutes, while no single pause is long enough to count as silence.
            c.SendRaw(QByteArray::fromHex("0000100006"));
            for (;;) {
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
                c.SendRaw(QByteArray(1, '\0'));
            }
        });
        reg.Add("T.Stall", {{"Result", D::Return, T::Boolean}}, [](TRUDServerCall& c) { c.StallWithKeepAlives(); });
        // The loop has no exit of its own; it ends when CallBack raises.
        reg.Add("T.AskForever", {{"Cb", D::In, T::Callback}, {"Result", D::Return, T::Boolean}}, [](TRUDServerCall& c) {
            for (;;) c.CallBack(0, QJsonValue(QStringLiteral("again")));
        });
        reg.Add("T.Overlong", {{"Extra", D::In, T::Int64}, {"Result", D::Return, T::Stream}}, [](TRUDServerCall& c) {
            const qint64 extra = c.GetInt64(0);
            // One value per parameter: null for Extra, then a stream announced as 100 bytes long.
            // The frames are built by hand because the data that follows breaks that promise.
            c.SendRaw(encodeFrames(FrameType::Result, encodeValues({WireValue::null(), WireValue::ofStream(100)})));
            const QByteArray chunk = pattern(1000);
            // Exactly the announced 100 bytes. All that the loop below sends is surplus: Extra =
            // 3000 gives three more frames of 1000 bytes, a negative Extra never stops.
            c.SendRaw(encodeStreamData(1, chunk.constData(), 100));
            for (qint64 sent = 0; extra < 0 || sent < extra; sent += 1000)
                c.SendRaw(encodeStreamData(1, chunk.constData(), 1000)); // raises once the client has gone
            c.SendRaw(encodeFrames(FrameType::StreamEnd, encodeStreamEnd({1, 0})));
            // The result frame has gone out above, so the call must not be answered a second time.
            c.AnsweredByHand();
        });
        // Built after the registry is complete. Port 0 lets the system pick a free port, which
        // ServerPort() then reports, so each test can run its own server.
        server = std::make_unique<TRUDServer>(reg);
        server->Listen(0);
    }
};

// Connection properties for a local server, with timeouts in milliseconds. A negative callTimeout
// leaves the property out, which is not the same as passing 0. Tests that need another value add
// the property again afterwards.
TRUDProperties props(int port, int bufferKB = 4, int commTimeout = 5000, int callTimeout = -1)
{
    TRUDProperties p;
    p.Add("DriverName", "RezaVeza");
    p.Add("HostName", "127.0.0.1");
    p.Add("Port", QString::number(port));
    p.Add("BufferKBSize", QString::number(bufferKB));
    p.Add("ConnectTimeout", "2000");
    p.Add("CommunicationTimeout", QString::number(commTimeout));
    if (callTimeout >= 0) p.Add("CallTimeout", QString::number(callTimeout));
    return p;
}

// Creates a command that is not yet prepared. A test that sets arguments calls Prepare() first,
// because the parameter list comes from the server.
std::unique_ptr<TRUDCommand> command(TRUDConnection& c, const char* name)
{
    auto cmd = c.CreateCommand();
    cmd->CommandType = QStringLiteral("RezaVeza.ServerMethod");
    cmd->Text = QString::fromLatin1(name);
    return cmd;
}

// A listening socket whose peer side the test plays by hand.
struct RawPeer {
    int listenFd = -1;
    int port = 0;
    // The address is zeroed, so bind asks for port 0 and the system chooses one; getsockname reads
    // it back in network byte order. Nobody calls accept: the kernel completes the handshake for
    // connections in the backlog, so a client connects and then hears nothing.
    RawPeer()
    {
        listenFd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listenFd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(listenFd, 4);
        socklen_t len = sizeof a;
        ::getsockname(listenFd, reinterpret_cast<sockaddr*>(&a), &len);
        port = ntohs(a.sin_port);
    }
    ~RawPeer() { ::close(listenFd); }
};

// One blocking recv, which may return part of a frame or several at once, so the caller passes the
// bytes through a FrameDecoder. An empty result means that the peer closed or the call failed.
QByteArray readSome(int fd)
{
    char buf[4096];
    const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    return n > 0 ? QByteArray(buf, n) : QByteArray();
}

} // namespace

TEST(Transport, AllParameterKindsTravelBothWays)
{
    Server s;
    TRUDConnection c(props(s.server->ServerPort()));
    c.Open();
    auto cmd = command(c, "T.Echo");
    cmd->Prepare();
    // The client declared nothing itself; count, names, directions and types were all learned from
    // the server by Prepare().
    ASSERT_EQ(cmd->ParameterCount(), 7);
    EXPECT_EQ(cmd->Parameter(2).Name(), QStringLiteral("L"));
    EXPECT_EQ(cmd->Parameter(2).Direction(), D::InOut);
    EXPECT_EQ(cmd->Parameter(6).DataType(), T::JsonValue);
    cmd->Parameter(0).SetWideString(QStringLiteral("h\u00e9"));
    cmd->Parameter(1).SetInt32(-5);
    // Does not fit in 32 bits, and neither does the doubled value 1 << 34 expected back, so a cut
    // to Int32 on either way would show.
    cmd->Parameter(2).SetInt64(std::int64_t(1) << 33);
    cmd->Parameter(3).SetBoolean(true);
    cmd->Parameter(4).SetJSONValue(QJsonArray{"x"});
    cmd->ExecuteUpdate();
    EXPECT_EQ(cmd->Parameter(5).GetWideString(), QStringLiteral("h\u00e9!"));
    EXPECT_EQ(cmd->Parameter(2).GetInt64(), std::int64_t(1) << 34);
    EXPECT_EQ(cmd->Parameter(6).GetJSONValue(), QJsonValue(QJsonArray{-5, true, QJsonArray{"x"}}));
    // Taking the value leaves the parameter without it.
    EXPECT_EQ(cmd->Parameter(6).TakeJSONValue(), QJsonValue(QJsonArray{-5, true, QJsonArray{"x"}}));
    EXPECT_TRUE(cmd->Parameter(6).IsNull());
    EXPECT_EQ(cmd->Parameter(6).GetJSONValue(), QJsonValue(QJsonValue::Null));
    // The explicit Prepare() is the one counted; ExecuteUpdate() reused it.
    EXPECT_EQ(c.PrepareCount(), 1);
}

TEST(Transport, WrongParameterTypesAreRefusedOnBothSides)
{
    Server s;
    TRUDConnection c(props(s.server->ServerPort()));
    c.Open();
    auto cmd = command(c, "T.Echo");
    cmd->Prepare();
    // Taken after Prepare() so that the comparison below proves the three refusals were made
    // locally, with nothing sent.
    const auto sent = c.FramesSent();
    EXPECT_THROW(cmd->Parameter(0).SetInt32(1), ERUDError);
    EXPECT_THROW(cmd->Parameter(5).SetWideString("out"), ERUDError); // an out parameter takes no value
    // The valid indexes are 0 to 6.
    EXPECT_THROW(cmd->Parameter(9), ERUDError);
    EXPECT_EQ(c.FramesSent(), sent);

    // A peer that sends a value of the wrong type gets an error answer.
    RawPeer unused;
    // The client classes refuse a wrong type before sending, so the faulty call has to be written
    // to a plain socket.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(std::uint16_t(s.server->ServerPort()));
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    HelloMsg hello;
    hello.chunkSize = 4096;
    QByteArray out = encodeFrames(FrameType::Hello, encodeHello(hello));
    // Ms is declared as Int32 but sent as a string. The null fills the place of the Result
    // parameter.
    CallMsg call{QStringLiteral("T.Sleep"), {WireValue::ofString(QStringLiteral("10")), WireValue::null()}};
    out += encodeFrames(FrameType::Call, encodeCall(call));
    // Greeting and call leave in one send, without waiting for the Welcome, so the server has to
    // split them itself.
    ASSERT_EQ(::send(fd, out.constData(), size_t(out.size()), 0), out.size());
    FrameDecoder d;
    std::vector<Frame> frames;
    // Two answers are due, the Welcome and the error. If the server closes early, readSome()
    // returns nothing and the assertion ends the loop.
    while (frames.size() < 2) {
        const QByteArray got = readSome(fd);
        ASSERT_FALSE(got.isEmpty());
        d.feed(got);
        while (auto f = d.next()) frames.push_back(*f);
    }
    ::close(fd);
    EXPECT_EQ(frames[0].type, FrameType::Welcome);
    ASSERT_EQ(frames[1].type, FrameType::Error);
    EXPECT_EQ(decodeError(frames[1].body).message,
              QStringLiteral("Parameter 0 (Ms) of T.Sleep takes Int32, not WideString"));
}

TEST(Transport, UnknownMethodIsAServerErrorAndTheConnectionGoesOn)
{
    Server s;
    TRUDConnection c(props(s.server->ServerPort()));
    c.Open();
    auto bad = command(c, "T.Nope");
    try {
        bad->Prepare();
        FAIL();
    } catch (const ERUDServerError& e) {
        EXPECT_EQ(e.ServerClassName(), QStringLiteral("ERUDError"));
        // The text is the server's class name, a colon and the message.
        EXPECT_EQ(e.Text(), QStringLiteral("ERUDError: Server method T.Nope not found"));
    }
    auto raise = command(c, "T.Raise");
    try {
        raise->ExecuteUpdate();
        FAIL();
    } catch (const ERUDServerError& e) {
        EXPECT_EQ(e.Text(), QStringLiteral("ERUDError: it broke"));
    }
    // Runs on the connection that has just carried two error answers.
    auto ok = command(c, "T.Sleep");
    ok->Prepare();
    ok->Parameter(0).SetInt32(0);
    ok->ExecuteUpdate();
    EXPECT_TRUE(ok->Parameter(1).GetBoolean());
}

TEST(Transport, CallbacksRunAnyNumberOfTimesDuringACall)
{
    Server s;
    TRUDConnection c(props(s.server->ServerPort()));
    c.Open();
    auto cmd = command(c, "T.Ask");
    cmd->Prepare();
    IPtr<Recorder> rec(new Recorder);
    // One prepared command serves all three rounds. Zero covers a call that never uses its
    // callback.
    for (int n : {0, 1, 5}) {
        rec->args = QJsonArray();
        cmd->Parameter(0).SetInt32(n);
        cmd->Parameter(1).SetCallbackValue(rec.get());
        cmd->ExecuteUpdate();
        QJsonArray expected;
        // For n = 1 this is ["re:0"], for n = 5 it runs up to "re:4".
        for (int k = 0; k < n; ++k) expected.append(QStringLiteral("re:%1").arg(k));
        EXPECT_EQ(cmd->Parameter(2).GetJSONValue(), QJsonValue(expected));
        EXPECT_EQ(rec->args.size(), n);
    }
    EXPECT_EQ(rec->refCount(), 1); // the call released its reference

    // A callback that raises fails the call with the callback's text.
    auto failing = command(c, "T.AskFail");
    failing->Prepare();
    failing->Parameter(0).SetCallbackValue(new Recorder);
    try {
        failing->ExecuteUpdate();
        FAIL();
    } catch (const ERUDServerError& e) {
        // The listener's exception went to the server as a callback error and came back as the
        // error of the call, which explains the two prefixes and the server error type.
        EXPECT_EQ(e.Message(), QStringLiteral("Callback failed: Exception: listener refused"));
    }
}

TEST(Transport, StreamsLargerThanTheWindowGoBothWays)
{
    Server s;
    TRUDConnection c(props(s.server->ServerPort(), 4)); // 4 KiB chunks, 16 KiB window
    c.Open();
    // 768 full chunks of 4096 bytes and a last one of 17, or about 192 windows, so sending must
    // stop and resume on acknowledgements many times.
    const QByteArray data = pattern(3 * 1024 * 1024 + 17);
    auto sink = command(c, "T.Sink");
    sink->Prepare();
    QBuffer in;
    in.setData(data);
    in.open(QIODevice::ReadOnly);
    // False keeps ownership here: the buffer is a local variable and must not be deleted by the
    // parameter.
    sink->Parameter(0).SetStream(&in, false);
    sink->Parameter(1).SetInt64(-1);
    sink->ExecuteUpdate();
    EXPECT_EQ(sink->Parameter(3).GetInt64(), data.size());
    EXPECT_EQ(sink->Parameter(2).GetWideString(),
              QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Md5).toHex()));

    // The server reads part of the stream; the rest is given up.
    in.seek(0);
    sink->Parameter(0).SetStream(&in, false);
    sink->Parameter(1).SetInt64(10000);
    sink->ExecuteUpdate();
    // The method stops after the read that reaches the limit, so the total lies at or a little
    // above 10000. The commands that follow use the same connection and would fail if leftover
    // stream data got in their way.
    EXPECT_GE(sink->Parameter(3).GetInt64(), 10000);
    EXPECT_LT(sink->Parameter(3).GetInt64(), data.size());

    auto source = command(c, "T.Source");
    source->Prepare();
    source->Parameter(0).SetInt64(data.size());
    source->ExecuteUpdate();
    // True hands the stream to the caller, hence the unique_ptr.
    std::unique_ptr<QIODevice> got(source->Parameter(1).GetStream(true));
    ASSERT_TRUE(got);
    EXPECT_EQ(got->size(), data.size());
    QByteArray back;
    QByteArray buf(16384, Qt::Uninitialized);
    for (;;) {
        const qint64 n = got->read(buf.data(), buf.size());
        if (n <= 0) break;
        back.append(buf.constData(), n);
    }
    // Comparing inside EXPECT_TRUE keeps a failure from printing megabytes of bytes.
    EXPECT_TRUE(back == data);
}

TEST(Transport, AnAbandonedStreamIsGivenUpAtTheNextRequest)
{
    Server s;
    TRUDConnection c(props(s.server->ServerPort(), 4));
    c.Open();
    auto source = command(c, "T.Source");
    source->Prepare();
    // Far more than the 16 KiB window, so the server cannot have sent everything when the stream
    // is abandoned.
    source->Parameter(0).SetInt64(5 * 1024 * 1024);
    source->ExecuteUpdate();
    std::unique_ptr<QIODevice> got(source->Parameter(1).GetStream(true));
    char b[100];
    EXPECT_EQ(got->read(b, sizeof b), 100);
    auto sleep = command(c, "T.Sleep");
    sleep->Prepare(); // gives the stream up
    sleep->Parameter(0).SetInt32(0);
    sleep->ExecuteUpdate();
    EXPECT_TRUE(sleep->Parameter(1).GetBoolean());
    // What is left of the chunk already read is there; then reading raises.
    EXPECT_THROW(
        {
            while (got->read(b, sizeof b) > 0) {
            }
        },
        ERUDError);
}

TEST(Transport, ABusyServerKeepsTheCallerWaitingWithKeepAlives)
{
    Server s;
    // The silence limit of 1500 ms is shorter than the 4000 ms the method sleeps; the call can
    // succeed only if something arrives in between.
    TRUDConnection c(props(s.server->ServerPort(), 4, 1500));
    c.Open();
    auto cmd = command(c, "T.Sleep");
    cmd->Prepare();
    cmd->Parameter(0).SetInt32(4000);
    cmd->ExecuteUpdate();
    EXPECT_TRUE(cmd->Parameter(1).GetBoolean());
}

TEST(Transport, APeerThatNeverAnswersTimesOut)
{
    Server s;
    TRUDConnection c(props(s.server->ServerPort(), 4, 300));
    c.Open();
    auto cmd = command(c, "T.Silent");
    QElapsedTimer t;
    t.start();
    EXPECT_THROW(cmd->ExecuteUpdate(), EIdReadTimeout);
    // A loose bound that leaves room for slow machines and still catches a wait without end.
    EXPECT_LT(t.elapsed(), 10000);
    EXPECT_FALSE(c.IsOpen());
    // The timeout closed the connection, and a later call does not reopen it but fails with a
    // socket error.
    EXPECT_THROW(cmd->ExecuteUpdate(), EIdSocketError);

    // A peer that accepts the connection but never greets.
    RawPeer silent;
    TRUDProperties p = props(silent.port);
    p.Add("ConnectTimeout", "300");
    TRUDConnection c2(p);
    t.restart();
    // Connecting itself succeeds through the backlog of the listening socket. What runs out is the
    // wait for the greeting, hence a read timeout and not a connect error.
    EXPECT_THROW(c2.Open(), EIdReadTimeout);
    EXPECT_LT(t.elapsed(), 10000);
    EXPECT_FALSE(c2.IsOpen());
}

TEST(Transport, DroppedConnectionsAndMalformedFramesFailClearly)
{
    Server s;
    {
        // Each block has its own connection, since the failure it provokes closes it. The server
        // is shared and has to survive the first two.
        TRUDConnection c(props(s.server->ServerPort()));
        c.Open();
        auto cmd = command(c, "T.Drop");
        try {
            cmd->ExecuteUpdate();
            FAIL();
        } catch (const EIdSocketError& e) {
            // The catch clause would also accept a derived class; the name pins down the exact
            // one.
            EXPECT_EQ(e.ClassName(), QStringLiteral("EIdSocketError"));
        }
        EXPECT_FALSE(c.IsOpen());
    }
    {
        TRUDConnection c(props(s.server->ServerPort()));
        c.Open();
        auto cmd = command(c, "T.Garbage");
        try {
            cmd->ExecuteUpdate();
            FAIL();
        } catch (const ERUDProtocolError& e) {
            EXPECT_TRUE(e.Message().contains(QLatin1String("unknown frame type 0x42"))) << e.Message().toStdString();
        }
        EXPECT_FALSE(c.IsOpen());
    }
    {
        // Connection refused: a socket error, told apart from server errors.
        kxtest::RefusingPort closed;
        TRUDConnection c(props(closed.port()));
        try {
            c.Open();
            FAIL();
        } catch (const EIdSocketError& e) {
            EXPECT_EQ(e.ClassName(), QStringLiteral("EIdSocketError"));
            EXPECT_TRUE(e.Message().contains(QLatin1String("refused"))) << e.Message().toStdString();
        }
    }
}

TEST(Transport, BadConnectionPropertiesAreRefusedBeforeConnecting)
{
    TRUDProperties p = props(1);
    // props() has already set DriverName, so the later Add has to win for the refusal to happen.
    p.Add("DriverName", "Other");
    EXPECT_THROW(TRUDConnection(p).Open(), ERUDError);
    // Starting afresh leaves one bad property per attempt, so an earlier one cannot cause the
    // exception.
    p = props(1);
    p.Add("CommunicationProtocol", "http");
    EXPECT_THROW(TRUDConnection(p).Open(), ERUDError);
    p = props(1);
    p.Add("Port", "x");
    EXPECT_THROW(TRUDConnection(p).Open(), ERUDError);
}

TEST(Transport, SeveralConnectionsAreServedAtOnce)
{
    Server s;
    TRUDConnection slow(props(s.server->ServerPort()));
    TRUDConnection fast(props(s.server->ServerPort()));
    slow.Open();
    fast.Open();
    // The slow call waits at the gate until the fast one has been answered.
    bool slowAnswered = false;
    // slowAnswered is written in the thread and read after join(), so it needs no lock.
    std::thread t([&] {
        auto cmd = command(slow, "T.Hold");
        cmd->ExecuteUpdate();
        slowAnswered = cmd->Parameter(0).GetBoolean();
    });
    // Without this wait the fast call could finish before the slow one had reached the server, and
    // the test would prove nothing. EXPECT rather than ASSERT, because returning here would
    // destroy a joinable thread and terminate the program.
    EXPECT_TRUE(s.gate.waitForCaller());
    auto cmd = command(fast, "T.Sleep");
    cmd->Prepare();
    cmd->Parameter(0).SetInt32(0);
    cmd->ExecuteUpdate();
    EXPECT_TRUE(cmd->Parameter(1).GetBoolean());
    // Must come before join(), which would otherwise wait until the gate gives up after a minute.
    s.gate.release();
    t.join();
    EXPECT_TRUE(slowAnswered);
}

// Whatever keeps a call busy, the call ends within its overall time limit
// and the connection is closed; a command may lift the limit for itself.
TEST(Transport, ACallEndsWithinItsTimeLimitHoweverBusyTheServerKeepsIt)
{
    Server s;
    for (const char* method : {"T.Trickle", "T.Stall", "T.AskForever"}) {
        SCOPED_TRACE(method);
        // Silence limit 1500 ms, call limit 2000 ms. All three methods keep sending, so the
        // silence limit alone would not end them.
        TRUDConnection c(props(s.server->ServerPort(), 4, 1500, 2000));
        c.Open();
        auto cmd = command(c, method);
        cmd->Prepare();
        // Of the three methods just T.AskForever has two parameters, the callback and the result;
        // the others have a result only.
        if (cmd->ParameterCount() == 2) cmd->Parameter(0).SetCallbackValue(new Recorder);
        QElapsedTimer t;
        t.start();
        try {
            cmd->ExecuteUpdate();
            FAIL();
        } catch (const EIdReadTimeout& e) {
            // Running out of the silence limit raises the same type, so the message has to show
            // which limit ended the call.
            EXPECT_TRUE(e.Message().contains(QLatin1String("call time limit of 2000 ms"))) << e.Message().toStdString();
        }
        EXPECT_LT(t.elapsed(), 20000);
        EXPECT_FALSE(c.IsOpen());
    }

    TRUDConnection c(props(s.server->ServerPort(), 4, 5000, 1000));
    c.Open();
    auto sleep = command(c, "T.Sleep");
    // Zero lifts the limit for this command: the method sleeps 2500 ms on a connection that allows
    // 1000 ms per call.
    sleep->CallTimeout = 0;
    sleep->Prepare();
    sleep->Parameter(0).SetInt32(2500);
    sleep->ExecuteUpdate();
    EXPECT_TRUE(sleep->Parameter(1).GetBoolean());
}

// A stream cancelled before its end: what the server still sends is read
// away when it stays within one window, and the connection goes on; a
// server that keeps sending is disconnected.
TEST(Transport, ACancelledStreamIsDrainedWithinBoundsOrTheServerIsDropped)
{
    Server s;
    // 3000 surplus bytes fit in the 16 KiB window and are followed by an end frame; -1 makes the
    // server send without end.
    for (const qint64 extra : {qint64(3000), qint64(-1)}) {
        SCOPED_TRACE(extra);
        TRUDConnection c(props(s.server->ServerPort(), 4, 5000));
        c.Open();
        auto cmd = command(c, "T.Overlong");
        cmd->Prepare();
        cmd->Parameter(0).SetInt64(extra);
        cmd->ExecuteUpdate();
        // False leaves the stream with the parameter, so the pointer must not be deleted. The cast
        // is needed because cancelStream() is given the concrete type.
        auto* stream = static_cast<TRUDInboundStream*>(cmd->Parameter(1).GetStream(false));
        ASSERT_TRUE(stream);
        EXPECT_EQ(stream->size(), 100);
        char b[100];
        // Takes all the announced bytes, so whatever cancelStream() meets afterwards is surplus.
        ASSERT_EQ(stream->read(b, sizeof b), 100);
        if (extra >= 0) {
            c.cancelStream(stream);
            EXPECT_TRUE(c.IsOpen());
            // A new call on the same connection shows that no leftover stream frame is mistaken
            // for its answer.
            auto sleep = command(c, "T.Sleep");
            sleep->Prepare();
            sleep->Parameter(0).SetInt32(0);
            sleep->ExecuteUpdate();
            EXPECT_TRUE(sleep->Parameter(1).GetBoolean());
        } else {
            QElapsedTimer t;
            t.start();
            try {
                c.cancelStream(stream);
                FAIL();
            } catch (const ERUDProtocolError& e) {
                EXPECT_TRUE(e.Message().contains(QLatin1String("after it was cancelled"))) << e.Message().toStdString();
            }
            EXPECT_LT(t.elapsed(), 20000);
            EXPECT_FALSE(c.IsOpen());
        }
        // Holds for both outcomes: a cancelled stream raises instead of reporting a normal end.
        EXPECT_THROW(stream->read(b, sizeof b), ERUDError);
    }
}

// A connection whose server went away while it was idle is not open.
TEST(Transport, AConnectionClosedByTheServerIsNotOpen)
{
    Server s;
    TRUDConnection c(props(s.server->ServerPort()));
    c.Open();
    EXPECT_TRUE(c.IsOpen());
    s.server->Close();
    // The close reaches the client with some delay, so IsOpen() is polled, for at most 20 seconds,
    // instead of being checked once.
    QElapsedTimer t;
    t.start();
    while (c.IsOpen() && t.elapsed() < 20000) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(c.IsOpen());
}
