// The template expander: texts of the definitions that name properties,
// names, child sets and root methods of an object.
#include "classicdbbrowser/ExplDx.h"

#include "classicdbbrowser/ExplMisc.h"
#include "classicdbbrowser/ExploreValues.h"
#include "rtl/CodePages.h"
#include "rtl/Format.h"

namespace ExplDx {

using namespace DbExplIF;

namespace {

const QChar kTemplateGrave(QLatin1Char('`'));
// Templates that expand templates (named ones) nest at most this deep.
constexpr int kMaxTemplateDepth = 32;
// Counts the ExpandTemplate calls active on this thread; a template that reaches itself through
// ETEMPLATES or an iteration runs into the limit instead of exhausting the stack.
thread_local int templateDepth = 0;

// Every character above 127 counts as part of a token, so names in national alphabets need no
// quoting.
bool IsTokenChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('$') || c == QLatin1Char('_') || c.unicode() > 127;
}

[[noreturn]] void BadTemplate(const QString& text)
{
    RuDErrorCxt(DbExplIF::Res::SErrorMapping, QStringLiteral("Bad template: ") + text);
}

// The property after ":", "=" or "@": a double-quoted title or a name.
TEProperty* ReadProperty(TExpander& e, TEObjects* current)
{
    // Both branches leave the position just behind what they read: GetUntil steps over the closing
    // quote, and GetToken stops at the first character that cannot belong to a name.
    if (e.Peek() == QLatin1Char('"')) {
        e.GetChar();
        const QString title = e.GetUntil(QLatin1Char('"'));
        return static_cast<TEProperty*>(current->Properties()->ByTitle(title));
    }
    return static_cast<TEProperty*>(current->Properties()->ByName(e.GetToken()));
}

// Consumes the whole run of digits but converts only the first six, so toInt cannot overflow:
// "1234567" is read as 123456. Without a digit nothing is consumed and the fallback is returned.
int ReadNumber(TExpander& e, int fallback)
{
    QString digits;
    while (e.Peek().isDigit()) digits += e.GetChar();
    return digits.isEmpty() ? fallback : digits.left(6).toInt();
}

// "N" or "O": the name (or the name before an unsaved rename), with "Q"
// quoted, and with part indexes the parts from the first to the last.
QString ExpandName(TExpander& e, TEObjects* current, const QString& name)
{
    // The Q must come before the part indexes, as in "NQ0-1", because the digits are looked for
    // only after it.
    const bool quote = e.Peek() == QLatin1Char('Q');
    if (quote) e.GetChar();
    auto* object = dynamic_cast<TEObject*>(current);
    TEObjectDef* def = object ? object->ObjectDef() : nullptr;
    QString result;
    // Indexes count from 0. For the parts a, b and c, "N1" gives b, "N0-1" gives a.b, and "N-1"
    // also gives a.b because a missing first index reads as 0. "N1-" runs to the last name the
    // definition lists.
    if (e.Peek().isDigit() || e.Peek() == QLatin1Char('-')) {
        const int first = ReadNumber(e, 0);
        int last = first;
        if (e.Peek() == QLatin1Char('-')) {
            e.GetChar();
            last = ReadNumber(e, def ? int(def->Names().size()) - 1 : 0);
        }
        QStringList parts;
        if (def) {
            // SplitName hands back an error object instead of throwing. The unique_ptr takes it
            // over, so it is freed once its message has been raised again.
            if (ERuDError* error = def->SplitName(false, name, parts)) {
                const std::unique_ptr<ERuDError> raised(error);
                RuDError(raised->Message());
            }
        } else {
            parts = name.split(QLatin1Char('.'));
        }
        QStringList chosen;
        // A range that reaches past the last part is cut short, and one that lies wholly outside
        // gives an empty name rather than an error.
        for (int i = std::max(first, 0); i <= last && i < parts.size(); ++i) chosen << parts.at(i);
        result = chosen.join(QLatin1Char('.'));
    } else {
        result = def ? def->GetQualifiedName(false, true, name) : name;
    }
    return quote ? current->Root()->ValueText(ftString, Variant(result)) : result;
}

// "[class:format:template]": each object of the child set expanded; the set
// stays the current node.
QString ExpandIteration(TExpander& e, TEObjects*& current)
{
    e.SkipBlanks();
    const QString cls = e.GetUntil(QLatin1Char(':'));
    e.SkipBlanks();
    QString format = e.GetUntil(QLatin1Char(':'));
    e.SkipBlanks();
    // The inner template ends at the first "]", so it cannot contain another iteration directly.
    // For the same reason neither the class nor the format may contain a colon.
    const QString inner = e.GetUntil(QLatin1Char(']'));
    TEObjectSet* set = current->GetOSet(cls);
    if (!set) RuDErrorCxt(DbExplIF::Res::SErrorMapping, QStringLiteral("No link object found: ") + e.Text());
    // The format joins the text so far (first %s) with the next result (second %s); the default
    // puts each on its own line.
    if (format.isEmpty()) format = QStringLiteral("%s\n%s");
    QString output;
    bool produced = false;
    const int count = set->Children()->Count();
    for (int i = 0; i < count; ++i) {
        auto* child = dynamic_cast<TEObjects*>(set->Children()->Items(i));
        if (!child || child->State() == esDeleted) continue;
        const QString result = child->ExpandTemplate(inner);
        // Empty results are skipped only until the first text appears; later ones still go through
        // the format. With "%s, %s" the results "", "a" and "b" give "a" and then "a, b".
        if (!produced) {
            if (result.isEmpty()) continue;
            output = result;
            produced = true;
        } else {
            output = Format(format, {output, result});
        }
    }
    current = set;
    // No text from any child empties the whole enclosing template, because ExpandTemplate returns
    // nothing once expanding has stopped.
    if (!produced) e.StopExpanding();
    return output;
}

} // namespace

