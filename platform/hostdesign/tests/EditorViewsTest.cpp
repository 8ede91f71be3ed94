// The editor area with custom editor views, the project closing and
// renaming events, the platform events and the targets combo box.
#include "hostdesign/EditorViews.h"
#include "hostdesign/IDEEvents.h"
#include "hostdesign/PlatformAPI.h"
#include "hostdesign/ProjectModel.h"
#include "hostdesign/TargetsComboBox.h"
#include "hostdesign/ToolsAPI.h"

#include "kxtest/QtPrinters.h"

#include <QLabel>
#include <QPointer>
#include <QSettings>
#include <QTabWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A view that records what the host asks of it.
class TRecordingView : public TInterfacedObject, public INTACustomEditorView150 {
public:
    KX_INTERFACES(INTACustomEditorView150)
    explicit TRecordingView(QString caption, bool* destroyed = nullptr)
        : caption_(std::move(caption)), destroyed_(destroyed)
    {}
    // Sets the caller's flag, if there is one, so that a test can tell when the last reference to
    // the view was dropped.
    ~TRecordingView() override
    {
        if (destroyed_) *destroyed_ = true;
    }
    QString GetCaption() override { return caption_; }
    QString GetEditorWindowCaption() override { return caption_; }
    QString GetViewIdentifier() override { return QStringLiteral("Recording"); }
    // The label is made a child of the widget the host passes in, so Qt deletes it together with
    // that parent.
    QWidget* CreateFrame(QWidget* Parent) override
    {
        calls << QStringLiteral("create");
        return new QLabel(caption_, Parent);
    }
    void FrameCreated(QWidget* Frame) override
    {
        calls << QStringLiteral("created");
        frame = Frame;
    }
    bool GetCanCloneView() override { return false; }
    IPtr<INTACustomEditorView> CloneEditorView() override { return {}; }
    // The answer goes back through the reference: false keeps the page open. The call is recorded
    // either way, so a refused attempt counts too.
    void Close(bool& Allowed) override
    {
        calls << QStringLiteral("close");
        Allowed = allowClose;
    }
    void SelectView() override { calls << QStringLiteral("select"); }
    void DeselectView() override { calls << QStringLiteral("deselect"); }
    int GetImageIndex() override { return -1; }
    QString GetTabHintText() override { return caption_; }
    void CloseAllCalled(bool& ShouldClose) override { ShouldClose = true; }

    // Public so that a test can rename a shown view and check when the host reads the caption
    // again.
    QString caption_;
    bool* destroyed_;
    // Calls in the order they came in. The tests compare the whole list, so a call recorded twice
    // or out of order fails them.
    QStringList calls;
    // Becomes null by itself when the widget is deleted, which is how the tests see that a frame
    // has gone.
    QPointer<QWidget> frame;
    bool allowClose = true;
};

class EditorViewsTest : public ::testing::Test {
protected:
    // Views, projects and services are shared by the whole process, so what one test leaves open
    // would show up in the next one's tab counts and events.
    void TearDown() override
    {
        kx::closeAllEditorViews();
        kx::closeAllProjects();
        kx::resetIDEServices();
    }
    // Reads the captions from the tabs themselves, in tab order, so the tests see what the host
    // put there and not what the views would answer now.
    static QStringList tabTexts()
    {
        QStringList r;
        for (int i = 0; i < kx::editorArea()->count(); ++i) r << kx::editorArea()->tabText(i);
        return r;
    }
};

// A view of a kind no one registered.
class TStrangerView : public TRecordingView {
public:
    using TRecordingView::TRecordingView;
    // An identifier that no test registers; the rest behaves as in the recording view.
    QString GetViewIdentifier() override { return QStringLiteral("Stranger"); }
};

