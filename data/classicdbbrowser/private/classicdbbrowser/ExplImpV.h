// The dictionary import in the explorer (unit ExplImpV): the action
// "Import to Dictionary", the dialog that chooses a database, and the
// expression editor of the dictionary's check and default properties with
// its engine validation.
#pragma once

#include "classicdbbrowser/ExploreProperties.h"

#include "vqe/Dictionary.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QPlainTextEdit;
class QPushButton;

namespace ExplDr {
class TRepository;
}

namespace ExplImpV {

using DbExplIF::TExploreObject;

// The dictionary root of the explorer's tree with a selected dictionary,
// or none.
CLASSICDBBROWSER_EXPORT ExplDr::TRepository* SelectedRepository();

// "Import to Dictionary" (help context 4050), for every object.
class CLASSICDBBROWSER_EXPORT TRADRImport : public DbExplIF::TERegisteredAction {
public:
    TRADRImport();
    // The last choice of "Include System Tables".
    bool SysObjects = false;

    // Not present without a dictionary root or a selected dictionary;
    // enabled without a target, for databases, datasets and types, and for
    // expressions inside a "Check Constraints" set; disabled for other sets
    // and objects.
    DbExplIF::TEnabledState EnabledState(TExploreObject* target) override;
    // Imports the target (a database, table, type or check constraint), or
    // without one the database chosen in the import dialog; on a target
    // asks "Import %s into dictionary %s?" first.
    void DoExecute(TExploreObject* target) override;
};

// "Import Database": the session's aliases (the first selected) and
// "Include System Tables"; OK only while an alias is listed.
class CLASSICDBBROWSER_EXPORT TImportDbForm : public QDialog {
public:
    explicit TImportDbForm(QWidget* parent = nullptr);
    QComboBox* DbList() const { return dbList_; }
    QCheckBox* SystemObjects() const { return systemObjects_; }
    QPushButton* OkButton() const { return ok_; }

private:
    QComboBox* dbList_;
    QCheckBox* systemObjects_;
    QPushButton* ok_;
};

// The data an expression of a dictionary object is about: its table (kind
// 1) when the object or an owner is a dataset, else the first field of its
// "Referencing Fields" (kind 2 for "DEFAULT", 0 otherwise); the field's
// name is given for a field.
struct CLASSICDBBROWSER_EXPORT TDataSources {
    int Kind = drExprField;
    QString Field;
    TDrObjId Table;
    TDrObjId FieldId;
};
CLASSICDBBROWSER_EXPORT TDataSources GetDataSources(TExploreObject* object, const QString& propertyName);
// The engine's check of the text as the property's expression: the error's
// message, empty when valid.
CLASSICDBBROWSER_EXPORT QString ValidateExpression(DbExplIF::TEProperty* property, const QString& text);

// "Expression Editor" (help context 4052): the property's text in a memo;
// "&Validate" checks it with the engine and shows a refusal.
class CLASSICDBBROWSER_EXPORT TSQLValidateDlg : public QDialog {
public:
    TSQLValidateDlg(DbExplIF::TEProperty* property, QWidget* parent = nullptr);
    QPlainTextEdit* ExpressionText() const { return text_; }
    void Validate();

private:
    DbExplIF::TEProperty* property_;
    QPlainTextEdit* text_;
};

// The editor of "LOCCHECK" and "DEFAULT" of attribute sets and "LOCCHECK"
// of constraints: OK sets the property to the memo's text.
class CLASSICDBBROWSER_EXPORT TExprPropEditor : public DbExplIF::TERegisteredEditor {
public:
    using TERegisteredEditor::TERegisteredEditor;
    void Edit(DbExplIF::TEProperty* property) override;
};

CLASSICDBBROWSER_EXPORT TRADRImport* ImportAction();
CLASSICDBBROWSER_EXPORT void initialization();
CLASSICDBBROWSER_EXPORT void finalization();

} // namespace ExplImpV
