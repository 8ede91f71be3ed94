// The controller's style files, custom styles, paste and the way back to
// the edited style book.
#include "mdstyleeditor/ZuvStyleController.h"

#include "mdformdesigner/ZuvEditors.h"

#include "hostdesign/ComponentRoot.h"
#include "loom/Dialogs.h"
#include "rtl/Exceptions.h"
#include "zuv/Behaviors.h"
#include "zuv/Controls.h"

#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

namespace {

// Every style load of the designer takes styles made for any target; the
// hook is reset afterwards, also when the load raises.
template <class F>
auto withAnyPlatform(F&& load)
{
    // The index passed to the hook is not used: whatever target a style names, the answer comes
    // from IgnorePlatformTarget.
    TStyleStreaming::SetSupportedPlatformHook([](int) { return IgnorePlatformTarget(QString()); });
    try {
        // The result waits in a local so that the hook is already reset when the caller gets it.
        auto result = load();
        TStyleStreaming::SetSupportedPlatformHook({});
        return result;
    } catch (...) {
        TStyleStreaming::SetSupportedPlatformHook({});
        throw;
    }
}

void clearSelection(const IPtr<IDesigner>& designer)
{
    if (designer) designer->SetSelections(IPtr<IDesignerSelections>(new TDesignerSelections));
}

// Appends the whole subtree in depth-first order, each parent before its children; the object
// itself is not in the list.
void collectDescendants(TZuvObject* object, QList<TZuvObject*>& into)
{
    for (int i = 0; i < object->ChildrenCount(); ++i) {
        into << object->Children(i);
        collectDescendants(object->Children(i), into);
    }
}

} // namespace

// ---- style files -----------------------------------------------------------------------------------

std::unique_ptr<TZuvObject> TStyleController::loadStyleFile(const QString& fileName)
{
    return withAnyPlatform([&] { return TStyleStreaming::LoadFromFile(fileName); });
}

// Writes the style being designed, not the edited book. The extension picks the format:
// "Dark.style" or "Dark.STYLE" gives text, any other suffix or none gives the indexed form.
void TStyleController::SaveStyle(const QString& fileName)
{
    TZuvObject* style = DesignStyle();
    if (!style) throw Exception(QStringLiteral("No style to save"));
    const bool text = QFileInfo(fileName).suffix().compare(QLatin1String("style"), Qt::CaseInsensitive) == 0;
    // The bytes are made before the file is opened, because opening truncates it: if streaming
    // raises, an existing file keeps its contents.
    const QByteArray bytes = TStyleStreaming::SaveToStream(*style, text ? TStyleFormat::Text : TStyleFormat::Indexed);
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw EFCreateError(QStringLiteral("Cannot create file \"%1\". %2").arg(fileName, file.errorString()));
    // A short write counts as a failure as well, not just the -1 of an error.
    if (file.write(bytes) != bytes.size())
        throw EFCreateError(QStringLiteral("Cannot write file \"%1\". %2").arg(fileName, file.errorString()));
}

// Replaces the current style with the file's. If the file carries a style description, the design
// first switches to a platform which that description supports, so that assignStyle then fills the
// right collection item.
void TStyleController::LoadStyle(const QString& fileName)
{
    // Loading comes before any question or change, so a file that fails to load leaves the design
    // as it was.
    std::unique_ptr<TZuvObject> root = loadStyleFile(fileName);
    if (auto* description = dynamic_cast<Zuv::TStyleDescription*>(TStyleManager::FindStyleDescriptor(root.get()))) {
        if (HaveCustomPlatform()) {
            const TModalResult answer = MessageDlg(
                QStringLiteral("Loading a new platform style while designing a custom style will cause incorrect "
                               "behavior. All custom style changes will be removed. Are you sure?"),
                mtConfirmation, mbYesNoCancel);
            // No and Cancel both end here; the loaded root is freed by its unique_ptr and nothing
            // has changed yet.
            if (answer != mrYes) return;
            Clear();
        }
        bool chosen = false;
        // The first supported name in the order of PlatformNames wins, even if the description
        // supports several. A platform the design lacks is added, and with no match at all the
        // design goes to Default.
        for (const QString& platform : Zuv::TStyleDescription::PlatformNames()) {
            if (!description->SupportsPlatform(platform)) continue;
            if (PlatformExists(platform)) ChangePlatform(platform);
            else AddNewPlatform(platform);
            chosen = true;
            break;
        }
        if (!chosen) ChangePlatform(QStringLiteral("Default"));
    }
    assignStyle(std::move(root));
}

// Unlike LoadStyle, this merges the file's objects into the current style: nothing is cleared and
// the platform stays.
void TStyleController::AddStyle(const QString& fileName) { appendStyle(loadStyleFile(fileName)); }

