// "Add a Translation" and "Get a Translation": the decision dialogs the
// repository service opens while it transfers texts, shown through the
// dialog service.
#include "translationkernel/PolyxTranslationDlgs.h"

#include "translationkernel/PolyxGridFont.h"
#include "translationkernel/PolyxIntlUtils.h"
#include "translationkernel/PolyxRepositoryService.h"

#include "loom/Dialogs.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// The only instances, created on first use by the Show functions and deleted in finalization;
// until then the accessors below return null. A dialog survives between calls, so the Show
// functions must refill what the previous call left in it.
TfrmAddTranslationDlg* addDlg = nullptr;
TfrmGetTransaltionDlg* getDlg = nullptr;

// Without a font table, or with no font for lcid in it, the widget keeps the font it has.
void setGridFont(QWidget* w, std::uint32_t lcid)
{
    if (PolyxGridFonts)
        if (TFont* f = PolyxGridFonts->GetFont(lcid)) w->setFont(f->ToQFont());
}

QString langLabel(std::uint32_t lcid) { return QStringLiteral("%1:").arg(LCIDToLangName(lcid)); }

// OK (default), "&Skip", Cancel in a row; each ends the dialog with its result.
QHBoxLayout* decisionButtons(QDialog* dlg, QPushButton*& ok, QPushButton*& skip, QPushButton*& cancel)
{
    // The row has no parent yet; the caller's addLayout hands it to the dialog's layout, while the
    // buttons belong to the dialog at once. The references fill the caller's button members,
    // through which the Show functions enable and disable them.
    auto* row = new QHBoxLayout;
    row->addStretch();
    ok = new QPushButton(QStringLiteral("OK"), dlg);
    ok->setObjectName(QStringLiteral("btnOK"));
    ok->setDefault(true);
    skip = new QPushButton(QStringLiteral("&Skip"), dlg);
    skip->setObjectName(QStringLiteral("btnSkip"));
    cancel = new QPushButton(QStringLiteral("Cancel"), dlg);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    for (auto* b : {ok, skip, cancel}) row->addWidget(b);
    // These codes come back from ShowModalForm. The Show functions test for mrOk and
    // PolyxSkipResult and treat any other value as cancel.
    QObject::connect(ok, &QPushButton::clicked, dlg, [dlg] { dlg->done(mrOk); });
    QObject::connect(skip, &QPushButton::clicked, dlg, [dlg] { dlg->done(PolyxSkipResult); });
    // QDialog also calls reject for Esc and for the window's close button, so these exits end like
    // Cancel.
    QObject::connect(cancel, &QPushButton::clicked, dlg, [dlg] { dlg->reject(); });
    return row;
}

} // namespace

TfrmAddTranslationDlg::TfrmAddTranslationDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Add a Translation"));
    auto* layout = new QVBoxLayout(this);
    lblPrompt = new QLabel(QStringLiteral("A translation already exists for this item:"), this);
    lblOrig = new QLabel(this);
    ebOrig = new QLineEdit(this);
    ebOrig->setReadOnly(true);
    lblAction = new QLabel(QStringLiteral("Select an action:"), this);
    rbAdd = new QRadioButton(QStringLiteral("&Add"), this);
    rbAdd->setObjectName(QStringLiteral("rbAdd"));
    rbReplace = new QRadioButton(QStringLiteral("&Replace"), this);
    rbReplace->setObjectName(QStringLiteral("rbReplace"));
    Pages = new QStackedWidget(this);
    auto* addPage = new QWidget(Pages);
    auto* addLayout = new QVBoxLayout(addPage);
    lblXlat = new QLabel(addPage);
    ebXlat = new QLineEdit(addPage);
    ebXlat->setReadOnly(true);
    addLayout->addWidget(lblXlat);
    addLayout->addWidget(ebXlat);
    auto* replacePage = new QWidget(Pages);
    auto* replaceLayout = new QVBoxLayout(replacePage);
    lblReplace = new QLabel(QStringLiteral("Re&place repository string:"), replacePage);
    cbReplace = new QComboBox(replacePage);
    cbReplace->setObjectName(QStringLiteral("cbReplace"));
    // As the label's buddy, the combo box gets the focus when the user presses the label's
    // mnemonic, Alt+P.
    lblReplace->setBuddy(cbReplace);
    lblWith = new QLabel(replacePage);
    ebWith = new QLineEdit(replacePage);
    ebWith->setReadOnly(true);
    for (QWidget* w : std::initializer_list<QWidget*>{lblReplace, cbReplace, lblWith, ebWith})
        replaceLayout->addWidget(w);
    // The order fixes the page numbers: add is 0 and replace is 1, the values the toggled handler
    // below switches between.
    Pages->addWidget(addPage);
    Pages->addWidget(replacePage);
    for (QWidget* w : std::initializer_list<QWidget*>{lblPrompt, lblOrig, ebOrig, lblAction, rbAdd, rbReplace, Pages})
        layout->addWidget(w);
    layout->addLayout(decisionButtons(this, btnOK, btnSkip, btnCancel));
    // The two radio buttons share a parent and so exclude each other, which makes watching rbAdd
    // enough. The handler must be connected before setChecked, so that the first check already
    // selects page 0.
    connect(rbAdd, &QRadioButton::toggled, this, [this](bool on) { Pages->setCurrentIndex(on ? 0 : 1); });
    rbAdd->setChecked(true);
}

