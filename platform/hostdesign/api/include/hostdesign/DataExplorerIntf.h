// The interfaces of the data explorer: its service, items, commands,
// frames and streams.  Header-only; the host's enumerable wrapper and
// clipboard formats are in hostdesign/DataExplorerAPI.h (hostdesigneditor).
#pragma once

#include "rtl/Export.h"
#include "rtl/Interfaces.h"
#include "rtl/Value.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

class QIODevice;
class QWidget;

// The object is guarded: one freed meanwhile reads as nil.
struct TScope {
    QString Name;
    QPointer<QObject> Object;
    TScope() = default;
    TScope(QString name, QObject* object) : Name(std::move(name)), Object(object) {}
};
using TScopeArray = QList<TScope>;

struct TDEValueRec {
    QString Text;
    TDEValueRec() = default;
    explicit TDEValueRec(QString text) : Text(std::move(text)) {}
};

struct IOTADataExplorerItem;
struct IOTADataExplorerCommand;
struct IOTADataExplorerComponentStream;

struct IOTADataExplorerItem : IInterface {
    KX_INTERFACE(IOTADataExplorerItem, IInterface, "{3EDCE923-F52C-4E2D-ADBB-4162D7593D93}");
    virtual bool IsRoot() = 0;
    // False only when the enabled expression gives the Boolean false.
    virtual bool GetEnabled(const TScopeArray& Scopes) = 0;
    virtual TDEValueRec GetEnabledValue() = 0;
    virtual TDEValueRec GetNameValue() = 0;
    virtual TDEValueRec GetIdentityValue() = 0;
    virtual QList<IPtr<IOTADataExplorerCommand>> GetCommandsArray() = 0;
    virtual QList<IPtr<IOTADataExplorerItem>> GetItemsArray() = 0;
    virtual int GetItemCount() = 0;
    virtual TScopeArray GetScopesArray() = 0;
    // The expression's value with "_Item" bound to this item, then the
    // scopes of this item and its ancestors, then the caller's.
    virtual TValue EvaluateValueRec(const TDEValueRec& Value, const TScopeArray& Scopes) = 0;
};

struct IOTADataExplorerStaticNodeItem : IOTADataExplorerItem {
    KX_INTERFACE(IOTADataExplorerStaticNodeItem, IOTADataExplorerItem, "{31AC3616-D72F-4D51-B435-5CC71E6481E9}");
    virtual int GetImageIndex() = 0; // -1: none
    virtual TDEValueRec GetDisplayNameValue() = 0;
    virtual TDEValueRec GetImageIndexValue() = 0;
    virtual TDEValueRec GetObjectValue() = 0;
    virtual QList<IPtr<IOTADataExplorerComponentStream>> GetComponentStreamsArray() = 0;
};

struct IOTADataExplorerNodeCollectionItem : IOTADataExplorerItem {
    KX_INTERFACE(IOTADataExplorerNodeCollectionItem, IOTADataExplorerItem, "{50ED24EB-2FF9-44A5-98A5-CEEFBD9D00B9}");
    virtual TDEValueRec GetEnumeratorValue() = 0;
    virtual QString GetEnumeratorScopeName() = 0;
    virtual TDEValueRec GetRefreshValue() = 0;
};

// An item is a root exactly when it offers this.
struct IOTADataExplorerRootItem : IInterface {
    KX_INTERFACE(IOTADataExplorerRootItem, IInterface, "{59F144E3-9AFC-4790-BCDF-45878B6A373D}");
    virtual bool IsRoot() = 0;
};

struct IOTADataExplorerCommand : IInterface {
    KX_INTERFACE(IOTADataExplorerCommand, IInterface, "{550248E8-60B5-4E63-9515-FD8A4CA563AE}");
    virtual void Execute(const IPtr<IOTADataExplorerItem>& Item, const TScopeArray& Scopes) = 0;
    virtual void Update(const IPtr<IOTADataExplorerItem>& Item, const TScopeArray& Scopes) = 0;
    virtual QString GetCaption() = 0;
    virtual bool GetEnabled() = 0;
    virtual bool GetVisible() = 0;
};

struct IOTADataExplorerComponentStream : IInterface {
    KX_INTERFACE(IOTADataExplorerComponentStream, IInterface, "{C5CFDAFD-C665-4E80-B5ED-AE0AC73E3590}");
    // The clipboard format the stream writes.
    virtual quint16 GetFormat() = 0;
    // Writes the stream of the item's object into Stream; true when written.
    virtual bool GetStream(const IPtr<IOTADataExplorerItem>& Item, const TScopeArray& Scopes, QIODevice* Stream) = 0;
};

// What a frame shown in a data tab may offer the tab.
struct IDataExplorerFrame : IInterface {
    KX_INTERFACE(IDataExplorerFrame, IInterface, "{676E80A1-CAB4-4E27-8CB2-75F6A135DAA1}");
    virtual int GetEditState() = 0;
    virtual bool EditAction(int Action) = 0;
};

// The class of frame a data tab shows: makes one under Parent.
using TFrameClass = std::function<QWidget*(QWidget* Parent)>;

struct IOTADataExplorerService : IInterface {
    KX_INTERFACE(IOTADataExplorerService, IInterface, "{51DC9F09-3DF5-4FB2-8DC1-A9BA137FA6BD}");
    virtual void DeleteGroup(int GroupNum) = 0;
    virtual void RegisterRootNode(const IPtr<IOTADataExplorerItem>& RootItem) = 0;
    virtual void UnregisterRootNode(const IPtr<IOTADataExplorerItem>& RootItem) = 0;
    virtual QList<IPtr<IOTADataExplorerItem>> GetRootNodes() = 0;
    virtual void RefreshNode(QObject* Identity, const IPtr<IOTADataExplorerItem>& Item, bool Children) = 0;
    virtual void DeleteNode(QObject* Identity) = 0;
    virtual void SelectNewChildNode(QObject* ParentIdentity, const IPtr<IOTADataExplorerItem>& Item,
                                    const QString& Name) = 0;
    virtual void RefreshChildNode(QObject* ParentIdentity, const IPtr<IOTADataExplorerItem>& Item, const QString& Name,
                                  bool Children) = 0;
    virtual int AddImages(QObject* Images) = 0;
    virtual void AddTab(const QString& TabCaption, const TFrameClass& FrameClass,
                        const std::function<void(QWidget*)>& FrameCreatedProc) = 0;
    virtual void RenameTab(const QString& OldCaption, const QString& NewCaption) = 0;
    virtual void RemoveTab(const QString& TabCaption) = 0;
    virtual bool HasTab(const QString& TabCaption) = 0;
    virtual void ActivateTab(const QString& TabCaption) = 0;
    virtual void ObjInspectorSelect(QObject* Obj) = 0;
};
