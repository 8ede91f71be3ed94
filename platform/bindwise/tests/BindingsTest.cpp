// The binding-expression engine: parsing and printing, evaluation over
// scopes of fake node objects (every expression shape the driver plug-ins
// use), the built-in methods, scopes, and errors that name the expression.
#include "FakeNodes.h"

#include "bindwise/Bindings.h"

#include "kxtest/QtPrinters.h"

#include <gtest/gtest.h>

using namespace bindwise;
using bindwisetest::FakeWorld;

namespace {

// Each call builds a new scope over w's nodes, so a change made to the world shows in the next
// evaluation. The scope holds pointers to w's members, so an object taken from the result is
// usable only while w lives.
TValue eval(FakeWorld& w, const QString& text) { return TBindings::CreateExpression(w.scope(), text)->Evaluate(); }

// The message of the engine's error for an expression, or "" when none.
QString errorOf(FakeWorld& w, const QString& text)
{
    // The value is dropped, since only the failure matters here. Calls made before the failure
    // stay recorded in w's nodes.
    try {
        eval(w, text);
    } catch (const Exception& e) {
        // The class name goes in front so that a caller can check the kind of exception as well as
        // its text, as in "EBindingError: Expression ...".
        return e.ClassName() + QStringLiteral(": ") + e.Message();
    }
    // Reached when the evaluation succeeds. A caller that expects an error then finds nothing in
    // the empty string and its check fails.
    return {};
}

} // namespace

TEST(BindwiseParse, PrintedFormParsesToTheSameTree)
{
    // The pairs fix what the tree keeps: spacing and needless brackets are lost, so "((x))" prints
    // as "x", while "NIL" and "true" take one spelling. "a = b = c" prints bare but "a = (b <> c)"
    // keeps its brackets, so a chain of comparisons groups from the left.
    const struct {
        const char* text;
        const char* printed;
    } cases[] = {
        {"Objects.GetDriverNodes()", "Objects.GetDriverNodes()"},
        {"  Driver . Name ", "Driver.Name"},
        {"IfThen(Connection.Connected,2,6)", "IfThen(Connection.Connected, 2, 6)"},
        {"Connection.Properties.Values[\"ServerConnection\"] <> \"\"",
         "Connection.Properties.Values[\"ServerConnection\"] <> \"\""},
        {"a = b = c", "a = b = c"},
        {"a = (b <> c)", "a = (b <> c)"},
        {"(a = b).X", "(a = b).X"},
        {"((x))", "x"},
        {"\"say \"\"hi\"\"\"", "\"say \"\"hi\"\"\""},
        {"NIL <> true", "nil <> True"},
        {"f()", "f()"},
        {"_Item", "_Item"},
    };
    for (const auto& c : cases) {
        const auto tree = Parse(QString::fromUtf8(c.text));
        EXPECT_EQ(Print(*tree), QString::fromUtf8(c.printed)) << c.text;
        // Trees are compared here, not texts. Without its brackets, "(a = b).X" would read as a
        // compared with "b.X", which is another tree, so the printer must keep each bracket that
        // carries meaning.
        EXPECT_TRUE(*Parse(Print(*tree)) == *tree) << c.text;
    }
}

TEST(BindwiseParse, BadTextIsASyntaxErrorNamingTheExpression)
{
    // Besides cut-off text there are forms that look nearly right. "a[1]" is refused although
    // "Connection.Properties.Values[...]" parses, since an index needs a member name after a dot.
    // The last number has 20 digits, more than a 64-bit integer can hold.
    const char* cases[] = {"",
                           "Driver.",
                           "Driver.Name(",
                           "f(a,)",
                           "\"open",
                           "a <>",
                           "1x",
                           "a[1]",
                           "a.b[",
                           "a.b[]",
                           "(a",
                           "a)",
                           "a b",
                           "a.1",
                           "a == b",
                           "é",
                           "99999999999999999999"};
    for (const char* text : cases) {
        try {
            Parse(QString::fromUtf8(text));
            // ADD_FAILURE records the failure and goes on, so one text that parses doesn't hide
            // the results of the rest.
            ADD_FAILURE() << "parsed: " << text;
        } catch (const EBindingError& e) {
            // The prefix is built from the raw text. For the empty expression this leaves only the
            // fixed words and the opening quote to match.
            EXPECT_TRUE(
                e.Message().startsWith(QStringLiteral("Syntax error in expression \"") + QString::fromUtf8(text)))
                << e.Message().toStdString();
        }
    }
}

