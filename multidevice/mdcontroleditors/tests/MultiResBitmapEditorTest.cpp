// The multi-resolution bitmap editor's window: one window per designer,
// collection and name, its rows and refreshes, the selection both ways,
// its settings, and what closes it.
#include "MultiResBitmapFixture.h"

#include "hostcore/Settings.h"
#include "hostdesign/DesktopForms.h"
#include "hostdesign/MainWindow.h"
#include "loom/ExceptionHandler.h"
#include "mdcontroleditors/ZuvBitmapEditors.h"

#include <QApplication>
#include <QMainWindow>
#include <QTimer>

#include <memory>

using namespace mrbtest;
using namespace ZuvMultiResBitmapEdit;

namespace {

// Counts the rebuilds of its rows.
class TCountingForm : public TMultiResBitmapForm {
public:
    using TMultiResBitmapForm::TMultiResBitmapForm;
    void CollectionChanged() override
    {
        ++rebuilds;
        TMultiResBitmapForm::CollectionChanged();
    }
    int rebuilds = 0;
};

// Tests that go through open() get a window whose rows are already built; those that construct a
// form themselves control the refresh timer or the missing designer directly.
class MultiResBitmapEditor : public MultiResFixture {
protected:
    TMultiResBitmapForm* open(const QString& name = QStringLiteral("Image1.MultiResBitmap"))
    {
        TMultiResBitmapForm* f = ShowMultiResBitmapEditor(IPtr<IDesigner>(designer_), collection_.get(), name);
        // The window may be refused, in which case null is handed on for the test to check.
        if (f) f->RefreshImmediately();
        return f;
    }
    static void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
};

TEST_F(MultiResBitmapEditor, OneWindowIsKeptPerDesignerCollectionAndName)
{
    TMultiResBitmapForm* first = open();
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->isVisible());
    // Names are compared without regard to case, and the window found keeps the spelling it was
    // opened with.
    EXPECT_EQ(open(QStringLiteral("IMAGE1.multiresbitmap")), first);
    EXPECT_EQ(first->PropertyName(), QStringLiteral("Image1.MultiResBitmap"));
    TMultiResBitmapForm* other = open(QStringLiteral("Image1.Other"));
    EXPECT_NE(other, first);
    // Both designers work on the same root, so what tells the windows apart is the designer
    // itself.
    IPtr<TRootDesigner> second(new TRootDesigner(&root_));
    TMultiResBitmapForm* third =
        ShowMultiResBitmapEditor(IPtr<IDesigner>(second), collection_.get(), "Image1.MultiResBitmap");
    EXPECT_NE(third, first);
    EXPECT_EQ(OpenEditors().size(), 3);
    // Nothing opens without a designer, a collection or a name.
    EXPECT_EQ(open(QStringLiteral("   ")), nullptr);
    EXPECT_EQ(ShowMultiResBitmapEditor(IPtr<IDesigner>(), collection_.get(), "A"), nullptr);
    EXPECT_EQ(ShowMultiResBitmapEditor(IPtr<IDesigner>(designer_), nullptr, "A"), nullptr);
    EXPECT_EQ(OpenEditors().size(), 3);
    EXPECT_EQ(first->windowTitle(), QStringLiteral("Editing Image1.MultiResBitmap"));
}

