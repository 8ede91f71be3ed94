// The hourglass and its progress window.
#include "translationkernel/PolyxWaitCursor.h"

#include "loom/Dialogs.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QThread>

namespace {

// Keeps the wait cursor up for as long as an object lives and can add a small stay-on-top window,
// used either as a progress bar or as a list of steps. The constructor builds the widgets hidden;
// ProgressBar or BulletMess then picks the mode, and resizeForm sizes and shows the window.
// SetProgress and SetCurrBullet move it on and process events themselves, because the caller's
// work blocks the event loop and a click on the button could not arrive otherwise. Without a
// window, form_ is null and these calls return at once, so callers need no check of their own.
int gVMargin = 20;
int gHMargin = 50;

int scaled(int pixels)
{
    // Sizes are given for 96 dpi, which is also assumed when there is no screen. Adding 0.5 rounds
    // to the nearest pixel: 20 at 144 dpi gives 30.
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double dpi = screen ? screen->logicalDotsPerInch() : 96.0;
    return int(pixels * dpi / 96.0 + 0.5);
}

void processEvents() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

std::int64_t defaultTicks()
{
    // The timer starts on the first call, so ticks are milliseconds since then and not a time of
    // day.
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return timer.elapsed();
}

QString captionBase(const QString& caption)
{
    // Cuts the counter that SetProgress appended, so "Processing: [3/80]" gives "Processing:". A
    // caption with a bracket of its own is cut there too.
    const int bracket = caption.indexOf(QLatin1Char('['));
    return (bracket >= 0 ? caption.left(bracket) : caption).trimmed();
}

} // namespace

// The clock can be replaced. It must count in milliseconds, since progressDelay is added to its
// result.
std::function<std::int64_t()> TWaitCursor::TickCount = defaultTicks;

TWaitCursor::TWaitCursor(bool createWaitWindow)
{
    // Override cursors need a QApplication. Qt stacks them, so cursorSet_ records that this object
    // pushed one and has to pop exactly one.
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        cursorSet_ = true;
    }
    if (!createWaitWindow || !qobject_cast<QApplication*>(QCoreApplication::instance())) return;

    form_ = new QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint);
    form_->setWindowTitle(QStringLiteral("Processing"));
    topSpacer_ = new QLabel(form_);
    topSpacer_->setObjectName(QStringLiteral("TopSpacer"));
    topSpacer_->setGeometry(0, 0, scaled(300), scaled(20));
    listBox_ = new QListWidget(form_);
    listBox_->setObjectName(QStringLiteral("ListBox"));
    listBox_->hide();
    bar_ = new QProgressBar(form_);
    bar_->setObjectName(QStringLiteral("ProgressBar"));
    bar_->setGeometry(scaled(30), scaled(30), scaled(340), scaled(20));
    bar_->hide();
    button_ = new QPushButton(form_);
    button_->setObjectName(QStringLiteral("Button"));
    button_->setGeometry(scaled(148), scaled(65), scaled(100), button_->sizeHint().height());
    button_->hide();
    // The button's text decides what a click means: "Stop" cancels, anything else finishes.
    // Changing the text in ProgressBar therefore changes the behaviour here.
    QObject::connect(button_, &QPushButton::clicked, form_, [this] {
        if (button_->text() == QStringLiteral("Stop")) cancelled_ = true;
        else done_ = true;
    });
    const int labelHeight = QFontMetrics(form_->font()).height();
    auto* curr = new QLabel(form_);
    curr->setObjectName(QStringLiteral("Curr0"));
    // ProgressBar and BulletMess find the labels to delete by tags 1 and 2. topSpacer_ has no tag,
    // reads as 0 and survives.
    curr->setProperty("tag", 1);
    curr->setGeometry(scaled(10), (3 + labelHeight), scaled(10), labelHeight);
    auto* message = new QLabel(form_);
    message->setObjectName(QStringLiteral("Message0"));
    message->setProperty("tag", 2);
    message->setAlignment(Qt::AlignHCenter);
    message->move(scaled(20), 3 + labelHeight);
    form_->resize(scaled(300), labelHeight + 2 * gVMargin);
}

TWaitCursor::~TWaitCursor()
{
    CloseDialog();
    if (cursorSet_) QApplication::restoreOverrideCursor();
}

void TWaitCursor::CloseDialog()
{
    if (!form_) return;
    form_->hide();
    // Deleting the form deletes its child widgets, so their pointers are only cleared. A second
    // call finds form_ null and does nothing.
    delete form_;
    form_ = nullptr;
    topSpacer_ = nullptr;
    listBox_ = nullptr;
    bar_ = nullptr;
    button_ = nullptr;
}

void TWaitCursor::resizeForm(int width, int height)
{
    form_->hide();
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect avail = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    // A window that would nearly fill the screen is cut to a third of it: with 1000 pixels
    // available, a height of 900 becomes 333.
    if (avail.height() < height + 150) height = avail.height() / 3;
    form_->resize(width, height);
    form_->move(avail.center() - QPoint(width / 2, height / 2));
    // isHidden tells whether the widget itself was hidden. isVisible would be false here for both
    // widgets, because the form is hidden at this point.
    if (!bar_->isHidden()) bar_->move((width - bar_->width()) / 2, bar_->y());
    if (!button_->isHidden()) button_->move((width - button_->width()) / 2, button_->y());
    form_->show();
    form_->repaint();
    processEvents();
}

