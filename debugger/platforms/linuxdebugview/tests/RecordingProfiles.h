// The remote profile service for start-mode tests: the real service with
// the remote operations replaced; it records what it is asked and answers
// what a case sets.
#pragma once

#include "connectionprofiles/RemoteProfileManager.h"
#include "hostdesign/DeviceServices.h"
#include "hostdesign/ProjectAPI.h"

#include <QStringList>

// Each overridden operation appends one line of text to Calls, so a test can compare order and
// arguments in a single list. Profile handling such as AddProfile still comes from the real base
// class, which lets lookups by name work as usual.
class TRecordingProfiles final : public RemoteProfileManager::TRemoteProfileManager {
public:
    TRecordingProfiles() : TRemoteProfileManager(nullptr) {}
    using TRemoteProfileManager::Run;
    // Keeps only what follows the last slash: "$(Outrider)/outriderconsole" gives
    // "/home/agent/outriderconsole". The macro is recorded as passed, not expanded.
    QString ExpandPath(const OTAProfile&, const QString& Path, const OTAConnectionCallback&) override
    {
        Calls << QStringLiteral("ExpandPath %1").arg(Path);
        return QStringLiteral("/home/agent/") + Path.section(QLatin1Char('/'), -1);
    }
    // The answer is fixed; the family and the debug or run choice show up only in the recorded
    // line.
    QString GetIOSLauncher(const OTAProfile&, const QString& Family, bool Debug, const OTAConnectionCallback&) override
    {
        Calls << QStringLiteral("GetIOSLauncher %1 %2")
                     .arg(Family, Debug ? QStringLiteral("debug") : QStringLiteral("run"));
        return QStringLiteral("ioslaunch");
    }
    QString GetAndroidLauncher(const OTAProfile&, const QString& Device, bool Debug,
                               const OTAConnectionCallback&) override
    {
        Calls << QStringLiteral("GetAndroidLauncher %1 %2")
                     .arg(Device, Debug ? QStringLiteral("debug") : QStringLiteral("run"));
        return QStringLiteral("droidlaunch");
    }
    bool Run(const OTAProfile&, const QString& Path, const QString& Exe, const QString& Params, const QString& Launcher,
             const QString& WorkDir, const QStringList&, const QString& AppId, QString& Error, int& Pid,
             const OTAConnectionCallback&) override
    {
        // One arg call with all six values fills the places in a single pass, so a percent sign
        // inside a path is not taken for a place. The profile and the environment are not
        // recorded.
        Calls << QStringLiteral("Run %1|%2|%3|%4|%5|%6").arg(Path, Exe, Params, Launcher, WorkDir, AppId);
        Error = RunError;
        Pid = RunPid;
        // An empty RunError means success. Error and Pid are set in both cases, so a test can also
        // give a pid to a failed run.
        return RunError.isEmpty();
    }
    bool Run(const OTAProfile& P, const QString& Path, const QString& Exe, const QString& Params,
             const QString& Launcher, const QString& WorkDir, const QStringList& Env, const QString& AppId,
             QString& Error, int& Pid, QString& CommandFile, const OTAConnectionCallback& C) override
    {
        CommandFile = RunCommandFile;
        // Forwards to the shorter overload, so either form leaves exactly one Run line in Calls;
        // the command file is handed out but not recorded.
        return Run(P, Path, Exe, Params, Launcher, WorkDir, Env, AppId, Error, Pid, C);
    }
    QStringList Calls;
    // Runs fail by default; a test that needs a successful start must clear this text first.
    QString RunError = QStringLiteral("The console program could not be started.");
    int RunPid = 0;
    QString RunCommandFile;
};

// What a project answers about its device (the host's project utilities).
class TRecordedDeviceInfo final : public TInterfacedObject, public IOTAProjectDeviceInfo {
public:
    KX_INTERFACES(IOTAProjectDeviceInfo)
    TRecordedDeviceInfo(QString Family, QString BundleId, QString PackageName)
        : family_(std::move(Family)), bundleId_(std::move(BundleId)), packageName_(std::move(PackageName))
    {}
    // The three answers are fixed at construction and returned as they are, even when empty.
    QString GetDeviceFamily() override { return family_; }
    QString GetIOSBundleId() override { return bundleId_; }
    QString GetAndroidPackageName() override { return packageName_; }

    // Gives Project these answers.
    static void AddTo(const IPtr<IOTAProject>& Project, const QString& Family, const QString& BundleId,
                      const QString& PackageName)
    {
        IPtr<TRecordedDeviceInfo> info(new TRecordedDeviceInfo(Family, BundleId, PackageName));
        // The result of Supports is used at once, so Project must also implement
        // IOTADocumentModule. The cast chooses the device-info interface as the one registered
        // with the module.
        Supports<IOTADocumentModule>(Project)->AddModuleHandler(
            IPtr<IInterface>(static_cast<IOTAProjectDeviceInfo*>(info.get())));
    }

private:
    QString family_, bundleId_, packageName_;
};
