/*
 * Runs one editing session on a style book. The controller works on a TDesignBook, a copy of the
 * book's styles, and shows its current style through four parts: structure, design form, toolbar
 * and preview. Platform changes select another item of the copy and hand its style to form and
 * structure; design notifications from the host keep form and preview up to date while the session
 * is active. Changes return to the book through CopyToStyleBook. The book may be freed at any
 * time, which FreeNotification answers by cutting the ties and closing the window.
 */
#include "mdstyleeditor/ZuvStyleController.h"

#include "mdstyleeditor/ZuvStyleContainer.h"
#include "mdstyleeditor/ZuvStyleWindow.h"

#include "MdStyleEditorLog.h"

#include "hostcore/Settings.h"
#include "hostdesign/CollectionEditor.h"
#include "hostdesign/EditWindows.h"
#include "hostdesign/EditorViews.h"
#include "hostdesign/GraphModel.h"
#include "loom/Classes.h"
#include "rtl/Exceptions.h"
#include "rtl/Thread.h"
#include "zuv/Behaviors.h"
#include "zuv/Catalog.h"
#include "zuv/Controls.h"

#include <QScopeGuard>
#include <QSplitter>
#include <QVBoxLayout>
#include <QWidget>

#include <cmath>
#include <utility>

// Shared by all controllers: LoadState reads it, moving the splitter changes it and SaveState
// writes it back.
int TStyleController::PreviewWidth = 350;

namespace {

// The plain pieces a controller gets for the slots nobody filled: they keep
// what they are told and show empty widgets.
class TPlainStructure : public IStyleStructure {
public:
    void SetStyle(TZuvObject* style) override { style_ = style; }
    void Reload() override {}
    IPtr<IOTAStructureContext> StructureContext() override { return {}; }

private:
    QPointer<TZuvObject> style_;
};

class TPlainDesignForm : public IStyleDesignForm {
public:
    // The container takes this window as its child and may have deleted it already; the QPointer
    // is null then, and deleting null does nothing.
    ~TPlainDesignForm() override { delete window_.data(); }
    void SetRoot(TZuvObject* root) override
    {
        root_ = root;
        selected_ = nullptr;
    }
    TZuvObject* Root() override { return root_; }
    TZuvObject* Selected() override { return selected_; }
    void SetSelected(TZuvObject* object) override { selected_ = object; }
    // Puts the object below the selected one, or below the root when nothing is selected, and
    // selects it, so a second insertion goes inside the first.
    void InsertObject(TZuvObject* object) override
    {
        TZuvObject* parent = selected_ ? selected_.data() : root_.data();
        if (parent && object) object->SetParent(parent);
        selected_ = object;
    }
    // Locks are counted, so nested pairs work; selection changes from the designer are ignored
    // until the last one is released.
    void LockSelection() override { ++locked_; }
    void UnlockSelection() override { --locked_; }
    void DesignerSelectionChanged(const IPtr<IDesignerSelections>& selection) override
    {
        // Follows the designer just for a single object from the same tree as the root; an empty
        // or multiple selection leaves the last one in place.
        if (locked_ > 0 || !selection || selection->GetCount() != 1) return;
        if (auto* o = dynamic_cast<TZuvObject*>(selection->Get(0)); o && root_ && o->Root() == root_->Root())
            selected_ = o;
    }
    void RealignSelection() override {}
    QWidget* Window() override
    {
        if (!window_) window_ = new QWidget;
        return window_;
    }
    void Show() override {}
    void ContainerCreated() override {}
    double Scale() override { return scale_; }
    void SetScale(double scale) override { scale_ = scale; }
    int Background() override { return background_; }
    void SetBackground(int background) override { background_ = background; }

private:
    QPointer<TZuvObject> root_;
    QPointer<TZuvObject> selected_;
    QPointer<QWidget> window_;
    int locked_ = 0;
    double scale_ = 1.0;
    int background_ = 0;
};

class TPlainToolbar : public IStyleDesignerToolbar {
public:
    ~TPlainToolbar() override { delete widget_.data(); }
    QWidget* Widget() override
    {
        if (!widget_) widget_ = new QWidget;
        return widget_;
    }
    void RefreshPlatforms() override {}

private:
    QPointer<QWidget> widget_;
};

class TPlainPreview : public IStyleDesignerPreview {
public:
    ~TPlainPreview() override { delete widget_.data(); }
    QWidget* Widget() override
    {
        if (!widget_) widget_ = new QWidget;
        return widget_;
    }
    void UpdatePreview() override {}

private:
    QPointer<QWidget> widget_;
};

TStyleDesignerParts& installedParts()
{
    // A static inside the function is made at first use, so parts can be installed before this
    // file's globals would be ready.
    static TStyleDesignerParts parts;
    return parts;
}

// Asks the installed maker for a part and falls back to the plain one when there is no maker or it
// returns null, so the controller's part pointers are always filled.
template <class T, class F>
std::unique_ptr<T> makePart(const F& maker, TStyleController& controller, std::unique_ptr<T> plain)
{
    if (maker)
        if (std::unique_ptr<T> made = maker(controller)) return made;
    return plain;
}

} // namespace