void TWaitCursor::ProgressBar(int aMin, int aMax, int aPosition, bool withCancel, bool updateCaptionWithProgress,
                              const QString& caption, std::int64_t progressDelay)
{
    if (!form_) return;
    // A reversed range collapses to the single value aMin. If both ends are 0, Qt shows a busy
    // indicator instead of a percentage.
    if (aMax < aMin) aMax = aMin;
    updateCaptionWithProgress_ = updateCaptionWithProgress;
    progressDelay_ = progressDelay;
    for (QLabel* l : form_->findChildren<QLabel*>())
        if (l->property("tag").toInt() == 1 || l->property("tag").toInt() == 2) delete l;
    if (!caption.isEmpty())
        form_->setWindowTitle(updateCaptionWithProgress ? QStringLiteral("%1 [%2/%3]").arg(caption).arg(aMin).arg(aMax)
                                                        : caption);
    topSpacer_->hide();
    listBox_->hide();
    bar_->setRange(aMin, aMax);
    bar_->setValue(aPosition < aMin ? aMin : aPosition);
    // Read back from the bar, so progress_ holds what the bar really shows.
    progress_ = bar_->value();
    bar_->show();
    cancelled_ = false;
    done_ = false;
    if (withCancel) {
        button_->setText(QStringLiteral("Stop"));
        button_->setShortcut(QKeySequence(Qt::Key_Escape));
        button_->show();
        resizeForm(scaled(400), button_->y() + button_->height() + gVMargin);
    } else {
        button_->hide();
        resizeForm(form_->width(), bar_->y() + bar_->height() + gVMargin);
    }
    processEvents();
    QThread::msleep(100);
    // tickCtr_ is the earliest time of the next update. With a delay of 333, SetProgress calls in
    // the first 333 ms are dropped.
    tickCtr_ = TickCount() + progressDelay_;
}

void TWaitCursor::SetProgress(int value)
{
    if (!form_) return;
    // A dropped call processes no events either, so a click on Stop is noticed only with the next
    // update that gets through.
    if (TickCount() < tickCtr_) return;
    progress_ = value;
    bar_->setValue(value);
    if (updateCaptionWithProgress_)
        form_->setWindowTitle(
            QStringLiteral("%1 [%2/%3]").arg(captionBase(form_->windowTitle())).arg(value).arg(bar_->maximum()));
    tickCtr_ = TickCount() + progressDelay_;
    processEvents();
}

void TWaitCursor::ProgressDone(bool waitForButtonPress)
{
    if (!form_) return;
    button_->setText(QStringLiteral("Done"));
    button_->setShortcut(QKeySequence());
    tickCtr_ = 0;
    bar_->setValue(bar_->maximum());
    progress_ = bar_->maximum();
    processEvents();
    // The button is shown only if ProgressBar was called with withCancel; without it there is
    // nothing to wait for.
    if (!waitForButtonPress || button_->isHidden()) return;
    if (cursorSet_) {
        QApplication::restoreOverrideCursor();
        // Cleared so that the destructor does not pop a second cursor.
        cursorSet_ = false;
    }
    // Nobody can press the button in a run without a person: it counts as
    // pressed, as the dialog service answers its dialogs there.
    if (kx::DialogScript::headless()) done_ = true;
    // A Stop pressed earlier also ends the wait. The short sleep keeps the loop from using a whole
    // processor core.
    while (!cancelled_ && !done_ && form_->isVisible()) {
        processEvents();
        QThread::msleep(10);
    }
}

void TWaitCursor::BulletMess(const QStringList& lines, const QString& caption)
{
    if (!form_) return;
    for (QLabel* l : form_->findChildren<QLabel*>())
        if (l->property("tag").toInt() == 1 || l->property("tag").toInt() == 2) delete l;
    if (!caption.isEmpty()) form_->setWindowTitle(caption);
    topSpacer_->hide();
    bar_->hide();
    button_->hide();
    listBox_->clear();
    for (int i = lines.size() - 1; i >= 0; --i) listBox_->addItem(lines[i]);
    listBox_->setAutoScroll(false);
    listBox_->setGeometry(form_->rect());
    const QFontMetrics fm(listBox_->font());
    int widest = 0;
    for (const QString& l : lines) widest = std::max(widest, fm.horizontalAdvance(l));
    currBullet_ = -1;
    // Three lines in a font 15 pixels high with a margin of 20 give 18 * 3 + 40 = 94 pixels.
    resizeForm(widest + 2 * gHMargin, (fm.height() + 3) * int(lines.size()) + 2 * gVMargin);
    // resizeForm may have changed the form's size or cut its height, so the list is fitted again.
    listBox_->setGeometry(form_->rect());
    listBox_->show();
}

void TWaitCursor::SetCurrBullet(int index)
{
    if (!form_) return;
    currBullet_ = index;
    listBox_->setCurrentRow(index);
    // An index outside the list has no item, and then nothing is scrolled.
    if (QListWidgetItem* item = listBox_->item(index)) listBox_->scrollToItem(item);
    listBox_->repaint();
    processEvents();
}

namespace PolyxWaitCursor {

void initialization()
{
    // Needs the application object for the screen's dpi. Until this runs, the margins keep their
    // unscaled values.
    gVMargin = scaled(20);
    gHMargin = scaled(50);
}

} // namespace PolyxWaitCursor
