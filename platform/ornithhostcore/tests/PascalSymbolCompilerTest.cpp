// The compiler stand-in's symbol slots: units loaded from " -U" folders
// (quoted ones too), members, ancestors, flags, type codes, result and
// type symbols over units of the fpc-source corpus and units of our own;
// bad unit names, reloads, and the compiler trait.
#include "ornithhostcore/PascalSymbolCompiler.h"

#include "PascalCorpus.h"

#include "hostdesign/Personalities.h"
#include "kxtest/QtPrinters.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// Writes Pascal units to disk, loads them through TPasSymbolCompiler and checks the symbols it
// hands out. The fixture puts two units in separate folders and joins those folders into a command
// line; a test then calls LoadUnit and walks from the unit symbol to types, members, parameters
// and ancestors. Loading comes first, since lookups without a scope search what is already loaded.
// Separate tests cover reading and writing the folder options, a unit of the Free Pascal sources,
// and the registry that gives out one compiler for a personality and platform.
void writeText(const QString& Path, const QString& Text)
{
    QDir().mkpath(QFileInfo(Path).absolutePath());
    QFile f(Path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(Text.toUtf8());
}

// Without a scope the name is looked up among the loaded units and may be dotted, as in
// "Shapes.TShape.TInner". With a scope the search starts in that symbol.
PSymbol find(IPascalCompiler& C, const char* Name, PSymbol Scope = nullptr, quint16 Flags = 0)
{
    return C.FindSymbol(Name, Scope, Flags);
}

QStringList names(IPascalCompiler& C, PSymbol Root, quint32 Scope = 0)
{
    auto list = std::make_unique<TSymList>();
    // The return value says how many entries of the list were filled; those beyond it must not be
    // read. A scope of 0 sets no visibility filter.
    const int n = C.GetSymbols(Root, Scope, list.get());
    QStringList out;
    for (int i = 0; i < n; ++i) out << (*list)[i]->Name;
    return out;
}

// TWidth reaches Integer through TSize, to test alias chains. TBase names no ancestor, which makes
// TObject its parent. Area is abstract and so has no body below, and its three parameters cover
// const, var and out.
const char* const kBaseUnit = R"(unit Base;
interface
type
  TNotify = procedure(Sender: TObject) of object;
  TColour = (clRed, clGreen);
  TColours = set of TColour;
  TSize = Integer;
  TWidth = TSize;
  TBase = class
  private
    FOnChange: TNotify;
  protected
    procedure Changed; virtual;
  public
    function Area(const Scale: Double; var Count: Integer; out Note: string): Double; virtual; abstract;
    class function Make: TBase;
    property OnChange: TNotify read FOnChange write FOnChange;
  end;
implementation
procedure TBase.Changed; begin end;
class function TBase.Make: TBase; begin Result := nil; end;
end.
)";

// The field types and the ancestor come from Base, so resolving them means following the uses
// clause into a unit in another folder.
const char* const kSymbolShapesUnit = R"(unit Shapes;
interface
uses Base;
type
  TShape = class(TBase)
  public
    type TInner = record X: TWidth; end;
  private
    FColour: TColour;
    FColours: TColours;
    FWidth: TWidth;
  published
    property Colour: TColour read FColour;
    property Width: TWidth read FWidth;
  end;
function MakeShape(Kind: Integer): TShape;
implementation
function MakeShape(Kind: Integer): TShape; begin Result := nil; end;
end.
)";

class PascalSymbolCompilerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        // The blank in the name forces quotes in the command line, so the tests that use cmd_
        // depend on quoting as well.
        baseFolder_ = dir_.filePath(QStringLiteral("base units"));
        shapesFolder_ = dir_.filePath(QStringLiteral("shapes"));
        writeText(baseFolder_ + QStringLiteral("/Base.pas"), QString::fromUtf8(kBaseUnit));
        // The file name is lower case while the tests ask for "Shapes" and "SHAPES", so on a file
        // system that tells case apart the lookup has to ignore it.
        writeText(shapesFolder_ + QStringLiteral("/shapes.pas"), QString::fromUtf8(kSymbolShapesUnit));
        // The inner call runs first, so the shapes folder stands before the base folder.
        cmd_ = AppendUnitFolder(AppendUnitFolder(QStringLiteral("-Q -B"), shapesFolder_), baseFolder_);
        compiler_ = IPtr<TPasSymbolCompiler>(new TPasSymbolCompiler);
    }
    QTemporaryDir dir_;
    QString baseFolder_, shapesFolder_, cmd_;
    // Declared after dir_ and so destroyed before it: the unit files still exist while the
    // compiler goes away.
    IPtr<TPasSymbolCompiler> compiler_;
};

