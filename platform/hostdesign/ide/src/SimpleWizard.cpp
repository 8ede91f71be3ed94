// The simple wizard form and the wizard's default answers.
#include "hostdesign/SimpleWizard.h"

#include "loom/Dialogs.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

// Runs a wizard as a modal dialog that shows one page frame at a time. TWizard owns the form and
// supplies the pages; the form asks it for the first and next page, keeps the visited ones as
// history for Back, and lets the current page veto a move through Hide. Execute calls Start first,
// which resets the state of an earlier run, so the same wizard can be run again. Pages steer the
// buttons through the TWizard setters, and the click handlers check those enabled states
// themselves.
TWizardFrame::TWizardFrame(IWizard* Wizard, QWidget* Parent) : QWidget(Parent), wizard_(Wizard) {}
TWizardFrame::~TWizardFrame() = default;

void TWizardFrame::Show(bool GoingBack)
{
    Q_UNUSED(GoingBack);
    setVisible(true);
}

bool TWizardFrame::Hide(bool GoingBack)
{
    Q_UNUSED(GoingBack);
    // True lets the form leave the page; an override that returns false keeps it in place, whether
    // the move is Next, Back or Finish.
    return true;
}

TSimpleWizardForm::TSimpleWizardForm(IWizard* Wizard) : QDialog(nullptr), wizard_(Wizard)
{
    TitleLabel = new QLabel;
    QFont bold = TitleLabel->font();
    bold.setBold(true);
    TitleLabel->setFont(bold);
    DescriptionLabel = new QLabel;
    DescriptionLabel->setWordWrap(true);
    HelpLinkLabel = new QLabel;
    ImageLabel = new QLabel;
    ImageLabel->setVisible(false);
    Pages = new QStackedWidget;
    BackButton = new QPushButton(QStringLiteral("< &Back"));
    NextButton = new QPushButton(QStringLiteral("&Next >"));
    FinishButton = new QPushButton(QStringLiteral("&Finish"));
    CancelButton = new QPushButton(QStringLiteral("Cancel"));
    HelpButton = new QPushButton(QStringLiteral("&Help"));

    auto* header = new QVBoxLayout;
    header->addWidget(TitleLabel);
    header->addWidget(DescriptionLabel);
    header->addWidget(HelpLinkLabel);
    auto* top = new QHBoxLayout;
    top->addWidget(ImageLabel);
    top->addLayout(header, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(HelpButton);
    buttons->addStretch();
    for (QPushButton* b : {BackButton, NextButton, FinishButton, CancelButton}) {
        // In a QDialog an auto-default button is pressed by Enter, so typing Enter in a page's
        // field could otherwise move the wizard on.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    // The widgets above were created without a parent; adding them to the dialog's own layout
    // makes the dialog their owner.
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(Pages, 1);
    layout->addLayout(buttons);

    connect(BackButton, &QPushButton::clicked, this, [this] { BackClick(); });
    connect(NextButton, &QPushButton::clicked, this, [this] { NextClick(); });
    connect(FinishButton, &QPushButton::clicked, this, [this] { FinishClick(); });
    connect(CancelButton, &QPushButton::clicked, this, [this] { CancelClick(); });
}

TSimpleWizardForm::~TSimpleWizardForm() = default;

void TSimpleWizardForm::Start()
{
    finished_ = false;
    history_.clear();
    current_ = nullptr;
    // Each run starts with the buttons of a first page; pages change them.
    BackButton->setEnabled(false);
    NextButton->setEnabled(true);
    FinishButton->setEnabled(false);
    CancelButton->setEnabled(true);
    setWindowTitle(wizard_->GetTitle());
    // Comes after the resets so that the page's Show can change the buttons. Without a first page
    // current_ stays null, and Next, Back and Finish do nothing.
    if (TWizardFrame* first = wizard_->GetFirstPage()) ShowPage(first, false);
}

void TSimpleWizardForm::ShowPage(TWizardFrame* Page, bool GoingBack)
{
    // A page joins the stack the first time it is shown and stays there, so going back to it does
    // not add it twice.
    if (Pages->indexOf(Page) < 0) Pages->addWidget(Page);
    Pages->setCurrentWidget(Page);
    current_ = Page;
    TitleLabel->setText(Page->GetTitle());
    DescriptionLabel->setText(Page->GetDescription());
    HelpLinkLabel->setText(Page->GetHelpLinkText());
    // Called last, so a description or help link the page sets in Show replaces the texts set
    // above.
    Page->Show(GoingBack);
}

void TSimpleWizardForm::NextClick()
{
    if (!current_ || !NextButton->isEnabled()) return;
    TWizardFrame* next = wizard_->GetNextPage(current_);
    // The wizard is asked for the next page before the current one may refuse, so GetNextPage can
    // run for a move that does not happen.
    if (!next || !current_->Hide(false)) return;
    history_.append(current_);
    ShowPage(next, false);
}

void TSimpleWizardForm::BackClick()
{
    // Back needs a history even when the wizard picks the page itself, so a chooser is not asked
    // on the first page.
    if (!current_ || history_.isEmpty() || !BackButton->isEnabled()) return;
    auto* const chooser = dynamic_cast<IWizardPreviousPage*>(wizard_);
    TWizardFrame* chosen = chooser ? chooser->GetPreviousPage(current_) : nullptr;
    if (!current_->Hide(true)) return;
    // The wizard's own choice: the pages after it leave the history.
    if (chosen) {
        const qsizetype at = history_.lastIndexOf(chosen);
        // The chosen page leaves the history too, as it becomes the current one. With A, B, C in
        // the history and B chosen, the index is 1 and just A remains; a page not found there
        // empties the history.
        history_.resize(at >= 0 ? at : 0);
        ShowPage(chosen, true);
        return;
    }
    TWizardFrame* previous = history_.takeLast();
    if (previous) ShowPage(previous, true);
}

void TSimpleWizardForm::FinishClick()
{
    if (!current_ || !FinishButton->isEnabled()) return;
    if (!current_->Hide(false)) return;
    finished_ = true;
    done(mrOk);
}

void TSimpleWizardForm::CancelClick()
{
    if (!CancelButton->isEnabled()) return;
    wizard_->Cancel();
    // Ends through done rather than reject, which would call the wizard's Cancel a second time.
    done(mrCancel);
}

// Escape and the window's close button arrive here in a QDialog. A disabled Cancel button blocks
// them as well, so a page can keep the wizard open during work that must not be broken off.
void TSimpleWizardForm::reject()
{
    if (!CancelButton->isEnabled()) return;
    wizard_->Cancel();
    QDialog::reject();
}

// The form gets a pointer to a wizard still under construction, so its constructor just stores it;
// the wizard's methods are first called from Start.
TWizard::TWizard() : form_(new TSimpleWizardForm(this)) {}

TWizard::~TWizard() { delete form_; }

bool TWizard::Execute()
{
    form_->Start();
    const TModalResult result = ShowModalForm(form_, HelpContext);
    // Both are required: an mrOk that did not come through FinishClick leaves finished_ false and
    // does not count as success.
    return result == mrOk && form_->Finished();
}

void TWizard::SetNextButtonEnabled(bool Value) { form_->NextButton->setEnabled(Value); }
void TWizard::SetPrevButtonEnabled(bool Value) { form_->BackButton->setEnabled(Value); }
void TWizard::SetFinishButtonEnabled(bool Value) { form_->FinishButton->setEnabled(Value); }
void TWizard::SetCancelButtonEnabled(bool Value) { form_->CancelButton->setEnabled(Value); }
void TWizard::SetDescription(const QString& Value) { form_->DescriptionLabel->setText(Value); }
void TWizard::SetHelpLink(const QString& Value) { form_->HelpLinkLabel->setText(Value); }

void TWizard::SetImage(const QPixmap& Image)
{
    form_->ImageLabel->setPixmap(Image);
    // A null pixmap hides the label, which gives its room back to the title and description.
    form_->ImageLabel->setVisible(!Image.isNull());
}

QWidget* TWizard::GetPageParent() { return form_->Pages; }
