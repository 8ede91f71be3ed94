// The parser peers: for every page of the Python documentation our tree
// equals parse5's, and parse5 reads our HTML5 markup back to the same
// tree; headless Chromium, when installed, is a second engine.
#include "webbrowser/HTMLWriter.h"

#include "WebBrowserTestSupport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kx::web;

namespace {
// Turns a parsed document into indented text, one line per node, and compares its SHA-1 with the
// one a node child process reports for the same file. A shard starts that process on its pages,
// parses them itself meanwhile, writes them out again and has a second process read the copies.
// Full dumps are made only for the first few mismatches, to show the line where they part. Missing
// pages or tools skip a case instead of failing it.
const char kDocs[] = "/usr/share/doc/python3.11/html";

QString jsonString(const QString& s)
{
    QString out = QStringLiteral("\"");
    for (int i = 0; i < s.size(); ++i) {
        const char16_t c = s[i].unicode();
        switch (c) {
        case '"': out += QLatin1String("\\\""); break;
        case '\\': out += QLatin1String("\\\\"); break;
        case '\b': out += QLatin1String("\\b"); break;
        case '\f': out += QLatin1String("\\f"); break;
        case '\n': out += QLatin1String("\\n"); break;
        case '\r': out += QLatin1String("\\r"); break;
        case '\t': out += QLatin1String("\\t"); break;
        default: {
            const bool lone = QChar::isSurrogate(c)
                              && !(QChar::isHighSurrogate(c) && i + 1 < s.size() && s[i + 1].isLowSurrogate())
                              && !(QChar::isLowSurrogate(c) && i > 0 && s[i - 1].isHighSurrogate());
            if (c < 0x20 || lone) out += QStringLiteral("\\u%1").arg(int(c), 4, 16, QLatin1Char('0'));
            else out += s[i];
        }
        }
    }
    return out + QLatin1Char('"');
}

// The same dump as parse5_dump.js writes.
QString dumpTree(const THTMLNode* root)
{
    QStringList lines;
    // An explicit stack keeps deeply nested pages off the call stack. Children are pushed last to
    // first, so they are popped in document order.
    std::vector<std::pair<const THTMLNode*, int>> stack;
    for (auto it = root->childNodes().rbegin(); it != root->childNodes().rend(); ++it) stack.emplace_back(it->get(), 0);
    while (!stack.empty()) {
        auto [n, depth] = stack.back();
        stack.pop_back();
        const QString pad(2 * depth, QLatin1Char(' '));
        switch (n->nodeType()) {
        case ntText: lines << pad + jsonString(n->nodeValue()); break;
        case ntComment: lines << pad + "<!--" + jsonString(n->nodeValue()) + "-->"; break;
        // The value is cut at its first space, so only the name of the doctype is compared.
        case ntDocType: lines << pad + "<!DOCTYPE " + n->nodeValue().section(' ', 0, 0) + ">"; break;
        case ntElement: {
            auto* e = static_cast<const THTMLElement*>(n);
            QString line = pad + "<" + e->qualifiedName();
            for (const auto& a : e->attributes()) line += " " + a.name + "=" + jsonString(a.value);
            lines << line + ">";
            for (auto it = n->childNodes().rbegin(); it != n->childNodes().rend(); ++it)
                stack.emplace_back(it->get(), depth + 1);
            break;
        }
        default: lines << pad + "?" + n->nodeValue(); break;
        }
    }
    return lines.join('\n');
}

QString nodeProgram()
{
    const QString node = QStandardPaths::findExecutable("node");
    return node.isEmpty() ? QStandardPaths::findExecutable("nodejs") : node;
}

// parse5 over the files, started at once and read when asked (so that it
// runs beside our own parse): dumps, or with hash their SHA-1, by file name.
class Parse5Run {
public:
    Parse5Run(const QStringList& files, bool hash)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Lets the script find the parse5 package in the system's module folder, whatever the
        // caller's environment holds.
        env.insert("NODE_PATH", "/usr/share/nodejs");
        process_.setProcessEnvironment(env);
        QStringList args{qEnvironmentVariable("WEBBROWSER_TEST_DIR") + "/parse5_dump.js"};
        if (hash) args << "--hash";
        process_.start(nodeProgram(), args + files);
    }
    // Blocks for up to ten minutes. On a timeout or a non-zero exit it puts the error output in
    // why and returns an empty hash, which callers notice by its size. Call it once per run,
    // because reading takes the output away.
    QHash<QString, QString> result(QString& why)
    {
        QHash<QString, QString> r;
        if (!process_.waitForFinished(600000) || process_.exitCode() != 0) {
            why = "parse5 failed: " + QString::fromUtf8(process_.readAllStandardError());
            return r;
        }
        const QStringList parts =
            QString::fromUtf8(process_.readAllStandardOutput()).split("#file ", Qt::SkipEmptyParts);
        for (const QString& part : parts) {
            const int nl = part.indexOf('\n');
            QString body = part.mid(nl + 1);
            // The closing newline goes, as dumpTree joins its lines without one and the two must
            // be equal to the character.
            if (body.endsWith('\n')) body.chop(1);
            r.insert(part.left(nl), body);
        }
        return r;
    }

private:
    QProcess process_;
};

