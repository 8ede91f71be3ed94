// Result lines kept in step with the edits of their file's buffer, and
// places shown in the editor.
#include "hostdesign/LineBuffers.h"
#include "hostdesign/DocumentModules.h"
#include "hostdesign/EditorAPI.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

// A minimal result line. Its own line and column stay as constructed; the place after edits is
// kept by the file entry and asked for through tracked().
class TLine : public TInterfacedObject, public IFileEntryLine {
public:
    KX_INTERFACES(IFileEntryLine)
    TLine(int Line, int Column) : FLine(Line), FColumn(Column) {}
    TLineFileEntry* GetFileEntry() override { return FEntry; }
    // A plain pointer that this class does not own; it is null before the line is added and again
    // after it is removed.
    void SetFileEntry(TLineFileEntry* Entry) override { FEntry = Entry; }
    int GetLine() override { return FLine; }
    int GetColumn() override { return FColumn; }
    IInterface* GetIdentifier() override { return static_cast<IFileEntryLine*>(this); }
    // Gives the current line number, or -100 for a line without an entry, a value no real line can
    // have.
    int tracked() { return FEntry ? FEntry->TrackPos(this).first : -100; }

private:
    int FLine, FColumn;
    TLineFileEntry* FEntry = nullptr;
};

QString lines(int Count)
{
    QStringList l;
    for (int i = 1; i <= Count; ++i) l << QStringLiteral("line %1").arg(i);
    return l.join(QLatin1Char('\n'));
}

TEST(LineBuffersTest, LinesFollowTheEditsOfTheirFile)
{
    const auto buffer = kx::openEditor(QStringLiteral("/src/Tracked.pas"), lines(10));
    IPtr<TLine> above(new TLine(2, 1)), result(new TLine(5, 7)), below(new TLine(9, 3));
    for (const auto& l : {above, result, below}) LineBufferList()->AddLine(l.get(), QStringLiteral("/src/Tracked.pas"));
    EXPECT_EQ(LineBufferList()->Count(), 3);
    ASSERT_TRUE(result->GetFileEntry());
    EXPECT_EQ(result->GetFileEntry()->FileName(), "/src/Tracked.pas");
    EXPECT_EQ(result->GetFileEntry()->TrackPos(result.get()), qMakePair(5, 7));

    // Two lines inserted after line 3 move the lines below them.
    buffer->Replace(buffer->LineStart(4), 0, QStringLiteral("new a\nnew b\n"));
    EXPECT_EQ(above->tracked(), 2);
    EXPECT_EQ(result->tracked(), 7);
    EXPECT_EQ(below->tracked(), 11);
    // An edit inside a line moves nothing.
    buffer->Replace(buffer->LineStart(1), 4, QStringLiteral("LINE"));
    EXPECT_EQ(result->tracked(), 7);
    // Lines taken around the result put it on the edit's first line.
    buffer->Replace(buffer->LineStart(6), buffer->LineStart(9) - buffer->LineStart(6), QString());
    EXPECT_EQ(result->tracked(), 6);
    EXPECT_EQ(below->tracked(), 8);
    // Undo takes the lines back.
    buffer->Undo();
    EXPECT_EQ(below->tracked(), 11);

    // A closed file is let go: the lines keep their last place.
    kx::closeEditor(buffer);
    EXPECT_EQ(below->tracked(), 11);
    LineBufferList()->RemoveLine(below.get());
    EXPECT_EQ(below->GetFileEntry(), nullptr);
    LineBufferList()->RemoveLine(below.get()); // twice does nothing
    for (const auto& l : {above, result}) LineBufferList()->RemoveLine(l.get());
    // The list is shared by the tests, and the count of 3 above holds only if each test takes its
    // lines out again.
    EXPECT_EQ(LineBufferList()->Count(), 0);
}

TEST(LineBuffersTest, AFileOpenedLaterIsFollowedFromThen)
{
    IPtr<TLine> result(new TLine(4, 1));
    LineBufferList()->AddLine(result.get(), QStringLiteral("/src/Later.pas"));
    const auto buffer = kx::openEditor(QStringLiteral("/src/Later.pas"), lines(6));
    buffer->Replace(0, 0, QStringLiteral("top\n"));
    // The line was added before its file had a buffer, yet the insertion at the top moves it from
    // 4 to 5.
    EXPECT_EQ(result->tracked(), 5);
    LineBufferList()->RemoveLine(result.get());
    kx::closeEditor(buffer);
}

TEST(LineBuffersTest, PlacesAreShownInTheOpenBufferOrTheFileFromDisk)
{
    // Places shown by earlier tests would otherwise stand in the list that is compared as a whole
    // below.
    kx::clearShownEditorPlaces();
    const auto open = kx::openEditor(QStringLiteral("/src/Open.pas"), lines(5));
    EXPECT_TRUE(ShowError(QStringLiteral("/src/Open.pas"), 4, 3, QStringLiteral("found")));
    EXPECT_EQ(open->GetTopView()->GetCursorPos(), (TOTAEditPos{3, 4}));
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Disk.pas"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(lines(3).toUtf8());
    f.close();
    EXPECT_TRUE(ShowInEditor(file, 1));
    ASSERT_TRUE(kx::currentModule());
    EXPECT_EQ(kx::currentModule()->FileName(), file);
    EXPECT_FALSE(ShowInEditor(dir.filePath(QStringLiteral("missing.pas")), 1));
    // The missing file left no entry, and a place given without a column counts as column 1.
    EXPECT_EQ(kx::shownEditorPlaces(), (QStringList{"/src/Open.pas:4:3", file + ":1:1"}));
    kx::closeAllModules();
    kx::closeEditor(open);
}

} // namespace
