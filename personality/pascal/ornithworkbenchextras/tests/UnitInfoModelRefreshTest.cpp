// The unit info model's refresh after edits, over real units of Debian's
// fpc-source: after each edit of a series (a line in a method body, in a
// class declaration, in the interface uses, at the start and the end of
// the file, one that breaks the parse and the one that repairs it, an
// options change) the refreshed tree equals, node for node (caption, image,
// key, symbol places, position, children), a tree made afresh from a full
// parse of the same text; so it does after each of a series of random edits.
#include "ornithworkbenchextras/UnitInfoModel.h"

#include "ExplorerTestSupport.h"

#include "hostdesign/EditorAPI.h"
#include "kxtest/FpcSource.h"
#include "kxtest/QtPrinters.h"

#include <QDir>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <typeinfo>

using namespace PascalParserNodes;
using PNode = PascalParserNodes::TNode;

namespace {

QString uimrCorpusRoot() { return kxtest::fpcSourceRoot(); }

// Every node (generating all) with what it shows and the places it holds.
void uimrDump(PNode* Node, int Depth, QStringList& Out)
{
    QString line = QString(Depth, u' ') + QString::fromLatin1(typeid(*Node).name()) + u' ' + Node->GetString()
                   + QStringLiteral(" #%1 key %2").arg(Node->GetIndex()).arg(Node->Key());
    if (TBaseSymbol* s = Node->Symbol())
        line += QStringLiteral(" sym %1@%2:%3").arg(s->Name).arg(s->Offset).arg(s->Line);
    if (auto* p = dynamic_cast<Symbols::TProcSymbol*>(Node->Symbol()))
        line += QStringLiteral(" decl %1-%2 impl %3-%4 code %5")
                    .arg(p->DeclStart)
                    .arg(p->DeclEnd)
                    .arg(p->ImplStart)
                    .arg(p->ImplEnd)
                    .arg(p->CodePos);
    if (const auto pos = Supports<IPositioning>(static_cast<IGraphLocation*>(Node))) {
        int start = -1, end = -1;
        pos->GetPosition(start, end);
        line += QStringLiteral(" at %1-%2").arg(start).arg(end);
    }
    if (auto* f = dynamic_cast<TPascalFieldSymbolNode*>(Node)) line += QStringLiteral(" top %1").arg(f->GetTop());
    Out << line;
    for (const auto& c : Node->Children()) uimrDump(c.get(), Depth + 1, Out);
}

QStringList uimrDumpTree(PNode* Root)
{
    QStringList out;
    uimrDump(Root, 0, out);
    return out;
}

// One step of the series: the text before and after (found in the current text).
struct TUimrEdit {
    const char* Name;
    std::function<void(TEditBuffer&)> Apply;
    bool EditsText = true;
};

// Inserts Line before the line that holds the first match of Pattern after From (a pattern).
void uimrInsertBefore(TEditBuffer& B, const QString& From, const QString& Pattern, const QString& Line,
                      int LinesAfter = 0)
{
    const QString text = B.Text();
    const QRegularExpression::PatternOptions o =
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::MultilineOption;
    const qsizetype from = From.isEmpty() ? 0 : text.indexOf(QRegularExpression(From, o));
    ASSERT_GE(from, 0) << qPrintable(From);
    qsizetype at = text.indexOf(QRegularExpression(Pattern, o), from);
    ASSERT_GE(at, 0) << qPrintable(Pattern);
    at = text.lastIndexOf(u'\n', at) + 1;
    for (int i = 0; i < LinesAfter; ++i) at = text.indexOf(u'\n', at) + 1;
    B.Replace(at, 0, Line);
}

// Removes the first occurrence of Text after the match of From.
void uimrRemove(TEditBuffer& B, const QString& From, const QString& Text)
{
    const QString text = B.Text();
    const qsizetype from = text.indexOf(
        QRegularExpression(From, QRegularExpression::CaseInsensitiveOption | QRegularExpression::MultilineOption));
    ASSERT_GE(from, 0) << qPrintable(From);
    const qsizetype at = text.indexOf(Text, from);
    ASSERT_GE(at, 0) << qPrintable(Text);
    B.Replace(at, Text.size(), QString());
}

class UnitInfoModelRefreshTest : public ExplorerTestBase, public ::testing::WithParamInterface<const char*> {};

} // namespace

