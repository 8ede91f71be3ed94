// The Threads view: one row per live process and, under it, one per
// thread, with id, state, status, location and (once a debugger reports
// it) wait-chain columns; make current, freeze and thaw, name a thread.
// Rows name their process and thread by serial and id, so a process or
// thread that goes while its menu is open is found missing, not touched.
#pragma once

#include "workbenchextras/Export.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>

class QMenu;
class QAction;
class QTreeWidget;
class TProcess;
namespace Debug {
class TThread;
}

namespace ThrdStat {

struct WORKBENCHEXTRAS_EXPORT TThreadItem {
    std::uint64_t ProcessSerial = 0;
    std::uint32_t ThreadId = 0;
    bool IsProcess = false;
    QString CapStr, State, Status, Location, WaitChain;
    int ImageIndex = 0;
};

class WORKBENCHEXTRAS_EXPORT TThreadStatus : public QWidget {
public:
    explicit TThreadStatus(QWidget* Parent = nullptr);
    ~TThreadStatus() override;

    static inline const QString DesktopSection = QStringLiteral("ThreadStatusWindow");
    static constexpr int HelpContext = 1401;

    void DoUpdate();
    void ProcessDestroyed(TProcess* Process);
    void FormShow();
    void FormHide();
    void ItemMenuPopup();
    void MakeCurrentClick();
    void FreezeItemClick();
    void ThawItemClick();
    void FreezeAllOtherThreadsItemClick();
    void ThawAllThreadsItemClick();
    void NameThreadItemClick();
    void ProcessPropertiesItemClick();
    // Terminate, Detach, Pause (TProcessDebugCommand): the process becomes
    // current first.
    void ProcessCommandClick(std::int32_t Command);
    // View Source (true) and Go to Source (false).
    void EditViewSource(bool ViewOnly);
    void LocalMenuItemClick();

    // The rows as the view holds them.
    const QList<TThreadItem>& Items() const { return FThreadList; }
    // How many times the rows were built anew (not updated in place).
    int Rebuilds() const { return FRebuilds; }
    int ColumnCount() const;
    QTreeWidget* ThreadView() const { return FThreadView; }
    void SetFocusedRow(int Row);
    int FocusedRow() const;
    QMenu* ItemPopupMenu() const { return FItemPopupMenu; }
    QAction* Action(const char* Name) const;
    bool Subscribed() const { return !FShowCookies.isEmpty(); }

    // Column widths in the desktop section ("Column%dWidth").
    void SaveWindowState(const QString& DesktopFile) const;
    void LoadWindowState(const QString& DesktopFile);

protected:
    void showEvent(QShowEvent* Event) override;
    void hideEvent(QHideEvent* Event) override;

private:
    void updateItem(int Row, TProcess* Process, Debug::TThread* Thread, bool IsNew);
    void addWaitChainColumn(int Width);
    void clearRows();
    TProcess* focusedProcess() const;
    Debug::TThread* focusedThread() const;

    QTreeWidget* FThreadView = nullptr;
    QList<TThreadItem> FThreadList;
    QMenu* FItemPopupMenu = nullptr;
    // Each removes one subscription: those made at creation, and those made when shown.
    QList<std::function<void()>> FCreateCookies;
    QList<std::function<void()>> FShowCookies;
    int FRebuilds = 0;
};

WORKBENCHEXTRAS_EXPORT void initialization();
WORKBENCHEXTRAS_EXPORT void finalization();

} // namespace ThrdStat
