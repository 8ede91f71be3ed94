// The C++ structure parser library "cstructscan" as the wizards bind it:
// its records and its C functions.  The library keeps the result of its
// last parse and answers queries for declarations by numeric id; texts are
// UTF-8 bytes with a byte count, not necessarily terminated.
//
// The records are the library's 64-bit layout: every pointer is 8 bytes
// and aligned, so the 32-bit offsets of the original description move.
// The static assertions below pin the layout; the library and the wizards
// both include this header and nothing else describes the records.
//
// Kinds of the declarations in a scope (only the low byte counts): 1 a
// type declaration, 2 a scope (a declaration with members), 3 a function,
// anything else a plain declaration.
//
// Flag bits the wizards read (the library documents how it sets them):
//   0x1        passed over when classes are collected
//   0x4, 0x10  class-like (with 0x8 and 0x20 they make a scope type 2)
//   0x40       scope type 4
//   0x200      namespace-like: scope type 1, searched for classes
//   0x400      never taken as a class
//   0x20000000 together with 0x08000000: a testable method
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" {

struct APIBaseDecl {
    std::uint32_t ID;
    const char* Name;
    std::uint32_t NameSize;
    const char* DisplayName;
    std::uint32_t DisplayNameSize;
    const char* FullScopeName;
    std::uint32_t FullScopeNameSize;
    std::int32_t Flags;
    std::int32_t StartLine;
    std::int32_t StartCol;
    std::int32_t EndLine;
    std::int32_t EndCol;
};

struct APITypeDecl {
    APIBaseDecl* BaseDecl; // the caller's record
};

struct APIScope {
    APITypeDecl* TypeDecl;           // the caller's record
    const std::uint32_t* DeclsIDs;   // the library's, DeclsIDsCount entries
    const std::uint32_t* DeclsKinds; // one kind per id
    std::uint32_t DeclsIDsCount;
};

struct APIFunctionDecl {
    APIBaseDecl* BaseDecl; // the caller's record
    const char* ReturnType;
    std::uint32_t ReturnTypeSize;
    const char* Signature;
    std::uint32_t SignatureSize;
};

} // extern "C"

static_assert(sizeof(void*) == 8, "the records are laid out for 64-bit pointers");
static_assert(offsetof(APIBaseDecl, ID) == 0 && offsetof(APIBaseDecl, Name) == 8
              && offsetof(APIBaseDecl, NameSize) == 16 && offsetof(APIBaseDecl, DisplayName) == 24
              && offsetof(APIBaseDecl, DisplayNameSize) == 32 && offsetof(APIBaseDecl, FullScopeName) == 40
              && offsetof(APIBaseDecl, FullScopeNameSize) == 48 && offsetof(APIBaseDecl, Flags) == 52
              && offsetof(APIBaseDecl, StartLine) == 56 && offsetof(APIBaseDecl, StartCol) == 60
              && offsetof(APIBaseDecl, EndLine) == 64 && offsetof(APIBaseDecl, EndCol) == 68
              && sizeof(APIBaseDecl) == 72);
static_assert(offsetof(APITypeDecl, BaseDecl) == 0 && sizeof(APITypeDecl) == 8);
static_assert(offsetof(APIScope, TypeDecl) == 0 && offsetof(APIScope, DeclsIDs) == 8
              && offsetof(APIScope, DeclsKinds) == 16 && offsetof(APIScope, DeclsIDsCount) == 24
              && sizeof(APIScope) == 32);
static_assert(offsetof(APIFunctionDecl, BaseDecl) == 0 && offsetof(APIFunctionDecl, ReturnType) == 8
              && offsetof(APIFunctionDecl, ReturnTypeSize) == 16 && offsetof(APIFunctionDecl, Signature) == 24
              && offsetof(APIFunctionDecl, SignatureSize) == 32 && sizeof(APIFunctionDecl) == 40);

// The library's functions (C calling convention), by the names it exports.
namespace cstructscan {
using SP_parseFile = void (*)(const char* FileName, const char* PreInclude, int, int);
using SP_getGlobalScopeID = std::uint32_t (*)();
using SP_getScope = std::uint8_t (*)(std::uint32_t ID, APIScope* Scope);
using SP_getTypeDecl = std::uint8_t (*)(std::uint32_t ID, APITypeDecl* Decl);
using SP_getFunctionDecl = std::uint8_t (*)(std::uint32_t ID, APIFunctionDecl* Decl);
using SP_getBaseDecl = std::uint8_t (*)(std::uint32_t ID, APIBaseDecl* Decl);
using SP_cleanup = void (*)();
using BC_parseFile = void (*)(const char* FileName, const char* PreInclude, int, int);
using BC_getInt = std::int32_t (*)();
using BC_setCursor = void (*)(std::int32_t Line, std::int32_t Col);
using BC_getBool = std::uint8_t (*)();
using BC_cleanup = void (*)();

// Flag bits the library sets beyond the ones the wizards read.
inline constexpr std::int32_t kUnnamed = 0x1;
inline constexpr std::int32_t kClass = 0x4;
inline constexpr std::int32_t kUnion = 0x8;
inline constexpr std::int32_t kStruct = 0x10;
inline constexpr std::int32_t kTemplate = 0x20;
inline constexpr std::int32_t kEnum = 0x40;
inline constexpr std::int32_t kNamespace = 0x200;
inline constexpr std::int32_t kForward = 0x400;
inline constexpr std::int32_t kMember = 0x08000000;
inline constexpr std::int32_t kPublic = 0x20000000;
inline constexpr std::int32_t kTestableMethod = kMember | kPublic;
} // namespace cstructscan
