// TOFMUpdater: a run over a form writes its notes and translated form; a
// changed caption keeps its item and history, a renamed component leaves
// its old items unused, a moved one keeps its items; the localizable rules,
// the translated-path rules, the read-back of an edited translated form and
// a form that cannot be read.
#include "formfiletranslator/PolyxOFMUpdater.h"

#include "formfiletranslator/PolyxFormNotes.h"
#include "formfiletranslator/PolyxOFMIds.h"
#include "formfiletranslator/PolyxOFMMgr.h"

#include "translationkernel/PolyxCommon.h"

#include "rtl/ObjectStream.h"
#include "rtl/Paths.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "kxtest/QtPrinters.h"

#include "FormCreatorTestSupport.h"

// Most tests write a source form, let TOFMUpdater::Execute process it and then read the notes and
// the translated form back from disk. File times steer the updates: sources are dated 100 seconds
// into the past for a first run and into the future for a second, with hand edits of the
// translated form 50 seconds ahead, between the two. The helper run has to come before notes,
// because it learns the translated file's name. The last tests call the path, class and id
// functions directly, without a run.
extern "C" const char* Initialize();

namespace {

class FormUpdaterRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(Initialize(), nullptr);
        ofm_ = std::make_unique<OfmTypeRegistration>();
        ASSERT_TRUE(dir_.isValid());
        src_ = dir_.filePath(QStringLiteral("src/Form1.ofm"));
        // Opening a file for writing does not create its directory, so src must exist before
        // writeSource.
        QDir().mkpath(dir_.filePath(QStringLiteral("src")));
        xlatPath_ = dir_.filePath(QStringLiteral("de"));
        ShowErrorFunc = [this](const QString& m) { shown_ << m; };
    }
    void TearDown() override
    {
        ShowErrorFunc = nullptr;
        ofm_.reset();
    }

    // Writes the source form with a file time `age` seconds from now.
    void writeSource(const QByteArray& text, int age)
    {
        {
            // This block closes the file before its time is set; text still buffered would
            // otherwise be written on close and bring the time back to now.
            QFile f(src_);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(text);
        }
        QFile f(src_);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.setFileTime(QDateTime::currentDateTime().addSecs(age), QFileDevice::FileModificationTime);
    }

    // Runs the updater over the one source form, as an original in 1033 translated to 1031. The
    // name in xlat_ is what the other helpers and tests rely on.
    TStats run()
    {
        TStringList files;
        files.Add(src_);
        TStats stats;
        updater_->Execute(files, QString(), QString(), dir_.filePath(QStringLiteral("src")) + QLatin1Char('/'),
                          xlatPath_, stats, false, 1033, 1031, nullptr, TCallBackFunc());
        // Execute changes the list it is given: entry 0 is the translated file's name afterwards,
        // and a form that was dropped leaves the list empty.
        xlat_ = files.Count() ? files.Strings(0) : QString();
        return stats;
    }

    IPtr<IPolyxNotesFile> notes()
    {
        // Opened anew from disk each time, so a test sees what was saved. An object taken before a
        // further run does not show that run's changes.
        IPtr<IPolyxNotesFile> n(new TPolyxFormNotesFile);
        n->Open(FileNameToNoteName(xlat_));
        return n;
    }

    // Searches by exact id and answers null when there is none, which is why tests assert the
    // result where the item itself is in question.
    static IPtr<IPolyxFormNotesItem> itemOf(const IPtr<IPolyxNotesFile>& n, const QString& id)
    {
        const auto items = n->GetItems();
        for (int i = 0; i < items->GetCount(); ++i)
            if (items->GetI(i)->GetID() == id) return Supports<IPolyxFormNotesItem>(items->GetI(i));
        return nullptr;
    }

    QTemporaryDir dir_;
    QString src_, xlatPath_, xlat_;
    QStringList shown_;
    std::unique_ptr<OfmTypeRegistration> ofm_;
    // The same updater serves all runs of a test, so a second run also shows that nothing left
    // from the first gets in its way.
    IPtr<TOFMUpdater> updater_{new TOFMUpdater};
};

