// "Add to repository", "Get from repository" and "Change status": option
// dialogs bound to the option store, with the comment text kept beside the
// set's values.
#include "translationkernel/PolyxRepositoryOptionDlgs.h"

#include "translationkernel/PolyxINTOptionProp.h"
#include "translationkernel/PolyxUtils.h"

#include "hostcontrols/PropControls.h"
#include "hostcore/Settings.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Builds three modal option dialogs whose check boxes and radio groups are bound to the shared
// fields in PolyxINTOptionProps, so a click changes the field and not just the dialog. The base
// constructor loads the property set and makes the comment row and buttons; each derived
// constructor then fills body() and ends with finish(), which lays everything out. Data() turns
// the current fields into a plain record for the caller. The base destructor settles the outcome:
// an accepted dialog saves the set and the comment text, any other ending loads the stored values
// back. Data() therefore has to be called while the dialog still exists.
const QString kCommentString = QStringLiteral("CommentString");

// The box is tied to the field by address, so the field has to outlive the dialog; the fields
// passed here belong to the shared option object. Qt's parent relation owns the box.
TPropCheckBox* optCheck(QWidget* parent, QLayout* layout, const QString& caption, TBooleanPropField& field)
{
    auto* box = new TPropCheckBox(parent);
    box->setText(caption);
    box->SetField(&field);
    layout->addWidget(box);
    return box;
}

// Captions are matched to the field's values by position: caption i stands for entry i of
// field.Values(), which is how updateEnabling() turns ItemIndex() back into a value. Adding or
// moving a caption needs the same change in the field's value list.
TPropRadioGroup* optRadios(QWidget* parent, QLayout* layout, const QString& title, TEnumPropField& field,
                           const QStringList& captions)
{
    auto* group = new TPropRadioGroup(parent);
    group->setTitle(title);
    group->SetField(&field, captions);
    layout->addWidget(group);
    return group;
}

QGroupBox* optGroup(QWidget* parent, QLayout* layout, const QString& title)
{
    auto* group = new QGroupBox(title, parent);
    // Constructing the layout with the group as parent installs it, so callers reach it through
    // group->layout().
    new QVBoxLayout(group);
    layout->addWidget(group);
    return group;
}

// The order is shared by index with the status table in checkedStatuses(), with the fields arrays
// of the get and change dialogs, and with the New Status radio groups. Reorder them all together,
// or a box will report another status than its caption says.
const QStringList kStatusCaptions{
    QStringLiteral("&Untranslated"),     QStringLiteral("&Translated"), QStringLiteral("&Auto Translated"),
    QStringLiteral("&Newly Translated"), QStringLiteral("&Hold"),       QStringLiteral("&Don't Translate")};

// The six status boxes of the get and change dialogs, in caption order.
void statusBoxes(QWidget* parent, QLayout* layout, TPropCheckBox* (&boxes)[6], TBooleanPropField* const (&fields)[6])
{
    QGroupBox* group = optGroup(parent, layout, QStringLiteral(" Current Status "));
    // Box, caption and field i belong together. The array parameters are references to exactly six
    // elements, so an array of another length does not compile.
    for (int i = 0; i < 6; ++i) boxes[i] = optCheck(group, group->layout(), kStatusCaptions[i], *fields[i]);
}

// Collects the statuses whose bound field is true, reading the field behind each box. With boxes 0
// and 4 ticked the result is {rsUnTranslated, rsHold}; with none ticked it is the empty set.
TResStatuses checkedStatuses(TPropCheckBox* const (&boxes)[6])
{
    static const TResStatus statuses[6] = {rsUnTranslated,    rsTranslated, rsAutoTranslated,
                                           rsNewlyTranslated, rsHold,       rsDoNotTranslate};
    TResStatuses set;
    for (int i = 0; i < 6; ++i)
        if (boxes[i]->Field()->Value()) set.include(statuses[i]);
    return set;
}

} // namespace

