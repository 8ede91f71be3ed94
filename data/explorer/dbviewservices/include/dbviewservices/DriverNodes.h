// What the driver plug-ins' node objects share: the list object their
// enumerations hand out, component names made from node names, the form
// open in the host's designer, and the component stream of a drop.
#pragma once

#include "dbviewservices/Export.h"

#include <QIODevice>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class TComponent;

namespace DriverNodes {

// A list of nodes handed to an enumeration ("Count", "Item(i)"); the
// nodes are not its own, the caller frees the list.
class DBVIEWSERVICES_EXPORT TNodeList : public QObject {
    Q_OBJECT
    Q_PROPERTY(int Count READ Count)
public:
    explicit TNodeList(QList<QObject*> items) : items_(std::move(items)) {}
    ~TNodeList() override;
    int Count() const { return int(items_.size()); }
    Q_INVOKABLE QObject* Item(int i) const { return items_.value(i); }

private:
    QList<QObject*> items_;
};

// A node list of an owned list (none: an empty list).
template <class T>
QObject* ListOf(const std::unique_ptr<std::vector<std::unique_ptr<T>>>& list)
{
    QList<QObject*> items;
    if (list) {
        for (const auto& p : *list)
            items.append(p.get());
    }
    return new TNodeList(items);
}

// A node's name made into a component name: letters, digits and "_" kept,
// lower-cased with a capital first letter, "_" in front when empty or not
// starting with a letter or "_".
DBVIEWSERVICES_EXPORT QString CleanComponentName(const QString& AName);

// The root component of the form open in the host's designer: what
// `chosen` gives when set, else the root component of the host designer's
// active root (ActiveRoot of hostdesign/ComponentRoot.h); null when none.
DBVIEWSERVICES_EXPORT TComponent* DesignedForm(const std::function<TComponent*()>& chosen);

// Writes the component stream of a drop on a form: the integers 0, 0,
// 2147483647 and 2147483647, then for each component `root` owns (in
// creation order, `leftOut` skipped) a filer signature and the component,
// then a null value marker.  Raises EStreamError when the device refuses.
DBVIEWSERVICES_EXPORT void WriteDropStream(QIODevice* out, TComponent& root, TComponent* leftOut);

} // namespace DriverNodes
