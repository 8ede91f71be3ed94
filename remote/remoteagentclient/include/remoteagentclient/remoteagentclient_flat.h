/*
 * remoteagentclient_flat.h - the flat C interface of the remote agent
 * client library (remoteagentclient.so), for programs that load the library
 * with dlopen() or link against it and cannot use its C++ classes.
 *
 * Pure C (C99 or later; C11 or C++11 for the layout checks below).
 *
 * Conventions
 * -----------
 * - Every function uses the platform's C calling convention and answers a
 *   TRABool: 1 when it did its work, 0 when a handle is not a live object of
 *   the expected kind, when the client operation failed, or when an internal
 *   error occurred.  No exception ever leaves a function.  After a failed
 *   client operation TRAClient_GetLastError gives the client's error text.
 *   The exceptions are TRAFile_Read (a count, -1 on failure) and the
 *   callbacks' own results.
 * - Booleans are one byte (0 false, 1 true); where a callback receives a
 *   Boolean "widened to 32 bits" it is an int32_t holding 0 or 1.
 * - Text in both directions is zero-terminated 8-bit text in the system's
 *   ANSI code page (Windows-1252 unless the host's settings name another).
 *   A null input text counts as the empty text.
 * - Text and list results are blocks that the library allocated; the caller
 *   frees each one with TRAMemory_Deallocate (never with free()).  On
 *   failure a text or list result is null.
 * - Handles are opaque values that the library issued.  Every function
 *   first looks its handle up among the live handles it issued: a null,
 *   foreign or stale handle is refused (the function answers 0) and never
 *   dereferenced.  A handle is never issued twice, so a stale handle stays
 *   refused even when the library later creates another object.
 * - Callback records are kept by address, not copied: a record must stay
 *   valid while the call that received it runs (the virtual-file record:
 *   as long as the client lives).  A record is used only when the pointer
 *   is not null and every one of its function pointers is set; otherwise the
 *   operation runs without it (without a listener, filter or virtual file).
 * - Callbacks run on the thread that called the exported function.  The
 *   library adds no locking beyond that of the client: use one client from
 *   one thread at a time.
 * - A callback may disconnect or free its own client, or free the factory:
 *   the running call then fails (its handle is refused at once) and the
 *   client goes when that call has returned.  TRAClient_Connect called from
 *   one of the client's own callbacks answers 0.
 *
 * Record layout (64-bit, LP64; the static assertions below pin it)
 * --------------------------------------------------------------------
 *   TFileInfo (24 bytes)
 *     Name   const char*   offset  0
 *     Attr   int32_t       offset  8   file attributes (0x10 = folder)
 *     Date   int32_t       offset 12   last-write time, packed file date-time
 *     Size   int64_t       offset 16
 *   TEnvVarInfo (16 bytes)
 *     Name   const char*   offset  0
 *     Value  const char*   offset  8
 *   TConnectionListenerCallback (16 bytes)
 *     Retry 0, Abort 8
 *   TFileListenerCallback (40 bytes)
 *     Overwrite 0, PreCopy 8, BytesCopied 16, ContinueOnError 24, Deleted 32
 *   TFileIterationCallback (8 bytes)
 *     Accept 0
 *   TVirtualFileCallback (72 bytes)
 *     Open 0, Close 8, Read 16, Write 24, Seek 32, Flush 40, FileInfo 48,
 *     BeginUpdate 56, EndUpdate 64
 *
 * A packed file date-time is the local time as a 32-bit value: date in the
 * high word ((year - 1980) << 9 | month << 5 | day), time in the low word
 * (hour << 11 | minute << 5 | second / 2); 0 for a time outside 1980-2107.
 */
#ifndef REMOTEAGENTCLIENT_FLAT_H
#define REMOTEAGENTCLIENT_FLAT_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The library defines TRA_FLAT_API to mark the exported functions. */
#ifndef TRA_FLAT_API
#define TRA_FLAT_API
#endif

/* One byte: 0 false, 1 true. */
typedef uint8_t TRABool;

/* Opaque handles. */
typedef struct TRAClientFactoryHandle_* TRAClientFactoryHandle;
typedef struct TRAClientHandle_* TRAClientHandle;
/* The stream a BytesCopied callback receives; valid only during that call. */
typedef struct TRAStreamHandle_* TRAStreamHandle;

