// The form viewer offscreen: original and translated forms built from a
// notes file through a private temporary binary form, placement, the grid
// font for a ParentFont root, MDI children and tool windows, the close
// report, a form that fails to read, the localizable-property test, and the
// forms of the form corpus (fixtures and generated forms) read with
// placeholders for unknown classes.
#include "formfiletranslator/PolyxOFMViewer.h"

#include "FormCreatorTestSupport.h"

#include "formfiletranslator/PolyxOFMCommon.h"

#include "translationkernel/PolyxGridFont.h"
#include "translationkernel/PolyxUtils.h"

#include "rtl/ObjectStream.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "kxtest/QtPrinters.h"

// The tests turn form text into notes or into a binary file and let the viewer build real widgets
// from it, which they then inspect. OFMViewer() is shared by the whole process and holds up to two
// forms, the original under true and the translation under false. The fixture therefore destroys
// both after each test. Tests that need control over the binary data or the language skip the
// viewer and call LoadFromFile on a designer form of their own. The last test does so with a whole
// directory of forms.
extern "C" const char* Initialize();

namespace {

// Lists the files now in the private temporary directory. No directory and an empty one give the
// same empty list, so a test can only conclude that nothing was left behind.
QStringList privateTempFiles()
{
    const QString dir = PolyxPrivateTempDir();
    return dir.isEmpty() ? QStringList() : QDir(dir).entryList(QDir::Files | QDir::NoDotAndDotDot);
}

class ViewerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(Initialize(), nullptr);
        ASSERT_TRUE(dir_.isValid());
    }
    void TearDown() override
    {
        OFMViewer()->DestroyForm(true);
        OFMViewer()->DestroyForm(false);
        // A handler set by a test refers to that test's local variables, so it must not outlive
        // the test in the shared viewer.
        OFMViewer()->OnClose = nullptr;
    }

    // Writes the notes of the form (translations by id) beside Form1.ofm;
    // answers the form file's name.
    QString writeNotes(const QByteArray& form, const QHash<QString, QString>& xlat = {}, std::uint32_t xlatLcid = 1031)
    {
        // The form text is taken apart into items first, each with its own text as translation.
        // Only ids found in the hash get another one, so an id with a typing error has no effect.
        std::vector<IPtr<IPolyxFormNotesItem>> items = formItemsOf(form);
        for (const auto& item : items)
            if (xlat.contains(item->GetID())) item->SetXlatText(xlat.value(item->GetID()));
        const IPtr<IPolyxNotesFile> notes = notesOf(items);
        notes->GetStats()->SetOrigLCID(1033);
        notes->GetStats()->SetXlatLCID(xlatLcid);
        const QString name = dir_.filePath(QStringLiteral("Form1.ofm"));
        notes->SaveAs(FileNameToNoteName(name));
        return name;
    }

    // Reaches the real form behind the interface. The answer is null when there is no form or when
    // it is of another class, so callers check it before use.
    static TCustomForm* formOf(const IPtr<IPolyxDesignerForm>& f)
    {
        auto* d = dynamic_cast<TPolyxDesignerForm*>(f.get());
        return d ? d->Form() : nullptr;
    }

    QTemporaryDir dir_;
};

// TVendorDial is a class nobody registers, and Needle a property unknown with it. The button
// beside it is an ordinary control for comparison.
const QByteArray kViewerForm = "object Form1: TForm1\r\n"
                               "  Left = 100\r\n  Top = 50\r\n  Caption = 'Main'\r\n"
                               "  ClientWidth = 300\r\n  ClientHeight = 200\r\n"
                               "  object OkButton: TButton\r\n    Left = 8\r\n    Top = 8\r\n    Width = 75\r\n"
                               "    Height = 25\r\n    Caption = 'OK'\r\n  end\r\n"
                               "  object Dial: TVendorDial\r\n    Left = 100\r\n    Top = 8\r\n    Width = 40\r\n"
                               "    Height = 40\r\n    Needle = ndLong\r\n  end\r\n"
                               "end\r\n";

