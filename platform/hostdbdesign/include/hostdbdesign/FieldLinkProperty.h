// The host's field-link designer: a master-detail link's property row
// (MasterFields) whose dialog joins fields of the detail data set with
// fields of the master data set.
//
// An index-based link joins the fields of one of the detail's indexes
// (chosen from "Available Indexes"); any other joins the detail's fields
// directly.  OK writes the joined master fields (";"-separated), and the
// chosen index name or the joined detail fields, through the subclass;
// Cancel changes nothing.  A subclass names the data sets and reads and
// writes the link's properties on its component.
#pragma once

#include "hostdbdesign/Export.h"

#include "hostdesign/PropertyEditors.h"

#include <QDialog>
#include <QStringList>

#include <utility>
#include <vector>

class QComboBox;
class QListWidget;
class QPushButton;
class TDataSet;

struct TFieldLinkIndexDef {
    QString Name;
    QString Fields; // ";"-separated
};

// The designer's form; its lists and buttons carry object names for a
// scripted run ("IndexCombo", "DetailList", "MasterList", "JoinedList",
// "AddButton", "DeleteButton", "ClearButton", "OkButton", "CancelButton").
class HOSTDBDESIGN_EXPORT TLinkFieldsForm : public QDialog {
public:
    TLinkFieldsForm(bool indexBased, std::vector<TFieldLinkIndexDef> indexes, QStringList detailFields,
                    QStringList masterFields);
    ~TLinkFieldsForm() override;

    // The pairs joined so far (detail field, master field).
    std::vector<std::pair<QString, QString>> Joins;
    // Sets the index (index-based only) and the joins shown.
    void Initialize(const QString& indexName, const std::vector<std::pair<QString, QString>>& joins);
    QString IndexName() const;

    // Joins the selected detail and master fields.
    void Add();
    // Takes the selected join apart; Clear takes all of them apart.
    void Delete();
    void Clear();

    QComboBox* IndexCombo;
    QListWidget* DetailList;
    QListWidget* MasterList;
    QListWidget* JoinedList;
    QPushButton* AddButton;
    QPushButton* DeleteButton;
    QPushButton* ClearButton;
    QPushButton* OkButton;
    QPushButton* CancelButton;

private:
    void fill();
    bool indexBased_;
    std::vector<TFieldLinkIndexDef> indexes_;
    QStringList detailFields_;
    QStringList masterFields_;
};

class HOSTDBDESIGN_EXPORT TFieldLinkProperty : public TStringProperty {
public:
    using TStringProperty::TStringProperty;
    TPropertyAttributes GetAttributes() override;
    // Runs the designer over the open data sets.
    void Edit() override;

protected:
    // The detail data set and the master one (null: no master fields).
    virtual TDataSet* DataSet() = 0;
    virtual TDataSet* MasterDataSet() = 0;
    virtual bool IndexBased() { return false; }
    virtual std::vector<TFieldLinkIndexDef> IndexDefs() { return {}; }
    virtual QString IndexName() { return {}; }
    virtual void SetIndexName(const QString& name) { Q_UNUSED(name); }
    virtual QString IndexFieldNames() = 0;
    virtual void SetIndexFieldNames(const QString& names) = 0;
    virtual QString MasterFields() = 0;
    virtual void SetMasterFields(const QString& fields) = 0;
};
