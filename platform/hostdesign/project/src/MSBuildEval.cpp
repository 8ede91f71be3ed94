// Evaluation of MSBuild project files: the condition reader, property
// expansion, and the two passes over a project and its imports.
#include "hostdesign/MSBuildEval.h"

#include "hostcore/Folders.h"
#include "hostdesign/HostBuild.h"
#include "rtl/Exceptions.h"
#include "rtl/Paths.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>

namespace {

// Limits that keep a hostile project from exhausting the evaluator.
constexpr int kMaxImportDepth = 32;
constexpr int kMaxImports = 256;
// The depth counts grammar steps, not brackets. Each bracket pair passes through orExpr, andExpr
// and unary and adds three, so 20 nested pairs reach depth 62 and pass, while a 21st reaches unary
// at 65 and is refused. Each further "!" adds one.
constexpr int kMaxConditionDepth = 64;

bool isNameStart(QChar c) { return c.isLetter() || c == u'_'; }
// The dot lets a bare version number such as 1.2 be read as one word. MSBuildExpandProperties has
// a narrower set for names inside "$(...)", without the dot.
bool isNameChar(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'-' || c == u'.'; }

// Being [[noreturn]], this lets boolean() and function() end in a call of it without returning a
// value. The message quotes the whole condition, not just the part that failed.
[[noreturn]] void badCondition(const QString& Condition, const QString& Why)
{
    throw EMSBuildError(QStringLiteral("The condition \"%1\" is not valid: %2.").arg(Condition, Why));
}

// A local path from a text of the project: separators of either form,
// relative to Directory; empty for a text no file can be named by.
QString localPath(const QString& Text, const QString& Directory)
{
    const QString p = kx::normalizeSeparators(Text.trimmed());
    // A null character cannot be part of a file name. The empty result makes Exists answer false,
    // and makes an import fail with the "names no project" error.
    if (p.contains(QChar(0))) return {};
    // An empty text must not reach filePath below, which would turn it into the folder itself and
    // make Exists('') true.
    if (p.isEmpty() || QDir::isAbsolutePath(p)) return p;
    return QDir(Directory).filePath(p);
}

// ---- conditions -------------------------------------------------------------------

enum class Tok { End, LParen, RParen, Not, Eq, Ne, And, Or, Text, Word, Func };

// One token of lookahead. For Func the opening parenthesis is already consumed, so the parser goes
// straight on to the argument.
struct Token {
    Tok kind = Tok::End;
    QString text; // Text: the quoted content; Word: the word; Func: its name
};

// A recursive descent reader that evaluates while it parses. From loosest to tightest the levels
// are orExpr, andExpr and unary. On entry to each level tok_ holds the first token not yet used,
// and on return the first one after the expression.
class ConditionReader {
public:
    ConditionReader(const QString& Condition, const std::function<QString(const QString&)>& Lookup,
                    const QString& Directory)
        : src_(Condition), lookup_(Lookup), dir_(Directory)
    {
        // Loads the first token, which each parsing method expects to find in tok_. A condition
        // that starts with a bad character therefore raises here, before Read is called.
        next();
    }