// Four properties, numbered from 0 in the order of the text: Form1.Caption 0, Form1.TabOrder 1,
// Button1.Caption 2 and Edit1.Text 3.
const QByteArray kForm1 = "object Form1: TForm1\r\n  Caption = 'Main'\r\n  TabOrder = 2\r\n"
                          "  object Button1: TButton\r\n    Caption = 'OK'\r\n  end\r\n"
                          "  object Edit1: TEdit\r\n    Text = 'text'\r\n  end\r\nend\r\n";

TEST_F(FormUpdaterRun, FirstRunWritesNotesAndTheTranslatedForm)
{
    writeSource(kForm1, -100);
    const TStats stats = run();
    EXPECT_EQ(xlat_, QDir(xlatPath_).filePath(QStringLiteral("Form1.ofm")));
    ASSERT_TRUE(QFile::exists(xlat_));
    QFile f(xlat_);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Nothing is translated yet, so the form built from the notes must equal the source byte for
    // byte, line ends included.
    EXPECT_EQ(f.readAll(), kForm1);
    const auto n = notes();
    ASSERT_EQ(n->GetItems()->GetCount(), 4);
    const auto caption = itemOf(n, QStringLiteral("O:Form1.Caption"));
    ASSERT_TRUE(caption);
    EXPECT_EQ(caption->GetOrder(), 0);
    EXPECT_EQ(caption->GetStatus(), rsUnTranslated);
    EXPECT_TRUE(caption->GetLocalize());
    EXPECT_EQ(caption->GetClassType(), QStringLiteral("TForm1"));
    // TabOrder of the form is not localizable: three of four items count.
    EXPECT_FALSE(itemOf(n, QStringLiteral("O:Form1.TabOrder"))->GetLocalize());
    EXPECT_EQ(stats.NewCount, 3);
    EXPECT_EQ(itemOf(n, QStringLiteral("O:Form1.O:Edit1.Text"))->GetOrder(), 3);
    EXPECT_EQ(n->GetStats()->GetOrigLCID(), 1033u);
    EXPECT_TRUE(shown_.isEmpty()) << shown_.join(QLatin1Char('\n')).toStdString();
}

TEST_F(FormUpdaterRun, ChangedRenamedAndMovedComponents)
{
    writeSource(kForm1, -100);
    run();
    {
        // A translator's work, saved by the editor's manager with the form.
        TOFMMgr mgr(xlat_, false);
        // The three localizable items get a translation; TabOrder is left as it was. What becomes
        // of each 'de' after the source changes is what the second run shows.
        for (const char* id : {"O:Form1.Caption", "O:Form1.O:Button1.Caption", "O:Form1.O:Edit1.Text"}) {
            const auto item = itemOf(mgr.NotesFile(), QString::fromLatin1(id));
            item->SetXlatText(QStringLiteral("'de'"));
            item->SetStatus(rsTranslated);
        }
        // The form is written together with the notes, so both hold the translator's text before
        // the source changes.
        mgr.Save(true, 0, 0, false);
    }
    // The caption changes, Button1 becomes Button2, Edit1 moves to the front.
    writeSource("object Form1: TForm1\r\n  Caption = 'Main window'\r\n  TabOrder = 2\r\n"
                "  object Edit1: TEdit\r\n    Text = 'text'\r\n  end\r\n"
                "  object Button2: TButton\r\n    Caption = 'OK'\r\n  end\r\nend\r\n",
                100);
    // The new order is Caption 0, TabOrder 1, Edit1.Text 2 and Button2.Caption 3. Ids hold names
    // and not positions, so Edit1 is found again although it moved, while Button2 is a new id.
    const TStats stats = run();
    const auto n = notes();
    const auto caption = itemOf(n, QStringLiteral("O:Form1.Caption"));
    EXPECT_EQ(caption->GetOrigText(), QStringLiteral("'Main window'"));
    EXPECT_EQ(caption->GetStatus(), rsUnTranslated);
    ASSERT_EQ(caption->GetPrevCount(), 1);
    // A changed original sends the item back to untranslated, yet the old translation is not lost:
    // it becomes entry 0 of the item's history.
    EXPECT_EQ(caption->GetPrevXlatText(0), QStringLiteral("'de'"));
    EXPECT_EQ(caption->GetOrder(), 0);

    const auto edit = itemOf(n, QStringLiteral("O:Form1.O:Edit1.Text"));
    EXPECT_EQ(edit->GetXlatText(), QStringLiteral("'de'"));
    EXPECT_EQ(edit->GetStatus(), rsTranslated);
    EXPECT_EQ(edit->GetOrder(), 2);

    const auto gone = itemOf(n, QStringLiteral("O:Form1.O:Button1.Caption"));
    ASSERT_TRUE(gone);
    // The item of the vanished component is kept with order -1, which also brings it to the front
    // of the list, ahead of the items numbered from 0.
    EXPECT_EQ(gone->GetOrder(), -1);
    EXPECT_EQ(gone->GetStatus(), rsUnused);
    EXPECT_EQ(n->GetItems()->GetI(0)->GetID(), QStringLiteral("O:Form1.O:Button1.Caption"));
    const auto renamed = itemOf(n, QStringLiteral("O:Form1.O:Button2.Caption"));
    EXPECT_EQ(renamed->GetStatus(), rsUnTranslated);
    EXPECT_EQ(renamed->GetOrder(), 3);
    // Caption changed, Button2.Caption is new, Button1.Caption is unused and Edit1.Text is
    // unchanged. That makes four of the five items; TabOrder is not localizable and counts
    // nowhere.
    EXPECT_EQ(stats.ChangedCount, 1);
    EXPECT_EQ(stats.NewCount, 1);
    EXPECT_EQ(stats.UnusedCount, 1);
    EXPECT_EQ(stats.UnchangedCount, 1);

    // The translated form is written again from the notes.
    QFile f(xlat_);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    EXPECT_TRUE(text.contains("Text = 'de'")) << text.toStdString();
    EXPECT_TRUE(text.contains("object Button2: TButton"));
}

