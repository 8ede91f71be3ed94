// The "Sync Prototypes" editor command: finds the routine at the cursor and
// its counterpart in the code-query table and copies kind, parameters and
// result type onto the counterpart through one writer of the buffer.
#include "ornithworkbench/OrnithPrototypeSync.h"

#include "hostcore/HostEvents.h"
#include "hostcore/RegistrationList.h"
#include "hostdesign/ToolsAPI.h"
#include "loom/Dialogs.h"
#include "ornithhostcore/PascalCodeQuery.h"

#include <QFileInfo>
#include <QPointer>
#include <QSqlQuery>
#include <QVariant>

namespace OrnithPrototypeSync {

// Turns the cursor position into a source routine and a target routine and rewrites the target's
// heading to match. Execute looks for a routine body around the cursor first and for a declaration
// only after that, then fetches the other half by its qualified name. Synchronize reads all it
// needs from both headings before it opens the writer, so a refusal leaves the buffer unchanged.
// The command object places its action and menu item once the main form exists, and gInstance
// holds it from IDERegister to finalization.
const QString sSyncPrototypes = QStringLiteral("Sync Prototypes");
const QString sEditorMenu = QStringLiteral("Editor");
const QString sNoSynchronizableMethod = QStringLiteral("No synchronizable method found");
const QString sOverloadedMethods = QStringLiteral("Overloaded methods cannot be synchronized");
const QString sInvalidMethodType = QStringLiteral("Invalid method type: %s");

namespace {

IPtr<TOrnithPrototypeSync> gInstance;

// psRow reads these columns by position, 0 to 6, so a change of order here needs the same change
// there. Callers append the FROM part.
const QString kColumns =
    QStringLiteral("SELECT name, qualified_name, start_line, start_col, end_line, end_col, attributes");

bool psIsPascalSource(const QString& FileName)
{
    // suffix() answers the text after the last dot, without the dot, so "Unit1.PAS" passes and a
    // file without an extension does not.
    const QString ext = QFileInfo(FileName).suffix();
    return ext.compare(QLatin1String("pas"), Qt::CaseInsensitive) == 0
           || ext.compare(QLatin1String("opr"), Qt::CaseInsensitive) == 0;
}

IPtr<IOTAEditView> psTopView()
{
    const auto services = Supports<IOTAEditorServices>(KestrixIDEServices());
    return services ? services->GetTopView() : IPtr<IOTAEditView>();
}

TMethodRow psRow(const QSqlQuery& Q)
{
    TMethodRow r;
    r.Name = Q.value(0).toString();
    r.QualifiedName = Q.value(1).toString();
    r.StartLine = Q.value(2).toInt();
    r.StartCol = Q.value(3).toInt();
    r.EndLine = Q.value(4).toInt();
    r.EndCol = Q.value(5).toInt();
    for (const QString& line : Q.value(6).toString().split(u'\n', Qt::SkipEmptyParts)) {
        // Each line is a key and a value split at the first '=', so "ParamsStartLine=12" gives
        // "12" under that key. Lines without '=' or with an empty key are dropped, and a repeated
        // key keeps its last value.
        const qsizetype eq = line.indexOf(u'=');
        if (eq > 0) r.Attributes.insert(line.left(eq).trimmed(), line.mid(eq + 1));
    }
    return r;
}

// Runs Sql (a query on numbers formatted into it) and takes its first row.
bool psFirstRow(const QSqlDatabase& Db, const QString& Sql, TMethodRow& Row)
{
    QSqlQuery q(Db);
    // A failed query and an empty result both answer false and leave Row as it was.
    if (!q.exec(Sql) || !q.next()) return false;
    Row = psRow(q);
    return true;
}

// The counterpart of a row by qualified name (bound, never pasted into
// the SQL); refuses overloads.  Answers 1 with the row, 0 when there is
// none, -1 for overloads.
int psCounterpart(const QSqlDatabase& Db, const QString& Condition, const QString& Qualified, TMethodRow& Row)
{
    // Condition goes into the SQL as text, so it may only be built from this unit's own constants.
    // The qualified name takes the single placeholder.
    const QString sql =
        kColumns + QStringLiteral("  FROM methods WHERE ") + Condition + QStringLiteral(" AND qualified_name = ?");
    QSqlQuery count(Db);
    // The same query is wrapped in a count first, so that two matches are told apart from one
    // before any row is taken. A failed count reads as no counterpart.
    count.prepare(QStringLiteral("SELECT COUNT(*) FROM (") + sql + QStringLiteral(")"));
    count.addBindValue(Qualified);
    if (!count.exec() || !count.next()) return 0;
    if (count.value(0).toInt() >= 2) return -1;
    QSqlQuery q(Db);
    q.prepare(sql);
    q.addBindValue(Qualified);
    if (!q.exec() || !q.next()) return 0;
    Row = psRow(q);
    return 1;
}

struct RoutineKind {
    bool Found = false;
    QString Word; // as written
    bool HasResult = false;
    QString Seen; // the word found there, for the message
};

RoutineKind psKindAt(const IPtr<IOTAEditReader>& Reader, qsizetype Offset)
{
    static const struct {
        QLatin1String Word;
        bool Result;
    } kinds[] = {{QLatin1String("procedure"), false},
                 {QLatin1String("function"), true},
                 {QLatin1String("constructor"), false},
                 {QLatin1String("destructor"), false},
                 {QLatin1String("operator"), true}};
    // Eleven characters are enough for the longest word in the table, "constructor".
    const QString head = Reader->GetText(Offset, 11);
    RoutineKind k;
    for (const auto& kind : kinds) {
        if (head.startsWith(kind.Word, Qt::CaseInsensitive)) {
            k.Found = true;
            // The word is cut from the buffer and not from the table, so the source's capitals
            // carry over to the counterpart.
            k.Word = head.left(kind.Word.size());
            k.HasResult = kind.Result;
            return k;
        }
    }
    // No keyword stands here, so the leading identifier is kept for the message: at "class
    // function" Seen becomes "class". It stays empty when the text begins with another character.
    qsizetype n = 0;
    while (n < head.size() && (head[n].isLetterOrNumber() || head[n] == u'_')) ++n;
    k.Seen = head.left(n);
    return k;
}

qsizetype psOffset(const IPtr<IOTAEditView>& View, const QMap<QString, QString>& Attributes, const QString& Line,
                   const QString& Col)
{
    // The position takes the column first and the line second, the reverse of this function's
    // parameters. A missing attribute would read as 0, so callers test for ParamsStartLine
    // beforehand.
    return View->PosToOffset({Attributes.value(Col).toInt(), Attributes.value(Line).toInt()});
}

} // namespace

// ---- the command object ---------------------------------------------------------

TOrnithPrototypeSync::TOrnithPrototypeSync()
    : FEditorActionList(new TActionList), FAction(new TAction(FEditorActionList)), FMenuItem(new TMenuItem)
{
    FAction->SetActionList(FEditorActionList);
    FAction->SetCaption(sSyncPrototypes);
    FAction->SetShortCut(ShortCut(Qt::Key_P, Qt::ShiftModifier | Qt::AltModifier | Qt::ControlModifier));
    FAction->OnExecute = [this](TComponent*) { Execute(); };
    FAction->OnUpdate = [this](TComponent*) { UpdateState(); };
    FMenuItem->SetName(QStringLiteral("SyncPrototypesItem"));
    FMenuItem->SetAction(FAction);
    // The handler covers a main form that is still to come, and the test below covers one that
    // already exists; the command must be placed in either case.
    FShown = kx::addHandler(MainFormCreated(), [this] { PlaceCommand(); });
    if (kx::mainFormWasCreated()) PlaceCommand();
}

TOrnithPrototypeSync::~TOrnithPrototypeSync()
{
    // The handler captures this object, so it is removed first, and the action list is
    // unregistered before it is deleted. FEditorMenuItem is null unless PlaceCommand made the
    // menu, and deleting null does nothing.
    FShown.reset();
    FActionListRegistration.reset();
    delete FEditorActionList;
    delete FMenuItem.data();
    delete FEditorMenuItem.data();
}

void TOrnithPrototypeSync::UpdateState()
{
    const IPtr<IOTAEditView> view = psTopView();
    const IPtr<IOTAEditBuffer> buffer = view ? view->GetBuffer() : IPtr<IOTAEditBuffer>();
    // Without a view or buffer the action is off. Outside Pascal sources it is hidden as well as
    // disabled.
    const bool on = buffer && psIsPascalSource(buffer->GetFileName());
    FAction->SetEnabled(on);
    FAction->SetVisible(on);
}

void TOrnithPrototypeSync::PlaceCommand()
{
    FActionListRegistration = kx::addActionList(FEditorActionList, 0, 0, {0, 1, 2}, QStringLiteral("Format"));
    const auto nta = Supports<INTAServices>(KestrixIDEServices());
    if (!nta || !FMenuItem) return;
    // The anchors are tried from top to bottom and the first one present wins. With only
    // mnuFormatSource and miSurroundRoot in the menu, the item goes before mnuFormatSource.
    static const struct {
        const char* Name;
        bool After;
    } anchors[] = {{"ViewFindDeclarationItem", true},
                   {"ViewCompleteClassItem", true},
                   {"mnuFormatSource", false},
                   {"miSurroundRoot", false},
                   {"miEditorFindRoot", false}};
    for (const auto& a : anchors) {
        const QString name = QString::fromLatin1(a.Name);
        if (nta->FindMenuItem(name)) {
            nta->AddActionMenu(name, FAction, FMenuItem.data(), a.After, false);
            return;
        }
    }
    // None of the anchors exists, so the item goes into an Editor menu, which is created if the
    // host has none: after the history menu, or else before the window separator.
    const QString editorName = QStringLiteral("ViewEditorItem");
    if (!nta->FindMenuItem(editorName)) {
        auto* editor = new TMenuItem;
        editor->SetName(editorName);
        editor->SetCaption(sEditorMenu);
        if (nta->FindMenuItem(QStringLiteral("HistoryMenuItem")))
            nta->AddActionMenu(QStringLiteral("HistoryMenuItem"), nullptr, editor, true, false);
        else if (nta->FindMenuItem(QStringLiteral("EditWindowSeparator")))
            nta->AddActionMenu(QStringLiteral("EditWindowSeparator"), nullptr, editor, false, false);
        else {
            delete editor; // the host's menu has no place for it
            return;
        }
        // Only a menu made here is remembered, so the destructor does not delete one that belongs
        // to the host.
        FEditorMenuItem = editor;
    }
    // The last argument is true here, unlike in the calls above, because the item goes inside the
    // Editor menu and not beside it.
    nta->AddActionMenu(editorName, FAction, FMenuItem.data(), true, true);
}

bool TOrnithPrototypeSync::Execute()
{
    const IPtr<IOTAEditView> view = psTopView();
    const IPtr<IOTAEditBuffer> buffer = view ? view->GetBuffer() : IPtr<IOTAEditBuffer>();
    // Without a Pascal buffer the command ends quietly; messages appear only once a routine has
    // been looked for.
    if (!buffer || !psIsPascalSource(buffer->GetFileName())) return false;
    const auto service = Supports<IOTACodeQueryServices>(KestrixIDEServices());
    const IPtr<IOTACodeQueryConnection> connection =
        service ? service->OpenConnection(buffer) : IPtr<IOTACodeQueryConnection>();
    if (!connection) return false;
    const QSqlDatabase db = connection->Database();
    const TOTAEditPos cursor = view->GetCursorPos();
    const int row = cursor.Line, col = cursor.Col;
    // Rows with subtype 4 are taken as declarations and rows with any other subtype as
    // implementations.
    const int decl = 4;
    TMethodRow implementation, declaration, counterpart;
    const bool inImplementation = psFirstRow(
        db,
        kColumns
            + QStringLiteral(" FROM methods WHERE symbol_subtype <> %1 AND start_line <= %2 AND end_line >= %3 "
                             "ORDER BY start_line DESC LIMIT 1")
                  .arg(decl)
                  .arg(row)
                  .arg(row),
        implementation);
    if (inImplementation) {
        const int found = psCounterpart(db, QStringLiteral("symbol_subtype = %1").arg(decl),
                                        implementation.QualifiedName, counterpart);
        if (found < 0) {
            ShowMessage(sOverloadedMethods);
            return false;
        }
        if (found == 0) {
            ShowMessage(sNoSynchronizableMethod);
            return false;
        }
        return Synchronize(view, implementation, counterpart);
    }
    const bool inDeclaration = psFirstRow(
        db,
        kColumns
            + QStringLiteral(" FROM methods WHERE symbol_subtype = %1 AND ((start_line < %2 AND end_line > %3) OR "
                             "(start_line = %4 AND start_col <= %5) OR (end_line = %6 AND end_col >= %7)) "
                             "ORDER BY start_line LIMIT 1")
                  .arg(decl)
                  .arg(row)
                  .arg(row)
                  .arg(row)
                  .arg(col)
                  .arg(row)
                  .arg(col),
        declaration);
    if (!inDeclaration) {
        ShowMessage(sNoSynchronizableMethod);
        return false;
    }
    // The roles are now reversed: the declaration is the source and the implementation gets
    // changed.
    const int found =
        psCounterpart(db, QStringLiteral("symbol_subtype <> %1").arg(decl), declaration.QualifiedName, counterpart);
    if (found < 0) {
        ShowMessage(sOverloadedMethods);
        return false;
    }
    if (found == 0) {
        ShowMessage(sNoSynchronizableMethod);
        return false;
    }
    return Synchronize(view, declaration, counterpart);
}

bool TOrnithPrototypeSync::Synchronize(const IPtr<IOTAEditView>& View, const TMethodRow& S, const TMethodRow& T)
{
    const IPtr<IOTAEditBuffer> buffer = View->GetBuffer();
    const IPtr<IOTAEditReader> reader = buffer ? buffer->CreateReader() : IPtr<IOTAEditReader>();
    if (!reader) return false;
    // S is the routine at the cursor and T the one to be rewritten. These offsets refer to the
    // text before any change.
    const qsizetype sStart = View->PosToOffset({S.StartCol, S.StartLine});
    const qsizetype tStart = View->PosToOffset({T.StartCol, T.StartLine});
    const qsizetype tEnd = View->PosToOffset({T.EndCol, T.EndLine});
    // The extra 1 takes in the character at tEnd itself. Indexes into tText are relative to
    // tStart, so tStart is added to turn them back into buffer offsets.
    const QString tText = reader->GetText(tStart, tEnd - tStart + 1);

    const RoutineKind sKind = psKindAt(reader, sStart);
    if (!sKind.Found) {
        ShowMessage(QString(sInvalidMethodType).replace(QLatin1String("%s"), sKind.Seen));
        return false;
    }
    // Both keywords are checked before the writer exists, so an unknown one on either side stops
    // the command with nothing changed.
    const RoutineKind tKind = psKindAt(reader, tStart);
    if (!tKind.Found) {
        ShowMessage(QString(sInvalidMethodType).replace(QLatin1String("%s"), tKind.Seen));
        return false;
    }
    QString sParams;
    // A source without a parameter list leaves sParams empty, which removes the parameters of the
    // target.
    if (S.Attributes.contains(QStringLiteral("ParamsStartLine"))) {
        const qsizetype from =
            psOffset(View, S.Attributes, QStringLiteral("ParamsStartLine"), QStringLiteral("ParamsStartCol"));
        const qsizetype to =
            psOffset(View, S.Attributes, QStringLiteral("ParamsEndLine"), QStringLiteral("ParamsEndCol"));
        sParams = reader->GetText(from, to - from);
    }
    qsizetype tParamStart, tParamEnd;
    if (T.Attributes.contains(QStringLiteral("ParamsStartLine"))) {
        tParamStart = psOffset(View, T.Attributes, QStringLiteral("ParamsStartLine"), QStringLiteral("ParamsStartCol"));
        tParamEnd = psOffset(View, T.Attributes, QStringLiteral("ParamsEndLine"), QStringLiteral("ParamsEndCol"));
    } else {
        // Without a parameter list, the new one goes before the result type or the semicolon,
        // whichever comes first. In "function Count: Integer;" the colon is at 14 and the
        // semicolon at 23, so the place is 14. Start and end are equal, so nothing is deleted
        // there.
        const qsizetype colon = tText.indexOf(u':'), semicolon = tText.indexOf(u';');
        qsizetype at = colon >= 0 && semicolon >= 0 ? std::min(colon, semicolon) : semicolon;
        if (at < 0) at = tEnd - tStart;
        tParamStart = tParamEnd = tStart + at;
    }
    const QString sResult = sKind.HasResult ? S.Attributes.value(QStringLiteral("ReturnType")) : QString();
    // The old result runs from the end of the parameters to the next semicolon. In the example
    // above the search starts at 12 and finds 23, so ": Integer" is the text to delete. With no
    // semicolon found, nothing is deleted.
    qsizetype tResultEnd = tParamEnd;
    if (tKind.HasResult) {
        const qsizetype from = std::max<qsizetype>(0, tParamEnd - 2 - tStart);
        const qsizetype semicolon = tText.indexOf(u';', from);
        if (semicolon >= 0) tResultEnd = tStart + semicolon;
    }

    // Each position below is an offset in the unchanged text, and they must be visited in
    // ascending order: keyword, parameters, result. Text already inserted does not shift the later
    // ones.
    const IPtr<IOTAEditWriter> writer = buffer->CreateUndoableWriter();
    writer->CopyTo(tStart);
    writer->DeleteTo(tStart + tKind.Word.size());
    writer->Insert(sKind.Word);
    writer->CopyTo(tParamStart);
    writer->DeleteTo(tParamEnd);
    writer->Insert(sParams);
    writer->CopyTo(tParamEnd);
    // Deleting depends on the target's old kind and inserting on the source's kind. A procedure
    // that becomes a function only gains a result, and a function that becomes a procedure only
    // loses one.
    if (tKind.HasResult) writer->DeleteTo(tResultEnd);
    if (sKind.HasResult) writer->Insert(QStringLiteral(": ") + sResult);
    return true;
}

TOrnithPrototypeSync* Instance() { return gInstance.get(); }

// Answers false when the command is not registered, just as when Execute changes nothing.
bool TryPrototypeSync() { return gInstance ? gInstance->Execute() : false; }

// Creating the object is enough to install the command, since its constructor sets up the action
// and places it.
void IDERegister() { gInstance = IPtr<TOrnithPrototypeSync>(new TOrnithPrototypeSync); }

void finalization() { gInstance.reset(); }

} // namespace OrnithPrototypeSync
