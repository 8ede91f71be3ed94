// The deployment view's rows, cell texts and comparison cache (see
// shipmentmanager/DeploymentView.h).
#include "shipmentmanager/DeploymentView.h"

#include "hostcore/Folders.h"
#include "hostdesign/DeploymentAPI.h"
#include "hostdesign/PlatformSDKIntf.h"
#include "hostdesign/ProjectModel.h"
#include "hostdesign/ProjectModules.h"
#include "hostdesign/ToolsAPI.h"
#include "rtl/Paths.h"

#include <QFileInfo>

#include <algorithm>

namespace deployview {

// Turns a project's deployment list into grid rows: which files show, what each cell says, how
// rows sort and how each local file compares with its remote copy. SetProject picks the project,
// platform and configuration and empties the cache. GatherInformation, GatherRemoteFileInfo and
// UpdateFileCache then run files through InternalUpdateFileCache to storeState, which writes
// FFileCache. The status cell, IsGreyed and DeployEnabled read that cache by the file's unexpanded
// local name, so they reflect the last gathering and not the disk at this moment.
IPtr<IOTARemoteProfileServices> profileServices() { return Supports<IOTARemoteProfileServices>(KestrixIDEServices()); }

bool endsWithSeparator(const QString& s) { return s.endsWith(QLatin1Char('\\')) || s.endsWith(QLatin1Char('/')); }

// The separator the path already uses: "/" for a path with "/" only,
// else "\" (the form of deployment data).
QChar separatorOf(const QString& s)
{
    // A text with both separators or with none gets the backslash: "a/b" gives "/", while "a\b/c"
    // and "name" give "\".
    return s.contains(QLatin1Char('/')) && !s.contains(QLatin1Char('\\')) ? QLatin1Char('/') : QLatin1Char('\\');
}

// Remote paths carry either separator; rooted means a leading separator or
// a drive.
bool isRelativeRemote(const QString& s)
{
    // An empty path counts as relative, and so does "~/x", which FixPath therefore tests for
    // separately.
    if (s.startsWith(QLatin1Char('\\')) || s.startsWith(QLatin1Char('/'))) return false;
    // Only the colon in second place is looked at, so "C:x" counts as rooted just like "C:\x".
    return !(s.size() >= 2 && s[1] == QLatin1Char(':'));
}

// The folder and name parts of a local name as the data has it (either
// separator, the form kept).
QString folderPart(const QString& s)
{
    // Without a separator both searches give -1, so the folder part is empty and namePart returns
    // the whole text. "..\bin\app.exe" splits into "..\bin\" and "app.exe"; the two parts joined
    // always give the original back.
    const qsizetype at = std::max(s.lastIndexOf(QLatin1Char('\\')), s.lastIndexOf(QLatin1Char('/')));
    return s.left(at + 1);
}

QString namePart(const QString& s) { return s.mid(folderPart(s).size()); }

} // namespace deployview

using namespace deployview;

QStringList DeploymentColumnCaptions()
{
    return {QStringLiteral("Local Path"),    QStringLiteral("Local Name"),    QStringLiteral("Type"),
            QStringLiteral("Configuration"), QStringLiteral("Platforms"),     QStringLiteral("Remote Path"),
            QStringLiteral("Remote Name"),   QStringLiteral("Remote Status"), QStringLiteral("Overwrite")};
}

void TDeploymentViewModel::SetProject(const IPtr<IOTAProject>& Project)
{
    FProject = Project;
    // Entries are keyed by local name alone, so those of the previous project could otherwise be
    // taken for files of the new one.
    FFileCache.clear();
    if (Project) {
        FActivePlatform = Project->GetCurrentPlatform();
        FConfiguration = Project->GetCurrentConfiguration();
    }
}

IPtr<IProjectDeployment> TDeploymentViewModel::Deployment() const { return Supports<IProjectDeployment>(FProject); }

IPtr<IOTAProjectPlatforms> TDeploymentViewModel::Platforms() const { return Supports<IOTAProjectPlatforms>(FProject); }

QStringList TDeploymentViewModel::ProjectPlatforms() const
{
    const auto p = Platforms();
    return p ? p->GetSupportedPlatforms() : QStringList();
}

// Matches ignoring case. An empty platform or sAllPlatforms matches before the file is looked at,
// even when the file is null.
bool TDeploymentViewModel::IsInPlatform(const QString& Platform, const IPtr<IProjectDeploymentFile>& File)
{
    if (Platform.isEmpty() || Platform == sAllPlatforms) return true;
    if (!File) return false;
    for (const QString& p : File->GetPlatforms())
        if (p.compare(Platform, Qt::CaseInsensitive) == 0) return true;
    return false;
}

