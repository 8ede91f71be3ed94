// The style designer's pieces put together on the design-time Android
// style: the tool bar over the design form (the button style selected,
// its text part sized by a person), the preview beside it and the style's
// tree in the Structure view.  The picture stays in KX_STYLE_SHOTS_DIR
// (the build tree) for a person to look at, and the same under a private
// X server.
#include "mdstyleeditor/ZuvStyleDesignerFrm.h"
#include "mdstyleeditor/ZuvStyleDesignerToolbar.h"
#include "mdstyleeditor/ZuvStylePreviewFrm.h"
#include "mdstyleeditor/ZuvStyleStdPreviews.h"
#include "mdstyleeditor/ZuvStyleTree.h"

#include "hostdesign/EditWindows.h"
#include "kxtest/PrivateDisplay.h"
#include "mdformdesigner/ZuvIcons.h"
#include "zuv/Registration.h"
#include "zuv/Styles.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QProcess>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <optional>

#include <gtest/gtest.h>

namespace {

class TBookHost : public IStyleDesignerToolbarHost {
public:
    Zuv::TStyleBook* DesignBook() override { return &book; }
    TZuvObject* DesignStyle() override { return style; }
    TStyleDesignerForm* DesignForm() override { return form; }
    TComponent* DesignerRoot() override { return &root; }
    bool CustomStyleDesigning() override { return false; }
    bool PlatformStyleDesigning() override { return true; }
    void CreateStyle() override {}
    void LoadStyle(const QString&) override {}
    void AddStyle(const QString&) override {}
    void SaveStyle(const QString&) override {}
    void ApplyStyle() override {}
    void AddNewPlatform(const QString&) override {}
    void ChangePlatform(const QString&) override {}
    void DeletePlatform() override {}
    void CreateCustomStyle() override {}
    Zuv::TStyleBook book;
    TComponent root;
    TZuvObject* style = nullptr;
    TStyleDesignerForm* form = nullptr;
};

} // namespace