    bool Read()
    {
        const bool r = orExpr(0);
        // Catches leftovers such as "true false" or a stray ")", where a valid expression was read
        // but the text goes on.
        if (tok_.kind != Tok::End) badCondition(src_, QStringLiteral("unexpected text after the end"));
        return r;
    }

private:
    void next()
    {
        while (pos_ < src_.size() && src_[pos_].isSpace()) ++pos_;
        // Reset first, so that running off the end leaves the kind End and no text of the previous
        // token survives.
        tok_ = {};
        if (pos_ >= src_.size()) return;
        const QChar c = src_[pos_];
        // Looks one character ahead with a bounds check, so an operator sign at the very end of
        // the condition is not read past.
        auto two = [&](QChar second) { return pos_ + 1 < src_.size() && src_[pos_ + 1] == second; };
        if (c == u'(') {
            ++pos_;
            tok_.kind = Tok::LParen;
            return;
        }
        if (c == u')') {
            ++pos_;
            tok_.kind = Tok::RParen;
            return;
        }
        // Must be tested before the single "!", or "!=" would be read as Not followed by a stray
        // "=".
        if (c == u'!' && two(u'=')) {
            pos_ += 2;
            tok_.kind = Tok::Ne;
            return;
        }
        if (c == u'!') {
            ++pos_;
            tok_.kind = Tok::Not;
            return;
        }
        if (c == u'=' && two(u'=')) {
            pos_ += 2;
            tok_.kind = Tok::Eq;
            return;
        }
        if (c == u'\'') {
            // The text runs to the next apostrophe, with no escape for one inside it. Operators,
            // spaces and parentheses between the quotes are plain content.
            const qsizetype end = src_.indexOf(QLatin1Char('\''), pos_ + 1);
            if (end < 0) badCondition(src_, QStringLiteral("a quoted text is not closed"));
            tok_.kind = Tok::Text;
            // For 'abc' starting at 0 the closing quote is at 4, so mid(1, 3) gives abc. Two
            // adjacent quotes give an empty Text token, which is a valid operand.
            tok_.text = src_.mid(pos_ + 1, end - pos_ - 1);
            pos_ = end + 1;
            return;
        }
        // A bare word, possibly holding "$(Name)" references.
        const qsizetype start = pos_;
        while (pos_ < src_.size()) {
            const QChar d = src_[pos_];
            // A reference is taken whole up to its first ")", so that parenthesis does not end an
            // enclosing group. Letters may follow directly: $(Name)Suffix is one word.
            if (d == u'$' && pos_ + 1 < src_.size() && src_[pos_ + 1] == u'(') {
                const qsizetype close = src_.indexOf(QLatin1Char(')'), pos_);
                if (close < 0) badCondition(src_, QStringLiteral("a property reference is not closed"));
                pos_ = close + 1;
            } else if (isNameChar(d)) {
                ++pos_;
            } else {
                break;
            }
        }
        // Nothing was consumed, so the character starts no token. A single "=", a "<" or a "$"
        // without "(" ends up here; without the check next() would return an empty word and never
        // advance.
        if (pos_ == start) badCondition(src_, QStringLiteral("unexpected character '%1'").arg(c));
        const QString word = src_.mid(start, pos_ - start);
        // The operators are recognised before the test for a call, so "and (" opens a group and is
        // not taken for a function named and. Quoted 'and' stays a text, as it left this method
        // earlier.
        if (word.compare(QLatin1String("and"), Qt::CaseInsensitive) == 0) {
            tok_.kind = Tok::And;
            return;
        }
        if (word.compare(QLatin1String("or"), Qt::CaseInsensitive) == 0) {
            tok_.kind = Tok::Or;
            return;
        }
        // Searches with its own index, so pos_ stays right after the word when no parenthesis
        // follows.
        qsizetype look = pos_;
        while (look < src_.size() && src_[look].isSpace()) ++look;
        // A word that begins with "$" is never a function name, even when a parenthesis follows
        // it.
        if (look < src_.size() && src_[look] == u'(' && isNameStart(word[0])) {
            pos_ = look + 1;
            tok_.kind = Tok::Func;
            tok_.text = word;
            return;
        }
        tok_.kind = Tok::Word;
        tok_.text = word;
    }

    void enter(int depth) const
    {
        // Bounds the recursion, and with it the stack, for long runs of "(" or "!". Chains of
        // "and" and "or" are loops and do not add depth.
        if (depth > kMaxConditionDepth) badCondition(src_, QStringLiteral("nested too deep"));
    }

    bool orExpr(int depth)
    {
        enter(depth);
        bool r = andExpr(depth + 1);
        while (tok_.kind == Tok::Or) {
            next();
            // The right side is read before the results are joined, since r || andExpr(...) would
            // skip the call and leave its tokens unread. So an invalid right side raises even when
            // the left is already true.
            const bool rhs = andExpr(depth + 1);
            r = r || rhs;
        }
        return r;
    }

    // Binds tighter than "or": "true or false and false" is read as true or (false and false) and
    // holds.
    bool andExpr(int depth)
    {
        bool r = unary(depth + 1);
        while (tok_.kind == Tok::And) {
            next();
            // Read into a variable for the same reason as in orExpr: the tokens must be consumed
            // even when r is already false.
            const bool rhs = unary(depth + 1);
            r = r && rhs;
        }
        return r;
    }