TEST_F(FormUpdaterRun, StringListThatLostItsFirstLine)
{
    // Lines are known by their index. When 'a' goes, 'b' moves from [1] to [0] and 'c' from [2] to
    // [1], so the item at [0] keeps its opening bracket but gets another original text.
    writeSource("object Form1: TForm1\r\n  object L: TListBox\r\n    Items.Strings = (\r\n      'a'\r\n"
                "      'b'\r\n      'c')\r\n  end\r\nend\r\n",
                -100);
    run();
    writeSource("object Form1: TForm1\r\n  object L: TListBox\r\n    Items.Strings = (\r\n      'b'\r\n"
                "      'c')\r\n  end\r\nend\r\n",
                100);
    run();
    const auto n = notes();
    const auto first = itemOf(n, QStringLiteral("O:Form1.O:L.Items.Strings[0]"));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->GetOrigText(), QStringLiteral("'b'"));
    EXPECT_EQ(first->GetOpen(), QStringLiteral("("));
    const auto last = itemOf(n, QStringLiteral("O:Form1.O:L.Items.Strings[1]"));
    // The closing bracket belonged to [2] in the first run and has to move to [1], now the last
    // line.
    EXPECT_EQ(last->GetClose(), QStringLiteral(")"));
    QFile f(xlat_);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Parsing the text is the real check of the brackets: one that is missing or doubled would
    // make the conversion throw.
    EXPECT_NO_THROW(ObjectTextToBinary(f.readAll()));
}

