/*
 * Shows a connection definition's parameters in a two-column grid and writes the edited set back
 * when the user confirms. Passwords appear as a fixed mask while the real value travels in the
 * cell's own data, so an untouched password survives the round trip. Execute() drives it: it loads
 * the grid, runs the form modally and reads the grid back into the definition. The OK path checks
 * the grid before closing, so a duplicate name keeps the dialog open.
 */
#include "dadovad/GUIxFormsConnEdit.h"

#include "dadovad/ObjectNames.h"
#include "loom/Dialogs.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QSet>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

const QString kMask = QStringLiteral("*****");
// A masked cell keeps the password it stands for here.
constexpr int kPasswordRole = Qt::UserRole + 1;

QPushButton* button(QWidget* parent, QLayout* layout, const char* name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    // QDialog would otherwise let Enter press one of these buttons, even while the user works in
    // the grid.
    b->setAutoDefault(false);
    layout->addWidget(b);
    return b;
}

} // namespace

TfrmDVGUIxFormsConnEdit::TfrmDVGUIxFormsConnEdit(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmDVGUIxFormsConnEdit"));
    resize(420, 360);
    auto* layout = new QVBoxLayout(this);
    Grid = new QTableWidget(0, 2, this);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->setHorizontalHeaderLabels({QStringLiteral("Name"), QStringLiteral("Value")});
    Grid->horizontalHeader()->setStretchLastSection(true);
    Grid->verticalHeader()->hide();
    layout->addWidget(Grid);
    auto* buttons = new QHBoxLayout;
    ButtonAdd = button(this, buttons, "ButtonAdd", QStringLiteral("&Add"));
    ButtonRemove = button(this, buttons, "ButtonRemove", QStringLiteral("&Remove"));
    buttons->addStretch();
    ButtonOK = button(this, buttons, "ButtonOK", QStringLiteral("OK"));
    ButtonCancel = button(this, buttons, "ButtonCancel", QStringLiteral("Cancel"));
    layout->addLayout(buttons);

    connect(ButtonAdd, &QPushButton::clicked, this, [this] {
        const int row = Grid->rowCount();
        Grid->insertRow(row);
        Grid->setItem(row, 0, new QTableWidgetItem);
        Grid->setItem(row, 1, new QTableWidgetItem);
        Grid->setCurrentCell(row, 0);
    });
    connect(ButtonRemove, &QPushButton::clicked, this, [this] {
        // currentRow() is -1 when no cell is current, and then nothing is removed.
        if (Grid->currentRow() >= 0) Grid->removeRow(Grid->currentRow());
    });
    connect(ButtonOK, &QPushButton::clicked, this, &TfrmDVGUIxFormsConnEdit::accept);
    connect(ButtonCancel, &QPushButton::clicked, this, &TfrmDVGUIxFormsConnEdit::reject);
    // A value typed over the mask is the new password.
    connect(Grid, &QTableWidget::itemChanged, this, [](QTableWidgetItem* item) {
        // Clearing the role changes the item and so raises itemChanged again. The isValid() test
        // ends that second call at once. Text equal to the mask leaves the stored password in
        // place.
        if (item->column() == 1 && item->data(kPasswordRole).isValid() && item->text() != kMask)
            item->setData(kPasswordRole, QVariant());
    });
}

TfrmDVGUIxFormsConnEdit::~TfrmDVGUIxFormsConnEdit() = default;

// Replaces all rows of the grid. Only a non-empty password is masked, so an empty one shows that
// none is set.
void TfrmDVGUIxFormsConnEdit::LoadParams(const TDVParams& params)
{
    const QSignalBlocker block(Grid);
    Grid->setRowCount(0);
    for (const auto& [name, value] : params) {
        const int row = Grid->rowCount();
        Grid->insertRow(row);
        Grid->setItem(row, 0, new QTableWidgetItem(name));
        auto* v = new QTableWidgetItem(value);
        if (DVIsPasswordParam(name) && !value.isEmpty()) {
            v->setText(kMask);
            v->setData(kPasswordRole, value);
        }
        Grid->setItem(row, 1, v);
    }
}

// Reads the rows from top to bottom, so the parameters keep the grid's order. Rows without a name
// are dropped along with their values. Names are trimmed and compared in lower case, so "User" and
// " user" count as the same name and throw.
TDVParams TfrmDVGUIxFormsConnEdit::Params() const
{
    TDVParams params;
    QSet<QString> seen;
    for (int row = 0; row < Grid->rowCount(); ++row) {
        // item() returns null for a cell that holds no item, hence the tests before each use.
        const QTableWidgetItem* n = Grid->item(row, 0);
        const QTableWidgetItem* v = Grid->item(row, 1);
        const QString name = n ? n->text().trimmed() : QString();
        if (name.isEmpty()) continue;
        if (seen.contains(name.toLower()))
            throw EDVException(QStringLiteral("The parameter \"%1\" is given twice").arg(name));
        seen.insert(name.toLower());
        QString value;
        // A stored password takes precedence over the cell's text, which would otherwise put the
        // mask itself into the definition.
        if (v) value = v->data(kPasswordRole).isValid() ? v->data(kPasswordRole).toString() : v->text();
        params.append({name, value});
    }
    return params;
}

void TfrmDVGUIxFormsConnEdit::accept()
{
    try {
        // Called only for its duplicate check; the result is thrown away. On an error the dialog
        // stays open with the user's rows intact.
        Params();
    } catch (const EDVException& e) {
        MessageDlg(e.Message(), mtError, mbOK);
        return;
    }
    QDialog::accept();
}

// Returns true when the user confirmed, even if nothing was changed; SetParams() itself ignores an
// equal set. After a cancel or an error the definition is as it was.
bool TfrmDVGUIxFormsConnEdit::Execute(TDVConnectionDef& def, const QString& caption)
{
    TfrmDVGUIxFormsConnEdit form;
    form.setWindowTitle(caption);
    form.LoadParams(def.Params());
    if (ShowModalForm(&form) != mrOk) return false;
    try {
        def.SetParams(form.Params());
    } catch (const EDVException& e) {
        MessageDlg(e.Message(), mtError, mbOK);
        return false;
    }
    return true;
}
