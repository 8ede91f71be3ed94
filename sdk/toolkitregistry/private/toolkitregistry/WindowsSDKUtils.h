// Finding a Windows 10 SDK folder without the registry: the default root
// (a host setting), the SDK's manifest, its version and the tool folder of
// the machine's architecture below its bin folder.
#pragma once

#include "toolkitregistry/Export.h"

#include <QString>

namespace WindowsSDKUtils {

// The host setting that names the default root, and its default.
inline const QString Win10SDKSettingsSection = QStringLiteral("Windows10SDK");
inline const QString Win10SDKDefaultRootIdent = QStringLiteral("DefaultRoot");
TOOLKITREGISTRY_EXPORT QString Win10DefaultSDKRootText(bool Is64BitSystem);
// Whether the operating system is a 64-bit x86 one.
TOOLKITREGISTRY_EXPORT bool IsWin64BitSystem();

TOOLKITREGISTRY_EXPORT QString GetWin10DefaultSDKPath();
// "SDKManifest.xml" in Folder or in one of its immediate subfolders (name
// order); empty when none.
TOOLKITREGISTRY_EXPORT QString FindWin10SDKManifestXMLFile(const QString& Folder);
// The "Version=" item of the root element's "PlatformIdentity"; empty when
// the file is missing or malformed or lacks the item.
TOOLKITREGISTRY_EXPORT QString GetWin10SDKVersion(const QString& ManifestFile);
// The same from the manifest's bytes (what the fuzz harness drives).
TOOLKITREGISTRY_EXPORT QString GetWin10SDKVersionFromData(const QByteArray& Data);
// The architecture folder ("x64" on a 64-bit system, else "x86") below
// Root's bin folder that holds "signtool.exe", depth first; bin + arch
// when none does; empty for an empty root.
TOOLKITREGISTRY_EXPORT QString GetWin10SDKBinPath(const QString& Root);
TOOLKITREGISTRY_EXPORT QString GetWin10SDKBinPath(const QString& Root, bool Is64BitSystem);

} // namespace WindowsSDKUtils
