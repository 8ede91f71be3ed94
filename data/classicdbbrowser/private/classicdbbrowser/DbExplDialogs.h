// The small dialogs the main window opens itself: the new alias's driver,
// Save As, the about box and the query options.  Each is a Qt dialog shown
// through loom's dialog service, its controls named as the window's code
// refers to them.
#pragma once

#include "classicdbbrowser/ExploreObject.h"
#include "classicdbbrowser/Export.h"

#include "loom/Dialogs.h"

#include <QDialog>
#include <QString>

class QComboBox;
class QLineEdit;
class QCheckBox;
class QPlainTextEdit;
class QLabel;
class TQueryScript;

namespace DbExplDialogs {

// The help file's topics: the main window's, which "&Contents" opens.
inline constexpr int hcMainWindow = 1000;

// Shows the topic of a help context through the host's help services
// (nothing where the host offers none).
CLASSICDBBROWSER_EXPORT void ShowHelp(int context);
// Shows a dialog modally through the dialog service; its Help buttons (the
// buttons named "HelpBtn") show the topic of `context` and leave it open.
CLASSICDBBROWSER_EXPORT TModalResult ShowDialog(QDialog* dialog, int context);
// A message box whose Help button shows the topic of `context` and asks
// again; answers the first other button chosen.
CLASSICDBBROWSER_EXPORT TModalResult MessageDlgHelp(const QString& message, TMsgDlgType type, TMsgDlgButtons buttons,
                                                    int context);

// "New Database Alias": the session's driver names, the first selected.
class CLASSICDBBROWSER_EXPORT TNewAliasForm : public QDialog {
public:
    explicit TNewAliasForm(QWidget* parent = nullptr);
    QComboBox* DriverList() const { return driverList_; }

private:
    QComboBox* driverList_;
};
// Asks for a driver: true with the chosen name after OK.
CLASSICDBBROWSER_EXPORT bool AskNewAliasDriver(QString& driver);

// "Save %s as": the new name, validated by the object on OK.
class CLASSICDBBROWSER_EXPORT TSaveAsForm : public QDialog {
public:
    TSaveAsForm(DbExplIF::TExploreObject* object, QWidget* parent = nullptr);
    QLineEdit* SaveName() const { return saveName_; }
    DbExplIF::TExploreObject* SaveObject() const { return object_; }
    // OK: the object validates the name (which may change it or raise);
    // the edit shows the validated name in any case.
    void OkClick();

private:
    DbExplIF::TExploreObject* object_;
    QLineEdit* saveName_;
};
// Asks for the new name: true with it after OK.
CLASSICDBBROWSER_EXPORT bool AskSaveAsName(DbExplIF::TExploreObject* object, QString& name);

// "About %s": the owner's caption as product name and "Version 4.00".
class CLASSICDBBROWSER_EXPORT TAboutDbExplorer : public QDialog {
public:
    TAboutDbExplorer(const QString& productName, QWidget* parent = nullptr);
    QLabel* ProductName() const { return productName_; }

private:
    QLabel* productName_;
};
CLASSICDBBROWSER_EXPORT void ShowAbout(const QString& productName);

// "Query Options": live queries and the script scanner's settings, the two
// characters in their notation ("#0", "#59" or the character itself).
class CLASSICDBBROWSER_EXPORT TQueryOptionsForm : public QDialog {
public:
    explicit TQueryOptionsForm(QWidget* parent = nullptr);
    // Loads the query's and its scanner's settings.
    void Load(TQueryScript* query);
    // Writes them back (the comment styles through the scanner).
    void Store(TQueryScript* query) const;
    QChar StmtDelimitChar() const;
    QChar EscapeChar() const;
    // Rewrites the edit's text in normal notation; a text that is no
    // character raises "%s cannot have a value of %s".
    void NormalizeChar(QLineEdit* edit, const QString& label) const;
    QCheckBox* RequestLive() const { return requestLive_; }
    QLineEdit* LineDelimit() const { return lineDelimit_; }
    QLineEdit* StmtDelimit() const { return stmtDelimit_; }
    QLineEdit* Escape() const { return escape_; }
    QCheckBox* EscapedQuotes() const { return escapeQuote_; }
    QPlainTextEdit* CommentStyles() const { return comments_; }

private:
    QCheckBox* requestLive_;
    QLineEdit* lineDelimit_;
    QLineEdit* stmtDelimit_;
    QLineEdit* escape_;
    QCheckBox* escapeQuote_;
    QPlainTextEdit* comments_;
};
// Shows the dialog on the query; OK writes the settings back.
CLASSICDBBROWSER_EXPORT bool EditQueryOptions(TQueryScript* query);

} // namespace DbExplDialogs