TEST(PascalCommandLine, UnitFoldersAreReadInOrderWithQuotes)
{
    // Unquoted semicolons separate folders, but inside quotes they belong to the name, and a
    // doubled quote there stands for one: the second row is the single folder /x "q";y/. Quotes
    // may also open in mid-word, as in -Upart" two"/. Options such as -Fu are passed over.
    struct Case {
        QString line;
        QStringList folders;
    } cases[] = {
        {QStringLiteral("-Q -U/a -B -U\"/b c/\" -U/d;/e"), {"/a", "/b c/", "/d", "/e"}},
        {QStringLiteral("-U\"/x \"\"q\"\";y/\""), {"/x \"q\";y/"}},
        {QStringLiteral("-O2 -Fu/not/unit -Upart\" two\"/"), {"part two/"}},
        {QString(), {}},
    };
    for (const Case& c : cases) EXPECT_EQ(UnitFoldersOfCommandLine(c.line), c.folders) << qPrintable(c.line);
}

TEST(PascalCommandLine, AppendedFoldersComeBackUnchanged)
{
    // Apart from the plain one, each folder holds one character that would split or end the option
    // if written bare: a blank, a quote, a semicolon or a tab.
    const QStringList folders = {"/plain/", "/with blank/", "/with\"quote/", "/semi;colon/", "/tab\there/"};
    QString line = QStringLiteral("-B");
    for (const QString& f : folders) line = AppendUnitFolder(line, f);
    EXPECT_EQ(UnitFoldersOfCommandLine(line), folders);
    // Quotes are added only where needed, so a plain folder stays readable in the command line.
    EXPECT_EQ(AppendUnitFolder(QStringLiteral("-B"), QStringLiteral("/plain/")), QStringLiteral("-B -U/plain/"));
    EXPECT_EQ(AppendUnitFolder(QStringLiteral("-B"), QStringLiteral("/a b/")), QStringLiteral("-B -U\"/a b/\""));
}

TEST_F(PascalSymbolCompilerTest, UnitsLoadFromQuotedFoldersAndRefuseBadNames)
{
    PSymbol shapes = compiler_->LoadUnit(cmd_, QString(), QStringLiteral("Shapes"));
    ASSERT_TRUE(shapes);
    // sfClassMask cuts the symbol's kind out of the flags; the other bits hold visibility and
    // single properties.
    EXPECT_EQ(compiler_->GetSymbolFlags(shapes) & sfClassMask, quint32(pscUnit));
    // The same pointer is expected, so neither the suffix nor the case of the name makes a second
    // copy of an unchanged unit.
    EXPECT_EQ(compiler_->LoadUnit(cmd_, QString(), QStringLiteral("Shapes.pas")), shapes);
    EXPECT_EQ(compiler_->LoadUnit(cmd_, QString(), QStringLiteral("SHAPES")), shapes);
    // Names with folder parts or an empty part between dots give null. "Missing" is well formed
    // but has no file.
    for (const char* bad : {"", "../shapes", "shapes/../Base", "base units/Base", "Missing", "a..b", "x\\y"})
        EXPECT_FALSE(compiler_->LoadUnit(cmd_, QString(), QString::fromUtf8(bad))) << bad;
    // Shapes is already loaded here, yet a command line that does not lead to its folder must not
    // get it.
    EXPECT_FALSE(compiler_->LoadUnit(QStringLiteral("-U") + dir_.filePath(QStringLiteral("none")), QString(),
                                     QStringLiteral("Shapes")));
    writeText(shapesFolder_ + QStringLiteral("/Prog.pas"), QStringLiteral("program Prog; begin end."));
    // The file is found on the path but holds a program, which is not accepted as a unit.
    EXPECT_FALSE(compiler_->LoadUnit(cmd_, QString(), QStringLiteral("Prog")));
}

