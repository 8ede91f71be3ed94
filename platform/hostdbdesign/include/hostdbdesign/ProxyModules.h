// The host's proxy module manager and proxy node manager.
//
// The module manager proposes a folder and a unit name for generated
// client classes through a callback, receives the four texts (the
// implementation and interface sources and their file names), writes the
// files and adds the implementation file to the project.  For a connection
// identified by a unique id it records the unit in the project's storage
// node "RezaVezaProxy", so that a later generation for the same id writes
// over the same unit.
//
//     TDesignTimeProxyModuleManager m(project, uniqueId, [](const QString& dir, const QString& unit,
//                                                          TDesignTimeProxyGeneratedSource& src) { ... }, {});
//     m.GenerateProxy();
//
// The node manager reads and edits one storage node of a project: its
// entries are elements <Entry Name=".." Value=".." Connection=".."/>.
#pragma once

#include "hostdbdesign/Export.h"

#include "hostdesign/ProjectAPI.h"

#include <QDomElement>
#include <QString>

#include <functional>

// What the callback fills, in this order.
struct TDesignTimeProxyGeneratedSource {
    QString ImplementationSource;
    QString InterfaceSource;
    QString ImplementationFileName;
    QString InterfaceFileName;
};

using TDesignTimeProxyGetSource = std::function<void(const QString& targetDirectory, const QString& unitName,
                                                     TDesignTimeProxyGeneratedSource& source)>;

// The names of the storage nodes.
inline const QString sRezaVezaProxyNode = QStringLiteral("RezaVezaProxy");
inline const QString sRezaVezaProxyLookupNode = QStringLiteral("RezaVezaProxyLookup");

class HOSTDBDESIGN_EXPORT EProxyModuleError : public Exception {
public:
    using Exception::Exception;
    QString ClassName() const override { return QStringLiteral("EProxyModuleError"); }
};

class HOSTDBDESIGN_EXPORT TDesignTimeProxyModuleManager {
public:
    // For a generator that names its own target: the folder (empty: the
    // project's folder; without a project, the host's folder for new files)
    // and the unit (empty: the next free "ClientClassesUnit<n>").
    TDesignTimeProxyModuleManager(const IPtr<IOTAProject>& project, const QString& targetDirectory,
                                  const QString& targetUnitName, TDesignTimeProxyGetSource callback);
    // For a connection with a unique id: the unit recorded for the id, else
    // the proposed unit name (empty: the next free one) in the project's folder.
    TDesignTimeProxyModuleManager(const IPtr<IOTAProject>& project, const QString& uniqueId,
                                  TDesignTimeProxyGetSource callback, const QString& unitName);

    // Asks the callback, then writes the files (each through a temporary
    // file and a rename) and adds the implementation file to the project.
    // Raises EProxyModuleError when the callback gave no implementation
    // file name or a file cannot be written; whatever the callback raises
    // passes.  Nothing is written or added when anything fails.
    void GenerateProxy();

    // The project of the current module: the active project; null when
    // none is open.
    static IPtr<IOTAProject> GetCurrentModuleProject();

    QString TargetDirectory() const { return directory_; }
    QString UnitName() const { return unit_; }

private:
    IPtr<IOTAProject> project_;
    QString uniqueId_;
    QString directory_;
    QString unit_;
    TDesignTimeProxyGetSource callback_;
};

class HOSTDBDESIGN_EXPORT TDesignTimeProxyNodeManager {
public:
    TDesignTimeProxyNodeManager(const IPtr<IOTAProject>& project, const QString& nodeName);
    // The project's node of that name; null when the project has none.
    QDomElement GetProjectStorageNode();
    // The entry of the node whose connection key is the given one; null when none.
    QDomElement GetNodeForConnection(const QDomElement& storageNode, const QString& connectionKey);
    // Adds an entry (the node is made when missing); an entry of the same
    // name takes the new value.
    void AddNode(const QString& name, const QString& value, const QString& connectionKey = {});
    void RemoveNodeForConnection(const QDomElement& storageNode, const QString& connectionKey);
    // The entry of that name; null when none.
    QDomElement FindNode(const QString& name);

private:
    IPtr<IOTAProject> project_;
    QString nodeName_;
};
