// The BLOB viewer over a real SQLite table holding text, a PNG picture and
// binary data: it follows the grid's column, shows each kind in its
// control, keeps the menu's check marks and its state, and the window's
// option makes and frees it.
#include "classicdbbrowser/DbBlobFm.h"

#include "classicdbbrowser/DbExplFm.h"
#include "classicdbbrowser/DbExplMenus.h"
#include "classicdbbrowser/DbFmMisc.h"

#include "ClassicUnits.h"
#include "hostcore/Settings.h"
#include "kxtest/QtPrinters.h"
#include "kxtest/SqliteShell.h"
#include "loom/DBGrids.h"
#include "loom/Menus.h"
#include "vqe/DBTables.h"
#include "vqe/Session.h"

#include "loom/ExceptionHandler.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>

#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTemporaryDir>

namespace dbblobfmtest {

class DbBlobFmTest : public ::testing::Test {
protected:
    // The engine-native units are left out. As a member this outlives TearDown, which still needs
    // the units while it closes the table.
    classictest::DatabaseUnits units{false};
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        classictest::IsolateSession(dir);
        kx::SettingsStore::instance().reset();
        // Gives the viewer's saved state a key of its own, so the tests read back only what they
        // wrote.
        DbFmMisc::FormStateKey() = QStringLiteral("Software\\Kestrix\\BlobTest");
        // The odd size of 4 by 3 is what the picture test looks for, as proof that this very image
        // was decoded.
        QImage picture(4, 3, QImage::Format_RGB32);
        picture.fill(Qt::red);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "PNG");
        const QString file = dir.filePath(QStringLiteral("blobs.sqlite"));
        // The PNG goes in as a hexadecimal blob literal. Row 1 holds each kind of data, row 2 has
        // nulls in both blobs, and the trigger gives the tests an update that the database itself
        // refuses.
        kxtest::RunSqliteShell(file, "CREATE TABLE item (id INTEGER, note TEXT, photo BLOB, raw BLOB);\n"
                                     "INSERT INTO item VALUES (1, 'first line', X'"
                                         + png.toHex()
                                         + "', X'00FF10');\n"
                                           "INSERT INTO item VALUES (2, 'second', NULL, NULL);\n"
                                           "CREATE TRIGGER guard BEFORE UPDATE ON item WHEN NEW.note LIKE '%forbidden%'"
                                           " BEGIN SELECT RAISE(ABORT, 'notes may not say forbidden'); END;\n");
        dbFile = file;
        // The alias is added in session mode, so it belongs to this session; the mode then goes
        // back to cmAll.
        Session().SetConfigMode(cfmSession);
        Session().AddAlias(QStringLiteral("Lite"), QStringLiteral("SQLITE"), {QStringLiteral("DATABASE NAME=") + file});
        Session().SetConfigMode(cmAll);
        table.SetDatabaseName(QStringLiteral("Lite"));
        table.SetTableName(QStringLiteral("item"));
        table.Open();
        grid.SetDataSet(&table);
    }
    void TearDown() override
    {
        // A test may have installed a handler that refers to its own local variables, which are
        // gone by now; it must be dropped before closing the table can report anything.
        kx::applicationExceptionHandler() = nullptr;
        // The grid lets go of the table before the table closes.
        grid.SetDataSet(nullptr);
        table.Close();
        DbFmMisc::finalization();
        kx::SettingsStore::instance().reset();
        ResetSession();
    }
    // Moves the grid's current cell, which is what the viewer follows; another row also moves the
    // table's record, and that posts a pending edit.
    void column(int c, int row = 0) { grid.setCurrentIndex(grid.model()->index(row, c)); }
    // Reads the database file apart from the table under test, so it shows what was really written
    // and not what the record buffer holds.
    QString shell(const char* sql) { return kxtest::RunSqliteShell(dbFile, sql); }
    // Types as a person does: the text goes in at the end of the memo.
    static void type(QPlainTextEdit* memo, const QString& text)
    {
        // Real key events, one for each character, so that the memo takes the same path into edit
        // mode as with a user; setting its text directly would not show that.
        memo->moveCursor(QTextCursor::End);
        for (const QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(memo, &press);
        }
    }
    bool checked(DbBlobFm::TBlobForm& v, const char* name)
    {
        // The name has to be that of a menu item in the viewer, since the result of the cast is
        // used unchecked.
        return dynamic_cast<TMenuItem*>(v.FindComponent(QString::fromLatin1(name)))->Checked();
    }

    QTemporaryDir dir;
    QString dbFile;
    // Declared before the grid, so the grid is destroyed first.
    TTable table;
    TDBGrid grid;
};