TEST(BindwiseParse, NestingAndLengthAreBounded)
{
    // Each text grows in its own way: brackets, a chain of members, a chain of comparisons, calls
    // within calls and one long string. The two chains have no brackets at all, yet they must be
    // bounded too, as each link adds to the tree.
    const QString deepBrackets =
        QString(kMaxDepth + 5, QLatin1Char('(')) + QStringLiteral("x") + QString(kMaxDepth + 5, QLatin1Char(')'));
    QString longChain = QStringLiteral("a");
    for (int i = 0; i < 5000; ++i) longChain += QStringLiteral(".b");
    QString comparisons = QStringLiteral("a");
    for (int i = 0; i < 5000; ++i) comparisons += QStringLiteral(" = a");
    // These calls are never closed, so the bound must stop the parser before it reaches the end of
    // the text. A plain complaint about a missing bracket would have neither of the phrases looked
    // for below.
    QString nestedCalls;
    for (int i = 0; i < 5000; ++i) nestedCalls += QStringLiteral("f(");
    // The two quotes bring the text to kMaxLength + 2 characters, while its nesting stays flat, so
    // only the length can refuse it.
    const QString tooLong = QStringLiteral("\"") + QString(kMaxLength, QLatin1Char('x')) + QStringLiteral("\"");
    for (const QString& text : {deepBrackets, longChain, comparisons, nestedCalls, tooLong}) {
        try {
            Parse(text);
            ADD_FAILURE() << "parsed " << text.size() << " characters";
        } catch (const EBindingError& e) {
            // Either message will do, since a long chain may meet the length bound or the depth
            // bound first, depending on the two constants.
            EXPECT_TRUE(e.Message().contains(QStringLiteral("nested deeper"))
                        || e.Message().contains(QStringLiteral("longer than")))
                << e.Message().toStdString();
            EXPECT_TRUE(e.Message().contains(Quoted(text))) << "names the expression";
        }
    }
    // Just inside the bound parses.
    EXPECT_NO_THROW(
        Parse(QString(kMaxDepth, QLatin1Char('(')) + QStringLiteral("x") + QString(kMaxDepth, QLatin1Char(')'))));
}