// Empties the current item, then lets appendStyle move the new objects into it. With an empty
// root, as CreateStyle passes, the result is a cleared style.
void TStyleController::assignStyle(std::unique_ptr<TZuvObject> root)
{
    // The selection goes first, since the objects in it may belong to the style that is about to
    // be dropped.
    clearSelection(designer_);
    if (Zuv::TStyleCollectionItem* item = designBook_->CurrentItem()) {
        item->SetStyle(nullptr);
        // Style() is asked again after the reset, so that the old pointer is not activated.
        ActivateDesignStyle(item->Style());
    }
    appendStyle(std::move(root));
}

// Moves the children of root into the design style and frees the emptied root on return. With no
// root or no design style nothing is moved, and whatever was loaded is freed.
void TStyleController::appendStyle(std::unique_ptr<TZuvObject> root)
{
    TZuvObject* style = DesignStyle();
    if (!root || !style) return;
    TStyleController::StripOwners(root.get());
    while (root->ChildrenCount() > 0) root->Children(0)->SetParent(style);
    // Activation follows the move so that it sees the complete style; SaveToBinary then stores the
    // same contents in the collection item.
    ActivateDesignStyle(style);
    if (Zuv::TStyleCollectionItem* item = designBook_->CurrentItem()) item->SaveToBinary();
    Modified();
}

void TStyleController::CreateStyle()
{
    TZuvObject* style = DesignStyle();
    if (style && style->ChildrenCount() > 0
        && MessageDlg(QStringLiteral("All changes will be removed. Are you sure?"), mtConfirmation, mbOKCancel) != mrOk)
        return;
    assignStyle(std::make_unique<Zuv::TStyleContainer>());
}

// ---- apply, save, ignore ---------------------------------------------------------------------------

void TStyleController::ApplyStyle() { designBook_->CopyToStyleBook(); }

// Does what ApplyStyle does, and also drops the selection and marks the designer's document as
// modified.
void TStyleController::SaveChanges()
{
    designBook_->CopyToStyleBook();
    clearSelection(designer_);
    if (designer_) designer_->Modified();
}

// Throws the style book away, but just when it was created for this design session; a book that
// existed before is left alone.
void TStyleController::IgnoreChanges()
{
    if (!designBook_->DesignInfo.CreatedBook || !styleBook_) return;
    Zuv::TStyleBook* book = styleBook_;
    // The notification and all pointers to the book are let go before its deletion is scheduled,
    // so nothing here reaches for it when it dies. deleteLater puts the deletion off until control
    // is back in the event loop.
    book->RemoveFreeNotify(this);
    watchedBook_ = nullptr;
    styleBook_ = nullptr;
    designBook_->SetStyleBook(nullptr);
    book->deleteLater();
    clearSelection(designer_);
}

// ---- paste -----------------------------------------------------------------------------------------

void TStyleController::PasteFromClipboard()
{
    TZuvObject* style = DesignStyle();
    if (!style) return;
    std::unique_ptr<TMemoryStream> stream = ZuvEditors::GetClipboardStream();
    if (!stream || stream->Size() <= 1) return;
    // A designer without an edit handler does not block the paste; one that has a handler must
    // report esCanPaste.
    if (IPtr<IEditHandler> edit = Supports<IEditHandler>(designer_); edit && !(edit->GetEditState() & esCanPaste))
        return;
    std::vector<std::unique_ptr<TComponent>> read = ZuvEditors::ReadComponentStream(stream->ToByteArray());
    // The form ignores selection changes while locked, so inserting many objects does not reselect
    // for each. Both ways out of the loop must unlock, or the form would stay deaf to selections.
    designForm_->LockSelection();
    try {
        for (auto& component : read) {
            auto* object = dynamic_cast<TZuvObject*>(component.get());
            if (!object) {
                component.reset();
                continue;
            }
            TStyleController::StripOwners(object);
            style->AddObject(object);
            // Ownership passes to the style only once AddObject has succeeded; if it raises, the
            // unique_ptr still frees the component and those not yet reached.
            component.release();
            designForm_->InsertObject(object);
        }
    } catch (...) {
        designForm_->UnlockSelection();
        throw;
    }
    designForm_->UnlockSelection();
    Modified();
}

// ---- custom styles ---------------------------------------------------------------------------------

void TStyleController::refreshPlatformStyle()
{
    // While a platform style is being designed, the design style itself is the source, and a
    // separately loaded one is dropped. Otherwise the item's platform resource is loaded; without
    // an item or a platform name the previous source stays.
    if (PlatformStyleDesigning()) {
        platformStyle_.reset();
        platformStyleRef_ = DesignStyle();
        return;
    }
    Zuv::TStyleCollectionItem* item = designBook_->CurrentItem();
    if (item && !item->Platform.isEmpty()) setPlatformStyle(LoadStyleResource(PlatformToResourceName(item->Platform)));
}