TEST_P(UnitInfoModelRefreshTest, ARefreshedTreeEqualsAFreshOneAfterEachEdit)
{
    const QString root = uimrCorpusRoot();
    if (root.isEmpty()) GTEST_SKIP() << "no Free Pascal sources (Debian package fpc-source)";
    const QString body = QStringLiteral("    Probe := Probe + 1;\n");
    const QString field = QStringLiteral("    FProbe: Integer;\n");
    const QString used = QStringLiteral("  ProbeUnit,\n");
    const QString broken = QStringLiteral("  TBroken = class(TObject)\n    procedure Half(\n");
    const QList<TUimrEdit> edits = {
        {"a line into a method body",
         [&](TEditBuffer& B) {
             uimrInsertBefore(B, QStringLiteral("^implementation"), QStringLiteral(R"(^\s*begin\s*$)"), body, 1);
         }},
        {"the line out of the method body",
         [&](TEditBuffer& B) { uimrRemove(B, QStringLiteral("^implementation"), body); }},
        {"a line into a class declaration",
         [&](TEditBuffer& B) {
             uimrInsertBefore(B, QString(), QStringLiteral(R"(^\s*\w+\s*=\s*class\s*\()"), field, 1);
         }},
        {"the line out of the class declaration", [&](TEditBuffer& B) { uimrRemove(B, QString(), field); }},
        {"a declared member's line out of a class",
         [&](TEditBuffer& B) {
             const QString text = B.Text();
             const QRegularExpression member(QStringLiteral(R"(^\s*(procedure|function)\s+\w+[^\n]*\n)"),
                                             QRegularExpression::CaseInsensitiveOption
                                                 | QRegularExpression::MultilineOption);
             const auto m =
                 member.match(text, text.indexOf(QRegularExpression(QStringLiteral(R"(=\s*class\s*\()"),
                                                                    QRegularExpression::CaseInsensitiveOption)));
             ASSERT_TRUE(m.hasMatch());
             B.Replace(m.capturedStart(0), m.capturedLength(0), QString());
         }},
        {"a unit into the interface uses",
         [&](TEditBuffer& B) {
             uimrInsertBefore(B, QStringLiteral("^interface"), QStringLiteral(R"(^\s*uses\b)"), used, 1);
         }},
        {"a line at the start", [&](TEditBuffer& B) { B.Replace(0, 0, QStringLiteral("// probe\n")); }},
        {"a line at the end", [&](TEditBuffer& B) { B.Replace(B.Text().size(), 0, QStringLiteral("\n// tail\n")); }},
        {"a declaration that breaks the parse",
         [&](TEditBuffer& B) {
             uimrInsertBefore(B, QString(), QStringLiteral(R"(^\s*\w+\s*=\s*class\s*\()"), broken);
         }},
        {"its repair", [&](TEditBuffer& B) { uimrRemove(B, QString(), broken); }},
        {"an options change that hides the private groups",
         [&](TEditBuffer&) { ModExplorerOpts()->SetBool(QStringLiteral("PrivateVisible"), false); }, false},
        {"a line into a method body under the new options",
         [&](TEditBuffer& B) {
             uimrInsertBefore(B, QStringLiteral("^implementation"), QStringLiteral(R"(^\s*begin\s*$)"), body, 1);
         }},
    };
    {
        QFile f(root + u'/' + QLatin1String(GetParam()));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QString path = WriteUnit(QFileInfo(f.fileName()).fileName(), QString::fromUtf8(f.readAll()));
        const IPtr<TEditBuffer> buffer = kx::openEditor(path, ReadFile(path));
        IPtr<TUnitInfoModel> m(new TUnitInfoModel);
        m->NewModule(MakeModule(path));
        m->Parse();
        ASSERT_TRUE(Pasmgr::ParseThread().WaitIdle(10000));
        const QStringList first = uimrDumpTree(m->RootNode()); // the whole tree generated
        ASSERT_GT(first.size(), 50);
        for (const TUimrEdit& e : edits) {
            SCOPED_TRACE(e.Name);
            const QString before = buffer->Text();
            e.Apply(*buffer);
            ASSERT_EQ(buffer->Text() != before, e.EditsText);
            m->Parse();
            const auto unit = Symbols::BuildUnitSymbols(buffer->Text());
            IPtr<TUnitSymbolNode> fresh(new TUnitSymbolNode(nullptr, OptionCache().Sorting(), unit.get()));
            const QStringList expected = uimrDumpTree(fresh.get());
            const QStringList refreshed = uimrDumpTree(m->RootNode());
            ASSERT_EQ(refreshed.size(), expected.size());
            for (qsizetype i = 0; i < expected.size(); ++i) ASSERT_EQ(refreshed[i], expected[i]) << "node " << i;
        }
        ASSERT_TRUE(Pasmgr::ParseThread().WaitIdle(10000));
        m = nullptr;
        kx::closeEditor(buffer);
    }
}

