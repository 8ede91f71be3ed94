// The animation property-name editors, the animatable float editor, the
// gradient editor and the colour and bitmap editors (unit
// ZuvAnimationEditors), as the registration binds them.
#pragma once

#include "mdcontroleditors/EditorClasses.h"
#include "mdcontroleditors/ZuvReg.h"

#include "zuv/Colors.h"

#include <QList>
#include <QListWidget>
#include <QPointer>
#include <QStringList>

#include <functional>

namespace Zuv {
class TAnimation;
class TBitmap;
} // namespace Zuv

// The PropertyName row of an animation: a value list of the paths the
// animation's kind can drive on its parent.  Typed text is kept as typed.
class MDCONTROLEDITORS_EXPORT TAnimationPropertyName : public TStringProperty {
public:
    using TStringProperty::TStringProperty;
    // Value list, multi-select, sorted list, revertable.
    TPropertyAttributes GetAttributes() override;
    void GetValues(const TGetStrProc& proc) override;
    // The paths, in the order the class registry lists the properties.
    virtual void GetValueList(QStringList& list) = 0;

protected:
    // The paths of the first edited object's parent whose properties are of
    // `kind` (and, when typeName is given, of exactly that type): top-level
    // properties and the properties of the objects they hold, one level
    // deep, each path once.  Empty without a parent or for an object that
    // is no ZUV object.
    void CollectPaths(QStringList& list, TPropKind kind, const char* typeName);
};

// Collects the paths of `cls` into `list` (the same rule, for any class).
MDCONTROLEDITORS_EXPORT void CollectAnimatablePaths(QStringList& list, const QString& prefix, TPersistentClass cls,
                                                    TPropKind kind, const char* typeName);

#define MDCE_ANIMATION_PROPERTY_NAME(Name)                                                                             \
    class MDCONTROLEDITORS_EXPORT Name : public TAnimationPropertyName {                                               \
    public:                                                                                                            \
        using TAnimationPropertyName::TAnimationPropertyName;                                                          \
        static const TPropertyEditorClassInfo Class;                                                                   \
        void GetValueList(QStringList& list) override;                                                                 \
    };
MDCE_ANIMATION_PROPERTY_NAME(TFloatAnimationPropertyName)
MDCE_ANIMATION_PROPERTY_NAME(TRectAnimationPropertyName)
MDCE_ANIMATION_PROPERTY_NAME(TColorAnimationPropertyName)
MDCE_ANIMATION_PROPERTY_NAME(TGradientAnimationPropertyName)
MDCE_ANIMATION_PROPERTY_NAME(TBitmapAnimationPropertyName)
MDCE_ANIMATION_PROPERTY_NAME(TBitmapListAnimationPropertyName)
#undef MDCE_ANIMATION_PROPERTY_NAME

// ---- animations of a row ------------------------------------------------------------------------------------

// The ZUV object a selected object belongs to: the object itself, or for
// a collection item or owned collection the component that holds it;
// null when that is no ZUV object or nothing is selected.
MDCONTROLEDITORS_EXPORT TZuvObject* OwningZuvObject(TPersistent* selected);
MDCONTROLEDITORS_EXPORT TZuvObject* OwningZuvObject(const IPtr<IDesigner>& designer);
// The path an animation drives: its PropertyName for the kinds that bind
// one, empty for any other kind (a path animation).
MDCONTROLEDITORS_EXPORT QString AnimatedPropertyName(const Zuv::TAnimation& animation);
// The direct animation children of the selected object's ZUV object that
// drive exactly `path` (case-sensitive), in child order.
MDCONTROLEDITORS_EXPORT QList<Zuv::TAnimation*> AnimationsDriving(const IPtr<IDesigner>& designer, const QString& path);
// One animation row per such child.
MDCONTROLEDITORS_EXPORT void GetAnimationRows(const IPtr<IDesigner>& designer, const QString& path,
                                              const TGetPropProc& proc);
// Creates an animation of the class under the selected object's ZUV
// object (parented to it) and lets `configure` bind it to `path`; nothing
// (null) without such an object.
using TConfigureAnimation = std::function<void(Zuv::TAnimation*, const QString&)>;
MDCONTROLEDITORS_EXPORT Zuv::TAnimation* CreateNewAnimation(const IPtr<IDesigner>& designer, const QString& className,
                                                            const QString& path, const TConfigureAnimation& configure);

// ---- the rows under an animated property -------------------------------------------------------------------