TEST_F(PascalSymbolCompilerTest, MembersAncestorsAndFlags)
{
    PSymbol shapes = compiler_->LoadUnit(cmd_, QString(), QStringLiteral("Shapes"));
    ASSERT_TRUE(shapes);
    // Declaration order, with the routine listed once although it also has a body in the
    // implementation part. The nested TInner belongs to TShape and is not listed here.
    EXPECT_EQ(names(*compiler_, shapes), (QStringList{"TShape", "MakeShape"}));
    PSymbol shape = find(*compiler_, "TShape", shapes);
    ASSERT_TRUE(shape);
    EXPECT_EQ(names(*compiler_, shape, ScopeBit(TPasVisibility::Private)),
              (QStringList{"FColour", "FColours", "FWidth"}));
    EXPECT_EQ(names(*compiler_, shape, ScopeBit(TPasVisibility::Published)), (QStringList{"Colour", "Width"}));

    PSymbol base = compiler_->GetObjectType(shape, otAncestor);
    ASSERT_TRUE(base);
    EXPECT_EQ(base->Name, QStringLiteral("TBase"));
    PSymbol root = compiler_->GetObjectType(base, otAncestor);
    ASSERT_TRUE(root);
    EXPECT_EQ(root->Name, QStringLiteral("TObject"));
    // The chain ends in null, so a caller can walk ancestors until nothing comes back.
    EXPECT_FALSE(compiler_->GetObjectType(root, otAncestor));

    // Members of ancestors are found unless the flags say otherwise.
    PSymbol area = find(*compiler_, "AREA", shape);
    ASSERT_TRUE(area);
    // The owner tells where an inherited member was declared, not through which class it was
    // found.
    EXPECT_EQ(area->Owner, base);
    EXPECT_FALSE(find(*compiler_, "Area", shape, fsNoAncestors));
    const quint32 flags = compiler_->GetSymbolFlags(area);
    EXPECT_EQ(flags & sfClassMask, quint32(pscMethod));
    // Visibility is a small number packed into the flags, so it has to be masked and then shifted
    // down before comparing.
    EXPECT_EQ((flags & sfVisibilityMask) >> sfVisibilityShift, quint32(TPasVisibility::Public));
    EXPECT_TRUE(flags & sfFunction);
    EXPECT_TRUE(flags & sfAbstract);
    EXPECT_TRUE(flags & sfVirtual);
    // A function reports the code of its result, here Double; a routine without one, such as
    // Changed below, reports tcProcedure.
    EXPECT_EQ(compiler_->GetTypeCode(area), tcFloat);
    ASSERT_TRUE(compiler_->GetResultType(area));
    EXPECT_EQ(compiler_->GetResultType(area)->Name, QStringLiteral("Double"));

    // Parameters: the hidden Self first, then the modes.
    auto params = std::make_unique<TSymList>();
    ASSERT_EQ(compiler_->GetSymbols(area, 0, params.get()), 4);
    EXPECT_EQ((*params)[0]->Name, QStringLiteral("Self"));
    EXPECT_TRUE(compiler_->GetSymbolFlags((*params)[0]) & sfHidden);
    const qint16 modes[] = {pmConst, pmVar, pmOut};
    // Entry 0 is Self, hence the shift by one: Scale, Count and Note at 1 to 3 match modes 0 to 2.
    for (int i = 1; i < 4; ++i) EXPECT_EQ((*params)[i]->Mode, modes[i - 1]) << i;
    EXPECT_EQ(compiler_->GetTypeCode((*params)[2]), tcInteger);
    PSymbol make = find(*compiler_, "Make", base);
    ASSERT_TRUE(make);
    EXPECT_TRUE(compiler_->GetSymbolFlags(make) & sfClassMember);
    // Unlike Area, this class function lists no Self, so a method's first entry can't be assumed
    // to be the hidden one.
    EXPECT_EQ(compiler_->GetSymbols(make, 0, params.get()), 0);
    EXPECT_EQ(compiler_->GetTypeCode(make), tcClass);
    EXPECT_EQ(compiler_->GetTypeCode(find(*compiler_, "Changed", base)), tcProcedure);

    // Only a method-pointer property is an event.
    EXPECT_TRUE(compiler_->GetSymbolFlags(find(*compiler_, "OnChange", shape)) & sfEvent);
    // Colour has an enumeration type, so being a property is not enough.
    EXPECT_FALSE(compiler_->GetSymbolFlags(find(*compiler_, "Colour", shape)) & sfEvent);
}

