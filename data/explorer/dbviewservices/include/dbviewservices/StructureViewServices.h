// Expression-driven explorer items: a driver plug-in describes its part of
// the data-explorer tree once, as a tree of items whose texts, identities,
// images, enabled states, child enumerations and popup commands are binding
// expressions over named scopes; the explorer reads the items only through
// the host's data-explorer interfaces and asks each item to evaluate its
// own expressions.
//
//     auto root = IPtr<TExprRootItem>(new TExprRootItem("Objects", "\"Main\"", "\"Main\"",
//                                                       {{"Objects", factory}}));
//     auto drivers = root->AddCollectionItem("Driver", "Objects.GetDriverNodes()");
//     auto driver = drivers->AddStaticItem("Driver", "Driver.Name", "Driver.DisplayName");
//     driver->AddCommand("\"&Refresh\"", "Commands.Refresh(Driver, _Item)");
//
// A parent holds its children, commands and streams; a child knows its
// parent by a plain link, so the tree has no reference cycle.  Items are
// QObjects: "_Item" reaches the evaluating item as an object.
#pragma once

#include "dbviewservices/Export.h"
#include "hostdesign/DataExplorerIntf.h"
#include "rtl/Exceptions.h"

#include <QObject>
#include <QString>

// The four list interfaces below repeat the same four operations, so that the one template TDEList
// can implement each of them. Scopes are handed about as TScope values, where the other three
// lists hold interface references.
struct IScopes : IInterface {
    KX_INTERFACE(IScopes, IInterface, "{1CEE87BB-4AC8-4002-B7F0-AC591594C9CD}");
    virtual int GetCount() = 0;
    virtual TScope GetItem(int Index) = 0;
    virtual void Add(const TScope& Scope) = 0;
    // TDEList overrides this with a QList<T> result, so TScopeArray has to remain the same type as
    // QList<TScope>, or TScopes no longer compiles.
    virtual TScopeArray ToArray() = 0;
};

struct IDEItems : IInterface {
    KX_INTERFACE(IDEItems, IInterface, "{DC80F67D-E27F-49C8-8B18-5AB528F78EBC}");
    virtual int GetCount() = 0;
    virtual IPtr<IOTADataExplorerItem> GetItem(int Index) = 0;
    virtual void Add(const IPtr<IOTADataExplorerItem>& Item) = 0;
    virtual QList<IPtr<IOTADataExplorerItem>> ToArray() = 0;
};

struct IDECommands : IInterface {
    KX_INTERFACE(IDECommands, IInterface, "{C9AAA794-C844-4ED6-B697-76C5F93BFAB4}");
    virtual int GetCount() = 0;
    virtual IPtr<IOTADataExplorerCommand> GetItem(int Index) = 0;
    virtual void Add(const IPtr<IOTADataExplorerCommand>& Command) = 0;
    virtual QList<IPtr<IOTADataExplorerCommand>> ToArray() = 0;
};

struct IDEComponentStreams : IInterface {
    KX_INTERFACE(IDEComponentStreams, IInterface, "{7B90C43B-34BD-4FF2-85C6-45145D4286A3}");
    virtual int GetCount() = 0;
    virtual IPtr<IOTADataExplorerComponentStream> GetItem(int Index) = 0;
    virtual void Add(const IPtr<IOTADataExplorerComponentStream>& Stream) = 0;
    virtual QList<IPtr<IOTADataExplorerComponentStream>> ToArray() = 0;
};

// Declared ahead because IExprItem hands out references to both classes, while both are themselves
// built on IExprItem further down.
class TExprStaticNodeItem;
class TExprNodeCollectionItem;

// The building side of an item: what a plug-in uses to grow the tree, on top of the interface
// through which the explorer reads it. The Add functions for items answer the new child, so that
// calls can go on from it one level deeper.
struct IExprItem : IOTADataExplorerItem {
    KX_INTERFACE(IExprItem, IOTADataExplorerItem, "{C2D0E9F5-7AB0-46AF-BABF-7295CF21F032}");
    // The first argument is the name under which the expressions below the collection see the
    // current element, the second the expression that gives the elements. With "Driver" and
    // "Objects.GetDriverNodes()", a child can use "Driver.Name".
    virtual IPtr<TExprNodeCollectionItem> AddCollectionItem(const QString& EnumeratorScopeName,
                                                            const QString& EnumeratorValue) = 0;
    // Three strings in a row, so a swapped pair still compiles: first the identity, then the name
    // expression, then the display name expression, as in "Driver", "Driver.Name",
    // "Driver.DisplayName".
    virtual IPtr<TExprStaticNodeItem> AddStaticItem(const QString& Identity, const QString& Name,
                                                    const QString& DisplayName) = 0;
    virtual void AddCommand(const QString& CaptionExpr, const QString& ExecuteExpr, const QString& EnabledExpr,
                            const QString& VisibleExpr) = 0;
    virtual void AddCommand(const QString& CaptionExpr, const QString& ExecuteExpr) = 0;
};

