// The about box, the input dialog and the selection dialog.
#include "translationkernel/PolyxDialogs.h"

#include "translationkernel/PolyxCommon.h"
#include "translationkernel/PolyxGridFont.h"
#include "translationkernel/PolyxIntlUtils.h"

#include "loom/Fonts.h"

#include "loom/Dialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// Shows the modal dialogs of the translation tools: an about box, a query for one value, a
// selection from a list and a message whose pieces each have their own font. The about, query and
// message forms live on the stack for one call, while frmList creates the selection form on first
// use and keeps it in gFrmList until finalization. A caller fills that form with SetData and reads
// the choice with GetData. The message form measures its pieces to set its width, and works out
// their places again at each paint.
TfrmList* gFrmList = nullptr;

} // namespace

// ---- about box -------------------------------------------------------------------------

QString PolyxProgramVersionValue(const QString& name)
{
    if (!QCoreApplication::instance()) return {};
    if (name == QStringLiteral("ProductVersion")) return QCoreApplication::applicationVersion();
    // Other names are looked up as properties of the application object, and one that was never
    // set gives an empty string.
    return QCoreApplication::instance()->property(name.toUtf8().constData()).toString();
}

TfrmPolyxAbout::TfrmPolyxAbout(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("About QDK"));
    auto* layout = new QVBoxLayout(this);
    auto* icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("ProgramIcon"));
    icon->setPixmap(QApplication::windowIcon().pixmap(32, 32));
    ProductName = new QLabel(QStringLiteral("Polyxdesk"), this);
    Version =
        new QLabel(QStringLiteral("Version %1").arg(PolyxProgramVersionValue(QStringLiteral("ProductVersion"))), this);
    Version->setAlignment(Qt::AlignHCenter);
    Copyright = new QLabel(PolyxProgramVersionValue(QStringLiteral("LegalCopyright")), this);
    Copyright->setAlignment(Qt::AlignHCenter);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, [this] { done(1); });
    for (QWidget* w : std::initializer_list<QWidget*>{icon, ProductName, Version, Copyright, ok}) layout->addWidget(w);
}

void ShowPolyxAbout()
{
    TfrmPolyxAbout box;
    ShowModalForm(&box);
}

// ---- input dialog ----------------------------------------------------------------------

TfrmPolyxInputQuery::TfrmPolyxInputQuery(QWidget* parent) : QDialog(parent)
{
    Prompt = new QLabel(this);
    Combo = new QComboBox(this);
    Combo->hide();
    Edit = new QLineEdit(this);
    Edit->setMaxLength(255);
    Edit->hide();
    ButtonOk = new QPushButton(QStringLiteral("OK"), this);
    ButtonOk->setDefault(true);
    ButtonCancel = new QPushButton(QStringLiteral("Cancel"), this);
    connect(ButtonOk, &QPushButton::clicked, this, [this] { done(1); });     // mrOk
    connect(ButtonCancel, &QPushButton::clicked, this, [this] { done(2); }); // mrCancel
}

