// The one dialog service (loom/Dialogs.h): message boxes, queries, folder
// and file dialogs, answered from the test script, headless or by a person.
#include "loom/Dialogs.h"

#include "DirListForm.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHash>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QMetaObject>
#include <QPushButton>
#include <QThread>

#include <cstdio>
#include <deque>
#include <functional>
#include <mutex>

namespace {

// Guards the queue of scripted answers and the list of dialogs asked, which may be used from
// several threads.
std::mutex gLock;
std::deque<kx::DialogAnswer> gQueue;
QList<kx::DialogRecord> gAsked;

// Ties a button's bit in the set to the result it gives and its caption, where & marks the
// shortcut key.
struct ButtonInfo {
    TMsgDlgBtn button;
    TModalResult result;
    const char* text;
};
// The order counts: it is the order in which buttons are added to a box, and the first one offered
// is the last resort of defaultResult().
constexpr ButtonInfo kButtons[] = {
    {mbYes, mrYes, "&Yes"},
    {mbNo, mrNo, "&No"},
    {mbOK, mrOk, "OK"},
    {mbCancel, mrCancel, "Cancel"},
    {mbAbort, mrAbort, "&Abort"},
    {mbRetry, mrRetry, "&Retry"},
    {mbIgnore, mrIgnore, "&Ignore"},
    {mbAll, mrAll, "&All"},
    {mbNoToAll, mrNoToAll, "N&o to All"},
    {mbYesToAll, mrYesToAll, "Yes to &All"},
    {mbHelp, mrHelp, "&Help"},
    {mbClose, mrClose, "&Close"},
};

// Counts only bits the table knows, so an unknown bit does not turn a plain message into a choice.
int buttonCount(TMsgDlgButtons buttons)
{
    int n = 0;
    for (const auto& b : kButtons) n += (buttons & b.button) ? 1 : 0;
    return n;
}

// Cancel when offered, else No, else OK, else Close, else the first button.
TModalResult defaultResult(TMsgDlgButtons buttons)
{
    for (TMsgDlgBtn b : {mbCancel, mbNo, mbOK, mbClose})
        if (buttons & b) return ModalResultOf(b);
    for (const auto& b : kButtons)
        if (buttons & b.button) return b.result;
    // Reached only when the set holds no known button.
    return mrCancel;
}

QString typeCaption(TMsgDlgType type)
{
    switch (type) {
    case mtWarning: return QStringLiteral("Warning");
    case mtError: return QStringLiteral("Error");
    case mtInformation: return QStringLiteral("Information");
    case mtConfirmation: return QStringLiteral("Confirm");
    case mtCustom: break;
    }
    // A custom box carries the application's title, or its name when no title is set.
    return Application()->Title.isEmpty() ? QCoreApplication::applicationName() : Application()->Title;
}

bool logToStderr()
{
    // Unset, empty and "0" all mean off.
    const QByteArray v = qgetenv("KPX_LOG_STDERR");
    return !v.isEmpty() && v != "0";
}

QString resultName(TModalResult r)
{
    switch (r) {
    case mrOk: return QStringLiteral("OK");
    case mrCancel: return QStringLiteral("Cancel");
    case mrAbort: return QStringLiteral("Abort");
    case mrRetry: return QStringLiteral("Retry");
    case mrIgnore: return QStringLiteral("Ignore");
    case mrYes: return QStringLiteral("Yes");
    case mrNo: return QStringLiteral("No");
    case mrClose: return QStringLiteral("Close");
    case mrHelp: return QStringLiteral("Help");
    case mrAll: return QStringLiteral("All");
    case mrNoToAll: return QStringLiteral("No to All");
    case mrYesToAll: return QStringLiteral("Yes to All");
    // Forms can end with results of their own, which are shown as numbers.
    default: return QString::number(r);
    }
}

// Every dialog ends here, whichever way it was answered, so DialogScript::asked() gives them in
// the order they were finished.
void record(const kx::DialogRecord& r)
{
    {
        // The lock covers only the append and is released before the slower output.
        std::lock_guard g(gLock);
        gAsked.append(r);
    }
    // A dialog a person saw needs no log line; one answered by the script or by default would
    // otherwise pass unnoticed.
    if (!r.shown && logToStderr()) {
        QString line = QStringLiteral("[dialog%1] %2: %3 -> %4")
                           .arg(r.scripted ? QStringLiteral(", scripted") : QStringLiteral(", headless"), r.caption,
                                r.text, resultName(r.result));
        if (!r.answerText.isEmpty()) line += QStringLiteral(" \"%1\"").arg(r.answerText);
        std::fprintf(stderr, "%s\n", qUtf8Printable(line));
        std::fflush(stderr);
    }
}

// GCC 12 reports a false "may be used uninitialized" for the QString inside
// the nested optional when this is inlined.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
// Takes the oldest queued answer, or nothing when the queue is empty. Each answer serves one
// dialog, so a script has to queue them in the order the dialogs come up.
std::optional<kx::DialogAnswer> takeScripted()
{
    // Test and removal happen under one lock, so two threads cannot take the same answer.
    std::lock_guard g(gLock);
    if (gQueue.empty()) return std::nullopt;
    std::optional<kx::DialogAnswer> a;
    a.emplace(std::move(gQueue.front()));
    gQueue.pop_front();
    return a;
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

// A script may say Yes or OK to accept a query or file dialog; any other result cancels it.
bool accepts(TModalResult r) { return r == mrOk || r == mrYes; }

// Runs `f` on the GUI thread and waits for it.
void onGuiThread(const std::function<void()>& f)
{
    QCoreApplication* app = QCoreApplication::instance();
    // A blocking call queued to the thread it is made from would wait for itself forever, so on
    // the GUI thread the function runs directly.
    if (!app || QThread::currentThread() == app->thread()) {
        f();
        return;
    }
    // The wait is what lets callers pass lambdas that refer to their local variables.
    QMetaObject::invokeMethod(app, f, Qt::BlockingQueuedConnection);
}

// Null when no window is active; the dialog then has no parent.
QWidget* dialogParent() { return QApplication::activeWindow(); }

// Whether a query, folder or file dialog shown to a person came back
// without a choice.
bool nothingChosen(const QString& chosen) { return chosen.isEmpty(); }
bool nothingChosen(const QStringList& chosen) { return chosen.isEmpty(); }
// An optional tells an accepted empty text from a cancelled query, which a plain string could not.
bool nothingChosen(const std::optional<QString>& chosen) { return !chosen; }

// The one skeleton of the query, folder and file dialogs (OK and Cancel):
// a scripted answer when one is queued (fromScript gives what it chose),
// else Cancel on a headless host, else the Qt dialog on the GUI thread
// (show gives what the person chose).  An accepted dialog then takes the
// choice (take answers false when nothing usable was chosen, which
// cancels); the dialog is recorded and answers whether it was accepted.
template <class Chosen, class FromScript, class Show, class Take>
bool executeQuery(kx::DialogRecord& r, FromScript fromScript, Show show, Take take)
{
    r.buttons = mbOKCancel;
    Chosen chosen{};
    if (auto a = takeScripted()) {
        r.scripted = true;
        r.result = accepts(a->result) ? mrOk : mrCancel;
        // Runs for a cancelling answer too, so its hooks see the dialog even though the choice is
        // then thrown away.
        chosen = fromScript(*a);
    } else if (kx::DialogScript::headless()) {
        r.result = mrCancel;
    } else {
        onGuiThread([&] { chosen = show(); });
        r.result = nothingChosen(chosen) ? mrCancel : mrOk;
        r.shown = true;
    }
    // The caller's variables are changed only in take, so a cancelled dialog leaves them as they
    // were.
    if (r.result == mrOk && !take(chosen)) r.result = mrCancel;
    record(r);
    return r.result == mrOk;
}

// "Text files (*.txt)|*.txt|All|*" -> "Text files (*.txt);;All (*)"
QString qtFilter(const QString& filter, int filterIndex, QString* selected)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    // Descriptions and masks come in pairs; a last description without its mask is dropped.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        // Qt separates masks by spaces: "*.c;*.h" becomes "*.c *.h".
        const QString masks = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts).join(QLatin1Char(' '));
        QString desc = parts[i];
        const QString suffix = QStringLiteral("(%1)").arg(masks);
        // A description that already ends with its masks in brackets does not get them twice.
        if (!desc.trimmed().endsWith(suffix)) desc += QLatin1Char(' ') + suffix;
        out.append(desc);
    }
    // The index counts from 1; one out of range leaves the selection empty, so Qt chooses.
    if (selected && filterIndex >= 1 && filterIndex <= out.size()) *selected = out[filterIndex - 1];
    return out.join(QStringLiteral(";;"));
}