TSelectedAction TfrmAddTranslationDlg::SelectedAction() const { return rbReplace->isChecked() ? saReplace : saAdd; }

TfrmGetTransaltionDlg::TfrmGetTransaltionDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Get a Translation"));
    auto* layout = new QVBoxLayout(this);
    lblPrompt = new QLabel(QStringLiteral("Multiple translations exist for this item.Select one and click OK."), this);
    lblPrompt->setWordWrap(true);
    lblOrig = new QLabel(this);
    ebOrig = new QLineEdit(this);
    ebOrig->setReadOnly(true);
    lblXlat = new QLabel(this);
    cbXlat = new QComboBox(this);
    cbXlat->setObjectName(QStringLiteral("cbXlat"));
    lblComment = new QLabel(QStringLiteral("Comment:"), this);
    ebComment = new QLineEdit(this);
    ebComment->setObjectName(QStringLiteral("ebComment"));
    for (QWidget* w :
         std::initializer_list<QWidget*>{lblPrompt, lblOrig, ebOrig, lblXlat, cbXlat, lblComment, ebComment})
        layout->addWidget(w);
    layout->addLayout(decisionButtons(this, btnOK, btnSkip, btnCancel));
    // OK only while a translation is chosen.
    connect(cbXlat, &QComboBox::currentIndexChanged, this, [this](int i) { btnOK->setEnabled(i >= 0); });
    // The combo box is still empty and has sent no index change, so the starting state is set by
    // hand.
    btnOK->setEnabled(false);
    // The dialog registers itself as the key, and the destructor removes the handler by the same
    // key; otherwise a later font change would call into a deleted dialog.
    if (PolyxGridFonts) PolyxGridFonts->AddFontChangeEvent(this, [this](TPolyxGridFonts*) { ApplyFonts(); });
}

TfrmGetTransaltionDlg::~TfrmGetTransaltionDlg()
{
    if (PolyxGridFonts) PolyxGridFonts->RemoveFontChangeEvent(this);
}

QString TfrmGetTransaltionDlg::Translation() const { return cbXlat->currentText(); }

// Reads OrigLCID and XlatLCID, so they must be set before the call. It runs on each showing and
// again whenever the grid fonts report a change.
void TfrmGetTransaltionDlg::ApplyFonts()
{
    if (PolyxGridCommentFont) ebComment->setFont(PolyxGridCommentFont->ToQFont());
    setGridFont(ebOrig, OrigLCID);
    setGridFont(cbXlat, XlatLCID);
}

TfrmAddTranslationDlg* frmAddTranslationDlg() { return addDlg; }
TfrmGetTransaltionDlg* frmGetTranslationDlg() { return getDlg; }

