// The style designer's controller: one edit of one ZUV style book.  It keeps
// a working copy of the book (TDesignBook), so that nothing reaches the book
// until the person applies or saves; it makes and wires the designer's
// pieces (structure model, design form, toolbar, preview), switches between
// the book's per-platform styles, makes custom styles for the control the
// form designer asked for, loads, merges and saves style files, pastes from
// the component clipboard, follows the host's design notifications and
// keeps three view settings.
//
// The pieces are made through slots (TStyleDesignerParts): the units that
// draw the structure tree, the design form, the toolbar and the preview
// install their makers there; a slot left empty gets a plain piece that
// keeps what it is told (an empty widget, no tree).
//
// Ownership of the pieces: the controller owns each piece object.  The
// widgets of the toolbar, the preview and the design form's window are
// parented to the view's frame when it comes (SetFrame) and go with it;
// the host frees the frame before it lets go of the view, so a piece keeps
// its widget in a QPointer and must not assume it outlives the frame.
#pragma once

#include "mdstyleeditor/Export.h"
#include "mdstyleeditor/ZuvStyleContainer.h"

#include "hostcore/Registrations.h"
#include "hostdesign/ComponentRoot.h"
#include "hostdesign/GraphModel.h"
#include "hostdesign/PropertyEditors.h"
#include "rtl/Interfaces.h"
#include "zuv/Objects.h"
#include "zuv/Shapes.h"
#include "zuv/Styles.h"

#include <QHash>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class QSplitter;
class QWidget;
class TStyleController;

// ---- the pieces' slots -----------------------------------------------------------------------------

// The structure-view model of the style being edited.
struct IStyleStructure {
    virtual ~IStyleStructure() = default;
    // The style the tree shows (null: none).
    virtual void SetStyle(TZuvObject* style) = 0;
    // The style's objects changed: the tree is made again.
    virtual void Reload() = 0;
    // What the view hands the host's structure view (null: no tree).
    virtual IPtr<IOTAStructureContext> StructureContext() = 0;
    // The Structure view shows the context now: the tree takes the
    // designer's selection.
    virtual void ContextShown() {}
};

// The design form: shows the design style's root and its selected
// top-level style object, and keeps its own selection.
struct IStyleDesignForm {
    virtual ~IStyleDesignForm() = default;
    // The style shown (null: nothing).
    virtual void SetRoot(TZuvObject* root) = 0;
    virtual TZuvObject* Root() = 0;
    // The object selected on the form (null: none), and selecting one.
    virtual TZuvObject* Selected() = 0;
    virtual void SetSelected(TZuvObject* object) = 0;
    // Puts a new object under the selected one (the root without one),
    // centred, and selects it.
    virtual void InsertObject(TZuvObject* object) = 0;
    // While locked the form does not follow selection changes.
    virtual void LockSelection() = 0;
    virtual void UnlockSelection() = 0;
    // The host designer's selection changed.
    virtual void DesignerSelectionChanged(const IPtr<IDesignerSelections>& selection) = 0;
    // The selection frame follows the selected object again.
    virtual void RealignSelection() = 0;
    // The form's window, which the container embeds.
    virtual QWidget* Window() = 0;
    virtual void Show() = 0;
    // The container holds the window now (the form takes drops).
    virtual void ContainerCreated() = 0;
    // The design scale (1: 100 %) and background (0 chessboard, 1 black,
    // 2 white).
    virtual double Scale() = 0;
    virtual void SetScale(double scale) = 0;
    virtual int Background() = 0;
    virtual void SetBackground(int background) = 0;
};

// The toolbar over the design area.
struct IStyleDesignerToolbar {
    virtual ~IStyleDesignerToolbar() = default;
    virtual QWidget* Widget() = 0;
    // The book's platforms changed (added, deleted, another made current).
    virtual void RefreshPlatforms() = 0;
};

// The preview pane on the right.
struct IStyleDesignerPreview {
    virtual ~IStyleDesignerPreview() = default;
    virtual QWidget* Widget() = 0;
    // The style changed: the samples are drawn again.
    virtual void UpdatePreview() = 0;
};

