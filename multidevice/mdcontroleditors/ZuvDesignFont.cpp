// The font dialog's window and its handlers.
#include "mdcontroleditors/ZuvDesignFont.h"

#include "mdcontroleditors/ZuvDesignModal.h"

#include "zuv/Fonts.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

// Runs a font picker in which the family, face and size lists, their edit boxes and two check
// boxes all feed one current choice, held in FFamilyName, FFontSize and FFontStyle. The
// constructor builds the controls and lists the families; Setup then selects the starting font
// and, on its first call, connects the signals. From then on a change handler updates the choice
// and calls applyStyle, which copies it to the sample text. Handlers that write to another control
// either block its signals or rely on them to carry the change on. This pointer refers to the
// dialog while ShowModal runs.
TFontDialogDesigner* FontDialogDesigner = nullptr;

namespace {
const int kSizes[] = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};

// The lists take no keyboard focus, so typing stays in the edit boxes. Scrolling goes by whole
// items, which lets FamilyTopIndex name the row at the top.
QListWidget* list(QWidget* parent, const char* name, const QRect& geometry)
{
    auto* l = new QListWidget(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setGeometry(geometry);
    l->setFocusPolicy(Qt::NoFocus);
    l->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    return l;
}
} // namespace

TFontDialogDesigner::TFontDialogDesigner(TComponent* owner) : TZuvDesignWindow(owner)
{
    Caption = QStringLiteral("Font");
    SetClientSize(474, 366);
    QWidget& w = Window();
    (new QLabel(QStringLiteral("Font family:"), &w))->setGeometry(8, 4, 200, 18);
    FontFamilyEdit = new QLineEdit(&w);
    FontFamilyEdit->setObjectName(QStringLiteral("FontFamilyEdit"));
    FontFamilyEdit->setGeometry(8, 24, 200, 24);
    FontFamilyListBox = list(&w, "FontFamilyListBox", QRect(8, 50, 200, 200));
    (new QLabel(QStringLiteral("Font face:"), &w))->setGeometry(216, 4, 140, 18);
    FontFaceListBox = list(&w, "FontFaceListBox", QRect(216, 50, 140, 200));
    (new QLabel(QStringLiteral("Size:"), &w))->setGeometry(364, 4, 100, 18);
    FontSizeEdit = new QLineEdit(&w);
    FontSizeEdit->setObjectName(QStringLiteral("FontSizeEdit"));
    FontSizeEdit->setGeometry(364, 24, 100, 24);
    FontSizeListBox = list(&w, "FontSizeListBox", QRect(364, 50, 100, 200));
    for (int s : kSizes) FontSizeListBox->addItem(QString::number(s));
    auto* additional = new QGroupBox(QStringLiteral("Additional"), &w);
    additional->setObjectName(QStringLiteral("GroupBox2"));
    additional->setGeometry(8, 256, 140, 70);
    // The group box is the parent, so the positions of both check boxes are relative to it and not
    // to the window.
    UnderlineCheckBox = new QCheckBox(QStringLiteral("Underline"), additional);
    UnderlineCheckBox->setObjectName(QStringLiteral("UnderlineCheckBox"));
    UnderlineCheckBox->move(8, 20);
    StrikeOutCheckBox = new QCheckBox(QStringLiteral("Strike out"), additional);
    StrikeOutCheckBox->setObjectName(QStringLiteral("StrikeOutCheckBox"));
    StrikeOutCheckBox->move(8, 42);
    auto* sample = new QGroupBox(QStringLiteral("Sample"), &w);
    sample->setObjectName(QStringLiteral("GroupBox1"));
    sample->setGeometry(156, 256, 308, 70);
    // The sample is drawn by the form under the group box's frame.
    sample->setAttribute(Qt::WA_TransparentForMouseEvents);
    SampleText = new Zuv::TText(this);
    SampleText->SetName(QStringLiteral("SampleText"));
    SampleText->Text = QStringLiteral("AaBbYyZz");
    SampleText->TextSettings.HorzAlign = Zuv::TTextAlign::Center;
    // Kept inside the sample group box: it spans x 160 to 460 and y 274 to 322, within the box's
    // 156 to 464 and 256 to 326.
    SampleText->SetBounds(160, 274, 300, 48);
    AddObject(SampleText);
    OKButton = AddZuvButton(*this, QStringLiteral("OKButton"), QStringLiteral("OK"), mrOk);
    OKButton->setGeometry(288, 334, 84, 26);
    OKButton->setDefault(true);
    CancelButton = AddZuvButton(*this, QStringLiteral("CancelButton"), QStringLiteral("Cancel"), mrCancel);
    CancelButton->setGeometry(380, 334, 84, 26);
    // The families must be listed before Setup, which looks the starting family up in this list.
    // No handler is connected yet, so filling it triggers nothing.
    enumerateFonts();
}