namespace kx {
// Overrides just the makers that are set and leaves the others in place. The handle puts back the
// whole set as it was before, so registrations have to end in reverse order: ending the older of
// two first would drop the newer one's makers too.
RegistrationHandle setStyleDesignerParts(const TStyleDesignerParts& parts)
{
    TStyleDesignerParts before = installedParts();
    TStyleDesignerParts& now = installedParts();
    if (parts.CreateStructure) now.CreateStructure = parts.CreateStructure;
    if (parts.CreateDesignForm) now.CreateDesignForm = parts.CreateDesignForm;
    if (parts.CreateToolbar) now.CreateToolbar = parts.CreateToolbar;
    if (parts.CreatePreview) now.CreatePreview = parts.CreatePreview;
    return RegistrationHandle([before] { installedParts() = before; });
}

const TStyleDesignerParts& styleDesignerParts() { return installedParts(); }
} // namespace kx

QString TStyleController::ClassNameOf(const TComponent* component)
{
    const TPersistentClass cls = component ? ClassOf(*component) : nullptr;
    return cls ? QString::fromUtf8(cls->ClassName) : QString();
}

// Frees an object and all below it from their owners. Ownership goes through QObject's setParent,
// while the style tree uses SetParent with a capital S, so the tree itself stays together.
void TStyleController::StripOwners(TZuvObject* object)
{
    if (!object) return;
    if (object->Owner()) object->setParent(nullptr);
    for (int i = 0; i < object->ChildrenCount(); ++i) StripOwners(object->Children(i));
}

// ---- the working copy ------------------------------------------------------------------------------

TDesignBook::TDesignBook(Zuv::TStyleBook* styleBook) : Zuv::TStyleBook(nullptr), styleBook_(styleBook)
{
    SetDesign(true, false);
    CopyFromStyleBook();
}

void TDesignBook::CopyFromStyleBook()
{
    // The copy is emptied first, so calling this again doesn't double the styles. Without a book
    // it ends up empty.
    ClearStyles();
    if (!styleBook_) return;
    for (int i = 0; i < styleBook_->StyleCount(); ++i) {
        Zuv::TStyleCollectionItem* source = styleBook_->StyleItem(i);
        // The item is saved to its binary form before it is assigned, so that edits made to its
        // loaded style are in the copy.
        source->SaveToBinary();
        AddStyleItem()->Assign(*source);
    }
    // Set last, because the index needs the items to exist.
    SetCurrentItemIndex(styleBook_->CurrentItemIndex());
}

