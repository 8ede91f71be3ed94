// The host's update dialog: the displayable records of a batch, one row
// per change (group) under its heading with its actions below, each change
// accepted or rejected as a whole, so a change is never applied in part.
// The rows are a headless list the dialog shows; OK stores the choices,
// Cancel rejects every change shown.
#pragma once

#include "hostcomsupport/Export.h"
#include "hostcomsupport/UpdateInfo.h"

#include <QDialog>
#include <QList>
#include <QStringList>

class QTreeWidget;
class QPushButton;

namespace Pcomupdui {

// One change as the dialog lists it.
struct TUpdateGroup {
    int Group = 0;
    QString Heading;     // the first heading of its records
    QStringList Actions; // the action texts, in batch order
    QList<TUpdateInfoClass*> Records;
    bool Accepted = true; // all its records are accepted
};

// The displayable records grouped, in the order their groups first appear.
HOSTCOMSUPPORT_EXPORT QList<TUpdateGroup> DisplayableGroups(const TUpdateList& Batch);
// Accepts or rejects every displayable record of the group.
HOSTCOMSUPPORT_EXPORT void AcceptGroup(TUpdateList& Batch, int Group, bool Accepted);

class HOSTCOMSUPPORT_EXPORT TUpdatesDialog : public QDialog {
public:
    TUpdatesDialog(TUpdateList& Batch, const QString& ModuleName, QWidget* Parent = nullptr);

    // Stores the rows' check marks in the records.
    void StoreChoices();
    // Rejects every change shown.
    void RejectAll();

    QTreeWidget* Changes = nullptr;
    QPushButton* OKButton = nullptr;
    QPushButton* CancelButton = nullptr;

private:
    TUpdateList& FBatch;
    QList<TUpdateGroup> FGroups;
};

// Shows the dialog modally over the batch; answers its modal result
// (mrOk after storing the choices, mrCancel after rejecting all).
HOSTCOMSUPPORT_EXPORT int ShowUpdates(TUpdateList& Batch, const QString& ModuleName);

} // namespace Pcomupdui
