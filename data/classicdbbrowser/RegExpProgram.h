// The program of a compiled regular expression (see RegExp.h): the chained
// nodes a pattern compiles into (RegExp.cpp) and the backtracking run over
// them (RegExpMatch.cpp).
#pragma once

#include "classicdbbrowser/RegExp.h"

#include <QByteArray>

#include <array>
#include <cstdint>
#include <vector>

namespace RegExp {

namespace program {

enum TNodeKind : std::uint8_t {
    tnEND,
    tnBOL,
    tnEOL,
    tnANY,
    tnANYOF,
    tnANYBUT,
    tnBRANCH,
    tnEXACTLY,
    tnNOTHING,
    tnSTAR,
    tnPLUS,
    tnOPEN,
    tnOPEN1 = tnOPEN + 1,
    tnOPEN9 = tnOPEN + 9,
    tnCLOSE,
    tnCLOSE1 = tnCLOSE + 1,
    tnCLOSE9 = tnCLOSE + 9
};

enum : int { nfHasWidth = 1, nfSimple = 2, nfSPStart = 4 };

struct Node {
    TNodeKind kind = tnEND;
    int next = -1;    // the next node of the chain, -1 for none
    int operand = -1; // tnBRANCH, tnSTAR, tnPLUS: the operand node
    QByteArray run;   // tnEXACTLY
    TCharSet set;     // tnANYOF, tnANYBUT: the members
};

// The code page's upper-casing of single bytes (one byte for one byte;
// a character whose capital is not one byte of the code page stays).
std::array<unsigned char, 256> upperTable();

// Up to the first zero character.
inline QByteArray untilZero(const QByteArray& s)
{
    const qsizetype z = s.indexOf('\0');
    return z < 0 ? s : s.left(z);
}

} // namespace program

using program::Node;
using program::TNodeKind;

class TCompiledRE {
public:
    explicit TCompiledRE(TRegularExpression* re);
    bool Match();

private:
    // Compiling.
    char peek() const { return scan_ < pattern_.size() ? pattern_.at(scan_) : '\0'; }
    bool atEnd() const { return scan_ >= pattern_.size(); }
    int node(TNodeKind kind)
    {
        Node n;
        n.kind = kind;
        nodes_.push_back(std::move(n));
        return int(nodes_.size()) - 1;
    }
    void tail(int p, int target);
    void opTail(int p, int target);
    int reg(bool paren, int& flags);
    int branch(int& flags);
    int piece(int& flags);
    int atom(int& flags);
    int classNode(int index);
    void analyse(bool spStart);

    // Matching.  The text is compared through the fold table (the code
    // page's upper-casing under reCaseInsensitive, else the identity),
    // which gives the same results as matching an upper-cased copy.
    unsigned char at(int i) const { return fold_[static_cast<unsigned char>(text_.at(i))]; }
    bool run(int n, int depth);
    int repeatCount(const Node& operand, int from) const;
    // The first place at or after `from` whose folded character is c, or -1.
    int findFolded(unsigned char c, int from);
    // The last place below `bound` whose folded character is c, or -1.
    int lastFolded(unsigned char c, int bound);
    bool containsFolded(const QByteArray& run);
    // The bytes that fold to c (cached for the last c asked; the fold table
    // does not change during the program's life).
    const std::vector<unsigned char>& variants(unsigned char c);

    TRegularExpression* re_;
    QByteArray pattern_;
    QByteArray text_;
    std::vector<Node> nodes_;
    int scan_ = 0;
    int groups_ = 1;
    int begin_ = -1;
    bool anchor_ = false;
    QByteArray optMatch_;
    std::array<unsigned char, 256> fold_{};
    // findFolded's cache: the next place of each byte searched for.
    std::array<int, 256> nextPlace_{};
    std::vector<unsigned char> variants_;
    unsigned char variantsOf_ = 0;
    bool variantsValid_ = false;
    int place_ = 0;
    std::array<int, 10> starts_{};
    std::array<int, 10> ends_{};
};

} // namespace RegExp
