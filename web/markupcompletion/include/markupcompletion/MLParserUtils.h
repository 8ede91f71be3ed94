// What every markup parse and schema table of markup completion needs: the
// text source of a parse (TMLBufferProducer, seen as IMLBufferProducer), the
// 8-bit name hash of every 256-bucket table, the schema file of a public
// identifier or file reference, a few small predicates, and the interfaces of
// the markup tag and attribute model (IOTAML..., classes in MLParserTags.h).
//
// Offsets handed out by a producer and stamped on the model's objects are
// byte offsets into the UTF-8 text of the document.
//
//     IPtr<IMLBufferProducer> p(new TMLBufferProducer(view, 0));
//     while (p->FillBuffer())
//         for (const char* c = p->BufferAtOffset(0); *c; ++c) ... p->BufferOffset(c) ...
#pragma once

#include "markupcompletion/Export.h"

#include "hostdesign/EditorIntf.h"
#include "rtl/Interfaces.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringView>

#include <cstdint>

class QIODevice;

// The kind of markup file being completed; it chooses the default schema.
enum TKibitzMode { kmHTML, kmXSL, kmWML, kmResX, kmXML };

// The case in which tag names are emitted; tcNormal keeps the schema's.
enum TTagCase { tcNormal, tcLowerCase, tcUpperCase };

// Texts of the class column of the completion list (two trailing blanks).
inline const QString sMLElement = QStringLiteral("Element  ");
inline const QString sMLAttribute = QStringLiteral("Attribute  ");

// ---- the text source of a parse -------------------------------------------------

// A parse reads the source in fills; each fill is followed by a NUL.  Eof()
// is the interface's EOF operation (EOF is a C macro): true while the most
// recent fill delivered data, false before the first fill and after a fill
// that found nothing more.  The markup parser relies on exactly this value.
struct IMLBufferProducer : IInterface {
    KX_INTERFACE(IMLBufferProducer, IInterface, "{D60B4BB1-E995-4135-807F-4120C250E14A}");
    virtual bool FillBuffer() = 0;
    virtual bool Eof() = 0;
    // The source offset of a byte of the current fill.
    virtual int BufferOffset(const char* P) = 0;
    // The address of a byte of the current fill; null at or past its end.
    virtual const char* BufferAtOffset(int Index) = 0;
    virtual QString GetFilename() = 0;
};

struct IMLBufferProducerInternal : IMLBufferProducer {
    KX_INTERFACE(IMLBufferProducerInternal, IMLBufferProducer, "{E6C5FFD2-9355-466A-9BDE-1914051626DB}");
    // The view read; null for a stream and for a source editor read directly.
    virtual IPtr<IOTAEditView> GetEditView() = 0;
    // The bytes left to read from the start offset on when the source
    // knows them, else -1: room for the text can be made once.
    virtual qsizetype SizeHint() = 0;
    // The bytes left to read when the source holds them in one block (a
    // buffer), shared rather than read in fills; null otherwise.  Their
    // offsets count as the fills' would.
    virtual QByteArray HeldText() = 0;
};

// Reads an edit view, a source editor or a stream in fills of at most
// 16,384 bytes, each cut back after its last blank so that no token is
// split; a run of 16,384 bytes without a blank is delivered whole.
class MARKUPCOMPLETION_EXPORT TMLBufferProducer : public TInterfacedObject, public IMLBufferProducerInternal {
public:
    KX_INTERFACES(IMLBufferProducerInternal)
    static constexpr int BufferSize = 16384;

    // Reads the view's edit buffer from byte StartOffset; offsets count
    // from the start of the text.
    TMLBufferProducer(const IPtr<IOTAEditView>& EditView, int StartOffset);
    // Reads the editor's first view whose buffer has the editor's file name
    // (compared without case), else the editor itself.
    TMLBufferProducer(const IPtr<IOTASourceEditor>& SourceEditor, int StartOffset);
    // Reads the stream (not owned) from StartOffset; offsets count from
    // there, so the first byte delivered has offset 0.
    TMLBufferProducer(QIODevice* Stream, int StartOffset, const QString& FileName);

