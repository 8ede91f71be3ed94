// previewpeer: a preview app of the live preview, for tests.
//
//   previewpeer --port <discovery port> --password-file <file> --out <folder>
//               [--name N] [--description D] [--version V] [--platform P]
//               [--fault none|wrong-password|malformed|drop-mid-stream|huge-strings|platform9]
//
// It finds the server by discovery on loopback, joins "GlassviewLivePreview"
// and publishes "DeviceName", "DeviceDescription", "Version" and
// "DevicePlatform".  Every form it reads from "FormStream" goes to
// <out>/form-<n>.bin.  It reports on stdout, one line each: "connected",
// "form <n> <bytes>", "hide <class>", "refused", "disconnected", "closed".
// Lines on stdin steer it: "visibility <class>" asks about a class,
// "quit" ends it.
#include "tethering/Protocol.h"
#include "tethering/Tethering.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSocketNotifier>
#include <QTcpSocket>
#include <QTimer>

#include <cstdio>
#include <unistd.h>

namespace {

// Runs as an event-driven client: main() parses the options, turns a fault into changed values
// where that is enough, and starts discovery. The discovery handler then either connects the
// profile or passes the server it found to rawSession(). Both paths take their four resources from
// description(). The handlers share the form counter and the found server by reference and report
// through say(). A handler ends the process with app.exit(); code 2 means the setup or a raw
// session failed, 3 that no matching server was found.
const QString kGroup = QStringLiteral("GlassviewLivePreview");

// Flushes after each line: stdout is block buffered when it is a pipe, so a test waiting for the
// line would otherwise not see it until the buffer filled or the peer ended.
void say(const QString& line)
{
    std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
}

struct Options {
    int port = 0;
    QString password;
    QString out;
    QString name, description, version;
    qint64 platform = 3;
    QString fault;
};

// Reads one frame from a blocking socket; false on a close or a fault.
bool readOne(QTcpSocket& s, QByteArray& buffer, tethering::Frame& frame)
{
    // Tries the buffered bytes before waiting, because one read can bring more than one frame.
    // Bytes after the taken frame stay in the buffer, so successive calls must pass the same one.
    // The ten seconds limit each wait, not the whole frame.
    for (;;) {
        qsizetype used = 0;
        const auto r = tethering::readFrame(buffer.constData(), buffer.size(), frame, used);
        if (r == tethering::ReadResult::Frame) {
            buffer.remove(0, used);
            return true;
        }
        if (r == tethering::ReadResult::Malformed || !s.waitForReadyRead(10000)) return false;
        buffer.append(s.readAll());
    }
}

QList<tethering::ResourceEntry> description(const Options& o)
{
    QList<tethering::ResourceEntry> list(4);
    const QString names[] = {"DeviceName", "DeviceDescription", "Version"};
    const QString values[] = {o.name, o.description, o.version};
    for (int i = 0; i < 3; ++i) {
        list[i].name = names[i];
        list[i].valueType = tethering::ValueType::String;
        list[i].text = values[i];
    }
    list[3].name = "DevicePlatform";
    list[3].valueType = tethering::ValueType::Integer;
    list[3].integer = o.platform;
    return list;
}

// The faults that need the wire itself: log in by hand, then send a frame
// that cannot be read, or start a long one and drop the connection.
int rawSession(const Options& o, const TTetheringProfileInfo& server)
{
    QTcpSocket s;
    s.connectToHost(server.Address, server.Port);
    if (!s.waitForConnected(10000)) return 2;
    QByteArray buffer;
    tethering::Frame frame;
    tethering::Hello hello;
    if (!readOne(s, buffer, frame) || !tethering::decodeHello(frame.payload, hello)) return 2;
    // The proof is computed from the password and both nonces, so the server's Hello has to be
    // decoded first.
    const QByteArray nonce = tethering::newNonce();
    s.write(tethering::encodeAuth({"{previewpeer}", "{previewpeer-profile}", kGroup, o.name, nonce,
                                   tethering::peerProof(o.password, hello.nonce, nonce)}));
    tethering::Welcome welcome;
    if (!readOne(s, buffer, frame) || !tethering::decodeWelcome(frame.payload, welcome)) return 2;
    s.write(tethering::encodeResources(description(o)));
    s.waitForBytesWritten(10000);
    if (o.fault == QLatin1String("malformed")) {
        // A string message whose text claims more bytes than it holds.
        s.write(tethering::writeFrame(tethering::MessageType::String, QByteArray("\0\0\0\x40oops", 8)));
        s.waitForBytesWritten(10000);
        say("sent-malformed");
        while (s.state() == QAbstractSocket::ConnectedState && s.waitForReadyRead(10000)) s.readAll();
        // Reached when the connection has closed or when ten seconds pass without data.
        say("closed");
        return 0;
    }
    // drop-mid-stream: half of a long frame, then gone.
    const QByteArray big = tethering::encodeString({"Visibility", QString(60000, QLatin1Char('x'))});
    s.write(big.left(big.size() / 2));
    s.waitForBytesWritten(10000);
    // abort() discards what is still in the write buffer, so the wait above must first push the
    // half frame out.
    s.abort();
    say("dropped");
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser p;
    p.addOptions({{"port", "discovery port", "n"},
                  {"password-file", "password", "file"},
                  {"out", "folder", "dir"},
                  {"name", "device name", "text", "Peer"},
                  {"description", "device description", "text", "A preview app"},
                  {"version", "protocol version", "text", "1"},
                  {"platform", "platform value", "n", "3"},
                  {"fault", "failure to inject", "kind", "none"}});
    p.process(app);
    Options o;
    o.port = p.value("port").toInt();
    o.out = p.value("out");
    o.name = p.value("name");
    o.description = p.value("description");
    o.version = p.value("version");
    o.platform = p.value("platform").toLongLong();
    o.fault = p.value("fault");
    if (p.isSet("password-file")) {
        QFile f(p.value("password-file"));
        if (!f.open(QIODevice::ReadOnly)) return 2;
        o.password = QString::fromUtf8(f.readAll());
    }
    // Appended after the password file is read, so the proof differs from the server's whatever
    // the file holds.
    if (o.fault == QLatin1String("wrong-password")) o.password += QLatin1String("-wrong");
    if (o.fault == QLatin1String("huge-strings")) {
        // Set before description(o) is called, so the long texts end up in the published
        // resources.
        o.name = QString(70000, QLatin1Char('N'));
        o.description = QString(70000, QLatin1Char('D'));
    }
    if (o.fault == QLatin1String("platform9")) o.platform = 9;
    QDir().mkpath(o.out);

    TTetheringManager manager;
    // Discovery asks loopback only, and this manager does not answer discovery itself, so the peer
    // stays on the test's machine and is not found as a server.
    manager.SetDiscoveryAddresses({QStringLiteral("127.0.0.1")});
    manager.SetDiscoveryPort(o.port);
    manager.SetAnswersDiscovery(false);
    manager.SetPassword(o.password);
    TTetheringAppProfile profile;
    profile.SetGroup(kGroup);
    profile.SetEnabled(true);
    // The resources get their values before the profile is given to the manager, so it joins with
    // all four already filled in.
    for (const tethering::ResourceEntry& e : description(o))
        profile.AddResource(TTetheringRemoteKind::Shared, TRemoteResourceType::Data, e.name)
            ->SetValue(e.valueType == tethering::ValueType::Integer ? TResourceValue::FromInteger(e.integer)
                                                                    : TResourceValue::FromString(e.text));
    profile.SetManager(&manager);

    int forms = 0;
    // Filled in by the discovery handler and read by the stdin handler, which needs it to address
    // SendString().
    TTetheringProfileInfo server;
    profile.OnAfterConnectProfile = [&](QObject*, const TTetheringProfileInfo&) { say("connected"); };
    profile.OnDisconnect = [&](QObject*, const TTetheringProfileInfo&) {
        say("disconnected");
        app.exit(0);
    };
    // A refusal exits with 0 just as a disconnect does, so a test has to tell them apart by the
    // reported line.
    manager.OnCommError = [&](QObject*, const TTetheringManagerInfo&, const TTetheringProfileInfo&) {
        say("refused");
        app.exit(0);
    };
    profile.OnResourceUpdated = [&](QObject*, const TRemoteResource& r) {
        if (r.Name != QLatin1String("FormStream") || r.Value.DataType() != TResourceValueType::Stream) return;
        const QByteArray bytes = r.Value.AsStream();
        // Numbering starts at 1, since the counter is raised before use; it is raised even if the
        // file cannot be opened.
        QFile f(QDir(o.out).filePath(QStringLiteral("form-%1.bin").arg(++forms)));
        if (f.open(QIODevice::WriteOnly)) f.write(bytes);
        // Closed before the line is reported, so a test that reacts to "form 1 ..." finds the
        // file's bytes written out.
        f.close();
        say(QStringLiteral("form %1 %2").arg(forms).arg(bytes.size()));
    };
    profile.OnResourceReceived = [&](QObject*, const TRemoteResource& r) {
        if (r.Hint == QLatin1String("Hide")) say(QStringLiteral("hide ") + r.Value.AsString());
    };

    // Counts finished rounds without a match. The first round is started below and up to 19 more
    // from the handler; when the twentieth ends, attempts is 20 and the peer exits with 3.
    int attempts = 0;
    manager.OnEndProfilesDiscovery = [&](QObject*, const QList<TTetheringProfileInfo>& found) {
        for (const TTetheringProfileInfo& candidate : found)
            if (candidate.ProfileGroup == kGroup) {
                server = candidate;
                // These faults bypass the profile: rawSession() opens its own blocking socket,
                // runs to its end inside this handler, and its result becomes the exit code.
                if (o.fault == QLatin1String("malformed") || o.fault == QLatin1String("drop-mid-stream")) {
                    app.exit(rawSession(o, server));
                    return;
                }
                profile.Connect(server);
                return;
            }
        if (++attempts < 20) manager.DiscoverManagers(500);
        else app.exit(3);
    };
    manager.DiscoverManagers(500);

    // Watches stdin from the event loop, so waiting for a command does not hold up the connection.
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QByteArray pending;
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char chunk[4096];
        const ssize_t n = ::read(STDIN_FILENO, chunk, sizeof chunk);
        // End of input or a read error ends the peer too, so closing its stdin is enough to stop
        // it.
        if (n <= 0) {
            app.exit(0);
            return;
        }
        // A read may end in the middle of a command or hold several; the rest of an unfinished
        // line waits here for the next read.
        pending.append(chunk, qsizetype(n));
        qsizetype end;
        while ((end = pending.indexOf('\n')) >= 0) {
            const QString command = QString::fromUtf8(pending.left(end)).trimmed();
            pending.remove(0, end + 1);
            // The prefix "visibility " is 11 characters, so mid(11) of "visibility TForm1" sends
            // "TForm1". A line without a class is trimmed to "visibility" and matches neither
            // command.
            if (command == QLatin1String("quit")) app.exit(0);
            else if (command.startsWith(QLatin1String("visibility ")))
                profile.SendString(server, QStringLiteral("Visibility"), command.mid(11));
        }
    });
    return app.exec();
}
