// A stand-in for the outside C++ structure parser "cstructscan": a plain
// library over libclang that exports the SP_ and BC_ functions with the
// records of testwizards/CStructScanAPI.h.  It keeps one parse result at a
// time (a new parse replaces it, SP_cleanup drops it).
//
// What it reports of a file (only declarations written in the file itself,
// not those of the headers it includes):
//   id 1            the global scope (kind 2, no flags)
//   a namespace     kind 2, flag 0x200 (an unnamed one also 0x1)
//   class / struct  kind 2, flag 0x4 (class) or 0x10 (struct), union 0x8,
//                   class template adds 0x20; a declaration without a body
//                   is kind 1 with 0x400; an unnamed one adds 0x1
//   enum            kind 2 with 0x40, its enumerators plain (kind 4)
//   function        kind 3; a member function (constructors, destructors,
//                   operators and member templates too) adds 0x08000000 and,
//                   when public, 0x20000000
//   everything else kind 4 (fields, variables, type aliases), a member field
//                   with its access bit as above
// Names are clang's spellings, but a constructor or destructor of a class
// template is named by the class alone and a conversion template by the
// type as written.  A function's return type is the type clang reports
// (empty for constructors and destructors); its signature is the parameter part,
// "(type name, ...)" with " const" for a const member.  Lines and columns
// are clang's, 1-based.  The block functions (BC_) scan the file's tokens:
// the last brace block closed before the cursor (the end of the file when
// no cursor was set), whether a brace is still open at the cursor, and
// whether that block is a class-like body that wants its ";".
#include "testwizards/CStructScanAPI.h"

#include <clang-c/Index.h>

#include <cstring>
#include <string>
#include <vector>

#define CSTRUCTSCAN_API extern "C" __attribute__((visibility("default")))