// The expression texts of a command, kept apart from the evaluated caption and states that
// IOTADataExplorerCommand offers to the explorer. Changing a text here changes no evaluated value
// by itself.
struct IExprCommand : IInterface {
    KX_INTERFACE(IExprCommand, IInterface, "{6323FEF7-E555-4DF5-A07B-69122AED1220}");
    virtual QString GetCaptionExpression() = 0;
    virtual void SetCaptionExpression(const QString& Value) = 0;
    virtual QString GetEnabledExpression() = 0;
    virtual void SetEnabledExpression(const QString& Value) = 0;
    virtual QString GetExecuteExpression() = 0;
    virtual void SetExecuteExpression(const QString& Value) = 0;
    virtual QString GetVisibleExpression() = 0;
    virtual void SetVisibleExpression(const QString& Value) = 0;
};

// Adds a way to write the stream for an object already at hand, without an item and scopes to
// evaluate. The result tells whether a stream was written.
struct IOTADataExplorerComponentStreamForObject : IOTADataExplorerComponentStream {
    KX_INTERFACE(IOTADataExplorerComponentStreamForObject, IOTADataExplorerComponentStream,
                 "{BAFFA45F-402E-434A-9BF1-A967C6F286CC}");
    virtual bool GetStreamForObject(QObject* Object, QIODevice* Stream) = 0;
};

// The lists: GetItem outside 0..Count-1 raises EArgumentOutOfRangeException.
template <class I, class T>
class TDEList : public TInterfacedObject, public I {
public:
    KX_INTERFACES(I)
    int GetCount() override { return int(FList.size()); }
    T GetItem(int Index) override;
    // Takes the value as it comes, with no check for duplicates. TExprItems overrides this to link
    // the child as well.
    void Add(const T& Value) override { FList.append(Value); }
    // A copy as of now: later additions to the list don't show in it, so a caller can walk it
    // while the list grows. Where T is an interface reference, the copy still refers to the same
    // objects.
    QList<T> ToArray() override { return FList; }
    int Count() const { return int(FList.size()); }

protected:
    QList<T> FList;
};

// The range is checked first because QList::at() only asserts its index, and in a build without
// assertions a bad one is undefined behaviour. With three entries, index 2 gives the last one and
// index 3 raises "index 3 of 3"; an empty list raises for any index.
template <class I, class T>
T TDEList<I, T>::GetItem(int Index)
{
    if (Index < 0 || Index >= FList.size())
        throw EArgumentOutOfRangeException(
            QStringLiteral("Argument out of range: index %1 of %2").arg(Index).arg(FList.size()));
    return FList.at(Index);
}

class DBVIEWSERVICES_EXPORT TScopes : public TDEList<IScopes, TScope> {};
class DBVIEWSERVICES_EXPORT TDECommands : public TDEList<IDECommands, IPtr<IOTADataExplorerCommand>> {};
class DBVIEWSERVICES_EXPORT TDEComponentStreams
    : public TDEList<IDEComponentStreams, IPtr<IOTADataExplorerComponentStream>> {};

class TExprItem;

// A child list: adding links the child to its owner and gives a static
// child its nearest static ancestor's image.
class DBVIEWSERVICES_EXPORT TExprItems : public TDEList<IDEItems, IPtr<IOTADataExplorerItem>> {
public:
    // The owner is a plain pointer, since the owner holds this list by reference and a counted
    // link back would keep both alive. Code that keeps the list must therefore not add to it once
    // the owner is gone.
    explicit TExprItems(TExprItem* Owner) : FOwner(Owner) {}
    // Being the override of the interface's Add, this also runs for additions made through
    // IPtr<IDEItems>. Code that appended to FList directly would skip the link to the parent and
    // the inherited image.
    void Add(const IPtr<IOTADataExplorerItem>& Item) override;

private:
    TExprItem* FOwner;
};