bool PolyxInputQuery(const QString& caption, const QString& subCaption, const QString& promptText, QString& value,
                     TEditType editType, const QStringList& list, std::uint32_t lcid)
{
    TfrmPolyxInputQuery form;
    // Sized in dialog units of its font.
    const QFontMetrics fm(form.font());
    // The average letter width and the font height are the base of the dialog units: a horizontal
    // unit is a quarter of the first, a vertical one an eighth of the second. With 6 and 16
    // pixels, hx(164) is 246 and vy(12) is 24.
    const int avg = fm.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) / 52;
    const int h = fm.height();
    // Multiplying before dividing keeps the rounding loss below one pixel.
    auto hx = [&](int units) { return units * avg / 4; };
    auto vy = [&](int units) { return units * h / 8; };
    form.setWindowTitle(QStringLiteral("%1 - %2").arg(caption, subCaption));
    form.Prompt->setText(promptText);
    form.Prompt->move(hx(8), vy(8));
    form.Prompt->adjustSize();
    // The input takes the grid font of the given language when there is one; otherwise it keeps
    // the dialog's font.
    if (PolyxGridFonts && PolyxGridFonts->GetFont(lcid)) {
        const QFont font = PolyxGridFonts->GetFont(lcid)->ToQFont();
        form.Edit->setFont(font);
        form.Combo->setFont(font);
    }
    QWidget* input = form.Edit;
    if (editType == etComboBox) {
        form.Combo->addItems(list);
        const int at = form.Combo->findText(value, Qt::MatchExactly | Qt::MatchCaseSensitive);
        // A value missing from the list selects the first entry, and an empty list selects
        // nothing.
        form.Combo->setCurrentIndex(at >= 0 ? at : (list.isEmpty() ? -1 : 0));
        input = form.Combo;
    } else {
        form.Edit->setText(value);
        form.Edit->selectAll();
    }
    input->setGeometry(hx(8), vy(19), hx(164), input->sizeHint().height());
    // The constructor hides both inputs, so only the one chosen here becomes visible.
    input->show();
    input->setFocus();
    // The dialog grows by what the input's height passes its designed height.
    const int grow = std::max(0, input->height() - vy(12));
    // If the designed height is 24 and the input needs 30, grow is 6, and the buttons and the
    // lower edge of the form all move down by 6. A lower input moves nothing.
    form.ButtonOk->setGeometry(hx(38), vy(41) + grow, hx(50), vy(14));
    form.ButtonCancel->setGeometry(hx(92), vy(41) + grow, hx(50), vy(14));
    form.resize(hx(180), vy(63) + grow);
    // On any result but OK, value keeps what the caller passed in.
    if (ShowModalForm(&form) != mrOk) return false;
    value = editType == etComboBox ? form.Combo->currentText() : form.Edit->text();
    return true;
}

// ---- list selection --------------------------------------------------------------------

TfrmList::TfrmList(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Selection"));
    auto* layout = new QVBoxLayout(this);
    lblOrigText = new QLabel(this);
    ebOrigText = new QLineEdit(this);
    ebOrigText->setReadOnly(true);
    lblXlatText = new QLabel(this);
    lbItems = new QListWidget(this);
    // Sorting means that a row number need not match the index in the list given to SetData, so
    // GetData hands back the text instead.
    lbItems->setSortingEnabled(true);
    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    connect(ok, &QPushButton::clicked, this, [this] { done(1); });
    connect(cancel, &QPushButton::clicked, this, [this] { done(2); });
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    for (QWidget* w : std::initializer_list<QWidget*>{lblOrigText, ebOrigText, lblXlatText, lbItems})
        layout->addWidget(w);
    layout->addLayout(buttons);
}

void TfrmList::SetData(const QString& origText, std::uint32_t origLCID, const QStringList& list, std::uint32_t xlatLCID)
{
    lblOrigText->setText(QStringLiteral("Text for language: %1").arg(LCIDToLangName(origLCID)));
    lblXlatText->setText(QStringLiteral("Text for language: %1").arg(LCIDToLangName(xlatLCID)));
    ebOrigText->setText(origText);
    lbItems->clear();
    lbItems->addItems(list);
    if (lbItems->count() > 0) {
        // Row 0 is the first entry in sorted order, which may not be the first one in the list
        // passed in.
        lbItems->setCurrentRow(0);
        lbItems->setFocus();
    }
}

QString TfrmList::GetData() const
{
    // There is no current item when the list is empty, and the result is then an empty string.
    const QListWidgetItem* item = lbItems->currentItem();
    return item ? item->text() : QString();
}

TfrmList* frmList()
{
    // The form has no parent that would delete it, so it lives until finalization.
    if (!gFrmList) gFrmList = new TfrmList;
    return gFrmList;
}

// ---- message with pieces in fonts --------------------------------------------------------

namespace {

constexpr int kMsgIconWidth = 37;
constexpr int kMsgTop = 20;

QStyle::StandardPixmap messageIcon(TMsgDlgType type)
{
    switch (type) {
    case mtWarning: return QStyle::SP_MessageBoxWarning;
    case mtError: return QStyle::SP_MessageBoxCritical;
    case mtInformation: return QStyle::SP_MessageBoxInformation;
    case mtConfirmation: return QStyle::SP_MessageBoxQuestion;
    default: return QStyle::SP_CustomBase;
    }
}

} // namespace

TPolyxMessageForm::TPolyxMessageForm(QWidget* parent) : QDialog(parent)
{
    setMinimumSize(314, 126);
    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setDefault(true);
    connect(OKButton, &QPushButton::clicked, this, [this] { done(mrOk); });
}

