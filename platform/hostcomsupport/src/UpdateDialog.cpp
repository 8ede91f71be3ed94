// The host's update dialog (see UpdateDialog.h).
#include "hostcomsupport/UpdateDialog.h"

#include "loom/Dialogs.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace Pcomupdui {

// Shows planned source changes as a checkable tree, one top item per group, and writes the user's
// choice back into the records. Records are first gathered by group, and the dialog stores the
// group number in its top items so that OK can find the same records again. The batch is edited in
// place, so it must outlive the dialog.
QList<TUpdateGroup> DisplayableGroups(const TUpdateList& Batch)
{
    QList<TUpdateGroup> groups;
    for (const auto& r : Batch) {
        if (!r->Displayable()) continue;
        // The pointer refers into groups and is looked up afresh for each record, since an append
        // may move the elements.
        TUpdateGroup* g = nullptr;
        for (TUpdateGroup& x : groups)
            if (x.Group == r->Group()) g = &x;
        if (!g) {
            groups.append(TUpdateGroup{r->Group(), QString(), {}, {}, true});
            g = &groups.last();
        }
        // The first heading that is not empty names the group.
        if (g->Heading.isEmpty()) g->Heading = r->Heading();
        if (!r->Action().isEmpty()) g->Actions << r->Action();
        g->Records << r.get();
        // One refused record leaves the whole group unchecked: true and false give false, and
        // pressing OK then stores false for both.
        g->Accepted = g->Accepted && r->Accepted();
    }
    return groups;
}

// Hidden records keep their own flag, even when their group number matches.
void AcceptGroup(TUpdateList& Batch, int Group, bool Accepted)
{
    for (const auto& r : Batch)
        if (r->Displayable() && r->Group() == Group) r->SetAccepted(Accepted);
}

TUpdatesDialog::TUpdatesDialog(TUpdateList& Batch, const QString& ModuleName, QWidget* Parent)
    : QDialog(Parent), FBatch(Batch), FGroups(DisplayableGroups(Batch))
{
    setObjectName(QStringLiteral("UpdatesDialog"));
    setWindowTitle(QStringLiteral("Apply Updates - %1").arg(ModuleName));
    auto* label =
        new QLabel(QStringLiteral("The type library changed. These changes to %1 are planned:").arg(ModuleName), this);
    // Plain text keeps a module name from being read as markup.
    label->setTextFormat(Qt::PlainText);
    Changes = new QTreeWidget(this);
    Changes->setObjectName(QStringLiteral("Changes"));
    Changes->setHeaderHidden(true);
    for (const TUpdateGroup& g : FGroups) {
        // A group without a heading takes its first action as its title.
        auto* item =
            new QTreeWidgetItem(Changes, {g.Heading.isEmpty() && !g.Actions.isEmpty() ? g.Actions.first() : g.Heading});
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, g.Accepted ? Qt::Checked : Qt::Unchecked);
        item->setData(0, Qt::UserRole, g.Group);
        for (const QString& a : g.Actions) new QTreeWidgetItem(item, {a});
    }
    Changes->expandAll();
    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setDefault(true);
    connect(OKButton, &QPushButton::clicked, this, [this] {
        StoreChoices();
        done(1);
    });
    CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    connect(CancelButton, &QPushButton::clicked, this, [this] {
        RejectAll();
        done(2);
    });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(OKButton);
    buttons->addWidget(CancelButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(Changes, 1);
    layout->addLayout(buttons);
    resize(520, 360);
}

void TUpdatesDialog::StoreChoices()
{
    for (int i = 0; i < Changes->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = Changes->topLevelItem(i);
        AcceptGroup(FBatch, item->data(0, Qt::UserRole).toInt(), item->checkState(0) == Qt::Checked);
    }
}

void TUpdatesDialog::RejectAll()
{
    for (const TUpdateGroup& g : FGroups) AcceptGroup(FBatch, g.Group, false);
}

int ShowUpdates(TUpdateList& Batch, const QString& ModuleName)
{
    TUpdatesDialog dialog(Batch, ModuleName);
    // The buttons end the dialog with 1 for OK and 2 for Cancel; another way of closing lands in
    // the else branch and rejects.
    const int result = ShowModalForm(&dialog);
    // Closed without a button (a scripted or headless answer): the same as the buttons.
    if (result == mrOk) dialog.StoreChoices();
    else dialog.RejectAll();
    return result;
}

} // namespace Pcomupdui