namespace {

struct Decl {
    std::string name, displayName, fullScopeName, returnType, signature;
    std::int32_t flags = 0;
    std::int32_t startLine = 0, startCol = 0, endLine = 0, endCol = 0;
    std::uint32_t kind = 4;
    std::vector<std::uint32_t> ids, kinds;
};

struct ParseResult {
    std::vector<Decl> decls; // index = id - 1
};

ParseResult* gResult = nullptr;

std::string takeString(CXString s)
{
    const char* c = clang_getCString(s);
    std::string out = c ? c : "";
    clang_disposeString(s);
    return out;
}

struct Walk {
    ParseResult* result;
    std::uint32_t scope; // id of the scope being filled
    std::string prefix;  // full scope name of that scope ("" or "a::b")
};

bool isFunctionKind(CXCursorKind k)
{
    return k == CXCursor_FunctionDecl || k == CXCursor_CXXMethod || k == CXCursor_Constructor
           || k == CXCursor_Destructor || k == CXCursor_ConversionFunction || k == CXCursor_FunctionTemplate;
}

bool isRecordKind(CXCursorKind k)
{
    return k == CXCursor_ClassDecl || k == CXCursor_StructDecl || k == CXCursor_UnionDecl || k == CXCursor_ClassTemplate
           || k == CXCursor_ClassTemplatePartialSpecialization;
}

std::int32_t accessFlag(CXCursor c)
{
    return clang_getCXXAccessSpecifier(c) == CX_CXXPublic ? cstructscan::kPublic : 0;
}

std::string signatureOf(CXCursor c)
{
    std::string sig = "(";
    const int n = clang_Cursor_getNumArguments(c);
    for (int i = 0; i < n; ++i) {
        const CXCursor arg = clang_Cursor_getArgument(c, unsigned(i));
        if (i) sig += ", ";
        sig += takeString(clang_getTypeSpelling(clang_getCursorType(arg)));
        const std::string name = takeString(clang_getCursorSpelling(arg));
        if (!name.empty()) sig += " " + name;
    }
    if (n < 0) {
        // A function template: clang gives no arguments; take the
        // parameters from the children.
        bool first = true;
        std::pair<std::string*, bool*> ctx(&sig, &first);
        clang_visitChildren(
            c,
            [](CXCursor ch, CXCursor, CXClientData d) {
                auto* pair = static_cast<std::pair<std::string*, bool*>*>(d);
                if (clang_getCursorKind(ch) != CXCursor_ParmDecl) return CXChildVisit_Continue;
                if (!*pair->second) *pair->first += ", ";
                *pair->second = false;
                *pair->first += takeString(clang_getTypeSpelling(clang_getCursorType(ch)));
                const std::string name = takeString(clang_getCursorSpelling(ch));
                if (!name.empty()) *pair->first += " " + name;
                return CXChildVisit_Continue;
            },
            &ctx);
    }
    sig += ")";
    if (clang_CXXMethod_isConst(c)) sig += " const";
    return sig;
}

std::uint32_t addDecl(ParseResult* r, Decl d)
{
    r->decls.push_back(std::move(d));
    return std::uint32_t(r->decls.size());
}

CXChildVisitResult visit(CXCursor c, CXCursor, CXClientData data);

void walkChildren(CXCursor c, ParseResult* r, std::uint32_t scope, const std::string& prefix)
{
    Walk w{r, scope, prefix};
    clang_visitChildren(c, visit, &w);
}

CXChildVisitResult visit(CXCursor c, CXCursor, CXClientData data)
{
    auto* w = static_cast<Walk*>(data);
    if (!clang_Location_isFromMainFile(clang_getCursorLocation(c))) return CXChildVisit_Continue;
    const CXCursorKind kind = clang_getCursorKind(c);
    if (kind == CXCursor_CXXAccessSpecifier || kind == CXCursor_ParmDecl || kind == CXCursor_CXXBaseSpecifier
        || kind == CXCursor_TemplateTypeParameter || kind == CXCursor_NonTypeTemplateParameter
        || kind == CXCursor_TemplateTemplateParameter || clang_isAttribute(kind) || clang_isExpression(kind)
        || clang_isStatement(kind) || clang_isReference(kind) || !clang_isDeclaration(kind))
        return CXChildVisit_Continue;
    if (kind == CXCursor_UsingDirective || kind == CXCursor_UsingDeclaration || kind == CXCursor_FriendDecl
        || kind == CXCursor_StaticAssert || kind == CXCursor_LinkageSpec) {
        if (kind == CXCursor_LinkageSpec) walkChildren(c, w->result, w->scope, w->prefix);
        return CXChildVisit_Continue;
    }

    Decl d;
    d.name = takeString(clang_getCursorSpelling(c));
    // A constructor or destructor of a class template is named by the
    // class alone ("Matcher", not "Matcher<T>").
    if (kind == CXCursor_Constructor || kind == CXCursor_Destructor
        || (kind == CXCursor_FunctionTemplate && !d.name.empty() && d.name.find('<') != std::string::npos
            && d.name.rfind("operator", 0) != 0))
        if (const auto lt = d.name.find('<'); lt != std::string::npos) d.name.erase(lt);
    // A conversion template is named by the type as written ("operator
    // Matcher<T>"), not by clang's canonical form of it.
    if (kind == CXCursor_FunctionTemplate && d.name.rfind("operator ", 0) == 0) {
        const std::string type = takeString(clang_getTypeSpelling(clang_getCursorResultType(c)));
        if (!type.empty()) d.name = "operator " + type;
    }
    d.displayName = takeString(clang_getCursorDisplayName(c));
    d.fullScopeName = w->prefix.empty() ? d.name : w->prefix + "::" + d.name;
    const CXSourceRange range = clang_getCursorExtent(c);
    unsigned line = 0, col = 0;
    clang_getSpellingLocation(clang_getRangeStart(range), nullptr, &line, &col, nullptr);
    d.startLine = std::int32_t(line);
    d.startCol = std::int32_t(col);
    clang_getSpellingLocation(clang_getRangeEnd(range), nullptr, &line, &col, nullptr);
    d.endLine = std::int32_t(line);
    d.endCol = std::int32_t(col);
    const bool inRecord = [&] {
        const CXCursorKind p = clang_getCursorKind(clang_getCursorSemanticParent(c));
        return isRecordKind(p);
    }();
    const bool unnamed = d.name.empty() || clang_Cursor_isAnonymous(c);
    if (unnamed) d.flags |= cstructscan::kUnnamed;

    bool descend = false;
    if (kind == CXCursor_Namespace) {
        d.kind = 2;
        d.flags |= cstructscan::kNamespace;
        descend = true;
    } else if (isRecordKind(kind)) {
        const bool defined = clang_equalCursors(clang_getCursorDefinition(c), c);
        if (kind == CXCursor_ClassTemplate || kind == CXCursor_ClassTemplatePartialSpecialization) {
            d.flags |= cstructscan::kTemplate;
            const CXCursorKind tk = clang_getTemplateCursorKind(c);
            d.flags |= tk == CXCursor_StructDecl  ? cstructscan::kStruct
                       : tk == CXCursor_UnionDecl ? cstructscan::kUnion
                                                  : cstructscan::kClass;
        } else {
            d.flags |= kind == CXCursor_StructDecl  ? cstructscan::kStruct
                       : kind == CXCursor_UnionDecl ? cstructscan::kUnion
                                                    : cstructscan::kClass;
        }
        if (inRecord) d.flags |= accessFlag(c);
        if (defined) {
            d.kind = 2;
            descend = true;
        } else {
            d.kind = 1;
            d.flags |= cstructscan::kForward;
        }
    } else if (kind == CXCursor_EnumDecl) {
        d.kind = 2;
        d.flags |= cstructscan::kEnum;
        if (inRecord) d.flags |= accessFlag(c);
        descend = true;
    } else if (isFunctionKind(kind)) {
        d.kind = 3;
        if (inRecord) d.flags |= cstructscan::kMember | accessFlag(c);
        if (kind != CXCursor_Constructor && kind != CXCursor_Destructor)
            d.returnType = takeString(clang_getTypeSpelling(clang_getCursorResultType(c)));
        if (kind == CXCursor_FunctionTemplate && d.returnType.empty()) {
            // clang gives no result type of a template's cursor: the text
            // of its declaration before the name is the type.
            const CXType t = clang_getCursorType(c);
            d.returnType = takeString(clang_getTypeSpelling(clang_getResultType(t)));
        }
        d.signature = signatureOf(c);
    } else if (kind == CXCursor_TypedefDecl || kind == CXCursor_TypeAliasDecl
               || kind == CXCursor_TypeAliasTemplateDecl) {
        d.kind = 1;
        if (inRecord) d.flags |= accessFlag(c);
    } else {
        d.kind = 4;
        if (inRecord) d.flags |= accessFlag(c);
    }

    const std::string scopeName = d.fullScopeName;
    const std::uint32_t id = addDecl(w->result, std::move(d));
    Decl& parent = w->result->decls[w->scope - 1];
    parent.ids.push_back(id);
    parent.kinds.push_back(w->result->decls[id - 1].kind);
    if (descend) walkChildren(c, w->result, id, scopeName);
    return CXChildVisit_Continue;
}

void fillBase(const Decl& d, std::uint32_t id, APIBaseDecl* b)
{
    if (!b) return;
    b->ID = id;
    b->Name = d.name.data();
    b->NameSize = std::uint32_t(d.name.size());
    b->DisplayName = d.displayName.data();
    b->DisplayNameSize = std::uint32_t(d.displayName.size());
    b->FullScopeName = d.fullScopeName.data();
    b->FullScopeNameSize = std::uint32_t(d.fullScopeName.size());
    b->Flags = d.flags;
    b->StartLine = d.startLine;
    b->StartCol = d.startCol;
    b->EndLine = d.endLine;
    b->EndCol = d.endCol;
}

const Decl* find(std::uint32_t id)
{
    if (!gResult || id == 0 || id > gResult->decls.size()) return nullptr;
    return &gResult->decls[id - 1];
}

CXTranslationUnit parseUnit(CXIndex index, const char* fileName, const char* preInclude)
{
    std::vector<const char*> args{"-x", "c++", "-std=c++17", "-fsyntax-only"};
    CXUnsavedFile unsaved{};
    static const char* kPreIncludeName = "/cstructscan-preinclude.h";
    unsigned unsavedCount = 0;
    if (preInclude && *preInclude) {
        unsaved.Filename = kPreIncludeName;
        unsaved.Contents = preInclude;
        unsaved.Length = static_cast<unsigned long>(std::strlen(preInclude));
        unsavedCount = 1;
        args.push_back("-include");
        args.push_back(kPreIncludeName);
    }
    CXTranslationUnit tu = nullptr;
    clang_parseTranslationUnit2(index, fileName, args.data(), int(args.size()), unsavedCount ? &unsaved : nullptr,
                                unsavedCount, CXTranslationUnit_SkipFunctionBodies | CXTranslationUnit_Incomplete, &tu);
    return tu;
}

// The block scan's state.
struct BlockResult {
    std::int32_t cursorLine = -1, cursorCol = -1;
    struct Token {
        std::string text;
        unsigned line, col;
    };
    std::vector<Token> tokens;
};
BlockResult* gBlocks = nullptr;

bool beforeCursor(const BlockResult::Token& t)
{
    if (gBlocks->cursorLine < 0) return true;
    return t.line < unsigned(gBlocks->cursorLine)
           || (t.line == unsigned(gBlocks->cursorLine) && t.col < unsigned(gBlocks->cursorCol));
}

// Index of the closing brace of the last block closed before the cursor;
// depth: braces still open at the cursor.  openIndex: its opening brace.
void scanBlocks(long& closeIndex, long& openIndex, int& depth)
{
    closeIndex = openIndex = -1;
    depth = 0;
    std::vector<long> open;
    for (long i = 0; gBlocks && i < long(gBlocks->tokens.size()); ++i) {
        const auto& t = gBlocks->tokens[size_t(i)];
        if (!beforeCursor(t)) break;
        if (t.text == "{") open.push_back(i);
        else if (t.text == "}" && !open.empty()) {
            closeIndex = i;
            openIndex = open.back();
            open.pop_back();
        }
    }
    depth = int(open.size());
}

} // namespace

