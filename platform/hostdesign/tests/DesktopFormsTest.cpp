// Tool windows in the host's main window and their desktop sections; the
// module services' current module, made and shown modules and file filters.
#include "hostdesign/DesktopForms.h"
#include "hostdesign/DocumentModules.h"
#include "hostdesign/EditorViews.h"
#include "hostdesign/EditorWidget.h"
#include "hostdesign/MainWindow.h"
#include "hostdesign/ModuleCreation.h"
#include "rtl/IniFiles.h"

#include <gtest/gtest.h>

#include <QDockWidget>
#include <QFile>
#include <QFileInfo>
#include <QMainWindow>
#include <QTemporaryDir>

#include <memory>

namespace {

// Moves tool forms between the main window's docks and windows of their own, and follows files
// through the module services into buffers, the current module and the activation and modification
// events. CreateHostMainWindow makes its window the host's, and forms dock in it whether they were
// made before or after it. Forms and windows sit in unique_ptr so that a test decides which of
// them goes first. Event handlers refer to locals of their test and are removed by their cookie
// before it ends.
TEST(DesktopFormsTest, ToolWindowsDockInTheMainWindowAndKeepTheirSection)
{
    auto early = std::make_unique<TDockableToolbarForm>(nullptr, QStringLiteral("EarlyView"));
    early->SetCaption(QStringLiteral("Early"));
    EXPECT_EQ(early->DockWidget(), nullptr);
    std::unique_ptr<QMainWindow> window(kx::CreateHostMainWindow());
    ASSERT_EQ(kx::hostMainWindow(), window.get());
    ASSERT_TRUE(early->DockWidget()) << "a form made before the main window docks when it comes";
    EXPECT_EQ(early->DockWidget()->objectName(), QStringLiteral("EarlyView"));
    EXPECT_EQ(early->DockWidget()->windowTitle(), QStringLiteral("Early"));
    EXPECT_EQ(early->DockWidget()->widget(), early->Widget());
    // An editor opened is a page of the editor area while it is open.
    const int pages = kx::editorArea()->count();
    const auto buffer = kx::openEditor(QStringLiteral("/src/Unit1.pas"), QStringLiteral("begin end."));
    ASSERT_EQ(kx::editorArea()->count(), pages + 1);
    // The new page becomes the current one, and the cast checks that it is an editor and not some
    // other widget of the area.
    auto* page = dynamic_cast<TEditorWidget*>(kx::editorArea()->currentWidget());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->toPlainText(), QStringLiteral("begin end."));
    // The tab shows the file's name without its directory.
    EXPECT_EQ(kx::editorArea()->tabText(kx::editorArea()->currentIndex()), QStringLiteral("Unit1.pas"));
    kx::closeEditor(buffer);
    EXPECT_EQ(kx::editorArea()->count(), pages);

    auto late = std::make_unique<TDockableToolbarForm>(nullptr, QStringLiteral("LateView"));
    ASSERT_TRUE(late->DockWidget()) << "one made later docks at once";
    EXPECT_EQ(window->findChild<QDockWidget*>(QStringLiteral("LateView")), late->DockWidget());

    EXPECT_FALSE(early->Visible());
    FocusWindow(early.get());
    EXPECT_TRUE(early->Visible());
    ShowDockableForm(late.get());
    EXPECT_TRUE(late->Visible());
    late->SetVisible(false);
    // A null form is accepted and nothing happens.
    ShowDockableForm(nullptr);

    TMemIniFile desktop;
    kx::saveDesktop(desktop, false);
    // The default passed is the opposite of the value expected, here and in the next line, so a
    // key missing from the section fails the check.
    EXPECT_TRUE(desktop.ReadBool(QStringLiteral("EarlyView"), QStringLiteral("Visible"), false));
    EXPECT_FALSE(desktop.ReadBool(QStringLiteral("LateView"), QStringLiteral("Visible"), true));
    // Both forms are switched to the opposite of what was saved, so loadDesktop has to change each
    // of them: one shown, the other hidden.
    early->SetVisible(false);
    late->SetVisible(true);
    kx::loadDesktop(desktop);
    EXPECT_TRUE(early->Visible());
    EXPECT_FALSE(late->Visible());

    // A form going takes its dock widget; the main window going first
    // leaves the form without one.
    QPointer<QDockWidget> lateDock = late->DockWidget();
    late.reset();
    EXPECT_TRUE(lateDock.isNull());
    // The main window goes while a form is still alive. The form's dock and widget go with it, so
    // the form has to forget both pointers, or its own destruction below would touch deleted
    // widgets.
    window.reset();
    EXPECT_EQ(kx::hostMainWindow(), nullptr);
    EXPECT_EQ(early->DockWidget(), nullptr);
    EXPECT_EQ(early->Widget(), nullptr);
    early.reset();
    // Each form leaves the host's list as it is destroyed, however its window ended.
    EXPECT_TRUE(kx::dockableToolbarForms().isEmpty());
}

