// The Libraries category of an Android project's platform node: the Java
// archives compiled into the application.  System archives come with the
// product's Android libraries ("$(KPX)\lib\android\$(Config)\"), each of
// which the user may disable; user archives are ".jar" files the user added
// to the project.  Also the container creator that places ".jar" files
// under the category, the project file entry of a user archive, and the
// category's and archives' menu commands.
#pragma once

#include "androidtarget/Export.h"

#include "hostdesign/ProjectManagerNodes.h"

#include <QString>
#include <QStringList>

class TConfigurableProject;

namespace ClassesdexContainer {

inline const QString sLibrariesCategory = QStringLiteral("Libraries");
inline const QString sClassesdexContainerId = QStringLiteral("ClassesdexFile");
inline const QString sJavaReferenceItem = QStringLiteral("JavaReference");
inline const QString sEnabledSysJars = QStringLiteral("EnabledSysJars");
inline const QString sDisabledSysJars = QStringLiteral("DisabledSysJars");
inline const QString sSystemJarFolder = QStringLiteral("$(KPX)\\lib\\android\\$(Config)\\");
inline const QString sJarFilter = QStringLiteral("Jar file (*.jar)|*.jar");
// The host's image of a system archive and of a Java archive file.
inline constexpr int SystemJarImageIndex = 140;
inline constexpr int JarFileImageIndex = 141;

struct IClassesdexContainer : IInterface {
    KX_INTERFACE(IClassesdexContainer, IInterface, "{A4D21F6E-58B3-4C09-9E7A-1B6C3F80D2E5}");
    virtual void SwitchEnableJarFile() = 0;
};

// "EnabledSysJars" or "DisabledSysJars" of the base configuration's
// "Android" platform configuration, inherited values included; empty when
// the project has none.
ANDROIDTARGET_EXPORT QString ReadSysJars(const IPtr<IInterface>& project, const QString& name);
// Writes it; nothing when the project has no such platform configuration.
ANDROIDTARGET_EXPORT void WriteSysJars(const IPtr<IInterface>& project, const QString& name, const QString& value);

// One system archive.
class ANDROIDTARGET_EXPORT TClassesDexSystemJarFileContainer : public TStdFileContainer, public IClassesdexContainer {
public:
    KX_INTERFACES(IModelContainer, IClassesdexContainer)
    TClassesDexSystemJarFileContainer(const QString& filePath, bool disabled, const IPtr<IModelContainer>& parent,
                                      const IPtr<IInterface>& project, const QString& location);
    QString GetCaption() override;
    int GetImageIndex() override { return SystemJarImageIndex; }
    // The archive of the active configuration, else of "release", else of
    // "debug".
    QString GetPathName() override;
    bool FileExists() override;
    TNodeOverlay GetOverlay() override;
    bool GetGreyed() override { return FDisabled; }
    QList<std::shared_ptr<TIDEProjectManagerMenuObject>> GetMenuCommands() override;
    void SwitchEnableJarFile() override;
    QString FFilePath;
    bool FDisabled;
};

// One archive the user added.
class ANDROIDTARGET_EXPORT TClassesdexContainer : public TStdFileContainer, public IClassesdexContainer {
public:
    KX_INTERFACES(IModelContainer, IClassesdexContainer)
    TClassesdexContainer(const QString& fileName, int imageIndex, bool disabled, const IPtr<IModelContainer>& parent,
                         const IPtr<IInterface>& project, const QString& location);
    int GetImageIndex() override { return FImageIndex; }
    bool FileExists() override;
    TNodeOverlay GetOverlay() override;
    bool GetGreyed() override { return FDisabled; }
    QList<std::shared_ptr<TIDEProjectManagerMenuObject>> GetMenuCommands() override;
    void SwitchEnableJarFile() override;
    // Refused (false) while the host flags the node fixed or busy.
    bool Remove();
    QString FFileName;
    bool FDisabled;

private:
    int FImageIndex;
};

// The "Libraries" node.
class ANDROIDTARGET_EXPORT TStdClassesdexCategory : public TStdContainerCategory {
public:
    TStdClassesdexCategory(const IPtr<IModelContainer>& container, const QString& location,
                           const IPtr<IInterface>& project);
    ~TStdClassesdexCategory() override;
    int CompareChildren(IModelContainer* a, IModelContainer* b) override;
    QList<std::shared_ptr<TIDEProjectManagerMenuObject>> GetMenuCommands() override;
    // Whether an item of that container id belongs under the category.
    static bool HandlesContainerId(const QString& containerId) { return containerId == sClassesdexContainerId; }

    // Drops every system archive and loads the defaults again.
    void RevertToDefault();
    // The "Add..." command: an open dialog, then the project's add-files.
    void AddFiles();
    // Adds the nodes of user archives the project holds.
    void AddUserArchives(const QStringList& files);

    bool LoadList(bool disabled);
    void LoadDefaults();

private:
    void AddSystemArchive(const QString& name, bool disabled);
};

// The file entry of a user archive.
class ANDROIDTARGET_EXPORT TClassesdexFileEntry : public TCustomFileEntry {
public:
    explicit TClassesdexFileEntry(const QString& fileName)
        : TCustomFileEntry(fileName, sClassesdexContainerId, sJavaReferenceItem)
    {}
    void ReadMSB(const TItem& item) override;
    void WriteMSB(TItem& item) override;
    bool FDisabled = false;
};

class ANDROIDTARGET_EXPORT TClassesdexFileContainerCreator : public TInterfacedObject, public IItemContainerCreator {
public:
    KX_INTERFACES(IItemContainerCreator)
    bool CanHandle(const QString& fileName) override;
    void DefaultFor(QStringList& extensions) override { extensions.append(QStringLiteral(".jar")); }
    QString GetContainerId() override { return sClassesdexContainerId; }
    QString GetFilters() override { return sJarFilter; }
    std::unique_ptr<TCustomFileEntry> CreateFileEntry(const QString& fileName,
                                                      const IPtr<IInterface>& project) override;
    bool HaveAHome(const IPtr<IModelContainer>& container) override { return bool(ThisIsHome(container)); }
    IPtr<IModelContainer> ThisIsHome(const IPtr<IModelContainer>& container) override;
    IPtr<IModelContainer> CreateContainer(const QString& fileName, const QString& path, const IPtr<IInterface>& project,
                                          const IPtr<IModelContainer>& parent, const QString& location) override;
    void Open(const IPtr<IModelContainer>&) override {}
};

// The menu commands (section "Platform", one node at a time).
class ANDROIDTARGET_EXPORT TPMMClassesdexMenuItem : public TIDEProjectManagerMenuObject {
public:
    TPMMClassesdexMenuItem(const QString& caption, int position, std::function<void()> action)
        : TIDEProjectManagerMenuObject(caption, QStringLiteral("Platform"), position), FEnabled(true),
          action_(std::move(action))
    {}
    void Execute(const QList<IPtr<IModelContainer>>& selection) override;
    bool FEnabled;

private:
    std::function<void()> action_;
};

// What the "Libraries" menu offers for a node: the Libraries node's own
// commands, nothing for any other node.
ANDROIDTARGET_EXPORT TProjectMenuCommands LibrariesMenuCommands(const IPtr<IModelContainer>& node);

// Registers the container creator with the host.
ANDROIDTARGET_EXPORT void Initialize();
// Start-up: the "Libraries" menu with the host's project menu manager and
// its name in the host's list of menu names.  Shutdown takes both away and
// the container creator.
ANDROIDTARGET_EXPORT void initialization();
ANDROIDTARGET_EXPORT void finalization();

} // namespace ClassesdexContainer