    bool unary(int depth)
    {
        enter(depth);
        if (tok_.kind == Tok::Not) {
            next();
            // The operator covers the whole comparison that follows, as unary reads it in full:
            // !'a' == 'b' is !('a' == 'b') and holds.
            return !unary(depth + 1);
        }
        if (tok_.kind == Tok::LParen) {
            next();
            // The depth is handed on, not restarted, so that nested groups add up to the limit.
            const bool r = orExpr(depth + 1);
            if (tok_.kind != Tok::RParen) badCondition(src_, QStringLiteral("a parenthesis is not closed"));
            next();
            // A group is a finished Boolean and cannot be a side of a comparison. After "(true)" a
            // "==" is left over and Read reports it.
            return r;
        }
        if (tok_.kind == Tok::Func) return function();
        const QString lhs = operand();
        if (tok_.kind == Tok::Eq || tok_.kind == Tok::Ne) {
            const bool equal = tok_.kind == Tok::Eq;
            next();
            const QString rhs = operand();
            // One expression serves both operators. For 'Debug' != 'debug' the texts match, which
            // gives true, equal is false, and true == false yields false.
            return (lhs.compare(rhs, Qt::CaseInsensitive) == 0) == equal;
        }
        // A lone operand must itself be a Boolean word. '$(Flag)' with Flag undefined becomes an
        // empty text and raises instead of counting as false.
        return boolean(lhs);
    }

    QString operand()
    {
        // Refuses operators, parentheses, the end of the text and calls alike, so a function
        // result cannot be compared or passed to another function.
        if (tok_.kind != Tok::Text && tok_.kind != Tok::Word)
            badCondition(src_, QStringLiteral("an operand is missing"));
        // Compared as MSBuild compares: expanded, then unescaped.
        const QString v = MSBuildUnescape(MSBuildExpandProperties(tok_.text, lookup_));
        next();
        return v;
    }

    bool boolean(const QString& v) const
    {
        // Only these six words count, in any letter case and with outer spaces ignored. Numbers
        // such as 1 and 0 are refused.
        static const QStringList yes{QStringLiteral("true"), QStringLiteral("on"), QStringLiteral("yes")};
        static const QStringList no{QStringLiteral("false"), QStringLiteral("off"), QStringLiteral("no")};
        if (yes.contains(v.trimmed(), Qt::CaseInsensitive)) return true;
        if (no.contains(v.trimmed(), Qt::CaseInsensitive)) return false;
        badCondition(src_, QStringLiteral("\"%1\" is no Boolean value").arg(v));
    }

    bool function()
    {
        // Kept before next(), which overwrites tok_ with the argument.
        const QString name = tok_.text;
        next();
        const QString arg = operand();
        // Takes exactly one argument. A second one after a comma already fails in next(), as a
        // comma starts no token.
        if (tok_.kind != Tok::RParen) badCondition(src_, QStringLiteral("the call of %1 is not closed").arg(name));
        next();
        const QString& text = arg;
        if (name.compare(QLatin1String("Exists"), Qt::CaseInsensitive) == 0) {
            const QString path = localPath(text, dir_);
            // True for folders as well as files. Relative paths are resolved against dir_, the
            // folder of the file holding the condition, not the current directory of the process.
            return !path.isEmpty() && QFileInfo::exists(path);
        }
        if (name.compare(QLatin1String("HasTrailingSlash"), Qt::CaseInsensitive) == 0)
            return text.endsWith(QLatin1Char('/')) || text.endsWith(QLatin1Char('\\'));
        badCondition(src_, QStringLiteral("the function %1 is not known").arg(name));
    }

    QString src_;
    // A reference, not a copy: the function must outlive the reader. MSBuildConditionHolds ensures
    // this by using the reader within a single expression.
    const std::function<QString(const QString&)>& lookup_;
    QString dir_;
    qsizetype pos_ = 0;
    Token tok_;
};

// The direct child elements of an element.
QList<QDomElement> childElements(const QDomElement& e)
{
    // Text and comments between the elements are left out. The list is complete before a caller
    // starts its loop.
    QList<QDomElement> r;
    for (QDomElement c = e.firstChildElement(); !c.isNull(); c = c.nextSiblingElement()) r.append(c);
    return r;
}

} // namespace

