// Tests of the Pascal context help: the keyword search order, the keyword
// candidates of each symbol class from the code-insight compiler, the
// general topic, no help system, a debugged process, and the registration.
#include "ornithworkbench/PasHelp.h"

#include "hostdebugkernel/Debug.h"
#include "hostdebugkernel/DebugMgr.h"
#include "hostdesign/Personalities.h"
#include "hostdesign/ProjectAPI.h"
#include "hostdesign/ToolsAPI.h"
#include "kxtest/QtPrinters.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using namespace PasHelp;

namespace {

// Drives the help traits from a cursor in an editor that holds this small unit, then reads back
// what the help system was asked and what it showed. The fixture sets up the help system, a
// project and the buffer, and helpOn places the cursor, asks for help and returns the result. The
// tests find their places by searching the unit's text, so its wording, line order and indentation
// are part of the expectations. Help state is shared between tests and is therefore reset before
// and after each one.
const char* const kShapes = R"(unit Shapes;
interface
type
  TShape = class
  private
    FColor: Integer;
    Name: string;
  public
    procedure Draw;
    property Color: Integer read FColor;
  end;
  TA = class
    Name: string;
  end;
function Twice(N: Integer): Integer;
implementation
procedure TShape.Draw;
begin
  FColor := Twice(FColor);
  Format('x', []);
end;
function Twice(N: Integer): Integer;
begin
  Result := N * 2;
end;
end.
)";

class PhThread : public Debug::TThread {
public:
    using Debug::TThread::TThread;
};

class PhProcess : public TNativeProcess {
public:
    using TNativeProcess::TNativeProcess;

protected:
    TThreadClass DoGetThreadClass() override
    {
        // The class reference is a factory function here: the process calls for a thread by id and
        // gets a PhThread back.
        return [](std::uint32_t id, TProcess* p) -> Debug::TThread* { return new PhThread(id, p); };
    }
};

// The smallest debugger that can supply a process: a name and a factory for PhProcess, which in
// turn supplies PhThread.
class PhDebugger : public TNativeDebugger {
protected:
    QString DoGetDebuggerName() override { return QStringLiteral("Help Test Debugger"); }
    TProcessClass DoGetProcessClass() override
    {
        return [](TDebugger* d) -> TProcess* { return new PhProcess(d); };
    }
};

// Holds one traits object made directly, not through registration, so the tests can call
// ShowEditorHelp without looking a trait up. Only the registration test goes through the
// personality services.
struct PasHelpTest : ::testing::Test {
    void SetUp() override
    {
        kx::resetHelp();
        InitPersonalityServices();
        traits = IPtr<TPascalHelpTraits>(new TPascalHelpTraits);
        project = kx::newProject(dir.filePath(QStringLiteral("P.oproj")));
        // The project has to be open for symbols to be looked up. With it closed, the same request
        // tries only the word itself.
        kx::openProject(project);
        buffer = kx::openEditor(dir.filePath(QStringLiteral("Shapes.pas")), QString::fromUtf8(kShapes));
    }
    void TearDown() override
    {
        kx::closeAllEditors();
        kx::closeAllProjects();
        kx::resetHelp();
    }
    // Asks help with the cursor on the first letter of Word's first
    // occurrence after Marker.
    QStringList helpOn(const QString& Marker, const QString& Word, const QStringList& Keywords)
    {
        // Clears what an earlier call showed, so a test that asks several times compares each
        // answer on its own.
        kx::resetHelp();
        kx::setHelpKeywords(QStringLiteral("Ornith.Personality"), Keywords);
        const QString text = buffer->Text();
        // The search for Word starts at the first character of Marker, so Word may lie inside it.
        // With the marker "begin\n  FColor" the hit is the FColor in the body of Draw, not the
        // field declaration further up.
        const qsizetype at = text.indexOf(Word, text.indexOf(Marker));
        EXPECT_GE(at, 0) << qPrintable(Word);
        buffer->GetTopView()->SetCursorPos(buffer->GetTopView()->OffsetToPos(at));
        // The word is passed beside the view and serves as the fallback when the cursor gives no
        // symbol.
        traits->ShowEditorHelp(0, Word, buffer->GetTopView());
        return kx::helpShown();
    }
    QTemporaryDir dir;
    IPtr<IOTAProject> project;
    IPtr<TEditBuffer> buffer;
    IPtr<TPascalHelpTraits> traits;
};

// Builds the entry the help log holds for a keyword hit; "FColor" gives "keyword FColor
// Ornith.Personality". The general topic is logged as "context 1380" instead.
QString shown(const char* Keyword)
{
    return QStringLiteral("keyword %1 Ornith.Personality").arg(QLatin1String(Keyword));
}

} // namespace

