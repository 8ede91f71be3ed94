// The host's data-explorer interfaces: the items a driver plug-in describes
// its part of the explorer tree with (their expressions are evaluated by
// the items themselves), popup commands, component streams for dragging a
// node onto a form, and the data-explorer service that keeps the roots,
// forwards node requests to the explorer trees and opens data tabs.
//
// Scopes travel as lists of TScope (a name and an object); expression
// values as TDEValueRec (the expression text).  Objects are QObjects, so
// the binding engine reaches their members through Qt's meta-object.
#pragma once

#include "hostdesign/DataExplorerIntf.h"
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

struct IOTADataExplorerItem;
struct IOTADataExplorerCommand;
struct IOTADataExplorerComponentStream;

// Steps through a list object: an object with an integer property "Count"
// and an invokable "Item(int)" giving an object.  An object without them
// has no elements.
//
//     TDEEnumerableWrapper e(list);
//     while (e.MoveNext()) use(e.Current());
class HOSTDESIGN_EXPORT TDEEnumerableWrapper {
public:
    explicit TDEEnumerableWrapper(QObject* List);
    bool MoveNext();
    QObject* Current() const { return current_; }

private:
    QPointer<QObject> list_;
    int index_ = -1;
    QObject* current_ = nullptr;
};

// A clipboard format's number for its name (the same name gives the same
// number; numbers count from 0xC000) and the name of a number.
namespace kx {
HOSTDESIGN_EXPORT quint16 registerClipboardFormat(const QString& Name);
HOSTDESIGN_EXPORT QString clipboardFormatName(quint16 Format);
} // namespace kx

// The explorer's image indexes (the explorer's image module sets them).
HOSTDESIGN_EXPORT extern int piClosedFolder;
HOSTDESIGN_EXPORT extern int piOpenFolder;
HOSTDESIGN_EXPORT extern int piConnection;
HOSTDESIGN_EXPORT extern int piNoConnection;
HOSTDESIGN_EXPORT extern int piDatabase;
HOSTDESIGN_EXPORT extern int piTables;
HOSTDESIGN_EXPORT extern int piViews;
HOSTDESIGN_EXPORT extern int piIndexes;
HOSTDESIGN_EXPORT extern int piFields;
HOSTDESIGN_EXPORT extern int piStoredProc;
HOSTDESIGN_EXPORT extern int piServerMethods;
HOSTDESIGN_EXPORT extern int piPackages;
HOSTDESIGN_EXPORT extern int piSynonyms;