/* ---- answers of callbacks ------------------------------------------------ */

/* BytesCopied */
#define TRA_COPY_CONTINUE 1        /* go on */
#define TRA_COPY_ABORT 3           /* stop (a fetched file is discarded) */
#define TRA_COPY_CONTINUE_SILENT 4 /* go on without further reports */
/* Accept */
#define TRA_ACCEPT_TAKE 1
#define TRA_ACCEPT_SKIP 2
#define TRA_ACCEPT_STOP 3

/* ---- records ------------------------------------------------------------- */

typedef struct TFileInfo {
    const char* Name;
    int32_t Attr;
    int32_t Date;
    int64_t Size;
} TFileInfo, *PTFileInfo;

typedef struct TEnvVarInfo {
    const char* Name;
    const char* Value;
} TEnvVarInfo, *PTEnvVarInfo;

/* Connection listener; UserData is the pointer given to TRAClient_Connect. */
typedef TRABool (*TRARetryProc)(void* UserData); /* 1: try to connect again */
typedef TRABool (*TRAAbortProc)(void* UserData);

typedef struct TConnectionListenerCallback {
    TRARetryProc Retry;
    TRAAbortProc Abort;
} TConnectionListenerCallback, *PTConnectionListenerCallback;

/* File listener; only BytesCopied receives the user data. */
typedef TRABool (*TRAOverwriteProc)(const char* Name, int32_t OldDate, int64_t OldSize, int32_t NewDate,
                                    int64_t NewSize); /* 1: overwrite */
typedef void (*TRAPreCopyProc)(const char* Parent, const char* Dir, const char* Name, int64_t FileSize);
/* Answers TRA_COPY_CONTINUE, TRA_COPY_CONTINUE_SILENT or TRA_COPY_ABORT;
   Stream may be null and is readable with TRAFile_Read during the call. */
typedef uint8_t (*TRABytesCopiedProc)(const char* Parent, const char* Dir, const char* Name, int64_t Copied,
                                      int64_t FileSize, TRAStreamHandle Stream, void* UserData);
typedef TRABool (*TRAContinueOnErrorProc)(const char* Name, const char* ErrorMessage); /* 1: go on */
typedef void (*TRADeletedProc)(const char* Dir, const char* Name);

typedef struct TFileListenerCallback {
    TRAOverwriteProc Overwrite;
    TRAPreCopyProc PreCopy;
    TRABytesCopiedProc BytesCopied;
    TRAContinueOnErrorProc ContinueOnError;
    TRADeletedProc Deleted;
} TFileListenerCallback, *PTFileListenerCallback;

/* File filter: answers TRA_ACCEPT_TAKE, TRA_ACCEPT_SKIP or TRA_ACCEPT_STOP;
   IsDir is 0 or 1; *Flags (0 on entry) become an upload's transfer flags. */
typedef uint8_t (*TRAAcceptProc)(const char* Dir, const char* Name, int32_t IsDir, int32_t* Flags, void* UserData);

typedef struct TFileIterationCallback {
    TRAAcceptProc Accept;
} TFileIterationCallback, *PTFileIterationCallback;

/* Virtual file system that replaces the local disk for a client's local
   reads and writes.  Mode 0 opens for reading, 1 creates; Read and Write
   answer the count, 0xFFFFFFFF on failure; Seek's origin is 0 start,
   1 current, 2 end; FileInfo gives a packed file date-time and a size. */
typedef int32_t (*TRAVFOpenProc)(const char* Name, int32_t Mode, int32_t NeedBOM);
typedef int32_t (*TRAVFCloseProc)(int32_t Handle);
typedef uint32_t (*TRAVFReadProc)(int32_t Handle, void* Buffer, uint32_t Count);
typedef uint32_t (*TRAVFWriteProc)(int32_t Handle, void* Buffer, uint32_t Count);
typedef int32_t (*TRAVFSeekProc)(int32_t Handle, int32_t Offset, int32_t Origin);
typedef void (*TRAVFFlushProc)(int32_t Handle);
typedef int32_t (*TRAVFFileInfoProc)(const char* Name, int32_t* Time, int32_t* Size);
typedef void (*TRAVFBeginUpdateProc)(void);
typedef void (*TRAVFEndUpdateProc)(void);