// The 1-based index of the filter a Qt dialog reports as selected among
// the ";;"-joined filters; `current` when it is none of them.
int chosenFilterIndex(const QString& filters, const QString& selected, int current)
{
    // For "A (*.a);;B (*.b)" with "B (*.b)" selected, the position is 1 and the answer 2.
    const qsizetype at = filters.split(QStringLiteral(";;")).indexOf(selected);
    return at >= 0 ? int(at) + 1 : current;
}

// Adds the extension only to a name without one, with or without a dot in ext: "notes" with "txt"
// or ".txt" gives "notes.txt", while "notes.md" stays.
QString withDefaultExt(const QString& file, const QString& ext)
{
    if (file.isEmpty() || ext.isEmpty() || !QFileInfo(file).suffix().isEmpty()) return file;
    return file + (ext.startsWith(QLatin1Char('.')) ? ext : QLatin1Char('.') + ext);
}

// The one path of all message boxes. A box with a choice first looks for a scripted answer;
// without one, a headless host gets the default result and a person gets the box. The check box
// exists only when both its caption and its variable are given.
TModalResult messageBox(const QString& caption, const QString& msg, TMsgDlgType type, TMsgDlgButtons buttons,
                        int helpCtx, TMsgDlgBtn defaultButton, const QString* checkCaption = nullptr,
                        bool* checked = nullptr)
{
    // A box without buttons could not be answered.
    if (buttons == 0) buttons = mbOK;
    kx::DialogRecord r;
    r.kind = kx::DialogKind::Message;
    r.caption = caption.isEmpty() ? typeCaption(type) : caption;
    r.text = msg;
    r.type = type;
    r.buttons = buttons;
    r.helpContext = helpCtx;
    if (checkCaption && checked) {
        r.checkBoxCaption = *checkCaption;
        r.checked = *checked;
    }
    // A check box makes even a one-button box a choice.
    const bool choice = buttonCount(buttons) > 1 || (checkCaption && checked);
    // A plain message does not use up a queued answer, so scripts need entries only for boxes that
    // offer a choice.
    if (choice) {
        if (auto a = takeScripted()) {
            r.result = a->result;
            // An answer that says nothing about the check box leaves the caller's value as it is.
            if (checked && a->checked) *checked = *a->checked;
            if (checked) r.checked = *checked;
            r.scripted = true;
            record(r);
            return r.result;
        }
    }
    if (kx::DialogScript::headless()) {
        // With Yes and No offered this is No, so unattended runs take the cautious answer; the
        // check box keeps its value.
        r.result = defaultResult(buttons);
        record(r);
        return r.result;
    }
    // Widgets may be used only on the GUI thread; the call returns after the box is closed, so the
    // references stay valid.
    onGuiThread([&] {
        QMessageBox box(dialogParent());
        box.setWindowTitle(r.caption);
        box.setText(msg);
        switch (type) {
        case mtWarning: box.setIcon(QMessageBox::Warning); break;
        case mtError: box.setIcon(QMessageBox::Critical); break;
        case mtInformation: box.setIcon(QMessageBox::Information); break;
        case mtConfirmation: box.setIcon(QMessageBox::Question); break;
        case mtCustom: break;
        }
        // Maps each button added to its result, because exec() does not report custom buttons by a
        // standard code.
        QHash<QAbstractButton*, TModalResult> results;
        for (const auto& b : kButtons) {
            if (!(buttons & b.button)) continue;
            QMessageBox::ButtonRole role = QMessageBox::ActionRole;
            if (b.result == mrYes || b.result == mrOk || b.result == mrYesToAll || b.result == mrAll)
                role = QMessageBox::AcceptRole;
            else if (b.result == mrNo || b.result == mrNoToAll) role = QMessageBox::RejectRole;
            else if (b.result == mrCancel || b.result == mrClose || b.result == mrAbort) role = QMessageBox::RejectRole;
            else if (b.result == mrHelp) role = QMessageBox::HelpRole;
            QPushButton* btn = box.addButton(QCoreApplication::translate("Dialogs", b.text), role);
            results.insert(btn, b.result);
            if (defaultButton == b.button) box.setDefaultButton(btn);
            // Escape and the window's close button then give the same result a headless host
            // would.
            if (b.result == defaultResult(buttons)) box.setEscapeButton(btn);
        }
        QCheckBox* check = nullptr;
        if (checkCaption && checked) {
            check = new QCheckBox(*checkCaption);
            check->setObjectName(QStringLiteral("ViewOption"));
            check->setChecked(*checked);
            box.setCheckBox(check);
        }
        box.exec();
        // When no known button was clicked, the default result stands in.
        r.result = results.value(box.clickedButton(), defaultResult(buttons));
        // The state of the check box is passed back whichever button closed the box.
        if (check) *checked = r.checked = check->isChecked();
    });
    // Set only after a real box, which keeps record() from logging it.
    r.shown = true;
    record(r);
    return r.result;
}

} // namespace

