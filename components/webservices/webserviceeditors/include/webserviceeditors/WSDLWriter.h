// The code writer base: the text a language writer fills (held in memory,
// moved to an overflow file when memory runs out), the mapping of schema
// types to language type names, the validation and renaming of every name
// that reaches the output, and the helpers that decide index flags and
// "specified" support.  The language writers supply the reserved words and
// the emitters.
#pragma once

#include "rtl/FileUtils.h"
#include "rtl/Format.h"
#include "webserviceeditors/Export.h"
#include "webserviceeditors/WSDLImpWriter.h"
#include "webserviceeditors/WSDLImporter.h"

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>
#include <QTemporaryFile>

#include <concepts>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <optional>
#include <vector>

enum class PassWriterType : std::uint8_t {
    ptForwardDecl,
    ptTypeDecl,
    ptTypeImpl,
    ptTypeFactoryDecl,
    ptTypeFactoryImpl,
    ptMethImpl
};
using TPassWriterType = kx::EnumSet<PassWriterType>;
enum class SetToStrOpt : std::uint8_t { stsBrackets, stsComma, stsInsertion, stsUnused };
using SetToStrOpts = kx::EnumSet<SetToStrOpt>;
using TWSDLTypeKinds = kx::EnumSet<WSDLTypeKind>;

// The class library's identifier rule: a letter or "_", then letters,
// digits or "_" (ASCII).
WEBSERVICEEDITORS_EXPORT bool IsValidIdent(const QString& name);

// The names of the ordinals set in `value` (bits 0 to 31, ascending), each
// taken from `enumNames`: "<< " before each with stsInsertion, "," between
// them with stsComma, the whole in "[" "]" with stsBrackets.
WEBSERVICEEDITORS_EXPORT QString SetToStr(const QStringList& enumNames, quint32 value, SetToStrOpts opts);
WEBSERVICEEDITORS_EXPORT QString SetToStr(const QStringList& enumNames, quint32 value, bool brackets);

// What the language writers ask of each member of a class, asked once:
// the member and its data type (held by the class's member list in the
// notes), the language names, and whether the type is a class and the
// member has "specified" support (also indexed).
struct TMemberNotes {
    IWSDLPart* part = nullptr;
    IWSDLType* dataType = nullptr;
    QString name, typeName;
    bool complex = false, specified = false, indexedSpecified = false;
};

// What both language writers note of a remotable class before declaring
// it: its base class, its members, the fields to free, the column widths
// of the property lines, the default-array member with its element type,
// and the members the class needs (the array wrapper is the language
// writer's).
struct TClassNotes {
    QString baseClass;
    IWSDLPartArray members;
    std::vector<TMemberNotes> memberNotes;
    QStringList complexFields, complexArrayFields;
    int longestName = 0, longestType = 0;
    IPtr<IWSDLPart> defaultArray;
    IPtr<IWSDLType> elementType;
    bool constructor = false, destructor = false, accessors = false;
};

// Texts both language writers use: the frame line of information
// comments, the line that ends them, the comment naming a server
// implementation class, and the index flag names of PartFlag's members.
inline const QString kInfoStars =
    QStringLiteral("// ************************************************************************ //");
inline const QString sInfoEnd = kInfoStars + QStringLiteral("\r\n");
inline const QString sServerImpl = QStringLiteral("%s - Server implementation class");
inline const char* const kPartFlagNames[] = {"IS_OPTN", "IS_UNBD", "IS_NLBL", "IS_UNQL",
                                             "IS_TEXT", "IS_ANY",  "IS_REF",  "IS_QUAL"};

// One method or parameter registration of an operation, its texts as the
// document gives them (the language writer escapes them): the internal
// name, the external name (empty when the same), the info-attribute text and
// the flag text.
struct TRegEntry {
    QString internal, external, info, flags;
};
// What an operation registers: the method information when there is any to
// register, then each parameter that has any.
struct TOperationRegistration {
    bool hasMethod = false;
    TRegEntry method;
    std::vector<TRegEntry> params;
};

