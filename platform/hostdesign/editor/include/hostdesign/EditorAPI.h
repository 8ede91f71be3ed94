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
#pragma once

#include "hostcore/Events.h"
#include "hostcore/Registrations.h"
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

struct TOTAEditPos {
    int Col = 1;  // 1-based
    int Line = 1; // 1-based
    bool operator==(const TOTAEditPos&) const = default;
};

struct IOTAEditView;
struct IOTAEditBuffer;

// Reads a buffer's text as it stood when the reader was made.
struct IOTAEditReader : IInterface {
    KX_INTERFACE(IOTAEditReader, IInterface, "{B97B9C0F-B296-11D0-9EC1-00A02457621F}");
    // Up to Count characters from Position on (fewer at the end of the
    // text, none outside it).
    virtual QString GetText(qsizetype Position, qsizetype Count) = 0;
    virtual qsizetype GetSize() = 0;
};

// The reader's byte view: the text as UTF-8.
struct IOTAEditReader110 : IOTAEditReader {
    KX_INTERFACE(IOTAEditReader110, IOTAEditReader, "{5E0B7A3C-91D4-4F28-A6E1-3C7D2B8F4A10}");
    // Copies up to Count bytes of the UTF-8 text from byte Position on into
    // Buffer and answers how many it gave (0 outside the text).
    virtual qsizetype GetTextBytes(qsizetype Position, char* Buffer, qsizetype Count) = 0;
    virtual qsizetype GetByteSize() = 0;
};

// One edit of a buffer: walks the original text from its start, copying,
// deleting and inserting; the result replaces the text as one undo step
// when the last reference to the writer goes.  A position behind the
// writer's current one copies or deletes nothing.
struct IOTAEditWriter : IInterface {
    KX_INTERFACE(IOTAEditWriter, IInterface, "{4A8D6E12-7C0B-4E35-9F21-B3D85C0A6E47}");
    virtual void CopyTo(qsizetype Position) = 0;
    virtual void DeleteTo(qsizetype Position) = 0;
    virtual void Insert(const QString& Text) = 0;
    // The writer's position in the original text.
    virtual qsizetype GetCurrentPos() = 0;
};

struct IOTAEditView : IInterface {
    KX_INTERFACE(IOTAEditView, IInterface, "{C9835E6C-F0A7-4908-916E-FEBE317D001E}");
    virtual IPtr<IOTAEditBuffer> GetBuffer() = 0;
    virtual TOTAEditPos GetCursorPos() = 0;
    virtual void SetCursorPos(const TOTAEditPos& Pos) = 0;
    virtual int GetTopRow() = 0;
    virtual int GetBottomRow() = 0;
    // Scrolls so that Row is the top row.
    virtual void SetTopRow(int Row) = 0;
    // The offset of a row and column (clamped into the text; a column past
    // the line's end gives the line's end).
    virtual qsizetype PosToOffset(const TOTAEditPos& Pos) = 0;
    virtual TOTAEditPos OffsetToPos(qsizetype Offset) = 0;
    // The editor's state of a line (0 for a plain line).
    virtual int GetLineState(int Line) = 0;
};

// A view's conversions between byte offsets into its buffer's UTF-8 text
// and its character offsets and positions (clamped into the text).  Each
// walks the text from its start: made for a caret, not for every character.
struct IOTAEditView110 : IOTAEditView {
    KX_INTERFACE(IOTAEditView110, IOTAEditView, "{A7C24E91-0B3F-4D6A-8E52-F1D9C3B60A21}");
    virtual qsizetype OffsetToByteOffset(qsizetype Offset) = 0;
    virtual qsizetype ByteOffsetToOffset(qsizetype ByteOffset) = 0;
    virtual qsizetype PosToByteOffset(const TOTAEditPos& Pos) = 0;
    virtual TOTAEditPos ByteOffsetToPos(qsizetype ByteOffset) = 0;
};

// A module's source editor: its file name, its views and a reader on its
// text (the reader answers IOTAEditReader110).
struct IOTASourceEditor : IInterface {
    KX_INTERFACE(IOTASourceEditor, IInterface, "{F3B86D27-4C19-4E0A-9D75-2A6E8C1B5F32}");
    virtual QString GetFileName() = 0;
    virtual int GetEditViewCount() = 0;
    virtual IPtr<IOTAEditView> GetEditView(int Index) = 0;
    virtual IPtr<IOTAEditReader> CreateReader() = 0;
};

struct IOTAEditBuffer : IInterface {
    KX_INTERFACE(IOTAEditBuffer, IInterface, "{EB968A3B-6E1E-4AF4-A4F0-5B5C7B2E3D11}");
    virtual QString GetFileName() = 0;
    virtual IPtr<IOTAEditReader> CreateReader() = 0;
    virtual IPtr<IOTAEditWriter> CreateUndoableWriter() = 0;
    virtual int GetLinesInBuffer() = 0;
    virtual int GetEditViewCount() = 0;
    virtual IPtr<IOTAEditView> GetEditView(int Index) = 0;
    virtual IPtr<IOTAEditView> GetTopView() = 0;
    // Takes back the last edit; false when there is none.
    virtual bool Undo() = 0;
    virtual bool IsModified() = 0;
};

