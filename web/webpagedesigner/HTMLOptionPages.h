// The options dialog's pages of the designer and formatter option sets.
#pragma once

#include "webpagedesigner/Export.h"

#include "hostdesign/OptionsDialog.h"

#include <QPointer>
#include <QString>

#include <memory>

class QLabel;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QWidget;
class TPropCheckBox;
class TPropEdit;
class TWebColorDlg;
class THTMLDesignerAddInOptions;

// "Language.HTML Options": grid, designer, highlighting and default view
// groups over the live designer option fields.
class WEBPAGEDESIGNER_EXPORT THTMLDesignerOptions : public TPropertySheet {
public:
    explicit THTMLDesignerOptions(TComponent* AOwner = nullptr);
    ~THTMLDesignerOptions() override;
    QWidget* PageWidget() const override { return FPage.get(); }

    // The controls a person uses (by their captions in the page).
    TPropCheckBox* ShowGridCheck = nullptr;
    TPropCheckBox* SnapToGridCheck = nullptr;
    TPropEdit* GridSizeXEdit = nullptr;
    TPropEdit* GridSizeYEdit = nullptr;
    QSpinBox* GridSizeXUpDown = nullptr;
    QSpinBox* GridSizeYUpDown = nullptr;
    TPropCheckBox* HighlightCheck = nullptr;
    QPushButton* HighlightColorButton = nullptr;
    QLabel* HighlightSample = nullptr;
    TWebColorDlg* ColorDialog() const { return FColorDlg.get(); }

private:
    void updateSample();
    THTMLDesignerAddInOptions* FOptions = nullptr;
    std::unique_ptr<QWidget> FPage;
    std::unique_ptr<TWebColorDlg> FColorDlg;
};

// "Language.HTML Options.HTML Formatting": indenting and tag formatting.
class WEBPAGEDESIGNER_EXPORT THTMLFormatterOptionsPage : public TPropertySheet {
public:
    explicit THTMLFormatterOptionsPage(TComponent* AOwner = nullptr);
    ~THTMLFormatterOptionsPage() override;
    QWidget* PageWidget() const override { return FPage.get(); }

    QRadioButton* UseSpacesRadio = nullptr;
    QRadioButton* UseTabsRadio = nullptr;

private:
    std::unique_ptr<QWidget> FPage;
};

TPropertySheet* newHTMLDesignerOptionsPage(TComponent* Owner);
TPropertySheet* newHTMLFormatterOptionsPage(TComponent* Owner);