class WEBSERVICEEDITORS_EXPORT TWSDLWriter {
public:
    TWSDLWriter();
    virtual ~TWSDLWriter();
    TWSDLWriter(const TWSDLWriter&) = delete;
    TWSDLWriter& operator=(const TWSDLWriter&) = delete;

    // Keeps the importer, maps the type names, validates the names of the
    // types and port types, and sets the output name ("_" or empty: the
    // importer's definitions name), made an identifier.
    void Init(const IPtr<IWSDLImporter>& importer, const QString& outFileName);

    // ---- the text
    // UTF-8 bytes of the text (nothing for an empty text).
    void WriteStr(const QString& text);
    // The text and CR LF.
    void WriteLn(const QString& text = QString());
    void WriteLn(const QString& format, std::initializer_list<TVarRec> args);
    void WriteFmt(const QString& format, std::initializer_list<TVarRec> args);
    void WriteFeedback(const QString& format, const QStringList& args);
    // Appends pieces straight to the text, without building the line first
    // (the hot lines of the class declarations): texts, ASCII literals, and
    // blanks through Pad.
    void Put(QStringView text);
    template <std::size_t N>
    void Put(const char (&ascii)[N])
    {
        putAscii(ascii, qsizetype(N - 1));
    }
    template <class T>
    requires std::same_as<T, const char*>
    void Put(T ascii) { putAscii(ascii, qsizetype(std::strlen(ascii))); }
    void Put(QLatin1StringView ascii) { putAscii(ascii.data(), ascii.size()); }
    template <class... Pieces>
    requires(sizeof...(Pieces) > 1) void Put(const Pieces&... pieces) { (Put(pieces), ...); }
    // `text` followed by blanks up to `width` characters (Format's "%-Ns"),
    // or after them with `right` ("%Ns").
    void PutPadded(QStringView text, qsizetype width, bool right = false);
    void PutBlanks(qsizetype n);
    QString DataToString() const;
    QByteArray DataToUTF8String() const;
    qint64 Size() const;
    // Empties the text (and leaves the overflow file, which is removed).
    void Clear();
    // Writes the text to `fileName` (a byte-order mark first when a byte is
    // 0x80 or above) through a temporary file and a rename, then reports
    // "Writing: %s" unless in quiet mode.  Raises EFCreateError or
    // EWriteError naming the file; nothing is reported then.
    void WriteToFile(const QString& fileName);
    // Starts saving the text as `fileName` while it is written: what is
    // written so far and each block as it fills go to a temporary file
    // beside it, and the blocks are filled again, so that a text of any size
    // holds a block or two in memory (fresh memory costs more than writing
    // into it).  WriteToFile (or the taken text's SaveTo) with the same name
    // ends the save and leaves the writer empty; Clear, TakeText's text going away or the writer's end
    // without it leave the target as it was.  The memory limit does not
    // apply meanwhile.  Raises EFCreateError naming the file.
    void SaveWhileWriting(const QString& fileName);
    // A text taken out of its writer, to be saved apart from it (on another
    // thread while the writer writes its next text).
    class TText;
    // Takes the text out: the writer is left empty, as after Clear, without
    // the room it kept (saved while written, the rest of the text goes to
    // the file first and the room stays).
    TText TakeText();
    // Reports "Writing: %s" for a text saved apart, unless in quiet mode.
    void ReportWritten(const QString& fileName);
    // Beyond this many bytes in memory the text moves to the overflow file.
    void SetMemoryLimit(qint64 bytes) { memoryLimit_ = bytes; }
    bool InOverflowFile() const { return overflow_ != nullptr; }
    QString OverflowFileName() const { return overflow_ ? overflow_->fileName() : QString(); }