    bool FillBuffer() override;
    bool Eof() override { return FEOF; }
    int BufferOffset(const char* P) override;
    const char* BufferAtOffset(int Index) override;
    QString GetFilename() override { return FFilename; }
    IPtr<IOTAEditView> GetEditView() override { return FEditView; }
    qsizetype SizeHint() override;
    QByteArray HeldText() override;
    // A new reader on the view's buffer or the editor; null for a stream.
    IPtr<IOTAEditReader> CreateReader();

private:
    bool FEOF = false;
    IPtr<IOTAEditView> FEditView;
    IPtr<IOTASourceEditor> FSourceEditor;
    QIODevice* FStream = nullptr;
    int FBufSize = 0;
    int FCurrentPos = 0;
    char FBuffer[BufferSize + 1] = {};
    QString FFilename;
};

// ---- free routines --------------------------------------------------------------

// The sum of the characters, each with bit $20 set, kept in 8 bits: upper and
// lower case ASCII letters hash alike, both overloads agree on ASCII text,
// and the empty string hashes to 0.
MARKUPCOMPLETION_EXPORT int Hash(QStringView S);
MARKUPCOMPLETION_EXPORT int Hash(QByteArrayView S);
// Hash(S.toLower()), without the lowered copy where S is ASCII.
MARKUPCOMPLETION_EXPORT int LowerHash(QStringView S);

// The markup schema folder, "schemas" in the host's root folder, with a
// closing separator.
MARKUPCOMPLETION_EXPORT QString MarkupSchemaFolder();
// The schema file of a public identifier (case-sensitive table), a file
// reference (its last path component, split at "/" and "\") or an empty
// name (the mode's default schema) in the markup schema folder.
MARKUPCOMPLETION_EXPORT QString GetSchemaFileName(const QString& Source, TKibitzMode Mode);
// False for a DTD keyword (case-sensitive); true for any name of at most one
// character.
MARKUPCOMPLETION_EXPORT bool IdentIsNotDTDType(const QString& Name);
// True for the editor markers "uri..." and "color..." in any case.
MARKUPCOMPLETION_EXPORT bool IdentIsAttributeEditor(const QString& Entry);
// The next number of a process-wide counter; the first is 0.
MARKUPCOMPLETION_EXPORT int NewID();

// ---- the markup tag and attribute model -----------------------------------------

enum IOTAMLTagFlag : std::uint8_t { tfGlobal, tfASPDirective };
// A set of IOTAMLTagFlag in one byte (bit 1 << flag).
using IOTAMLTagFlags = std::uint8_t;
constexpr IOTAMLTagFlags TagFlag(IOTAMLTagFlag F) { return IOTAMLTagFlags(1u << F); }

struct IOTAMLTagAttribute;

struct IOTAMLMarkupPos : IInterface {
    KX_INTERFACE(IOTAMLMarkupPos, IInterface, "{99BCE3A1-BF8F-40FD-8B3F-B6707BAE0561}");
    virtual int GetID() = 0;
    virtual int GetOffsetEnd() = 0;
    virtual int GetOffsetStart() = 0;
    virtual void SetOffsetEnd(int Value) = 0;
    virtual void SetOffsetStart(int Value) = 0;
};

