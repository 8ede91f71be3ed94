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
#pragma once

#include "hostcore/Events.h"
#include "hostcore/Registrations.h"
#include "hostdesign/ToolsAPI.h"
#include "loom/Actions.h"
#include "rtl/Export.h"
#include "rtl/Interfaces.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

struct TOTAEditPos {
    int Col = 1;   // 1-based
    int Line = 1;  // 1-based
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

// The host's buffer object (what openEditor answers).
class HOSTDESIGN_EXPORT TEditBuffer : public TInterfacedObject, public IOTAEditBuffer {
public:
    KX_INTERFACES(IOTAEditBuffer)
    TEditBuffer(const QString& FileName, const QString& Text);
    ~TEditBuffer() override;

    QString GetFileName() override { return fileName_; }
    IPtr<IOTAEditReader> CreateReader() override;
    // One writer at a time: a second raises Exception while the first lives.
    IPtr<IOTAEditWriter> CreateUndoableWriter() override;
    int GetLinesInBuffer() override;
    int GetEditViewCount() override { return int(views_.size()); }
    IPtr<IOTAEditView> GetEditView(int Index) override;
    IPtr<IOTAEditView> GetTopView() override;
    bool Undo() override;
    bool IsModified() override { return modified_; }

    const QString& Text() const { return text_; }
    // Replaces the whole text as one edit (what typing amounts to).
    void SetText(const QString& Text);
    // Replaces Count characters at Offset as one edit.
    void Replace(qsizetype Offset, qsizetype Count, const QString& Text);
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
    // The UTF-8 form of one version of the text, shared with the readers
    // made on it; each change starts a new one.
    struct Utf8Slot;

    // Sent after each change with the first changed line (1-based).
    TMulticastEvent<int> Changed;

private:
    friend class TEditWriterImpl;
    void applyEdit(qsizetype Offset, qsizetype OldLength, const QString& NewText);
    // Finds line starts until Line is known or Offset passed (or the end).
    void scanLines(int Line, qsizetype Offset);
    void forgetLinesFrom(qsizetype Offset);
    QString fileName_;
    QString text_;
    QList<qsizetype> lineStarts_{0};  // a known prefix of the line starts
    bool linesComplete_ = false;
    bool modified_ = false;
    // An edit's undo: the text it replaced at Offset and the length of
    // what it put there.
    struct UndoStep {
        qsizetype Offset;
        QString OldText;
        qsizetype NewLength;
    };
    QList<UndoStep> undo_;
    bool writing_ = false;
    QList<IPtr<TEditView>> views_;
    std::shared_ptr<Utf8Slot> utf8_;
    void textChanged();
};

class HOSTDESIGN_EXPORT TEditView : public TInterfacedObject, public IOTAEditView110 {
public:
    KX_INTERFACES(IOTAEditView110)
    explicit TEditView(TEditBuffer* Buffer, int Rows = 40);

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
HOSTDESIGN_EXPORT void RegisterActionList(TActionList* List, int A, int B, const QList<int>& States, const QString& Category);
HOSTDESIGN_EXPORT void UnregisterActionList(TActionList* List);
namespace kx {
HOSTDESIGN_EXPORT QList<EditorActionList> editorActionLists();
// RegisterActionList, held by a handle that takes away only its own
// registration, not the list's registration made again since.
[[nodiscard]] HOSTDESIGN_EXPORT RegistrationHandle addActionList(TActionList* List, int A, int B, const QList<int>& States,
                                                                 const QString& Category);
} // namespace kx