TEST_F(ViewerTest, OriginalAndTranslationAreBuiltFromTheNotesAndTheTemporaryFileGoes)
{
    const QString file =
        writeNotes(kViewerForm, {{QStringLiteral("O:Form1.O:OkButton.Caption"), QStringLiteral("'Gut'")},
                                 {QStringLiteral("O:Form1.Caption"), QStringLiteral("'Haupt'")}});
    // Both forms are built from the same notes, one from the original texts and the other from the
    // translations.
    OFMViewer()->CreateForm(file, true);
    OFMViewer()->CreateForm(file, false);
    TCustomForm* orig = formOf(OFMViewer()->Form(true));
    TCustomForm* xlat = formOf(OFMViewer()->Form(false));
    ASSERT_NE(orig, nullptr);
    ASSERT_NE(xlat, nullptr);
    EXPECT_EQ(orig->Widget()->windowTitle(), QStringLiteral("Main"));
    EXPECT_EQ(xlat->Widget()->windowTitle(), QStringLiteral("Haupt"));
    EXPECT_EQ(xlat->Widget()->findChild<QPushButton*>(QStringLiteral("OkButton"))->text(), QStringLiteral("Gut"));
    EXPECT_EQ(orig->Widget()->findChild<QPushButton*>(QStringLiteral("OkButton"))->text(), QStringLiteral("OK"));
    EXPECT_EQ(orig->Name(), QStringLiteral("Form1"));
    // The form's Tag tells the two apart: 0 for the original and 1 for the translation.
    EXPECT_EQ(orig->Tag, 0);
    EXPECT_EQ(xlat->Tag, 1);
    // Only the translation is there to be edited, so only it is in design mode.
    EXPECT_FALSE(dynamic_cast<TPolyxDesignerForm*>(OFMViewer()->Form(true).get())->DesignMode());
    EXPECT_TRUE(dynamic_cast<TPolyxDesignerForm*>(OFMViewer()->Form(false).get())->DesignMode());
    // The unknown class keeps its place as a placeholder.
    auto* dial = dynamic_cast<TPlaceholderControl*>(xlat->FindComponent(QStringLiteral("Dial")));
    ASSERT_NE(dial, nullptr);
    // Size and position are read although the class is unknown, so the form keeps its layout.
    EXPECT_EQ(dial->Widget()->geometry(), QRect(100, 8, 40, 40));
    // The form says Top = 50; the viewer sets a place of its own instead.
    EXPECT_EQ(OFMViewer()->Form(true)->GetTop(), 5);
    EXPECT_TRUE(privateTempFiles().isEmpty()) << privateTempFiles().join(QLatin1Char(0x20)).toStdString();
    // CreateForm only builds; showing the form is a separate step.
    EXPECT_FALSE(OFMViewer()->Form(false)->GetVisible());

    // Building again keeps the form that is there.
    const IPtr<IPolyxDesignerForm> before = OFMViewer()->Form(false);
    OFMViewer()->CreateForm(file, false);
    // The reference held in before keeps the first form alive, so equal pointers mean the same
    // form and not a new one at the same address.
    EXPECT_EQ(OFMViewer()->Form(false).get(), before.get());
    OFMViewer()->DestroyForm(false);
    EXPECT_FALSE(OFMViewer()->Form(false));
}

TEST_F(ViewerTest, OnlyTheTranslatedFormGetsADesignerFromTheInstalledFactory)
{
    // Just enough of a designer to be handed out and recognised again by its pointer.
    struct TStubDesigner : TInterfacedObject, IDispatch {
        KX_INTERFACES(IDispatch)
        POLYX_OFM_STUB_DISPATCH
    };
    QStringList made;
    // Setting a factory returns the one installed before, which is kept so that it can be put
    // back.
    TPolyxDesignerFactory installed = SetPolyxDesignerFactory([&made](TCustomForm& form, const QString& rootName) {
        made << form.Widget()->objectName() + QLatin1Char('/') + rootName;
        return IPtr<IDispatch>(new TStubDesigner);
    });
    const QString file = writeNotes(kViewerForm);
    OFMViewer()->CreateForm(file, true);
    OFMViewer()->CreateForm(file, false);
    // The factory writes to the local list made, so it has to be taken out again before this test
    // ends.
    SetPolyxDesignerFactory(std::move(installed));
    // A single entry for two forms: the factory was called once, and the check below shows that
    // the original has no designer.
    EXPECT_EQ(made, QStringList{QStringLiteral("Form1/Form1")});
    EXPECT_FALSE(OFMViewer()->Form(true)->GetDesigner());
    EXPECT_TRUE(OFMViewer()->GetDesigner());
    EXPECT_EQ(OFMViewer()->GetDesignerOptions().get(), OFMViewer()->GetDesigner().get());
}