// ---- The expander -------------------------------------------------------------------

QString TExpander::GetToken()
{
    // Returns an empty string and stays in place when the next character cannot belong to a token.
    const int start = location_;
    while (!AtEnd() && IsTokenChar(text_.at(location_))) ++location_;
    return text_.mid(start, location_ - start);
}

// The end character is consumed but not returned. If it never comes, the rest of the template is
// taken without an error.
QString TExpander::GetUntil(QChar end)
{
    const int start = location_;
    while (!AtEnd() && text_.at(location_) != end) ++location_;
    const QString piece = text_.mid(start, location_ - start);
    if (!AtEnd()) ++location_;
    return piece;
}

void TExpander::SkipBlanks()
{
    while (!AtEnd()
           && (text_.at(location_) == QLatin1Char(' ') || text_.at(location_) == QLatin1Char('\n')
               || text_.at(location_) == QLatin1Char('\r') || text_.at(location_) == QLatin1Char('\t')))
        ++location_;
}

// After a "!" has switched blankNil_ on, an empty text ends the expansion and so discards what was
// already produced. Otherwise the text waits in expansion_ until NextExpansion fetches it.
void TExpander::SetExpansion(const QString& text)
{
    if (text.isEmpty() && blankNil_) expanding_ = false;
    else expansion_ = text;
}

// Swapping leaves expansion_ empty, so a command that sets nothing, such as a blank or "{path}",
// does not add the previous text a second time.
QString TExpander::NextExpansion()
{
    QString text;
    std::swap(text, expansion_);
    return text;
}

// ---- Expanding ------------------------------------------------------------------------

QString TEObjects::ExpandTemplates(const QString& text)
{
    // Works on a copy and replaces each pair of graves, with the template between them, by its
    // expansion. For an object whose name expands to X, a text of a, a grave, N, a grave and b
    // becomes aXb.
    QString result = text;
    qsizetype at = 0;
    for (;;) {
        const qsizetype open = result.indexOf(kTemplateGrave, at);
        if (open < 0) return result;
        const qsizetype close = result.indexOf(kTemplateGrave, open + 1);
        // A grave without a partner is an error, so a text cannot carry a single literal one.
        if (close < 0) BadTemplate(text);
        const QString expanded = ExpandTemplate(result.mid(open + 1, close - open - 1));
        result.replace(open, close - open + 1, expanded);
        // The search resumes behind the inserted text; graves that come out of an expansion are
        // therefore not taken for templates.
        at = open + expanded.size();
    }
}

