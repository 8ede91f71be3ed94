// The mesh collection editor: the form, its handlers and its window.
#include "mdcontroleditors/ZuvDesignImport.h"

#include "MdControlEditorsLog.h"

#include "loom/Dialogs.h"
#include "zuv/Registration.h"

#include <QDialog>
#include <QFontMetricsF>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

// Enters the column width six times, adding 24 pixels to the widest caption.
constexpr double kMargin = 4;
constexpr double kMinimumColumn = 115;
constexpr double kMoveStep = 0.02;
// Degrees per pixel dragged: 100 pixels turn the view by 30 degrees.
constexpr double kTurnPerPixel = 0.3;
// The zoom slider's steps per unit of the zoom bar.
constexpr int kSliderSteps = 100;

// Owner and parent are separate: the owner is given to the constructor, while the parent places
// the object in the visual tree and may be null.
template <class T>
T* make(TComponent* owner, const char* name, TZuvObject* parent)
{
    auto* object = new T(owner);
    object->SetName(QString::fromLatin1(name));
    if (parent) object->SetParent(parent);
    return object;
}

Zuv::TButton* button(TComponent* owner, const char* name, const QString& text, TZuvObject* parent)
{
    auto* b = make<Zuv::TButton>(owner, name, parent);
    b->Text = text;
    return b;
}

// Strictly between -100 and 100 degrees: the view is not turned over.
bool upright(double degrees) { return degrees > -100 && degrees < 100; }

} // namespace

// Builds the scene and the buttons as form objects; TMeshCollectionWindow later shows them through
// Qt widgets. The handlers work on the form alone, so the state stays here and the window copies
// it.
TMeshCollectionDesigner::TMeshCollectionDesigner(TComponent* owner) : Zuv::TForm(owner)
{
    SetName(QStringLiteral("MeshCollectionDesigner"));
    Caption = QStringLiteral("Mesh Collection Editor");
    SetClientSize(651, 523);

    Viewport1 = make<Zuv::TViewport3D>(this, "Viewport1", this);
    Viewport1->SetAlign(Zuv::TAlignLayout::Client);
    // The camera hangs in two nested dummies at the model's origin: cameray turns about Y and
    // camerax, inside it, about X. Turning them swings the camera round the model while its own
    // position holds only the distance.
    cameray = make<Zuv::TDummy>(this, "cameray", Viewport1);
    camerax = make<Zuv::TDummy>(this, "camerax", cameray);
    // Five units before the model, on the side of -Z.  The scene keeps the
    // designer's axes: X to the right, Y down the screen, Z into it.  Our
    // camera looks along its own -Z with its Y up, so it stands turned
    // half round about X.
    camera = make<Zuv::TCamera>(this, "camera", camerax);
    camera->Position = {0, 0, -5};
    camera->RotationAngle = {180, 0, 0};
    // As a child of the camera the light turns with it, so the side being looked at stays lit.
    Light1 = make<Zuv::TLight>(this, "Light1", camera);
    Light1->LightType = Zuv::TLightType::Directional;
    Light1->Color = 0xFFFFFFFF;
    Model3D1 = make<Zuv::TModel3D>(this, "Model3D1", Viewport1);
    Viewport1->Camera = camera;

    Layout1 = make<Zuv::TLayout>(this, "Layout1", this);
    Layout1->SetAlign(Zuv::TAlignLayout::Right);
    btnLoad = button(this, "btnLoad", QStringLiteral("Load..."), Layout1);
    btnClear = button(this, "btnClear", QStringLiteral("Clear"), Layout1);
    btnOk = button(this, "btnOk", QStringLiteral("OK"), Layout1);
    btnCancel = button(this, "btnCancel", QStringLiteral("Cancel"), Layout1);
    MoveLayout = make<Zuv::TLayout>(this, "MoveLayout", Layout1);
    btnUp = button(this, "btnUp", QStringLiteral("Up"), MoveLayout);
    btnDown = button(this, "btnDown", QStringLiteral("Down"), MoveLayout);
    btnLeft = button(this, "btnLeft", QStringLiteral("Left"), MoveLayout);
    btnRight = button(this, "btnRight", QStringLiteral("Right"), MoveLayout);
    // Nothing to move or clear until the preview holds something.
    for (Zuv::TButton* b : {btnClear, btnUp, btnDown, btnLeft, btnRight}) b->Enabled = false;
    // Must come after the buttons are made, because the column width is measured from their
    // captions.
    FormCreate();
}