TEST_F(DbBlobFmTest, TheViewerFollowsTheGridsColumnAndShowsEachKindInItsControl)
{
    DbBlobFm::TBlobForm viewer;
    EXPECT_EQ(viewer.ShowType(), ftBlob);
    viewer.ShowBlob(nullptr);
    EXPECT_EQ(viewer.Caption(), QStringLiteral("Column: <none>"));
    viewer.ShowBlob(&grid);
    // With the default type only the text column gets a control of its own; even the PNG stays on
    // the blank panel until pictures are asked for.
    const struct {
        int column;
        const char* caption;
        const char* control;
    } defaults[] = {{1, "Column: note", "BlobMemo"},
                    {2, "Column: photo", "BlankPanel"},
                    {3, "Column: raw", "BlankPanel"},
                    {0, "Column: id", "BlankPanel"}};
    for (const auto& c : defaults) {
        column(c.column);
        EXPECT_EQ(viewer.Caption(), QString::fromLatin1(c.caption));
        EXPECT_EQ(viewer.ShownControl(), QString::fromLatin1(c.control)) << c.caption;
    }
    column(1);
    EXPECT_EQ(viewer.Memo()->toPlainText(), QStringLiteral("first line"));
    // As a picture: the PNG shows at its size; binary data is no picture.
    viewer.SetShowType(ftGraphic);
    column(2);
    EXPECT_EQ(viewer.ShownControl(), QStringLiteral("BlobGraphic"));
    EXPECT_EQ(viewer.Graphic()->pixmap().size(), QSize(4, 3));
    column(3);
    // The graphic control stays usable for data that is no picture; it just holds an empty pixmap.
    EXPECT_TRUE(viewer.Graphic()->pixmap().isNull());
    // As text, the text column.
    viewer.SetShowType(ftMemo);
    column(1);
    EXPECT_EQ(viewer.ShownControl(), QStringLiteral("BlobMemo"));
    // No grid: nothing followed any more.
    viewer.ShowBlob(nullptr);
    // The grid still moves, but the caption must not change: the viewer has to have let go of it.
    column(2);
    EXPECT_EQ(viewer.Caption(), QStringLiteral("Column: <none>"));
}

TEST_F(DbBlobFmTest, TheMenuChecksItsShowTypeAndTheStateIsKept)
{
    {
        DbBlobFm::TBlobForm viewer;
        EXPECT_TRUE(checked(viewer, "BlobDefault"));
        // BlobMemory has no check mark of its own: its type, ftBlob, shows as BlobDefault, as does
        // the type a new viewer starts with.
        const struct {
            const char* item;
            TFieldType type;
            const char* checkedItem;
        } cases[] = {{"BlobText", ftMemo, "BlobText"},
                     {"BlobDefault", ftUnknown, "BlobDefault"},
                     {"BlobGraphicItem", ftGraphic, "BlobGraphicItem"},
                     {"BlobMemory", ftBlob, "BlobDefault"}};
        for (const auto& c : cases) {
            dynamic_cast<TMenuItem*>(viewer.FindComponent(QString::fromLatin1(c.item)))->Click();
            EXPECT_EQ(viewer.ShowType(), c.type) << c.item;
            // Looks at the three marks each time, so a mark left over from the previous choice
            // fails as well.
            for (const char* name : {"BlobText", "BlobDefault", "BlobGraphicItem"})
                EXPECT_EQ(checked(viewer, name), QLatin1String(name) == QLatin1String(c.checkedItem)) << c.item;
        }
        viewer.SetShowType(ftMemo);
        dynamic_cast<TMenuItem*>(viewer.FindComponent(QStringLiteral("BlobOnTop")))->Click();
        EXPECT_TRUE(viewer.OnTop());
        EXPECT_TRUE(checked(viewer, "BlobOnTop"));
        // Changed last, because the state is read back only after the block has destroyed this
        // viewer.
        viewer.Window()->setGeometry(50, 60, 300, 200);
    }
    TRegistryIniFile state(DbFmMisc::FormStateKey());
    // The type is stored as its number, 16 for ftMemo, so reordering TFieldType would change the
    // meaning of saved settings.
    EXPECT_EQ(state.ReadInteger(QStringLiteral("RuDForm"), QStringLiteral("BlobX.ShowType"), 0), 16);
    EXPECT_TRUE(state.ReadBool(QStringLiteral("RuDForm"), QStringLiteral("BlobX.OnTop"), false));
    // A second viewer, made with no settings given, has to pick the state up from the store.
    DbBlobFm::TBlobForm again;
    EXPECT_EQ(again.ShowType(), ftMemo);
    EXPECT_TRUE(again.OnTop());
    EXPECT_TRUE(checked(again, "BlobText"));
    EXPECT_EQ(again.Window()->geometry().width(), 300);
}

