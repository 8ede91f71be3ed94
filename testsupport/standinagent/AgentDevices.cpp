// The stand-in agent's Xcode SDK, device and provisioning-profile queries
// and its signing, archive, notarization, stapling and universal-file
// commands.  Lists come from the settings as the flat JSON arrays the agent
// sends (so tests can give short or malformed ones); commands record their
// arguments and succeed.  Injected failures ("failures") apply as to every
// method.
//
// Settings (JSON file):
//   "xcodeSDKs"          the GetXcodeSDKs answer (no key: no list)
//   "devices"            {"devices": [...], "emulators": [...]}: the
//                        GetDevices answer for Device true and false
//   "provisionProfiles"  {"debug": [...], "adhoc": [...], "appstore": [...]}
//                        by build type
//   "developerID"        what GetDeveloperID answers (no key: failure)
//   "notarization"       {"password": the account's password,
//                         "uuid", "statusCode", "logFileURL": the answers}
//
// The notarization password arrives in the reversible encoding and is
// checked against the settings; only whether it matched is recorded.
#include "StandInAgent.h"

#include "remoteagentclient/RACipher.h"

#include <QJsonArray>

using namespace rezaveza;

namespace standin {

namespace {

enum DeviceError {
    devNoList = 3,
    devBadPassword = 4,
    devNoIdentity = 5,
};

} // namespace

void StandInAgent::GetXcodeSDKs(TRUDServerCall& c)
{
    if (answeredByScript(c)) return;
    recordCall(c);
    const QJsonValue list = settings_.config.value(QLatin1String("xcodeSDKs"));
    if (!list.isArray()) {
        setAgentLastError(c, devNoList, QStringLiteral("Xcode is not installed on this host"));
        return;
    }
    c.SetJson(0, list);
    if (list.toArray().size() <= 2) setAgentLastError(c, devNoList, QStringLiteral("No Xcode SDK found"));
}

void StandInAgent::GetDevices(TRUDServerCall& c)
{
    if (answeredByScript(c)) return;
    recordCall(c);
    const bool device = c.GetBool(0);
    const QJsonValue list = settings_.config.value(QLatin1String("devices"))
                                .toObject()
                                .value(QLatin1String(device ? "devices" : "emulators"));
    if (!list.isArray() || list.toArray().isEmpty()) {
        setAgentLastError(c, devNoList,
                          device ? QStringLiteral("No device is connected") : QStringLiteral("No simulator found"));
        if (!list.isArray()) return;
    }
    c.SetJson(1, list);
}

void StandInAgent::GetProvisionProfiles(TRUDServerCall& c)
{
    if (answeredByScript(c)) return;
    recordCall(c);
    static const char* const kinds[] = {"debug", "adhoc", "appstore"};
    const std::int32_t kind = c.GetInt32(1);
    if (kind < 0 || kind > 2) {
        setAgentLastError(c, devNoList, QStringLiteral("Unknown build type %1").arg(kind));
        return;
    }
    const QJsonValue list =
        settings_.config.value(QLatin1String("provisionProfiles")).toObject().value(QLatin1String(kinds[kind]));
    if (!list.isArray() || list.toArray().isEmpty()) {
        setAgentLastError(c, devNoList, QStringLiteral("No provisioning profile for device '%1'").arg(c.GetString(0)));
        if (!list.isArray()) return;
    }
    c.SetJson(2, list);
}

void StandInAgent::PackagingCommand(TRUDServerCall& c)
{
    if (answeredByScript(c)) return;
    recordCall(c);
    c.SetBool(c.ParamCount() - 1, true);
}

void StandInAgent::GetDeveloperID(TRUDServerCall& c)
{
    if (answeredByScript(c)) return;
    recordCall(c);
    const QJsonValue id = settings_.config.value(QLatin1String("developerID"));
    if (!id.isString()) {
        setAgentLastError(c, devNoIdentity, QStringLiteral("No developer identity found in '%1'").arg(c.GetString(0)));
        c.SetBool(3, false);
        return;
    }
    c.SetString(2, id.toString());
    c.SetBool(3, true);
}

namespace {

// Whether the encoded password is the account's (from the settings).
bool passwordAccepted(const QJsonObject& notarization, const QString& encoded)
{
    const QString expected = notarization.value(QLatin1String("password")).toString();
    return !expected.isEmpty() && sameSecret(RACipher::DecryptPassword(encoded), expected);
}

} // namespace

void StandInAgent::NotarizeApplication(TRUDServerCall& c)
{
    if (answeredByScript(c)) return;
    const QJsonObject n = settings_.config.value(QLatin1String("notarization")).toObject();
    const bool accepted = passwordAccepted(n, c.GetString(3));
    QJsonArray replies;
    bool ok = accepted;
    if (!accepted) {
        setAgentLastError(c, devBadPassword,
                          QStringLiteral("The notary service refused the account '%1'").arg(c.GetString(2)));
    } else if (c.HasCallback(4)) {
        replies.append(
            c.CallBack(4, QJsonArray{kProgressContinue, QStringLiteral("Uploading %1").arg(c.GetString(0))}));
        const QJsonValue abort = c.CallBack(4, QJsonArray{kProgressAbort, QString()});
        replies.append(abort);
        if (jsonValueText(abort) == QLatin1String("2")) {
            ok = false;
            setAgentLastError(c, devNoList, QStringLiteral("Notarization of %1 was aborted").arg(c.GetString(0)));
        } else {
            replies.append(c.CallBack(4, QJsonArray{kProgressCompleted, QString()}));
        }
    }
    recordCall(c, {QStringLiteral("Password")}, {{"passwordAccepted", accepted}, {"replies", replies}});
    if (ok) c.SetString(5, n.value(QLatin1String("uuid")).toString());
    c.SetBool(6, ok);
}

void StandInAgent::GetNotarizationInfo(TRUDServerCall& c)
{
    if (answeredByScript(c)) return;
    const QJsonObject n = settings_.config.value(QLatin1String("notarization")).toObject();
    const bool accepted = passwordAccepted(n, c.GetString(2));
    recordCall(c, {QStringLiteral("Password")}, {{"passwordAccepted", accepted}});
    if (!accepted) {
        setAgentLastError(c, devBadPassword,
                          QStringLiteral("The notary service refused the account '%1'").arg(c.GetString(1)));
        c.SetBool(5, false);
        return;
    }
    c.SetInt32(3, n.value(QLatin1String("statusCode")).toInt());
    c.SetString(4, n.value(QLatin1String("logFileURL")).toString());
    c.SetBool(5, true);
}

} // namespace standin