// A collection item that only the translated form has, inside a collection
// item: it stays behind its neighbour when the source changes, and the
// markers of the run are put right so that the translated form is whole.
TEST_F(FormUpdaterRun, NestedCollectionItemOfTheTranslatedFormKeepsItsPlace)
{
    const QByteArray form =
        "object Form1: TForm1\r\n  Bands = <\r\n    item\r\n      Cols = <\r\n        item\r\n"
        "          W = 'a'\r\n        end>\r\n      Tag = 1\r\n    end>\r\n  Caption = 'c'\r\nend\r\n";
    writeSource(form, -100);
    run();
    {
        QFile f(xlat_);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Only the inner "end>" is followed by Tag, so only that one is replaced. It becomes a
        // plain "end", and the added second item brings the "end>" that closes Cols.
        f.write(QByteArray(form).replace("end>\r\n      Tag", "end\r\n        item\r\n          W = 'b'\r\n"
                                                              "        end>\r\n      Tag"));
    }
    {
        QFile f(xlat_);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // Newer than the form the first run wrote, so the edit is noticed, and older than the
        // source that follows at 100 seconds.
        f.setFileTime(QDateTime::currentDateTime().addSecs(50), QFileDevice::FileModificationTime);
    }
    // Another property changes in the source, so this run has to take in the hand edit and the new
    // original together.
    writeSource(QByteArray(form).replace("'c'", "'d'"), 100);
    run();
    const auto n = notes();
    const auto added = itemOf(n, QStringLiteral("O:Form1.Bands[0].Cols[1].W"));
    ASSERT_TRUE(added);
    EXPECT_EQ(added->GetXlatText(), QStringLiteral("'b'"));
    EXPECT_EQ(added->GetOpen(), QStringLiteral("item"));
    EXPECT_EQ(added->GetClose(), QStringLiteral("end>"));
    // In the first run this item was the last of Cols and carried "end>". With a neighbour behind
    // it, the ">" has to go, or the collection would be closed twice.
    EXPECT_EQ(itemOf(n, QStringLiteral("O:Form1.Bands[0].Cols[0].W"))->GetClose(), QStringLiteral("end"));
    EXPECT_FALSE(QFile::exists(ChangeFileExt(xlat_, QStringLiteral(".ERR_OFM"))));
    QFile f(xlat_);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray written = f.readAll();
    EXPECT_TRUE(written.contains("W = 'b'")) << written.toStdString();
    EXPECT_TRUE(written.contains("Caption = 'd'")) << written.toStdString();
}

// A form with ordered collection items (one without properties) and binary
// data in a nested list, and its items' markers as the walker lists them
// and as notes files written before kept them (each marker spelled once).
const QByteArray kMarkedForm = "object Form1: TForm1\r\n  Columns = <\r\n    item [3]\r\n      Caption = 'one'\r\n"
                               "    end\r\n    item [5]\r\n      Caption = 'two'\r\n    end\r\n    item [7]\r\n"
                               "    end>\r\n  Tags = (\r\n    (\r\n      'a'\r\n      {0B}))\r\n"
                               "  Caption = 'c'\r\nend\r\n";
// The markers expected for one item, in both spellings. An empty string means that the item
// carries no marker on that side.
struct MarkedItem {
    const char* id;
    const char* listedOpen;
    const char* listedClose;
    const char* spelledOpen;
    const char* spelledClose;
};
// An ordered item takes an index of its own and a further one for its properties: item [3] gives
// Columns[0] and Columns[1].Caption, item [5] gives 2 and 3, and item [7], without properties,
// only 4. The listed spelling repeats the opening, "<" and then "<item", while the other has
// "<item" once and nothing on the next row.
const MarkedItem kMarkedItems[] = {
    {"O:Form1.Columns[0]", "<", "", "<item", ""},       {"O:Form1.Columns[1].Caption", "<item", "end", "", "end"},
    {"O:Form1.Columns[2]", "", "", "item", ""},         {"O:Form1.Columns[3].Caption", "item", "end", "", "end"},
    {"O:Form1.Columns[4]", "", "end>", "item", "end>"}, {"O:Form1.Tags[0][0]", "(", "", "((", ""},
    {"O:Form1.Tags[0][1]", "{", ")", "{", "}))"},       {"O:Form1.Caption", "", "", "", ""},
};

// The notes file without its dates, which every run writes anew.
QByteArray notesWithoutDates(const QString& path)
{
    QFile f(path);
    // An unreadable file gives an empty result, so the caller has to check for that before
    // comparing.
    if (!f.open(QIODevice::ReadOnly)) return {};
    QByteArray bytes = f.readAll();
    // Group 1 takes the name with the quote and separators behind it, and only the number after it
    // is dropped: DateTime=12.5 becomes DateTime= and DateTime="12.5" becomes DateTime=".
    static const QRegularExpression date(QStringLiteral("(DateTime\"?[ =>:]*)[0-9.,E+-]+"));
    return QString::fromUtf8(bytes).replace(date, QStringLiteral("\\1")).toUtf8();
}

