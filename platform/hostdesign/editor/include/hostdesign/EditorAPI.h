// The host's source editors: edit buffers (the text of an open file, read
// through readers and changed through one writer per edit, each edit one
// undo step), edit views (top and bottom rows, the cursor, conversions
// between rows/columns and character offsets, line states), the editor
// services that answer the top view, and the editor's action lists.
//
// Positions: rows and columns of an edit view are 1-based; offsets are
// 0-based character offsets into the buffer's text (UTF-16 units, "\r\n"
// counting two).  Readers and writers hand out and take text as QString.
//
// The byte view: the same text as UTF-8, read at byte offsets through a
// reader's newer version (IOTAEditReader110), with a view's conversions
// between byte offsets and its character offsets and positions
// (IOTAEditView110).  A byte offset inside a character's encoding stands
// for that character; a character offset between the halves of a
// surrogate pair stands for the pair.  IOTASourceEditor is a module's
// editor: its file name, its views and a reader on its text.
//
//     auto buffer = kx::openEditor("/src/Shapes.pas", text);   // becomes the top buffer
//     auto view = buffer->GetTopView();
//     { auto w = buffer->CreateUndoableWriter(); w->CopyTo(10); w->DeleteTo(14); w->Insert("Draw"); }
//     buffer->Undo();                                          // the whole edit at once
//     buffer->Redo();                                          // and back again
//
// The interfaces are declared in hostdesign/EditorIntf.h (hostdesignapi);
// this header adds the host's buffers, views and their registry.
#pragma once

#include "hostcore/Events.h"
#include "hostcore/Registrations.h"
#include "hostdesign/EditorIntf.h"
#include "hostdesign/SyncEdit.h"
#include "hostdesign/ToolsAPI.h"
#include "loom/Actions.h"
#include "rtl/Export.h"
#include "rtl/Interfaces.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <limits>
#include <memory>
#include <utility>

// The option word of a view's editing kernel.
enum TEkOption : int {
    // While set, a caret move keeps the block.
    ekKeepBlock = 32,
    // Lines are filled optimally: OptimalLine turns the caret line's
    // leading tabs into blanks before an insertion computes columns.
    ekOptimalFill = 64,
    // While set, a caret move drops the block (unless ekKeepBlock is set).
    ekMoveDropsBlock = 512,
};

// The editing kernel of a view: its option word.
class HOSTDESIGN_EXPORT TEkView {
public:
    explicit TEkView(TEditView* View) : View(View) {}
    TEditView* const View;
    int Options = ekMoveDropsBlock;
    bool Has(int Option) const { return (Options & Option) != 0; }
};

// Deletes the view's block as one edit; the caret goes to its start.
HOSTDESIGN_EXPORT void DeleteBlock(TEkView& Kernel);
// Moves the caret (1-based line and edit column).
HOSTDESIGN_EXPORT void GotoLineCol(TEkView& Kernel, int Line, int Col, bool Center, bool Mark, bool Scroll);
// Rewrites the caret line's leading tabs as blanks (one edit, none when
// there is no tab).
HOSTDESIGN_EXPORT void OptimalLine(TEkView& Kernel);
// The token around the caret on its line: grown to the left over bytes of
// the line's UTF-8 form that LeftTest accepts and to the right over bytes
// RightTest accepts, at most Limit bytes each way.  Start and End are the
// token's edit positions (End just past it); Rect gets the token's columns
// (left, line, right, line).  Answers the token's text.
HOSTDESIGN_EXPORT QString RipEditorTokenRectBlock(TEditView* View, qsizetype Limit,
                                                  const std::function<bool(unsigned char)>& LeftTest,
                                                  const std::function<bool(unsigned char)>& RightTest, int Rect[4],
                                                  TOTAEditPos& Start, TOTAEditPos& End, bool Extend, int Mode);

// The host's buffer object (what openEditor answers).
class HOSTDESIGN_EXPORT TEditBuffer : public TInterfacedObject, public IOTAEditBuffer140 {
public:
    KX_INTERFACES(IOTAEditBuffer140)
    TEditBuffer(const QString& FileName, const QString& Text);
    ~TEditBuffer() override;