// Replaces the book's styles with the edited ones. The book keeps its own current index, not the
// one the editor last worked on; it is read before the styles are cleared and restored on the
// error path as well.
void TDesignBook::CopyToStyleBook()
{
    if (!styleBook_) return;
    const int index = styleBook_->CurrentItemIndex();
    // The book's items are new ones now: a window listing them (and the
    // inspector showing one it picked) takes them again.
    auto relist = qScopeGuard([book = styleBook_] {
        if (book)
            if (TCollectionEditor* items = FindCollectionEditor(book, QStringLiteral("Styles")))
                items->ItemsModified(items->Designer());
    });
    try {
        styleBook_->ClearStyles();
        for (int i = 0; i < StyleCount(); ++i) {
            Zuv::TStyleCollectionItem* item = StyleItem(i);
            item->SaveToBinary();
            styleBook_->AddStyleItem()->Assign(*item);
        }
    } catch (...) {
        styleBook_->SetCurrentItemIndex(index);
        throw;
    }
    styleBook_->SetCurrentItemIndex(index);
}

// Accepts whatever target it is asked about; LoadStyleResource hooks it in so that styles for
// other platforms load too.
bool IgnorePlatformTarget(const QString&) { return true; }

// ---- the controller --------------------------------------------------------------------------------

TStyleController::TStyleController(Zuv::TStyleBook* styleBook, int styleIndex, const IPtr<IDesigner>& designer)
    : styleBook_(styleBook), styleIndex_(styleIndex), designer_(designer)
{
    // Checked before anything is built, since all later steps read the book.
    if (!styleBook) throw Exception(QStringLiteral("No style book to design"));
    // 1. The working copy; the book tells when it goes.
    designBook_ = std::make_unique<TDesignBook>(styleBook);
    // A book without styles yet is edited from an empty default style.
    if (designBook_->StyleCount() == 0) {
        // The rest of the controller counts on a current item, so an empty book gets one.
        designBook_->AddStyleItem();
        designBook_->SetCurrentItemIndex(0);
    }
    styleBook->AddFreeNotify(this);
    // Kept to compare addresses in FreeNotification, where the book is already being destroyed and
    // must not be used.
    watchedBook_ = styleBook;
    // 2. A pending request belongs to this edit alone.
    designBook_->DesignInfo = styleBook->DesignInfo;
    // Cleared in the book once the copy has it; otherwise the next editor opened on this book
    // would carry out the request again.
    styleBook->DesignInfo.Clear();
    // 3. The pieces.
    const TStyleDesignerParts& parts = installedParts();
    // The makers receive a controller still under construction: the toolbar's maker finds the
    // other parts in place, while the structure's finds none of them.
    structure_ = makePart<IStyleStructure>(parts.CreateStructure, *this, std::make_unique<TPlainStructure>());
    structure_->SetStyle(DesignStyle());
    preview_ = makePart<IStyleDesignerPreview>(parts.CreatePreview, *this, std::make_unique<TPlainPreview>());
    designForm_ = makePart<IStyleDesignForm>(parts.CreateDesignForm, *this, std::make_unique<TPlainDesignForm>());
    designForm_->SetRoot(DesignStyle());
    toolbar_ = makePart<IStyleDesignerToolbar>(parts.CreateToolbar, *this, std::make_unique<TPlainToolbar>());
    toolbar_->RefreshPlatforms();
    // 4.-6.  An error here (a platform without a style resource) reaches
    // the opener; the book then forgets this edit.
    try {
        if (Zuv::TStyleCollectionItem* item = designBook_->CurrentItem()) ChangePlatform(item->DisplayName());
        if (designBook_->DesignInfo.IsPending()) CreateCustomStyle();
        LoadState();
    } catch (...) {
        // A constructor that throws gets no destructor call, so the notification has to be taken
        // back here, or the book would later notify a controller that no longer exists.
        styleBook->RemoveFreeNotify(this);
        throw;
    }
}

TStyleController::~TStyleController()
{
    // Settings are saved first, as SaveState reads the design form. An exception must not leave a
    // destructor, so a failure is logged instead.
    try {
        SaveState();
    } catch (const std::exception& e) {
        qCWarning(lcMdStyleEditor) << "style designer settings not saved:" << e.what();
    }
    if (styleBook_) styleBook_->RemoveFreeNotify(this);
    // Has to come before the structure part goes, because it compares that part's context with the
    // one on show.
    hideStructure();
    structure_.reset();
    designForm_.reset();
    toolbar_.reset();
    preview_.reset();
    platformStyle_.reset();
    // The working copy goes after the parts, which were given styles that belong to it.
    designBook_.reset();
}

