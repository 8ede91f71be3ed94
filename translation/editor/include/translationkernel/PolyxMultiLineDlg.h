// The modal multi-line editor of one translation of the translation grid:
// the read-only original beside the translation, previous and next row,
// Save only after a change, the other shown columns of the row, and the
// fonts of both languages.  Every edit goes into the grid cell through the
// grid's validation.
#pragma once

#include "translationkernel/Export.h"

#include <QDialog>
#include <QString>

#include <functional>

class QAction;
class QLabel;
class QPlainTextEdit;
class QSplitter;
class QStatusBar;
class QTreeWidget;
class TPolyxGrid;

class TRANSLATIONKERNEL_EXPORT TfrmPolyxMultiLineDlg : public QDialog {
public:
    explicit TfrmPolyxMultiLineDlg(QWidget* parent = nullptr);

    void Setup(const QString& caption, TPolyxGrid* grid, int origCol, int xlatCol, int idCol,
               std::function<void()> onIdle);
    // Fills both memos and the information list from the current row.
    void FillMemos();
    // Puts the memo's text into the translation cell; true when the grid lets
    // the cell be left.
    bool WriteBack();
    void Previous();
    void Next();
    void Save();
    void UpdateActions();
    // The font of one memo's language, stored as that language's grid font.
    void ApplyFont(const QFont& font, bool original);

    QPlainTextEdit* OrigMemo() const { return reOrig_; }
    QPlainTextEdit* XlatMemo() const { return reXlat_; }
    QTreeWidget* InfoList() const { return info_; }
    QAction* PreviousAction() const { return previous_; }
    QAction* NextAction() const { return next_; }
    QAction* SaveAction() const { return save_; }
    QStatusBar* StatusBar() const { return status_; }

protected:
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void move(int delta);

    TPolyxGrid* grid_ = nullptr;
    int origCol_ = -1;
    int xlatCol_ = -1;
    int idCol_ = -1;
    std::function<void()> onIdle_;
    QLabel* lblOrig_;
    QLabel* lblXlat_;
    QPlainTextEdit* reOrig_;
    QPlainTextEdit* reXlat_;
    QSplitter* splitter_;
    QTreeWidget* info_;
    QStatusBar* status_;
    QLabel* panels_[4];
    QAction* previous_;
    QAction* next_;
    QAction* save_;
};

// Shows the multi-line editor on the grid's current row (nothing without a
// grid or when a column lies among the fixed columns).
TRANSLATIONKERNEL_EXPORT void ShowMultilineDlg(const QString& caption, TPolyxGrid* grid, int origCol, int xlatCol,
                                               int idCol, std::function<void()> onIdle = {});
// The one dialog of the process, created on first use.
TRANSLATIONKERNEL_EXPORT TfrmPolyxMultiLineDlg* PolyxMultiLineDlgInstance();

namespace PolyxMultiLineDlg {
// Frees the dialog.
void finalization();
} // namespace PolyxMultiLineDlg