// The makers of the pieces; each is called once when a controller is made,
// with the controller (its DesignBook and DesignStyle are set).
struct TStyleDesignerParts {
    std::function<std::unique_ptr<IStyleStructure>(TStyleController&)> CreateStructure;
    std::function<std::unique_ptr<IStyleDesignForm>(TStyleController&)> CreateDesignForm;
    std::function<std::unique_ptr<IStyleDesignerToolbar>(TStyleController&)> CreateToolbar;
    std::function<std::unique_ptr<IStyleDesignerPreview>(TStyleController&)> CreatePreview;
};

namespace kx {
// Installs the makers that are set in `parts` (empty members leave the
// installed ones alone) while the handle lives; letting go of it puts back
// what was there before.
[[nodiscard]] MDSTYLEEDITOR_EXPORT RegistrationHandle setStyleDesignerParts(const TStyleDesignerParts& parts);
MDSTYLEEDITOR_EXPORT const TStyleDesignerParts& styleDesignerParts();
} // namespace kx

// ---- the working copy ------------------------------------------------------------------------------

// The working copy of a style book: not found by style lookups, never
// changes its current item by itself.
class MDSTYLEEDITOR_EXPORT TDesignBook : public Zuv::TStyleBook {
public:
    explicit TDesignBook(Zuv::TStyleBook* styleBook);
    Zuv::TStyleBook* StyleBook() const { return styleBook_; }
    void SetStyleBook(Zuv::TStyleBook* book) { styleBook_ = book; }
    TZuvObject* CustomFindStyleResource(const QString&) override { return nullptr; }
    // The edited book's items, written and read into the copy; the copy's
    // current item follows the book's.
    void CopyFromStyleBook();
    // The copy's items into the edited book; the book's current index is
    // put back, also when an error passes.
    void CopyToStyleBook();

private:
    QPointer<Zuv::TStyleBook> styleBook_;
};

// Answers every platform: set as the supported-platform hook around every
// style load of the designer.
MDSTYLEEDITOR_EXPORT bool IgnorePlatformTarget(const QString& platform);

// ---- the controller --------------------------------------------------------------------------------

