// The document builder on real pages: sgml-data's HTML 4.01 examples, which
// opensp's onsgmls finds valid, build without nesting, element or stray
// close-tag reports; copies with one fault each, which onsgmls reports too,
// raise the code of that fault.  The Python documentation pages build with
// warnings on.
#include "BuilderFixture.h"

#include <QBuffer>
#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

const QString kExamples = QStringLiteral("/usr/share/doc/sgml-data/examples");
const QString kDocs = QStringLiteral("/usr/share/doc/python3.11/html");

// Returns an empty array when the file can't be opened, because the EXPECT records the failure
// without stopping. In the seeded-fault test each replacement on an empty page then leaves it
// empty, so ASSERT_NE ends that test.
QByteArray readFile(const QString& Path)
{
    QFile f(Path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << Path.toStdString();
    return f.readAll();
}

// With -s onsgmls parses without printing its normal output, leaving just the complaints on
// standard error, so an empty result stands for a valid page. It is also empty when the program
// could not start; the EXPECT on waitForFinished is what tells the two apart.
QString onsgmlsErrors(const QString& Path)
{
    QProcess p;
    p.start(QStringLiteral("onsgmls"), {QStringLiteral("-s"), Path});
    EXPECT_TRUE(p.waitForFinished(60000)) << "onsgmls (opensp) runs";
    return QString::fromLocal8Bit(p.readAllStandardError());
}

class BuilderPeerTest : public BuilderTest {
protected:
    // Clears the reports before parsing so that those of an earlier page don't mix with this
    // one's. The result is a set of me... bits, to be tested with a mask. The builder is shared
    // within a test: its DOM is that of the page built last.
    int buildFile(const QString& Path)
    {
        QFile f(Path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        reports.clear();
        builder.BuildDOM(&f, Path);
        return builder.Errors();
    }
};

TEST_F(BuilderPeerTest, ValidExamplesBuildCleanAndEachSeededFaultIsReported)
{
    const QStringList examples =
        QDir(kExamples).entryList({QStringLiteral("html-4.01*.html")}, QDir::Files, QDir::Name);
    if (examples.isEmpty()) GTEST_SKIP() << "sgml-data is not installed (" << kExamples.toStdString() << ")";
    if (QStandardPaths::findExecutable(QStringLiteral("onsgmls")).isEmpty()) GTEST_SKIP() << "opensp is not installed";
    builder.SetGenerateWarnings(true);
    // A different number of examples stops the test here, before the loop could pass on fewer
    // pages than expected.
    ASSERT_EQ(examples.size(), 3);
    for (const QString& name : examples) {
        const QString path = kExamples + QLatin1Char('/') + name;
        SCOPED_TRACE(path.toStdString());
        EXPECT_EQ(onsgmlsErrors(path), QString());
        const int errors = buildFile(path);
        // Just these three bits must be clear; warnings are on, and other codes may be set on a
        // valid page.
        EXPECT_EQ(errors & (meUnsupportedElement | meBadNesting | meUnexpectedCloseTag), 0)
            << messages().join(u'|').toStdString();
        // Guards the mask check above, which a build that produced no nodes would pass too.
        EXPECT_GT(builder.DOM().Root()->ChildCount(), 1);
    }

    const QByteArray page = readFile(kExamples + QStringLiteral("/html-4.01.html"));
    // Each entry works on its own copy, since replace() edits in place, and it changes every
    // match: the duplicate id goes on the h1 and on each plain <p>.
    const struct {
        const char* fault;
        QByteArray text;
        int code;
    } faults[] = {
        {"an unclosed comment", QByteArray(page).replace("</body>", "<!-- never closed\n</body>"), meUnclosedComment},
        {"a stray end tag", QByteArray(page).replace("<hr>", "</em><hr>"), meUnexpectedCloseTag},
        {"an unknown attribute value", QByteArray(page).replace("<p>", "<p dir=\"sideways\">"),
         meUnknownAttributeValue},
        {"a duplicate id", QByteArray(page).replace("<h1>", "<h1 id=\"top\">").replace("<p>", "<p id=\"top\">"),
         meDuplicateID},
        {"a missing close tag", QByteArray(page).replace("</a>", ""), meMissingCloseTag},
        {"a block inside an inline element", QByteArray(page).replace("This is", "<em><div>x</div></em>This is"),
         meBadNesting},
    };
    QTemporaryDir dir;
    for (const auto& f : faults) {
        SCOPED_TRACE(f.fault);
        // A replacement that finds nothing returns the page as it was, still valid; this catches
        // it before the checks below mislead.
        ASSERT_NE(f.text, page);
        const QString path = dir.path() + QStringLiteral("/faulty.html");
        QFile out(path);
        // All faults reuse one path, so the former text has to be truncated. Closing the file
        // before onsgmls starts flushes it for that separate process.
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(f.text);
        out.close();
        EXPECT_NE(onsgmlsErrors(path), QString());
        // Looks for the seeded code alone, as one fault may raise others along with it.
        EXPECT_TRUE(buildFile(path) & f.code) << builder.Errors() << " " << messages().join(u'|').toStdString();
    }
}

TEST_F(BuilderPeerTest, PythonDocumentationPagesBuildWithWarnings)
{
    if (!QDir(kDocs).exists()) GTEST_SKIP() << "python3.11-doc is not installed (" << kDocs.toStdString() << ")";
    builder.SetGenerateWarnings(true);
    builder.SetPreserveFormatting(true);
    builder.SetDOMEncoding(deEncode);
    QStringList pages;
    // The empty first entry stands for the documentation's top folder.
    for (const QString& sub : {QString(), QStringLiteral("/library"), QStringLiteral("/tutorial")})
        for (const QString& f : QDir(kDocs + sub).entryList({QStringLiteral("*.html")}, QDir::Files, QDir::Name))
            pages << kDocs + sub + QLatin1Char('/') + f;
    // Tied to the step of ten and the final count: 101 pages give indexes 0, 10, up to 100, which
    // is 11 builds, just above the 10 required below.
    ASSERT_GT(pages.size(), 100);
    int built = 0;
    // Every tenth page: a spread of the documentation in reasonable time.
    for (int i = 0; i < pages.size(); i += 10) {
        SCOPED_TRACE(pages[i].toStdString());
        EXPECT_NO_THROW(buildFile(pages[i]));
        EXPECT_GT(builder.DOM().Root()->ChildCount(), 0);
        ++built;
    }
    EXPECT_GT(built, 10);
}

} // namespace

#include "webpagedesigner/MLDOMUtils.h"

namespace {

// The formatter on sgml-data's examples and the Python documentation's
// top-level pages: formatting the formatted page again gives the same
// bytes, and pre, textarea and script content is kept.
TEST_F(BuilderPeerTest, FormattingRealPagesIsStable)
{
    QStringList pages;
    for (const QString& f : QDir(kExamples).entryList({QStringLiteral("html-4.01*.html")}, QDir::Files, QDir::Name))
        pages << kExamples + QLatin1Char('/') + f;
    if (pages.isEmpty()) GTEST_SKIP() << "sgml-data is not installed (" << kExamples.toStdString() << ")";
    // Remembered so that the size check below can tell whether the second folder added any page.
    const int examples = int(pages.size());
    for (const QString& f : QDir(kDocs).entryList({QStringLiteral("*.html")}, QDir::Files, QDir::Name))
        pages << kDocs + QLatin1Char('/') + f;
    if (pages.size() == examples) GTEST_SKIP() << "python3.11-doc is not installed (" << kDocs.toStdString() << ")";
    for (const QString& path : pages) {
        SCOPED_TRACE(path.toStdString());
        buildFile(path);
        // Gathered before the DOM is rebuilt from the formatted bytes. An element counts only if
        // its single child is text, so an empty script or a pre with inner markup is passed over;
        // testing ChildCount first keeps first() off an empty list.
        QStringList raw;
        for (const char* kind : {"pre", "textarea", "script"})
            for (const IPtr<IDOMNode>& n :
                 TMLDOMSearch(&builder.DOM()).GetNodesByElementName(QLatin1String(kind), TagTypes({ttOpen})))
                if (n->ChildCount() == 1 && n->Get_Children()->first()->Get_TagType() == ttText)
                    raw << n->Get_Children()->first()->Name();
        // The output is taken now because the formatter reads the builder's DOM, which the second
        // BuildDOM call replaces.
        THTMLFormatter first(&builder.DOM());
        const QByteArray once = first.GetOutput();
        for (const QString& r : raw) EXPECT_TRUE(QString::fromUtf8(once).contains(r)) << r.left(60).toStdString();
        QBuffer again;
        // Must come before open(), as QBuffer ignores setData() while it is open.
        again.setData(once);
        again.open(QIODevice::ReadOnly);
        builder.BuildDOM(&again, path);
        THTMLFormatter second(&builder.DOM());
        const QByteArray twice = second.GetOutput();
        EXPECT_EQ(twice, once);
        // Shows just the first differing line, counted from 1, to keep the failure readable. If
        // one output is merely the start of the other, no line is shown and the EXPECT_EQ above
        // reports it alone.
        if (twice != once) {
            const QList<QByteArray> a = once.split('\n'), b = twice.split('\n');
            for (int i = 0; i < std::min(a.size(), b.size()); ++i)
                if (a[i] != b[i]) {
                    ADD_FAILURE() << "line " << i + 1 << "\n" << a[i].toStdString() << "\n" << b[i].toStdString();
                    break;
                }
        }
    }
}

} // namespace