    QString GetFileName() override { return fileName_; }
    // Renames the buffer (a private buffer takes its page's name).
    void SetFileName(const QString& FileName) { fileName_ = FileName; }
    IPtr<IOTAEditReader> CreateReader() override;
    // One writer at a time: a second raises Exception while the first lives,
    // and so does a writer of a read-only buffer.
    IPtr<IOTAEditWriter> CreateUndoableWriter() override;
    int GetLinesInBuffer() override;
    int GetEditViewCount() override { return int(views_.size()); }
    IPtr<IOTAEditView> GetEditView(int Index) override;
    IPtr<IOTAEditView> GetTopView() override;
    // Takes back the last edit; it can be redone until a new edit is made.
    // The buffer counts as modified while an edit is left to undo.
    bool Undo() override;
    // Makes the last edit taken back again (a group as one step); false
    // when there is none, while a writer lives or an undo group is open.
    // The buffer is modified afterwards.
    bool Redo();
    // Whether Undo or Redo has a step to take.
    bool CanUndo() const { return !undo_.isEmpty(); }
    bool CanRedo() const { return !redo_.isEmpty(); }
    bool IsModified() override { return modified_; }
    void SetModified(bool Value) { modified_ = Value; }
    // Forgets every edit: nothing to undo or redo from here on.
    void ClearUndo();
    bool GetIsReadOnly() override { return readOnly_; }
    void SetIsReadOnly(bool Value) override { readOnly_ = Value; }

    const QString& Text() const { return text_; }
    // Replaces the whole text as one edit (what typing amounts to).
    void SetText(const QString& Text);
    // Replaces Count characters at Offset as one edit.
    void Replace(qsizetype Offset, qsizetype Count, const QString& Text);
    // Edits between these two (nested pairs count once) become one undo
    // step.  Every Begin needs its End, also when an edit raises.
    void BeginUndoGroup();
    void EndUndoGroup();
    // A further view on the buffer; the first is made with the buffer.
    IPtr<TEditView> AddView();
    TEditView* View(int Index) const;
    // The start offset of a 1-based line; -1 past the last line.  Lines
    // are found as far as asked (an edit near the top costs little).
    qsizetype LineStart(int Line);
    // The 1-based line of an offset.
    int LineOf(qsizetype Offset);
    // The text as UTF-8 (made once per version of the text).
    QByteArray Utf8();
    // The UTF-8 offset of a text offset and back, clamped to the text; a
    // surrogate pair is never split.  Both walk at most one line: the UTF-8
    // line starts are kept with the line starts.
    qsizetype ByteOffsetOf(qsizetype Offset);
    qsizetype OffsetOfByte(qsizetype ByteOffset);
    // The UTF-8 start of a 1-based line (-1 past the last line), the line
    // holding a UTF-8 offset, and one line's UTF-8 bytes without its break.
    qsizetype LineByteStart(int Line);
    int LineOfByte(qsizetype ByteOffset);
    QByteArray LineUtf8(int Line);
    // The UTF-8 form of one version of the text, shared with the readers
    // made on it; each change starts a new one.
    struct Utf8Slot;

    // Sent after each change with the first changed line (1-based).
    TMulticastEvent<int> Changed;
    // Sent when the caret of one of the buffer's views goes to another
    // column, and to another line (the view is the argument; a move to
    // another line and column sends both, the column first).
    TMulticastEvent<TEditView*> CaretColChanged;
    TMulticastEvent<TEditView*> CaretLineChanged;

private:
    friend class TEditWriterImpl;
    void applyEdit(qsizetype Offset, qsizetype OldLength, const QString& NewText);
    // Finds line starts until Line is known or Offset (or the UTF-8 offset
    // Byte) passed, or the end.
    void scanLines(int Line, qsizetype Offset, qsizetype Byte = std::numeric_limits<qsizetype>::max());
    // The text offsets of one line without its break.
    std::pair<qsizetype, qsizetype> lineSpan(int Line);
    void forgetLinesFrom(qsizetype Offset);
    QString fileName_;
    QString text_;
    QList<qsizetype> lineStarts_{0};     // a known prefix of the line starts
    QList<qsizetype> lineByteStarts_{0}; // the same starts as UTF-8 offsets
    bool linesComplete_ = false;
    bool modified_ = false;
    bool readOnly_ = false;
    // An edit's undo: the text it replaced at Offset and the length of
    // what it put there.
    struct UndoStep {
        qsizetype Offset;
        QString OldText;
        qsizetype NewLength;
    };
    QList<UndoStep> undo_;
    QList<UndoStep> redo_; // the steps Undo took back, the last taken last
    UndoStep revert(const UndoStep& Step);
    int groupDepth_ = 0;
    qsizetype groupFirstStep_ = 0;
    QString groupText_;
    bool writing_ = false;
    QList<IPtr<TEditView>> views_;
    std::shared_ptr<Utf8Slot> utf8_; // made on demand per version
    std::shared_ptr<Utf8Slot> utf8Slot();
    void textChanged();
};

