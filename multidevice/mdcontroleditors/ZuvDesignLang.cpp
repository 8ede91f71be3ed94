// The language designer's window.
#include "mdcontroleditors/ZuvDesignLang.h"

#include "DesignHandlers.h"

#include "mdcontroleditors/ZuvDesignModal.h"

#include "loom/Dialogs.h"
#include "zuv/DesignHooks.h"

#include <QComboBox>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSaveFile>
#include <QStandardItemModel>

#include <memory>

// Lets the user edit a language table: a list of original texts, each with an edit for its
// translation into the language picked in the combo box. ShowDsgnLang creates the window, sets
// FLang, fills the controls and runs it modally. The handlers write to FLang at once and then
// rebuild the list from it, so OK only stores the picked language and reports the change to the
// designer. Row widgets remember their index in FLang->Original, so a change to that list has to
// be followed by RebuildOriginalList. While rebuilding_ is set, changes of the combo box do not
// trigger a rebuild.
TLangDesigner* vgLangDesigner = nullptr;

using mdcontroleditors::guarded;

namespace {

// The button is moved from the form into its bar, so that hiding the bar hides the button as well.
QPushButton* button(TLangDesigner& form, QWidget* parent, QHBoxLayout* row, const char* name, const char* caption)
{
    QPushButton* b = AddZuvButton(form, QString::fromLatin1(name), QString::fromLatin1(caption));
    b->setParent(parent);
    row->addWidget(b);
    return b;
}

// Returns the bar and hands its layout out through row. The constructor reuses one row variable,
// so each bar has to be filled before the next one is made.
QWidget* bar(QWidget* parent, const char* name, QHBoxLayout*& row)
{
    auto* w = new QWidget(parent);
    w->setObjectName(QString::fromLatin1(name));
    row = new QHBoxLayout(w);
    row->setContentsMargins(4, 2, 4, 2);
    return w;
}

} // namespace

