// The columns editor: its preview file made exclusively and removed, one
// window per producer, table attributes (bad numbers, Enter, Escape, a
// click), "Add All Fields" with its question, "Restore Defaults", the
// default columns' commands and the preview of the produced HTML.
#include "webdataeditors/HtColEdt.h"
#include "webdataeditors/InetDbReg.h"

#include "data/DataSet.h"
#include "hostbrowserhost/BrowserHost.h"
#include "loom/Dialogs.h"
#include "webbrowser/WebBrowserEx.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using HtColEdt::THTMLTableEditor;

// An in-memory data set: a test fills fields and rows first, since they are read when Open() runs.
class TRowsDataSet : public TComponent, public TDataSet {
public:
    using TComponent::TComponent;
    QStringList fields;
    std::vector<std::vector<Variant>> rows;

protected:
    // Fields are defined before rows are appended, as each row supplies its values in field order.
    // The size of 40 just holds the longest value used here, the img tag with exactly 40
    // characters.
    void InternalOpen() override
    {
        for (const QString& f : fields) AddFieldDef(TFieldDef(f, ftString, 40));
        for (const auto& r : rows) AppendRow(r);
    }
};

// Members go in reverse order, so the designer is released before the root it was made for. The
// root owns the data set and the producer, which is why neither is deleted in TearDown.
struct HtColEdtTest : ::testing::Test {
    QTemporaryDir tmp;
    TComponent root;
    TRowsDataSet* ds = nullptr;
    TDataSetTableProducer* producer = nullptr;
    IPtr<IDesigner> designer;

    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        // The editor puts its preview file in the system's temporary folder, which Qt takes from
        // TMPDIR. Setting it for each test also replaces the value that another test may have
        // left.
        qputenv("TMPDIR", tmp.path().toUtf8());
        // Scripted answers and recorded questions are shared by the whole process, so they are
        // cleared before and after each test.
        kx::DialogScript::clear();
        ds = new TRowsDataSet(&root);
        ds->SetName(QStringLiteral("People"));
        ds->fields = {QStringLiteral("Name"), QStringLiteral("Note")};
        // The notes hold markup that would turn into script and img elements if it reached the
        // page unescaped.
        ds->rows = {
            {Variant(QStringLiteral("Ann")), Variant(QStringLiteral("<script>document.title='x'</script>"))},
            {Variant(QStringLiteral("Bo")), Variant(QStringLiteral("<img src=\"http://example.invalid/a.png\">"))}};
        ds->Open();
        producer = new TDataSetTableProducer(&root);
        producer->SetName(QStringLiteral("Producer1"));
        producer->SetDataSet(ds);
        designer = IPtr<IDesigner>(new TRootDesigner(&root));
    }
    void TearDown() override { kx::DialogScript::clear(); }

    THTMLTableEditor* open() { return InetDbReg::ShowHTMLTableEditor(designer, producer, QStringLiteral("Columns")); }

    // Runs at most 200 turns of the event loop until the document has loaded. A failed assertion
    // here returns from this helper only; the calling test carries on.
    static void ready(THTMLTableEditor* e)
    {
        for (int i = 0; i < 200 && e->FWaitDocumentComplete; ++i) QCoreApplication::processEvents();
        ASSERT_FALSE(e->FWaitDocumentComplete);
    }

    // sendEvent delivers at once, so the effects of the key can be checked as soon as this
    // returns.
    static void key(QWidget* w, int k)
    {
        QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &press);
    }
};