TEST_F(DbBlobFmTest, TheWindowsOptionMakesTheViewerAndItsClosingSwitchesTheOptionOff)
{
    auto* root = new DbExplFm::TRuDForm();
    auto* form = new DbExplFm::TDbExplorerForm({});
    root->SetForm(form);
    auto* commands = DbExplMenus::TExplorerCommands::Of(form);
    form->MenuItem(QStringLiteral("MBlobExplorer"))->Click();
    ASSERT_NE(commands->BlobViewer(), nullptr);
    EXPECT_TRUE(form->ViewingBlobs());
    // The check mark is brought up to date when the menu opens, so the popup is run by hand here.
    form->MenuItem(QStringLiteral("MView"))->OnPopup(nullptr);
    EXPECT_TRUE(form->MenuItem(QStringLiteral("MBlobExplorer"))->Checked());
    // Switched on again: the same viewer.
    DbBlobFm::TBlobForm* viewer = commands->BlobViewer();
    commands->SetViewingBlobs(true);
    EXPECT_EQ(commands->BlobViewer(), viewer);
    // The viewer going by itself switches the option off.
    delete viewer;
    EXPECT_EQ(commands->BlobViewer(), nullptr);
    EXPECT_FALSE(form->ViewingBlobs());
    // Here the mark goes off without the menu being opened again.
    EXPECT_FALSE(form->MenuItem(QStringLiteral("MBlobExplorer"))->Checked());
    // On again, and the window goes with it open.
    form->MenuItem(QStringLiteral("MBlobExplorer"))->Click();
    EXPECT_NE(commands->BlobViewer(), nullptr);
    // Ends the window while its viewer is still open. Nothing is asserted afterwards; the test is
    // that this runs through.
    root->Release();
}

TEST_F(DbBlobFmTest, EditedTextIsKeptAcrossColumnsAndWrittenWhenTheRowChanges)
{
    DbBlobFm::TBlobForm viewer;
    column(1);
    viewer.ShowBlob(&grid);
    // Followed, the grid's columns are persistent.
    EXPECT_EQ(grid.ColumnsState(), csCustomized);
    // The table's four columns: id, note, photo and raw.
    EXPECT_EQ(grid.ColumnCount(), 4);
    ASSERT_EQ(viewer.ShownControl(), QStringLiteral("BlobMemo"));
    EXPECT_FALSE(viewer.Memo()->isReadOnly());
    type(viewer.Memo(), QStringLiteral(", edited"));
    // Typing alone puts the table into edit mode.
    EXPECT_EQ(table.State(), dsEdit);
    // Another column: the text goes into the record, nothing is written yet.
    column(0);
    // Leaving the column moves the memo's text into the field of the record, while the file keeps
    // the old text until a post.
    EXPECT_EQ(table.FieldByName(QStringLiteral("note"))->AsString(), QStringLiteral("first line, edited"));
    EXPECT_EQ(shell("SELECT note FROM item WHERE id = 1;"), QStringLiteral("first line\n"));
    column(1);
    EXPECT_EQ(viewer.Memo()->toPlainText(), QStringLiteral("first line, edited"));
    // This edit is still only in the memo when the row changes, so the row change has to hand it
    // over to the record first and then post.
    type(viewer.Memo(), QStringLiteral(" twice"));
    // Another row: what the memo holds is posted.
    column(1, 1);
    EXPECT_EQ(table.State(), dsBrowse);
    EXPECT_EQ(shell("SELECT note FROM item WHERE id = 1;"), QStringLiteral("first line, edited twice\n"));
    EXPECT_EQ(viewer.Memo()->toPlainText(), QStringLiteral("second"));
    EXPECT_EQ(viewer.Caption(), QStringLiteral("Column: note"));
}

TEST_F(DbBlobFmTest, AFailedPostReportsTheEnginesErrorAndKeepsTheEditUntilCancelled)
{
    std::vector<QString> errors;
    // Collects errors that are reported to the application rather than thrown to the caller: the
    // failed post happens inside a move of the grid, where this test has nothing to catch.
    kx::applicationExceptionHandler() = [&errors](const std::exception& e) {
        errors.push_back(QString::fromUtf8(e.what()));
    };
    TDBNavigator navigator;
    navigator.SetDataSet(&table);
    DbBlobFm::TBlobForm viewer;
    viewer.ShowBlob(&grid);
    column(1);
    type(viewer.Memo(), QStringLiteral(" forbidden"));
    // The move to the second row needs a post, which the trigger refuses; the grid must stay on
    // the first row, or the edit would lose its record.
    column(1, 1);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(errors[0].contains(QStringLiteral("notes may not say forbidden"))) << errors[0].toStdString();
    EXPECT_EQ(grid.currentIndex().row(), 0);
    EXPECT_EQ(table.State(), dsEdit);
    // The rejected text stays in the memo, so the user can mend it rather than type it again.
    EXPECT_EQ(viewer.Memo()->toPlainText(), QStringLiteral("first line forbidden"));
    EXPECT_EQ(shell("SELECT note FROM item WHERE id = 1;"), QStringLiteral("first line\n"));
    // The navigator's Cancel: the old text again.
    navigator.Button(nbCancel)->click();
    EXPECT_EQ(table.State(), dsBrowse);
    EXPECT_EQ(viewer.Memo()->toPlainText(), QStringLiteral("first line"));
    // Mended, the navigator's Post writes it.
    type(viewer.Memo(), QStringLiteral(" allowed"));
    navigator.Button(nbPost)->click();
    // Still the one error from before: the second post raised none.
    EXPECT_EQ(errors.size(), 1u);
    EXPECT_EQ(shell("SELECT note FROM item WHERE id = 1;"), QStringLiteral("first line allowed\n"));
}