TEST_F(PascalSymbolCompilerTest, TypeSymbolsAndCodesFollowAliasesAndUsedUnits)
{
    PSymbol shapes = compiler_->LoadUnit(cmd_, QString(), QStringLiteral("Shapes"));
    ASSERT_TRUE(shapes);
    PSymbol shape = find(*compiler_, "TShape", shapes);
    struct Case {
        const char* member;
        TTypeCode code;
        const char* typeName;
    } cases[] = {
        {"FColour", tcEnumeration, "TColour"},
        {"FColours", tcSet, "TColours"},
        {"FWidth", tcInteger, "TWidth"},
        {"OnChange", tcProcedure, "TNotify"},
    };
    for (const Case& c : cases) {
        PSymbol m = find(*compiler_, c.member, shape);
        ASSERT_TRUE(m) << c.member;
        EXPECT_EQ(compiler_->GetTypeCode(m), c.code) << c.member;
        // The type symbol is the name as declared, while the type code follows aliases to the end:
        // FWidth gives TWidth but tcInteger.
        ASSERT_TRUE(compiler_->GetTypeSymbol(m)) << c.member;
        EXPECT_EQ(compiler_->GetTypeSymbol(m)->Name, QString::fromUtf8(c.typeName)) << c.member;
    }
    // TWidth -> TSize -> Integer.
    PSymbol width = compiler_->GetTypeSymbol(find(*compiler_, "FWidth", shape));
    // Asking an alias for its type moves one link only, so TWidth yields TSize rather than
    // Integer.
    ASSERT_TRUE(compiler_->GetTypeSymbol(width));
    EXPECT_EQ(compiler_->GetTypeSymbol(width)->Name, QStringLiteral("TSize"));
    // A nested type, dotted names, the routine and the unit's own name.
    PSymbol inner = find(*compiler_, "Shapes.TShape.TInner");
    ASSERT_TRUE(inner);
    EXPECT_EQ(compiler_->GetTypeCode(inner), tcRecord);
    EXPECT_EQ(compiler_->GetTypeCode(find(*compiler_, "X", inner)), tcInteger);
    PSymbol makeShape = find(*compiler_, "MakeShape");
    ASSERT_TRUE(makeShape);
    // The very symbol found in the unit, so types can be compared by pointer.
    EXPECT_EQ(compiler_->GetResultType(makeShape), shape);
    // A routine has no object type of its own, even when its result is a class.
    EXPECT_EQ(compiler_->GetObjectType(makeShape, 0), nullptr);
    EXPECT_EQ(compiler_->GetObjectType(find(*compiler_, "Make", compiler_->GetObjectType(shape, otAncestor)), 0),
              nullptr);
    QString text;
    compiler_->GetSymbolText(find(*compiler_, "FWidth", shape), text, stQualified);
    EXPECT_EQ(text, QStringLiteral("Shapes.TShape.FWidth"));
    compiler_->GetSymbolText(makeShape, text, stDeclaration);
    EXPECT_EQ(text, QStringLiteral("function MakeShape(Kind: Integer): TShape;"));
    // The string still holds the declaration from the call before, so this shows that a null
    // symbol clears it.
    compiler_->GetSymbolText(nullptr, text, stName);
    EXPECT_TRUE(text.isEmpty());
}

TEST_F(PascalSymbolCompilerTest, ChangedUnitIsReadAgainAndOldSymbolsStay)
{
    PSymbol first = compiler_->LoadUnit(cmd_, QString(), QStringLiteral("Base"));
    ASSERT_TRUE(first);
    PSymbol oldBase = find(*compiler_, "TBase", first);
    ASSERT_TRUE(oldBase);
    // The new text drops TBase and also differs in length from the first.
    writeText(baseFolder_ + QStringLiteral("/Base.pas"),
              QStringLiteral("unit Base;\ninterface\ntype TOther = class end;\n  TMoreOther = class(TOther) "
                             "end;\nimplementation\nend.\n"));
    PSymbol second = compiler_->LoadUnit(cmd_, QString(), QStringLiteral("Base"));
    ASSERT_TRUE(second);
    // The reload builds new symbols instead of altering the old ones, which is why oldBase can
    // still be read below.
    EXPECT_NE(second, first);
    EXPECT_TRUE(find(*compiler_, "TMoreOther", second));
    EXPECT_FALSE(find(*compiler_, "TBase", second));
    EXPECT_EQ(oldBase->Name, QStringLiteral("TBase")); // still readable
}