TEST_F(HtColEdtTest, ThePreviewFileIsCreatedExclusivelyAndRemovedOnClose)
{
    // htctmp1.html is taken (by another user's file), htctmp2.html by a link
    // pointing elsewhere: neither is opened or replaced.
    const QString dir = tmp.path() + u'/';
    QFile taken(dir + QStringLiteral("htctmp1.html"));
    ASSERT_TRUE(taken.open(QIODevice::WriteOnly));
    taken.write("theirs");
    taken.close();
    const QString target = dir + QStringLiteral("elsewhere.txt");
    // The link dangles, because elsewhere.txt is never made. A creation that followed links would
    // make that file, which the check on target below would show.
    ASSERT_TRUE(QFile::link(target, dir + QStringLiteral("htctmp2.html")));

    THTMLTableEditor* e = open();
    ASSERT_TRUE(e);
    // Names 1 and 2 are taken, by a file and by a link, so the first free number is 3.
    EXPECT_EQ(e->FTempFileName, dir + QStringLiteral("htctmp3.html"));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(e->FTempFileName).constData(), &st), 0);
    // The mask drops the file type bits and leaves the permissions: read and write for the owner,
    // nothing for others.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_FALSE(QFileInfo::exists(target));
    QFile again(dir + QStringLiteral("htctmp1.html"));
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    EXPECT_EQ(again.readAll(), QByteArray("theirs"));
    // Copied because the member goes with the window, while the name is still needed to check that
    // the file is gone.
    const QString file = e->FTempFileName;
    delete e;
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_TRUE(QFileInfo::exists(dir + QStringLiteral("htctmp1.html")));
    // Closing the window also removes its link from the producer, so a later open would make a new
    // window.
    EXPECT_EQ(producer->Editor(), nullptr);
}

TEST_F(HtColEdtTest, AFolderThatCannotBeWrittenOpensNoEditorAndLeavesNothing)
{
    // A temporary folder where nobody may create files (sysfs refuses
    // even the superuser): the error passes on, no window and no link
    // remain, nothing is left anywhere.
    qputenv("TMPDIR", "/sys");
    try {
        open();
        // Reached only when open() returns without raising.
        ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
        // The message carries the first name tried.
        EXPECT_TRUE(e.Message().contains(QStringLiteral("htctmp1.html"))) << e.Message().toStdString();
    }
    EXPECT_EQ(producer->Editor(), nullptr);
    // The failure must not leave a half-made window that the collection editor lookup could still
    // find.
    EXPECT_EQ(FindCollectionEditor(producer, QStringLiteral("Columns")), nullptr);
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/sys/htctmp1.html")));
    EXPECT_TRUE(QDir(tmp.path()).isEmpty());
}

TEST_F(HtColEdtTest, OneWindowPerProducerAndThePreviewShowsTheDataAsText)
{
    // The call records are global, so they are emptied before the window opens; the count at the
    // end then covers this window alone.
    kx::clearWebBrowserUIHandlerCalls();
    kx::clearSubclassInputWindowCalls();
    producer->SetHeader({QStringLiteral("<h1>People</h1>")});
    // Puts the cursor on row 2, so that finding it on row 1 later proves that the preview moved
    // it.
    ds->Last();
    THTMLTableEditor* e = open();
    EXPECT_EQ(open(), e);
    ready(e);
    EXPECT_TRUE(e->FHaveUIHandler);
    EXPECT_TRUE(e->FHaveSubclass);
    EXPECT_EQ(ds->RecNo(), 1); // moved to its first row for the preview
    THTMLElement* body = e->WebBrowser->Document()->body();
    ASSERT_TRUE(body);
    EXPECT_TRUE(e->WebBrowser->UserMode());
    EXPECT_TRUE(e->WebBrowser->DownloadControlFlags() & DLCTL_NO_SCRIPTS);
    EXPECT_FALSE(e->WebBrowser->DownloadControlFlags() & DLCTL_DLIMAGES);
    const QString html = body->innerHTML();
    EXPECT_TRUE(html.contains(QStringLiteral("People"))) << html.toStdString();
    // The tags appear in the text, and the loop below finds no such elements, which together show
    // that the value was escaped and not dropped.
    EXPECT_TRUE(body->innerText().contains(QStringLiteral("<script>document.title='x'</script>")))
        << html.toStdString();
    for (THTMLElement* el : body->all()) {
        EXPECT_FALSE(el->isTag("script"));
        EXPECT_FALSE(el->isTag("img"));
    }
    // A producer change shows at once.
    producer->SetFooter({QStringLiteral("<p>End of list</p>")});
    // No events are processed between the change and this check: a producer change refreshes the
    // preview directly, while a column change is posted.
    EXPECT_TRUE(body->innerText().contains(QStringLiteral("End of list")));
    EXPECT_EQ(kx::webBrowserUIHandlerCalls().size(), 1);
    delete e;
}