TModalResult ModalResultOf(TMsgDlgBtn button)
{
    for (const auto& b : kButtons)
        if (b.button == button) return b.result;
    // A value that is not a single known button, such as 0 or a combination, gives mrNone.
    return mrNone;
}

TModalResult MessageDlg(const QString& msg, TMsgDlgType type, TMsgDlgButtons buttons, int helpCtx,
                        TMsgDlgBtn defaultButton)
{
    return messageBox(QString(), msg, type, buttons, helpCtx, defaultButton);
}

TModalResult TaskMessageDlg(const QString& caption, const QString& msg, TMsgDlgType type, TMsgDlgButtons buttons,
                            int helpCtx)
{
    // The 0 names no button, so none is made the default here and Qt picks one.
    return messageBox(caption, msg, type, buttons, helpCtx, TMsgDlgBtn(0));
}

TModalResult MessageDlgCheck(const QString& msg, TMsgDlgType type, TMsgDlgButtons buttons, const QString& checkCaption,
                             bool& checked, int helpCtx)
{
    return messageBox(QString(), msg, type, buttons, helpCtx, TMsgDlgBtn(0), &checkCaption, &checked);
}

// A single OK button: it takes nothing from the script, and on a headless host it is recorded and
// returns at once.
void ShowMessage(const QString& msg) { messageBox(QString(), msg, mtCustom, mbOK, 0, mbOK); }

