// Bindwise's expression language: the parse tree and its printer.
//
//   expression := operand { ("=" | "<>") operand }
//   operand    := primary { "." name [ "(" [arguments] ")" ] | "[" arguments "]" }
//   primary    := name [ "(" [arguments] ")" ] | string | integer
//               | "nil" | "True" | "False" | "(" expression ")"
//   arguments  := expression { "," expression }
//
// Names are letters, digits and "_", not starting with a digit; strings
// are in double quotes, a quote inside written twice; integers are decimal
// digits.  "nil", "True" and "False" are recognised in any letter case.
// Nesting is bounded (kMaxDepth) and so is the text's length
// (kMaxLength); beyond either the parse fails with EBindingError.
#pragma once

#include "bindwise/Export.h"
#include "rtl/Exceptions.h"

#include <QString>

#include <memory>
#include <vector>

namespace bindwise {

inline constexpr int kMaxDepth = 64;
inline constexpr qsizetype kMaxLength = 16384;

struct BINDWISE_EXPORT Node {
    enum class Kind {
        Name,    // text: a name looked up in the scopes
        String,  // text
        Integer, // integer
        Nil,
        True,
        False,
        Member,   // args[0].text
        Call,     // text(args): with object set, a method of args[0]; else a method of the scopes
        Index,    // args[0][args 1..]: args[0] is a Member, read as its method called with the indices
        Equal,    // args[0] = args[1]
        NotEqual, // args[0] <> args[1]
    };
    Kind kind = Kind::Nil;
    QString text;
    qint64 integer = 0;
    bool object = false; // Call: args[0] is the object
    std::vector<std::unique_ptr<Node>> args;

    bool operator==(const Node& other) const;
};

// The engine's error: a syntax error, a name no scope binds, a member an
// object lacks, a failing call.  The message names the expression.
class BINDWISE_EXPORT EBindingError : public Exception {
public:
    explicit EBindingError(QString message) : Exception(std::move(message)) {}
    QString ClassName() const override { return QStringLiteral("EBindingError"); }
};

// Parses an expression; raises EBindingError naming it on bad text.
BINDWISE_EXPORT std::unique_ptr<Node> Parse(const QString& text);
// The tree as text that parses to the same tree.
BINDWISE_EXPORT QString Print(const Node& node);
// The expression as an error message quotes it (cut when long).
BINDWISE_EXPORT QString Quoted(const QString& text);

} // namespace bindwise