// Gives the file a remote name for the platform, taken from its local name without the folder. A
// platform the file already has is left alone, so a remote name set earlier is not overwritten.
void TDeploymentViewModel::AddPlatform(const QString& Platform, const IPtr<IProjectDeploymentFile>& File)
{
    if (!File || IsInPlatform(Platform, File)) return;
    File->SetRemoteName(Platform, ExtractFileName(File->GetLocalName()));
}

// Makes a remote folder that ends in a separator, so a file name can be appended directly. Base
// "/srv" with path "lib" gives "/srv/lib/"; an empty path gives the base, and a rooted path or one
// starting with "~" ignores the base.
QString TDeploymentViewModel::FixPath(const QString& Path, const QString& Base)
{
    QString r;
    if (Path.isEmpty()) r = Base;
    else if (isRelativeRemote(Path) && !Path.startsWith(QLatin1Char('~')))
        // Base and path are joined with one separator between them.
        r = Base.isEmpty() || endsWithSeparator(Base) ? Base + Path : Base + separatorOf(Base + Path) + Path;
    else r = Path;
    // An empty result stays empty: a lone separator would root the remote
    // name at the remote machine's file-system root.
    if (!r.isEmpty() && !endsWithSeparator(r)) r += separatorOf(r);
    return r;
}

// Picks the default operation code from platform and remote name. Win32 and Win64 always get 6;
// elsewhere "run.sh" or a name without extension gets 1 and "libx.so" gets 6. The platform names
// are compared with case here, unlike in IsInPlatform.
TDeployOperation TDeploymentViewModel::OperationFor(const QString& Platform, const QString& RemoteName)
{
    if (Platform == QLatin1String("Win32") || Platform == QLatin1String("Win64")) return 6;
    const QString ext = ExtractFileExt(RemoteName);
    return ext.isEmpty() || ext.compare(QLatin1String(".sh"), Qt::CaseInsensitive) == 0 ? 1 : 6;
}

QString TDeploymentViewModel::CellText(const IPtr<IProjectDeploymentFile>& File, int Column) const
{
    if (!File) return QString();
    const QString& P = FActivePlatform;
    switch (Column) {
    case colLocalPath: return folderPart(File->GetLocalName());
    case colLocalName: return namePart(File->GetLocalName());
    case colType: return File->GetDeploymentClass();
    case colConfiguration: return File->GetConfiguration();
    // Lists the project's platforms that the file has, in the project's order, for example
    // "[Win32,Win64]". A platform the file names but the project does not support is left out.
    case colPlatforms: {
        QStringList in;
        for (const QString& p : ProjectPlatforms())
            if (IsInPlatform(p, File)) in << p;
        return QLatin1Char('[') + in.join(QLatin1Char(',')) + QLatin1Char(']');
    }
    case colRemotePath: {
        const auto d = Deployment();
        const QString dir = d ? GetDeploymentRemoteDir(File, P, d) : File->GetRemoteDir(P);
        // The dot folder is for display only; FullRemotePath works from the unaltered folder and
        // puts the project root in its place when it is empty.
        return dir.isEmpty() ? QStringLiteral(".\\") : dir;
    }
    case colRemoteName: return File->GetRemoteName(P);
    case colRemoteStatus: {
        // Tested before the cache, so entries from an earlier connection are not shown as current.
        if (!FConnected || FConnecting) return sDeployNotConnected;
        const auto it = FFileCache.constFind(File->GetLocalName());
        if (it == FFileCache.constEnd()) return sDeployUnknown;
        switch (it->RemoteState) {
        case rfsSame: return sDeploySame;
        case rfsNewer: return sDeployNewer;
        case rfsOlder: return sDeployOlder;
        case rfsNotFound: return sDeployNotFound;
        default: return sDeployUnknown;
        }
    }
    case colOverwrite: return File->GetOverwrite(P) ? sDeployAlways : sDeployNever;
    default: return QString();
    }
}

// A file without a cache entry is greyed like one whose local file is missing, so rows stay grey
// until information has been gathered.
bool TDeploymentViewModel::IsGreyed(const IPtr<IProjectDeploymentFile>& File) const
{
    if (!File) return true;
    const auto it = FFileCache.constFind(File->GetLocalName());
    return it == FFileCache.constEnd() || !it->LocalFileExists;
}