TEST_F(MultiResBitmapEditor, WindowsTakeTheSmallestFreeSectionAndKeepTheirLayoutThere)
{
    collection_->Add();
    TMultiResBitmapForm* a = open(QStringLiteral("A"));
    TMultiResBitmapForm* b = open(QStringLiteral("B"));
    EXPECT_EQ(a->SectionName(), QStringLiteral("0"));
    EXPECT_EQ(b->SectionName(), QStringLiteral("1"));
    a->GetFrames(0)->SetPictureAreaWidth(90);
    a->SetPreviewScale(2);
    a->close();
    // The layout is written on closing. The deletion has to be delivered as well, so that the
    // window leaves OpenEditors and its section becomes free.
    flushDeletes();
    EXPECT_EQ(OpenEditors(), QList<TMultiResBitmapForm*>{b});
    const QString key = designer_->GetBaseRegKey() + "\\Property Editors\\MultiResBitmap Editor\\TMultiResBitmapForm";
    TRegIniFile ini(key);
    EXPECT_EQ(ini.ReadInteger("0", "CategoryWidth", -1), 90);
    // Scales are stored as integers times 10000: the current 2 becomes 20000 and the last scale of
    // 1 becomes 10000.
    EXPECT_EQ(ini.ReadInteger("0", "PreviewScale", -1), 20000);
    EXPECT_EQ(ini.ReadInteger("0", "LastPreviewScale", -1), 10000);
    EXPECT_GT(ini.ReadInteger("0", "PreviewWidth", -1), 0);
    EXPECT_TRUE(ini.ValueExists("0", "Width"));
    EXPECT_TRUE(ini.ReadBool(QString(), "Toolbar", false));
    // Section 1 is still held by b, so the new window takes the freed 0 and loads the layout that
    // a left there.
    TMultiResBitmapForm* c = open(QStringLiteral("C"));
    EXPECT_EQ(c->SectionName(), QStringLiteral("0"));
    EXPECT_EQ(c->PictureAreaWidth(), 90);
    EXPECT_DOUBLE_EQ(c->PreviewScale(), 2);
}

TEST_F(MultiResBitmapEditor, InitialFoldersAreKeptPerScale)
{
    TMultiResBitmapForm* f = open();
    collection_->Add();
    collection_->Add()->SetScale(1.5);
    f->RefreshImmediately();
    // Calling the handler directly stands for choosing a folder in each row's file dialog, so no
    // dialog has to be scripted.
    for (int i = 0; i < f->FrameCount(); ++i)
        f->GetFrames(i)->OnSetInitialDir(f->GetFrames(i), f->GetFrames(i)->Item()->Scale(),
                                         QStringLiteral("/dir/%1").arg(i));
    f->close();
    flushDeletes();
    TRegIniFile ini(designer_->GetBaseRegKey() + "\\Property Editors\\MultiResBitmap Editor\\TMultiResBitmapForm");
    // The value name holds the scale times 10000, so a scale of 1.5 is found under Scale15000.
    EXPECT_EQ(ini.ReadString("InitialDirs", "Scale10000", {}), QStringLiteral("/dir/0"));
    EXPECT_EQ(ini.ReadString("InitialDirs", "Scale15000", {}), QStringLiteral("/dir/1"));
    TMultiResBitmapForm* g = open();
    EXPECT_EQ(g->InitialDirs().value(1.5), QStringLiteral("/dir/1"));
}

TEST_F(MultiResBitmapEditor, WithoutADesignerNothingIsStored)
{
    auto* f = new TMultiResBitmapForm;
    f->SetCollection(collection_.get());
    // An empty key means there is nowhere to store settings; showing and closing the window must
    // then write nothing.
    EXPECT_EQ(f->GetRegKey(), QString());
    f->show();
    f->close();
    flushDeletes();
    EXPECT_TRUE(TRegIniFile(designer_->GetBaseRegKey() + "\\Property Editors").ReadSections().isEmpty());
}