TEST(PasHelpKeywordTest, FormsDropLeadingThenTrailingParts)
{
    // Outer blanks are trimmed first. Three parts then give five forms: the full name, two with
    // leading parts dropped, and two with trailing parts dropped. The last part alone comes before
    // the forms that lose it.
    EXPECT_EQ(KeywordForms(QStringLiteral("  System.SysUtils.Format ")),
              QStringList({"System.SysUtils.Format", "SysUtils.Format", "Format", "System.SysUtils", "System"}));
    EXPECT_EQ(KeywordForms(QStringLiteral("Format")), QStringList({"Format"}));
    // Blank input gives no forms at all, not one empty form.
    EXPECT_EQ(KeywordForms(QStringLiteral("   ")), QStringList());
    QStringList tried;
    EXPECT_EQ(SearchKeyword(QStringLiteral("System.SysUtils.Format"),
                            [&](const QString& k) {
                                tried << k;
                                return k == u"System.SysUtils";
                            }),
              QStringLiteral("System.SysUtils"));
    // The search stops at the first accepted form. The full name, "SysUtils.Format" and "Format"
    // are refused, "System.SysUtils" is the fourth, and "System" is not tried.
    EXPECT_EQ(tried.size(), 4);
}

TEST_F(PasHelpTest, KeywordFromTheSymbolAtTheCursor)
{
    // The keywords are what the help system knows for that row. Several rows also list the bare
    // word, so they fail if the word is tried before the qualified name. The method row knows just
    // "TShape", which is reached by dropping the unit from "Shapes.TShape". The row for Name puts
    // the cursor in TA and still expects TShape.Name, the class declared first.
    struct Case {
        const char* name;
        const char* marker;
        const char* word;
        QStringList keywords;
        QString want;
    } cases[] = {
        {"field: its class", "begin\n  FColor", "FColor", {"Shapes.TShape", "FColor"}, shown("Shapes.TShape")},
        {"method: its class, shortened", "procedure TShape.Draw", "Draw", {"TShape"}, shown("TShape")},
        {"property: class and name",
         "property Color",
         "Color",
         {"Shapes.TShape.Color", "Color"},
         shown("Shapes.TShape.Color")},
        {"routine: its qualified name", "  FColor := Twice", "Twice", {"Shapes.Twice", "Twice"}, shown("Shapes.Twice")},
        {"unit", "unit Shapes", "Shapes", {"Shapes"}, shown("Shapes")},
        {"type without owner", "procedure TShape", "TShape", {"Shapes.TShape"}, shown("Shapes.TShape")},
        {"reserved word: the word", "procedure TShape.Draw;\n", "begin", {"begin"}, shown("begin")},
        {"a name two classes carry: the first", "TA = class\n", "Name", {"TShape.Name", "Name"}, shown("TShape.Name")},
        {"unknown to the compiler: the word", "  Format", "Format", {"Format"}, shown("Format")},
        {"found nowhere: the general topic", "  Format", "Format", {}, QStringLiteral("context 1380")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(helpOn(QString::fromUtf8(c.marker), QString::fromUtf8(c.word), c.keywords), QStringList{c.want})
            << c.name;
}

TEST_F(PasHelpTest, NoHelpSystemShowsNothing)
{
    kx::setHelpInstalled(false);
    kx::setHelpKeywords(QStringLiteral("Ornith.Personality"), {QStringLiteral("FColor")});
    traits->ShowEditorHelp(0, QStringLiteral("FColor"), buffer->GetTopView());
    EXPECT_EQ(kx::helpShown(), QStringList());
    // No keyword is even looked up, and the general topic is not shown either, although FColor is
    // a known keyword.
    EXPECT_EQ(kx::helpKeywordQueries(), QStringList());
}

TEST_F(PasHelpTest, ADebuggedProcessTriesOnlyTheWord)
{
    PhDebugger debugger;
    // Creating the process is enough to count as debugging; nothing is run.
    TProcess* p = debugger.NewProcess();
    ASSERT_TRUE(p);
    const QStringList got = helpOn(QStringLiteral("begin\n  FColor"), QStringLiteral("FColor"),
                                   {QStringLiteral("Shapes.TShape"), QStringLiteral("FColor")});
    EXPECT_EQ(got, QStringList{shown("FColor")});
    // Shapes.TShape is known to the help system too, so this list shows that the class of the
    // field was not tried while a process exists.
    EXPECT_EQ(kx::helpKeywordQueries(), QStringList{QStringLiteral("FColor")});
    // The process is reported gone and released before its debugger is unregistered. The debugger
    // is a local object, so the manager must have dropped it before the test returns.
    DebuggerKernel()->ntfyProcGone(p);
    DebugMgr().ReleaseGoneProcesses();
    DebugMgr().UnregisterDebugger(&debugger);
}

TEST_F(PasHelpTest, WithoutAProjectOnlyTheWordAndItsShorterForms)
{
    // The editor stays open, so the cursor and the word are as in the other tests and only the
    // project is missing.
    kx::closeAllProjects();
    const QStringList got =
        helpOn(QStringLiteral("begin\n  FColor"), QStringLiteral("FColor"), {QStringLiteral("Shapes.TShape")});
    // Help knows only the class of the field. The general topic therefore shows that the class was
    // not tried, and a word without dots has just one form to look up.
    EXPECT_EQ(got, QStringList{QStringLiteral("context 1380")});
    EXPECT_EQ(kx::helpKeywordQueries(), QStringList{QStringLiteral("FColor")});
}

TEST_F(PasHelpTest, ResolutionStepsOverSkippedLines)
{
    // The cursor's line and the next are in state 3: the symbol is
    // resolved on the first line after them, at the cursor's column.
    const QString text = buffer->Text();
    // Only the line of this position is used.
    const TOTAEditPos draw = buffer->GetTopView()->OffsetToPos(text.indexOf(QStringLiteral("procedure Draw")) + 4);
    const TOTAEditPos color = buffer->GetTopView()->OffsetToPos(text.indexOf(QStringLiteral("property Color")));
    // The states below are set relative to Draw, so the property has to stand on the very next
    // line.
    ASSERT_EQ(color.Line, draw.Line + 1);
    buffer->View(0)->SetLineState(draw.Line - 1, 3);
    buffer->View(0)->SetLineState(draw.Line, 3);
    kx::setHelpKeywords(QStringLiteral("Ornith.Personality"), {QStringLiteral("Shapes.TShape.Color")});
    // The cursor starts on the line above Draw. That line and Draw's are skipped, which leads to
    // the property line. "property " is nine characters long, so ten columns past its start is the
    // second letter of Color. The line the cursor is on is shorter than that, so the cursor stands
    // beyond its end.
    buffer->GetTopView()->SetCursorPos({color.Col + 10, draw.Line - 1});
    // The word "x" is no known keyword, so a hit can only come from the symbol found on the
    // property line.
    traits->ShowEditorHelp(0, QStringLiteral("x"), buffer->GetTopView());
    EXPECT_EQ(kx::helpShown(), QStringList{shown("Shapes.TShape.Color")});
}

TEST_F(PasHelpTest, RegistrationAndTheSharedLoomTrait)
{
    IDERegister();
    auto ps = PersonalityServices();
    const QString personality = QStringLiteral("Ornith.Personality");
    const IPtr<IInterface> help = ps->GetTrait(personality, IOTAHelpTrait::IID);
    ASSERT_TRUE(help);
    EXPECT_EQ(ps->GetTraitEditOptions(personality, IOTAHelpTrait::IID), QStringLiteral("Kestrix.EditOptions.Pascal"));
    // The edit options must lead to the very object the personality holds, not to a second one.
    EXPECT_EQ(ps->GetEditOptionsTrait(QStringLiteral("Kestrix.EditOptions.Pascal"), IOTAHelpTrait::IID), help);
    EXPECT_TRUE(Supports<IOTAPersonalityHelpTrait>(ps->GetTrait(personality, IOTAPersonalityHelpTrait::IID)));
    EXPECT_TRUE(Supports<IEditorHelpTrait>(help));
    EXPECT_TRUE(Supports<ILoomHelpTrait>(ps->GetTrait(personality, ILoomHelpTrait::IID)));
    // The traits object hands out the host's one shared Loom trait.
    const IPtr<ILoomHelpTrait> a = Supports<ILoomHelpTrait>(help), b = Supports<ILoomHelpTrait>(traits);
    // Two null pointers would compare equal, so one of them is checked before the comparisons.
    ASSERT_TRUE(a);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a, kx::sharedLoomHelpTrait());
    // Keyword help through the personality trait.
    kx::setHelpKeywords(personality, {QStringLiteral("Format")});
    auto keywordTrait = Supports<IOTAPersonalityHelpTrait>(help);
    bool found = false;
    // The keyword is known as "Format", so the lower-case spelling shows that letter case does not
    // matter here.
    EXPECT_EQ(keywordTrait->UnderstandsKeyword(QStringLiteral("format"), found), S_OK);
    EXPECT_TRUE(found);
    EXPECT_EQ(keywordTrait->ShowKeywordHelp(QStringLiteral("Format")), S_OK);
    EXPECT_EQ(kx::helpShown(), QStringList{shown("Format")});
    // TearDown does not touch the personality services, so the registration is taken back here.
    ps->RemovePersonality(personality);
}