void ShowMessagePos(const QString& msg, int /*x*/, int /*y*/) { ShowMessage(msg); }

// Runs a form as a dialog, or plays a scripted answer on it. The script works on the real form
// without exec(), on the calling thread, so its handlers run as they would for a person. A null
// form counts as cancelled and is still recorded.
TModalResult ShowModalForm(QDialog* form, int helpCtx)
{
    kx::DialogRecord r;
    r.kind = kx::DialogKind::Form;
    r.caption = form ? form->windowTitle() : QString();
    r.buttons = mbOKCancel;
    r.helpContext = helpCtx;
    if (!form) {
        r.result = mrCancel;
    } else if (auto a = takeScripted()) {
        r.scripted = true;
        r.result = a->result;
        // What ends the form first gives the result: something onForm did
        // (a key, a button), a pressed button, or else the answer's result.
        bool ended = false;
        int code = mrNone;
        // Only the first end counts; a handler that closes the form again does not change the
        // result.
        const auto conn = QObject::connect(form, &QDialog::finished, form, [&](int c) {
            if (ended) return;
            ended = true;
            code = c;
        });
        // Comes before the presses, so a script can fill in the form and then click its button.
        if (a->onForm) a->onForm(form);
        for (const QString& name : a->press) {
            // Once the form has ended, the remaining presses are dropped.
            if (ended) break;
            // The shortcut mark is ignored on both sides, so "Save" finds a button with the text
            // "&Save".
            const QString wanted = QString(name).remove(QLatin1Char('&'));
            for (auto* b : form->findChildren<QAbstractButton*>()) {
                // A button matches by object name or by caption.
                if (b->objectName() != name && QString(b->text()).remove(QLatin1Char('&')) != wanted) continue;
                // As with a person, a disabled button does not react. The search stops at this
                // first match all the same.
                if (b->isEnabled()) b->click();
                break;
            }
        }
        // Cut before done() below, whose signal is of no interest any more; the slot also refers
        // to local variables.
        QObject::disconnect(conn);
        // QDialog reports a rejection by its own code, which is translated to mrCancel; other
        // codes are passed on. If nothing ended the form, it is closed with the answer's result.
        if (ended) r.result = code == QDialog::Rejected ? mrCancel : code;
        else form->done(r.result);
    } else if (kx::DialogScript::headless()) {
        // The form is not run, so on a headless host without a script it always counts as
        // cancelled.
        r.result = mrCancel;
    } else {
        onGuiThread([&] {
            const int code = form->exec();
            r.result = code == QDialog::Rejected ? mrCancel : code;
        });
        r.shown = true;
    }
    record(r);
    return r.result;
}