// The window keeps a reference to this form, so it must not outlive it.
TMeshCollectionDesigner::~TMeshCollectionDesigner() { delete FWindow; }

void TMeshCollectionDesigner::FormCreate()
{
    const double width = ButtonColumnWidth();
    Layout1->SetWidth(width);
    MoveLayout->SetWidth(width);
    FCommand = cNone;
}

// Width of the widest of the four main captions plus 24, but at least 115: a caption of 60 gives
// 115, one of 100 gives 124. The window uses the same figure for its push buttons.
double TMeshCollectionDesigner::ButtonColumnWidth() const
{
    const QFontMetricsF metrics(QGuiApplication::font());
    double width = kMinimumColumn;
    for (const Zuv::TButton* b : {btnLoad, btnClear, btnOk, btnCancel})
        width = std::max(width, metrics.horizontalAdvance(b->Text) + 6 * kMargin);
    return width;
}

// Fills the preview with copies, so that clearing it later does not touch the source model's
// meshes. The copies become children of Model3D1, where ClearMeshes finds them. A null model is
// ignored.
void TMeshCollectionDesigner::CloneMeshCollection(Zuv::TModel3D* AModel3D)
{
    if (!AModel3D) return;
    for (Zuv::TMesh* mesh : AModel3D->MeshCollection()) {
        Zuv::TMesh* clone = mesh->Clone(Model3D1);
        clone->HitTest = false;
        clone->Locked = true;
        clone->Stored = false;
        clone->SetParent(Model3D1);
    }
}

// The scale is set by way of the zoom bar, whose value is minus the base 10 logarithm: scale 1 is
// 0, 0.1 is 1 and 10 is -1. A scale outside the bar's range is therefore limited to its nearest
// end.
void TMeshCollectionDesigner::SetScale(float Value)
{
    if (Value == FScale) return;
    // A scale the bar cannot show (none, or not a number) is left alone.
    if (!(Value > 0) || !std::isfinite(Value)) return;
    SetZoomValue(-std::log10(double(Value)));
}

void TMeshCollectionDesigner::SetZoomValue(double value)
{
    // std::clamp would let a NaN through, and it would end up in the model's scale.
    if (!std::isfinite(value)) return;
    TrackBar1.Value = std::clamp(value, TrackBar1.Min, TrackBar1.Max);
    TrackBar1Change();
}

// Derives FScale from the bar, so the two agree after each change. One unit on the bar is a factor
// of ten, applied equally to all three axes.
void TMeshCollectionDesigner::TrackBar1Change()
{
    FScale = float(std::pow(10.0, -TrackBar1.Value));
    Model3D1->Scale = {FScale, FScale, FScale};
    Invalidate();
}

// Builds a filter of captions and patterns separated by bars. For "OBJ" and "dae" the list grows
// from "*.obj;" to "*.obj;*.dae" and is used twice, once in the caption and once as the pattern.
QString TMeshCollectionDesigner::ModelFileFilter(const QStringList& extensions)
{
    QString list;
    for (int i = 0; i < extensions.size(); ++i) {
        const QString ext = extensions[i].toLower();
        // Both arguments go into one arg call, so a percent sign already in the list is not taken
        // for a placeholder.
        list = i + 1 < extensions.size() ? QStringLiteral("%1*.%2;").arg(list, ext)
                                         : QStringLiteral("%1*.%2").arg(list, ext);
    }
    return QStringLiteral("3D File Formats (") + list + QStringLiteral(")|") + list
           + QStringLiteral("|All Files (*.*)|*.*");
}

