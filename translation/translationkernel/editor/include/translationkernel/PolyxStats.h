// The totals of an updater run: clearing and summing the statistics record,
// and the "Processed" window that shows it with every registered file type's
// translator count.
#pragma once

#include "translationkernel/Export.h"
#include "translationkernel/PolyxTypes.h"

#include <QDialog>
#include <QString>

class QLabel;
class QGroupBox;
class QScrollArea;
class QWidget;

// Zeroes the record and every registered file type's translator count.
TRANSLATIONKERNEL_EXPORT void ClearStats(TStats& stats);
// Adds each of the six counts of `stats` to `total`.
TRANSLATIONKERNEL_EXPORT void SumStats(TStats& total, const TStats& stats);

class TRANSLATIONKERNEL_EXPORT TfrmStats : public QDialog {
public:
    explicit TfrmStats(QWidget* parent = nullptr);
    // Fills the window from the record; the caption is "Processed", and
    // " - [" TimeText "]" when TimeText is not empty.
    void SetStats(const TStats& stats, const QString& timeText);

    QLabel* lblProjects;
    QLabel* lblLanguages;
    QGroupBox* gbFiles;
    QScrollArea* sbFiles;
    QWidget* pnlFileRows;
    QLabel* lblFilesTotal;
    QGroupBox* gbItems;
    QLabel* lblNew;
    QLabel* lblChanged;
    QLabel* lblUnchanged;
    QLabel* lblUnused;
    QLabel* lblItemsTotal;
};

// Set while ShowStats shows the window.
TRANSLATIONKERNEL_EXPORT extern TfrmStats* frmStats;
// Shows the window modally and frees it afterwards.
TRANSLATIONKERNEL_EXPORT void ShowStats(const TStats& stats, const QString& timeText);
