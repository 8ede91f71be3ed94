// The credits window: outlined text receding into fog, drawn with the
// system's GL and GLU through entry points resolved at construction.
#include "ornithworkbench/SWFrm.h"

#include "rtl/Exceptions.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QPainterPath>

namespace kx {
// Returned by reference so that the name can be replaced. The form reads it in its constructor, so
// a change must come before the form is created.
QString& creditsGLLibrary()
{
    static QString name = QStringLiteral("libGL.so.1");
    return name;
}
QString& creditsGLULibrary()
{
    static QString name = QStringLiteral("libGLU.so.1");
    return name;
}
} // namespace kx

namespace SWFrm {

// The form's destructor resets this to null if it still points to the form being destroyed.
TSWForm* SWForm = nullptr;

namespace {
// GL enumerations used here (from the GL 1.1 header).
constexpr unsigned kGL_MODELVIEW = 0x1700, kGL_PROJECTION = 0x1701, kGL_DEPTH_TEST = 0x0B71, kGL_CULL_FACE = 0x0B44,
                   kGL_BACK = 0x0405, kGL_LIGHTING = 0x0B50, kGL_LIGHT0 = 0x4000, kGL_POSITION = 0x1203,
                   kGL_FOG = 0x0B60, kGL_FOG_MODE = 0x0B65, kGL_LINEAR = 0x2601, kGL_FOG_START = 0x0B63,
                   kGL_FOG_END = 0x0B64, kGL_FOG_COLOR = 0x0B66, kGL_FOG_HINT = 0x0C54, kGL_NICEST = 0x1102,
                   kGL_FRONT_AND_BACK = 0x0408, kGL_AMBIENT_AND_DIFFUSE = 0x1602, kGL_EMISSION = 0x1600,
                   kGL_UNSIGNED_BYTE = 0x1401, kGL_COLOR_BUFFER_BIT = 0x4000, kGL_DEPTH_BUFFER_BIT = 0x0100,
                   kGL_COMPILE = 0x1300, kGL_LINE_LOOP = 0x0002;
// One width and one display list per Latin-1 code. Characters from 256 up have neither, and
// MeasureText counts them as zero.
constexpr int kCharCount = 256;
// Outline coordinates are divided by this again, so it sets the precision of the shapes and not
// their size on screen.
constexpr double kOutlineSize = 64.0; // pixel size the outlines are taken at
} // namespace

// The entry points are null until the constructor resolves them, and it throws if one is not
// found. A form that exists therefore has them all, and the drawing code need not test them. The
// signatures must match the GL functions exactly, as the cast in swResolve checks nothing.
struct TSWForm::Gl {
    void (*glMatrixMode)(unsigned) = nullptr;
    void (*glLoadIdentity)() = nullptr;
    void (*glViewport)(int, int, int, int) = nullptr;
    void (*glEnable)(unsigned) = nullptr;
    void (*glCullFace)(unsigned) = nullptr;
    void (*glLightfv)(unsigned, unsigned, const float*) = nullptr;
    void (*glDisable)(unsigned) = nullptr;
    void (*glCallLists)(int, unsigned, const void*) = nullptr;
    void (*glPushMatrix)() = nullptr;
    void (*glPopMatrix)() = nullptr;
    void (*glTranslatef)(float, float, float) = nullptr;
    void (*glFogi)(unsigned, int) = nullptr;
    void (*glFogf)(unsigned, float) = nullptr;
    void (*glFogfv)(unsigned, const float*) = nullptr;
    void (*glHint)(unsigned, unsigned) = nullptr;
    void (*glMaterialfv)(unsigned, unsigned, const float*) = nullptr;
    void (*glLineWidth)(float) = nullptr;
    void (*glListBase)(unsigned) = nullptr;
    void (*glClear)(unsigned) = nullptr;
    void (*glClearColor)(float, float, float, float) = nullptr;
    void (*glRotatef)(float, float, float, float) = nullptr;
    void (*glFlush)() = nullptr;
    unsigned (*glGenLists)(int) = nullptr;
    void (*glNewList)(unsigned, unsigned) = nullptr;
    void (*glEndList)() = nullptr;
    void (*glDeleteLists)(unsigned, int) = nullptr;
    void (*glBegin)(unsigned) = nullptr;
    void (*glEnd)() = nullptr;
    void (*glVertex2f)(float, float) = nullptr;
    void (*glNormal3f)(float, float, float) = nullptr;
    void (*gluPerspective)(double, double, double, double) = nullptr;
};

// The pointer type is deduced from the field, so each symbol is cast to the type of the field that
// receives it.
template <class F>
static void swResolve(QLibrary& lib, F& fn, const char* name)
{
    fn = reinterpret_cast<F>(lib.resolve(name));
    if (!fn) throw Exception(QStringLiteral("Can't load DLL \"%1\" (%2)").arg(lib.fileName(), QLatin1String(name)));
}

// A constructor that throws never reaches the destructor, and QLibrary does not unload by itself
// when destroyed. Each failure below therefore unloads what was loaded before passing the
// exception on.
TSWForm::TSWForm(QWidget* Owner) : QOpenGLWidget(Owner), gl_(std::make_unique<Gl>())
{
    OGLHandle.setFileName(kx::creditsGLLibrary());
    if (!OGLHandle.load()) throw Exception(QStringLiteral("Can't load DLL \"%1\"").arg(kx::creditsGLLibrary()));
    GLUHandle.setFileName(kx::creditsGLULibrary());
    if (!GLUHandle.load()) {
        OGLHandle.unload();
        throw Exception(QStringLiteral("Can't load DLL \"%1\"").arg(kx::creditsGLULibrary()));
    }
    try {
        Gl& g = *gl_;
        swResolve(OGLHandle, g.glMatrixMode, "glMatrixMode");
        swResolve(OGLHandle, g.glLoadIdentity, "glLoadIdentity");
        swResolve(OGLHandle, g.glViewport, "glViewport");
        swResolve(OGLHandle, g.glEnable, "glEnable");
        swResolve(OGLHandle, g.glCullFace, "glCullFace");
        swResolve(OGLHandle, g.glLightfv, "glLightfv");
        swResolve(OGLHandle, g.glDisable, "glDisable");
        swResolve(OGLHandle, g.glCallLists, "glCallLists");
        swResolve(OGLHandle, g.glPushMatrix, "glPushMatrix");
        swResolve(OGLHandle, g.glPopMatrix, "glPopMatrix");
        swResolve(OGLHandle, g.glTranslatef, "glTranslatef");
        swResolve(OGLHandle, g.glFogi, "glFogi");
        swResolve(OGLHandle, g.glFogf, "glFogf");
        swResolve(OGLHandle, g.glFogfv, "glFogfv");
        swResolve(OGLHandle, g.glHint, "glHint");
        swResolve(OGLHandle, g.glMaterialfv, "glMaterialfv");
        swResolve(OGLHandle, g.glLineWidth, "glLineWidth");
        swResolve(OGLHandle, g.glListBase, "glListBase");
        swResolve(OGLHandle, g.glClear, "glClear");
        swResolve(OGLHandle, g.glClearColor, "glClearColor");
        swResolve(OGLHandle, g.glRotatef, "glRotatef");
        swResolve(OGLHandle, g.glFlush, "glFlush");
        swResolve(OGLHandle, g.glGenLists, "glGenLists");
        swResolve(OGLHandle, g.glNewList, "glNewList");
        swResolve(OGLHandle, g.glEndList, "glEndList");
        swResolve(OGLHandle, g.glDeleteLists, "glDeleteLists");
        swResolve(OGLHandle, g.glBegin, "glBegin");
        swResolve(OGLHandle, g.glEnd, "glEnd");
        swResolve(OGLHandle, g.glVertex2f, "glVertex2f");
        swResolve(OGLHandle, g.glNormal3f, "glNormal3f");
        swResolve(GLUHandle, g.gluPerspective, "gluPerspective");
    } catch (...) {
        GLUHandle.unload();
        OGLHandle.unload();
        throw;
    }
    setWindowTitle(QStringLiteral("SWForm"));
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(23);
    f.setBold(true);
    setFont(f);
    setWindowFlags(Qt::Window | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    setFocusPolicy(Qt::StrongFocus);
    // The format must be set before the widget gets its context. The compatibility profile is
    // required because matrix stacks, display lists and glBegin do not exist in the core profile.
    QSurfaceFormat format;
    format.setDepthBufferSize(16);
    format.setSwapBehavior(QSurfaceFormat::DoubleBuffer);
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    setFormat(format);
    // The timer is owned by the form and stays idle until SetActive(true). At 30 ms a tick, the
    // 150 title frames last about 4.5 seconds.
    ScrollTimer = new QTimer(this);
    ScrollTimer->setInterval(30);
    connect(ScrollTimer, &QTimer::timeout, this, [this] { ScrollTimerTimer(); });
    // Advance widths in em units, as the outlines are drawn.
    const QFontMetricsF m(font());
    // Dividing by the pixel size removes the font size from the result: an advance of 11.5 pixels
    // at size 23 becomes 0.5.
    for (int c = 0; c < kCharCount; ++c)
        CharWidths[size_t(c)] = m.horizontalAdvance(QChar(c)) / double(font().pixelSize());
}

TSWForm::~TSWForm()
{
    ScrollTimer->stop();
    // The lists live in the GL context, so it has to be current while they are deleted. A form
    // that was never shown has neither.
    if (ListsReady && context()) {
        makeCurrent();
        gl_->glDeleteLists(FontBase, kCharCount);
        doneCurrent();
    }
    // Forget the entry points before the libraries go.
    gl_.reset();
    GLUHandle.unload();
    OGLHandle.unload();
    if (SWForm == this) SWForm = nullptr;
}

QString TSWForm::Motto() { return QStringLiteral("Made with care, line by line"); }

void TSWForm::SetItems(const QStringList& Value)
{
    Lines.clear();
    for (int i = 0; i < 6; ++i) Lines.append(QString());
    Lines.append(Value);
    for (int i = 0; i < 6; ++i) Lines.append(QString());
}

void TSWForm::SetActive(bool Value)
{
    // Setting the same value again does not restart the scroll; a rerun needs false and then true,
    // even after the scroll has ended by itself.
    if (Value == FActive) return;
    FActive = Value;
    NextLine = 5;
    Frame = 0;
    Scroll = 0;
    Start = 0;
    if (Value) ScrollTimer->start();
    else ScrollTimer->stop();
}

void TSWForm::ScrollTimerTimer()
{
    if (NextLine < Lines.size()) {
        ++Frame;
        // Past the title, the block rises a tenth of a unit per frame; every
        // 20 frames a line comes in at the bottom and the top one goes.
        if (Frame > 150 && ++Scroll >= 20) {
            Scroll = 0;
            ++Start;
            ++NextLine;
        }
        update();
        return;
    }
    ScrollTimer->stop();
    // A handler replaces the default ending: when one is set, the window stays open and the
    // handler decides what happens.
    if (OnComplete) {
        OnComplete(this);
        return;
    }
    // Set before close(), which delivers the close event at once, so code run by that event
    // already sees the flag.
    Closed = true;
    close();
}

void TSWForm::FormKeyDown(int Key)
{
    switch (Key) {
    case Qt::Key_Escape:
        Closed = true;
        close();
        return;
    case Qt::Key_Left: --LRRotate; break;
    case Qt::Key_Right: ++LRRotate; break;
    case Qt::Key_Up:
        ++UDRotate;
        // Stays set even when the angle returns to its starting value, so the motto remains
        // visible after the first tilt.
        Rotated = true;
        break;
    case Qt::Key_Down:
        --UDRotate;
        Rotated = true;
        break;
    // Other keys change nothing, so no repaint is requested.
    default: return;
    }
    update();
}

void TSWForm::keyPressEvent(QKeyEvent* event) { FormKeyDown(event->key()); }

// The width is in em units, the same units in which the display lists advance, so CenterText can
// use it directly as a translation.
double TSWForm::MeasureText(const QString& Text) const
{
    double w = 0;
    for (QChar c : Text) w += c.unicode() < kCharCount ? CharWidths[c.unicode()] : 0;
    return w;
}

void TSWForm::WriteText(const QString& Text)
{
    // The lists exist once PrepareLists has run in the GL context; before that there is nothing to
    // draw with.
    if (!ListsReady) return;
    const QByteArray bytes = Text.toLatin1();
    // Every character's list moves the matrix to the right by its width. Saving and restoring it
    // brings the position back to the start of the line.
    gl_->glPushMatrix();
    gl_->glListBase(FontBase);
    // Each byte is added to the list base, so "A" (65) calls list FontBase + 65. Reading the bytes
    // as unsigned keeps codes from 128 to 255 in range.
    gl_->glCallLists(int(bytes.size()), kGL_UNSIGNED_BYTE, bytes.constData());
    gl_->glPopMatrix();
}

void TSWForm::WritelnText(const QString& Text)
{
    WriteText(Text);
    gl_->glTranslatef(0, -2, 0);
}

void TSWForm::CenterText(const QString& Text)
{
    gl_->glPushMatrix();
    // A text 3 units wide is shifted left by 1.5. The shift is undone afterwards, while the step
    // of 2 down remains and places the next line.
    gl_->glTranslatef(float(-MeasureText(Text) / 2), 0, 0);
    WriteText(Text);
    gl_->glPopMatrix();
    gl_->glTranslatef(0, -2, 0);
}

void TSWForm::PrepareLists()
{
    Gl& g = *gl_;
    g.glEnable(kGL_DEPTH_TEST);
    g.glEnable(kGL_CULL_FACE);
    g.glCullFace(kGL_BACK);
    g.glEnable(kGL_LIGHTING);
    g.glEnable(kGL_LIGHT0);
    // The last component, 0, makes this a direction and not a position: the light comes from the
    // viewer's side.
    const float light[] = {0.0f, 0.0f, 1.0f, 0.0f};
    g.glLightfv(kGL_LIGHT0, kGL_POSITION, light);
    const float white[] = {1.0f, 1.0f, 1.0f, 1.0f};
    g.glMaterialfv(kGL_FRONT_AND_BACK, kGL_AMBIENT_AND_DIFFUSE, white);
    // White emission makes the outlines fully white at any angle, so the fog alone darkens them.
    g.glMaterialfv(kGL_FRONT_AND_BACK, kGL_EMISSION, white);
    // One display list of outlines per character, advancing by its width.
    QFont outline = font();
    outline.setPixelSize(int(kOutlineSize));
    FontBase = g.glGenLists(kCharCount);
    for (int c = 0; c < kCharCount; ++c) {
        g.glNewList(FontBase + unsigned(c), kGL_COMPILE);
        QPainterPath path;
        // Codes up to the space get no outline, but their list still advances by the width.
        if (c > 32) path.addText(0, 0, outline, QString(QChar(c)));
        g.glNormal3f(0, 0, 1);
        for (const QPolygonF& poly : path.toSubpathPolygons()) {
            g.glBegin(kGL_LINE_LOOP);
            // Qt's y axis points down and GL's points up, hence the minus. The point (32, -48)
            // becomes (0.5, 0.75).
            for (const QPointF& p : poly) g.glVertex2f(float(p.x() / kOutlineSize), float(-p.y() / kOutlineSize));
            g.glEnd();
        }
        g.glTranslatef(float(CharWidths[size_t(c)]), 0, 0);
        g.glEndList();
    }
    ListsReady = true;
}

void TSWForm::initializeGL()
{
    gl_->glClearColor(0, 0, 0, 1);
    PrepareLists();
}

void TSWForm::resizeGL(int w, int h)
{
    gl_->glViewport(0, 0, w, h);
    gl_->glMatrixMode(kGL_PROJECTION);
    gl_->glLoadIdentity();
    // A height of 0 would divide by zero, so the aspect ratio is then taken as 1.
    gl_->gluPerspective(30.0, h > 0 ? double(w) / h : 1.0, 0.5, 31.0);
    // Leaves the modelview matrix selected, because the text functions move the current matrix.
    gl_->glMatrixMode(kGL_MODELVIEW);
}

void TSWForm::paintGL()
{
    // A repaint that arrives while one is running is dropped.
    if (Busy) return;
    Busy = true;
    Gl& g = *gl_;
    g.glClear(kGL_COLOR_BUFFER_BIT | kGL_DEPTH_BUFFER_BIT);
    g.glMatrixMode(kGL_MODELVIEW);
    g.glLoadIdentity();
    g.glEnable(kGL_FOG);
    g.glFogi(kGL_FOG_MODE, int(kGL_LINEAR));
    const float black[] = {0, 0, 0, 1};
    // The fog has the colour of the background, so distant text fades out completely.
    g.glFogfv(kGL_FOG_COLOR, black);
    g.glHint(kGL_FOG_HINT, kGL_NICEST);
    if (Frame <= 150) {
        g.glFogf(kGL_FOG_START, 10.0f);
        g.glFogf(kGL_FOG_END, 30.0f);
        g.glLineWidth(3.0f);
        // The title starts 8 units away and recedes by 0.2 per frame. It begins to fade at
        // distance 10 (frame 10) and is gone at 30 (frame 110), leaving a dark pause before the
        // lines.
        g.glTranslatef(0, 0, float(-8.0 - 0.2 * Frame));
        CenterText(QStringLiteral("ORNITH"));
    } else if (NextLine < Lines.size() || Start < Lines.size()) {
        g.glFogf(kGL_FOG_START, 15.0f);
        g.glFogf(kGL_FOG_END, 20.0f);
        g.glLineWidth(1.0f);
        g.glTranslatef(0, 0, -15.0f);
        // With both counters at 0 the plane is tilted by 30 degrees, its lower edge away from the
        // viewer, so new lines emerge from the fog. Each key press turns it by 3 degrees.
        g.glRotatef(float(UDRotate * 3 + 30), 1, 0, 0);
        g.glRotatef(float(LRRotate * 3), 0, 1, 0);
        if (Rotated) {
            // CenterText moves the matrix down, so it is saved here to keep the motto from
            // shifting the lines.
            g.glPushMatrix();
            g.glRotatef(90, 1, 0, 0);
            CenterText(Motto());
            g.glPopMatrix();
        }
        // Twenty steps of 0.1 equal the line spacing of 2 in CenterText. At Scroll 19 the second
        // line is at 4.9; one frame later it is the first line, at 5.0. Changing one of these
        // numbers alone would make the text jump.
        g.glTranslatef(0, float(Scroll * 0.1 + 5.0), 0);
        for (int i = Start; i <= NextLine && i < Lines.size(); ++i) CenterText(Lines[i]);
    }
    g.glFlush();
    Busy = false;
}

} // namespace SWFrm
