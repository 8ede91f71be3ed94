// The stand-in agent: settings from the command line and its JSON file,
// the method table, the session (name, address, log-in), the environment and
// scripted answers.
#include "StandInAgent.h"

#include "remoteagentclient/RACipher.h"
#include "rtl/CodePages.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>

#include <thread>

using namespace rezaveza;

namespace standin {

namespace {

// An exception whose class name is chosen at run time (the agent's own
// error classes).
class EAgentError : public Exception {
public:
    EAgentError(QString cls, QString message) : Exception(std::move(message)), cls_(std::move(cls)) {}
    // With "--fail Run=raise:EFoo:bad" the call to Run throws this class with ClassName() "EFoo"
    // and the message "bad".
    QString ClassName() const override { return cls_; }

private:
    QString cls_;
};

// The one-way encoding of passwords and challenge answers; the agent uses
// the same one as its clients.
QString agentEncrypt(const QString& s) { return RACipher::Encrypt(s); }

// What the agent keeps per connection.
struct ConnState {
    QString name;
    QString address;
    // Starts false and becomes true only in SetAddress. serve() looks at it only when challenges
    // are configured.
    bool loggedIn = false;
    // lastCode and lastText change together through setLastError and are read by GetLastError.
    // Neither a read nor a later successful call clears them, so a client should ask only after a
    // call that failed.
    int lastCode = 0;
    QString lastText;
    bool supportSymLink = false;
    // Run when the connection ends (the session's state goes with it).
    std::vector<std::function<void()>> endHooks;
    ConnState() = default;
    // A copy would run the same end hooks a second time when it was destroyed, so the type cannot
    // be copied.
    ConnState(const ConnState&) = delete;
    ConnState& operator=(const ConnState&) = delete;
    ~ConnState()
    {
        // The hooks run in the order they were added, while the other members still exist. A
        // destructor is noexcept by default, so a hook that lets an exception out ends the whole
        // process.
        for (auto& work : endHooks) work();
    }
};

// The reference is to the session's own object, so what one call stores here, such as the name
// from SetName, is there for the next call on the same connection.
ConnState& state(TRUDServerCall& c) { return c.Session().State<ConnState>(); }

// Only stores the error. The caller still has to set its own result to false, or leave it null,
// for the client to see a failure.
void setLastError(TRUDServerCall& c, int code, const QString& text)
{
    state(c).lastCode = code;
    state(c).lastText = text;
}

// The result parameter (the last one, when it is a result).
int resultIndex(const TRUDServerCall& c)
{
    // This relies on buildRegistry putting ret() last. SetName has no result and gives -1, while
    // VerifyPlatform gives 4 in generation 1 and 5 in generation 2, which is why shared code asks
    // here instead of using a fixed index.
    const int n = c.ParamCount();
    return n > 0 && c.Method().params[n - 1].direction == TRUDParameterDirection::Return ? n - 1 : -1;
}

// The registered type of the parameter decides the conversion, not the type of the JSON value. Qt
// turns a value of the wrong kind into 0 or false without complaint, so a script with "5" in
// quotes for an Int32 yields 0. Streams and callbacks have no JSON form and raise.
void setFromJson(TRUDServerCall& c, int i, const QJsonValue& v)
{
    switch (c.Method().params[i].dataType) {
    case TRUDDataType::WideString: c.SetString(i, v.isString() ? v.toString() : jsonValueText(v)); break;
    case TRUDDataType::Int32: c.SetInt32(i, v.toInt()); break;
    // JSON numbers are held as doubles here, so integers are exact only up to 2^53
    // (9007199254740992).
    case TRUDDataType::Int64: c.SetInt64(i, qint64(v.toDouble())); break;
    case TRUDDataType::Boolean: c.SetBool(i, v.toBool()); break;
    case TRUDDataType::JsonValue: c.SetJson(i, v); break;
    default: throw EAgentError(QStringLiteral("EAgentError"), QStringLiteral("cannot script parameter %1").arg(i));
    }
}

// A stream of Size bytes with a fixed pattern (byte k is k*31 mod 251).
class PatternDevice : public QIODevice {
public:
    // The device opens itself, so whoever receives it can read at once without calling open().
    explicit PatternDevice(qint64 size) : size_(size) { open(QIODevice::ReadOnly); }
    bool isSequential() const override { return false; }
    qint64 size() const override { return size_; }

protected:
    // Each byte is computed from its position, so any size can be served without storing it and a
    // seek gives the same bytes again. With size 100 and position 96, a request for 16384 bytes
    // yields 4, the first being 96 * 31 mod 251 = 215. At the end n is 0.
    qint64 readData(char* data, qint64 maxlen) override
    {
        const qint64 at = pos();
        const qint64 n = std::min(maxlen, size_ - at);
        for (qint64 k = 0; k < n; ++k) data[k] = char(((at + k) * 31) % 251);
        return n;
    }
    // QIODevice declares this pure virtual, so it has to exist. -1 reports the error, as the
    // device is read-only.
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    qint64 size_;
};

// QByteArray::fromHex skips characters that are not hex digits, so "0a 0b" and "0a0b" give the
// same two bytes and a typing slip raises no error.
QByteArray parseHex(const QString& hex) { return QByteArray::fromHex(hex.toLatin1()); }

// Both sources of failures end here, the JSON "failures" object and --fail, so the defaults and
// the check of the kind are the same for both. A misspelt kind raises while the settings are read,
// before any call could miss its failure.
Failure parseFailure(const QJsonObject& o)
{
    Failure f;
    f.kind = o.value(QLatin1String("kind")).toString();
    f.code = o.value(QLatin1String("code")).toInt(1);
    // "text" wins over "message". The second name lets a raise failure be written with the word
    // that fits an exception.
    f.text = o.value(QLatin1String("text")).toString(o.value(QLatin1String("message")).toString());
    f.className = o.value(QLatin1String("class")).toString(QStringLiteral("EAgentError"));
    f.bytes = parseHex(o.value(QLatin1String("bytes")).toString());
    f.delayMs = o.value(QLatin1String("ms")).toInt(0);
    f.size = qint64(o.value(QLatin1String("size")).toDouble(100));
    f.extra = qint64(o.value(QLatin1String("extra")).toDouble(0));
    // A new kind must be added to this list and also handled. serve() has branches for false,
    // raise, drop, hang, malformed and delay; the remaining kinds have none there and are left to
    // misbehave().
    static const QStringList kinds = {"false", "raise",   "drop",  "hang",      "malformed", "delay", "overlong",
                                      "short", "trickle", "stall", "callbacks", "deep",      "wide"};
    if (!kinds.contains(f.kind)) throw Exception(QStringLiteral("unknown failure kind '%1'").arg(f.kind));
    return f;
}

// "--fail Method=kind[:a[:b]]": false:code:text, raise:Class:message,
// malformed:hex, delay:ms, wide:bytes.
std::pair<QString, Failure> parseFailureArg(const QString& arg)
{
    const qsizetype eq = arg.indexOf(QLatin1Char('='));
    // The test is <= 0 so that an empty method name ("=drop") is refused along with a missing "=".
    if (eq <= 0) throw Exception(QStringLiteral("--fail takes Method=kind[:...], not '%1'").arg(arg));
    const QString method = arg.left(eq);
    const QStringList parts = arg.mid(eq + 1).split(QLatin1Char(':'));
    QJsonObject o{{"kind", parts.value(0)}};
    const QString kind = parts.value(0);
    if (kind == QLatin1String("false")) {
        o["code"] = parts.value(1, QStringLiteral("1")).toInt();
        // The text was cut at every colon, so the rest is joined again. "Run=false:5:disk: full"
        // gives code 5 and the text "disk: full".
        o["text"] = parts.mid(2).join(QLatin1Char(':'));
    } else if (kind == QLatin1String("raise")) {
        o["class"] = parts.value(1, QStringLiteral("EAgentError"));
        o["message"] = parts.mid(2).join(QLatin1Char(':'));
    } else if (kind == QLatin1String("malformed")) {
        o["bytes"] = parts.value(1);
    } else if (kind == QLatin1String("delay")) {
        o["ms"] = parts.value(1).toInt();
    } else if (kind == QLatin1String("wide")) {
        o["size"] = parts.value(1).toDouble();
    }
    // A kind without a branch above ignores what follows its name and takes parseFailure's
    // defaults, size 100 and extra 0. Other values for such a kind can only come from the JSON
    // file.
    return {method, parseFailure(o)};
}

// The contents are taken whole, with no trimming, so a line end at the end of the file is part of
// the password and changes its encoding.
QString readPasswordFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) throw Exception(QStringLiteral("cannot read the password file %1").arg(path));
    // Read as the client reads it: in the ANSI code page.
    return kx::fromAnsi(f.readAll());
}