TFontDialogDesigner::~TFontDialogDesigner()
{
    if (FontDialogDesigner == this) FontDialogDesigner = nullptr;
}

// Each family name is shown in its own font at 14 points. Repainting is off while the list fills,
// so it is drawn once and not per added item.
void TFontDialogDesigner::enumerateFonts()
{
    FontFamilyListBox->setUpdatesEnabled(false);
    QStringList families = Zuv::FontFamilies();
    families.sort(Qt::CaseInsensitive);
    for (const QString& f : families) {
        auto* item = new QListWidgetItem(f, FontFamilyListBox);
        QFont font(f);
        font.setPointSize(14);
        item->setFont(font);
    }
    FontFamilyListBox->setUpdatesEnabled(true);
}

// Refills the face list for a family, each face shown in its own style at a fixed 14 points,
// whatever size is chosen. Clearing and filling can move the current row, so familyListChanged
// blocks the list's signals around this call.
void TFontDialogDesigner::enumFontFaces(const QString& family)
{
    // On the Plain canvas the faces are filled once and kept for later families; selectFaceFor
    // counts on their fixed rows there.
    if (Zuv::DefaultCanvasKind() == Zuv::TCanvasKind::Plain && FontFaceListBox->count() > 0) return;
    FontFaceListBox->clear();
    for (const QString& face : Zuv::FontFaces(family)) {
        auto* item = new QListWidgetItem(face, FontFaceListBox);
        // Drawn in the face's own style.
        Zuv::TFont look;
        look.Family = family;
        look.SetStyleExt(Zuv::FaceStyleExt(family, face));
        QFont font = look.ToQFont();
        font.setPointSize(14);
        item->setFont(font);
    }
}

// An empty face gives a default style. With applyChecks the check boxes can add underline and
// strike out to the face's style, but an unchecked box removes nothing from it.
Zuv::TFontStyleExt TFontDialogDesigner::GetStyleExt(const QString& family, const QString& face, bool applyChecks) const
{
    Zuv::TFontStyleExt style = face.isEmpty() ? Zuv::TFontStyleExt() : Zuv::FaceStyleExt(family, face);
    if (applyChecks) {
        if (UnderlineCheckBox->isChecked()) style.SimpleStyle |= Zuv::fsUnderline;
        if (StrikeOutCheckBox->isChecked()) style.SimpleStyle |= Zuv::fsStrikeOut;
    }
    return style;
}

void TFontDialogDesigner::selectFaceFor(const Zuv::TFontStyleExt& style)
{
    int index = 0;
    if (Zuv::DefaultCanvasKind() == Zuv::TCanvasKind::Plain) {
        // Underline and strike out are masked off, since they would defeat the equality tests
        // below. Bold with underline becomes plain bold and picks row 1; neither bold nor italic
        // picks row 0.
        const qulonglong simple = style.SimpleStyle & (Zuv::fsBold | Zuv::fsItalic);
        index = simple == (Zuv::fsBold | Zuv::fsItalic) ? 3
                : simple == Zuv::fsItalic               ? 2
                : simple == Zuv::fsBold                 ? 1
                                                        : 0;
    } else {
        // The first face of the style's weight, stretch and slant.
        const QString family = FontFamilyListBox->currentItem() ? FontFamilyListBox->currentItem()->text() : QString();
        // FaceStyleExt is asked again for each row, because the items hold only the face's name.
        // With no match index stays 0, the first face.
        for (int i = 0; i < FontFaceListBox->count(); ++i) {
            const Zuv::TFontStyleExt face = Zuv::FaceStyleExt(family, FontFaceListBox->item(i)->text());
            if (face.Weight == style.Weight && face.Stretch == style.Stretch && face.Slant == style.Slant) {
                index = i;
                break;
            }
        }
    }
    if (FontFaceListBox->count() > 0) {
        // The limit matters for the fixed Plain rows: bold italic asks for row 3, and a list of
        // two faces would get row 1 instead.
        FontFaceListBox->setCurrentRow(std::min(index, FontFaceListBox->count() - 1));
        FontFaceListBox->scrollToItem(FontFaceListBox->currentItem());
    }
}