struct IOTAMLTag : IOTAMLMarkupPos {
    KX_INTERFACE(IOTAMLTag, IOTAMLMarkupPos, "{CE942B07-4A6C-4243-BE19-482490827D5E}");
    virtual IPtr<IOTAMLTagAttribute> GetAttribute(int Index) = 0;
    virtual int GetStartIndex() = 0;
    virtual bool GetRequiresClosingTag() = 0;
    virtual bool GetRequiresOpeningTag() = 0;
    virtual IPtr<IOTAMLTag> GetTags(int Index) = 0;
    virtual int GetTagCount() = 0;
    virtual int GetPureTagCount() = 0;
    virtual int GetAttributeCount() = 0;
    virtual QString GetName() = 0;
    virtual bool GetEmpty() = 0;
    virtual QString GetEntityName(int Index) = 0;
    virtual int GetEntityCount() = 0;
    virtual bool GetAny() = 0;
    virtual bool GetIsChild() = 0;
    virtual void SetIsChild(bool Value) = 0;
    virtual QString GetFilter() = 0;
    virtual void SetFilter(const QString& Value) = 0;
    virtual IPtr<IOTAMLTagAttribute> FindAttribute(const QString& Name) = 0;
    virtual int FindSymbol(const QString& Prefix) = 0;
    virtual bool GetShowAttributes() = 0;
    virtual void SetShowAttributes(bool Value) = 0;
    virtual void AlphaSort() = 0;
    virtual void ClearTags() = 0;
    virtual void ClearAttrs() = 0;
    virtual void AddTag(const IPtr<IOTAMLTag>& Tag) = 0;
    virtual bool RemoveTag(const IPtr<IOTAMLTag>& Tag) = 0;
    virtual void AddAttribute(const IPtr<IOTAMLTagAttribute>& Attribute) = 0;
    virtual IPtr<IOTAMLTagAttribute> RemoveAttribute(const QString& Name) = 0;
    virtual IPtr<IOTAMLTag> LookupTag(const QString& Name) = 0;
    virtual IOTAMLTagFlags GetFlags() = 0;
    virtual void SetFlags(IOTAMLTagFlags Value) = 0;
};

struct IOTAMLNamedTag : IOTAMLTag {
    KX_INTERFACE(IOTAMLNamedTag, IOTAMLTag, "{09768F0E-F71A-4E35-864D-4F263B6E6C1C}");
    virtual void SetName(const QString& Value) = 0;
};

struct IOTAMLDocTypeTag : IOTAMLNamedTag {
    KX_INTERFACE(IOTAMLDocTypeTag, IOTAMLNamedTag, "{45CE7023-7C57-441A-A16E-5E30C27EF527}");
};

struct IOTAMLXSLTag : IOTAMLTag {
    KX_INTERFACE(IOTAMLXSLTag, IOTAMLTag, "{E07634AD-EAD1-4C10-9BB1-6EA33FD1DA99}");
};

struct IOTAMLCustomTag : IInterface {
    KX_INTERFACE(IOTAMLCustomTag, IInterface, "{1CD5106F-C8A1-4F93-9B7B-19C8C06A9588}");
    virtual int GetLineNumber() = 0;
    virtual void SetLineNumber(int Value) = 0;
};

struct IOTAMLClosingTag : IOTAMLCustomTag {
    KX_INTERFACE(IOTAMLClosingTag, IOTAMLCustomTag, "{291B4A0C-256E-44D1-A526-4F3D398DFDDF}");
};

struct IOTAMLWrapperTag : IOTAMLCustomTag {
    KX_INTERFACE(IOTAMLWrapperTag, IOTAMLCustomTag, "{5BBC2174-4EE7-4050-9F46-78D1BF8F3441}");
};

struct IOTAMLTagAttribute : IOTAMLMarkupPos {
    KX_INTERFACE(IOTAMLTagAttribute, IOTAMLMarkupPos, "{9D90964C-E7BD-419E-B9B7-FEB2D9871FE5}");
    virtual int GetAttributeValueStartOffset() = 0;
    virtual void SetAttributeValueStartOffset(int Value) = 0;
    virtual QString GetName() = 0;
    virtual bool GetRequired() = 0;
    virtual bool GetFixed() = 0;
    virtual void SetFixed(bool Value) = 0;
    virtual QString GetFixedValue() = 0;
    virtual void SetFixedValue(const QString& Value) = 0;
    virtual void SetRequired(bool Value) = 0;
    virtual int GetCount() = 0;
    virtual QString GetValue(int Index) = 0;
    virtual void SetValue(int Index, const QString& Value) = 0;
    virtual void AddValue(const QString& Value) = 0;
    virtual void SetFilter(const QString& Value) = 0;
    virtual int FindSymbol(const QString& Prefix) = 0;
    virtual QString GetFilter() = 0;
};

