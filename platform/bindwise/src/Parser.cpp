// Bindwise's parser and printer (see Expression.h).
#include "bindwise/Expression.h"

namespace bindwise {

// Turns expression text into a tree by recursive descent, and a tree back into text. expression()
// reads a chain of comparisons whose sides come from operand(), which takes a primary() and adds
// member, call and index links; brackets and arguments lead back to expression(). These methods
// share one read position, p_, that only moves forward, and the first failure throws with it. The
// printer puts brackets around a comparison where the grammar would otherwise group it
// differently.
bool Node::operator==(const Node& other) const
{
    if (kind != other.kind || text != other.text || integer != other.integer || object != other.object
        || args.size() != other.args.size())
        return false;
    // The sizes were compared above, so `i` is valid in both lists.
    for (size_t i = 0; i < args.size(); ++i)
        if (!(*args[i] == *other.args[i])) return false;
    return true;
}

QString Quoted(const QString& text)
{
    // A text of 81 characters shows its first 80 and "..."; one of 80 is shown whole.
    constexpr qsizetype kShown = 80;
    return QLatin1Char('"') + (text.size() > kShown ? text.left(kShown) + QStringLiteral("...") : text)
           + QLatin1Char('"');
}

namespace {

// The bound of 128 is needed because isLetter() also accepts letters of other scripts.
bool isNameStart(QChar c) { return c == QLatin1Char('_') || (c.unicode() < 128 && c.isLetter()); }
bool isNameChar(QChar c) { return isNameStart(c) || (c >= QLatin1Char('0') && c <= QLatin1Char('9')); }
bool isDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

class Parser {
public:
    explicit Parser(const QString& text) : s_(text) {}

    std::unique_ptr<Node> parse()
    {
        if (s_.size() > kMaxLength) fail(QStringLiteral("longer than %1 characters").arg(kMaxLength));
        auto n = expression(0);
        skipBlanks();
        // An expression ends where no operator follows, so leftover text is caught here: "a b"
        // stops at the b.
        if (p_ < s_.size()) fail(QStringLiteral("unexpected \"%1\"").arg(s_.at(p_)));
        return n;
    }

private:
    [[noreturn]] void fail(const QString& what) const
    {
        // The position counts from 1 and is where reading stopped, which may be just past the
        // offending token.
        throw EBindingError(
            QStringLiteral("Syntax error in expression %1 at %2: %3").arg(Quoted(s_)).arg(p_ + 1).arg(what));
    }
    void skipBlanks()
    {
        while (p_ < s_.size() && s_.at(p_).isSpace()) ++p_;
    }
    // Blanks are skipped even when `c` does not follow, so p_ may move although the result is
    // false.
    bool take(QChar c)
    {
        skipBlanks();
        if (p_ < s_.size() && s_.at(p_) == c) {
            ++p_;
            return true;
        }
        return false;
    }
    void expect(QChar c)
    {
        if (!take(c))
            fail(p_ < s_.size() ? QStringLiteral("\"%1\" expected").arg(c)
                                : QStringLiteral("\"%1\" expected at the end").arg(c));
    }
    void enter(int depth) const
    {
        // Depth 64 still passes and 65 raises.
        if (depth > kMaxDepth) fail(QStringLiteral("nested deeper than %1").arg(kMaxDepth));
    }
    static std::unique_ptr<Node> make(Node::Kind kind, QString text = {})
    {
        auto n = std::make_unique<Node>();
        n->kind = kind;
        n->text = std::move(text);
        return n;
    }