void TStyleController::RegisterNotifiers()
{
    notification_ = kx::addDesignNotification(IPtr<IDesignNotification>(static_cast<IDesignNotification*>(this)));
}

void TStyleController::UnregisterNotifiers() { notification_.reset(); }

TZuvObject* TStyleController::DesignStyle() const { return designBook_ ? designBook_->Style() : nullptr; }

// Without a designer the key is empty, and LoadState and SaveState then do nothing.
QString TStyleController::RegistryKey() const
{
    if (!designer_) return {};
    return designer_->GetBaseRegKey() + QStringLiteral("\\Property Editors\\StyleDesigner\\TStyleController");
}

void TStyleController::LoadState()
{
    const QString key = RegistryKey();
    if (key.isEmpty()) return;
    TRegistryIniFile ini(key);
    PreviewWidth = ini.ReadInteger(QString(), QStringLiteral("PreviewWidth"), 350);
    designForm_->SetBackground(ini.ReadInteger(QString(), QStringLiteral("Background"), 0));
    // The scale is stored in whole percent: 150 is read as 1.5, and a missing entry as 100 gives
    // 1.0.
    designForm_->SetScale(ini.ReadInteger(QString(), QStringLiteral("ScaleInt"), 100) / 100.0);
}

void TStyleController::SaveState()
{
    const QString key = RegistryKey();
    if (key.isEmpty()) return;
    TRegistryIniFile ini(key);
    ini.WriteInteger(QString(), QStringLiteral("PreviewWidth"), PreviewWidth);
    ini.WriteInteger(QString(), QStringLiteral("Background"), designForm_->Background());
    // Rounded rather than cut off, since 1.15 times 100 comes out just below 115 in floating point
    // and would be stored as 114.
    ini.WriteInteger(QString(), QStringLiteral("ScaleInt"), int(std::lround(designForm_->Scale() * 100)));
    ini.UpdateFile();
}

// Builds the editor's contents in the frame: the toolbar on top, below it a splitter with the
// design window on the left and the preview on the right.
void TStyleController::SetFrame(QWidget* frame)
{
    if (!frame) return;
    designForm_->Show();
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(toolbar_->Widget());
    splitter_ = new QSplitter(Qt::Horizontal, frame);
    splitter_->setOpaqueResize(true);
    container_ = new TStyleDesignerContainer(splitter_);
    splitter_->addWidget(container_);
    QWidget* preview = preview_->Widget();
    splitter_->addWidget(preview);
    // The design side takes the extra width when the frame grows; the preview keeps its own.
    splitter_->setStretchFactor(0, 1);
    splitter_->setStretchFactor(1, 0);
    preview->resize(PreviewWidth, preview->height());
    // A frame 1000 wide with a preview of 350 leaves 650 for the design side; in a frame narrower
    // than the preview that side still gets 1.
    splitter_->setSizes({qMax(frame->width() - PreviewWidth, 1), PreviewWidth});
    // The preview is watched through a QPointer because the splitter may still report a move after
    // it has gone.
    QObject::connect(splitter_, &QSplitter::splitterMoved, splitter_, [preview = QPointer<QWidget>(preview)] {
        if (preview) TStyleController::PreviewWidth = preview->width();
    });
    layout->addWidget(splitter_, 1);
    container_->SetDesignerWnd(designForm_->Window());
    designForm_->ContainerCreated();
}

// Counterpart of Deactivate: the object selected when the editor was left is selected again, if it
// still exists, and the structure view shows this style.
void TStyleController::Activate()
{
    active_ = true;
    if (designer_) designer_->Activate();
    if (saveSelected_) designForm_->SetSelected(saveSelected_);
    showStructure();
}

void TStyleController::Deactivate()
{
    // Read before the designer's selection is emptied: active_ is still true then, so that change
    // can reach the design form through SelectionChanged.
    saveSelected_ = designForm_->Selected();
    hideStructure();
    if (designer_) designer_->SetSelections(IPtr<IDesignerSelections>(new TDesignerSelections));
    active_ = false;
}

