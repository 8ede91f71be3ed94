// The host's simple wizard framework: a wizard object (TWizard, answering
// IWizard) that hands out its pages one after the other, the pages
// (TWizardFrame) that decide whether they may be left, and the form that
// shows them with Back, Next, Finish, Cancel and Help buttons, a title, a
// description, a help link and an image.
//
// The form runs through the dialog service (ShowModalForm): tests script it
// and drive the pages through the form's buttons in the answer's onForm.
// Execute answers true only when the form closed with OK after Finish was
// accepted by the page shown.
#pragma once

#include "rtl/Export.h"
#include "rtl/Interfaces.h"

#include <QDialog>
#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QWidget>

class QLabel;
class QPushButton;
class QStackedWidget;
class TWizardFrame;
class TSimpleWizardForm;

struct IWizard : IInterface {
    KX_INTERFACE(IWizard, IInterface, "{3F0A6C1E-7D42-4B8A-9E51-2C6B8D4F1A73}");
    // The first page; the page after Page (null: Page is the last).
    virtual TWizardFrame* GetFirstPage() = 0;
    virtual TWizardFrame* GetNextPage(TWizardFrame* Page) = 0;
    virtual QString GetTitle() = 0;
    virtual QString GetHelpLinkText() = 0;
    // Shows the form from the first page; true when the user finished.
    virtual bool Execute() = 0;
    virtual void SetNextButtonEnabled(bool Value) = 0;
    virtual void SetPrevButtonEnabled(bool Value) = 0;
    virtual void SetFinishButtonEnabled(bool Value) = 0;
    virtual void SetCancelButtonEnabled(bool Value) = 0;
    virtual void SetDescription(const QString& Value) = 0;
    virtual void SetHelpLink(const QString& Value) = 0;
    virtual void SetImage(const QPixmap& Image) = 0;
    // The widget that pages are made in.
    virtual QWidget* GetPageParent() = 0;
    // The user cancels the wizard (Cancel, Escape or the close box): runs
    // before the form closes.
    virtual void Cancel() = 0;
};

// What a wizard whose Back does not retrace the pages shown answers: the
// page Back goes to from Page (null: the page shown before it).
class HOSTDESIGN_EXPORT IWizardPreviousPage {
public:
    virtual ~IWizardPreviousPage() = default;
    virtual TWizardFrame* GetPreviousPage(TWizardFrame* Page) = 0;
};

// One page.  Show runs each time the page becomes the current one (with
// GoingBack when the user came back to it); Hide runs when the user leaves
// it by Next, Back or Finish and answers whether that may happen.
class HOSTDESIGN_EXPORT TWizardFrame : public QWidget {
public:
    TWizardFrame(IWizard* Wizard, QWidget* Parent);
    ~TWizardFrame() override;
    IWizard* Wizard() const { return wizard_; }
    virtual void Show(bool GoingBack);
    virtual bool Hide(bool GoingBack);
    virtual QString GetTitle() { return {}; }
    virtual QString GetDescription() { return {}; }
    virtual QString GetHelpLinkText() { return {}; }

private:
    IWizard* wizard_;
};

// The form of a wizard.
class HOSTDESIGN_EXPORT TSimpleWizardForm : public QDialog {
public:
    explicit TSimpleWizardForm(IWizard* Wizard);
    ~TSimpleWizardForm() override;

    // Back to the first page with nothing finished.
    void Start();
    TWizardFrame* CurrentPage() const { return current_; }
    bool Finished() const { return finished_; }
    void ShowPage(TWizardFrame* Page, bool GoingBack);
    void NextClick();
    void BackClick();
    void FinishClick();
    void CancelClick();
    // Escape and the close box cancel as the Cancel button does.
    void reject() override;

    QLabel* TitleLabel = nullptr;
    QLabel* DescriptionLabel = nullptr;
    QLabel* HelpLinkLabel = nullptr;
    QLabel* ImageLabel = nullptr;
    QStackedWidget* Pages = nullptr;
    QPushButton* BackButton = nullptr;
    QPushButton* NextButton = nullptr;
    QPushButton* FinishButton = nullptr;
    QPushButton* CancelButton = nullptr;
    QPushButton* HelpButton = nullptr;

private:
    IWizard* wizard_;
    QPointer<TWizardFrame> current_;
    QList<QPointer<TWizardFrame>> history_;
    bool finished_ = false;
};

// The wizard object: owns its form (and with it the pages).
class HOSTDESIGN_EXPORT TWizard : public TInterfacedObject, public IWizard {
public:
    KX_INTERFACES(IWizard)
    TWizard();
    ~TWizard() override;
    TSimpleWizardForm* Form() const { return form_; }
    int HelpContext = 0;
    int HelpLinkContext = 0;

    TWizardFrame* GetFirstPage() override { return nullptr; }
    TWizardFrame* GetNextPage(TWizardFrame*) override { return nullptr; }
    QString GetTitle() override { return {}; }
    QString GetHelpLinkText() override { return {}; }
    bool Execute() override;
    void SetNextButtonEnabled(bool Value) override;
    void SetPrevButtonEnabled(bool Value) override;
    void SetFinishButtonEnabled(bool Value) override;
    void SetCancelButtonEnabled(bool Value) override;
    void SetDescription(const QString& Value) override;
    void SetHelpLink(const QString& Value) override;
    void SetImage(const QPixmap& Image) override;
    QWidget* GetPageParent() override;
    void Cancel() override {}

private:
    TSimpleWizardForm* form_;
};