TLangDesigner::TLangDesigner(TComponent* owner) : TZuvDesignWindow(owner)
{
    Caption = QStringLiteral("Language Designer");
    SetClientSize(590, 679);
    QWidget& w = Window();
    auto* column = new QVBoxLayout(&w);

    QHBoxLayout* row = nullptr;
    layoutAdd = bar(&w, "layoutAdd", row);
    row->addWidget(new QLabel(QStringLiteral("Two letter language code:"), layoutAdd));
    inputLang = new QLineEdit(layoutAdd);
    inputLang->setObjectName(QStringLiteral("inputLang"));
    row->addWidget(inputLang);
    btnAddLang = button(*this, layoutAdd, row, "btnAddLang", "Add");
    btnCancalAdd = button(*this, layoutAdd, row, "btnCancalAdd", "x");
    // Cancel makes sense only when there is a language to go back to; btnAddNewLangClick decides
    // that each time.
    btnCancalAdd->hide();
    btnLoadTxt = button(*this, layoutAdd, row, "btnLoadTxt", "From txt-file...");
    column->addWidget(layoutAdd);

    layoutAddText = bar(&w, "layoutAddText", row);
    row->addWidget(new QLabel(QStringLiteral("New original text:"), layoutAddText));
    inputAddText = new QLineEdit(layoutAddText);
    inputAddText->setObjectName(QStringLiteral("inputAddText"));
    row->addWidget(inputAddText);
    btnAddText = button(*this, layoutAddText, row, "btnAddText", "Add");
    btnCancelAddText = button(*this, layoutAddText, row, "btnCancelAddText", "x");
    layoutAddText->hide();
    column->addWidget(layoutAddText);

    layoutSelect = bar(&w, "layoutSelect", row);
    row->addWidget(new QLabel(QStringLiteral("Select Language:"), layoutSelect));
    langList = new QComboBox(layoutSelect);
    langList->setObjectName(QStringLiteral("langList"));
    row->addWidget(langList);
    btnAddNewLang = button(*this, layoutSelect, row, "btnAddNewLang", "Add Language...");
    column->addWidget(layoutSelect);

    auto* middle = new QHBoxLayout;
    auto* listColumn = new QVBoxLayout;
    listColumn->setSpacing(0);
    Header1 = new QHeaderView(Qt::Horizontal, &w);
    Header1->setObjectName(QStringLiteral("Header1"));
    // The header is not part of the list widget, so it gets a small model of its own with one
    // column. Its section width sets the width of the original texts in all rows.
    auto* headerItems = new QStandardItemModel(0, 1, Header1);
    auto* source = new QStandardItem(QStringLiteral("Source"));
    headerItems->setHorizontalHeaderItem(0, source);
    Header1->setModel(headerItems);
    Header1->setSectionResizeMode(QHeaderView::Interactive);
    Header1->setStretchLastSection(false);
    Header1->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    Header1->resizeSection(0, kSourceWidth);
    Header1->setFixedHeight(Header1->sizeHint().height());
    listColumn->addWidget(Header1);
    OriginalList = new QListWidget(&w);
    OriginalList->setObjectName(QStringLiteral("OriginalList"));
    OriginalList->setAlternatingRowColors(true);
    OriginalList->setSelectionMode(QAbstractItemView::SingleSelection);
    listColumn->addWidget(OriginalList);
    middle->addLayout(listColumn, 1);
    auto* side = new QVBoxLayout;
    btnAddItem = AddZuvButton(*this, QStringLiteral("btnAddItem"), QStringLiteral("+"));
    btnRemoveItem = AddZuvButton(*this, QStringLiteral("btnRemoveItem"), QStringLiteral("-"));
    // Stays off until the list has a selected row; the selection handler below switches it.
    btnRemoveItem->setEnabled(false);
    side->addWidget(btnAddItem);
    side->addWidget(btnRemoveItem);
    side->addStretch();
    middle->addLayout(side);
    column->addLayout(middle);

    QWidget* status = bar(&w, "StatusBar1", row);
    btnCollect = button(*this, status, row, "btnCollect", "Scan for strings");
    btnCreateTemplate = button(*this, status, row, "btnCreateTemplate", "Create txt-file template...");
    btnLoadLng = button(*this, status, row, "btnLoadLng", "Load file...");
    btnSaveLng = button(*this, status, row, "btnSaveLng", "Save file...");
    row->addStretch();
    btnOK = button(*this, status, row, "btnOK", "OK");
    QObject::connect(btnOK, &QPushButton::clicked, btnOK, [this] { EndZuvModal(*this, mrOk); });
    for (QPushButton* b : {btnCollect, btnCreateTemplate, btnLoadLng, btnSaveLng})
        b->setMinimumWidth(std::max(70, b->fontMetrics().horizontalAdvance(b->text()) + 20));
    column->addWidget(status);

    // The txt dialogs serve the plain text exchange, the template and the translated file, while
    // the lng dialogs serve the files that FLang itself loads and saves.
    SaveDialog1 = new TSaveDialog(this);
    SaveDialog1->DefaultExt = QStringLiteral("txt");
    SaveDialog1->Filter = QStringLiteral("Text files|*.txt");
    OpenDialog1 = new TOpenDialog(this);
    OpenDialog1->DefaultExt = QStringLiteral("txt");
    OpenDialog1->Filter = QStringLiteral("Text Files|*.txt");
    OpenDialog2 = new TOpenDialog(this);
    OpenDialog2->DefaultExt = QStringLiteral("lng");
    OpenDialog2->Filter = QStringLiteral("Lang file|*.lng");
    SaveDialog2 = new TSaveDialog(this);
    SaveDialog2->DefaultExt = QStringLiteral("lng");
    SaveDialog2->Filter = QStringLiteral("Lang file|*.lng");

    auto on = [this](QPushButton* b, void (TLangDesigner::*handler)()) {
        // Some handlers throw on file errors, and Qt does not support exceptions leaving a slot,
        // so each call goes through guarded.
        QObject::connect(b, &QPushButton::clicked, b, [this, handler] { guarded([&] { (this->*handler)(); }); });
    };
    on(btnAddNewLang, &TLangDesigner::btnAddNewLangClick);
    on(btnAddLang, &TLangDesigner::btnAddLangClick);
    on(btnCancalAdd, &TLangDesigner::btnCancalAddClick);
    on(btnLoadTxt, &TLangDesigner::btnLoadTxtClick);
    on(btnAddItem, &TLangDesigner::btnAddItemClick);
    on(btnAddText, &TLangDesigner::btnAddTextClick);
    on(btnCancelAddText, &TLangDesigner::btnCancelAddTextClick);
    on(btnRemoveItem, &TLangDesigner::btnRemoveItemClick);
    on(btnCollect, &TLangDesigner::btnCollectClick);
    on(btnCreateTemplate, &TLangDesigner::btnCreateTemplateClick);
    on(btnLoadLng, &TLangDesigner::btnLoadLngClick);
    on(btnSaveLng, &TLangDesigner::btnSaveLngClick);
    QObject::connect(langList, &QComboBox::currentIndexChanged, langList, [this] {
        // Clearing and refilling the combo box also changes its index, and a rebuild at that
        // moment would work from a half-filled list.
        if (!rebuilding_) guarded([this] { RebuildOriginalList(); });
    });
    QObject::connect(OriginalList, &QListWidget::itemSelectionChanged, OriginalList, [this] {
        btnRemoveItem->setEnabled(OriginalList->currentRow() >= 0 && !OriginalList->selectedItems().isEmpty());
    });
    QObject::connect(Header1, &QHeaderView::sectionResized, Header1, [this](int index, int, int width) {
        if (index == 0) Header1ResizeItem(width);
    });
}