// Closes the style window if it shows this controller; a window that has moved on to another
// controller is left alone.
void TStyleController::CloseDesigner()
{
    TStyleWindow* window = StyleWindow;
    if (!window || window->Controller() != this) return;
    window->SetShowCancelOnConfirmation(false);
    // Holds a reference so the window outlives the closing of its view, and the address can still
    // be compared afterwards.
    IPtr<TStyleWindow> keep(window);
    if (IPtr<IOTAEditorViewServices> views = kx::hostEditorViewServices()) {
        bool allowed = true;
        window->Close(allowed);
        views->CloseEditorView(IPtr<INTACustomEditorView>(static_cast<INTACustomEditorView150*>(window)));
    }
    if (StyleWindow == window) StyleWindow = nullptr;
}

void TStyleController::Modified() { modified_ = true; }

void TStyleController::showStructure()
{
    const IPtr<IOTAStructureView> view = StructureView();
    const IPtr<IOTAStructureContext> context =
        structure_ ? structure_->StructureContext() : IPtr<IOTAStructureContext>();
    if (!view || !context) return;
    const IPtr<IOTAStructureContext> shown = view->GetStructureContext();
    // When this context is already on show nothing is remembered; otherwise structureBefore_ would
    // become our own context and hideStructure couldn't bring back the earlier one.
    if (shown.get() == context.get()) return;
    structureBefore_ = shown;
    view->SetStructureContext(context);
    structure_->ContextShown();
}

void TStyleController::hideStructure()
{
    const IPtr<IOTAStructureView> view = StructureView();
    // Taken out of the member at once, so the remembered context is dropped even when one of the
    // checks below returns.
    const IPtr<IOTAStructureContext> before = std::exchange(structureBefore_, {});
    const IPtr<IOTAStructureContext> context =
        structure_ ? structure_->StructureContext() : IPtr<IOTAStructureContext>();
    // If something else has changed the view in the meantime, its context stays.
    if (!view || !context || view->GetStructureContext().get() != context.get()) return;
    view->SetStructureContext(before);
}

void TStyleController::refreshToolbar()
{
    if (toolbar_) toolbar_->RefreshPlatforms();
}

void TStyleController::setPlatformStyle(std::unique_ptr<TZuvObject> style)
{
    platformStyle_ = std::move(style);
    // The reference follows the owning pointer, so it has to be set again with each new style.
    platformStyleRef_ = platformStyle_.get();
}

// Hands a style to both form and structure so that the two can't show different ones. A null style
// empties both.
void TStyleController::ActivateDesignStyle(TZuvObject* style)
{
    if (style) style->SetDesign(true, true);
    designForm_->SetRoot(style);
    structure_->SetStyle(style);
}

// ---- platforms -------------------------------------------------------------------------------------

bool TStyleController::IsPlatformOSPlatform(const QString& platform)
{
    for (const QString& name : Zuv::TStyleDescription::PlatformNames())
        if (name.compare(platform, Qt::CaseInsensitive) == 0) return true;
    return false;
}

bool TStyleController::PlatformExists(const QString& platform) const
{
    for (int i = 0; i < designBook_->StyleCount(); ++i)
        if (designBook_->StyleItem(i)->Platform.compare(platform, Qt::CaseInsensitive) == 0) return true;
    return false;
}

// An item without a platform name is the default style and doesn't count as custom.
bool TStyleController::HaveCustomPlatform() const
{
    for (int i = 0; i < designBook_->StyleCount(); ++i) {
        const QString& p = designBook_->StyleItem(i)->Platform;
        if (!p.isEmpty() && !IsPlatformOSPlatform(p)) return true;
    }
    return false;
}

bool TStyleController::HasExternalLink() const
{
    // Walks the whole style for an object whose source name isn't found within the style itself.
    // With SourceLookup "arrow.png" and no such resource in the style the answer is true; an empty
    // name is no link.
    TZuvObject* style = DesignStyle();
    if (!style) return false;
    // A std::function, because a lambda declared with auto couldn't call itself by name.
    std::function<bool(TZuvObject*)> walk = [&](TZuvObject* o) {
        for (int i = 0; i < o->ChildrenCount(); ++i) {
            TZuvObject* c = o->Children(i);
            if (auto* s = dynamic_cast<Zuv::TCustomStyleObject*>(c);
                s && !s->SourceLookup.isEmpty() && !Zuv::FindStyleResource(style, s->SourceLookup))
                return true;
            if (walk(c)) return true;
        }
        return false;
    };
    return walk(style);
}