TEST_F(EditorViewsTest, TheDesktopSavesAndRestoresTheViewsOfRegisteredKinds)
{
    const auto views = Supports<IOTAEditorViewServices>(KestrixIDEServices());
    ASSERT_TRUE(views);
    // Declared before the registration handle, so it is destroyed after it: the restoring function
    // refers to this list.
    QStringList restored;
    kx::RegistrationHandle kind = kx::addEditView(
        {QStringLiteral("Recording"),
         [] { return IPtr<INTACustomEditorView>(new TRecordingView(QStringLiteral("made"))); },
         [&](const QString& DesktopFile, const QString& Section) {
             // Notes the saved caption and shows no view, so the test checks the calls and the
             // data they get. The section name comes from the host.
             QSettings desktop(DesktopFile, QSettings::IniFormat);
             restored << desktop.value(Section + QStringLiteral("/Caption")).toString();
         },
         [](const IPtr<INTACustomEditorView>& View, const QString& DesktopFile, const QString& Section) {
             // The settings object is local, and its destructor writes the value to the file, so
             // it can be read back afterwards.
             QSettings desktop(DesktopFile, QSettings::IniFormat);
             desktop.setValue(Section + QStringLiteral("/Caption"), View->GetCaption());
         }});
    views->ShowEditorView(IPtr<INTACustomEditorView>(new TRecordingView(QStringLiteral("One"))));
    views->ShowEditorView(IPtr<INTACustomEditorView>(new TStrangerView(QStringLiteral("Skipped"))));
    views->ShowEditorView(IPtr<INTACustomEditorView>(new TRecordingView(QStringLiteral("Two"))));
    // An empty view has no kind to look up, so nothing is saved.
    EXPECT_FALSE(EditViewManager()->SaveViewState({}, QString(), QString()));

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Project.dsk"));
    EXPECT_EQ(kx::saveEditorViewStates(file), 2) << "the stranger's kind is not registered";
    {
        QSettings desktop(file, QSettings::IniFormat);
        EXPECT_EQ(desktop.value(QStringLiteral("EditorView0/Identifier")).toString(), QStringLiteral("Recording"));
        // The skipped view uses up no number: "One" is saved as EditorView0 and "Two" as
        // EditorView1, with no gap between them.
        EXPECT_EQ(desktop.value(QStringLiteral("EditorView1/Caption")).toString(), QStringLiteral("Two"));
        EXPECT_FALSE(desktop.contains(QStringLiteral("EditorView2/Identifier")));
    }
    kx::closeAllEditorViews();
    EXPECT_EQ(kx::loadEditorViewStates(file), 2);
    EXPECT_EQ(restored, (QStringList{"One", "Two"}));
    // Without the kind nothing is restored.
    kind.reset();
    restored.clear();
    EXPECT_EQ(kx::loadEditorViewStates(file), 0);
    EXPECT_TRUE(restored.isEmpty());
    // A desktop file that does not exist restores nothing and is no error.
    EXPECT_EQ(kx::loadEditorViewStates(dir.filePath(QStringLiteral("none.dsk"))), 0);
}

// A view has at most one page: showing it again reuses the frame and brings the page to the front.
// Closing deletes the frame at once and drops the host's reference to the view.
TEST_F(EditorViewsTest, ShowOncePerViewCloseFreesFrameThenView)
{
    const auto views = Supports<IOTAEditorViewServices>(KestrixIDEServices());
    ASSERT_TRUE(views);
    bool destroyed = false;
    // The plain pointer is for reading the record. The object lives through the counted
    // references, so it must not be used once those are gone.
    auto* raw = new TRecordingView(QStringLiteral("One"), &destroyed);
    IPtr<INTACustomEditorView> view(raw);
    views->ShowEditorView(view);
    EXPECT_EQ(raw->calls, (QStringList{"create", "created", "select"}));
    ASSERT_TRUE(raw->frame);
    EXPECT_EQ(kx::editorViewFrame(view), raw->frame.data());

    IPtr<INTACustomEditorView> other(new TRecordingView(QStringLiteral("Two")));
    views->ShowEditorView(other);
    EXPECT_EQ(kx::editorArea()->currentIndex(), 1);
    // Shown again: the same page, brought forward, caption taken again.
    raw->caption_ = QStringLiteral("One renamed");
    views->ShowEditorView(view);
    // The second "select" comes without another "create". The "deselect" before it came when the
    // other view was shown.
    EXPECT_EQ(raw->calls, (QStringList{"create", "created", "select", "deselect", "select"}));
    EXPECT_EQ(tabTexts(), (QStringList{"One renamed", "Two"}));
    EXPECT_EQ(kx::editorArea()->currentIndex(), 0);

    // Closed: the frame goes and the host lets go of the view.
    QPointer<QWidget> frame = raw->frame;
    // Cleared because the view is about to be destroyed and this pointer would not notice.
    raw = nullptr;
    views->CloseEditorView(view);
    EXPECT_FALSE(frame);
    // Drops the test's own reference. If the host still held one, the flag checked next would stay
    // false.
    view.reset();
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(tabTexts(), QStringList{"Two"});
    views->CloseEditorView(view); // no page: nothing
}

