// The data-explorer service: the registered roots per module group,
// mirrored into every registered explorer tree; node requests forwarded
// to the trees in registration order; and the registry of tree frames.
#pragma once

#include "dbviewhost/Export.h"
#include "hostcontrols/VirtualTrees.h"
#include "hostcore/Registrations.h"
#include "hostdesign/DataExplorerIntf.h"
#include "rtl/Exceptions.h"

#include <QList>
#include <QMap>

class DBVIEWHOST_EXPORT EDataExplorerException : public Exception {
public:
    explicit EDataExplorerException(QString message) : Exception(std::move(message)) {}
    QString ClassName() const override { return QStringLiteral("EDataExplorerException"); }
};

// What an explorer tree window offers the service.  Frames are widgets:
// the registry does not count references to them.
struct ITreeFrame : IInterface {
    KX_INTERFACE(ITreeFrame, IInterface, "{7B5EB9E7-4B84-436B-B86C-5570729B135E}");
    virtual TBaseVirtualTree* GetTree() = 0;
    virtual void RefreshNode(QObject* Identity, const IPtr<IOTADataExplorerItem>& Item, bool Children) = 0;
    virtual void DeleteNode(QObject* Identity) = 0;
    virtual void SelectNewChildNode(QObject* ParentIdentity, const IPtr<IOTADataExplorerItem>& Item,
                                    const QString& Name) = 0;
    virtual void RefreshChildNode(QObject* ParentIdentity, const IPtr<IOTADataExplorerItem>& Item, const QString& Name,
                                  bool Children) = 0;
    // A root registered while the frame exists was added and expanded;
    // a frame with a view of its own shows it so.
    virtual void RootNodeAdded(PVirtualNode) {}
};

// The tree frames, in registration order.  Registering adds a node for
// every registered root to the frame's tree and expands it; unregistering
// removes them.  A root registered later is added to every frame expanded
// in the same way.
DBVIEWHOST_EXPORT void RegisterTreeFrame(ITreeFrame* Frame);
DBVIEWHOST_EXPORT void UnregisterTreeFrame(ITreeFrame* Frame);
DBVIEWHOST_EXPORT QList<ITreeFrame*> TreeFrames();

// The service's common part: roots per registration, each with the module
// group current when it was registered.
class DBVIEWHOST_EXPORT TDataExplorerCommonService : public TInterfacedObject, public IOTADataExplorerService {
public:
    KX_INTERFACES(IOTADataExplorerService)
    ~TDataExplorerCommonService() override;

    void DeleteGroup(int GroupNum) override;
    // Raises EDataExplorerException for an item that is not a root.
    void RegisterRootNode(const IPtr<IOTADataExplorerItem>& RootItem) override;
    void UnregisterRootNode(const IPtr<IOTADataExplorerItem>& RootItem) override;
    QList<IPtr<IOTADataExplorerItem>> GetRootNodes() override;
    void RefreshNode(QObject* Identity, const IPtr<IOTADataExplorerItem>& Item, bool Children) override;
    void DeleteNode(QObject* Identity) override;
    void SelectNewChildNode(QObject* ParentIdentity, const IPtr<IOTADataExplorerItem>& Item,
                            const QString& Name) override;
    void RefreshChildNode(QObject* ParentIdentity, const IPtr<IOTADataExplorerItem>& Item, const QString& Name,
                          bool Children) override;
    int AddImages(QObject*) override { return 0; }

protected:
    void deleteCommonGroup(int GroupNum);

private:
    struct Registration {
        quint64 key;
        int group;
        IPtr<IOTADataExplorerItem> root;
        kx::RegistrationId recorded;
    };
    QList<Registration> FRoots; // in registration order
    quint64 FLastKey = 0;
};

namespace DataExplorerImpl {
DBVIEWHOST_EXPORT void initialization();
DBVIEWHOST_EXPORT void finalization();
} // namespace DataExplorerImpl