    // Groups to the left: "a = b <> c" becomes NotEqual(Equal(a, b), c).
    std::unique_ptr<Node> expression(int depth)
    {
        enter(depth);
        auto left = operand(depth);
        // The loop deepens the tree without recursing, so the chain is counted by itself: at depth
        // 0, 64 comparisons pass and the 65th raises.
        for (int chain = 1;; ++chain) {
            skipBlanks();
            Node::Kind kind;
            // mid() near the end just gives a shorter string, so no bounds check is needed.
            if (s_.mid(p_, 2) == QLatin1String("<>")) {
                kind = Node::Kind::NotEqual;
                p_ += 2;
            } else if (p_ < s_.size() && s_.at(p_) == QLatin1Char('=')) {
                kind = Node::Kind::Equal;
                ++p_;
            } else {
                return left;
            }
            // Each comparison nests the tree one level deeper.
            enter(depth + chain);
            auto n = make(kind);
            n->args.push_back(std::move(left));
            n->args.push_back(operand(depth));
            left = std::move(n);
        }
    }

    void arguments(Node& n, QChar close, int depth)
    {
        // Only round brackets may be empty; "X.M[]" goes on to expression(), which fails at the
        // bracket.
        if (close == QLatin1Char(')') && take(close)) return;
        do {
            n.args.push_back(expression(depth + 1));
        } while (take(QLatin1Char(',')));
        expect(close);
    }

    QString name()
    {
        skipBlanks();
        if (p_ >= s_.size() || !isNameStart(s_.at(p_))) fail(QStringLiteral("a name expected"));
        const qsizetype start = p_;
        while (p_ < s_.size() && isNameChar(s_.at(p_))) ++p_;
        return s_.mid(start, p_ - start);
    }

    // Each link wraps what was read so far, so "a.b.c" becomes Member c over Member b over Name a.
    std::unique_ptr<Node> operand(int depth)
    {
        enter(depth);
        auto n = primary(depth);
        for (int links = 0;; ++links) {
            // Each link nests the tree one level deeper.
            if (take(QLatin1Char('.'))) {
                enter(depth + links);
                const QString member = name();
                std::unique_ptr<Node> m;
                if (take(QLatin1Char('('))) {
                    m = make(Node::Kind::Call, member);
                    m->object = true;
                    // The object must go in before the arguments, since the `object` flag promises
                    // it at args[0].
                    m->args.push_back(std::move(n));
                    arguments(*m, QLatin1Char(')'), depth + links);
                } else {
                    m = make(Node::Kind::Member, member);
                    m->args.push_back(std::move(n));
                }
                n = std::move(m);
            } else if (take(QLatin1Char('['))) {
                enter(depth + links);
                // The evaluator takes the object from inside the member, so nothing else may stand
                // here. "a.b[1][2]" is refused, while "(a.b)[1]" passes because brackets leave no
                // node.
                if (n->kind != Node::Kind::Member) fail(QStringLiteral("only a member can be indexed"));
                auto m = make(Node::Kind::Index);
                m->args.push_back(std::move(n));
                arguments(*m, QLatin1Char(']'), depth + links);
                n = std::move(m);
            } else {
                return n;
            }
        }
    }

    std::unique_ptr<Node> primary(int depth)
    {
        enter(depth);
        skipBlanks();
        if (p_ >= s_.size()) fail(QStringLiteral("an operand expected at the end"));
        const QChar c = s_.at(p_);
        if (c == QLatin1Char('(')) {
            ++p_;
            // The brackets only steer the grouping and give no node; depth + 1 bounds the
            // recursion.
            auto n = expression(depth + 1);
            expect(QLatin1Char(')'));
            return n;
        }
        if (c == QLatin1Char('"')) {
            ++p_;
            QString text;
            for (;;) {
                if (p_ >= s_.size()) fail(QStringLiteral("unterminated string"));
                const QChar d = s_.at(p_++);
                if (d == QLatin1Char('"')) {
                    // A quote ends the string unless another follows; of such a pair the second is
                    // skipped and one is added to the text, so "a""b" reads as a"b.
                    if (p_ < s_.size() && s_.at(p_) == QLatin1Char('"')) {
                        ++p_;
                    } else {
                        break;
                    }
                }
                text += d;
            }
            return make(Node::Kind::String, text);
        }
        if (isDigit(c)) {
            const qsizetype start = p_;
            while (p_ < s_.size() && isDigit(s_.at(p_))) ++p_;
            // Makes "12ab" an error about the number instead of an integer followed by stray text.
            if (p_ < s_.size() && isNameStart(s_.at(p_))) fail(QStringLiteral("a letter after a number"));
            bool ok = false;
            // 9223372036854775807 is the largest accepted; one more clears `ok`.
            const qint64 v = s_.mid(start, p_ - start).toLongLong(&ok);
            if (!ok) fail(QStringLiteral("number out of range"));
            auto n = make(Node::Kind::Integer);
            n->integer = v;
            return n;
        }
        const QString word = name();
        // These words are special only as a primary: after a dot operand() calls name() directly,
        // so "X.nil" is a member. "True(" is no call either, as the word returns before the
        // bracket is looked at.
        if (word.compare(QLatin1String("nil"), Qt::CaseInsensitive) == 0) return make(Node::Kind::Nil);
        if (word.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) return make(Node::Kind::True);
        if (word.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) return make(Node::Kind::False);
        if (take(QLatin1Char('('))) {
            auto n = make(Node::Kind::Call, word);
            arguments(*n, QLatin1Char(')'), depth);
            return n;
        }
        return make(Node::Kind::Name, word);
    }