const char kUsage[] =
    "usage: standinagent [--config FILE.json] [--port N] [--platform P] [--accept-platform P]...\n"
    "       [--version MAJOR.MINOR] [--generation 1|2] [--scratch-dir D] [--sdk-root D]\n"
    "       [--password-file F] [--challenges N] [--debug-with-port true|false] [--fixtures D]\n"
    "       [--record FILE] [--session-record FILE] [--env NAME=VALUE]... [--fail Method=kind[:...]]...\n"
    "The password itself is only taken from the JSON file (\"password\"), never from the command line.";

} // namespace

// setLastError and ConnState are local to this source file. This is the way in for the agent's
// methods that live in other ones, such as Run and Debug.
void setAgentLastError(TRUDServerCall& c, int code, const QString& text) { setLastError(c, code, text); }

// The work runs later, from ConnState's destructor. Whatever it captures must still be valid when
// the connection ends, and it must not throw.
void atConnectionEnd(TRUDServerCall& c, std::function<void()> work) { state(c).endHooks.push_back(std::move(work)); }

// Arguments are applied from left to right and a later one overrides an earlier one, the config
// file counting at the place where it is named. If the file sets port 2, "--port 1 --config f"
// ends with 2 and "--config f --port 1" with 1. Accepted platforms are the exception, since they
// add up. Choices that depend on several arguments wait until the loop is done.
Settings parseSettings(const QStringList& arguments)
{
    Settings s;
    QString passwordFile;
    QString password;
    bool havePassword = false;
    auto applyJson = [&](const QJsonObject& o) {
        // The whole object is kept as well, because methods read further keys straight from
        // settings_.config, for example "iosLaunchers" and "debugPort". The merge is by top-level
        // key: a second config file with "iosLaunchers" replaces the first one's object entirely.
        for (auto it = o.begin(); it != o.end(); ++it) s.config.insert(it.key(), it.value());
        if (o.contains("port")) s.port = o["port"].toInt();
        if (o.contains("platform")) s.platform = o["platform"].toString();
        if (o.contains("acceptPlatforms"))
            for (const auto& v : o["acceptPlatforms"].toArray()) s.acceptPlatforms << v.toString();
        if (o.contains("version")) {
            // value() gives an empty string for a missing part and toInt() makes that 0, so "12.3"
            // becomes 12 and 3 while "12" becomes 12 and 0.
            const QStringList v = o["version"].toString().split(QLatin1Char('.'));
            s.majorVersion = v.value(0).toInt();
            s.minorVersion = v.value(1).toInt();
        }
        if (o.contains("generation")) s.generation = o["generation"].toInt();
        if (o.contains("scratchDir")) s.scratchDir = o["scratchDir"].toString();
        if (o.contains("sdkRoot")) s.sdkRoot = o["sdkRoot"].toString();
        if (o.contains("password")) {
            // The password is only remembered here. Its encoding waits for the end of
            // parseSettings, since a later argument may still name a password file, which takes
            // precedence.
            password = o["password"].toString();
            havePassword = true;
        }
        if (o.contains("passwordFile")) passwordFile = o["passwordFile"].toString();
        if (o.contains("challenges")) s.challenges = o["challenges"].toInt();
        if (o.contains("debugWithPort")) s.debugWithPort = o["debugWithPort"].toBool();
        if (o.contains("fixtures")) s.fixtures = o["fixtures"].toString();
        if (o.contains("record")) s.record = o["record"].toString();
        if (o.contains("sessionRecord")) s.sessionRecord = o["sessionRecord"].toString();
        // A missing key reads as an empty object through the const reference, so the three loops
        // from here on need no contains() test.
        const QJsonObject env = o["environment"].toObject();
        for (auto it = env.begin(); it != env.end(); ++it) s.environment.insert(it.key(), it.value().toString());
        const QJsonObject fails = o["failures"].toObject();
        for (auto it = fails.begin(); it != fails.end(); ++it)
            s.failures.insert(it.key(), parseFailure(it.value().toObject()));
        const QJsonObject scripts = o["scripts"].toObject();
        for (auto it = scripts.begin(); it != scripts.end(); ++it) s.scripts.insert(it.key(), it.value().toObject());
    };
    for (int i = 0; i < arguments.size(); ++i) {
        const QString a = arguments[i];
        // Taking a value also moves i past it, so the loop does not treat it as the next argument.
        // Each branch must therefore call this once at most.
        auto value = [&]() -> QString {
            if (i + 1 >= arguments.size())
                throw Exception(QStringLiteral("%1 needs a value\n%2").arg(a, QLatin1String(kUsage)));
            return arguments[++i];
        };
        if (a == QLatin1String("--config")) {
            const QString path = value();
            QFile f(path);
            if (!f.open(QIODevice::ReadOnly)) throw Exception(QStringLiteral("cannot read %1").arg(path));
            QJsonParseError err{};
            const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &err);
            // Text that fails to parse leaves an empty document, so this one test catches broken
            // JSON and also valid JSON whose top level is something else, such as an array.
            if (!doc.isObject())
                throw Exception(QStringLiteral("%1 is not a JSON object (%2)").arg(path, err.errorString()));
            applyJson(doc.object());
        } else if (a == QLatin1String("--port")) {
            s.port = value().toInt();
        } else if (a == QLatin1String("--platform")) {
            s.platform = value();
        } else if (a == QLatin1String("--accept-platform")) {
            s.acceptPlatforms << value();
        } else if (a == QLatin1String("--version")) {
            const QStringList v = value().split(QLatin1Char('.'));
            s.majorVersion = v.value(0).toInt();
            s.minorVersion = v.value(1).toInt();
        } else if (a == QLatin1String("--generation")) {
            s.generation = value().toInt();
        } else if (a == QLatin1String("--scratch-dir")) {
            s.scratchDir = value();
        } else if (a == QLatin1String("--sdk-root")) {
            s.sdkRoot = value();
        } else if (a == QLatin1String("--password-file")) {
            passwordFile = value();
        } else if (a == QLatin1String("--challenges")) {
            s.challenges = value().toInt();
        } else if (a == QLatin1String("--debug-with-port")) {
            // Only the exact word "true" turns this on. Any other value, "TRUE" and "1" included,
            // turns it off without an error.
            s.debugWithPort = value() == QLatin1String("true");
        } else if (a == QLatin1String("--fixtures")) {
            s.fixtures = value();
        } else if (a == QLatin1String("--record")) {
            s.record = value();
        } else if (a == QLatin1String("--session-record")) {
            s.sessionRecord = value();
        } else if (a == QLatin1String("--env")) {
            const QString kv = value();
            const qsizetype eq = kv.indexOf(QLatin1Char('='));
            // Only the first "=" separates, so "A=b=c" sets A to "b=c". "A=" sets an empty value,
            // and "=b" is refused because the name would be empty.
            if (eq <= 0) throw Exception(QStringLiteral("--env takes NAME=VALUE"));
            s.environment.insert(kv.left(eq), kv.mid(eq + 1));
        } else if (a == QLatin1String("--fail")) {
            const auto [method, failure] = parseFailureArg(value());
            s.failures.insert(method, failure);
        } else {
            throw Exception(QStringLiteral("unknown argument '%1'\n%2").arg(a, QLatin1String(kUsage)));
        }
    }
    // Checked after the loop so that it covers the JSON file as well as the command line. The
    // value decides which form of VerifyPlatform is registered.
    if (s.generation != 1 && s.generation != 2) throw Exception(QStringLiteral("--generation is 1 or 2"));
    // The fallback has to wait until all arguments are read, because --platform may come after
    // --config. With nothing listed, the agent accepts just its own platform.
    if (s.acceptPlatforms.isEmpty()) s.acceptPlatforms << s.platform;
    // The client sends the double encoding of a password, or the encoding
    // of a password file's contents.
    if (!passwordFile.isEmpty()) {
        // A password file wins over a "password" from JSON, whichever was given last. Its contents
        // are encoded once and the JSON password twice, so the same password given in the two ways
        // leads to different expected values.
        s.hasPassword = true;
        s.expectedPassword = agentEncrypt(readPasswordFile(passwordFile));
    } else if (havePassword) {
        s.hasPassword = true;
        s.expectedPassword = agentEncrypt(agentEncrypt(password));
    }
    return s;
}

