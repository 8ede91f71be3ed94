// Tests of the host's Pascal declaration parser: a unit with every kind of
// declaration the model holds, positions of parameter and result spans,
// implementations found by class, and text that is cut short or nests deep.
#include "ornithhostcore/PascalUnit.h"

#include "kxtest/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

// The tests below address types, fields and methods by index and expect exact counts, so adding or
// reordering a declaration here shifts them. Offsets are looked up in this same text, which begins
// directly at "unit" with no leading line break.
const char* const kShapesCoreUnit = R"(unit Shapes.Core;
{$mode delphi}
interface
uses System.SysUtils, Classes, Extra in 'extra''s.pas';
type
  TShapeKind = (skNone, skRound);
  TShape = class;
  TShapeClass = class of TShape;
  EShape = class(Exception);
  IDrawable = interface(IInterface)
    ['{8C4A0B61-5D2E-4C8A-9B1D-3E6F7A8B9C0D}']
    procedure Draw(Canvas: TObject);
  end;
  TShape = class(TPersistent, IDrawable)
  strict private
    FSize, FScale: Integer;
    class var FCount: Integer;
  protected
    type
      TInner = record
        X, Y: Double;
      end;
    procedure Draw(Canvas: TObject); virtual; abstract;
  public
    constructor Create(const ASize: Integer; var B: string; Scale: Double = 1.5); overload;
    class function Count: Integer; static;
    function Area(A, B: Integer): array of Double;
    property Size: Integer read FSize write FSize default 0;
    property Items[Index: Integer]: string read GetItem; default;
  end;
  TPoint = record
    case Integer of
      0: (X, Y: Integer);
      1: (V: array[0..1] of Integer);
  end;
  TProc = procedure(A: Integer); cdecl;

procedure Global(X: Integer);

implementation

uses Math;

constructor TShape.Create(const ASize: Integer; var B: string; Scale: Double);
  procedure Local;
  begin
  end;
var
  I: Integer;
begin
  try
    case ASize of
      0: Exit;
    end;
  finally
  end;
end;

class function TShape.Count: Integer;
begin
  Result := FCount;
end;

function TShape.Area(A, B: Integer): array of Double;
asm
  nop
end;

procedure Global(X: Integer);
begin
  repeat until True;
end;

initialization
  Global(1);
end.
)";

} // namespace

