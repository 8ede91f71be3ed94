// The host's common action-list designer: a window titled "Editing
// <root>.<list>" with the list's categories ("(All Actions)" first, then
// each category once, in the order the actions bring them) and the actions
// of the chosen category.  Component editors of action lists of any class
// library open it with the list and its actions.
#pragma once

#include "hostcommondesign/Export.h"

#include "hostdesign/PropertyEditors.h"

#include <QList>
#include <QString>
#include <QStringList>

struct TActionListEntry {
    QString Category;
    QString Name;
};

// The designer's model: categories and the actions of one category.
class HOSTCOMMONDESIGN_EXPORT TActionListDesignerModel {
public:
    explicit TActionListDesignerModel(QList<TActionListEntry> actions) : actions_(std::move(actions)) {}
    static const QString AllActions; // "(All Actions)"
    static const QString NoCategory; // "(No Category)"
    QStringList Categories() const;
    QStringList ActionsOf(const QString& category) const;

private:
    QList<TActionListEntry> actions_;
};

// Shows the designer modally for the list of the designer's root (through
// the host's dialog service).
HOSTCOMMONDESIGN_EXPORT void ShowActionListDesigner(const IPtr<IDesigner>& designer, TComponent* actionList,
                                                    const QList<TActionListEntry>& actions);
