// The host's Pascal source updater and class manager (see PascalCodeUpdater.h).
#include "ornithhostcore/PascalCodeUpdater.h"

#include "ornithhostcore/CodeUpdater.h"
#include "ornithhostcore/PascalScanner.h"

#include "hostdesign/EditorAPI.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

bool pcuSame(QStringView A, QStringView B) { return A.compare(B, Qt::CaseInsensitive) == 0; }

// Searches depth first and returns the first match, with case ignored. The pointer leads into the
// given list and is good only while that list is unchanged.
const TPasType* pcuFind(const QList<TPasType>& Types, const QString& Name)
{
    for (const TPasType& t : Types) {
        // Forward declarations are passed over so that the search goes on to the full declaration,
        // which has the members.
        if (t.Kind != TPasTypeKind::ClassForward && t.Kind != TPasTypeKind::InterfaceForward && pcuSame(t.Name, Name))
            return &t;
        if (const TPasType* n = pcuFind(t.NestedTypes, Name)) return n;
    }
    return nullptr;
}

// Takes the outermost types only. A nested class is not listed here, though FindClass can find it
// by name.
void pcuClassNames(const QList<TPasType>& Types, QStringList& Out)
{
    for (const TPasType& t : Types)
        if (t.Kind == TPasTypeKind::Class || t.Kind == TPasTypeKind::Object) Out << t.Name;
}

// Tests a type before its nested ones, so the outermost open declaration is the one reported.
const TPasType* pcuUnterminated(const QList<TPasType>& Types)
{
    for (const TPasType& t : Types) {
        if (t.Unterminated) return &t;
        if (const TPasType* n = pcuUnterminated(t.NestedTypes)) return n;
    }
    return nullptr;
}

} // namespace

// Keeps the last match. In a class with two "private" parts, new members go to the second.
const TPasSectionPos* TPasClassPos::Section(TPasVisibility V) const
{
    const TPasSectionPos* found = nullptr;
    for (const TPasSectionPos& s : Sections)
        if (s.Visibility == V) found = &s;
    return found;
}

// Leaves out entries whose qualified name contains a dot. The pointers lead into Type's own list
// and must not outlive it.
QList<const TPasRoutine*> TPasClassPos::Methods() const
{
    QList<const TPasRoutine*> out;
    if (Type)
        for (const TPasRoutine& m : Type->Methods)
            if (!m.QualifiedName.contains(u'.')) out << &m;
    return out;
}

const TPasListEntry* TPasClassPos::ListEntry(const QString& Name) const
{
    for (const TPasListEntry& e : List)
        if (pcuSame(e.Name, Name)) return &e;
    return nullptr;
}

// Gives an empty string for a visibility that has no keyword.
QString VisibilityKeyword(TPasVisibility V)
{
    switch (V) {
    case TPasVisibility::StrictPrivate: return QStringLiteral("strict private");
    case TPasVisibility::Private: return QStringLiteral("private");
    case TPasVisibility::StrictProtected: return QStringLiteral("strict protected");
    case TPasVisibility::Protected: return QStringLiteral("protected");
    case TPasVisibility::Public: return QStringLiteral("public");
    case TPasVisibility::Published: return QStringLiteral("published");
    case TPasVisibility::Automated: return QStringLiteral("automated");
    default: return {};
    }
}

TPascalClassManager::TPascalClassManager(QString FileName) : FFileName(std::move(FileName)) {}

