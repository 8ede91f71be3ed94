// The source updater and class manager: section places of a class, edits
// by section (new sections too), used units, one commit into the editor
// (one undo step) or the file, refused edits that change nothing, and the
// parse error with its place.
#include "ornithhostcore/PascalCodeUpdater.h"

#include "hostdesign/EditorAPI.h"
#include "kxtest/QtPrinters.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

// FName stands before any visibility keyword, which gives the class a section without one;
// protected is empty and published is absent. The tests compare offsets and text lengths against
// this source, so a change here affects them.
const char* const kUnit = "unit Shapes;\n\ninterface\n\nuses SysUtils, Classes;\n\ntype\n"
                          "  TShape = class(TObject, IUnknown)\n    FName: string;\n  private\n    FSize: Integer;\n"
                          "  protected\n  public\n    procedure Draw; virtual;\n  end;\n\n"
                          "implementation\n\nprocedure TShape.Draw;\nbegin\nend;\n\ninitialization\nend.\n";

class PascalCodeUpdaterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        file_ = dir_.filePath(QStringLiteral("Shapes.pas"));
        write(QString::fromUtf8(kUnit));
    }
    // Open editors are shared by the whole process. One left open would take the commits that a
    // later test expects elsewhere, so all are closed.
    void TearDown() override
    {
        for (const auto& b : kx::openEditors()) kx::closeEditor(b);
    }
    void write(const QString& Text)
    {
        QFile f(file_);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(Text.toUtf8());
    }
    // Reads from the disk and not from an editor buffer, which lets a test tell where a commit
    // went. A file that cannot be opened gives an empty string.
    QString read()
    {
        QFile f(file_);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    QTemporaryDir dir_;
    QString file_;
};

TEST_F(PascalCodeUpdaterTest, ClassPlacesAndSections)
{
    TPascalClassManager m(file_);
    EXPECT_EQ(m.ClassNames(), QStringList{QStringLiteral("TShape")});
    EXPECT_FALSE(m.HasParseError());
    // Class names are matched without regard to case, as Pascal does.
    const auto pos = m.ClassPos(QStringLiteral("tshape"));
    ASSERT_TRUE(pos);
    const QString& text = m.Text();
    // Both places are offsets into Text() of the first character of the token: the closing
    // parenthesis of the ancestor list and the "end" of the class.
    EXPECT_EQ(text.mid(pos->ListClose, 1), QStringLiteral(")"));
    EXPECT_EQ(text.mid(pos->EndKeyword, 5), QStringLiteral("end;\n"));
    // Four sections: the one without a keyword that holds FName, then private, protected and
    // public.
    ASSERT_EQ(pos->Sections.size(), 4);
    // A section ends right after the semicolon of its last member, so text added there follows the
    // existing members.
    EXPECT_EQ(text.left(pos->Sections[0].End).right(13), QStringLiteral("FName: string;").right(13));
    EXPECT_EQ(text.left(pos->Sections[1].End).right(14), QStringLiteral("FSize: Integer;").right(14));
    // An empty section ends right after its keyword.
    EXPECT_EQ(text.left(pos->Sections[2].End).right(9), QStringLiteral("protected"));
    EXPECT_EQ(pos->Section(TPasVisibility::Public)->Visibility, TPasVisibility::Public);
    EXPECT_EQ(pos->Section(TPasVisibility::Published), nullptr);
    // New method bodies go directly behind the last "end;", ahead of the blank line and the
    // initialization part.
    EXPECT_EQ(text.mid(pos->ImplementationInsert, 16), QStringLiteral("\n\ninitialization"));
    EXPECT_FALSE(m.ClassPos(QStringLiteral("TMissing")));
    EXPECT_TRUE(m.UsesUnit(QStringLiteral("classes")));
    // The offset is that of the semicolon, so more units can be inserted in front of it.
    EXPECT_EQ(text.mid(m.InterfaceUsesEnd(), 1), QStringLiteral(";"));
}

