// The tokenizer over real sources: the C headers under /usr/include (the
// identifiers outside comments, literals and directive lines equal those of
// `gcc -fpreprocessed -dD -E`, which strips the comments and keeps the
// directives and the source's lines, so that the directive lines found in
// the source can be set aside in its output too), and the Pascal sources
// of fpc-source-3.2.2 (no false EQuoteError).  The headers are fed with
// CR LF line ends, as the tools' files have them.
//
// By default a spread sample of each corpus; KX_TOKENIZER_CORPUS=all takes
// every file.
#include "KernelTestSupport.h"

#include "translationkernel/PolyxZazaRaze.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <set>

namespace {

bool zrcIdentStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool zrcIdentChar(char c) { return zrcIdentStart(c) || (c >= '0' && c <= '9'); }

QStringList corpusFiles(const QString& root, const QStringList& patterns, const QString& skip, int sample)
{
    // One file of the corpus, named in the variable, for a closer look.
    const QString one = qEnvironmentVariable("KX_TOKENIZER_CORPUS");
    if (one.startsWith(root + QLatin1Char('/')) && QFileInfo(one).isFile()) return {one};
    QStringList all;
    QDirIterator it(root, patterns, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString f = it.next();
        if (skip.isEmpty() || !f.contains(skip)) all << f;
    }
    all.sort();
    if (qEnvironmentVariable("KX_TOKENIZER_CORPUS") == QStringLiteral("all") || all.size() <= sample) return all;
    QStringList picked;
    for (int i = 0; i < sample; ++i) picked << all[static_cast<qsizetype>(i) * all.size() / sample];
    return picked;
}

// Lines (1-based) that belong to a directive of the C source: the logical
// line from its "#" through backslash continuations, and a block comment
// that starts in it.
std::set<int> directiveLines(const QByteArray& s)
{
    std::set<int> lines;
    enum { Code, Str, Chr, Line, Block } st = Code;
    bool inDirective = false;
    bool lineStart = true;
    int line = 1;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const char c = s[i];
        const char n = i + 1 < s.size() ? s[i + 1] : '\0';
        if (inDirective) lines.insert(line);
        if (c == '\n') {
            ++line;
            const bool continued = i > 0 && (s[i - 1] == '\\' || (s[i - 1] == '\r' && i > 1 && s[i - 2] == '\\'));
            if (st == Line && !continued) st = Code;
            if (inDirective && !continued && st != Block) inDirective = false;
            if (st == Str || st == Chr) st = Code;
            lineStart = true;
            continue;
        }
        switch (st) {
        case Code:
            if (c == '#' && lineStart) inDirective = true;
            else if (c == '"') st = Str;
            else if (c == '\'') st = Chr;
            else if (c == '/' && n == '/') st = Line;
            else if (c == '/' && n == '*') {
                st = Block;
                ++i;
            }
            break;
        case Str:
        case Chr:
            if (c == '\\') ++i;
            else if ((st == Str && c == '"') || (st == Chr && c == '\'')) st = Code;
            break;
        case Line: break;
        case Block:
            if (c == '*' && n == '/') {
                st = Code;
                ++i;
            }
            break;
        }
        if (c != ' ' && c != '\t' && c != '\r') lineStart = false;
    }
    return lines;
}

// Identifiers of gcc's comment-free text outside literals and outside the
// source's directive lines.  gcc keeps the source's lines one to one (no
// splicing) and says where it skips blank lines with a line marker, so each
// output line is matched to its source line through the markers.
QByteArrayList gccIdentifiers(const QByteArray& out, const std::set<int>& directive)
{
    QByteArrayList ids;
    const QList<QByteArray> lines = out.split('\n');
    int sourceLine = 1;
    for (const QByteArray& line : lines) {
        const int at = sourceLine++;
        if (line.startsWith("# ") && line.size() > 2 && line[2] >= '0' && line[2] <= '9') {
            sourceLine = line.mid(2, line.indexOf(' ', 2) - 2).toInt();
            continue;
        }
        if (directive.count(at) || line.trimmed().startsWith('#')) continue;
        for (qsizetype i = 0; i < line.size();) {
            const char c = line[i];
            if (c == '"' && i > 0 && line[i - 1] == 'R') {
                // A raw string (the corpus has them on one line).
                const qsizetype open = line.indexOf('(', i);
                const QByteArray close = ')' + line.mid(i + 1, open - i - 1) + '"';
                const qsizetype end = open < 0 ? -1 : line.indexOf(close, open);
                i = end < 0 ? line.size() : end + close.size();
            } else if (c == '\'' && i > 0 && line[i - 1] >= '0' && line[i - 1] <= '9' && i + 1 < line.size()
                       && zrcIdentChar(line[i + 1])) {
                ++i; // a digit separator
            } else if (c == '"' || c == '\'') {
                ++i;
                while (i < line.size() && line[i] != c) i += line[i] == '\\' ? 2 : 1;
                ++i;
            } else if (zrcIdentChar(c)) {
                const qsizetype s = i;
                while (i < line.size() && zrcIdentChar(line[i])) ++i;
                if (zrcIdentStart(line[s])) ids << line.mid(s, i - s);
            } else {
                ++i;
            }
        }
    }
    return ids;
}