// Keeps references to the set and both comment fields, which must therefore outlive the dialog
// because the destructor still uses the set. The arguments first and second caption the two
// comment actions; first stands for a commentAction value of true.
TPolyxOptionDlgBase::TPolyxOptionDlgBase(QWidget* parent, const QString& caption, TRegistryPropSet& set,
                                         TBooleanPropField& comment, TBooleanPropField& commentAction,
                                         const QString& first, const QString& second)
    : QDialog(parent), set_(set), comment_(comment), commentAction_(commentAction), body_(new QWidget(this))
{
    setWindowTitle(caption);
    // Loaded before any control is bound, so that this constructor and the derived ones show the
    // stored values and not leftovers in the shared fields.
    set_.Load();
    new QVBoxLayout(body_);
    cbComment = new TPropCheckBox(this);
    cbComment->setText(QStringLiteral("Co&mment"));
    cbComment->SetField(&comment_);
    pnlComment = new QWidget(this);
    auto* panel = new QHBoxLayout(pnlComment);
    // These are plain radio buttons without a bound field, so their state is set and written back
    // by hand below. Sharing pnlComment as parent makes them exclude each other without affecting
    // the radio groups in body().
    rbCommentFirst = new QRadioButton(first, pnlComment);
    rbCommentSecond = new QRadioButton(second, pnlComment);
    edComment = new QLineEdit(pnlComment);
    edComment->setObjectName(QStringLiteral("edComment"));
    panel->addWidget(rbCommentFirst);
    panel->addWidget(rbCommentSecond);
    panel->addWidget(edComment);
    (commentAction_.Value() ? rbCommentFirst : rbCommentSecond)->setChecked(true);
    TRegistry reg;
    // The comment text is not one of the set's fields; it is a separate value under the same key.
    // If the key cannot be opened, the edit stays empty.
    if (reg.OpenKeyReadOnly(set_.KeyPath())) {
        try {
            edComment->setText(PolyxRegReadWideString(reg, kCommentString));
        } catch (const std::exception&) {
            // A value that is not text leaves the edit empty.
        }
    }
    connect(cbComment, &QCheckBox::toggled, this, [this] { updateCommentPanel(); });
    // Uses clicked and not toggled: setChecked() does not raise clicked, so preselecting a button
    // above never writes to the field.
    connect(rbCommentFirst, &QRadioButton::clicked, this, [this] { commentAction_.SetValue(true); });
    connect(rbCommentSecond, &QRadioButton::clicked, this, [this] { commentAction_.SetValue(false); });
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // The toggled signal comes only with a change, so the starting state has to be applied once by
    // hand.
    updateCommentPanel();
}

// Stacks the derived dialog's body above the comment row and the buttons. Call it once per dialog,
// since a widget accepts only one top-level layout.
void TPolyxOptionDlgBase::finish()
{
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(body_);
    layout->addWidget(cbComment);
    layout->addWidget(pnlComment);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
}

// Only enables or grays the controls. The text stays in the edit, so CommentString() still returns
// it with the box unticked, and the Comment flag in the record tells whether it applies.
void TPolyxOptionDlgBase::updateCommentPanel()
{
    const bool on = cbComment->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{rbCommentFirst, rbCommentSecond, edComment}) w->setEnabled(on);
}

QString TPolyxOptionDlgBase::CommentString() const { return edComment->text(); }

// Runs after the derived part is gone, but edComment is still alive: Qt deletes child widgets in
// the QWidget destructor, which comes later. A dialog that was never accepted, including one never
// shown, takes the reload branch.
TPolyxOptionDlgBase::~TPolyxOptionDlgBase()
{
    // An exception leaving a destructor would end the program, so everything that touches the
    // store is inside the try.
    try {
        if (result() == QDialog::Accepted) {
            // The set goes first; if Save() throws, the comment text is not written either.
            set_.Save();
            TRegistry reg;
            if (reg.OpenKey(set_.KeyPath(), true)) PolyxRegWriteWideString(reg, kCommentString, edComment->text());
        } else {
            // What the controls changed is dropped: the fields read the
            // stored values again.
            set_.Load();
        }
    } catch (const std::exception&) {
        // A destructor reports nothing; the settings keep what they had.
    }
}

// ---- Add to repository ------------------------------------------------------------------

TfrmPolyxAddToRepositoryDlg::TfrmPolyxAddToRepositoryDlg(QWidget* parent)
    : TPolyxOptionDlgBase(parent, QStringLiteral("Add to repository"), PolyxINTOptionProps->AddToRepositoryPropSet,
                          PolyxINTOptionProps->AddToRepositoryComment,
                          PolyxINTOptionProps->AddToRepositoryCommentAction, QStringLiteral("Inc&lude"),
                          QStringLiteral("&Not include"))
{
    auto& o = *PolyxINTOptionProps;
    QLayout* layout = body()->layout();
    QGroupBox* status = optGroup(body(), layout, QStringLiteral(" Status "));
    // One box stands for two statuses here, unlike in the other two dialogs; Data() expands it
    // into both.
    cbTranslated =
        optCheck(status, status->layout(), QStringLiteral("&Translated/Auto Translated"), o.AddToRepositoryTranslated);
    cbUntranslated = optCheck(status, status->layout(), QStringLiteral("Unt&ranslated"), o.AddToRepositoryUntranslated);
    cbNewlyTranslated =
        optCheck(status, status->layout(), QStringLiteral("N&ewly Translated"), o.AddToRepositoryNewlyTranslated);
    cbHold = optCheck(status, status->layout(), QStringLiteral("&Hold"), o.AddToRepositoryHold);
    cbDoNotTranslate =
        optCheck(status, status->layout(), QStringLiteral("&Don't Translate"), o.AddToRepositoryDoNotTranslate);
    cbUnused = optCheck(status, status->layout(), QStringLiteral("Unu&sed"), o.AddToRepositoryUnused);
    rgDuplicateAction =
        optRadios(body(), layout, QStringLiteral(" Duplicate Action "), o.AddToRepositoryDuplicateAction,
                  {QStringLiteral("S&kip"), QStringLiteral("&Add"), QStringLiteral("&Force Add"),
                   QStringLiteral("Re&place"), QStringLiteral("D&isplay selection")});
    QGroupBox* options = optGroup(body(), layout, QStringLiteral(" Options "));
    cbIncludeContext = optCheck(options, options->layout(), QStringLiteral("In&clude context information"),
                                o.AddToRepositoryIncludeContext);
    rgValue = optRadios(body(), layout, QStringLiteral(" Translated vs Original Value "), o.AddToRepositoryValue,
                        {QStringLiteral("Chan&ged"), QStringLiteral("&Unchanged"), QStringLiteral("D&on't care")});
    finish();
}

