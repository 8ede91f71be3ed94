// The dialogs that report database errors: the engine error dialog, which
// steps through the error stack of an engine exception and can take the
// application's unhandled engine errors, and the script error dialog, which
// asks whether a failing statement of an Enter SQL script stops the script
// or is passed over.
#pragma once

#include "classicdbbrowser/ExplDb.h"
#include "classicdbbrowser/Export.h"

#include "loom/Dialogs.h"
#include "vqe/Errors.h"

#include <QDialog>
#include <QString>

#include <exception>
#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QWidget;

namespace DbExcept {

// The prefix the class library writes before hexadecimal numbers.
inline const QString HexDisplayPrefix = QStringLiteral("$");

// "[<prefix><category>] [<prefix><subcode>]", each value in hexadecimal
// padded with blanks to two characters.
CLASSICDBBROWSER_EXPORT QString CategorySubcodeText(const TDBError& error);

class CLASSICDBBROWSER_EXPORT TDbEngineErrorDlg : public QDialog {
public:
    explicit TDbEngineErrorDlg(QWidget* parent = nullptr);
    ~TDbEngineErrorDlg() override;

    // Remembers the application's exception handler and installs this
    // dialog's: engine errors are shown here while it shows no other one;
    // anything else goes to the handler it found (or the standard error box).
    void HookExceptions();
    // Shows the error modally; answers the modal result.
    TModalResult ShowException(const EDBEngineError& error);
    // The error shown, none when idle.
    const EDBEngineError* DbException() const { return shown_ ? &*shown_ : nullptr; }

    bool DetailsShown() const;
    void SetDetailsShown(bool shown);
    // Shows entry `index` of the stack in the details.
    void ShowError(int index);
    int ErrorIndex() const { return index_; }

protected:
    // Escape ends the dialog as the cancel button does.
    void keyPressEvent(class QKeyEvent* event) override;
    // What Escape answers.
    TModalResult escapeResult_ = mrOk;

    QLabel* errorText_;
    QWidget* detailsPanel_;
    QLabel* vqeLabel_;
    QLabel* serverLabel_;
    QPlainTextEdit* dbMessageText_;
    QLineEdit* dbResult_;
    QLineEdit* dbCatSub_;
    QLineEdit* nativeResult_;
    QPushButton* backButton_;
    QPushButton* nextButton_;
    QWidget* buttonPanel_;
    QPushButton* detailsButton_;
    QPushButton* okButton_;

private:
    void handle(const std::exception& E);

    bool hooked_ = false;
    std::function<void(const std::exception&)> previousHandler_;
    std::optional<EDBEngineError> shown_;
    int index_ = 0;
    QString detailsCaption_;
};

// The runner's instance (none unless the runner makes it).
CLASSICDBBROWSER_EXPORT TDbEngineErrorDlg*& DbEngineErrorDlg();

// Asked by the Enter SQL query for each failing statement: "&Abort" stops
// the script, "&Ignore" goes on with the next statement, "Ignore A&ll" goes
// on without asking again in this run.
class CLASSICDBBROWSER_EXPORT TScriptErrorDlg : public TDbEngineErrorDlg {
public:
    explicit TScriptErrorDlg(QWidget* parent = nullptr);
    // The query's exception handler.
    void ScriptException(TQueryScript* sender, const EDBEngineError& error, TExceptAction& action);

private:
    QPushButton* ignoreButton_;
    QPushButton* ignoreAllButton_;
};

// The process's script error dialog, made on first use.
CLASSICDBBROWSER_EXPORT TScriptErrorDlg* ScriptErrorDlg();

} // namespace DbExcept

namespace ScrptErr {
// Registers the add-on that gives each new main window's query the script
// error dialog as its exception handler.
CLASSICDBBROWSER_EXPORT void initialization();
CLASSICDBBROWSER_EXPORT void finalization();
} // namespace ScrptErr