class HOSTDESIGN_EXPORT TEditView : public TInterfacedObject, public IOTAEditView140, public INTAEditViewObject {
public:
    KX_INTERFACES(IOTAEditView140, INTAEditViewObject)
    explicit TEditView(TEditBuffer* Buffer, int Rows = 40);
    ~TEditView() override;

    IPtr<IOTAEditBuffer> GetBuffer() override;
    TOTAEditPos GetCursorPos() override { return cursor_; }
    void SetCursorPos(const TOTAEditPos& Pos) override;
    int GetTopRow() override { return top_; }
    int GetBottomRow() override { return top_ + rows_ - 1; }
    void SetTopRow(int Row) override;
    qsizetype PosToOffset(const TOTAEditPos& Pos) override;
    TOTAEditPos OffsetToPos(qsizetype Offset) override;
    int GetLineState(int Line) override { return lineStates_.value(Line, 0); }
    qsizetype OffsetToByteOffset(qsizetype Offset) override;
    qsizetype ByteOffsetToOffset(qsizetype ByteOffset) override;
    qsizetype PosToByteOffset(const TOTAEditPos& Pos) override;
    TOTAEditPos ByteOffsetToPos(qsizetype ByteOffset) override;
    void ConvertPos(bool EdPosToCharPos, TOTAEditPos& EditPos, TOTACharPos& CharPos) override;
    qsizetype CharPosToPos(const TOTACharPos& CharPos) override;
    TOTACharPos PosToCharPos(qsizetype Pos) override;
    int GetSyntaxElement(const TOTAEditPos& Pos) override;
    IPtr<IOTAEditBlock> GetBlock() override;
    IPtr<IOTAEditPosition> GetPosition() override;
    TEditView* GetEditorObject() override { return this; }

    TEkView& Kernel() { return kernel_; }
    TEditBuffer* Buffer() const { return buffer_; }
    // The selection, in edit positions (From may lie after To).
    void Select(const TOTAEditPos& From, const TOTAEditPos& To, int Style = btNormal);
    void ClearBlock();
    // The edit position of a character offset (tabs expanded).
    TOTAEditPos OffsetToEditPos(qsizetype Offset);
    // Types at the caret as the user does: Backspaces characters before the
    // caret go, then Text is inserted (blanks fill up to a caret beyond the
    // line's end), one edit.  In a running sync edit, typing inside an
    // editable point changes every occurrence of the point alike; typing
    // elsewhere ends the sync edit first.
    void TypeText(const QString& Text, int Backspaces = 0);
    // Gives the view's edit control the focus.
    void SetFocus();
    int FocusRequests() const { return focusRequests_; }
    TMulticastEvent<> FocusRequested;

    void SetRows(int Rows);
    int Rows() const { return rows_; }
    void SetLineState(int Line, int State);
    // Sent when the top row changes.
    TMulticastEvent<> Scrolled;
    // The buffer drops its views when it closes.
    void Detach() { buffer_ = nullptr; }

private:
    TEditBuffer* buffer_;
    TOTAEditPos cursor_;
    int top_ = 1;
    int rows_;
    QHash<int, int> lineStates_;
    TEkView kernel_{this};
    friend class TEditBlockImpl;
    struct Block {
        bool valid = false;
        bool open = false; // between BeginBlock and EndBlock
        int style = btNormal;
        TOTAEditPos anchor, end;
    } block_;
    int focusRequests_ = 0;
};

// A module's editor over an edit buffer: its views are the buffer's, its
// file name the module's (the buffer's unless another is given).
class HOSTDESIGN_EXPORT TSourceEditor : public TInterfacedObject, public IOTASourceEditor {
public:
    KX_INTERFACES(IOTASourceEditor)
    explicit TSourceEditor(const IPtr<TEditBuffer>& Buffer, const QString& FileName = QString());
    QString GetFileName() override { return fileName_; }
    int GetEditViewCount() override;
    IPtr<IOTAEditView> GetEditView(int Index) override;
    IPtr<IOTAEditReader> CreateReader() override;

private:
    IPtr<TEditBuffer> buffer_;
    QString fileName_;
};