QString MSBuildExpandProperties(const QString& Text, const std::function<QString(const QString&)>& Lookup)
{
    QString r;
    qsizetype i = 0;
    while (i < Text.size()) {
        // The length test makes Text[i + 2] valid. Anything that is not a plain name in "$(...)",
        // such as $(A.B) or a property function, falls through and is copied as it stands.
        if (Text[i] == u'$' && i + 2 < Text.size() && Text[i + 1] == u'(' && isNameStart(Text[i + 2])) {
            qsizetype j = i + 3;
            while (j < Text.size() && (Text[j].isLetterOrNumber() || Text[j] == u'_' || Text[j] == u'-')) ++j;
            if (j < Text.size() && Text[j] == u')') {
                // For "$(OutDir)bin" j stops at 8, mid(2, 6) gives OutDir, and reading goes on at
                // 9. The value found is appended without being scanned again, so a value that
                // mentions itself cannot loop.
                r += Lookup(Text.mid(i + 2, j - i - 2));
                i = j + 1;
                continue;
            }
        }
        // Advances by one character only, so a reference that starts inside a malformed one is
        // still found.
        r += Text[i++];
    }
    return r;
}

bool MSBuildConditionHolds(const QString& Condition, const std::function<QString(const QString&)>& Lookup,
                           const QString& Directory)
{
    // A missing attribute arrives as an empty text and means no restriction. The reader itself
    // would raise on it for lack of an operand.
    if (Condition.trimmed().isEmpty()) return true;
    return ConditionReader(Condition, Lookup, Directory).Read();
}

QString TEvaluatedItem::GetMetadata(const QString& Name) const
{
    QString r;
    // Goes on to the end on purpose: when a name occurs twice, the later value wins. A name that
    // is absent gives an empty text.
    for (const auto& m : Metadata)
        if (m.first.compare(Name, Qt::CaseInsensitive) == 0) r = m.second;
    return r;
}

// ---- the two passes -----------------------------------------------------------------

struct TMSBuildEvaluation::State {
    // The values in here are escaped. They stay apart from own so that walk can tell which names a
    // project may not set.
    QMap<QString, QString> globals;  // lower-cased names
    QMap<QString, QString> reserved; // lower-cased names, this file's ones set per file
    // Refers to the result's own property map, so what walk inserts is at once visible to lookup
    // and already in place for the caller. The result must outlive this state.
    QMap<QString, QString>& own;
    QStringList& imports;
    // Full paths of the project and of each file imported so far. Entered before a file is walked,
    // so a file that imports itself or its importer ends there.
    QSet<QString> seen;
    // Item groups in evaluation order with their file.
    QList<std::pair<QDomElement, QString>> itemGroups;
    QList<TProjectDocument> keep; // the imported documents stay alive for pass 2

    QString lookup(const QString& Name) const
    {
        const QString key = Name.toLower();
        // The order decides who wins: a global property hides a reserved one, both hide the
        // project's, and the environment is asked last.
        if (auto it = globals.find(key); it != globals.end()) return *it;
        if (auto it = reserved.find(key); it != reserved.end()) return *it;
        if (auto it = own.find(key); it != own.end()) return *it;
        const QString macro = QStringLiteral("$(%1)").arg(Name);
        const QString env = ExpandRootMacro(macro);
        // A macro that comes back unchanged was not resolved. It counts as an empty property, so
        // "$(Unknown)" vanishes from texts and does not stay as literal text.
        return env == macro ? QString() : env;
    }
    std::function<QString(const QString&)> lookupFn() const
    {
        // Captures this, so the function is valid only while the state lives. Each call reads the
        // current maps, so it sees properties set after it was made.
        return [this](const QString& n) { return lookup(n); };
    }

