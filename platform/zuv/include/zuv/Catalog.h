// The library's component catalogue: every class a design package puts on
// the palette or binds an editor to, with its base.  Classes that carry
// behaviour of their own live in the other headers; the rest are plain
// classes here, declared by one table so that each has its own type, its
// base and its place in the class registry (the ZUV class group), and a
// later change can give any of them behaviour without moving it.
#pragma once

#include "zuv/BitmapLinks.h"
#include "zuv/Forms.h"
#include "zuv/Gestures.h"
#include "zuv/ImageList.h"
#include "zuv/Lang.h"
#include "zuv/Model3D.h"
#include "zuv/Objects3D.h"
#include "zuv/Shapes.h"

#include "loom/Classes.h"
#include "rtl/Export.h"

#include <QList>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

namespace Zuv {
// A style element drawn from a picture: SourceLookup names the style
// object holding the picture (in the same style, or one it links to from
// outside when no object of the style has that name); Source refers to the
// picture directly.  SourceLinks give, per display scale, the part of the
// picture drawn and its border that is not stretched.
class ZUV_EXPORT TCustomStyleObject : public TControl {
public:
    explicit TCustomStyleObject(TComponent* owner = nullptr) : TControl(owner) {}
    QString SourceLookup;
    QPointer<TImage> Source;
    TBitmapLinks SourceLinks;
    // Source when set; else the image of the style whose style name is
    // SourceLookup (searched from the top of the object's parents); null
    // when none.
    TImage* SourceImage() const;
    // The link for a display scale: that scale's, else the nearest one's;
    // null without links.
    static TBitmapLink* LinkForScale(const TBitmapLinks& links, double scale);
    // Draws the link's part of the picture into rect: the corners as they
    // are, the edges stretched one way, the middle both ways.
    static void DrawLink(TCanvas& canvas, const TBitmap& picture, const TBitmapLink& link, const TRectF& rect,
                         double opacity);

protected:
    void Paint(TCanvas& canvas) override;
};

// The links of a tinted style object's stages: its normal look and its
// pressed look.
class ZUV_EXPORT TTintedStages : public TPersistent {
public:
    explicit TTintedStages(TCustomStyleObject* owner) : owner_(owner) {}
    TCustomStyleObject* Owner() const { return owner_; }
    TBitmapLinks Normal;
    TBitmapLinks Pressed;

private:
    TCustomStyleObject* owner_;
};
} // namespace Zuv