// Reads the shared fields, not the controls, apart from the comment text, which has no field.
// Ticking Translated and Hold gives a Status of {rsTranslated, rsAutoTranslated, rsHold}.
TPolyxAddToRepositoryData TfrmPolyxAddToRepositoryDlg::Data() const
{
    auto& o = *PolyxINTOptionProps;
    TPolyxAddToRepositoryData d;
    if (o.AddToRepositoryTranslated.Value()) d.Status.include(rsTranslated).include(rsAutoTranslated);
    if (o.AddToRepositoryUntranslated.Value()) d.Status.include(rsUnTranslated);
    if (o.AddToRepositoryNewlyTranslated.Value()) d.Status.include(rsNewlyTranslated);
    if (o.AddToRepositoryHold.Value()) d.Status.include(rsHold);
    if (o.AddToRepositoryDoNotTranslate.Value()) d.Status.include(rsDoNotTranslate);
    if (o.AddToRepositoryUnused.Value()) d.Status.include(rsUnused);
    d.IncludeContext = o.AddToRepositoryIncludeContext.Value();
    d.ValueType = o.AddToRepositoryValue.Value();
    d.Comment = o.AddToRepositoryComment.Value();
    d.CommentAction = o.AddToRepositoryCommentAction.Value();
    d.CommentString = CommentString();
    return d;
}

// ---- Get from repository ----------------------------------------------------------------

TfrmPolyxGetFromRepositoryDlg::TfrmPolyxGetFromRepositoryDlg(QWidget* parent)
    : TPolyxOptionDlgBase(parent, QStringLiteral("Get from repository"), PolyxINTOptionProps->GetFromRepositoryPropSet,
                          PolyxINTOptionProps->GetFromRepositoryComment,
                          PolyxINTOptionProps->GetFromRepositoryCommentAction, QStringLiteral("&Add"),
                          QStringLiteral("R&emove"))
{
    auto& o = *PolyxINTOptionProps;
    QLayout* layout = body()->layout();
    // Must follow the order of kStatusCaptions, because statusBoxes() joins field and caption by
    // index alone.
    TBooleanPropField* const fields[6] = {&o.GetFromRepositoryUntranslated,   &o.GetFromRepositoryTranslated,
                                          &o.GetFromRepositoryAutoTranslated, &o.GetFromRepositoryNewlyTranslated,
                                          &o.GetFromRepositoryHold,           &o.GetFromRepositoryDoNotTranslate};
    statusBoxes(body(), layout, cbStatus, fields);
    rgNewStatus =
        optRadios(body(), layout, QStringLiteral(" New Status "), o.GetFromRepositoryNewStatus, kStatusCaptions);
    rgMultipleFindAction =
        optRadios(body(), layout, QStringLiteral(" Multiple Find Action "), o.GetFromRepositoryMultipleFindAction,
                  {QStringLiteral("&Skip"), QStringLiteral("Use &first"), QStringLiteral("D&isplay selection")});
    QGroupBox* options = optGroup(body(), layout, QStringLiteral(" Options "));
    cbUseContext =
        optCheck(options, options->layout(), QStringLiteral("Use &context info."), o.GetFromRepositoryUseContext);
    finish();
}

