// The brush designer's window and the brush dialog.
#include "mdcontroleditors/ZuvDesignBrush.h"

#include "DesignHandlers.h"

#include "mdcontroleditors/ZuvDesignBitmap.h"
#include "mdcontroleditors/ZuvDesignModal.h"
#include "mdcontroleditors/ZuvDsnConst.h"

#include "zuv/DesignHooks.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include <QtMath>

#include <cmath>
#include <memory>
#include <typeinfo>

// Edits a brush in a tabbed window and wraps that window in modal dialogs for a brush, a gradient
// or a colour. Changes go straight to FCurrentBrush and are reported by Modify; the Show functions
// work on a dialog's own brush and hand results back only on OK. Several controls show the same
// colour, so handlers set FChanged to keep their updates from calling each other, and FillControls
// sets FEditorIsFilling so that loading a brush is not reported as a change. SetComponent must
// come before SetCurrentBrush, so that the list can select the brush.
TBrushDesigner* BrushDesigner = nullptr;

using mdcontroleditors::guarded;

namespace {

using Zuv::TAlphaColor;
using Zuv::TBrushKind;

const QString kInvalidColorString = QStringLiteral("Invalid color string");

// The range of 0 to 255 matters to compose, which shifts the values without masking them.
QSpinBox* byteBox(QWidget* parent, QFormLayout* form, const char* name, const char* label)
{
    auto* b = new QSpinBox(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setRange(0, 255);
    form->addRow(QString::fromLatin1(label), b);
    return b;
}

// Packs alpha, red, green and blue from the top byte down: A 255, R 255, G 128, B 0 gives
// 0xFFFF8000.
TAlphaColor compose(QSpinBox* r, QSpinBox* g, QSpinBox* b, QSpinBox* a)
{
    return TAlphaColor(a->value()) << 24 | TAlphaColor(r->value()) << 16 | TAlphaColor(g->value()) << 8
           | TAlphaColor(b->value());
}

// The reverse of compose. Signals are blocked for each box, so showing a colour does not look like
// the user typing one; otherwise the first box could send a colour mixed from new and old parts.
void showBoxes(TAlphaColor c, QSpinBox* r, QSpinBox* g, QSpinBox* b, QSpinBox* a)
{
    for (auto [box, value] : {std::pair{r, (c >> 16) & 0xFF}, std::pair{g, (c >> 8) & 0xFF}, std::pair{b, c & 0xFF},
                              std::pair{a, (c >> 24) & 0xFF}}) {
        const QSignalBlocker block(box);
        box->setValue(int(value));
    }
}

} // namespace

// Builds the tabs, then the button rows, and connects the signals last, so that setting start
// values runs no handler. The tab order None, Solid, Gradient, Bitmap, Resource must stay that of
// TBrushKind, because tab indexes and kinds are cast into each other.
TBrushDesigner::TBrushDesigner(TComponent* owner) : TZuvDesignWindow(owner)
{
    Caption = QStringLiteral("Brush Designer");
    SetClientSize(346, 427);
    BorderStyle = Zuv::TFormBorderStyle::Single;
    QWidget& w = Window();
    auto* column = new QVBoxLayout(&w);
    brushList = new QListWidget(&w);
    brushList->setObjectName(QStringLiteral("brushList"));
    brushList->setFixedHeight(4);
    column->addWidget(brushList);
    BrushTabControl = new QTabWidget(&w);
    BrushTabControl->setObjectName(QStringLiteral("BrushTabControl"));
    column->addWidget(BrushTabControl, 1);

    auto* none = new QWidget;
    none->setObjectName(QStringLiteral("tabNone"));
    BrushTabControl->addTab(none, QStringLiteral("None"));
    auto* solid = new QWidget;
    solid->setObjectName(QStringLiteral("tabSolid"));
    auto* solidRow = new QHBoxLayout(solid);
    solidQuad = new TColorQuadWidget(solid);
    solidQuad->setObjectName(QStringLiteral("solidQuad"));
    solidPicker = new TColorPickerWidget(solid);
    solidPicker->setObjectName(QStringLiteral("solidPicker"));
    solidColorRect = new TColorBoxWidget(solid);
    solidColorRect->setObjectName(QStringLiteral("solidColorRect"));
    // The colour controls form a chain: the picker drives the quad and the quad drives the box.
    // Handlers therefore pass a new colour to the picker and read the resulting one from the box.
    solidQuad->SetColorBox(solidColorRect);
    solidPicker->SetColorQuad(solidQuad);
    solidRow->addWidget(solidQuad, 1);
    solidRow->addWidget(solidPicker);
    auto* solidForm = new QFormLayout;
    solidRow->addLayout(solidForm);
    solidForm->addRow(solidColorRect);
    textSolidR = byteBox(solid, solidForm, "textSolidR", "R:");
    textSolidG = byteBox(solid, solidForm, "textSolidG", "G:");
    textSolidB = byteBox(solid, solidForm, "textSolidB", "B:");
    textSolidA = byteBox(solid, solidForm, "textSolidA", "A:");
    textSolidHex = new QLineEdit(solid);
    textSolidHex->setObjectName(QStringLiteral("textSolidHex"));
    solidForm->addRow(QStringLiteral("Hex:"), textSolidHex);
    BrushTabControl->addTab(solid, QStringLiteral("Solid"));
    auto* grad = new QWidget;
    grad->setObjectName(QStringLiteral("tabGradient"));
    auto* gradColumn = new QVBoxLayout(grad);
    gradEditor = new TGradientEditWidget(grad);
    gradEditor->setObjectName(QStringLiteral("gradEditor"));
    gradColumn->addWidget(gradEditor);
    auto* gradRow = new QHBoxLayout;
    gradColumn->addLayout(gradRow, 1);
    gradQuad = new TColorQuadWidget(grad);
    gradQuad->setObjectName(QStringLiteral("gradQuad"));
    gradPicker = new TColorPickerWidget(grad);
    gradPicker->setObjectName(QStringLiteral("gradPicker"));
    gradColorRect = new TColorBoxWidget(grad);
    gradColorRect->setObjectName(QStringLiteral("gradColorRect"));
    gradQuad->SetColorBox(gradColorRect);
    gradPicker->SetColorQuad(gradQuad);
    gradRow->addWidget(gradQuad, 1);
    gradRow->addWidget(gradPicker);
    auto* gradForm = new QFormLayout;
    gradRow->addLayout(gradForm);
    gradForm->addRow(gradColorRect);
    textGradR = byteBox(grad, gradForm, "textGradR", "R:");
    textGradG = byteBox(grad, gradForm, "textGradG", "G:");
    textGradB = byteBox(grad, gradForm, "textGradB", "B:");
    textGradA = byteBox(grad, gradForm, "textGradA", "A:");
    textGradHex = new QLineEdit(grad);
    textGradHex->setObjectName(QStringLiteral("textGradHex"));
    gradForm->addRow(QStringLiteral("Hex:"), textGradHex);
    gradKind = new QComboBox(grad);
    gradKind->setObjectName(QStringLiteral("gradKind"));
    gradKind->addItems({QStringLiteral("Linear"), QStringLiteral("Radial")});
    auto* gradLine = new QFormLayout;
    gradColumn->addLayout(gradLine);
    gradLine->addRow(QStringLiteral("Style:"), gradKind);
    gradAngle = new QDoubleSpinBox(grad);
    gradAngle->setObjectName(QStringLiteral("gradAngle"));
    gradAngle->setRange(-360, 360);
    gradAngle->setSingleStep(5);
    gradAngle->setValue(-90);
    gradAngleLabel = new QLabel(grad);
    gradAngleLabel->setObjectName(QStringLiteral("gradAngleLabel"));
    gradLine->addRow(gradAngleLabel, gradAngle);
    BrushTabControl->addTab(grad, QStringLiteral("Gradient"));
    auto* bitmap = new QWidget;
    bitmap->setObjectName(QStringLiteral("tabBitmap"));
    auto* bitmapForm = new QFormLayout(bitmap);
    btnSelectBitmap = new QPushButton(QStringLiteral("Select..."), bitmap);
    btnSelectBitmap->setObjectName(QStringLiteral("btnSelectBitmap"));
    bitmapForm->addRow(btnSelectBitmap);
    tileModeList = new QComboBox(bitmap);
    tileModeList->setObjectName(QStringLiteral("tileModeList"));
    // FillControls and TileModeChanged cast between these indexes and TWrapMode, so the order must
    // match that type.
    tileModeList->addItems(
        {QStringLiteral("wmTile"), QStringLiteral("wmTileOriginal"), QStringLiteral("wmTileStretch")});
    bitmapForm->addRow(QStringLiteral("TileMode"), tileModeList);
    LabelBitmapKind = new QLabel(SBitmapBrushWindowsOnly, bitmap);
    LabelBitmapKind->setObjectName(QStringLiteral("LabelBitmapKind"));
    bitmapForm->addRow(LabelBitmapKind);
    BrushTabControl->addTab(bitmap, QStringLiteral("Bitmap"));
    auto* res = new QWidget;
    res->setObjectName(QStringLiteral("tabRes"));
    auto* resColumn = new QVBoxLayout(res);
    resList = new QListWidget(res);
    resList->setObjectName(QStringLiteral("resList"));
    resColumn->addWidget(resList);
    BrushTabControl->addTab(res, QStringLiteral("Resource"));

    makeResLayout = new QWidget(&w);
    makeResLayout->setObjectName(QStringLiteral("makeResLayout"));
    auto* makeRow = new QHBoxLayout(makeResLayout);
    btnMakeRes = new QPushButton(QStringLiteral("Make a Resource"), makeResLayout);
    btnMakeRes->setObjectName(QStringLiteral("btnMakeRes"));
    makeRow->addWidget(btnMakeRes);
    makeResLayout->hide();
    column->addWidget(makeResLayout);
    auto* buttons = new QWidget(&w);
    // LoadBrushes finds this row by the name Layout6 to work out the window height.
    buttons->setObjectName(QStringLiteral("Layout6"));
    auto* buttonRow = new QHBoxLayout(buttons);
    buttonRow->addStretch();
    btnOK = AddZuvButton(*this, QStringLiteral("btnOK"), QStringLiteral("OK"), mrOk);
    btnOK->setParent(buttons);
    buttonRow->addWidget(btnOK);
    btnCancel = AddZuvButton(*this, QStringLiteral("btnCancel"), QStringLiteral("Cancel"), mrCancel);
    btnCancel->setParent(buttons);
    buttonRow->addWidget(btnCancel);
    // Edits go straight to the brush, so the window by itself needs no OK or Cancel. TBrushDialog
    // shows them, because its callers take the result only on OK.
    btnOK->hide();
    btnCancel->hide();
    column->addWidget(buttons);

    QObject::connect(BrushTabControl, &QTabWidget::currentChanged, BrushTabControl,
                     [this] { guarded([this] { TabChanged(); }); });
    for (QSpinBox* b : {textSolidR, textSolidG, textSolidB, textSolidA})
        QObject::connect(b, &QSpinBox::valueChanged, b, [this] { solidBoxesChanged(); });
    solidQuad->OnChange = [this] { SolidQuadChanged(); };
    gradEditor->OnChange = [this] { GradEditorChanged(); };
    gradEditor->OnSelectPoint = [this] { GradSelectPoint(); };
    gradQuad->OnChange = [this] { GradQuadChanged(); };
    for (QSpinBox* b : {textGradR, textGradG, textGradB})
        QObject::connect(b, &QSpinBox::valueChanged, b, [this] { gradBoxesChanged(false); });
    QObject::connect(textGradA, &QSpinBox::valueChanged, textGradA, [this] { gradBoxesChanged(true); });
    QObject::connect(textSolidHex, &QLineEdit::editingFinished, textSolidHex,
                     [this] { guarded([this] { SolidHexChanged(); }); });
    QObject::connect(textGradHex, &QLineEdit::editingFinished, textGradHex,
                     [this] { guarded([this] { GradHexChanged(); }); });
    QObject::connect(gradAngle, &QDoubleSpinBox::valueChanged, gradAngle, [this] { GradAngleChanged(); });
    QObject::connect(gradKind, &QComboBox::currentIndexChanged, gradKind, [this] { GradKindChanged(); });
    QObject::connect(tileModeList, &QComboBox::currentIndexChanged, tileModeList, [this] { TileModeChanged(); });
    QObject::connect(btnSelectBitmap, &QPushButton::clicked, btnSelectBitmap,
                     [this] { guarded([this] { SelectBitmapClick(); }); });
    QObject::connect(resList, &QListWidget::currentRowChanged, resList, [this] { ResourceSelected(); });
    QObject::connect(btnMakeRes, &QPushButton::clicked, btnMakeRes, [this] { guarded([this] { MakeResClick(); }); });
    QObject::connect(brushList, &QListWidget::currentRowChanged, brushList, [this](int row) {
        if (row >= 0) {
            FCurrentBrush = static_cast<Zuv::TBrush*>(brushList->item(row)->data(Qt::UserRole).value<void*>());
            FillControls(FCurrentBrush);
        }
    });
}

TBrushDesigner::~TBrushDesigner()
{
    if (BrushDesigner == this) BrushDesigner = nullptr;
}

// Tells the designer of a change, but stays silent while FillControls is loading values and when
// there is no designer, as in TBrushDialog.
void TBrushDesigner::Modify()
{
    if (!FEditorIsFilling && Designer()) Designer()->Modified();
}

// Besides listing the component's brushes, this settles where resources live: FOwner becomes the
// component's owner, or the component itself if it has none. For an object that is not a component
// FOwner stays empty, and resources are then neither made nor listed.
void TBrushDesigner::SetComponent(TPersistent* value)
{
    FComponent = value;
    componentGuard_ = dynamic_cast<TComponent*>(value);
    FOwner.clear();
    if (auto* o = dynamic_cast<TZuvObject*>(value)) {
        TComponent* root = o->Owner() ? o->Owner() : o;
        FOwner = root;
    } else if (auto* c = dynamic_cast<TComponent*>(value)) {
        FOwner = c->Owner() ? c->Owner() : c;
    }
    LoadBrushes();
    makeResLayout->setVisible(CanMakeResources());
}

void TBrushDesigner::LoadBrushes()
{
    const QSignalBlocker block(brushList);
    brushList->clear();
    int height = 4;
    TPersistentClass cls = FComponent ? ClassOf(*FComponent) : nullptr;
    if (cls)
        for (const TPropInfo* p : cls->PropList()) {
            if (p->Kind != pkClass || !p->Object) continue;
            TPersistent* sub = p->Object(*FComponent);
            // The exact types are compared, so a class derived from TBrush other than TStrokeBrush
            // is left out.
            if (!sub || (typeid(*sub) != typeid(Zuv::TBrush) && typeid(*sub) != typeid(Zuv::TStrokeBrush))) continue;
            auto* item = new QListWidgetItem(QString::fromUtf8(p->Name), brushList);
            item->setData(Qt::UserRole, QVariant::fromValue<void*>(sub));
            item->setSizeHint(QSize(0, 23));
            // Each row adds 23 to the base of 4, so two brushes give a list of height 50.
            height += 23;
        }
    brushList->setFixedHeight(height);
    const QWidget* buttons = Window().findChild<QWidget*>(QStringLiteral("Layout6"));
    SetClientHeight(int(std::trunc(buttons->sizeHint().height() + height + BrushTabControl->sizeHint().height() + 16)));
}

// A brush in the list is shown by selecting its row, whose signal makes it current and calls
// FillControls. A row that is already current sends no signal, so the controls are filled
// directly; the same goes for a brush outside the list, such as the one of TBrushDialog.
void TBrushDesigner::SetCurrentBrush(Zuv::TBrush* value)
{
    if (!value) return;
    FCurrentBrush = value;
    for (int i = 0; i < brushList->count(); ++i)
        if (brushList->item(i)->data(Qt::UserRole).value<void*>() == value) {
            if (brushList->currentRow() == i) FillControls(value);
            else brushList->setCurrentRow(i);
            return;
        }
    FillControls(value);
}

double TBrushDesigner::GradientAngle(const Zuv::TGradient& g)
{
    const double dx = g.StopPosition.x() - g.StartPosition.x(), dy = g.StopPosition.y() - g.StartPosition.y();
    // y grows downwards, so the sign is turned to count angles anticlockwise: a line from (0, 0)
    // to (1, 1) gives -45.
    double angle = -qRadiansToDegrees(std::atan(dy / dx));
    if (dx <= 0) angle -= 180;
    return angle;
}

// Loads the brush into the controls of all tabs, not just the one for its kind. The gradient
// editor comes first, since the style, angle and current stop colour below are read back from it.
void TBrushDesigner::FillControls(Zuv::TBrush* brush)
{
    if (FEditorIsFilling || !brush) return;
    // While this is set, Modify reports nothing and TabChanged does not overwrite the kind. It
    // also makes a nested call return at once.
    FEditorIsFilling = true;
    gradEditor->SetGradient(brush->Gradient);
    {
        const QSignalBlocker a(gradKind), b(gradAngle);
        gradKind->setCurrentIndex(EditorGradient().Style == Zuv::TGradientStyle::Linear ? 0 : 1);
        gradAngle->setValue(GradientAngle(EditorGradient()));
        gradAngle->setVisible(EditorGradient().Style == Zuv::TGradientStyle::Linear);
    }
    showAngle();
    gradPicker->SetColor(gradEditor->CurrentColor());
    showGrad(gradColorRect->Color());
    solidPicker->SetColor(brush->Color);
    showSolid(solidColorRect->Color());
    LabelBitmapKind->setVisible(dynamic_cast<Zuv::TStrokeBrush*>(brush) != nullptr);
    {
        const QSignalBlocker c(tileModeList);
        tileModeList->setCurrentIndex(int(brush->WrapMode));
    }
    RebuilResourceList();
    {
        const QSignalBlocker d(BrushTabControl);
        BrushTabControl->setCurrentIndex(int(brush->Kind));
    }
    makeResLayout->setVisible(CanMakeResources());
    FEditorIsFilling = false;
}

// Setting the hex text from code does not emit editingFinished, so it needs no signal blocker,
// unlike the boxes.
void TBrushDesigner::showSolid(TAlphaColor color)
{
    showBoxes(color, textSolidR, textSolidG, textSolidB, textSolidA);
    textSolidHex->setText(Zuv::AlphaColorToString(color));
}

void TBrushDesigner::showGrad(TAlphaColor color)
{
    showBoxes(color, textGradR, textGradG, textGradB, textGradA);
    textGradHex->setText(Zuv::AlphaColorToString(color));
}

// The brush is changed only while the Solid tab is open; otherwise just the boxes and the text
// follow the quad.
void TBrushDesigner::SolidQuadChanged()
{
    if (FChanged) return;
    FChanged = true;
    showSolid(solidColorRect->Color());
    if (FCurrentBrush && BrushTabControl->currentIndex() == int(TBrushKind::Solid)) {
        FCurrentBrush->Color = solidColorRect->Color();
        Modify();
    }
    FChanged = false;
}

// The picker is updated while FChanged is still set, so the colour it passes on to the quad does
// not come back through SolidQuadChanged.
void TBrushDesigner::solidBoxesChanged()
{
    if (FChanged || !FCurrentBrush) return;
    FChanged = true;
    FCurrentBrush->Color = compose(textSolidR, textSolidG, textSolidB, textSolidA);
    textSolidHex->setText(Zuv::AlphaColorToString(FCurrentBrush->Color));
    Modify();
    solidPicker->SetColor(FCurrentBrush->Color);
    FChanged = false;
}

void TBrushDesigner::SolidHexChanged()
{
    if (FChanged || !FCurrentBrush) return;
    TAlphaColor c = 0;
    // Thrown before FChanged is set; a throw after that would leave it set and shut out later
    // edits.
    if (!Zuv::StringToAlphaColor(textSolidHex->text(), c)) throw EConvertError(kInvalidColorString);
    FChanged = true;
    FCurrentBrush->Color = c;
    showBoxes(c, textSolidR, textSolidG, textSolidB, textSolidA);
    Modify();
    solidPicker->SetColor(c);
    FChanged = false;
}

// Copies the edited gradient into the brush part by part and reports it. The handlers that change
// the gradient end up here, so the brush and the editor hold the same style, stops and end points.
void TBrushDesigner::editorChanged()
{
    if (!FCurrentBrush) return;
    const Zuv::TGradient& g = EditorGradient();
    FCurrentBrush->Gradient.Style = g.Style;
    FCurrentBrush->Gradient.Points = g.Points;
    FCurrentBrush->Gradient.StartPosition = g.StartPosition;
    FCurrentBrush->Gradient.StopPosition = g.StopPosition;
    Modify();
}

void TBrushDesigner::GradEditorChanged()
{
    if (FChanged || !FCurrentBrush) return;
    FChanged = true;
    editorChanged();
    FChanged = false;
}

void TBrushDesigner::GradSelectPoint()
{
    // The quad, the boxes and the hex text show the stop that became current.
    if (FChanged) return;
    // Selecting another stop changes no brush, but it moves the picker; with FChanged set,
    // GradQuadChanged does not write the colour back.
    FChanged = true;
    gradPicker->SetColor(gradEditor->CurrentColor());
    showGrad(gradColorRect->Color());
    FChanged = false;
}

void TBrushDesigner::GradQuadChanged()
{
    if (FChanged || !FCurrentBrush) return;
    FChanged = true;
    gradEditor->SetCurrentColor(gradColorRect->Color());
    editorChanged();
    showGrad(gradColorRect->Color());
    FChanged = false;
}

void TBrushDesigner::gradBoxesChanged(bool alpha)
{
    if (FChanged || !FCurrentBrush) return;
    FChanged = true;
    // Alpha goes through the quad as a fraction, so 51 becomes 0.2, and the stop takes the
    // resulting colour from the box. For red, green and blue the stop is set from the boxes first
    // and the picker follows.
    if (alpha) {
        gradQuad->SetAlpha(textGradA->value() / 255.0);
        gradEditor->SetCurrentColor(gradColorRect->Color());
    } else {
        gradEditor->SetCurrentColor(compose(textGradR, textGradG, textGradB, textGradA));
        gradPicker->SetColor(gradEditor->CurrentColor());
    }
    editorChanged();
    textGradHex->setText(Zuv::AlphaColorToString(gradEditor->CurrentColor()));
    FChanged = false;
}

void TBrushDesigner::GradHexChanged()
{
    if (FChanged || !FCurrentBrush || EditorGradient().Points.isEmpty()) return;
    TAlphaColor c = 0;
    if (!Zuv::StringToAlphaColor(textGradHex->text(), c)) {
        // The stop's text comes back; nothing changes.
        textGradHex->setText(Zuv::AlphaColorToString(gradEditor->CurrentColor()));
        throw EConvertError(kInvalidColorString);
    }
    FChanged = true;
    gradEditor->SetCurrentColor(c);
    editorChanged();
    gradPicker->SetColor(c);
    showBoxes(c, textGradR, textGradG, textGradB, textGradA);
    FChanged = false;
}

void TBrushDesigner::GradKindChanged()
{
    if (FChanged || !FCurrentBrush) return;
    // The style is written into the editor's own gradient, which editorChanged then copies to the
    // brush. The angle box is hidden for a radial gradient.
    gradEditor->Gradient().Style =
        gradKind->currentIndex() == 0 ? Zuv::TGradientStyle::Linear : Zuv::TGradientStyle::Radial;
    gradEditor->update();
    gradAngle->setVisible(EditorGradient().Style == Zuv::TGradientStyle::Linear);
    editorChanged();
}

// Lays the gradient line through the centre (0.5, 0.5) of the unit square at the given angle, long
// enough to reach its edge. 0 gives (0, 0.5) to (1, 0.5); 45 gives (0, 1) to (1, 0), as y grows
// downwards.
void TBrushDesigner::GradAngleChanged()
{
    if (FChanged || !FCurrentBrush) return;
    const double theta = qDegreesToRadians(gradAngle->value());
    const double c = std::cos(theta), s = std::sin(theta);
    // Gives the factor that stretches the line until it meets the edge on this axis. The larger of
    // cosine and sine is at least 0.707 in size, so its inverse is at most 1.414 and passes the
    // 1.42 limit; a greater inverse belongs to the other axis and counts as 1. For 30 degrees the
    // cosine gives 1.155 and the sine 1, so g is 0.577.
    auto k = [](double v) {
        if (v == 0) return 1.0;
        const double inv = std::fabs(1 / v);
        return inv >= 1 && inv <= 1.42 ? inv : 1.0;
    };
    const double g = std::max(k(c), k(s)) * 0.5;
    gradEditor->Gradient().StartPosition = QPointF(0.5 - c * g, 0.5 + s * g);
    gradEditor->Gradient().StopPosition = QPointF(0.5 + c * g, 0.5 - s * g);
    showAngle();
    editorChanged();
}

void TBrushDesigner::showAngle()
{
    gradAngleLabel->setText(QString::number(int(std::trunc(gradAngle->value()))) + QChar(0xB0));
}

void TBrushDesigner::TileModeChanged()
{
    if (FChanged || !FCurrentBrush) return;
    FCurrentBrush->WrapMode = Zuv::TWrapMode(tileModeList->currentIndex());
    Modify();
}

// The bitmap editor works on its own bitmap, so the brush is written only after OK. The global
// BitmapDesigner points to the editor meanwhile and is reset by its destructor.
void TBrushDesigner::SelectBitmapClick()
{
    if (!FCurrentBrush) return;
    std::unique_ptr<TBitmapDesigner> editor(new TBitmapDesigner(Zuv::Application()));
    BitmapDesigner = editor.get();
    editor->AssignFromBitmap(&FCurrentBrush->Bitmap());
    if (editor->ShowModal() == mrOk) {
        editor->AssignToBitmap(&FCurrentBrush->Bitmap());
        Modify();
        Invalidate();
    }
}

// Lists each TBrushObject found below FOwner under its style name and marks the one the brush
// uses. Signals are blocked, or marking it would run ResourceSelected and assign the resource
// again.
void TBrushDesigner::RebuilResourceList()
{
    if (!FCurrentBrush || !FOwner) return;
    const QSignalBlocker block(resList);
    resList->clear();
    for (QObject* child : FOwner->findChildren<QObject*>()) {
        auto* o = dynamic_cast<Zuv::TBrushObject*>(child);
        if (!o) continue;
        auto* item = new QListWidgetItem(o->StyleName, resList);
        item->setData(Qt::UserRole, QVariant::fromValue<QObject*>(o));
        if (FCurrentBrush->Resource == o) resList->setCurrentItem(item);
    }
}

void TBrushDesigner::ResourceSelected()
{
    if (!FCurrentBrush || !resList->currentItem()) return;
    auto* o = dynamic_cast<Zuv::TBrushObject*>(resList->currentItem()->data(Qt::UserRole).value<QObject*>());
    if (!o) return;
    FCurrentBrush->Assign(o->Brush);
    // Set after Assign, so the brush ends up linked to the chosen object and of the Resource kind,
    // whatever the copied brush held.
    FCurrentBrush->Resource = o;
    FCurrentBrush->Kind = TBrushKind::Resource;
    Modify();
}

// On the None tab there is nothing to turn into a resource, and on the Resource tab there is one
// already. Without FOwner the new object would have no place to live.
bool TBrushDesigner::CanMakeResources() const
{
    const int tab = BrushTabControl->currentIndex();
    return tab != int(TBrushKind::Resource) && tab != int(TBrushKind::None) && FOwner;
}

void TBrushDesigner::TabChanged()
{
    if (FCurrentBrush && !FEditorIsFilling) {
        FCurrentBrush->Kind = TBrushKind(BrushTabControl->currentIndex());
        if (FCurrentBrush->Kind == TBrushKind::Gradient) {
            // The gradient takes the quad's colour for its current stop.
            gradEditor->SetCurrentColor(gradColorRect->Color());
            showAngle();
            editorChanged();
        }
        Modify();
    }
    makeResLayout->setVisible(CanMakeResources());
    // The button is hidden on the Resource tab, so opening that tab brings the list up to date.
    if (makeResLayout->isHidden()) RebuilResourceList();
}

void TBrushDesigner::MakeResClick()
{
    if (!FCurrentBrush || !FOwner) return;
    // The name is only a suggestion that the user can change; without a designer to supply a
    // unique one it is the fixed Brush1.
    QString name = Designer() ? Designer()->UniqueName(QStringLiteral("Brush")) : QStringLiteral("Brush1");
    if (!InputQuery(QStringLiteral("New TBrushObject"), QStringLiteral("Enter resource name:"), name)) return;
    // FOwner owns the new object, which is how RebuilResourceList finds it. It takes over the look
    // of the current brush, but that brush is not linked to it until the user picks it in the
    // list.
    auto* o = new Zuv::TBrushObject(FOwner);
    o->SetName(name);
    o->StyleName = name;
    o->Brush.Assign(*FCurrentBrush);
    if (auto* root = dynamic_cast<TZuvObject*>(FOwner.data())) o->SetParent(root);
    RebuilResourceList();
}

TModalResult TBrushDesigner::ShowModal()
{
    BrushDesigner = this;
    const TModalResult r = ShowZuvModal(*this, QStringLiteral("TBrushDesigner"));
    BrushDesigner = nullptr;
    return r;
}

// ---- the dialog ---------------------------------------------------------------------------------------------

TBrushDialog::TBrushDialog(TComponent* owner) : TComponent(owner) {}
TBrushDialog::~TBrushDialog() = default;

// Opens the designer on the dialog's own FBrush and returns whether it ended with OK. FBrush is
// edited in place and not put back on cancel, so the callers read it only after a true result.
bool TBrushDialog::Execute()
{
    std::unique_ptr<TBrushDesigner> window(new TBrushDesigner(Zuv::Application()));
    window->Caption = Title;
    const bool list = ShowBrushList && Component;
    window->brushList->setVisible(list);
    if (list) window->SetComponent(Component);
    for (int k = 0; k < 5; ++k) window->BrushTabControl->setTabVisible(k, ShowStyles.contains(TBrushKind(k)));
    window->btnOK->show();
    window->btnCancel->show();
    window->SetCurrentBrush(&FBrush);
    // Comes after SetCurrentBrush, since FillControls sets the visibility of this row by its own
    // rule.
    window->makeResLayout->setVisible(ShowMakeResource);
    return window->ShowModal() == mrOk;
}

// The caller's brush is written only on OK; until then the changes stay in the dialog's brush.
bool ShowBrushDialog(Zuv::TBrush& brush, const TBrushKinds& showStyles, bool showBrushList)
{
    TBrushDialog dialog;
    dialog.SetBrush(brush);
    dialog.ShowStyles = showStyles;
    dialog.ShowBrushList = showBrushList;
    if (!dialog.Execute()) return false;
    brush.Assign(dialog.Brush());
    return true;
}

// The kind is set to Gradient so that the window opens on the one tab ShowStyles leaves visible.
// The four parts are copied in and, on OK, back out, the same four that editorChanged copies.
bool ShowGradientDialog(Zuv::TGradient& gradient)
{
    TBrushDialog dialog;
    dialog.Brush().Kind = TBrushKind::Gradient;
    dialog.Brush().Gradient.Style = gradient.Style;
    dialog.Brush().Gradient.Points = gradient.Points;
    dialog.Brush().Gradient.StartPosition = gradient.StartPosition;
    dialog.Brush().Gradient.StopPosition = gradient.StopPosition;
    dialog.ShowStyles = {TBrushKind::Gradient};
    dialog.ShowBrushList = false;
    if (!dialog.Execute()) return false;
    const Zuv::TGradient& g = dialog.Brush().Gradient;
    gradient.Style = g.Style;
    gradient.Points = g.Points;
    gradient.StartPosition = g.StartPosition;
    gradient.StopPosition = g.StopPosition;
    return true;
}

// Works like ShowGradientDialog, but with the Solid tab; on cancel the colour passed in comes
// back.
Zuv::TAlphaColor ShowColorDialog(Zuv::TAlphaColor color)
{
    TBrushDialog dialog;
    dialog.Brush().Kind = TBrushKind::Solid;
    dialog.Brush().Color = color;
    dialog.ShowStyles = {TBrushKind::Solid};
    dialog.ShowBrushList = false;
    return dialog.Execute() ? dialog.Brush().Color : color;
}