INSTANTIATE_TEST_SUITE_P(CorpusUnits, UnitInfoModelRefreshTest,
                         ::testing::Values("packages/fcl-base/src/custapp.pp", "packages/fcl-base/src/streamex.pp",
                                           "packages/fcl-base/src/blowfish.pp"));

namespace {

class UnitInfoModelRandomRefreshTest : public ExplorerTestBase {};

} // namespace

// Random edits (typing in bodies, comments and declarations, taking text
// away, undoing): after each refresh the tree equals a fresh one, and the
// refreshes that only moved the symbols kept the tree's nodes.
TEST_F(UnitInfoModelRandomRefreshTest, RandomEditsKeepTheTreeEqualToAFreshOne)
{
    const QString root = uimrCorpusRoot();
    if (root.isEmpty()) GTEST_SKIP() << "no Free Pascal sources (Debian package fpc-source)";
    for (const char* unitPath : {"packages/fcl-base/src/custapp.pp", "packages/fcl-base/src/streamex.pp"}) {
        SCOPED_TRACE(unitPath);
        QFile f(root + u'/' + QLatin1String(unitPath));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QString path = WriteUnit(QFileInfo(f.fileName()).fileName(), QString::fromUtf8(f.readAll()));
        const QString original = ReadFile(path);
        const IPtr<TEditBuffer> buffer = kx::openEditor(path, original);
        IPtr<TUnitInfoModel> m(new TUnitInfoModel);
        m->NewModule(MakeModule(path));
        m->Parse();
        ASSERT_TRUE(Pasmgr::ParseThread().WaitIdle(10000));
        ASSERT_GT(uimrDumpTree(m->RootNode()).size(), 50); // the whole tree generated
        std::mt19937 random(1234);
        const auto below = [&](qsizetype N) { return N <= 0 ? qsizetype(0) : qsizetype(random() % quint64(N)); };
        const char* const snippets[] = {
            " ", "\n", "x", ";", "{ c }", "'", "end;", "begin ", "procedure Zp;\n", "  Zx := 1;\n"};
        QList<QPair<qsizetype, QString>> undo; // place and text taken away, per edit
        QList<qsizetype> inserted;
        for (int step = 0; step < 40; ++step) {
            const QString text = buffer->Text();
            const qsizetype n = text.size();
            QString what;
            const int kind = int(below(6));
            if (kind <= 2) { // typing in a routine body
                qsizetype at = text.indexOf(QStringLiteral("begin\n"), below(n));
                at = at < 0 ? below(n + 1) : at + 6;
                const QString s = kind == 0 ? QStringLiteral("  Zx := Zy;\n") : QStringLiteral(" ");
                buffer->Replace(at, 0, s);
                undo << qMakePair(at, QString());
                inserted << s.size();
                what = QStringLiteral("body at %1").arg(at);
            } else if (kind == 3) {
                const qsizetype at = below(n + 1);
                const QString s = QString::fromLatin1(snippets[below(qsizetype(std::size(snippets)))]);
                buffer->Replace(at, 0, s);
                undo << qMakePair(at, QString());
                inserted << s.size();
                what = QStringLiteral("\"%1\" at %2").arg(s, QString::number(at));
            } else if (kind == 4) {
                const qsizetype at = below(n);
                const qsizetype len = std::min<qsizetype>(n - at, 1 + below(8));
                undo << qMakePair(at, text.mid(at, len));
                inserted << 0;
                buffer->Replace(at, len, QString());
                what = QStringLiteral("%1 taken away at %2").arg(len).arg(at);
            } else if (!undo.isEmpty()) {
                const auto [at, removed] = undo.takeLast();
                buffer->Replace(at, inserted.takeLast(), removed);
                what = QStringLiteral("undo at %1").arg(at);
            }
            SCOPED_TRACE(what.toStdString());
            m->Parse();
            const auto unit = Symbols::BuildUnitSymbols(buffer->Text());
            IPtr<TUnitSymbolNode> fresh(new TUnitSymbolNode(nullptr, OptionCache().Sorting(), unit.get()));
            const QStringList expected = uimrDumpTree(fresh.get());
            const QStringList refreshed = uimrDumpTree(m->RootNode());
            ASSERT_EQ(refreshed.size(), expected.size()) << "step " << step;
            for (qsizetype i = 0; i < expected.size(); ++i)
                ASSERT_EQ(refreshed[i], expected[i]) << "step " << step << " node " << i;
        }
        EXPECT_GT(m->RootNode()->MovedRefreshes(), 5);
        ASSERT_TRUE(Pasmgr::ParseThread().WaitIdle(10000));
        m = nullptr;
        kx::closeEditor(buffer);
    }
}