// The host's editor services.
struct IOTAEditorServices : IInterface {
    KX_INTERFACE(IOTAEditorServices, IInterface, "{BE733055-5ED8-45B4-BAB1-19C46C237408}");
    // Null when no editor is open.
    virtual IPtr<IOTAEditBuffer> GetTopBuffer() = 0;
    virtual IPtr<IOTAEditView> GetTopView() = 0;
    virtual int GetEditBufferCount() = 0;
    // The identifier of the edit options that edit a file: the set whose
    // extensions hold the name's extension (ignoring case), else
    // "Kestrix.EditOptions.Default".
    virtual QString GetEditOptionsIDForFile(const QString& FileName) = 0;
};

// A key binding the editor's keyboard services can install.
enum TBindingType { btComplete = 0, btPartial = 1 };
struct IOTAKeyboardBinding : IOTANotifier {
    KX_INTERFACE(IOTAKeyboardBinding, IOTANotifier, "{F8CAF8D7-D263-11D2-ABD8-00C04FB16FB3}");
    virtual int GetBindingType() = 0;
    virtual QString GetDisplayName() = 0;
    virtual QString GetName() = 0;
    // Installs the binding's keys (the services object of the keyboard).
    virtual void BindKeyboard(const IPtr<IInterface>& BindingServices) = 0;
};

class TEditView;

// ---- blocks, the caret's edit position, character positions ----------------
//
// Edit positions count screen columns: a tab reaches the next multiple of
// the tab width, and the caret may stand beyond the end of its line.
// Character positions (TOTACharPos) count the bytes of the line's UTF-8
// form; "linear" positions are byte offsets into the buffer's UTF-8 text.

// Block styles: a normal (stream) block, and a column block.
enum TOTABlockType { btNormal = 0, btColumn = 2 };

// A view's selection.  Its start is its first column and row, its end the
// column just past its last character on its last row.
struct IOTAEditBlock : IInterface {
    KX_INTERFACE(IOTAEditBlock, IInterface, "{3E9A7C41-5B2D-4F80-A6C3-D81E0F72B594}");
    // Whether a selection exists.
    virtual bool GetIsValid() = 0;
    virtual int GetStyle() = 0;
    virtual void SetStyle(int Value) = 0;
    virtual int GetStartingColumn() = 0;
    virtual int GetStartingRow() = 0;
    virtual int GetEndingColumn() = 0;
    virtual int GetEndingRow() = 0;
    virtual QString GetText() = 0;
    // Drops the selection.
    virtual void Reset() = 0;
    // BeginBlock anchors a new block at the caret; Extend moves the caret
    // to a row and column and the block's far end with it; EndBlock closes
    // the block.
    virtual void BeginBlock() = 0;
    virtual void Extend(int NewRow, int NewCol) = 0;
    virtual void EndBlock() = 0;
    // The sync edit of the view (see TSyncEditManager).
    virtual bool GetSyncEditing() = 0;
    virtual void StartSyncEdit(const IPtr<IOTASyncEditPoints>& Points) = 0;
    virtual int AddSyncEditNotifier(const IPtr<IOTASyncEditNotifier>& Notifier) = 0;
    virtual void RemoveSyncEditNotifier(int Index) = 0;
};

// The view's caret.
struct IOTAEditPosition : IInterface {
    KX_INTERFACE(IOTAEditPosition, IInterface, "{9D50B2E6-1F47-4C3A-8E09-6A2C75F1D3B8}");
    // False when the row lies outside the text (the caret stays).
    virtual bool Move(int Row, int Col) = 0;
    virtual int GetRow() = 0;
    virtual int GetColumn() = 0;
};

// Syntax elements a view reports for a place of its text.
enum TOTASyntaxElement {
    atWhiteSpace = 0, // code, and white space between it
    atComment = 1,
    atString = 5,
    atCharacter = 10,
    atPreproc = 11,
    atIllegal = 14, // text of a file kind without syntax highlighting
};

struct IOTAEditView140 : IOTAEditView110 {
    KX_INTERFACE(IOTAEditView140, IOTAEditView110, "{B2F4E8A3-60C7-4D19-95AE-0C3D7B21F6E5}");
    // Converts between an edit position and a character position, in the
    // direction asked.  An edit position beyond its line's end gives the
    // line's end; one inside a tab gives the tab.
    virtual void ConvertPos(bool EdPosToCharPos, TOTAEditPos& EditPos, TOTACharPos& CharPos) = 0;
    // The linear position of a character position (its index clamped to
    // the line); -1 for a line outside the text.
    virtual qsizetype CharPosToPos(const TOTACharPos& CharPos) = 0;
    // The character position of a linear position (clamped into the text).
    virtual TOTACharPos PosToCharPos(qsizetype Pos) = 0;
    // The syntax element of the character at an edit position (the margin
    // is not part of the columns); 0 beyond the line's end.
    virtual int GetSyntaxElement(const TOTAEditPos& Pos) = 0;
    virtual IPtr<IOTAEditBlock> GetBlock() = 0;
    virtual IPtr<IOTAEditPosition> GetPosition() = 0;
};

// The host's own editor object behind a view.
struct INTAEditViewObject : IInterface {
    KX_INTERFACE(INTAEditViewObject, IInterface, "{F9D448F2-50BC-11D1-9FB5-0020AF3D82DA}");
    virtual TEditView* GetEditorObject() = 0;
};

// A buffer's read-only state: a read-only buffer refuses writers.
struct IOTAEditBuffer140 : IOTAEditBuffer {
    KX_INTERFACE(IOTAEditBuffer140, IOTAEditBuffer, "{0A6D93C5-E2B8-4F71-9C40-5B1E8D3A7F26}");
    virtual bool GetIsReadOnly() = 0;
    virtual void SetIsReadOnly(bool Value) = 0;
};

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