// A close asked for by a person goes through the view's Close, which may refuse it.
TEST_F(EditorViewsTest, APersonClosingAPageAsksTheView)
{
    auto* raw = new TRecordingView(QStringLiteral("Asked"));
    IPtr<INTACustomEditorView> view(raw);
    kx::hostEditorViewServices()->ShowEditorView(view);
    raw->allowClose = false;
    // Sends the signal a click on the tab's close button gives. The view refuses, so its page must
    // still be there.
    emit kx::editorArea()->tabCloseRequested(0);
    EXPECT_EQ(kx::shownEditorViews().size(), 1);
    raw->allowClose = true;
    EXPECT_TRUE(kx::closeEditorViewAsked(view));
    EXPECT_EQ(raw->calls.count(QStringLiteral("close")), 2);
    EXPECT_TRUE(kx::shownEditorViews().isEmpty());
}

TEST_F(EditorViewsTest, TheViewInFrontIsSelectedAndTheOneBehindDeselected)
{
    const IPtr<IOTAEditorViewServices> views = kx::hostEditorViewServices();
    auto* one = new TRecordingView(QStringLiteral("One"));
    auto* two = new TRecordingView(QStringLiteral("Two"));
    IPtr<INTACustomEditorView> first(one), second(two);
    views->ShowEditorView(first);
    views->ShowEditorView(second);
    // Showing the second view deselects the first; there is no separate call for that from the
    // test.
    EXPECT_EQ(one->calls, (QStringList{"create", "created", "select", "deselect"}));
    EXPECT_EQ(two->calls, (QStringList{"create", "created", "select"}));

    // A person picks the first page's tab, then the same tab again.
    kx::editorArea()->tabBar()->setCurrentIndex(0);
    kx::editorArea()->tabBar()->setCurrentIndex(0);
    // The first view had four calls before this and the second three, so mid leaves the new ones.
    // The second pick of the same tab changes nothing and adds no call.
    EXPECT_EQ(one->calls.mid(4), QStringList{"select"});
    EXPECT_EQ(two->calls.mid(3), QStringList{"deselect"});

    // The page in front closes: the one left comes forward and is selected;
    // the closed view hears no deselection.
    one->calls.clear();
    two->calls.clear();
    EXPECT_TRUE(kx::closeEditorViewAsked(first));
    EXPECT_EQ(one->calls, QStringList{"close"});
    EXPECT_EQ(two->calls, QStringList{"select"});

    // Closing all selects none of the views on the way.
    auto* three = new TRecordingView(QStringLiteral("Three"));
    views->ShowEditorView(IPtr<INTACustomEditorView>(three));
    two->calls.clear();
    // Were the pages closed one after another in the ordinary way, closing "Three" would bring
    // "Two" to the front and select it. Views closed this way are not asked through Close either,
    // or "close" would be in the list.
    kx::closeAllEditorViews();
    EXPECT_EQ(two->calls, QStringList{});
}

// Deleting the editor area takes the frames with it but not the views, which are counted
// references. Showing such a view again needs a new area and a new frame.
TEST_F(EditorViewsTest, AnEditorAreaThatWentIsMadeAnew)
{
    auto* raw = new TRecordingView(QStringLiteral("Kept"));
    IPtr<INTACustomEditorView> view(raw);
    kx::hostEditorViewServices()->ShowEditorView(view);
    delete kx::editorArea(); // its main window went
    EXPECT_FALSE(raw->frame);
    kx::hostEditorViewServices()->ShowEditorView(view);
    // The same view gets a second frame, yet is listed once among the shown views.
    EXPECT_EQ(raw->calls.count(QStringLiteral("created")), 2);
    EXPECT_TRUE(raw->frame);
    EXPECT_EQ(kx::shownEditorViews().size(), 1);
    EXPECT_EQ(kx::editorArea()->count(), 1);
}

// Closing is told with the project itself, by which its name can still be read; renaming is told
// with the old and the new file name.
TEST_F(EditorViewsTest, ProjectClosingAndRenamingEvents)
{
    QStringList heard;
    const int closing =
        kx::ProjectClosing().Add([&](const IPtr<IOTAProject>& p) { heard << "closing " + p->GetProjectName(); });
    const int renamed =
        kx::ProjectRenamed().Add([&](const QString& o, const QString& n) { heard << "renamed " + o + " " + n; });
    const auto a = kx::newProject(QStringLiteral("/w/A.oproj"), QStringLiteral("Linux64"));
    const auto b = kx::newProject(QStringLiteral("/w/B.oproj"), QStringLiteral("Linux64"));
    kx::openProject(a);
    kx::openProject(b);
    kx::closeProject(b);
    kx::closeProject(b); // not open any more: nothing
    const auto modules = Supports<IOTAModuleServices>(KestrixIDEServices());
    EXPECT_EQ(modules->MainProjectGroup()->GetProjectCount(), 1);
    // With B closed, the remaining project is the active one.
    EXPECT_EQ(modules->GetActiveProject().get(), a.get());
    static_cast<TConfigurableProject*>(a.get())->Rename(QStringLiteral("/w/C.oproj"));
    kx::closeAllProjects();
    // B is heard once although it was closed twice, and the last event carries the new name C,
    // taken after the rename.
    EXPECT_EQ(heard, (QStringList{"closing B", "renamed /w/A.oproj /w/C.oproj", "closing C"}));
    // These events belong to the process and the handlers refer to a local list, so they are
    // removed before the test ends.
    kx::ProjectClosing().Remove(closing);
    kx::ProjectRenamed().Remove(renamed);
}