bool havePeer(QString& why)
{
    if (nodeProgram().isEmpty() || !QFile::exists("/usr/share/nodejs/parse5/package.json")) {
        why = "node or node-parse5 is not installed (scripts/install-deps.sh)";
        return false;
    }
    return true;
}

QString sha1(const QString& dump)
{
    return QString::fromLatin1(QCryptographicHash::hash(dump.toUtf8(), QCryptographicHash::Sha1).toHex());
}

QStringList docPages()
{
    QStringList files;
    QDirIterator it(kDocs, {"*.html"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) files << it.next();
    // Directory order is not defined, and each shard is a process that builds this list for
    // itself. Without the sort, shards could disagree on the order and skip or repeat pages.
    files.sort();
    return files;
}

QString firstDifference(const QString& a, const QString& b)
{
    const QStringList la = a.split('\n'), lb = b.split('\n');
    // value(i) gives an empty string past the end, so the shorter dump needs no special case. Both
    // texts go into one arg call, so that a "%3" in page text is not taken for a placeholder.
    for (int i = 0; i < std::max(la.size(), lb.size()); ++i)
        if (la.value(i) != lb.value(i))
            return QString("line %1:\n  ours:   %2\n  parse5: %3")
                .arg(i + 1)
                .arg(la.value(i).left(200), lb.value(i).left(200));
    return QString();
}
} // namespace

// The pages are checked in shards, one process each (the suite is isolated),
// so that ctest spreads them over the processors.
constexpr int kShards = 8;