typedef struct TVirtualFileCallback {
    TRAVFOpenProc Open;
    TRAVFCloseProc Close;
    TRAVFReadProc Read;
    TRAVFWriteProc Write;
    TRAVFSeekProc Seek;
    TRAVFFlushProc Flush;
    TRAVFFileInfoProc FileInfo;
    TRAVFBeginUpdateProc BeginUpdate;
    TRAVFEndUpdateProc EndUpdate;
} TVirtualFileCallback, *PTVirtualFileCallback;

/* ---- the 64-bit layout, pinned -------------------------------------------- */

#if defined(__cplusplus)
#define TRA_FLAT_ASSERT(cond, msg) static_assert(cond, msg)
#else
#define TRA_FLAT_ASSERT(cond, msg) _Static_assert(cond, msg)
#endif

TRA_FLAT_ASSERT(sizeof(void*) == 8, "remoteagentclient_flat.h describes the 64-bit interface");
TRA_FLAT_ASSERT(sizeof(TRABool) == 1, "TRABool is one byte");
TRA_FLAT_ASSERT(sizeof(TFileInfo) == 24, "TFileInfo is 24 bytes");
TRA_FLAT_ASSERT(offsetof(TFileInfo, Name) == 0, "TFileInfo.Name at 0");
TRA_FLAT_ASSERT(offsetof(TFileInfo, Attr) == 8, "TFileInfo.Attr at 8");
TRA_FLAT_ASSERT(offsetof(TFileInfo, Date) == 12, "TFileInfo.Date at 12");
TRA_FLAT_ASSERT(offsetof(TFileInfo, Size) == 16, "TFileInfo.Size at 16");
TRA_FLAT_ASSERT(sizeof(TEnvVarInfo) == 16, "TEnvVarInfo is 16 bytes");
TRA_FLAT_ASSERT(offsetof(TEnvVarInfo, Name) == 0, "TEnvVarInfo.Name at 0");
TRA_FLAT_ASSERT(offsetof(TEnvVarInfo, Value) == 8, "TEnvVarInfo.Value at 8");
TRA_FLAT_ASSERT(sizeof(TConnectionListenerCallback) == 16, "TConnectionListenerCallback is 16 bytes");
TRA_FLAT_ASSERT(offsetof(TConnectionListenerCallback, Retry) == 0, "Retry at 0");
TRA_FLAT_ASSERT(offsetof(TConnectionListenerCallback, Abort) == 8, "Abort at 8");
TRA_FLAT_ASSERT(sizeof(TFileListenerCallback) == 40, "TFileListenerCallback is 40 bytes");
TRA_FLAT_ASSERT(offsetof(TFileListenerCallback, Overwrite) == 0, "Overwrite at 0");
TRA_FLAT_ASSERT(offsetof(TFileListenerCallback, PreCopy) == 8, "PreCopy at 8");
TRA_FLAT_ASSERT(offsetof(TFileListenerCallback, BytesCopied) == 16, "BytesCopied at 16");
TRA_FLAT_ASSERT(offsetof(TFileListenerCallback, ContinueOnError) == 24, "ContinueOnError at 24");
TRA_FLAT_ASSERT(offsetof(TFileListenerCallback, Deleted) == 32, "Deleted at 32");
TRA_FLAT_ASSERT(sizeof(TFileIterationCallback) == 8, "TFileIterationCallback is 8 bytes");
TRA_FLAT_ASSERT(offsetof(TFileIterationCallback, Accept) == 0, "Accept at 0");
TRA_FLAT_ASSERT(sizeof(TVirtualFileCallback) == 72, "TVirtualFileCallback is 72 bytes");
TRA_FLAT_ASSERT(offsetof(TVirtualFileCallback, Open) == 0, "Open at 0");
TRA_FLAT_ASSERT(offsetof(TVirtualFileCallback, Close) == 8, "Close at 8");
TRA_FLAT_ASSERT(offsetof(TVirtualFileCallback, Read) == 16, "Read at 16");
TRA_FLAT_ASSERT(offsetof(TVirtualFileCallback, Write) == 24, "Write at 24");
TRA_FLAT_ASSERT(offsetof(TVirtualFileCallback, Seek) == 32, "Seek at 32");
TRA_FLAT_ASSERT(offsetof(TVirtualFileCallback, Flush) == 40, "Flush at 40");
TRA_FLAT_ASSERT(offsetof(TVirtualFileCallback, FileInfo) == 48, "FileInfo at 48");
TRA_FLAT_ASSERT(offsetof(TVirtualFileCallback, BeginUpdate) == 56, "BeginUpdate at 56");
TRA_FLAT_ASSERT(offsetof(TVirtualFileCallback, EndUpdate) == 64, "EndUpdate at 64");

