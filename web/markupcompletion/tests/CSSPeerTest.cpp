// Real style sheets (Debian's bootstrap.css and the Sphinx style sheets of
// the Python documentation) parsed to their end, counted against
// python3-tinycss2 and node-css-tree (tests/css/count_*), and the caret
// contexts on slices of them.
#include "CSSFixture.h"

#include <QFile>
#include <QProcess>

#include <climits>

namespace {
// The order matters: the later tests take bootstrap.css as entry 0 and basic.css as entry 1, while
// the count test walks the whole array.
const char* const kSheets[] = {
    "/usr/share/javascript/bootstrap4/css/bootstrap.css",  "/usr/share/doc/python3.11/html/_static/basic.css",
    "/usr/share/doc/python3.11/html/_static/classic.css",  "/usr/share/doc/python3.11/html/_static/pydoctheme.css",
    "/usr/share/doc/python3.11/html/_static/pygments.css",
};

QByteArray readAll(const QString& Path)
{
    QFile f(Path);
    // EXPECT rather than ASSERT, because the fatal macros need a function returning void. After a
    // failed open the result is empty, which the count test catches with its own ASSERT.
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << Path.toStdString() << " (scripts/install-deps.sh installs it)";
    return f.readAll();
}

QString run(const QString& Program, const QStringList& Args)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Node looks in NODE_PATH for modules it can't find near the script, here those of the system
    // packages. The rest of the environment is kept, so "node" is still found through PATH.
    env.insert(QStringLiteral("NODE_PATH"), QStringLiteral("/usr/share/nodejs"));
    p.setProcessEnvironment(env);
    p.start(Program, Args);
    EXPECT_TRUE(p.waitForFinished(120000)) << Program.toStdString();
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    // Trimming drops the line end a script prints, which would otherwise make the string
    // comparison fail.
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// Rule sets (top level and in @media), their declarations, @media rules.
QString ourCounts(const QByteArray& Text)
{
    TStyleSheetParser parser;
    TextProducer producer(Text);
    // INT_MAX puts the completion point beyond any text, so the parser reads to the real end. The
    // KibitzPos check below confirms that the point was never met.
    parser.SetBufferAndPoint(producer.get(), INT_MAX);
    const TStyleSheet sheet = parser.Parse();
    int rules = 0, decls = 0, media = 0;
    const auto count = [&](const TCSSNode& N) {
        // Other node kinds are passed over here; an @media node reaches this lambda too and adds
        // nothing.
        if (N.Kind() != nkRuleSet) return;
        ++rules;
        decls += TRuleSet(N).Declarations().Count();
    };
    for (int i = 0; i < sheet.NodeList().Count(); ++i) {
        const TCSSNode n = sheet.NodeList()[i];
        count(n);
        if (const TMedia m{n}) {
            ++media;
            // Goes one level down only. "a{b:c} @media x{d{e:f;g:h}}" gives 2 rules, 3
            // declarations and 1 media, so "2 3 1".
            for (int j = 0; j < m.RuleList().Count(); ++j) count(m.RuleList()[j]);
        }
    }
    EXPECT_EQ(parser.KibitzPos(), kpNone) << "read to the end of the text";
    // The scripts must print the same three numbers in this order with single blanks, as the
    // results are compared as strings; the sum test also splits them at the blanks.
    return QStringLiteral("%1 %2 %3").arg(rules).arg(decls).arg(media);
}
} // namespace

TEST(CSSPeerTest, CountsEqualTinycss2AndCssTree)
{
    const QString dir = QStringLiteral(KX_MARKUP_TEST_DIR "/css/");
    for (const char* sheet : kSheets) {
        const QByteArray text = readAll(sheet);
        ASSERT_FALSE(text.isEmpty()) << sheet;
        const QString ours = ourCounts(text);
        EXPECT_EQ(ours, run("/usr/bin/python3", {dir + "count_tinycss2.py", sheet})) << sheet;
        EXPECT_EQ(ours, run("node", {dir + "count_csstree.js", sheet})) << sheet;
    }
}

TEST(CSSPeerTest, CaretContextsOnSlicesOfRealSheets)
{
    const QByteArray bootstrap = readAll(kSheets[0]);
    const QByteArray basic = readAll(kSheets[1]);
    for (const QByteArray& sheet : {bootstrap, basic}) {
        // Cut after the n-th rule set's opening brace.
        for (int n : {1, 7, 40}) {
            qsizetype brace = -1;
            // Starting from -1 makes the first search begin at offset 0; each further one begins
            // behind the brace found before.
            for (int i = 0; i < n; ++i) brace = sheet.indexOf('{', brace + 1);
            ASSERT_GT(brace, 0);
            // Without an earlier closing brace lastIndexOf gives -1, so lineStart is 0 and the
            // head is empty. Otherwise the head ends just behind a closed block.
            const qsizetype lineStart = sheet.lastIndexOf('}', brace) + 1;
            const QByteArray head = sheet.left(lineStart);
            const struct {
                QByteArray tail;
                TKibitzPos pos;
            } cases[] = {{"\nh1 { col", kpProperty}, {"\nh1 { color: re", kpExpr}, {"\nh1, h2 .ti", kpRule}};
            for (const auto& c : cases) {
                // The bar marks the caret. The remainder of the sheet follows it, so the context
                // has to be found with more text behind the caret, not just at the end of input.
                CSSParse p(head + c.tail + "|" + sheet.mid(lineStart));
                EXPECT_EQ(p.parser->KibitzPos(), c.pos) << n << c.tail.constData();
            }
        }
    }
}

TEST(CSSPeerTest, JoinedSheetsCountAsTheirSum)
{
    const QByteArray a = readAll(kSheets[0]);
    const QByteArray b = readAll(kSheets[1]);
    // The line end between the sheets keeps the last token of one from running into the first of
    // the other.
    const QStringList x = ourCounts(a).split(' '), y = ourCounts(b).split(' '), xy = ourCounts(a + "\n" + b).split(' ');
    for (int i = 0; i < 3; ++i) EXPECT_EQ(xy[i].toInt(), x[i].toInt() + y[i].toInt()) << i;
}
