// The file transfer progress window: the report rules on the headless
// model, and the Qt widget that shows it.
#include "PullFilesProgressForm.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>

namespace PullFilesProgressForm {

namespace {

// The unit's state: the open window, the cancel flag.
TProgressModel* gWindow = nullptr;
bool gCancel = false;
bool gOpen = false;

// Repaints and message processing on plain progress reports at most this
// often.
constexpr qint64 kShowIntervalMs = 40;

QElapsedTimer& Clock()
{
    static QElapsedTimer t;
    if (!t.isValid()) t.start();
    return t;
}

bool HasGui() { return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr; }

void ProcessMessages()
{
    if (QCoreApplication::instance()) QCoreApplication::processEvents();
}

} // namespace

// ---- the model ---------------------------------------------------------------------------

TProgressModel::TProgressModel()
{
    // FormCreate: the cancel flag cleared, the window open.
    gCancel = false;
    gOpen = true;
    if (HasGui()) FForm = new TProgressForm(this);
}

TProgressModel::~TProgressModel() { delete FForm.data(); }

void TProgressModel::Error(const QString& ErrorMsg)
{
    FState.ThereError = true;
    FState.LogVisible = true;
    FState.Log.append(ErrorMsg);
    Changed(true);
}

void TProgressModel::CancelButtonClick()
{
    if (gCancel || FState.WaitForErrors || FState.FinishedWithoutErrors) Close();
    else gCancel = true;
}

void TProgressModel::Close()
{
    // FormClose: forget the window, re-enable the others, clear the open flag.
    if (gWindow == this) gWindow = nullptr;
    gOpen = false;
    if (FForm) {
        for (const QPointer<QWidget>& w : FForm->FTaskWindowList)
            if (w) w->setEnabled(true);
        FForm->FTaskWindowList.clear();
        FForm->FModel = nullptr;
        FForm->hide();
        FForm->deleteLater();
        FForm = nullptr;
    }
    delete this;
}

bool TProgressModel::Changed(bool Force)
{
    if (!FForm) return false;
    const qint64 now = Clock().elapsed();
    if (!Force && FLastShown >= 0 && now - FLastShown < kShowIntervalMs) return false;
    FLastShown = now;
    FForm->Refresh();
    return true;
}

// ---- the unit routine ---------------------------------------------------------------------

TProgressModel* CurrentWindow() { return gWindow; }
bool CancelRequested() { return gCancel; }

void CloseOnUnload()
{
    TProgressModel* window = gWindow;
    if (!window) return;
    gWindow = nullptr;
    gOpen = false;
    if (TProgressForm* form = window->FForm) {
        for (const QPointer<QWidget>& w : form->FTaskWindowList)
            if (w) w->setEnabled(true);
        form->FTaskWindowList.clear();
        form->FModel = nullptr;
    }
    delete window; // deletes its form now
}

bool UpdateProgress(int ProgressType, int CurPathItem, int TotalPathItemCount, const QString& StatusMessage,
                    const QString& Path, const QString& FileName, int FileCurrentPercent, bool AutoClose)
{
    const bool valid = CurPathItem != -1 && TotalPathItemCount != -1;
    if (!gWindow) {
        if (ProgressType != 0) return !gCancel;
        if (!valid) return false;
        gWindow = new TProgressModel;
        TProgressState& s = gWindow->FState;
        s.OverallMax = TotalPathItemCount;
        if (!StatusMessage.isEmpty()) s.Caption = StatusMessage;
        if (TProgressForm* form = gWindow->FForm) {
            // The application's other windows wait while this one is open.
            form->DisableTaskWindows();
            form->Refresh();
            form->show();
        }
    }
    TProgressModel* window = gWindow;
    TProgressState& s = window->FState;
    bool force = ProgressType != 1;
    switch (ProgressType) {
    case 0:
    case 1:
        if (valid) {
            if (CurPathItem > 0)
                s.ProgressText = QStringLiteral("Processing %1 of %2 items").arg(CurPathItem).arg(TotalPathItemCount);
            s.OverallPos = CurPathItem;
            force = true; // an item step is worth showing at once
        }
        s.FilePos = FileCurrentPercent == -1 ? 0 : FileCurrentPercent;
        s.StatusText = StatusMessage;
        s.FileName = FileName;
        s.Path = Path;
        break;
    case 2: window->Error(StatusMessage.isEmpty() ? QStringLiteral("Unknown Error") : StatusMessage); break;
    case 3: {
        if (window->FForm) window->FForm->ErrorTree->setFocus();
        s.LogVisible = true;
        s.Completed = true;
        s.ProgressText = QStringLiteral("Operation completed");
        s.CancelCaption = QStringLiteral("Close");
        if (!s.Log.isEmpty()) {
            s.WaitForErrors = true;
            window->Changed(true);
            if (window->FForm) {
                WaitForClose();
            } else {
                window->Close(); // nobody could close it
            }
        } else {
            s.FinishedWithoutErrors = true;
            window->Changed(true);
            if (AutoClose) window->Close();
        }
        return true;
    }
    default: break;
    }
    if (gCancel) {
        window->Close();
        return false;
    }
    if (window->Changed(force)) ProcessMessages();
    return !gCancel;
}

void WaitForClose()
{
    if (!gWindow || !gWindow->Form()) return;
    QEventLoop loop;
    while (gOpen && gWindow && gWindow->Form()) loop.processEvents(QEventLoop::WaitForMoreEvents);
}

QString MinimizeName(const QString& Path, const QFontMetrics& Metrics, int Width)
{
    if (Metrics.horizontalAdvance(Path) <= Width) return Path;
    // Worked on in "\" form and turned back at the end.
    const bool slashes = Path.contains(QLatin1Char('/'));
    QString p = Path;
    if (slashes) p.replace(QLatin1Char('/'), QLatin1Char('\\'));
    QStringList parts = p.split(QLatin1Char('\\'));
    const QString ellipsis = QStringLiteral("...");
    QString result;
    // The drive (or, for a rooted path, its first folder) stays.
    const int keep = parts.first().isEmpty() && parts.size() > 3 ? 2 : 1;
    if (parts.size() > keep + 1) {
        const QString first = parts.mid(0, keep).join(QLatin1Char('\\'));
        const QString last = parts.last();
        QStringList middle = parts.mid(keep, parts.size() - keep - 1);
        while (!middle.isEmpty()) {
            middle.removeFirst();
            QStringList joined{first, ellipsis};
            joined += middle;
            joined << last;
            result = joined.join(QLatin1Char('\\'));
            if (Metrics.horizontalAdvance(result) <= Width) break;
        }
        if (Metrics.horizontalAdvance(result) > Width) {
            // Only the name is left: shortened at its end.
            const QString prefix = ellipsis + QLatin1Char('\\');
            result =
                prefix + Metrics.elidedText(last, Qt::ElideRight, qMax(0, Width - Metrics.horizontalAdvance(prefix)));
        }
    } else {
        result = Metrics.elidedText(p, Qt::ElideRight, Width);
    }
    if (slashes) result.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return result;
}

// ---- the widget -----------------------------------------------------------------------------

TProgressForm::TProgressForm(TProgressModel* Model) : QDialog(nullptr), FModel(Model)
{
    setObjectName(QStringLiteral("ProgressForm"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_DeleteOnClose, false);
    const int w = ClientWidth;

    FTopPanel = new QWidget(this);
    FTopPanel->setGeometry(0, 0, w, ClientHeight - ErrorPanelHeight - 35);
    ProgressLabel = new QLabel(QStringLiteral("Progress"), FTopPanel);
    ProgressLabel->setGeometry(8, 6, w - 16, 16);
    OverallProgressBar = new QProgressBar(FTopPanel);
    OverallProgressBar->setGeometry(8, 24, w - 16, 16);
    OverallProgressBar->setTextVisible(false);
    StatusLabel = new QLabel(QStringLiteral("Status"), FTopPanel);
    StatusLabel->setGeometry(8, 44, w - 16, 16);
    FileProgressBar = new QProgressBar(FTopPanel);
    FileProgressBar->setGeometry(8, 62, w - 16, 16);
    FileProgressBar->setRange(0, 100);
    FileProgressBar->setTextVisible(false);
    auto* details = new QGroupBox(QStringLiteral(" Details "), FTopPanel);
    details->setGeometry(8, 84, w - 16, 62);
    auto* fileCaption = new QLabel(QStringLiteral("File:"), details);
    fileCaption->setGeometry(10, 18, 40, 16);
    FileLabel = new QLabel(details);
    FileLabel->setGeometry(54, 18, w - 16 - 64, 16);
    auto* pathCaption = new QLabel(QStringLiteral("Path:"), details);
    pathCaption->setGeometry(10, 38, 40, 16);
    PathLabel = new QLabel(details);
    PathLabel->setGeometry(54, 38, w - 16 - 64, 16);

    ErrorPanel = new QWidget(this);
    auto* logLabel = new QLabel(QStringLiteral("&Log:"), ErrorPanel);
    logLabel->setGeometry(8, 2, 60, 16);
    ErrorTree = new QListWidget(ErrorPanel);
    ErrorTree->setObjectName(QStringLiteral("ErrorTree"));
    ErrorTree->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ErrorTree->setContextMenuPolicy(Qt::ActionsContextMenu);
    logLabel->setBuddy(ErrorTree);
    auto* copy = new QAction(QStringLiteral("&Copy"), ErrorTree);
    copy->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
    copy->setShortcutContext(Qt::WidgetShortcut);
    connect(copy, &QAction::triggered, this, [this] { CopySelected(); });
    auto* all = new QAction(QStringLiteral("Select &All"), ErrorTree);
    all->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
    all->setShortcutContext(Qt::WidgetShortcut);
    connect(all, &QAction::triggered, this, [this] { SelectAll(); });
    ErrorTree->addAction(copy);
    ErrorTree->addAction(all);

    FBottomPanel = new QWidget(this);
    CancelButton = new QPushButton(QStringLiteral("Cancel"), FBottomPanel);
    CancelButton->setGeometry(w - 8 - 80, 5, 80, 25);
    connect(CancelButton, &QPushButton::clicked, this, [this] {
        if (FModel) FModel->CancelButtonClick();
    });

    // Centred on the main window when there is one.
    if (QWidget* main = QApplication::activeWindow()) {
        const QPoint c = main->geometry().center();
        move(c.x() - w / 2, c.y() - ClientHeight / 2);
    }
    Refresh();
}

TProgressForm::~TProgressForm()
{
    for (const QPointer<QWidget>& w : FTaskWindowList)
        if (w) w->setEnabled(true);
}

void TProgressForm::Refresh()
{
    if (!FModel) return;
    const TProgressState& s = FModel->State();
    setWindowTitle(s.Caption);
    ProgressLabel->setText(s.ProgressText);
    OverallProgressBar->setRange(0, qMax(0, s.OverallMax));
    OverallProgressBar->setValue(qBound(0, s.OverallPos, qMax(0, s.OverallMax)));
    FileProgressBar->setValue(qBound(0, s.FilePos, 100));
    StatusLabel->setText(s.StatusText);
    FileLabel->setText(fontMetrics().elidedText(s.FileName, Qt::ElideRight, FileLabel->width()));
    PathLabel->setText(MinimizeName(s.Path, PathLabel->fontMetrics(), PathLabel->width()));
    for (int i = ErrorTree->count(); i < s.Log.size(); ++i) ErrorTree->addItem(s.Log.at(i));
    CancelButton->setText(s.CancelCaption);

    // The log is hidden (the window shorter by its panel) until an error
    // or the end; at the end it covers the details.
    const int height = s.LogVisible ? ClientHeight : ClientHeight - ErrorPanelHeight;
    ErrorPanel->setVisible(s.LogVisible);
    if (s.Completed) ErrorPanel->setGeometry(0, 50, ClientWidth, 223);
    else ErrorPanel->setGeometry(0, ClientHeight - ErrorPanelHeight - 35, ClientWidth, ErrorPanelHeight);
    ErrorTree->setGeometry(8, 20, ClientWidth - 16, ErrorPanel->height() - 22);
    ErrorPanel->raise();
    FBottomPanel->setGeometry(0, height - 35, ClientWidth, 35);
    resize(ClientWidth, height);
}

void TProgressForm::DisableTaskWindows()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != this && w->isVisible() && w->isEnabled()) {
            w->setEnabled(false);
            FTaskWindowList.append(w);
        }
}

void TProgressForm::CopySelected()
{
    QStringList lines;
    for (int i = 0; i < ErrorTree->count(); ++i)
        if (ErrorTree->item(i)->isSelected()) lines << ErrorTree->item(i)->text();
    QApplication::clipboard()->setText(lines.join(QLatin1Char('\n')));
}

void TProgressForm::SelectAll() { ErrorTree->selectAll(); }

void TProgressForm::reject()
{
    if (FModel) FModel->CancelButtonClick();
}

void TProgressForm::closeEvent(QCloseEvent* Event)
{
    // Closing by the window manager counts as the button.
    Event->ignore();
    if (FModel) FModel->CancelButtonClick();
}

} // namespace PullFilesProgressForm
