// The project source's uses clause as units join and leave the project:
// a table of sources before and after, into the file, and into the open
// editor as one edit.
#include "ornithhostcore/PascalProjectSource.h"

#include "hostdesign/EditorAPI.h"
#include "kxtest/QtPrinters.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// Puts small Pascal project sources through AddUnitToProjectSource and RemoveUnitFromProjectSource
// and compares the whole resulting text, blank lines included. Each table row is written to a
// fresh temporary folder, changed by one call and read back from disk. A second fixture shares the
// folder and the file helpers but opens the source in an editor first, so there the change has to
// show in the buffer while the file stays as it was. Editors left open are closed after each test,
// before the folder goes.
struct SourceCase {
    const char* name;
    bool add;         // add, else remove
    // Only the path is handed over; the unit file itself is not created. A quote in it is doubled
    // in the clause, so lib/It's.pas is expected as 'lib/It''s.pas'.
    const char* unit; // relative to the main source's folder
    const char* before;
    const char* after;
    // Passed on only when adding. The remove rows leave it empty and still expect the {Form1}
    // comment to go with its entry.
    const char* form = "";
};

// clang-format off
const SourceCase kCases[] = {
    {"AddToClause", true, "Helpers.pas",
     "program P;\n\nuses\n  SysUtils;\n\nbegin\nend.\n",
     "program P;\n\nuses\n  SysUtils,\n  Helpers in 'Helpers.pas';\n\nbegin\nend.\n"},
    {"AddInSubfolder", true, "lib/It's.pas",
     "library L;\n\nuses SysUtils, Classes;\n\nbegin\nend.\n",
     "library L;\n\nuses SysUtils, Classes,\n  It's in 'lib/It''s.pas';\n\nbegin\nend.\n"},
    {"AddMakesClause", true, "Helpers.pas",
     "program P;\n\n{$APPTYPE CONSOLE}\n\nbegin\nend.\n",
     "program P;\n\nuses\n  Helpers in 'Helpers.pas';\n\n{$APPTYPE CONSOLE}\n\nbegin\nend.\n"},
    {"AddWithItsForm", true, "Unit2.pas",
     "program P;\n\nuses\n  Unit1 in 'Unit1.pas' {Form1};\n\nbegin\nend.\n",
     "program P;\n\nuses\n  Unit1 in 'Unit1.pas' {Form1},\n  Unit2 in 'Unit2.pas' {Form2};\n\nbegin\nend.\n", "Form2"},
    {"RemoveWithItsForm", false, "Unit1.pas",
     "program P;\n\nuses\n  SysUtils,\n  Unit1 in 'Unit1.pas' {Form1};\n\nbegin\nend.\n",
     "program P;\n\nuses\n  SysUtils;\n\nbegin\nend.\n"},
    {"RemoveFirstWithItsForm", false, "Unit1.pas",
     "program P;\n\nuses\n  Unit1 in 'Unit1.pas' {Form1},\n  Unit2 in 'Unit2.pas' {Form2};\n\nbegin\nend.\n",
     "program P;\n\nuses\n  Unit2 in 'Unit2.pas' {Form2};\n\nbegin\nend.\n"},
    {"AddListedAlready", true, "Helpers.pas",
     "program P;\n\nuses Helpers;\n\nbegin\nend.\n",
     "program P;\n\nuses Helpers;\n\nbegin\nend.\n"},
    {"RemoveLast", false, "Helpers.pas",
     "program P;\n\nuses\n  SysUtils,\n  Helpers in 'Helpers.pas';\n\nbegin\nend.\n",
     "program P;\n\nuses\n  SysUtils;\n\nbegin\nend.\n"},
    {"RemoveFirst", false, "Helpers.pas",
     "program P;\n\nuses\n  Helpers in 'Helpers.pas',\n  SysUtils;\n\nbegin\nend.\n",
     "program P;\n\nuses\n  SysUtils;\n\nbegin\nend.\n"},
    {"RemoveMiddleByName", false, "Helpers.pas",
     "program P;\n\nuses A, Helpers, B;\n\nbegin\nend.\n",
     "program P;\n\nuses A, B;\n\nbegin\nend.\n"},
    {"RemoveOnlyOne", false, "Helpers.pas",
     "program P;\n\nuses Helpers in 'Helpers.pas';\n\nbegin\nend.\n",
     "program P;\n\n\n\nbegin\nend.\n"},
    {"RemoveOtherFileKeeps", false, "Helpers.pas",
     "program P;\n\nuses Helpers in 'other/Helpers.pas';\n\nbegin\nend.\n",
     "program P;\n\nuses Helpers in 'other/Helpers.pas';\n\nbegin\nend.\n"},
};
// clang-format on