TEST_F(HtColEdtTest, AFailedEmbeddingCallIsTriedAgainAtTheNextCompletion)
{
    // Only the first embedding call fails. The results below show that this is the UI handler call
    // and that the subclass call is still made after it.
    kx::failBrowserHostCalls(1);
    kx::clearWebBrowserUIHandlerCalls();
    kx::clearSubclassInputWindowCalls();
    THTMLTableEditor* e = open();
    ready(e);
    EXPECT_FALSE(e->FHaveUIHandler);
    EXPECT_TRUE(e->FHaveSubclass);
    // The next load completes: only the failed call is made again.
    e->WebBrowser->Navigate(e->FTempFileName);
    // The first load cleared this flag, so it is set again by hand; otherwise ready() would return
    // before the new load has completed.
    e->FWaitDocumentComplete = true;
    ready(e);
    EXPECT_TRUE(e->FHaveUIHandler);
    // Two handler calls are the failed one and its repeat; the single subclass call shows that a
    // success is not repeated.
    EXPECT_EQ(kx::webBrowserUIHandlerCalls().size(), 2);
    EXPECT_EQ(kx::subclassInputWindowCalls().size(), 1);
    delete e;
}

TEST_F(HtColEdtTest, TableAttributesFromTheFields)
{
    THTMLTableEditor* e = open();
    ready(e);
    e->show();
    EXPECT_EQ(e->TableAlignCombo->count(), 4);
    EXPECT_EQ(e->TableAlignCombo->itemText(3), QStringLiteral("haCenter"));
    EXPECT_EQ(e->TableBgColorCombo->count(), 16);
    EXPECT_EQ(e->TableBorderEdit->text(), QStringLiteral("-1"));
    EXPECT_EQ(e->TableWidthEdit->text(), QStringLiteral("100"));

    // One edit: the text typed, the key that ends it, the attribute it lands in, the value
    // expected there and the text expected in the field. An empty shown skips the last check.
    struct Case {
        QLineEdit* edit;
        QString text;
        int key;
        int THTMLTableAttributes::*field;
        int stored;
        QString shown;
    };
    // The cases share one producer and build on each other, so their order matters. Escape after
    // typing 7 expects 2 because the case before stored 2. Text that is no number gives -1 for
    // border and padding but 100 for width, and the last case leaves the width at 60 for the
    // preview check below.
    const Case cases[] = {
        {e->TableBorderEdit, QStringLiteral("abc"), Qt::Key_Return, &THTMLTableAttributes::Border, -1, QString()},
        {e->TableBorderEdit, QStringLiteral("2"), Qt::Key_Return, &THTMLTableAttributes::Border, 2,
         QStringLiteral("2")},
        {e->TableBorderEdit, QStringLiteral("7"), Qt::Key_Escape, &THTMLTableAttributes::Border, 2,
         QStringLiteral("2")},
        {e->CellPaddingEdit, QStringLiteral("4"), Qt::Key_Enter, &THTMLTableAttributes::CellPadding, 4,
         QStringLiteral("4")},
        {e->CellPaddingEdit, QStringLiteral("x1"), Qt::Key_Enter, &THTMLTableAttributes::CellPadding, -1,
         QStringLiteral("-1")},
        {e->CellSpacingEdit, QStringLiteral("3"), Qt::Key_Return, &THTMLTableAttributes::CellSpacing, 3,
         QStringLiteral("3")},
        {e->TableWidthEdit, QStringLiteral("60"), Qt::Key_Return, &THTMLTableAttributes::Width, 60,
         QStringLiteral("60")},
        {e->TableWidthEdit, QStringLiteral("wide"), Qt::Key_Return, &THTMLTableAttributes::Width, 100,
         QStringLiteral("100")},
        {e->TableWidthEdit, QStringLiteral("60"), Qt::Key_Return, &THTMLTableAttributes::Width, 60,
         QStringLiteral("60")},
    };
    for (const Case& c : cases) {
        c.edit->setText(c.text);
        // Typing marks the field as edited; Enter and Escape must both clear the mark, one by
        // applying the text and the other by discarding it.
        EXPECT_TRUE(e->FModified);
        key(c.edit, c.key);
        EXPECT_FALSE(e->FModified);
        EXPECT_EQ(producer->TableAttributes().*c.field, c.stored) << c.text.toStdString();
        if (!c.shown.isEmpty()) {
            EXPECT_EQ(c.edit->text(), c.shown) << c.text.toStdString();
        }
    }
    // The width of 60 left by the last case is produced as a percentage.
    EXPECT_TRUE(e->WebBrowser->Document()->body()->innerHTML().contains(QStringLiteral("width=\"60%\"")));
    // Leaving a field applies; a click on the align box applies at once.
    e->TableBgColorCombo->setEditText(QStringLiteral("Teal"));
    e->TableBgColorCombo->lineEdit()->setFocus();
    QFocusEvent out(QEvent::FocusOut);
    // Sent straight to the combo's inner line edit, so the result does not depend on the window
    // really holding the focus.
    QCoreApplication::sendEvent(e->TableBgColorCombo->lineEdit(), &out);
    EXPECT_EQ(producer->TableAttributes().BgColor, QStringLiteral("Teal"));
    e->TableAlignCombo->setCurrentIndex(2);
    // setCurrentIndex does not emit activated, which Qt keeps for a user's choice, so the signal
    // is emitted by hand. Index 2 is haRight.
    emit e->TableAlignCombo->activated(2);
    EXPECT_EQ(producer->TableAttributes().Align, haRight);
    // Other keys are the field's own.
    key(e->TableBorderEdit, Qt::Key_Return);
    // Nothing was typed since the last edit, so Return leaves the stored border of 2 as it was.
    EXPECT_EQ(producer->TableAttributes().Border, 2);
    delete e;
}