std::unique_ptr<TZuvObject> TStyleController::LoadStyleResource(const QString& resourceName)
{
    // The hook applies to all style loading, not just to this call, so it is removed on the normal
    // path and on the error path alike.
    TStyleStreaming::SetSupportedPlatformHook([](int) { return IgnorePlatformTarget(QString()); });
    try {
        std::unique_ptr<TZuvObject> style = TStyleManager::GetStyleResource(resourceName);
        TStyleStreaming::SetSupportedPlatformHook({});
        return style;
    } catch (...) {
        TStyleStreaming::SetSupportedPlatformHook({});
        throw;
    }
}

// Finds the style resource made for a platform. Finding it means loading the resources to read
// their descriptors, so the answer is remembered. The name is compared with its case here, unlike
// in PlatformExists.
QString TStyleController::PlatformToResourceName(const QString& platform)
{
    if (auto it = platformResources_.constFind(platform); it != platformResources_.constEnd()) return *it;
    // The search fills a copy, and the member changes just when it succeeds; a failed search
    // throws and leaves no trace.
    QHash<QString, QString> found = platformResources_;
    TStyleManager::EnumStyleResources([&](const QString& resourceName, int) {
        std::unique_ptr<TZuvObject> style = LoadStyleResource(resourceName);
        // The first resource naming the platform wins; later ones don't replace it.
        if (auto* d = dynamic_cast<Zuv::TStyleDescription*>(TStyleManager::FindStyleDescriptor(style.get()));
            d && d->PlatformTarget == platform && !found.contains(platform))
            found.insert(platform, resourceName);
        return true;
    });
    if (!found.contains(platform)) throw Exception(QStringLiteral("Cannot find style resource for %1").arg(platform));
    platformResources_ = found;
    return found.value(platform);
}

void TStyleController::SelectByName(const QString& styleName)
{
    TZuvObject* style = DesignStyle();
    if (!style || !designer_) return;
    if (TZuvObject* o = Zuv::FindStyleResource(style, styleName)) designer_->SelectComponent(o);
}

// Makes the style with this display name current and shows it. The name is compared without case;
// if none matches, the current style stays and just the selection and the toolbar are refreshed.
void TStyleController::ChangePlatform(const QString& newPlatform)
{
    // The outgoing style is saved to binary before it is left, so that its edits are kept with the
    // item.
    if (Zuv::TStyleCollectionItem* current = designBook_->CurrentItem()) current->SaveToBinary();
    // The selected object belongs to the style being left, so its style name is remembered and
    // looked up again in the new style.
    QString remembered;
    if (designer_) {
        IPtr<IDesignerSelections> selection(new TDesignerSelections);
        designer_->GetSelections(selection);
        if (selection->GetCount() == 1)
            if (auto* o = dynamic_cast<TZuvObject*>(selection->Get(0))) remembered = o->StyleName;
    }
    for (int i = 0; i < designBook_->StyleCount(); ++i) {
        Zuv::TStyleCollectionItem* item = designBook_->StyleItem(i);
        if (item->DisplayName().compare(newPlatform, Qt::CaseInsensitive) != 0) continue;
        designBook_->SetCurrentItemIndex(i);
        // The platform's own style is loaded as a reference when the target isn't one of the OS
        // platforms or the style refers to pictures it doesn't hold. HasExternalLink reads the
        // book's current style, so the index above must be set first.
        if (newPlatform != QLatin1String("Default") && (!IsPlatformOSPlatform(item->Platform) || HasExternalLink()))
            setPlatformStyle(LoadStyleResource(PlatformToResourceName(newPlatform)));
        ActivateDesignStyle(item->Style());
        if (CustomStyleDesigning() && !item->Platform.isEmpty()) CreateCustomStyle();
        break;
    }
    if (!remembered.isEmpty()) SelectByName(remembered);
    refreshToolbar();
}