TEST_F(PascalCodeUpdaterTest, EditsBySectionCommitInOneStepAndReparse)
{
    // With an editor open on the file, the commit goes into its buffer and leaves the disk alone.
    auto buffer = kx::openEditor(file_, QString::fromUtf8(kUnit));
    TPascalClassManager m(file_);
    TPascalCodeUpdater u(&m);
    u.Validate();
    ASSERT_TRUE(u.AddBySection(QStringLiteral("TShape"), TPasVisibility::Protected,
                               QStringLiteral("\r\n    procedure Changed;")));
    // TShape has no published section yet, so the first call has to create one. The second adds to
    // the same new section, and Size stays ahead of Name.
    ASSERT_TRUE(u.AddBySection(QStringLiteral("TShape"), TPasVisibility::Published,
                               QStringLiteral("  property Size: Integer read FSize;")));
    ASSERT_TRUE(u.AddBySection(QStringLiteral("TShape"), TPasVisibility::Published,
                               QStringLiteral("  property Name: string read FName;")));
    EXPECT_FALSE(u.AddBySection(QStringLiteral("TMissing"), TPasVisibility::Public, QStringLiteral("x")));
    // SYSUTILS is already used in another case and ComObj is listed twice, so just ComObj and
    // StdLoom are added, once each.
    u.EnsureUnitsUsed(
        {QStringLiteral("ComObj"), QStringLiteral("SYSUTILS"), QStringLiteral("ComObj"), QStringLiteral("StdLoom")});
    // The offset is taken from the manager while the earlier edits are still waiting, before
    // CommitUpdates applies them all together.
    u.Add(m.ClassPos(QStringLiteral("TShape"))->ImplementationInsert,
          QStringLiteral("\r\n\r\nprocedure TShape.Changed;\r\nbegin\r\nend;"));
    EXPECT_TRUE(u.HasUpdates());
    u.CommitUpdates();
    EXPECT_FALSE(u.HasUpdates());
    EXPECT_EQ(read(), QString::fromUtf8(kUnit)); // the editor holds the change
    // The same manager now gives the parsed result of the new text, so the commit has refreshed
    // it.
    const TPasUnit& unit = m.Unit();
    EXPECT_EQ(unit.UnclosedBlocks, 0);
    const TPasType* shape = unit.FindType(QStringLiteral("TShape"));
    ASSERT_TRUE(shape);
    // Changed comes before Draw because it went into protected, which stands above public in the
    // source.
    ASSERT_EQ(shape->Methods.size(), 2);
    EXPECT_EQ(shape->Methods[0].Name, QStringLiteral("Changed"));
    EXPECT_EQ(shape->Methods[0].Visibility, TPasVisibility::Protected);
    ASSERT_EQ(shape->Properties.size(), 2);
    EXPECT_EQ(shape->Properties[0].Name, QStringLiteral("Size"));
    EXPECT_EQ(shape->Properties[1].Visibility, TPasVisibility::Published);
    EXPECT_EQ(unit.Implementations(QStringLiteral("TShape"), QStringLiteral("Changed")).size(), 1);
    QStringList used;
    for (const TPasUsedUnit& x : unit.InterfaceUses.Units) used << x.Name;
    EXPECT_EQ(used, (QStringList{"SysUtils", "Classes", "ComObj", "StdLoom"}));
    // A single Undo brings back the whole original text, although the commit carried several
    // separate edits.
    buffer->Undo();
    EXPECT_EQ(buffer->Text(), QString::fromUtf8(kUnit));
}

TEST_F(PascalCodeUpdaterTest, RefusedEditsChangeNothing)
{
    TPascalClassManager m(file_);
    TPascalCodeUpdater u(&m);
    const auto pos = m.ClassPos(QStringLiteral("TShape"));
    const TPasSectionPos* priv = pos->Section(TPasVisibility::Private);
    // Only ranges inside the section.
    EXPECT_FALSE(u.DeleteBySection(QStringLiteral("TShape"), TPasVisibility::Private, pos->NameStart, priv->End));
    // The class has no published section, so there is no range this deletion could lie in.
    EXPECT_FALSE(u.DeleteLenBySection(QStringLiteral("TShape"), TPasVisibility::Published, priv->End, 1));
    // "FSize: Integer;" is 15 characters long, so this range covers exactly that field up to the
    // section's end.
    EXPECT_TRUE(u.DeleteLenBySection(QStringLiteral("TShape"), TPasVisibility::Private, priv->End - 15, 15));
    u.DeleteLen(priv->End - 5, 10); // overlaps
    // The overlap is found at commit time, not when the edit is queued: the second range starts 5
    // characters before the section's end, inside the first one. The failed commit also drops the
    // pending edits, so the updater can be used again.
    EXPECT_THROW(u.CommitUpdates(), Exception);
    EXPECT_EQ(read(), QString::fromUtf8(kUnit));
    EXPECT_FALSE(u.HasUpdates());
    // An offset beyond the end of the text is accepted here too and refused only by the commit.
    u.Add(m.Text().size() + 10, QStringLiteral("x"));
    EXPECT_THROW(u.CommitUpdates(), Exception);
    EXPECT_EQ(read(), QString::fromUtf8(kUnit));
    // A good edit goes to the file.
    u.DeleteLen(priv->End - 15, 15);
    // No editor is open in this test, so the text is written to the file. The old offsets still
    // fit because the refused commits left the text as it was.
    u.CommitUpdates();
    EXPECT_FALSE(read().contains(QStringLiteral("FSize")));
}