struct IOTAMLTagAttributeEvent : IOTAMLTagAttribute {
    KX_INTERFACE(IOTAMLTagAttributeEvent, IOTAMLTagAttribute, "{EB434E45-2B29-43B6-B30E-67983A23815E}");
};

// Identifier of our own choosing.
struct IOTAMLUnknownTagAttribute : IOTAMLTagAttribute {
    KX_INTERFACE(IOTAMLUnknownTagAttribute, IOTAMLTagAttribute, "{6B1F0C83-2E4A-4D7B-9A15-C84E3D07B962}");
};

struct IOTAMLTextNode : IOTAMLMarkupPos {
    KX_INTERFACE(IOTAMLTextNode, IOTAMLMarkupPos, "{CE597066-8BDF-4C01-8281-FD15D1166161}");
    virtual void SetText(const QString& Value) = 0;
    virtual QString GetText() = 0;
};

struct IOTAMLComment : IOTAMLTextNode {
    KX_INTERFACE(IOTAMLComment, IOTAMLTextNode, "{85B1143F-BC12-4398-B60E-3B34AAFE7D52}");
};

struct IOTAMLText : IOTAMLTextNode {
    KX_INTERFACE(IOTAMLText, IOTAMLTextNode, "{E8129A0F-8307-4278-977F-D2CEA1F80014}");
};

struct IOTAMLServerScript : IOTAMLTextNode {
    KX_INTERFACE(IOTAMLServerScript, IOTAMLTextNode, "{705FFD5A-E56C-4AE3-8022-F79AB873FA85}");
};

// Identifier of our own choosing.
struct IOTAMLProcessingInstruction : IOTAMLTextNode {
    KX_INTERFACE(IOTAMLProcessingInstruction, IOTAMLTextNode, "{3D72A9E4-5F06-4B81-8C3A-E19B06F4D273}");
};

struct IOTAMLEntityReference : IOTAMLTextNode {
    KX_INTERFACE(IOTAMLEntityReference, IOTAMLTextNode, "{4FFAB803-9ABD-4765-9B00-3154F9E8505F}");
};

// ---- what the markup parser reports ---------------------------------------------

class TMLParser;

// The kind of a reported construct.  The parser never reports ttEntity.
enum TTagType {
    ttComment,
    ttAttribute,
    ttOpen,
    ttClose,
    ttSingleLine,
    ttServerScript,
    ttProcessingInstruction,
    ttText,
    ttDocType,
    ttDirective,
    ttAspComment,
    ttEntity
};

// The lexical contexts a parse can end in; TParserContext is a set of them
// (bit n for ordinal n).
enum TParserContexts {
    pcNone,
    pcHTMLComment,
    pcStyle,
    pcScript,
    pcProcessingInstruction,
    pcServerSideScript,
    pcString,
    pcAspComment,
    pcElement
};
using TParserContext = std::uint16_t;
constexpr TParserContext ParserContext(TParserContexts C) { return TParserContext(1u << C); }

struct IOTAMLElementCallback : IInterface {
    KX_INTERFACE(IOTAMLElementCallback, IInterface, "{4F012750-E32F-455B-990B-6A5A322AB507}");
    // One construct of the text.  StopParsing comes in false; the scan stops
    // when every registered callback sets it.
    virtual void OnElement(TMLParser* Sender, const IPtr<IOTAMLMarkupPos>& MLElement, TTagType TagType, int OffsetStart,
                           int OffsetEnd, bool& StopParsing) = 0;
    // The schema changed: element references held may be stale.
    virtual void InvalidateElements() = 0;
};