TEST(ZazaRazeCorpus, CHeadersGiveGccsIdentifiers)
{
    const QString gcc = QStandardPaths::findExecutable(QStringLiteral("gcc"));
    if (gcc.isEmpty()) GTEST_SKIP() << "gcc is not installed";
    const QStringList files =
        corpusFiles(QStringLiteral("/usr/include"), {QStringLiteral("*.h")}, QStringLiteral("/c++/"), 60);
    ASSERT_FALSE(files.isEmpty());
    int compared = 0;
    qsizetype identifiers = 0;
    for (const QString& file : files) {
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly)) continue;
        QByteArray text = f.readAll();
        if (text.contains('\r') || text.contains('\0')) continue;
        QProcess p;
        p.start(gcc, {QStringLiteral("-fpreprocessed"), QStringLiteral("-dD"), QStringLiteral("-E"),
                      QStringLiteral("-x"), QStringLiteral("c"), file});
        ASSERT_TRUE(p.waitForFinished(60000));
        // Not a header gcc reads on its own, or one whose literals continue
        // over backslashed line ends, which gcc leaves unspliced here.
        if (p.exitCode() != 0 || p.readAllStandardError().contains("missing terminating")) continue;
        const std::set<int> skipLines = directiveLines(text);
        const QByteArrayList expected = gccIdentifiers(p.readAllStandardOutput(), skipLines);

        TZazaRazeer z;
        const QByteArray crlf = QByteArray(text).replace("\n", "\r\n");
        ASSERT_NE(z.InitParser(QStringLiteral("x.h"), false, crlf.constData()), nullptr);
        QByteArrayList found;
        try {
            while (z.NextToken(1, false, false, false)) {
                if (z.TokenType() == ttIdentifier && zrcIdentStart(z.CurrToken()[0])
                    && !skipLines.count(z.TokenLineNum()))
                    found << z.CurrToken();
            }
        } catch (const EQuoteError& e) {
            ADD_FAILURE() << file.toStdString() << ": " << e.Message().toStdString();
            continue;
        }
        if (found != expected) {
            // The first place the lists part, with a little context.
            qsizetype at = 0;
            while (at < found.size() && at < expected.size() && found[at] == expected[at]) ++at;
            ADD_FAILURE() << file.toStdString() << ": identifier " << at << " differs; ours "
                          << found.mid(qMax<qsizetype>(0, at - 3), 8).join(' ').toStdString() << " | gcc's "
                          << expected.mid(qMax<qsizetype>(0, at - 3), 8).join(' ').toStdString();
        }
        ++compared;
        identifiers += expected.size();
    }
    EXPECT_GT(compared, files.size() / 2);
    EXPECT_GT(identifiers, 10 * compared); // the lists compared are not empty ones
}

TEST(ZazaRazeCorpus, PascalSourcesParseWithoutQuoteErrors)
{
    const QString root = QStringLiteral("/usr/share/fpcsrc/3.2.2");
    if (!QFile::exists(root)) GTEST_SKIP() << "fpc-source-3.2.2 is not installed";
    const QStringList files =
        corpusFiles(root, {QStringLiteral("*.pas"), QStringLiteral("*.pp"), QStringLiteral("*.inc")}, QString(), 300);
    // Files that do hold a literal cut by a line end, in code that fpc skips
    // (a conditional section or a nested brace comment, which fpc's own mode
    // allows and the tools' Pascal does not): the error is a true one.
    const QHash<QString, int> trueErrors{
        {QStringLiteral("compiler/cpid.pas"), 55},
        {QStringLiteral("packages/fcl-image/src/fpwritetiff.pas"), 582},
        {QStringLiteral("packages/pasjpeg/examples/wrjpgcom.pas"), 517},
        {QStringLiteral("packages/winunits-base/src/shlobj.pp"), 2161},
    };
    int parsed = 0;
    for (const QString& file : files) {
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly)) continue;
        const QByteArray text = f.readAll();
        if (text.contains('\0')) continue;
        TZazaRazeer z;
        ASSERT_NE(z.InitParser(QStringLiteral("x.pas"), true, text.constData()), nullptr);
        int tokens = 0;
        const int expectedLine = trueErrors.value(file.mid(root.size() + 1), 0);
        try {
            while (z.NextToken(1, false, false, false)) ++tokens;
            EXPECT_EQ(expectedLine, 0) << file.toStdString() << ": the unterminated literal was not found";
        } catch (const EQuoteError& e) {
            if (expectedLine == 0) ADD_FAILURE() << file.toStdString() << ": " << e.Message().toStdString();
            else EXPECT_EQ(z.TokenLineNum(), expectedLine) << file.toStdString();
        }
        ++parsed;
    }
    EXPECT_EQ(parsed, files.size());
}

} // namespace