    QString FileName() const { return FFileName; }
    QString OutFile() const { return FOutFile; }
    virtual void SetOutFile(const QString& outFile, bool checkProject);
    void SetDirectory(const QString& directory) { FDirectory = directory; }
    void SetRelHeaderDir(const QString& dir) { FRelHeaderDir = dir; }
    bool GetDebugMode() const;
    bool GetVerboseMode() const;
    bool WritingEnums() const { return FWritingEnums; }

    // ---- names
    virtual QString GetDataType(const IPtr<IWSDLType>& type);
    virtual QString TypeNameFromTypeInfo(PTypeInfo info);
    virtual QString ReplaceSpecialChar(const QString& text);
    virtual bool IsReservedWord(const QString& name, QString* replacement) = 0;
    virtual bool IsCaseSensitive() { return true; }
    // A name as the names taken hold it: case-folded when the language
    // ignores case (as Qt::CaseInsensitive compares).
    QString NameKey(const QString& name);
    virtual bool RemapMembersOfTypeName() { return false; }
    virtual void MapTypes(const IWSDLTypeArray& types);
    virtual void ValidateTypes(const IWSDLTypeArray& types);
    virtual void ValidatePortTypes(const IWSDLPortTypeArray& portTypes);
    virtual void ValidatePart(const IPtr<IWSDLPart>& part);
    // Renames the item's language name until it is no reserved word (unless
    // excluded from renaming), hides no later member's type and is not in
    // `names`.
    // `names` holds the names taken, case-folded when the language ignores
    // case (NameKey).
    void ValidateName(IWSDLItem* item, const QSet<QString>* names = nullptr, const QStringList* memberTypes = nullptr,
                      int index = -1);

    // ---- the passes
    // The interface file (for Pascal the whole unit): the debug log, the
    // header and forwards, the types, the interfaces, and (without a
    // separate source) the implementations and registrations, the footer.
    virtual void WriteIntf();
    virtual void WriteSource() {}
    virtual bool HasSource() { return false; }
    virtual QString IntfExt() { return QStringLiteral(".xxx"); }
    virtual QString SourceExt() = 0;
    // Makes a text safe inside a string literal of the output language.
    virtual QString Escape(const QString& text) = 0;
    virtual void WriteForwards();
    virtual void WriteInterfaces();
    virtual void WriteImplementations();
    // All enumerations, then every other declared kind.
    virtual void WriteTypes();
    // The types of `kinds` (all when empty) not of `excludeKinds`, in
    // order, with the enumeration bracketing; answers how many were written.
    virtual int WriteTypes(TPassWriterType pass, TWSDLTypeKinds kinds, TWSDLTypeKinds excludeKinds);
    virtual void WriteTypeDecl(const IPtr<IWSDLType>& type, TPassWriterType pass);
    virtual void WriteInterface(const IPtr<IWSDLPortType>& portType, TPassWriterType pass);

    // ---- information comments and the type log
    // Indentation in front of comment lines (empty in the base).
    virtual QString GetTypeInfoPad() { return {}; }
    // The verbose type tag: "namespace" in double quotes, "[!U]" when not
    // used, the flag tag and the XML item info tags; empty outside verbose
    // mode (the language writers wrap it in their comment syntax).
    virtual QString GetTypeInfo(const IPtr<IWSDLType>& type);
    // The same tag in any mode.
    QString TypeTag(const IPtr<IWSDLType>& type) const;
    // The file header comment.
    void WriteWSDLInfo();
    void WriteComplexClassInfo(const IPtr<IWSDLType>& type);
    void WriteInterfaceInfo(const IPtr<IWSDLPortType>& portType);
    void WritePredefinedInfo();
    // The line of an undeclared ("!") or duplicate ("@") type.
    void WritePredefinedType(const IPtr<IWSDLType>& type);
    // The importer's warnings, when wfGenerateWarnings is set.
    void WriteWarnings();
    bool HasInfoAboutMethod(const IPtr<IWSDLOperation>& operation) const;
    QString GetMethodInfo(const IPtr<IWSDLOperation>& operation) const;
    // The XML type log "<directory><output name>.xml".  Raises EFCreateError
    // when it cannot be written.
    void WriteDebug();
    // A text placed in a comment line: line breaks become spaces, so that no
    // text from the document ends the comment and becomes code.
    static QString CommentText(const QString& text);
    // A document text placed in a comment of the output language: at least
    // CommentText; the language writers also neutralise what would end
    // their comments.
    virtual QString CommentSafe(const QString& text) const { return CommentText(text); }