// Replaces the preview with the meshes of a chosen file and records that as the command. An
// Exception thrown on the way is shown by the window's click handler.
void TMeshCollectionDesigner::btnLoadClick()
{
    TOpenDialog dialog;
    dialog.Filter = ModelFileFilter(Zuv::TModelImportServices::GetSupportedFileTypes());
    if (!dialog.Execute()) return;
    // Read the file before anything changes: a file that cannot be read
    // leaves the preview, the file name and the command as they were.
    const QList<Zuv::TModelImportServices::TImportedMesh> meshes = Zuv::TModelImportServices::Import(dialog.FileName);
    Model3D1->Clear();
    // Deletes the TMesh children still present, such as the copies from CloneMeshCollection, so
    // that old and new meshes do not mix.
    ClearMeshes();
    FFileName = dialog.FileName;
    Model3D1->LoadFromMeshes(meshes);
    btnOk->Enabled = true;
    FCommand = cOpen;
    // Makes the window's sync give the slider the focus, so the arrow keys zoom right after a
    // load.
    TrackBar1.Focused = true;
    const bool any = Model3D1->ChildrenCount() > 0;
    // A file may yield no meshes; then there is nothing to move or clear.
    for (Zuv::TButton* b : {btnClear, btnUp, btnDown, btnLeft, btnRight}) b->Enabled = any;
    qCInfo(lcMdControlEditors) << "mesh collection editor: loaded" << FFileName;
    Invalidate();
}

void TMeshCollectionDesigner::btnClearClick()
{
    FCommand = cClear;
    Model3D1->Clear();
    ClearMeshes();
    // Puts the zoom bar back to 0 as well, since the scale is set through it.
    SetScale(1);
    Invalidate();
}

// FCommand and FFileName are left alone, so they still tell what was done once the preview is
// gone. The modal result is what makes the window's sync close it.
void TMeshCollectionDesigner::btnOkClick()
{
    // The preview's copies are not needed any more.
    Model3D1->Clear();
    ClearMeshes();
    FModalResult = mrOk;
}

void TMeshCollectionDesigner::btnCancelClick()
{
    Model3D1->Clear();
    ClearMeshes();
    // Drops a load or clear made before, so a cancelled dialog reports no command.
    FCommand = cNone;
    FModalResult = mrCancel;
}

void TMeshCollectionDesigner::ClearMeshes()
{
    // The meshes are collected first because RemoveObject changes the list of children being
    // walked. Children of other types stay.
    QList<Zuv::TMesh*> meshes;
    for (int i = 0; i < Model3D1->ChildrenCount(); ++i)
        if (auto* mesh = dynamic_cast<Zuv::TMesh*>(Model3D1->Children(i))) meshes << mesh;
    for (Zuv::TMesh* mesh : meshes) {
        Model3D1->RemoveObject(mesh);
        delete mesh;
    }
}

// Y points down the screen (see the camera), so "up" decreases Y.
void TMeshCollectionDesigner::moveModel(int axis, double delta)
{
    // The axis is an index into the vector: 0 is X, 1 is Y.
    QVector3D p = Model3D1->Position;
    p[axis] += float(delta);
    Model3D1->Position = p;
    Invalidate();
}

// Moves the model up as seen on screen. Once the pitch has turned the view over, the model's Y
// runs the other way there: at 0 degrees the step is -0.02, at 180 it is +0.02.
void TMeshCollectionDesigner::btnUpClick()
{
    moveModel(1, upright(camerax->RotationAngle.x()) ? -kMoveStep : kMoveStep);
}

void TMeshCollectionDesigner::btnDownClick()
{
    moveModel(1, upright(camerax->RotationAngle.x()) ? kMoveStep : -kMoveStep);
}

// The same idea with the yaw: seen from behind, at 180 degrees, left on the screen is +X.
void TMeshCollectionDesigner::btnLeftClick()
{
    moveModel(0, upright(cameray->RotationAngle.y()) ? -kMoveStep : kMoveStep);
}

void TMeshCollectionDesigner::btnRightClick()
{
    moveModel(0, upright(cameray->RotationAngle.y()) ? kMoveStep : -kMoveStep);
}

// Gives the first move of a drag its starting point.
void TMeshCollectionDesigner::Viewport1MouseDown(Zuv::TMouseButton, Zuv::TShiftState, double X, double Y)
{
    FDown = {X, Y};
}