class MDSTYLEEDITOR_EXPORT TStyleController : public TInterfacedObject,
                                              public IDesignNotification,
                                              public IFreeNotification {
public:
    KX_INTERFACES(IDesignNotification, IFreeNotification)
    // The style index is carried for the caller; the edit starts on the
    // book's current item.
    TStyleController(Zuv::TStyleBook* styleBook, int styleIndex, const IPtr<IDesigner>& designer);
    ~TStyleController() override;
    int StyleIndex() const { return styleIndex_; }

    void RegisterNotifiers();
    void UnregisterNotifiers();
    // Places the pieces in the view's frame: toolbar on top, preview on the
    // right with the splitter, the design area filling the rest.
    void SetFrame(QWidget* frame);
    void Activate();
    void Deactivate();
    // Asks the host to close the view (offering only Yes and No).
    void CloseDesigner();

    // Platforms.
    void ChangePlatform(const QString& newPlatform);
    void AddNewPlatform(const QString& platform);
    void DeletePlatform();
    bool PlatformExists(const QString& platform) const;
    void Clear();
    // Style files and styles.
    void CreateStyle();
    void LoadStyle(const QString& fileName);
    void AddStyle(const QString& fileName);
    void SaveStyle(const QString& fileName);
    // Apply, save, ignore.
    void ApplyStyle();
    void SaveChanges();
    void IgnoreChanges();
    void Modified();
    // Custom styles.
    void CreateCustomStyle();
    bool CustomStyleDesigning() const;
    bool PlatformStyleDesigning() const;
    void PasteFromClipboard();
    void ActivateDesignStyle(TZuvObject* style);
    void LockInsertion() { ++lockInsertion_; }
    void UnlockInsertion() { --lockInsertion_; }
    void LoadState();
    void SaveState();
    // The settings key ("" without a designer).
    QString RegistryKey() const;

    // Naming.
    static QString GenerateStyleName(const QString& className, int n);
    static QString CreateUniqueStyleName(TZuvObject* parent, const QString& className);
    static bool IsUniqueStyleName(TZuvObject* parent, const QString& name);
    QString GenerateCustomStyleName(const QString& componentName) const;
    QString StyleLookupFromDesignInfo(const Zuv::TStyleBookDesignInfo& info) const;
    void ObjectCreated(TZuvObject* obj);
    // "Cannot find style resource for %s" when no registered resource is
    // made for the platform.
    QString PlatformToResourceName(const QString& platform);
    static bool IsPlatformOSPlatform(const QString& platform);
    // A new copy of a registered style resource, loaded whatever platform
    // it is made for (the hook is reset afterwards, also on error).
    static std::unique_ptr<TZuvObject> LoadStyleResource(const QString& resourceName);
    bool HaveCustomPlatform() const;
    bool HasExternalLink() const;
    // Takes the owner component away from the object and all below it:
    // objects that enter the design style belong to its tree alone.
    static void StripOwners(TZuvObject* object);
    // The registered class name of a component ("" for none).
    static QString ClassNameOf(const TComponent* component);
    // Selects the design style's object of that style name in the designer.
    void SelectByName(const QString& styleName);

    bool Active() const { return active_; }
    const IPtr<IDesigner>& Designer() const { return designer_; }
    Zuv::TStyleBook* StyleBook() const { return styleBook_; }
    TDesignBook* DesignBook() const { return designBook_.get(); }
    TZuvObject* DesignStyle() const;
    TZuvObject* PlatformStyle() const { return platformStyleRef_; }
    bool IsModified() const { return modified_; }
    IStyleStructure* Structure() const { return structure_.get(); }
    IStyleDesignForm* DesignForm() const { return designForm_.get(); }
    IStyleDesignerToolbar* Toolbar() const { return toolbar_.get(); }
    IStyleDesignerPreview* Preview() const { return preview_.get(); }
    TStyleDesignerContainer* Container() const { return container_; }

    // Width of the preview pane, shared by all edits.
    static int PreviewWidth;

    // IDesignNotification
    void ItemDeleted(const IPtr<IDesigner>&, TPersistent*) override {}
    void ItemInserted(const IPtr<IDesigner>& designer, TPersistent* item) override;
    void ItemsModified(const IPtr<IDesigner>& designer) override;
    void SelectionChanged(const IPtr<IDesigner>& designer, const IPtr<IDesignerSelections>& selection) override;
    void DesignerOpened(const IPtr<IDesigner>&, bool) override {}
    void DesignerClosed(const IPtr<IDesigner>& designer, bool goingDormant) override;
    // IFreeNotification
    void FreeNotification(TZuvObject* object) override;

private:
    void refreshToolbar();
    void showStructure();
    void hideStructure();
    void setPlatformStyle(std::unique_ptr<TZuvObject> style);
    std::unique_ptr<TZuvObject> loadStyleFile(const QString& fileName);
    void assignStyle(std::unique_ptr<TZuvObject> root);
    void appendStyle(std::unique_ptr<TZuvObject> root);
    TZuvObject* makeStyleCopy(const Zuv::TStyleBookDesignInfo& info, const QString& n1, const QString& n2);
    void createNestedStyles(TZuvObject* styleObject, const Zuv::TStyleBookDesignInfo& info);
    void refreshPlatformStyle();

    QPointer<Zuv::TStyleBook> styleBook_;
    int styleIndex_ = -1;
    // The book whose free notification this edit hears (null once gone).
    TZuvObject* watchedBook_ = nullptr;
    std::unique_ptr<TDesignBook> designBook_;
    IPtr<IDesigner> designer_;
    std::unique_ptr<IStyleStructure> structure_;
    std::unique_ptr<IStyleDesignForm> designForm_;
    std::unique_ptr<IStyleDesignerToolbar> toolbar_;
    std::unique_ptr<IStyleDesignerPreview> preview_;
    QPointer<QSplitter> splitter_;
    QPointer<TStyleDesignerContainer> container_;
    // The platform style custom styles are copied from: the design style
    // itself (not owned) or a style resource (owned).
    TZuvObject* platformStyleRef_ = nullptr;
    std::unique_ptr<TZuvObject> platformStyle_;
    QHash<QString, QString> platformResources_;
    kx::RegistrationHandle notification_;
    int lockInsertion_ = 0;
    bool active_ = false;
    bool modified_ = false;
    QPointer<TZuvObject> saveSelected_;
    // What the Structure view showed before the style's tree.
    IPtr<IOTAStructureContext> structureBefore_;
};
