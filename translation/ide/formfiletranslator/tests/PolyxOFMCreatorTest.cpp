// TPolyxCreator: the form text spelled from form items gives the form back
// (lists, collections with and without order values, binary data, nesting,
// unnamed and inherited components), the three output formats, a failed
// conversion, unused items and the kept file time.
#include "formfiletranslator/PolyxOFMCreator.h"

#include "FormCreatorTestSupport.h"

#include "translationkernel/PolyxCommon.h"

#include "rtl/ObjectStream.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "kxtest/QtPrinters.h"

// The signature is repeated here by hand with C linkage, so it must stay in step with the
// definition. ExecuteOpensTheNotesFile takes a null result as success.
extern "C" const char* Initialize();

namespace {

// Gives an empty array both for a file that can't be opened and for an empty one, so comparing the
// result with non-empty bytes also proves that the file exists.
QByteArray creatorFileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A failed ASSERT_TRUE leaves just this helper, and the calling test runs on. The file is closed
// when f goes out of scope, so the bytes are written out before the caller continues.
void writeCreatorFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// The name goes into the failure trace. The text has to be valid form text, because the test
// converts it to binary itself to get the expected value.
struct RoundTripCase {
    const char* name;
    const char* text;
};

// The layout of these texts need not match what the generator writes, since both sides are
// compared after a trip through the binary form. What counts is the structure: names, nesting,
// order values, and empty lists or collections next to filled ones.
const RoundTripCase kRoundTrips[] = {
    {"nesting", "object Form1: TForm1\r\n  Caption = 'Main'\r\n  object Panel1: TPanel\r\n    Left = 1\r\n"
                "    object Panel2: TPanel\r\n      object Edit1: TEdit\r\n        Text = 'x'\r\n      end\r\n"
                "    end\r\n  end\r\n  object Button1: TButton\r\n    Caption = 'OK'\r\n  end\r\nend\r\n"},
    {"unnamed and empty", "object Form1: TForm1\r\n  object TMenuItem\r\n  end\r\n  object N1: TMenuItem\r\n  end\r\n"
                          "  object Sep: TMenuItem\r\n    Caption = '-'\r\n  end\r\nend\r\n"},
    {"inherited, inline, child position",
     "inherited Form2: TForm2\r\n  inherited Button1: TButton [0]\r\n    Caption = 'A'\r\n  end\r\n"
     "  inline Frame1: TFrame1 [2]\r\n    Tag = 3\r\n  end\r\nend\r\n"},
    {"nested lists", "object Form1: TForm1\r\n  Mixed = (\r\n    (\r\n      1\r\n      ())\r\n    5\r\n"
                     "    (\r\n      2\r\n      {0A0B}))\r\n  Data = (\r\n    {00})\r\nend\r\n"},
    {"lists",
     "object Form1: TForm1\r\n  Items.Strings = (\r\n    'one'\r\n    'two'\r\n    'three')\r\n"
     "  Empty.Strings = ()\r\n  Single.Strings = (\r\n    'only')\r\n  Nums = (\r\n    1\r\n    2)\r\nend\r\n"},
    {"collections", "object Form1: TForm1\r\n  object LV: TListView\r\n    Columns = <\r\n      item\r\n"
                    "        Caption = 'Name'\r\n        Width = 10\r\n      end\r\n      item\r\n"
                    "        Caption = 'Size'\r\n      end\r\n      item\r\n      end>\r\n    Empty = <>\r\n"
                    "    Caption = 'after'\r\n  end\r\nend\r\n"},
    {"ordered collections", "object Form1: TForm1\r\n  Columns = <\r\n    item [3]\r\n      Caption = 'A'\r\n"
                            "    end\r\n    item [5]\r\n      Caption = 'B'\r\n    end\r\n    item [7]\r\n    end>\r\n"
                            "  Tag = 1\r\nend\r\n"},
    {"collection with sub-properties and a list",
     "object Form1: TForm1\r\n  Panels = <\r\n    item\r\n      Font.Name = 'Arial'\r\n      Font.Size = 9\r\n"
     "      Lines.Strings = (\r\n        'a'\r\n        'b')\r\n      Text = 'p'\r\n    end>\r\nend\r\n"},
    {"binary data in collections and lists",
     "object Form1: TForm1\r\n  Items = <\r\n    item\r\n      Data = {0102}\r\n      Caption = 'x'\r\n"
     "    end\r\n    item\r\n      Caption = 'y'\r\n      Data = {}\r\n    end>\r\n  Data = (\r\n    {00})\r\n"
     "  NoData = {}\r\nend\r\n"},
    {"nested collections", "object Form1: TForm1\r\n  Bands = <\r\n    item\r\n      Caption = 'b1'\r\n"
                           "      Cols = <\r\n        item\r\n          Width = 5\r\n        end\r\n        item\r\n"
                           "          Width = 6\r\n        end>\r\n    end\r\n    item\r\n      Caption = 'b2'\r\n"
                           "    end>\r\nend\r\n"},
    {"lists opened by empty and nested lists",
     "object Form1: TForm1\r\n  Outer = (\r\n    ()\r\n    (\r\n      ()\r\n      3)\r\n    (\r\n      (\r\n"
     "        1\r\n        {0A})\r\n      2))\r\n  Empty = (\r\n    ())\r\nend\r\n"},
    {"binary data later in a list of a collection item",
     "object Form1: TForm1\r\n  Items = <\r\n    item\r\n      Glyphs = (\r\n        1\r\n        {D842F1}\r\n"
     "        {})\r\n      Tag = 2\r\n    end>\r\nend\r\n"},
    {"nested lists in a collection item",
     "object Form1: TForm1\r\n  Bands = <\r\n    item\r\n      Tags = (\r\n        (\r\n          'a'\r\n"
     "          1)\r\n        2\r\n        (\r\n          3\r\n          ()))\r\n      Tag = 4\r\n    end\r\n"
     "    item\r\n      Tags = (\r\n        5\r\n        (\r\n          {0B}))\r\n    end>\r\nend\r\n"},
    {"collections as list elements",
     "object Form1: TForm1\r\n  Mixed = (\r\n    1\r\n    <\r\n      item\r\n        X = 1\r\n"
     "        Y = 'a'\r\n      end\r\n      item\r\n      end>\r\n    <>\r\n    (\r\n      <\r\n"
     "        item [4]\r\n          Z = (\r\n            <\r\n              item\r\n"
     "                W = {0A}\r\n              end>)\r\n        end>)\r\n    3)\r\n"
     "  Bands = <\r\n    item\r\n      Cells = (\r\n        <\r\n          item [2]\r\n"
     "          end>\r\n        'x')\r\n      Tag = 5\r\n    end>\r\n  Tag = 1\r\nend\r\n"},
    {"strings and values", "object Form1: TForm1\r\n  Caption = 'It'#39's'#13#10'fine'\r\n  Hint = 'caf'#233\r\n"
                           "  Wide = #20013#25991\r\n  Empty = ''\r\n  Enabled = False\r\n  Ptr = nil\r\n"
                           "  Opts = [akLeft, akTop]\r\n  Ratio = 1.5\r\n  Color = clBtnFace\r\nend\r\n"},
};

TEST(PolyxOFMCreator, FormTextFromItemsGivesTheFormBack)
{
    for (const RoundTripCase& c : kRoundTrips) {
        SCOPED_TRACE(c.name);
        const QByteArray form(c.text);
        // With true the original texts of the items are spelled out, so no translation is needed
        // for the round trip.
        const QByteArray text = TPolyxCreator::GenerateFormText(formItemsOf(form), true);
        QByteArray binary;
        // Text that the parser rejects ends the whole test here, with the generated text in the
        // message. The table rows after it are then not tried.
        ASSERT_NO_THROW(binary = ObjectTextToBinary(text)) << text.toStdString();
        // Both texts pass through binary and back, so differences in line breaks or in how long
        // hex data is cut up disappear and a difference in content remains.
        EXPECT_EQ(ObjectBinaryToText(binary), ObjectBinaryToText(ObjectTextToBinary(form))) << text.toStdString();
    }
}

TEST(PolyxOFMCreator, BinaryDataIsCutIntoPiecesAndLongStringsStayOnOneLine)
{
    QByteArray hex;
    // The byte values run from 00 to FF and start again, ending at 2B. The 300 bytes give 600
    // digits, which at 160 digits a line take at least four lines for each of the three places the
    // data is used.
    for (int i = 0; i < 300; ++i) hex += QByteArray::number(i % 256, 16).rightJustified(2, '0').toUpper();
    const QByteArray longText(300, 'x');
    // The same bytes appear as a plain property, inside a collection item and inside a list,
    // because the generator has to cut them up in all three surroundings.
    const QByteArray form = "object Form1: TForm1\r\n  Data = {" + hex + "}\r\n  Long = '" + longText + "'\r\n"
                            + "  Items = <\r\n    item\r\n      Data = {" + hex + "}\r\n    end>\r\n"
                            + "  List = (\r\n    {" + hex + "})\r\nend\r\n";
    const QByteArray text = TPolyxCreator::GenerateFormText(formItemsOf(form), true);
    EXPECT_EQ(ObjectTextToBinary(text), ObjectTextToBinary(form));
    ASSERT_TRUE(text.contains("Data = { ")) << text.toStdString();
    int hexLines = 0;
    for (QByteArray line : text.split('\n')) {
        // The long string is checked whole and then left out of the length limit below, which its
        // 300 characters would exceed.
        if (line.contains("Long")) {
            EXPECT_TRUE(line.contains(longText));
            continue;
        }
        // Splitting at the line feed leaves the carriage return on the line, so trimming removes
        // it together with the indentation.
        line = line.trimmed();
        // The hexadecimal digits of a line, without what leads to them.
        if (line.contains('{')) line = line.mid(line.indexOf('{') + 1).trimmed();
        // Cutting at the closing brace also drops a list's closing parenthesis that may follow it,
        // so neither counts towards the length.
        if (line.contains('}')) line = line.left(line.indexOf('}'));
        if (line.isEmpty() || line.contains(' ')) continue;
        EXPECT_LE(line.size(), 160) << line.toStdString();
        ++hexLines;
    }
    EXPECT_GE(hexLines, 12);
}

TEST(PolyxOFMCreator, TranslationsUnusedItemsAndEmptyTranslations)
{
    const QByteArray form = "object Form1: TForm1\r\n  Caption = 'Main'\r\n  Hint = 'h'\r\n  Tag = 1\r\n"
                            "  Items.Strings = (\r\n    'a'\r\n    'b')\r\nend\r\n";
    std::vector<IPtr<IPolyxFormNotesItem>> items = formItemsOf(form);
    // A value makes one item and a list gives one item per string: 0 is Caption, 1 Hint, 2 Tag, 3
    // 'a' and 4 'b'. The indexes below depend on this order, and the assertion stops the test
    // before they could run past the end.
    ASSERT_EQ(items.size(), 5u);
    // A translation is given in form syntax, with its quotes, and not as the bare string.
    items[0]->SetXlatText(QStringLiteral("'Haupt'"));
    items[1]->SetXlatText(QString()); // skipped: an empty translation
    items[2]->SetStatus(rsUnused);    // skipped
    items[4]->SetXlatText(QStringLiteral("'Größe'"));
    const QByteArray text = TPolyxCreator::GenerateFormText(items, false);
    // Hint and Tag are missing from the result altogether: a skipped item takes its whole property
    // line with it and leaves no empty value. The trip through binary also turns ö and ß into the
    // character codes 246 and 223.
    EXPECT_EQ(QString::fromLatin1(ObjectBinaryToText(ObjectTextToBinary(text))),
              QString::fromLatin1("object Form1: TForm1\r\n"
                                  "  Caption = 'Haupt'\r\n"
                                  "  Items.Strings = (\r\n"
                                  "    'a'\r\n"
                                  "    'Gr'#246#223'e'\r\n"
                                  "  )\r\n"
                                  "end\r\n"));
}

// Gives each test a temporary directory of its own, a target path in it, and a list of the error
// messages shown. The directory is removed with the fixture.
class CreatorFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        xlat_ = dir_.filePath(QStringLiteral("Form1.ofm"));
        // The hook is global and the lambda holds this, so TearDown has to clear it before the
        // fixture is destroyed. Otherwise a later message would be written to a dead object.
        ShowErrorFunc = [this](const QString& m) { shown_ << m; };
    }
    void TearDown() override { ShowErrorFunc = nullptr; }

    QTemporaryDir dir_;
    QString xlat_;
    QStringList shown_;
};

