// The profile monitor: project profile assignments follow removals and
// renames of profiles.
#include "RemoteProfileMonitor.h"

#include "hostdesign/ProjectIntf.h"
#include "hostdesign/ToolsAPI.h"

namespace RemoteProfileManager {

// Add returns a cookie for each handler, which the destructor hands back to Remove. The handlers
// capture this as a bare pointer, so the monitor must stay at one address while registered; the
// deleted copy operations in the header see to that.
TRemoteProfileMonitor::TRemoteProfileMonitor()
{
    TRemoteProfileEvents& ev = TRemoteProfileManager::Events();
    FRemovedCookie = ev.RemoteProfileRemoved.Add([this](const OTAProfile& p) { ProfileRemoved(p); });
    FRenamedCookie = ev.RemoteProfileRenamed.Add(
        [this](const OTAProfile& p, const QString& oldName) { ProfileRenamed(p, oldName); });
}

// Both handlers must be gone before the object is, or a later event would call into a destroyed
// monitor.
TRemoteProfileMonitor::~TRemoteProfileMonitor()
{
    TRemoteProfileEvents& ev = TRemoteProfileManager::Events();
    ev.RemoteProfileRemoved.Remove(FRemovedCookie);
    ev.RemoteProfileRenamed.Remove(FRenamedCookie);
}

void TRemoteProfileMonitor::ProfileRemoved(const OTAProfile& Profile)
{
    if (Profile) Reassign(Profile, Profile->GetName(), QString());
}

void TRemoteProfileMonitor::ProfileRenamed(const OTAProfile& Profile, const QString& OldName)
{
    if (Profile) Reassign(Profile, OldName, Profile->GetName());
}

void TRemoteProfileMonitor::Reassign(const OTAProfile& Profile, const QString& From, const QString& To)
{
    const auto modules = Supports<IOTAModuleServices>(KestrixIDEServices());
    const IPtr<IOTAProjectGroup> group = modules ? modules->MainProjectGroup() : IPtr<IOTAProjectGroup>();
    if (!group) return;
    // The profile is kept under its parent platform; projects assign it
    // under each platform of that family ("OSX64" stands for the Apple
    // platforms).
    const QString parent = Profile->GetPlatformName();
    // A parent of Win32 gives a list of one name, while OSX64 gives five, each looked up
    // separately in the projects.
    QStringList platforms{parent};
    if (parent == QLatin1String("OSX64"))
        platforms << QStringLiteral("OSX32") << QStringLiteral("iOSSimulator") << QStringLiteral("iOSDevice32")
                  << QStringLiteral("iOSDevice64");
    const auto manager = Supports<IOTAProjectManager>(KestrixIDEServices());
    if (manager) manager->BeginUpdate();
    // Ends the update when the function is left, also by an exception. Without a project manager m
    // is empty, and as nothing was begun nothing is ended.
    struct End {
        IPtr<IOTAProjectManager> m;
        ~End()
        {
            if (m) m->EndUpdate();
        }
    } end{manager};
    for (int i = 0; i < group->GetProjectCount(); ++i) {
        const auto settings = Supports<IOTAProjectPlatforms>(group->GetProject(i));
        if (!settings) continue;
        // The empty check matters when From is empty: it would equal the name of an unassigned
        // platform, and To would then be assigned where no profile was.
        for (const QString& platform : platforms)
            if (settings->GetProfile(platform).compare(From, Qt::CaseInsensitive) == 0
                && !settings->GetProfile(platform).isEmpty())
                settings->SetProfile(platform, To);
    }
}

} // namespace RemoteProfileManager
