// Small routines that the target platform packages share: the framework
// check of CheckProject, the remote-debug defaults of InitializeProject,
// the namespace search paths from the settings store and the environment
// file's platform condition.  Header-only: each package compiles its own
// copy, and no type here crosses a package boundary.
#pragma once

#include "hostcore/Settings.h"
#include "hostdesign/FrameworkServices.h"
#include "hostdesign/ProjectModel.h"
#include "rtl/Format.h"

#include <QString>
#include <QStringList>

namespace kx::targets {

inline const QString sFrameworkNotSupported = QStringLiteral("The project's framework (%s) does not support %s.");

enum class FrameworkVerdict { Unknown, Supported, NotSupported };

// Asks the host's framework services about the project's framework; for a
// known framework that lacks the platform, appends the message.
inline FrameworkVerdict CheckFramework(const IPtr<IInterface>& project, const QString& platformName,
                                       const QString& platformDisplayName, QStringList& messages)
{
    const auto p = Supports<ICustomProject>(project);
    const auto services = FrameworkServices();
    if (!p || !services) return FrameworkVerdict::Unknown;
    const QString type = p->GetFrameworkType();
    const QString personality = p->GetPersonality();
    if (!services->IsFrameworkKnown(type, personality)) return FrameworkVerdict::Unknown;
    const auto framework = services->GetFramework(type, personality);
    if (!framework) return FrameworkVerdict::Unknown;
    if (framework->SupportsPlatform(platformName)) return FrameworkVerdict::Supported;
    messages.append(Format(sFrameworkNotSupported, {framework->GetDisplayName(), platformDisplayName}));
    return FrameworkVerdict::NotSupported;
}

// Every configuration but the base that builds with debug information gets
// remote debugging on for the platform.
inline void SetRemoteDebugDefaults(IProjectBuildConfigurations* configs, const QString& platform)
{
    TBuildConfiguration* base = configs->BaseConfiguration();
    for (TBuildConfiguration* c : configs->Configurations()) {
        if (c == base) continue;
        const QString info = c->GetValue(QStringLiteral("PQC_DebugInformation"));
        if (c->GetBoolean(QStringLiteral("PQC_DebugInfoInExe")) || info == QLatin1String("1")
            || info == QLatin1String("2"))
            c->PlatformConfiguration(platform)->SetBoolean(QStringLiteral("PQC_RemoteDebug"), true);
    }
}

// The value of `key` in the settings section "NamespaceSearchPaths".
inline QString NamespaceSearchPaths(const QString& key, const QString& defaultValue)
{
    return AppIniFile()->ReadString(QStringLiteral("NamespaceSearchPaths"), key, defaultValue);
}

inline QString PlatformCondition(const QString& platform)
{
    return QStringLiteral("'$(Platform)'=='%1'").arg(platform);
}

// "Application" as the host names it.
inline const QString sHostApplicationType = QStringLiteral("Application");

} // namespace kx::targets
