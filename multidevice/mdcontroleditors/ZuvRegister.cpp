// The package's registration: the palette, the editors, the property
// categories, the actions and the hooks that let the library run inside the
// host, in one fixed order; and what the unit's initialization installs and
// its finalization takes away again.
#include "mdcontroleditors/ZuvReg.h"

#include "MdControlEditorsLog.h"
#include "mdcontroleditors/ZuvActnRes.h"
#include "mdcontroleditors/ZuvAnimationEditors.h"
#include "mdcontroleditors/ZuvBitmapEditors.h"
#include "mdcontroleditors/ZuvCommonEditors.h"
#include "mdcontroleditors/ZuvDsnConst.h"
#include "mdcontroleditors/ZuvEditorItems.h"
#include "mdcontroleditors/ZuvEditorMultiView.h"
#include "mdcontroleditors/ZuvImageListDesigner.h"
#include "mdcontroleditors/ZuvStyleLookup.h"
#include "zuv/ListView.h"

#include "mdformdesigner/ZuvEditors.h"
#include "mdformdesigner/ZuvIcons.h"

#include "hostcore/RegistrationList.h"
#include "hostdesign/DesignRegistry.h"
#include "hostdesign/HostStrings.h"
#include "hostdesign/PaletteWindow.h"
#include "hostdesign/PropertyCategories.h"
#include "loom/Component.h"
#include "rtl/PackageResources.h"
#include "zuv/DesignHooks.h"
#include "zuv/Registration.h"

#include <QFile>
#include <QPointer>

using namespace Zuv;

// ---- the overlay icon -------------------------------------------------------------------------------------

TBitmap* TPresentedControlBehavior::GetOverlayIcon()
{
    // The package's own picture, looked up in the package's resources;
    // none when the package carries none.
    QFile file(kx::packageResourcePath(QStringLiteral("mdcontroleditors"), QString::fromLatin1(kx::rtRcData),
                                       QStringLiteral("PRESENTATIONICON")));
    // The path resolves only while the package's resources are registered, between
    // initialization() and finalization(). A missing file and undecodable data both end in null.
    // On success each call decodes the picture again and returns a new bitmap that nothing here
    // keeps a pointer to.
    if (!file.open(QIODevice::ReadOnly)) return nullptr;
    QImage image;
    if (!image.loadFromData(file.readAll())) return nullptr;
    auto* bitmap = new TBitmap;
    bitmap->SetImage(image);
    return bitmap;
}

// Only declared here. initialization() passes this array to the resource registration, and the
// picture lookup above depends on that.
alignas(16) extern const unsigned char kx_mdcontroleditors_resources[];

