// The interfaces of the host's source editors: edit buffers, readers and
// writers, edit views, blocks and the caret, the editor services, key
// bindings, and the sync edit's points and notifier.  Header-only; the
// host's buffer and view objects, kx::openEditor and the editor's registry
// are in hostdesign/EditorAPI.h, the sync edit's manager and template parser
// in hostdesign/SyncEdit.h (hostdesigneditor).
#pragma once

#include "hostdesign/ToolsIntf.h"
#include "rtl/Interfaces.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

struct TOTACharPos {
    int CharIndex = 0; // bytes of the line's UTF-8 form before the position
    int Line = 1;      // 1-based
    bool operator==(const TOTACharPos&) const = default;
};

struct IOTASyncEditPoint100 : IInterface {
    KX_INTERFACE(IOTASyncEditPoint100, IInterface, "{2D6A41C8-93E0-4F17-B5D2-7C08E1A3F6B4}");
    virtual int AddOffset(const TOTACharPos& Pos) = 0;
    // Later offsets move down.
    virtual void RemoveOffset(int Index) = 0;
    virtual int GetCount() = 0;
    virtual bool GetEditable() = 0;
    virtual QString GetHint() = 0;
    virtual QString GetName() = 0;
    virtual TOTACharPos GetOffset(int Index) = 0;
    virtual QString GetText() = 0;
    virtual void SetEditable(bool Value) = 0;
    virtual void SetHint(const QString& Value) = 0;
    virtual void SetName(const QString& Value) = 0;
    virtual void SetOffset(int Index, const TOTACharPos& Pos) = 0;
    virtual void SetText(const QString& Value) = 0;
};

struct IOTASyncEditPoint : IOTASyncEditPoint100 {
    KX_INTERFACE(IOTASyncEditPoint, IOTASyncEditPoint100, "{8B3E5F20-1A7C-4D96-A2E4-6F51C9B0D783}");
    virtual bool GetMultiLine() = 0;
    virtual void SetMultiLine(bool Value) = 0;
};

struct IOTASyncEditPoints : IInterface {
    KX_INTERFACE(IOTASyncEditPoints, IInterface, "{C71F0B2E-5D48-4A3B-9E16-04B8D2F7A95C}");
    virtual int AddPoint(const IPtr<IOTASyncEditPoint>& Point) = 0;
    virtual void RemovePoint(const IPtr<IOTASyncEditPoint>& Point) = 0;
    // Nil outside the list.
    virtual IPtr<IOTASyncEditPoint> GetPoints(int Index) = 0;
    virtual int GetCount() = 0;
};

// Events: OnPoint 0 the caret entered the point, 1 it left it, 2 the third
// point event; OnSyncEdit 0 the sync edit started, 1 it ended, 2 the third.
struct IOTASyncEditNotifier : IInterface {
    KX_INTERFACE(IOTASyncEditNotifier, IInterface, "{5EA09D3C-7B21-4F8E-B64A-D3C2918F0E67}");
    virtual void OnPoint(const IPtr<IOTASyncEditPoint>& Point, const IPtr<IOTASyncEditPoints>& Points, int Event) = 0;
    virtual void OnSyncEdit(const IPtr<IOTASyncEditPoints>& Points, int Event) = 0;
};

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
