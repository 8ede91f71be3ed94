// The remove-from-project dialog (hostdesign/RemoveModulesDialog.h).
#include "hostdesign/RemoveModulesDialog.h"

#include "rtl/Paths.h"

#include <QDialogButtonBox>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

// Fills the list with one row per module in the project's order, so a row number is also the
// module's index; SelectedLines relies on this, and sorting the rows would break it. Without a
// project the list stays empty.
TRemoveModulesDlg::TRemoveModulesDlg(const IPtr<ICustomProjectGroupProject>& Project, const QString& ActiveFileName,
                                     QWidget* Parent)
    : QDialog(Parent)
{
    setObjectName(QStringLiteral("RemoveModulesDlg"));
    setWindowTitle(QStringLiteral("Remove From Project"));
    auto* layout = new QVBoxLayout(this);
    ModuleList = new QListWidget(this);
    ModuleList->setObjectName(QStringLiteral("ModuleList"));
    ModuleList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    layout->addWidget(ModuleList);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("OKButton"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("CancelButton"));
    // Closes with the modal result itself, so Execute can return it, instead of Qt's own accepted
    // code.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { done(mrOk); });
    connect(buttons, &QDialogButtonBox::rejected, this, [this] { done(mrCancel); });
    layout->addWidget(buttons);
    if (!Project) return;
    bool selected = false;
    for (int i = 0; i < Project->GetModuleCount(); ++i) {
        const QString file = Project->GetModuleFileName(i);
        auto* item = new QListWidgetItem(QStringLiteral("%1\t%2").arg(ExtractModuleName(file), file), ModuleList);
        item->setData(Qt::UserRole, file);
        // Preselects only the first exact match, case included; with no match nothing is selected.
        if (!selected && !ActiveFileName.isEmpty() && file == ActiveFileName) {
            item->setSelected(true);
            ModuleList->setCurrentItem(item);
            selected = true;
        }
    }
}

TModalResult TRemoveModulesDlg::Execute() { return ShowModalForm(this); }

// Returns module indexes in ascending order. Removing a module by index moves the later ones down,
// so a caller that does so should work from the last index back.
QList<int> TRemoveModulesDlg::SelectedLines() const
{
    QList<int> lines;
    for (int i = 0; i < ModuleList->count(); ++i)
        if (ModuleList->item(i)->isSelected()) lines.append(i);
    return lines;
}