TEST_F(PascalCodeUpdaterTest, ParseErrorsNameTheirPlace)
{
    struct Case {
        const char* text;
        int line;
    } cases[] = {
        {"program P; begin end.", 1},
        {"unit U;\ninterface\ntype\n  TA = class\n    X: Integer;\n", 4},
        {"unit U;\ninterface\nend.", 2},
    };
    for (const Case& c : cases) {
        write(QString::fromUtf8(c.text));
        // The manager can be constructed on text that does not parse; the error is raised by
        // Validate.
        TPascalClassManager m(file_);
        TPascalCodeUpdater u(&m);
        try {
            u.Validate();
            ADD_FAILURE() << c.text;
        } catch (const EParseError& e) {
            EXPECT_EQ(e.Line(), c.line) << c.text << " " << qPrintable(e.Message());
            EXPECT_FALSE(e.Message().isEmpty());
        }
    }
    // A unit without a uses clause gets one after "interface".
    write(QStringLiteral("unit U;\ninterface\nimplementation\nend.\n"));
    TPascalClassManager m(file_);
    TPascalCodeUpdater u(&m);
    u.Validate();
    u.EnsureUnitsUsed({QStringLiteral("Windows")});
    u.CommitUpdates();
    EXPECT_EQ(m.Unit().InterfaceUses.Units.size(), 1);
    // A closing brace would end the Pascal comment early, so it is replaced by a parenthesis.
    EXPECT_EQ(TPascalCodeUpdater::MakeComment(QStringLiteral("a } b")), QStringLiteral("{ a ) b }"));
    EXPECT_EQ(u.GetModuleName(), QStringLiteral("U"));
}

} // namespace

namespace {

TEST(PascalClassPositions, ListEntriesResolutionClausesAndOwnMethods)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Impl.pas"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("unit Impl;\ninterface\ntype\n  TFoo = class(System.TObject, IFoo, IBar)\n  protected\n"
            "    function IFoo.Bar = IFoo_Bar;\n    procedure IBar.Baz = Baz2;\n"
            "    function IFoo_Bar: Integer; safecall;\n    procedure Baz2;\n  end;\nimplementation\n"
            "function TFoo.IFoo_Bar: Integer; begin Result := 0; end;\nprocedure TFoo.Baz2; begin end;\nend.\n");
    // Closing flushes the buffered text to disk; the manager reads the file by its path and needs
    // all of it.
    f.close();
    TPascalClassManager m(file);
    const auto pos = m.ClassPos(QStringLiteral("TFoo"));
    ASSERT_TRUE(pos);
    const QString& text = m.Text();
    // The ancestor and the interfaces share one list in source order, and the dotted
    // System.TObject stays a single entry.
    ASSERT_EQ(pos->List.size(), 3);
    EXPECT_EQ(pos->List[0].Name, QStringLiteral("System.TObject"));
    EXPECT_EQ(text.mid(pos->List[0].Offset, pos->List[0].Length), QStringLiteral("System.TObject"));
    const TPasListEntry* bar = pos->ListEntry(QStringLiteral("ibar"));
    ASSERT_TRUE(bar);
    EXPECT_EQ(text.mid(bar->Offset, bar->Length), QStringLiteral("IBar"));
    // Clauses such as "function IFoo.Bar = IFoo_Bar;" only map an interface method to a class
    // method, so they are kept apart from the methods.
    ASSERT_EQ(pos->Resolutions.size(), 2);
    const TPasResolution& r = pos->Resolutions[0];
    EXPECT_TRUE(r.IsFunction);
    EXPECT_EQ(r.Interface, QStringLiteral("IFoo"));
    EXPECT_EQ(r.Method, QStringLiteral("Bar"));
    EXPECT_EQ(r.Target, QStringLiteral("IFoo_Bar"));
    // The range runs from the keyword through the semicolon, so it covers the whole clause.
    EXPECT_EQ(text.mid(r.Start, r.End - r.Start), QStringLiteral("function IFoo.Bar = IFoo_Bar;"));
    EXPECT_FALSE(pos->Resolutions[1].IsFunction);
    QStringList own;
    for (const TPasRoutine* x : pos->Methods()) own << x->Name;
    // The two resolution clauses are left out here, and the methods keep the order of their
    // declaration.
    EXPECT_EQ(own, (QStringList{"IFoo_Bar", "Baz2"}));
    // Without an initialization part, the insertion point still follows the last routine's "end;"
    // and comes before the unit's final "end.".
    EXPECT_EQ(text.mid(pos->ImplementationInsert - 4, 4), QStringLiteral("end;"));
}

} // namespace
