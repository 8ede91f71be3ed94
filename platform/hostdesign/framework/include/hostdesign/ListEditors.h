// The host's list editors for the Object Inspector.
//
// TValueListProperty edits a list of "Name=Value" lines (a TStrings
// sub-object, streamed as "Strings") in a two-column table: Key and Value.
// Rows are added, deleted and edited; OK writes the rows back in order
// (a row without a key is dropped) and tells the designer; Cancel changes
// nothing.  Values of keys that name a password are shown masked; a mask
// left as it was keeps the stored value.
//
// TCollectionProperty edits a collection of items in a list: add, delete
// and move as its options allow (a button for an option left out is not
// there).  Each change applies at once and tells the designer.
#pragma once

#include "hostdesign/PropertyEditors.h"

#include <QDialog>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>

class QListWidget;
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

enum TColOption : unsigned { coAdd = 1, coDelete = 2, coMove = 4 };
using TColOptions = unsigned;

// What the collection editor works on: its items' count and captions and
// the changes it makes (Move: from one index to another).
struct TCollectionAccess {
    std::function<int()> Count;
    std::function<QString(int index)> Caption;
    std::function<void()> Add;
    std::function<void(int index)> Delete;
    std::function<void(int from, int to)> Move;
};

// The editor's form; object names: "ItemList", "AddButton",
// "DeleteButton", "MoveUpButton", "MoveDownButton", "CloseButton".
class HOSTDESIGN_EXPORT TCollectionEditorDlg : public QDialog {
public:
    TCollectionEditorDlg(const QString& caption, TCollectionAccess access, TColOptions options,
                         std::function<void()> changed);
    ~TCollectionEditorDlg() override;
    QListWidget* ItemList;
    QPushButton* AddButton;
    QPushButton* DeleteButton;
    QPushButton* MoveUpButton;
    QPushButton* MoveDownButton;
    QPushButton* CloseButton;

private:
    void fill(int current);
    TCollectionAccess access_;
    std::function<void()> changed_;
};

class HOSTDESIGN_EXPORT TCollectionProperty : public TClassProperty {
public:
    using TClassProperty::TClassProperty;
    static const TPropertyEditorClassInfo Class;
    TPropertyAttributes GetAttributes() override;
    QString GetValue() override;
    void Edit() override;
    // All three by default.
    virtual TColOptions GetColOptions() { return coAdd | coDelete | coMove; }

protected:
    // The edited object's items; by default a loom TCollection's (captions
    // "<index> - <item class>").  An object that is none raises
    // EPropertyError.
    virtual TCollectionAccess Access(TPersistent& object);
    TPersistent* EditedObject();
};
