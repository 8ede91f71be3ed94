// The action-list designer window: two lists, categories and actions.
#include "hostcommondesign/ActionListDesigner.h"

#include "loom/Dialogs.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QVBoxLayout>

// Groups a list of actions by category and shows them in a modal window. The model works out both
// lists from the entries on each call; the window fills the action list from it whenever the
// current category changes.
const QString TActionListDesignerModel::AllActions = QStringLiteral("(All Actions)");
const QString TActionListDesignerModel::NoCategory = QStringLiteral("(No Category)");

QStringList TActionListDesignerModel::Categories() const
{
    QStringList out{AllActions};
    for (const TActionListEntry& a : actions_) {
        const QString c = a.Category.isEmpty() ? NoCategory : a.Category;
        // Keeps the order of first appearance: File, an empty category, File give (All Actions),
        // File, (No Category).
        if (!out.contains(c)) out << c;
    }
    return out;
}

QStringList TActionListDesignerModel::ActionsOf(const QString& category) const
{
    QStringList out;
    for (const TActionListEntry& a : actions_)
        if (category == AllActions || (a.Category.isEmpty() ? NoCategory : a.Category) == category) out << a.Name;
    return out;
}

void ShowActionListDesigner(const IPtr<IDesigner>& designer, TComponent* actionList,
                            const QList<TActionListEntry>& actions)
{
    const TActionListDesignerModel model(actions);
    QDialog window;
    window.setObjectName(QStringLiteral("ActionListDesigner"));
    TComponent* root = designer ? designer->GetRoot() : nullptr;
    // Gives "Editing Form1.ActionList1", or "Editing ActionList1" without a root. Both names go in
    // by one arg call, so a % sign in the first is not replaced by the second.
    window.setWindowTitle(
        QStringLiteral("Editing %1%2")
            .arg(root ? root->Name() + QLatin1Char('.') : QString(), actionList ? actionList->Name() : QString()));
    auto* categories = new QListWidget(&window);
    categories->setObjectName(QStringLiteral("CategoryList"));
    auto* list = new QListWidget(&window);
    list->setObjectName(QStringLiteral("ActionList"));
    categories->addItems(model.Categories());
    // The model is captured by reference; it is declared before the window and so outlives it.
    QObject::connect(categories, &QListWidget::currentTextChanged, list, [list, &model](const QString& c) {
        list->clear();
        list->addItems(model.ActionsOf(c));
    });
    // Comes after the connect, so that this first selection already fills the action list. Row 0
    // exists even without actions.
    categories->setCurrentRow(0);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, &window);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &window, &QDialog::reject);
    auto* lists = new QHBoxLayout;
    lists->addWidget(categories);
    lists->addWidget(list);
    auto* layout = new QVBoxLayout(&window);
    layout->addLayout(lists);
    layout->addWidget(buttons);
    ShowModalForm(&window);
}
