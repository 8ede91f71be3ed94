// The deployment project file (".deployproj" beside the project file): an
// MSBuild project made from the product's template, with the chosen device
// per device platform and one item group per platform the project's
// personality can build for, holding a "DeployFile" item per file that
// takes part in that platform.
#include "shipmentmanager/DeploymentStorage.h"

#include "shipmentmanager/DeploymentModel.h"

#include "hostdesign/DeploymentAPI.h"
#include "hostdesign/HostBuild.h"
#include "hostdesign/HostPaths.h"
#include "hostdesign/MSBuild.h"
#include "hostdesign/PlatformAPI.h"
#include "hostdesign/ProjectModel.h"
#include "hostdesign/ToolsAPI.h"
#include "rtl/LocaleFiles.h"
#include "rtl/Paths.h"

namespace {

bool endsWithDelimiter(const QString& s) { return !s.isEmpty() && IsPathDelimiter(s, int(s.size()) - 1); }

// The path with a trailing delimiter: "\" (the form of the data) unless the
// path uses "/" only; a lone "\" for an empty path.
QString withTrailingDelimiter(const QString& s)
{
    if (endsWithDelimiter(s)) return s;
    if (s.isEmpty()) return QStringLiteral("\\");
    return s + (s.contains(QLatin1Char('/')) && !s.contains(QLatin1Char('\\')) ? QLatin1Char('/') : QLatin1Char('\\'));
}

// The remote folder of a file for the platform key, placed below the
// project root of the platform unless it is rooted or absolute.
QString remoteFolder(const IPtr<IProjectDeployment>& d, const IPtr<IProjectDeploymentFile>& f, const QString& platform,
                     const QString& key)
{
    QString r = GetDeploymentRemoteDir(f, key, d);
    if (!IsPathDelimiter(r, 0) && !IsAbsolutePath(r)) {
        const bool dotted = r.size() >= 2 && r[0] == QLatin1Char('.') && r[1] == QLatin1Char('.');
        const QString root = withTrailingDelimiter(d->GetProjectRoot(platform));
        if (r.contains(QLatin1String("..\\")) || r.contains(QLatin1String("../"))) r = root + r;
        else r = CanonicalizePath(root + r);
        if (dotted && IsPathDelimiter(r, 0)) r.remove(0, 1);
    }
    return withTrailingDelimiter(r);
}

QString joined(const QStringList* lines) { return lines ? lines->join(QStringLiteral("\r\n")) : QString(); }

} // namespace

void TDeploymentStorageManager::WriteMSB(const IPtr<IInterface>& Project)
{
    const auto project = Supports<IOTAProject>(Project);
    const auto d = Supports<IProjectDeployment>(Project);
    if (!project || !d) return;

    // The template first: when it cannot be loaded, the old file stays.
    TProjectDocument doc = MSBuildLoadProjectDocument(GetLocaleFile(DeploymentTemplateFileName()));
    TProjectNode root = doc.Root();
    const QString target = ChangeFileExt(project->GetFileName(), QStringLiteral(".deployproj"));

    const auto configs = Supports<IProjectBuildConfigurations>(Project);
    const auto services = Supports<IOTAPlatformServices>(KestrixIDEServices());
    if (configs && services) {
        TPropertyGroup devices = root.AddPropertyGroup();
        const auto platforms = Supports<IOTAProjectPlatforms>(Project);
        for (const QString& p : platforms ? platforms->GetSupportedPlatforms() : QStringList()) {
            if (!services->PlatformHasDevices(p, true)) continue;
            QString device = ProjectChosenDevice(Project, p);
            device = device.mid(device.lastIndexOf(QLatin1Char('%')) + 1);
            devices.SetProperty(QStringLiteral("DeviceId"), MSBuildEscapeText(device),
                                QStringLiteral("'$(Platform)'=='%1'").arg(MSBuildEscapeText(p)));
        }
    }

    const auto custom = Supports<ICustomProject>(Project);
    const QString personality = custom ? custom->GetPersonality() : QString();
    const TDeploymentFiles files = d->GetFiles();
    for (const QString& p : PlatformManager().AvailablePlatforms(personality)) {
        TItemGroup group = root.AddItemGroup();
        group.SetCondition(QStringLiteral("'$(Platform)'=='%1'").arg(MSBuildEscapeText(p)));
        for (const auto& f : files) {
            QString key = p;
            if (!f->GetEnabled(key)) {
                key = sAllPlatforms;
                if (!f->GetEnabled(key)) continue;
            }
            // Names and values are written escaped: a name holding "%41",
            // "$(Config)", "@(Items)", ";" or a wildcard is taken as it
            // stands, and a "'" cannot end a quoted value of a condition.
            TItem item = group.AddItem(QStringLiteral("DeployFile"), MSBuildEscapeText(f->GetLocalName()));
            QString condition;
            if (!f->GetConfiguration().isEmpty())
                condition = QStringLiteral("'$(Config)'=='%1'").arg(MSBuildEscapeText(f->GetConfiguration()));
            if (!f->GetCondition().isEmpty())
                condition =
                    condition.isEmpty() ? f->GetCondition() : condition + QStringLiteral(" And ") + f->GetCondition();
            item.SetCondition(condition);
            item.AddMetadata(QStringLiteral("RemoteDir"), MSBuildEscapeText(remoteFolder(d, f, p, key)));
            item.AddMetadata(QStringLiteral("RemoteName"), MSBuildEscapeText(f->GetRemoteName(key)));
            item.AddMetadata(QStringLiteral("DeployClass"), MSBuildEscapeText(f->GetDeploymentClass()));
            item.AddMetadata(QStringLiteral("Operation"), QString::number(GetDeploymentOperation(f, key, d)));
            item.AddMetadata(QStringLiteral("LocalCommand"), MSBuildEscapeText(joined(f->GetLocalCommands(key))));
            item.AddMetadata(QStringLiteral("RemoteCommand"), MSBuildEscapeText(joined(f->GetRemoteCommands(key))));
            item.AddMetadata(QStringLiteral("Overwrite"),
                             f->GetOverwrite(key) ? QStringLiteral("True") : QStringLiteral("False"));
            if (GetDeploymentRequired(f, key, d)) item.AddMetadata(QStringLiteral("Required"), QStringLiteral("True"));
        }
    }
    // Through a temporary file and a rename: a failed write leaves the old
    // file as it was.
    doc.Save(target);
}
