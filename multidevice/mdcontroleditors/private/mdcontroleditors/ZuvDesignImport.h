// The mesh collection editor (unit ZUV.Design.Import): a ZUV form whose
// viewport previews the meshes of a model, with the commands to load
// another model file or to clear the model.  The form is the controller:
// its handlers hold the whole behaviour and its buttons and zoom bar keep
// their state (text, enabled, value); the window a person sees shows the
// viewport and puts Qt buttons and a Qt slider over those handlers.
#pragma once

#include "mdcontroleditors/Export.h"

#include "zuv/Catalog.h"

#include <QPointF>

class QDialog;

class MDCONTROLEDITORS_EXPORT TMeshCollectionDesigner : public Zuv::TForm {
public:
    // What the caller does on OK.
    enum TCommand { cNone, cClose, cClear, cOpen };

    explicit TMeshCollectionDesigner(TComponent* owner = nullptr);
    ~TMeshCollectionDesigner() override;

    // The zoom bar: a vertical bar from Min to Max; every change of its
    // value runs TrackBar1Change.
    struct TZoomBar {
        double Min = -4;
        double Max = 4;
        double Value = 0;
        bool Focused = false;
    };

    Zuv::TViewport3D* Viewport1;
    Zuv::TDummy* cameray; // yaw
    Zuv::TDummy* camerax; // pitch, inside the yaw dummy
    Zuv::TCamera* camera; // inside the pitch dummy
    Zuv::TLight* Light1;  // with the camera
    Zuv::TModel3D* Model3D1;
    Zuv::TLayout* Layout1;
    Zuv::TLayout* MoveLayout;
    Zuv::TButton* btnLoad;
    Zuv::TButton* btnClear;
    Zuv::TButton* btnOk;
    Zuv::TButton* btnCancel;
    Zuv::TButton* btnUp;
    Zuv::TButton* btnDown;
    Zuv::TButton* btnLeft;
    Zuv::TButton* btnRight;
    TZoomBar TrackBar1;

    // The published state.
    QString FileName() const { return FFileName; }
    TCommand Command() const { return FCommand; }
    float Scale() const { return FScale; }
    // The modal result the buttons set (mrNone while the window is open).
    int ModalResult() const { return FModalResult; }

    // Copies of the model's meshes go into the preview, not hit-testable
    // and locked.
    void CloneMeshCollection(Zuv::TModel3D* AModel3D);
    // Moves the zoom bar to -log10(Value) when the scale changes.
    void SetScale(float Value);
    // The width of the button column: the largest of 115 and each
    // command's text width with three margins either side.
    double ButtonColumnWidth() const;

    // The filter of the load dialog for these extensions:
    // "3D File Formats (*.a;*.b)|*.a;*.b|All Files (*.*)|*.*".
    static QString ModelFileFilter(const QStringList& extensions);

    // Handlers.
    void FormCreate();
    void btnLoadClick();
    void btnClearClick();
    void btnOkClick();
    void btnCancelClick();
    void btnUpClick();
    void btnDownClick();
    void btnLeftClick();
    void btnRightClick();
    void TrackBar1Change();
    void SetZoomValue(double value);
    void Viewport1MouseDown(Zuv::TMouseButton Button, Zuv::TShiftState Shift, double X, double Y);
    void Viewport1MouseMove(Zuv::TShiftState Shift, double X, double Y);
    void Viewport1MouseWheel(Zuv::TShiftState Shift, int WheelDelta, bool& Handled);
    // Frees the meshes among the preview model's direct children.
    void ClearMeshes();

    // Shows the window modally; answers its modal result.
    int ShowModal();
    // The window a person sees (made by ShowModal, null otherwise).
    QDialog* Window() const { return FWindow; }

private:
    void moveModel(int axis, double delta);

    QString FFileName;
    TCommand FCommand = cNone;
    float FScale = 1;
    QPointF FDown;
    int FModalResult = 0;
    QDialog* FWindow = nullptr;
};