// Resolves the local name to a path on this machine, with the active platform and configuration as
// macros. File must not be null; InternalUpdateFileCache checks that before storeState calls this.
QString TDeploymentViewModel::ExpandedLocalPath(const IPtr<IProjectDeploymentFile>& File) const
{
    const QString& P = FActivePlatform;
    QString macros = QStringLiteral("Platform=") + P + QStringLiteral(";Configuration=") + FConfiguration;
    if (const auto sdks = Supports<IOTAPlatformSDKServices>(KestrixIDEServices())) {
        const auto platforms = Platforms();
        const QString name = platforms ? platforms->GetSDK(P) : QString();
        // The SDK chosen in the project wins; the platform's default is used only when the project
        // names none.
        const OTASDK sdk = name.isEmpty() ? sdks->GetDefaultForPlatform(P) : sdks->GetPlatformSDK(name);
        // The NDK base path is expanded first because it may hold macros itself, and only then
        // added to the list used for the local name.
        if (const auto android = Supports<IOTAPlatformSDKAndroid>(sdk))
            macros += QStringLiteral(";NDKBasePath=") + ExpandRootMacro(android->GetNDKBasePath());
    }
    const QString local = ExpandRootMacro(File->GetLocalName(), macros);
    return FProject ? QualifyPath(FProject->GetFileName(), local) : local;
}

QString TDeploymentViewModel::FullRemotePath(const IPtr<IProjectDeploymentFile>& File) const
{
    const auto d = Deployment();
    if (!d) return QString();
    const QString& P = FActivePlatform;
    QString name = File->GetRemoteName(P);
    // Without a remote name for the platform, the local file's name is used. Root "/srv", folder
    // "lib" and local name "out\a.so" give "/srv/lib/a.so".
    if (name.isEmpty()) name = ExtractFileName(File->GetLocalName());
    return FixPath(GetDeploymentRemoteDir(File, P, d), d->GetProjectRoot(P)) + name;
}

void TDeploymentViewModel::InternalUpdateFileCache(const IPtr<IProjectDeploymentFile>& File)
{
    // The cache key holds no platform, so only files of the active platform are stored. Two list
    // entries with the same local name share one cache entry, and the later one replaces the
    // earlier.
    if (!File || !Deployment() || !IsInPlatform(FActivePlatform, File)) return;
    storeState(File);
}

void TDeploymentViewModel::storeState(const IPtr<IProjectDeploymentFile>& File)
{
    const QString remote = FullRemotePath(File);
    const QString local = ExpandedLocalPath(File);
    TFileState state;
    // Found out before the connection is looked at, so IsGreyed and DeployEnabled also work
    // offline. A folder of that name does not count as a file.
    state.LocalFileExists = QFileInfo(local).isFile();
    const auto services = profileServices();
    if (!FConnected || FConnecting || !services || !FProfile) {
        // Offline, the entry still records whether the local file exists; the status cell shows
        // this state as unknown once connected.
        state.RemoteState = rfsNotCompared;
        FFileCache.insert(File->GetLocalName(), state);
        return;
    }
    TDateTime remoteTime = 0;
    TDateTime localTime = 0;
    std::int64_t size = 0;
    // The remote side is asked first; when it gives no information the state is rfsNotFound and
    // the local time is not needed.
    if (!services->GetRemoteFileInfo(FProfile, remote, remoteTime, size, nullptr)) {
        state.RemoteState = rfsNotFound;
    } else if (!services->GetFileInfo(FProfile, local, localTime, size)) {
        return; // the local file cannot be examined: no entry
    } else {
        // Stamps are compared to the millisecond: the two sides reach the
        // same time through different conversions, which may differ in the
        // last bits of the day fraction.
        const qint64 remoteMs = qRound64(remoteTime * 86400000.0);
        // A day has 86400000 milliseconds, so a time part of 0.5 becomes 43200000.
        const qint64 localMs = qRound64(localTime * 86400000.0);
        // Newer and older describe the remote file: rfsNewer means the remote copy has the later
        // time.
        state.RemoteState = remoteMs == localMs ? rfsSame : remoteMs > localMs ? rfsNewer : rfsOlder;
    }
    FFileCache.insert(File->GetLocalName(), state);
}

// Rebuilds the cache with the profile and connection state already held; unlike
// GatherRemoteFileInfo it neither looks up a profile nor opens an operation.
void TDeploymentViewModel::GatherInformation()
{
    FFileCache.clear();
    const auto d = Deployment();
    if (!d) return;
    for (const auto& f : d->GetFiles()) InternalUpdateFileCache(f);
}

// Looks the profile up by the project's current platform, not by FActivePlatform. An empty
// OTAProfile is returned when a service, the project or the profile name is missing.
OTAProfile TDeploymentViewModel::CurrentPlatformProfile() const
{
    const auto platforms = Platforms();
    const auto services = profileServices();
    if (!platforms || !services || !FProject) return OTAProfile();
    const QString name = platforms->GetProfile(FProject->GetCurrentPlatform());
    return name.isEmpty() ? OTAProfile() : services->GetProfile(name);
}

