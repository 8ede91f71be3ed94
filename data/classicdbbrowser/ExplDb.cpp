// The classic explorer's databases (see ExplDb.h).
#include "classicdbbrowser/ExplDb.h"

#include "classicdbbrowser/DbExplIF.h"

namespace {

// Runs a script of several SQL statements through one query component. The scanner cuts the script
// into statements, CreateHandle puts each in turn into the SQL text and executes it, and a cursor
// is returned only if the last non-empty statement gave one. The scanner keeps the whole script
// while the SQL text holds a single statement, so the change hook, which empties the scanner after
// an edit, is taken off during a run. Failures go to the exception handler, else to the error list
// with the statement's number, else to the caller.
void* stmtObject(int n) { return reinterpret_cast<void*>(quintptr(n)); }

} // namespace

TQueryScript::TQueryScript()
{
    script_.SetLineDelimit(QByteArrayLiteral("---"));
    script_.SetStmtDelimit(';');
    previousChange_ = OnSQLChange();
    SetOnSQLChange([this] { scriptChanged(); });
}

TQueryScript::~TQueryScript() = default;

void TQueryScript::scriptChanged()
{
    script_.SetText(QByteArray());
    if (previousChange_) previousChange_();
}

QString TQueryScript::ScriptText() const
{
    // The scanner holds 8-bit text; statements are kept as UTF-8 so that no
    // character of a script is lost (the delimiters are ASCII either way).
    return script_.Text().isEmpty() ? SQLText() : QString::fromUtf8(script_.Text());
}

std::unique_ptr<TVqeResult> TQueryScript::CreateHandle()
{
    if (Active()) DbExplIF::RuDError(QStringLiteral("Cannot perform this operation on an open dataset"));
    const bool setExec = !ExecMode();
    if (setExec) SetExecMode(true);
    // An empty scanner means the SQL text changed since the last run; otherwise the kept script is
    // scanned again from its start.
    if (script_.Text().isEmpty()) {
        QString text = SQLText();
        text.remove(QLatin1Char('\r'));
        script_.SetText(text.toUtf8());
    } else {
        script_.SetLocation(1);
    }
    currentStmt_ = 0;
    // With the hook still on, the first SetSQL of the loop would empty the scanner.
    SetOnSQLChange(previousChange_);
    if (errors_) errors_->Clear();

    std::unique_ptr<TVqeResult> cursor;
    auto finish = [&] {
        if (!cursor) {
            // The SQL text reads as the whole script again; the scanner keeps it.
            const QByteArray whole = script_.Text();
            SetSQL(QString::fromUtf8(whole));
            script_.SetText(whole);
        }
        SetOnSQLChange([this] { scriptChanged(); });
        if (setExec) SetExecMode(false);
    };
    try {
        while (script_.Location() != -1) {
            const QByteArray stmt = script_.GetStmt();
            // Counted before the empty test, so an empty statement uses up a number too.
            ++currentStmt_;
            if (stmt.isEmpty()) continue;
            // A cursor is already open and another statement follows.
            if (cursor) {
                if (!errors_) DbExplIF::RuDError(SErrorMoreStatements);
                errors_->AddObject(SErrorMoreStatements, stmtObject(currentStmt_));
                cursor.reset();
            }
            SetSQL(QString::fromUtf8(stmt));
            try {
                cursor = TQuery::CreateHandle();
            } catch (const EDBEngineError& e) {
                if (onException_) {
                    TExceptAction action = TExceptAction::eaNone;
                    // A copy: the handler may clear itself.
                    const TExceptActionEvent handler = onException_;
                    handler(this, e, action);
                    if (action == TExceptAction::eaAbort) {
                        script_.SetLocation(-1);
                        break;
                    }
                    if (action == TExceptAction::eaRaise) throw;
                } else if (errors_) {
                    errors_->AddObject(e.Message(), stmtObject(currentStmt_));
                } else {
                    throw;
                }
            }
        }
    } catch (...) {
        // Dropped first, so that finish puts the whole script back as the SQL text.
        cursor.reset();
        finish();
        throw;
    }
    finish();
    return cursor;
}
