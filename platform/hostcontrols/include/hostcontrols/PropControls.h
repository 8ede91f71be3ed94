// Controls bound to property-set fields: each shows its field's value when
// bound (and on UpdateControl) and writes what the user enters back through
// the field's setter, so the field's change hook runs.  A value the field
// refuses (out of range, not a number, no ordinal of the enumeration) puts
// the control back to the field's value.
#pragma once

#include "hostcontrols/PropSets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>

#include <QList>

class QButtonGroup;

class HOSTCONTROLS_EXPORT TPropCheckBox : public QCheckBox {
public:
    explicit TPropCheckBox(QWidget* parent = nullptr);
    void SetField(TBooleanPropField* field);
    TBooleanPropField* Field() const { return field_; }
    void UpdateControl();

private:
    TBooleanPropField* field_ = nullptr;
};

// An edit bound to a string or an integer field; it writes when editing
// finishes (Return or focus leaves).
class HOSTCONTROLS_EXPORT TPropEdit : public QLineEdit {
public:
    explicit TPropEdit(QWidget* parent = nullptr);
    void SetField(TStringPropField* field);
    void SetField(TIntegerPropField* field);
    void UpdateControl();
    // Writes the text into the field now; false when the field refused it.
    bool Commit();

private:
    TStringPropField* stringField_ = nullptr;
    TIntegerPropField* integerField_ = nullptr;
};

// One radio button per value of an enumeration field, with the captions
// given (the value names when fewer are given).
class HOSTCONTROLS_EXPORT TPropRadioGroup : public QGroupBox {
public:
    explicit TPropRadioGroup(QWidget* parent = nullptr);
    void SetField(TEnumPropField* field, const QStringList& captions = {});
    TEnumPropField* Field() const { return field_; }
    // Index of the checked button, -1 when none.
    int ItemIndex() const;
    void SetItemIndex(int index);
    void UpdateControl();

private:
    TEnumPropField* field_ = nullptr;
    QButtonGroup* buttons_ = nullptr;
};

// A drop-down list bound to an enumeration field: one entry per value, in
// the field's order, with the captions given (the value names when fewer
// are given); choosing an entry sets the field.
class HOSTCONTROLS_EXPORT TPropComboBox : public QComboBox {
public:
    explicit TPropComboBox(QWidget* parent = nullptr);
    void SetField(TEnumPropField* field, const QStringList& captions = {});
    TEnumPropField* Field() const { return field_; }
    void UpdateControl();

private:
    TEnumPropField* field_ = nullptr;
};

// An editable combo box bound to a string field whose drop-down list is a
// history list of a THistoryManager; committing a text sets the field and
// puts the text first in the history.
class HOSTCONTROLS_EXPORT THistoryPropComboBox : public QComboBox {
public:
    explicit THistoryPropComboBox(QWidget* parent = nullptr);
    void SetField(TStringPropField* field, THistoryManager* history, const QString& listName);
    void UpdateControl();
    void Commit();

private:
    TStringPropField* field_ = nullptr;
    THistoryManager* history_ = nullptr;
    QString listName_;
};