    // A reference, so the text must outlive the parser; Parse() uses it up within one statement.
    const QString& s_;
    qsizetype p_ = 0;
};

bool isComparison(const Node& n) { return n.kind == Node::Kind::Equal || n.kind == Node::Kind::NotEqual; }

void print(const Node& n, QString& out);

// `from` is 1 where args[0] is the object or the indexed member, which the caller has printed
// already.
void printArgs(const Node& n, size_t from, QString& out)
{
    for (size_t i = from; i < n.args.size(); ++i) {
        if (i > from) out += QStringLiteral(", ");
        print(*n.args[i], out);
    }
}

// An operand: a comparison in brackets.
void printOperand(const Node& n, QString& out)
{
    // Without the brackets, "(a = b).c" would print as "a = b.c", where the member belongs to b
    // alone.
    if (!isComparison(n)) return print(n, out);
    out += QLatin1Char('(');
    print(n, out);
    out += QLatin1Char(')');
}

void print(const Node& n, QString& out)
{
    switch (n.kind) {
    case Node::Kind::Name: out += n.text; break;
    case Node::Kind::String:
        // Works on a copy, as replace() changes the string in place; doubling the quotes undoes
        // what primary() did.
        out += QLatin1Char('"') + QString(n.text).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
        break;
    case Node::Kind::Integer: out += QString::number(n.integer); break;
    case Node::Kind::Nil: out += QStringLiteral("nil"); break;
    case Node::Kind::True: out += QStringLiteral("True"); break;
    case Node::Kind::False: out += QStringLiteral("False"); break;
    case Node::Kind::Member:
        printOperand(*n.args[0], out);
        out += QLatin1Char('.') + n.text;
        break;
    case Node::Kind::Call:
        if (n.object) {
            printOperand(*n.args[0], out);
            out += QLatin1Char('.');
        }
        out += n.text + QLatin1Char('(');
        printArgs(n, n.object ? 1 : 0, out);
        out += QLatin1Char(')');
        break;
    case Node::Kind::Index:
        // Needs no bracket check, since the parser admits only a Member here.
        print(*n.args[0], out);
        out += QLatin1Char('[');
        printArgs(n, 1, out);
        out += QLatin1Char(']');
        break;
    case Node::Kind::Equal:
    case Node::Kind::NotEqual:
        // The left side goes without brackets because chains group to the left; the right side
        // needs them, or "a = (b = c)" would read back as "(a = b) = c".
        print(*n.args[0], out);
        out += n.kind == Node::Kind::Equal ? QStringLiteral(" = ") : QStringLiteral(" <> ");
        printOperand(*n.args[1], out);
        break;
    }
}

} // namespace

std::unique_ptr<Node> Parse(const QString& text) { return Parser(text).parse(); }

QString Print(const Node& node)
{
    QString out;
    print(node, out);
    return out;
}

} // namespace bindwise
