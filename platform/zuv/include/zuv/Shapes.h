// ZUV shapes and small components: rectangles, ellipses, lines, text,
// images and layouts; the timer, the float and colour animations with
// their triggers, and the style book with its design request.
#pragma once

#include "zuv/Controls.h"
#include "zuv/ImageList.h"
#include "zuv/PathData.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>

#include <memory>
#include <vector>

namespace Zuv {

// A control filled and outlined.
class ZUV_EXPORT TShape : public TControl {
public:
    explicit TShape(TComponent* owner = nullptr);
    TBrush Fill{TBrushKind::Solid, TAlphaColors::White, this};
    TStrokeBrush Stroke{TBrushKind::Solid, TAlphaColors::Black, this};

protected:
    // The local rectangle less half the stroke, so that the outline stays inside.
    TRectF ShapeRect() const;
    void Paint(TCanvas& canvas) override;
};

class ZUV_EXPORT TRectangle : public TShape {
public:
    explicit TRectangle(TComponent* owner = nullptr) : TShape(owner) {}
    double XRadius = 0;
    double YRadius = 0;

protected:
    void Paint(TCanvas& canvas) override;
};

class ZUV_EXPORT TEllipse : public TShape {
public:
    explicit TEllipse(TComponent* owner = nullptr) : TShape(owner) {}

protected:
    void Paint(TCanvas& canvas) override;
};

enum class TLineType { Diagonal, Top, Left, Bottom, Right };

class ZUV_EXPORT TLine : public TShape {
public:
    explicit TLine(TComponent* owner = nullptr) : TShape(owner) {}
    TLineType LineType = TLineType::Diagonal;

protected:
    void Paint(TCanvas& canvas) override;
};

// A figure of path data, filled and outlined.  Stretch scales the path's
// bounds to the shape's rectangle; Original draws it in its own
// coordinates.
enum class TPathWrapMode { Original, Stretch };
class ZUV_EXPORT TPath : public TShape {
public:
    explicit TPath(TComponent* owner = nullptr) : TShape(owner) {}
    TPathData Data;
    TPathWrapMode WrapMode = TPathWrapMode::Stretch;

protected:
    void Paint(TCanvas& canvas) override;
};

// A text drawn with its settings.
class ZUV_EXPORT TText : public TControl {
public:
    explicit TText(TComponent* owner = nullptr) : TControl(owner) { AcceptsControls = false; }
    QString Text;
    TTextSettings TextSettings;

protected:
    void Paint(TCanvas& canvas) override;
};

enum class TImageWrapMode { Fit, Stretch, Original, Tile, Center, Place };

class ZUV_EXPORT TImage : public TControl {
public:
    explicit TImage(TComponent* owner = nullptr) : TControl(owner) {}
    TBitmap Bitmap;
    // The picture at several display scales (a style's source picture);
    // written only when it has items.
    TCustomMultiResBitmap MultiResBitmap{this};
    TImageWrapMode WrapMode = TImageWrapMode::Fit;
    // The nearest pixel when scaling.
    bool DisableInterpolation = false;

protected:
    void Paint(TCanvas& canvas) override;
};

// A control that only lays out its children.
class ZUV_EXPORT TLayout : public TControl {
public:
    explicit TLayout(TComponent* owner = nullptr) : TControl(owner) {}
};

// A scroll bar: a value between Min and Max less the viewport's size.
enum class TOrientation { Horizontal, Vertical };
class ZUV_EXPORT TScrollBar : public TStyledControl {
public:
    explicit TScrollBar(TComponent* owner = nullptr) : TStyledControl(owner) {}
    TOrientation Orientation = TOrientation::Horizontal;
    double Min = 0;
    double Max = 100;
    double ViewportSize = 0;
    double Value() const { return value_; }
    // Clamped into Min..Max - ViewportSize (Min when that is less); a
    // change calls OnChange.
    void SetValue(double value);
    std::function<void()> OnChange;

private:
    double value_ = 0;
};

// A timer: OnTimer every Interval milliseconds while enabled, never at
// design time.  It starts once loaded (read from a stream) or when Enabled
// or Interval is set.
class ZUV_EXPORT TTimer : public TZuvObject {
public:
    explicit TTimer(TComponent* owner = nullptr);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool value);
    int Interval() const { return interval_; }
    void SetInterval(int value);
    QString OnTimer;
    TNotifyEvent TimerEvent;
    void Loaded() override;

private:
    void update();
    QTimer timer_;
    bool enabled_ = true;
    int interval_ = 1000;
    bool loaded_ = false;
};

// A visual effect of its parent control (shadow, glow); it has no place
// or size of its own.
class ZUV_EXPORT TEffect : public TZuvObject {
public:
    explicit TEffect(TComponent* owner = nullptr) : TZuvObject(owner) {}
    bool Enabled = true;
};

enum class TAnimationType { In, Out, InOut };
enum class TInterpolationType { Linear, Quadratic, Cubic, Sinusoidal };