TEST(PascalSymbolCompilerCorpus, IniFilesClassesAndMembers)
{
    const QString root = pascalCorpusRoot();
    if (root.isEmpty()) GTEST_SKIP() << "no fpc-source at " << qPrintable(qEnvironmentVariable("KX_FPC_SOURCE"));
    IPtr<TPasSymbolCompiler> c(new TPasSymbolCompiler);
    // Only this folder is on the path, so ancestors from units elsewhere can't be resolved.
    const QString cmd = AppendUnitFolder(QString(), root + QStringLiteral("/packages/fcl-base/src"));
    PSymbol unit = c->LoadUnit(cmd, QString(), QStringLiteral("IniFiles"));
    ASSERT_TRUE(unit);
    PSymbol mem = c->FindSymbol("TMemIniFile", unit, 0);
    ASSERT_TRUE(mem);
    PSymbol ini = c->GetObjectType(mem, otAncestor);
    ASSERT_TRUE(ini);
    EXPECT_EQ(ini->Name, QStringLiteral("TIniFile"));
    EXPECT_EQ(c->GetObjectType(ini, otAncestor)->Name, QStringLiteral("TCustomIniFile"));
    PSymbol readInteger = c->FindSymbol("ReadInteger", mem, 0);
    ASSERT_TRUE(readInteger);
    // ReadInteger is found from TMemIniFile two levels up, past TIniFile.
    EXPECT_EQ(readInteger->Owner->Name, QStringLiteral("TCustomIniFile"));
    EXPECT_EQ(c->GetTypeCode(readInteger), tcInteger);
    // A dotted name also works inside a unit's scope and then starts at the class.
    PSymbol fileName = c->FindSymbol("TCustomIniFile.FileName", unit, 0);
    ASSERT_TRUE(fileName);
    EXPECT_EQ(c->GetSymbolFlags(fileName) & sfClassMask, quint32(pscProperty));
    EXPECT_EQ(c->GetTypeCode(fileName), tcString);
    PSymbol options = c->FindSymbol("FOptions", ini, 0);
    ASSERT_TRUE(options);
    EXPECT_EQ(c->GetTypeCode(options), tcSet);
    EXPECT_EQ(c->GetTypeCode(c->FindSymbol("TIniFileOption", unit, 0)), tcEnumeration);
    // An ancestor in a unit that is not on the path is not known.
    EXPECT_FALSE(c->GetObjectType(c->FindSymbol("THashedStringList", unit, 0), otAncestor));
}

TEST(PascalCompilerTrait, OneCompilerPerPlatform)
{
    // A name used by this test alone, so the registration does not touch other personalities.
    const QString personality = QStringLiteral("Test.SymbolCompiler.Personality");
    IPtr<ICompilerTrait> trait = RegisterPascalCompilerTrait(personality);
    ASSERT_TRUE(trait);
    const IPtr<IPascalCompiler> a = Compiler(personality, QStringLiteral("Win32"));
    ASSERT_TRUE(a);
    // The platform name is compared without case, and the same object comes back instead of a new
    // one.
    EXPECT_EQ(Compiler(personality, QStringLiteral("win32")), a);
    EXPECT_NE(Compiler(personality, QStringLiteral("Linux64")), a);
    EXPECT_FALSE(Compiler(QStringLiteral("No.Such.Personality"), QStringLiteral("Win32")));
    // A null trait replaces the registered one, so later lookups for this personality find no
    // compiler.
    PersonalityServices()->AddPersonalityTrait(personality, ICompilerTrait::IID, IPtr<IInterface>());
    EXPECT_FALSE(Compiler(personality, QStringLiteral("Win32")));
}

} // namespace