TEST_F(ViewerTest, AFileWithoutAFormTypeOrNotesGetsNoForm)
{
    // No form type is known for this extension, so the call returns without a form and without an
    // exception, unlike the missing notes below.
    OFMViewer()->CreateForm(dir_.filePath(QStringLiteral("Form1.xyz")), true);
    EXPECT_FALSE(OFMViewer()->Form(true));
    // A missing notes file raises the creator's error and leaves no form.
    EXPECT_THROW(OFMViewer()->CreateForm(dir_.filePath(QStringLiteral("Missing.ofm")), false), Exception);
    EXPECT_FALSE(OFMViewer()->Form(false));
}

TEST(ViewerPlacement, WideFormsGoFlushLeftAsOriginalAndFlushRightAsTranslation)
{
    struct Case {
        int width, screen;
        bool orig;
        int left;
    };
    // Each form has half of the screen. On 1600, a width of 300 is centred in its half: (800 -
    // 300) / 2 = 250, and 800 + 250 = 1050 for the translation. A width of 1200 does not fit a
    // half, so the original starts at 0 and the translation at 1600 - 1200 = 400. With 2000 that
    // would be -400, so 0 is used.
    const Case cases[] = {
        {1200, 1600, true, 0}, {1200, 1600, false, 400}, {300, 1600, true, 250},  {300, 1600, false, 1050},
        {2000, 1600, true, 0}, {2000, 1600, false, 0},   {800, 1600, false, 800},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TOFMViewer::PlaceLeft(c.width, c.screen, c.orig), c.left)
            << c.width << " on " << c.screen << (c.orig ? " original" : " translation");
}

TEST_F(ViewerTest, AParentFontRootTakesTheGridFontOfItsLanguage)
{
    ASSERT_NE(PolyxGridFonts, nullptr);
    // The grid font belongs to a language id. The same 1031 is passed to LoadFromFile below, which
    // is how the form finds it.
    TFont* font = PolyxGridFonts->Add(1031);
    font->Name = QStringLiteral("DejaVu Serif");
    font->Size = 14;
    const QString bin = dir_.filePath(QStringLiteral("form.bin"));
    QFile out(bin);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(ObjectTextToResource("object Form1: TForm1\r\n  ParentFont = True\r\n  Caption = 'A'\r\nend\r\n"));
    // Closed before loading, so that the whole stream is on disk when the form opens the file by
    // name.
    out.close();
    IPtr<IPolyxDesignerForm> form = TPolyxFormType().CreateDesignerForm(true);
    form->LoadFromFile(bin, 1031, false);
    TCustomForm* xlat = formOf(form);
    ASSERT_NE(xlat, nullptr);
    EXPECT_EQ(xlat->Font().Font.Name, QStringLiteral("DejaVu Serif"));
    EXPECT_EQ(xlat->Widget()->font().family(), QStringLiteral("DejaVu Serif"));
    EXPECT_EQ(xlat->Font().Font.Size, 14);
    // A root with a font of its own keeps it.
    out.open(QIODevice::WriteOnly);
    // Opening for writing empties the file, and the same designer form is loaded a second time.
    // The grid font of the first load must not stay behind.
    out.write(ObjectTextToResource("object Form1: TForm1\r\n  Font.Name = 'Arial'\r\nend\r\n"));
    out.close();
    form->LoadFromFile(bin, 1031, false);
    EXPECT_EQ(formOf(form)->Font().Font.Name, QStringLiteral("Arial"));
    form->Release();
}