TEST(BindwiseEvaluate, ThePluginsExpressionsOverFakeNodes)
{
    FakeWorld w;
    // The IfAny row needs this entry. Driver.Name is already "REZAVEZA", so the first argument is
    // False and only the non-empty ServerConnection makes the result True.
    w.connection.strings.values.insert(QStringLiteral("ServerConnection"), QStringLiteral("srv"));
    // Results follow from the defaults of the fake nodes: Connected starts true, so IfThen gives 2
    // and not 6. Equality converts nothing and minds case: "RezaVeza" differs from "REZAVEZA"
    // until UpperCase is applied, and the string "1" is not the number 1. A missing string value
    // is an empty string, whereas a method without a result gives an empty TValue.
    const struct {
        const char* text;
        TValue value;
    } values[] = {
        {"Driver.Name", TValue(QStringLiteral("REZAVEZA"))},
        {"Driver.DisplayName", TValue(QStringLiteral("RezaVeza"))},
        {"Connection.Name", TValue(QStringLiteral("MAIN"))},
        {"Obj.Name", TValue(QStringLiteral("EMPLOYEE"))},
        {"Field.Name", TValue(QStringLiteral("NAME"))},
        {"IfThen(Connection.Connected, 2, 6)", TValue(2)},
        {"UpperCase(Driver.DisplayName) = \"REZAVEZA\"", TValue(true)},
        {"Driver.DisplayName = \"REZAVEZA\"", TValue(false)},
        {"IfAny(UpperCase(Driver.Name) <> \"REZAVEZA\", Connection.Properties.Values[\"ServerConnection\"] <> \"\")",
         TValue(true)},
        {"Connection.Properties.Values[\"Missing\"]", TValue(QString())},
        {"Driver.Name <> \"No drivers found\"", TValue(true)},
        {"Connection.GeneratorSupported", TValue(false)},
        {"True", TValue(true)},
        {"nil = nil", TValue(true)},
        {"Connection = Connection", TValue(true)},
        {"Connection = Driver", TValue(false)},
        {"\"1\" = 1", TValue(false)},
        {"Objects.DiscardDriverNodes()", TValue()},
        {"Obj.GetFieldNodes().Count", TValue(0)},
        {"obj.name", TValue()}, // names of scopes compare exactly: this one is unbound
    };
    for (const auto& c : values) {
        const QString text = QString::fromUtf8(c.text);
        // The value in this row is not used. The unbound name raises an error, which would leave
        // the test if it went through eval below, so the row is checked by its message and
        // skipped.
        if (text == QLatin1String("obj.name")) {
            EXPECT_TRUE(errorOf(w, text).contains(QStringLiteral("\"obj\" is not found")));
            continue;
        }
        // The text after the check is evaluated only on failure. On success each expression runs
        // once, and the exact list of calls checked after the loop depends on that.
        EXPECT_EQ(eval(w, text), c.value) << c.text << " gave " << eval(w, text).ToString().toStdString();
    }
    EXPECT_EQ(eval(w, QStringLiteral("Connection.name")), TValue(QStringLiteral("MAIN"))) << "members ignore case";
    // Identity can be compared because a node makes one child list and returns it on each Get
    // call.
    EXPECT_EQ(eval(w, QStringLiteral("Objects.GetDriverNodes()")).AsObject(), w.objects.children());
    // DiscardDriverNodes comes from the table above and GetDriverNodes from the line before. This
    // check must stay ahead of the next loop, which calls both on the same node again.
    EXPECT_EQ(w.objects.calls, QStringList({QStringLiteral("DiscardDriverNodes"), QStringLiteral("GetDriverNodes")}));

    // Every enumerator and refresh expression of the two plug-ins' trees.
    const QStringList kinds{QStringLiteral("Objects:DriverNodes"),
                            QStringLiteral("Driver:ConnectionNodes"),
                            QStringLiteral("Connection:TableNodes"),
                            QStringLiteral("Connection:ViewNodes"),
                            QStringLiteral("Connection:ProcedureNodes"),
                            QStringLiteral("Connection:ServerMethodNodes"),
                            QStringLiteral("Connection:GeneratorNodes"),
                            QStringLiteral("Obj:IndexNodes"),
                            QStringLiteral("Obj:FieldNodes"),
                            QStringLiteral("Obj:ParameterNodes"),
                            QStringLiteral("Obj:PrimaryKeyNode"),
                            QStringLiteral("Obj:ForeignKeyNodes"),
                            QStringLiteral("Index:FieldNodes"),
                            QStringLiteral("PrimaryKey:FieldNodes"),
                            QStringLiteral("ForeignKey:FieldNodes")};
    for (const QString& k : kinds) {
        // "Objects:DriverNodes" splits into "Objects" and "DriverNodes", from which the two
        // expressions "Objects.GetDriverNodes()" and "Objects.DiscardDriverNodes()" are put
        // together.
        const QString scope = k.section(QLatin1Char(':'), 0, 0), what = k.section(QLatin1Char(':'), 1);
        EXPECT_TRUE(eval(w, scope + QStringLiteral(".Get") + what + QStringLiteral("()")).AsObject())
            << k.toStdString();
        // Discard methods return void, which reaches the caller as an empty value and not as nil.
        EXPECT_TRUE(eval(w, scope + QStringLiteral(".Discard") + what + QStringLiteral("()")).IsEmpty())
            << k.toStdString();
    }

    // Every command expression, with the objects it passes.
    const char* commands[][2] = {
        {"Commands.RefreshConnections(Driver, _Item)", "RefreshConnections(REZAVEZA,_Item)"},
        {"Commands.AddConnection(Driver)", "AddConnection(REZAVEZA)"},
        {"Commands.OpenSQLWindow(Connection)", "OpenSQLWindow(MAIN)"},
        {"Commands.CloseConnection(Connection)", "CloseConnection(MAIN)"},
        {"Commands.RefreshConnection(Connection, _Item)", "RefreshConnection(MAIN,_Item)"},
        {"Commands.ModifyConnection(Connection)", "ModifyConnection(MAIN)"},
        {"Commands.RenameConnection(Connection)", "RenameConnection(MAIN)"},
        {"Commands.DeleteConnection(Connection)", "DeleteConnection(MAIN)"},
        {"Commands.RefreshNodes(Connection, _Item, True)", "RefreshNodes(MAIN,_Item),True"},
        {"Commands.CreateNewTable(Connection, nil)", "CreateNewTable(MAIN,nil)"},
        {"Commands.CreateNewTable(Connection, Obj)", "CreateNewTable(MAIN,EMPLOYEE)"},
        {"Commands.RetrieveData(Connection, Obj)", "RetrieveData(MAIN,EMPLOYEE)"},
        {"Commands.AlterTable(Connection, Obj)", "AlterTable(MAIN,EMPLOYEE)"},
        {"Commands.DropTable(Connection, Obj)", "DropTable(MAIN,EMPLOYEE)"},
        {"Commands.OpenMethod(Connection, Obj)", "OpenMethod(MAIN,EMPLOYEE)"},
        {"Commands.DropMethod(Connection, Obj)", "DropMethod(MAIN,EMPLOYEE)"},
    };
    for (const auto& c : commands) {
        // Cleared for each row so that the comparison below also proves that the command ran
        // exactly once.
        w.commands.calls.clear();
        EXPECT_TRUE(eval(w, QString::fromUtf8(c[0])).IsEmpty()) << c[0];
        // The record shows object names, so the bound name Driver appears as REZAVEZA and nil as
        // "nil". The Boolean of RefreshNodes stands after the closing bracket.
        EXPECT_EQ(w.commands.calls, QStringList{QString::fromUtf8(c[1])}) << c[0];
    }
}