// X(class, base): the plain classes, each after its base.
// clang-format off
#define ZUV_PLAIN_CLASSES(X)                                                                                           \
    /* menus, lists of actions and images, languages */                                                                \
    X(TMenuItem, TTextControl)                                                                                         \
    X(TMainMenu, TZuvObject)                                                                                           \
    X(TCustomPopupMenu, TZuvObject)                                                                                    \
    X(TPopupMenu, TCustomPopupMenu)                                                                                    \
    /* buttons and text controls */                                                                                    \
    X(TCustomButton, TTextControl)                                                                                     \
    X(TButton, TCustomButton)                                                                                          \
    X(TSpeedButton, TCustomButton)                                                                                     \
    X(TCustomCornerButton, TCustomButton)                                                                              \
    X(TCornerButton, TCustomCornerButton)                                                                              \
    X(TColorButton, TCustomButton)                                                                                     \
    X(TPopupBox, TCustomButton)                                                                                        \
    X(TCheckBox, TTextControl)                                                                                         \
    X(TRadioButton, TTextControl)                                                                                      \
    X(TGroupBox, TTextControl)                                                                                         \
    X(TLabel, TTextControl)                                                                                            \
    X(TExpander, TTextControl)                                                                                         \
    X(TDropTarget, TTextControl)                                                                                       \
    X(TTabItem, TTextControl)                                                                                          \
    /* styled controls */                                                                                              \
    X(TPanel, TStyledControl)                                                                                          \
    X(TCalloutPanel, TPanel)                                                                                           \
    X(TImageControl, TStyledControl)                                                                                   \
    X(TPathLabel, TStyledControl)                                                                                      \
    X(TProgressBar, TStyledControl)                                                                                    \
    X(TSmallScrollBar, TScrollBar)                                                                                     \
    X(TCustomTrack, TStyledControl)                                                                                    \
    X(TTrackBar, TCustomTrack)                                                                                         \
    X(TSwitch, TStyledControl)                                                                                         \
    X(TSplitter, TStyledControl)                                                                                       \
    X(TMenuBar, TStyledControl)                                                                                        \
    X(TStatusBar, TStyledControl)                                                                                      \
    X(TToolBar, TStyledControl)                                                                                        \
    X(TSizeGrip, TStyledControl)                                                                                       \
    X(TCustomScrollBox, TStyledControl)                                                                                \
    X(TScrollBox, TCustomScrollBox)                                                                                    \
    X(TVertScrollBox, TCustomScrollBox)                                                                                \
    X(THorzScrollBox, TCustomScrollBox)                                                                                \
    X(TFramedScrollBox, TCustomScrollBox)                                                                              \
    X(TFramedVertScrollBox, TCustomScrollBox)                                                                          \
    X(TPresentedScrollBox, TStyledControl)                                                                             \
    X(TCustomListBox, TScrollBox)                                                                                      \
    X(TListBox, TCustomListBox)                                                                                        \
    X(TColorListBox, TCustomListBox)                                                                                   \
    X(TCustomComboBox, TStyledControl)                                                                                 \
    X(TComboBox, TCustomComboBox)                                                                                      \
    X(TColorComboBox, TCustomComboBox)                                                                                 \
    X(TMemo, TStyledControl)                                                                                           \
    X(TEdit, TCustomEdit)                                                                                              \
    X(TCalendarEdit, TCustomEdit)                                                                                      \
    X(TClearingEdit, TCustomEdit)                                                                                      \
    X(TNumberBox, TCustomEdit)                                                                                         \
    X(TSpinBox, TCustomEdit)                                                                                           \
    X(TComboEdit, TCustomEdit)                                                                                         \
    X(TComboTrackBar, TCustomEdit)                                                                                     \
    X(TCustomTreeView, TScrollBox)                                                                                     \
    X(TTreeView, TCustomTreeView)                                                                                      \
    X(TPopup, TStyledControl)                                                                                          \
    X(TArcDial, TStyledControl)                                                                                        \
    X(TAniIndicator, TStyledControl)                                                                                   \
    X(TCalendar, TStyledControl)                                                                                       \
    X(TCustomDateTimeEdit, TStyledControl)                                                                             \
    X(TDateEdit, TCustomDateTimeEdit)                                                                                  \
    X(TTimeEdit, TCustomDateTimeEdit)                                                                                  \
    X(TImageViewer, TScrollBox)                                                                                        \
    X(TCustomGrid, TStyledControl)                                                                                     \
    X(TGrid, TCustomGrid)                                                                                              \
    X(TStringGrid, TCustomGrid)                                                                                        \
    X(THeader, TStyledControl)                                                                                         \
    X(TComboColorBox, TStyledControl)                                                                                  \
    /* items of item containers */                                                                                 \
    X(TListBoxItem, TTextControl)                                                                                  \
    X(TTilescapeUIListBoxItem, TListBoxItem)                                                                       \
    X(TListBoxGroupHeader, TListBoxItem)                                                                           \
    X(TListBoxGroupFooter, TListBoxItem)                                                                           \
    X(TListBoxHeader, TToolBar)                                                                                    \
    X(TSearchBox, TEdit)                                                                                           \
    X(TTreeViewItem, TTextControl)                                                                                 \
    X(THeaderItem, TTextControl)                                                                                   \
    X(TColumn, TStyledControl)                                                                                     \
    X(TStringColumn, TColumn)                                                                                      \
    X(TCheckColumn, TColumn)                                                                                       \
    X(TProgressColumn, TColumn)                                                                                    \
    X(TPopupColumn, TColumn)                                                                                       \
    X(TImageColumn, TColumn)                                                                                       \
    X(TDateColumn, TColumn)                                                                                        \
    X(TTimeColumn, TColumn)                                                                                        \
    X(TEditButton, TCustomButton)                                                                                  \
    X(TClearEditButton, TEditButton)                                                                               \
    X(TPasswordEditButton, TEditButton)                                                                            \
    X(TSearchEditButton, TEditButton)                                                                              \
    X(TEllipsesEditButton, TEditButton)                                                                            \
    X(TDropDownEditButton, TEditButton)                                                                            \
    X(TSpinEditButton, TEditButton)                                                                                \
    /* plain controls */                                                                                               \
    X(TMediaPlayerControl, TControl)                                                                                   \
    X(TBannerAd, TControl)                                                                                             \
    X(TPlotGrid, TControl)                                                                                             \
    X(TMagnifierGlass, TControl)                                                                                       \
    X(TBitmapTrackBar, TTrackBar)                                                                                      \
    X(THueTrackBar, TBitmapTrackBar)                                                                                   \
    X(TAlphaTrackBar, TBitmapTrackBar)                                                                                 \
    X(TBWTrackBar, TBitmapTrackBar)                                                                                    \
    X(TColorQuad, TControl)                                                                                            \
    X(TColorPicker, TControl)                                                                                          \
    X(TGradientEdit, TControl)                                                                                         \
    X(TColorBox, TControl)                                                                                             \
    X(TColorPanel, TControl)                                                                                           \
    X(TRoundRect, TShape)                                                                                              \
    X(TCircle, TEllipse)                                                                                               \
    X(TArc, TEllipse)                                                                                                  \
    X(TPie, TEllipse)                                                                                                  \
    X(TPaintBox, TControl)                                                                                             \
    X(TCalloutRectangle, TRectangle)                                                                                   \
    X(TSelection, TControl)                                                                                            \
    X(TSelectionPoint, TControl)                                                                                       \
    X(TScaledLayout, TControl)                                                                                         \
    X(TGridLayout, TControl)                                                                                           \
    X(TGridPanelLayout, TControl)                                                                                      \
    X(TFlowLayoutBreak, TControl)                                                                                      \
    X(TFlowLayout, TControl)                                                                                           \
    X(TWebBrowser, TControl)                                                                                           \
    X(TMapView, TControl)                                                                                              \
    /* style elements */                                                                                               \
    X(TStyleObject, TCustomStyleObject)                                                                                \
    X(TActiveStyleObject, TStyleObject)                                                                                \
    X(TTabStyleObject, TStyleObject)                                                                                   \
    X(TCheckStyleObject, TStyleObject)                                                                                 \
    X(TButtonStyleObject, TStyleObject)                                                                                \
    X(TSystemButtonObject, TButtonStyleObject)                                                                         \
    X(TTintedButtonStyleObject, TButtonStyleObject)                                                                    \
    X(TMaskedImage, TImage)                                                                                            \
    X(TActiveMaskedImage, TMaskedImage)                                                                                \
    X(TStyleTextObject, TText)                                                                                         \
    X(TActiveStyleTextObject, TStyleTextObject)                                                                        \
    X(TTabStyleTextObject, TStyleTextObject)                                                                           \
    X(TButtonStyleTextObject, TStyleTextObject)                                                                        \
    X(TActiveOpacityObject, TControl)                                                                                  \
    /* non-visual components */                                                                                        \
    X(TMediaPlayer, TZuvObject)                                                                                        \
    X(TCameraComponent, TZuvObject)                                                                                    \
    X(TOpenDialog, TCommonDialog)                                                                                      \
    X(TSaveDialog, TOpenDialog)                                                                                        \
    X(TPrintDialog, TCommonDialog)                                                                                     \
    X(TPageSetupDialog, TCommonDialog)                                                                                 \
    X(TPrinterSetupDialog, TCommonDialog)                                                                              \
    X(TMaterialBook, TZuvObject)                                                                                       \
    X(TMaterialSource, TZuvObject)                                                                                     \
    X(TColorMaterialSource, TMaterialSource)                                                                           \
    X(TTextureMaterialSource, TMaterialSource)                                                                         \
    X(TLightMaterialSource, TMaterialSource)                                                                           \
    X(TInAppPurchase, LoomComponent)                                                                                    \
    X(TAppAnalytics, LoomComponent)                                                                                     \
    X(TCustomAddressBook, LoomComponent)                                                                                \
    X(TAddressBook, TCustomAddressBook)                                                                                \
    X(TWindowsStore, LoomComponent)                                                                                     \
    /* 3D: lights, proxies, shapes and layers */                                                                       \
    X(TProxyObject, TControl3D)                                                                                        \
    X(TPlane, TCustomMesh)                                                                                             \
    X(TDisk, TCustomMesh)                                                                                              \
    X(TCube, TCustomMesh)                                                                                              \
    X(TSphere, TCustomMesh)                                                                                            \
    X(TCylinder, TCustomMesh)                                                                                          \
    X(TRoundCube, TCustomMesh)                                                                                         \
    X(TCone, TCustomMesh)                                                                                              \
    X(TGrid3D, TShape3D)                                                                                               \
    X(TStrokeCube, TShape3D)                                                                                           \
    X(TExtrudedShapeObject3D, TShape3D)                                                                                \
    X(TText3D, TExtrudedShapeObject3D)                                                                                 \
    X(TPath3D, TExtrudedShapeObject3D)                                                                                 \
    X(TRectangle3D, TExtrudedShapeObject3D)                                                                            \
    X(TEllipse3D, TExtrudedShapeObject3D)                                                                              \
    X(TLayout3D, TCustomLayer3D)                                                                                       \
    X(TBufferLayer3D, TCustomLayer3D)                                                                                  \
    X(TSplitter3D, TControl3D)                                                                                         \
    X(TSolidLayer3D, TCustomLayer3D)                                                                                   \
    X(TImage3D, TCustomLayer3D)                                                                                        \
    X(TLayer3D, TCustomLayer3D)                                                                                        \
    X(TTextLayer3D, TCustomLayer3D)                                                                                    \
    /* actions */                                                                                                      \
    X(TAction, TCustomAction)                                                                                          \
    X(TControlAction, TCustomAction)                                                                                   \
    X(TValueRangeAction, TCustomAction)                                                                                \
    X(TFileExit, TCustomAction)                                                                                        \
    X(TFileHideApp, TCustomAction)                                                                                     \
    X(TFileHideAppOthers, TFileHideApp)                                                                                \
    X(TWindowClose, TCustomAction)                                                                                     \
    X(TViewAction, TCustomAction)                                                                                      \
    X(TVirtualKeyboard, TCustomAction)                                                                                 \
    X(TChangeTabAction, TCustomAction)                                                                                 \
    X(TNextTabAction, TChangeTabAction)                                                                                \
    X(TPreviousTabAction, TChangeTabAction)                                                                            \
    X(TPhoneCallAction, TCustomAction)                                                                                 \
    X(TTakePhotoFromLibraryAction, TCustomAction)                                                                      \
    X(TTakePhotoFromCameraAction, TCustomAction)                                                                       \
    X(TShowShareSheetAction, TCustomAction)                                                                            \
    X(TMediaPlayerAction, TCustomAction)                                                                               \
    X(TMediaPlayerStart, TMediaPlayerAction)                                                                           \
    X(TMediaPlayerStop, TMediaPlayerAction)                                                                            \
    X(TMediaPlayerPlayPause, TMediaPlayerAction)                                                                       \
    X(TMediaPlayerCurrentTime, TMediaPlayerAction)                                                                     \
    X(TMediaPlayerVolume, TMediaPlayerAction)                                                                          \
    /* persistent parts the editors are bound to */                                                                    \
    X(TColorKey, LoomPersistent)                                                                                        \
    X(TMeshData, LoomPersistent)                                                                                        \
    X(TListBoxItemStyleDefaults, LoomPersistent)
