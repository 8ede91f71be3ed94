// Template code as text and sync-edit points: the tokenizer's tokens and
// byte offsets, and Process with the golden cases (UTF-8 text, character
// indexes in bytes, lines from 0 before the insertion moves them).
#include "snippetmanager/CodeTemplatePoints.h"
#include "snippetmanager/CodeTemplates.h"

#include "hostdesign/SyncEdit.h"
#include "kxtest/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

// Each (ID, value) pair becomes a declared, editable point whose hint is the ID plus " hint".
// Without pairs the template declares no points, so the cases for $*$, $end$ and $selected$ show
// that those names work undeclared.
IPtr<IOTACodeTemplate> makeTemplate(const QString& code, const QList<QPair<QString, QString>>& points = {},
                                    const QString& delimiter = QStringLiteral("$"))
{
    IPtr<IOTACodeTemplate> t(new TCodeTemplate);
    t->SetCode(code);
    t->SetDelimiter(delimiter);
    for (const auto& [id, value] : points) {
        IPtr<IOTACodeTemplatePoint> p(new TCodeTemplatePoint);
        p->SetID(id);
        p->SetValue(value);
        p->SetEditable(true);
        p->SetToolTip(id + QStringLiteral(" hint"));
        t->AddPoint(p);
    }
    return t;
}

// Process's result flattened to strings, so that a golden case can state text, names, flags and
// offsets in one readable literal.
struct Processed {
    QString text;
    QStringList points; // "name[text]@index:line,..." per point
};

// Runs Process on a fresh point list and flattens what it holds. The selected argument is the
// extra width put before the lines of $selected$: 2 gives "  l1", 0 gives "l1".
Processed process(const IPtr<IOTACodeTemplate>& t, const QString& selectedIndent = QString(), int indent = 2,
                  int selected = 2, const QList<QPair<QString, QString>>& args = {})
{
    IPtr<TCodeTemplatePoints> points(new TCodeTemplatePoints);
    // Must be set before Process, which puts this text in front of the later lines while it builds
    // the code.
    points->SetSelectedIndent(selectedIndent);
    IPtr<IOTATemplateArgs> a(new TTemplateArgs);
    for (const auto& [name, value] : args) a->SetValue(name, value);
    points->Process(t, a, indent, selected);
    Processed out{points->GetUpdatedCode(), {}};
    for (int i = 0; i < points->GetCount(); ++i) {
        const auto p = points->GetPoints(i);
        // The trailing "e" marks an editable point: "a[x]e@0:0@6:0" is an editable point a with
        // the text x at two places. The end and selected points come out without it.
        QString s = p->GetName() + QLatin1Char('[') + p->GetText() + QLatin1Char(']')
                    + (p->GetEditable() ? QStringLiteral("e") : QString());
        for (int o = 0; o < p->GetCount(); ++o)
            s += QStringLiteral("@%1:%2").arg(p->GetOffset(o).CharIndex).arg(p->GetOffset(o).Line);
        out.points << s;
    }
    return out;
}

} // namespace