TEST_F(DbBlobFmTest, APastedPictureIsWrittenAsPngAndShowsAgainAfterReading)
{
    DbBlobFm::TBlobForm viewer;
    viewer.ShowBlob(&grid);
    viewer.SetShowType(ftGraphic);
    // The photo of the second row is null, so the picture seen later can only come from the paste.
    column(2, 1);
    EXPECT_TRUE(viewer.Graphic()->pixmap().isNull());
    QImage picture(5, 2, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    QApplication::clipboard()->setImage(picture);
    // Asks Qt for the platform's own paste key instead of assuming one; the first key of the first
    // binding is taken.
    const QKeyCombination paste = QKeySequence::keyBindings(QKeySequence::Paste).first()[0];
    QKeyEvent press(QEvent::KeyPress, paste.key(), paste.keyboardModifiers());
    QApplication::sendEvent(viewer.Graphic(), &press);
    EXPECT_EQ(table.State(), dsEdit);
    // The picture shows at once, before anything is posted.
    EXPECT_EQ(viewer.Graphic()->pixmap().size(), QSize(5, 2));
    table.Post();
    // The first eight bytes are the PNG signature, and typeof shows that the value was stored as a
    // blob and not as text.
    EXPECT_EQ(shell("SELECT hex(substr(photo, 1, 8)), typeof(photo) FROM item WHERE id = 2;"),
              QStringLiteral("89504E470D0A1A0A|blob\n"));
    // Reopened so that the picture has to be decoded from the stored bytes and cannot be the one
    // still in memory.
    table.Close();
    table.Open();
    grid.Refresh();
    column(2, 1);
    EXPECT_EQ(viewer.Graphic()->pixmap().size(), QSize(5, 2));
}

TEST_F(DbBlobFmTest, ClosingTheWindowWritesWhatIsPendingAndGivesTheGridItsDefaultColumns)
{
    // Becomes null by itself when the window is destroyed, which makes the deletion visible to the
    // test.
    QPointer<QWidget> window;
    {
        // Made with new and never deleted here, because closing the window ends the viewer; a
        // local object would be destroyed twice.
        auto* viewer = new DbBlobFm::TBlobForm();
        window = viewer->Window();
        viewer->ShowBlob(&grid);
        column(1);
        type(viewer->Memo(), QStringLiteral("!"));
        viewer->Window()->close();
        EXPECT_EQ(grid.ColumnsState(), csDefault);
        EXPECT_EQ(table.FieldByName(QStringLiteral("note"))->AsString(), QStringLiteral("first line!"));
        // Closing moves the text into the record but does not post it, so the table is still
        // editing and the user can yet cancel.
        EXPECT_EQ(table.State(), dsEdit);
    }
    // The viewer goes once the close is over.
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(window.isNull());
    table.Post();
    EXPECT_EQ(shell("SELECT note FROM item WHERE id = 1;"), QStringLiteral("first line!\n"));
    // Over a data set that cannot be modified the memo is read-only.
    TQuery query;
    query.SetDatabaseName(QStringLiteral("Lite"));
    query.SetSQL(QStringLiteral("SELECT note FROM item"));
    query.Open();
    TDBGrid queryGrid;
    queryGrid.SetDataSet(&query);
    DbBlobFm::TBlobForm viewer;
    // The cell is current before the viewer is attached, so the viewer has to read the grid's
    // position when it is given the grid and not wait for a move.
    queryGrid.setCurrentIndex(queryGrid.model()->index(0, 0));
    viewer.ShowBlob(&queryGrid);
    EXPECT_EQ(viewer.ShownControl(), QStringLiteral("BlobMemo"));
    EXPECT_TRUE(viewer.Memo()->isReadOnly());
    // The viewer lets go of the grid, and the grid of the query, before these locals are
    // destroyed.
    viewer.ShowBlob(nullptr);
    queryGrid.SetDataSet(nullptr);
}

} // namespace dbblobfmtest