TEST_F(FormUpdaterRun, NotesKeepTheListedMarkersAcrossUpdates)
{
    writeSource(kMarkedForm, -100);
    run();
    {
        const auto n = notes();
        // The table lists every item of the form, so an item too many is caught here and a missing
        // one in the loop.
        ASSERT_EQ(n->GetItems()->GetCount(), static_cast<int>(std::size(kMarkedItems)));
        for (const MarkedItem& m : kMarkedItems) {
            SCOPED_TRACE(m.id);
            const auto item = itemOf(n, QString::fromLatin1(m.id));
            ASSERT_TRUE(item);
            EXPECT_EQ(item->GetOpen(), QLatin1String(m.listedOpen));
            EXPECT_EQ(item->GetClose(), QLatin1String(m.listedClose));
        }
    }
    const QString notesName = FileNameToNoteName(xlat_);
    const QByteArray before = notesWithoutDates(notesName);
    // Two empty results would be equal and make the later comparison pass without having compared
    // anything.
    ASSERT_FALSE(before.isEmpty());
    // The source is saved again without a change: the update leaves the
    // notes as they were, and the translated form is the source again.
    writeSource(kMarkedForm, 100);
    run();
    EXPECT_EQ(notesWithoutDates(notesName), before);
    QFile f(xlat_);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Compared in binary form, where the layout of the text plays no part.
    EXPECT_EQ(ObjectTextToBinary(f.readAll()), ObjectTextToBinary(kMarkedForm));
}

TEST_F(FormUpdaterRun, NotesWithSpelledMarkersAreReadAndWrittenListed)
{
    writeSource(kMarkedForm, -100);
    run();
    {
        TOFMMgr mgr(xlat_, false);
        for (const MarkedItem& m : kMarkedItems) {
            const auto item = itemOf(mgr.NotesFile(), QString::fromLatin1(m.id));
            ASSERT_TRUE(item);
            // The notes are changed to the spelling that has each marker once; saving them gives
            // the next run its starting point.
            item->SetOpen(QLatin1String(m.spelledOpen));
            item->SetClose(QLatin1String(m.spelledClose));
        }
        const auto two = itemOf(mgr.NotesFile(), QStringLiteral("O:Form1.Columns[3].Caption"));
        // A translation is added as well, to show that turning the markers into the listed
        // spelling does not cost the item its text.
        two->SetXlatText(QStringLiteral("'zwei'"));
        two->SetStatus(rsTranslated);
        mgr.Save(true, 0, 0, false);
    }
    // The text is the same but the file is newer, so this run works on the altered notes.
    writeSource(kMarkedForm, 100);
    run();
    const auto n = notes();
    for (const MarkedItem& m : kMarkedItems) {
        SCOPED_TRACE(m.id);
        const auto item = itemOf(n, QString::fromLatin1(m.id));
        ASSERT_TRUE(item);
        EXPECT_EQ(item->GetOpen(), QLatin1String(m.listedOpen));
        EXPECT_EQ(item->GetClose(), QLatin1String(m.listedClose));
    }
    EXPECT_EQ(itemOf(n, QStringLiteral("O:Form1.Columns[3].Caption"))->GetXlatText(), QStringLiteral("'zwei'"));
    QFile f(xlat_);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The form must equal the source with this one caption replaced, which also proves that no
    // marker was lost or written twice.
    EXPECT_EQ(ObjectTextToBinary(f.readAll()), ObjectTextToBinary(QByteArray(kMarkedForm).replace("'two'", "'zwei'")));
}