TEST(TemplateTokenizer, PointTokensWithTheirByteOffsets)
{
    // Offsets count bytes and the end is exclusive: é takes two bytes, so $x$ after it is 2-5. A
    // token may not span a line break, hold just a space or be empty; a delimiter that opens
    // nothing is text, so "$$x$" gives x at 1-4. An empty delimiter finds no points at all.
    const struct {
        const char* code;
        const char* delimiter;
        const char* tokens; // "name:start-end" of every point token
    } cases[] = {
        {"abcdef$x$", "$", "x:6-9"},
        {"é$x$", "$", "x:2-5"},
        {"$a$ and $a$", "$", "a:0-3 a:8-11"},
        {"$a", "$", ""},
        {"a$$b", "$", ""},
        {"$a\nb$ $c$", "$", "c:6-9"},
        {"$ $", "$", ""},
        {"$*$$end$", "$", "*:0-3 end:3-8"},
        {"%%name%% %%", "%%", "name:0-8"},
        {"x$y", "", ""},
        {"$$x$", "$", "x:1-4"},
    };
    for (const auto& c : cases) {
        TSyncEditTemplateParser p(QByteArray(c.code), QByteArray(c.delimiter));
        QStringList tokens;
        // The end of the token before. Text tokens move it too, so a gap or an overlap between any
        // two tokens shows at the start of the later one.
        qsizetype covered = 0;
        while (p.Next()) {
            EXPECT_EQ(p.Start(), covered) << c.code << ": tokens cover the code";
            covered = p.End();
            if (p.Kind() == TSyncEditTemplateParser::Point)
                tokens << QStringLiteral("%1:%2-%3").arg(p.Name()).arg(p.Start()).arg(p.End());
        }
        // The last token has to reach the end, counted in bytes as qstrlen does: 5 for "é$x$", not
        // 4.
        EXPECT_EQ(covered, qsizetype(qstrlen(c.code))) << c.code;
        EXPECT_EQ(tokens.join(QLatin1Char(' ')), QString::fromLatin1(c.tokens)) << c.code;
    }
    // The parser that keeps a list takes strings and holds the points without the text around
    // them: "abcdef$x$" gives a single entry, at 6 to 9 as in the first case above.
    TTemplateCodeParser parser;
    parser.Parse(QStringLiteral("abcdef$x$"), QStringLiteral("$"));
    ASSERT_EQ(parser.Count(), 1);
    EXPECT_EQ(parser.GetTemplatePoint(0)->BufferOffsetStart(), 6);
    EXPECT_EQ(parser.GetTemplatePoint(0)->BufferOffsetEnd(), 9);
    // An index outside the list, past the end or negative, gives null.
    EXPECT_EQ(parser.GetTemplatePoint(1), nullptr);
    EXPECT_EQ(parser.GetTemplatePoint(-1), nullptr);
}

TEST(TemplateProcess, GoldenCases)
{
    const QList<QPair<QString, QString>> ab{{QStringLiteral("a"), QStringLiteral("x")}};
    // Each row is a template, the inputs of Process and the exact result. Indexes count from the
    // start of the point's own line, after the indent is in: in "one\n    x" the point stands at
    // 4:1.
    const struct {
        const char* name;
        IPtr<IOTACodeTemplate> t;
        // Goes before the non-empty lines after the first, and only if the code has a point:
        // "one\ntwo\nthree" stays as it is even with four spaces here.
        QString selectedIndent;
        // Adds to the indent on the lines of $selected$: 4 + 2 gives six spaces before l1 and l2.
        // The point still starts at 4, so its text holds the two extra spaces but not the four.
        int selected;
        // Arguments win over a point's own value and match its name ignoring case: A = "arg"
        // replaces x in both places, and the second moves from 6 to 8.
        QList<QPair<QString, QString>> args;
        const char* text;
        // One string per distinct point, not per occurrence. $A$ and $a$ share one, which keeps
        // the spelling met first.
        QStringList points;
    } cases[] = {
        {"a point twice", makeTemplate(QStringLiteral("$a$ and $a$"), ab), {}, 2, {}, "x and x", {"a[x]e@0:0@6:0"}},
        {"three lines at column 5",
         makeTemplate(QStringLiteral("one\ntwo\nthree")),
         QStringLiteral("    "),
         2,
         {},
         "one\ntwo\nthree",
         {}},
        {"three lines with a point",
         makeTemplate(QStringLiteral("one\n$a$\nthree"), ab),
         QStringLiteral("    "),
         2,
         {},
         "one\n    x\n    three",
         {"a[x]e@4:1"}},
        {"an indent step and the end",
         makeTemplate(QStringLiteral("begin\n$*$$end$\nend;")),
         QStringLiteral("  "),
         2,
         {},
         "begin\n    \n  end;",
         {"end[]@4:1"}},
        {"the end twice", makeTemplate(QStringLiteral("$end$x$end$")), {}, 2, {}, "x", {"end[]@0:0@1:0"}},
        {"an undeclared point goes", makeTemplate(QStringLiteral("a$zz$b$a$"), ab), {}, 2, {}, "abx", {"a[x]e@2:0"}},
        {"selected with the indent step",
         makeTemplate(QStringLiteral("begin\n$selected$\nend")),
         QStringLiteral("    "),
         2,
         {{QStringLiteral("selected"), QStringLiteral("l1\nl2")}},
         "begin\n      l1\n      l2\n    end",
         {"selected[  l1\n  l2]@4:1"}},
        {"selected without the indent step",
         makeTemplate(QStringLiteral("begin\n$selected$\nend")),
         QStringLiteral("    "),
         0,
         {{QStringLiteral("selected"), QStringLiteral("l1\nl2")}},
         "begin\n    l1\n    l2\n    end",
         {"selected[l1\nl2]@4:1"}},
        {"non-ASCII before a point", makeTemplate(QStringLiteral("äö $a$"), ab), {}, 2, {}, "äö x", {"a[x]e@5:0"}},
        {"an argument reaches every occurrence",
         makeTemplate(QStringLiteral("$a$ and $a$"), ab),
         {},
         2,
         {{QStringLiteral("A"), QStringLiteral("arg")}},
         "arg and arg",
         {"a[arg]e@0:0@8:0"}},
        {"CR LF and LF CR count once",
         makeTemplate(QStringLiteral("a\r\n$a$\n\rb"), ab),
         QStringLiteral(" "),
         2,
         {},
         "a\r\n x\n\r b",
         {"a[x]e@1:1"}},
        {"empty lines get no indent",
         makeTemplate(QStringLiteral("a\n\n$a$"), ab),
         QStringLiteral("  "),
         2,
         {},
         "a\n\n  x",
         {"a[x]e@2:2"}},
        {"names of points ignore case",
         makeTemplate(QStringLiteral("$A$-$a$"), ab),
         {},
         2,
         {},
         "x-x",
         {"A[x]e@0:0@2:0"}},
        {"special names are exact",
         makeTemplate(QStringLiteral("[$END$][$Selected$]")),
         {},
         2,
         {{QStringLiteral("selected"), QStringLiteral("s")}},
         "[][]",
         {}},
    };
    for (const auto& c : cases) {
        const Processed p = process(c.t, c.selectedIndent, 2, c.selected, c.args);
        // Compared as UTF-8 bytes, the unit of the expected indexes: "äö " is 2 + 2 + 1 bytes, so
        // the point after it is at 5.
        EXPECT_EQ(p.text.toUtf8(), QByteArray(c.text)) << c.name;
        EXPECT_EQ(p.points, c.points) << c.name;
    }
}

