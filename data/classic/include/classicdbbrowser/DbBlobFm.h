// The "Blob Explorer" window: the BLOB column of the current row of the
// grid it follows, shown as text, as a picture or as a blank panel, with
// its popup menu of show types and "Always On Top".  Its place, size and
// settings are kept in section "RuDForm" under the window state key.
//
// The grids of this explorer show their data sets read-only, so the viewer
// has no pending edits to write back.
#pragma once

#include "classicdbbrowser/Export.h"

#include "data/FieldTypes.h"
#include "loom/Component.h"

#include <QMetaObject>
#include <QPointer>

#include <functional>

class QLabel;
class QPlainTextEdit;
class QFrame;
class QStackedWidget;
class QWidget;
class TDBGrid;
class TMenuItem;
class TPopupMenu;

namespace DbBlobFm {

class CLASSICDBBROWSER_EXPORT TBlobForm : public TComponent {
public:
    // Restores the state.
    explicit TBlobForm(TComponent* owner = nullptr);
    // Gives the grid back, saves the state and tells OnCloseNotify.
    ~TBlobForm() override;

    QWidget* Window() const { return window_; }
    // Follows the grid (none: no grid).
    void ShowBlob(TDBGrid* grid);
    TDBGrid* Grid() const { return grid_; }
    // Shows the grid's selected field.
    void ShowField();

    bool OnTop() const { return onTop_; }
    void SetOnTop(bool on);
    TFieldType ShowType() const { return showType_; }
    // 0, 15, 16 or 17; checks the matching item and shows the field again.
    void SetShowType(TFieldType type);

    // The control in use: "BlobMemo", "BlobGraphic" or "BlankPanel".
    QString ShownControl() const;
    QPlainTextEdit* Memo() const { return memo_; }
    QLabel* Graphic() const { return graphic_; }
    TPopupMenu* PopupMenu() const { return popup_; }
    QString Caption() const;

    std::function<void(TBlobForm*)> OnCloseNotify;

private:
    void makeMenu();
    void restoreState();
    void saveState();
    void checkShowType();

    QWidget* window_;
    QStackedWidget* stack_;
    QPlainTextEdit* memo_;
    QLabel* graphic_;
    QFrame* blank_;
    TPopupMenu* popup_ = nullptr;
    QPointer<TDBGrid> grid_;
    QMetaObject::Connection follow_;
    bool onTop_ = false;
    TFieldType showType_ = ftBlob;
};

} // namespace DbBlobFm
