// The server-method proxy and its callbacks against the stand-in agent,
// started as a separate process and reached over TCP on loopback.
#include "RAClientProxy.h"
#include "remoteagentclient/RACipher.h"
#include "standinagent/StandInAgentProcess.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

using namespace RAClientProxy;
using rezaveza::TRUDDataType;
using rezaveza::TRUDParameterDirection;

namespace {

// A stream over Data for a call that takes it over.
std::unique_ptr<QBuffer> Readable(const QByteArray& Data)
{
    // The data is set before the buffer is opened because QBuffer refuses setData while it is
    // open. The buffer keeps its own QByteArray, so the caller's data may go out of scope while
    // the stream is still being read.
    auto b = std::make_unique<QBuffer>();
    b->setData(Data);
    b->open(QIODevice::ReadOnly);
    return b;
}

using Agent = StandInAgentProcess;

// The connection properties the agent client builds.
TRUDProperties properties(int port, const QString& password = QString(), int commTimeout = 5000)
{
    // Every value is passed as text, so the port and the time-out are converted here. An empty
    // password is the default, which suits agents started without one. Tests that wait for a
    // time-out pass a shorter commTimeout than the default 5000.
    TRUDProperties p;
    p.Add("DriverName", "RezaVeza");
    p.Add("HostName", "127.0.0.1");
    p.Add("Port", QString::number(port));
    p.Add("DSAuthenticationUser", "");
    p.Add("DSAuthenticationPassword", password);
    p.Add("BufferKBSize", "512");
    p.Add("IPImplementationID", "Agent.IPPeerImpl");
    p.Add("CommunicationTimeout", QString::number(commTimeout));
    return p;
}

// The proxy works on a raw pointer to the connection. Members are destroyed in reverse order of
// declaration, so proxy must stay below conn: it then goes away while the connection still exists.
struct Session {
    std::unique_ptr<TRUDConnection> conn;
    std::unique_ptr<TServerMethodsClient> proxy;
};

// Connecting happens here, so a refused password throws out of this function before any proxy
// exists. The password tests rely on that and wrap the call to open itself.
Session open(int port, const QString& password = QString(), int commTimeout = 5000)
{
    Session s;
    s.conn = TRUDConnectionFactory::GetConnectionFactory().GetConnection(properties(port, password, commTimeout));
    s.proxy = std::make_unique<TServerMethodsClient>(s.conn.get(), false);
    return s;
}

// Both values take part in the answers to the agent's challenges, so login, the wrong-answer cases
// and the directly computed answers must all use the same pair.
const QString kName = QStringLiteral("jo-mac1");
const QString kAddress = QStringLiteral("buildhost [127.0.0.1]");

// The name goes first and the address second, with the callback that answers the challenges. The
// callback gets the same name and address as the two calls; if either differs, the agent refuses
// inside SetAddress, as the password test shows.
void login(TServerMethodsClient& p)
{
    p.SetName(kName);
    p.SetAddress(kAddress, new TAuthenticationCallBack(kName, kAddress));
}

// Records the calls made on the listener as text, so a test can compare order and arguments in one
// step. The number at the end of each BytesCopied round comes from answers, which lets a test stop
// a copy at a chosen point.
class FileListener : public TInterfacedObject, public IFileListener {
public:
    KX_INTERFACES(IFileListener)
    QStringList log;
    QList<std::uint8_t> answers; // BytesCopied answers in turn (then 1)
    bool Overwrite(const QString&, TDateTime, std::int64_t, TDateTime, std::int64_t) override { return true; }
    void PreCopy(const QString& Parent, const QString& Dir, const QString& Name, std::int64_t FileSize) override
    {
        log << QStringLiteral("PreCopy %1|%2|%3|%4").arg(Parent, Dir, Name).arg(FileSize);
    }
    // The directory and file name are left out of the log line. The stream is logged as present or
    // "none", since its address would differ from run to run.
    std::uint8_t BytesCopied(const QString& Parent, const QString&, const QString&, std::int64_t Copied,
                             std::int64_t Total, QIODevice* Stream) override
    {
        log << QStringLiteral("BytesCopied %1|%2|%3|%4")
                   .arg(Parent)
                   .arg(Copied)
                   .arg(Total)
                   .arg(Stream ? "stream" : "none");
        // Each call uses up one answer, so {1, 0} lets the first progress message pass and stops
        // at the second. Once the list is empty the copy goes on.
        return answers.isEmpty() ? 1 : answers.takeFirst();
    }
    bool ContinueOnError(const QString&, const QString&) override { return false; }
    void Deleted(const QString& Dir, const QString& Name) override
    {
        log << QStringLiteral("Deleted %1|%2").arg(Dir, Name);
    }
};

// Logs what the removal callback asks and answers with the fixed value 2. That value differs from
// the plain "1" of other replies, so a test can see that the filter's own answer reached the
// agent.
class ProxyFilter : public TInterfacedObject, public IFileIteration {
public:
    KX_INTERFACES(IFileIteration)
    QStringList log;
    std::uint8_t Accept(const QString& Dir, const QString& Name, bool IsDir, std::int32_t& Flags) override
    {
        // The bool is formatted as a number, so a plain file gives "Accept /d|a.txt|0|0", with
        // IsDir and then Flags at the end.
        log << QStringLiteral("Accept %1|%2|%3|%4").arg(Dir, Name).arg(IsDir).arg(Flags);
        return 2;
    }
};

class ProxyProgress : public TInterfacedObject, public IProgressListener {
public:
    KX_INTERFACES(IProgressListener)
    QStringList log;
    // Public so that a test can switch it between two runs and compare the replies the agent gets.
    bool abort = false;
    void Changed(IProgressListenerControl State, const QString& Message) override
    {
        log << QStringLiteral("Changed %1|%2").arg(int(State)).arg(Message);
    }
    void Completed() override { log << QStringLiteral("Completed"); }
    bool Abort() override
    {
        log << QStringLiteral("Abort");
        return abort;
    }
};

// Takes one recorded call and returns the callback answers the agent received during it.
// QJsonValue::toString gives an empty string for anything but text, so an answer sent as a JSON
// number would show up here as "" and fail the comparison.
QStringList replies(const QJsonObject& line)
{
    QStringList out;
    for (const auto& v : line.value("replies").toArray()) out << v.toString();
    return out;
}

// The bytes repeat after 251 positions, for example k = 9 gives 279 % 251 = 28. Since 251 is
// prime, the period never lines up with buffers of a power-of-two size, so a lost, doubled or
// swapped buffer changes the checksum.
QByteArray pattern(qint64 n)
{
    QByteArray b(n, Qt::Uninitialized);
    for (qint64 k = 0; k < n; ++k) b[k] = char((k * 31) % 251);
    return b;
}

} // namespace