TEST(TemplateProcess, ATemplateWithoutPointsIsItsCodeUnchanged)
{
    // A lone delimiter makes no point, so the four spaces of indent are not applied and the tab
    // stays.
    const Processed p = process(makeTemplate(QStringLiteral("a\n\tb$")), QStringLiteral("    "));
    EXPECT_EQ(p.text, QStringLiteral("a\n\tb$"));
    EXPECT_TRUE(p.points.isEmpty());
    IPtr<TCodeTemplatePoints> points(new TCodeTemplatePoints);
    // A null template is accepted and leaves empty code and no points.
    points->Process(nullptr, nullptr, 2, 2);
    EXPECT_EQ(points->GetUpdatedCode(), QString());
    EXPECT_EQ(points->GetPoints(0), nullptr);
}

TEST(TemplateProcess, PointsKeepTheirTemplateHintAndOffsets)
{
    const auto t = makeTemplate(QStringLiteral("$a$"), {{QStringLiteral("a"), QStringLiteral("x")}});
    IPtr<TCodeTemplatePoints> points(new TCodeTemplatePoints);
    // Null arguments are accepted too; the point then takes its declared value.
    points->Process(t, nullptr, 2, 2);
    const auto p = points->GetPoints(0);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->GetHint(), QStringLiteral("a hint"));
    // The point can be asked for the template it came from through a second interface.
    const auto owner = Supports<ICodeTemplatePointTemplate>(p);
    ASSERT_TRUE(owner);
    EXPECT_EQ(owner->GetTemplate(), t);
    // Process left one offset, {0, 0}. This appends {3, 2}, and the next line overwrites the first
    // with {1, 1}.
    p->AddOffset({3, 2});
    p->SetOffset(0, {1, 1});
    p->RemoveOffset(5); // outside: nothing
    EXPECT_EQ(p->GetCount(), 2);
    // Removing the first offset moves the later one down, so {3, 2} is now at index 0.
    p->RemoveOffset(0);
    EXPECT_EQ(p->GetOffset(0), (TOTACharPos{3, 2}));
    points->RemovePoint(p);
    EXPECT_EQ(points->GetCount(), 0);
}