// A row that stands for one animation of the property it sits under:
// named after the animation; editing it selects the animation.
class MDCONTROLEDITORS_EXPORT TZuvAnimationVisualizationProperty : public TCustomSyntheticProperty {
public:
    using TCustomSyntheticProperty::TCustomSyntheticProperty;
    Zuv::TAnimation* Animation() const;
    void SetAnimation(Zuv::TAnimation* animation);
    void Edit() override;
    // Dialog, read-only, not nestable, value editable.
    TPropertyAttributes GetAttributes() override;
    QString GetName() override;
    // "(dly: 0.00s, dur: 0.20s)" in the locale's number format.
    QString GetValue() override;

private:
    QPointer<QObject> animation_;
};
// The rows that draw their animation: the name at (2, 1), and the start
// value, the play-mode glyph and the stop value.
class MDCONTROLEDITORS_EXPORT TDrawnAnimationVisualizationProperty : public TZuvAnimationVisualizationProperty,
                                                                     public ICustomPropertyDrawing80 {
public:
    KX_INTERFACES(IProperty80, IPropertyKind, ICustomPropertyDrawing80)
    using TZuvAnimationVisualizationProperty::TZuvAnimationVisualizationProperty;
    void PropDrawName(QPainter& canvas, const QRect& rect, bool selected) override;
    QRect PropDrawNameRect(const QRect& rect) override { return rect; }
    // The value area from the left edge, ValueAreaWidth wide.
    QRect PropDrawValueRect(const QRect& rect) override
    {
        return QRect(rect.left(), rect.top(), ValueAreaWidth(rect), rect.height());
    }
    // The width of the value area the drawing takes from the left edge.
    virtual int ValueAreaWidth(const QRect& rect) = 0;
};
class MDCONTROLEDITORS_EXPORT TColorAnimationVisualizationProperty : public TDrawnAnimationVisualizationProperty {
public:
    using TDrawnAnimationVisualizationProperty::TDrawnAnimationVisualizationProperty;
    // Two swatches and the glyph.
    int ValueAreaWidth(const QRect& rect) override;
    void PropDrawValue(QPainter& canvas, const QRect& rect, bool selected) override;
};
class MDCONTROLEDITORS_EXPORT TFloatAnimationVisualizationProperty : public TDrawnAnimationVisualizationProperty {
public:
    using TDrawnAnimationVisualizationProperty::TDrawnAnimationVisualizationProperty;
    // The start and stop texts as wide as the last float row measured
    // them (any float row), and the glyph.
    int ValueAreaWidth(const QRect& rect) override;
    void PropDrawValue(QPainter& canvas, const QRect& rect, bool selected) override;
};
class MDCONTROLEDITORS_EXPORT TFloatKeyAnimationVisuaLizationProperty : public TDrawnAnimationVisualizationProperty {
public:
    using TDrawnAnimationVisualizationProperty::TDrawnAnimationVisualizationProperty;
    int ValueAreaWidth(const QRect& rect) override;
    void PropDrawValue(QPainter& canvas, const QRect& rect, bool selected) override;
};

inline constexpr int kPlayModeMargin = 1;
inline constexpr int kPlayModeWidth = 16;
inline constexpr int kPlayModeHeight = 7;
// The play mode after the box's left edge: a single arrow, a frame with
// the arrow when looping, both arrows when auto-reversing.  Answers where
// what follows is drawn.
MDCONTROLEDITORS_EXPORT int DrawPlayModeGlyph(QPainter& canvas, const QRect& rect, bool looping, bool autoReverse);
// A colour's swatch at the box's left, over a checkerboard.
MDCONTROLEDITORS_EXPORT void DrawColorSwatch(QPainter& canvas, const QRect& rect, Zuv::TAlphaColor color,
                                             bool selected);

// ---- the animatable editors ------------------------------------------------------------------------------------

// The film-strip marker in the box's left 16 pixels: black lines on
// silver when the row is animated, silver on white otherwise.
MDCONTROLEDITORS_EXPORT void DrawAnimationMarker(QPainter& canvas, const QRect& rect, bool animated);
inline constexpr int kMarkerMargin = 2;
inline constexpr int kMarkerWidth = 12;
inline constexpr int kMarkerHeight = 13;

// The drop-down of an animatable row: "Create New ..." entries that create
// an animation of their class under the selected object, bound to the
// row, and entries that run an action of the editor ("Edit...").
class MDCONTROLEDITORS_EXPORT TAnimationListView : public QListWidget {
public:
    TAnimationListView();
    const IPtr<IDesigner>& Designer() const { return designer_; }
    // Rebuilds the list when the designer has a root.
    void SetDesigner(const IPtr<IDesigner>& designer);
    // Binds a newly created animation to the row's path.
    TConfigureAnimation OnConfigureAnimation;
    // Fills the list (AddCreateNew, AddExecutable).
    std::function<void(TAnimationListView&)> OnAddItems;
    // The row's path the created animations are bound to.
    QString PropertyPath;

    void AddCreateNew(const QString& caption, const QString& animationClass);
    void AddExecutable(const QString& caption, std::function<void()> execute);
    void Rebuild();
    // A person clicked the entry.
    void Choose(int row);

private:
    IPtr<IDesigner> designer_;
    std::vector<std::function<void()>> executes_;
};

