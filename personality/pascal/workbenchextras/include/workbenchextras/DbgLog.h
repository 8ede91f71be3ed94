// The Event Log view: the debugger manager's log, one row per entry (rows
// as tall as their lines), coloured by entry kind, following new entries
// until a row above the last is focused; clear, save, comments, copy and
// paste, and the options.
#pragma once

#include "workbenchextras/Export.h"

#include <QAbstractListModel>
#include <QColor>
#include <QString>
#include <QWidget>

#include <cstdint>

class QListView;
class QMenu;
class QAction;

// Edit commands of the host's edit protocol and the state bits it asks.
enum TEditAction : int { eaUndo, eaRedo, eaCut, eaCopy, eaPaste, eaDelete, eaSelectAll, eaPrint, eaSelectNone };
using TEditState = unsigned;
inline constexpr TEditState esCanCopy = 1u << 3;
inline constexpr TEditState esCanPaste = 1u << 4;
inline constexpr TEditState esCanSelectAll = 1u << 8;

namespace DbgLog {

// The rows of the log: asked only for the rows the list shows.
class WORKBENCHEXTRAS_EXPORT TDebugLogModel final : public QAbstractListModel {
public:
    explicit TDebugLogModel(QObject* Parent = nullptr) : QAbstractListModel(Parent) {}
    int rowCount(const QModelIndex& Parent = {}) const override;
    QVariant data(const QModelIndex& Index, int Role) const override;
    // The log changed: rows dropped at the front are removed and new ones
    // appended; after a clear (or anything else) the rows start over.
    void Sync();
    void Reset();
    int LineHeight = 16;
    // How many rows' data was asked since the last Reset (for the bench).
    mutable int Fetched = 0;

private:
    int rows_ = 0;
    std::uint64_t dropped_ = 0;
    std::uint64_t generation_ = 0;
};

class WORKBENCHEXTRAS_EXPORT TDebugLogView : public QWidget {
public:
    explicit TDebugLogView(QWidget* Parent = nullptr);
    ~TDebugLogView() override;

    static inline const QString DesktopSection = QStringLiteral("DebugLogView");
    static constexpr int HelpContext = 1378;

    int EventCount() const;
    QString GetEvent(int Index) const;
    bool AutoScroll() const { return FAutoScroll; }

    // Handlers.
    void LogListChanged();
    void DebugOptionsChanged();
    void LogTreeFocusChanged(int Row);
    void ClearLogItemClick();
    void SaveLogItemClick();
    void AddCommentItemClick();
    void OptionsItemClick();
    void LogPopupMenuPopup();
    bool EditAction(TEditAction Action);
    TEditState GetEditState() const;

    // Lines of an entry: one plus one per break (CR, LF, CR LF, LF CR).
    static int LineCount(const QString& Text);
    // The row's colours from its log item or the kind's pair; swapped when
    // selected.
    static void GetColors(int Row, bool Selected, QColor& Foreground, QColor& Background);
    int RowHeight(int Row) const;

    QListView* LogTree() const { return FLogTree; }
    QMenu* LogPopupMenu() const { return FLogPopupMenu; }
    QAction* ClearLogItem() const { return FClearLogItem; }
    QAction* SaveLogItem() const { return FSaveLogItem; }
    QAction* AddCommentItem() const { return FAddCommentItem; }
    QAction* OptionsItem() const { return FOptionsItem; }
    TDebugLogModel* Model() const { return FModel; }

protected:
    void showEvent(QShowEvent* Event) override;

private:
    void followEnd();
    bool FAutoScroll = true;
    bool FResetting = false;
    bool FScrollPending = false;
    QListView* FLogTree = nullptr;
    TDebugLogModel* FModel = nullptr;
    QMenu* FLogPopupMenu = nullptr;
    QAction* FClearLogItem = nullptr;
    QAction* FSaveLogItem = nullptr;
    QAction* FAddCommentItem = nullptr;
    QAction* FOptionsItem = nullptr;
    int FLogCookie = 0;
    int FOptionsCookie = 0;
};

WORKBENCHEXTRAS_EXPORT void initialization();
WORKBENCHEXTRAS_EXPORT void finalization();

} // namespace DbgLog