void TStyleController::AddNewPlatform(const QString& platform)
{
    // A platform that is already there is just shown, without marking the session as modified.
    if (PlatformExists(platform)) {
        ChangePlatform(platform);
        return;
    }
    if (Zuv::TStyleCollectionItem* current = designBook_->CurrentItem()) current->SaveToBinary();
    Zuv::TStyleCollectionItem* item = designBook_->AddStyleItem();
    item->Platform = platform;
    designBook_->SetCurrentItemIndex(item->Index());
    ActivateDesignStyle(item->Style());
    refreshToolbar();
    Modified();
}

void TStyleController::DeletePlatform()
{
    // The last style can't be deleted, so the editor keeps one to show.
    if (designBook_->StyleCount() < 2) return;
    const int current = designBook_->CurrentItemIndex();
    // The style before it takes over, or the next one when the first is deleted: from 2 to 1, from
    // 0 to 1.
    const int neighbour = current > 0 ? current - 1 : current + 1;
    designBook_->SetCurrentItemIndex(neighbour);
    // Form and structure must be on the neighbour before the item is deleted, or they would hold a
    // style that is gone.
    ActivateDesignStyle(designBook_->CurrentItem()->Style());
    designBook_->DeleteStyleItem(current);
    refreshToolbar();
    Modified();
}

// Removes the platform styles and keeps those without a platform name. Selection, form and
// structure are emptied first because they may refer to a style about to be deleted.
void TStyleController::Clear()
{
    if (designer_) designer_->SetSelections(IPtr<IDesignerSelections>(new TDesignerSelections));
    designForm_->SetRoot(nullptr);
    structure_->SetStyle(nullptr);
    // Goes backwards, since deleting an item moves the later ones down and a forward loop would
    // skip some.
    for (int i = designBook_->StyleCount() - 1; i >= 0; --i)
        if (!designBook_->StyleItem(i)->Platform.isEmpty()) designBook_->DeleteStyleItem(i);
    // An index of -1 stands for no current style when nothing was left.
    designBook_->SetCurrentItemIndex(designBook_->StyleCount() > 0 ? 0 : -1);
    refreshToolbar();
}

bool TStyleController::CustomStyleDesigning() const { return !designBook_->DesignInfo.ComponentName.isEmpty(); }

// A style with a descriptor counts as a platform style. One without a descriptor still does if it
// has children, is for an OS platform or for none, and doesn't name outside sources; an empty or
// missing style doesn't.
bool TStyleController::PlatformStyleDesigning() const
{
    TZuvObject* style = DesignStyle();
    const bool described = style && TStyleManager::FindStyleDescriptor(style);
    if (described || !style || style->ChildrenCount() == 0) return described;
    Zuv::TStyleCollectionItem* item = designBook_->CurrentItem();
    const bool osOrNone = !item || item->Platform.isEmpty() || IsPlatformOSPlatform(item->Platform);
    return osOrNone && !HasExternalLink();
}

// ---- naming ----------------------------------------------------------------------------------------

QString TStyleController::GenerateStyleName(const QString& className, int n)
{
    // One leading T is dropped: "TButton" with 1 gives "Button1Style".
    const QString base = className.startsWith(QLatin1Char('T')) ? className.mid(1) : className;
    return QStringLiteral("%1%2Style").arg(base).arg(n);
}

// Checks the parent's direct children without regard to case; with no parent there is nothing to
// clash with.
bool TStyleController::IsUniqueStyleName(TZuvObject* parent, const QString& name)
{
    if (!parent) return true;
    for (int i = 0; i < parent->ChildrenCount(); ++i)
        if (parent->Children(i)->StyleName.compare(name, Qt::CaseInsensitive) == 0) return false;
    return true;
}

// Counts up from 1 until a name is free: with "Button1Style" taken, "TButton" gets "Button2Style".
QString TStyleController::CreateUniqueStyleName(TZuvObject* parent, const QString& className)
{
    for (int n = 1;; ++n) {
        const QString name = GenerateStyleName(className, n);
        if (IsUniqueStyleName(parent, name)) return name;
    }
}