// Runs the calls of a connecting client once per agent generation. The generations differ in the
// minor version: the agent is configured with 112.140 both times, but with generation 1 the client
// must end up with minor 0 instead of 140.
TEST(RAClientProxy, ConnectSequenceWithBothAgentGenerations)
{
    struct Case {
        int generation;
        int minor;
    };
    for (const Case c : {Case{2, 140}, Case{1, 0}}) {
        SCOPED_TRACE(c.generation);
        Agent agent(
            {{"generation", c.generation}, {"version", "112.140"}, {"challenges", 3}, {"scratchDir", "/scratch"}});
        // Declared after the agent, so the session is destroyed first and closes its connection
        // while the agent process still runs.
        Session s = open(agent.port());
        login(*s.proxy);
        QString platform, scratch;
        // Starting at -1 makes an output that was never written visible. It matters most for
        // minor, whose right value with generation 1 is 0.
        std::int32_t major = -1, minor = -1;
        EXPECT_TRUE(s.proxy->VerifyPlatform("Linux64", platform, major, minor, scratch));
        EXPECT_EQ(platform, QStringLiteral("Linux64"));
        EXPECT_EQ(major, 112);
        EXPECT_EQ(minor, c.minor);
        EXPECT_EQ(scratch, QStringLiteral("/scratch"));

        std::int32_t code = 0;
        // A refusal is an ordinary false, not an exception. The reason has to be fetched with a
        // second call, GetLastError, which returns the text and hands back the code through its
        // argument.
        EXPECT_FALSE(s.proxy->VerifyPlatform("OSX64", platform, major, minor, scratch));
        EXPECT_EQ(s.proxy->GetLastError(code), QStringLiteral("Platform OSX64 is not served by this agent (Linux64)"));
        EXPECT_EQ(code, 13);

        // The argument works both ways: the SDK name goes in and the folder on the agent's side
        // comes back in the same variable.
        QString ex = QStringLiteral("MacOSX13");
        EXPECT_TRUE(s.proxy->SetSDKPath("C:\\sdk", ex));
        EXPECT_EQ(ex, QStringLiteral("/home/agent/SDKs/MacOSX13"));
        s.proxy->SetSupportSymLink(false);
        EXPECT_TRUE(s.proxy->GetDebugWithPort());
        EXPECT_TRUE(s.proxy->ClearResources());
    }
}

