// The two read-only list views of the workspace panel: the project status
// view (the file kinds of a project or language node) and the explorer view
// (the notes files of a kind node), each with translated and untranslated
// counts, sorting by column, and a status bar with the sums.
#pragma once

#include "translationkernel/Export.h"
#include "translationkernel/PolyxCommon.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

class QAction;
class QLabel;
class QStatusBar;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;

// The node record a workspace tree item carries (null when none).
TRANSLATIONKERNEL_EXPORT PNodeInfo PolyxNodeInfo(const QTreeWidgetItem* item);
// "<unknown>" for a negative count, else the number.
QString PolyxCountText(qint64 count);
// translated * 100 / total with two decimals; 100 for a total of 0;
// "<unknown>" when either count is negative.
QString PolyxDoneText(qint64 translated, qint64 untranslated);

class TRANSLATIONKERNEL_EXPORT TPolyxNodeListView : public QWidget {
public:
    // Loads the children of `fromNode` when ForceLoad is set, the node is
    // flagged Modified, or it is not the node shown; writes the known sums
    // back into the node.
    void LoadListView(QTreeWidgetItem* fromNode, bool forceLoad);
    void ClearListView();
    // A column other than the last one sorts ascending; the same column
    // flips the order when `flip` is set.
    void ProcessSort(int column, bool flip);
    void ChangeSize();
    void TextLabelsItemClick(bool on);
    // Reload with ForceLoad, then sort by column 0 in the same direction.
    void tbRefreshClick();
    QTreeWidgetItem* Node() const { return FNode; }
    int LastSortCol() const { return FLastSortCol; }
    int SortDirection() const { return direction(); }
    // The status bar panels' texts.
    QStringList StatusTexts() const;
    // Selects a node in the workspace tree (the workspace sets it).
    std::function<void(QTreeWidgetItem*)> OnSelectNode;

    QTreeWidget* ListView1;
    QStatusBar* StatusBar1;
    QLabel* StatusPanels[5];
    QToolBar* ToolBar1;
    QAction* tbRefresh;
    QAction* TextLabels;

protected:
    TPolyxNodeListView(const QStringList& columns, QWidget* parent);
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The row's texts for a child node.
    virtual QStringList rowTexts(QTreeWidgetItem* child, PNodeInfo info) const = 0;
    // Text columns compare as text; the others as counts.
    virtual bool isTextColumn(int column) const = 0;
    virtual int& direction() const = 0;
    virtual bool navigateOnKey(int key) const = 0;
    bool FIsExplorer = false;

private:
    void navigate(QTreeWidgetItem* row);
    QTreeWidgetItem* FNode = nullptr;
    int FLastSortCol = 0;
    int FButtonHeightHold = 0;
    int FColumnCount;
};

// Levels 0 (project) and 1 (language): the kinds or languages below.
class TRANSLATIONKERNEL_EXPORT TfrmPolyxProjectStatus : public TPolyxNodeListView {
public:
    explicit TfrmPolyxProjectStatus(QWidget* parent = nullptr);

protected:
    QStringList rowTexts(QTreeWidgetItem* child, PNodeInfo info) const override;
    bool isTextColumn(int column) const override { return column == 0; }
    int& direction() const override;
    bool navigateOnKey(int) const override { return true; }
};

// Level 2 (file kind): the notes files below.
class TfrmPolyxExplorer : public TPolyxNodeListView {
public:
    explicit TfrmPolyxExplorer(QWidget* parent = nullptr);

protected:
    QStringList rowTexts(QTreeWidgetItem* child, PNodeInfo info) const override;
    bool isTextColumn(int column) const override { return column <= 1; }
    int& direction() const override;
    bool navigateOnKey(int key) const override;
};