TEST_F(ViewerTest, AnMdiChildIsAPlainWindowAndAToolWindowTranslationBecomesSizeable)
{
    // Both styles are in one form, so one pair of windows shows that the MDI style goes from both,
    // while the border changes only in the translation.
    const QString file =
        writeNotes("object Form1: TForm1\r\n  BorderStyle = bsToolWindow\r\n"
                   "  FormStyle = fsMDIChild\r\n  ClientWidth = 250\r\n  ClientHeight = 120\r\nend\r\n");
    OFMViewer()->CreateForm(file, true);
    OFMViewer()->CreateForm(file, false);
    TCustomForm* orig = formOf(OFMViewer()->Form(true));
    TCustomForm* xlat = formOf(OFMViewer()->Form(false));
    ASSERT_TRUE(orig && xlat);
    EXPECT_EQ(orig->FormStyle, TCustomForm::fsNormal);
    EXPECT_EQ(xlat->FormStyle, TCustomForm::fsNormal);
    EXPECT_EQ(orig->BorderStyle, TCustomForm::bsToolWindow);
    EXPECT_TRUE(orig->Widget()->windowFlags().testFlag(Qt::Tool));
    EXPECT_EQ(xlat->BorderStyle, TCustomForm::bsSizeable);
    EXPECT_FALSE(xlat->Widget()->windowFlags().testFlag(Qt::Tool));
    EXPECT_EQ(xlat->ClientWidth(), 250);
    EXPECT_EQ(xlat->ClientHeight(), 120);
    // The wider frame must not come out of the client area, which keeps the 250 by 120 of the
    // form.
    EXPECT_EQ(xlat->ClientWidget()->size(), QSize(250, 120));
    // Equal minimum and maximum sizes would fix the window, so the difference shows that it can
    // really be resized.
    EXPECT_NE(xlat->Widget()->minimumSize(), xlat->Widget()->maximumSize());
}

TEST_F(ViewerTest, ShowingStayingOnTopAndClosingAreReported)
{
    const QString file = writeNotes(kViewerForm);
    QList<bool> closed;
    OFMViewer()->OnClose = [&closed](bool original) { closed << original; };
    // The second argument picks the original or the translation, and the third says whether the
    // window stays on top.
    OFMViewer()->ShowForm(file, true, true);
    OFMViewer()->ShowForm(file, false, false);
    const IPtr<IPolyxDesignerForm> orig = OFMViewer()->Form(true);
    const IPtr<IPolyxDesignerForm> xlat = OFMViewer()->Form(false);
    EXPECT_TRUE(orig->GetVisible());
    EXPECT_TRUE(orig->GetStayOnTop());
    EXPECT_FALSE(xlat->GetStayOnTop());
    OFMViewer()->UpdateFormStyle(false, true);
    EXPECT_TRUE(xlat->GetStayOnTop());
    // Qt hides a window when its flags are set anew, so the form has to be visible again after the
    // change.
    EXPECT_TRUE(xlat->GetVisible());
    // The translation is closed first, so the handler reports false and then true.
    formOf(xlat)->Widget()->close();
    formOf(orig)->Widget()->close();
    EXPECT_EQ(closed, (QList<bool>{false, true}));
    // Closing did not use the form up: it can be shown once more and then hidden.
    OFMViewer()->ShowForm(file, true, false);
    OFMViewer()->HideForm(true);
    EXPECT_FALSE(orig->GetVisible());
}

TEST_F(ViewerTest, AFormThatFailsToReadRaisesAndLeavesNoWindow)
{
    const QString bad = dir_.filePath(QStringLiteral("bad.bin"));
    QByteArray binary = ObjectTextToBinary(kViewerForm);
    // Half of a good stream begins correctly and breaks off in the middle, after some components
    // may already have been made. The other input is wrong from its first byte. Both have to end
    // in the same exception.
    binary.truncate(binary.size() / 2);
    for (const QByteArray& data : {binary, QByteArray("not a form")}) {
        QFile f(bad);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
        f.close();
        // Counted before the form is made, so that after its release the number must be the same
        // again; a window left by the failed load would raise it.
        const int before = static_cast<int>(QApplication::topLevelWidgets().size());
        IPtr<IPolyxDesignerForm> form = TPolyxFormType().CreateDesignerForm(true);
        // A QPointer becomes null when its widget is deleted, so the comparison below fails if the
        // failed load replaced the window.
        QPointer<QWidget> held = formOf(form)->Widget();
        EXPECT_THROW(form->LoadFromFile(bad, 1033, false), EReadError);
        // The empty form from before stays; nothing of the failed one does.
        EXPECT_EQ(formOf(form)->Widget(), held.data());
        EXPECT_EQ(formOf(form)->ComponentCount(), 0);
        form->Release();
        EXPECT_EQ(static_cast<int>(QApplication::topLevelWidgets().size()), before);
    }
}

