// The Oracle errors window and its action.
#include "classicdbbrowser/OraErrs.h"

#include "classicdbbrowser/DbSqlDialects.h"
#include "classicdbbrowser/ExplDx.h"

#include "loom/Dialogs.h"
#include "vqe/DBTables.h"

#include <QDialogButtonBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

using namespace DbExplIF;

namespace OraErrs {

namespace {

// Filled in two steps: ExpandTemplates replaces the backquoted marks with the object's own values,
// then arg puts the object type in place of %1.
const QString ErrorsQueryTemplate = QStringLiteral(
    "SELECT LINE, POSITION, TEXT FROM SYS.ALL_ERRORS WHERE OWNER = `OQ0` AND NAME = `OQ1` AND TYPE = '%1' "
    "ORDER BY SEQUENCE");

TOracleErrorsAction* action = nullptr;

// A null object, or one of another kind, fails the cast and gives null instead of an error.
DbSql::TDbSQL* sqlRootOf(TExploreObject* object)
{
    auto* node = dynamic_cast<ExplDx::TEObjects*>(object);
    return node ? dynamic_cast<DbSql::TDbSQL*>(node->Root()) : nullptr;
}

} // namespace

// The object class in capitals serves as the type, as in "Procedure" to "PROCEDURE". The package
// body needs its own case, because capitals alone would give "PACKAGEBODY" without the space.
QString ErrorsQueryText(ExplDx::TEObject* object)
{
    const QString objectClass = object->GetObjectClass();
    const QString type =
        objectClass == QStringLiteral("PackageBody") ? QStringLiteral("PACKAGE BODY") : objectClass.toUpper();
    return object->ExpandTemplates(ErrorsQueryTemplate).arg(type);
}

QStringList ErrorLines(TDataSet& rows)
{
    QStringList lines;
    if (rows.FieldCount() < 3) return lines;
    const QString first = rows.Fields(0)->FieldName();
    // The message text is the last argument, so a percent sign followed by a digit in it is not
    // taken for a place marker.
    for (rows.First(); !rows.Eof(); rows.Next())
        lines << QStringLiteral("%1 %2 (%3): %4")
                     .arg(first)
                     .arg(rows.Fields(0)->AsInteger())
                     .arg(rows.Fields(1)->AsInteger())
                     .arg(rows.Fields(2)->AsString());
    return lines;
}

TOracleErrorsForm::TOracleErrorsForm(TExploreObject* object, QWidget* parent) : QDialog(parent), object_(object)
{
    setObjectName(QStringLiteral("OracleErrorsForm"));
    setWindowTitle(QStringLiteral("Errors in %1").arg(object ? object->Name() : QString()));
    auto* layout = new QVBoxLayout(this);
    memo_ = new QPlainTextEdit(this);
    memo_->setObjectName(QStringLiteral("ErrorMemo"));
    memo_->setReadOnly(true);
    memo_->setLineWrapMode(QPlainTextEdit::NoWrap);
    memo_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memo_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    layout->addWidget(memo_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("OKBtn"));
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { done(mrOk); });
    layout->addWidget(buttons);
    resize(520, 320);
}

void TOracleErrorsForm::load()
{
    auto* object = dynamic_cast<ExplDx::TEObject*>(object_);
    DbSql::TDbSQL* root = sqlRootOf(object_);
    // The code below uses both pointers unchecked, so it relies on RuDError not returning. The
    // message copes with a null object.
    if (!object || !root)
        RuDError(QStringLiteral("Object %1 is not a stored object of a SQL database")
                     .arg(object_ ? object_->Name() : QString()));
    TQuery query;
    query.SetSQL(ErrorsQueryText(object));
    root->ExecuteQuery(&query);
    QString text;
    // ErrorLines walks the open query, so the text is put together before Close.
    for (const QString& line : ErrorLines(query)) text += line + QLatin1Char('\n');
    query.Close();
    memo_->setPlainText(text);
}

void TOracleErrorsForm::ShowErrors(TExploreObject* object)
{
    TOracleErrorsForm form(object);
    // Loading comes before showing: if the query throws, no empty window appears.
    form.load();
    ShowModalForm(&form);
}

TOracleErrorsAction::TOracleErrorsAction() : TERegisteredAction(nullptr, QString(), QStringLiteral("Show Errors...")) {}

// Starts from the base class's answer and only narrows it. The action is absent for objects
// outside an Oracle database or not of the four stored kinds, and disabled unless STATUS reads
// "INVALID".
TEnabledState TOracleErrorsAction::EnabledState(TExploreObject* object)
{
    TEnabledState state = TERegisteredAction::EnabledState(object);
    if (state == enNotPresent) return state;
    auto* item = dynamic_cast<ExplDx::TEObject*>(object);
    if (!item || !dynamic_cast<DbSql::TDbOracle*>(item->Root())) return enNotPresent;
    static const QStringList stored{QStringLiteral("Procedure"), QStringLiteral("Function"), QStringLiteral("Package"),
                                    QStringLiteral("PackageBody")};
    if (!stored.contains(item->GetObjectClass())) return enNotPresent;
    // The property is looked up only if the action would otherwise be enabled; a missing STATUS
    // disables it.
    if (state == enEnabled) {
        TEProperty* status = item->Properties()->FindProperty(QStringLiteral("STATUS"));
        if (!status || status->DisplayText() != QStringLiteral("INVALID")) state = enDisabled;
    }
    return state;
}

void TOracleErrorsAction::DoExecute(TExploreObject* object) { TOracleErrorsForm::ShowErrors(object); }

void initialization()
{
    // Does nothing when the action exists already or there is no list to register it with.
    if (!action && RegisteredActions()) action = new TOracleErrorsAction();
}

void finalization()
{
    // The list frees what it still holds when it goes first.
    if (action && RegisteredActions()) delete action;
    // Cleared in both cases, so that a later initialization can create the action again.
    action = nullptr;
}

} // namespace OraErrs
