// The Filter To-Do List dialog (IDEToDoFilter.h).
#include "tasklist/IDEToDoFilter.h"

#include "tasklist/IDEToDoList.h"
#include "tasklist/IDEToDoUtils.h"

#include "loom/Dialogs.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <mutex>

// Lets the user choose which categories, owners or kinds the to-do list shows, as a sorted list of
// names with check boxes. EditFilter copies the chosen filter list into the boxes, runs the
// dialog, and on OK writes each box back and updates the list. The filter list is read and written
// under the list's manager lock, which is not held while the dialog is open. Show All only ticks
// the boxes, so Cancel still discards it.
TToDoFilterDlg::TToDoFilterDlg(QWidget* Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("ToDoFilterDlg"));
    setWindowTitle(QStringLiteral("Filter To-Do List"));
    resize(289, 275);
    auto* main = new QHBoxLayout(this);
    main->setContentsMargins(5, 5, 5, 5);
    auto* left = new QVBoxLayout;
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    CheckList = new QListWidget(this);
    CheckList->setObjectName(QStringLiteral("CheckList"));
    CheckList->setSortingEnabled(true);
    Label1->setBuddy(CheckList);
    left->addWidget(Label1);
    left->addWidget(CheckList);
    main->addLayout(left, 1);
    auto* buttons = new QVBoxLayout;
    auto button = [&](const char* Name, const char* Caption) {
        auto* b = new QPushButton(QString::fromLatin1(Caption), this);
        b->setObjectName(QString::fromLatin1(Name));
        // Without this, a focused button in a dialog would take over Enter; now OK remains the
        // default.
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    btnAdd = button("btnAdd", "&Add...");
    btnAdd->hide();
    btnOK = button("btnOK", "OK");
    btnOK->setDefault(true);
    btnCancel = button("btnCancel", "Cancel");
    btnShowAll = button("btnShowAll", "Show &All");
    btnHelp = button("btnHelp", "Help");
    buttons->addStretch();
    main->addLayout(buttons);
    connect(btnOK, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
    connect(btnShowAll, &QPushButton::clicked, this, [this] {
        for (int i = 0; i < CheckList->count(); ++i) CheckList->item(i)->setCheckState(Qt::Checked);
    });
}

// Returns true only after OK; with no list or on cancel it returns false and the filter stays as
// it was.
bool TToDoFilterDlg::EditFilter(TFilterType FilterType)
{
    const IPtr<TToDoList> list = ToDoList();
    if (!list) return false;
    FFilterType = FilterType;
    // Indexed by the filter type, so the order here has to follow the values of TFilterType.
    static const char* labels[] = {"&Filter by Category:", "&Filter by Owner:", "&Filter by Origin:"};
    Label1->setText(QString::fromLatin1(labels[FilterType]));
    QStringList names;
    {
        // The block ends the lock before the modal dialog starts; otherwise other users of the
        // lock would wait until the user closes it.
        std::lock_guard g(list->ManagerLock());
        FFilterList = FilterType == ftCategory ? &list->Categories()
                      : FilterType == ftOwner  ? &list->Owners()
                                               : &list->Kinds();
        names = FFilterList->ListValues(true, false);
        CheckList->clear();
        for (const QString& name : std::as_const(names)) {
            auto* item = new QListWidgetItem(name, CheckList);
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
            item->setCheckState(FFilterList->IsHidden(name) ? Qt::Unchecked : Qt::Checked);
        }
    }
    btnShowAll->setEnabled(CheckList->count() > 0);
    if (ShowModalForm(this, 6046) != mrOk) return false;
    {
        std::lock_guard g(list->ManagerLock());
        for (int i = 0; i < CheckList->count(); ++i) {
            const QListWidgetItem* item = CheckList->item(i);
            const bool shown = item->checkState() == Qt::Checked;
            // Rows are sorted, so the name and not the row number identifies the entry. A ticked
            // category or owner is stored as 0, a ticked kind as 1, and any unticked name as -1.
            FFilterList->Set(item->text(), shown ? (FilterType == ftKind ? 1 : 0) : -1);
        }
    }
    // Called after the lock has been released, once all the new values are in place.
    list->UpdateList();
    return true;
}
