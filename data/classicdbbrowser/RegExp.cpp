// The classic explorer's regular expressions (see RegExp.h): a pattern
// compiles into a program of chained nodes, run by backtracking.
#include "RegExpProgram.h"

#include "rtl/CodePages.h"

#include <QList>
#include <QMutex>

#include <vector>

namespace RegExp {

// Throws in every case. The switch in atom relies on that, since its error cases have no break and
// would otherwise run on into the next case.
void REError(const QString& message) { throw EREError(message); }

namespace program {

// The table is built once per ANSI code page and rebuilt when the page changes. It is returned by
// value, and the copy is made while the mutex is still held, so a caller cannot see it half
// filled.
std::array<unsigned char, 256> upperTable()
{
    static QMutex mutex;
    static int tablePage = -1;
    static std::array<unsigned char, 256> table{};
    QMutexLocker lock(&mutex);
    if (tablePage != kx::ansiCodePage()) {
        tablePage = kx::ansiCodePage();
        for (int c = 0; c < 256; ++c) {
            table[std::size_t(c)] = static_cast<unsigned char>(c);
            const QString s = kx::fromAnsi(QByteArray(1, char(c)));
            // Every byte starts out mapped to itself. A byte that is not a whole character on its
            // own, such as the lead byte of a double-byte page, stays that way, and so does zero,
            // the end mark of texts and patterns.
            if (s.size() != 1 || c == 0) continue;
            const QString up = s.toUpper();
            if (up == s || up.size() != 1) continue;
            const QByteArray back = kx::toAnsi(up);
            // The capital must exist in the code page and come back unchanged. In page 1252 the
            // micro sign has a Greek capital that the page lacks, so the byte keeps mapping to
            // itself.
            if (back.size() == 1 && kx::fromAnsi(back) == up)
                table[std::size_t(c)] = static_cast<unsigned char>(back.at(0));
        }
    }
    return table;
}

} // namespace program

namespace {

using namespace program;

// These characters end a literal run in atom. A closing bracket is not among them, so outside a
// set it is an ordinary character.
bool isMeta(char c)
{
    switch (c) {
    case '$':
    case '(':
    case ')':
    case '*':
    case '+':
    case '.':
    case '?':
    case '[':
    case '\\':
    case '^':
    case '|': return true;
    default: return false;
    }
}

bool isRepeat(char c) { return c == '*' || c == '+' || c == '?'; }

} // namespace

TCompiledRE::TCompiledRE(TRegularExpression* re) : re_(re)
{
    // The fold table is fixed with the program: the pattern is upper-cased
    // with the same table that folds the texts it meets.
    if (re->options_ & reCaseInsensitive) {
        fold_ = upperTable();
    } else {
        for (std::size_t c = 0; c < fold_.size(); ++c) fold_[c] = static_cast<unsigned char>(c);
    }
    pattern_ = untilZero(re->pattern_);
    // Folding covers the whole pattern, escapes included, so \w turns into \W when case is
    // ignored. That is why atom gives both spellings the same meaning.
    for (char& c : pattern_) c = char(fold_[static_cast<unsigned char>(c)]);
    int flags = 0;
    // Without parentheses reg makes no opening node, so the first branch becomes node 0, where
    // analyse and the matching run begin.
    reg(false, flags);
    re->matchCount_ = groups_;
    analyse(flags & nfSPStart);
}

void TCompiledRE::tail(int p, int target)
{
    // The last node of p's chain gets the target as its next.
    int last = p;
    while (nodes_[std::size_t(last)].next >= 0) last = nodes_[std::size_t(last)].next;
    nodes_[std::size_t(last)].next = target;
}

// Links the inside of an alternative, not the branch node itself, to what follows the group. Nodes
// of other kinds are left alone.
void TCompiledRE::opTail(int p, int target)
{
    const Node& n = nodes_[std::size_t(p)];
    if (n.kind == tnBRANCH && n.operand >= 0) tail(n.operand, target);
}

// Parses alternatives up to a closing parenthesis or the end of the pattern. For a|b the two
// branch nodes are chained to each other and then to the end node, while the operands a and b each
// lead straight to the end node. The result counts as having width only if every alternative has
// it.
int TCompiledRE::reg(bool paren, int& flags)
{
    flags = nfHasWidth;
    int ret = -1;
    int parno = 0;
    if (paren) {
        // Group numbers stop at 9; index 0 of the match arrays holds the whole match.
        if (groups_ > 9) REError(ReConst::SErrorTooManySubExps);
        parno = groups_++;
        ret = node(TNodeKind(tnOPEN + parno));
    }
    int branchFlags = 0;
    const int first = branch(branchFlags);
    if (ret >= 0) tail(ret, first);
    else ret = first;
    if (!(branchFlags & nfHasWidth)) flags &= ~nfHasWidth;
    flags |= branchFlags & nfSPStart;
    QList<int> branches{first};
    while (peek() == '|') {
        ++scan_;
        const int br = branch(branchFlags);
        tail(ret, br);
        branches << br;
        if (!(branchFlags & nfHasWidth)) flags &= ~nfHasWidth;
        flags |= branchFlags & nfSPStart;
    }
    const int ender = node(paren ? TNodeKind(tnCLOSE + parno) : tnEND);
    tail(ret, ender);
    // This waits until all branches are chained, because the end node that every alternative
    // continues to is created only after the last one.
    for (int br : branches) opTail(br, ender);
    if (paren) {
        if (peek() != ')') REError(ReConst::SErrorUnmatchedParens);
        ++scan_;
        flags |= nfSPStart;
    } else if (!atEnd()) {
        // At the outer level parsing stops early only at a closing parenthesis that nothing
        // opened.
        REError(peek() == ')' ? ReConst::SErrorUnmatchedParens : ReConst::SErrorInternal);
    }
    return ret;
}

// Chains the pieces of one alternative and hangs the first of them on the branch node as its
// operand. One piece with width gives the whole alternative width, but nfSPStart is taken from the
// first piece alone.
int TCompiledRE::branch(int& flags)
{
    flags = 0;
    const int ret = node(tnBRANCH);
    int chain = -1;
    while (!atEnd() && peek() != '|' && peek() != ')') {
        int pieceFlags = 0;
        const int latest = piece(pieceFlags);
        flags |= pieceFlags & nfHasWidth;
        if (chain < 0) {
            flags |= pieceFlags & nfSPStart;
            nodes_[std::size_t(ret)].operand = latest;
        } else {
            tail(chain, latest);
        }
        chain = latest;
    }
    // An empty alternative, as in a| or (), gets a node that matches without consuming anything,
    // so a branch always has an operand.
    if (chain < 0) nodes_[std::size_t(ret)].operand = node(tnNOTHING);
    return ret;
}

int TCompiledRE::piece(int& flags)
{
    int atomFlags = 0;
    int ret = atom(atomFlags);
    const char op = peek();
    if (!isRepeat(op)) {
        flags = atomFlags;
        return ret;
    }
    // Repeating something that can match nothing, as in (a*)* or ^*, could loop without advancing,
    // so it is refused. A question mark does not loop and is allowed.
    if (!(atomFlags & nfHasWidth) && op != '?') REError(ReConst::SErrorInvalidRepeat);
    flags = op != '+' ? nfSPStart : nfHasWidth;
    // A one-character operand is counted in a plain loop by repeatCount; anything longer needs the
    // branch form below, which recurses on each round.
    if (op == '*' && (atomFlags & nfSimple)) {
        const int star = node(tnSTAR);
        nodes_[std::size_t(star)].operand = ret;
        ret = star;
    } else if (op == '*') {
        // x* is a choice between x looping back to the choice, and nothing.
        const int b1 = node(tnBRANCH);
        // The looping alternative comes first, so the run tries another round before it moves on,
        // which makes the repeat greedy.
        nodes_[std::size_t(b1)].operand = ret;
        const int back = node(tnNOTHING);
        tail(ret, back);
        nodes_[std::size_t(back)].next = b1;
        const int b2 = node(tnBRANCH);
        nodes_[std::size_t(b1)].next = b2;
        const int none = node(tnNOTHING);
        nodes_[std::size_t(b2)].operand = none;
        nodes_[std::size_t(b2)].next = none;
        ret = b1;
    } else if (op == '+' && (atomFlags & nfSimple)) {
        const int plus = node(tnPLUS);
        nodes_[std::size_t(plus)].operand = ret;
        ret = plus;
    } else if (op == '+') {
        // x+ is x followed by a choice between looping back to x, and nothing.
        const int b1 = node(tnBRANCH);
        // The operand is entered directly, before any choice, which enforces at least one round.
        // For (ab)+ the group leads to b1, which either goes back to the group or leaves through
        // b2.
        tail(ret, b1);
        const int back = node(tnNOTHING);
        nodes_[std::size_t(b1)].operand = back;
        nodes_[std::size_t(back)].next = ret;
        const int b2 = node(tnBRANCH);
        nodes_[std::size_t(b1)].next = b2;
        const int none = node(tnNOTHING);
        nodes_[std::size_t(b2)].operand = none;
        nodes_[std::size_t(b2)].next = none;
    } else {
        // x? is a choice between x and nothing; both lead on.
        const int b1 = node(tnBRANCH);
        nodes_[std::size_t(b1)].operand = ret;
        const int b2 = node(tnBRANCH);
        nodes_[std::size_t(b1)].next = b2;
        const int none = node(tnNOTHING);
        nodes_[std::size_t(b2)].operand = none;
        nodes_[std::size_t(b2)].next = none;
        // The end of x joins the same empty node that the second branch uses, so a later tail call
        // on this piece extends both ways at once.
        tail(ret, none);
        ret = b1;
    }
    ++scan_;
    // A second repeat sign is an error, so a** and a+? are both refused and there are no
    // non-greedy repeats.
    if (isRepeat(peek())) REError(ReConst::SErrorNestedRepeat);
    return ret;
}

// Builds the set for \w (index 1) or \_ (index 0) from the sets given to SetCharSet. An empty set
// falls back to a default: for index 0 line feed, carriage return and space, for index 1 every
// byte except those three and zero. It works on a copy, so the caller's set stays empty.
int TCompiledRE::classNode(int index)
{
    TCharSet members = re_->charSets_[std::size_t(index)];
    members.reset(0);
    if (members.none()) {
        if (index == 1) {
            members.set();
            members.reset(0);
            members.reset(10);
            members.reset(13);
            members.reset(32);
        } else {
            members.set(10);
            members.set(13);
            members.set(32);
        }
    }
    const int n = node(tnANYOF);
    nodes_[std::size_t(n)].set = members;
    return n;
}

int TCompiledRE::atom(int& flags)
{
    flags = 0;
    const char c = peek();
    // The character is consumed before the switch, so the cases look at what follows it; the
    // literal case has to step back.
    ++scan_;
    switch (c) {
    case '^': return node(tnBOL);
    case '$': return node(tnEOL);
    case '.': flags = nfHasWidth | nfSimple; return node(tnANY);
    case '[': {
        TNodeKind kind = tnANYOF;
        if (peek() == '^') {
            kind = tnANYBUT;
            ++scan_;
        }
        TCharSet members;
        // A closing bracket or hyphen right at the start stands for itself, so []a] matches either
        // character. Inside the brackets a backslash is an ordinary member too.
        if (peek() == ']' || peek() == '-') {
            members.set(static_cast<unsigned char>(peek()));
            ++scan_;
        }
        while (!atEnd() && peek() != ']') {
            const unsigned char ch = static_cast<unsigned char>(peek());
            if (ch == '-') {
                ++scan_;
                if (atEnd() || peek() == ']') {
                    members.set('-');
                    continue;
                }
                // The range starts at the character before the hyphen. For [a-f] scan_ now stands
                // on f, so scan_ - 2 is a, and the bytes 97 to 102 are set.
                const int from = static_cast<unsigned char>(pattern_.at(scan_ - 2));
                const int to = static_cast<unsigned char>(peek());
                if (to < from) REError(ReConst::SErrorInvalidRange);
                for (int x = from; x <= to; ++x) members.set(std::size_t(x));
                ++scan_;
            } else {
                members.set(ch);
                ++scan_;
            }
        }
        if (atEnd()) REError(ReConst::SErrorUnmatchedBracket);
        ++scan_;
        members.reset(0);
        // A negated set is stored as written; only the node kind tells the run to reverse the
        // test.
        const int n = node(kind);
        nodes_[std::size_t(n)].set = members;
        flags = nfHasWidth | nfSimple;
        return n;
    }
    case '(': {
        int groupFlags = 0;
        const int n = reg(true, groupFlags);
        // nfSimple is dropped even for a group of one character, so repeating it goes through the
        // branch form and its positions get recorded.
        flags = groupFlags & (nfHasWidth | nfSPStart);
        return n;
    }
    // branch stops before these two characters and never passes them here.
    case '|':
    case ')': REError(ReConst::SErrorInternal);
    // A repeat sign arrives here only when nothing stands before it, as in *a or a|+b.
    case '?':
    case '+':
    case '*': REError(ReConst::SErrorInvalidRepeat);
    case '\\': {
        if (atEnd()) REError(ReConst::SErrorTrailingBackslash);
        const char e = peek();
        ++scan_;
        flags = nfHasWidth | nfSimple;
        if (e == 'w' || e == 'W') return classNode(1);
        if (e == '_') return classNode(0);
        // Any other escaped character stands for itself, so \. is a full stop and \1 is the digit,
        // not a reference to a group.
        const int n = node(tnEXACTLY);
        nodes_[std::size_t(n)].run = QByteArray(1, e);
        return n;
    }
    default: {
        --scan_;
        int len = 0;
        while (scan_ + len < pattern_.size() && !isMeta(pattern_.at(scan_ + len))) ++len;
        const char ender = scan_ + len < pattern_.size() ? pattern_.at(scan_ + len) : '\0';
        // A repeat sign applies to the last character only. For abc* this atom takes ab and leaves
        // c to be the next atom, which then gets the star.
        if (len > 1 && isRepeat(ender)) --len;
        flags = nfHasWidth | (len == 1 ? nfSimple : 0);
        const int n = node(tnEXACTLY);
        nodes_[std::size_t(n)].run = pattern_.mid(scan_, len);
        scan_ += len;
        return n;
    }
    }
}

// Finds shortcuts for Match, which apply only when the pattern has a single alternative at the
// outer level: a fixed first byte, an anchor at the start, or a literal that each match must
// contain.
void TCompiledRE::analyse(bool spStart)
{
    const Node& first = nodes_[0];
    if (first.next < 0 || nodes_[std::size_t(first.next)].kind != tnEND) return;
    const Node& start = nodes_[std::size_t(first.operand)];
    if (start.kind == tnEXACTLY) begin_ = static_cast<unsigned char>(start.run.at(0));
    else if (start.kind == tnBOL) anchor_ = true;
    if (!spStart) return;
    for (int n = first.operand; n >= 0 && nodes_[std::size_t(n)].kind != tnEND;) {
        const Node& nd = nodes_[std::size_t(n)];
        // Only the main chain is walked, so text inside branches, which may be skipped, is not
        // collected. The longest literal wins, and the later one on a tie: a*bcd yields bcd.
        if (nd.kind == tnEXACTLY && nd.run.size() >= optMatch_.size()) optMatch_ = nd.run;
        // Follow the alternative's own chain; a loop-back link leaves it.
        if (nd.next >= 0 && nd.next <= n) break;
        n = nd.next;
    }
}

// ---- TRegularExpression ------------------------------------------------

TRegularExpression::TRegularExpression(const QByteArray& pattern, TREOptions options) : options_(options)
{
    starts_.fill(-1);
    ends_.fill(-1);
    SetPattern(pattern);
}

TRegularExpression::~TRegularExpression() = default;

void TRegularExpression::clearMatches()
{
    starts_.fill(-1);
    ends_.fill(-1);
    isMatch_ = imUnknown;
}

// Compiling is put off until a result is wanted, so without reAutoMatch a malformed pattern raises
// its error at the first query, not here.
void TRegularExpression::SetPattern(const QByteArray& pattern)
{
    UnCompile();
    pattern_ = pattern;
    if (options_ & reAutoMatch) Match(text_);
}

void TRegularExpression::SetText(const QByteArray& text)
{
    if (options_ & reAutoMatch) {
        Match(text);
        return;
    }
    // The compiled program does not depend on the text and is kept; only the result is dropped.
    clearMatches();
    text_ = text;
}

void TRegularExpression::SetREOptions(TREOptions options)
{
    if (options == options_) return;
    // The program holds the fold table chosen from the options, so it cannot outlive a change to
    // them.
    UnCompile();
    options_ = options;
    if (options_ & reAutoMatch) Match(text_);
}

void TRegularExpression::SetCharSet(int index, const TCharSet& set)
{
    if (index < 0 || index > 1) REError(ReConst::SErrorInvalidParameter);
    if (charSets_[std::size_t(index)] == set) return;
    // classNode copied the old set into the program's nodes, so the program has to be built again.
    UnCompile();
    charSets_[std::size_t(index)] = set;
    TCharSet counted = set;
    counted.reset(0);
    charCounts_[std::size_t(index)] = int(counted.count());
    if (options_ & reAutoMatch) Match(text_);
}

void TRegularExpression::Compile()
{
    if (compiled_) return;
    matchCount_ = 10;
    clearMatches();
    // If the pattern is malformed the constructor throws before the assignment, compiled_ stays
    // empty and the next call reports the error again.
    compiled_ = std::make_unique<TCompiledRE>(this);
}

void TRegularExpression::UnCompile()
{
    // Old positions may remain in the arrays, but with an unknown state checkMatch runs a new
    // match before anyone reads them.
    isMatch_ = imUnknown;
    compiled_.reset();
}

bool TRegularExpression::Match(const QByteArray& text)
{
    text_ = text;
    if (compiled_) {
        starts_.fill(-1);
        ends_.fill(-1);
    } else {
        Compile();
    }
    // The run can throw when it nests too deep. The state then stays unknown instead of showing
    // the result of the previous text.
    isMatch_ = imUnknown;
    const bool found = compiled_->Match();
    isMatch_ = found ? imYes : imNo;
    return found;
}

bool TRegularExpression::IsMatch()
{
    Compile();
    if (isMatch_ == imUnknown) Match(text_);
    return isMatch_ == imYes;
}

int TRegularExpression::MatchCount()
{
    Compile();
    return matchCount_;
}

// Runs the match if it is still due, then raises an error for a failed match or a number outside
// the pattern's groups.
void TRegularExpression::checkMatch(int n)
{
    if (!IsMatch() || n < 0 || n >= matchCount_) REError(ReConst::SErrorNotFound);
}

QByteArray TRegularExpression::GetMatch(int n)
{
    checkMatch(n);
    // A group that took no part in the match, like the second in (a)|(b) on the text a, gives an
    // empty result, not an error.
    if (starts_[std::size_t(n)] < 0 || ends_[std::size_t(n)] < 0) return QByteArray();
    return text_.mid(starts_[std::size_t(n)], ends_[std::size_t(n)] - starts_[std::size_t(n)]);
}

int TRegularExpression::GetMatchPos(int n)
{
    checkMatch(n);
    // The position counts from zero and is -1 for a group that took no part.
    return starts_[std::size_t(n)];
}

int TRegularExpression::GetMatchLen(int n)
{
    checkMatch(n);
    if (starts_[std::size_t(n)] < 0 || ends_[std::size_t(n)] < 0) return 0;
    return ends_[std::size_t(n)] - starts_[std::size_t(n)];
}

void TRegularExpression::SetMatch(int n, const QByteArray& text)
{
    checkMatch(n);
    const int start = starts_[std::size_t(n)];
    const int end = ends_[std::size_t(n)];
    if (start < 0 || end < 0) REError(ReConst::SErrorNotFound);
    const QByteArray newText = text_.left(start) + text + text_.mid(end);
    if (options_ & reAutoMatch) {
        Match(newText);
        return;
    }
    text_ = newText;
    // Without a new run the later positions are shifted instead. Replacing the span 2 to 4 with
    // one character gives a diff of -1: its end becomes 3, a group starting at 4 now starts at 3,
    // and the start at 2 stays.
    const int diff = int(text.size()) - (end - start);
    for (std::size_t i = 0; i < starts_.size(); ++i) {
        if (starts_[i] >= 0 && starts_[i] > start) starts_[i] += diff;
        if (ends_[i] >= 0 && ends_[i] > start) ends_[i] += diff;
    }
}

} // namespace RegExp