CSTRUCTSCAN_API void SP_cleanup()
{
    delete gResult;
    gResult = nullptr;
}

CSTRUCTSCAN_API void SP_parseFile(const char* fileName, const char* preInclude, int, int)
{
    SP_cleanup();
    if (!fileName) return;
    CXIndex index = clang_createIndex(0, 0);
    CXTranslationUnit tu = parseUnit(index, fileName, preInclude);
    if (tu) {
        auto* r = new ParseResult;
        Decl global;
        global.kind = 2;
        global.displayName = "<global>";
        r->decls.push_back(std::move(global));
        walkChildren(clang_getTranslationUnitCursor(tu), r, 1, "");
        gResult = r;
        clang_disposeTranslationUnit(tu);
    }
    clang_disposeIndex(index);
}

CSTRUCTSCAN_API std::uint32_t SP_getGlobalScopeID() { return gResult ? 1 : 0; }

CSTRUCTSCAN_API std::uint8_t SP_getScope(std::uint32_t id, APIScope* scope)
{
    const Decl* d = find(id);
    if (!d || !scope || d->kind != 2) return 0;
    fillBase(*d, id, scope->TypeDecl ? scope->TypeDecl->BaseDecl : nullptr);
    scope->DeclsIDs = d->ids.data();
    scope->DeclsKinds = d->kinds.data();
    scope->DeclsIDsCount = std::uint32_t(d->ids.size());
    return 1;
}