namespace kx {

// Up to Count bytes of the buffer's UTF-8 text from byte Position on.
HOSTDESIGN_EXPORT QByteArray readBytes(TEditBuffer* Buffer, qsizetype Position, qsizetype Count);

// Opens an editor on a file's text: the new buffer (with one view) becomes
// the top buffer, and EditorOpened is sent.
HOSTDESIGN_EXPORT IPtr<TEditBuffer> openEditor(const QString& FileName, const QString& Text);
// Closes it (EditorClosing first); the next newest becomes the top buffer.
HOSTDESIGN_EXPORT void closeEditor(const IPtr<TEditBuffer>& Buffer);
HOSTDESIGN_EXPORT void closeAllEditors();
// Brings an open buffer to the top.
HOSTDESIGN_EXPORT void bringEditorToFront(const IPtr<TEditBuffer>& Buffer);
HOSTDESIGN_EXPORT QList<IPtr<TEditBuffer>> openEditors();
// A private buffer: an editor's text that is never saved and never listed
// among the open files (openEditors, the top buffer), for an editor a
// package shows itself.  The host knows it until it is closed (its error
// marks live as long); EditorOpened and EditorClosing are not sent.
HOSTDESIGN_EXPORT IPtr<TEditBuffer> newPrivateBuffer(const QString& FileName);
HOSTDESIGN_EXPORT void closePrivateBuffer(const IPtr<TEditBuffer>& Buffer);
HOSTDESIGN_EXPORT QList<IPtr<TEditBuffer>> privateBuffers();
HOSTDESIGN_EXPORT TMulticastEvent<TEditBuffer*>& EditorOpened();
HOSTDESIGN_EXPORT TMulticastEvent<TEditBuffer*>& EditorClosing();
// Sent for each view made after its buffer was opened.
HOSTDESIGN_EXPORT TMulticastEvent<TEditView*>& EditViewCreated();

// The editor's edit-option sets, each an identifier and the file-name
// extensions (without the dot) it edits.
struct EditOptionsSet {
    QString id;
    QStringList extensions;
};
HOSTDESIGN_EXPORT QList<EditOptionsSet> editOptionsSets();
// The extensions of an edit-option set (the environment options' list for
// a type id); empty for an unknown id.
HOSTDESIGN_EXPORT QStringList GetExtensionsForTypeID(const QString& ID);
// Whether a file name ends in "." and one of the extensions (without their
// dots, compared without case); a name without an extension matches none.
HOSTDESIGN_EXPORT bool MatchExtensions(const QString& FileName, const QStringList& Extensions);

// The editor's settings among the environment options.
struct EditorEnvironmentOptions {
    int BlockIndent = 2;                // blanks of one indentation step
    bool CodeTemplateCompletion = true; // template keys expand templates
    bool AutoCompleteTemplates = true;  // the automatic key does too
    int TabWidth = 8;
    // The editors' insert state (false: overwrite), shared by every editor
    // of the host.
    bool InsertMode = true;
};
HOSTDESIGN_EXPORT EditorEnvironmentOptions& editorEnvironmentOptions();
// The edit-options identifier for a file (IOTAEditorServices' answer).
HOSTDESIGN_EXPORT QString editOptionsIDForFile(const QString& FileName);

// The syntax element of a text at a character offset, for the files of one
// edit-options set.  The editor knows C-family text ("Kestrix.EditOptions.C",
// ".C#", ".JavaScript"); other sources are added (the newest wins); a set
// without one answers atIllegal.
using SyntaxElementSource = std::function<int(const QString& Text, qsizetype Offset)>;
[[nodiscard]] HOSTDESIGN_EXPORT RegistrationHandle addSyntaxElementSource(const QString& EditOptionsID,
                                                                          SyntaxElementSource Source);
HOSTDESIGN_EXPORT int syntaxElementAt(const QString& EditOptionsID, const QString& Text, qsizetype Offset);
// The element of C-family text (comments, strings, characters, preprocessor
// lines).
HOSTDESIGN_EXPORT int cFamilySyntaxElement(const QString& Text, qsizetype Offset);

// The editor services object (what the IDE services object answers for
// IOTAEditorServices).
HOSTDESIGN_EXPORT HResult queryEditorHostServices(const TGUID& iid, void** obj);

// An action list registered with the editor (its key bindings and the
// editor's context menu take the actions).
struct EditorActionList {
    TActionList* list = nullptr;
    int first = 0, second = 0;
    QList<int> states;
    QString category;
    quint64 serial = 0; // of the registration, for its handle
};
} // namespace kx

// The editor buffers' registration of a package's action list: two numbers
// of the host's, the editor states the actions apply in, the category.
HOSTDESIGN_EXPORT void RegisterActionList(TActionList* List, int A, int B, const QList<int>& States,
                                          const QString& Category);
HOSTDESIGN_EXPORT void UnregisterActionList(TActionList* List);
namespace kx {
HOSTDESIGN_EXPORT QList<EditorActionList> editorActionLists();
// RegisterActionList, held by a handle that takes away only its own
// registration, not the list's registration made again since.
[[nodiscard]] HOSTDESIGN_EXPORT RegistrationHandle addActionList(TActionList* List, int A, int B,
                                                                 const QList<int>& States, const QString& Category);
} // namespace kx
