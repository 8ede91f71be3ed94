// The table designer: an editor tab that defines a new table of a
// connection, or changes an existing one, one row per column over the
// table model of the connection's table admin.  Save asks for the name of
// a new table, creates it, renames the tab to its "Alter" caption and from
// then on alters it; Show DDL previews the CREATE or ALTER statements in
// an embedded SQL window.  Rows the user never touched are dropped before
// every save and preview.
#pragma once

#include "dbviewquilldriver/Export.h"
#include "dbviewquilldriver/TableIntf.h"
#include "hostdesign/DataExplorerIntf.h"

#include <QList>
#include <QWidget>

#include <functional>

class QLabel;
class QMenu;
class QScrollArea;
class QToolButton;

namespace DataViewFrameForm {
class TDataViewFrame;
}
namespace FieldEditFrameForm {
class TFieldEditFrame;
}

namespace TableEditFrameForm {

using FieldEditFrameForm::TFieldEditFrame;
using TableIntf::ITableAdmin;
using TableIntf::ITableInfo;
using TableIntf::TConnectionObject;
using TableIntf::TTableObject;

using TTableNameEvent = std::function<void(TConnectionObject* ConnObj, const QString& ATableName)>;

class DBVIEWQUILLDRIVER_EXPORT TTableEditFrame : public QWidget, public IDataExplorerFrame {
public:
    KX_INTERFACES(IDataExplorerFrame)
    explicit TTableEditFrame(QWidget* AOwner = nullptr);
    ~TTableEditFrame() override;

    void InitTable(const QString& ACaption, const IPtr<ITableAdmin>& ATableAdmin);
    // A new column of the admin's default type (precision 10, scale 0);
    // the first one of the designer's life is a non-nullable primary key.
    void AddNewField();
    // Removes the active row and its column, and lays the rows out again.
    void DeleteField();
    // A new, unnamed table with the columns of an existing one.
    void AddSimilarFields(TTableObject* ATableObj);
    // The columns of an existing table, to alter it.
    void AddFields(TTableObject* ATableObj);

    void SetActive(TFieldEditFrame* AFieldFrame);
    void FieldChanged(TFieldEditFrame* AFieldFrame);

    // The active row's, when there is one.
    int GetEditState() override;
    bool EditAction(int Action) override;

    void OnTableCtrlClick(QObject* Sender);
    // Raises what the admin raises; a failed first save leaves the table
    // unnamed again.
    void OnSaveClick();
    void ShowDDL1Click();

    IPtr<ITableAdmin> TableAdmin() const { return FTableAdmin; }
    IPtr<ITableInfo> TableInfo() const { return FTableInfo; }
    const QString& Caption() const { return FCaption; }
    const QString& TableName() const { return FTableName; }
    const QList<TFieldEditFrame*>& Fields() const { return FFields; }
    TFieldEditFrame* ActiveFrame() const { return FActiveFrame; }
    DataViewFrameForm::TDataViewFrame* SQLFrame() const { return FSQLFrame; }

    TTableNameEvent OnTableCreated;
    TTableNameEvent OnTableAltered;

    QWidget* PanelTop;
    QScrollArea* ScrollBox1;
    QWidget* Panel1;
    QToolButton* ButtonAddFld;
    QToolButton* ButtonRemoveFld;
    QToolButton* ButtonSave;
    QToolButton* ButtonShowDDL;
    QWidget* Panel2;
    QLabel* LabelName;
    QLabel* LabelDataType;
    QLabel* LabelPrecision;
    QLabel* LabelScale;
    QLabel* LabelNullable;
    QLabel* LabelPrimaryKey;
    QWidget* PanelBottom;
    QMenu* PopupMenu1;

private:
    // The designer belongs to its tab, not to references.
    std::int32_t addRefImpl() { return -1; }
    std::int32_t releaseImpl() { return -1; }
    // Runs a handler of a control, its error shown in the error dialog.
    void guarded(const std::function<void()>& action);
    ITableAdmin& admin() const;
    TFieldEditFrame* GetNewFieldFrame();
    void placeRow(TFieldEditFrame* AFrame, int AIndex);
    void ValidateFields();
    void DeleteFrame(TFieldEditFrame*& AFrame);
    void SaveTable(bool New);
    // Asks for a table name; empty when none was given.
    static QString askTableName();

    QString FCaption;
    QString FTableName;
    IPtr<ITableAdmin> FTableAdmin;
    IPtr<ITableInfo> FTableInfo;
    DataViewFrameForm::TDataViewFrame* FSQLFrame;
    bool FForcePrimary = true;
    QList<TFieldEditFrame*> FFields;
    TFieldEditFrame* FActiveFrame = nullptr;
    QWidget* FRows; // the scroll box's content
};

} // namespace TableEditFrameForm