TEST(BindwiseEvaluate, ErrorsNameTheExpressionAndReachTheCaller)
{
    FakeWorld w;
    // Each row gives a fragment of the message. Arguments are not converted to fit: a string is no
    // object and the integer 1 is no Boolean. In "CreateNewTable(nil, nil).X" the call itself
    // succeeds, and the failure comes from asking its empty result for a member.
    const struct {
        const char* text;
        const char* says;
    } cases[] = {
        {"Nobody.Name", "\"Nobody\" is not found"},
        {"Driver.Colour", "FakeNode has no member \"Colour\""},
        {"Driver.GetTableNodes(1)", "no method \"GetTableNodes\" with 1 arguments"},
        {"Commands.AddConnection(\"x\")", "argument 1 of \"AddConnection\" cannot be a string value"},
        {"Commands.RefreshNodes(Connection, _Item, 1)", "argument 3 of \"RefreshNodes\" cannot be a Integer value"},
        {"Driver.Name.Length", "\"Length\" is asked of a string value"},
        {"Commands.CreateNewTable(nil, nil).X", "\"X\" is asked of a empty value"},
        {"Connection.Properties.Nothing[1]", "has no method \"Nothing\""},
        {"nil.Name", "\"Name\" is asked of nil"},
        {"IfThen(\"yes\", 1, 2)", "IfThen: argument 1 is string, not Boolean"},
        {"IfThen(True)", "IfThen: takes 2 or 3 arguments"},
        {"IfAny(True, 3)", "IfAny: argument 2 is Integer, not Boolean"},
        {"UpperCase(1)", "UpperCase: takes one string"},
        {"Frobnicate(1)", "method \"Frobnicate\" is not found"},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        const QString error = errorOf(w, text);
        // This fixes both the exception class and the quoted expression at the front. If nothing
        // is raised, errorOf gives an empty string and both checks fail.
        EXPECT_TRUE(error.startsWith(QStringLiteral("EBindingError: Expression ") + Quoted(text)))
            << error.toStdString();
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.says))) << error.toStdString();
    }
}

TEST(BindwiseEvaluate, BuiltInMethods)
{
    FakeWorld w;
    // IfThen without a third argument gives an empty value when the condition is False, and IfAny
    // of nothing is False. Upper-casing can lengthen text: the three letters of "aßz" become the
    // four of "ASSZ". Method names ignore case, unlike the names bound in a scope.
    const struct {
        const char* text;
        TValue value;
    } cases[] = {
        {"IfThen(False, 1, 2)", TValue(2)},
        {"IfThen(False, 1)", TValue()},
        {"IfThen(True, \"a\")", TValue(QStringLiteral("a"))},
        {"IfAny()", TValue(false)},
        {"IfAny(False, False)", TValue(false)},
        {"IfAny(False, True, False)", TValue(true)},
        {"UpperCase(\"aßz\")", TValue(QStringLiteral("ASSZ"))},
        {"ifthen(true, 1, 2)", TValue(1)},
    };
    for (const auto& c : cases) EXPECT_EQ(eval(w, QString::fromUtf8(c.text)), c.value) << c.text;
}

