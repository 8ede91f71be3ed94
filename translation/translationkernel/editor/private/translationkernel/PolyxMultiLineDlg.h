// The modal multi-line editor of one translation of the translation grid:
// the read-only original beside the translation, previous and next row,
// Save only after a change, the other shown columns of the row, and the
// fonts of both languages.  Every edit goes into the grid cell through the
// grid's validation.
#pragma once

#include "translationkernel/Export.h"
#include "translationkernel/PolyxControls.h"

#include <QDialog>
#include <QString>

#include <functional>

#include <QMetaObject>

class QAction;
class QLabel;
class QPlainTextEdit;
class QSplitter;
class QStatusBar;
class QToolBar;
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
    // The font dialog on the focused memo's font (the original's while the
    // original side has the focus).
    void ShowFontDlg();
    void TileAcross();
    void TileDown();
    bool TiledAcross() const;
    void SetWordWrap(bool on);
    bool WordWrap() const { return wordWrap_; }
    // Captions on the tool buttons (hints off) or square buttons with hints.
    void ToggleTextLabels();
    bool TextLabels() const { return textLabels_; }
    // The original memo or its label has the focus.
    bool InOriginal() const { return inOrig_; }
    // Line:column of the caret (from 1) and the selection length of both
    // memos in status panels 1 and 2.
    void UpdateStatus();
    // The information list as tall as its tallest cell, in its column's font.
    void AdjustInfoHeight();

    TPolyxRichEdit* OrigMemo() const { return reOrig_; }
    TPolyxRichEdit* XlatMemo() const { return reXlat_; }
    QLabel* OrigLabel() const { return lblOrig_; }
    QLabel* XlatLabel() const { return lblXlat_; }
    TPolyxListView* InfoList() const { return info_; }
    QAction* PreviousAction() const { return previous_; }
    QAction* NextAction() const { return next_; }
    QAction* SaveAction() const { return save_; }
    QAction* TileAcrossAction() const { return tileAcross_; }
    QAction* TileDownAction() const { return tileDown_; }
    QAction* FontAction() const { return font_; }
    QAction* WordWrapAction() const { return wordWrapAction_; }
    QStatusBar* StatusBar() const { return status_; }
    QLabel* Panel(int index) const { return panels_[index]; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void move(int delta);
    void focusMoved(QWidget* now);
    void paintLabels();
    QFont columnFont(int col) const;

    TPolyxGrid* grid_ = nullptr;
    int origCol_ = -1;
    int xlatCol_ = -1;
    int idCol_ = -1;
    std::function<void()> onIdle_;
    QLabel* lblOrig_;
    QLabel* lblXlat_;
    TPolyxRichEdit* reOrig_;
    TPolyxRichEdit* reXlat_;
    QSplitter* splitter_;
    TPolyxListView* info_;
    QStatusBar* status_;
    QToolBar* bar_;
    QLabel* panels_[4];
    QAction* previous_;
    QAction* next_;
    QAction* save_;
    QAction* tileAcross_;
    QAction* tileDown_;
    QAction* font_;
    QAction* wordWrapAction_;
    QAction* textLabelsAction_;
    QMetaObject::Connection focusHook_;
    bool inOrig_ = false;
    bool wordWrap_ = true;
    bool textLabels_ = false;
    int heldButtonHeight_ = 0;
};

// Shows the multi-line editor on the grid's current row (nothing without a
// grid or when a column lies among the fixed columns).
TRANSLATIONKERNEL_EXPORT void ShowMultilineDlg(const QString& caption, TPolyxGrid* grid, int origCol, int xlatCol,
                                               int idCol, std::function<void()> onIdle = {});
// The one dialog of the process, created on first use.
TfrmPolyxMultiLineDlg* PolyxMultiLineDlgInstance();

namespace PolyxMultiLineDlg {
// Frees the dialog.
void finalization();
} // namespace PolyxMultiLineDlg
