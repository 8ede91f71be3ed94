// One row of the table designer: name, data type, precision, scale,
// nullable and primary key of one column of the table model.  Every
// change tells the designer (which enables Save) and marks the row
// modified; once bound, a change is also written into the column.
#pragma once

#include "dbviewquilldriver/Export.h"
#include "dbviewquilldriver/TableIntf.h"
#include "hostdesign/DataExplorerIntf.h"

#include <QStringList>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace TableEditFrameForm {
class TTableEditFrame;
}

namespace FieldEditFrameForm {

using TableIntf::IColumnInfo;

class DBVIEWQUILLDRIVER_EXPORT TFieldEditFrame : public QWidget, public IDataExplorerFrame {
public:
    KX_INTERFACES(IDataExplorerFrame)
    static constexpr int kWidth = 515;
    static constexpr int kHeight = 22;

    // The row belongs to the designer it is made for.
    explicit TFieldEditFrame(TableEditFrameForm::TTableEditFrame* AOwner);
    ~TFieldEditFrame() override;

    // Binds the row to the column: the type list from ATypes with the
    // column's type selected, then the column's values.  Afterwards the
    // row counts as modified exactly when NewTable is true.
    void Init(const QStringList& ATypes, const IPtr<IColumnInfo>& AColumnInfo, bool NewTable);
    // Fills the type list and selects ATypeName (appended when the list
    // lacks it), or else the admin's name of the type index.
    void Init(const QStringList& ATypes, int ATypeIndex, const QString& ATypeName);

    // On the focused one of the name, scale, precision and type controls.
    int GetEditState() override;
    bool EditAction(int Action) override;

    void OnFieldPropertyChange(QObject* Sender);
    void FrameEnter();

    bool IsModified() const { return FModifiedRow; }
    IPtr<IColumnInfo> ColumnInfo() const { return FColumnInfo; }

    QLineEdit* EditName;
    QComboBox* ComboBoxTypes;
    QLineEdit* EditPrecision;
    QLineEdit* EditScale;
    QCheckBox* CheckBoxNullable;
    QCheckBox* CheckBoxPrimaryKey;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The row belongs to its designer, not to references.
    std::int32_t addRefImpl() { return -1; }
    std::int32_t releaseImpl() { return -1; }
    QLineEdit* target() const;

    bool FIsInit = false;
    bool FModifiedRow = false;
    IPtr<IColumnInfo> FColumnInfo;
    TableEditFrameForm::TTableEditFrame* FTableFrame;
};

} // namespace FieldEditFrameForm