// Checks through the connection's counters that a server method costs one prepare on its first use
// and just the call itself afterwards.
TEST(RAClientProxy, CommandsArePreparedLazilyOnceAndReused)
{
    Agent agent({{"challenges", 0}});
    Session s = open(agent.port());
    // Connecting may send frames of its own, so the counts below are taken relative to this point.
    const auto sentAtStart = s.conn->FramesSent();
    {
        // A second proxy is made and destroyed on the same connection without a call. Neither step
        // may send anything, nor may it harm the connection that s.proxy goes on using.
        TServerMethodsClient unused(s.conn.get(), false);
    }
    EXPECT_EQ(s.proxy->CommandCount(), 0);
    EXPECT_EQ(s.conn->PrepareCount(), 0);
    EXPECT_EQ(s.conn->FramesSent(), sentAtStart);

    EXPECT_TRUE(s.proxy->GetDebugWithPort());
    EXPECT_TRUE(s.proxy->GetDebugWithPort());
    // A second method needs a command of its own, while the repeated GetDebugWithPort above reuses
    // the first one. That makes two commands for three calls, five frames in all.
    EXPECT_EQ(s.proxy->GetEnv("nothing"), QString());
    EXPECT_EQ(s.proxy->CommandCount(), 2);
    EXPECT_EQ(s.conn->PrepareCount(), 2);
    EXPECT_EQ(s.conn->FramesSent(), sentAtStart + 2 /*prepares*/ + 3 /*calls*/);
}

// Works on a bare command instead of the proxy, to see the parameter names, directions and types
// that the agent hands out when a method is prepared.
TEST(RAClientProxy, PreparingReturnsTheServersParameterList)
{
    Agent agent({{"challenges", 0}, {"generation", 1}});
    Session s = open(agent.port());
    auto cmd = s.conn->CreateCommand();
    cmd->CommandType = QStringLiteral("RezaVeza.ServerMethod");
    cmd->Text = QStringLiteral("TServerMethods.FileExists");
    cmd->Prepare();
    QStringList got;
    for (const auto& p : cmd->ParameterInfo())
        got << QStringLiteral("%1 %2 %3")
                   .arg(p.name, rezaveza::directionName(p.direction), rezaveza::dataTypeName(p.dataType));
    EXPECT_EQ(got, (QStringList{"Path var WideString", "TSDate out Int32", "TSTime out Int32", "Size out Int64",
                                "Attr out Int32", "NeedTranslation out Boolean", "ReturnParameter result Boolean"}));

    // Changing the text and preparing again replaces the parameter list of the same command.
    cmd->Text = QStringLiteral("TServerMethods.VerifyPlatform");
    cmd->Prepare();
    // ScratchDir is the fifth argument of the proxy's VerifyPlatform, yet the generation 1 agent
    // lists it at index 3. Positions in the server's list therefore need not match the proxy's
    // arguments.
    EXPECT_EQ(cmd->Parameter(3).Name(), QStringLiteral("ScratchDir"));

    cmd->Text = QStringLiteral("TServerMethods.Nope");
    // The exception is caught by hand because its text is checked too. FAIL ends the test if
    // Prepare returns normally.
    try {
        cmd->Prepare();
        FAIL();
    } catch (const rezaveza::ERUDServerError& e) {
        // Text joins the server's exception class and its message with a colon; the password test
        // below reads the two parts separately.
        EXPECT_EQ(e.Text(), QStringLiteral("ERUDError: Server method TServerMethods.Nope not found"));
    }
    // The agent answers from its own file system.
    EXPECT_FALSE(s.proxy->DirExists("/no/such/folder"));
    EXPECT_TRUE(s.proxy->DirExists(QDir::tempPath()));
}

// Covers the two hurdles of a connection: the password, checked while connecting, and the
// challenges, checked during SetAddress.
TEST(RAClientProxy, ConnectPasswordAndChallengesAreChecked)
{
    // The folder is declared before the agents, so the password file still exists when the second
    // agent starts, and it is removed at the end of the test.
    QTemporaryDir dir;
    QFile pf(dir.filePath("pass"));
    ASSERT_TRUE(pf.open(QIODevice::WriteOnly));
    pf.write("file-secret");
    // Closing writes the buffered text to disk. Without it the agent process could read an empty
    // file.
    pf.close();
    {
        Agent agent({{"password", "s3cret"}, {"challenges", 2}});
        // The password given in the configuration is sent encrypted twice, the one from the
        // password file further down once.
        EXPECT_NO_THROW(open(agent.port(), RACipher::Encrypt(RACipher::Encrypt("s3cret"))));
        try {
            open(agent.port(), RACipher::Encrypt(RACipher::Encrypt("wrong")));
            FAIL();
        } catch (const rezaveza::ERUDServerError& e) {
            EXPECT_EQ(e.ClassName(), QStringLiteral("EAgentAuthenticationError"));
            EXPECT_EQ(e.Message(), QStringLiteral("Connection refused: invalid password"));
        }
        // Wrong challenge answers: the agent refuses, and serves nothing after.
        Session s = open(agent.port(), RACipher::Encrypt(RACipher::Encrypt("s3cret")));
        // SetName still succeeds; the challenges run during the next call. The callback's name
        // differs here, so already the first answer is wrong.
        s.proxy->SetName(kName);
        EXPECT_THROW(
            s.proxy->SetAddress(kAddress, new TAuthenticationCallBack(QStringLiteral("someone-else"), kAddress)),
            rezaveza::ERUDServerError);
        // The refusal lasts: a method that needs no password or challenge of its own fails on this
        // session too.
        EXPECT_THROW(s.proxy->GetDebugWithPort(), rezaveza::ERUDServerError);
        // The second and later answers involve the address.
        Session t = open(agent.port(), RACipher::Encrypt(RACipher::Encrypt("s3cret")));
        t.proxy->SetName(kName);
        // The name is right here, so the first of the two challenges is answered correctly and the
        // wrong address shows at the second. With fewer than two challenges this case would prove
        // nothing.
        EXPECT_THROW(t.proxy->SetAddress(kAddress, new TAuthenticationCallBack(kName, QStringLiteral("elsewhere"))),
                     rezaveza::ERUDServerError);
    }
    {
        Agent agent({}, {"--password-file", pf.fileName()});
        Session s = open(agent.port(), RACipher::Encrypt("file-secret"));
        login(*s.proxy);
        EXPECT_TRUE(s.proxy->GetDebugWithPort());
        // With a password file in place, connecting without any password must fail.
        EXPECT_THROW(open(agent.port(), QString()), rezaveza::ERUDServerError);
    }
}