void TMeshCollectionDesigner::Viewport1MouseMove(Zuv::TShiftState Shift, double X, double Y)
{
    if (!(Shift & Zuv::ssLeft)) return;
    const double dx = X - FDown.x(), dy = Y - FDown.y();
    // The angles add up from move to move, so a single NaN would stay in them for good.
    if (!std::isfinite(dx) || !std::isfinite(dy)) return;
    QVector3D pitch = camerax->RotationAngle, yaw = cameray->RotationAngle;
    // A vertical drag changes the pitch, a horizontal one the yaw: 50 pixels to the right add 15
    // degrees.
    pitch.setX(pitch.x() + float(kTurnPerPixel * dy));
    yaw.setY(yaw.y() + float(kTurnPerPixel * dx));
    camerax->RotationAngle = pitch;
    cameray->RotationAngle = yaw;
    // The next move is measured from here. Measuring from the press point would count the same
    // distance again with every event.
    FDown = {X, Y};
    Invalidate();
}

void TMeshCollectionDesigner::Viewport1MouseWheel(Zuv::TShiftState, int WheelDelta, bool& Handled)
{
    // Turning the wheel away from the person brings the camera closer.
    QVector3D p = camera->Position;
    // One notch is 120, or 0.3 units: the camera goes from -5 to -4.7. Dividing by 120.0 keeps the
    // fractions sent by fine wheels, so 40 gives 0.1.
    p.setZ(p.z() + float(WheelDelta / 120.0 * 0.3));
    camera->Position = p;
    Handled = true;
    Invalidate();
}

// ---- the window ---------------------------------------------------------------------------------------------

namespace {

// Shows the form's viewport and hands the mouse to the form's handlers.
class TViewportView : public QWidget {
public:
    TViewportView(TMeshCollectionDesigner& form, QWidget* parent) : QWidget(parent), form_(form)
    {
        setMinimumSize(200, 200);
        setObjectName(QStringLiteral("Viewport1"));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // Done at each paint, so the viewport follows the widget's size.
        form_.Viewport1->SetBounds(0, 0, width(), height());
        // At least one pixel each way, as the widget can have no width or height.
        Zuv::TBitmap bitmap(std::max(1, width()), std::max(1, height()));
        bitmap.Clear(0xFFFFFFFF);
        bitmap.Canvas().BeginScene();
        form_.Viewport1->PaintTo(bitmap.Canvas(), QRectF(0, 0, width(), height()));
        // The scene is ended before the image is read and painted on the widget.
        bitmap.Canvas().EndScene();
        QPainter(this).drawImage(0, 0, bitmap.Image());
    }
    void mousePressEvent(QMouseEvent* e) override
    {
        form_.Viewport1MouseDown(Zuv::TMouseButton::Left, 0, e->position().x(), e->position().y());
    }
    void mouseMoveEvent(QMouseEvent* e) override
    {
        // A move event names no single button, so the held buttons are tested. Without ssLeft the
        // form ignores the move.
        form_.Viewport1MouseMove(e->buttons() & Qt::LeftButton ? Zuv::ssLeft : 0, e->position().x(), e->position().y());
        update();
    }
    void wheelEvent(QWheelEvent* e) override
    {
        bool handled = false;
        form_.Viewport1MouseWheel(0, e->angleDelta().y(), handled);
        update();
    }

private:
    TMeshCollectionDesigner& form_;
};

// Dialog that puts Qt widgets in front of the form. A click runs a form handler, then sync copies
// captions, enabled states and zoom back and closes the dialog if the handler set a modal result.
class TMeshCollectionWindow : public QDialog {
public:
    explicit TMeshCollectionWindow(TMeshCollectionDesigner& form) : form_(form)
    {
        setWindowTitle(form.Caption);
        resize(form.ClientWidth(), form.ClientHeight());
        auto* row = new QHBoxLayout(this);
        view_ = new TViewportView(form, this);
        row->addWidget(view_, 1);
        auto* column = new QVBoxLayout;
        row->addLayout(column);
        const int width = int(std::ceil(form.ButtonColumnWidth()));
        auto add = [&](Zuv::TButton* b, void (TMeshCollectionDesigner::*handler)(), QBoxLayout* into) {
            auto* q = new QPushButton(b->Text, this);
            q->setObjectName(b->Name());
            // Otherwise Enter could press a button in a QDialog, for example while the slider has
            // the focus.
            q->setAutoDefault(false);
            // The handler is captured by value, because the parameters of add are gone when the
            // click comes.
            connect(q, &QPushButton::clicked, this, [this, handler] {
                // An exception must not escape into Qt's event loop. After the message sync still
                // runs, so the widgets match whatever state the handler left.
                try {
                    (form_.*handler)();
                } catch (const Exception& e) {
                    ShowMessage(e.Message());
                }
                sync();
            });
            buttons_.append({b, q});
            into->addWidget(q);
        };
        add(form.btnLoad, &TMeshCollectionDesigner::btnLoadClick, column);
        add(form.btnClear, &TMeshCollectionDesigner::btnClearClick, column);
        add(form.btnOk, &TMeshCollectionDesigner::btnOkClick, column);
        add(form.btnCancel, &TMeshCollectionDesigner::btnCancelClick, column);
        slider_ = new QSlider(Qt::Vertical, this);
        slider_->setObjectName(QStringLiteral("TrackBar1"));
        // QSlider holds whole numbers only, so the bar is scaled by 100: a zoom of 0.5 is position
        // 50.
        slider_->setRange(int(form.TrackBar1.Min * kSliderSteps), int(form.TrackBar1.Max * kSliderSteps));
        connect(slider_, &QSlider::valueChanged, this, [this](int v) {
            if (syncing_) return;
            form_.SetZoomValue(double(v) / kSliderSteps);
            view_->update();
        });
        column->addWidget(slider_, 1, Qt::AlignHCenter);
        auto* arrows = new QGridLayout;
        column->addLayout(arrows);
        auto *up = new QHBoxLayout, *middle = new QHBoxLayout, *down = new QHBoxLayout;
        arrows->addLayout(up, 0, 0);
        arrows->addLayout(middle, 1, 0);
        arrows->addLayout(down, 2, 0);
        add(form.btnUp, &TMeshCollectionDesigner::btnUpClick, up);
        add(form.btnLeft, &TMeshCollectionDesigner::btnLeftClick, middle);
        add(form.btnRight, &TMeshCollectionDesigner::btnRightClick, middle);
        add(form.btnDown, &TMeshCollectionDesigner::btnDownClick, down);
        // Left and Right share a row, so the arrow buttons get about half the column: of 115, each
        // takes 55.
        for (const auto& [b, q] : buttons_)
            q->setFixedWidth(b == form.btnUp || b == form.btnDown || b == form.btnLeft || b == form.btnRight
                                 ? width / 2 - 2
                                 : width);
        sync();
    }

