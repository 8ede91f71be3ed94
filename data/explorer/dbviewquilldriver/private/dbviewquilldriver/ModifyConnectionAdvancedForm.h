// The advanced connection dialog: every property of a connection as an
// editable name/value row (the driver's offered names included, empty
// until set), and the properties as a ";"-delimited connection string.
// Values of masked names (passwords) show as asterisks in the grid and in
// the connection string; the cell editor shows the real value.  "Add"
// asks for a new name, "Remove" and "Reset" drop a property added here,
// "Reset" shows an original value again.  OK hands the properties' text
// to the caller.
#pragma once

#include "dbviewquilldriver/Export.h"
#include "rtl/StringList.h"

#include <QDialog>
#include <QMap>
#include <QStringList>

#include <functional>

class QPlainTextEdit;
class QPushButton;
class QTableWidget;

namespace VeVizerivObjects {
class TConnectionObject;
}

namespace ModifyConnectionAdvancedForm {

class DBVIEWQUILLDRIVER_EXPORT TModifyAdvancedForm : public QDialog {
public:
    explicit TModifyAdvancedForm(QWidget* AOwner = nullptr);
    ~TModifyAdvancedForm() override;

    void ShowProperties(VeVizerivObjects::TConnectionObject* AConnObj, const QStringList& AProperties,
                        const QStringList& AMaskedProperties, std::function<void(const QString&)> ASetNewConnStrProc);
    // The same with the connection's name and the driver's offered names
    // given directly.
    void ShowProperties(const QString& AConnectionName, const QStringList& ADriverNames, const QStringList& AProperties,
                        const QStringList& AMaskedProperties, std::function<void(const QString&)> ASetNewConnStrProc);

    // Stores a row's value (an empty one removes the line); a masked row
    // shows asterisks again.
    void UpdateProperty(const QString& AName, const QString& AValue);
    // The text the cell editor of a row starts with: the real value.
    QString ValueListEditor1GetEditText(int ARow) const;
    // Masks every masked row again.
    void ValueListEditor1Click();
    // "Remove" is offered for properties added in this dialog only.
    bool CanRemove(int ARow) const;
    void Add1Click();
    void Remove1Click();
    void Reset1Click();
    void ButtonOKClick();
    // The connection string, masked values as asterisks.
    QString ConnectionString() const;

    QTableWidget* ValueListEditor1;
    QPlainTextEdit* Memo1;
    QPushButton* ButtonOK;
    QPushButton* ButtonCancel;

    const TStringList& Properties() const { return FProperties; }

private:
    void AddProperty(const QString& AName, const QString& AValue);
    int rowOf(const QString& AName) const;
    QString shown(const QString& AName, const QString& AValue) const;
    void refreshMemo();

    TStringList FProperties;
    QStringList FMaskedProperties;
    QMap<QString, QString> FOrigProps;
    std::function<void(const QString&)> FSetNewConnStrProc;
    bool FWriting = false;
};

} // namespace ModifyConnectionAdvancedForm
