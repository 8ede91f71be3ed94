// The host's in-memory projects: project objects with their platform
// settings, the main project group, module services and the project
// manager's update bracket.
#include "hostdesign/ProjectAPI.h"

#include <QFileInfo>
#include <QHash>
#include <QList>

#include <atomic>
#include <mutex>

namespace {

class TProject : public TInterfacedObject, public IOTAProject, public IOTAProjectPlatforms {
public:
    KX_INTERFACES(IOTAProject, IOTAProjectPlatforms)
    TProject(const QString& fileName, const QString& platform) : fileName_(fileName), platform_(platform)
    {
        if (!platform.isEmpty()) platforms_.append(platform);
    }

    // IOTAProject
    QString GetFileName() override { return fileName_; }
    QString GetProjectName() override { return QFileInfo(fileName_).completeBaseName(); }
    QString GetCurrentPlatform() override { return platform_; }
    void SetCurrentPlatform(const QString& Platform) override { platform_ = Platform; }
    QString GetCurrentConfiguration() override { return QStringLiteral("Debug"); }
    bool GetModified() override { return modified_; }
    void MarkModified() override { modified_ = true; }

    // IOTAProjectPlatforms
    QStringList GetSupportedPlatforms() override { return platforms_; }
    bool GetSupported(const QString& Platform) override { return platforms_.contains(Platform); }
    void SetSupported(const QString& Platform, bool Value) override
    {
        if (Value && !platforms_.contains(Platform)) platforms_.append(Platform);
        if (!Value) platforms_.removeAll(Platform);
    }
    QString GetProfile(const QString& Platform) override { return profiles_.value(Platform); }
    void SetProfile(const QString& Platform, const QString& Value) override
    {
        if (profiles_.value(Platform) == Value) return;
        profiles_.insert(Platform, Value);
        modified_ = true;
    }
    QString GetSDK(const QString& Platform) override { return sdks_.value(Platform); }
    void SetSDK(const QString& Platform, const QString& Value) override
    {
        if (sdks_.value(Platform) == Value) return;
        sdks_.insert(Platform, Value);
        modified_ = true;
    }

private:
    QString fileName_;
    QString platform_;
    QStringList platforms_;
    QHash<QString, QString> profiles_;
    QHash<QString, QString> sdks_;
    bool modified_ = false;
};

class TProjectGroup : public TInterfacedObject, public IOTAProjectGroup {
public:
    KX_INTERFACES(IOTAProjectGroup)
    int GetProjectCount() override
    {
        std::lock_guard g(m_);
        return int(projects_.size());
    }
    IPtr<IOTAProject> GetProject(int Index) override
    {
        std::lock_guard g(m_);
        return Index >= 0 && Index < projects_.size() ? projects_[Index] : IPtr<IOTAProject>();
    }
    IPtr<IOTAProject> GetActiveProject() override
    {
        std::lock_guard g(m_);
        return active_;
    }
    void SetActiveProject(const IPtr<IOTAProject>& Project) override
    {
        std::lock_guard g(m_);
        active_ = Project;
    }
    void add(const IPtr<IOTAProject>& p)
    {
        std::lock_guard g(m_);
        if (!projects_.contains(p)) projects_.append(p);
        active_ = p;
    }

private:
    std::mutex m_;
    QList<IPtr<IOTAProject>> projects_;
    IPtr<IOTAProject> active_;
};

std::mutex gProjectsLock;
IPtr<TProjectGroup>& mainGroup()
{
    static auto* g = new IPtr<TProjectGroup>;
    return *g;
}

class TModuleServices : public TInterfacedObject, public IOTAModuleServices, public IOTAProjectManager {
public:
    KX_INTERFACES(IOTAModuleServices, IOTAProjectManager)
    IPtr<IOTAProjectGroup> MainProjectGroup() override
    {
        std::lock_guard g(gProjectsLock);
        return IPtr<IOTAProjectGroup>(mainGroup().get());
    }
    IPtr<IOTAProject> GetActiveProject() override
    {
        const IPtr<IOTAProjectGroup> group = MainProjectGroup();
        return group ? group->GetActiveProject() : IPtr<IOTAProject>();
    }
    void BeginUpdate() override { ++depth_; }
    void EndUpdate() override
    {
        if (depth_ > 0 && --depth_ == 0) ++ended_;
    }
    std::atomic<int> depth_{0};
    std::atomic<int> ended_{0};
};

TModuleServices* moduleServices()
{
    // Held for the life of the process, like the IDE services object.
    static TModuleServices* s = [] {
        auto* p = new TModuleServices;
        p->_AddRef();
        return p;
    }();
    return s;
}

} // namespace

namespace kx {

IPtr<IOTAProject> newProject(const QString& fileName, const QString& platform)
{
    return IPtr<IOTAProject>(new TProject(fileName, platform));
}

void openProject(const IPtr<IOTAProject>& project)
{
    if (!project) return;
    IPtr<TProjectGroup> group;
    {
        std::lock_guard g(gProjectsLock);
        if (!mainGroup()) mainGroup() = IPtr<TProjectGroup>(new TProjectGroup);
        group = mainGroup();
    }
    group->add(project);
}

void closeAllProjects()
{
    IPtr<TProjectGroup> dropped;
    std::lock_guard g(gProjectsLock);
    dropped = std::move(mainGroup());
}

IPtr<IOTAModuleServices> hostModuleServices() { return IPtr<IOTAModuleServices>(moduleServices()); }
IPtr<IOTAProjectManager> hostProjectManager() { return IPtr<IOTAProjectManager>(moduleServices()); }
int projectManagerUpdateDepth() { return moduleServices()->depth_; }
int projectManagerUpdateCount() { return moduleServices()->ended_; }

} // namespace kx