// The ten operations of an item, for a class that offers the item
// interface through a second chain: each goes to TExprItem's.
#define KX_EXPR_ITEM_OPERATIONS                                                                                        \
    bool IsRoot() override { return TExprItem::IsRoot(); }                                                             \
    bool GetEnabled(const TScopeArray& Scopes) override { return getEnabled(Scopes); }                                 \
    TDEValueRec GetEnabledValue() override { return TExprItem::GetEnabledValue(); }                                    \
    TDEValueRec GetNameValue() override { return TExprItem::GetNameValue(); }                                          \
    TDEValueRec GetIdentityValue() override { return TExprItem::GetIdentityValue(); }                                  \
    QList<IPtr<IOTADataExplorerCommand>> GetCommandsArray() override { return TExprItem::GetCommandsArray(); }         \
    QList<IPtr<IOTADataExplorerItem>> GetItemsArray() override { return TExprItem::GetItemsArray(); }                  \
    int GetItemCount() override { return TExprItem::GetItemCount(); }                                                  \
    TScopeArray GetScopesArray() override { return TExprItem::GetScopesArray(); }                                      \
    TValue EvaluateValueRec(const TDEValueRec& Value, const TScopeArray& Scopes) override                              \
    {                                                                                                                  \
        return TExprItem::EvaluateValueRec(Value, Scopes);                                                             \
    }

// Lives by its reference count, so it is created with new and held in an IPtr. The QObject base is
// there to let expressions receive the item as an object. The class has no Q_OBJECT macro, so
// telling the item classes apart takes dynamic_cast, not qobject_cast.
class DBVIEWSERVICES_EXPORT TExprItem : public QObject, public TInterfacedObject, public IExprItem {
public:
    KX_INTERFACES(IExprItem)
    TExprItem();
    ~TExprItem() override;

    bool IsRoot() override;
    bool GetEnabled(const TScopeArray& Scopes) override { return getEnabled(Scopes); }
    // This and the next two getters hand out the expression unevaluated; the reader passes it back
    // to EvaluateValueRec with the scopes of the node in question. One item can so describe many
    // nodes.
    TDEValueRec GetEnabledValue() override { return TDEValueRec(FEnabledExpression); }
    TDEValueRec GetNameValue() override { return TDEValueRec(FNameExpression); }
    TDEValueRec GetIdentityValue() override { return TDEValueRec(FIdentityExpression); }
    QList<IPtr<IOTADataExplorerCommand>> GetCommandsArray() override { return FCommands->ToArray(); }
    QList<IPtr<IOTADataExplorerItem>> GetItemsArray() override { return FItems->ToArray(); }
    int GetItemCount() override { return FItems->GetCount(); }
    TScopeArray GetScopesArray() override { return FScopes->ToArray(); }
    TValue EvaluateValueRec(const TDEValueRec& Value, const TScopeArray& Scopes) override;

    IPtr<TExprNodeCollectionItem> AddCollectionItem(const QString& EnumeratorScopeName,
                                                    const QString& EnumeratorValue) override;
    IPtr<TExprStaticNodeItem> AddStaticItem(const QString& Identity, const QString& Name,
                                            const QString& DisplayName) override;
    void AddCommand(const QString& CaptionExpr, const QString& ExecuteExpr, const QString& EnabledExpr,
                    const QString& VisibleExpr) override;
    void AddCommand(const QString& CaptionExpr, const QString& ExecuteExpr) override;

    // Only the Text of the record is kept, and the matching getter builds a new record from it.
    void SetEnabledValue(const TDEValueRec& Value) { FEnabledExpression = Value.Text; }
    void SetNameValue(const TDEValueRec& Value) { FNameExpression = Value.Text; }
    void SetIdentityValue(const TDEValueRec& Value) { FIdentityExpression = Value.Text; }
    // The live list, unlike the copy from GetItemsArray(): what is added to it becomes part of the
    // item. The same holds for GetCommands() and GetScopes().
    IPtr<IDEItems> GetItems() { return FItems; }
    IPtr<IDECommands> GetCommands() { return FCommands; }
    IPtr<IScopes> GetScopes() { return FScopes; }
    TExprItem* GetParent() const { return FParent; }
    // Sets the item tree's own link, not QObject's parent: no ownership moves, and
    // QObject::parent() and children() know nothing of it.
    void SetParent(TExprItem* Parent) { FParent = Parent; }
    // The item as the interface its list holds.
    IPtr<IOTADataExplorerItem> AsItem();

protected:
    // KX_EXPR_ITEM_OPERATIONS calls this without a class name, so an override such as the static
    // item's is reached whichever interface the caller came through. The macro's other operations
    // name TExprItem explicitly, because an unqualified call there would call itself without end.
    virtual bool getEnabled(const TScopeArray& Scopes);

private:
    IPtr<IScopes> FScopes;
    IPtr<IDEItems> FItems;
    // Null for an item that has not been linked to a parent.
    TExprItem* FParent = nullptr;
    IPtr<IDECommands> FCommands;
    // Expressions, not plain texts: a fixed name needs its own quotes inside the string, as in
    // "\"Main\"", while "Driver.Name" without them is looked up in the scopes.
    // DriverCommands::Quoted makes such a literal.
    QString FNameExpression, FIdentityExpression, FEnabledExpression;
};