// Loads a starting font into the controls. The family and style kept afterwards are those really
// selected in the lists, which may differ from the arguments. May be called again; the signals are
// then already connected, so the handlers also run while the controls are being set.
void TFontDialogDesigner::Setup(const QString& family, double size, const Zuv::TFontStyleExt& style)
{
    FFamilyName = family;
    FFontSize = size;
    FFontStyle = style;
    const QList<QListWidgetItem*> found = FontFamilyListBox->findItems(family, Qt::MatchFixedString);
    // MatchFixedString ignores case. A family that is not listed falls back to the first row, and
    // its name is replaced by that row's name below.
    const int row = found.isEmpty() ? 0 : FontFamilyListBox->row(found.first());
    if (FontFamilyListBox->count() > 0) {
        FontFamilyListBox->setCurrentRow(row);
        FontFamilyListBox->scrollToItem(FontFamilyListBox->currentItem(), QAbstractItemView::PositionAtCenter);
    }
    const QString selected = FontFamilyListBox->currentItem() ? FontFamilyListBox->currentItem()->text() : QString();
    enumFontFaces(selected);
    selectFaceFor(style);
    // The boxes are set before GetStyleExt is called with applyChecks, which reads them back into
    // FFontStyle.
    UnderlineCheckBox->setChecked(style.SimpleStyle & Zuv::fsUnderline);
    StrikeOutCheckBox->setChecked(style.SimpleStyle & Zuv::fsStrikeOut);
    FFamilyName = selected;
    FFontStyle = GetStyleExt(selected,
                             FontFaceListBox->currentItem() ? FontFaceListBox->currentItem()->text() : QString(), true);
    applyStyle();
    FontFamilyEdit->setText(FFamilyName);
    // A fractional size such as 10.5 is shown as it is. Since sizeEditChanged accepts whole
    // numbers only, this text does not alter FFontSize even when the signal is connected.
    FontSizeEdit->setText(QString::number(FFontSize));
    // Connecting a second time would make every handler run twice for one change.
    if (attached_) return;
    attached_ = true;
    QObject::connect(FontFamilyEdit, &QLineEdit::textChanged, FontFamilyEdit,
                     [this](const QString& t) { familyEditChanged(t); });
    QObject::connect(FontFamilyListBox, &QListWidget::currentRowChanged, FontFamilyListBox,
                     [this] { familyListChanged(); });
    QObject::connect(FontFaceListBox, &QListWidget::currentRowChanged, FontFaceListBox, [this] { faceListChanged(); });
    QObject::connect(FontSizeEdit, &QLineEdit::textChanged, FontSizeEdit,
                     [this](const QString& t) { sizeEditChanged(t); });
    QObject::connect(FontSizeListBox, &QListWidget::currentRowChanged, FontSizeListBox, [this] { sizeListChanged(); });
    QObject::connect(UnderlineCheckBox, &QCheckBox::toggled, UnderlineCheckBox,
                     [this] { checkChanged(UnderlineCheckBox, Zuv::fsUnderline); });
    QObject::connect(StrikeOutCheckBox, &QCheckBox::toggled, StrikeOutCheckBox,
                     [this] { checkChanged(StrikeOutCheckBox, Zuv::fsStrikeOut); });
}

// FFamilyName, FFontSize and FFontStyle must be up to date before this call; the sample is redrawn
// from them alone.
void TFontDialogDesigner::applyStyle()
{
    SampleText->TextSettings.Font.Family = FFamilyName;
    SampleText->TextSettings.Font.Size = FFontSize;
    SampleText->TextSettings.Font.SetStyleExt(FFontStyle);
    Invalidate();
}

