// The image dialog against the browser control, with real pictures made
// by Qt and by imagemagick in each format, truncated pictures and files
// that are no pictures; the img element it leaves is read back by libxml2.
#include "webpagedialogs/HTMLImageDlg.h"

#include "DialogTestSupport.h"

#include "hostdesign/EditorAPI.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

// Holds no img of its own, so an image found later was put there by a dialog. The id is what load
// looks up to place the caret at the end of the paragraph.
const QString kImagePage = QStringLiteral("<html><body><p id=p>one</p></body></html>");

// imagemagick's convert (Debian's name for it first).
QString convertProgram()
{
    // The first name found wins, so the versioned names are tried before the plain one.
    for (const char* name : {"convert-im6.q16", "convert-im6", "convert"}) {
        const QString found = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!found.isEmpty()) return found;
    }
    // An empty name is the sign for "not installed"; magickPicture turns it into a test failure.
    return QString();
}

} // namespace

// Gives each test a folder of its own with a "pics" folder in it, and the helpers that fill it.
// The tests that set Path use the outer folder as the page's, so a picture there has the relative
// name "pics/...".
class ImageDialogTest : public DialogTest {
protected:
    void SetUp() override
    {
        // The base must run first: it empties the dialog script and creates the browser control.
        DialogTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        // Neither QImage::save nor convert creates missing folders, so this one has to exist
        // before a picture is written.
        QDir(dir.path()).mkpath("pics");
    }
    QString pic(const QString& Name) const { return dir.path() + "/pics/" + Name; }
    // A 120 by 80 picture written by Qt.
    QString qtPicture(const QString& Name, const char* Format) const
    {
        // The sides differ, so a mix-up of width and height would fail the tests. The pixels are
        // uninitialised until fill runs.
        QImage image(120, 80, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and cannot
        // stand in a function that returns one.
        EXPECT_TRUE(image.save(pic(Name), Format)) << Name.toStdString();
        return pic(Name);
    }
    // A picture of the size written by imagemagick.
    QString magickPicture(const QString& Name, int Width, int Height) const
    {
        const QString convert = convertProgram();
        EXPECT_FALSE(convert.isEmpty()) << "imagemagick is missing (scripts/install-deps.sh installs it)";
        QProcess p;
        // "xc:orange" is a plain canvas of the given size; the extension of the target name
        // selects the format that is written.
        p.start(convert, {QStringLiteral("-size"), QStringLiteral("%1x%2").arg(Width).arg(Height),
                          QStringLiteral("xc:orange"), pic(Name)});
        EXPECT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        return pic(Name);
    }
    XElement onlyImage() const
    {
        // With no image, value(0) gives an empty element, so a caller's comparisons fail instead
        // of reading past the list.
        const auto images = parsed().all("img");
        EXPECT_EQ(images.size(), 1);
        return images.value(0);
    }
    QTemporaryDir dir;
};

TEST_F(ImageDialogTest, ANewImageHasOnlyTheAttributesTheUserTouched)
{
    load(kImagePage, "p");
    THTMLImageDialog d;
    d.SetWebBrowser(browser.get());
    d.SetHTMLTag("IMG");
    // The answer has to be queued before ShowModal, which takes it in place of a user.
    kx::DialogScript::push(answer([](QWidget* form) { form->findChild<QLineEdit*>("_alt")->setText("Logo"); }, "OK"));
    ASSERT_EQ(d.ShowModal(), mrOk);
    const auto asked = kx::DialogScript::asked();
    EXPECT_EQ(asked.value(0).caption, "Insert Image");
    EXPECT_EQ(asked.value(0).helpContext, 12466);
    // The whole map is compared, so one extra attribute, such as the width of 30 that the form
    // displays, fails the test.
    EXPECT_EQ(onlyImage().attrs, (QMap<QString, QString>{{"alt", "Logo"}}));
    // The form's defaults are on screen, not in the element.
    EXPECT_EQ(d.WidthEdit->text(), "30");
    EXPECT_EQ(d.BorderEdit->text(), "");
    EXPECT_EQ(d.HSpaceEdit->text(), "");
}

TEST_F(ImageDialogTest, ThePictureSizeIsReadFromTheFile)
{
    QFile text(pic("notes.png"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a picture at all\n");
    text.close();
    const QString whole = qtPicture("whole.png", "PNG");
    QFile in(whole);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray bytes = in.readAll();
    QFile cut(pic("cut.png"));
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
    // The first half still contains the PNG header with the width and height. The empty fields
    // expected below therefore require that the picture itself loads, not just its header.
    cut.write(bytes.left(bytes.size() / 2));
    cut.close();
    const QString gif = magickPicture("magick.gif", 120, 80);
    QFile gifIn(gif);
    ASSERT_TRUE(gifIn.open(QIODevice::ReadOnly));
    QFile cutGif(pic("cut.gif"));
    ASSERT_TRUE(cutGif.open(QIODevice::WriteOnly));
    // Twenty bytes keep the 13 bytes of GIF signature and screen descriptor, where 120 by 80 is
    // stored, but no picture data.
    cutGif.write(gifIn.readAll().left(20));
    cutGif.close();
    const struct {
        QString file;
        const char* width; // "" when the size is cleared
        const char* height;
    } cases[] = {
        {qtPicture("qt.png", "PNG"), "120", "80"},
        {qtPicture("qt.jpg", "JPEG"), "120", "80"},
        {qtPicture("qt.bmp", "BMP"), "120", "80"},
        {gif, "120", "80"},
        {magickPicture("magick.jpg", 120, 80), "120", "80"},
        {magickPicture("magick.png", 33, 2100), "33", "2100"},
        {magickPicture("magick.bmp", 120, 80), "120", "80"},
        {pic("cut.png"), "", ""},
        {pic("cut.gif"), "", ""},
        {pic("notes.png"), "", ""},
    };
    load(kImagePage, "p");
    for (const auto& c : cases) {
        // A new dialog for each file, cancelled at the end of the round, so the next one starts
        // from a page without an image.
        THTMLImageDialog d;
        d.SetWebBrowser(browser.get());
        d.SetHTMLTag("IMG");
        // The form is not run modally here, so the test calls FormShow and FormClose itself.
        d.FormShow();
        // A value to be overwritten: for a broken picture the field must go from "5" to empty,
        // which a dialog that did nothing would not achieve.
        d.WidthEdit->setText("5");
        d.SrcCombo->addItem(c.file);
        d.SrcCombo->setCurrentIndex(0);
        // Qt emits activated only for a choice by the user, not for setCurrentIndex, so the test
        // sends it.
        emit d.SrcCombo->activated(0);
        EXPECT_EQ(d.WidthEdit->text(), c.width) << c.file.toStdString();
        EXPECT_EQ(d.HeightEdit->text(), c.height) << c.file.toStdString();
        EXPECT_EQ(d.Element()->attributeText("width"), c.width);
        // Tests the first character of the expected text: "80" requires the attribute, "" requires
        // that it is absent and not merely empty.
        EXPECT_EQ(d.Element()->hasAttribute("height"), *c.height != 0);
        EXPECT_EQ(d.Element()->attributeText("src"), c.file);
        d.FormClose(mrCancel);
    }
    EXPECT_TRUE(parsed().all("img").isEmpty()) << "every run was cancelled";
}

TEST_F(ImageDialogTest, TheImageChooserWritesAFileURL)
{
    // The blank and the "#" must be escaped in a URL; a bare "#" would begin the fragment and cut
    // the name short.
    const QString file = qtPicture("my pic#1.png", "PNG");
    load(kImagePage, "p");
    THTMLImageDialog d;
    d.Path = dir.path();
    d.SetWebBrowser(browser.get());
    d.SetHTMLTag("IMG");
    EXPECT_TRUE(d.BrowseImageAction->shortcut().isEmpty()) << "Ctrl+O goes to the Select-URL action";
    EXPECT_EQ(d.BrowseImageAction1->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_O));
    EXPECT_TRUE(d.ImageMapAction->shortcut().isEmpty());
    kx::DialogScript::push(answer(
        [&](QWidget*) {
            // Queued from inside the form's script, when the form has already taken its own
            // answer, so the files go to the open dialog.
            kx::DialogScript::pushFiles({file});
            d.BrowseImageAction->trigger();
        },
        "OK"));
    ASSERT_EQ(d.ShowModal(), mrOk);
    const auto asked = kx::DialogScript::asked();
    ASSERT_EQ(asked.size(), 2);
    // The open dialog is listed first although it ran while the form was open.
    EXPECT_EQ(asked[0].kind, kx::DialogKind::OpenFile);
    EXPECT_EQ(asked[0].caption, "Select Image");
    EXPECT_EQ(d.BrowseImageDialog.InitialDir, dir.path());
    const XElement img = onlyImage();
    const QString url = QStringLiteral("file://") + QString(dir.path()).replace(" ", "%20") + "/pics/my%20pic%231.png";
    EXPECT_EQ(img.attrs.value("src"), url);
    EXPECT_EQ(QUrl(img.attrs.value("src")).toLocalFile(), file);
    EXPECT_EQ(img.attrs.value("width"), "120");
    EXPECT_EQ(img.attrs.value("height"), "80");
}

TEST_F(ImageDialogTest, TheSelectURLDialogGivesARelativeSource)
{
    const QString file = magickPicture("a.gif", 120, 80);
    // The top editor's file serves as the document of the Select-URL dialog. With page.htm in the
    // outer folder, the picture's document relative URL is "pics/a.gif".
    const IPtr<TEditBuffer> buffer = kx::openEditor(dir.path() + "/page.htm", "<p>");
    load(kImagePage, "p");
    THTMLImageDialog d;
    d.Path = dir.path();
    d.SetWebBrowser(browser.get());
    d.SetHTMLTag("IMG");
    EXPECT_EQ(d.FSelectURLDlg.FilterIndex, 3);
    kx::DialogAnswer chooser;
    chooser.files = {file};
    kx::DialogScript::push(answer(
        [&](QWidget*) {
            kx::DialogScript::push(chooser);
            d.BrowseImageAction1->trigger();
        },
        "OK"));
    ASSERT_EQ(d.ShowModal(), mrOk);
    kx::closeAllEditors();
    const XElement img = onlyImage();
    EXPECT_EQ(img.attrs.value("src"), "pics/a.gif");
    EXPECT_EQ(img.attrs.value("width"), "120");
    EXPECT_EQ(img.attrs.value("height"), "80");
}

TEST_F(ImageDialogTest, SourcesAreMadeRelativeToThePagesFolder)
{
    load(kImagePage, "p");
    THTMLImageDialog d;
    d.Path = dir.path();
    d.SetWebBrowser(browser.get());
    d.SetHTMLTag("IMG");
    const struct {
        QString typed, written;
    } cases[] = {
        {dir.path() + "/pics/a.gif", "pics/a.gif"},
        {dir.path() + "/a.gif", "a.gif"},
        {QFileInfo(dir.path()).path() + "/elsewhere/b.png", "../elsewhere/b.png"},
        {"pics/c.gif", "pics/c.gif"},
        {"http://example.invalid/d.gif", "http://example.invalid/d.gif"},
        {"/proc/self/e.gif", "/proc/self/e.gif"}, // another file system
    };
    for (const auto& c : cases) {
        // No file of these names is created; only the rewriting of the typed text is tested, after
        // each change.
        d.SrcCombo->setEditText(c.typed);
        EXPECT_EQ(d.Element()->attributeText("src"), c.written) << c.typed.toStdString();
    }
    d.FormClose(mrOk);
}

TEST_F(ImageDialogTest, LoadingAnExistingImage)
{
    // The values need some reading: "20px" must load as 20, MIDDLE as the list's "middle", and
    // ismap counts by its presence alone.
    load("<body><img id=i src=a.gif width=40 height=20px border=2 hspace=3 vspace=4 align=MIDDLE ismap "
         "alt=\"a &quot;b&quot;\" class=c></body>");
    THTMLImageDialog d;
    d.SetWebBrowser(browser.get());
    d.SetElement(byId("i"));
    int changes = 0;
    // Attached before the run, so a change reported while the form fills its fields would be
    // counted; loading must not look like an edit.
    d.OnChange = [&](TBaseHTMLTagDialog*) { ++changes; };
    kx::DialogScript::push(answer({}, "OK"));
    ASSERT_EQ(d.ShowModal(), mrOk);
    EXPECT_EQ(kx::DialogScript::asked().value(0).caption, "Image Properties");
    EXPECT_FALSE(d.FUpdate);
    EXPECT_EQ(d.SrcCombo->currentText(), "a.gif");
    EXPECT_EQ(d.WidthEdit->text(), "40");
    EXPECT_EQ(d.HeightEdit->text(), "20");
    EXPECT_EQ(d.BorderEdit->text(), "2");
    EXPECT_EQ(d.HSpaceEdit->text(), "3");
    EXPECT_EQ(d.VSpaceEdit->text(), "4");
    EXPECT_EQ(d.AlignCombo->currentText(), "middle");
    EXPECT_TRUE(d.IsMapCheck->isChecked());
    EXPECT_EQ(d.AltEdit->text(), "a \"b\"");
    EXPECT_EQ(changes, 0);
    EXPECT_FALSE(d.ElementChanged());
    // Built from the controls and not copied from the page, hence height "20" without "px" and
    // ismap written as "true".
    EXPECT_EQ(d.HTML(), "<IMG src=\"a.gif\" align=\"middle\" width=\"40\" height=\"20\" border=\"2\" hspace=\"3\" "
                        "vspace=\"4\" class=\"c\" alt=\"a &quot;b&quot;\" ismap=\"true\"></IMG>");
}

TEST_F(ImageDialogTest, ImageMapOnServerAndTheImageMapFile)
{
    load(kImagePage, "p");
    THTMLImageDialog d;
    d.SetWebBrowser(browser.get());
    d.SetHTMLTag("IMG");
    d.FormShow();
    d.IsMapCheck->setChecked(true);
    EXPECT_TRUE(d.Element()->hasAttribute("ismap"));
    d.IsMapCheck->setChecked(false);
    EXPECT_FALSE(d.Element()->hasAttribute("ismap"));
    kx::DialogScript::pushFiles({pic("site.map")});
    d.ImageMapAction->trigger();
    // The form itself was never run through the dialog service, so the chooser is the first entry.
    EXPECT_EQ(kx::DialogScript::asked().value(0).caption, "Select Image Map");
    EXPECT_EQ(kx::DialogScript::asked().value(0).filter, "Image map|*.map");
    EXPECT_EQ(d.Element()->attributeText("usemap"), pic("site.map"));
    d.FormClose(mrOk);
}