// The value is both the text offered and the place for the answer; it changes only when the query
// is accepted. A scripted answer without text accepts the value as it stands.
bool InputQuery(const QString& caption, const QString& prompt, QString& value)
{
    kx::DialogRecord r;
    r.kind = kx::DialogKind::InputQuery;
    r.caption = caption;
    r.text = prompt;
    r.value = value;
    return executeQuery<std::optional<QString>>(
        r, [&](const kx::DialogAnswer& a) { return std::optional<QString>(a.text ? *a.text : value); },
        [&]() -> std::optional<QString> {
            bool ok = false;
            const QString text = QInputDialog::getText(dialogParent(), caption, prompt, QLineEdit::Normal, value, &ok);
            // Empty text with OK is a valid answer, so cancelling is told by the flag and not by
            // the text.
            if (!ok) return std::nullopt;
            return text;
        },
        [&](std::optional<QString>& chosen) {
            if (!chosen) return false;
            value = *chosen;
            r.answerText = value;
            return true;
        });
}

bool SelectDirectory(const QString& caption, const QString& root, QString& directory)
{
    kx::DialogRecord r;
    r.kind = kx::DialogKind::SelectDirectory;
    r.caption = caption;
    // The dialog starts in the current directory given, or in root when there is none; a scripted
    // answer without text chooses this same one.
    r.value = directory.isEmpty() ? root : directory;
    return executeQuery<QString>(
        r, [&](const kx::DialogAnswer& a) { return a.text ? *a.text : r.value; },
        [&] { return QFileDialog::getExistingDirectory(dialogParent(), caption, r.value); },
        [&](QString& chosen) {
            // Catches a scripted answer that accepts an empty path; it counts as cancelled and the
            // directory is kept.
            if (chosen.isEmpty()) return false;
            directory = chosen;
            r.answerText = chosen;
            return true;
        });
}