    // The buttons and the bar show the form's state; a set modal result
    // ends the window.
    void sync()
    {
        // Stops setValue below from writing the rounded position back. A scale of 2 is a zoom of
        // -0.30103 and position -30; sent back as -0.3 it would change the scale to about 1.995.
        syncing_ = true;
        for (const auto& [b, q] : buttons_) {
            q->setText(b->Text);
            q->setEnabled(b->Enabled);
        }
        slider_->setValue(int(std::lround(form_.TrackBar1.Value * kSliderSteps)));
        if (form_.TrackBar1.Focused) slider_->setFocus();
        syncing_ = false;
        view_->update();
        // Comes last, when the widgets already show the final state.
        if (form_.ModalResult() != mrNone) done(form_.ModalResult());
    }

    // Escape and the title bar's close button end here. The guard keeps the cancel handler from
    // running when a result is already set.
    void reject() override
    {
        // Closing the window is Cancel.
        if (form_.ModalResult() == mrNone) form_.btnCancelClick();
        QDialog::done(mrCancel);
    }

private:
    TMeshCollectionDesigner& form_;
    TViewportView* view_ = nullptr;
    QSlider* slider_ = nullptr;
    QList<std::pair<Zuv::TButton*, QPushButton*>> buttons_;
    bool syncing_ = false;
};

} // namespace

int TMeshCollectionDesigner::ShowModal()
{
    // Must be cleared before the window is made: its constructor calls sync, which would end the
    // dialog at once on a result left from the last run.
    FModalResult = mrNone;
    // The previous window is kept after it closes and deleted only here or in the destructor.
    delete FWindow;
    auto* window = new TMeshCollectionWindow(*this);
    FWindow = window;
    const int result = ShowModalForm(window);
    // A window closed by the host without a button is Cancel.
    if (FModalResult == mrNone) {
        btnCancelClick();
        return mrCancel;
    }
    (void)result;
    return FModalResult;
}
