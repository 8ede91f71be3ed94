// The graph drawing view (unit VisualizationForm): the drawing control,
// taken through the host's managed add-in loader, with zoom, fit and
// rearrange buttons, the graph model's shortcut buttons, and the layer list
// in which the user makes, renames, removes, shows and hides layers and
// picks the edit layer.
//
// Layers: FLayers holds every known layer with whether it is active (names
// compared without regard to case); one row per layer in the list, after
// the default row.  Rows and editors that go are hidden at once and freed
// at the host's next idle time.  The layer list is 20 pixels per row plus
// 4, at most 300 pixels; longer lists scroll.
#pragma once

#include "graphviewservice/Export.h"
#include "graphviewservice/VisualizationTLB.h"

#include "hostcore/Registrations.h"
#include "hostdesign/VisualizationServicesAPI.h"
#include "hostdotnet/ManagedAddIns.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QPair>
#include <QPointer>

class QFrame;
class TAction;
class TImageList;
class QLabel;
class QLineEdit;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

// An image of an image list copied into a 16 by 16 glyph whose white
// pixels are transparent; blank (all transparent) for an index outside the
// list.  The view's glyphs and the shortcut buttons' glyphs are such copies.
GRAPHVIEWSERVICE_EXPORT QImage ImageListGlyph(const TImageList* List, int Index);
// The view's image list: 0 the visible eye, 1 remove, 2 add, 3 the hidden eye.
GRAPHVIEWSERVICE_EXPORT void FillGraphViewImages(TImageList* List);

class GRAPHVIEWSERVICE_EXPORT TGraphDrawingView : public TDotNetForm {
public:
    explicit TGraphDrawingView(QWidget* Parent = nullptr);
    ~TGraphDrawingView() override;

    // The control: loaded and registered with the service on first need,
    // its window put into the view; then the active graph's current module
    // is shown.  Raises when the add-in cannot be loaded.
    IPtr<ILBDrawing> GetBindDrawing();
    void SetShortcuts(const QList<IPtr<IVGShortcutItem>>& Shortcuts);
    void ActivateLayer(const QString& Name);
    void DeactivateLayer(const QString& Name);
    void UpdateLayers();
    QString GetEditLayer() const { return FEditLayer; }
    void SetEditLayer(const QString& Name);
    QStringList GetActiveLayers() const;
    // A free layer name ("NewLayer" and a number); opens the layer list.
    QString GetNewLayer();
    void SetActiveDesigner(const QString& Name);
    QString GetActiveDesigner() const;
    void SetDesignerCaption(const QString& Text);
    // The form's action: the caption follows the action's.  Activating the
    // view makes the start-up object's Action1 its action.
    TAction* Action() const { return FAction.data(); }
    void SetAction(TAction* Action);

    // The user's gestures, as the buttons and labels run them.
    void ButtonClick(QToolButton* Button); // the fixed and shortcut buttons
    void AddLayerClick();
    void ToggleVisibilityClick(const QString& Layer); // "" the default row
    void RemoveLayerClick(const QString& Layer);
    void LayerNameSelected(const QString& Layer); // "" the default row
    // Opens the rename editor on the row; Enter ends it with the text.
    void LayerNameRename(const QString& Layer);
    void RenameEditEnter(const QString& Text);
    void RenameEditExit();
    // The idle-time step: frees what was scheduled, shows the title bar
    // while the service has an active model.
    void IdleTick();

    // What a person sees.
    QStringList LayerRows() const; // named rows, top to bottom
    bool RowHighlighted(const QString& Layer) const;
    bool EyeOpen(const QString& Layer) const;
    bool LayerActive(const QString& Layer) const;
    int LayerListHeight() const;
    bool LayerListScrolls() const;
    QLineEdit* RenameEdit() const { return FRenameEdit; }
    QList<QToolButton*> ShortcutButtons() const;
    int ScheduledForFreeing() const { return int(FRemovedComps.size()); }

    QWidget* PanelTitle;
    QLabel* LabelGraphs;
    QLabel* LabelLayers;
    QToolButton* SpeedButtonLayers;
    QToolButton* SpeedButtonAddLayer;
    QToolButton* SpeedButtonFit;
    QToolButton* SpeedButtonZoomIn;
    QToolButton* SpeedButtonZoomOut;
    QToolButton* SpeedButtonRestore;
    QToolButton* SpeedButtonRearrange;
    QWidget* PanelShortcuts;
    QWidget* Panel3;
    QFrame* PanelLayers;
    QScrollArea* ScrollBoxLayers;
    TImageList* ImageList1;
    QImage FRemoveLayerBitmap, FAddLayerBitmap, FVisibleEyeBitmap, FHiddenEyeBitmap;

protected:
    bool event(QEvent* Event) override;
    void showEvent(QShowEvent* Event) override;
    void hideEvent(QHideEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;

private:
    struct TLayerObj {
        QString Name; // empty for the default row
        QFrame* Panel = nullptr;
        QLabel* Label = nullptr;
        QToolButton* VisButton = nullptr;
        QToolButton* RemoveButton = nullptr;
        bool Highlighted = false;
        bool EyeOpen = true;
    };
    IPtr<IVGModel> activeModel() const;
    TLayerObj* row(const QString& Name);
    const TLayerObj* row(const QString& Name) const;
    int layerIndex(const QString& Name) const; // in FLayers, -1 when unknown
    QStringList activeNames() const;
    void addLayer(const QString& Name, bool Select);
    void setHighlight(TLayerObj& Row, bool On);
    void setEye(TLayerObj& Row, bool Open);
    void scheduleFree(QWidget* Widget);
    void closeRenameEdit();
    void updateActiveLayers();
    void recolour();
    void autoResizeLayersPanel();
    void placeLayersPanel();
    void markDesignerModified();
    void setModelActiveLayers();

    QList<TLayerObj*> FLayerDict; // named rows, in the order made; owned
    TLayerObj FDefaultRow;
    QVBoxLayout* FRowsLayout = nullptr;
    QLineEdit* FRenameEdit = nullptr;
    QString FRenameLayer;
    QString FEditLayer;
    IPtr<ILBDrawing> FBindDrawing;
    QList<QPair<QString, bool>> FLayers;
    QHash<QToolButton*, QString> FButtonLayerDict;
    QList<QPair<QToolButton*, IPtr<IVGShortcutItem>>> FShortcuts;
    QList<QPointer<QWidget>> FRemovedComps;
    QWidget* FFixedButtons = nullptr;
    kx::RegistrationHandle FIdle;
    QPointer<TAction> FAction;
    int FActionCookie = 0;
};

namespace VisualizationForm {
GRAPHVIEWSERVICE_EXPORT void IDERegister();
GRAPHVIEWSERVICE_EXPORT void finalization();
} // namespace VisualizationForm