// Drops a fresh animation list down from the host (the caller owns it).
MDCONTROLEDITORS_EXPORT TAnimationListView* DropDownAnimationList(const IPtr<IPropertyHost>& host,
                                                                  const IPtr<IDesigner>& designer, const QString& path,
                                                                  TConfigureAnimation configure,
                                                                  std::function<void(TAnimationListView&)> addItems);
// An animatable row's value cell: the marker and the text to its right;
// an empty value (several objects that differ) is drawn as text alone.
// The part of a value cell the animation marker takes, from its left edge
// (2 + 12 + 2 pixels wide); drawings that follow start to its right.
inline QRect AnimationMarkerRect(const QRect& rect)
{
    return QRect(rect.left(), rect.top(), kMarkerMargin * 2 + kMarkerWidth, rect.height());
}
MDCONTROLEDITORS_EXPORT void DrawAnimatableValue(QPainter& canvas, const QRect& rect, const QString& value,
                                                 bool animated);

// A single-precision number of a ZUV object: the number, with the
// animation marker and a drop-down that creates float animations.
class MDCONTROLEDITORS_EXPORT TZuvFloatProperty : public TFloatProperty, public ICustomPropertyDrawing80 {
public:
    KX_INTERFACES(IProperty160, IPropertyDescription, IWideProperty10, IPropertyKind, ICustomPropertyDrawing80)
    using TFloatProperty::TFloatProperty;
    ~TZuvFloatProperty() override;
    static const TPropertyEditorClassInfo Class;

    TPropertyAttributes GetAttributes() override;
    void GetProperties(const TGetPropProc& proc) override;
    // The drop-down, on a double-click too.
    void Edit(const IPtr<IPropertyHost>& host, bool dblClick) override;
    virtual void AddItems(TAnimationListView& list);
    virtual void ConfigureAnimation(Zuv::TAnimation* animation, const QString& path);
    virtual bool IsAnimated();
    TAnimationListView* AnimationListView() const { return list_; }

    void PropDrawName(QPainter& canvas, const QRect& rect, bool selected) override;
    // The marker, then the number to its right; without a common value
    // (several objects that differ) the text alone.
    void PropDrawValue(QPainter& canvas, const QRect& rect, bool selected) override;
    QRect PropDrawNameRect(const QRect& rect) override { return rect; }
    // The marker's place: the inspector writes the number to its right.
    QRect PropDrawValueRect(const QRect& rect) override { return AnimationMarkerRect(rect); }

private:
    IPtr<IPropertyHost> host_;
    QPointer<TAnimationListView> list_;
};

// A sub-object row (gradient, bitmap) with the marker and a drop-down of
// Create New entries and "Edit..."; a double-click opens the dialog.
class MDCONTROLEDITORS_EXPORT TAnimatableObjectProperty : public TClassProperty, public ICustomPropertyDrawing80 {
public:
    KX_INTERFACES(IProperty160, IPropertyDescription, IWideProperty10, IPropertyKind, ICustomPropertyDrawing80)
    using TClassProperty::TClassProperty;
    ~TAnimatableObjectProperty() override;

    // With dialog and read-only; a custom drop-down unless CustomDropDown
    // says otherwise.
    TPropertyAttributes GetAttributes() override;
    void GetProperties(const TGetPropProc& proc) override;
    void Edit() override { ShowEditDialog(); }
    void Edit(const IPtr<IPropertyHost>& host, bool dblClick) override;
    virtual void AddItems(TAnimationListView& list) = 0;
    virtual void ConfigureAnimation(Zuv::TAnimation* animation, const QString& path) = 0;
    virtual void ShowEditDialog() = 0;
    virtual bool IsAnimated();
    TAnimationListView* AnimationListView() const { return list_; }

    void PropDrawName(QPainter& canvas, const QRect& rect, bool selected) override;
    void PropDrawValue(QPainter& canvas, const QRect& rect, bool selected) override;
    QRect PropDrawNameRect(const QRect& rect) override { return rect; }
    QRect PropDrawValueRect(const QRect& rect) override { return AnimationMarkerRect(rect); }

protected:
    virtual bool CustomDropDown() const { return true; }
    // The edited sub-object when exactly one object is edited.
    TPersistent* EditedObject() const;

private:
    IPtr<IPropertyHost> host_;
    QPointer<TAnimationListView> list_;
};

class MDCONTROLEDITORS_EXPORT TGradientProperty : public TAnimatableObjectProperty {
public:
    using TAnimatableObjectProperty::TAnimatableObjectProperty;
    static const TPropertyEditorClassInfo Class;
    // "(Gradient)".
    QString GetValue() override;
    void AddItems(TAnimationListView& list) override;
    void ConfigureAnimation(Zuv::TAnimation* animation, const QString& path) override;
    // The gradient dialog; OK writes the gradient.
    void ShowEditDialog() override;
};