#undef TRA_FLAT_ASSERT

/* ---- the factory ------------------------------------------------------------ */

/* The process-wide client factory (created on first use); *Factory is null
   and the answer 0 when there is none. */
TRA_FLAT_API TRABool TRAClientFactory_GetInstance(TRAClientFactoryHandle* Factory);
/* Frees the factory and with it every client it created; *Factory becomes
   null.  The caller's client handles are stale from then on (refused). */
TRA_FLAT_API TRABool TRAClientFactory_Free(TRAClientFactoryHandle* Factory);
/* A new client named Name (the connection profile's name), optionally with
   a virtual file system; *Client is null on failure. */
TRA_FLAT_API TRABool TRAClientFactory_CreateClient(TRAClientFactoryHandle Factory, const char* Name,
                                                   const TVirtualFileCallback* VirtualFile, TRAClientHandle* Client);

/* ---- clients ---------------------------------------------------------------- */

/* Frees the client (it leaves the factory's list); *Client becomes null. */
TRA_FLAT_API TRABool TRAClient_Free(TRAClientHandle* Client);
TRA_FLAT_API TRABool TRAClient_GetHostName(TRAClientHandle Client, char** HostName);
/* *Port is -1 when Client is not a client. */
TRA_FLAT_API TRABool TRAClient_GetPort(TRAClientHandle Client, int32_t* Port);
TRA_FLAT_API TRABool TRAClient_GetName(TRAClientHandle Client, char** Name);
/* *Connected is 0 when Client is not a client, and once the agent has
   closed the connection or it failed for good. */
TRA_FLAT_API TRABool TRAClient_IsConnected(TRAClientHandle Client, TRABool* Connected);
/* The root of the client's local mirror, with a trailing separator. */
TRA_FLAT_API TRABool TRAClient_GetSysRoot(TRAClientHandle Client, char** SysRoot);
TRA_FLAT_API TRABool TRAClient_SetSysRoot(TRAClientHandle Client, const char* SysRoot);
/* The target platform id sent at the next connect ("Linux64", "OSX64", ...). */
TRA_FLAT_API TRABool TRAClient_SetPlatform(TRAClientHandle Client, const char* Platform);
/* Sets host and port and connects.  The flat interface sets no password:
   the client presents the empty password to the agent. */
TRA_FLAT_API TRABool TRAClient_Connect(TRAClientHandle Client, const char* HostName, int32_t Port,
                                       const TConnectionListenerCallback* Listener, void* UserData);
TRA_FLAT_API TRABool TRAClient_Disconnect(TRAClientHandle Client);

/* ---- file transfer ---------------------------------------------------------- */

/* Uploads one local file, or a file set (a folder with a trailing
   separator, or a name mask such as "*.txt" in a folder), to its mirror
   place on the agent, or under DestName when that is not empty. */
TRA_FLAT_API TRABool TRAClient_PutFile(TRAClientHandle Client, const char* Path, int32_t Flags, const char* DestName,
                                       const TFileListenerCallback* Listener, void* UserData);
/* As TRAClient_PutFile, into the agent's folder DestDir. */
TRA_FLAT_API TRABool TRAClient_PutFileEx(TRAClientHandle Client, const char* DestDir, const char* Path, int32_t Flags,
                                         const char* DestName, const TFileListenerCallback* Listener, void* UserData);
/* Uploads a local folder. */
TRA_FLAT_API TRABool TRAClient_PutFiles(TRAClientHandle Client, const char* SrcDir, TRABool IncludeSubDir,
                                        const TFileIterationCallback* Filter, const TFileListenerCallback* Listener,
                                        void* UserData);
