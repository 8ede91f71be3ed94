/*
 * Edits one column of a table design in a row of six controls and writes each change straight into
 * the column's IColumnInfo. Init fills the controls from the column. After that, a change in any
 * control passes through OnFieldPropertyChange, which stores the value and tells the owning table
 * frame. FIsInit separates the two phases: values are written back only once it is set. Focus
 * entering a control makes this row the active one in the table frame.
 */
#include "dbviewquilldriver/FieldEditFrameForm.h"

#include "LineEditActions.h"
#include "dbviewquilldriver/TableEditFrameForm.h"
#include "rtl/SysUtils.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>

namespace FieldEditFrameForm {

TFieldEditFrame::TFieldEditFrame(TableEditFrameForm::TTableEditFrame* AOwner) : QWidget(AOwner), FTableFrame(AOwner)
{
    resize(kWidth, kHeight);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    EditName = new QLineEdit(this);
    EditName->setObjectName(QStringLiteral("EditName"));
    EditName->setFixedWidth(121);
    ComboBoxTypes = new QComboBox(this);
    ComboBoxTypes->setObjectName(QStringLiteral("ComboBoxTypes"));
    ComboBoxTypes->setFixedWidth(145);
    EditPrecision = new QLineEdit(this);
    EditPrecision->setObjectName(QStringLiteral("EditPrecision"));
    EditPrecision->setFixedWidth(60);
    EditPrecision->setAlignment(Qt::AlignRight);
    EditScale = new QLineEdit(this);
    EditScale->setObjectName(QStringLiteral("EditScale"));
    EditScale->setFixedWidth(60);
    EditScale->setAlignment(Qt::AlignRight);
    CheckBoxNullable = new QCheckBox(this);
    CheckBoxNullable->setObjectName(QStringLiteral("CheckBoxNullable"));
    CheckBoxPrimaryKey = new QCheckBox(this);
    CheckBoxPrimaryKey->setObjectName(QStringLiteral("CheckBoxPrimaryKey"));
    for (QWidget* w : std::initializer_list<QWidget*>{EditName, ComboBoxTypes, EditPrecision, EditScale,
                                                      CheckBoxNullable, CheckBoxPrimaryKey}) {
        row->addWidget(w);
        // The filter is what lets the row notice focus: FocusIn arrives at the child control, not
        // at this widget.
        w->installEventFilter(this);
    }
    row->addStretch();
    // Programmatic changes count as changes too, as the binding relies on.
    for (QLineEdit* e : {EditName, EditPrecision, EditScale})
        connect(e, &QLineEdit::textChanged, this, [this, e] { OnFieldPropertyChange(e); });
    connect(ComboBoxTypes, &QComboBox::currentIndexChanged, this, [this] { OnFieldPropertyChange(ComboBoxTypes); });
    for (QCheckBox* c : {CheckBoxNullable, CheckBoxPrimaryKey})
        connect(c, &QCheckBox::toggled, this, [this, c] { OnFieldPropertyChange(c); });
}

TFieldEditFrame::~TFieldEditFrame() = default;

void TFieldEditFrame::Init(const QStringList& ATypes, const IPtr<IColumnInfo>& AColumnInfo, bool NewTable)
{
    // Runs on every way out of Init, also when a getter throws. Filling the controls fires their
    // change signals, which set FModifiedRow, so the flag is put right last: a row of a new table
    // counts as modified, a row of an existing table does not.
    struct Finally {
        TFieldEditFrame* f;
        bool modified;
        ~Finally()
        {
            f->FIsInit = true;
            f->FModifiedRow = modified;
        }
    } finally{this, NewTable};
    // Set before the controls are filled; on the first Init it is FIsInit, still false, that keeps
    // the half-filled controls from being written back into the column.
    FColumnInfo = AColumnInfo;
    Init(ATypes, AColumnInfo->GetTypeIndex(), AColumnInfo->GetTypeName());
    EditName->setText(AColumnInfo->GetColumnName());
    EditPrecision->setText(QString::number(AColumnInfo->GetPrecision()));
    EditScale->setText(QString::number(AColumnInfo->GetScale()));
    CheckBoxNullable->setChecked(AColumnInfo->GetNullable());
    CheckBoxPrimaryKey->setChecked(AColumnInfo->GetIsPrimaryKey());
}

// Selects the column's type in the list. A type name wins over an index; the index is used only
// when the name is empty and it lies within ATypes.
void TFieldEditFrame::Init(const QStringList& ATypes, int ATypeIndex, const QString& ATypeName)
{
    ComboBoxTypes->addItems(ATypes);
    if (!ATypeName.isEmpty()) {
        // MatchFixedString ignores case, so "varchar" finds an entry "VARCHAR". A name the list
        // lacks is appended and selected, so the column keeps its type.
        int at = ComboBoxTypes->findText(ATypeName, Qt::MatchFixedString);
        if (at < 0) {
            ComboBoxTypes->addItem(ATypeName);
            at = ComboBoxTypes->count() - 1;
        }
        ComboBoxTypes->setCurrentIndex(at);
    } else if (ATypeIndex >= 0 && ATypeIndex < ATypes.size()) {
        // The index counts in the admin's own types, so it is turned into a name and looked up. A
        // name not in the list gives -1, which clears the selection.
        const IPtr<TableIntf::ITableAdmin> admin = FTableFrame->TableAdmin();
        if (admin)
            ComboBoxTypes->setCurrentIndex(
                ComboBoxTypes->findText(admin->GetTypeName(ATypeIndex), Qt::MatchFixedString));
    }
}

void TFieldEditFrame::OnFieldPropertyChange(QObject* Sender)
{
    if (FIsInit && FColumnInfo) {
        if (Sender == EditName) {
            FColumnInfo->SetColumnName(EditName->text());
        } else if (Sender == ComboBoxTypes) {
            // A cleared selection is not stored: the column keeps the type name it had.
            if (ComboBoxTypes->currentIndex() >= 0 && !ComboBoxTypes->currentText().isEmpty())
                FColumnInfo->SetTypeName(ComboBoxTypes->currentText());
        } else if (Sender == EditPrecision) {
            // Text that is no number counts as 0, so a half-typed or emptied edit never throws: "
            // 12 " stores 12, "" stores 0.
            FColumnInfo->SetPrecision(StrToIntDef(EditPrecision->text().trimmed(), 0));
        } else if (Sender == EditScale) {
            FColumnInfo->SetScale(StrToIntDef(EditScale->text().trimmed(), 0));
        } else if (Sender == CheckBoxNullable) {
            FColumnInfo->SetNullable(CheckBoxNullable->isChecked());
        } else if (Sender == CheckBoxPrimaryKey) {
            FColumnInfo->SetIsPrimaryKey(CheckBoxPrimaryKey->isChecked());
        }
    }
    // Runs during Init as well, so the table frame hears of changes before FIsInit is set.
    FTableFrame->FieldChanged(this);
    FModifiedRow = true;
}

void TFieldEditFrame::FrameEnter() { FTableFrame->SetActive(this); }

bool TFieldEditFrame::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn) FrameEnter();
    return QWidget::eventFilter(watched, event);
}

QLineEdit* TFieldEditFrame::target() const
{
    for (QLineEdit* e : {EditName, EditScale, EditPrecision})
        if (e->hasFocus()) return e;
    return nullptr;
}

int TFieldEditFrame::GetEditState()
{
    // The type list takes no typed text: nothing can be edited in it.
    return LineEditActions::LineEditState(target());
}

bool TFieldEditFrame::EditAction(int Action)
{
    QLineEdit* edit = target();
    // With the type list focused, edit is null: a known action is answered as handled but does
    // nothing.
    if (!edit && !ComboBoxTypes->hasFocus()) return false;
    return LineEditActions::LineEditAction(edit, Action);
}

} // namespace FieldEditFrameForm