TEST(BindwiseScopes, DictionaryNestedAndMethodScopes)
{
    TDictionaryScope d;
    d.Map(QStringLiteral("A"), TValue(1));
    // A second binding of the same name raises an error and must leave the first value alone,
    // which the lookup below confirms.
    EXPECT_THROW(d.Map(QStringLiteral("A"), TValue(2)), EListError);
    d.Map(QStringLiteral("a"), TValue(3)); // names compare exactly
    TValue v;
    // ASSERT and not EXPECT, because v holds nothing worth comparing when the name isn't found.
    ASSERT_TRUE(d.Lookup(QStringLiteral("A"), v));
    EXPECT_EQ(v, TValue(1)) << "the first binding stays";

    auto outer = std::make_shared<TDictionaryScope>();
    outer->Map(QStringLiteral("X"), TValue(QStringLiteral("outer")));
    outer->Map(QStringLiteral("Y"), TValue(QStringLiteral("only outer")));
    auto inner = std::make_shared<TDictionaryScope>();
    inner->Map(QStringLiteral("X"), TValue(QStringLiteral("inner")));
    // The outer scope comes first in the constructor, but the inner one is asked first: X is bound
    // in both and gives "inner", while Y is missing there and falls through to the outer scope.
    auto nested = std::make_shared<TNestedScope>(outer, inner);
    EXPECT_EQ(TBindings::CreateExpression(nested, QStringLiteral("X"))->Evaluate(), TValue(QStringLiteral("inner")));
    EXPECT_EQ(TBindings::CreateExpression(nested, QStringLiteral("Y"))->Evaluate(),
              TValue(QStringLiteral("only outer")));
    EXPECT_THROW(TBindings::CreateExpression(nested, QStringLiteral("UpperCase(X)"))->Evaluate(), EBindingError)
        << "no method scope joined";
    // Having no scope at all must end in a binding error like any other unknown name. The check
    // covers both creating and evaluating the expression.
    EXPECT_THROW(TBindings::CreateExpression(nullptr, QStringLiteral("X"))->Evaluate(), EBindingError);
}

TEST(BindwiseEvaluate, AKeptParseGivesWhatAFreshEvaluationGives)
{
    // Two worlds evaluate the same text, so a result or an object kept along with the parsed text
    // would show up as a wrong answer for the second.
    FakeWorld a, b;
    b.driver.Name = QStringLiteral("OTHER");
    const QString text = QStringLiteral("UpperCase(Driver.Name) = \"REZAVEZA\"");
    EXPECT_EQ(eval(a, text), TValue(true));
    EXPECT_EQ(eval(b, text), TValue(false));
    // The same world now changes between two evaluations of one text, and the result must turn
    // from False to True.
    b.driver.Name = QStringLiteral("rezaveza");
    EXPECT_EQ(eval(b, text), TValue(true)) << "nothing of an evaluation is kept";
    // The tree is evaluated here without CreateExpression and must agree with it. The temporary
    // scope pointer lives until the whole statement ends, so the reference taken from it holds
    // during the call.
    EXPECT_EQ(Evaluate(*Parse(text), *b.scope(), text), eval(b, text));
}

TEST(RtlValue, KindsCastsAndGuardedObjects)
{
    EXPECT_TRUE(TValue().IsEmpty());
    EXPECT_EQ(TValue(true).ToString(), QStringLiteral("True"));
    // The cast comes before the shift because 1 << 40 doesn't fit a 32-bit int. The value,
    // 1099511627776, shows that integers keep their upper half.
    EXPECT_EQ(TValue(qint64(1) << 40).AsInteger(), qint64(1) << 40);
    EXPECT_EQ(TValue(nullptr).ToString(), QStringLiteral("nil"));
    // Casts accept only the value's own kind. Even the string "True" doesn't become a Boolean, and
    // an empty value doesn't become an empty string.
    EXPECT_THROW(TValue(1).AsBoolean(), EInvalidCast);
    EXPECT_THROW(TValue(QStringLiteral("True")).AsBoolean(), EInvalidCast);
    EXPECT_THROW(TValue().AsString(), EInvalidCast);
    EXPECT_THROW(TValue(false).AsObject(), EInvalidCast);
    EXPECT_FALSE(TValue(1) == TValue(true));
    EXPECT_TRUE(TValue() == TValue());
    auto* o = new QObject;
    const TValue v(o);
    EXPECT_EQ(v.AsObject(), o);
    // The value doesn't own the object, so the test deletes it. From here on o must not be
    // dereferenced, while v has to notice the deletion by itself. It then gives null and doesn't
    // raise, as a value of the wrong kind would.
    delete o;
    EXPECT_EQ(v.AsObject(), nullptr) << "a freed object reads as nil";
}