class PascalProjectSourceTest : public ::testing::TestWithParam<SourceCase> {
protected:
    // A fatal failure here makes GoogleTest skip the test body, so no test writes into a folder
    // that was not created.
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
    void TearDown() override
    {
        // Runs after a failed ASSERT too, so a buffer opened by one test is not left for the next.
        for (const auto& b : kx::openEditors()) kx::closeEditor(b);
    }
    QString write(const char* Name, const QString& Text)
    {
        const QString file = dir_.filePath(QString::fromUtf8(Name));
        QFile f(file);
        // EXPECT rather than ASSERT, because ASSERT needs a function that returns void. Without
        // QIODevice::Text the line breaks reach the disk as they stand in the table.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(Text.toUtf8());
        return file;
    }
    static QString read(const QString& File)
    {
        QFile f(File);
        // A file that can't be opened reads as an empty string, which then fails the comparison
        // with the expected source.
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    QTemporaryDir dir_;
};

TEST_P(PascalProjectSourceTest, IntoTheFile)
{
    const SourceCase& c = GetParam();
    const QString main = write("P.opr", QString::fromUtf8(c.before));
    const QString unit = dir_.filePath(QString::fromUtf8(c.unit));
    QString error;
    // A call that has nothing to change must still return true: AddListedAlready and
    // RemoveOtherFileKeeps expect success with the text untouched.
    EXPECT_TRUE(c.add ? AddUnitToProjectSource(main, unit, &error, QString::fromUtf8(c.form))
                      : RemoveUnitFromProjectSource(main, unit, &error))
        << qPrintable(error);
    EXPECT_EQ(read(main), QString::fromUtf8(c.after));
}

// The row's name becomes the end of the test's name, so it must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, PascalProjectSourceTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A suite of its own that is not instantiated with kCases, so its tests have no parameter and must
// not call GetParam.
class PascalProjectSourceEditorTest : public PascalProjectSourceTest {};

TEST_F(PascalProjectSourceEditorTest, OpenEditorTakesTheEditAndUndoesItInOneStep)
{
    const QString before = QStringLiteral("program P;\n\nuses\n  SysUtils;\n\nbegin\nend.\n");
    const QString main = write("P.opr", before);
    // Opened under the same path that the call below receives, with the same text as the file.
    const IPtr<TEditBuffer> buffer = kx::openEditor(main, before);
    ASSERT_TRUE(buffer);
    ASSERT_TRUE(AddUnitToProjectSource(main, dir_.filePath(QStringLiteral("Helpers.pas"))));
    EXPECT_EQ(buffer->Text(),
              QStringLiteral("program P;\n\nuses\n  SysUtils,\n  Helpers in 'Helpers.pas';\n\nbegin\nend.\n"));
    EXPECT_EQ(read(main), before) << "the file waits for the editor's save";
    // A change made as two undo steps would still be half there after this single call.
    buffer->Undo();
    EXPECT_EQ(buffer->Text(), before);
}

TEST_F(PascalProjectSourceEditorTest, AUnitSourceIsRefusedWithTheReason)
{
    const QString main = write("U.pas", QStringLiteral("unit U;\n\ninterface\n\nimplementation\n\nend.\n"));
    QString error;
    EXPECT_FALSE(AddUnitToProjectSource(main, dir_.filePath(QStringLiteral("Helpers.pas")), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("no program or library"))) << qPrintable(error);
    // Cleared so that the last check can't pass on the message left by the refused add.
    error.clear();
    EXPECT_FALSE(RemoveUnitFromProjectSource(main, dir_.filePath(QStringLiteral("Helpers.pas")), &error));
    EXPECT_FALSE(error.isEmpty());
}

} // namespace