int TPolyxMessageForm::PiecesWidth() const
{
    const bool icon = type_ != mtCustom;
    int width = icon ? kMsgIconWidth : 0;
    for (qsizetype i = 0; i < texts_.size(); ++i) {
        // Each piece is followed by a gap of 3 pixels, and the first loses 2 of them when there is
        // no icon. Without an icon, pieces 40 and 60 wide give 41 + 63 = 104, and the two side
        // margins are added at the end.
        width += QFontMetrics(fonts_[i]).horizontalAdvance(texts_[i]) + 3;
        if (i == 0 && !icon) width -= 2;
    }
    return width + 2 * PPI96(15);
}

TPolyxMessageForm::Layout TPolyxMessageForm::PieceLayout() const
{
    Layout layout;
    if (!hasList_) return layout;
    const int total = PiecesWidth();
    // The total already includes the margins. A form 314 wide with a total of 200 starts at 57;
    // when the line does not fit, it starts at the left margin.
    int x = width() > total ? (width() - total) / 2 : PPI96(15);
    if (type_ != mtCustom) {
        // Set only for types that have an icon; paintEvent draws one only when this is not
        // negative.
        layout.iconLeft = x;
        x += kMsgIconWidth;
    }
    for (qsizetype i = 0; i < texts_.size(); ++i) {
        const QFontMetrics fm(fonts_[i]);
        const QRect r(x, kMsgTop, fm.horizontalAdvance(texts_[i]), fm.height());
        layout.pieces << r;
        // QRect::right() is the last pixel inside the piece, so adding 1 reaches its edge and 2
        // more make the gap. A piece at 50 with width 40 ends at 89, and the next starts at 92.
        x = r.right() + 1 + 2;
    }
    return layout;
}

void TPolyxMessageForm::paintEvent(QPaintEvent* event)
{
    QDialog::paintEvent(event);
    // Until Execute has filled the lists there are no pieces to paint.
    if (!hasList_) return;
    QPainter painter(this);
    const Layout layout = PieceLayout();
    if (layout.iconLeft >= 0) {
        const int size = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
        painter.drawPixmap(layout.iconLeft, kMsgTop,
                           style()->standardIcon(messageIcon(type_), nullptr, this).pixmap(size));
    }
    // texts_, fonts_ and layout.pieces run in parallel, one entry per piece, so one index serves
    // all three.
    for (qsizetype i = 0; i < texts_.size(); ++i) {
        painter.setFont(fonts_[i]);
        painter.fillRect(layout.pieces[i], palette().color(QPalette::Button));
        painter.setPen(palette().color(QPalette::ButtonText));
        painter.drawText(layout.pieces[i], Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, texts_[i]);
    }
}

int TPolyxMessageForm::Execute(const TStringList& pieces, const QString& caption, TMsgDlgType type)
{
    setWindowTitle(caption);
    type_ = type;
    texts_.clear();
    fonts_.clear();
    for (int i = 0; i < pieces.Count(); ++i) {
        texts_ << pieces.Strings(i);
        // Each object in the list must be a TFont or null, as the cast is not checked. The font is
        // turned into a QFont here, so painting never goes back to the caller's list, and a piece
        // without one uses the form's own font.
        const auto* font = static_cast<const TFont*>(pieces.Objects(i));
        fonts_.push_back(font ? font->ToQFont() : this->font());
    }
    hasList_ = true;
    // The form is as wide as the line needs, at least its minimum.
    resize(std::max(PiecesWidth(), minimumWidth()), minimumHeight());
    // The button is placed after the resize, because its position depends on the final width and
    // height.
    const int buttonWidth = std::max(OKButton->sizeHint().width(), PPI96(75));
    OKButton->setGeometry((width() - buttonWidth) / 2, height() - OKButton->sizeHint().height() - PPI96(12),
                          buttonWidth, OKButton->sizeHint().height());
    return ShowModalForm(this);
}

void PolyxShowInformation(const TStringList& pieces)
{
    TPolyxMessageForm form;
    form.Execute(pieces, QStringLiteral("Information"), mtInformation);
}

void PolyxShowError(const TStringList& pieces)
{
    TPolyxMessageForm form;
    form.Execute(pieces, QStringLiteral("Error"), mtError);
}

namespace PolyxListSelection {

void finalization()
{
    delete gFrmList;
    // With the pointer cleared, a later frmList call builds a new form instead of returning the
    // deleted one.
    gFrmList = nullptr;
}

} // namespace PolyxListSelection
