// The statistics record helpers and the "Processed" window of an updater run.
#include "translationkernel/PolyxStats.h"

#include "translationkernel/PolyxOTA.h"

#include "loom/Dialogs.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

// Resets, adds up and displays the counts of a run. Project, language and item counts travel in a
// TStats record, while the count for each file type sits in the shared PolyxFileTypes list;
// ClearStats therefore resets both, and SumStats touches the record alone. ShowStats builds a
// dialog, has SetStats fill it from both sources and runs it modally. frmStats points to that
// dialog just while it is open.
TfrmStats* frmStats = nullptr;

void ClearStats(TStats& stats)
{
    stats = TStats{};
    // The null test is part of the loop condition, so a missing list means no passes.
    for (int i = 0; PolyxFileTypes && i < PolyxFileTypes->Count(); ++i)
        PolyxFileTypes->GetPolyxFileType(i)->SetTranslatorCount(0);
}

// Plain addition without matching up languages: two projects with 2 languages each give a
// LangCount of 4.
void SumStats(TStats& total, const TStats& stats)
{
    total.ProjCount += stats.ProjCount;
    total.LangCount += stats.LangCount;
    total.NewCount += stats.NewCount;
    total.ChangedCount += stats.ChangedCount;
    total.UnchangedCount += stats.UnchangedCount;
    total.UnusedCount += stats.UnusedCount;
}

namespace {

// The label is created without a parent; it gets one when its form layout becomes part of a
// widget's layout.
QLabel* statsValue(QFormLayout* form, const QString& caption, const QString& name)
{
    auto* value = new QLabel(QStringLiteral("0"));
    value->setObjectName(name);
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    form->addRow(caption, value);
    return value;
}

} // namespace

TfrmStats::TfrmStats(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Processed"));
    setObjectName(QStringLiteral("frmStats"));
    auto* layout = new QVBoxLayout(this);
    auto* top = new QFormLayout;
    lblProjects = statsValue(top, QStringLiteral("Projects:"), QStringLiteral("lblProjects"));
    lblLanguages = statsValue(top, QStringLiteral("Languages:"), QStringLiteral("lblLanguages"));
    layout->addLayout(top);
    gbFiles = new QGroupBox(QStringLiteral("Files"));
    auto* filesLayout = new QVBoxLayout(gbFiles);
    sbFiles = new QScrollArea;
    sbFiles->setWidgetResizable(true);
    sbFiles->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The rows depend on the file type list, so this panel starts with an empty form that SetStats
    // fills.
    pnlFileRows = new QWidget;
    pnlFileRows->setLayout(new QFormLayout);
    sbFiles->setWidget(pnlFileRows);
    filesLayout->addWidget(sbFiles);
    auto* filesTotal = new QFormLayout;
    lblFilesTotal = statsValue(filesTotal, QStringLiteral("Total:"), QStringLiteral("lblFilesTotal"));
    filesLayout->addLayout(filesTotal);
    layout->addWidget(gbFiles);
    gbItems = new QGroupBox(QStringLiteral("Items"));
    auto* items = new QFormLayout(gbItems);
    lblNew = statsValue(items, QStringLiteral("New:"), QStringLiteral("lblNew"));
    lblChanged = statsValue(items, QStringLiteral("Changed:"), QStringLiteral("lblChanged"));
    lblUnchanged = statsValue(items, QStringLiteral("Unchanged:"), QStringLiteral("lblUnchanged"));
    lblUnused = statsValue(items, QStringLiteral("Unused:"), QStringLiteral("lblUnused"));
    lblItemsTotal = statsValue(items, QStringLiteral("Total:"), QStringLiteral("lblItemsTotal"));
    layout->addWidget(gbItems);
    auto* buttons = new QDialogButtonBox;
    QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
}

void TfrmStats::SetStats(const TStats& stats, const QString& timeText)
{
    lblProjects->setText(QString::number(stats.ProjCount));
    lblLanguages->setText(QString::number(stats.LangCount));
    // The cast relies on the constructor having given pnlFileRows a QFormLayout. removeRow deletes
    // the labels along with the row, so a second call replaces the old rows instead of adding to
    // them.
    auto* rows = static_cast<QFormLayout*>(pnlFileRows->layout());
    while (rows->rowCount() > 0) rows->removeRow(0);
    qint64 files = 0;
    for (int i = 0; PolyxFileTypes && i < PolyxFileTypes->Count(); ++i) {
        const IPtr<IPolyxFileType> type = PolyxFileTypes->GetPolyxFileType(i);
        const int count = type->GetTranslatorCount();
        auto* value = new QLabel(QString::number(count));
        value->setObjectName(QStringLiteral("lblFileType%1").arg(i));
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        rows->addRow(type->GetDesc(), value);
        // The total is built from the same counts the rows show, so the two agree even if the list
        // changes between calls.
        files += count;
    }
    lblFilesTotal->setText(QString::number(files));
    lblNew->setText(QString::number(stats.NewCount));
    lblChanged->setText(QString::number(stats.ChangedCount));
    lblUnchanged->setText(QString::number(stats.UnchangedCount));
    lblUnused->setText(QString::number(stats.UnusedCount));
    // Widening the first operand makes the whole sum 64-bit: 2000000000 + 1000000000 would not fit
    // in 32 bits.
    const qint64 items = qint64(stats.NewCount) + stats.ChangedCount + stats.UnchangedCount + stats.UnusedCount;
    lblItemsTotal->setText(QString::number(items));
    // A time text of "0:12" gives the title "Processed - [0:12]"; an empty one leaves out the
    // brackets.
    setWindowTitle(timeText.isEmpty() ? QStringLiteral("Processed")
                                      : QStringLiteral("Processed - [") + timeText + QLatin1Char(']'));
}

// The dialog lives on the stack, so frmStats is reset before the function returns and the object
// goes away.
void ShowStats(const TStats& stats, const QString& timeText)
{
    TfrmStats dlg;
    dlg.SetStats(stats, timeText);
    frmStats = &dlg;
    ShowModalForm(&dlg);
    frmStats = nullptr;
}