CSTRUCTSCAN_API std::uint8_t SP_getTypeDecl(std::uint32_t id, APITypeDecl* decl)
{
    const Decl* d = find(id);
    if (!d || !decl) return 0;
    fillBase(*d, id, decl->BaseDecl);
    return 1;
}

CSTRUCTSCAN_API std::uint8_t SP_getFunctionDecl(std::uint32_t id, APIFunctionDecl* decl)
{
    const Decl* d = find(id);
    if (!d || !decl || d->kind != 3) return 0;
    fillBase(*d, id, decl->BaseDecl);
    decl->ReturnType = d->returnType.data();
    decl->ReturnTypeSize = std::uint32_t(d->returnType.size());
    decl->Signature = d->signature.data();
    decl->SignatureSize = std::uint32_t(d->signature.size());
    return 1;
}

CSTRUCTSCAN_API std::uint8_t SP_getBaseDecl(std::uint32_t id, APIBaseDecl* decl)
{
    const Decl* d = find(id);
    if (!d || !decl) return 0;
    fillBase(*d, id, decl);
    return 1;
}

CSTRUCTSCAN_API void BC_cleanup()
{
    delete gBlocks;
    gBlocks = nullptr;
}

CSTRUCTSCAN_API void BC_parseFile(const char* fileName, const char* preInclude, int, int)
{
    BC_cleanup();
    if (!fileName) return;
    CXIndex index = clang_createIndex(0, 0);
    CXTranslationUnit tu = parseUnit(index, fileName, preInclude);
    if (tu) {
        auto* b = new BlockResult;
        const CXFile file = clang_getFile(tu, fileName);
        std::size_t size = 0;
        clang_getFileContents(tu, file, &size);
        const CXSourceRange all = clang_getRange(clang_getLocationForOffset(tu, file, 0),
                                                 clang_getLocationForOffset(tu, file, unsigned(size)));
        CXToken* tokens = nullptr;
        unsigned count = 0;
        clang_tokenize(tu, all, &tokens, &count);
        for (unsigned i = 0; i < count; ++i) {
            if (clang_getTokenKind(tokens[i]) == CXToken_Comment) continue;
            unsigned line = 0, col = 0;
            clang_getSpellingLocation(clang_getTokenLocation(tu, tokens[i]), nullptr, &line, &col, nullptr);
            b->tokens.push_back({takeString(clang_getTokenSpelling(tu, tokens[i])), line, col});
        }
        clang_disposeTokens(tu, tokens, count);
        clang_disposeTranslationUnit(tu);
        gBlocks = b;
    }
    clang_disposeIndex(index);
}