    // ---- helpers of the language writers
    int TypeCount(TWSDLTypeKinds kinds) const;
    bool SkipType(const IPtr<IWSDLType>& type, bool skipAll) const;
    bool IsComplex(const IPtr<IWSDLType>& type) const;
    bool IsComplexArray(const IPtr<IWSDLType>& type) const;
    virtual QString GetBaseClassName(const IPtr<IWSDLType>& type);
    // The language name of a type; "Variant" when there is none.
    static QString LangOf(const IPtr<IWSDLType>& type)
    {
        return type ? type->GetLangName() : QStringLiteral("Variant");
    }
    static bool Option(WSDLGenFlags f) { return Global_WSDLGenFlags.contains(f); }
    // The index flag text of a member or parameter (the language writers').
    virtual QString GetPartFlagList(const IPtr<IWSDLPart>&, TPartFlag) const { return {}; }
    // The flag text of a parameter outside the document-encoded case.
    virtual QString ParamFlagsOutsideDocument(const IPtr<IWSDLPart>&) const { return {}; }
    // The method and parameter registrations of an operation, the info texts
    // quoted as AsString(`weakAliases`) does.
    TOperationRegistration OperationRegistration(const IPtr<IWSDLPortType>& portType,
                                                 const IPtr<IWSDLOperation>& operation, bool weakAliases) const;
    // The notes of a class.  Gathered again for each pass: kept for all
    // classes, they would take fresh memory, which costs more here than
    // gathering them again.
    TClassNotes GatherClassNotes(const IPtr<IWSDLType>& type);
    // The registration info text of a class member (its type's info, its
    // own, and its external name when renamed), as AsString(`weakAliases`)
    // gives it; nothing when there is none.  Members of equal infos share
    // one text.
    std::optional<QString> MemberRegInfo(const IPtr<IWSDLPart>& member, bool weakAliases);
    bool WriteOutSerialOpts(const IPtr<IWSDLType>& type) const;
    bool HasIndexDecl(IWSDLPart* part, bool checkOut = false) const;
    bool HasIndexDecl(const IPtr<IWSDLPart>& part, bool checkOut = false) const
    {
        return HasIndexDecl(part.get(), checkOut);
    }
    bool HasIndexDecl(const IPtr<IWSDLPart>& part, TPartFlag* flags, bool checkOut, bool* isAttribute) const;
    bool GenSpecifiedSupport(const IPtr<IWSDLPart>& part) const;
    bool GenIndexedSpecifiedSupport(const IPtr<IWSDLPart>& part) const;
    bool EmitIndexMacros(TWSDLImporterOpts* options, bool checkOut) const;

protected:
    // The emitters of the language writers.
    virtual void WriteInterfaceBegin(const IPtr<IWSDLPortType>& portType, TPassWriterType pass) = 0;
    virtual void WriteInterfaceEnd(const IPtr<IWSDLPortType>& portType, TPassWriterType pass) = 0;
    virtual void WriteMethod(const IPtr<IWSDLOperation>& operation, const IPtr<IWSDLPortType>& portType,
                             TPassWriterType pass) = 0;
    virtual void WriteEnum(const IPtr<IWSDLType>& type) = 0;
    virtual void WriteAliasDef(const IPtr<IWSDLType>& type) = 0;
    virtual void WriteArray(const IPtr<IWSDLType>& type) = 0;
    virtual void WriteComplexTypeClass(const IPtr<IWSDLType>& type, TPassWriterType pass) = 0;
    virtual void WriteRegCalls() = 0;
    virtual void WriteIntfHeader() {}
    virtual void WriteIntfFooter() {}
    virtual void WriteImplHeader() {}
    virtual void WriteEnumPrologue() {}
    virtual void WriteEnumEpilogue() {}

