// The unit info model over real units: units of Debian's fpc-source (a parse
// corpus) give trees whose classes, method bodies and visibility groups
// agree with a line-pattern count of the text, and navigation from a
// method's declaration lands on the line after its body's "begin"; a
// rename and a new method made through the model leave a unit that still
// parses and, for a plain unit, still compiles with Debian's fpc.
#include "ornithworkbenchextras/UnitInfoModel.h"

#include "ExplorerTestSupport.h"

#include "kxtest/FpcSource.h"
#include "kxtest/QtPrinters.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <functional>

using namespace PascalParserNodes;
using PNode = PascalParserNodes::TNode;

namespace {

// KX_FPC_SOURCE, else the newest version installed.
QString uimcCorpusRoot() { return kxtest::fpcSourceRoot(); }

void uimcWalk(PNode* Node, const std::function<void(PNode*)>& Visit)
{
    Visit(Node);
    for (const auto& c : Node->Children()) uimcWalk(c.get(), Visit);
}

// Counts from 1: in "a\nb\nc" the offset 4 has two line ends before it and gives 3. QString::left
// takes a negative offset as the whole text, so -1 gives the last line.
int uimcLineOf(const QString& Text, qsizetype Offset) { return int(Text.left(Offset).count(u'\n')) + 1; }

class UnitInfoModelCorpusTest : public ExplorerTestBase {
protected:
    // Copies a corpus unit into the test's folder and parses the copy, so the installed sources
    // stay as they are. Text receives the very string that was written, which lets offsets from
    // the symbols be used as offsets into it.
    IPtr<TUnitInfoModel> OpenCopy(const QString& Source, QString& Text)
    {
        QFile f(Source);
        // EXPECT and not ASSERT, because ASSERT returns without a value and can't be used in a
        // function that returns one. A unit that can't be opened goes on as an empty text.
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << qPrintable(Source);
        Text = QString::fromUtf8(f.readAll());
        FPath = WriteUnit(QFileInfo(Source).fileName(), Text);
        IPtr<TUnitInfoModel> m(new TUnitInfoModel);
        m->NewModule(MakeModule(FPath));
        m->Parse();
        EXPECT_TRUE(Pasmgr::ParseThread().WaitIdle(10000));
        return m;
    }
    QString FPath;
};

} // namespace

TEST_F(UnitInfoModelCorpusTest, TreesOfCorpusUnitsAgreeWithALineCount)
{
    const QString root = uimcCorpusRoot();
    if (root.isEmpty()) GTEST_SKIP() << "no Free Pascal sources (Debian package fpc-source)";
    // A class declaration starts a line "Name = class(...)" or "Name = class" at its end.
    const QRegularExpression classLine(QStringLiteral(R"(^\s*\w+\s*=\s*class\s*(\(|$|abstract|sealed))"),
                                       QRegularExpression::MultilineOption | QRegularExpression::CaseInsensitiveOption);
    // A method body starts a line "procedure TName.Method".
    const QRegularExpression methodLine(
        QStringLiteral(R"(^\s*(class\s+)?(procedure|function|constructor|destructor)\s+(\w+)\.(\w+))"),
        QRegularExpression::MultilineOption | QRegularExpression::CaseInsensitiveOption);
    // The keyword must stand alone on its line, so a line that mentions one among other text isn't
    // counted.
    const QRegularExpression sectionLine(QStringLiteral(R"(^\s*(strict\s+)?(private|protected|public|published)\s*$)"),
                                         QRegularExpression::MultilineOption
                                             | QRegularExpression::CaseInsensitiveOption);
    for (const char* rel :
         {"packages/fcl-base/src/inifiles.pp", "packages/fcl-json/src/fpjson.pp", "packages/fcl-base/src/custapp.pp"}) {
        SCOPED_TRACE(rel);
        QString text;
        const auto m = OpenCopy(root + u'/' + QLatin1String(rel), text);
        int lineClasses = 0, lineMethods = 0, lineSections = 0;
        for (auto it = classLine.globalMatch(text); it.hasNext(); it.next()) ++lineClasses;
        for (auto it = methodLine.globalMatch(text); it.hasNext(); it.next()) ++lineMethods;
        for (auto it = sectionLine.globalMatch(text); it.hasNext(); it.next()) ++lineSections;
        int classes = 0, groups = 0, bodies = 0;
        // One routine can be met through more than one node, so bodies are counted by symbol
        // pointer.
        QList<const Symbols::TProcSymbol*> seen;
        uimcWalk(m->RootNode(), [&](PNode* n) {
            if (auto* c = dynamic_cast<TClassSymbolNode*>(n)) {
                ++classes;
                // Each class shows a group per visibility it uses, no more than its sections and the part before them.
                for (const auto& k : c->Children()) groups += dynamic_cast<TPascalGroupSymbolNode*>(k.get()) != nullptr;
            }
            // Method bodies: each declaration (overloads through their signatures) once.
            if (auto* p = dynamic_cast<Symbols::TProcSymbol*>(n->Symbol()))
                if (!p->ClassName.isEmpty() && p->ImplStart >= 0 && !seen.contains(p)) {
                    seen << p;
                    ++bodies;
                }
        });
        EXPECT_GT(lineClasses, 0);
        EXPECT_EQ(classes, lineClasses);
        EXPECT_EQ(bodies, lineMethods);
        EXPECT_GT(groups, 0);
        // An upper bound, since two sections of the same visibility in a class share a group and
        // members ahead of the first keyword can add one. A class with such members, then private,
        // public and private again has 3 section lines: 3 groups against a limit of 3 + 1.
        EXPECT_LE(groups, lineSections + classes);

        // Navigation from the first ten declarations with a body lands after their "begin".
        int checked = 0;
        for (auto it = methodLine.globalMatch(text); it.hasNext() && checked < 10;) {
            const auto match = it.next();
            // Group 1 is the optional "class " prefix, and capturedStart is -1 where it is absent.
            // The header thus begins at "class" or at the routine keyword, not at the indentation,
            // and can be compared with ImplStart below.
            const qsizetype header = match.capturedStart(1) >= 0 ? match.capturedStart(1) : match.capturedStart(2);
            const qsizetype begin = text.indexOf(
                QRegularExpression(QStringLiteral(R"(\bbegin\b)"), QRegularExpression::CaseInsensitiveOption), header);
            // A nested routine or an asm block before the first "begin" means that this "begin"
            // may not open the body of the header, so such a method is passed over and does not
            // count towards the ten.
            const QString between = text.mid(match.capturedEnd(0), begin - match.capturedEnd(0));
            if (between.contains(QRegularExpression(QStringLiteral(R"(\b(procedure|function|asm)\b)"),
                                                    QRegularExpression::CaseInsensitiveOption)))
                continue;
            const auto routine = m->Manager()->FindMethodByName(match.captured(3), match.captured(4));
            // Overloads: the body of this header only.
            if (!routine || routine->ImplStart != header || routine->DeclStart < 0
                || routine->DeclStart == routine->ImplStart)
                continue;
            int target = -1, second = -1;
            m->Navigate(int(routine->DeclStart), target, second);
            // Lines are compared here, not offsets. The second Navigate starts from the place just
            // reached and must return exactly to the declaration, so the pair is a round trip.
            EXPECT_EQ(uimcLineOf(text, target), uimcLineOf(text, begin)) << qPrintable(match.captured(0));
            m->Navigate(target, target, second);
            EXPECT_EQ(target, routine->DeclStart) << qPrintable(match.captured(0));
            ++checked;
        }
        // Guards against a loop that skipped every header and so checked nothing.
        EXPECT_GT(checked, 0);
    }
}