// Follows an upload whose progress messages are answered by the listener, up to the point where
// the listener stops it.
TEST(RAClientProxy, UploadProgressCallback)
{
    Agent agent(
        {{"challenges", 0},
         {"scripts",
          QJsonObject{{"PutFileEx", QJsonObject{{"progress", true}, {"folder", "/scratch/dest"}, {"result", true}}}}}});
    Session s = open(agent.port());
    IPtr<FileListener> listener(new FileListener);
    // Goes on after the first progress message and stops at the second, so the 40000 bytes are
    // never reported as complete.
    listener->answers = {1, 0};
    const bool ok = s.proxy->PutFileEx("", "app", 700000, 3600000, 40000, Readable(pattern(40000)), 2,
                                       new TPutFileListenerCallBack(listener, "mac1", 40000, "app", "c__drive\\p\\"));
    // The script tells the agent to return true, so the false must come from the listener's 0.
    EXPECT_FALSE(ok); // the listener stopped the copy
    // The parent is built from the host name given to the callback and the folder the agent
    // reports: "mac1" and "/scratch/dest". Progress advances by 16384 bytes, so the second message
    // stands at 32768 and a third at 40000 never comes.
    EXPECT_EQ(listener->log, (QStringList{"PreCopy mac1:/scratch/dest|c__drive\\p\\|app|40000",
                                          "BytesCopied mac1:/scratch/dest|16384|40000|none",
                                          "BytesCopied mac1:/scratch/dest|32768|40000|none"}));
    const auto rec = agent.recorded();
    ASSERT_EQ(rec.size(), 1);
    // The first "1" answers the message with the destination folder, which led to PreCopy. The
    // other two are the listener's answers.
    EXPECT_EQ(replies(rec[0]), (QStringList{"1", "1", "0"}));
    EXPECT_EQ(rec[0]["in"].toObject()["Flags"].toInt(), 2);
    EXPECT_EQ(rec[0]["in"].toObject()["TSDate"].toInt(), 700000);
}

// Replays two callback messages, first to a filter and a listener and then to a callback that has
// neither, and compares the replies.
TEST(RAClientProxy, RemovalCallbackWithAndWithoutListeners)
{
    // The leading flag chooses the receiver: true asks the filter about an entry, with the
    // is-folder flag as fourth element, and false reports a deletion to the listener.
    const QJsonArray messages{QJsonArray{true, "/d", "a.txt", false}, QJsonArray{false, "/d", "a.txt"}};
    Agent agent({{"challenges", 0},
                 {"scripts", QJsonObject{{"RemoveFilesEx", QJsonObject{{"callbacks", messages}, {"result", true}}}}}});
    Session s = open(agent.port());
    IPtr<FileListener> listener(new FileListener);
    IPtr<ProxyFilter> filter(new ProxyFilter);
    EXPECT_TRUE(s.proxy->RemoveFilesEx("/d", true, QJsonArray{"*.txt"},
                                       new TRemoveFileListenerCallBack(listener, IPtr<IFileIteration>(filter.get()))));
    EXPECT_EQ(filter->log, QStringList{"Accept /d|a.txt|0|0"});
    EXPECT_EQ(listener->log, QStringList{"Deleted /d|a.txt"});
    // Both pointers may be null. The callback must still answer each message, because the agent
    // waits for a reply.
    EXPECT_TRUE(s.proxy->RemoveFilesEx("/d", false, QJsonValue(), new TRemoveFileListenerCallBack(nullptr, nullptr)));
    const auto rec = agent.recorded();
    ASSERT_EQ(rec.size(), 2);
    EXPECT_EQ(replies(rec[0]), (QStringList{"2", "1"}));
    // The filter list must arrive as a JSON array, not as text.
    EXPECT_EQ(rec[0]["in"].toObject()["FilterList"], QJsonValue(QJsonArray{"*.txt"}));
    // Without a filter or listener the reply is "4", distinct from the filter's "2" and the "1"
    // for a reported deletion.
    EXPECT_EQ(replies(rec[1]), (QStringList{"4", "4"}));
    // A missing key would read as undefined, for which isNull is false, so this shows that the
    // null itself was passed on.
    EXPECT_TRUE(rec[1]["in"].toObject()["FilterList"].isNull());
}

