// The colour controls of the design dialogs, drawn by themselves and driven
// by the mouse:
//   TColorBoxWidget      shows one colour over a checkerboard;
//   TColorQuadWidget     picks saturation (left to right) and luminance
//                        (bottom to top) at a hue, plus an alpha; a colour
//                        box linked to it shows the result;
//   TColorPickerWidget   picks the hue on a vertical strip; a quad linked
//                        to it takes the hue;
//   TGradientEditWidget  a gradient bar with a marker per stop: a press on
//                        a marker makes it the current stop, dragging it
//                        sideways moves it, dragging it well above or below
//                        the control removes it (two stops always stay),
//                        a press elsewhere adds a stop of the colour the
//                        gradient has there; Delete removes the current one.
// Each control tells its OnChange when the user changed it; setting values
// from code does not call it.  The brush designer uses them, and so can
// any row or dialog that edits colours and gradients.
#pragma once

#include "mdcontroleditors/Export.h"

#include "zuv/Graphics.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class MDCONTROLEDITORS_EXPORT TColorBoxWidget : public QWidget {
public:
    explicit TColorBoxWidget(QWidget* parent = nullptr);
    Zuv::TAlphaColor Color() const { return color_; }
    void SetColor(Zuv::TAlphaColor color);
    QSize sizeHint() const override { return {40, 24}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    Zuv::TAlphaColor color_ = 0xFFFFFFFF;
};

class MDCONTROLEDITORS_EXPORT TColorQuadWidget : public QWidget {
public:
    explicit TColorQuadWidget(QWidget* parent = nullptr);
    // Hue, saturation, luminance and alpha, each 0 to 1.
    double Hue() const { return hue_; }
    double Sat() const { return sat_; }
    double Lum() const { return lum_; }
    double Alpha() const { return alpha_; }
    void SetHue(double value);
    void SetSat(double value);
    void SetLum(double value);
    void SetAlpha(double value);
    // The colour the four values make; setting a colour takes its values
    // (a grey keeps the hue it had) and the colour stays exactly as given
    // until the hue, saturation or luminance changes.
    Zuv::TAlphaColor Color() const;
    void SetColor(Zuv::TAlphaColor color);
    // The box that shows the colour, or none.
    void SetColorBox(TColorBoxWidget* box);
    TColorBoxWidget* ColorBox() const { return box_; }
    // The point of the quad that stands for a saturation and a luminance.
    QPoint PointOf(double sat, double lum) const;
    std::function<void()> OnChange;
    QSize sizeHint() const override { return {150, 150}; }

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;

private:
    void pick(QPointF pos);
    void changed(bool byUser);
    double hue_ = 0, sat_ = 0.5, lum_ = 0.5, alpha_ = 1;
    std::optional<Zuv::TAlphaColor> exact_;
    QPointer<TColorBoxWidget> box_;
    QImage plane_;
    double planeHue_ = -1;
};

class MDCONTROLEDITORS_EXPORT TColorPickerWidget : public QWidget {
public:
    explicit TColorPickerWidget(QWidget* parent = nullptr);
    double Hue() const { return hue_; }
    void SetHue(double value);
    // A colour sets the linked quad to it (hue from it here too).
    void SetColor(Zuv::TAlphaColor color);
    void SetColorQuad(TColorQuadWidget* quad);
    TColorQuadWidget* ColorQuad() const { return quad_; }
    int YOf(double hue) const;
    std::function<void()> OnChange;
    QSize sizeHint() const override { return {20, 150}; }

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;

private:
    void pick(double y);
    double hue_ = 0;
    QPointer<TColorQuadWidget> quad_;
};

class MDCONTROLEDITORS_EXPORT TGradientEditWidget : public QWidget {
public:
    explicit TGradientEditWidget(QWidget* parent = nullptr);
    // The bar's height and the markers' height below it, in pixels.
    static constexpr int kBarHeight = 20;
    static constexpr int kMarkerHeight = 14;
    // How far above or below the control a dragged stop goes to be removed.
    static constexpr int kRemoveDistance = 20;

    const Zuv::TGradient& Gradient() const { return gradient_; }
    // A copy of the gradient; its stops are kept in offset order.
    void SetGradient(const Zuv::TGradient& gradient);
    // The gradient to change its style or line; stops are changed through
    // the current point, so that they stay in order.
    Zuv::TGradient& Gradient() { return gradient_; }
    int CurrentPoint() const { return current_; }
    void SetCurrentPoint(int index);
    Zuv::TAlphaColor CurrentColor() const;
    void SetCurrentColor(Zuv::TAlphaColor color);
    // The gradient's colour at an offset, between the stops around it.
    Zuv::TAlphaColor ColorAt(double offset) const;
    // The x of an offset on the bar, and the offset of an x.
    int XOf(double offset) const;
    double OffsetOf(double x) const;
    // The stop whose marker is under a point, or -1.
    int StopAt(QPoint pos) const;
    // Removes the current stop (when more than two are left).
    bool RemoveCurrentPoint();
    // The stops changed (added, moved, removed, recoloured).
    std::function<void()> OnChange;
    // Another stop became the current one.
    std::function<void()> OnSelectPoint;
    QSize sizeHint() const override { return {240, kBarHeight + kMarkerHeight + 2}; }

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void sortKeepingCurrent();
    void select(int index);
    Zuv::TGradient gradient_;
    int current_ = 0;
    bool dragging_ = false;
};