TEST_F(UnitInfoModelCorpusTest, ARenameAndANewMethodKeepAUnitThatParsesAndCompiles)
{
    const QString fpc = QStandardPaths::findExecutable(QStringLiteral("fpc"));
    // Besides its declaration, SetCount stands in its body's header, the property's write clause
    // and a call in Step. Each has to follow the rename for the unit to compile.
    const QString unitText = QStringLiteral(R"(unit Tally;

{$mode objfpc}{$H+}

interface

uses Classes;

type
  TTally = class(TPersistent)
  private
    FCount: Integer;
    procedure SetCount(Value: Integer);
  public
    procedure Step;
    property Count: Integer read FCount write SetCount;
  end;

implementation

procedure TTally.SetCount(Value: Integer);
begin
  FCount := Value;
end;

procedure TTally.Step;
begin
  SetCount(FCount + 1);
end;

end.
)");
    const QString path = WriteUnit(QStringLiteral("tally.pas"), unitText);
    IPtr<TUnitInfoModel> m(new TUnitInfoModel);
    m->NewModule(MakeModule(path));
    m->Parse();
    ASSERT_TRUE(Pasmgr::ParseThread().WaitIdle(10000));
    PNode* cls = Path(m->RootNode(), {"Classes", "TTally(TPersistent)"});
    PNode* setter = Path(cls, {"Private", "Methods", "SetCount(Value: Integer)"});
    ASSERT_TRUE(setter);
    // Only the name is given, and the parameters stay: the node later reads "Assign(Value:
    // Integer)".
    m->Put(IPtr<IGraphLocation>(setter), MakeStringObject(QStringLiteral("Assign")));
    m->Parse();
    // Looked up again from the root, since the parse after the edit may have replaced the nodes
    // found before.
    PNode* step = Path(m->RootNode(), {"Classes", "TTally(TPersistent)", "Public", "Methods", "Step"});
    ASSERT_TRUE(step);
    const IPtr<IGraphLocation> fresh = m->RequestNew(IPtr<IGraphLocation>(step));
    ASSERT_TRUE(fresh);
    m->Put(fresh, MakeStringObject(QStringLiteral("function Twice(Factor: Integer): Integer")));
    m->Parse();
    EXPECT_EQ(ChildTexts(Path(m->RootNode(), {"Classes", "TTally(TPersistent)", "Public", "Methods"})),
              (QStringList{"Step", "Twice(Factor: Integer): Integer"}));
    EXPECT_EQ(ChildTexts(Path(m->RootNode(), {"Classes", "TTally(TPersistent)", "Private", "Methods"})),
              QStringList{"Assign(Value: Integer)"});
    const QString text = ReadFile(path);
    EXPECT_TRUE(text.contains(u"write Assign;"));
    EXPECT_TRUE(text.contains(u"  Assign(FCount + 1);"));
    QString message;
    // A second manager reads the unit from its path, so the verdict does not lean on the model
    // that made the edits.
    TPascalClassManager check(path);
    EXPECT_FALSE(check.HasParseError(&message)) << qPrintable(message);
    // Skipping comes after the checks of the tree and the text, so these run on a machine without
    // the compiler too.
    if (fpc.isEmpty()) GTEST_SKIP() << "fpc is not installed (Debian package fpc)";
    QProcess p;
    p.setWorkingDirectory(FDir.path());
    // -FU sends the compiled unit to the test's folder, where the last check looks for tally.ppu.
    p.start(fpc, {QStringLiteral("-FU") + FDir.path(), QStringLiteral("-vew"), path});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardOutput().toStdString();
    EXPECT_TRUE(QFile::exists(FDir.filePath(QStringLiteral("tally.ppu"))));
}