// Row of the family drawn at the list's top left corner, or -1 when no item is there, as in an
// empty list.
int TFontDialogDesigner::FamilyTopIndex() const
{
    const QModelIndex top = FontFamilyListBox->indexAt(QPoint(1, 1));
    return top.isValid() ? top.row() : -1;
}

// A full name, in any case, selects its family, and familyListChanged does the rest. A partial
// name only scrolls to the first family containing it; the selection and the chosen font stay as
// they are.
void TFontDialogDesigner::familyEditChanged(const QString& text)
{
    const QList<QListWidgetItem*> exact = FontFamilyListBox->findItems(text, Qt::MatchFixedString);
    if (!exact.isEmpty()) {
        FontFamilyListBox->setCurrentItem(exact.first());
        return;
    }
    const QString part = text.trimmed();
    if (part.isEmpty()) return;
    for (int i = 0; i < FontFamilyListBox->count(); ++i)
        if (FontFamilyListBox->item(i)->text().contains(part, Qt::CaseInsensitive)) {
            FontFamilyListBox->scrollToItem(FontFamilyListBox->item(i), QAbstractItemView::PositionAtTop);
            return;
        }
}

void TFontDialogDesigner::familyListChanged()
{
    QListWidgetItem* item = FontFamilyListBox->currentItem();
    if (!item) return;
    {
        // Without the block, writing the listed spelling back, say "Arial" for a typed "arial",
        // would enter familyEditChanged again.
        const QSignalBlocker block(FontFamilyEdit);
        FontFamilyEdit->setText(item->text());
    }
    {
        // The refill and the new selection would each fire faceListChanged; it is called once
        // below instead, when the list is complete.
        const QSignalBlocker block(FontFaceListBox);
        enumFontFaces(item->text());
        FFamilyName = item->text();
        // The Accelerated canvas looks for a face like the one chosen before, so a bold choice can
        // survive a change of family. Otherwise the first face is taken.
        if (Zuv::DefaultCanvasKind() == Zuv::TCanvasKind::Accelerated) selectFaceFor(FFontStyle);
        else FontFaceListBox->setCurrentRow(0);
    }
    faceListChanged();
}

void TFontDialogDesigner::faceListChanged()
{
    QListWidgetItem* face = FontFaceListBox->currentItem();
    QListWidgetItem* family = FontFamilyListBox->currentItem();
    // The style is rebuilt from the face, so underline and strike out have to be added again from
    // the check boxes. With no face or family selected it becomes the default style.
    FFontStyle = face && family ? GetStyleExt(family->text(), face->text(), true) : Zuv::TFontStyleExt();
    applyStyle();
}

void TFontDialogDesigner::sizeEditChanged(const QString& text)
{
    bool ok = false;
    const int size = text.trimmed().toInt(&ok);
    // Empty or unfinished text leaves the last good size in force.
    if (!ok) return;
    FFontSize = size;
    // Keeps the selection below from calling sizeListChanged, which would write to the edit box
    // being typed in. Typing 12 selects row 4; typing 13 clears the selection, yet the size is
    // still 13.
    const QSignalBlocker block(FontSizeListBox);
    const QList<QListWidgetItem*> listed = FontSizeListBox->findItems(QString::number(size), Qt::MatchExactly);
    if (listed.isEmpty()) {
        FontSizeListBox->setCurrentRow(-1);
    } else {
        FontSizeListBox->setCurrentItem(listed.first());
        FontSizeListBox->scrollToItem(listed.first());
    }
    applyStyle();
}

void TFontDialogDesigner::sizeListChanged()
{
    // Only the text is set: its textChanged signal runs sizeEditChanged, which stores the size and
    // redraws the sample.
    if (QListWidgetItem* item = FontSizeListBox->currentItem()) FontSizeEdit->setText(item->text());
}

// Changes the one bit and keeps the rest of the style, so the face need not be looked up again.
void TFontDialogDesigner::checkChanged(QCheckBox* box, qulonglong bit)
{
    if (box->isChecked()) FFontStyle.SimpleStyle |= bit;
    else FFontStyle.SimpleStyle &= ~bit;
    applyStyle();
}

TModalResult TFontDialogDesigner::ShowModal()
{
    FontDialogDesigner = this;
    const TModalResult r = ShowZuvModal(*this, QStringLiteral("TFontDialogDesigner"));
    FontDialogDesigner = nullptr;
    return r;
}