class MDCONTROLEDITORS_EXPORT TBitmapProperty : public TAnimatableObjectProperty {
public:
    using TAnimatableObjectProperty::TAnimatableObjectProperty;
    static const TPropertyEditorClassInfo Class;
    // "(Bitmap Empty)" or "(Bitmap 16 × 8)".
    QString GetValue() override;
    void AddItems(TAnimationListView& list) override;
    void ConfigureAnimation(Zuv::TAnimation* animation, const QString& path) override;
    // The bitmap editor; OK writes the bitmap.
    void ShowEditDialog() override;

protected:
    bool CustomDropDown() const override { return false; }
};

// The text of an empty bitmap in its row.
MDCONTROLEDITORS_EXPORT extern const QString SEmpty;

// A colour row: the named colours, the two entries that create colour
// animations bound to the row, and the row's animations as sub-rows.
class MDCONTROLEDITORS_EXPORT TAlphaColorProperty : public TIntegerProperty,
                                                    public ICustomPropertyDrawing80,
                                                    public ICustomPropertyListDrawing {
public:
    KX_INTERFACES(IProperty160, IPropertyDescription, IWideProperty10, IPropertyKind, ICustomPropertyDrawing80,
                  ICustomPropertyListDrawing)
    using TIntegerProperty::TIntegerProperty;
    static const TPropertyEditorClassInfo Class;

    TPropertyAttributes GetAttributes() override;
    QString GetValue() override;
    void GetValues(const TGetStrProc& proc) override;
    // A colour name or hexadecimal notation, or a "Create New" entry; a
    // text that is neither is shown as the conversion error and the value
    // stays.
    void SetValue(const QString& value) override;
    void GetProperties(const TGetPropProc& proc) override;
    virtual bool IsAnimated();
    // EConvertError for a text that names no colour.
    virtual Zuv::TAlphaColor TextToAlphaColor(const QString& text);

    // The colour dialog; OK writes the colour.
    void Edit() override;
    void PropDrawName(QPainter& canvas, const QRect& rect, bool selected) override;
    // The marker, the colour's swatch and its name; without a common value
    // the text alone.
    void PropDrawValue(QPainter& canvas, const QRect& rect, bool selected) override;
    QRect PropDrawNameRect(const QRect& rect) override { return rect; }
    // The marker and the swatch (a square of the row's height).
    QRect PropDrawValueRect(const QRect& rect) override
    {
        return QRect(rect.left(), rect.top(), AnimationMarkerRect(rect).width() + rect.height(), rect.height());
    }

    void ListMeasureWidth(const QString& value, QPainter& canvas, int& width) override;
    // Every entry is 18 pixels high, whatever the font.
    void ListMeasureHeight(const QString& value, QPainter& canvas, int& height) override;
    void ListDrawValue(const QString& value, QPainter& canvas, const QRect& rect, bool selected) override;
};

// A state's font colour: a state at the null colour is drawn in the colour
// it inherits when one object is edited.
class MDCONTROLEDITORS_EXPORT TColorForStateProperty : public TAlphaColorProperty {
public:
    using TAlphaColorProperty::TAlphaColorProperty;
    static const TPropertyEditorClassInfo Class;
    Zuv::TAlphaColor TextToAlphaColor(const QString& text) override;
};
// The bitmap of a multi-resolution item: "(Bitmap ...)" and a thumbnail,
// or the empty-image placeholder (grey for an empty bitmap, red without an
// item); a double-click opens the bitmap editor.
class MDCONTROLEDITORS_EXPORT TBitmapOfItemProperty : public TClassProperty, public ICustomPropertyDrawing80 {
public:
    KX_INTERFACES(IProperty160, IPropertyDescription, IWideProperty10, IPropertyKind, ICustomPropertyDrawing80)
    using TClassProperty::TClassProperty;
    static const TPropertyEditorClassInfo Class;
    // The value when exactly one object is edited and it is a bitmap.
    Zuv::TBitmap* Bitmap() const;
    TPropertyAttributes GetAttributes() override;
    int GetEditLimit() override { return 63; }
    QString GetValue() override;
    void Edit() override;
    virtual void ShowEditDialog();
    void PropDrawName(QPainter& canvas, const QRect& rect, bool selected) override;
    void PropDrawValue(QPainter& canvas, const QRect& rect, bool selected) override;
    QRect PropDrawNameRect(const QRect& rect) override { return rect; }
    // The thumbnail's place, 16 pixels from the left edge.
    QRect PropDrawValueRect(const QRect& rect) override { return AnimationMarkerRect(rect); }
};