TEST_F(MultiResBitmapEditor, RowsFollowTheScalesAndABurstOfNotificationsRebuildsThemOnce)
{
    auto* f = new TCountingForm;
    f->SetDesigner(IPtr<IDesigner>(designer_));
    f->SetCollection(collection_.get());
    EXPECT_TRUE(f->TimerCollectionChanged->isActive());
    EXPECT_EQ(f->TimerCollectionChanged->interval(), 100);
    collection_->Add()->SetScale(3);
    collection_->Add()->SetScale(1);
    collection_->Add()->SetScale(2);
    // Counting starts only after the items are added, so the result covers just the four
    // notifications below.
    f->rebuilds = 0;
    for (int i = 0; i < 3; ++i) f->ItemsModified(IPtr<IDesigner>(designer_));
    f->ItemDeleted(IPtr<IDesigner>(designer_), nullptr);
    // The notifications all arrive within one 100 ms interval and share a single timer run. The
    // extra processEvents gives a second rebuild the chance to show up before the count is
    // checked.
    EXPECT_TRUE(waitUntil([f] { return f->rebuilds >= 1; }));
    QCoreApplication::processEvents();
    EXPECT_FALSE(f->TimerCollectionChanged->isActive());
    EXPECT_EQ(f->rebuilds, 1);
    ASSERT_EQ(f->FrameCount(), 3);
    // Shown top to bottom in the order of the scales.
    QList<double> shown;
    QList<TBitmapItemFrame*> rows;
    for (int i = 0; i < 3; ++i) rows << f->GetFrames(i);
    // Frame indices need not follow the scales, so the rows are sorted by their position on the
    // window.
    std::sort(rows.begin(), rows.end(), [](auto* a, auto* b) { return a->y() < b->y(); });
    for (TBitmapItemFrame* r : rows) shown << r->Item()->Scale();
    EXPECT_EQ(shown, (QList<double>{1, 2, 3}));
    // A row reused: one item fewer leaves one row fewer, the others kept.
    TBitmapItemFrame* kept = f->FrameByItem(collection_->Items(0));
    collection_->Delete(1);
    f->RefreshImmediately();
    EXPECT_EQ(f->FrameCount(), 2);
    // Comparing pointers shows that the row object was reused and not replaced by an equal one.
    EXPECT_EQ(f->FrameByItem(collection_->Items(0)), kept);
    try {
        f->GetFrames(2);
        ADD_FAILURE() << "no error";
    } catch (const Zuv::EMultiResBitmap& e) {
        // The upper bound in the message is the row count and is itself excluded: with two rows,
        // index 2 is already out of range.
        EXPECT_EQ(e.Message(), QStringLiteral("Argument out of range (0..2)"));
    }
    delete f;
}

TEST_F(MultiResBitmapEditor, ACollectionWithoutAComponentIsRefused)
{
    TMultiResBitmapForm* f = open();
    Zuv::TCustomMultiResBitmap loose;
    try {
        // This collection has no owning component. The refusal must come before anything is
        // changed, so the form still holds its former collection and component below.
        f->SetCollection(&loose);
        ADD_FAILURE() << "no error";
    } catch (const Zuv::EArgumentException& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Invalid argument"));
    }
    EXPECT_EQ(f->Collection(), collection_.get());
    EXPECT_EQ(f->Component(), owner_);
}

TEST_F(MultiResBitmapEditor, TheSelectionFollowsTheRowsAndTheDesigner)
{
    collection_->Add();
    collection_->Add();
    TMultiResBitmapForm* f = open();
    ASSERT_EQ(f->FrameCount(), 2);
    QList<TPersistent*> selected;
    designer_->OnSelectionChanged = [&selected](const IPtr<IDesignerSelections>& list) {
        selected.clear();
        for (int i = 0; i < list->GetCount(); ++i) selected << list->Get(i);
    };
    // Selecting a row reports its item to the designer; the calls below go the other way and must
    // not be reported back.
    f->GetFrames(1)->SetSelected(true);
    EXPECT_EQ(selected, QList<TPersistent*>{collection_->Items(1)});
    EXPECT_EQ(f->ItemIndex(), 1);
    // From the designer: the other item, then the collection alone.
    IPtr<IDesignerSelections> list(new TDesignerSelections);
    list->Add(collection_->Items(0));
    f->SelectionChanged(IPtr<IDesigner>(designer_), list);
    EXPECT_TRUE(f->GetFrames(0)->Selected());
    EXPECT_FALSE(f->GetFrames(1)->Selected());
    EXPECT_EQ(selected, QList<TPersistent*>{collection_->Items(1)}) << "no echo back to the designer";
    IPtr<IDesignerSelections> whole(new TDesignerSelections);
    whole->Add(collection_.get());
    // The collection itself belongs to no row, so all rows are deselected and the index becomes
    // -1.
    f->SelectionChanged(IPtr<IDesigner>(designer_), whole);
    EXPECT_FALSE(f->GetFrames(0)->Selected());
    EXPECT_EQ(f->ItemIndex(), -1);
}