// Interprets the template one command at a time: a character selects the command, the command
// reads its own arguments from the expander, and its text is appended to the result. An expansion
// that was stopped returns an empty string, whatever had been collected before.
QString TEObjects::ExpandTemplate(const QString& text)
{
    // The check comes before the increment, so the throw leaves the count unchanged.
    if (templateDepth >= kMaxTemplateDepth) BadTemplate(text);
    ++templateDepth;
    // Restores the depth on every way out, including exceptions from a property or a root method;
    // otherwise the thread would slowly use up its limit.
    struct Leave {
        ~Leave() { --templateDepth; }
    } leave;

    TExpander e(text);
    // "[" and "{" move this node, and the commands after them read from the new one, while root
    // methods still receive the starting object as the sender.
    TEObjects* current = this;
    QString result;
    while (e.Expanding() && !e.AtEnd()) {
        const QChar c = e.GetChar();
        switch (c.unicode()) {
        case ' ': break;
        case '!': e.ToggleBlankNil(); break;
        // A bare quoted title gives the same text as "@" followed by that title.
        case '"': e.SetExpansion(current->Properties()->ByTitle(e.GetUntil(QLatin1Char('"')))->GetText(1)); break;
        case ':': {
            TEProperty* p = ReadProperty(e, current);
            const Variant value = p->Value();
            // ":" gives the value as the root writes it for the property's data type, whereas "="
            // and "@" give the property's texts 0 and 1. A null value becomes an empty text, which
            // "!" can turn into a stop.
            e.SetExpansion(value.isNull() ? QString() : root_->ValueText(p->DataType(), value));
            break;
        }
        case '=': e.SetExpansion(ReadProperty(e, current)->GetText(0)); break;
        case '@': e.SetExpansion(ReadProperty(e, current)->GetText(1)); break;
        case '#': {
            TExploreObject* owner = current->Owner();
            // The position among the owner's children, counted from 0; a node without an owner
            // also gives 0.
            e.SetExpansion(owner ? QString::number(owner->Children()->IndexOf(current)) : QStringLiteral("0"));
            break;
        }
        // A literal ends at the next single quote, so a quote in the output has to be written as
        // \Q.
        case '\'': e.SetExpansion(e.GetUntil(QLatin1Char('\''))); break;
        case '*': e.SetExpansion(current->GetObjectText(0)); break;
        case 'N': e.SetExpansion(ExpandName(e, current, current->Name())); break;
        case 'O': e.SetExpansion(ExpandName(e, current, current->OriginalName())); break;
        case '[': e.SetExpansion(ExpandIteration(e, current)); break;
        case '\\': {
            const QChar next = e.GetChar();
            if (next == QLatin1Char('N')) e.SetExpansion(QStringLiteral("\n"));
            else if (next == QLatin1Char('Q')) e.SetExpansion(QStringLiteral("'"));
            else BadTemplate(text);
            break;
        }
        case '{': {
            TExploreObject* found = current->Find(e.GetUntil(QLatin1Char('}')));
            auto* node = dynamic_cast<TEObjects*>(found);
            // A path that leads nowhere is not an error: it stops the expansion and the template
            // yields nothing.
            if (node) current = node;
            else e.StopExpanding();
            break;
        }
        default: {
            // The first character is already consumed and has to be put back in front of the
            // token. Method names starting with N or O never get here, since those letters are
            // commands of their own.
            QString name(c);
            if (!IsTokenChar(c)) BadTemplate(text);
            name += e.GetToken();
            TEBoundEvent method = root_->GetEvent(name);
            TERootCall call;
            call.sender = this;
            call.object = current;
            // The method may read arguments from the expander, as ETEMPLATES does, and answers
            // through SetExpansion.
            call.expander = &e;
            method(call);
            break;
        }
        }
        result += e.NextExpansion();
    }
    return e.Expanding() ? result : QString();
}