TLangDesigner::~TLangDesigner()
{
    // ShowDsgnLang owns the window, so the global is null again once that function returns.
    if (vgLangDesigner == this) vgLangDesigner = nullptr;
}

void TLangDesigner::modified()
{
    if (Designer()) Designer()->Modified();
}

// An empty result means that no language is picked; RebuildOriginalList then shows the texts with
// their edits disabled.
QString TLangDesigner::SelectedLang() const
{
    return langList->currentIndex() >= 0 ? langList->currentText() : QString();
}

void TLangDesigner::FillLangList()
{
    rebuilding_ = true;
    langList->clear();
    if (FLang) {
        langList->addItems(FLang->Languages());
        if (!FLang->Languages().isEmpty())
            langList->setCurrentIndex(std::max(0, int(FLang->Languages().indexOf(FLang->Lang))));
    }
    rebuilding_ = false;
}

// Shows exactly one of the two bars: the one to add a language while there is none, otherwise the
// one to select.
void TLangDesigner::ShowLayouts()
{
    const bool any = FLang && !FLang->Languages().isEmpty();
    layoutAdd->setVisible(!any);
    layoutSelect->setVisible(any);
}

// Builds all rows anew from FLang for the picked language. Row widgets from before the call are
// gone afterwards.
void TLangDesigner::RebuildOriginalList()
{
    if (!FLang) return;
    const int selected = OriginalList->currentRow();
    rebuilding_ = true;
    OriginalList->clear();
    // An empty table is filled from the open forms. This changes FLang itself, and it also happens
    // when the last text has just been removed.
    if (FLang->Original.isEmpty()) FLang->Original = Zuv::CollectOpenFormStrings();
    const QString code = SelectedLang();
    QStringList* lines = code.isEmpty() ? nullptr : FLang->LangStr(code);
    for (int i = 0; i < FLang->Original.size(); ++i) {
        // A "langitem": the original in "text", its translation in "translate".
        auto* item = new QListWidgetItem(OriginalList);
        item->setSizeHint(QSize(0, kItemHeight));
        auto* look = new QWidget;
        look->setObjectName(QStringLiteral("langitem"));
        auto* row = new QHBoxLayout(look);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(kTextMargin);
        auto* text = new QLabel(FLang->Original[i], look);
        text->setObjectName(QStringLiteral("text"));
        text->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        // The label is narrower than the section by the row spacing, so the edit starts at the
        // section's right edge. With a section of 200 and a margin of 5, the label takes 195 and
        // the spacing brings the edit to 200.
        text->setFixedWidth(std::max(0, Header1->sectionSize(0) - kTextMargin));
        row->addWidget(text);
        auto* translate = new QLineEdit(look);
        translate->setObjectName(QStringLiteral("translate"));
        if (FLang->Languages().isEmpty() || code.isEmpty()) {
            translate->setEnabled(false);
        } else if (lines) {
            // The text is set before the signal is connected, so filling the edit does not write
            // the value back to the table.
            translate->setText(Zuv::ValueOfName(*lines, FLang->Original[i]));
            QObject::connect(translate, &QLineEdit::textChanged, translate,
                             [this, i](const QString& t) { DoTranslateChanged(i, t); });
        }
        row->addWidget(translate, 1);
        OriginalList->setItemWidget(item, look);
    }
    rebuilding_ = false;
    if (OriginalList->count() == 0) return;
    // Keeps the old row when it still exists, otherwise takes the last one. After removing row 4
    // of five, 4 < 4 fails and row 3 is selected.
    OriginalList->setCurrentRow(selected >= 0 && selected < OriginalList->count() ? selected
                                                                                  : OriginalList->count() - 1);
}