// Lets the window system's activation arrive.
bool activeAfterEvents(QWidget* window)
{
    // The window system activates windows asynchronously. Ten passes bound the wait, so a system
    // that never activates the window gives false instead of a hang.
    for (int i = 0; i < 10 && QApplication::activeWindow() != window; ++i) QCoreApplication::processEvents();
    return QApplication::activeWindow() == window;
}

TEST_F(MultiResBitmapEditor, SelectingNothingOfTheCollectionHandsActivationToTheMainWindow)
{
    std::unique_ptr<QMainWindow> main(kx::CreateHostMainWindow());
    main->show();
    ASSERT_TRUE(activeAfterEvents(main.get()));
    collection_->Add();
    TMultiResBitmapForm* f = open();
    ASSERT_EQ(f->FrameCount(), 1);
    // A null argument yields an empty list, which stands for a designer with nothing selected.
    auto select = [&](TPersistent* what) {
        IPtr<IDesignerSelections> list(new TDesignerSelections);
        if (what) list->Add(what);
        f->SelectionChanged(IPtr<IDesigner>(designer_), list);
    };
    struct Case {
        const char* what;
        TPersistent* selected;
        bool staysActive;
    } cases[] = {
        {"an item", collection_->Items(0), true},
        {"the collection", collection_.get(), true},
        {"another component", &root_, false},
        {"nothing", nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // An earlier case may have handed activation to the main window, so each case starts with
        // the editor active again.
        f->activateWindow();
        ASSERT_TRUE(activeAfterEvents(f));
        select(c.selected);
        QCoreApplication::processEvents();
        EXPECT_EQ(QApplication::activeWindow() == f, c.staysActive);
        EXPECT_EQ(QApplication::activeWindow() == main.get(), !c.staysActive);
    }
    EXPECT_FALSE(f->GetFrames(0)->Selected());
}

TEST_F(MultiResBitmapEditor, AnErrorWhileTellingTheSelectionClosesTheWindow)
{
    collection_->Add();
    QPointer<TMultiResBitmapForm> f = open();
    QStringList shown;
    // The handler is shared by the whole program and the replacement refers to a local list, so
    // the old one is put back right after the call.
    auto keep = kx::applicationExceptionHandler();
    kx::applicationExceptionHandler() = [&shown](const std::exception& e) { shown << QString::fromUtf8(e.what()); };
    designer_->OnSelectionChanged = [](const IPtr<IDesignerSelections>&) {
        throw Exception(QStringLiteral("refused"));
    };
    f->GetFrames(0)->SetSelected(true);
    kx::applicationExceptionHandler() = keep;
    flushDeletes();
    EXPECT_EQ(shown.size(), 1);
    // The exception goes to the handler once and doesn't leave SetSelected; the window then closes
    // itself.
    EXPECT_TRUE(f.isNull());
}

TEST_F(MultiResBitmapEditor, DeletingTheOwnerOrClosingTheDesignerClosesTheWindow)
{
    collection_->Add();
    QPointer<TMultiResBitmapForm> f = open();
    f->DesignerClosed(IPtr<IDesigner>(designer_), true);
    flushDeletes();
    // With true the window has to survive, which also keeps f usable for the second call.
    ASSERT_FALSE(f.isNull());
    f->DesignerClosed(IPtr<IDesigner>(designer_), false);
    flushDeletes();
    EXPECT_TRUE(f.isNull());

    QPointer<TMultiResBitmapForm> g = open();
    ASSERT_FALSE(g.isNull());
    delete owner_;
    // The owner is already deleted, so the pointer is cleared to leave nothing dangling in the
    // fixture.
    owner_ = nullptr;
    collection_.reset();
    flushDeletes();
    EXPECT_TRUE(g.isNull());
    EXPECT_TRUE(OpenEditors().isEmpty());
}

TEST_F(MultiResBitmapEditor, TheSelectionVerbOpensOneWindowPerCollection)
{
    Zuv::TCustomMultiResBitmap second(owner_);
    second.PropertyName = QStringLiteral("Glyph");
    IPtr<TMultiResBitmapEditor> editor(new TMultiResBitmapEditor(IPtr<IDesigner>(designer_)));
    ASSERT_EQ(editor->GetVerbCount(), 1);
    EXPECT_EQ(editor->GetVerb(0), QStringLiteral("Edit MultiResBitmap..."));
    // An index past the last verb gives an empty string, not an error.
    EXPECT_EQ(editor->GetVerb(1), QString());
    IPtr<IDesignerSelections> list(new TDesignerSelections);
    list->Add(collection_.get());
    list->Add(&second);
    list->Add(owner_); // not a collection: passed over
    editor->ExecuteVerb(0, list);
    ASSERT_EQ(OpenEditors().size(), 2);
    EXPECT_EQ(OpenEditors()[0]->PropertyName(), QStringLiteral("Image1.MultiResBitmap"));
    // The window's name joins the component's name and the collection's PropertyName with a dot.
    EXPECT_EQ(OpenEditors()[1]->PropertyName(), QStringLiteral("Image1.Glyph"));
    editor->ExecuteVerb(0, list);
    EXPECT_EQ(OpenEditors().size(), 2);
    // A null selection has to be tolerated; the test asks only that the call returns.
    editor->ExecuteVerb(0, IPtr<IDesignerSelections>());
    // The windows are deleted here because one of them edits second, a local that goes away when
    // the test ends.
    for (TMultiResBitmapForm* f : OpenEditors()) delete f;
}

TEST_F(MultiResBitmapEditor, TheEmbeddableEditorWorksWithoutADesigner)
{
    QWidget owner;
    auto* ex = new TMultiResBitmapFormEx(&owner);
    EXPECT_TRUE(ex->isHidden());
    EXPECT_TRUE(OpenEditors().isEmpty());
    EXPECT_EQ(ex->GetRegKey(), QString());
    ex->RegKeyBase = QStringLiteral("Software\\Tests\\ImageList Editor");
    // The form adds its own subkey to the base it is given; with no base and no designer the key
    // stays empty.
    EXPECT_EQ(ex->GetRegKey(), QStringLiteral("Software\\Tests\\ImageList Editor\\MultiResBitmap Editor"));
    EXPECT_DOUBLE_EQ(ex->PreviewScale(), 1);
    int modified = 0, moved = 0;
    ex->OnMultiresModified = [&modified](TMultiResBitmapFormEx*) { ++modified; };
    ex->OnSourceRectChanged = [&moved](TMultiResBitmapFormEx*) { ++moved; };
    ex->SetCollection(collection_.get());
    ex->RefreshImmediately();
    ex->actAddExecute();
    EXPECT_EQ(modified, 1);
    EXPECT_FALSE(designer_->IsModified()) << "no designer to tell";
    ex->SetSourceRectVisible(true);
    ex->SetSourceRect(QRect(1, 2, 8, 8));
    // The two calls above together give two notifications.
    EXPECT_EQ(moved, 2);
    // Its own window number among the windows of its owner.
    auto* second = new TMultiResBitmapFormEx(&owner);
    EXPECT_EQ(ex->GlobalIndex(), 0);
    EXPECT_EQ(second->GlobalIndex(), 1);
    // Deleting the window frees number 1, and the next one takes it instead of going on to 2.
    delete second;
    auto* third = new TMultiResBitmapFormEx(&owner);
    EXPECT_EQ(third->GlobalIndex(), 1);
}

} // namespace