namespace {

// A unit of two classes, open in an editor, and its explorer model parsed.
class UnitInfoModelDeclarationEditTest : public ExplorerTestBase {
protected:
    const QString text = QStringLiteral(
        "unit Two;\n\ninterface\n\ntype\n  TAlpha = class(TObject)\n  public\n    procedure Run;\n  end;\n"
        "  TBeta = class(TObject)\n  public\n    procedure Walk;\n  end;\n\nimplementation\n\n"
        "procedure TAlpha.Run;\nbegin\nend;\n\nprocedure TBeta.Walk;\nbegin\nend;\n\nend.\n");
    IPtr<TEditBuffer> buffer;
    IPtr<TUnitInfoModel> m;

    void OpenAndParse()
    {
        const QString path = WriteUnit(QStringLiteral("two.pas"), text);
        buffer = kx::openEditor(path, text);
        m = IPtr<TUnitInfoModel>(new TUnitInfoModel);
        m->NewModule(MakeModule(path));
        m->Parse();
        ASSERT_TRUE(Pasmgr::ParseThread().WaitIdle(10000));
    }
    void Close()
    {
        ASSERT_TRUE(Pasmgr::ParseThread().WaitIdle(10000));
        m = nullptr;
        kx::closeEditor(buffer);
    }
};

// The options "Grouping" (0: tables as folders, 1: members straight under
// their class or unit) and "Sorting" (1: alphabetic, 2: source order).
class UnitInfoModelTypedNameTest : public ExplorerTestBase,
                                   public ::testing::WithParamInterface<std::pair<int, int>> {};

// Every node of a subtree, generated, in order.
void uimrNodes(PNode* Node, QList<PNode*>& Out)
{
    Out << Node;
    for (const auto& c : Node->Children()) uimrNodes(c.get(), Out);
}

QList<PNode*> uimrSubtree(PNode* Root, const QString& CaptionStart)
{
    QList<PNode*> out;
    const IPtr<PNode> n =
        Parsernodes::FindNode(Root, [&](PNode* N) { return N->GetString().startsWith(CaptionStart); });
    if (n) uimrNodes(n.get(), out);
    return out;
}

} // namespace