// clang-format on

// The animations that step nothing yet, each a TAnimation.
// clang-format off
#define ZUV_ANIMATION_CLASSES(X)                                                                                       \
    X(TGradientAnimation) X(TRectAnimation) X(TBitmapAnimation) X(TBitmapListAnimation) X(TColorKeyAnimation)          \
    X(TFloatKeyAnimation) X(TPathAnimation)
// clang-format on

// The effects, each a plain TEffect.
// clang-format off
#define ZUV_EFFECT_CLASSES(X)                                                                                          \
    X(TShadowEffect) X(TBlurEffect) X(TGlowEffect) X(TInnerGlowEffect) X(TBevelEffect) X(TReflectionEffect)           \
    X(TRippleEffect) X(TSwirlEffect) X(TMagnifyEffect) X(TSmoothMagnifyEffect) X(TBandsEffect) X(TWaveEffect)          \
    X(TWrapEffect) X(TBandedSwirlEffect) X(TPinchEffect) X(TTilerEffect) X(TPixelateEffect) X(TEmbossEffect)           \
    X(TSharpenEffect) X(TToonEffect) X(TSepiaEffect) X(TPaperSketchEffect) X(TPencilStrokeEffect) X(TFillEffect)       \
    X(TFillRGBEffect) X(TNormalBlendEffect) X(THueAdjustEffect) X(TContrastEffect) X(TBloomEffect) X(TGloomEffect)     \
    X(TInvertEffect) X(TMonochromeEffect) X(TColorKeyAlphaEffect) X(TMaskToAlphaEffect)                                \
    X(TBandedSwirlTransitionEffect) X(TBlindTransitionEffect) X(TBloodTransitionEffect) X(TCircleTransitionEffect)     \
    X(TMagnifyTransitionEffect) X(TCrumpleTransitionEffect) X(TDissolveTransitionEffect) X(TDropTransitionEffect)      \
    X(TFadeTransitionEffect) X(TBrightTransitionEffect) X(TPixelateTransitionEffect) X(TBlurTransitionEffect)          \
    X(TWiggleTransitionEffect) X(TShapeTransitionEffect) X(TRippleTransitionEffect)                                    \
    X(TRotateCrumpleTransitionEffect) X(TSaturateTransitionEffect) X(TSlideTransitionEffect)                           \
    X(TSwirlTransitionEffect) X(TWaterTransitionEffect) X(TWaveTransitionEffect) X(TLineTransitionEffect)              \
    X(TAffineTransformEffect) X(TPerspectiveTransformEffect) X(TCropEffect) X(TGaussianBlurEffect)                     \
    X(TBoxBlurEffect) X(TDirectionalBlurEffect) X(TRadialBlurEffect) X(TSwipeTransitionEffect) X(TRasterEffect)
