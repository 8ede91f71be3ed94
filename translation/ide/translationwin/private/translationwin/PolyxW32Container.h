// The resource scripts (".RC") and form files (".ofm") of a Win32
// resource-module project in the project manager: the two tools that the
// host's container manager asks for the nodes of entries with the
// container ids "W32RC" and "W32Form", and the leaf node of one such file,
// which offers exactly Open and Save and no renaming in place.
#pragma once

#include "translationwin/Export.h"
// The container ids of the personality's entries, "W32RC" and "W32Form".
#include "translationwin/PolyxW32Personality.h"

#include "hostdesign/ProjectManagerNodes.h"

#include <QString>
#include <QStringList>

#include <memory>

class TPolyxBaseResDLLProject;

// The common base of the two tools.  They never claim a file by its name
// (CanHandle is false): the project's entries carry their container id.
class TPolyxW32BaseResourceTool : public TInterfacedObject, public IItemContainerCreator {
public:
    KX_INTERFACES(IItemContainerCreator)
    bool CanHandle(const QString& FileName) override
    {
        Q_UNUSED(FileName);
        return false;
    }
    QString GetFilters() override { return QString(); }
    // A plain entry with the tool's container id.
    std::unique_ptr<TCustomFileEntry> CreateFileEntry(const QString& FileName,
                                                      const IPtr<IInterface>& Project) override;
    bool HaveAHome(const IPtr<IModelContainer>&) override { return false; }
    IPtr<IModelContainer> ThisIsHome(const IPtr<IModelContainer>&) override { return {}; }
    // No node when Second is not empty; else a leaf node of the file for the
    // project, which learns the tool that made it.
    IPtr<IModelContainer> CreateContainer(const QString& FileName, const QString& Second,
                                          const IPtr<IInterface>& Project, const IPtr<IModelContainer>& Parent,
                                          const QString& Location) override;
    // Opens the item of a leaf node.
    void Open(const IPtr<IModelContainer>& Container) override;
};

class TPolyxW32RcTool : public TPolyxW32BaseResourceTool {
public:
    void DefaultFor(QStringList& Extensions) override { Extensions.append(QStringLiteral(".RC")); }
    QString GetContainerId() override { return sW32RCContainerId; }
};

class TPolyxW32OfmTool : public TPolyxW32BaseResourceTool {
public:
    void DefaultFor(QStringList& Extensions) override { Extensions.append(QStringLiteral(".ofm")); }
    QString GetContainerId() override { return sW32FormContainerId; }
};

// The node of one resource script or form file.
class TRANSLATIONWIN_EXPORT TPolyxStdW32ResourceLeafContainer : public TStdFileContainer {
public:
    using TStdFileContainer::TStdFileContainer;
    bool CanInplaceRename() override { return false; }
    // Nothing (true) while the host has the node busy or without a file; the
    // open module of the file is brought to the front (true); else the
    // owning project opens the file as its module (false).  Errors of the
    // opening reach the caller.
    bool OpenItem() override;
    // What the base offers, replaced by exactly Open and then Save.
    void GetProjectManagerMenus(QList<std::shared_ptr<TIDEProjectManagerMenuObject>>& List, bool IsMultiSelect);
    QList<std::shared_ptr<TIDEProjectManagerMenuObject>> GetMenuCommands() override;
    // The project the node belongs to: the one it was made for, else the
    // project of the project node that holds it; null when neither.
    TPolyxBaseResDLLProject* OwnerProject() const;
    // The tool that made the node.
    IPtr<IItemContainerCreator> Creator;
};

namespace PolyxW32Container {
// Registers one TPolyxW32RcTool and one TPolyxW32OfmTool, in this order,
// with the host's container manager (nothing when they are registered
// already); finalization takes them away.
TRANSLATIONWIN_EXPORT void initialization();
TRANSLATIONWIN_EXPORT void finalization();
} // namespace PolyxW32Container