// Sends the progress codes through a Run call and checks both directions: what the listener sees
// and what the agent gets back.
TEST(RAClientProxy, ProgressCallbackOfARun)
{
    // The code selects the listener's method: 1 and 5 lead to Changed with the text, 2 asks Abort
    // and 3 reports Completed.
    const QJsonArray messages{QJsonArray{1, "starting"}, QJsonArray{2}, QJsonArray{3}, QJsonArray{5, "x"}};
    Agent agent(
        {{"challenges", 0},
         {"scripts", QJsonObject{{"Run", QJsonObject{{"callbacks", messages},
                                                     {"out", QJsonObject{{"Pid", 42}, {"CommandFile", "/tmp/cmd"}}},
                                                     {"result", true}}}}}});
    Session s = open(agent.port());
    IPtr<ProxyProgress> progress(new ProxyProgress);
    std::int32_t pid = 0;
    QString commandFile;
    EXPECT_TRUE(s.proxy->Run("", "app", "-x", "/w", QJsonArray{"A=1"}, "", "jo", pid, commandFile,
                             new TProgressListenerCallBack(progress)));
    EXPECT_EQ(pid, 42);
    EXPECT_EQ(commandFile, QStringLiteral("/tmp/cmd"));
    EXPECT_EQ(progress->log, (QStringList{"Changed 1|starting", "Abort", "Completed", "Changed 5|x"}));
    const auto rec = agent.recorded();
    ASSERT_EQ(rec.size(), 1);
    EXPECT_EQ(replies(rec[0]), (QStringList{"1", "1", "1", "1"}));
    EXPECT_EQ(rec[0]["in"].toObject()["EnvList"], QJsonValue(QJsonArray{"A=1"}));

    // The same listener is reused and its log keeps growing, so the second run is judged by the
    // replies alone.
    progress->abort = true;
    EXPECT_TRUE(s.proxy->Run("", "app", "", "", QJsonValue(), "", "jo", pid, commandFile,
                             new TProgressListenerCallBack(progress)));
    // The answer to code 2 turns from "1" to "2" when the listener wants to abort. The later
    // messages are still answered, and Run returns the scripted true.
    EXPECT_EQ(replies(agent.recorded().at(1)), (QStringList{"1", "2", "1", "1"}));
}

// Sends and fetches more data than one buffer holds and compares checksums, since both ends hold
// the same pattern.
TEST(RAClientProxy, StreamsLargerThanTheBufferBothWays)
{
    // The connection's buffer is set to 512 KB, so 3 MiB fill it six times and the five extra
    // bytes leave a short last piece.
    const qint64 size = 3 * 1024 * 1024 + 5;
    Agent agent({{"challenges", 0},
                 {"scripts", QJsonObject{{"PutFile", QJsonObject{{"result", true}}},
                                         {"GetFile", QJsonObject{{"streamBytes", double(size)},
                                                                 {"out", QJsonObject{{"Size", double(size)}}}}}}}});
    Session s = open(agent.port());
    const QByteArray data = pattern(size);
    const QString md5 = QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Md5).toHex());
    EXPECT_TRUE(s.proxy->PutFile("", "big.bin", 1, 2, size, Readable(data), 0));
    const QJsonObject stream = agent.recorded().at(0)["stream"].toObject();
    EXPECT_EQ(qint64(stream["bytes"].toDouble()), size);
    EXPECT_EQ(stream["md5"].toString(), md5);

    // GetFile reports the size through this argument, apart from the stream, so the size and the
    // bytes really read are checked independently.
    std::int64_t got = 0;
    std::unique_ptr<QIODevice> out = s.proxy->GetFile("/big.bin", 1, 2, got, false);
    ASSERT_TRUE(out);
    EXPECT_EQ(got, size);
    QCryptographicHash h(QCryptographicHash::Md5);
    QByteArray buf(16384, Qt::Uninitialized);
    qint64 total = 0;
    // Reads in pieces of 16384 bytes, smaller than the connection's buffer. Both the end of the
    // data and a read error end the loop, and the total checked below tells them apart.
    for (;;) {
        const qint64 n = out->read(buf.data(), buf.size());
        if (n <= 0) break;
        h.addData(QByteArrayView(buf.constData(), n));
        total += n;
    }
    EXPECT_EQ(total, size);
    EXPECT_EQ(QString::fromLatin1(h.result().toHex()), md5);
    // Another call must work after the stream has been read to its end, which shows that no unread
    // data is left in its way.
    EXPECT_TRUE(s.proxy->ClearResources());
}