    void setThisFile(const QString& File)
    {
        const QFileInfo fi(File);
        reserved.insert(QStringLiteral("msbuildthisfile"), fi.fileName());
        // For a.b.targets the name is a.b and the extension below is .targets, so the two join to
        // the full file name again.
        reserved.insert(QStringLiteral("msbuildthisfilename"), fi.completeBaseName());
        reserved.insert(QStringLiteral("msbuildthisfileextension"),
                        fi.suffix().isEmpty() ? QString() : QLatin1Char('.') + fi.suffix());
        reserved.insert(QStringLiteral("msbuildthisfilefullpath"), fi.absoluteFilePath());
        // Ends in a slash, unlike msbuildprojectdirectory, so a project can append a file name
        // directly.
        reserved.insert(QStringLiteral("msbuildthisfiledirectory"), fi.absolutePath() + QLatin1Char('/'));
    }

    void walk(const TProjectDocument& Document, const QString& File, int Depth)
    {
        const QString dir = QFileInfo(File).absolutePath();
        setThisFile(File);
        // The elements are gathered before the loop and Document is not used after that. This
        // matters because Document may be an entry of keep, which nested imports append to and so
        // can relocate.
        for (const QDomElement& e : childElements(Document.Root().Element())) {
            const QString tag = e.tagName();
            if (tag == QLatin1String("PropertyGroup")) {
                if (!MSBuildConditionHolds(e.attribute(QStringLiteral("Condition")), lookupFn(), dir)) continue;
                for (const QDomElement& p : childElements(e)) {
                    if (!MSBuildConditionHolds(p.attribute(QStringLiteral("Condition")), lookupFn(), dir)) continue;
                    const QString key = p.tagName().toLower();
                    // Expanded at once with the values known at this point, so a property can
                    // extend its own earlier value: $(Defs);X adds to the old Defs. Escapes are
                    // left in place.
                    const QString value = MSBuildExpandProperties(p.text(), lookupFn());
                    // A global or reserved name is passed over silently. Otherwise insert
                    // replaces, so the last assignment in document order wins.
                    if (!globals.contains(key) && !reserved.contains(key)) own.insert(key, value);
                }
            } else if (tag == QLatin1String("ItemGroup")) {
                // Only collected here. The conditions and contents wait until each property has
                // its final value, including those set further down or in later imports.
                itemGroups.append({e, File});
            } else if (tag == QLatin1String("Import")) {
                if (!MSBuildConditionHolds(e.attribute(QStringLiteral("Condition")), lookupFn(), dir)) continue;
                // Cleaned so that "sub/../a.props" and "a.props" give the same entry in seen. A
                // relative path counts from the importing file, not from the main project.
                const QString target = QDir::cleanPath(localPath(
                    MSBuildUnescape(MSBuildExpandProperties(e.attribute(QStringLiteral("Project")), lookupFn())), dir));
                if (target.isEmpty())
                    throw EMSBuildError(QStringLiteral("An import in \"%1\" names no project.").arg(File));
                if (seen.contains(target)) continue; // imported once, as MSBuild warns and skips
                // The project itself has depth 0, so chains of up to 32 imports are accepted. The
                // second limit counts all imports together, however they are nested.
                if (Depth >= kMaxImportDepth || imports.size() >= kMaxImports)
                    throw EMSBuildError(QStringLiteral("Too many imports below \"%1\".").arg(File));
                // Only a file is imported: a device or a folder is refused
                // before anything reads from it.
                if (!QFileInfo(target).isFile())
                    throw EFOpenError(QStringLiteral("The imported project \"%1\" was not found.").arg(target));
                seen.insert(target);
                imports.append(target);
                keep.append(MSBuildLoadProjectDocument(target));
                // Walked at the place of the Import element: the imported file sees the properties
                // set above it, and what it sets is seen by the elements below.
                walk(keep.last(), target, Depth + 1);
                // The nested walk left the reserved names pointing at the imported file, so they
                // are put back for the rest of this one.
                setThisFile(File);
            }
        }
    }
};

TMSBuildEvaluation TMSBuildEvaluation::Evaluate(const QString& ProjectFile,
                                                const QMap<QString, QString>& GlobalProperties)
{
    // Normalized once, so the file that is loaded and the path that relative imports are resolved
    // from are the same.
    const QString file = kx::normalizeSeparators(ProjectFile);
    return Evaluate(MSBuildLoadProjectDocument(file), file, GlobalProperties);
}

