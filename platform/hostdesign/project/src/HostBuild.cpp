// The host's MSBuild invocation: in-process targets by name, the lock and
// the property string's escaping.
#include "hostdesign/HostBuild.h"

#include "hostdesign/MSBuild.h"
#include "hostdesign/MSBuildEval.h"
#include "hostdesign/RemoteProfileAPI.h"
#include "hostdesign/ToolsAPI.h"
#include "rtl/Exceptions.h"
#include "rtl/Paths.h"

#include <QDir>
#include <QHash>

namespace {
QHash<QString, TMSBuildTarget>& targets()
{
    static QHash<QString, TMSBuildTarget> t;
    return t;
}
bool HostDeployTarget(const IPtr<IOTAProject>& Project, const QMap<QString, QString>& Properties, const TBuildControl&,
                      int);
// The host's own targets, used when none of that name was set.
TMSBuildTarget builtInTarget(const QString& Name)
{
    if (Name == QLatin1String("Deploy")) return &HostDeployTarget;
    return {};
}
// The characters MSBuild gives a meaning in project-file text.
bool isMSBuildSpecial(QChar c)
{
    return c == u'%' || c == u'$' || c == u'@' || c == u'\'' || c == u';' || c == u'?' || c == u'*';
}
// In the property string "=" and line breaks separate too.
bool needsEscape(QChar c) { return isMSBuildSpecial(c) || c == u'=' || c.unicode() < 0x20; }

template <class Pred>
QString escapeAs(const QString& Value, Pred escaped)
{
    QString r;
    r.reserve(Value.size());
    for (QChar c : Value) {
        if (escaped(c)) r += QStringLiteral("%%1").arg(c.unicode(), 2, 16, QLatin1Char('0')).toUpper();
        else r += c;
    }
    return r;
}
int hexValue(QChar c)
{
    if (c >= u'0' && c <= u'9') return c.unicode() - '0';
    if (c >= u'a' && c <= u'f') return c.unicode() - 'a' + 10;
    if (c >= u'A' && c <= u'F') return c.unicode() - 'A' + 10;
    return -1;
}
} // namespace

std::recursive_mutex& Comtypes()
{
    static std::recursive_mutex m;
    return m;
}

QString MSBuildEscape(const QString& Value) { return escapeAs(Value, needsEscape); }

QString MSBuildEscapeText(const QString& Value) { return escapeAs(Value, isMSBuildSpecial); }

QString MSBuildUnescape(const QString& Value)
{
    QString r;
    for (int i = 0; i < Value.size(); ++i) {
        if (Value[i] == u'%' && i + 2 < Value.size()) {
            const int hi = hexValue(Value[i + 1]), lo = hexValue(Value[i + 2]);
            if (hi >= 0 && lo >= 0) {
                r += QChar(hi * 16 + lo);
                i += 2;
                continue;
            }
        }
        r += Value[i];
    }
    return r;
}

QMap<QString, QString> ParseMSBuildProperties(const QString& Properties)
{
    QMap<QString, QString> r;
    for (const QString& part : Properties.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const int eq = part.indexOf(QLatin1Char('='));
        if (eq <= 0) continue;
        r.insert(part.left(eq).trimmed(), MSBuildUnescape(part.mid(eq + 1)));
    }
    return r;
}

bool InvokeMSBuild(const IPtr<IOTAProject>& Project, const QString& Target, const QString& Properties,
                   TBuildControl& Control, int Verbosity, const QString&)
{
    const auto messages = Supports<IOTAMessageServices>(KestrixIDEServices());
    if (Control.ClearMessages && messages) messages->ClearToolMessages(0);
    const TMSBuildTarget target = targets().contains(Target) ? targets().value(Target) : builtInTarget(Target);
    if (!Project || !target) {
        if (messages)
            messages->AddToolMessage(Project ? Project->GetFileName() : QString(),
                                     QStringLiteral("The target \"%1\" does not exist in the project.").arg(Target),
                                     QStringLiteral("MSBuild"), 0, 0, 0);
        return false;
    }
    return target(Project, ParseMSBuildProperties(Properties), Control, Verbosity);
}

namespace kx {
void setMSBuildTarget(const QString& Name, TMSBuildTarget Target)
{
    if (Target) targets().insert(Name, std::move(Target));
    else targets().remove(Name);
}
} // namespace kx

// ---- the host's "Deploy" target ---------------------------------------------------

