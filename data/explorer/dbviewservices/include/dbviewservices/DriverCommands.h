// What the driver plug-ins' tree commands share: the host's data-explorer
// service, the name prompt of Add and Rename, opening a data tab (or
// bringing the open one forward), refreshing nodes, and reading the
// expressions' arguments.
#pragma once

#include "dbviewservices/Export.h"
#include "dbviewservices/StructureViewServices.h"
#include "hostdesign/DataExplorerIntf.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <utility>
#include <vector>

namespace DriverNodes {
class TConnectionNode;
}

namespace DriverCommands {

// The service from the IDE's services; null when the host lacks it.
DBVIEWSERVICES_EXPORT IPtr<IOTADataExplorerService> Service();

// A string literal of the expressions for the text.
DBVIEWSERVICES_EXPORT QString Quoted(const QString& AText);
// The text without the double quotes around it, when it has them.
DBVIEWSERVICES_EXPORT QString Unquoted(const QString& AText);
// Each "%s" of the text in turn replaced by the next argument.
DBVIEWSERVICES_EXPORT QString FormatText(QString AText, const QStringList& AArgs);
// The item an expression's "_Item" argument stands for; null for others.
DBVIEWSERVICES_EXPORT IPtr<IOTADataExplorerItem> ItemOf(QObject* AItem);

// Asks for a connection name with an input box until the answer is new
// (names compare ignoring case), telling `ATakenMessage` otherwise; empty
// when nothing was given.  With a current name: the same name ends the
// prompt (empty answer), one that differs only in letter case is taken.
DBVIEWSERVICES_EXPORT QString AskConnectionName(const QString& ACaption, const QString& APrompt,
                                                const QString& ACurrent, const QStringList& ANames,
                                                const QString& ATakenMessage);

// The tab of the caption brought forward, or a new one of the frame class
// that `AInit` initializes; nothing without the service.
DBVIEWSERVICES_EXPORT void OpenTab(const QString& ACaption, const TFrameClass& AFrameClass,
                                   const std::function<void(QWidget*)>& AInit);

// The root of a plug-in's tree, named and captioned `ACaption` (an
// expression), with the scopes "Objects" (`AFactory`, the node factory) and
// "Commands" (`ACommands`), its image piConnection; `ARoot` receives it.
// Below it the drivers: the collection of "Objects.GetDriverNodes()"
// (refreshed by discarding them) and the driver's item (named by
// "Driver.Name", captioned by "Driver.DisplayName", image piDatabase), which
// it answers.
DBVIEWSERVICES_EXPORT IPtr<TExprStaticNodeItem> AddDriverItems(const QString& ACaption, QObject* AFactory,
                                                               QObject* ACommands, IPtr<IOTADataExplorerItem>& ARoot);

// The fields below an item: the collection `AEnumerator` gives (refreshed
// by `ARefresh`) and each field's item, named by "Field.Name".
DBVIEWSERVICES_EXPORT void AddFieldItems(const IPtr<TExprStaticNodeItem>& AParent, const QString& AEnumerator,
                                         const QString& ARefresh);

// The item's nodes write their own component streams when dropped on a
// form (DriverNodes::TNodeComponentStream).
DBVIEWSERVICES_EXPORT void AddNodeStreams(const IPtr<TExprStaticNodeItem>& AItem);

// The connections below a driver's item: the collection of
// "Driver.GetConnectionNodes()" (refreshed by discarding them) and the
// connection's item, named by "Connection.Name", with its connected-state
// image (piConnection or piNoConnection) and the commands given (caption,
// expression to execute), in order.
DBVIEWSERVICES_EXPORT IPtr<TExprStaticNodeItem>
AddConnectionItems(const IPtr<TExprStaticNodeItem>& ADriver, const std::vector<std::pair<QString, QString>>& ACommands);

// The commands every plug-in's tree offers, the base of its commands
// object (the expressions' "Commands" scope).  Each argument is the object
// of the named scope; "_Item" arrives as the evaluating item.  Without the
// data-explorer service a refresh does nothing.
class DBVIEWSERVICES_EXPORT TCommands : public QObject {
    Q_OBJECT
public:
    ~TCommands() override;
    // Closes a connection node's connection; nothing for other objects.
    Q_INVOKABLE void CloseConnection(QObject* ConnObj);
    // The driver's node with its sub-nodes.
    Q_INVOKABLE void RefreshConnections(QObject* DriverObj, QObject* AItem);
    // The node of the item, with or without its sub-nodes.
    Q_INVOKABLE void RefreshNodes(QObject* AConnObj, QObject* AItem, bool AIncludeSubNodes);
};

// Refreshes a connection's node: a connected connection is closed meanwhile
// and opened again afterwards (an open that fails leaves the node showing
// it closed); then the node with its sub-nodes, and each child category of
// the item for which `ARefreshChild` (given the child and its unquoted
// name) answers true.  Without the service: `ANoService` when given (it may
// raise), else nothing more.
DBVIEWSERVICES_EXPORT void RefreshConnection(
    DriverNodes::TConnectionNode& AConnection, QObject* AItem,
    const std::function<bool(const IPtr<IOTADataExplorerItem>& AChild, const QString& AName)>& ARefreshChild,
    const std::function<void()>& ANoService = {});

} // namespace DriverCommands
