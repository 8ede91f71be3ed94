// The Browse Symbol dialog (see SymblDlg.h).
#include "ornithworkbenchextras/SymblDlg.h"

#include "hostcontrols/HistoryComboBox.h"
#include "hostdesign/HelpIntf.h"
#include "hostdesign/ToolsAPI.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace SymblDlg {

TBrowseSymbolDialog::TBrowseSymbolDialog(QWidget* Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("BrowseSymbolDialog"));
    setWindowTitle(QStringLiteral("Browse Symbol"));
    setFixedSize(369, 86);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    Bevel1 = new QFrame(this);
    Bevel1->setObjectName(QStringLiteral("Bevel1"));
    Bevel1->setFrameShape(QFrame::StyledPanel);
    Label1 = new QLabel(QStringLiteral("&Symbol to find:"), Bevel1);
    Label1->setObjectName(QStringLiteral("Label1"));
    SearchSymbol = new THistoryComboBox(Bevel1);
    SearchSymbol->setObjectName(QStringLiteral("SearchSymbol"));
    SearchSymbol->SetHistoryList(QStringLiteral("hlSearchSymbol"));
    Label1->setBuddy(SearchSymbol);
    auto* row = new QHBoxLayout(Bevel1);
    row->addWidget(Label1);
    row->addWidget(SearchSymbol, 1);

    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setDefault(true);
    connect(OKButton, &QPushButton::clicked, this, [this] { done(1); });
    CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    connect(CancelButton, &QPushButton::clicked, this, [this] { done(2); });
    HelpButton = new QPushButton(QStringLiteral("Help"), this);
    HelpButton->setObjectName(QStringLiteral("HelpButton"));
    connect(HelpButton, &QPushButton::clicked, this, [this] { HelpButtonClick(); });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(OKButton);
    buttons->addWidget(CancelButton);
    buttons->addWidget(HelpButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Bevel1);
    layout->addLayout(buttons);
    SearchSymbol->setFocus();
}

void TBrowseSymbolDialog::SetData(const QString& Answer) { SearchSymbol->setEditText(Answer); }

void TBrowseSymbolDialog::GetData(QString& Answer)
{
    Answer = SearchSymbol->currentText();
    if (!SearchSymbol->HistoryList().isEmpty()) SearchSymbol->UpdateHistory();
}

void TBrowseSymbolDialog::HelpButtonClick()
{
    if (const auto help = Supports<IOTAHelpServices>(KestrixIDEServices())) help->ShowContextHelp(HelpContextId);
}

} // namespace SymblDlg