TEST_F(EditorViewsTest, PlatformEvents)
{
    QStringList heard;
    const int added = kx::PlatformAdded().Add([&](const QString& n) { heard << "+" + n; });
    const int removed = kx::PlatformRemoved().Add([&](const QString& n) { heard << "-" + n; });
    kx::setKnownPlatforms({QStringLiteral("Win32")});
    // Forgets what setting the known platforms may have told, so that the comparison covers the
    // four calls below.
    heard.clear();
    EXPECT_TRUE(PlatformManager().Add(kx::createStandardPlatform(QStringLiteral("Linux64"))));
    // Adding a name that is already known fails and sends no event; so does removing one that is
    // gone.
    EXPECT_FALSE(PlatformManager().Add(kx::createStandardPlatform(QStringLiteral("Linux64"))));
    EXPECT_TRUE(PlatformManager().Remove(QStringLiteral("Linux64")));
    EXPECT_FALSE(PlatformManager().Remove(QStringLiteral("Linux64")));
    EXPECT_EQ(heard, (QStringList{"+Linux64", "-Linux64"}));
    kx::PlatformAdded().Remove(added);
    kx::PlatformRemoved().Remove(removed);
    // Puts back the standard names, which this test had cut down to Win32.
    kx::setKnownPlatforms(kx::standardPlatformNames());
}

TEST_F(EditorViewsTest, TargetsComboListsConfigurationsByPlatform)
{
    kx::setKnownPlatforms(kx::standardPlatformNames());
    const auto project = kx::newProject(QStringLiteral("/w/P.oproj"), QStringLiteral("Linux64"));
    Supports<IOTAProjectPlatforms>(project)->SetSupported(QStringLiteral("Win32"), true);
    TTargetsComboBox box;
    int changes = 0;
    QObject::connect(&box, &QComboBox::currentIndexChanged, [&] { ++changes; });
    box.SetProject(project);
    // Three configurations with three entries apiece make 9. The entry for all platforms leads
    // each group, so index 3 is Debug for all platforms.
    ASSERT_EQ(box.count(), 9); // Base, Debug, Release: all, Linux64, Win32
    EXPECT_EQ(box.SelectedConfiguration(), "Debug");
    EXPECT_EQ(box.SelectedPlatform(), "Linux64");
    EXPECT_TRUE(box.currentText().startsWith("Debug configuration - ")) << qPrintable(box.currentText());
    EXPECT_EQ(box.itemText(3), "Debug configuration - All Platforms");
    // Configuration names match regardless of case, and an empty platform stands for the entry of
    // all platforms.
    EXPECT_TRUE(box.SelectTarget(QStringLiteral("base"), QString()));
    EXPECT_EQ(box.SelectedConfiguration(), "Base");
    EXPECT_EQ(box.SelectedPlatform(), "");
    // The project does not support this platform yet, so there is no such entry. A failed choice
    // leaves the selection as it was.
    EXPECT_FALSE(box.SelectTarget(QStringLiteral("Debug"), QStringLiteral("Android")));
    EXPECT_EQ(box.SelectedConfiguration(), "Base");

    // Listed again: the selection stays, and no change is sent.
    EXPECT_TRUE(box.SelectTarget(QStringLiteral("Release"), QStringLiteral("Win32")));
    const int before = changes;
    Supports<IOTAProjectPlatforms>(project)->SetSupported(QStringLiteral("Android"), true);
    box.Populate();
    // The added platform gives each of the three configurations a fourth entry: 3 x 4 = 12.
    EXPECT_EQ(box.count(), 12);
    EXPECT_EQ(box.SelectedConfiguration(), "Release");
    EXPECT_EQ(box.SelectedPlatform(), "Win32");
    EXPECT_EQ(changes, before);
}

} // namespace