TMSBuildEvaluation TMSBuildEvaluation::Evaluate(const TProjectDocument& Document, const QString& ProjectFile,
                                                const QMap<QString, QString>& GlobalProperties)
{
    TMSBuildEvaluation r;
    // Binds the state to the maps of r, so the passes fill the result directly.
    State s{{}, {}, r.properties_, r.imports_, {}, {}, {}};
    // Property values are kept escaped, as the file's own are, and
    // unescaped where they are used.
    for (auto it = GlobalProperties.begin(); it != GlobalProperties.end(); ++it)
        s.globals.insert(it.key().toLower(), MSBuildEscapeText(it.value()));
    const QFileInfo fi(QDir::cleanPath(kx::normalizeSeparators(ProjectFile)));
    s.reserved.insert(QStringLiteral("msbuildprojectname"), fi.completeBaseName());
    s.reserved.insert(QStringLiteral("msbuildprojectfile"), fi.fileName());
    s.reserved.insert(QStringLiteral("msbuildprojectextension"),
                      fi.suffix().isEmpty() ? QString() : QLatin1Char('.') + fi.suffix());
    s.reserved.insert(QStringLiteral("msbuildprojectfullpath"), fi.absoluteFilePath());
    s.reserved.insert(QStringLiteral("msbuildprojectdirectory"), fi.absolutePath());
    // Keeps the project from being imported by one of its own imports.
    s.seen.insert(fi.absoluteFilePath());
    s.walk(Document, fi.absoluteFilePath(), 0);

    // Items, with every property known.
    for (const auto& [group, file] : s.itemGroups) {
        // After the first pass the reserved names belong to the main project, so each group sets
        // those of the file it came from.
        s.setThisFile(file);
        const QString dir = QFileInfo(file).absolutePath();
        if (!MSBuildConditionHolds(group.attribute(QStringLiteral("Condition")), s.lookupFn(), dir)) continue;
        for (const QDomElement& e : childElements(group)) {
            if (!e.hasAttribute(QStringLiteral("Include"))) continue; // Remove, Update: not evaluated
            if (!MSBuildConditionHolds(e.attribute(QStringLiteral("Condition")), s.lookupFn(), dir)) continue;
            // Collected once per element and copied to each entry of its Include list.
            QList<std::pair<QString, QString>> metadata;
            for (const QDomElement& m : childElements(e)) {
                if (!MSBuildConditionHolds(m.attribute(QStringLiteral("Condition")), s.lookupFn(), dir)) continue;
                metadata.append({m.tagName(), MSBuildUnescape(MSBuildExpandProperties(m.text(), s.lookupFn()))});
            }
            const QString include = MSBuildExpandProperties(e.attribute(QStringLiteral("Include")), s.lookupFn());
            // Split after expansion but before unescaping. A property holding "a;b" yields two
            // items, while an escaped separator survives: "a.cpp;b%3Bc.cpp" gives a.cpp and
            // b;c.cpp.
            for (const QString& part : include.split(QLatin1Char(';'))) {
                const QString entry = MSBuildUnescape(part.trimmed());
                // Drops the empty parts that a doubled or trailing separator leaves, as well as
                // properties that expanded to nothing.
                if (!entry.isEmpty()) r.items_.append({e.tagName(), entry, metadata});
            }
        }
    }
    // The properties as the build sees them: global ones over the file's.
    for (auto it = GlobalProperties.begin(); it != GlobalProperties.end(); ++it)
        r.properties_.insert(it.key().toLower(), it.value());
    // The names for the current file are left out, as they change from file to file and have no
    // single value for the whole project.
    for (auto it = s.reserved.begin(); it != s.reserved.end(); ++it)
        if (!it.key().startsWith(QLatin1String("msbuildthisfile"))) r.properties_.insert(it.key(), it.value());
    return r;
}

// The keys are stored in lower case, so any spelling finds them. An unknown name gives an empty
// text.
QString TMSBuildEvaluation::Property(const QString& Name) const { return properties_.value(Name.toLower()); }

QList<TEvaluatedItem> TMSBuildEvaluation::Items(const QString& ItemType) const
{
    QList<TEvaluatedItem> r;
    // Keeps the evaluation order, with repeated entries included.
    for (const TEvaluatedItem& i : items_)
        if (i.ItemType.compare(ItemType, Qt::CaseInsensitive) == 0) r.append(i);
    return r;
}