QString TStyleController::GenerateCustomStyleName(const QString& componentName) const
{
    const QString& s = componentName;
    // A name with a single leading T gets a second one: "Tree1" gives "TTree1Style", while
    // "Button1" gives "Button1Style" and "TTree" gives "TTreeStyle". With a designer at hand, its
    // UniqueName settles the result.
    const bool oneLeadingT = s.startsWith(QLatin1Char('T')) && (s.size() < 2 || s.at(1) != QLatin1Char('T'));
    const QString base = oneLeadingT ? QStringLiteral("T") + s + QStringLiteral("Style") : s + QStringLiteral("Style");
    return designer_ ? designer_->UniqueName(base) : base;
}

QString TStyleController::StyleLookupFromDesignInfo(const Zuv::TStyleBookDesignInfo& info) const
{
    // A request for the default style uses the default lookup; one for a custom style uses the
    // name it brings and gets a generated one just when that is empty.
    if (!info.CustomStyle) return info.DefaultStyleLookup;
    if (!info.StyleLookup.isEmpty()) return info.StyleLookup;
    return GenerateCustomStyleName(info.ComponentName);
}

// Prepares a new object for the style: it loses its component name and gets a style name unique
// among its siblings. A control directly under the style's root is hidden.
void TStyleController::ObjectCreated(TZuvObject* obj)
{
    if (!obj) return;
    obj->SetName(QString());
    obj->StyleName = CreateUniqueStyleName(obj->Parent(), TStyleController::ClassNameOf(obj));
    if (dynamic_cast<Zuv::TControl*>(obj) && obj->Parent() && obj->Parent() == DesignStyle()) obj->Visible = false;
}

// ---- design notifications --------------------------------------------------------------------------

void TStyleController::ItemInserted(const IPtr<IDesigner>&, TPersistent* item)
{
    auto* object = dynamic_cast<TZuvObject*>(item);
    // Skips insertions that aren't style objects, come while another editor is active, or happen
    // while insertion is locked.
    if (!active_ || lockInsertion_ != 0 || !object) return;
    // Keeps the design form from following the designer's selection until the object is in its
    // final place; the matching unlock is in the synchronized part below.
    designForm_->LockSelection();
    // The rest runs once the host has finished its insertion.
    IPtr<TStyleController> self(this);
    QPointer<TZuvObject> inserted(object);
    // The thread does no work of its own; it passes the rest to the main thread, which takes it up
    // once it is free again.
    TThread* thread = TThread::CreateAnonymousThread([self, inserted] {
        TThread::Synchronize([self, inserted] {
            // Comes before the check below, so the lock is released even when the object was
            // deleted in the meantime.
            self->designForm_->UnlockSelection();
            if (!inserted) return;
            TStyleController::StripOwners(inserted);
            self->ObjectCreated(inserted);
            self->designForm_->InsertObject(inserted);
            self->Modified();
        });
    });
    thread->Start();
}

void TStyleController::ItemsModified(const IPtr<IDesigner>&)
{
    // The designer also reports changes made outside the style editor; those must not mark the
    // style as modified.
    if (!active_) return;
    preview_->UpdatePreview();
    designForm_->RealignSelection();
    Modified();
}

void TStyleController::SelectionChanged(const IPtr<IDesigner>&, const IPtr<IDesignerSelections>& selection)
{
    if (active_) designForm_->DesignerSelectionChanged(selection);
}

void TStyleController::DesignerClosed(const IPtr<IDesigner>&, bool) { CloseDesigner(); }

void TStyleController::FreeNotification(TZuvObject* object)
{
    // The book is being freed: only its address is compared.
    if (!object || object != watchedBook_) return;
    watchedBook_ = nullptr;
    // With this null the destructor doesn't call back into the freed book.
    styleBook_ = nullptr;
    designBook_->SetStyleBook(nullptr);
    // There is no book left to write to, so the closing that follows has no changes to keep.
    modified_ = false;
    CloseDesigner();
}