namespace {
// A view with view tabs, status panels and an overlay that follow its state.
class TDisplayView : public TRecordingView, public INTACustomEditorViewDisplay {
public:
    KX_INTERFACES(INTACustomEditorView150, INTACustomEditorViewDisplay)
    using TRecordingView::TRecordingView;
    QStringList GetViewTabNames() override { return tabNames; }
    // Gives -1 for no overlay, so the picture follows the modified flag whenever the host asks.
    int GetOverlayImageIndex() override { return modified ? 15 : -1; }
    int GetStatusPanelCount() override { return panelCount; }
    // Makes the panels differ by their index, so that a mix-up shows: panel 0 is left-aligned and
    // 100 wide, panel 1 right-aligned and 101 wide.
    void ConfigurePanel(int Index, TStatusPanel& Panel) override
    {
        Panel.Text = QStringLiteral("panel %1").arg(Index);
        Panel.Alignment = Index == 0 ? Qt::AlignLeft : Qt::AlignRight;
        Panel.Width = 100 + Index;
    }
    QStringList tabNames;
    bool modified = false;
    int panelCount = 0;
};
} // namespace

// The host asks for tabs, panels and overlay when a view is shown or refreshed. A view that
// changes its state has to be refreshed or shown again before the page follows.
TEST_F(EditorViewsTest, ThePageShowsTheViewsTabsStatusPanelsAndOverlay)
{
    const auto views = Supports<IOTAEditorViewServices>(KestrixIDEServices());
    ASSERT_TRUE(views);
    auto* raw = new TDisplayView(QStringLiteral("Shown"));
    raw->tabNames = {QStringLiteral("Code"), QStringLiteral("Design")};
    raw->panelCount = 2;
    const IPtr<INTACustomEditorView> view(static_cast<INTACustomEditorView150*>(raw));
    views->ShowEditorView(view);
    EXPECT_EQ(kx::editorViewTabNames(view), (QStringList{"Code", "Design"}));
    EXPECT_EQ(kx::editorViewOverlayImage(view), -1);
    const QList<TStatusPanel> panels = kx::editorViewStatusPanels(view);
    ASSERT_EQ(panels.size(), 2);
    EXPECT_EQ(panels[0].Text, QStringLiteral("panel 0"));
    EXPECT_EQ(panels[0].Width, 100);
    EXPECT_EQ(panels[1].Alignment, Qt::AlignRight);
    EXPECT_EQ(panels[1].Width, 101);
    EXPECT_EQ(kx::editorViewFrame(view), raw->frame.data()) << "the frame, not the tab bar or status bar";

    // The view changes: a refresh takes the new state without selecting it.
    raw->modified = true;
    raw->tabNames = {QStringLiteral("Diagram")};
    raw->panelCount = 1;
    raw->caption_ = QStringLiteral("Renamed");
    // Drops the calls from the first showing, so the empty list checked below proves that the
    // refresh neither selects the view nor makes a new frame.
    raw->calls.clear();
    kx::refreshEditorView(view);
    EXPECT_EQ(kx::editorViewOverlayImage(view), 15);
    EXPECT_EQ(kx::editorViewTabNames(view), QStringList{"Diagram"});
    // The panels are built anew from the current count, so the second one is gone.
    EXPECT_EQ(kx::editorViewStatusPanels(view).size(), 1);
    EXPECT_EQ(tabTexts(), QStringList{"Renamed"});
    EXPECT_EQ(raw->calls, QStringList());
    // Shown again: the same, and the overlay goes with the modification.
    raw->modified = false;
    views->ShowEditorView(view);
    EXPECT_EQ(kx::editorViewOverlayImage(view), -1);

    // A view without the display interface shows none; a view without a page answers nothing.
    const IPtr<INTACustomEditorView> plain(new TRecordingView(QStringLiteral("Plain")));
    views->ShowEditorView(plain);
    EXPECT_TRUE(kx::editorViewTabNames(plain).isEmpty());
    EXPECT_TRUE(kx::editorViewStatusPanels(plain).isEmpty());
    EXPECT_EQ(kx::editorViewOverlayImage(plain), -1);
    // The test still holds the view, but its page is gone, and the answers come from the page: the
    // tab names are empty though the view itself still has one.
    views->CloseEditorView(view);
    EXPECT_TRUE(kx::editorViewTabNames(view).isEmpty());
    EXPECT_EQ(kx::editorViewOverlayImage(view), -1);
    kx::refreshEditorView(view); // nothing for a view without a page
}