TEST(PascalUnitTest, ReadsEveryDeclarationKind)
{
    const TPasUnit u = ParsePascalUnit(QString::fromUtf8(kShapesCoreUnit));
    EXPECT_EQ(u.Kind, TPasModuleKind::Unit);
    EXPECT_EQ(u.Name, QStringLiteral("Shapes.Core"));
    ASSERT_EQ(u.InterfaceUses.Units.size(), 3);
    EXPECT_EQ(u.InterfaceUses.Units[0].Name, QStringLiteral("System.SysUtils"));
    // The doubled quote inside the literal stands for one quote, and the outer quotes are dropped.
    EXPECT_EQ(u.InterfaceUses.Units[2].InFile, QStringLiteral("extra's.pas"));
    ASSERT_EQ(u.ImplementationUses.Units.size(), 1);
    EXPECT_EQ(u.ImplementationUses.Units[0].Name, QStringLiteral("Math"));
    // The text mixes begin, try, case, asm and repeat, as well as a record's case that has no end
    // of its own. A wrong pairing of any of them would show up here as a block left open.
    EXPECT_EQ(u.UnclosedBlocks, 0);

    QStringList names;
    QList<TPasTypeKind> kinds;
    for (const TPasType& t : u.Types) {
        names.append(t.Name);
        kinds.append(t.Kind);
    }
    // Order is that of the source. TShape appears twice, as forward and as full declaration, and
    // TInner is absent because it belongs to its enclosing class.
    EXPECT_EQ(names,
              QStringList({"TShapeKind", "TShape", "TShapeClass", "EShape", "IDrawable", "TShape", "TPoint", "TProc"}));
    // Enumerations and procedural types have no kind of their own and come out as Other.
    EXPECT_EQ(kinds, QList<TPasTypeKind>({TPasTypeKind::Other, TPasTypeKind::ClassForward, TPasTypeKind::ClassOf,
                                          TPasTypeKind::Class, TPasTypeKind::Interface, TPasTypeKind::Class,
                                          TPasTypeKind::Record, TPasTypeKind::Other}));

    // Index 5 is the full declaration; index 1 is the forward one, which has no members to check.
    const TPasType& shape = u.Types[5];
    EXPECT_EQ(shape.Ancestors, QStringList({"TPersistent", "IDrawable"}));
    // "FSize, FScale: Integer" yields two fields and the class var a third. X and Y of the nested
    // record must not be added to them.
    ASSERT_EQ(shape.Fields.size(), 3);
    EXPECT_EQ(shape.Fields[1].Name, QStringLiteral("FScale"));
    EXPECT_EQ(shape.Fields[1].Visibility, TPasVisibility::StrictPrivate);
    EXPECT_TRUE(shape.Fields[2].IsClassMember);
    ASSERT_EQ(shape.NestedTypes.size(), 1);
    EXPECT_EQ(shape.NestedTypes[0].Name, QStringLiteral("TInner"));
    EXPECT_EQ(shape.NestedTypes[0].Fields.size(), 2);
    // Draw, Create, Count and Area, in source order across the visibility sections.
    ASSERT_EQ(shape.Methods.size(), 4);
    EXPECT_EQ(shape.Methods[0].Visibility, TPasVisibility::Protected);
    EXPECT_EQ(shape.Methods[0].Directives, QStringList({"virtual", "abstract"}));
    const TPasRoutine& create = shape.Methods[1];
    EXPECT_EQ(create.Kind, TPasRoutineKind::Constructor);
    ASSERT_EQ(create.Params.size(), 3);
    EXPECT_EQ(create.Params[0].Modifier, QStringLiteral("const"));
    EXPECT_EQ(create.Params[1].Type, QStringLiteral("string"));
    // A default is kept as its source text, not converted to a number.
    EXPECT_EQ(create.Params[2].Default, QStringLiteral("1.5"));
    EXPECT_TRUE(shape.Methods[2].IsClassMember);
    EXPECT_EQ(shape.Methods[3].ResultType, QStringLiteral("array of Double"));
    ASSERT_EQ(shape.Properties.size(), 2);
    EXPECT_EQ(shape.Properties[0].Type, QStringLiteral("Integer"));
    EXPECT_EQ(shape.Properties[1].Name, QStringLiteral("Items"));
    EXPECT_EQ(shape.Properties[1].Type, QStringLiteral("string"));
    EXPECT_EQ(u.Types[6].Fields.size(), 0); // the variant part is stepped over

    // The implementation: bodies with their spans, a nested routine.
    ASSERT_EQ(u.Implementations(QStringLiteral("tshape")).size(), 3);
    // Both lookups ignore the case of the class name. The class has three bodies: Draw is
    // abstract, Local counts as nested in Create, and Global belongs to no class.
    const QList<const TPasRoutine*> impl = u.Implementations(QStringLiteral("TShape"), QStringLiteral("Create"));
    ASSERT_EQ(impl.size(), 1);
    EXPECT_TRUE(impl[0]->HasBody);
    EXPECT_EQ(impl[0]->Nested.size(), 1);
    const QString text = QString::fromUtf8(kShapesCoreUnit);
    // The body starts at Create's own begin, not at that of the nested Local nor at the var
    // section before it.
    EXPECT_TRUE(text.mid(impl[0]->Body.Start.Offset).startsWith(u"begin\n  try"));
    // The end offset lies just past the word "end" and before its semicolon, so stepping back 3
    // characters and taking 5 gives "end;" and the line break.
    EXPECT_EQ(text.mid(impl[0]->Body.End.Offset - 3, 5), QStringLiteral("end;\n"));
    // The span holds both parentheses, and its end is exclusive, so end minus start is the length.
    EXPECT_EQ(
        text.mid(impl[0]->ParamsSpan.Start.Offset, impl[0]->ParamsSpan.End.Offset - impl[0]->ParamsSpan.Start.Offset),
        QStringLiteral("(const ASize: Integer; var B: string; Scale: Double)"));
    const QList<const TPasRoutine*> area = u.Implementations(QStringLiteral("TShape"), QStringLiteral("Area"));
    ASSERT_EQ(area.size(), 1);
    // The result span leaves out the colon before the type and the semicolon after it.
    EXPECT_EQ(
        text.mid(area[0]->ResultSpan.Start.Offset, area[0]->ResultSpan.End.Offset - area[0]->ResultSpan.Start.Offset),
        QStringLiteral("array of Double"));
    // Lines count from 1: the number of line breaks before the offset, plus one.
    EXPECT_EQ(area[0]->ResultSpan.Start.Line, text.left(area[0]->ResultSpan.Start.Offset).count(u'\n') + 1);
    EXPECT_TRUE(area[0]->HasBody); // an "asm" body
    // The search ignores case and also goes into nested types, since TInner is declared only
    // inside TShape.
    EXPECT_NE(u.FindType(QStringLiteral("tinner")), nullptr);
    EXPECT_TRUE(u.InitializationStart.IsValid());
    EXPECT_TRUE(u.EndPos.IsValid());
}