// Stands for a run of nodes, not for one. If the enumerator gives a list with Count 2, its
// elements Item(0) and Item(1) are each seen under the enumerator's scope name, and the one static
// item below describes both. The operations macro is needed because the second base brings the
// item interface in again, and its functions would otherwise stay unimplemented.
class DBVIEWSERVICES_EXPORT TExprNodeCollectionItem : public TExprItem, public IOTADataExplorerNodeCollectionItem {
public:
    KX_INTERFACES(IExprItem, IOTADataExplorerNodeCollectionItem)
    KX_EXPR_ITEM_OPERATIONS
    TDEValueRec GetEnumeratorValue() override { return TDEValueRec(FEnumeratorExpression); }
    // A bare name such as Driver, not an expression, hence a QString without inner quotes.
    QString GetEnumeratorScopeName() override { return FEnumeratorScopeName; }
    // The expression that makes the next enumeration fresh. It matters where the enumerator
    // answers from a kept list: DriverNodes::ConnectionNodes, for one, asks for the names only
    // while its list is null, so without discarding that list it would give the same nodes again.
    TDEValueRec GetRefreshValue() override { return TDEValueRec(FRefreshExpression); }
    void SetEnumeratorValue(const TDEValueRec& Value) { FEnumeratorExpression = Value.Text; }
    void SetEnumeratorScopeName(const QString& Value) { FEnumeratorScopeName = Value; }
    void SetRefreshValue(const TDEValueRec& Value) { FRefreshExpression = Value.Text; }

private:
    QString FEnumeratorExpression, FRefreshExpression, FEnumeratorScopeName;
};

// Describes a single node: beyond the base item's expressions it has a display name, an image, an
// object and the component streams for dropping the node on a form. Like the collection item it
// repeats the item operations for its second interface chain.
class DBVIEWSERVICES_EXPORT TExprStaticNodeItem : public TExprItem, public IOTADataExplorerStaticNodeItem {
public:
    KX_INTERFACES(IExprItem, IOTADataExplorerStaticNodeItem)
    KX_EXPR_ITEM_OPERATIONS
    TExprStaticNodeItem();
    int GetImageIndex() override { return FImageIndex; }
    TDEValueRec GetDisplayNameValue() override { return TDEValueRec(FDisplayNameExpression); }
    TDEValueRec GetImageIndexValue() override { return TDEValueRec(FImageIndexExpression); }
    TDEValueRec GetObjectValue() override { return TDEValueRec(FObjectExpression); }
    QList<IPtr<IOTADataExplorerComponentStream>> GetComponentStreamsArray() override
    {
        return FComponentStreams->ToArray();
    }
    // A fixed index clears the expression, and an expression the index.
    void SetImageIndex(int Index);
    // Since each of the two setters clears what the other set, the last call wins, and a reader
    // never has to choose between an index and an expression.
    void SetImageIndexValue(const TDEValueRec& Value);
    void SetDisplayNameValue(const TDEValueRec& Value) { FDisplayNameExpression = Value.Text; }
    void SetObjectValue(const TDEValueRec& Value) { FObjectExpression = Value.Text; }
    IPtr<IDEComponentStreams> GetComponentStreams() { return FComponentStreams; }

protected:
    // Disabled only by a Boolean false.
    bool getEnabled(const TScopeArray& Scopes) override;

private:
    IPtr<IDEComponentStreams> FComponentStreams;
    QString FDisplayNameExpression, FObjectExpression;
    // Starts at -1, meaning no fixed index has been set.
    int FImageIndex = -1;
    QString FImageIndexExpression;
};

// The top of a plug-in's tree, and the place where the scopes come in: names given here, such as
// "Objects" and "Commands", are what the expressions further down refer to.
// IOTADataExplorerRootItem adds one more interface chain, so the operations macro appears here
// again.
class DBVIEWSERVICES_EXPORT TExprRootItem : public TExprStaticNodeItem, public IOTADataExplorerRootItem {
public:
    KX_INTERFACES(IExprItem, IOTADataExplorerStaticNodeItem, IOTADataExplorerRootItem)
    KX_EXPR_ITEM_OPERATIONS
    TExprRootItem(const QString& Identity, const QString& Name, const QString& DisplayName, const TScopeArray& Scopes);
};

