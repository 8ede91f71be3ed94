// The backtracking run of a compiled regular expression over a text.
#include "RegExpProgram.h"

#include <cstring>

namespace RegExp {

using namespace program;

// Counts how many characters in a row the operand accepts from the given place, without moving
// place_. Only one-character operands get here, because piece builds star and plus nodes for
// nothing else.
int TCompiledRE::repeatCount(const Node& operand, int from) const
{
    const int len = int(text_.size());
    switch (operand.kind) {
    // The dot accepts every character, line breaks included, so it takes the rest of the text.
    case tnANY: return len - from;
    case tnANYOF:
    case tnANYBUT: {
        const bool wanted = operand.kind == tnANYOF;
        int i = from;
        while (i < len && operand.set.test(at(i)) == wanted) ++i;
        return i - from;
    }
    case tnEXACTLY: {
        const unsigned char ch = static_cast<unsigned char>(operand.run.at(0));
        int i = from;
        while (i < len && at(i) == ch) ++i;
        return i - from;
    }
    default: REError(ReConst::SErrorInternal);
    }
}

// Follows the chain from node n and returns true only once the end node is reached, so a recursive
// call covers the whole rest of the pattern. place_ is the shared cursor: a failed call may leave
// it moved and the caller puts it back, while after success it marks the end of the match.
bool TCompiledRE::run(int n, int depth)
{
    // Giving up here raises an error, since returning false would pass for a proven lack of a
    // match.
    if (depth > MaxMatchDepth) REError(ReConst::SErrorTooDeep);
    const int len = int(text_.size());
    while (n >= 0) {
        const Node& nd = nodes_[std::size_t(n)];
        switch (nd.kind) {
        case tnEND: return true;
        case tnBOL:
            if (place_ != 0) return false;
            break;
        case tnEOL:
            if (place_ != len) return false;
            break;
        case tnNOTHING: break;
        case tnANY:
            if (place_ >= len) return false;
            ++place_;
            break;
        case tnANYOF:
        case tnANYBUT:
            if (place_ >= len || nd.set.test(at(place_)) != (nd.kind == tnANYOF)) return false;
            ++place_;
            break;
        case tnEXACTLY:
            if (len - place_ < nd.run.size()) return false;
            for (qsizetype k = 0; k < nd.run.size(); ++k) {
                if (at(place_ + int(k)) != static_cast<unsigned char>(nd.run.at(k))) return false;
            }
            place_ += int(nd.run.size());
            break;
        case tnBRANCH: {
            // A branch without a sibling offers no choice, so it is followed in the loop and uses
            // no depth.
            if (nd.next < 0 || nodes_[std::size_t(nd.next)].kind != tnBRANCH) {
                n = nd.operand;
                continue;
            }
            // Alternatives are tried in the order written and the first that lets the rest match
            // wins, not the longest: a|ab on the text ab matches just a.
            for (int b = n; b >= 0 && nodes_[std::size_t(b)].kind == tnBRANCH; b = nodes_[std::size_t(b)].next) {
                const int save = place_;
                if (run(nodes_[std::size_t(b)].operand, depth + 1)) return true;
                place_ = save;
            }
            return false;
        }
        case tnSTAR:
        case tnPLUS: {
            int lookahead = -1;
            // When a literal follows, its first byte is checked before recursing. For a*b on aaab
            // the count is 3 and place 3 holds b, so one attempt is enough.
            if (nd.next >= 0 && nodes_[std::size_t(nd.next)].kind == tnEXACTLY)
                lookahead = static_cast<unsigned char>(nodes_[std::size_t(nd.next)].run.at(0));
            const int start = place_;
            const int min = nd.kind == tnSTAR ? 0 : 1;
            // The longest count goes first and is given back one at a time. A plus that found
            // nothing never enters the loop and fails.
            for (int c = repeatCount(nodes_[std::size_t(nd.operand)], start); c >= min; --c) {
                place_ = start + c;
                if (lookahead < 0 || (place_ < len && at(place_) == lookahead)) {
                    if (run(nd.next, depth + 1)) return true;
                }
            }
            return false;
        }
        default:
            if (nd.kind >= tnOPEN1 && nd.kind <= tnOPEN9) {
                const int save = place_;
                if (!run(nd.next, depth + 1)) return false;
                // Positions are written on the way back, after the rest has matched, so abandoned
                // paths leave none. The deepest call writes first and outer ones do not overwrite
                // it: (a)+ on aaa records the last round, 2 to 3.
                if (starts_[nd.kind - tnOPEN] < 0) starts_[nd.kind - tnOPEN] = save;
                return true;
            }
            if (nd.kind >= tnCLOSE1 && nd.kind <= tnCLOSE9) {
                const int save = place_;
                if (!run(nd.next, depth + 1)) return false;
                if (ends_[nd.kind - tnCLOSE] < 0) ends_[nd.kind - tnCLOSE] = save;
                return true;
            }
            REError(ReConst::SErrorInvalidParameter);
        }
        n = nd.next;
    }
    REError(ReConst::SErrorInvalidParameter);
}

// Lists the text bytes that fold to c, for instance 65 and 97 for A when case is ignored. Just one
// list is kept, so the returned reference holds the answer only until a call with another byte.
const std::vector<unsigned char>& TCompiledRE::variants(unsigned char c)
{
    if (!variantsValid_ || variantsOf_ != c) {
        variants_.clear();
        for (int b = 1; b < 256; ++b) {
            if (fold_[std::size_t(b)] == c) variants_.push_back(static_cast<unsigned char>(b));
        }
        variantsOf_ = c;
        variantsValid_ = true;
    }
    return variants_;
}

// Finds the next place at or after from where a variant of c stands. nextPlace_ remembers each
// byte's next place, with -2 for not yet searched and -1 for none left, so from must not go
// backwards within one match.
int TCompiledRE::findFolded(unsigned char c, int from)
{
    const int len = int(text_.size());
    if (from >= len) return -1;
    const char* data = text_.constData();
    int best = -1;
    for (unsigned char b : variants(c)) {
        int& next = nextPlace_[b];
        if (next == -1) continue; // none left
        // A remembered place still ahead is reused. In xxaxA the first call finds a at 2 and A at
        // 4; from 3 on only a is searched again.
        if (next < from) {
            const void* hit = std::memchr(data + from, b, std::size_t(len - from));
            next = hit ? int(static_cast<const char*>(hit) - data) : -1;
            if (next < 0) continue;
        }
        if (best < 0 || next < best) best = next;
    }
    return best;
}

int TCompiledRE::lastFolded(unsigned char c, int bound)
{
    // From the end in blocks that double in size, so that a variant the
    // text lacks costs no more than the way back to the others' last place.
    const std::vector<unsigned char>& bytes = variants(c);
    const char* data = text_.constData();
    int block = 256;
    // The bound is exclusive. With 1000 the blocks are 744 to 999, then 232 to 743, then 0 to 231;
    // a bound of zero or less finds nothing.
    for (int hi = bound; hi > 0; block = std::min(block * 2, 1 << 20)) {
        const int lo = std::max(0, hi - block);
        const char* best = nullptr;
        for (unsigned char b : bytes) {
            const void* hit = memrchr(data + lo, b, std::size_t(hi - lo));
            if (hit && (!best || static_cast<const char*>(hit) > best)) best = static_cast<const char*>(hit);
        }
        if (best) return int(best - data);
        hi = lo;
    }
    return -1;
}

bool TCompiledRE::containsFolded(const QByteArray& run)
{
    // From the end: definition texts tend to carry their clauses last.
    const int m = int(run.size());
    const unsigned char first = static_cast<unsigned char>(run.at(0));
    // The run can start no later than the text size minus m, hence the bound one above that. Each
    // further call passes p itself, which excludes the place just tried.
    for (int p = lastFolded(first, int(text_.size()) - m + 1); p >= 0; p = lastFolded(first, p)) {
        int k = 1;
        while (k < m && at(p + k) == static_cast<unsigned char>(run.at(k))) ++k;
        if (k == m) return true;
    }
    return false;
}

bool TCompiledRE::Match()
{
    // The text ends at its first zero byte.  No match can be claimed
    // without knowing that none lies before its end, so the scan stays.
    text_ = untilZero(re_->text_);
    nextPlace_.fill(-2);
    // A text without the required literal cannot match, so no starting place needs to be tried.
    if (!optMatch_.isEmpty() && !containsFolded(optMatch_)) return false;
    const int len = int(text_.size());
    auto attempt = [&](int from) {
        // The run fills only entries that are still negative, so each attempt has to start with
        // cleared arrays.
        starts_.fill(-1);
        ends_.fill(-1);
        place_ = from;
        if (!run(0, 0)) return false;
        starts_[0] = from;
        ends_[0] = place_;
        return true;
    };
    bool found = false;
    if (anchor_) {
        found = attempt(0);
    } else if (begin_ >= 0) {
        for (int p = findFolded(static_cast<unsigned char>(begin_), 0); p >= 0 && !found;
             p = findFolded(static_cast<unsigned char>(begin_), p + 1))
            found = attempt(p);
    } else {
        // The place after the last character is tried as well, so that $ or an empty pattern can
        // match there, even in an empty text.
        for (int p = 0; p <= len && !found; ++p) found = attempt(p);
    }
    if (found) {
        // Positions are handed over only on success; after a failure the owner keeps the -1
        // entries it set before the call.
        re_->starts_ = starts_;
        re_->ends_ = ends_;
    }
    return found;
}

} // namespace RegExp
