// The translation grid fixture of the widget tests: a grid of items with an
// original and a translation column whose texts the fixture keeps.
#pragma once

#include "translationkernel/PolyxGrid.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>

#include <memory>
#include <vector>

namespace polyxgridtest {

// A grid of `rows` items and columns 1 (original) and 2 (translation), its
// text kept here by manager index.
class GridTest : public ::testing::Test {
protected:
    void build(const QStringList& originals)
    {
        texts_ = originals;
        xlat_ = originals;
        grid_ = std::make_unique<TPolyxGrid>();
        auto* defs = grid_->Model()->ColDefList();
        defs->Add("index", "#", "", stInteger, {}, 0, sdNone, etNone, SyncNull, LCIDDefault);
        defs->Add("orig", "Original", "", stString, {}, 1, sdNone, etNone, SyncOrigText, LCIDOrig);
        defs->Add("xlat", "Translation", "", stString, {}, 2, sdNone, etEditor, SyncCurrText, LCIDXlat);
        grid_->SetColCount(3);
        grid_->SetRowCount(int(originals.size()) + 1);
        for (int i = 0; i < originals.size(); ++i) grid_->Model()->AddRowDef(i, i + 1, 0, i + 1, {});
        grid_->Model()->OnGetCellValue = [this](int col, int row, QString& v) {
            if (row == 0) v = grid_->ColDefs()->GetColDef(col)->GetCaption();
            else if (col == 0) v = QString::number(grid_->Model()->GetDisplayIndex(row));
            else if (grid_->Model()->GetMgrIndex(row) >= 0)
                v = (col == 2 ? xlat_ : texts_)[grid_->Model()->GetMgrIndex(row)];
        };
        grid_->Model()->OnSetCellValue = [this](int col, int row, const QString& v) {
            if (col == 2 && grid_->Model()->GetMgrIndex(row) >= 0) xlat_[grid_->Model()->GetMgrIndex(row)] = v;
        };
        grid_->Model()->OnCompareCellValues = [this](int, int r1, int r2, int& result) {
            result = QString::compare(texts_[grid_->Model()->GetMgrIndex(r1)], texts_[grid_->Model()->GetMgrIndex(r2)]);
        };
        grid_->resize(500, 400);
        grid_->setColumnWidth(0, 100);
        grid_->setColumnWidth(1, 100);
        grid_->show();
        QApplication::processEvents();
    }

    void key(int k, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        QKeyEvent e(QEvent::KeyPress, k, m);
        QCoreApplication::sendEvent(grid_.get(), &e);
    }

    static void mouse(QWidget* w, QEvent::Type type, QPoint pos, Qt::MouseButtons buttons,
                      Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent e(type, pos, w->mapToGlobal(pos), button, buttons, m);
        QCoreApplication::sendEvent(w, &e);
    }

    // Click on the index cell of a row.
    void clickIndex(int row, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        QWidget* vp = grid_->verticalHeader()->viewport();
        const QPoint at(5, grid_->verticalHeader()->sectionViewportPosition(row - 1) + 3);
        mouse(vp, QEvent::MouseButtonPress, at, Qt::LeftButton, m);
        mouse(vp, QEvent::MouseButtonRelease, at, Qt::NoButton, m);
    }

    std::vector<int> selectedRows() const
    {
        std::vector<int> out;
        for (int r = 1; r < grid_->RowCount(); ++r)
            if (grid_->Model()->GetSelected(r)) out.push_back(r);
        return out;
    }

    QStringList texts_;
    QStringList xlat_;
    std::unique_ptr<TPolyxGrid> grid_;
};

// Lets the edit-mode timer fire; gives up after two seconds.
inline bool waitForEditor(TPolyxGrid* grid)
{
    QElapsedTimer clock;
    clock.start();
    while (!grid->InEditMode() && clock.elapsed() < 2000) QApplication::processEvents(QEventLoop::AllEvents, 20);
    return grid->InEditMode();
}

inline QStringList items(int n)
{
    QStringList out;
    for (int i = 0; i < n; ++i) out << QStringLiteral("item %1").arg(i, 2, 10, QLatin1Char('0'));
    return out;
}

} // namespace polyxgridtest