// A character typed into the name of a method declared in one class (and
// taken away again): the symbols of that class are built anew and every
// other symbol is taken over; the tree keeps the nodes of the other
// classes as they are, reports only the member that changed and equals a
// tree made afresh.  The implementations name their classes in other
// letter cases, as Pascal allows.
TEST_P(UnitInfoModelTypedNameTest, ATypedNameRefreshesOnlyItsClass)
{
    ModExplorerOpts()->SetInt(QStringLiteral("Grouping"), GetParam().first);
    ModExplorerOpts()->SetInt(QStringLiteral("Sorting"), GetParam().second);
    const QString text = QStringLiteral(
        "unit Three;\n\ninterface\n\ntype\n  TAlpha = class(TObject)\n  private\n    FA: Integer;\n  public\n"
        "    procedure Run;\n    procedure Stop(Code: Integer);\n    property A: Integer read FA;\n  end;\n"
        "  TBeta = class(TObject)\n  public\n    procedure Run;\n    procedure Walk(Steps: Integer); overload;\n"
        "    procedure Walk; overload;\n  end;\n  TGamma = class(TBeta)\n  protected\n    procedure Step; virtual;\n"
        "  end;\n\nprocedure Helper;\n\nimplementation\n\nprocedure talpha.Run;\nbegin\nend;\n\n"
        "procedure TALPHA.Stop(Code: Integer);\nbegin\nend;\n\nprocedure tbeta.Run;\nbegin\nend;\n\n"
        "procedure TBeta.Walk(Steps: Integer);\nbegin\nend;\n\nprocedure TBETA.Walk;\nbegin\nend;\n\n"
        "procedure tGamma.Step;\nbegin\nend;\n\nprocedure Helper;\nbegin\nend;\n\nend.\n");
    const QString path = WriteUnit(QStringLiteral("three.pas"), text);
    const IPtr<TEditBuffer> buffer = kx::openEditor(path, text);
    IPtr<TUnitInfoModel> m(new TUnitInfoModel);
    m->NewModule(MakeModule(path));
    m->Parse();
    ASSERT_TRUE(Pasmgr::ParseThread().WaitIdle(10000));
    ASSERT_GT(uimrDumpTree(m->RootNode()).size(), 15); // the whole tree generated
    const QList<PNode*> beta = uimrSubtree(m->RootNode(), QStringLiteral("TBeta("));
    const QList<PNode*> gamma = uimrSubtree(m->RootNode(), QStringLiteral("TGamma("));
    ASSERT_GE(beta.size(), 5); // the class, its methods, the overloads' signatures
    ASSERT_GE(gamma.size(), 2);
    IPtr<TRecordingListener> listener(new TRecordingListener);
    m->AddModelListener(IPtr<IGraphModelListener>(listener.get()));
    const qsizetype name = text.indexOf(QStringLiteral("Stop(Code"));
    for (int step = 0; step < 2; ++step) {
        SCOPED_TRACE(step == 0 ? "typed" : "taken away");
        const quint64 before = m->Manager()->LastUnit()->Unit()->Serial;
        if (step == 0) buffer->Replace(name, 0, QStringLiteral("Z"));
        else buffer->Replace(name, 1, QString());
        m->Parse();
        const Symbols::TUnitSymbol* unit = m->Manager()->LastUnit()->Unit();
        EXPECT_EQ(unit->PartlyFrom, before); // only TAlpha's symbols were built anew
        EXPECT_EQ(unit->MovedFrom, 0u);
        ASSERT_TRUE(unit->Replaced); // one class for the other, under the same name
        ASSERT_EQ(unit->ReplacedTypes.size(), 1u);
        EXPECT_EQ(unit->ReplacedTypes[0].second->Name, QStringLiteral("TAlpha"));
        const auto full = Symbols::BuildUnitSymbols(buffer->Text());
        IPtr<TUnitSymbolNode> fresh(new TUnitSymbolNode(nullptr, OptionCache().Sorting(), full.get()));
        EXPECT_EQ(uimrDumpTree(m->RootNode()), uimrDumpTree(fresh.get()));
        EXPECT_EQ(uimrSubtree(m->RootNode(), QStringLiteral("TBeta(")), beta);
        EXPECT_EQ(uimrSubtree(m->RootNode(), QStringLiteral("TGamma(")), gamma);
        // The old name's node went and the new one's came, nothing else.
        EXPECT_EQ(listener->Count(gmeRemoved), step + 1);
        EXPECT_EQ(listener->Count(gmeAdded), step + 1);
    }
    m->RemoveModelListener(IPtr<IGraphModelListener>(listener.get()));
    ASSERT_TRUE(Pasmgr::ParseThread().WaitIdle(10000));
    m = nullptr;
    kx::closeEditor(buffer);
}

