// The elements and attributes the provider lists at a caret, against what
// dtdparse's dump of the same DTD allows there (HTML 4.01 loose and XHTML
// 1.0 strict).
#include "CompletionFixture.h"
#include "DTDOracle.h"

namespace {
// Folds both sides of a comparison to lower case, since the HTML DTD's names are looked up in
// upper case and the XHTML ones in lower case. The result is a set, so names that differ only in
// case become one.
QSet<QString> lowered(const QSet<QString>& Names)
{
    QSet<QString> out;
    for (const QString& n : Names) out.insert(n.toLower());
    return out;
}
} // namespace

TEST_F(CompletionRun, ListedElementsAndAttributesFollowDtdparse)
{
    struct Dtd {
        const char* file;
        bool xml;
        const QString& prologue;
    } dtds[] = {{"loose.dtd", false, kLoose}, {"xhtml1-strict.dtd", true, kXhtmlStrict}};
    // Pages with the caret inside the element named first.
    const struct Step {
        const char* element;
        const char* page;
    } steps[] = {
        {"body", "<html><body>\n|\n</body></html>"},
        {"head", "<html><head>\n|\n</head></html>"},
        {"table", "<html><body><table>\n|\n</table></body></html>"},
        {"tr", "<html><body><table><tr>\n|\n</tr></table></body></html>"},
        {"ul", "<html><body><ul>\n|\n</ul></body></html>"},
        {"form", "<html><body><form action=\"x\">\n|\n</form></body></html>"},
        {"p", "<html><body><p>\n|\n</p></body></html>"},
        {"select", "<html><body><form action=\"x\"><p><select>\n|\n</select></p></form></body></html>"},
        {"dl", "<html><body><dl>\n|\n</dl></body></html>"},
    };
    for (const Dtd& d : dtds) {
        SCOPED_TRACE(d.file);
        const Oracle oracle = runDtdparse(schemas, QString::fromLatin1(d.file), d.xml);
        // Stops the test when the dump comes back nearly empty, because the steps below would
        // otherwise compare lists against a DTD that was never really read.
        ASSERT_GT(oracle.elements.size(), 70);
        // The oracle's keys follow the case of the DTD: "body" is looked up as "BODY" for
        // loose.dtd and as "body" for xhtml1-strict.dtd.
        const auto name = [&](const char* e) {
            return d.xml ? QString::fromLatin1(e) : QString::fromLatin1(e).toUpper();
        };
        for (const Step& s : steps) {
            open(QStringLiteral("/w/page.html"), d.prologue + QString::fromLatin1(s.page));
            ASSERT_TRUE(kx::hintwiseRequest(view)) << s.element;
            QSet<QString> listed;
            // The list also offers end tags for open elements; the oracle knows just children, so
            // entries that start with "</" are left out.
            for (const QString& e : kx::hintwiseEntries())
                if (!e.startsWith(QLatin1String("</"))) listed.insert(e.toLower());
            EXPECT_EQ(listed, lowered(offeredChildren(oracle, name(s.element)))) << s.element;
            kx::hintwiseCancel();
            kx::closeAllEditors();

            // The attributes inside its start tag.
            QString tag = QString::fromLatin1(s.page);
            const QString open_ = QLatin1Char('<') + QString::fromLatin1(s.element);
            // Takes the last match, which is the innermost start tag, and steps past the name. For
            // "form" the page becomes <form | action="x">. The old bar goes first because open()
            // takes out a single bar, and a second one would stay in the page as text.
            const qsizetype at = tag.lastIndexOf(open_) + open_.size();
            tag.remove(QLatin1Char('|'));
            tag.insert(at, QStringLiteral(" |"));
            open(QStringLiteral("/w/page.html"), d.prologue + tag);
            ASSERT_TRUE(kx::hintwiseRequest(view)) << s.element << " attributes";
            const QStringList entries = kx::hintwiseEntries();
            const QSet<QString> attributes(entries.cbegin(), entries.cend());
            const auto expected = oracle.attlists.value(name(s.element));
            QSet<QString> names;
            for (auto it = expected.keyBegin(); it != expected.keyEnd(); ++it) names.insert(*it);
            // An attribute written in the tag is not offered again.
            if (QString::fromLatin1(s.page).contains(open_ + QStringLiteral(" action")))
                names.remove(QStringLiteral("action"));
            EXPECT_EQ(lowered(attributes), lowered(names)) << s.element << " attributes";
            kx::hintwiseCancel();
            kx::closeAllEditors();
        }
    }
}