CSTRUCTSCAN_API void BC_setCursor(std::int32_t line, std::int32_t col)
{
    if (!gBlocks) return;
    gBlocks->cursorLine = line;
    gBlocks->cursorCol = col;
}

CSTRUCTSCAN_API std::int32_t BC_getLastBlockLine()
{
    long close, open;
    int depth;
    scanBlocks(close, open, depth);
    return close < 0 ? 0 : std::int32_t(gBlocks->tokens[size_t(close)].line);
}

CSTRUCTSCAN_API std::int32_t BC_getLastBlockCol()
{
    long close, open;
    int depth;
    scanBlocks(close, open, depth);
    return close < 0 ? 0 : std::int32_t(gBlocks->tokens[size_t(close)].col);
}

CSTRUCTSCAN_API std::uint8_t BC_isIncomplete()
{
    long close, open;
    int depth;
    scanBlocks(close, open, depth);
    return depth > 0 ? 1 : 0;
}

CSTRUCTSCAN_API std::uint8_t BC_isSemicolonNeeded()
{
    long close, open;
    int depth;
    scanBlocks(close, open, depth);
    if (close < 0) return 0;
    const auto& tokens = gBlocks->tokens;
    if (size_t(close + 1) < tokens.size() && beforeCursor(tokens[size_t(close + 1)])
        && tokens[size_t(close + 1)].text == ";")
        return 0;
    // The head of the block: the tokens back to the previous ";", "{" or "}".
    for (long i = open - 1; i >= 0; --i) {
        const std::string& t = tokens[size_t(i)].text;
        if (t == ";" || t == "{" || t == "}" || t == ")") break;
        if (t == "class" || t == "struct" || t == "union" || t == "enum") return 1;
    }
    return 0;
}