// Finds the label by the object name given in RebuildOriginalList, so both places must use the
// same one. A row out of range gives null.
QLabel* TLangDesigner::ItemText(int row) const
{
    QWidget* look =
        row >= 0 && row < OriginalList->count() ? OriginalList->itemWidget(OriginalList->item(row)) : nullptr;
    return look ? look->findChild<QLabel*>(QStringLiteral("text")) : nullptr;
}

QLineEdit* TLangDesigner::ItemTranslate(int row) const
{
    QWidget* look =
        row >= 0 && row < OriginalList->count() ? OriginalList->itemWidget(OriginalList->item(row)) : nullptr;
    return look ? look->findChild<QLineEdit*>(QStringLiteral("translate")) : nullptr;
}

void TLangDesigner::Header1ResizeItem(int width)
{
    // Only the labels are resized; the edits have the stretch in each row layout and take up what
    // is left.
    for (int i = 0; i < OriginalList->count(); ++i)
        if (QLabel* text = ItemText(i)) text->setFixedWidth(std::max(0, width - kTextMargin));
}

// Runs at every change of an edit and writes straight into the picked language's lines. The lines
// are looked up each time rather than kept from the rebuild, since the table can change in
// between.
void TLangDesigner::DoTranslateChanged(int row, const QString& text)
{
    if (!FLang || row < 0 || row >= FLang->Original.size()) return;
    QStringList* lines = FLang->LangStr(SelectedLang());
    if (!lines) return;
    Zuv::SetValueOfName(*lines, FLang->Original[row], text);
}

void TLangDesigner::btnAddNewLangClick()
{
    layoutAdd->show();
    layoutSelect->hide();
    btnCancalAdd->setVisible(FLang && !FLang->Languages().isEmpty());
    inputLang->clear();
    inputLang->setFocus();
}

// Callers must have checked FLang. FillLangList picks the table's current language, so the new
// code is selected after it.
void TLangDesigner::addLanguage(const QString& code)
{
    FLang->AddLang(code);
    FillLangList();
    langList->setCurrentIndex(int(FLang->Languages().indexOf(code)));
    // Selecting the code rebuilds the list only if the index really changes; this call covers the
    // case where it was already selected.
    RebuildOriginalList();
    layoutSelect->show();
    layoutAdd->hide();
}

void TLangDesigner::btnAddLangClick()
{
    if (!FLang || inputLang->text().isEmpty()) return;
    // Longer input is cut to two characters: "deu" is added as "de".
    addLanguage(inputLang->text().left(2));
    modified();
}

void TLangDesigner::btnCancalAddClick()
{
    // With no language in the table there is nothing to select, so the add bar stays.
    if (FLang && !FLang->Languages().isEmpty()) {
        layoutSelect->show();
        layoutAdd->hide();
    }
}

void TLangDesigner::btnLoadTxtClick()
{
    // The code follows the rule of "Add": not empty, its first two
    // characters.
    if (!FLang || inputLang->text().isEmpty() || !OpenDialog1->Execute()) return;
    QFile f(OpenDialog1->FileName);
    if (!f.open(QIODevice::ReadOnly))
        throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(OpenDialog1->FileName, f.errorString()));
    // The whole file is read before the table changes.
    const auto pairs = Zuv::ParseNameValueText(QString::fromUtf8(f.readAll()), OpenDialog1->FileName);
    const QString code = inputLang->text().left(2);
    addLanguage(code);
    // Looked up only after addLanguage, which puts the code into the table.
    QStringList* lines = FLang->LangStr(code);
    for (const auto& [name, value] : pairs) {
        const int at = Zuv::IndexOfName(*lines, name);
        // Merges the file into the lines: a known name is replaced in place, a new one is
        // appended, and names missing from the file keep their value. With "Open=A" present, the
        // pair Open and B turns it into "Open=B".
        if (at < 0) *lines << name + QLatin1Char('=') + value;
        else (*lines)[at] = name + QLatin1Char('=') + value;
    }
    // addLanguage built the rows before the file's lines were merged, so they are built again to
    // show them.
    RebuildOriginalList();
}