TTransactionResult ShowAddTranslationDlg(const QString& origStr, std::uint32_t origLCID,
                                         const IPtr<IPolyxWideStrings>& list, const QString& xlatStr,
                                         QString& stringToReplace, std::uint32_t xlatLCID, TAddDlgButtons buttons)
{
    if (!addDlg) addDlg = new TfrmAddTranslationDlg;
    auto& d = *addDlg;
    d.OrigLCID = origLCID;
    d.XlatLCID = xlatLCID;
    d.lblOrig->setText(langLabel(origLCID));
    d.ebOrig->setText(origStr);
    setGridFont(d.ebOrig, origLCID);
    d.lblXlat->setText(langLabel(xlatLCID));
    d.lblWith->setText(QStringLiteral("with %1:").arg(LCIDToLangName(xlatLCID)));
    d.ebXlat->setText(xlatStr);
    d.ebWith->setText(xlatStr);
    for (QWidget* w : std::initializer_list<QWidget*>{d.ebXlat, d.ebWith, d.cbReplace}) setGridFont(w, xlatLCID);
    d.cbReplace->clear();
    if (list)
        for (int i = 0; i < list->GetCount(); ++i) d.cbReplace->addItem(list->Get(i));
    // The first string is the default choice; an empty or null list leaves nothing selected.
    d.cbReplace->setCurrentIndex(d.cbReplace->count() > 0 ? 0 : -1);
    // stringToReplace comes in as the preferred choice. With "Open" and "open" in the list and
    // "open" passed in, the case-sensitive search gives 1 and selects the second; without a match
    // the first stays selected.
    const int at = d.cbReplace->findText(stringToReplace, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (at >= 0) d.cbReplace->setCurrentIndex(at);
    d.btnOK->setEnabled(buttons.contains(adbOK));
    d.btnSkip->setEnabled(buttons.contains(adbSkip));
    d.btnCancel->setEnabled(buttons.contains(adbCancel));
    // Undoes a Replace chosen in an earlier call; the toggled handler then brings page 0 back as
    // well.
    d.rbAdd->setChecked(true);
    d.rbAdd->setFocus();
    const TModalResult r = ShowModalForm(&d);
    // Written back on every outcome, Skip and Cancel included, so callers should use it as the
    // string to replace only together with trReplace. With no strings in the list it becomes
    // empty.
    stringToReplace = d.cbReplace->currentText();
    if (r == mrOk) d.FTransResult = d.SelectedAction() == saReplace ? trReplace : trAdd;
    else if (r == PolyxSkipResult) d.FTransResult = trSkip;
    else d.FTransResult = trCancel;
    return d.FTransResult;
}

// Takes no arguments: texts, languages and options are read from the repository service's fields,
// and the chosen translation and the comment are written back there.
TTransactionResult ShowGetTranslationDlg()
{
    auto* service = PolyxRepositoryServices;
    // trNone tells the caller that no dialog was shown, as distinct from trCancel.
    if (!service) return trNone;
    if (!getDlg) getDlg = new TfrmGetTransaltionDlg;
    auto& d = *getDlg;
    // Copied before ApplyFonts runs, because that method picks the fonts from the dialog's own
    // fields.
    d.OrigLCID = service->OrigLCID;
    d.XlatLCID = service->XlatLCID;
    d.lblOrig->setText(langLabel(d.OrigLCID));
    d.lblXlat->setText(langLabel(d.XlatLCID));
    d.ApplyFonts();
    d.ebOrig->setText(service->OrigStr);
    d.btnSkip->setEnabled(service->SkipEnabled);
    d.ebComment->setText(service->Comment);
    d.lblComment->setEnabled(service->CommentEnabled);
    d.ebComment->setEnabled(service->CommentEnabled);
    d.ebComment->setBackgroundRole(service->CommentEnabled ? QPalette::Base : QPalette::Button);
    d.cbXlat->clear();
    const auto& list = service->TargetStrings();
    for (int i = 0; list && i < list->GetCount(); ++i) d.cbXlat->addItem(list->Get(i));
    d.cbXlat->setCurrentIndex(d.cbXlat->count() > 0 ? 0 : -1);
    // Set directly, since the combo box signals only real index changes. With no target strings OK
    // stays disabled and only Skip, if enabled, or Cancel remains.
    d.btnOK->setEnabled(d.cbXlat->currentIndex() >= 0);
    d.cbXlat->setFocus();
    const TModalResult r = ShowModalForm(&d);
    service->XlatStr = d.cbXlat->currentText();
    // A comment the user could not edit leaves the service's value untouched.
    if (service->CommentEnabled) service->Comment = d.ebComment->text();
    if (r == mrOk) d.FTransResult = trOK;
    else if (r == PolyxSkipResult) d.FTransResult = trSkip;
    else d.FTransResult = trCancel;
    return d.FTransResult;
}

namespace PolyxTranslationDlgs {
void initialization()
{
    PolyxRepositoryQuestions.GetTranslation = ShowGetTranslationDlg;
    PolyxRepositoryQuestions.AddTranslation = ShowAddTranslationDlg;
}

void finalization()
{
    // The hooks go first, so that no later question can reach a Show function and create a dialog
    // anew after the deletes below.
    PolyxRepositoryQuestions = {};
    delete addDlg;
    addDlg = nullptr;
    delete getDlg;
    getDlg = nullptr;
}
} // namespace PolyxTranslationDlgs