// Looks for a style to clone in three steps: n1 in the platform style, then n2 there, then the
// control's own lookup name in its active style. Returns null if all fail. The result belongs to
// the design style, and the caller has to give it its final StyleName.
TZuvObject* TStyleController::makeStyleCopy(const Zuv::TStyleBookDesignInfo& info, const QString& n1, const QString& n2)
{
    refreshPlatformStyle();
    std::unique_ptr<TZuvObject> copy;
    if (platformStyleRef_) {
        copy = Zuv::CloneStyleResource(platformStyleRef_, n1);
        if (!copy) copy = Zuv::CloneStyleResource(platformStyleRef_, n2);
    }
    if (!copy && info.Control) {
        // The control's own style, as the active style gives it.
        if (TZuvObject* active = TStyleManager::ActiveStyle(info.Control)) {
            const QString own = info.Control->StyleLookup.isEmpty() ? info.Control->GetDefaultStyleLookupName()
                                                                    : info.Control->StyleLookup;
            copy = Zuv::CloneStyleResource(active, own);
        }
    }
    if (!copy) return nullptr;
    TZuvObject* object = copy.release();
    if (auto* control = dynamic_cast<Zuv::TControl*>(object)) {
        // Alignment is removed first so that the layout does not override the size taken from the
        // control.
        control->SetAlign(Zuv::TAlignLayout::None);
        if (info.Control) control->SetBounds(0, 0, info.Control->Width(), info.Control->Height());
    }
    object->SetParent(DesignStyle());
    ObjectCreated(object);
    structure_->Reload();
    if (designer_) designer_->SelectComponent(object);
    return object;
}

// Gives each styled control inside the style its own copy of the style it uses, and points its
// lookup at that copy.
void TStyleController::createNestedStyles(TZuvObject* styleObject, const Zuv::TStyleBookDesignInfo& info)
{
    QList<TZuvObject*> descendants;
    collectDescendants(styleObject, descendants);
    for (TZuvObject* d : descendants) {
        auto* styled = dynamic_cast<Zuv::TStyledControl*>(d);
        if (!styled) continue;
        QString lookup = styled->StyleLookup;
        // Without a lookup the name comes from the class, less its first letter: TButton gives
        // "ButtonStyle".
        if (lookup.isEmpty()) lookup = TStyleController::ClassNameOf(styled).mid(1) + QStringLiteral("Style");
        const QString base = styleObject->StyleName + lookup;
        const QString name = designer_ ? designer_->UniqueName(base) : base;
        // A name already taken in the design style is skipped, so its existing style is neither
        // copied nor overwritten.
        if (!IsUniqueStyleName(DesignStyle(), name)) continue;
        if (TZuvObject* copy = makeStyleCopy(info, name, lookup)) {
            copy->StyleName = name;
            styled->StyleLookup = name;
            createNestedStyles(styled, info);
        }
    }
}

// Makes an editable style for the control described by the design info, or just selects it if the
// design style already has one under the target name.
void TStyleController::CreateCustomStyle()
{
    Zuv::TStyleBookDesignInfo info = designBook_->DesignInfo;
    // The info is worked on as a copy and written back on every exit, exceptions included, so
    // changes that the calls below make to DesignInfo do not last.
    auto writeBack = qScopeGuard([&] { designBook_->DesignInfo = info; });
    const QString target = StyleLookupFromDesignInfo(info);
    Zuv::TStyleCollectionItem* item = designBook_->CurrentItem();
    if (PlatformStyleDesigning()) {
        platformStyle_.reset();
        platformStyleRef_ = DesignStyle();
    } else if (item && !item->Platform.isEmpty() && (!IsPlatformOSPlatform(item->Platform) || CustomStyleDesigning())) {
        setPlatformStyle(LoadStyleResource(PlatformToResourceName(item->Platform)));
    } else if (info.Control) {
        TZuvObject* active = TStyleManager::ActiveStyle(info.Control);
        if (auto* d = dynamic_cast<Zuv::TStyleDescription*>(TStyleManager::FindStyleDescriptor(active)))
            AddNewPlatform(d->PlatformTarget);
    }
    TZuvObject* style = DesignStyle();
    if (style && !Zuv::FindStyleResource(style, target)) {
        if (TZuvObject* copy = makeStyleCopy(info, target, info.DefaultStyleLookup)) {
            if (info.CustomStyle) {
                // The lookup changes only after the copy is made, because makeStyleCopy may still
                // need the control's old one to find its source.
                copy->StyleName = GenerateCustomStyleName(info.ComponentName);
                if (info.Control) info.Control->StyleLookup = copy->StyleName;
            } else {
                copy->StyleName = info.DefaultStyleLookup;
                if (info.Control) info.Control->StyleLookup.clear();
            }
            // The nested names start with the copy's StyleName, so this must follow the naming
            // above.
            if (dynamic_cast<Zuv::TControl*>(copy)) createNestedStyles(copy, info);
            Modified();
        }
    }
    SelectByName(target);
}