TEST(PascalUnitTest, ProgramMainBlock)
{
    const QString text = QStringLiteral("program P;\nuses A;\nprocedure X; begin end;\nbegin\n  X;\nend.\n");
    const TPasUnit u = ParsePascalUnit(text);
    EXPECT_EQ(u.Kind, TPasModuleKind::Program);
    EXPECT_EQ(u.InterfaceUses.Units.size(), 1);
    ASSERT_EQ(u.Routines.size(), 1);
    EXPECT_TRUE(u.Routines[0].HasBody);
    EXPECT_EQ(u.MainBlock.Start.Line, 4);
    EXPECT_EQ(u.MainBlock.End.Line, 6);
}

TEST(PascalUnitTest, CutAnywhereAndDeepNestingEnd)
{
    const QString text = QString::fromUtf8(kShapesCoreUnit);
    // Steps of 7 put the cuts inside words, literals, parameter lists and bodies alike. The main
    // demand is that each parse returns; beyond that, a prefix may not yield more than the 8
    // top-level types of the whole text.
    for (qsizetype cut = 0; cut < text.size(); cut += 7) {
        const TPasUnit u = ParsePascalUnit(text.left(cut));
        EXPECT_LE(u.Types.size(), 8) << cut;
    }
    // Types nested far past the parser's bound, and blocks thousands deep.
    QString deep = QStringLiteral("unit D; interface type ");
    // Each class opens a type section that holds the next one, so only T0 is at the top level. As
    // no "end" follows, it has to be reported as unterminated.
    for (int i = 0; i < 5000; ++i) deep += QStringLiteral("T%1 = class type ").arg(i);
    const TPasUnit d = ParsePascalUnit(deep);
    ASSERT_EQ(d.Types.size(), 1);
    EXPECT_TRUE(d.Types[0].Unterminated);
    QString blocks = QStringLiteral("unit B; implementation procedure P; ");
    // None of the 20000 blocks is closed, yet the expected count is 1: the unfinished body counts
    // once, not once for every begin in it.
    for (int i = 0; i < 20000; ++i) blocks += QStringLiteral("begin ");
    const TPasUnit b = ParsePascalUnit(blocks);
    ASSERT_EQ(b.Routines.size(), 1);
    EXPECT_TRUE(b.Routines[0].BodyUnterminated);
    EXPECT_EQ(b.UnclosedBlocks, 1);
}

