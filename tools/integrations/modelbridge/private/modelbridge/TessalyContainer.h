// The project manager's nodes of diagram files.  A project's file entry of
// a file the engine calls a diagram becomes a TTessalyContainer under the
// project: named by the file's name without folder, drawn with the default
// image of its extension, opening the diagram in an editor page.  The
// engine keeps a diagram's name and place itself, so the node takes no
// renaming, removing or saving-as from the project manager.
//
// The creator exists from the package's registration until the main form's
// destruction (TessalyContainerCreator(), null outside that time).
#pragma once

#include "modelbridge/Export.h"

#include "hostdesign/ProjectManagerNodes.h"

inline const QString sTessalyContainerId = QStringLiteral("TessalyDiagram");

class MODELBRIDGE_EXPORT TTessalyContainer : public TStdFileContainer {
public:
    TTessalyContainer(const QString& FileName, const IPtr<IModelContainer>& Parent, const IPtr<IInterface>& Project,
                      const QString& Location);
    // "Rename", "RemoveItem" and "SaveAs" are handled by doing nothing;
    // every other command goes to the file node.
    bool HandleCommand(const QString& Command) override;
    int GetImageIndex() override;
    // Opens the file the way the IDE opens a file (its open handlers first).
    bool OpenItem() override;
    // The host's kind query: true for the kinds 0 and 1.
    bool IsKind(int Kind) const { return Kind == 0 || Kind == 1; }
};

class MODELBRIDGE_EXPORT TTessalyContainerCreator : public TInterfacedObject, public IItemContainerCreator {
public:
    KX_INTERFACES(IItemContainerCreator)
    // Whether the engine calls the file a diagram file (false without it).
    bool CanHandle(const QString& FileName) override;
    // The engine's diagram file extensions, in its order.
    void DefaultFor(QStringList& Extensions) override;
    QString GetContainerId() override { return sTessalyContainerId; }
    QString GetFilters() override { return {}; }
    // An entry of item kind "None" with the container id.
    std::unique_ptr<TCustomFileEntry> CreateFileEntry(const QString& FileName,
                                                      const IPtr<IInterface>& Project) override;
    bool HaveAHome(const IPtr<IModelContainer>& Container) override;
    IPtr<IModelContainer> ThisIsHome(const IPtr<IModelContainer>& Container) override;
    // A TTessalyContainer of the entry's file; null when a path is given.
    IPtr<IModelContainer> CreateContainer(const QString& FileName, const QString& Path, const IPtr<IInterface>& Project,
                                          const IPtr<IModelContainer>& Parent, const QString& Location) override;
    // Opens a TTessalyContainer's file; other nodes are not its own.
    void Open(const IPtr<IModelContainer>& Container) override;
};

// The registered creator; null when not registered.
MODELBRIDGE_EXPORT IPtr<TTessalyContainerCreator> TessalyContainerCreator();
MODELBRIDGE_EXPORT void RegisterTessalyContainerCreator();
MODELBRIDGE_EXPORT void UnregisterTessalyContainerCreator();
