// Notes files against translate-toolkit (Debian's python3 and its translate
// package): what we write loads there with the same units, texts, notes and
// alt-trans elements; what it changes loads here; a file it makes from
// scratch has no header group and is refused with the header message.
#include "KernelTestSupport.h"

#include "translationkernel/PolyxNotes.h"

#include "rtl/Exceptions.h"

#include <kxtest/QtPrinters.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

namespace {

// A fixed path rather than a PATH lookup, because the translate package belongs to the system
// interpreter and another python3 found first might not have it.
const QString kPython = QStringLiteral("/usr/bin/python3");

class TPeerNotesFile : public TPolyxCustomNotesFile {
public:
    QString GetExts() const override { return QStringLiteral(".txt"); }
    QString GetType() override { return QStringLiteral("plaintext"); }
};

IPtr<IPolyxNotesFile> newPeerFile() { return IPtr<IPolyxNotesFile>(new TPeerNotesFile); }

// Runs a script of translate-toolkit with the arguments; its standard output.
QByteArray runToolkit(const QString& script, const QStringList& args)
{
    // With -c the extra arguments start at sys.argv[1]. A process that does not start or runs over
    // the limit yields an empty result without a recorded failure, so callers notice it by what is
    // missing; a script that ends with an error is recorded with its stderr. EXPECT is used since
    // ASSERT cannot return from a function with a value.
    QProcess p;
    p.start(kPython, QStringList{QStringLiteral("-c"), script} + args);
    if (!p.waitForFinished(120000)) return QByteArray();
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return p.readAllStandardOutput();
}

// Importing the module tests the interpreter and the package in one step. The exit status is
// checked as well, because the exit code means nothing after a crash.
bool toolkitPresent()
{
    QProcess p;
    p.start(kPython, {QStringLiteral("-c"), QStringLiteral("import translate.storage.xliff")});
    return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// Prints one JSON array with an object for each unit in document order. A missing target is None
// in Python and is turned into an empty string, so the C++ side can compare strings throughout.
const QString kDump = QStringLiteral(R"(
import json, sys
from translate.storage import xliff
st = xliff.xlifffile.parsefile(sys.argv[1])
out = []
for u in st.units:
    out.append({"id": u.xmlelement.get("id"), "source": u.source, "target": u.target or "",
                "notes": u.getnotes(),
                "alt": [[a.source or "", a.target or ""] for a in u.getalttrans()]})
print(json.dumps(out))
)");

// The toolkit reads units without xml:space="preserve" with their white
// space runs collapsed to one blank, as XLIFF allows.
QString lf(const QString& s) { return s.simplified(); }

class NotesPeerTest : public ::testing::Test {
protected:
    // A skip raised in SetUp keeps the test body from running, so machines without the toolkit
    // report skipped tests instead of failures.
    void SetUp() override
    {
        if (!toolkitPresent()) GTEST_SKIP() << "translate-toolkit (python3-translate) is not installed";
    }
    QString path(const QString& name) const { return dir_.filePath(name); }
    QTemporaryDir dir_;
};

// Writes three items in both modes and compares the toolkit's reading with the items still in
// memory, so errors shared by our own writer and reader cannot cancel out.
TEST_F(NotesPeerTest, OursLoadsThereWithTheSameUnits)
{
    for (bool formatted : {true, false}) {
        const bool keep = PolyxNotesFormattedXML;
        PolyxNotesFormattedXML = formatted;
        auto f = newPeerFile();
        f->GetStats()->SetOrigLCID(0x409);
        f->GetStats()->SetXlatLCID(0x407);
        f->GetStats()->SetOrigFileName(QStringLiteral("res\\a.rc"));
        // The last field is the number of history entries to create. The texts cover markup
        // characters, a line break, a tab, a non-ASCII letter and a translation equal to its
        // original.
        const struct {
            const char *id, *orig, *xlat, *comment;
            int history;
        } rows[] = {
            {"S1", "Open <file> & \"save\"", "\u00d6ffnen\r\nSpeichern", "menu", 3},
            {"S2", "Same", "Same", "", 0},
            {"S3", "Tab\there", "Tabulator", "two\r\nlines", 1},
        };
        for (const auto& r : rows) {
            auto item = f->CreateNotesItem();
            item->SetID(QString::fromLatin1(r.id));
            item->SetOrigText(QString::fromUtf8(r.orig));
            item->SetXlatText(QString::fromUtf8(r.xlat));
            item->SetComment(QString::fromUtf8(r.comment));
            // Each pass sets a pair and moves it to the history, so three passes leave old2, old1,
            // old0 from index 0 on.
            for (int h = 0; h < r.history; ++h) {
                item->SetOrigText(QStringLiteral("old%1").arg(h));
                item->SetXlatText(QStringLiteral("alt%1").arg(h));
                item->MoveCurrentToHistory(QString());
            }
            // The history loop overwrote the current texts with old and alt values, so the real
            // pair has to be set again before the item is added.
            item->SetOrigText(QString::fromUtf8(r.orig));
            item->SetXlatText(QString::fromUtf8(r.xlat));
            f->GetItems()->Add(IPtr<IInterface>(item));
        }
        f->SaveAs(path(QStringLiteral("ours.xlf")));
        f->Save(); // a second save of the same document
        PolyxNotesFormattedXML = keep;

        // If the toolkit gave no output, the parsed array is empty and the size check below stops
        // the test.
        const QJsonArray units = QJsonDocument::fromJson(runToolkit(kDump, {path(QStringLiteral("ours.xlf"))})).array();
        ASSERT_EQ(units.size(), 3) << formatted;
        for (int i = 0; i < 3; ++i) {
            const QJsonObject u = units[i].toObject();
            const auto item = f->GetItems()->GetI(i);
            EXPECT_EQ(u[QStringLiteral("id")].toString(), item->GetID());
            // Our side is collapsed in the same way before comparing: "Tab\there" in memory
            // matches "Tab here" from the toolkit.
            EXPECT_EQ(u[QStringLiteral("source")].toString(), lf(item->GetOrigText()));
            // An equal translation is not written, so S2 has no target in the file and the dump
            // reports an empty string for it.
            const QString target = item->GetXlatText() == item->GetOrigText() ? QString() : lf(item->GetXlatText());
            EXPECT_EQ(u[QStringLiteral("target")].toString(), target) << i;
            EXPECT_EQ(u[QStringLiteral("notes")].toString(), lf(item->GetComment())) << i;
            const QJsonArray alt = u[QStringLiteral("alt")].toArray();
            // The file was saved twice from one document; a save that appended history instead of
            // replacing it would give S1 six entries here instead of three.
            ASSERT_EQ(alt.size(), rows[i].history) << i;
            for (int h = 0; h < alt.size(); ++h) {
                // Newest first: entry 0 is the last one moved to the history.
                EXPECT_EQ(alt[h].toArray()[0].toString(), item->GetPrevOrigText(h)) << i << " " << h;
                EXPECT_EQ(alt[h].toArray()[1].toString(), item->GetPrevXlatText(h)) << i << " " << h;
            }
        }
    }
}

TEST_F(NotesPeerTest, ChangesMadeThereLoadHere)
{
    auto f = newPeerFile();
    f->GetStats()->SetOrigLCID(0x409);
    f->GetStats()->SetXlatLCID(0x40C);
    for (const char* id : {"A", "B"}) {
        auto item = f->CreateNotesItem();
        item->SetID(QString::fromLatin1(id));
        item->SetOrigText(QStringLiteral("text ") + QString::fromLatin1(id));
        // Equal texts mean that the saved units have no target, so the toolkit has to create the
        // elements that are read back below.
        item->SetXlatText(item->GetOrigText());
        f->GetItems()->Add(IPtr<IInterface>(item));
    }
    f->SaveAs(path(QStringLiteral("n.xlf")));
    // The script rewrites the file under the same name. It adds both targets and a note whose
    // origin is "translator", and that note must load as the comment of B.
    runToolkit(QStringLiteral(R"(
import sys
from translate.storage import xliff
st = xliff.xlifffile.parsefile(sys.argv[1])
st.units[0].target = "texte A"
st.units[1].target = "texte B"
st.units[1].addnote("checked by the toolkit", origin="translator")
st.savefile(sys.argv[1])
)"),
               {path(QStringLiteral("n.xlf"))});
    // A new object is needed, since the first still holds the texts from before the change.
    auto g = newPeerFile();
    g->Open(path(QStringLiteral("n.xlf")));
    const auto items = g->GetItems();
    ASSERT_EQ(items->GetCount(), 2);
    EXPECT_EQ(items->GetI(0)->GetXlatText(), QStringLiteral("texte A"));
    EXPECT_EQ(items->GetI(1)->GetXlatText(), QStringLiteral("texte B"));
    EXPECT_EQ(items->GetI(1)->GetComment(), QStringLiteral("checked by the toolkit"));
    // Our save of the changed file keeps the changes.
    g->Save();
    auto h = newPeerFile();
    h->Open(path(QStringLiteral("n.xlf")));
    EXPECT_EQ(h->GetItems()->GetI(1)->GetXlatText(), QStringLiteral("texte B"));
}

// The toolkit writes valid languages and a unit but not the PolyxHeaderProp group, and Open
// insists on that group. The message must name the full path.
TEST_F(NotesPeerTest, AFileMadeThereFromScratchHasNoHeader)
{
    runToolkit(QStringLiteral(R"(
import sys
from translate.storage import xliff
st = xliff.xlifffile()
st.sourcelanguage = "en-US"
st.targetlanguage = "fr-FR"
u = st.addsourceunit("hello")
u.target = "bonjour"
st.savefile(sys.argv[1])
)"),
               {path(QStringLiteral("s.xlf"))});
    auto f = newPeerFile();
    try {
        f->Open(path(QStringLiteral("s.xlf")));
        ADD_FAILURE() << "opened";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(),
                  QStringLiteral("Header is either missing or incorrect: %1").arg(path(QStringLiteral("s.xlf"))));
    }
    // The object had no file before, so the failed Open must not leave the refused name behind.
    EXPECT_TRUE(f->GetFileName().isEmpty());
}

} // namespace