TEST(PascalUnitTest, MegabyteLinesAndBinaryTextEnd)
{
    // One line of four megabytes: a routine whose parameter list is long.
    QString line = QStringLiteral("unit L; interface procedure P(");
    for (int i = 0; i < 200000; ++i) line += QStringLiteral("A%1: Integer; ").arg(i);
    line += QStringLiteral("Z: Integer); implementation end.");
    const TPasUnit l = ParsePascalUnit(line);
    ASSERT_EQ(l.Routines.size(), 1);
    // 200000 generated parameters and the closing Z.
    EXPECT_EQ(l.Routines[0].Params.size(), 200001);
    EXPECT_EQ(l.Routines[0].ParamsSpan.End.Line, 1);
    // The search finds the closing parenthesis, and one more gives the exclusive end of the span.
    EXPECT_EQ(l.Routines[0].ParamsSpan.End.Offset, line.indexOf(u"); implementation") + 1);
    // Text that is not Pascal: any characters, unclosed comments and literals.
    QString binary;
    // The multiplier is odd, so 65536 consecutive steps reach every 16-bit value once, among them
    // NUL and lone surrogates; the loop goes round about three times. The unsigned product may
    // wrap, which does no harm because 65536 divides 2^32. The text is the same on every run, so a
    // failure can be repeated.
    for (int i = 0; i < 200000; ++i) binary.append(QChar(char16_t((i * 40503u + 17) % 65536)));
    const TPasUnit b = ParsePascalUnit(binary);
    // With no module keyword recognised, the kind stays Unknown.
    EXPECT_EQ(b.Kind, TPasModuleKind::Unknown);
}

TEST(PascalUnitTest, KeywordsWhateverTheirSpelling)
{
    // Words are told apart without regard to case (letters beyond ASCII
    // folding as the scanner folds them); "&word" is always a name.
    const TPasUnit u = ParsePascalUnit(
        QStringLiteral("unit K; interface type\n"
                       "  TA = CLAſS(TObject) ſTRICT Private X: Integer; PROPERTY P: Integer read X; end;\n"
                       "  &type = Integer;\n"
                       "  TB = Record &end: Integer; end;\n"
                       "procedure Bar; STDCALL; Inline;\n"
                       "Implementation\n"
                       "procedure Bar; begin end;\n"
                       "END."));
    // "&type" must be read as the third name in the section and not as the start of another type
    // section.
    ASSERT_EQ(u.Types.size(), 3);
    EXPECT_EQ(u.Types[0].Kind, TPasTypeKind::Class);
    EXPECT_EQ(u.Types[0].Ancestors, QStringList{QStringLiteral("TObject")});
    ASSERT_EQ(u.Types[0].Fields.size(), 1);
    // The long s in the source folds to a plain s, so the word before Private still reads as
    // strict.
    EXPECT_EQ(u.Types[0].Fields[0].Visibility, TPasVisibility::StrictPrivate);
    ASSERT_EQ(u.Types[0].Properties.size(), 1);
    EXPECT_EQ(u.Types[0].Properties[0].Name, QStringLiteral("P"));
    // The ampersand only marks the word as a name and is not part of the stored name.
    EXPECT_EQ(u.Types[1].Name, QStringLiteral("type"));
    EXPECT_EQ(u.Types[1].Kind, TPasTypeKind::Other);
    EXPECT_EQ(u.Types[2].Kind, TPasTypeKind::Record);
    // Had "&end" closed the record, no field would be left here.
    ASSERT_EQ(u.Types[2].Fields.size(), 1);
    EXPECT_EQ(u.Types[2].Fields[0].Name, QStringLiteral("end"));
    // The heading in the interface and the body in the implementation are separate entries: index
    // 0 carries the directives, index 1 the body.
    ASSERT_EQ(u.Routines.size(), 2);
    // Directives are stored in lower case whatever their spelling in the source.
    EXPECT_EQ(u.Routines[0].Directives, (QStringList{QStringLiteral("stdcall"), QStringLiteral("inline")}));
    EXPECT_TRUE(u.ImplementationStart.IsValid());
    EXPECT_TRUE(u.Routines[1].HasBody);
    EXPECT_TRUE(u.EndPos.IsValid());
    EXPECT_EQ(u.UnclosedBlocks, 0);
}