namespace {

const QString kLocalAgentProfile = QStringLiteral("@pqh_@@bjfeb_@@@bkxjmen_zjzc");

// True when a relative remote folder ("\" or "/" separators) climbs above
// where it starts once "." and ".." are resolved.
bool leavesRemoteRoot(const QString& RemoteDir)
{
    int depth = 0;
    for (const QString& part :
         QString(RemoteDir).replace(QLatin1Char('\\'), QLatin1Char('/')).split(QLatin1Char('/'))) {
        if (part.isEmpty() || part == QLatin1String(".")) continue;
        if (part == QLatin1String("..")) {
            if (--depth < 0) return true;
        } else {
            ++depth;
        }
    }
    return false;
}

void buildLine(const IPtr<IOTAProject>& Project, const QString& Text)
{
    if (const auto messages = Supports<IOTAMessageServices>(KestrixIDEServices()))
        messages->AddToolMessage(Project->GetFileName(), Text, QStringLiteral("[Deploy]"), 0, 0, 0);
}

bool HostDeployTarget(const IPtr<IOTAProject>& Project, const QMap<QString, QString>& Properties, const TBuildControl&,
                      int)
{
    TOTAPutFileArray files;
    bool refused = false;
    try {
        // The project as MSBuild sees it with these global properties: it
        // imports the deployment project, whose DeployFile items that hold
        // are the files to put.
        const QString projectFile = kx::normalizeSeparators(Project->GetFileName());
        const TMSBuildEvaluation project = TMSBuildEvaluation::Evaluate(projectFile, Properties);
        const QString folder = ExtractFilePath(projectFile);
        for (const TEvaluatedItem& item : project.Items(QStringLiteral("DeployFile"))) {
            // Project data carries Windows-form paths; they become local
            // paths here.
            QString local = kx::normalizeSeparators(item.Include);
            if (!QDir::isAbsolutePath(local)) local = QDir::cleanPath(folder + local);
            // Remote folders lie below the agent's scratch folder: a
            // rooted one (a leading separator) never names the agent's
            // file-system root.
            QString remoteDir = item.GetMetadata(QStringLiteral("RemoteDir"));
            if (remoteDir.startsWith(QLatin1Char('\\')) || remoteDir.startsWith(QLatin1Char('/'))) {
                while (remoteDir.startsWith(QLatin1Char('\\')) || remoteDir.startsWith(QLatin1Char('/')))
                    remoteDir.remove(0, 1);
                remoteDir.prepend(QStringLiteral(".\\"));
            }
            // Nor does a ".." lead above the agent's scratch folder: such
            // an entry is refused and sends nothing; the others go.
            if (leavesRemoteRoot(remoteDir)) {
                buildLine(Project, QStringLiteral("error: the deployment entry \"%1\" is not deployed: its remote "
                                                  "folder \"%2\" leads outside the deployment's remote folder")
                                       .arg(item.Include, remoteDir));
                refused = true;
                continue;
            }
            files.append({local, remoteDir, item.GetMetadata(QStringLiteral("RemoteName")), 0});
        }
    } catch (const Exception& e) {
        buildLine(Project, QStringLiteral("error: %1").arg(e.Message()));
        return false;
    }
    const auto profiles = Supports<IOTARemoteProfileServices>(KestrixIDEServices());
    const QString name = Properties.value(QStringLiteral("Profile"));
    const OTAProfile profile =
        profiles ? profiles->GetProfile(name.isEmpty() ? kLocalAgentProfile : name) : OTAProfile();
    if (!profile) {
        buildLine(Project, QStringLiteral("error: the connection profile \"%1\" does not exist").arg(name));
        return false;
    }
    // The local agent has no scratch folder of its own: its files go below
    // the project's folder for the platform and configuration, and none
    // leaves it.
    if (name.isEmpty() || name == kLocalAgentProfile) {
        const QString staging = QDir::cleanPath(ExtractFilePath(kx::normalizeSeparators(Project->GetFileName()))
                                                + Properties.value(QStringLiteral("Platform")) + QLatin1Char('/')
                                                + Properties.value(QStringLiteral("Config")));
        for (TOTAPutFileItem& f : files) {
            QString dir = kx::normalizeSeparators(f.RemoteDir);
            while (dir.startsWith(QLatin1String("./"))) dir.remove(0, 2);
            const QString target = QDir::cleanPath(staging + QLatin1Char('/') + dir);
            if (target != staging && !target.startsWith(staging + QLatin1Char('/'))) {
                buildLine(
                    Project,
                    QStringLiteral("error: the remote folder \"%1\" lies outside \"%2\"").arg(f.RemoteDir, staging));
                return false;
            }
            f.RemoteDir = target + QLatin1Char('/');
        }
    }
    for (const TOTAPutFileItem& f : files)
        buildLine(Project, QStringLiteral("Deploying %1 to %2%3").arg(f.LocalPath, f.RemoteDir, f.RemoteName));
    const bool ok =
        profiles->PutFiles(profile, files, focOverwriteAlways, nullptr,
                           [&](int Type, int, int, const QString& Status, const QString&, const QString&, int) {
                               if (Type == 2) buildLine(Project, QStringLiteral("error: %1").arg(Status));
                               return true;
                           });
    if (!ok || refused) buildLine(Project, QStringLiteral("error: the files could not all be deployed"));
    return ok && !refused;
}

} // namespace
