// The small font pop-up that offers the stored language fonts: "<Default>"
// and one row per language font, shown below the button that asks for it
// and kept inside the screen's work area.
#pragma once

#include "translationkernel/Export.h"
#include "translationkernel/PolyxCommon.h"

#include <QDialog>
#include <QFont>
#include <QPoint>
#include <QRect>

#include <cstdint>

class QLabel;
class QPushButton;
class QTreeWidget;

// Where a pop-up of `size` goes below a button at `buttonTopLeft`
// (`buttonWidth` by `buttonHeight`) inside `workArea`: at the button's left
// edge; right-aligned to the button when it would cross the right edge,
// then flush with the work area's right edge if still needed; above the
// button when it would cross the bottom.
TRANSLATIONKERNEL_EXPORT QPoint PolyxPopupPosition(const QRect& workArea, const QPoint& buttonTopLeft, int buttonWidth,
                                                   int buttonHeight, const QSize& size);

class TRANSLATIONKERNEL_EXPORT TfrmSelectFontDlg : public QDialog {
public:
    explicit TfrmSelectFontDlg(QWidget* parent = nullptr);

    // Fills the list, places the dialog and shows it modally.  The last
    // argument is not used.
    void ShowUp(const QPoint& buttonTopLeft, int buttonWidth, int buttonHeight, const QFont& unused = QFont());
    // Rebuilds the rows from the stored fonts.
    void FillList();
    // Chooses the current row: closes, then tells OnSelectFont.
    void Choose();

    // Sender, chosen font, LCID (0 and the default grid font for "<Default>").
    TSelectFontEvent OnSelectFont;

    QTreeWidget* lvFonts;
    QLabel* pnlSample;
    QPushButton* btnOK;
    QPushButton* btnOther;
    QPushButton* btnCancel;
    QPushButton* btnHelp;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showSample();
    QFont FFont;
    QRect FWorkArea;
};

// The one pop-up of the search dialogs (made and freed with them).
TRANSLATIONKERNEL_EXPORT extern TfrmSelectFontDlg* frmSelectFontDlg;

// Help context of the pop-up.
inline constexpr int hcPolyxSelectFont = 7103;
