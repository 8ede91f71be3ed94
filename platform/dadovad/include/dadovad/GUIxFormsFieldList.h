// DadoVAD's field-list dialog: the fields of a data set as a list of check
// boxes, in field order, those of the current value ticked; OK answers the
// ticked names in list order, ";"-separated.  Shown through the dialog
// service (loom/Dialogs.h), so tests tick its rows and press its buttons.
//
//     QString keys = resource->KeyFields;
//     if (TfrmDVGUIxFormsFieldList::Execute("Select field names", keys, dataSet)) resource->KeyFields = keys;
//
// Names of the value that the data set does not have (a closed data set
// has no fields) stay in the list after the fields, ticked, so that OK
// never drops them unasked.  Names compare ignoring case; a field keeps
// its own spelling.
#pragma once

#include "dadovad/Export.h"

#include <QDialog>
#include <QStringList>

class QListWidget;
class QPushButton;
class TDataSet;

class DADOVAD_EXPORT TfrmDVGUIxFormsFieldList : public QDialog {
public:
    explicit TfrmDVGUIxFormsFieldList(QWidget* parent = nullptr);
    ~TfrmDVGUIxFormsFieldList() override;

    // Edits `value` in the dialog titled `caption` over the data set's
    // fields; true with `value` set when OK closed it.
    static bool Execute(const QString& caption, QString& value, TDataSet* dataSet);

    void LoadFields(const QStringList& fields, const QString& value);
    // The ticked names in list order, ";"-separated.
    QString Value() const;

    QListWidget* FieldList;
    QPushButton* ButtonOK;
    QPushButton* ButtonCancel;
};
