// The method frame: an editor tab that runs a stored procedure or a
// RezaVeza server method through its method admin.  It lists the method's
// parameters, reads and writes a chosen "As..." property of the selected
// parameter object, runs the method and shows in the grid the selected
// JSON value alone in one cell, or else one row of all parameter values.
//
// A text for a 64-bit integer property is converted as a 64-bit number, so
// large values are written whole.
#pragma once

#include "data/ClientDataSet.h"
#include "dbviewquilldriver/Export.h"
#include "dbviewquilldriver/TableIntf.h"
#include "hostdesign/DataExplorerIntf.h"
#include "loom/DBGrids.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QTableWidget>
#include <QToolButton>
#include <QWidget>

#include <functional>
#include <map>

namespace MethodsFrameForm {

using TableIntf::IMethodAdmin;
using TableIntf::TParamInfo;

class DBVIEWQUILLDRIVER_EXPORT TMethodsFrame : public QWidget, public IDataExplorerFrame {
public:
    KX_INTERFACES(IDataExplorerFrame)
    explicit TMethodsFrame(QWidget* AOwner = nullptr);
    ~TMethodsFrame() override;

    // Binds the frame to a method: its parameters (one per list text) and
    // the admin's accessors; the first parameter is selected, its value not
    // yet loaded.
    void InitMethod(TableIntf::TConnectionObject* AConnObj, TableIntf::TMethodObject* AMethodObj,
                    const IPtr<IMethodAdmin>& AMethodAdmin);

    int GetEditState() override;
    bool EditAction(int Action) override;

    // "NAME (ptInput)", or "(Unnamed Param 2) (ptOutput)" for no name.
    static QString ListName(const TParamInfo& AInfo);
    static QString ListText(const TParamInfo& AInfo);

    void ButtonExecuteClick();
    void ListBox1Click();
    void ComboBox1Change();
    void Edit1Change() { FHasData = true; }
    void Edit1Exit() { SetValue(); }
    void ClearMenuItemClick();
    // Rows 1, 2 and 3 are TypeName, Precision and Scale; column 0 is the
    // key column.
    void ValueListEditor1SetEditText(int ACol, int ARow, const QString& Value);
    void ClientDataSet1AfterOpen() { SizeColumns(); }
    void FrameResize() { SizeColumns(); }
    // Stores a typed value in the selected parameter.  Raises the
    // conversion error for a text the accessor's type does not take.
    void SetValue();

    QToolButton* ButtonExecute;
    QLabel* Label1;
    QListWidget* ListBox1;
    QWidget* Panel2;
    QLabel* Label2;
    QComboBox* ComboBox1;
    QTableWidget* ValueListEditor1;
    QLineEdit* Edit1;
    QMenu* PopupMenu1;
    QAction* ClearMenuItem;
    QWidget* Panel3;
    TDBGrid* DBGrid1;
    TClientDataSet ClientDataSet1;

    bool Loaded() const { return FLoaded; }
    bool HasData() const { return FHasData; }
    const std::map<QString, TParamInfo>& Params() const { return FParams; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The frame belongs to its tab, not to references.
    std::int32_t addRefImpl() { return -1; }
    std::int32_t releaseImpl() { return -1; }
    // Runs a handler of a control, its error shown in the error dialog.
    void guarded(const std::function<void()>& action);
    const TParamInfo* selectedInfo() const;
    QString accessorName() const;
    void LoadValue(const TParamInfo& AInfo);
    void SelectOutput();
    void LoadReader(QObject* AParams);
    void SizeColumns();

    bool FLoaded = false;
    bool FHasData = false;
    std::map<QString, int> FComboDict;
    IPtr<IMethodAdmin> FMethodAdmin;
    std::map<QString, TParamInfo> FParams;
    QStringList FOrder; // the list texts in list order
    QString FMethodName;
    QString FSchemaName;
};

} // namespace MethodsFrameForm