// settings_ must be filled before buildRegistry runs, as the table depends on
// settings_.generation. The registered handlers and the connect hook keep this object's address,
// so it must stay where it is and outlive the server that uses them.
StandInAgent::StandInAgent(Settings settings) : settings_(std::move(settings)) { buildRegistry(); }

TRUDServerOptions StandInAgent::serverOptions()
{
    TRUDServerOptions o;
    o.serverName = QStringLiteral("Outrider stand-in");
    o.onConnect = [this](TRUDServerSession& session) {
        // Without a configured password the property is not looked at and every connection is
        // accepted.
        const bool accepted =
            !settings_.hasPassword
            || sameSecret(session.Property(QStringLiteral("DSAuthenticationPassword")), settings_.expectedPassword);
        // The properties in the order they came, the password's value left out.
        QJsonArray props;
        for (const auto& p : session.Properties()) {
            // The name is compared without regard to case, so a password sent under another
            // spelling is not written out either. The record only gets true or false for whether a
            // value came with it.
            const bool secret = p.first.compare(QLatin1String("DSAuthenticationPassword"), Qt::CaseInsensitive) == 0;
            props.append(QJsonArray{p.first, secret ? QJsonValue(!p.second.isEmpty()) : QJsonValue(p.second)});
        }
        // The event is recorded before the refusal below is thrown. Otherwise a refused connection
        // would leave no trace in the session record.
        recordSession(QJsonObject{{"event", "connect"}, {"properties", props}, {"accepted", accepted}});
        if (!accepted)
            throw EAgentError(QStringLiteral("EAgentAuthenticationError"),
                              QStringLiteral("Connection refused: invalid password"));
    };
    return o;
}