// Text and parse tree are set together because the tree's offsets count characters in that text. A
// file that cannot be read counts as loaded with empty text, so the failure shows up later as a
// parse error.
void TPascalClassManager::Load()
{
    if (FLoaded) return;
    if (const IPtr<TEditBuffer> b = TCodeUpdater::FindEditor(FFileName)) {
        FText = b->Text();
    } else {
        QFile f(FFileName);
        FText = f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    FUnit = ParsePascalUnit(FText);
    FLoaded = true;
}

const QString& TPascalClassManager::Text()
{
    Load();
    return FText;
}

const TPasUnit& TPascalClassManager::Unit()
{
    Load();
    return FUnit;
}

// Reports only the first failure, in the order of the tests: module kind, unclosed type, unclosed
// blocks, missing implementation. Both outputs may be null, and they are left untouched when the
// result is false.
bool TPascalClassManager::HasParseError(QString* Message, TPasPos* Pos)
{
    Load();
    QString message;
    TPasPos pos;
    if (FUnit.Kind != TPasModuleKind::Unit) {
        message = QStringLiteral("'unit' expected in %1").arg(QFileInfo(FFileName).fileName());
        pos = {1, 0, 0};
    } else if (const TPasType* t = pcuUnterminated(FUnit.Types)) {
        message = QStringLiteral("'end' expected: the declaration of %1 is not closed").arg(t->Name);
        pos = t->Span.Start;
    } else if (FUnit.UnclosedBlocks > 0) {
        message = QStringLiteral("'end' expected: %1 block(s) not closed").arg(FUnit.UnclosedBlocks);
        pos = FUnit.EndPos.IsValid() ? FUnit.EndPos : TPasPos{1, 0, 0};
    } else if (!FUnit.ImplementationStart.IsValid()) {
        message = QStringLiteral("'implementation' expected");
        pos = FUnit.InterfaceStart.IsValid() ? FUnit.InterfaceStart : TPasPos{1, 0, 0};
    } else {
        return false;
    }
    if (Message) *Message = message;
    if (Pos) *Pos = pos;
    return true;
}

QStringList TPascalClassManager::ClassNames()
{
    QStringList out;
    pcuClassNames(Unit().Types, out);
    return out;
}

// A name that belongs to another kind of type, such as an interface, gives null just like an
// unknown name.
const TPasType* TPascalClassManager::FindClass(const QString& Name)
{
    const TPasType* t = pcuFind(Unit().Types, Name);
    return t && (t->Kind == TPasTypeKind::Class || t->Kind == TPasTypeKind::Object) ? t : nullptr;
}

// Scans the class's tokens again to get offsets the parse tree does not hold: the ancestor list,
// the sections, the closing "end" and the place for new bodies. It gives nullopt when the class is
// not found or has no "end" of its own. The offsets hold for the current text only.
std::optional<TPasClassPos> TPascalClassManager::ClassPos(const QString& Name)
{
    const TPasType* t = FindClass(Name);
    if (!t || !t->Span.IsValid()) return std::nullopt;
    TPasClassPos pos;
    pos.Type = t;
    pos.NameStart = t->Span.Start.Offset;
    // FText can be read directly because FindClass has already loaded it.
    TPascalScanner s(FText);
    s.SkipTo(t->Span.Start.Offset);
    QList<TPascalToken> toks;
    // Directives are dropped, so a conditional between two tokens does not break the token
    // patterns matched below.
    for (const TPascalToken* k = &s.Next(); k->Kind != ptkEnd && k->Position < t->Span.End.Offset; k = &s.Next())
        if (k->Kind != ptkDirective) toks << *k;
    // The body starts after "class" (or "object") and its parenthesised list.
    int i = 0;
    while (i < toks.size() && !s.IsKeyword(toks[i], u"class") && !s.IsKeyword(toks[i], u"object")) ++i;
    // Steps past the keyword. If none was found, i is now beyond the list and the search for "end"
    // below fails, which gives nullopt.
    ++i;
    if (i < toks.size() && s.TokenText(toks[i]) == u"(") {
        TPasListEntry entry;
        for (int depth = 0; i < toks.size(); ++i) {
            const QStringView x = s.TokenText(toks[i]);
            // An entry is stored before the depth changes, so the closing parenthesis still sees
            // depth 1 and stores the last one. In "(TBase, IFoo)" the comma stores TBase and the
            // parenthesis stores IFoo.
            if (depth == 1 && (x == u"," || x == u")") && entry.Offset >= 0) {
                pos.List << entry;
                entry = {};
            }
            if (x == u"(") ++depth;
            if (x == u")" && --depth == 0) {
                pos.ListClose = toks[i].Position;
                ++i;
                break;
            }
            // A dotted name ("System.TObject") is one entry.
            if (depth == 1 && (toks[i].Kind == ptkIdentifier || x == u".")) {
                if (entry.Offset < 0) entry.Offset = toks[i].Position;
                entry.Name += x;
                // Length runs over the source, including any blanks, while Name has only the
                // tokens. "System . TObject" gives a Name of 14 characters and a Length of 16.
                entry.Length = toks[i].Position + toks[i].Length - entry.Offset;
            }
        }
    }
    // Searched from the back, so that the "end" of a nested type is not taken for the class's own.
    // Tokens after it, such as the semicolon, are passed over.
    int last = int(toks.size()) - 1;
    while (last >= i && !s.IsKeyword(toks[last], u"end")) --last;
    if (last < i) return std::nullopt;
    pos.EndKeyword = toks[last].Position;
    const auto inNested = [&](qsizetype at) {
        for (const TPasType& n : t->NestedTypes)
            if (n.Span.IsValid() && at >= n.Span.Start.Offset && at < n.Span.End.Offset) return true;
        return false;
    };
    // The first section has no keyword. It begins right behind the class header, which is also
    // where its members go while it is empty.
    TPasSectionPos current;
    current.End = i > 0 ? toks[i - 1].Position + toks[i - 1].Length : t->Span.Start.Offset;
    // Sets used to the number of tokens the keyword takes: 2 for "strict private", 1 for
    // "private". The word "strict" counts only when private or protected follows it.
    const auto visibilityAt = [&](int k, int& used) -> std::optional<TPasVisibility> {
        used = 1;
        if (s.IsKeyword(toks[k], u"strict") && k + 1 < last) {
            used = 2;
            if (s.IsKeyword(toks[k + 1], u"private")) return TPasVisibility::StrictPrivate;
            if (s.IsKeyword(toks[k + 1], u"protected")) return TPasVisibility::StrictProtected;
            return std::nullopt;
        }
        for (auto [word, v] : {std::pair{u"private", TPasVisibility::Private},
                               {u"protected", TPasVisibility::Protected},
                               {u"public", TPasVisibility::Public},
                               {u"published", TPasVisibility::Published},
                               {u"automated", TPasVisibility::Automated}})
            if (s.IsKeyword(toks[k], word)) return v;
        return std::nullopt;
    };
    for (int k = i; k < last; ++k) {
        // Tokens of a nested type move the section's end along but are not examined, as a "public"
        // inside the nested type must not open a section of the outer class.
        if (inNested(toks[k].Position)) {
            current.End = toks[k].Position + toks[k].Length;
            continue;
        }
        // "procedure|function I.M = T;"
        if ((s.IsKeyword(toks[k], u"procedure") || s.IsKeyword(toks[k], u"function")) && k + 6 < int(toks.size())
            && toks[k + 1].Kind == ptkIdentifier && s.TokenText(toks[k + 2]) == u"."
            && toks[k + 3].Kind == ptkIdentifier && s.TokenText(toks[k + 4]) == u"="
            && toks[k + 5].Kind == ptkIdentifier && s.TokenText(toks[k + 6]) == u";") {
            TPasResolution r;
            r.IsFunction = s.IsKeyword(toks[k], u"function");
            r.Interface = s.TokenText(toks[k + 1]).toString();
            r.Method = s.TokenText(toks[k + 3]).toString();
            r.Target = s.TokenText(toks[k + 5]).toString();
            r.Start = toks[k].Position;
            // The clause's tokens are recorded but not skipped. The loop still walks over them, so
            // they count towards the end of the section.
            r.End = toks[k + 6].Position + 1;
            pos.Resolutions << r;
        }
        int used = 1;
        if (const auto v = visibilityAt(k, used)) {
            pos.Sections << current;
            current = {};
            current.Visibility = *v;
            current.KeywordStart = toks[k].Position;
            // Moves to the keyword's last word. For "strict private" the section starts at
            // "strict" and its end is first set behind "private", so members added to an empty
            // section follow the whole keyword.
            k += used - 1;
            current.End = toks[k].Position + toks[k].Length;
            continue;
        }
        current.End = toks[k].Position + toks[k].Length;
    }
    // The last section has no keyword after it to close it, so it is stored here. Sections thus
    // holds at least one entry.
    pos.Sections << current;
    // New method bodies: after the class's last body, else before the unit's closing parts.
    qsizetype insert = -1;
    // The bodies may stand in any order in the source, so the furthest end is taken and not the
    // last one listed.
    for (const TPasRoutine* r : FUnit.Implementations(t->Name))
        if (r->HasBody && r->Body.IsValid()) insert = qMax(insert, r->Body.End.Offset);
    if (insert >= 0) {
        // Just past the ";" after the body's "end".
        const qsizetype semi = FText.indexOf(u';', insert);
        pos.ImplementationInsert = semi >= 0 ? semi + 1 : insert;
    } else if (FUnit.InitializationStart.IsValid()) {
        pos.ImplementationInsert = FUnit.InitializationStart.Offset;
    } else if (FUnit.FinalizationStart.IsValid()) {
        pos.ImplementationInsert = FUnit.FinalizationStart.Offset;
    } else {
        pos.ImplementationInsert = FUnit.EndPos.Offset;
    }
    return pos;
}

// Looks in the interface clause first, so a unit named in both is found there.
const TPasUsedUnit* TPascalClassManager::FindUsedUnit(const QString& Name)
{
    for (const TPasUsesClause* c : {&Unit().InterfaceUses, &Unit().ImplementationUses})
        for (const TPasUsedUnit& u : c->Units)
            if (pcuSame(u.Name, Name)) return &u;
    return nullptr;
}

// Gives the offset of the clause's semicolon, so that more units can be put in front of it, or -1
// when there is no clause or it does not end in one. Span.End lies one past the last character,
// hence the minus 1.
qsizetype TPascalClassManager::InterfaceUsesEnd()
{
    const TPasUsesClause& c = Unit().InterfaceUses;
    return c.Span.IsValid() && c.Span.End.Offset > 0 && FText.at(c.Span.End.Offset - 1) == u';' ? c.Span.End.Offset - 1
                                                                                                : -1;
}

// Gives the offset just behind the word, 9 characters on: a keyword at 12 gives 21. Without an
// interface part it is -1.
qsizetype TPascalClassManager::InterfaceStartEnd()
{
    const TPasPos& p = Unit().InterfaceStart;
    return p.IsValid() ? p.Offset + qsizetype(qstrlen("interface")) : -1;
}

// With an open editor the text goes into its buffer and the disk is not touched. Otherwise
// QSaveFile replaces the file only on commit, so a failed write leaves the old contents. Modified
// is called only after success.
bool TPascalClassManager::WriteText(const QString& NewText, QString* Error)
{
    if (const IPtr<TEditBuffer> b = TCodeUpdater::FindEditor(FFileName)) {
        b->SetText(NewText);
    } else {
        QSaveFile f(FFileName);
        if (!f.open(QIODevice::WriteOnly) || f.write(NewText.toUtf8()) < 0 || !f.commit()) {
            if (Error) *Error = QStringLiteral("Cannot write %1: %2").arg(FFileName, f.errorString());
            return false;
        }
    }
    Modified();
    return true;
}

TPascalCodeUpdater::TPascalCodeUpdater(TPascalClassManager* ClassManager) : FClassManager(ClassManager) {}
TPascalCodeUpdater::~TPascalCodeUpdater() = default;

// Only queues the text; nothing changes before CommitUpdates. Offsets from ClassPos therefore stay
// right for a whole batch, but they must not be kept beyond the commit.
void TPascalCodeUpdater::Add(qsizetype Offset, const QString& Text, int)
{
    FQueue.Insert(Offset, Text);
    ++FCount;
}

// Makes sure the class has a section, queueing its keyword if needed, and returns false only for
// an unknown class. ClassPos sees the source as it was before the batch, so sections already
// queued are remembered in FNewSections under the lower-case class name.
bool TPascalCodeUpdater::EnsureSection(const QString& ClassName, TPasVisibility Section)
{
    const auto pos = FClassManager->ClassPos(ClassName);
    if (!pos) return false;
    if (pos->Section(Section) || FNewSections.contains(qMakePair(ClassName.toLower(), Section))) return true;
    FNewSections << qMakePair(ClassName.toLower(), Section);
    // The keyword goes in front of the class's "end", with a line break and an indent for what
    // comes after it.
    Add(pos->EndKeyword, VisibilityKeyword(Section) + QStringLiteral("\r\n  "));
    return true;
}

bool TPascalCodeUpdater::AddBySection(const QString& ClassName, TPasVisibility Section, const QString& Text, int Mode)
{
    const auto pos = FClassManager->ClassPos(ClassName);
    if (!pos) return false;
    if (const TPasSectionPos* s = pos->Section(Section)) {
        // The section's end lies behind its last token and before the next keyword, so the text
        // becomes its last part.
        Add(s->End, Text, Mode);
        return true;
    }
    // A section made in this batch: its members follow its keyword at the class's "end".
    EnsureSection(ClassName, Section);
    // Keyword and member are queued at the same offset. The section is right only if the queue
    // keeps such inserts in the order of the calls.
    Add(pos->EndKeyword, Text + QStringLiteral("\r\n  "), Mode);
    return true;
}

// End is exclusive: 10 and 14 delete four characters.
void TPascalCodeUpdater::Delete(qsizetype Start, qsizetype End)
{
    FQueue.Delete(Start, End - Start);
    ++FCount;
}

void TPascalCodeUpdater::DeleteLen(qsizetype Offset, qsizetype Length)
{
    FQueue.Delete(Offset, Length);
    ++FCount;
}

// Deletes only if the whole range lies inside the section; otherwise it queues nothing and returns
// false. For a section from 100 to 180, the range 120 to 150 is accepted and 170 to 185 is
// refused.
bool TPascalCodeUpdater::DeleteBySection(const QString& ClassName, TPasVisibility Section, qsizetype Start,
                                         qsizetype End)
{
    const auto pos = FClassManager->ClassPos(ClassName);
    const TPasSectionPos* s = pos ? pos->Section(Section) : nullptr;
    if (!s) return false;
    // The section without a keyword is counted from the class's name.
    const qsizetype from = s->KeywordStart >= 0 ? s->KeywordStart : pos->NameStart;
    if (Start < from || End > s->End || End < Start) return false;
    Delete(Start, End);
    return true;
}

bool TPascalCodeUpdater::DeleteLenBySection(const QString& ClassName, TPasVisibility Section, qsizetype Offset,
                                            qsizetype Length)
{
    return DeleteBySection(ClassName, Section, Offset, Offset + Length);
}

void TPascalCodeUpdater::EnsureUnitsUsed(const QStringList& Units)
{
    QStringList missing;
    // A unit is left out if the source already uses it, if this batch has queued it, or if it came
    // earlier in the same list.
    for (const QString& u : Units)
        if (!u.isEmpty() && !FClassManager->UsesUnit(u) && !FAddedUnits.contains(u, Qt::CaseInsensitive)
            && !missing.contains(u, Qt::CaseInsensitive))
            missing << u;
    if (missing.isEmpty()) return;
    FAddedUnits << missing;
    const qsizetype end = FClassManager->InterfaceUsesEnd();
    if (end >= 0) {
        // The text goes in front of the semicolon: "uses SysUtils;" becomes "uses SysUtils,
        // Classes;".
        Add(end, QStringLiteral(", ") + missing.join(QStringLiteral(", ")));
        return;
    }
    // Without a clause to extend, a new one is placed directly behind the word "interface".
    const qsizetype at = FClassManager->InterfaceStartEnd();
    if (at >= 0) Add(at, QStringLiteral("\r\n\r\nuses\r\n  ") + missing.join(QStringLiteral(", ")) + u';');
}

QString TPascalCodeUpdater::MakeComment(const QString& Text)
{
    QString t = Text;
    // The first closing brace would end the Pascal comment and turn the rest into code, so "a}b"
    // becomes "{ a)b }".
    t.replace(u'}', u')');
    return QStringLiteral("{ ") + t + QStringLiteral(" }");
}

QString TPascalCodeUpdater::GetModuleName()
{
    const QString name = FClassManager->Unit().Name;
    return name.isEmpty() ? QFileInfo(FClassManager->FileName()).completeBaseName() : name;
}

// Parses the source afresh and throws EParseError for the first error. The cached state is dropped
// first, or the test would judge the text from before the last change.
void TPascalCodeUpdater::Validate()
{
    FClassManager->Modified();
    QString message;
    TPasPos pos;
    if (!FClassManager->HasParseError(&message, &pos)) return;
    // An open editor gets its cursor at the error, with the column counted from 1 there and from 0
    // in the exception. Without an editor the exception is still thrown.
    if (const IPtr<TEditBuffer> b = TCodeUpdater::FindEditor(FClassManager->FileName()))
        if (const auto view = b->GetTopView()) view->SetCursorPos(TOTAEditPos{pos.Column + 1, pos.Line});
    throw EParseError(message, pos.Line, pos.Column);
}

// If no editor has the file, one is opened with the class manager's text. The offsets are turned
// into positions by the view, so they must fit the text it shows.
void TPascalCodeUpdater::ShowSource(qsizetype TopOffset, qsizetype CursorOffset)
{
    IPtr<TEditBuffer> b = TCodeUpdater::FindEditor(FClassManager->FileName());
    if (b) kx::bringEditorToFront(b);
    else b = kx::openEditor(FClassManager->FileName(), FClassManager->Text());
    const auto view = b->GetTopView();
    if (!view) return;
    view->SetTopRow(view->OffsetToPos(TopOffset).Line);
    view->SetCursorPos(view->OffsetToPos(CursorOffset));
}

// The notes on new sections and units go with the queue. If they stayed, a later batch would take
// them for present although they were never written.
void TPascalCodeUpdater::DiscardUpdates()
{
    FQueue.Clear();
    FCount = 0;
    FNewSections.clear();
    FAddedUnits.clear();
}

// Applies the queue to a copy of the source and writes the copy only if every step worked. The
// updater is emptied first, so after an exception it is ready for a new batch and the failed edits
// are not applied again.
void TPascalCodeUpdater::CommitUpdates()
{
    TPasEditQueue queue = std::exchange(FQueue, TPasEditQueue());
    FCount = 0;
    FNewSections.clear();
    FAddedUnits.clear();
    // An empty batch ends here, without a write and without a new parse.
    if (queue.IsEmpty()) return;
    QString text = FClassManager->Text();
    QString error;
    if (!queue.Apply(text, &error))
        throw Exception(QStringLiteral("The source of %1 was not changed: %2").arg(GetModuleName(), error));
    if (!FClassManager->WriteText(text, &error)) throw Exception(error);
}
