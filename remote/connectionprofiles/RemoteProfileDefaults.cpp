// Default path items of a platform's connection profiles: the built-in
// lists and the platform's ".defaultprofilepaths" file that replaces them.
#include "RemoteProfileInternal.h"

#include "hostcore/Folders.h"
#include "loom/Dialogs.h"
#include "remoteagentclient/RAClientProfile.h"

#include <QFileInfo>

namespace RemoteProfileManager {

namespace {

// Supplies the path items a platform starts with and stores a user's replacement for them.
// GetDefaultPaths looks for the platform's own file in the application data directory and turns
// its four lists into items; when the file is missing or cannot be read, it falls back to
// BuiltInDefaultPaths, which builds its tables afresh on each call. SetDefaultPaths goes the other
// way and sorts items by kind into the lists of a profile file. Both take the file name from
// GetDefaultPathsFileName, so what one writes the other finds.
const QString kNotApplicable = QStringLiteral("Not-applicable for default profile paths");

// Appends one item per mask, all with the same folder and kind, in the order of the masks. The
// item's other fields, such as IncludeSubDir and DestinationDir, keep their defaults.
void addAll(TOTARemoteProfilePathArray& out, std::uint8_t kind, const QString& dir, const QStringList& masks)
{
    for (const QString& m : masks) {
        TOTARemoteProfilePathItem item;
        item.Path = dir;
        item.Mask = m;
        item.PathType = kind;
        out.append(item);
    }
}

// Takes whole folders, with one "*" item for each. IncludeSubDir is not set here, so the tables
// name nested folders on their own, such as "/usr/include/mach" beside "/usr/include/mach/i386".
void addFolders(TOTARemoteProfilePathArray& out, std::uint8_t kind, const QStringList& dirs)
{
    for (const QString& d : dirs) addAll(out, kind, d, {QStringLiteral("*")});
}

// The libraries of "/usr/lib/system" on OSX32, in their order.
const QStringList& osxSystemLibraries()
{
    // Built once and handed out by reference to both platform tables; a caller that needs a
    // different list must change a copy.
    static const QStringList l = {"libcache.dylib",          "libcommonCrypto.dylib",
                                  "libcompiler_rt.dylib",    "libcopyfile.dylib",
                                  "libdispatch.dylib",       "libdnsinfo.dylib",
                                  "libdyld.dylib",           "libkeymgr.dylib",
                                  "liblaunch.dylib",         "libmacho.dylib",
                                  "libmathCommon.A.dylib",   "libnotify.dylib",
                                  "libquarantine.dylib",     "libremovefile.dylib",
                                  "libsystem_blocks.dylib",  "libsystem_c.dylib",
                                  "libsystem_dnssd.dylib",   "libsystem_info.dylib",
                                  "libsystem_kernel.dylib",  "libsystem_m.dylib",
                                  "libsystem_network.dylib", "libsystem_notify.dylib",
                                  "libsystem_sandbox.dylib", "libunc.dylib",
                                  "libunwind.dylib",         "libxpc.dylib"};
    return l;
}

TOTARemoteProfilePathArray osx32()
{
    TOTARemoteProfilePathArray r;
    addFolders(r, rpptInclude, {"/usr/include", "/usr/include/os", "/usr/include/xpc"});
    addFolders(r, rpptOther,
               {"/usr/include/architecture", "/usr/include/architecture/i386", "/usr/include/bsm", "/usr/include/sys",
                "/usr/include/device", "/usr/include/dispatch", "/usr/include/hfs", "/usr/include/i386",
                "/usr/include/libkern", "/usr/include/libkern/machine", "/usr/include/mach/i386", "/usr/include/mach",
                "/usr/include/mach/machine", "/usr/include/machine", "/usr/include/net", "/usr/include/netinet",
                "/usr/include/netinet6", "/usr/include/uuid"});
    addAll(r, rpptLibrary, "/usr/lib",
           {"libiconv.dylib", "libobjc.A.dylib", "libpcre.dylib", "libSystem.dylib", "libSystem.B.dylib",
            "libSystem.2.dylib", "libz.dylib"});
    addAll(r, rpptLibrary, "/usr/lib/system", osxSystemLibraries());
    addAll(r, rpptFramework, "/System/Library/Frameworks",
           {"AppKit", "ApplicationServices", "Carbon", "CFNetwork", "CoreFoundation", "CoreServices", "DiskArbitration",
            "Foundation", "IOKit", "IOSurface", "Security"});
    // This CFNetwork is the one nested inside CoreServices; the entry above has another folder, so
    // the two items are not duplicates.
    addAll(r, rpptFramework, "/System/Library/Frameworks/CoreServices.framework/Frameworks", {"CFNetwork"});
    return r;
}

TOTARemoteProfilePathArray iosDevice32()
{
    TOTARemoteProfilePathArray r;
    addFolders(r, rpptInclude, {"/usr/include"});
    addFolders(r, rpptOther,
               {"/usr/include/architecture", "/usr/include/architecture/arm", "/usr/include/bsm", "/usr/include/sys",
                "/usr/include/device", "/usr/include/dispatch", "/usr/include/libkern/arm", "/usr/include/mach/arm",
                "/usr/include/mach", "/usr/include/mach/machine", "/usr/include/machine", "/usr/include/net",
                "/usr/include/netinet", "/usr/include/netinet6", "/usr/include/uuid"});
    addAll(r, rpptLibrary, "/usr/lib",
           {"libiconv.dylib", "libobjc.A.dylib", "libpcre.dylib", "libstdc++.dylib", "libSystem.dylib",
            "libSystem.B.dylib", "libSystem.2.dylib", "libz.dylib"});
    // A copy, because the shared list must stay whole for osx32(). The removal below detaches it
    // from the static one.
    QStringList system = osxSystemLibraries();
    system.removeAll(QStringLiteral("libsystem_m.dylib"));
    addAll(r, rpptLibrary, "/usr/lib/system", system);
    // The order of the items is the point of these separate calls: the 25 remaining system
    // libraries, then these two from "/usr/lib", then libsystem_m.dylib last. Merging them into
    // the earlier calls would give the same set in another order.
    addAll(r, rpptLibrary, "/usr/lib", {"libc++abi.dylib", "libobjc.dylib"});
    addAll(r, rpptLibrary, "/usr/lib/system", {"libsystem_m.dylib"});
    addAll(r, rpptFramework, "/System/Library/Frameworks",
           {"UIKit", "CoreFoundation", "Foundation", "QuartzCore", "GLKit", "CoreText", "CoreGraphics"});
    addAll(r, rpptFramework, "/System/Library/PrivateFrameworks", {"UIFoundation"});
    // The same folder as two calls before, kept apart so that these frameworks follow UIFoundation
    // in the list.
    addAll(r, rpptFramework, "/System/Library/Frameworks",
           {"OpenGLES", "AVFoundation", "CoreLocation", "CoreMedia", "CoreVideo", "MediaPlayer"});
    return r;
}

// Copies field by field between the two item types, whose names differ: MaskOrFramework becomes
// Mask and Flags becomes Reserved. The kind comes from the caller, which knows which list the
// items were read from.
void appendItems(TOTARemoteProfilePathArray& out, const RAClientBase::TRAPathArray& items, std::uint8_t kind)
{
    for (const RAClientBase::TRAPathItem& i : items) {
        TOTARemoteProfilePathItem p;
        p.Path = i.Path;
        p.Mask = i.MaskOrFramework;
        p.IncludeSubDir = i.IncludeSubDir;
        p.DestinationDir = i.DestDir;
        p.Reserved = i.Flags;
        p.PathType = kind;
        out.append(p);
    }
}

} // namespace

// Names must match exactly, case included, and are not mapped to a parent platform: "iOSDevice32"
// has its own table, while "OSX64" gets an empty array. Empty therefore means that there are no
// built-in items, not that something failed.
TOTARemoteProfilePathArray BuiltInDefaultPaths(const QString& PlatformName)
{
    if (PlatformName == QLatin1String("OSX32")) return osx32();
    if (PlatformName == QLatin1String("iOSDevice32")) return iosDevice32();
    if (PlatformName == QLatin1String("iOSSimulator")) {
        TOTARemoteProfilePathArray r;
        addFolders(r, rpptInclude, {"/usr/include"});
        return r;
    }
    return {};
}

// The platform name is used as given, so "OSX32" yields "OSX32.defaultprofilepaths" and each
// platform has a file of its own, even where platforms share one profile list.
QString GetDefaultPathsFileName(const QString& PlatformName)
{
    return fnAppDataDir() + QLatin1Char('/') + PlatformName + ".defaultprofilepaths";
}

TOTARemoteProfilePathArray GetDefaultPaths(const QString& PlatformName)
{
    // The file's own path items (kinds in the order include, other,
    // library, framework, which is the order of the built-in lists).
    const QString file = GetDefaultPathsFileName(PlatformName);
    if (QFileInfo(file).isFile()) {
        RAClientProfile::TRAClientProfile profile;
        // A file that was read replaces the built-in lists completely, even when all its own lists
        // are empty. Only a missing file or a failed read goes on to the built-in ones.
        if (profile.ReadProfileSettings(file)) {
            TOTARemoteProfilePathArray r;
            appendItems(r, profile.GetIncludePaths(RAClientBase::INCLUDE_PATH), rpptInclude);
            appendItems(r, profile.GetIncludePaths(RAClientBase::OTHER_PATH), rpptOther);
            appendItems(r, profile.GetIncludePaths(RAClientBase::LIBRARY_PATH), rpptLibrary);
            appendItems(r, profile.GetIncludePaths(RAClientBase::FRAMEWORK), rpptFramework);
            return r;
        }
    }
    return BuiltInDefaultPaths(PlatformName);
}

void SetDefaultPaths(const QString& PlatformName, const TOTARemoteProfilePathArray& Paths)
{
    TFileLists lists;
    // Sorting by kind loses the order between kinds: items given as library, include, library come
    // back from GetDefaultPaths with the include item first.
    for (const TOTARemoteProfilePathItem& p : Paths) lists.add(p);
    const QString file = GetDefaultPathsFileName(PlatformName);
    TRACredential credential;
    credential.Init();
    // The file has the format of a full profile, but default paths belong to no host. Only the
    // platform name and the four lists carry meaning; the other texts get the filler, the port is
    // 0 and the credential is freshly initialised.
    TRemoteProfileManager::SaveProfileFile(file, kNotApplicable, PlatformName, kNotApplicable, 0, credential,
                                           kNotApplicable, lists.include, lists.library, lists.other, lists.framework);
    MessageDlg(QStringLiteral("Saved default paths to %1").arg(file), mtInformation, mbOK);
}

} // namespace RemoteProfileManager