TEST_F(HtColEdtTest, AddAllFieldsAsksOnlyAboutCustomizedColumns)
{
    THTMLTableEditor* e = open();
    ready(e);
    EXPECT_TRUE(e->AddAllFieldsCmd->isEnabled());
    EXPECT_FALSE(e->RestoreDefaultsCmd->isEnabled());
    // Default columns: rebuilt without a question.
    e->AddAllFieldsCmd->trigger();
    EXPECT_TRUE(kx::DialogScript::asked().isEmpty());
    ASSERT_EQ(producer->Columns().Count(), 2);
    EXPECT_EQ(producer->Columns().State(), csDefault);
    EXPECT_EQ(e->ListView->count(), 2);
    // A caption is the column's index and its title, which for a default column is the field name.
    EXPECT_EQ(e->ListView->item(1)->text(), QStringLiteral("1 - Note"));
    // Default columns cannot be deleted or moved.
    e->SetSelection({0});
    EXPECT_FALSE(e->DeleteCmd->isEnabled());
    EXPECT_FALSE(e->MoveDownCmd->isEnabled());
    EXPECT_TRUE(e->RestoreDefaultsCmd->isEnabled());

    // Customized: No keeps them and appends every field again.
    producer->Columns().Items(0)->SetTitle(QStringLiteral("Who"));
    // The title change only posts a refresh; delivering it here brings the list up to date before
    // it is read.
    QCoreApplication::sendPostedEvents(e);
    EXPECT_EQ(e->ListView->item(0)->text(), QStringLiteral("0 - Who"));
    e->SetSelection({0});
    EXPECT_TRUE(e->MoveDownCmd->isEnabled());
    // The answer must be queued before the command runs, because the question is asked inside
    // trigger().
    kx::DialogScript::push(mrNo);
    e->AddAllFieldsCmd->trigger();
    ASSERT_EQ(kx::DialogScript::asked().size(), 1);
    EXPECT_EQ(kx::DialogScript::asked()[0].type, mtConfirmation);
    EXPECT_EQ(kx::DialogScript::asked()[0].buttons, TMsgDlgButtons(mbYesNoCancel));
    // Two kept columns and two appended fields make four: Who, Note, Name, Note. That is why item
    // 3 is Note again.
    ASSERT_EQ(producer->Columns().Count(), 4);
    EXPECT_EQ(producer->Columns().Items(0)->Title(), QStringLiteral("Who"));
    EXPECT_EQ(producer->Columns().Items(3)->FieldName(), QStringLiteral("Note"));
    EXPECT_EQ(e->ListView->count(), 4);
    // Rebuilding the list for the new columns keeps the earlier selection.
    EXPECT_EQ(e->GetSelection(), QList<int>{0});
    // Cancel changes nothing; Yes rebuilds.
    kx::DialogScript::push(mrCancel);
    e->AddAllFieldsCmd->trigger();
    EXPECT_EQ(producer->Columns().Count(), 4);
    kx::DialogScript::push(mrYes);
    e->AddAllFieldsCmd->trigger();
    EXPECT_EQ(producer->Columns().Count(), 2);
    // Yes discards the customized title as well, so the columns count as default again.
    EXPECT_EQ(producer->Columns().State(), csDefault);
    EXPECT_EQ(e->ListView->count(), 2);
    delete e;
}

