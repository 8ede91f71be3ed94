// The credits window: a list of text lines shown as outlined text flying
// away from the viewer into fog, drawn with OpenGL (the system's libGL and
// libGLU, loaded at construction).  First the product word recedes for 150
// frames, then the lines scroll upwards, six in view, tilted back; the
// arrow keys turn the scene and Escape closes the window.  Nothing in the
// package opens it; whoever does supplies the lines.
#pragma once

#include "ornithworkbench/Export.h"

#include <QFont>
#include <QLibrary>
#include <QOpenGLWidget>
#include <QStringList>
#include <QTimer>

#include <array>
#include <functional>
#include <memory>

namespace SWFrm {

class ORNITHWORKBENCH_EXPORT TSWForm : public QOpenGLWidget {
public:
    // Raises Exception "Can't load DLL \"<name>\"" when a library is missing.
    explicit TSWForm(QWidget* Owner = nullptr);
    ~TSWForm() override;

    // The lines with six empty lines before and six after.
    QStringList Items() const { return Lines; }
    void SetItems(const QStringList& Value);
    bool Active() const { return FActive; }
    // On a change: NextLine 5, Frame, Scroll and Start 0, the timer on or off.
    void SetActive(bool Value);
    std::function<void(TSWForm*)> OnComplete;

    // Drawing (inside a paint): characters through the display lists.
    void WriteText(const QString& Text);
    void WritelnText(const QString& Text);
    void CenterText(const QString& Text);
    double MeasureText(const QString& Text) const;
    void PrepareLists();

    // Handlers.
    void ScrollTimerTimer();
    void FormKeyDown(int Key);

    // State, as the window keeps it.
    int Frame = 0, Scroll = 0, NextLine = 0, Start = 0;
    int LRRotate = 0, UDRotate = 0;
    bool Rotated = false;
    bool Busy = false;
    QTimer* ScrollTimer = nullptr;
    QStringList Lines;
    std::array<double, 256> CharWidths{};
    // Whether the window closed itself (Escape or the end of the lines).
    bool Closed = false;

    // The motto drawn once the scene was turned up or down.
    static QString Motto();

protected:
    void initializeGL() override;
    void resizeGL(int w, int h) override;
    void paintGL() override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    struct Gl;
    std::unique_ptr<Gl> gl_;
    QLibrary OGLHandle, GLUHandle;
    unsigned FontBase = 0;
    bool FActive = false;
    bool ListsReady = false;
};

// The window the package exports (null until someone makes one).
extern TSWForm* SWForm;

} // namespace SWFrm

namespace kx {
// The libraries the credits window loads (the system's GL and GLU).
QString& creditsGLLibrary();
ORNITHWORKBENCH_EXPORT QString& creditsGLULibrary();
} // namespace kx