TEST(DesktopFormsTest, AStayOnTopFormStaysOnTopWhileItFloats)
{
    // Without a main window the form is a window of its own.
    auto form = std::make_unique<TDockableToolbarForm>(nullptr, QStringLiteral("TopView"));
    // The style is kept by the form and not just by the widget: it is set before there is a dock,
    // and has to be carried over when the form docks below.
    form->SetStayOnTop(true);
    EXPECT_TRUE(form->Widget()->windowFlags().testFlag(Qt::WindowStaysOnTopHint));

    std::unique_ptr<QMainWindow> window(kx::CreateHostMainWindow());
    QDockWidget* dock = form->DockWidget();
    ASSERT_TRUE(dock);
    FocusWindow(form.get());
    EXPECT_FALSE(form->Widget()->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
        << "docked, it is part of the main window";
    EXPECT_FALSE(dock->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // The hint belongs on the dock widget here, since that is the top-level window while the form
    // floats; docking again has to take it off.
    dock->setFloating(true);
    EXPECT_TRUE(dock->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // Qt hides a widget when its window flags are changed, so the dock must be shown again after
    // the hint is set.
    EXPECT_TRUE(dock->isVisible()) << "a floating form stays shown";
    dock->setFloating(false);
    EXPECT_FALSE(dock->windowFlags().testFlag(Qt::WindowStaysOnTopHint));

    // A form without the style floats as any other.
    auto plain = std::make_unique<TDockableToolbarForm>(nullptr, QStringLiteral("PlainView"));
    FocusWindow(plain.get());
    plain->DockWidget()->setFloating(true);
    EXPECT_FALSE(plain->DockWidget()->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // Here the forms go before the main window, the reverse of the order in the test above.
    plain.reset();
    form.reset();
    window.reset();
}

TEST(DesktopFormsTest, ModuleServicesKnowTheCurrentModuleAndMakeModules)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("a.pas"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("unit a;");
    f.close();
    int activated = 0;
    const int cookie = kx::moduleActivatedEvent().Add([&] { ++activated; });

    // Nothing may be open at this point; an editor left over from elsewhere would make the checks
    // on the current module meaningless.
    EXPECT_FALSE(kx::currentModule());
    EXPECT_FALSE(kx::currentSourceEditor());
    const auto shown = kx::showModule(file);
    EXPECT_EQ(activated, 1);
    EXPECT_EQ(kx::currentModule(), shown);
    ASSERT_TRUE(kx::currentSourceEditor());
    EXPECT_EQ(kx::currentSourceEditor()->GetFileName(), file);

    const QString made = dir.filePath(QStringLiteral("new1.xml"));
    const auto m = kx::createModule(made, QStringLiteral("<x/>"));
    // Creating a module activates it just as showing one does, so the count goes from 1 to 2.
    EXPECT_EQ(activated, 2);
    EXPECT_EQ(kx::currentModule(), m);
    EXPECT_EQ(m->Buffer()->Text(), QStringLiteral("<x/>"));
    EXPECT_FALSE(QFile::exists(made)) << "not on disk until saved";
    // The file name decides: the second request gets the module already open, though it brings
    // other text.
    EXPECT_EQ(kx::createModule(made, QStringLiteral("other")), m) << "a file open already answers its module";

    // An editor of no module is the current source editor all the same.
    const auto loose = kx::openEditor(dir.filePath(QStringLiteral("b.c")), QStringLiteral("int x;"));
    // The loose editor is now on top and belongs to no module, so there is no current module,
    // although two modules are still open.
    EXPECT_FALSE(kx::currentModule());
    EXPECT_EQ(kx::currentSourceEditor()->GetFileName(), dir.filePath(QStringLiteral("b.c")));
    kx::showModule(file);
    EXPECT_EQ(kx::currentModule(), shown) << "showing brings the module's buffer to the top";

    // The lookup ignores case and answers with the name in its registered spelling; a name that is
    // not registered gives an empty answer.
    EXPECT_EQ(kx::FindFileFilter(QStringLiteral("kestrix.filefilter.utf8toutf8")),
              QStringLiteral("Kestrix.FileFilter.UTF8ToUTF8"));
    EXPECT_TRUE(kx::FindFileFilter(QStringLiteral("Kestrix.FileFilter.None")).isEmpty());
    kx::moduleActivatedEvent().Remove(cookie);
    kx::closeEditor(loose);
    kx::closeAllModules();
}

// Every change of an open module's text is told by the module-modified
// event with the module's file name; a module made by a creator keeps it.
TEST(DesktopFormsTest, ModuleChangesAreToldAndAModuleKeepsItsCreator)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("page.htm"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<p>x</p>");
    f.close();
    QStringList heard;
    // The directory is a temporary one and differs from run to run, so the bare file name is kept
    // for comparison.
    const int cookie = kx::moduleModifiedEvent().Add([&](const QString& Name) { heard << QFileInfo(Name).fileName(); });

    const auto read = kx::openModule(file);
    EXPECT_TRUE(heard.isEmpty()) << "opening changes nothing";
    EXPECT_FALSE(read->Creator()) << "read from its file";
    read->Buffer()->SetText(QStringLiteral("<p>y</p>"));
    read->Buffer()->View(0)->TypeText(QStringLiteral("z"));
    // One entry comes from SetText and one from the text typed in the view: each edit is told
    // once, by whichever way it reached the buffer.
    EXPECT_EQ(heard, (QStringList{"page.htm", "page.htm"}));
    read->ReloadFile();
    // Whatever the reload itself told is dropped, so the next check sees just the edit made after
    // it.
    heard.clear();
    read->Buffer()->SetText(QStringLiteral("<p>w</p>"));
    EXPECT_EQ(heard, QStringList{"page.htm"}) << "the reloaded buffer tells too";

    // The creator is held as a plain interface, so any object will do; what matters below is that
    // the same pointer comes back.
    const IPtr<IInterface> creator(new TOTAFile(QStringLiteral("made")));
    const auto made = kx::createModule(dir.filePath(QStringLiteral("new1.xml")), QStringLiteral("<x/>"), creator);
    EXPECT_EQ(made->Creator(), creator);
    // The file is already open, so this call answers the existing module, and the second creator
    // it brings does not replace the first.
    EXPECT_EQ(kx::createModule(made->FileName(), QString(), IPtr<IInterface>(new TOTAFile(QString())))->Creator(),
              creator)
        << "an open module keeps the creator that made it";
    heard.clear();
    made->Buffer()->SetText(QStringLiteral("<y/>"));
    EXPECT_EQ(heard, QStringList{"new1.xml"});
    kx::moduleModifiedEvent().Remove(cookie);
    kx::closeAllModules();
}

} // namespace

TEST(DesktopFormsTest, TheWindowCommandsToggleStayOnTopAndDocking)
{
    std::unique_ptr<QMainWindow> window(kx::CreateHostMainWindow());
    // Declared after the main window, so the form is destroyed first, while its dock still exists.
    auto form = std::make_unique<TDockableToolbarForm>(nullptr, QStringLiteral("CommandView"));
    TAction* top = form->StayOnTopCmd();
    TAction* dockable = form->DockableCmd();
    ASSERT_TRUE(top && dockable);
    EXPECT_EQ(top->Name(), QStringLiteral("StayOnTopCmd"));
    EXPECT_EQ(dockable->Name(), QStringLiteral("DockableCmd"));
    // A new form starts out dockable and not staying on top; each command's check mark follows the
    // form's state.
    EXPECT_FALSE(top->Checked());
    EXPECT_TRUE(dockable->Checked());
    FocusWindow(form.get());
    QDockWidget* dock = form->DockWidget();
    ASSERT_TRUE(dock);
    EXPECT_FALSE(dock->isFloating());

    top->Execute();
    EXPECT_TRUE(form->StayOnTop());
    EXPECT_TRUE(top->Checked());

    dockable->Execute(); // no longer dockable: it floats, above the others
    EXPECT_FALSE(form->Dockable());
    EXPECT_FALSE(dockable->Checked());
    EXPECT_TRUE(dock->isFloating());
    // With no area allowed, the floating window cannot be dropped back into the main window by
    // dragging it.
    EXPECT_EQ(dock->allowedAreas(), Qt::NoDockWidgetArea);
    EXPECT_TRUE(dock->windowFlags().testFlag(Qt::WindowStaysOnTopHint));

    // Each command undoes itself when run a second time, so after these two the form has both of
    // its starting settings again.
    dockable->Execute();
    top->Execute();
    EXPECT_TRUE(form->Dockable());
    EXPECT_EQ(dock->allowedAreas(), Qt::AllDockWidgetAreas);
    EXPECT_FALSE(form->StayOnTop());
    EXPECT_FALSE(top->Checked());
}