TEST_F(HtColEdtTest, RestoreDefaultsOnTheSelectedColumns)
{
    // Makes one column for each field, so that items 0 and 1 exist to be customized.
    producer->Columns().RebuildColumns();
    producer->Columns().Items(0)->SetTitle(QStringLiteral("Who"));
    producer->Columns().Items(1)->SetBgColor(QStringLiteral("Red"));
    THTMLTableEditor* e = open();
    ready(e);
    e->SetSelection({1});
    e->RestoreDefaultsCmd->trigger();
    EXPECT_EQ(producer->Columns().Items(1)->BgColor(), QString());
    // Column 0 was not selected, so its title must survive the command.
    EXPECT_EQ(producer->Columns().Items(0)->Title(), QStringLiteral("Who"));
    e->SetSelection({0, 1});
    e->RestoreDefaultsCmd->trigger();
    // Once the last customized column is restored, the whole collection reports the default state
    // again.
    EXPECT_EQ(producer->Columns().State(), csDefault);
    delete e;
}

TEST_F(HtColEdtTest, AColumnsChangesArePostedAndShownOnce)
{
    producer->Columns().RebuildColumns();
    THTMLTableEditor* e = open();
    ready(e);
    // Two changes in a row: one refresh, on the next turn of the loop.
    producer->Columns().Items(0)->SetTitle(QStringLiteral("Who"));
    producer->Columns().Items(0)->SetTitle(QStringLiteral("Person"));
    // Still the old caption: the changes have been posted but not yet delivered.
    EXPECT_EQ(e->ListView->item(0)->text(), QStringLiteral("0 - Name"));
    int refreshes = 0;
    struct Counter : QObject {
        int* n;
        explicit Counter(int* n) : n(n) {}
        bool eventFilter(QObject*, QEvent* ev) override
        {
            // The message number is an offset from Qt's first user event: 1000 + 0x600 (1536) is
            // type 2536.
            if (ev->type() == QEvent::Type(QEvent::User + HtColEdt::WM_HTMLTableRefresh)) ++*n;
            // Returning false lets the event go on to the window, so it is counted and the refresh
            // still happens.
            return false;
        }
    } counter(&refreshes);
    // Installed after both changes but before delivery, which is enough, since filters see events
    // when they are delivered.
    e->installEventFilter(&counter);
    QCoreApplication::sendPostedEvents(e);
    e->removeEventFilter(&counter);
    EXPECT_EQ(refreshes, 1);
    EXPECT_EQ(e->ListView->item(0)->text(), QStringLiteral("0 - Person"));
    EXPECT_TRUE(e->WebBrowser->Document()->body()->innerText().contains(QStringLiteral("Person")));
    delete e;
}

TEST_F(HtColEdtTest, TheWindowGoesWithItsProducer)
{
    // QPointer turns null when the window is destroyed, so the check below never touches a dead
    // object.
    QPointer<THTMLTableEditor> e = open();
    ready(e);
    const QString file = e->FTempFileName;
    // Deleting the producer also takes it off the root's list, so the root does not free it a
    // second time. The fixture's pointer dangles from here on and must not be used.
    delete producer;
    // Deferred deletions wait for the event loop, and none is running here, so they are delivered
    // explicitly.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(e.isNull());
    EXPECT_FALSE(QFileInfo::exists(file));
}

} // namespace
