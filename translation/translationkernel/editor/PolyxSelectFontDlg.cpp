// The language-font pop-up of the search dialogs: its rows, the sample and
// its placement below the invoking button.
#include "translationkernel/PolyxSelectFontDlg.h"

#include "translationkernel/PolyxGridFont.h"
#include "translationkernel/PolyxIntlUtils.h"

#include "loom/Dialogs.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTreeWidget>
#include <QVBoxLayout>

// Lets the user pick a font per language in a modal list that opens beside a button. ShowUp fills
// the rows, sizes the dialog, places it through PolyxPopupPosition and shows it; moving through
// the rows updates the sample, and Choose closes the dialog and passes font and language id to
// OnSelectFont. The position starts at the button's lower left, turns to right alignment when too
// wide and goes above the button when too tall. With a work area of 1024 by 768, a button 80 wide
// at x 900 and a dialog 300 wide, x becomes 900 + 80 - 300 = 680.
QPoint PolyxPopupPosition(const QRect& workArea, const QPoint& buttonTopLeft, int buttonWidth, int buttonHeight,
                          const QSize& size)
{
    int x = buttonTopLeft.x();
    int y = buttonTopLeft.y() + buttonHeight;
    if (x + size.width() > workArea.x() + workArea.width()) {
        x = buttonTopLeft.x() + buttonWidth - size.width();
        if (x + size.width() > workArea.x() + workArea.width()) x = workArea.x() + workArea.width() - size.width();
    }
    if (y + size.height() > workArea.y() + workArea.height()) y = buttonTopLeft.y() - size.height();
    return {x, y};
}

TfrmSelectFontDlg* frmSelectFontDlg = nullptr;

namespace {
// Column 0 of each row carries its language id under this role; 0 marks the default row, so
// lookups do not depend on the row's text or sorted position.
const int kLcidRole = Qt::UserRole + 1;
} // namespace

TfrmSelectFontDlg::TfrmSelectFontDlg(QWidget* parent) : QDialog(parent), FFont(font())
{
    setWindowTitle(QStringLiteral("Select Font"));
    lvFonts = new QTreeWidget(this);
    lvFonts->setRootIsDecorated(false);
    lvFonts->setHeaderLabels({QStringLiteral("Language"), QStringLiteral("Name"), QStringLiteral("Size")});
    lvFonts->setSortingEnabled(true);
    lvFonts->sortByColumn(0, Qt::AscendingOrder);
    lvFonts->installEventFilter(this);
    pnlSample = new QLabel(QStringLiteral("AaBbYyZz"), this);
    pnlSample->setFrameShape(QFrame::Panel);
    pnlSample->setAlignment(Qt::AlignCenter);
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOther = new QPushButton(QStringLiteral("&Other..."), this);
    btnOther->hide(); // it has no function
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnHelp = new QPushButton(QStringLiteral("Help"), this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lvFonts);
    layout->addWidget(pnlSample);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* b : {btnOK, btnOther, btnCancel, btnHelp}) buttons->addWidget(b);
    layout->addLayout(buttons);
    connect(btnOK, &QPushButton::clicked, this, [this] { Choose(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(lvFonts, &QTreeWidget::itemDoubleClicked, this, [this] { Choose(); });
    connect(lvFonts, &QTreeWidget::currentItemChanged, this, [this] { showSample(); });
    if (QScreen* screen = QGuiApplication::primaryScreen())
        connect(screen, &QScreen::availableGeometryChanged, this, [this](const QRect& area) {
            // The position was worked out from FWorkArea, so a visible dialog is cancelled when
            // the primary screen's usable area no longer matches it.
            if (isVisible() && area != FWorkArea) reject();
        });
}

void TfrmSelectFontDlg::FillList()
{
    // Sorting stays off while rows are added; otherwise the tree would re-sort on each insertion.
    lvFonts->setSortingEnabled(false);
    lvFonts->clear();
    auto* first =
        new QTreeWidgetItem(lvFonts, {QStringLiteral("<Default>"), FFont.family(), QString::number(FFont.pointSize())});
    first->setData(0, kLcidRole, 0u);
    if (PolyxGridFonts) {
        for (int i = 0; i < PolyxGridFonts->Count(); ++i) {
            const std::uint32_t lcid = PolyxGridFonts->GetLang(i);
            const TFont* f = PolyxGridFonts->Font(i);
            auto* item = new QTreeWidgetItem(lvFonts, {LCIDToLangName(lcid), f->Name, QString::number(f->Size)});
            item->setData(0, kLcidRole, lcid);
        }
    }
    lvFonts->setSortingEnabled(true);
    // "<Default>" sorts ahead of names that start with a letter, because '<' has a lower character
    // code.
    lvFonts->sortByColumn(0, Qt::AscendingOrder);
    for (int c = 0; c < 3; ++c) lvFonts->resizeColumnToContents(c);
}

// Resolves the font by the same steps as Choose, so the sample matches what the handler will get;
// keep the two in step. A missing font falls back to FFont. Clearing the list can leave no current
// row, hence the early return.
void TfrmSelectFontDlg::showSample()
{
    QTreeWidgetItem* item = lvFonts->currentItem();
    if (!item) return;
    const std::uint32_t lcid = item->data(0, kLcidRole).toUInt();
    const TFont* f = lcid == 0 ? PolyxGridDefaultFont : (PolyxGridFonts ? PolyxGridFonts->GetFont(lcid) : nullptr);
    const QFont q = f ? f->ToQFont() : FFont;
    pnlSample->setFont(q);
    pnlSample->setFixedHeight(QFontMetrics(q).height() + 4);
}

void TfrmSelectFontDlg::ShowUp(const QPoint& buttonTopLeft, int buttonWidth, int buttonHeight, const QFont&)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    FWorkArea = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    FillList();
    // The size must be settled before the move, since the placement depends on size().
    adjustSize();
    move(PolyxPopupPosition(FWorkArea, buttonTopLeft, buttonWidth, buttonHeight, size()));
    // Making the first row current also draws the sample, through currentItemChanged.
    if (lvFonts->topLevelItemCount() > 0) lvFonts->setCurrentItem(lvFonts->topLevelItem(0));
    lvFonts->setFocus();
    ShowModalForm(this, hcPolyxSelectFont);
}

// Shared end of the OK button, a double click and the Enter keys. Without a current row the dialog
// stays open. It is closed before OnSelectFont runs, so the handler does not work behind an open
// pop-up.
void TfrmSelectFontDlg::Choose()
{
    QTreeWidgetItem* item = lvFonts->currentItem();
    if (!item) return;
    const std::uint32_t lcid = item->data(0, kLcidRole).toUInt();
    done(QDialog::Accepted);
    if (!OnSelectFont) return;
    const TFont* f = lcid == 0 ? PolyxGridDefaultFont : (PolyxGridFonts ? PolyxGridFonts->GetFont(lcid) : nullptr);
    QFont chosen = f ? f->ToQFont() : FFont;
    OnSelectFont(this, chosen, lcid);
}

bool TfrmSelectFontDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == lvFonts && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            Choose();
            // Returning true keeps the key from the tree and from further handling once the choice
            // is made.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