// Makes the agent fail in a different way for each method and checks which exception results and
// whether the connection survives.
TEST(RAClientProxy, InjectedFailuresGiveClearErrorsWithoutHanging)
{
    Agent agent({{"challenges", 0},
                 {"failures",
                  QJsonObject{{"SetSDKPath", QJsonObject{{"kind", "false"}, {"code", 7}, {"text", "no SDK"}}},
                              {"GetEnv", QJsonObject{{"kind", "raise"}, {"class", "EAgentError"}, {"message", "boom"}}},
                              {"GetEnvEx", QJsonObject{{"kind", "drop"}}},
                              {"GetDebugWithPort", QJsonObject{{"kind", "hang"}}},
                              {"SetSupportSymLink", QJsonObject{{"kind", "malformed"}}},
                              {"ClearResources", QJsonObject{{"kind", "delay"}, {"ms", 4000}}}}}});
    {
        // These two failures are regular answers of the server, so one session serves both.
        Session s = open(agent.port());
        QString ex = QStringLiteral("sdk");
        EXPECT_FALSE(s.proxy->SetSDKPath("C:\\sdk", ex));
        std::int32_t code = 0;
        EXPECT_EQ(s.proxy->GetLastError(code), QStringLiteral("no SDK"));
        EXPECT_EQ(code, 7);
        try {
            s.proxy->GetEnv("X");
            FAIL();
        } catch (const rezaveza::ERUDServerError& e) {
            EXPECT_EQ(e.Text(), QStringLiteral("EAgentError: boom"));
        }
        EXPECT_TRUE(s.conn->IsOpen()); // a server-side failure keeps the connection
    }
    // Covers the next three blocks, whose failures are those where a client might wait forever.
    QElapsedTimer t;
    t.start();
    {
        Session s = open(agent.port());
        // The agent drops the connection during the call, so the client gets a socket error and
        // must see the connection as closed.
        EXPECT_THROW(s.proxy->GetEnvEx(), rezaveza::EIdSocketError);
        EXPECT_FALSE(s.conn->IsOpen());
    }
    {
        // A shorter time-out than the default keeps the wait for the hanging agent brief.
        Session s = open(agent.port(), QString(), 2000);
        EXPECT_THROW(s.proxy->GetDebugWithPort(), rezaveza::EIdReadTimeout);
    }
    {
        Session s = open(agent.port());
        // An answer that cannot be read raises a protocol error, not a server error, and here the
        // connection is closed as well.
        EXPECT_THROW(s.proxy->SetSupportSymLink(true), rezaveza::ERUDProtocolError);
        EXPECT_FALSE(s.conn->IsOpen());
    }
    EXPECT_LT(t.elapsed(), 20000); // the hang ended at its time-out
    {
        // A slow answer is no time-out: the agent keeps the connection alive.
        Session s = open(agent.port(), QString(), 1500);
        // The answer takes 4000 ms, well over the time-out of 1500, and the call still succeeds.
        EXPECT_TRUE(s.proxy->ClearResources());
    }
}

// Reads and changes the agent's environment, which starts with the two variables configured here.
TEST(RAClientProxy, EnvironmentCalls)
{
    Agent agent({{"challenges", 0}, {"environment", QJsonObject{{"HOME", "/Users/jo"}, {"PATH", "/bin"}}}});
    Session s = open(agent.port());
    EXPECT_EQ(s.proxy->GetEnv("HOME"), QStringLiteral("/Users/jo"));
    EXPECT_TRUE(s.proxy->SetEnvEx("LANG", "C"));
    // An equals sign separates name and value, so it cannot be part of a name. The agent refuses
    // with false and an error to fetch.
    EXPECT_FALSE(s.proxy->SetEnvEx("A=B", "C"));
    std::int32_t code = 0;
    EXPECT_EQ(s.proxy->GetLastError(code), QStringLiteral("Invalid environment variable name: 'A=B'"));
    EXPECT_EQ(code, 2);
    const auto pairs = ReadEnvList(s.proxy->GetEnvEx());
    // The flat list is read back into pairs. LANG shows the earlier change and stands between the
    // others in name order, and the refused name left no entry.
    EXPECT_EQ(pairs, (QList<QPair<QString, QString>>{{"HOME", "/Users/jo"}, {"LANG", "C"}, {"PATH", "/bin"}}));
}