TPolyxGetFromRepositoryData TfrmPolyxGetFromRepositoryDlg::Data() const
{
    auto& o = *PolyxINTOptionProps;
    TPolyxGetFromRepositoryData d;
    d.CurrentStatus = checkedStatuses(cbStatus);
    // The field holds the status as a plain number, which StatusFromOrdinal() turns into the enum
    // type of the record.
    d.NewStatus = StatusFromOrdinal(o.GetFromRepositoryNewStatus.Value());
    d.UseContext = o.GetFromRepositoryUseContext.Value();
    d.Comment = o.GetFromRepositoryComment.Value();
    d.CommentAction = o.GetFromRepositoryCommentAction.Value();
    d.CommentString = CommentString();
    return d;
}

// ---- Change status ----------------------------------------------------------------------

TfrmPolyxChangeStatusDlg::TfrmPolyxChangeStatusDlg(QWidget* parent)
    : TPolyxOptionDlgBase(parent, QStringLiteral("Change status"), PolyxINTOptionProps->ChangeStatusPropSet,
                          PolyxINTOptionProps->ChangeStatusComment, PolyxINTOptionProps->ChangeStatusCommentAction,
                          QStringLiteral("&Add"), QStringLiteral("R&emove"))
{
    auto& o = *PolyxINTOptionProps;
    QLayout* layout = body()->layout();
    TBooleanPropField* const fields[6] = {&o.ChangeStatusUntranslated,   &o.ChangeStatusTranslated,
                                          &o.ChangeStatusAutoTranslated, &o.ChangeStatusNewlyTranslated,
                                          &o.ChangeStatusHold,           &o.ChangeStatusDoNotTranslate};
    statusBoxes(body(), layout, cbStatus, fields);
    rgNewStatus = optRadios(body(), layout, QStringLiteral(" New Status "), o.ChangeStatusNewStatus, kStatusCaptions);
    QGroupBox* options = optGroup(body(), layout, QStringLiteral(" Options "));
    cbRevertToOriginal = optCheck(options, options->layout(), QStringLiteral("Revert to &original value"),
                                  o.ChangeStatusRevertToOriginal);
    cbUseRepository = optCheck(body(), layout, QStringLiteral("Use &Repository"), o.ChangeStatusUseRepository);
    // A panel of its own sets the context option below the repository box it depends on.
    pnlUseRepository = new QWidget(body());
    auto* panel = new QVBoxLayout(pnlUseRepository);
    cbUseContext =
        optCheck(pnlUseRepository, panel, QStringLiteral("Use &context information"), o.ChangeStatusUseContext);
    layout->addWidget(pnlUseRepository);
    connect(cbUseRepository, &QCheckBox::toggled, this, [this] { updateEnabling(); });
    // The buttons are looked up as children of the group, so this has to come after optRadios()
    // has given the group its captions. Moving the choice toggles two buttons, the old and the
    // new, so updateEnabling() may run twice; it only derives state and can be repeated freely.
    for (auto* button : rgNewStatus->findChildren<QRadioButton*>())
        connect(button, &QRadioButton::toggled, this, [this] { updateEnabling(); });
    updateEnabling();
    finish();
}

// Use context follows the repository box, and Revert is offered for three target statuses only:
// untranslated, hold and don't translate.
void TfrmPolyxChangeStatusDlg::updateEnabling()
{
    cbUseContext->setEnabled(cbUseRepository->isChecked());
    // The checked button, not the field: the field follows the button.
    const auto& values = PolyxINTOptionProps->ChangeStatusNewStatus.Values();
    const int index = rgNewStatus->ItemIndex();
    // Maps the button's position to the status number paired with it in Values(). With no button
    // checked the index is -1, s becomes -1, and the Revert box is grayed.
    const int s = index >= 0 && index < values.size() ? values[index].second : -1;
    cbRevertToOriginal->setEnabled(s == rsUnTranslated || s == rsHold || s == rsDoNotTranslate);
}

TPolyxChangeStatusData TfrmPolyxChangeStatusDlg::Data() const
{
    auto& o = *PolyxINTOptionProps;
    TPolyxChangeStatusData d;
    d.CurrentStatus = checkedStatuses(cbStatus);
    d.NewStatus = StatusFromOrdinal(o.ChangeStatusNewStatus.Value());
    // Graying the Revert box does not clear its field, so the status condition of updateEnabling()
    // is applied again. If Revert was ticked under Hold and the choice then moved to Translated,
    // the field is still true but d.Revert is false. Keep both conditions the same.
    d.Revert = o.ChangeStatusRevertToOriginal.Value()
               && (d.NewStatus == rsUnTranslated || d.NewStatus == rsHold || d.NewStatus == rsDoNotTranslate);
    d.UseRepository = o.ChangeStatusUseRepository.Value();
    // Passed on without such a condition, so it can be true while UseRepository is false.
    d.UseContext = o.ChangeStatusUseContext.Value();
    d.Comment = o.ChangeStatusComment.Value();
    d.CommentAction = o.ChangeStatusCommentAction.Value();
    d.CommentString = CommentString();
    return d;
}