void TDeploymentViewModel::GatherRemoteFileInfo()
{
    const auto platforms = Platforms();
    const auto services = profileServices();
    if (!platforms || !services || !FProject) return;
    const QString name = platforms->GetProfile(FProject->GetCurrentPlatform());
    if (name.isEmpty()) return;
    FProfile = services->GetProfile(name);
    // Cleared only once a profile name is known; the earlier returns leave the cache as it was.
    FFileCache.clear();
    const auto d = Deployment();
    if (!d) return;
    services->BeginOperation(FProfile);
    // Ends the operation on every way out, including an exception from a file query. It keeps its
    // own service and profile, so the end goes to the same profile as the begin.
    struct EndOperation {
        IPtr<IOTARemoteProfileServices> s;
        OTAProfile p;
        ~EndOperation() { s->EndOperation(p); }
    } end{services, FProfile};
    for (const auto& f : d->GetFiles()) InternalUpdateFileCache(f);
}

// Refreshes one file's entry and keeps the others, for use when a full gathering is not needed.
void TDeploymentViewModel::UpdateFileCache(const IPtr<IProjectDeploymentFile>& File)
{
    const auto platforms = Platforms();
    const auto services = profileServices();
    if (!platforms || !services || !FProject) return;
    const QString name = platforms->GetProfile(FProject->GetCurrentPlatform());
    if (name.isEmpty()) return;
    FProfile = services->GetProfile(name);
    InternalUpdateFileCache(File);
}

// A file passes when its configuration and the selected one are the same or one descends from the
// other. With Debug and Release both under Base, a Base file shows under Debug and a Debug file
// under Base, but a Debug file not under Release.
bool TDeploymentViewModel::PassesConfiguration(const IPtr<IProjectDeploymentFile>& File,
                                               const QString& SelectedConfiguration) const
{
    const auto configs = Supports<IProjectBuildConfigurations>(FProject);
    if (!configs || !File) return false;
    QString c = File->GetConfiguration();
    // A file without a configuration counts as belonging to the base configuration.
    if (c.isEmpty()) c = sDeployBaseConfiguration;
    auto named = [](TBuildConfiguration* x, const QString& n) {
        return x && x->Name().compare(n, Qt::CaseInsensitive) == 0;
    };
    TBuildConfiguration* found = nullptr;
    // Climbs from the file's configuration looking for the selected one; the next loop climbs the
    // other way and runs only if this one found nothing.
    for (TBuildConfiguration* x = configs->Configuration(c); x && !found; x = x->Parent())
        if (named(x, SelectedConfiguration)) found = x;
    for (TBuildConfiguration* x = configs->Configuration(SelectedConfiguration); x && !found; x = x->Parent())
        if (named(x, c)) found = x;
    if (!found) return false;
    // A configuration of the project serves every platform the project is
    // set up for.
    return FActivePlatform == sAllPlatforms || configs->IsPlatformAvailable(FActivePlatform);
}

TDeploymentFiles TDeploymentViewModel::VisibleFiles(const QString& SelectedConfiguration) const
{
    TDeploymentFiles r;
    const auto d = Deployment();
    if (!d) return r;
    const QStringList platforms = ProjectPlatforms();
    for (const auto& f : d->GetFiles()) {
        if (FActivePlatform != sAllPlatforms) {
            if (!IsInPlatform(FActivePlatform, f)) continue;
        } else {
            // IsInPlatform accepts every file for sAllPlatforms, so each project platform is tried
            // by itself. Files that belong only to platforms the project does not support stay
            // hidden.
            bool any = false;
            for (const QString& p : platforms) any = any || IsInPlatform(p, f);
            if (!any) continue;
        }
        if (PassesConfiguration(f, SelectedConfiguration)) r.append(f);
    }
    return r;
}

// One checked file known to exist locally is enough. Files without a cache entry do not count, and
// an empty selection gives false.
bool TDeploymentViewModel::DeployEnabled(const TDeploymentFiles& Checked) const
{
    for (const auto& f : Checked) {
        const auto it = FFileCache.constFind(f->GetLocalName());
        if (it != FFileCache.constEnd() && it->LocalFileExists) return true;
    }
    return false;
}

int TDeploymentViewModel::CompareRows(const IPtr<IProjectDeploymentFile>& A, const IPtr<IProjectDeploymentFile>& B,
                                      int Column) const
{
    if (Column == colOverwrite) {
        // The flags compare as the Boolean texts "-1" (set) and "0".
        const QString a = A->GetOverwrite(FActivePlatform) ? QStringLiteral("-1") : QStringLiteral("0");
        const QString b = B->GetOverwrite(FActivePlatform) ? QStringLiteral("-1") : QStringLiteral("0");
        // "-" sorts before "0", so files set to overwrite come first in ascending order.
        return a.compare(b, Qt::CaseInsensitive);
    }
    // The other columns sort by the text shown, so the remote status goes by its label and not by
    // the order of the states.
    return CellText(A, Column).compare(CellText(B, Column), Qt::CaseInsensitive);
}
