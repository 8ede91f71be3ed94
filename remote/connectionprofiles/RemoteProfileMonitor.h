// Keeps the projects' profile assignments in step with the profiles: a
// removed profile is unassigned, a renamed one is assigned under its new
// name, in every project of the main project group.
#pragma once

#include "connectionprofiles/RemoteProfileManager.h"

namespace RemoteProfileManager {

class TRemoteProfileMonitor {
public:
    TRemoteProfileMonitor();
    ~TRemoteProfileMonitor();
    TRemoteProfileMonitor(const TRemoteProfileMonitor&) = delete;
    TRemoteProfileMonitor& operator=(const TRemoteProfileMonitor&) = delete;

private:
    void ProfileRemoved(const OTAProfile& Profile);
    void ProfileRenamed(const OTAProfile& Profile, const QString& OldName);
    // Sets every assignment equal to `from` (any letter case) of the
    // profile's platforms to `to`.
    void Reassign(const OTAProfile& Profile, const QString& From, const QString& To);

    int FRemovedCookie = 0;
    int FRenamedCookie = 0;
};

} // namespace RemoteProfileManager