const QString sDirListCaption = QStringLiteral("Directories");
// The %s is for the caller to fill in; DirListDialog() shows the description it is given
// unchanged.
const QString sDirListDescription = QStringLiteral("Ordered list of %s paths:");
const QString sDirListLibraryWord = QStringLiteral("Library");

// Works like InputQuery() with a form for the list of paths. An emptied list is a valid answer and
// is stored.
bool DirListDialog(const QString& caption, const QString& description, QString& paths)
{
    kx::DialogRecord r;
    r.kind = kx::DialogKind::DirList;
    r.caption = caption;
    r.text = description;
    r.value = paths;
    return executeQuery<std::optional<QString>>(
        r, [&](const kx::DialogAnswer& a) { return std::optional<QString>(a.text ? *a.text : paths); },
        [&]() -> std::optional<QString> {
            // Made inside the show step, so the form lives and dies on the GUI thread and is not
            // built at all for a scripted or headless run.
            TDirListForm form(caption, description, paths, dialogParent());
            if (form.exec() != QDialog::Accepted) return std::nullopt;
            return form.Paths();
        },
        [&](std::optional<QString>& chosen) {
            if (!chosen) return false;
            paths = *chosen;
            r.answerText = paths;
            return true;
        });
}

namespace {

// Qt's own file dialog with a panel below its controls, asking before it
// closes on a file.
class TPanelFileDialog : public QFileDialog {
public:
    TPanelFileDialog(QWidget* Parent, const QString& Caption, const QString& Start, const QString& Filter)
        : QFileDialog(Parent, Caption, Start, Filter)
    {
        // Only Qt's own dialog has a layout that takes the extra panel and a name field that
        // CurrentFileName() can read.
        setOption(QFileDialog::DontUseNativeDialog);
    }
    std::function<bool(const QString&)> CanClose;
    void accept() override
    {
        // Returning without calling the base keeps the dialog open. With nothing selected the
        // check gets an empty name.
        if (CanClose && !CanClose(selectedFiles().value(0))) return;
        QFileDialog::accept();
    }
};

} // namespace

// While the dialog with the panel is open, tells what it would choose now; at other times it is
// the last FileName. Meant for the panel's handlers.
QString TOpenDialog::CurrentFileName() const
{
    if (!FShown) return FileName;
    // This is the object name Qt gives the name field of its own dialog; if it is not found, the
    // folder is the answer.
    const auto* edit = FShown->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    const QString typed = edit ? edit->text() : QString();
    if (typed.isEmpty()) return FShown->directory().absolutePath();
    // A name typed without a path belongs to the folder shown: "a.txt" in /data gives /data/a.txt.
    return QDir::isAbsolutePath(typed) ? typed : FShown->directory().absoluteFilePath(typed);
}