TEST_F(FormUpdaterRun, EditedTranslatedFormIsReadBack)
{
    writeSource(kForm1, -100);
    run();
    {
        QFile f(xlat_);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Only the button's caption is edited, straight in the translated form, without going
        // through the notes.
        f.write(QByteArray(kForm1).replace("'OK'", "'Gut'"));
    }
    {
        QFile f(xlat_);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.setFileTime(QDateTime::currentDateTime().addSecs(50), QFileDevice::FileModificationTime);
    }
    TStringList none;
    TStats stats;
    // No source is listed and the language ids are 0; only the translated form is named. What else
    // the run needs has to come from the notes beside it.
    updater_->Execute(none, xlat_, QString(), QString(), QString(), stats, false, 0, 0, nullptr, TCallBackFunc());
    const auto n = notes();
    const auto button = itemOf(n, QStringLiteral("O:Form1.O:Button1.Caption"));
    EXPECT_EQ(button->GetXlatText(), QStringLiteral("'Gut'"));
    EXPECT_EQ(button->GetOrigText(), QStringLiteral("'OK'"));
    // The source's name was not passed in this call, yet the notes still hold the one from the
    // first run.
    EXPECT_EQ(n->GetStats()->GetOrigFileName(), src_);

    TStringList again;
    // For a translated form that does not exist there is nothing to start from, even with language
    // ids given, and the call throws.
    EXPECT_THROW(updater_->Execute(again, dir_.filePath(QStringLiteral("none.ofm")), QString(), QString(), QString(),
                                   stats, false, 1033, 1031, nullptr, TCallBackFunc()),
                 Exception);
}

TEST_F(FormUpdaterRun, AFormThatCannotBeReadIsDropped)
{
    // The colon between name and class is missing, so the text does not parse as a form.
    writeSource("object Form1 TForm1\r\nend\r\n", -100);
    run();
    EXPECT_TRUE(xlat_.isEmpty());
    ASSERT_EQ(shown_.size(), 1);
    // One message for the one file, naming the source and not the translated form.
    EXPECT_EQ(shown_[0], QStringLiteral("This file is not a valid form: ") + src_);
}

TEST_F(FormUpdaterRun, LongCaptionsAreNotLocalizable)
{
    // The caption is one character over the 20000 limit. Secret is short, so its refusal below
    // cannot come from the length.
    writeSource("object Form1: TForm1\r\n  Caption = '" + QByteArray(20001, 'x')
                    + "'\r\n  Hint = 'h'\r\n  Secret = 's'\r\nend\r\n",
                -100);
    run();
    const auto n = notes();
    // The form type decides too.
    EXPECT_FALSE(itemOf(n, QStringLiteral("O:Form1.Secret"))->GetLocalize());
    EXPECT_FALSE(itemOf(n, QStringLiteral("O:Form1.Caption"))->GetLocalize());
    EXPECT_TRUE(itemOf(n, QStringLiteral("O:Form1.Hint"))->GetLocalize());
}

TEST(FormUpdaterPaths, TranslatedFileNames)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    IPtr<TOFMUpdater> u(new TOFMUpdater);
    const QString base = dir.filePath(QStringLiteral("proj")) + QLatin1Char('/');
    const QString de = dir.filePath(QStringLiteral("proj/de"));
    EXPECT_EQ(u->GetXlatFileName(base + QStringLiteral("forms/Main.ofm"), de, base, nullptr),
              de + QStringLiteral("/forms/Main.ofm"));
    // Asking for the name also creates the directory it lies in, so the caller can write the file
    // straight away.
    EXPECT_TRUE(QDir(de + QStringLiteral("/forms")).exists());
    // Outside the base directory: the whole path below the translation path.
    EXPECT_EQ(u->GetXlatFileName(QStringLiteral("/opt/f/Main.ofm"), de, base, nullptr),
              de + QStringLiteral("/opt/f/Main.ofm"));
    // The class library's forms go to "loom".
    TFormInfo loom;
    loom.IsLoom = true;
    // Outside the base directory a library form keeps only its file name, below loom. The next
    // case lies inside the base directory, where IsLoom makes no difference and the relative path
    // is used.
    EXPECT_EQ(u->GetXlatFileName(QStringLiteral("/opt/lib/DBLOGDLG.ofm"), de, base, &loom),
              de + QStringLiteral("/loom/DBLOGDLG.ofm"));
    EXPECT_EQ(u->GetXlatFileName(base + QStringLiteral("DBLOGDLG.ofm"), de, base, &loom),
              de + QStringLiteral("/DBLOGDLG.ofm"));
}