namespace ZuvReg {

namespace {

// Holds the undo handle of each registration Register makes. A registration whose handle is not
// appended here would outlast finalization(), which resets this list before it puts the hooks
// back.
kx::RegistrationList gRegistrations;
// The presented controls' design-time behaviour service.
kx::RegistrationHandle gBehaviorService;

// What Register and the initialization replaced, put back when the unit
// finalizes (the hooks point into this package's code).
struct Installed {
    // The flags say whether a value was saved, which the saved value cannot tell by itself: a
    // previous hook may well be empty, and an empty one must still be put back.
    bool gestureHook = false;
    TGestureManager::TDesignerHook previousGestureHook;
    bool hwndProc = false;
    TApplicationHWNDProc previousHwndProc;
    // A QPointer turns null when the application object is destroyed, so finalization() can tell
    // that there is no longer an object to restore into.
    QPointer<Zuv::TApplication> application;
    std::function<bool()> previousHostApplication;
    bool paletteIcons = false;
    TPaletteIconSource previousPaletteIcons;
    // Presentation proxies: the key and the proxy that was there (null: none).
    struct Proxy {
        // Exactly one of the two keys is filled, and finalization() tests this one to choose
        // between the factory's two kinds of key.
        QString controlClass; // empty: by presentation name
        QString presentationName;
        TPresentationProxyClass previous = nullptr;
    };
    // Grows by one entry per replaced proxy, in table order.
    QList<Proxy> proxies;
};

// The state shared by Register, initialization() and finalization(). As a function-local static it
// is built on first use, so it does not depend on the order in which static objects of other units
// are constructed.
Installed& installed()
{
    static Installed i;
    return i;
}

// Turns a failed lookup into an exception, so no null class reaches the registry from here. A
// throw leaves Register at that point; what was registered before it stays in gRegistrations until
// finalization(). Arguments are evaluated before the call, so one unknown class on a palette line
// keeps that whole line from being registered.
TPersistentClass zuvClass(const char* name)
{
    TPersistentClass cls = FindZuvClass(QString::fromLatin1(name));
    if (!cls)
        throw EDesignRegistrationError(QStringLiteral("mdcontroleditors: no ZUV class %1").arg(QLatin1String(name)));
    return cls;
}

// A palette entry of a ZUV class: its record and the type of its objects.
#define C(Name)                                                                                                        \
    TComponentClassEntry { zuvClass(#Name), &typeid(Zuv::Name) }
// The class record alone, for calls that need no object type. Both macros build the name from the
// token, so K(TEdit) looks up "TEdit"; C also requires that Zuv::TEdit exists as a C++ type.
#define K(Name) zuvClass(#Name)

// This helper and the ones below differ only in the registry call. Each appends the returned
// handle to gRegistrations, which is what makes the registration reversible.
void palette(const QString& page, std::vector<TComponentClassEntry> classes)
{
    gRegistrations << kx::addComponents(page, classes);
}

void componentEditor(TPersistentClass cls, TComponentEditorClass editor)
{
    gRegistrations << kx::addComponentEditor(cls, editor);
}

// The type is matched by its name as text, so the compiler does not check it. The owner may be
// null, as it is for types such as TBrush that are registered without an owner class.
void propertyEditor(const char* type, TPersistentClass owner, const char* name, TPropertyEditorClass editor)
{
    gRegistrations << kx::addPropertyEditor(QString::fromLatin1(type), owner, QString::fromLatin1(name), editor);
}

void selectionEditor(TPersistentClass cls, TSelectionEditorClass editor)
{
    gRegistrations << kx::addSelectionEditor(cls, editor);
}

void categories(const QString& category, const QStringList& filters)
{
    gRegistrations << kx::addPropertiesInCategory(category, filters);
}

// The resource class may be null. Where it is given, it is the standard actions class, which
// Register puts in the class registry before the first call that passes it.
void actions(const QString& category, std::vector<TComponentClassEntry> classes, TPersistentClass resource)
{
    gRegistrations << kx::addActions(category, classes, resource);
}

} // namespace

// ---- Register ----------------------------------------------------------------------------------------------

void Register()
{
    // The root class of the library. It anchors the class group started next and later serves as
    // the owner for editors meant for the library's objects in general.
    TPersistentClass zuvObject = ZuvObjectClass();
    StartClassGroup(zuvObject);
    // The lookups below are the ZUV group's; the host's own lookups get
    // back the group they had when Register ends, however it ends.
    TZuvClassGroupScope group;

    palette(srStandard, {C(TMainMenu), C(TPopupMenu)});
    palette(srStandard, {C(TActionList)});
    palette(srStandard, {C(TLang)});
    palette(srStandard, {C(TStyleBook)});
    palette(srStandard, {C(TButton)});
    palette(srStandard, {C(TCheckBox), C(TRadioButton), C(TGroupBox), C(TPopupBox)});
    palette(srStandard, {C(TPanel), C(TCalloutPanel), C(TLabel), C(TImageControl), C(TPathLabel), C(TProgressBar),
                         C(TScrollBar), C(TSmallScrollBar), C(TExpander), C(TTrackBar), C(TSwitch), C(TSplitter)});
    palette(srStandard, {C(TMenuBar), C(TStatusBar), C(TToolBar)});
    palette(srStandard, {C(TSizeGrip)});
    palette(srStandard, {C(TListBox), C(TComboBox), C(TMemo), C(TEdit), C(TTreeView), C(TListView)});
    palette(srStandard, {C(TPopup)});
    palette(srAdditional, {C(TSpeedButton), C(TCornerButton), C(TArcDial), C(TAniIndicator), C(TMediaPlayer),
                           C(TMediaPlayerControl), C(TCameraComponent), C(TBannerAd)});
    // These two classes go through addNoIcon and appear in none of the palette calls here. Their
    // handle is kept like the others.
    gRegistrations << kx::addNoIcon({C(TCalendarEdit), C(TClearingEdit)});
    palette(srAdditional, {C(TCalendar), C(TDateEdit), C(TTimeEdit), C(TDropTarget), C(TImageViewer), C(TNumberBox),
                           C(TSpinBox), C(TComboEdit), C(TComboTrackBar), C(TPlotGrid), C(TMagnifierGlass)});
    palette(SGridsColumns, {C(TGrid), C(TStringGrid), C(THeader)});
    palette(srCommonControls, {C(TTabControl), C(TMultiView)});
    palette(SAnimations,
            {C(TColorAnimation), C(TGradientAnimation), C(TFloatAnimation), C(TRectAnimation), C(TBitmapAnimation),
             C(TBitmapListAnimation), C(TColorKeyAnimation), C(TFloatKeyAnimation), C(TPathAnimation)});
    palette(SColors,
            {C(THueTrackBar), C(TAlphaTrackBar), C(TBWTrackBar), C(TColorQuad), C(TColorPicker), C(TGradientEdit),
             C(TColorBox), C(TColorPanel), C(TComboColorBox), C(TColorButton), C(TColorComboBox), C(TColorListBox)});
    componentEditor(K(TColorButton), &ZuvEditors::TForceOnClickEditor::Class);
    componentEditor(K(TSwitch), &ZuvEditors::TForceOnSwitchEditor::Class);
    {
        // The list is filled by a macro that applies ZUV_REG_EFFECT to each class named in
        // ZUV_EFFECT_CLASSES, so a class added there reaches the palette without a change here.
        // The whole list is built before the palette call, so a failed lookup registers no effect
        // at all.
        std::vector<TComponentClassEntry> effects;
#define ZUV_REG_EFFECT(Name) effects.push_back(C(Name));
        ZUV_EFFECT_CLASSES(ZUV_REG_EFFECT)
#undef ZUV_REG_EFFECT
        palette(SEffects, effects);
    }
    palette(SViewports, {C(TViewport3D)});
    palette(SDialogs, {C(TOpenDialog), C(TSaveDialog), C(TPrintDialog), C(TPageSetupDialog), C(TPrinterSetupDialog)});
    palette(SGestures, {C(TGestureManager)});
    palette(SShapes, {C(TLine), C(TRectangle), C(TRoundRect), C(TEllipse), C(TCircle), C(TArc), C(TPie), C(TText),
                      C(TPath), C(TImage), C(TPaintBox), C(TCalloutRectangle), C(TSelection), C(TSelectionPoint)});
    palette(SScene3D, {C(TCamera), C(TLight), C(TDummy), C(TProxyObject)});
    palette(SShapes3D,
            {C(TPlane), C(TDisk), C(TCube), C(TMesh), C(TSphere), C(TCylinder), C(TRoundCube), C(TCone), C(TGrid3D),
             C(TStrokeCube), C(TText3D), C(TPath3D), C(TRectangle3D), C(TEllipse3D), C(TModel3D)});
    palette(SLayers3D, {C(TLayout3D), C(TBufferLayer3D), C(TSplitter3D), C(TSolidLayer3D), C(TImage3D), C(TLayer3D),
                        C(TTextLayer3D)});
    gRegistrations << kx::addNoIcon({C(TMaterialBook)});
    palette(SMaterials, {C(TColorMaterialSource), C(TTextureMaterialSource), C(TLightMaterialSource)});
    // This names the page of the 3D shapes a second time with the same classes except TDisk and
    // TModel3D. It is a registration of its own, with its own handle.
    palette(SShapes3D, {C(TPlane), C(TCube), C(TMesh), C(TSphere), C(TCylinder), C(TRoundCube), C(TCone), C(TGrid3D),
                        C(TStrokeCube), C(TText3D), C(TPath3D), C(TRectangle3D), C(TEllipse3D)});
    palette(SLayouts, {C(TLayout), C(TScaledLayout), C(TGridLayout), C(TGridPanelLayout), C(TFlowLayoutBreak),
                       C(TFlowLayout), C(TScrollBox), C(TVertScrollBox), C(THorzScrollBox), C(TFramedScrollBox),
                       C(TFramedVertScrollBox), C(TPresentedScrollBox)});
    palette(SInternet, {C(TWebBrowser)});
    palette(SStyles, {C(TStyleObject), C(TActiveStyleObject), C(TTabStyleObject), C(TCheckStyleObject),
                      C(TButtonStyleObject), C(TSystemButtonObject), C(TTintedStyleObject), C(TTintedButtonStyleObject),
                      C(TMaskedImage), C(TActiveMaskedImage), C(TStyleTextObject), C(TActiveStyleTextObject),
                      C(TTabStyleTextObject), C(TButtonStyleTextObject), C(TActiveOpacityObject)});
    palette(srSystem, {C(TTimer)});

    // Puts TAppAnalytics in the library's class group before the palette line that registers it.
    GroupDescendentsWith(K(TAppAnalytics), zuvObject);
    palette(SService, {C(TInAppPurchase), C(TMapView), C(TAppAnalytics), C(TAddressBook)});

    // Editors are shared where the work is the same: TMenuEditor serves the main menu, the popup
    // menu and the menu bar, and TListBoxEditor also serves TComboBox. TCommonDialogEditor is
    // registered once, for TCommonDialog, not for each dialog class on the palette.
    componentEditor(K(TActionList), &TActionListEditor::Class);
    componentEditor(K(TMainMenu), &TMenuEditor::Class);
    componentEditor(K(TEdit), &TEditEditor::Class);
    componentEditor(K(TPopupMenu), &TMenuEditor::Class);
    componentEditor(K(TMenuBar), &TMenuEditor::Class);
    componentEditor(K(TListBox), &TListBoxEditor::Class);
    componentEditor(K(TComboBox), &TListBoxEditor::Class);
    componentEditor(K(TTreeView), &TTreeViewEditor::Class);
    componentEditor(K(THeader), &THeaderEditor::Class);
    componentEditor(K(TTabControl), &TTabControlEditor::Class);
    componentEditor(K(TGrid), &TGridEditor::Class);
    componentEditor(K(TStringGrid), &TStringGridEditor::Class);
    componentEditor(K(TCommonDialog), &TCommonDialogEditor::Class);
    componentEditor(K(TMultiView), &TMultiViewEditor::Class);

    propertyEditor("TTrigger", nullptr, "", &TTriggerProperty::Class);
    propertyEditor("TBrush", nullptr, "", &TBrushProperty::Class);
    propertyEditor("TPathData", nullptr, "", &TPathDataProperty::Class);
    propertyEditor("TFont", nullptr, "", &TFontProperty::Class);
    propertyEditor("TFontName", K(TFont), "", &TFontNameProperty::Class);
    // "Single" is a type many properties share, so the owner and the property name narrow this
    // editor to the size of a font. The "Single" registrations for zuvObject, TPosition and
    // TControlSize further down name a different editor.
    propertyEditor("Single", K(TFont), "Size", &TFontSizeProperty::Class);
    propertyEditor("TShortCut", nullptr, "", &ZuvReg::TShortCutProperty::Class);
    propertyEditor("TTabItem", K(TTabControl), "ActiveTab", &TActiveTabProperty::Class);
    propertyEditor("TBrushKind", K(TStrokeBrush), "", &TBrushKindProperty::Class);
    propertyEditor("TMeshData", nullptr, "", &TMeshDataProperty::Class);
    // The four mesh properties are all plain strings, so only the property name can select the
    // editor that fits the layout of the text: float triplets for normals and points, float
    // doubles for texture coordinates, integers for triangle indices.
    propertyEditor("string", K(TMeshData), "Normals", &TStringOfFloatTripletsProperty::Class);
    propertyEditor("string", K(TMeshData), "Points", &TStringOfFloatTripletsProperty::Class);
    propertyEditor("string", K(TMeshData), "TexCoordinates", &TStringOfFloatDoublesProperty::Class);
    propertyEditor("string", K(TMeshData), "TriangleIndices", &TStringOfIntegersProperty::Class);
    propertyEditor("TStrings", nullptr, "", &TStringListProperty::Class);
    componentEditor(K(TLang), &TLangEditor::Class);
    propertyEditor("string", K(TLang), "Lang", &TLangProperty::Class);
    // Each animation class gets the PropertyName editor for the kind of value it animates. A key
    // animation shares the editor of its plain counterpart, as TFloatKeyAnimation does with
    // TFloatAnimation.
    propertyEditor("string", K(TFloatAnimation), "PropertyName", &TFloatAnimationPropertyName::Class);
    propertyEditor("string", K(TFloatKeyAnimation), "PropertyName", &TFloatAnimationPropertyName::Class);
    propertyEditor("Single", zuvObject, "", &TZuvFloatProperty::Class);
    propertyEditor("Single", K(TPosition), "", &TZuvFloatProperty::Class);
    propertyEditor("Single", K(TControlSize), "", &TZuvFloatProperty::Class);
    propertyEditor("string", K(TRectAnimation), "PropertyName", &TRectAnimationPropertyName::Class);
    propertyEditor("string", K(TColorAnimation), "PropertyName", &TColorAnimationPropertyName::Class);
    propertyEditor("string", K(TColorKeyAnimation), "PropertyName", &TColorAnimationPropertyName::Class);
    propertyEditor("TAlphaColor", zuvObject, "", &TAlphaColorProperty::Class);
    propertyEditor("TAlphaColor", PersistentClass(), "", &TAlphaColorProperty::Class);
    propertyEditor("TAlphaColor", K(TGrid3D), "", &TAlphaColorProperty::Class);
    propertyEditor("TAlphaColor", K(TFillEffect), "", &TAlphaColorProperty::Class);
    propertyEditor("TAlphaColor", K(TFillRGBEffect), "", &TAlphaColorProperty::Class);
    propertyEditor("TAlphaColor", K(TColorKey), "", &TAlphaColorProperty::Class);
    // The one TAlphaColor registration with a different editor: colours owned by
    // TFontColorForState use TColorForStateProperty, while the owners listed above it use
    // TAlphaColorProperty.
    propertyEditor("TAlphaColor", K(TFontColorForState), "", &TColorForStateProperty::Class);
    propertyEditor("string", K(TGradientAnimation), "PropertyName", &TGradientAnimationPropertyName::Class);
    propertyEditor("TGradient", nullptr, "", &TGradientProperty::Class);
    propertyEditor("string", K(TBitmapAnimation), "PropertyName", &TBitmapAnimationPropertyName::Class);
    propertyEditor("string", K(TBitmapListAnimation), "PropertyName", &TBitmapListAnimationPropertyName::Class);
    propertyEditor("TBitmap", nullptr, "", &TBitmapProperty::Class);
    propertyEditor("TMeshDynArray", nullptr, "", &TMeshCollectionProperty::Class);
    // Same grouping as for TAppAnalytics, done here before the gesture editors are registered.
    GroupDescendentsWith(K(TCustomGestureManager), zuvObject);
    propertyEditor("TGestureID", nullptr, "", &TGestureIDProperty::Class);
    propertyEditor("TTouchManager", nullptr, "", &TTouchManagerProperty::Class);
    selectionEditor(K(TGestureManager), &TGestureSelectionEditor::Class);
    selectionEditor(zuvObject, &TTouchManagerPropertyFilter::Class);

    Installed& inst = installed();
    // The hook is saved only on the first pass. If Register ran twice without the flag, the second
    // pass would save AddGesture itself as the previous hook, and finalization() would then put
    // back a pointer into this package instead of removing it.
    if (!inst.gestureHook) {
        inst.previousGestureHook = TGestureManager::FDesignerHook;
        inst.gestureHook = true;
    }
    // Set on each pass, outside the guard, so the hook is ours after Register even if something
    // replaced it in between.
    TGestureManager::FDesignerHook = &TGestureSelectionEditor::AddGesture;

    propertyEditor("string", K(TOpenDialog), "Filter", &TFilterProperty::Class);
    // TCustomButton is registered with two filters, this one and TFontColorForStateFilter;
    // TToolBar gets only the tint filter.
    selectionEditor(K(TCustomButton), &TTintColorFilter::Class);
    selectionEditor(K(TToolBar), &TTintColorFilter::Class);
    selectionEditor(K(TCustomButton), &TFontColorForStateFilter::Class);
    selectionEditor(K(TCommonCustomForm), &TMobileFormFilter::Class);
    selectionEditor(K(TCustomGrid), &TGridSelectionEditor::Class);
    selectionEditor(K(TCustomAddressBook), &TAddressBookSelectionEditor::Class);
    // The braces are evaluated in full before the loop starts, so a failed lookup in this list
    // registers none of these editors. TLight is left out on purpose of the list's editor and gets
    // TLightSelectionEditor further down.
    for (TPersistentClass cls : {K(TPlane),    K(TDisk),          K(TCube),        K(TMesh),         K(TSphere),
                                 K(TCylinder), K(TRoundCube),     K(TCone),        K(TGrid3D),       K(TStrokeCube),
                                 K(TText3D),   K(TPath3D),        K(TRectangle3D), K(TEllipse3D),    K(TModel3D),
                                 K(TLayout3D), K(TBufferLayer3D), K(TSplitter3D),  K(TSolidLayer3D), K(TImage3D),
                                 K(TLayer3D),  K(TTextLayer3D),   K(TCamera),      K(TDummy),        K(TProxyObject)})
        selectionEditor(cls, &TCommon3DSelectionEditor::Class);

    // A property may fall into several categories: "Caption" is listed under action, visual and
    // localizable. The entries are names or patterns with "*" for any run of characters.
    categories(sActionCategoryName,
               {"Action", "Caption", "Checked", "Enabled", "HelpContext", "Hint", "ImageIndex", "ShortCut", "Visible"});
    // The patterns do not cover everything, which is why some names are spelled out. "On*Drop"
    // takes OnDragDrop, but OnDragOver ends in neither Drop, Drag nor Dock, and "Drag*" fails
    // because the name starts with On, so it needs its own entry.
    categories(sDragNDropCategoryName, {"Drag*", "Dock*", "UseDockManager", "OnDockOver", "OnGetSiteInfo", "OnDragOver",
                                        "On*Drop", "On*Drag", "On*Dock"});
    // Both positions of the word are needed: "Help*" takes HelpContext, while ShowHint is found
    // only by "*Hint".
    categories(sHelpCategoryName, {"Help*", "*Help", "Hint*", "*Hint"});
    categories(sLayoutCategoryName,
               {"Left", "Top", "Width", "Height", "TabOrder", "TabStop", "Align", "Anchors", "Constraints", "AutoSize",
                "AutoScroll", "Scaled", "OnResize", "OnConstrained", "OnCanResize"});
    categories(sLegacyCategoryName, {"Ctl3d", "ParentCtl3d", "OldCreateOrder"});
    // Filed by the property's type, not its name, since references to components can be called
    // anything.
    gRegistrations << kx::addPropertyTypeInCategory(sLinkageCategoryName, QStringLiteral("TComponent"));
    categories(sLocaleCategoryName, {"Ime*", "BiDi*", "ParentBiDi*"});
    categories(sVisualCategoryName,
               {"Left",       "Top",          "Width",       "Height",       "Visible",    "Enabled",
                "Caption",    "Align",        "Alignment",   "ParentColor",  "ParentFont", "Bevel*",
                "Border*",    "ClientHeight", "ClientWidth", "Scaled",       "AutoSize",   "EditMask",
                "OnShow",     "OnPaint",      "OnClose",     "OnCloseQuery", "OnResize",   "OnConstrained",
                "OnActivate", "OnDeactivate", "OnCanResize", "OnHide"});
    // These are filed by type as well, so a brush property counts as visual whether it is called
    // Fill or Stroke.
    for (const char* type : {"TFont", "TAlphaColor", "TBrush", "TCursor"})
        gRegistrations << kx::addPropertyTypeInCategory(sVisualCategoryName, QString::fromLatin1(type));
    categories(sInputCategoryName, {"AutoScroll", "KeyPreview", "ReadOnly", "Enabled", "OnClick", "OnDblClick",
                                    "OnShortCut", "OnKey*", "OnMouse*"});
    categories(sLocalizableCategoryName,
               {"BiDiMode", "Caption", "Constraints", "EditMask", "Glyph", "Height", "Hint", "Icon", "ImeMode",
                "ImeName", "Left", "ParentBiDiMode", "ParentFont", "Picture", "Text", "Top", "Width"});
    // This form of the call also names an owner class, which limits the three properties to
    // TCommonCustomForm. The other localizable names above are given without an owner.
    gRegistrations << kx::addPropertiesInCategory(sLocalizableCategoryName, QStringLiteral("TCommonCustomForm"),
                                                  {"ClientHeight", "ClientWidth", "HelpFile"});
    gRegistrations << kx::addPropertyTypeInCategory(sLocalizableCategoryName, QStringLiteral("TFont"));

    TPersistentClass standardActions = StandardActionsClass();
    // The standard actions module is read from its form, which needs its
    // class in the registry while the package is there.
    RegisterClass(standardActions, typeid(TStandardActions));
    // The undo step for the class registration just above. It sits in the same list as the other
    // handles, so finalization() takes the class out of the registry along with them.
    gRegistrations << kx::RegistrationHandle([standardActions] { UnRegisterClass(standardActions); });
    actions(QString(), {C(TAction), C(TControlAction), C(TValueRangeAction)}, nullptr);
    // These categories pass the standard actions class as their resource. The tab, phone and media
    // categories pass null and do not use the module.
    actions(SFileCategory, {C(TFileExit), C(TFileHideApp), C(TFileHideAppOthers)}, standardActions);
    actions(SWindowCategory, {C(TWindowClose)}, standardActions);
    actions(SViewCategory, {C(TViewAction)}, standardActions);
    actions(SEditCategory, {C(TVirtualKeyboard)}, standardActions);
    actions(STabCategory, {C(TChangeTabAction)}, nullptr);
    actions(STabCategory, {C(TNextTabAction)}, nullptr);
    actions(STabCategory, {C(TPreviousTabAction)}, nullptr);
    actions(kx::SPhoneCategory, {C(TPhoneCallAction)}, nullptr);
    actions(kx::SMediaLibraryCategory,
            {C(TTakePhotoFromLibraryAction), C(TTakePhotoFromCameraAction), C(TShowShareSheetAction)}, nullptr);
    actions(kx::SMediaLibraryCategory,
            {C(TMediaPlayerStart), C(TMediaPlayerStop), C(TMediaPlayerPlayPause), C(TMediaPlayerCurrentTime),
             C(TMediaPlayerVolume)},
            nullptr);

    propertyEditor("string", K(TCustomBitmapItem), "Name", &TBitmapNameProperty::Class);
    propertyEditor("Single", K(TCustomBitmapItem), "Scale", &TBitmapScaleProperty::Class);
    propertyEditor("TCustomMultiResBitmap", nullptr, "", &TMultiResBitmapProperty::Class);
    propertyEditor("TBitmapOfItem", nullptr, "", &TBitmapOfItemProperty::Class);
    selectionEditor(K(TTabItem), &TTabItemFilter::Class);
    // The same type as the general editor registered above with no owner, but here only for the
    // CustomIcon property of a tab item.
    propertyEditor("TCustomMultiResBitmap", K(TTabItem), "CustomIcon", &TTabCustomIconProperty::Class);
    selectionEditor(K(TCustomMultiResBitmap), &TMultiResBitmapEditor::Class);
    // The image list and the glyph join pages already filled above. Calls for the same page add to
    // it, so a page need not be registered in one go.
    palette(srStandard, {C(TImageList)});
    palette(SShapes, {C(TGlyph)});
    propertyEditor("string", K(TLayer), "Name", &TLayerNameProperty::Class);
    // Registered separately for actions, controls and menu items, the three owners whose image
    // index gets this editor.
    propertyEditor("TImageIndex", K(TCustomAction), "", &TImageIndexProperty::Class);
    propertyEditor("TImageIndex", K(TControl), "", &TImageIndexProperty::Class);
    propertyEditor("TImageIndex", K(TMenuItem), "", &TImageIndexProperty::Class);
    propertyEditor("Boolean", K(TGlyph), "Visible", &TVisibleGlyphProperty::Class);
    componentEditor(K(TCustomImageList), &TImageListEditor::Class);
    selectionEditor(K(TLight), &TLightSelectionEditor::Class);

    palette(srWinX, {C(TWindowsStore)});
    // The group TControl belongs to (not a group of TControl's own, which
    // would take the controls out of the library's group).
    GroupDescendentsWith(K(TWindowsStore), ClassGroupOf(K(TControl)));

    // The library's application window is the host's main window, and its
    // application object learns that the host's application is there.
    if (!inst.hwndProc) {
        // Passing an empty procedure is a way to read the current one: the call returns what was
        // installed before. The real procedure is set right after. A second Register skips this
        // block and discards the return value below, so the host's original procedure stays saved.
        inst.previousHwndProc = RegisterApplicationHWNDProc({});
        inst.hwndProc = true;
    }
    RegisterApplicationHWNDProc([]() -> quintptr {
        // The leading colons matter: this is the host's application object, not the library's
        // Zuv::Application(). Its address is passed as the window value, and 0 stands for no
        // application.
        TComponent* app = ::Application();
        return app ? quintptr(app) : 0;
    });
    // Without a library application object there is nothing to hook. With one, the old callback is
    // saved only when the object differs from the one already recorded, so a second Register on
    // the same object does not save our own lambda.
    if (Zuv::TApplication* app = Zuv::Application()) {
        if (inst.application != app) {
            inst.application = app;
            inst.previousHostApplication = app->HostApplicationAssigned;
        }
        // The host is asked at each call, so the answer follows the host's application as it comes
        // and goes.
        app->HostApplicationAssigned = [] { return ::Application() != nullptr; };
    }

    // Takes the list by name, so the handles of the style lookup editors can join it and be undone
    // with the rest.
    RegisterStyleLookupEditors(gRegistrations);
}

#undef C
#undef K

// ---- initialization and finalization ----------------------------------------------------------------------

namespace {

// One row of the table below. The name is read only where controlClass is null; in the other rows
// controlClass is the key.
struct ProxyChange {
    const char* controlClass; // null: by presentation name
    const char* name;         // the control class or the presentation name
    const char* presentation; // the styled presentation's class ("" for the plain proxy)
};

// Each key occurs once, so no row replaces the proxy set by another and the order of undoing them
// does not matter. TGrid and TStringGrid share one styled presentation.
const ProxyChange kProxyChanges[] = {
    {"TCalendar", "TCalendar", "ZUV.Calendar.Style.TStyledCalendar"},
    {"TEdit", "TEdit", "ZUV.Edit.Style.TStyledEdit"},
    {"TMemo", "TMemo", "ZUV.Memo.Style.TStyledMemo"},
    {"TSwitch", "TSwitch", "ZUV.Switch.Style.TStyledSwitch"},
    {"TPresentedScrollBox", "TPresentedScrollBox", "ZUV.ScrollBox.Style.TStyledCustomScrollBox"},
    {nullptr, "default-native", ""},
    {"TGrid", "TGrid", "ZUV.Grid.Style.TStyledGrid"},
    {"TStringGrid", "TStringGrid", "ZUV.Grid.Style.TStyledGrid"},
};

} // namespace

// Sets up what is not tied to a single registry entry: resources, palette icons, the behaviour
// service, presentation proxies and the bitmap editor factory. The previous values are saved
// without a guard, so it must run once per finalization(); a repeated run would record this
// package's own icon source and proxies as the previous ones.
void initialization()
{
    Installed& inst = installed();
    // The palette pictures, the overlay picture and the module's form.
    kx::registerPackageResources(QStringLiteral("mdcontroleditors"), kx_mdcontroleditors_resources);
    // The host's palette shows each class with the class bitmap its package
    // carries, found as the designer finds the icons of its components.
    inst.previousPaletteIcons = kx::SetPaletteIconSource([](TPersistentClass c) { return ZuvSurface::ClassBitmap(c); });
    // Set only after the call has returned, so the flag means that the old source is really saved.
    inst.paletteIcons = true;
    // Wrapped as its own interface first and then converted to IInterface, the form in which it is
    // both added to the services and compared on removal.
    const IPtr<IInterface> behavior(IPtr<IPresentedControlBehavior>(new TPresentedControlBehavior));
    TBehaviorServices::Current().AddBehaviorService(IPresentedControlBehavior::IID, behavior);
    // Kept apart from gRegistrations so that finalization() can drop the service at a later step,
    // after the proxies are restored. The lambda captures the pointer by value and so has its own
    // copy to compare with.
    gBehaviorService = kx::RegistrationHandle([behavior] {
        // Only our own service goes (one added since stays).
        TBehaviorServices& services = TBehaviorServices::Current();
        if (services.GetBehaviorService(IPresentedControlBehavior::IID, nullptr) == behavior)
            services.RemoveBehaviorService(IPresentedControlBehavior::IID);
    });
    TPresentationProxyFactory& factory = TPresentationProxyFactory::Current();
    // For each row the styled proxy is looked up, swapped in, and the one it displaced is
    // recorded. For "TEdit" the key is the class with the Platform control type; for
    // "default-native" it is the presentation name alone.
    for (const ProxyChange& c : kProxyChanges) {
        TPresentationProxyClass styled = StyledPresentationProxy(QString::fromLatin1(c.presentation));
        Installed::Proxy p;
        if (c.controlClass) {
            p.controlClass = QString::fromLatin1(c.controlClass);
            // Replace returns the proxy that was there, null if none. Only the Platform entry of
            // the class is touched.
            p.previous = factory.Replace(p.controlClass, TControlType::Platform, styled);
        } else {
            p.presentationName = QString::fromLatin1(c.name);
            p.previous = factory.Replace(p.presentationName, styled);
        }
        // Recorded after the swap, so the list holds only replacements that were made, and
        // finalization() undoes exactly those even if a later row throws.
        inst.proxies << p;
    }
    // The image-list editor embeds the multi-resolution bitmap editor.
    mdce::SetImageListBitmapEditorFactory(&mdce::NewEmbeddedBitmapEditor);
}

// Takes back what Register and initialization() installed: first the registered editors, palette
// entries and actions, then the proxies, then the hooks, and the resources last. The flags let it
// run correctly even if Register never did, since a hook that was not saved is not touched.
void finalization()
{
    Installed& inst = installed();
    gRegistrations.reset();
    mdce::SetImageListBitmapEditorFactory({});
    // The styled proxies go; what was there before comes back.
    TPresentationProxyFactory& factory = TPresentationProxyFactory::Current();
    // The new proxy is unregistered before the old one is registered under the same key. Where the
    // saved proxy is null, the key is simply left without one, as it was found.
    for (const Installed::Proxy& p : inst.proxies) {
        if (!p.controlClass.isEmpty()) {
            factory.Unregister(p.controlClass, TControlType::Platform);
            if (p.previous) factory.Register(p.controlClass, TControlType::Platform, p.previous);
        } else {
            factory.Unregister(p.presentationName);
            if (p.previous) factory.Register(p.presentationName, p.previous);
        }
    }
    inst.proxies.clear();
    // The hooks and the service point into this package's code.
    if (inst.paletteIcons) kx::SetPaletteIconSource(std::move(inst.previousPaletteIcons));
    // Runs the lambda stored by initialization(), which removes the service only if it is still
    // ours.
    gBehaviorService.reset();
    // The flag decides, not the saved value: an empty previous hook is put back too, which leaves
    // the manager without a hook.
    if (inst.gestureHook) TGestureManager::FDesignerHook = std::move(inst.previousGestureHook);
    if (inst.hwndProc) RegisterApplicationHWNDProc(std::move(inst.previousHwndProc));
    // Skipped when the application object is already gone, because the QPointer is null then.
    if (inst.application) inst.application->HostApplicationAssigned = std::move(inst.previousHostApplication);
    // Clears the flags and the moved-from callbacks. Without this a later Register would find
    // gestureHook still set, skip the save, and leave nothing valid to restore.
    inst = Installed();
    // These lists are reached through static functions and belong to no editor object, so they
    // have to be emptied by hand.
    TGestureSelectionEditor::GestureUnits().clear();
    TGestureSelectionEditor::UnitList().clear();
    // Uses the same package name as the registration in initialization(), and comes after
    // everything that could still ask for a picture or the module's form.
    kx::unregisterPackageResources(QStringLiteral("mdcontroleditors"));
}

} // namespace ZuvReg