    IPtr<IWSDLImporter> FWSDLImporter;
    TWriteProc FOnWrite = nullptr;
    QString FFileName;
    QString FOutFile;
    QString FDirectory;
    QString FRelHeaderDir;
    bool FWritingEnums = false;

private:
    // One block of the text in memory.  Blocks never move: the text grows by
    // adding blocks, so an append never copies what was written before.
    struct TTextBlock {
        struct TFree {
            void operator()(char* p) const;
        };
        std::unique_ptr<char, TFree> data;
        qsizetype capacity = 0;
        qsizetype size = 0;
    };
    void write(const QByteArray& bytes);
    // ASCII bytes: into the block being filled when they fit, else as
    // putAsciiSlow places them.
    void putAscii(const char* ascii, qsizetype n)
    {
        if (filling_ < blocks_.size()) {
            TTextBlock& block = blocks_[filling_];
            if (block.capacity - block.size > n && memorySize_ + n <= memoryLimit_) {
                std::memcpy(block.data.get() + block.size, ascii, std::size_t(n));
                block.size += n;
                memorySize_ += n;
                return;
            }
        }
        putAsciiSlow(ascii, n);
    }
    void putAsciiSlow(const char* ascii, qsizetype n);
    void write(const char* bytes, qsizetype n);
    // Room for `n` more bytes in the blocks (blocks are added first, so a
    // failure leaves the text as it was); false past the memory limit.
    bool reserveMemory(qsizetype n);
    // Copies `n` units into the reserved room, converting each to a byte.
    template <class Unit>
    void fillMemory(const Unit* in, qsizetype n);
    // Moves the text in memory to the overflow file and frees the blocks.
    void moveToOverflow();
    // What WriteToFile and TText::SaveTo write.
    static void saveText(const QString& fileName, std::vector<TTextBlock>& blocks, QTemporaryFile* overflow,
                         kx::AtomicFileWriter* stream, bool nonAscii);
    // Saving while writing: the blocks filled so far go to the file and
    // are emptied.
    static void flushBlocks(std::vector<TTextBlock>& blocks, kx::AtomicFileWriter& stream);
    void flushStream();
    bool literalUse() const;

    std::vector<TTextBlock> blocks_;
    // The block being filled; those after it are empty room kept from
    // before a Clear.
    std::size_t filling_ = 0;
    qint64 memorySize_ = 0;
    std::unique_ptr<QTemporaryFile> overflow_;
    // The file the text is saved to while it is written, and how many bytes
    // went there.
    std::unique_ptr<kx::AtomicFileWriter> stream_;
    qint64 streamed_ = 0;
    // The line WriteLn and WriteFmt format (its room kept between lines).
    QString formatted_;
    // MemberRegInfo's texts by their infos, plain and with weak aliases.
    QHash<QString, std::optional<QString>> regInfoTexts_[2];
    // A byte from 0x80 up was written since the last Clear.
    bool nonAscii_ = false;
    qint64 memoryLimit_ = qint64(1) << 30;
};

class WEBSERVICEEDITORS_EXPORT TWSDLWriter::TText {
public:
    // Writes the text as WriteToFile does, without the report.
    void SaveTo(const QString& fileName) const;

private:
    friend class TWSDLWriter;
    mutable std::vector<TTextBlock> blocks_;
    std::unique_ptr<QTemporaryFile> overflow_;
    std::unique_ptr<kx::AtomicFileWriter> stream_;
    bool nonAscii_ = false;
};