// Returns void because the skip and ASSERT macros leave the function with a plain return.
void checkShard(int shard)
{
    const QStringList all = docPages();
    if (all.isEmpty()) GTEST_SKIP() << "python3.11-doc is not installed (scripts/install-deps.sh)";
    QString why;
    if (!havePeer(why)) GTEST_SKIP() << why.toStdString();
    ASSERT_GE(all.size(), 500);
    QStringList pages;
    // Shard 3 takes pages 3, 11, 19 and so on, so the eight shards together cover each page once.
    for (int i = shard; i < all.size(); i += kShards) pages << all[i];
    Parse5Run originals(pages, true);
    // Our tree of each page, and our HTML5 markup of it for parse5 to read back.
    QTemporaryDir out;
    QStringList written, ourHashes;
    for (const QString& page : pages) {
        QFile f(page);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        auto doc = THTMLDocument::create();
        QString error;
        ASSERT_EQ(doc->loadFromBytes(f.readAll(), &error), S_OK) << page.toStdString() << ": " << error.toStdString();
        ourHashes << sha1(dumpTree(doc.get()));
        // Numbered names keep pages with the same file name in different folders from overwriting
        // each other.
        const QString copy = out.filePath(QString::number(written.size()) + ".html");
        QFile w(copy);
        ASSERT_TRUE(w.open(QIODevice::WriteOnly));
        w.write(THTMLWriter::write(doc.get(), hdHTML5, true).toUtf8());
        written << copy;
    }
    // The copies are complete on disk by now, as each QFile closed at the end of its pass through
    // the loop.
    Parse5Run again(written, true);
    const auto theirs = originals.result(why);
    ASSERT_EQ(theirs.size(), pages.size()) << why.toStdString();
    const auto back = again.result(why);
    ASSERT_EQ(back.size(), written.size()) << why.toStdString();
    // Where a tree differs, the first differing line of the two dumps.
    auto explain = [&why](const QString& file, const QString& ours) {
        const auto full = Parse5Run({file}, false).result(why);
        return file.toStdString() + ": " + firstDifference(ours, full.value(file)).toStdString();
    };
    int differing = 0, changed = 0;
    for (int i = 0; i < pages.size(); ++i) {
        // The counter rises just for a mismatch, and the first three are explained. A page absent
        // from the peer's answer gives an empty string and so counts as a mismatch. The page is
        // parsed again because only its hash was kept.
        if (theirs.value(pages[i]) != ourHashes[i] && ++differing <= 3) {
            QFile f(pages[i]);
            f.open(QIODevice::ReadOnly);
            auto doc = THTMLDocument::create();
            doc->loadFromBytes(f.readAll());
            ADD_FAILURE() << explain(pages[i], dumpTree(doc.get()));
        }
        // The copy is held against our tree of the original page, so this tests what the writer
        // lost or altered.
        if (back.value(written[i]) != ourHashes[i] && ++changed <= 3) {
            QFile f(pages[i]);
            f.open(QIODevice::ReadOnly);
            auto doc = THTMLDocument::create();
            doc->loadFromBytes(f.readAll());
            ADD_FAILURE() << "written again: " << explain(written[i], dumpTree(doc.get()));
        }
    }
    EXPECT_EQ(differing, 0);
    EXPECT_EQ(changed, 0);
}

// The digit is pasted into the test name, so it must be a literal. Another shard needs a line
// below as well as a new kShards.
#define KX_PARSE5_SHARD(n)                                                                                             \
    TEST(ParserPeers, Parse5OverThePythonDocumentation##n) { checkShard(n); }
KX_PARSE5_SHARD(0)
KX_PARSE5_SHARD(1)
KX_PARSE5_SHARD(2)
KX_PARSE5_SHARD(3)
KX_PARSE5_SHARD(4)
KX_PARSE5_SHARD(5)
KX_PARSE5_SHARD(6)
KX_PARSE5_SHARD(7)
static_assert(kShards == 8, "one case per shard");

TEST(ParserPeers, HeadlessChromium)
{
    QString chromium;
    for (const char* name : {"chromium", "chromium-browser", "google-chrome"})
        if (chromium.isEmpty()) chromium = QStandardPaths::findExecutable(name);
    if (chromium.isEmpty()) GTEST_SKIP() << "chromium is not installed: the second engine's cases are skipped";
    const QStringList pages = docPages().mid(0, 5);
    if (pages.isEmpty()) GTEST_SKIP() << "python3.11-doc is not installed (scripts/install-deps.sh)";
    QTemporaryDir profile;
    for (const QString& page : pages) {
        QProcess p;
        // Scripts are off so that the dumped tree is the parser's work and not the page's own
        // changes.
        p.start(chromium, {"--headless", "--disable-gpu", "--no-sandbox", "--blink-settings=scriptEnabled=false",
                           "--user-data-dir=" + profile.path(), "--dump-dom", QUrl::fromLocalFile(page).toString()});
        ASSERT_TRUE(p.waitForFinished(120000));
        auto theirs = THTMLDocument::create();
        // Chromium answers with markup, not a tree, so our parser reads that too. The comparison
        // is between our tree of the source and our tree of Chromium's output.
        ASSERT_EQ(theirs->loadFromBytes(p.readAllStandardOutput()), S_OK);
        QFile f(page);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        auto doc = THTMLDocument::create();
        ASSERT_EQ(doc->loadFromBytes(f.readAll()), S_OK);
        EXPECT_EQ(dumpTree(doc.get()), dumpTree(theirs.get())) << page.toStdString();
    }
}