// Written exactly as ObjectBinaryToText lays out a form, with two-space indents and CRLF, because
// tests compare output files with it byte by byte.
const QByteArray kForm = "object Form1: TForm1\r\n  Caption = 'Main'\r\n  object B: TButton\r\n    Caption = 'OK'\r\n"
                         "  end\r\nend\r\n";

TEST_F(CreatorFiles, WritesFormattedTextBinaryOrTheRawText)
{
    std::vector<IPtr<IPolyxFormNotesItem>> items = formItemsOf(kForm);
    // Item 1 is the button's Caption; item 0 is the form's own.
    items[1]->SetXlatText(QStringLiteral("'Gut'"));
    const IPtr<IPolyxNotesFile> notes = notesOf(items);
    // The replacement works on a copy, since replace changes the array it is called on.
    const QByteArray expected = ObjectBinaryToText(ObjectTextToBinary(QByteArray(kForm).replace("'OK'", "'Gut'")));
    IPtr<TPolyxCreator> creator(new TPolyxCreator);

    // The first field chooses the original texts when true and the translations when false; the
    // second is the output format.
    TPolyxFormCreatorData data{false, iffFormattedText};
    EXPECT_TRUE(creator->Execute(notes, xlat_, 1031, &data));
    EXPECT_EQ(creatorFileBytes(xlat_), expected);
    // Without data the result is the same as for translated, formatted text.
    EXPECT_TRUE(creator->Execute(notes, xlat_, 1031, nullptr));
    EXPECT_EQ(creatorFileBytes(xlat_), expected);

    data.Format = iffBinary;
    EXPECT_TRUE(creator->Execute(notes, xlat_, 1031, &data));
    // The binary output is the resource form that ObjectTextToResource produces, not the bare
    // stream of ObjectTextToBinary.
    EXPECT_EQ(creatorFileBytes(xlat_), ObjectTextToResource(expected));

    data.Format = iffUnformattedText;
    EXPECT_TRUE(creator->Execute(notes, xlat_, 1031, &data));
    EXPECT_EQ(creatorFileBytes(xlat_), TPolyxCreator::GenerateFormText(items, false));

    // With the original texts chosen, the 'Gut' translation has no effect and the form comes back
    // unchanged.
    data = {true, iffFormattedText};
    EXPECT_TRUE(creator->Execute(notes, xlat_, 1031, &data));
    EXPECT_EQ(creatorFileBytes(xlat_), kForm);
    EXPECT_TRUE(shown_.isEmpty());
    // The notes given are not reordered or shortened.
    EXPECT_EQ(notes->GetItems()->GetCount(), static_cast<int>(items.size()));
}

