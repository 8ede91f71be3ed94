// The hourglass of long runs, optionally with a progress window: a
// progress bar with a Stop (later Done) button, or a list of steps with the
// current one marked.  The window processes pending events on every update
// so that Stop can be pressed while the work runs on the same thread.
#pragma once

#include "translationkernel/Export.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

class QDialog;
class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;

class TRANSLATIONKERNEL_EXPORT TWaitCursor {
public:
    explicit TWaitCursor(bool createWaitWindow = false);
    ~TWaitCursor();
    TWaitCursor(const TWaitCursor&) = delete;
    TWaitCursor& operator=(const TWaitCursor&) = delete;

    bool Cancelled() const { return cancelled_; }
    bool Done() const { return done_; }
    int CurrBullet() const { return currBullet_; }
    QDialog* Form() const { return form_; }

    // A bar from aMin to aMax at aPosition, with a Stop button when asked;
    // with `updateCaptionWithProgress` the caption reads "%s [%d/%d]".
    // Redraws come at most once per `progressDelay` milliseconds.
    void ProgressBar(int aMin, int aMax, int aPosition, bool withCancel, bool updateCaptionWithProgress,
                     const QString& caption, std::int64_t progressDelay);
    void SetProgress(int value);
    // The button reads "Done" and the bar shows its end; with
    // `waitForButtonPress`, events are processed until Stop or Done is
    // pressed (a run without a person does not wait).
    void ProgressDone(bool waitForButtonPress);
    // The steps, the last line of `lines` first.
    void BulletMess(const QStringList& lines, const QString& caption);
    void SetCurrBullet(int index);
    void CloseDialog();

    // The clock of the redraw delay (milliseconds); tests put their own.
    static std::function<std::int64_t()> TickCount;

private:
    void resizeForm(int width, int height);
    bool cancelled_ = false;
    bool done_ = false;
    int currBullet_ = -1;
    int progress_ = 0;
    bool updateCaptionWithProgress_ = false;
    std::int64_t progressDelay_ = 0;
    std::int64_t tickCtr_ = 0;
    QDialog* form_ = nullptr;
    QLabel* topSpacer_ = nullptr;
    QListWidget* listBox_ = nullptr;
    QProgressBar* bar_ = nullptr;
    QPushButton* button_ = nullptr;
    bool cursorSet_ = false;
};

namespace PolyxWaitCursor {
void initialization();
} // namespace PolyxWaitCursor