void TLangDesigner::btnAddItemClick()
{
    layoutAdd->hide();
    layoutSelect->hide();
    layoutAddText->show();
    inputAddText->clear();
    inputAddText->setFocus();
    RebuildOriginalList();
}

void TLangDesigner::btnAddTextClick()
{
    // Reuses Cancel to bring the normal bars back. It leaves the input alone, so the typed text
    // can still be read below.
    btnCancelAddTextClick();
    if (!FLang) return;
    FLang->Original << inputAddText->text();
    RebuildOriginalList();
    // The new text is the last entry, but the rebuild keeps the previously selected row, so the
    // new one is selected here.
    if (OriginalList->count() > 0) OriginalList->setCurrentRow(OriginalList->count() - 1);
}

void TLangDesigner::btnCancelAddTextClick()
{
    ShowLayouts();
    layoutAddText->hide();
}

// Takes the text out of Original only; the lines of the languages are not touched here.
void TLangDesigner::btnRemoveItemClick()
{
    const int row = OriginalList->currentRow();
    if (!FLang || row < 0 || row >= FLang->Original.size()) return;
    FLang->Original.removeAt(row);
    RebuildOriginalList();
}

void TLangDesigner::btnCollectClick()
{
    if (!FLang) return;
    for (const QString& s : Zuv::CollectOpenFormStrings())
        if (!FLang->Original.contains(s)) FLang->Original << s;
    RebuildOriginalList();
}

void TLangDesigner::btnCreateTemplateClick()
{
    if (!FLang || !SaveDialog1->Execute()) return;
    QString text;
    // Writes each original with an empty value, so "Open" and "Close" become the lines "Open=" and
    // "Close=".
    for (const QString& s : FLang->Original) text += s + QStringLiteral("=\n");
    // QSaveFile replaces the target only on commit, so an existing file stays whole if opening or
    // writing fails.
    QSaveFile f(SaveDialog1->FileName);
    if (!f.open(QIODevice::WriteOnly) || f.write(text.toUtf8()) < 0 || !f.commit())
        throw EFCreateError(
            QStringLiteral("Cannot create file \"%1\". %2").arg(SaveDialog1->FileName, f.errorString()));
}

void TLangDesigner::btnLoadLngClick()
{
    if (!FLang || !OpenDialog2->Execute()) return;
    FLang->LoadFromFile(OpenDialog2->FileName);
    // The rows still show the table from before the load, so they are built again.
    RebuildOriginalList();
}

void TLangDesigner::btnSaveLngClick()
{
    if (!FLang || !SaveDialog2->Execute()) return;
    FLang->SaveToFile(SaveDialog2->FileName);
}

TModalResult TLangDesigner::ShowModal() { return ShowZuvModal(*this, QStringLiteral("TLangDesigner")); }

void ShowDsgnLang(Zuv::TLang* lang, const IPtr<IDesigner>& designer)
{
    if (!lang) return;
    // The unique_ptr destroys the window on return, ahead of its owner, the application object.
    std::unique_ptr<TLangDesigner> window(new TLangDesigner(Zuv::Application()));
    vgLangDesigner = window.get();
    window->SetDesigner(designer);
    // The order matters: FLang feeds all three calls that follow, and the rebuild needs the
    // language that FillLangList has selected.
    window->FLang = lang;
    window->FillLangList();
    window->ShowLayouts();
    window->RebuildOriginalList();
    if (window->ShowModal() == mrOk && window->FLang) {
        // With no language in the combo box its text is empty, and so Lang becomes empty too.
        // Closing the window in another way than OK leaves Lang as it was.
        window->FLang->Lang = window->langList->currentText();
        if (window->Designer()) window->Designer()->Modified();
    }
}
