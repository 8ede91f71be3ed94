// Fuzz harness of the profile settings file reader (".profile", ".sdk",
// ".defaultprofilepaths", ".defaultsdkpaths"): the input is the file.
#include "remoteagentclient/RAClientProfile.h"

#include <cstddef>
#include <cstdint>

using namespace RAClientProfile;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    TRAClientProfile p;
    p.ReadProfileSettingsData(bytes);
    // What the client does with what was read.
    try {
        (void)TRAClientProfile::ExpandRootMacro(p.GetSysRoot(false));
    } catch (const Exception&) {
        // An expansion that is too long: refused with a message.
    }
    (void)p.GetPlatform();
    (void)p.GetHost();
    (void)p.GetPort();
    (void)p.GetCredential();
    for (auto kind :
         {RAClientBase::OTHER_PATH, RAClientBase::INCLUDE_PATH, RAClientBase::LIBRARY_PATH, RAClientBase::FRAMEWORK})
        (void)p.GetIncludePaths(kind);
    // A second file read over the first (the set-once rule of a profile
    // that does not allow overwriting).
    p.SetAllowOverwrite(false);
    p.ReadProfileSettingsData(bytes);
    return 0;
}