// Calls the operations that an agent does not offer and shows, through the frame counters, that
// the proxy fails them by itself.
TEST(RAClientProxy, LocalAgentOperationsFailWithoutTraffic)
{
    Agent agent({{"challenges", 0}});
    Session s = open(agent.port());
    const auto sent = s.conn->FramesSent();
    const auto received = s.conn->FramesReceived();
    TServerMethodsClient& p = *s.proxy;
    EXPECT_FALSE(p.CreateAndroidPackageFile("sdk", "src", "cls", "res", "assets", "manifest", "base", "out", true));
    EXPECT_FALSE(p.JarSignApplication("sdk", "p", "alias", "ks", "sig", "dig", "sp", "kp", true));
    EXPECT_FALSE(p.ZipAlignApplication("sdk", "p", "o", 4));
    EXPECT_FALSE(p.StripDebug("sdk", "p", "o"));
    EXPECT_FALSE(p.GenerateKeyPair("sdk", "a", "RSA", 2048, "s", "CN=x", "kp", 100, "ks", "sp"));
    EXPECT_FALSE(p.CreateUWPPackageFile("t", "p", "m"));
    EXPECT_FALSE(p.SignUWPPackage("t", "p", "c", "d", "pw"));
    // The missing value is distinct from an empty list, which would mean that the query worked and
    // found no targets.
    EXPECT_FALSE(p.GetAndroidTargets("sdk").has_value());
    EXPECT_EQ(p.GetAndroidLauncher("sdk", "dev", true), QString());
    IPtr<ProxyProgress> progress(new ProxyProgress);
    // Although nothing is started, the listener must hear Completed, otherwise someone waiting for
    // the end of the start would wait on.
    EXPECT_FALSE(p.StartAndroidEmulator("d", "e", "emu", new TProgressListenerCallBack(progress)));
    EXPECT_EQ(progress->log, QStringList{"Completed"});
    // The callback may be null; the call then just fails.
    EXPECT_FALSE(p.StartAndroidEmulator("d", "e", "emu", nullptr));
    EXPECT_EQ(s.conn->FramesSent(), sent);
    EXPECT_EQ(s.conn->FramesReceived(), received);
    // Not even a command object is created, so the methods return before the lazy preparation.
    EXPECT_EQ(p.CommandCount(), 0);
}

// Feeds messages straight into the callback objects, without an agent, to check replies and states
// that the scripted runs do not reach.
TEST(RAClientProxy, CallbackMessagesDirectly)
{
    // Progress with no listener and odd codes; removal without listeners.
    IPtr<ProxyProgress> progress(new ProxyProgress);
    TProgressListenerCallBack pc(progress);
    EXPECT_EQ(pc.Execute(QJsonArray{2}), QJsonValue("1"));
    EXPECT_EQ(pc.Execute(QJsonArray{5, "x"}), QJsonValue("1"));
    EXPECT_EQ(progress->log, (QStringList{"Abort", "Changed 5|x"}));
    EXPECT_EQ(pc.Execute(QJsonArray{"3"}), QJsonValue("1")); // read through its text
    TRemoveFileListenerCallBack none(nullptr, nullptr);
    // The flags come as text here, and the answer is the same as for JSON booleans.
    EXPECT_EQ(none.Execute(QJsonArray{"true", "/d", "x", "false"}), QJsonValue("4"));
    EXPECT_EQ(none.Execute(QJsonArray{false, "/d", "x"}), QJsonValue("4"));
    // An upload progress message after the first is answered with the
    // listener's byte: 0 when it returns false.
    IPtr<FileListener> fl(new FileListener);
    fl->answers = {0};
    TPutFileListenerCallBack up(fl, "h", 10, "n", "d");
    // The first message carries the destination folder and is answered with "1" without using up
    // the listener's prepared 0. The next one is a byte count and takes it, so the order of the
    // two calls matters.
    EXPECT_EQ(up.Execute(QJsonValue("/dest")), QJsonValue("1"));
    EXPECT_EQ(up.Execute(QJsonValue("5")), QJsonValue("0"));
    // The authentication answer.
    TAuthenticationCallBack auth(kName, kAddress);
    // The first answer wraps the name in the challenge on both sides and encrypts the result.
    const QString h = RACipher::Encrypt("C1" + kName + "C1");
    EXPECT_EQ(auth.Execute(QJsonValue("C1")), QJsonValue(h));
    const QString h2 = RACipher::Encrypt("C2" + kName + "C2");
    // A later answer puts the previous answer in place of the name and appends the address. The
    // callback therefore keeps state between calls, and repeating or skipping a challenge changes
    // what follows.
    EXPECT_EQ(auth.Execute(QJsonValue("C2")), QJsonValue(RACipher::Encrypt("C2" + h2 + "C2" + kAddress)));
}