TEST_F(ViewerTest, OnlyClassesOfDesignPackagesAreAskedForTheirLocalizableProperties)
{
    TPolyxFormType type;
    TStringList* saved = RegisteredComponents;
    TStringList registered;
    // The global list is exchanged for a local one and put back at the end of the test, before the
    // local list is destroyed.
    RegisteredComponents = &registered;
    // As the design-package page records them: the package's file, the class.
    ASSERT_TRUE(GetClass(QStringLiteral("TButton")));
    // The class goes in as the object and the package file as the text, so a lookup has to go by
    // the object.
    registered.AddObject(QStringLiteral("dclbuttons.so"),
                         const_cast<TPersistentClassInfo*>(GetClass(QStringLiteral("TButton"))));
    registered.AddObject(QStringLiteral("TEdit"), nullptr); // a name alone does not count
    struct Case {
        const char *cls, *prop, *path;
        bool localizable;
    };
    // Without a class from a design package the answer is true. For TButton, Caption and Font.Name
    // are accepted, while TabOrder and the unknown part in Font.Unknown are refused. A property
    // the class does not have at all is accepted again.
    const Case cases[] = {
        {"TNoSuchClass", "TabOrder", "TabOrder", true}, // no class
        {"TEdit", "TabOrder", "TabOrder", true},        // not from a design package
        {"TButton", "Caption", "Caption", true},
        {"TButton", "TabOrder", "TabOrder", false},
        {"TButton", "Font", "Font.Name", true},
        {"TButton", "Font", "Font.Unknown", false},
        {"TButton", "NoSuchProperty", "NoSuchProperty", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(
            type.IsLocalizable(QString::fromLatin1(c.cls), QString::fromLatin1(c.prop), QString::fromLatin1(c.path)),
            c.localizable)
            << c.cls << "." << c.path;
    RegisteredComponents = saved;
}

// The original and its translation rendered side by side; with
// KX_SCREENSHOT_DIR set (see the package's README.md; also under Xvfb) the
// picture is saved there for a person to review.
TEST_F(ViewerTest, ATranslatedFormRendersBesideItsOriginal)
{
    const QByteArray form = "object Form1: TForm1\r\n  Caption = 'Settings'\r\n  ClientWidth = 320\r\n"
                            "  ClientHeight = 180\r\n  object Group: TGroupBox\r\n    Left = 8\r\n    Top = 8\r\n"
                            "    Width = 200\r\n    Height = 120\r\n    Caption = 'Options'\r\n"
                            "    object Check: TCheckBox\r\n      Left = 8\r\n      Top = 24\r\n      Width = 180\r\n"
                            "      Height = 20\r\n      Caption = 'Show hidden files'\r\n    end\r\n  end\r\n"
                            "  object OkButton: TButton\r\n    Left = 232\r\n    Top = 140\r\n    Width = 75\r\n"
                            "    Height = 25\r\n    Caption = 'OK'\r\n  end\r\nend\r\n";
    // The ids follow the nesting, so the check box is found below its group:
    // O:Form1.O:Group.O:Check.
    const QString file = writeNotes(
        form, {{QStringLiteral("O:Form1.Caption"), QStringLiteral("'Einstellungen'")},
               {QStringLiteral("O:Form1.O:Group.Caption"), QStringLiteral("'Optionen'")},
               {QStringLiteral("O:Form1.O:Group.O:Check.Caption"), QStringLiteral("'Versteckte Dateien zeigen'")},
               {QStringLiteral("O:Form1.O:OkButton.Caption"), QStringLiteral("'Gut'")}});
    OFMViewer()->ShowForm(file, true, false);
    OFMViewer()->ShowForm(file, false, false);
    TCustomForm* orig = formOf(OFMViewer()->Form(true));
    TCustomForm* xlat = formOf(OFMViewer()->Form(false));
    ASSERT_TRUE(orig && xlat);
    // Lets pending show, layout and paint events run before the windows are grabbed.
    QApplication::processEvents();
    const QImage a = orig->Widget()->grab().toImage();
    const QImage b = xlat->Widget()->grab().toImage();
    ASSERT_FALSE(a.isNull());
    ASSERT_FALSE(b.isNull());
    // Other texts must not change the size of the form, or the two could not be compared side by
    // side.
    EXPECT_EQ(a.size(), b.size());
    // The grabbed picture is measured in device pixels: a client width of 320 gives 320 at a ratio
    // of 1 and 640 at a ratio of 2.
    EXPECT_EQ(a.width(), 320 * a.devicePixelRatio());
    // The extra 16 pixels are a white gap between the pictures. At a ratio of 1 the width is 320 +
    // 320 + 16 = 656.
    QImage both(a.width() + b.width() + 16, std::max(a.height(), b.height()), QImage::Format_RGB32);
    both.fill(Qt::white);
    {
        // The painter lives in a block of its own, so that it has finished with the image before
        // the image is saved.
        QPainter p(&both);
        p.drawImage(0, 0, a);
        p.drawImage(a.width() + 16, 0, b);
    }
    const QString out = qEnvironmentVariable("KX_SCREENSHOT_DIR");
    if (!out.isEmpty()) {
        EXPECT_TRUE(both.save(QDir(out).filePath(QStringLiteral("form-viewer.png"))));
    }
}

// Every form of the corpus reads into the viewer's form; unknown classes
// become placeholders.
TEST_F(ViewerTest, TheFormCorpusLoadsWithPlaceholdersForUnknownClasses)
{
    QStringList texts;
    const QString fixtures = qEnvironmentVariable("KX_FORM_FIXTURES");
    // The fixtures are required: an unset variable fails the test instead of letting it pass with
    // nothing read.
    ASSERT_FALSE(fixtures.isEmpty());
    for (const QString& n : QDir(fixtures).entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name))
        texts << QDir(fixtures).filePath(n);
    const QString gen = qEnvironmentVariable("KX_FORMGEN");
    // Generated forms are an addition for machines that have both the generator and Python;
    // without them the fixtures alone are used.
    if (!gen.isEmpty() && QFile::exists(QStringLiteral("/usr/bin/python3"))) {
        QProcess p;
        p.start(QStringLiteral("/usr/bin/python3"),
                {gen, dir_.filePath(QStringLiteral("gen")), QStringLiteral("40"), QStringLiteral("11")});
        // A generator that hangs is given up after 60 seconds and fails the test.
        ASSERT_TRUE(p.waitForFinished(60000));
        ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        const QDir g(dir_.filePath(QStringLiteral("gen")));
        for (const QString& n : g.entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name)) texts << g.filePath(n);
    }
    // An empty or nearly empty directory must not pass for a corpus that was read.
    ASSERT_GT(texts.size(), 5);
    int placeholders = 0;
    for (const QString& path : texts) {
        QFile in(path);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        const QString bin = dir_.filePath(QStringLiteral("form.bin"));
        QFile out(bin);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(ObjectTextToBinary(in.readAll()));
        out.close();
        IPtr<IPolyxDesignerForm> form = TPolyxFormType().CreateDesignerForm(true);
        // A failure is recorded with the file's name and the loop goes on, so one run names all
        // forms that cannot be read.
        try {
            form->LoadFromFile(bin, 1033, true);
        } catch (const Exception& e) {
            ADD_FAILURE() << path.toStdString() << ": " << e.Message().toStdString();
        }
        for (int i = 0; i < formOf(form)->ComponentCount(); ++i)
            if (dynamic_cast<TPlaceholderControl*>(formOf(form)->Components(i))) ++placeholders;
        form->Release();
    }
    // Had no form contained an unknown class, the loop would have proved nothing about
    // placeholders.
    EXPECT_GT(placeholders, 0);
}

} // namespace