// Used in steps: the expressions are set, Update evaluates the caption and states for a node, and
// the getters then give those results; Execute runs its own expression. The command keeps no link
// to an item but gets it with each call, so one command serves all the nodes its item describes.
class DBVIEWSERVICES_EXPORT TExpressionCommand : public TInterfacedObject,
                                                 public IExprCommand,
                                                 public IOTADataExplorerCommand {
public:
    KX_INTERFACES(IOTADataExplorerCommand, IExprCommand)
    QString GetCaptionExpression() override { return FCaptionExpression; }
    void SetCaptionExpression(const QString& Value) override { FCaptionExpression = Value; }
    QString GetEnabledExpression() override { return FEnabledExpression; }
    void SetEnabledExpression(const QString& Value) override { FEnabledExpression = Value; }
    QString GetExecuteExpression() override { return FExecuteExpression; }
    void SetExecuteExpression(const QString& Value) override { FExecuteExpression = Value; }
    QString GetVisibleExpression() override { return FVisibleExpression; }
    void SetVisibleExpression(const QString& Value) override { FVisibleExpression = Value; }

    // Evaluated through the item: "_Item" is the node's item.
    void Execute(const IPtr<IOTADataExplorerItem>& Item, const TScopeArray& Scopes) override;
    // An enabled or visible result that is not a Boolean raises EInvalidCast.
    void Update(const IPtr<IOTADataExplorerItem>& Item, const TScopeArray& Scopes) override;
    // The result of the last Update, not a fresh evaluation. For the expression "\"&Refresh\""
    // this is empty before the first Update and &Refresh after it.
    QString GetCaption() override { return FCaption; }
    bool GetEnabled() override { return FEnabled; }
    bool GetVisible() override { return FVisible; }

private:
    QString FCaptionExpression, FEnabledExpression, FExecuteExpression, FVisibleExpression;
    // Until an Update the command counts as visible and enabled. Unlike a static item, which stays
    // enabled unless its expression gives a Boolean false, a command accepts only Boolean results
    // for these two.
    bool FVisible = true;
    QString FCaption;
    bool FEnabled = true;
};

class DBVIEWSERVICES_EXPORT TDEComponentStream : public TInterfacedObject, public IOTADataExplorerComponentStream {
public:
    KX_INTERFACES(IOTADataExplorerComponentStream)
    quint16 GetFormat() override;
    virtual QString GetCaption() { return {}; }
    virtual bool GetEnabled() { return true; }
    virtual bool GetVisible() { return true; }
    // Does nothing, as the caption and states above are constants; a stream whose states depend on
    // the node overrides this together with them.
    virtual void Update(const IPtr<IOTADataExplorerItem>&, const TScopeArray&) {}
};

// Inherits the stream interface twice, through the base class and through the ForObject interface,
// so GetFormat is forwarded to give both chains the same answer.
class DBVIEWSERVICES_EXPORT TDEComponentStreamForObject : public TDEComponentStream,
                                                          public IOTADataExplorerComponentStreamForObject {
public:
    KX_INTERFACES(IOTADataExplorerComponentStreamForObject)
    quint16 GetFormat() override { return TDEComponentStream::GetFormat(); }
    // Both defaults write nothing and answer false, so a subclass needs to override only the way
    // of writing it supports.
    bool GetStream(const IPtr<IOTADataExplorerItem>&, const TScopeArray&, QIODevice*) override { return false; }
    bool GetStreamForObject(QObject*, QIODevice*) override { return false; }
};

// Writes the stream of a static item's object, when that object is a
// persistent one (TPersistent); plug-ins override GetStreamForObject.
class DBVIEWSERVICES_EXPORT TExprComponentStreamForObject : public TDEComponentStreamForObject {
public:
    // Starts from the item and scopes, where GetStreamForObject starts from the object itself. A
    // plug-in's class such as DriverNodes::TNodeComponentStream overrides only the latter and
    // keeps this one.
    bool GetStream(const IPtr<IOTADataExplorerItem>& Item, const TScopeArray& Scopes, QIODevice* Stream) override;
};

// The component clipboard format ("Ornith Components"), registered at the
// unit's initialization.
DBVIEWSERVICES_EXPORT extern quint16 CF_COMPONENTS;

namespace StructureViewServices {
// Has to run before CF_COMPONENTS is used: the format's number comes from registering it and is
// not a constant known beforehand.
DBVIEWSERVICES_EXPORT void initialization();
} // namespace StructureViewServices