INSTANTIATE_TEST_SUITE_P(Options, UnitInfoModelTypedNameTest,
                         ::testing::Values(std::pair(0, 1), std::pair(0, 2), std::pair(1, 1), std::pair(1, 2)));

// A character typed into a class's own name: the class stands for no old
// one, so the unit's tables are refreshed (the old class's node goes, the
// new one's comes) and the tree equals a fresh one.
TEST_F(UnitInfoModelDeclarationEditTest, ATypedClassNameRefreshesTheUnitsTables)
{
    ASSERT_NO_FATAL_FAILURE(OpenAndParse());
    ASSERT_GT(uimrDumpTree(m->RootNode()).size(), 8);
    const QList<PNode*> beta = uimrSubtree(m->RootNode(), QStringLiteral("TBeta("));
    IPtr<TRecordingListener> listener(new TRecordingListener);
    m->AddModelListener(IPtr<IGraphModelListener>(listener.get()));
    buffer->Replace(text.indexOf(QStringLiteral("TAlpha =")) + 1, 0, QStringLiteral("Z"));
    m->Parse();
    EXPECT_FALSE(m->Manager()->LastUnit()->Unit()->Replaced);
    const auto full = Symbols::BuildUnitSymbols(buffer->Text());
    IPtr<TUnitSymbolNode> fresh(new TUnitSymbolNode(nullptr, OptionCache().Sorting(), full.get()));
    EXPECT_EQ(uimrDumpTree(m->RootNode()), uimrDumpTree(fresh.get()));
    EXPECT_EQ(uimrSubtree(m->RootNode(), QStringLiteral("TBeta(")), beta);
    EXPECT_EQ(listener->Count(gmeRemoved), 1);
    EXPECT_EQ(listener->Count(gmeAdded), 1);
    m->RemoveModelListener(IPtr<IGraphModelListener>(listener.get()));
    Close();
}

// A member about to be typed (a placeholder node in another class) is
// dropped by that refresh, as by any other that generates its class again.
TEST_F(UnitInfoModelDeclarationEditTest, APlaceholderElsewhereIsDroppedByTheRefresh)
{
    ASSERT_NO_FATAL_FAILURE(OpenAndParse());
    const QStringList first = uimrDumpTree(m->RootNode());
    const IPtr<PNode> walk = Parsernodes::FindNode(
        m->RootNode(), [](PNode* N) { return N->GetString().startsWith(QStringLiteral("Walk")); });
    ASSERT_TRUE(walk);
    const auto newable = Supports<Parsernodes::INewable>(static_cast<IGraphLocation*>(walk.get()));
    ASSERT_TRUE(newable);
    const IPtr<IGraphLocation> placeholder = newable->NewNode();
    ASSERT_TRUE(placeholder);
    EXPECT_EQ(uimrDumpTree(m->RootNode()).size(), first.size() + 1);
    EXPECT_GT(PNode::AppendedNodes(), 0);
    buffer->Replace(text.indexOf(QStringLiteral("Run;")), 0, QStringLiteral("Z"));
    m->Parse();
    const auto full = Symbols::BuildUnitSymbols(buffer->Text());
    IPtr<TUnitSymbolNode> fresh(new TUnitSymbolNode(nullptr, OptionCache().Sorting(), full.get()));
    EXPECT_EQ(uimrDumpTree(m->RootNode()), uimrDumpTree(fresh.get()));
    Close();
}