// Checks the readers for lists that arrive as one flat array of texts. The readers find record
// borders by counting elements, so each layout is tried with good and with short input.
TEST(RAClientProxy, FlatJsonListLayouts)
{
    // ListFiles with and without time stamps.
    auto withTs = ReadFileList(
        QJsonArray{"/res", "a", "16", "738000", "1000", "12", "b", "0", "738001", "0", "5000000000"}, true);
    // The first element is the folder and becomes an entry too. After it come five elements per
    // file: name, attributes, day, milliseconds and size, so 11 elements give three entries.
    ASSERT_EQ(withTs.size(), 3);
    EXPECT_EQ(withTs[0].Name, QStringLiteral("/res"));
    EXPECT_EQ(withTs[1].Attr, 16);
    EXPECT_EQ(withTs[2].Size, 5000000000LL); // sizes are 64-bit
    // The day and the milliseconds form one date. The first file lies 1000 ms into day 738000 and
    // the second at the start of day 738001, so they are one day less one second apart.
    EXPECT_NEAR(withTs[2].Date - withTs[1].Date, 1.0 - 1000.0 / 86400000.0, 1e-9);
    auto plain = ReadFileList(QJsonArray{"/res", "a", "16", "b"}, false); // a trailing part entry is left out
    ASSERT_EQ(plain.size(), 2);
    EXPECT_TRUE(ReadFileList(QJsonValue(), false).isEmpty());

    QList<TRAListedFile> entries;
    // Here the folder is the return value and not an entry. Six elements follow per file, the last
    // being "t" or "f" for NeedTranslation, so 13 elements give two entries.
    EXPECT_EQ(
        ReadFileListEx(QJsonArray{"/r", "libz.tbd", "0", "1", "2", "3", "t", "x", "16", "1", "2", "3", "f"}, entries),
        QStringLiteral("/r"));
    ASSERT_EQ(entries.size(), 2);
    EXPECT_TRUE(entries[0].NeedTranslation);
    EXPECT_FALSE(entries[1].NeedTranslation);
    EXPECT_EQ(entries[1].Attr, 16);

    TRAXcodeSDKInfoArray sdks;
    // The last two elements are the version and build of Xcode itself, so a list of just two holds
    // no SDK and counts as a failure. One SDK takes seven elements, nine in all.
    EXPECT_FALSE(ReadXcodeSDKList(QJsonArray{"14.1", "14B47b"}, sdks));
    EXPECT_TRUE(ReadXcodeSDKList(
        QJsonArray{"iphoneos16.1", "iOS 16.1", "1", "/p", "16.1", "16.1", "20B71", "14.1", "14B47b"}, sdks));
    ASSERT_EQ(sdks.size(), 1);
    EXPECT_EQ(sdks[0].Platform, piPhoneOS);
    EXPECT_EQ(sdks[0].XcodeBuildVersion, QStringLiteral("14B47b"));
    // The SDK's own build number is the seventh element of its record, not to be confused with the
    // Xcode build at the end of the list.
    EXPECT_EQ(sdks[0].BuildVersion, QStringLiteral("20B71"));

    TRADeviceInfoArray devices;
    // An empty list is a failure, not a success with no devices.
    EXPECT_FALSE(ReadDeviceList(QJsonArray{}, devices));
    EXPECT_TRUE(ReadDeviceList(
        QJsonArray{"1", "Pixel", "android-33", "abc", "true", "True", "2400", "1080", "420", "6.3"}, devices));
    ASSERT_EQ(devices.size(), 1);
    EXPECT_EQ(devices[0].Kind, dtDevice);
    EXPECT_TRUE(devices[0].Connected);
    EXPECT_FALSE(devices[0].Online); // compared exactly
    // The height comes before the width in the list, so 2400 is the height and 1080 the width.
    EXPECT_EQ(devices[0].Width, 1080);
    EXPECT_DOUBLE_EQ(devices[0].DiagonalSize, 6.3);

    TRAProvisionProfileInfoArray profiles;
    // After name, path, team and UUID come device, certificate, keychain and extra lists, each led
    // by its count, with the app identifier after the certificates. P1 has two devices and one
    // certificate; P2 has zero of both, so its app identifier follows two "0" elements.
    const QJsonArray two{"P1",  "/p1", "T",   "Team", "U1",   "2",  "d1", "d2", "1",    "c1", "app.id", "0", "1",
                         "k=v", "P2",  "/p2", "T",    "Team", "U2", "0",  "0",  "app2", "1",  "grp",    "0"};
    EXPECT_TRUE(ReadProvisionProfileList(two, profiles));
    ASSERT_EQ(profiles.size(), 2);
    EXPECT_EQ(profiles[0].Devices, (QStringList{"d1", "d2"}));
    EXPECT_EQ(profiles[0].Entitlements.ExtraKeyValues, QStringList{"k=v"});
    EXPECT_EQ(profiles[1].Entitlements.KeychainAccess, QStringList{"grp"});
    // The count promises nine devices but one follows, so the reader must fail instead of reading
    // past the end.
    EXPECT_FALSE(ReadProvisionProfileList(QJsonArray{"P1", "/p1", "T", "Team", "U1", "9", "d1"}, profiles));
}