// An animation of a published property of its parent.  Time advances by
// ProcessTick (the animation service's clock, or a test).  A trigger such
// as "IsMouseOver=true" starts it when the parent's state matches;
// TriggerInverse starts it backwards.
class ZUV_EXPORT TAnimation : public TZuvObject {
public:
    explicit TAnimation(TComponent* owner = nullptr);
    double Duration = 0.2;
    double Delay = 0;
    bool Loop = false;
    bool AutoReverse = false;
    bool Inverse = false;
    bool Enabled = false;
    TAnimationType AnimationType = TAnimationType::In;
    TInterpolationType Interpolation = TInterpolationType::Linear;
    QString Trigger;
    QString TriggerInverse;
    QString PropertyName;
    QString OnFinish;
    // The progress event: after every step that set the property.
    TNotifyEvent OnProcess;

    void Start();
    void Stop();
    bool Running() const { return running_; }
    // The share of the duration done, 0..1 (backwards runs count down).
    double NormalizedTime() const;
    // Advances by seconds; at the end the animation stops (or loops).
    void ProcessTick(double seconds);
    // Starts the animation when the trigger (or inverse trigger) names
    // `trigger` and the instance's state matches it.
    void StartTrigger(TControl* instance, const QString& trigger);
    void Loaded() override;

protected:
    // Applies the value at normalized time t (0..1) to the property.
    virtual void ProcessAnimation(double t) = 0;
    virtual void FirstFrame() {}
    // The property the name leads to on the parent, with its holder.
    const TPropInfo* TargetProperty(TPersistent** holder) const;

private:
    static bool matches(TControl* instance, const QString& trigger, const QString& name);
    void step(double t);
    double time_ = 0;
    double delayLeft_ = 0;
    bool running_ = false;
    bool backwards_ = false;
};

class ZUV_EXPORT TFloatAnimation : public TAnimation {
public:
    explicit TFloatAnimation(TComponent* owner = nullptr) : TAnimation(owner) {}
    double StartValue = 0;
    double StopValue = 0;
    bool StartFromCurrent = false;

protected:
    void ProcessAnimation(double t) override;
    void FirstFrame() override;
};

class ZUV_EXPORT TColorAnimation : public TAnimation {
public:
    explicit TColorAnimation(TComponent* owner = nullptr) : TAnimation(owner) {}
    TAlphaColor StartValue = TAlphaColors::Black;
    TAlphaColor StopValue = TAlphaColors::Black;
    bool StartFromCurrent = false;

protected:
    void ProcessAnimation(double t) override;
    void FirstFrame() override;
};

// Interpolates two colours channel by channel.
ZUV_EXPORT TAlphaColor InterpolateColor(TAlphaColor start, TAlphaColor stop, double t);

class TStyledControl;

// The form designer's request to the style designer, carried by every
// style book.  Pending while DefaultStyleLookup is not empty.
struct TStyleBookDesignInfo {
    QString ClassName;
    bool CustomStyle = false;
    QString DefaultStyleLookup;
    QString ComponentName;
    QString StyleLookup;
    QPointer<TStyledControl> Control;
    bool CreatedBook = false;
    bool IsPending() const { return !DefaultStyleLookup.isEmpty(); }
    void Clear() { *this = TStyleBookDesignInfo(); }
};

class TStyleCollectionItem;
class TStyleCollection;

// A style book: the styles of its form, one item per platform (the items
// are in zuv/Styles.h; the style library reads and writes their styles).
class ZUV_EXPORT TStyleBook : public TZuvObject {
public:
    explicit TStyleBook(TComponent* owner = nullptr);
    ~TStyleBook() override;
    // The items in order; a new item has no platform ("Default").  They are
    // the book's published "Styles" too (shown, never written).
    TStyleCollection& Styles() const { return *styles_; }
    int StyleCount() const;
    TStyleCollectionItem* StyleItem(int index) const;
    TStyleCollectionItem* AddStyleItem();
    // Frees the item (out of range: nothing); the current index stays on
    // the same item, or goes to the item before a freed current one (the
    // new first item when the first was current).
    void DeleteStyleItem(int index);
    void ClearStyles();
    // The current item: -1 without items; a new index is clamped.
    int CurrentItemIndex() const { return current_; }
    void SetCurrentItemIndex(int index);
    TStyleCollectionItem* CurrentItem() const;
    // The current item's style; null without one.
    TZuvObject* Style() const;
    // Asked for a style resource by name when forms look styles up; the
    // book's own answer is the current style's object of that name.
    virtual TZuvObject* CustomFindStyleResource(const QString& styleName);
    bool UseStyleManager = false;
    TStyleBookDesignInfo DesignInfo;
    // The items go with the form as the binary property "StyleItems": the
    // item count and current index, then each item's platform and its
    // style in the indexed format (layout in zuv/Styles.h).  Damaged data
    // raises EReadError and the book keeps its items.
    void DefineProperties(TFiler& filer) override;
    // The style file's bytes as loaded (their formats come with the style
    // library); EFOpenError when the file cannot be read.
    QByteArray Resource;
    void LoadFromFile(const QString& FileName);

private:
    std::unique_ptr<TStyleCollection> styles_;
    int current_ = -1;
};

} // namespace Zuv
