// The host's list editors for the Object Inspector.
//
// TValueListProperty edits a list of "Name=Value" lines (a TStrings
// sub-object, streamed as "Strings") in a two-column table: Key and Value.
// Rows are added, deleted and edited; OK writes the rows back in order
// (a row without a key is dropped) and tells the designer; Cancel changes
// nothing.  Values of keys that name a password are shown masked; a mask
// left as it was keeps the stored value.
#pragma once

#include "hostdesign/PropertyEditors.h"

#include <QDialog>
#include <QStringList>

class QPushButton;
class QTableWidget;

// The lines of a TStrings sub-object (any object that streams its lines as
// the defined property "Strings"), read and written through that property.
HOSTDESIGN_EXPORT QStringList ReadStringsLines(TPersistent& strings);
HOSTDESIGN_EXPORT void WriteStringsLines(TPersistent& strings, const QStringList& lines);

// The table form; object names for a scripted run: "ValueTable",
// "InsertButton", "DeleteButton", "OkButton", "CancelButton".
class HOSTDESIGN_EXPORT TValueListEditDlg : public QDialog {
public:
    explicit TValueListEditDlg(const QStringList& lines);
    ~TValueListEditDlg() override;
    // The rows as "Name=Value" lines, masks replaced by the stored values.
    QStringList Lines() const;
    static const QString Mask;

    QTableWidget* ValueTable;
    QPushButton* InsertButton;
    QPushButton* DeleteButton;
    QPushButton* OkButton;
    QPushButton* CancelButton;

private:
    QStringList original_;
};

class HOSTDESIGN_EXPORT TValueListProperty : public TClassProperty {
public:
    using TClassProperty::TClassProperty;
    static const TPropertyEditorClassInfo Class;
    TPropertyAttributes GetAttributes() override;
    QString GetValue() override { return QStringLiteral("(TStrings)"); }
    void Edit() override;
};
