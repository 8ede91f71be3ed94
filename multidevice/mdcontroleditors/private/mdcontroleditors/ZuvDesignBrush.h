// The brush designer (caption "Brush Designer") and the brush dialog.  The
// designer edits a brush live: every change goes into the brush and marks
// the form modified, and its list holds every brush property of the
// component.  TBrushDialog edits a copy of a brush and gives it back on OK;
// ShowBrushDialog, ShowGradientDialog and ShowColorDialog are built on it.
#pragma once

#include "mdcontroleditors/Export.h"
#include "mdcontroleditors/ZuvColorControls.h"

#include "loom/Dialogs.h"
#include "mdformdesigner/ZuvDesignWindows.h"
#include "zuv/Catalog.h"

#include <QPointer>
#include <QSet>

class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QWidget;

using TBrushKinds = QSet<Zuv::TBrushKind>;

class MDCONTROLEDITORS_EXPORT TBrushDesigner : public TZuvDesignWindow {
public:
    explicit TBrushDesigner(TComponent* owner = nullptr);
    ~TBrushDesigner() override;

    TPersistent* Component() const { return FComponent; }
    void SetComponent(TPersistent* value);
    Zuv::TBrush* CurrentBrush() const { return FCurrentBrush; }
    void SetCurrentBrush(Zuv::TBrush* value);
    // Tells the form designer, unless the controls are being filled.
    virtual void Modify();
    void FillControls(Zuv::TBrush* brush);
    void LoadBrushes();
    void RebuilResourceList();
    bool CanMakeResources() const;
    // The angle the gradient's start and stop points give, in degrees.
    static double GradientAngle(const Zuv::TGradient& gradient);
    // The gradient editor's gradient.
    const Zuv::TGradient& EditorGradient() const { return gradEditor->Gradient(); }

    // Handlers of the controls.
    void TabChanged();
    void SolidQuadChanged();
    void GradEditorChanged();
    void GradSelectPoint();
    void GradQuadChanged();
    void SolidHexChanged();
    void GradHexChanged();
    void GradAngleChanged();
    void GradKindChanged();
    void TileModeChanged();
    void SelectBitmapClick();
    void ResourceSelected();
    void MakeResClick();
    TModalResult ShowModal();

    QListWidget* brushList = nullptr;
    QTabWidget* BrushTabControl = nullptr;
    QSpinBox* textSolidR = nullptr;
    QSpinBox* textSolidG = nullptr;
    QSpinBox* textSolidB = nullptr;
    QSpinBox* textSolidA = nullptr;
    QLineEdit* textSolidHex = nullptr;
    TColorQuadWidget* solidQuad = nullptr;
    TColorPickerWidget* solidPicker = nullptr;
    TColorBoxWidget* solidColorRect = nullptr;
    TGradientEditWidget* gradEditor = nullptr;
    TColorQuadWidget* gradQuad = nullptr;
    TColorPickerWidget* gradPicker = nullptr;
    TColorBoxWidget* gradColorRect = nullptr;
    QSpinBox* textGradR = nullptr;
    QSpinBox* textGradG = nullptr;
    QSpinBox* textGradB = nullptr;
    QSpinBox* textGradA = nullptr;
    QLineEdit* textGradHex = nullptr;
    QComboBox* gradKind = nullptr;
    QDoubleSpinBox* gradAngle = nullptr;
    QLabel* gradAngleLabel = nullptr;
    QPushButton* btnSelectBitmap = nullptr;
    QComboBox* tileModeList = nullptr;
    QLabel* LabelBitmapKind = nullptr;
    QListWidget* resList = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;
    QPushButton* btnMakeRes = nullptr;
    QWidget* makeResLayout = nullptr;

private:
    void solidBoxesChanged();
    void gradBoxesChanged(bool alpha);
    void showAngle();
    void showSolid(Zuv::TAlphaColor color);
    void showGrad(Zuv::TAlphaColor color);
    void editorChanged();
    TPersistent* FComponent = nullptr;
    QPointer<TComponent> componentGuard_;
    QPointer<TComponent> FOwner;
    Zuv::TBrush* FCurrentBrush = nullptr;
    bool FChanged = false;
    bool FEditorIsFilling = false;
};

class MDCONTROLEDITORS_EXPORT TBrushDialog : public TComponent {
public:
    explicit TBrushDialog(TComponent* owner = nullptr);
    ~TBrushDialog() override;
    TBrushKinds ShowStyles{Zuv::TBrushKind::None, Zuv::TBrushKind::Solid, Zuv::TBrushKind::Gradient,
                           Zuv::TBrushKind::Bitmap, Zuv::TBrushKind::Resource};
    bool ShowBrushList = true;
    bool ShowMakeResource = false;
    TPersistent* Component = nullptr;
    QString Title = QStringLiteral("Brush");
    Zuv::TBrush& Brush() { return FBrush; }
    void SetBrush(const Zuv::TBrush& value) { FBrush.Assign(value); }
    bool Execute();

private:
    Zuv::TBrush FBrush{Zuv::TBrushKind::Solid, 0xFF808080};
};

MDCONTROLEDITORS_EXPORT bool ShowBrushDialog(Zuv::TBrush& brush, const TBrushKinds& showStyles, bool showBrushList);
MDCONTROLEDITORS_EXPORT bool ShowGradientDialog(Zuv::TGradient& gradient);
MDCONTROLEDITORS_EXPORT Zuv::TAlphaColor ShowColorDialog(Zuv::TAlphaColor color);

// The designer being shown, while one is.
MDCONTROLEDITORS_EXPORT extern TBrushDesigner* BrushDesigner;