// ---- Replacing from a match -----------------------------------------------------------

void TEObject::ReplaceTemplates(RegExp::TRegularExpression* re, const QStringList& lines)
{
    // The groups are read below, so the caller must have run the match already.
    if (!re->IsMatch()) RuDError(QStringLiteral("Syntax error"));
    for (const QString& line : lines) {
        try {
            // A line starting with a digit writes into the match: the number is the group and the
            // rest its new text, expanded only if it begins with a grave. Other lines carry a
            // group over to the object.
            if (!line.isEmpty() && line.front().isDigit()) {
                const int n = ExplMisc::NameOf(line).toInt();
                const QString tmpl = ExplMisc::ValueOf(line);
                re->SetMatch(n, kx::toAnsi(tmpl.startsWith(kTemplateGrave) ? ExpandTemplates(tmpl) : tmpl));
                continue;
            }
            // The split is at the last "=", so the target itself may contain one. "*N=1" renames
            // the object to group 1, "-Type=2" stores group 2 trimmed under Type, and "Type=2"
            // stores it untrimmed.
            const QString target = ExplMisc::LeftOfLast(line, QLatin1Char('='));
            const QString sub = kx::fromAnsi(re->GetMatch(ExplMisc::RightOfLast(line, QLatin1Char('=')).toInt()));
            if (target.startsWith(QLatin1String("*>"))) {
                TEObjectSet* set = GetOSet(target.mid(2));
                if (!set)
                    RuDErrorCxt(DbExplIF::Res::SErrorMapping, QStringLiteral("No link object found: ") + target.mid(2));
                set->SetObjectText(0, sub);
            } else if (target == QLatin1String("*N")) {
                ForceRename(ObjectDef()->GetQualifiedName(true, false, sub.trimmed()));
            } else if (target.startsWith(QLatin1Char('-'))) {
                SetNameDefinitionText(target.mid(1), sub.trimmed());
            } else {
                SetNameDefinitionText(target, sub);
            }
        } catch (const ERuDError&) {
            // Explorer errors pass unchanged; the handler below wraps the other exceptions
            // together with the line that caused them.
            throw;
        } catch (const Exception& e) {
            RuDErrorCxt(DbExplIF::Res::SErrorMapping,
                        QStringLiteral("Bad template match replace (%1): %2").arg(e.Message(), line));
        }
    }
}

// ---- The root's template methods --------------------------------------------------------

void TERoot::AddTemplateMethods(TERootMethods& methods)
{
    methods.insert(QStringLiteral("EDEFAULTNAME"), [](TERoot&, TERootCall& call) {
        const QString name = call.object->Name();
        // An object without a name yet is offered its class followed by 1, for example Table1 for
        // the class Table.
        call.expander->SetExpansion(name.isEmpty() ? call.object->ObjectClass() + QLatin1Char('1') : name);
    });
    methods.insert(QStringLiteral("ETYPE"), [](TERoot&, TERootCall& call) {
        call.expander->SetExpansion(call.object->NameDefinitionText(QStringLiteral("Type")));
    });
    methods.insert(QStringLiteral("ETEMPLATES"), [](TERoot& root, TERootCall& call) {
        call.expander->SkipBlanks();
        const QString name = call.expander->GetToken();
        // The stored text is ordinary text with templates between graves, hence ExpandTemplates.
        // Its inner expansions count towards the depth limit, which ends a definition that names
        // itself.
        const QString text = RudCtrl::RequiresMDManager()->GetItem(&root, QStringLiteral("Template:") + name);
        auto* node = dynamic_cast<TEObjects*>(call.object);
        call.expander->SetExpansion(node ? node->ExpandTemplates(text).trimmed() : QString());
    });
}

} // namespace ExplDx