TEST(StyleDesignerShots, TheAndroidButtonStyleIsEditedBesideItsPreviewUnderTheToolBar)
{
    Zuv::RegisterZuvClasses();
    ZuvIcons::initialization();
    ZuvStyleDesignerFrm::Register();
    ZuvStyleStdPreviews::Register();
    kx::resetEditWindows();
    TStyleStreaming::SetSupportedPlatformHook([](int) { return true; });
    std::unique_ptr<TZuvObject> style = TStyleManager::GetStyleResource("ANDROIDSTYLE");
    TStyleStreaming::SetSupportedPlatformHook(nullptr);
    ASSERT_TRUE(style);
    TZuvObject* button = style->FindStyleResource("buttonstyle");
    auto* text = dynamic_cast<Zuv::TText*>(button ? button->FindStyleResource("text") : nullptr);
    ASSERT_TRUE(text);

    TBookHost host;
    host.book.AddStyleItem()->Platform = "Android";
    host.book.SetCurrentItemIndex(0);
    host.style = style.get();
    IPtr<TRootDesigner> designer(new TRootDesigner(&host.root));
    IPtr<TStyleStructure> structure(new TStyleStructure(style.get(), {}, IPtr<IDesigner>(designer.get())));
    StructureView()->SetStructureContext(
        IPtr<IOTAStructureContext>(static_cast<IOTAStructureContext*>(structure.get())));

    QWidget window;
    window.resize(900, 420);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* toolbar = new TStyleDesignerToolbar(&window, &host);
    layout->addWidget(toolbar);
    auto* row = new QHBoxLayout;
    auto* area = new QWidget(&window);
    auto* preview = new TStyleDesignerPreview(&window, &host.book);
    preview->setFixedWidth(300);
    row->addWidget(area, 1);
    row->addWidget(preview);
    layout->addLayout(row, 1);
    TStyleDesignerForm form({}, IPtr<IDesigner>(designer.get()), style.get(), structure.get(), preview);
    host.form = &form;
    form.Window().setParent(area);
    toolbar->UpdatePlatforms();
    toolbar->UpdateActions();
    window.show();
    form.Show();
    form.ContainerHandleCreated();
    form.Window().setGeometry(0, 0, area->width(), area->height());
    form.SetClientSize(area->width(), area->height());
    form.Realign();

    // A person sizes the button style and lets its text fill it, then
    // selects the text.
    if (auto* b = dynamic_cast<Zuv::TControl*>(button)) b->SetSize(160, 48);
    text->SetAlign(Zuv::TAlignLayout::Client);
    text->TextSettings.HorzAlign = Zuv::TTextAlign::Center;
    form.Select(text);
    designer->SelectComponent(text);
    IPtr<IDesignerSelections> selection(new TDesignerSelections);
    designer->GetSelections(selection);
    structure->SelectionChanged(IPtr<IDesigner>(designer.get()), selection);
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();

    const QImage image = window.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    QTemporaryDir scratch;
    const QString folder = qEnvironmentVariable("KX_STYLE_SHOTS_DIR", scratch.path());
    QDir().mkpath(folder);
    // The off-screen picture is "styledesigner.png"; on another platform
    // the platform's name follows ("styledesigner-xcb.png").
    const QString platform = QGuiApplication::platformName();
    const QString shot = platform == QLatin1String("offscreen")
                             ? QStringLiteral("/styledesigner.png")
                             : QStringLiteral("/styledesigner-") + platform + QStringLiteral(".png");
    EXPECT_TRUE(image.save(folder + shot));

    // The tool bar names the platform; the tree shows the style; the button
    // style stands centred in the design area with "Text" in it, inside
    // the selection frame; the preview shows a button.
    EXPECT_EQ(toolbar->PlatformBox()->currentText(), "Android");
    ASSERT_EQ(structure->TreeRoot()->ChildCount(), 1);
    EXPECT_EQ(structure->Selected()->StyleObject(), text);
    EXPECT_EQ(text->Text, "Text");
    ASSERT_TRUE(preview->PreviewControl());
    const QRectF r = text->AbsoluteRect();
    const QPoint origin = form.Window().mapTo(&window, QPoint(0, 0));
    EXPECT_NEAR(r.center().x(), area->width() / 2.0, 1);
    int dark = 0;
    for (int y = int(r.top()) + 2; y < int(r.bottom()) - 2; ++y)
        for (int x = int(r.left()) + 2; x < int(r.right()) - 2; ++x)
            if (qGray(image.pixel(origin + QPoint(x, y))) < 80) ++dark;
    EXPECT_GT(dark, 20) << "the sample text is drawn";
    // The frame's dashes: black and white pixels along its top edge.
    int black = 0, white = 0;
    for (int x = int(r.left()) + 6; x < int(r.right()) - 6; ++x) {
        const QRgb p = image.pixel(origin + QPoint(x, int(r.top())));
        black += qGray(p) < 100;
        white += qGray(p) > 200;
    }
    EXPECT_GT(black, 5);
    EXPECT_GT(white, 5);

    host.form = nullptr;
    structure = {};
    kx::resetEditWindows();
    ZuvStyleStdPreviews::finalization();
    ZuvStylePreviewFrm::finalization();
    ZuvStyleDesignerFrm::finalization();
}

// The same designer on a real X server (a private Xvfb display): the test
// above runs again in a child process over the xcb platform, and its
// picture stays beside the off-screen one ("styledesigner-xcb.png").
TEST(StyleDesignerShots, TheSameDesignerDrawsOnAPrivateXDisplay)
{
    std::optional<kxtest::PrivateDisplay> display(std::in_place, QStringLiteral("1024x600x24"));
    ASSERT_FALSE(display->name().isEmpty()) << "Xvfb gave no display (Debian package xvfb)";
    QTemporaryDir scratch;
    const QString folder = qEnvironmentVariable("KX_STYLE_SHOTS_DIR", scratch.path());
    const QString shot = folder + QStringLiteral("/styledesigner-xcb.png");
    QFile::remove(shot);
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display->name());
    env.insert(QStringLiteral("KX_TEST_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("KX_STYLE_SHOTS_DIR"), folder);
    // The xcb platform's D-Bus connection keeps a block that LeakSanitizer
    // names by no module of ours: the child does not look for leaks (the
    // off-screen run of the same test does).
    if (env.contains(QStringLiteral("ASAN_OPTIONS")))
        env.insert(QStringLiteral("ASAN_OPTIONS"),
                   env.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":detect_leaks=0"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral(
                    "--gtest_filter=StyleDesignerShots.TheAndroidButtonStyleIsEditedBesideItsPreviewUnderTheToolBar")});
    const bool finished = child.waitForFinished(120000);
    const QByteArray output = child.readAll();
    display.reset();
    ASSERT_TRUE(finished);
    EXPECT_EQ(child.exitCode(), 0) << output.constData();
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.constData();
    const QImage image(shot);
    ASSERT_FALSE(image.isNull()) << output.constData();
    // A real window manager-less display may give the window its contents'
    // wider minimum; the child checked the drawing itself.
    EXPECT_GE(image.width(), 900);
    EXPECT_GE(image.height(), 420);
}
