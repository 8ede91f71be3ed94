// The repository against real TMX tools: files that translate-toolkit's TMX
// store writes (two and three languages) load here; what we write loads in
// translate-toolkit and in libxml-tmx-perl's reader with the same units and
// segments, and passes `xmllint --noout --nonet`.
#include "KernelTestSupport.h"

#include "translationkernel/PolyxNewRepositoryEngine.h"

#include <kxtest/QtPrinters.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace repopeertest {

// An absolute path, so PATH is not searched for it; perl, started by bare name below, is looked up
// there.
const QString kPython = QStringLiteral("/usr/bin/python3");

// The program's standard output, or nothing with a test failure when it
// does not end well.
QByteArray run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    // False both on running past the 120 seconds and on a program that could not be started, so
    // the one message stands for either case.
    if (!p.waitForFinished(120000)) {
        ADD_FAILURE() << program.toStdString() << " did not finish";
        return QByteArray();
    }
    // A non-zero exit code fails the test but does not stop it: what was printed is still
    // returned, and callers parse it. The error output is read only when the check fails.
    EXPECT_EQ(p.exitCode(), 0) << program.toStdString() << ": " << p.readAllStandardError().toStdString();
    return p.readAllStandardOutput();
}

// Probes for an optional tool: a missing program, a timeout, a crash or a non-zero exit code all
// give false, without a test failure, so that callers can skip instead.
bool succeeds(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// Writes a TMX file through translate-toolkit's store: argv[1] the file,
// argv[2] a JSON list of units, each a list of [lang, text] pairs.
const QString kToolkitWrite = QStringLiteral(R"(
import json, sys
from translate.storage import tmx
store = tmx.tmxfile(sourcelanguage="en-US")
for unit in json.loads(sys.argv[2]):
    (sl, st), (tl, tt) = unit[0], unit[1]
    store.addtranslation(st, sl, tt, tl, comment="note " + st)
    u = store.units[-1]
    for lang, text in unit[2:]:
        u.xmlelement.append(u.createlanguageNode(lang, text, "target"))
store.savefile(sys.argv[1])
)");

// Dumps a TMX file as translate-toolkit reads it: per unit its tuvs'
// languages and segments.
const QString kToolkitDump = QStringLiteral(R"(
import json, sys
from translate.storage import tmx
store = tmx.tmxfile.parsefile(sys.argv[1])
XML_LANG = "{http://www.w3.org/XML/1998/namespace}lang"
out = []
for u in store.units:
    out.append([[tuv.get(XML_LANG), tuv.find("seg").text or ""] for tuv in u.xmlelement.iterchildren("tuv")])
print(json.dumps(out))
)");

// Each unit becomes an object from language to segment. Keys starting with "-" are left out
// because they are not languages. The order of the languages is lost, so the result has to be
// compared by key.
const QString kPerlDump = QStringLiteral(R"(
use XML::TMX::Reader; use JSON::PP;
my $r = XML::TMX::Reader->new($ARGV[0]); my @o;
$r->for_tu({-verbatim => 1}, sub { my ($tu) = @_; my %h;
  for my $k (keys %$tu) { next if $k =~ /^-/; $h{$k} = $tu->{$k}{-seg}; }
  push @o, \%h; return undef; });
print JSON::PP->new->utf8->canonical->encode(\@o);
)");

using Unit = QList<QPair<QString, QString>>;

// The records in body order with every language's text, line breaks as LF.
QList<Unit> unitsOf(const QList<QList<QString>>& texts, const QStringList& langs)
{
    QList<Unit> out;
    for (const auto& rec : texts) {
        Unit u;
        // An empty text gives no pair, so the second record of kTexts yields two pairs, not three.
        // Each record needs an entry for every language, as rec[i] goes by position. Line breaks
        // are compared as LF because an XML parser turns a literal CR LF into LF on reading.
        for (int i = 0; i < langs.size(); ++i)
            if (!rec[i].isEmpty())
                u << qMakePair(langs[i], QString(rec[i]).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        out << u;
    }
    return out;
}

// The order matches the columns of kTexts. The first entry is the source language that
// kToolkitWrite names and the one searched by below.
const QStringList kLangs{QStringLiteral("en-US"), QStringLiteral("de-DE"), QStringLiteral("fr-FR")};
// The first and last records share the source "Open" but differ in their translations, so a source
// text alone does not identify a record.
const QList<QList<QString>> kTexts{
    {QStringLiteral("Open"), QStringLiteral("Öffnen"), QStringLiteral("Ouvrir")},
    {QStringLiteral("Save & <close>"), QStringLiteral("Sichern & <schließen>"), QStringLiteral("")},
    {QStringLiteral("Two\r\nlines"), QStringLiteral("Zwei\r\nZeilen"), QStringLiteral("Deux\r\nlignes")},
    {QStringLiteral("Open"), QStringLiteral("Aufmachen"), QStringLiteral("Ouvre")},
};

class RepositoryPeers : public ::testing::Test {
protected:
    QString path(const QString& name) const { return dir_.filePath(name); }
    QTemporaryDir dir_;
};

TEST_F(RepositoryPeers, ToolkitFilesLoadHere)
{
    if (!succeeds(kPython, {QStringLiteral("-c"), QStringLiteral("import translate.storage.tmx")}))
        GTEST_SKIP() << "translate-toolkit (python3-translate) is not installed";
    // With 2 the French column is left out; with 3 the script appends it through its unit[2:]
    // loop, after addtranslation has taken the first two pairs.
    for (int langCount : {2, 3}) {
        QJsonArray units;
        for (const auto& rec : kTexts) {
            QJsonArray unit;
            for (int i = 0; i < langCount; ++i) unit.append(QJsonArray{kLangs[i], rec[i]});
            units.append(unit);
        }
        const QString file = path(QStringLiteral("toolkit%1.tmx").arg(langCount));
        run(kPython, {QStringLiteral("-c"), kToolkitWrite, file,
                      QString::fromUtf8(QJsonDocument(units).toJson(QJsonDocument::Compact))});
        IPtr<IPolyxRepository> r(new TPolyxRepository);
        r->Load(file);
        ASSERT_EQ(r->GetLangCount(), langCount);
        // Stops here on a wrong count, since the steps below index kTexts by unit.
        ASSERT_EQ(r->GetRecCount(), kTexts.size());
        // Body order: the tu elements as the toolkit wrote them.
        const Node body = FindChildElement(static_cast<TPolyxRepository*>(r.get())->GetDocument().documentElement(),
                                           QStringLiteral("body"));
        // Counts the nodes from the first tu on and picks the row of kTexts to look for; the texts
        // themselves are compared through the repository's index, not through these nodes.
        int n = 0;
        for (Node tu = FindChildElement(body, QStringLiteral("tu")); tu; tu = tu.nextSibling(), ++n) {
            int pos = -1;
            ASSERT_TRUE(r->SearchText(kTexts[n][0], kLangs[0], pos));
            bool matched = false;
            // Both "Open" records answer to the same search, so rows are tried from pos onwards
            // until one agrees in every language: "Öffnen" for n = 0, "Aufmachen" for n = 3. The
            // walk only goes forward, so pos must not lie behind the wanted row.
            for (int i = pos; i < r->GetRecCount() && !matched; ++i) {
                const auto rec = r->GetIndex(0)->GetR(i);
                bool all = true;
                for (int l = 0; l < langCount; ++l) all = all && rec->Get(kLangs[l]) == kTexts[n][l];
                matched = all;
            }
            EXPECT_TRUE(matched) << n << " of " << langCount;
        }
        // With no tu found the loop would check nothing; n would stay 0 and fail here.
        EXPECT_EQ(n, kTexts.size());
    }
}

TEST_F(RepositoryPeers, OursLoadsInTheToolkitThePerlReaderAndXmllint)
{
    const bool toolkit = succeeds(kPython, {QStringLiteral("-c"), QStringLiteral("import translate.storage.tmx")});
    // Loads the module and runs the trivial program "1", so the exit code tells only whether the
    // module is there.
    const bool perl = succeeds(QStringLiteral("perl"), {QStringLiteral("-MXML::TMX::Reader"), QStringLiteral("-e1")});
    const QString xmllint = QStandardPaths::findExecutable(QStringLiteral("xmllint"));
    // Each tool is checked on its own, so a single installed one is enough to run the test.
    if (!toolkit && !perl && xmllint.isEmpty())
        GTEST_SKIP() << "none of translate-toolkit, libxml-tmx-perl and xmllint is installed";
    // The flag is global; the old value is put back once both rounds are over.
    const bool keep = PolyxRepositoryFormattedXML;
    for (bool formatted : {false, true}) {
        PolyxRepositoryFormattedXML = formatted;
        IPtr<IPolyxRepository> r(new TPolyxRepository);
        for (const auto& rec : kTexts) {
            const auto record = r->AddRecord();
            // The empty French text of the second record is put as well, yet the expected units
            // have no pair for it, so it must not come back as a segment.
            for (int i = 0; i < kLangs.size(); ++i) record->Put(kLangs[i], rec[i]);
            record->SetComment(kLangs[0], QStringLiteral("a note"));
        }
        // The bool prints as 0 or 1, which gives each round its own file.
        const QString file = path(QStringLiteral("ours%1.tmx").arg(formatted));
        r->SaveAs(file);
        const QList<Unit> expected = unitsOf(kTexts, kLangs);
        if (toolkit) {
            // Output that is not valid JSON becomes an empty array, which then fails the
            // comparison with the expected units.
            const QJsonArray got =
                QJsonDocument::fromJson(run(kPython, {QStringLiteral("-c"), kToolkitDump, file})).array();
            QList<Unit> units;
            for (const auto& u : got) {
                Unit unit;
                for (const auto& tuv : u.toArray())
                    unit << qMakePair(tuv.toArray()[0].toString(), tuv.toArray()[1].toString());
                units << unit;
            }
            // Compares lists, so the order of the units and of the languages within each counts
            // too.
            EXPECT_EQ(units, expected) << "formatted " << formatted;
        }
        if (perl) {
            const QJsonArray got =
                QJsonDocument::fromJson(run(QStringLiteral("perl"), {QStringLiteral("-e"), kPerlDump, file})).array();
            ASSERT_EQ(got.size(), expected.size());
            for (int n = 0; n < got.size(); ++n) {
                const QJsonObject tu = got[n].toObject();
                // The loop below looks up only expected languages; the size is what catches an
                // extra one, such as a French entry in the second unit.
                EXPECT_EQ(tu.size(), expected[n].size()) << n;
                for (const auto& [lang, text] : expected[n]) EXPECT_EQ(tu.value(lang).toString(), text) << n;
            }
        }
        if (!xmllint.isEmpty()) {
            QProcess p;
            // Without a validation option this checks that the file is well-formed, not that it
            // follows a DTD; --nonet keeps the parser from fetching anything over the network.
            p.start(xmllint, {QStringLiteral("--noout"), QStringLiteral("--nonet"), file});
            ASSERT_TRUE(p.waitForFinished(60000));
            EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        }
    }
    PolyxRepositoryFormattedXML = keep;
}

} // namespace repopeertest