TEST_F(CreatorFiles, AFailedConversionKeepsTheTextAndLeavesTheFormedFileAlone)
{
    std::vector<IPtr<IPolyxFormNotesItem>> items = formItemsOf(kForm);
    // A lone bracket is no valid property value, so the generated text can't be parsed.
    items[0]->SetXlatText(QStringLiteral("]"));
    const IPtr<IPolyxNotesFile> notes = notesOf(items);
    IPtr<TPolyxCreator> creator(new TPolyxCreator);
    // The rejected text is saved next to the target, with the extension ofm turned into ERR_OFM.
    const QString errFile = dir_.filePath(QStringLiteral("Form1.ERR_OFM"));
    for (const TPolyxFormFormat format : {iffFormattedText, iffBinary}) {
        // The old content is written again for each format, so the second pass doesn't rest on
        // what the first left behind.
        writeCreatorFile(xlat_, "previous");
        TPolyxFormCreatorData data{false, format};
        EXPECT_FALSE(creator->Execute(notes, xlat_, 1031, &data));
        EXPECT_EQ(creatorFileBytes(xlat_), QByteArray("previous"));
        EXPECT_EQ(creatorFileBytes(errFile), TPolyxCreator::GenerateFormText(items, false));
        EXPECT_TRUE(creator->LastError().startsWith(QStringLiteral("ObjectTextToResource failed: ")));
        EXPECT_TRUE(creator->LastError().endsWith(QStringLiteral("\r\n - File saved: ") + errFile));
    }
    // One message was shown for each of the two failed formats.
    EXPECT_EQ(shown_.size(), 2);
    TPolyxFormCreatorData raw{false, iffUnformattedText};
    // Unformatted output still reports the failure, but here the raw text does replace the target
    // file.
    EXPECT_FALSE(creator->Execute(notes, xlat_, 1031, &raw));
    EXPECT_EQ(creatorFileBytes(xlat_), TPolyxCreator::GenerateFormText(items, false));
    // A later success clears the error.
    TPolyxFormCreatorData original{true, iffFormattedText};
    // This succeeds with the same items because the original texts are used and the bad
    // translation is not read into the form.
    EXPECT_TRUE(creator->Execute(notes, xlat_, 1031, &original));
    EXPECT_TRUE(creator->LastError().isEmpty());
}

