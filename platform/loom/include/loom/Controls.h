// The class library's standard visual controls as Qt widgets, for showing a
// form read from a binary form stream: each control is a component that
// holds one widget; reading sets its published properties (bounds, caption
// or text, hint, colour, font, items or lines) and places its widget in the
// widget of the control that encloses it in the stream.  The form's widget
// tree is an ordinary QWidget tree whose widgets carry the components'
// names.
#pragma once

#include "loom/Classes.h"
#include "loom/Fonts.h"

#include <QPointer>
#include <QWidget>

class TWinControl;

// A control's font as a published sub-object ("Font.Name", "Font.Style").
class LOOM_EXPORT TControlFont : public TPersistent {
public:
    TFont Font;
    // Pixel height as stored ("Font.Height"): negative for a character height.
    int Height = -11;
    std::function<void()> OnChange;
    void Changed()
    {
        if (OnChange) OnChange();
    }
    QFont ToQFont() const;
};

class LOOM_EXPORT TControl : public TComponent {
public:
    // Takes the widget; it goes with the control (or with its parent widget).
    TControl(TComponent* owner, QWidget* widget);
    ~TControl() override;

    QWidget* Widget() const { return widget_.data(); }
    // The widget that holds the control's children (a tab sheet's page, a
    // form's client area).
    virtual QWidget* ClientWidget() const { return Widget(); }
    TWinControl* Parent() const { return parent_.data(); }

    int Left() const { return left_; }
    int Top() const { return top_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    virtual void SetBounds(int left, int top, int width, int height);
    // Caption and Text are one value.
    QString Caption() const { return caption_; }
    void SetCaption(const QString& v);
    QString Hint() const { return hint_; }
    void SetHint(const QString& v);
    TColor Color() const { return color_; }
    void SetColor(TColor v);
    bool ParentColor() const { return parentColor_; }
    void SetParentColor(bool v);
    TControlFont& Font() { return font_; }
    bool ParentFont() const { return parentFont_; }
    void SetParentFont(bool v);
    bool Visible() const { return visible_; }
    void SetVisible(bool v);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool v);
    // Items of a list or lines of a memo (the class names the property).
    TStrings& Strings() { return strings_; }
    void StringsChanged() { ApplyStrings(); }

    void SetParentComponent(TComponent* parent) override;
    void Loaded() override;

protected:
    virtual void ApplyCaption();
    virtual void ApplyStrings() {}
    virtual void ApplyVisible();
    void ApplyFont();
    void ApplyColor();

    QPointer<QWidget> widget_;
    QPointer<TWinControl> parent_;
    int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    QString caption_, hint_;
    TColor color_ = 0;
    bool parentColor_ = true;
    TControlFont font_;
    bool parentFont_ = true;
    bool visible_ = true;
    bool enabled_ = true;
    TStrings strings_;
};

class LOOM_EXPORT TWinControl : public TControl {
public:
    using TControl::TControl;
    // Writing: the controls of `root` placed on this one, in creation order.
    void GetChildren(const std::function<void(TComponent* child)>& proc, TComponent* root) override;
};

// Form and frame: a window whose client area holds the controls, with a
// menu bar above it when the form has a main menu.
class LOOM_EXPORT TCustomForm : public TWinControl {
public:
    enum TBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
    enum TFormStyle { fsNormal, fsMDIChild, fsMDIForm, fsStayOnTop };
    // The window frame that a stored Width and Height include around the
    // client area (a sizeable frame with its caption bar).
    static constexpr int FrameWidth = 16;
    static constexpr int FrameHeight = 39;

    explicit TCustomForm(TComponent* owner = nullptr, bool frame = false);
    QWidget* ClientWidget() const override { return client_.data(); }
    void SetBounds(int left, int top, int width, int height) override;
    int ClientWidth() const;
    int ClientHeight() const;
    void SetClientWidth(int v);
    void SetClientHeight(int v);

    int BorderStyle = bsSizeable;
    int FormStyle = fsNormal;
    int TextHeight = 0;
    int PixelsPerInch = 96;
    bool Scaled = true;
    bool AutoScroll = false;
    // Whether "Width" was set as a property (read from the form's stream):
    // the form file then stores its outer size rather than its client size.
    bool WidthStored = false;
    qulonglong BorderIcons = 7; // biSystemMenu, biMinimize, biMaximize

    void Loaded() override;

protected:
    void ApplyCaption() override;
    void ApplyVisible() override {}

private:
    friend class TFormResizeFilter;
    void placeClient();
    void userResized();
    QPointer<QWidget> client_;
    bool frame_;
    bool placing_ = false;
};

// A class the registry does not know, shown as a framed box with its class
// name so that the form keeps its layout.
class LOOM_EXPORT TPlaceholderControl : public TWinControl {
public:
    TPlaceholderControl(TComponent* owner, const QString& className);
    QString PlaceholderClass() const { return className_; }

protected:
    void ApplyCaption() override;

private:
    QString className_;
};

// The component behind a widget made by a control; null for other widgets.
LOOM_EXPORT TControl* ControlOfWidget(const QWidget* widget);

// Colours by identifier: "clRed", "clBtnFace" (a system colour, resolved
// through the palette); false when the name or value has none.
LOOM_EXPORT bool IdentToColor(QByteArrayView ident, qint64& color);
LOOM_EXPORT bool ColorToIdent(qint64 color, QByteArray& ident);
// The screen colour of a colour value, system colours included.
LOOM_EXPORT QColor ColorToScreen(qint64 color);

// Registers the standard control classes (form, frame, panel, group box,
// label, button, edit, memo, check box, radio button, list box, combo box,
// page control and tab sheet, menus, image and the like) and the standard
// non-visual components; the second call does nothing.
LOOM_EXPORT void RegisterStandardControls();
// The class of an unknown class name for a reader's find-class event: a
// placeholder control that remembers the name.
LOOM_EXPORT TPersistentClass PlaceholderClass(const QString& className);

// Component registration by design packages: the classes a package's
// registration procedure hands over, with the dynamic type of their
// objects.  The host installs the hook; without one the classes go to the
// class registry only.
struct TComponentClassEntry {
    TPersistentClass Class = nullptr;
    const std::type_info* Type = nullptr;
};
using TRegisterComponentsHook = std::function<void(const QString& page, const std::vector<TComponentClassEntry>&)>;
LOOM_EXPORT void RegisterComponents(const QString& page, const std::vector<TComponentClassEntry>& classes);
// Installs the hook (an empty one removes it); answers the one it replaced.
LOOM_EXPORT TRegisterComponentsHook SetRegisterComponentsHook(TRegisterComponentsHook hook);
