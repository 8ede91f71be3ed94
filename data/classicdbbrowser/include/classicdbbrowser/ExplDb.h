// The classic explorer's databases: the script query, TQueryScript, a query
// of the engine that takes a whole script of SQL statements and runs it
// statement by statement when it is opened.
#pragma once

#include "classicdbbrowser/ExplMisc.h"
#include "classicdbbrowser/Export.h"

#include "rtl/StringList.h"
#include "vqe/DBTables.h"
#include "vqe/Errors.h"

#include <QString>

#include <functional>

inline const QString SErrorMoreStatements = QStringLiteral("A result set was generated, but there are more statements");

enum class TExceptAction { eaNone, eaAbort, eaRaise };

class TQueryScript;
// Asked what to do with an engine error of one statement; may change the action.
using TExceptActionEvent =
    std::function<void(TQueryScript* sender, const EDBEngineError& error, TExceptAction& action)>;

class CLASSICDBBROWSER_EXPORT TQueryScript : public TQuery {
public:
    TQueryScript();
    ~TQueryScript() override;

    // Splits the text into statements: ";" ends one, so does a "---" line.
    ExplMisc::TScanner& Script() { return script_; }
    // The scanner's text when set, else the query's SQL text.
    QString ScriptText() const;
    // Statements taken from the script in the current run (empty ones count).
    int CurrentStmt() const { return currentStmt_; }
    // Collects error texts, each with its statement number as object
    // (reinterpret_cast<void*>(quintptr(n))); not owned.
    TStringList* Errors() const { return errors_; }
    void SetErrors(TStringList* errors) { errors_ = errors; }
    const TExceptActionEvent& OnException() const { return onException_; }
    void SetOnException(TExceptActionEvent handler) { onException_ = std::move(handler); }

protected:
    std::unique_ptr<TVqeResult> CreateHandle() override;

private:
    void scriptChanged();

    ExplMisc::TScanner script_;
    int currentStmt_ = 0;
    TStringList* errors_ = nullptr;
    TExceptActionEvent onException_;
    std::function<void()> previousChange_;
};