TEST_F(CreatorFiles, KeepsTheFileTimeWhenAsked)
{
    const IPtr<IPolyxNotesFile> notes = notesOf(formItemsOf(kForm));
    IPtr<TPolyxCreator> creator(new TPolyxCreator);
    const QDateTime old = QDateTime::currentDateTime().addDays(-3);
    for (const bool keep : {true, false}) {
        writeCreatorFile(xlat_, "old");
        {
            QFile f(xlat_);
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            // Qt needs an open file to set its time. The inner block closes it again before
            // Execute writes to the same path.
            ASSERT_TRUE(f.setFileTime(old, QFileDevice::FileModificationTime));
        }
        // The flag is global, so its old value is put back after the call. The check in between is
        // an EXPECT, which doesn't leave the function and so can't skip the restore.
        const bool saved = bKeepFormTimeStamp;
        bKeepFormTimeStamp = keep;
        EXPECT_TRUE(creator->Execute(notes, xlat_, 1033, nullptr));
        bKeepFormTimeStamp = saved;
        // Seconds are counted from the file's time to the old one. For a file written just now
        // that is about minus 259200, three days, hence the absolute value below.
        const qint64 secs = QFileInfo(xlat_).lastModified().secsTo(old);
        if (keep) {
            EXPECT_EQ(secs, 0);
        } else {
            EXPECT_GT(std::abs(secs), 3600);
        }
    }
}

TEST_F(CreatorFiles, ExecuteOpensTheNotesFile)
{
    // This has to come before Creator is used; the next line checks that the global is set
    // afterwards.
    ASSERT_EQ(Initialize(), nullptr); // the package's units and the language table
    ASSERT_TRUE(Creator);
    const IPtr<IPolyxNotesFile> notes = notesOf(formItemsOf(kForm));
    const QString notesName = dir_.filePath(QStringLiteral("Form1.ofn"));
    // Both language ids are set before SaveAs, so that they are part of what is saved. 1033 is US
    // English and 1031 German.
    notes->GetStats()->SetOrigLCID(1033);
    notes->GetStats()->SetXlatLCID(1031);
    notes->SaveAs(notesName);
    TPolyxFormCreatorData data{true, iffFormattedText};
    // This overload takes the path of the notes instead of the object, so the expected form can
    // come only from what was saved and read back.
    EXPECT_TRUE(Creator->Execute(notesName, xlat_, 1033, &data));
    EXPECT_EQ(creatorFileBytes(xlat_), kForm);
}

} // namespace
