// The compile errors of an invalid stored object of the Oracle dialect: the
// "Errors in <name>" window and the "Show Errors..." action that opens it.
#pragma once

#include "classicdbbrowser/ExploreProperties.h"
#include "classicdbbrowser/Export.h"

#include <QDialog>
#include <QString>
#include <QStringList>

class QPlainTextEdit;
class TDataSet;

namespace ExplDx {
class TEObject;
}

namespace OraErrs {

// The catalog query of the object's errors (its owner and name quoted by
// the templates, its type from the object class).
CLASSICDBBROWSER_EXPORT QString ErrorsQueryText(ExplDx::TEObject* object);
// One line per row of the error query: "<first column's name> <line>
// (<position>): <text>".
CLASSICDBBROWSER_EXPORT QStringList ErrorLines(TDataSet& rows);

class CLASSICDBBROWSER_EXPORT TOracleErrorsForm : public QDialog {
public:
    explicit TOracleErrorsForm(DbExplIF::TExploreObject* object, QWidget* parent = nullptr);
    // Shows the dialog for the object (the error query's failures pass on).
    static void ShowErrors(DbExplIF::TExploreObject* object);
    QPlainTextEdit* ErrorMemo() const { return memo_; }

private:
    // Runs the error query and fills the memo.
    void load();

    DbExplIF::TExploreObject* object_;
    QPlainTextEdit* memo_;
};

// "Show Errors...": present for the stored code objects of an Oracle root,
// enabled for an invalid one.
class CLASSICDBBROWSER_EXPORT TOracleErrorsAction : public DbExplIF::TERegisteredAction {
public:
    TOracleErrorsAction();
    DbExplIF::TEnabledState EnabledState(DbExplIF::TExploreObject* object) override;
    void DoExecute(DbExplIF::TExploreObject* object) override;
};

// The action, registered at initialization.
CLASSICDBBROWSER_EXPORT void initialization();
CLASSICDBBROWSER_EXPORT void finalization();

} // namespace OraErrs