// Asks for one or more files to open. Files, FileName and FilterIndex change only on acceptance;
// before that the choice is kept in local variables.
bool TOpenDialog::Execute()
{
    kx::DialogRecord r;
    r.kind = kx::DialogKind::OpenFile;
    r.caption = Title.isEmpty() ? QStringLiteral("Open") : Title;
    r.value = FileName;
    r.filter = Filter;
    // A copy, so that a cancelled dialog does not change FilterIndex.
    int filterIndex = FilterIndex;
    bool checked = false; // the dialog asked OnCanClose itself
    return executeQuery<QStringList>(
        r,
        [&](const kx::DialogAnswer& a) {
            if (a.filterIndex) filterIndex = *a.filterIndex;
            // The answer's files come first, then its text, then the current FileName, so a bare
            // OK accepts the name already set.
            QStringList files = !a.files.isEmpty() ? a.files : a.text ? QStringList{*a.text} : QStringList{FileName};
            if (ExtraPanel) {
                // Plays the panel's part in the order of a real run: shown, handled by the script,
                // then told the first file. FShown stays null, so CurrentFileName() gives FileName
                // meanwhile.
                if (OnShow) OnShow();
                if (a.onForm) a.onForm(ExtraPanel);
                if (OnSelectionChange && !files.isEmpty()) OnSelectionChange(files.first());
            }
            return files;
        },
        [&] {
            QString selected;
            const QString filter = qtFilter(Filter, FilterIndex, &selected);
            // An absolute FileName is used as it is; a relative one is taken from InitialDir.
            const QString start = FileName.isEmpty() ? InitialDir : QDir(InitialDir).filePath(FileName);
            QStringList files;
            if (ExtraPanel) {
                TPanelFileDialog dlg(dialogParent(), r.caption, start, filter);
                dlg.setFileMode(AllowMultiSelect ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
                dlg.selectNameFilter(selected);
                // The panel gets a new row below the others, across all columns. If the layout is
                // no grid, it is not added.
                if (auto* grid = qobject_cast<QGridLayout*>(dlg.layout()))
                    grid->addWidget(ExtraPanel, grid->rowCount(), 0, 1, grid->columnCount());
                QObject::connect(&dlg, &QFileDialog::currentChanged, &dlg, [this](const QString& f) {
                    if (OnSelectionChange) OnSelectionChange(f);
                });
                dlg.CanClose = OnCanClose;
                // The dialog asks OnCanClose before it closes, so the take step must not ask a
                // second time.
                checked = true;
                // Set before OnShow, whose handler may already call CurrentFileName().
                FShown = &dlg;
                if (OnShow) OnShow();
                const bool accepted = dlg.exec() == QDialog::Accepted;
                // dlg is local to this block, so the pointer must not outlive it.
                FShown = nullptr;
                ExtraPanel->hide();
                // Joining the layout made the dialog the panel's parent. Without this the panel
                // would be deleted together with dlg.
                ExtraPanel->setParent(nullptr);
                if (accepted) files = dlg.selectedFiles();
                selected = dlg.selectedNameFilter();
            } else if (AllowMultiSelect) {
                files = QFileDialog::getOpenFileNames(dialogParent(), r.caption, start, filter, &selected);
            } else {
                const QString f = QFileDialog::getOpenFileName(dialogParent(), r.caption, start, filter, &selected);
                if (!f.isEmpty()) files.append(f);
            }
            // When Qt reports a filter that is not in the list, the index stays as it was.
            filterIndex = chosenFilterIndex(filter, selected, filterIndex);
            return files;
        },
        [&](QStringList& chosen) {
            // Empty names are no choice; if only those were given, the dialog counts as cancelled.
            chosen.removeAll(QString());
            if (chosen.isEmpty()) return false;
            // In a scripted run nobody has asked yet. A refusal cancels, since there is no dialog
            // to keep open.
            if (ExtraPanel && OnCanClose && !checked && !OnCanClose(chosen.first())) return false;
            FilterIndex = filterIndex;
            // A script may give more files than the dialog would allow; only the first is kept.
            if (!AllowMultiSelect && chosen.size() > 1) chosen = chosen.mid(0, 1);
            for (QString& f : chosen) f = withDefaultExt(f, DefaultExt);
            Files = chosen;
            // FileName is the first of Files, with the default extension already added.
            FileName = chosen.first();
            r.answerText = chosen.join(QLatin1Char('\n'));
            return true;
        });
}

// Asks for one file name to save to, with the same order of scripted choices as the open dialog;
// of several scripted files the first is taken.
bool TSaveDialog::Execute()
{
    kx::DialogRecord r;
    r.kind = kx::DialogKind::SaveFile;
    r.caption = Title.isEmpty() ? QStringLiteral("Save As") : Title;
    r.value = FileName;
    r.filter = Filter;
    int filterIndex = FilterIndex;
    return executeQuery<QString>(
        r,
        [&](const kx::DialogAnswer& a) {
            if (a.filterIndex) filterIndex = *a.filterIndex;
            return !a.files.isEmpty() ? a.files.first() : a.text ? *a.text : FileName;
        },
        [&] {
            QString selected;
            const QString filter = qtFilter(Filter, FilterIndex, &selected);
            const QString start = FileName.isEmpty() ? InitialDir : QDir(InitialDir).filePath(FileName);
            // Qt itself asks before an existing file is chosen, unless OverwritePrompt is off.
            const QString f = QFileDialog::getSaveFileName(dialogParent(), r.caption, start, filter, &selected,
                                                           OverwritePrompt ? QFileDialog::Options()
                                                                           : QFileDialog::DontConfirmOverwrite);
            filterIndex = chosenFilterIndex(filter, selected, filterIndex);
            return f;
        },
        [&](QString& chosen) {
            if (chosen.isEmpty()) return false;
            FilterIndex = filterIndex;
            FileName = withDefaultExt(chosen, DefaultExt);
            // Files is kept in step with FileName and holds just that name.
            Files = {FileName};
            r.answerText = FileName;
            return true;
        });
}

namespace kx {

void DialogScript::push(TModalResult result) { push(DialogAnswer{.result = result}); }

// Answers are used first in, first out, and the other push methods all end here.
void DialogScript::push(const DialogAnswer& answer)
{
    std::lock_guard g(gLock);
    gQueue.push_back(answer);
}

// Accepts with OK and gives the text, for queries and folders as well as for a single file.
void DialogScript::pushText(const QString& text) { push(DialogAnswer{.result = mrOk, .text = text}); }

void DialogScript::pushFiles(const QStringList& files) { push(DialogAnswer{.result = mrOk, .files = files}); }

void DialogScript::pushChecked(TModalResult result, bool checked)
{
    // For boxes with a check box; the plain push leaves the box's state alone.
    push(DialogAnswer{.result = result, .checked = checked});
}

// Answers still waiting; more than 0 at the end of a test means that fewer dialogs came up than
// were scripted.
int DialogScript::pending()
{
    std::lock_guard g(gLock);
    return static_cast<int>(gQueue.size());
}

// Drops both the waiting answers and the record of dialogs, so one test does not affect the next;
// clearAsked() keeps the answers.
void DialogScript::clear()
{
    std::lock_guard g(gLock);
    gQueue.clear();
    gAsked.clear();
}

QList<DialogRecord> DialogScript::asked()
{
    std::lock_guard g(gLock);
    // The copy is made under the lock, so the caller can read it while other dialogs are recorded.
    return gAsked;
}

void DialogScript::clearAsked()
{
    std::lock_guard g(gLock);
    gAsked.clear();
}

// Decides whether a dialog without a scripted answer gets its default result. The order of the
// tests is the order of precedence: KPX_HEADLESS wins over KPX_REAL_DIALOGS, and only then does
// the platform decide.
bool DialogScript::headless()
{
    if (!qEnvironmentVariableIsEmpty("KPX_HEADLESS") && qgetenv("KPX_HEADLESS") != "0") return true;
    // Widgets need a QApplication; with none, or with a console or plain GUI application object,
    // no dialog can be shown.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return true;
    // KPX_REAL_DIALOGS set (not "0"): every dialog without a scripted
    // answer is the real Qt dialog, on the offscreen platform too, where a
    // journey answers it on its widgets as a person does under a display.
    if (!qEnvironmentVariableIsEmpty("KPX_REAL_DIALOGS") && qgetenv("KPX_REAL_DIALOGS") != "0") return false;
    const QString platform = QGuiApplication::platformName();
    // These Qt platforms have no screen a person could answer on, so a dialog there would wait for
    // ever.
    return platform == QLatin1String("offscreen") || platform == QLatin1String("minimal");
}

} // namespace kx