TRA_FLAT_API TRABool TRAClient_PutFilesEx(TRAClientHandle Client, const char* DestDir, const char* SrcDir,
                                          TRABool IncludeSubDir, const TFileIterationCallback* Filter,
                                          const TFileListenerCallback* Listener, void* UserData);
/* Fetches one file of the agent host into the local mirror. */
TRA_FLAT_API TRABool TRAClient_GetFile(TRAClientHandle Client, const char* Path, const TFileListenerCallback* Listener,
                                       void* UserData);
/* Fetches a folder of the agent host (the files matching FileMask). */
TRA_FLAT_API TRABool TRAClient_GetFiles(TRAClientHandle Client, const char* SrcDir, TRABool IncludeSubDir,
                                        const char* FileMask, const TFileIterationCallback* Filter,
                                        const TFileListenerCallback* Listener, void* UserData);
/* Lists a folder of the agent host.  *Files is one block of *Count records
   (the names inside the same block); *Dir is the folder as the agent
   resolved it (a separate text).  Date and Size are 0 unless
   IncludesTimeStamp is 1.  A folder without entries answers 0 with
   *Count 0. */
TRA_FLAT_API TRABool TRAClient_ListFiles(TRAClientHandle Client, const char* Path, int32_t Attr,
                                         TRABool IncludesTimeStamp, int32_t* Count, TFileInfo** Files, char** Dir);

/* ---- run, debug and environment -------------------------------------------- */

/* Starts the program Path on the agent host.  EnvVars holds EnvCount
   variables (none when EnvCount <= 0), each passed to the program as
   NAME=VALUE. */
TRA_FLAT_API TRABool TRAClient_Run(TRAClientHandle Client, const char* Path, const char* Params, const char* WorkDir,
                                   int32_t EnvCount, const TEnvVarInfo* EnvVars, const char* Launcher,
                                   const char* UserName, int32_t* Pid);
/* As TRAClient_Run with the program given by folder and name. */
TRA_FLAT_API TRABool TRAClient_RunEx(TRAClientHandle Client, const char* Dir, const char* Name, const char* Params,
                                     const char* WorkDir, int32_t EnvCount, const TEnvVarInfo* EnvVars,
                                     const char* Launcher, const char* UserName, int32_t* Pid);
/* Asks for the agent's debug service. */
TRA_FLAT_API TRABool TRAClient_Debug(TRAClientHandle Client, const char* UserName, TRABool Proc32, uintptr_t* Handle,
                                     int32_t* Port, int32_t* Id);
/* The whole environment of the agent: one block of *Count records (the
   texts inside the same block). */
TRA_FLAT_API TRABool TRAClient_GetEnvEx(TRAClientHandle Client, int32_t* Count, TEnvVarInfo** Vars);
/* One variable of the agent's environment; 0 (and *Value null) when it could
   not be read: not connected, an empty Name, or the agent failed. */
TRA_FLAT_API TRABool TRAClient_GetEnv(TRAClientHandle Client, const char* Name, char** Value);
TRA_FLAT_API TRABool TRAClient_SetEnv(TRAClientHandle Client, const char* Name, const char* Value);
/* The text of the client's last failure. */
TRA_FLAT_API TRABool TRAClient_GetLastError(TRAClientHandle Client, char** Error);

/* ---- streams and memory ------------------------------------------------------ */

/* Reads up to Count bytes of the stream a BytesCopied callback received
   (only during that call); the number read, or -1 when nothing was read. */
TRA_FLAT_API int32_t TRAFile_Read(TRAStreamHandle Stream, void* Buffer, int32_t Count);
/* Frees a block or text that this library handed out and sets *Block to
   null; a null *Block answers 1; a pointer the library did not hand out
   (or has freed already) is refused (answer 0) and left alone.  Pass the address of the pointer variable,
   e.g. TRAMemory_Deallocate((void **)&text). */
TRA_FLAT_API TRABool TRAMemory_Deallocate(void** Block);

#ifdef __cplusplus
}
#endif

#endif /* REMOTEAGENTCLIENT_FLAT_H */
