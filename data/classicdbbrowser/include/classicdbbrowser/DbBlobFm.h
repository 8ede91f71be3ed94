// The "Blob Explorer" window: the BLOB column of the current row of the
// grid it follows, shown as text, as a picture or as a blank panel, with
// its popup menu of show types and "Always On Top".  Its place, size and
// settings are kept in section "RuDForm" under the window state key.
//
// Over a data set that can be modified the text and the picture are
// edited: typing in the memo, or pasting a picture, puts the data set into
// edit state, and the change is written into the record before the viewer
// shows another field, before the data set posts and when the window
// closes.  The post itself is the grid's (another row) or the navigator's;
// Cancel there gives the old value back.  While it follows a grid, the
// grid's columns are persistent (customized), and default again when the
// viewer lets go of it.
#pragma once

#include "classicdbbrowser/Export.h"

#include "data/FieldTypes.h"
#include "loom/Component.h"

#include <QMetaObject>
#include <QPointer>
#include <QString>

#include <functional>

class QImage;
class QLabel;
class QPlainTextEdit;
class TDataSet;
class TDataSetField;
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
    // Shows the grid's selected field (pending edits are written first).
    void ShowField();
    // Writes a changed text or picture into the record being edited.
    void WritePending();
    // Puts a picture into the shown field (as PNG), as pasting does; the
    // data set goes into edit state.
    void LoadPicture(const QImage& picture);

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

    // Closing the window: pending edits are written and the grid's columns
    // go back to their default state.
    void WindowClosing();

private:
    void makeMenu();
    void bind(TDataSet* data);
    void hear(int event);
    void loadField();
    void startEdit();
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
    TDataSet* data_ = nullptr;
    QString fieldName_;
    TFieldType shownType_ = ftUnknown;
    bool loading_ = false;
    bool pictureModified_ = false;
    bool onTop_ = false;
    TFieldType showType_ = ftBlob;
};

} // namespace DbBlobFm