TEST(FormUpdaterFacts, AncestorFromTheUnit)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString form = dir.filePath(QStringLiteral("Unit1.ofm"));
    QFile f(form);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("object Form1: TForm1\r\nend\r\n");
    f.close();
    TFormInfo info;
    TOFMUpdater::ReadClassFacts(form, info);
    // Class and object name come from the first line of the form itself, so they are known without
    // a unit.
    EXPECT_EQ(info.FormClass, QStringLiteral("TForm1"));
    EXPECT_EQ(info.ObjectName, QStringLiteral("Form1"));
    EXPECT_TRUE(info.Ancestor.isEmpty()); // no unit: no ancestor and no failure
    EXPECT_EQ(info.DesignClass, QStringLiteral("TForm"));

    // A class derived directly from a root class such as TDataModule or TFrame has no ancestor
    // form, and that root is its design class. With another parent, such as TBaseForm, the parent
    // is the ancestor and the design class is TForm.
    const struct {
        const char* ext;
        const char* unit;
        const char* ancestor;
        const char* design;
    } cases[] = {
        {".pas", "unit Unit1;\ninterface\ntype\n  TForm1 = class(TDataModule)\n  end;\nimplementation\nend.\n", "",
         "TDataModule"},
        {".pas", "unit Unit1;\ntype\n  TForm1 = class(TBaseForm)\n  end;\nend.\n", "TBaseForm", "TForm"},
        {".h", "class TForm1 : public TFrame\n{\n};\n", "", "TFrame"},
        {".h", "class TForm1 : public TMyBase\n{\n};\n", "TMyBase", "TForm"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.unit);
        const bool pascal = QByteArray(c.ext) == ".pas";
        if (pascal != InOrnith()) continue; // the scan reads the active personality's unit
        QFile u(dir.filePath(QStringLiteral("Unit1") + QLatin1String(c.ext)));
        ASSERT_TRUE(u.open(QIODevice::WriteOnly));
        u.write(c.unit);
        // Closed so that the text is on disk before the scan. The unit has the form's base name
        // and directory, and each case overwrites the one before.
        u.close();
        // A fresh record for each case, so that an ancestor found earlier cannot show up in this
        // one.
        TFormInfo facts;
        TOFMUpdater::ReadClassFacts(form, facts);
        EXPECT_EQ(facts.Ancestor, QLatin1String(c.ancestor));
        EXPECT_EQ(facts.DesignClass, QLatin1String(c.design));
    }
}

TEST(FormItemIds, TakenApart)
{
    const QString id = QStringLiteral("O:Form1.O:ListView1.Columns[0].Caption");
    // The last part marked O: is the object. The full name is everything up to and including the
    // dot behind it, and the property is the first name after that, without its index:
    // Columns[0].Caption gives Columns.
    EXPECT_EQ(GetObjectName(id), QStringLiteral("ListView1"));
    EXPECT_EQ(GetFullObjectName(id), QStringLiteral("O:Form1.O:ListView1."));
    EXPECT_EQ(GetPropName(id), QStringLiteral("Columns"));
    EXPECT_EQ(GetPropName(QStringLiteral("O:F.O:L.Items.Strings[3]")), QStringLiteral("Items"));
    TFormInfo info;
    info.FormClass = QStringLiteral("TForm1");
    info.DesignClass = QStringLiteral("TDataModule");
    // The prefix C: and the position in brackets are both cut off, which leaves the bare class
    // name.
    EXPECT_EQ(GetClassName(QStringLiteral("C:TListView [2]"), false, nullptr), QStringLiteral("TListView"));
    // With the flag set, the form's own class is replaced by its design class; without it, the
    // same name comes back as it is.
    EXPECT_EQ(GetClassName(QStringLiteral("TForm1"), true, &info), QStringLiteral("TDataModule"));
    EXPECT_EQ(GetClassName(QStringLiteral("TForm1"), false, &info), QStringLiteral("TForm1"));
    EXPECT_TRUE(PolyxIsRootBaseClass(QStringLiteral("TFrame"), nullptr));
    EXPECT_FALSE(PolyxIsRootBaseClass(QStringLiteral("TButton"), nullptr));
    // With form facts given, the form's own class counts as a root as well, and the letter case
    // does not matter.
    EXPECT_TRUE(PolyxIsRootBaseClass(QStringLiteral("tform1"), &info));
}

} // namespace