// clang-format on

namespace Zuv {

// Loom's bases of the classes outside the library's tree.
using LoomComponent = ::TComponent;
using LoomPersistent = ::TPersistent;

// A master pane shown as a drawer, popover, docked panel or navigation
// pane.  The presenter of the mode is made when the mode is set or the
// control is loaded; before that there is none.
enum class TMultiViewMode { PlatformBehaviour, Panel, Popover, Drawer, Custom, NavigationPane };
class ZUV_EXPORT TMultiViewPresentation {
public:
    virtual ~TMultiViewPresentation() = default;
    virtual QString DisplayName() const = 0;
    // The designer may show and hide the master pane in this mode.
    virtual bool CanShowHideInDesignTime() const = 0;
};
class ZUV_EXPORT TMultiView : public TStyledControl {
public:
    explicit TMultiView(TComponent* owner = nullptr);
    ~TMultiView() override;
    TMultiViewMode Mode() const { return mode_; }
    void SetMode(TMultiViewMode mode);
    TMultiViewPresentation* Presenter() const { return presenter_.get(); }
    bool IsShowed() const { return showed_; }
    void ShowMaster() { showed_ = true; }
    void HideMaster() { showed_ = false; }
    void Loaded() override;

private:
    void makePresenter();
    TMultiViewMode mode_ = TMultiViewMode::PlatformBehaviour;
    std::unique_ptr<TMultiViewPresentation> presenter_;
    bool showed_ = false;
};

// Actions and their lists: what an action shows, and the list it is in.
class TCustomActionList;
class ZUV_EXPORT TCustomAction : public LoomComponent {
public:
    using LoomComponent::LoomComponent;
    QString Category;
    QString Text;
    // A short and a long hint, separated by "|".
    QString Hint;
    int ImageIndex = -1;
    QPointer<TCustomActionList> ActionList;
    bool Checked = false;
    bool Enabled = true;
    bool Visible = true;
    int HelpContext = 0;
    // Key and modifiers as the class library packs them (0: none).
    int ShortCut = 0;
    // Bit masks of the platforms and processor architectures the action
    // is not offered on (bit i: platform or architecture number i).
    quint32 UnsupportedPlatforms = 0;
    quint32 UnsupportedArchitectures = 0;
    // The text shown instead of the standard one (empty: the standard).
    QString CustomText;
};
class ZUV_EXPORT TCustomActionList : public LoomComponent {
public:
    using LoomComponent::LoomComponent;
    // The images the actions' ImageIndex points into (null: none).
    QPointer<TCustomImageList> Images;
    // The actions of the list's owner that joined the list, in creation order.
    QList<TCustomAction*> Actions() const;
    void AddAction(TCustomAction* action);
};
class ZUV_EXPORT TActionList : public TCustomActionList {
public:
    using TCustomActionList::TCustomActionList;
};

// A picture of an image list: the list and the index of its image.  With
// AutoHide (the default) the glyph shows exactly when the list has that
// image, so its Visible is not the person's to set.
class ZUV_EXPORT TGlyph : public TControl {
public:
    using TControl::TControl;
    bool AutoHide = true;
    QPointer<TCustomImageList> Images;
    int ImageIndex = -1;
};

// A one-line text box: its text is drawn over its style.
class ZUV_EXPORT TCustomEdit : public TStyledControl {
public:
    using TStyledControl::TStyledControl;
    QString Text;

protected:
    void Paint(TCanvas& canvas) override;
};

// Tabs: the TTabItem children in order and the index of the one shown
// (-1: none).
class ZUV_EXPORT TTabControl : public TStyledControl {
public:
    using TStyledControl::TStyledControl;
    int TabIndex = -1;
    int TabCount() const;
    TControl* Tab(int index) const;
    // The tab at TabIndex; null when there is none.
    TControl* ActiveTab() const;
    // Shows that tab (null or not a tab of this control: none).
    void SetActiveTab(TControl* tab);
};

// A named brush of a form that resource brushes refer to (by style name).
class ZUV_EXPORT TBrushObject : public TZuvObject {
public:
    using TZuvObject::TZuvObject;
    TBrush Brush{TBrushKind::Solid, TAlphaColors::White, this};
};

// The base of the library's standard dialogs: Execute shows the dialog and
// answers whether the user accepted it.
class ZUV_EXPORT TCommonDialog : public TZuvObject {
public:
    using TZuvObject::TZuvObject;
    virtual bool Execute() { return false; }
};

#define ZUV_DECLARE_PLAIN_CLASS(Name, Base)                                                                            \
    class ZUV_EXPORT Name : public Base {                                                                              \
    public:                                                                                                            \
        using Base::Base;                                                                                              \
    };
#define ZUV_DECLARE_EFFECT_CLASS(Name) ZUV_DECLARE_PLAIN_CLASS(Name, TEffect)
#define ZUV_DECLARE_ANIMATION_CLASS(Name)                                                                              \
    class ZUV_EXPORT Name : public TAnimation {                                                                        \
    public:                                                                                                            \
        using TAnimation::TAnimation;                                                                                  \
                                                                                                                       \
    protected:                                                                                                         \
        void ProcessAnimation(double) override {}                                                                      \
    };
ZUV_PLAIN_CLASSES(ZUV_DECLARE_PLAIN_CLASS)

// A style element whose picture takes a tint; its stages have links of
// their own.
class ZUV_EXPORT TTintedStyleObject : public TStyleObject {
public:
    using TStyleObject::TStyleObject;
    TTintedStages Stages{this};
};
ZUV_ANIMATION_CLASSES(ZUV_DECLARE_ANIMATION_CLASS)
ZUV_EFFECT_CLASSES(ZUV_DECLARE_EFFECT_CLASS)
#undef ZUV_DECLARE_ANIMATION_CLASS
#undef ZUV_DECLARE_EFFECT_CLASS
#undef ZUV_DECLARE_PLAIN_CLASS

// The gesture classes are in zuv/Gestures.h.

// The catalogue's class of that name (case-insensitive), whichever group is
// active; null when it has none.  RegisterZuvClasses registers them all.
ZUV_EXPORT TPersistentClass FindCatalogClass(const QString& className);
// Every catalogue class, in table order.
ZUV_EXPORT QList<TPersistentClass> CatalogClasses();
// The dynamic type of the class's objects, for palette registrations; null
// for a class of no catalogue.
ZUV_EXPORT const std::type_info* CatalogType(TPersistentClass cls);

// Registered by RegisterZuvClasses and unregistered with the library's
// classes (Registration.cpp).
void RegisterCatalogClasses();
void UnregisterCatalogClasses();

// ---- item containers ---------------------------------------------------------------------------------------

// A control whose items are designed components: list and combo boxes,
// tree views and tree items, menus and menu items, headers, tab controls,
// grids and edits.  Its items are its children in order.
class ZUV_EXPORT IItemsContainer {
public:
    virtual ~IItemsContainer() = default;
    virtual int GetItemsCount() const = 0;
    virtual TZuvObject* GetItem(int index) const = 0;
    virtual TZuvObject* GetObject() const = 0;
};
// The object's item container; null when it is none.
ZUV_EXPORT std::unique_ptr<IItemsContainer> ItemsContainerOf(TPersistent* object);

// The grid column classes the library registers, in order.
ZUV_EXPORT QList<TPersistentClass> RegisteredColumns();

} // namespace Zuv
