// Message boxes and standard dialogs.
//
// Every message box, input query, file dialog and folder choice of the
// system passes through one dialog service:
//
// - Tests script the answers: kx::DialogScript holds a queue of answers,
//   taken one per dialog in the order the dialogs come, and records every
//   dialog that was asked (kind, caption, text, buttons, answer).
// - A dialog that offers a single button (ShowMessage, MessageDlg with only
//   OK) takes no scripted answer; it is recorded and answers that button.
// - Without a scripted answer on a headless host (no QApplication, the Qt
//   platform "offscreen" or "minimal", or KPX_HEADLESS set) a dialog never
//   blocks: it answers the default (Cancel when offered, else No, else OK;
//   false and nothing chosen for queries and file dialogs) and records that.
// - Otherwise the Qt dialog is shown (on the GUI thread).
//
// With KPX_LOG_STDERR set (not "0"), dialogs answered without a person are
// written to stderr as well.
#pragma once

#include "loom/Component.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QDialog;
class QFileDialog;
class QWidget;

enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };

enum TMsgDlgBtn : unsigned {
    mbYes = 1u << 0,
    mbNo = 1u << 1,
    mbOK = 1u << 2,
    mbCancel = 1u << 3,
    mbAbort = 1u << 4,
    mbRetry = 1u << 5,
    mbIgnore = 1u << 6,
    mbAll = 1u << 7,
    mbNoToAll = 1u << 8,
    mbYesToAll = 1u << 9,
    mbHelp = 1u << 10,
    mbClose = 1u << 11,
};
using TMsgDlgButtons = unsigned;
inline constexpr TMsgDlgButtons mbYesNo = mbYes | mbNo;
inline constexpr TMsgDlgButtons mbYesNoCancel = mbYes | mbNo | mbCancel;
inline constexpr TMsgDlgButtons mbOKCancel = mbOK | mbCancel;
inline constexpr TMsgDlgButtons mbAbortRetryIgnore = mbAbort | mbRetry | mbIgnore;

// Modal results.
using TModalResult = int;
inline constexpr TModalResult mrNone = 0;
inline constexpr TModalResult mrOk = 1;
inline constexpr TModalResult mrCancel = 2;
inline constexpr TModalResult mrAbort = 3;
inline constexpr TModalResult mrRetry = 4;
inline constexpr TModalResult mrIgnore = 5;
inline constexpr TModalResult mrYes = 6;
inline constexpr TModalResult mrNo = 7;
inline constexpr TModalResult mrClose = 8;
inline constexpr TModalResult mrHelp = 9;
inline constexpr TModalResult mrAll = 12;
inline constexpr TModalResult mrNoToAll = 13;
inline constexpr TModalResult mrYesToAll = 14;

// The modal result of a button.
LOOM_EXPORT TModalResult ModalResultOf(TMsgDlgBtn button);

// Shows a message box; answers the modal result of the button chosen.
// `defaultButton` 0 lets the box choose (the first offered button).
LOOM_EXPORT TModalResult MessageDlg(const QString& msg, TMsgDlgType type, TMsgDlgButtons buttons, int helpCtx = 0,
                                    TMsgDlgBtn defaultButton = TMsgDlgBtn(0));
// The same with a caption of its own (a task dialog's title).
LOOM_EXPORT TModalResult TaskMessageDlg(const QString& caption, const QString& msg, TMsgDlgType type,
                                        TMsgDlgButtons buttons, int helpCtx = 0);
// A message box with a check box below the buttons (the caption, for
// example "Don't show this message again.", initially as `checked`); on
// return `checked` holds the box's final state.  Scripted answers may set
// the state (DialogAnswer::checked); unscripted and headless it stays.
LOOM_EXPORT TModalResult MessageDlgCheck(const QString& msg, TMsgDlgType type, TMsgDlgButtons buttons,
                                         const QString& checkCaption, bool& checked, int helpCtx = 0);
// Shows a form of the system modally (the form's own buttons end it with
// QDialog::done(modal result); a plain reject answers mrCancel).  Scripted
// answers run their onForm on the form, press the named button when they
// name one (the form's handler gives the result), else close it with their result;
// headless and unscripted it answers mrCancel.  The record holds the
// form's window title and the help context.
LOOM_EXPORT TModalResult ShowModalForm(QDialog* form, int helpCtx = 0);
// A plain message with an OK button.
LOOM_EXPORT void ShowMessage(const QString& msg);
// At a screen position (-1, -1: the default position).
LOOM_EXPORT void ShowMessagePos(const QString& msg, int x, int y);
// Asks for one line of text; true with `value` changed when accepted.
LOOM_EXPORT bool InputQuery(const QString& caption, const QString& prompt, QString& value);
// Folder choice starting at `directory`; true with `directory` set when chosen.
LOOM_EXPORT bool SelectDirectory(const QString& caption, const QString& root, QString& directory);