// Each event becomes one line of compact JSON, appended to the file. The file is opened anew for
// each line, so it can be read while the agent runs. If it cannot be opened, the line is dropped
// and the call goes on.
void StandInAgent::recordSession(const QJsonObject& line)
{
    if (settings_.sessionRecord.isEmpty()) return;
    std::lock_guard l(recordMutex_);
    QFile f(settings_.sessionRecord);
    if (f.open(QIODevice::WriteOnly | QIODevice::Append))
        f.write(QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n');
}

void StandInAgent::record(const QJsonObject& line)
{
    if (settings_.record.isEmpty()) return;
    // The same mutex guards recordSession, so lines from calls on different threads stay whole
    // even when both settings name one file.
    std::lock_guard l(recordMutex_);
    QFile f(settings_.record);
    if (f.open(QIODevice::WriteOnly | QIODevice::Append))
        f.write(QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n');
}

// Wraps a method in the checks common to all: first the login, then a configured failure, then the
// handler itself. "TServerMethods.PutFile" is shortened to "PutFile", which is the key that
// "failures", --fail and "scripts" use.
TRUDServerHandler StandInAgent::serve(const QString& name, std::function<void(TRUDServerCall&)> handler,
                                      bool needsLogin)
{
    const QString shortName = name.section(QLatin1Char('.'), 1);
    return [this, shortName, handler = std::move(handler), needsLogin](TRUDServerCall& c) {
        // The login matters only when challenges are configured. Methods registered with
        // needsLogin false pass in any case, since a client needs them to log in at all.
        if (needsLogin && settings_.challenges > 0 && !state(c).loggedIn)
            throw EAgentError(QStringLiteral("EAgentAuthenticationError"),
                              QStringLiteral("Not authenticated: SetAddress must answer the challenges first"));
        auto f = settings_.failures.constFind(shortName);
        if (f != settings_.failures.constEnd()) {
            const Failure& failure = f.value();
            if (failure.kind == QLatin1String("false")) {
                setLastError(c, failure.code, failure.text);
                return; // the result stays null: false, empty, no list
            }
            if (failure.kind == QLatin1String("raise")) throw EAgentError(failure.className, failure.text);
            if (failure.kind == QLatin1String("drop")) c.DropConnection();
            if (failure.kind == QLatin1String("hang")) c.NeverAnswer();
            // The configured bytes go to the client in place of an answer. The built-in sequence
            // stands in when none were given, so "--fail Run=malformed" works without an argument.
            if (failure.kind == QLatin1String("malformed"))
                c.SendRawAndStall(failure.bytes.isEmpty() ? QByteArray::fromHex("7fffffff06") : failure.bytes);
            // Unlike the branches before it, a delay does not replace the call: it blocks the
            // calling thread for the given time and then goes on below.
            if (failure.kind == QLatin1String("delay"))
                std::this_thread::sleep_for(std::chrono::milliseconds(failure.delayMs));
            // True means that the call has been dealt with, so the handler must not run as well.
            if (misbehave(c, failure)) return;
        }
        handler(c);
    };
}

// The order of the parameters is a contract with the handlers, which read and write them by index.
// Run, for example, uses 9 for its callback and 10 for its result. Inserting or moving a parameter
// here means renumbering the handler, and clients have to see the same signature.
void StandInAgent::buildRegistry()
{
    using D = TRUDParameterDirection;
    using T = TRUDDataType;
    auto S = [](const char* n) { return ParamInfo{QLatin1String(n), D::In, T::WideString}; };
    auto I = [](const char* n) { return ParamInfo{QLatin1String(n), D::In, T::Int32}; };
    auto L = [](const char* n) { return ParamInfo{QLatin1String(n), D::In, T::Int64}; };
    auto B = [](const char* n) { return ParamInfo{QLatin1String(n), D::In, T::Boolean}; };
    auto St = [](const char* n) { return ParamInfo{QLatin1String(n), D::In, T::Stream}; };
    auto J = [](const char* n) { return ParamInfo{QLatin1String(n), D::In, T::JsonValue}; };
    auto Cb = [](const char* n) { return ParamInfo{QLatin1String(n), D::In, T::Callback}; };
    // An out parameter carries nothing from the client, so recordCall and scripted leave it out of
    // the recorded input.
    auto out = [](ParamInfo p) {
        p.direction = D::Out;
        return p;
    };
    // A var parameter goes both ways. SetSDKPath reads the SDK's name from index 1 and then
    // overwrites the same index with the full path.
    auto var = [](ParamInfo p) {
        p.direction = D::InOut;
        return p;
    };
    auto ret = [](T t) { return ParamInfo{QStringLiteral("ReturnParameter"), D::Return, t}; };

    using Handler = void (StandInAgent::*)(TRUDServerCall&);
    // A null handler makes the method answer from the scripts in the settings. In both cases
    // serve() adds the login check and the failures, and the login is required unless the entry
    // says otherwise.
    auto add = [&](const char* method, QList<ParamInfo> params, Handler h, bool needsLogin = true) {
        const QString name = QString::fromLatin1(method);
        std::function<void(TRUDServerCall&)> body;
        if (h) body = [this, h](TRUDServerCall& c) { (this->*h)(c); };
        else body = [this](TRUDServerCall& c) { scripted(c); };
        registry_.Add(name, params, serve(name, std::move(body), needsLogin));
    };

    // File transfer.
    add("TServerMethods.PutFile",
        {S("Dir"), S("Name"), I("TSDate"), I("TSTime"), L("Size"), St("Stream"), I("Flags"), ret(T::Boolean)},
        &StandInAgent::PutFile);
    add("TServerMethods.PutFileEx",
        {S("Dir"), S("Name"), I("TSDate"), I("TSTime"), L("Size"), St("Stream"), I("Flags"), Cb("Callback"),
         ret(T::Boolean)},
        &StandInAgent::PutFileEx);
    add("TServerMethods.PutRemoteFile",
        {S("Dir"), S("Name"), I("TSDate"), I("TSTime"), L("Size"), S("Path"), ret(T::Boolean)},
        &StandInAgent::PutRemoteFile);
    add("TServerMethods.PutRemoteFileEx",
        {S("Dir"), S("Name"), I("TSDate"), I("TSTime"), L("Size"), S("Path"), Cb("Callback"), ret(T::Boolean)},
        &StandInAgent::PutRemoteFileEx);
    add("TServerMethods.GetFile",
        {S("Path"), I("TSDate"), I("TSTime"), var(L("Size")), B("NeedTranslation"), ret(T::Stream)},
        &StandInAgent::GetFile);
    add("TServerMethods.ListFiles", {S("Dir"), I("Attr"), B("IncludesTimeStamp"), ret(T::JsonValue)},
        &StandInAgent::ListFiles);
    add("TServerMethods.ListFilesEx", {S("Dir"), I("Attr"), J("FilterList"), ret(T::JsonValue)},
        &StandInAgent::ListFilesEx);
    add("TServerMethods.RemoveFile", {S("Path"), ret(T::Boolean)}, &StandInAgent::RemoveFile);
    add("TServerMethods.RemoveFileEx", {S("Path"), Cb("Callback"), ret(T::Boolean)}, &StandInAgent::RemoveFileEx);
    add("TServerMethods.RemoveFiles", {S("Dir"), B("IncludeSubDir"), J("FilterList"), ret(T::Boolean)},
        &StandInAgent::RemoveFiles);
    add("TServerMethods.RemoveFilesEx",
        {S("Dir"), B("IncludeSubDir"), J("FilterList"), Cb("Callback"), ret(T::Boolean)}, &StandInAgent::RemoveFilesEx);
    add("TServerMethods.CleanDir", {S("Dir"), St("Stream"), ret(T::Boolean)}, &StandInAgent::CleanDir);
    add("TServerMethods.CleanDirEx", {S("Dir"), St("Stream"), Cb("Callback"), ret(T::Boolean)},
        &StandInAgent::CleanDirEx);
    add("TServerMethods.FileExists",
        {var(S("Path")), out(I("TSDate")), out(I("TSTime")), out(L("Size")), out(I("Attr")), out(B("NeedTranslation")),
         ret(T::Boolean)},
        &StandInAgent::FileExists);
    add("TServerMethods.FileExistsEx",
        {S("Dir"), S("Name"), out(I("TSDate")), out(I("TSTime")), out(L("Size")), I("Flags"), ret(T::Boolean)},
        &StandInAgent::FileExistsEx);
    add("TServerMethods.GetSymLinkInfo", {S("Path"), ret(T::JsonValue)}, &StandInAgent::GetSymLinkInfo);
    add("TServerMethods.GetSymLinkTargetPath", {S("Path"), out(S("TargetPath")), ret(T::Boolean)},
        &StandInAgent::GetSymLinkTargetPath);
    add("TServerMethods.CreateSymLink", {S("Path"), S("LinkPath"), ret(T::Boolean)}, &StandInAgent::CreateSymLink);
    // The generations differ by ServerMinorVersion, which moves ScratchDir from index 3 to index 4
    // and the result from 4 to 5. VerifyPlatform branches on the same setting, so the two must be
    // changed together.
    if (settings_.generation == 1)
        add("TServerMethods.VerifyPlatform",
            {S("APlatform"), out(S("ServerPlatform")), out(I("ServerMajorVersion")), out(S("ScratchDir")),
             ret(T::Boolean)},
            &StandInAgent::VerifyPlatform);
    else
        add("TServerMethods.VerifyPlatform",
            {S("APlatform"), out(S("ServerPlatform")), out(I("ServerMajorVersion")), out(I("ServerMinorVersion")),
             out(S("ScratchDir")), ret(T::Boolean)},
            &StandInAgent::VerifyPlatform);
    add("TServerMethods.DirExists", {S("Directory"), ret(T::Boolean)}, &StandInAgent::DirExists);
    add("TServerMethods.ExpandPath", {S("Path"), out(S("NewPath")), ret(T::Boolean)}, &StandInAgent::ExpandPath);
    add("TServerMethods.ExpandAllPaths", {S("Paths"), out(S("NewPaths")), ret(T::Boolean)},
        &StandInAgent::ExpandAllPaths);
    // Run, environment, debugging.
    add("TServerMethods.Run",
        {S("Dir"), S("Name"), S("Params"), S("WorkDir"), J("EnvList"), S("Launcher"), S("UserName"), out(I("Pid")),
         out(S("CommandFile")), Cb("Callback"), ret(T::Boolean)},
        &StandInAgent::Run);
    add("TServerMethods.Debug",
        {S("UserName"), B("Proc32"), I("SocketId"), I("ClientId"), out(I("Port")), out(I("Id")), ret(T::Boolean)},
        &StandInAgent::Debug);
    add("TServerMethods.GetDebugWithPort", {ret(T::Boolean)}, &StandInAgent::GetDebugWithPort);
    add("TServerMethods.GetEnv", {S("Name"), ret(T::WideString)}, &StandInAgent::GetEnv);
    add("TServerMethods.GetEnvEx", {ret(T::JsonValue)}, &StandInAgent::GetEnvEx);
    add("TServerMethods.SetEnvEx", {S("Name"), S("Value"), ret(T::Boolean)}, &StandInAgent::SetEnvEx);
    // Session.
    add("TServerMethods.SetName", {S("Name")}, &StandInAgent::SetName, false);
    add("TServerMethods.SetSDKPath", {S("SDKPath"), var(S("SDKPathEx")), ret(T::Boolean)}, &StandInAgent::SetSDKPath);
    // SetAddress is the login, so it cannot require one. SetName is open for the same reason: it
    // has to come first, because the expected answers contain the name it stored.
    add("TServerMethods.SetAddress", {S("Address"), Cb("Callback")}, &StandInAgent::SetAddress, false);
    add("TServerMethods.SetSupportSymLink", {B("SupportSymLink")}, &StandInAgent::SetSupportSymLink);
    add("TServerMethods.GetLastError", {out(I("ErrorCode")), ret(T::WideString)}, &StandInAgent::GetLastError, false);
    add("DSAdmin.ClearResources", {ret(T::Boolean)}, &StandInAgent::ClearResources, false);
    // Devices, SDKs, provisioning, packaging.
    add("TServerMethods.GetXcodeSDKs", {ret(T::JsonValue)}, &StandInAgent::GetXcodeSDKs);
    add("TServerMethods.GetDevices", {B("Device"), ret(T::JsonValue)}, &StandInAgent::GetDevices);
    add("TServerMethods.GetProvisionProfiles", {S("DeviceId"), I("Kind"), ret(T::JsonValue)},
        &StandInAgent::GetProvisionProfiles);
    // PackagingCommand serves several methods with different parameter lists, so an index has no
    // fixed meaning there: 1 is Identity in this method and DebugSymbolPath in the next.
    add("TServerMethods.CodeSignApplication",
        {S("Path"), S("Identity"), S("Entitlement"), B("NotarizeApp"), ret(T::Boolean)},
        &StandInAgent::PackagingCommand);
    add("TServerMethods.CreateDebugSymbolBundle", {S("Path"), S("DebugSymbolPath"), ret(T::Boolean)},
        &StandInAgent::PackagingCommand);
    add("TServerMethods.CreateIPhoneArchiveFile",
        {S("Path"), S("ArchivePath"), S("Identity"), S("ProfilePath"), I("Kind"), ret(T::Boolean)},
        &StandInAgent::PackagingCommand);
    add("TServerMethods.CreateProductArchiveFile",
        {S("Path"), S("InstallPath"), S("ArchivePath"), S("Identity"), ret(T::Boolean)},
        &StandInAgent::PackagingCommand);
    add("TServerMethods.InstallIPhoneArchiveFile", {S("Path"), S("DeviceId"), ret(T::Boolean)},
        &StandInAgent::PackagingCommand);
    add("TServerMethods.GetDeveloperID",
        {S("ProfilePathOrCertificate"), B("IsCertificate"), out(S("DeveloperID")), ret(T::Boolean)},
        &StandInAgent::GetDeveloperID);
    add("TServerMethods.NotarizeApplication",
        {S("Path"), S("BundleId"), S("UserName"), S("Password"), Cb("Callback"), out(S("UUID")), ret(T::Boolean)},
        &StandInAgent::NotarizeApplication);
    add("TServerMethods.GetNotarizationInfo",
        {S("UUID"), S("UserName"), S("Password"), out(I("StatusCode")), out(S("LogFileURL")), ret(T::Boolean)},
        &StandInAgent::GetNotarizationInfo);
    add("TServerMethods.StapleApplication", {S("Path"), S("OutPath"), ret(T::Boolean)},
        &StandInAgent::PackagingCommand);
    add("TServerMethods.CreateUniversalFile",
        {S("SourcePath1"), S("SourcePath2"), S("UniversalPath"), B("KeepSource"), ret(T::Boolean)},
        &StandInAgent::PackagingCommand);
    // Debugger relay.
    add("TServerMethods.GDBStart",
        {S("LauncherPath"), I("PrepCommandId"), I("KernelType"), out(I("Id")), out(L("EntryPoint")),
         out(L("Capabilities")), ret(T::Boolean)},
        &StandInAgent::GDBStart);
    add("TServerMethods.GDBStop", {I("Id"), ret(T::Boolean)}, &StandInAgent::GDBStop);
    add("TServerMethods.GDBInterrupt", {I("Id"), I("Pid"), ret(T::Boolean)}, &StandInAgent::GDBInterrupt);
    add("TServerMethods.GDBLog", {I("Id"), S("Value"), B("IncludeCRLF"), ret(T::Boolean)}, &StandInAgent::GDBLog);
    add("TServerMethods.GDBTerminate", {I("Id"), I("Pid"), ret(T::Boolean)}, &StandInAgent::GDBTerminate);
    add("TServerMethods.GDBSendRequest", {I("Id"), S("Request"), ret(T::Boolean)}, &StandInAgent::GDBSendRequest);
    add("TServerMethods.GDBGetReply", {I("Id"), out(S("Reply")), ret(T::Boolean)}, &StandInAgent::GDBGetReply);
    add("TServerMethods.GDBGetLastError", {I("Id"), B("ReadError"), out(I("ErrorCode")), ret(T::WideString)},
        &StandInAgent::GDBGetLastError);
    add("TServerMethods.GetIOSLauncher", {S("DeviceFamily"), B("Debug"), ret(T::WideString)},
        &StandInAgent::GetIOSLauncher);
}

// ---- methods not served for real: scripts ------------------------------------

void StandInAgent::scripted(TRUDServerCall& c)
{
    const QString shortName = c.Method().name.section(QLatin1Char('.'), 1);
    auto it = settings_.scripts.constFind(shortName);
    // Without a script the result stays null and the reason is left for GetLastError. Nothing is
    // recorded for such a call.
    if (it == settings_.scripts.constEnd()) {
        setLastError(c, 1, QStringLiteral("%1 is not served by this agent").arg(c.Method().name));
        return;
    }
    const QJsonObject script = it.value();
    QJsonObject line{{"method", shortName}};
    QJsonObject in;
    int callbackIdx = -1;
    int streamIdx = -1;
    for (int i = 0; i < c.ParamCount(); ++i) {
        const ParamInfo& p = c.Method().params[i];
        if (p.direction == TRUDParameterDirection::Out || p.direction == TRUDParameterDirection::Return) continue;
        switch (p.dataType) {
        case TRUDDataType::WideString: in[p.name] = c.GetString(i); break;
        case TRUDDataType::Int32: in[p.name] = c.GetInt32(i); break;
        case TRUDDataType::Int64: in[p.name] = double(c.GetInt64(i)); break;
        case TRUDDataType::Boolean: in[p.name] = c.GetBool(i); break;
        case TRUDDataType::JsonValue: in[p.name] = c.GetJson(i); break;
        case TRUDDataType::Callback:
            in[p.name] = c.HasCallback(i);
            // Only a callback the client really passed counts. Without one, callbackIdx stays -1
            // and both the progress reports and the scripted callbacks are skipped.
            if (c.HasCallback(i)) callbackIdx = i;
            break;
        case TRUDDataType::Stream:
            in[p.name] = !c.IsNull(i);
            if (!c.IsNull(i)) streamIdx = i;
            break;
        default: break;
        }
    }
    line["in"] = in;
    QJsonArray replies;
    bool stopped = false;
    if (streamIdx >= 0) {
        // Consume the input stream in blocks, reporting progress as uploads do.
        QIODevice* s = c.GetStream(streamIdx);
        // Progress needs the script's consent as well as a callback. Otherwise the stream is still
        // read to its end and hashed, only without reports.
        const bool progress = script.value(QLatin1String("progress")).toBool() && callbackIdx >= 0;
        bool silent = false;
        if (progress) {
            // The first report names the folder. Its reply is recorded but does not steer the
            // transfer.
            const QJsonValue r = c.CallBack(callbackIdx, QJsonValue(script.value(QLatin1String("folder")).toString()));
            replies.append(r);
        }
        QCryptographicHash md5(QCryptographicHash::Md5);
        QByteArray buf(16384, Qt::Uninitialized);
        qint64 total = 0;
        for (;;) {
            const qint64 n = s->read(buf.data(), buf.size());
            // Ends the loop at the end of the stream and on a read error alike, so a broken upload
            // shows up as a smaller "bytes" in the record.
            if (n <= 0) break;
            md5.addData(QByteArrayView(buf.constData(), n));
            total += n;
            // Each report is the running total as text. If the reads fill the buffer, 40000 bytes
            // give "16384", "32768" and "40000". The reply "1" goes on, "4" goes on without
            // further reports, and anything else stops the transfer. The block just read is then
            // already part of the total and the hash.
            if (progress && !silent) {
                const QJsonValue r = c.CallBack(callbackIdx, QJsonValue(QString::number(total)));
                replies.append(r);
                const QString t = jsonValueText(r);
                if (t == QLatin1String("4")) silent = true;
                else if (t != QLatin1String("1")) {
                    stopped = true;
                    break;
                }
            }
        }
        line["stream"] = QJsonObject{
            {"bytes", double(total)}, {"md5", QString::fromLatin1(md5.result().toHex())}, {"stopped", stopped}};
    }
    // These calls follow the stream, even one the client stopped, and their replies join the
    // progress replies in one list. In the record the replies therefore stand in the order of the
    // calls.
    if (callbackIdx >= 0)
        for (const auto& arg : script.value(QLatin1String("callbacks")).toArray())
            replies.append(c.CallBack(callbackIdx, arg));
    line["replies"] = replies;
    const QJsonObject outs = script.value(QLatin1String("out")).toObject();
    for (auto o = outs.begin(); o != outs.end(); ++o) {
        const int idx = c.IndexOf(o.key());
        // A name that the method does not have is passed over, so a misspelt "out" entry in a
        // script has no effect.
        if (idx >= 0) setFromJson(c, idx, o.value());
    }
    const int r = resultIndex(c);
    if (r >= 0 && c.Method().params[r].dataType == TRUDDataType::Stream) {
        // "streamBytes" takes precedence over "streamFile". With neither of them the stream result
        // stays null.
        if (script.contains(QLatin1String("streamBytes"))) {
            c.SetStream(r,
                        std::make_unique<PatternDevice>(qint64(script.value(QLatin1String("streamBytes")).toDouble())));
        } else if (script.contains(QLatin1String("streamFile"))) {
            auto f = std::make_unique<QFile>(settings_.fixtures + QLatin1Char('/')
                                             + script.value(QLatin1String("streamFile")).toString());
            // A fixture that cannot be opened leaves the result null instead of raising.
            if (f->open(QIODevice::ReadOnly)) c.SetStream(r, std::move(f));
        }
    } else if (r >= 0 && script.contains(QLatin1String("result"))) {
        // A transfer the client stopped reports false, whatever result the script holds.
        setFromJson(c, r, stopped ? QJsonValue(false) : script.value(QLatin1String("result")));
    }
    if (script.contains(QLatin1String("lastError"))) {
        const QJsonObject e = script.value(QLatin1String("lastError")).toObject();
        setLastError(c, e.value(QLatin1String("code")).toInt(), e.value(QLatin1String("text")).toString());
    }
    // The line is written last, with everything gathered on the way, so an exception from a
    // callback or from setFromJson leaves no line for the call.
    record(line);
}

// ---- served methods --------------------------------------------------------------

void StandInAgent::SetName(TRUDServerCall& c)
{
    state(c).name = c.GetString(0);
    recordSession(QJsonObject{{"event", "SetName"}, {"name", state(c).name}});
}

void StandInAgent::SetAddress(TRUDServerCall& c)
{
    ConnState& st = state(c);
    st.address = c.GetString(0);
    if (settings_.challenges <= 0) {
        // With no challenges configured, giving an address is all the login there is.
        st.loggedIn = true;
        recordSession(
            QJsonObject{{"event", "SetAddress"}, {"address", st.address}, {"answered", 0}, {"loggedIn", true}});
        return;
    }
    // Reset first, so that a connection which was logged in and then fails a second SetAddress
    // does not stay logged in.
    st.loggedIn = false;
    if (!c.HasCallback(1))
        throw EAgentError(QStringLiteral("EAgentAuthenticationError"),
                          QStringLiteral("Authentication failed: no challenge callback"));
    for (int k = 0; k < settings_.challenges; ++k) {
        // The challenge is new in each round, so an earlier answer cannot serve again. It is a
        // 64-bit number as upper-case hex without leading zeros, hence 1 to 16 digits.
        const QString challenge = QString::number(QRandomGenerator::global()->generate64(), 16).toUpper();
        // h mixes the round's own challenge with the client's name. The first round expects h
        // itself. Later rounds expect a second encoding that also covers the address: with
        // challenge "A1", name "n" and address "x", h is the encoding of "A1nA1" and the answer
        // that of "A1" + h + "A1x".
        const QString h = agentEncrypt(challenge + st.name + challenge);
        const QString expected = k == 0 ? h : agentEncrypt(challenge + h + challenge + st.address);
        const QJsonValue answer = c.CallBack(1, QJsonValue(challenge));
        // The type is tested because toString() turns any other JSON value into an empty string.
        // "answered" records k, the number of right answers before this one: a failure in the
        // second round records 1.
        if (!answer.isString() || !sameSecret(answer.toString(), expected)) {
            recordSession(
                QJsonObject{{"event", "SetAddress"}, {"address", st.address}, {"answered", k}, {"loggedIn", false}});
            throw EAgentError(QStringLiteral("EAgentAuthenticationError"), QStringLiteral("Authentication failed"));
        }
    }
    st.loggedIn = true;
    recordSession(QJsonObject{
        {"event", "SetAddress"}, {"address", st.address}, {"answered", settings_.challenges}, {"loggedIn", true}});
}

void StandInAgent::VerifyPlatform(TRUDServerCall& c)
{
    const QString platform = c.GetString(0);
    // The agent's platform, version and scratch directory are filled in before the decision, so a
    // client that is turned down still learns what it reached.
    c.SetString(1, settings_.platform);
    c.SetInt32(2, settings_.majorVersion);
    if (settings_.generation == 1) {
        c.SetString(3, settings_.scratchDir);
    } else {
        c.SetInt32(3, settings_.minorVersion);
        c.SetString(4, settings_.scratchDir);
    }
    const bool ok = settings_.acceptPlatforms.contains(platform);
    if (!ok)
        setLastError(c, 13,
                     QStringLiteral("Platform %1 is not served by this agent (%2)").arg(platform, settings_.platform));
    c.SetBool(resultIndex(c), ok);
}

void StandInAgent::GetLastError(TRUDServerCall& c)
{
    c.SetInt32(0, state(c).lastCode);
    c.SetString(1, state(c).lastText);
}

void StandInAgent::SetSDKPath(TRUDServerCall& c)
{
    const QString name = c.GetString(1);
    // The name is simply put below sdkRoot, so "a.sdk" with the root "/sdks" gives "/sdks/a.sdk".
    // The folder is not looked up and the result is true in any case. An empty name stays empty,
    // since it would otherwise turn into the root with a slash.
    if (!name.isEmpty()) c.SetString(1, settings_.sdkRoot + QLatin1Char('/') + name);
    else c.SetString(1, QString());
    c.SetBool(2, true);
}

void StandInAgent::SetSupportSymLink(TRUDServerCall& c) { state(c).supportSymLink = c.GetBool(0); }

void StandInAgent::GetDebugWithPort(TRUDServerCall& c) { c.SetBool(0, settings_.debugWithPort); }

void StandInAgent::GetEnv(TRUDServerCall& c)
{
    // The environment belongs to the agent, not to a connection, and SetEnvEx on another
    // connection may change it at the same time. An unknown name yields an empty string, which a
    // client cannot tell from a variable set to an empty value.
    std::lock_guard l(envMutex_);
    c.SetString(1, settings_.environment.value(c.GetString(0)));
}

void StandInAgent::GetEnvEx(TRUDServerCall& c)
{
    std::lock_guard l(envMutex_);
    QJsonArray a;
    // Names and values alternate in one flat array: A=1 and B=2 become four elements, each name
    // directly followed by its value.
    for (auto it = settings_.environment.constBegin(); it != settings_.environment.constEnd(); ++it) {
        a.append(it.key());
        a.append(it.value());
    }
    c.SetJson(0, a);
}

void StandInAgent::SetEnvEx(TRUDServerCall& c)
{
    const QString name = c.GetString(0);
    // Only the name is restricted, as "=" is what separates it from the value in an environment
    // entry. The value may contain "=".
    if (name.isEmpty() || name.contains(QLatin1Char('='))) {
        setLastError(c, 2, QStringLiteral("Invalid environment variable name: '%1'").arg(name));
        c.SetBool(2, false);
        return;
    }
    std::lock_guard l(envMutex_);
    // From here on the value reaches every program that Run starts, for whichever connection. Run
    // copies these values first and the call's EnvList after them, so EnvList wins for a name in
    // both.
    settings_.environment.insert(name, c.GetString(1));
    c.SetBool(2, true);
}

void StandInAgent::ClearResources(TRUDServerCall& c) { c.SetBool(0, true); }

bool sameSecret(const QString& a, const QString& b)
{
    // Strings of different length are told apart at once. For equal lengths the loop has no early
    // exit, so its duration does not show where the first difference lies.
    if (a.size() != b.size()) return false;
    ushort diff = 0;
    // Differing bits are gathered with |=, so a later match cannot cancel an earlier mismatch.
    // "ab" against "cb" gives 2 for the first pair and 0 for the second, and diff stays 2.
    for (qsizetype i = 0; i < a.size(); ++i) diff |= ushort(a.at(i).unicode() ^ b.at(i).unicode());
    return diff == 0;
}

} // namespace standin
