// The style designer's controller over a real style book of a designed
// ZUV form: the working copy, platforms, naming, style files, and the way
// back to the book.
#include "mdstyleeditor/ZuvStyleContainer.h"
#include "mdstyleeditor/ZuvStyleController.h"
#include "mdstyleeditor/ZuvStyleEditors.h"
#include "mdstyleeditor/ZuvStyleWindow.h"

#include "hostdesign/EditorViews.h"
#include "loom/Dialogs.h"
#include "zuv/Forms.h"
#include "zuv/Registration.h"
#include "zuv/Shapes.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QTemporaryDir>

namespace {

// A form with a style book whose styles are a default one holding a
// rectangle and an Android one.
struct Fixture {
    Fixture()
    {
        Zuv::RegisterZuvClasses();
        // The dialog script is shared by the whole process, and tests read its questions by
        // position, as with asked().at(0). Emptying it here keeps one test's questions out of the
        // next. Building a second Fixture inside a test empties it too, so answers have to be
        // pushed after the last Fixture is made.
        kx::DialogScript::clear();
        form = std::make_unique<Zuv::TForm>();
        form->SetName(QStringLiteral("Form1"));
        // The form owns the book, so this raw pointer is good only while the form lives and
        // nothing deletes the book.
        book = new Zuv::TStyleBook(form.get());
        book->SetName(QStringLiteral("StyleBook1"));
        auto* rect = new Zuv::TRectangle;
        rect->StyleName = QStringLiteral("panelstyle");
        // This item gets no platform and is therefore listed as "Default". Its single rectangle is
        // what later child counts of 1 refer to.
        book->AddStyleItem()->Style()->AddObject(rect);
        book->AddStyleItem()->Platform = QStringLiteral("Android");
        // Item 0 is the one with the rectangle, so a controller made on this book starts with a
        // style that has one child.
        book->SetCurrentItemIndex(0);
        designer = IPtr<TRootDesigner>(new TRootDesigner(form.get()));
    }
    std::unique_ptr<Zuv::TForm> form;
    Zuv::TStyleBook* book = nullptr;
    // Declared after the form so that it is destroyed before it, since members go in reverse order
    // and the designer was built on the form.
    IPtr<TRootDesigner> designer;
};

// Names come back in item order, so one comparison checks the count, the order and the platforms
// of a book together.
QStringList displayNames(Zuv::TStyleBook& book)
{
    QStringList names;
    for (int i = 0; i < book.StyleCount(); ++i) names << book.StyleItem(i)->DisplayName();
    return names;
}

TEST(StyleController, TheWorkingCopyTakesThePendingRequestAndReachesTheBookOnlyWhenApplied)
{
    Fixture f;
    f.book->DesignInfo.ClassName = QStringLiteral("TRectangle");
    f.book->DesignInfo.DefaultStyleLookup = QStringLiteral("panelstyle");
    // The request has to be in DesignInfo before this line, because constructing the controller
    // moves it from the book's record to that of the working copy.
    IPtr<TStyleController> c(new TStyleController(f.book, 0, IPtr<IDesigner>(f.designer.get())));
    // The request is the edit's; the book's own record is empty.
    EXPECT_FALSE(f.book->DesignInfo.IsPending());
    EXPECT_TRUE(c->DesignBook()->DesignInfo.IsPending());
    EXPECT_EQ(displayNames(*c->DesignBook()), (QStringList{"Default", "Android"}));
    ASSERT_TRUE(c->DesignStyle());
    EXPECT_EQ(c->DesignStyle()->ChildrenCount(), 1);

    c->AddNewPlatform(QStringLiteral("iOS"));
    EXPECT_TRUE(c->IsModified());
    // The working copy had items 0 and 1, so the added platform is item 2 and becomes current at
    // once.
    EXPECT_EQ(c->DesignBook()->CurrentItemIndex(), 2);
    EXPECT_EQ(f.book->StyleCount(), 2) << "nothing reaches the book before Apply";
    // An existing platform is switched to rather than added.
    c->AddNewPlatform(QStringLiteral("android"));
    // Names are matched without regard to case: "android" finds the existing "Android" at index 1,
    // so the count stays at three.
    EXPECT_EQ(c->DesignBook()->StyleCount(), 3);
    EXPECT_EQ(c->DesignBook()->CurrentItemIndex(), 1);

    f.book->SetCurrentItemIndex(1);
    c->ApplyStyle();
    EXPECT_EQ(displayNames(*f.book), (QStringList{"Default", "Android", "iOS"}));
    EXPECT_EQ(f.book->CurrentItemIndex(), 1) << "the book keeps its current index";
    // Applying carries the objects over as well as the platform list, so the default style still
    // holds its rectangle.
    ASSERT_TRUE(f.book->StyleItem(0)->Style());
    EXPECT_EQ(f.book->StyleItem(0)->Style()->ChildrenCount(), 1);
}

TEST(StyleController, PlatformsAreChangedDeletedAndClearedByTheirRules)
{
    Fixture f;
    IPtr<TStyleController> c(new TStyleController(f.book, 0, IPtr<IDesigner>(f.designer.get())));
    // A name of no item changes nothing.
    c->ChangePlatform(QStringLiteral("Nowhere"));
    EXPECT_EQ(c->DesignBook()->CurrentItemIndex(), 0);
    c->ChangePlatform(QStringLiteral("ANDROID"));
    EXPECT_EQ(c->DesignBook()->CurrentItemIndex(), 1);

    // Deleting the first of two makes the second current; with one left
    // nothing is deleted.
    c->ChangePlatform(QStringLiteral("Default"));
    c->DeletePlatform();
    // "Android" was item 1 and slides down to 0 when "Default" goes, so index 0 now means a
    // different platform.
    EXPECT_EQ(displayNames(*c->DesignBook()), (QStringList{"Android"}));
    EXPECT_EQ(c->DesignBook()->CurrentItemIndex(), 0);
    c->DeletePlatform();
    EXPECT_EQ(c->DesignBook()->StyleCount(), 1);

    // Clear keeps the items without a platform.
    Fixture g;
    IPtr<TStyleController> d(new TStyleController(g.book, 0, IPtr<IDesigner>(g.designer.get())));
    // This makes item 2 current. Clear then removes both items that have a platform, so the index
    // must come back from 2 to 0 to stay within the single item left.
    d->AddNewPlatform(QStringLiteral("Custom"));
    d->Clear();
    EXPECT_EQ(displayNames(*d->DesignBook()), (QStringList{"Default"}));
    EXPECT_EQ(d->DesignBook()->CurrentItemIndex(), 0);
    EXPECT_FALSE(d->HaveCustomPlatform());
}

TEST(StyleController, NamesFollowTheRules)
{
    // A leading T is dropped, then the number and "Style" are appended: TRectangle with 1 gives
    // Rectangle + 1 + Style. "Layout" has no T to drop and keeps its whole name.
    EXPECT_EQ(TStyleController::GenerateStyleName(QStringLiteral("TRectangle"), 1), QStringLiteral("Rectangle1Style"));
    EXPECT_EQ(TStyleController::GenerateStyleName(QStringLiteral("Layout"), 3), QStringLiteral("Layout3Style"));

    // The base each component name gives, as the designer is asked for it.
    Fixture f;
    // With no designer to ask, the name returned is the plain base that the controller works out
    // from the component name.
    IPtr<TStyleController> noDesigner(new TStyleController(f.book, 0, IPtr<IDesigner>()));
    const struct {
        const char* component;
        const char* base;
    } cases[] = {{"Button1", "Button1Style"}, {"Track1", "TTrack1Style"}, {"TTrack", "TTrackStyle"}, {"", "Style"}};
    for (const auto& k : cases)
        EXPECT_EQ(noDesigner->GenerateCustomStyleName(QString::fromLatin1(k.component)), QString::fromLatin1(k.base))
            << k.component;

    // Two rectangles under one parent.
    IPtr<TStyleController> c(new TStyleController(f.book, 0, IPtr<IDesigner>(f.designer.get())));
    TZuvObject* style = c->DesignStyle();
    auto* r1 = new Zuv::TRectangle;
    // The parent is set before ObjectCreated because the new name must be unique among the objects
    // already in that style. The first rectangle takes number 1, and the second finds it taken and
    // gets 2.
    r1->SetParent(style);
    c->ObjectCreated(r1);
    auto* r2 = new Zuv::TRectangle;
    r2->SetParent(style);
    c->ObjectCreated(r2);
    EXPECT_EQ(r1->StyleName, QStringLiteral("Rectangle1Style"));
    EXPECT_EQ(r2->StyleName, QStringLiteral("Rectangle2Style"));
    EXPECT_FALSE(r1->Visible) << "a top-level style object shows only while selected";
    // Uniqueness ignores case as well, so a name that differs from an existing one only in
    // capitals counts as taken.
    EXPECT_FALSE(TStyleController::IsUniqueStyleName(style, QStringLiteral("RECTANGLE1STYLE")));
}

TEST(StyleController, StylesAreSavedByTheirExtensionAndLoadBack)
{
    Fixture f;
    IPtr<TStyleController> c(new TStyleController(f.book, 0, IPtr<IDesigner>(f.designer.get())));
    QTemporaryDir dir;
    const struct {
        const char* file;
        bool text;
    } cases[] = {{"a.style", true}, {"b.STYLE", true}, {"c.fsf", false}, {"d.bin", false}};
    for (const auto& k : cases) {
        const QString path = dir.filePath(QString::fromLatin1(k.file));
        c->SaveStyle(path);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // Both openings are checked for each file, so a file must begin with exactly the one that
        // belongs to its format.
        EXPECT_EQ(bytes.startsWith("object "), k.text) << k.file;
        EXPECT_EQ(bytes.startsWith(kIndexedStyleHeader), !k.text) << k.file;
    }
    // A file loaded into another platform's style gives the same objects.
    c->ChangePlatform(QStringLiteral("Android"));
    // The Android style starts empty, so the one child found after loading can only have come from
    // the file.
    EXPECT_EQ(c->DesignStyle()->ChildrenCount(), 0);
    c->LoadStyle(dir.filePath(QStringLiteral("c.fsf")));
    ASSERT_EQ(c->DesignStyle()->ChildrenCount(), 1);
    EXPECT_EQ(c->DesignStyle()->Children(0)->StyleName, QStringLiteral("panelstyle"));
    // A loaded object hangs in the style as a child only and has no owning component.
    EXPECT_EQ(c->DesignStyle()->Children(0)->Owner(), nullptr);
    EXPECT_FALSE(TStyleStreaming::SupportedPlatformHook()) << "the hook is reset";
    // AddStyle keeps what is there, unlike a load into an empty style: the one loaded object plus
    // the one in a.style makes two.
    c->AddStyle(dir.filePath(QStringLiteral("a.style")));
    EXPECT_EQ(c->DesignStyle()->ChildrenCount(), 2);

    // A damaged file changes nothing and resets the hook.
    QFile bad(dir.filePath(QStringLiteral("bad.style")));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    // The text names an unregistered class and lacks its closing lines, so reading it must throw.
    bad.write("object Root: TStyleContainer\n  object X: TNoSuchClass\n");
    // Closing flushes the text to disk. Without it the load could find an empty file instead of
    // the damaged one.
    bad.close();
    EXPECT_ANY_THROW(c->LoadStyle(bad.fileName()));
    EXPECT_EQ(c->DesignStyle()->ChildrenCount(), 2);
    EXPECT_FALSE(TStyleStreaming::SupportedPlatformHook());

    // Create asks first when the style has objects; Cancel keeps them.
    kx::DialogScript::push(mrCancel);
    c->CreateStyle();
    EXPECT_EQ(c->DesignStyle()->ChildrenCount(), 2);
    kx::DialogScript::push(mrOk);
    c->CreateStyle();
    EXPECT_EQ(c->DesignStyle()->ChildrenCount(), 0);
    // Exactly two questions, one for each CreateStyle. The saves, loads and platform changes above
    // asked nothing.
    ASSERT_EQ(kx::DialogScript::asked().size(), 2);
    EXPECT_EQ(kx::DialogScript::asked().at(0).text, QStringLiteral("All changes will be removed. Are you sure?"));
}

TEST(StyleController, APlatformWithoutAResourceReachesTheCallerAndTheMapKeepsWhatItHad)
{
    Fixture f;
    IPtr<TStyleController> c(new TStyleController(f.book, 0, IPtr<IDesigner>(f.designer.get())));
    // Caught by hand rather than with a throw macro because the message text is checked too.
    try {
        c->PlatformToResourceName(QStringLiteral("[NOWHERE]"));
        FAIL() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Cannot find style resource for [NOWHERE]"));
    }
    // A custom platform is changed to only with its resource.
    c->AddNewPlatform(QStringLiteral("[NOWHERE]"));
    // Adding a custom platform needs no resource. Leaving it first makes the next call a real
    // change of platform, which does look the resource up and throws.
    c->ChangePlatform(QStringLiteral("Default"));
    EXPECT_ANY_THROW(c->ChangePlatform(QStringLiteral("[NOWHERE]")));
}

TEST(StyleController, SettingsLieUnderTheDesignersKey)
{
    Fixture f;
    {
        IPtr<TStyleController> c(new TStyleController(f.book, 0, IPtr<IDesigner>(f.designer.get())));
        EXPECT_TRUE(c->RegistryKey().endsWith(QStringLiteral("\\Property Editors\\StyleDesigner\\TStyleController")));
        c->DesignForm()->SetScale(1.254);
        c->DesignForm()->SetBackground(2);
        TStyleController::PreviewWidth = 280;
    }
    // PreviewWidth is static and would still hold 280. Overwriting it proves that the next
    // constructor restores the value from the settings.
    TStyleController::PreviewWidth = 1;
    IPtr<TStyleController> c(new TStyleController(f.book, 0, IPtr<IDesigner>(f.designer.get())));
    EXPECT_EQ(TStyleController::PreviewWidth, 280);
    EXPECT_EQ(c->DesignForm()->Background(), 2);
    // The scale is stored to two decimals, so 1.254 comes back as 1.25.
    EXPECT_DOUBLE_EQ(c->DesignForm()->Scale(), 1.25);
    IPtr<TStyleController> none(new TStyleController(f.book, 0, IPtr<IDesigner>()));
    EXPECT_TRUE(none->RegistryKey().isEmpty());
}

TEST(StyleWindow, ClosingAsksOnlyAboutChangesAndNoRemovesOnlyABookMadeForTheEdit)
{
    // Unmodified: nothing asked.
    {
        Fixture f;
        IPtr<TStyleWindow> w(new TStyleWindow(f.book, 0, IPtr<IDesigner>(f.designer.get())));
        // The flag starts as the opposite of the expected answer, so the check passes only if
        // Close really writes it.
        bool allowed = false;
        w->Close(allowed);
        EXPECT_TRUE(allowed);
        EXPECT_TRUE(kx::DialogScript::asked().isEmpty());
    }
    // Modified, Cancel keeps the view; No leaves an existing book alone.
    {
        Fixture f;
        IPtr<TStyleWindow> w(new TStyleWindow(f.book, 0, IPtr<IDesigner>(f.designer.get())));
        w->Controller()->AddNewPlatform(QStringLiteral("iOS"));
        kx::DialogScript::push(mrCancel);
        bool allowed = true;
        w->Close(allowed);
        EXPECT_FALSE(allowed);
        EXPECT_EQ(kx::DialogScript::asked().at(0).buttons, mbYesNoCancel);
        kx::DialogScript::push(mrNo);
        w->Close(allowed);
        EXPECT_TRUE(allowed);
        // No event loop runs in a test, so objects queued with deleteLater would linger.
        // Delivering those events makes the check that the book is still there meaningful.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_EQ(f.form->ComponentCount(), 1);
        EXPECT_EQ(f.book->StyleCount(), 2);
    }
    // A book made for the edit goes with No.
    {
        Fixture f;
        // Set before the window is made, because the edit takes over the book's DesignInfo on
        // construction.
        f.book->DesignInfo.CreatedBook = true;
        // A QPointer turns null when its object is destroyed, which lets the test see the deletion
        // without touching freed memory.
        QPointer<Zuv::TStyleBook> book(f.book);
        IPtr<TStyleWindow> w(new TStyleWindow(f.book, 0, IPtr<IDesigner>(f.designer.get())));
        w->Controller()->AddNewPlatform(QStringLiteral("iOS"));
        w->SetShowCancelOnConfirmation(false);
        kx::DialogScript::clear();
        kx::DialogScript::push(mrNo);
        bool allowed = false;
        w->Close(allowed);
        EXPECT_TRUE(allowed);
        EXPECT_EQ(kx::DialogScript::asked().at(0).buttons, mbYesNo);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(book);
    }
}

TEST(StyleWindow, TheViewAnswersTheHostAndTheContainerTakesTheWindowOnce)
{
    Fixture f;
    IPtr<TStyleWindow> w(new TStyleWindow(f.book, 0, IPtr<IDesigner>(f.designer.get())));
    EXPECT_EQ(w->GetCaption(), QStringLiteral("Style Designer"));
    EXPECT_EQ(w->GetViewIdentifier(), QStringLiteral("Style Designer"));
    EXPECT_EQ(w->GetStructureType(), QStringLiteral("Style Designer"));
    EXPECT_EQ(w->GetImageIndex(), 0);
    EXPECT_FALSE(w->GetCanCloneView());

    TStyleDesignerContainer container;
    container.resize(200, 100);
    auto* window = new QWidget;
    // The container becomes the window's parent and so deletes it. Passing the same window again
    // is ignored, hence a reparent count of 1.
    container.SetDesignerWnd(window);
    container.SetDesignerWnd(window);
    EXPECT_EQ(container.ReparentCount(), 1);
    EXPECT_EQ(window->parentWidget(), &container);
    EXPECT_EQ(window->geometry(), QRect(0, 0, 200, 100));
}

TEST(ShowStyleDesigner, AnotherBookOpensOnlyOnceTheOldViewHasClosed)
{
    Fixture f;
    // Both fixtures are built before any answer is pushed, since each constructor empties the
    // dialog script.
    Fixture g;
    ShowStyleDesigner(f.book->StyleItem(0), 0, IPtr<IDesigner>(f.designer.get()));
    TStyleWindow* first = StyleWindow;
    ASSERT_TRUE(first);
    EXPECT_EQ(kx::shownEditorViews().size(), 1);
    // The change is what makes the later switch to another book ask a question.
    first->Controller()->AddNewPlatform(QStringLiteral("iOS"));

    // Cancel: the old view stays and no second one comes.
    kx::DialogScript::push(mrCancel);
    ShowStyleDesigner(g.book->StyleItem(0), 0, IPtr<IDesigner>(g.designer.get()));
    EXPECT_EQ(StyleWindow, first);
    EXPECT_EQ(kx::shownEditorViews().size(), 1);

    // Yes: the old one applies and closes, then the new one opens.
    kx::DialogScript::push(mrYes);
    ShowStyleDesigner(g.book->StyleItem(0), 0, IPtr<IDesigner>(g.designer.get()));
    ASSERT_TRUE(StyleWindow);
    EXPECT_NE(StyleWindow, first);
    EXPECT_EQ(StyleWindow->Controller()->StyleBook(), g.book);
    EXPECT_EQ(kx::shownEditorViews().size(), 1);
    // Yes wrote the pending "iOS" platform into the first book before its view closed.
    EXPECT_EQ(displayNames(*f.book), (QStringList{"Default", "Android", "iOS"}));
    kx::closeAllEditorViews();
    EXPECT_FALSE(StyleWindow);
}

} // namespace