// The host's ordered folder-list dialog: the ";"-separated folders of
// `paths` shown as a list the user can add to, replace in, delete from and
// reorder (an entry that names no folder is marked).  True with `paths`
// set to the edited list when accepted.  Scripted answers give the new
// list as their text (unset: the list as it was).
LOOM_EXPORT bool DirListDialog(const QString& caption, const QString& description, QString& paths);
// The host's texts for that dialog: its caption, the description pattern
// (%s: what the folders are for) and the word for library folders.
LOOM_EXPORT extern const QString sDirListCaption;
LOOM_EXPORT extern const QString sDirListDescription;
LOOM_EXPORT extern const QString sDirListLibraryWord;

// Open and save dialogs.  Filter: "Text files (*.txt)|*.txt|All files|*"
// pairs of description and ';'-separated masks.
class LOOM_EXPORT TOpenDialog : public TComponent {
public:
    explicit TOpenDialog(TComponent* owner = nullptr) : TComponent(owner) {}
    QString Title;
    QString Filter;
    int FilterIndex = 1; // 1-based; after Execute the filter chosen
    QString InitialDir;
    QString FileName;
    QString DefaultExt;
    bool AllowMultiSelect = false;
    QStringList Files; // the chosen files after Execute
    // True when files were chosen; FileName is the first.
    virtual bool Execute();

    // An extra panel below the file controls (not owned; the dialog shows
    // it, then gives it back).  With a panel, OnShow runs when the dialog
    // shows, OnSelectionChange when the current file changes, and OnCanClose
    // before the dialog closes on a file (false keeps it open).  A scripted
    // answer runs OnShow, then its onForm on the panel (the person's choice
    // there), then OnSelectionChange with the first file; OnCanClose refusing
    // it cancels the dialog.
    QWidget* ExtraPanel = nullptr;
    std::function<void()> OnShow;
    std::function<void(const QString& File)> OnSelectionChange;
    std::function<bool(const QString& File)> OnCanClose;
    // While the dialog shows: the file name in its name box (with its
    // folder); else FileName.
    QString CurrentFileName() const;

private:
    QFileDialog* FShown = nullptr;
};

class LOOM_EXPORT TSaveDialog : public TOpenDialog {
public:
    using TOpenDialog::TOpenDialog;
    bool OverwritePrompt = true;
    bool Execute() override;
};

namespace kx {

enum class DialogKind { Message, InputQuery, OpenFile, SaveFile, SelectDirectory, Form, DirList };

// One scripted answer.  `result` is the modal result (mrOk or mrYes accept
// a query or file dialog; anything else cancels it); `text` replaces the
// value of an input query or names the folder or file chosen; `files`
// names the files of a multi-select open dialog; `checked` sets the check
// box of a message box that has one (unset leaves it as it was).
struct DialogAnswer {
    TModalResult result = mrOk;
    std::optional<QString> text{};
    QStringList files{};
    std::optional<bool> checked{};
    // For a modal form: run on the form before it closes with `result`
    // (what a person does in it: ticking boxes, choosing entries).
    std::function<void(QWidget* form)> onForm{};
    // For a modal form: after onForm, click the form's buttons (push,
    // radio or check buttons) with these object names or captions
    // (ignoring "&") in order, as a person would, until one ends the form
    // with the result its own handler gives.  A button that is missing or
    // disabled is passed over; when none ends the form, `result` does.
    QStringList press{};
    // For a file dialog: the filter the person picks (1-based); unset keeps
    // the dialog's FilterIndex.
    std::optional<int> filterIndex{};
};

// What a dialog asked and what it was answered.
struct DialogRecord {
    DialogKind kind = DialogKind::Message;
    QString caption;
    QString text; // message or prompt
    TMsgDlgType type = mtInformation;
    TMsgDlgButtons buttons = 0;
    int helpContext = 0;
    QString value; // initial value, folder or file name
    QString filter;
    TModalResult result = mrNone;
    QString answerText;      // value, folder or file chosen
    QString checkBoxCaption; // a message box's check box, empty when none
    bool checked = false;    // its final state
    bool scripted = false;   // answered from the script
    bool shown = false;      // shown to a person
};

class LOOM_EXPORT DialogScript {
public:
    static void push(TModalResult result);
    static void push(const DialogAnswer& answer);
    // Accepts a query, file or folder dialog with that text.
    static void pushText(const QString& text);
    static void pushFiles(const QStringList& files);
    // Answers a message box with `result` and sets its check box.
    static void pushChecked(TModalResult result, bool checked);
    static int pending();
    // Forgets the queued answers and the records.
    static void clear();
    static QList<DialogRecord> asked();
    static void clearAsked();
    // True when dialogs cannot be shown to a person.
    static bool headless();
};

} // namespace kx
