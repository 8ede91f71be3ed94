// Local file routines of the agent client and the local agent: long-path
// forms, folder listing and cleaning, writing a received stream to a file
// with progress callbacks, the agent's time-stamp pair, the 32-bit-on-64-bit
// redirection switches, process lookup and a free TCP port.
//
// On Linux extended-length paths do not exist (FormExtendedPath is the
// identity) and there is no file-system redirection (the switches answer
// false).  Local paths are POSIX paths; "/" and "\" are both taken as
// separators where a routine splits a path it was given.
#pragma once

#include "remoteagentclient/Export.h"
#include "remoteagentclient/RAClientBase.h"
#include "rezaveza/Client.h"
#include "rtl/Exceptions.h"
#include "rtl/StringList.h"
#include "rtl/SysUtils.h"

#include <QJsonArray>
#include <QJsonValue>
#include <QString>

#include <cstdint>

class QIODevice;

namespace RAUtils {

// Error numbers of CleanDir.
inline constexpr std::int32_t ErrUnableToDeleteFile = 17;
inline constexpr std::int32_t ErrUnableToDeleteDirectory = 18;

// Size of the copy buffer of PutFile (and of each progress step).
inline constexpr int PutFileBlockSize = 16384;

// False on Linux: there is no 32-bit-on-64-bit subsystem.
REMOTEAGENTCLIENT_EXPORT bool IsWow64Process();
// False on Linux (nothing to switch off); OldValue becomes null.
REMOTEAGENTCLIENT_EXPORT bool DisableWow64FsRedirection(void*& OldValue);
// False on Linux.
REMOTEAGENTCLIENT_EXPORT bool RevertWow64FsRedirection(void* OldValue);

// True when a running process executes a program of FileName's file name
// (compared without regard to case).  With MatchPath the program's folder
// must also be FileName's folder, unless the process's folder cannot be
// read.  Reads /proc; never raises.
REMOTEAGENTCLIENT_EXPORT bool IsAppRunning(const QString& FileName, bool MatchPath);

// A free local TCP port (bound on 0.0.0.0 port 0, then released); 0 on
// failure.
REMOTEAGENTCLIENT_EXPORT int GetUnusedPort();

// TSDate: days from 0001-01-01 (that day is 1); TSTime: milliseconds
// since midnight.
REMOTEAGENTCLIENT_EXPORT void TDateTimeToTSDateTime(TDateTime DateTime, std::int32_t& TSDate, std::int32_t& TSTime);
// Raises EConvertError for a pair that names no time (TSDate < 1, TSTime
// outside one day).
REMOTEAGENTCLIENT_EXPORT TDateTime TSDateTimeToTDateTime(std::int32_t TSDate, std::int32_t TSTime);

// The path as the file system takes paths of any length: on Linux the path
// itself.
REMOTEAGENTCLIENT_EXPORT QString FormExtendedPath(const QString& Path);

// The entries of the folder Dir, one level, as names with attached objects:
// folders (other than "." and "..") with DirTag when IncludeDirs, files
// with FileTag; when
// FilterList holds an element, its text is a mask ("*", "?", no case) that
// files must match.  Hidden entries are listed.  A symbolic link counts as
// what it points to (a link to a folder is a folder).  A folder that
// cannot be read gives an empty list.
REMOTEAGENTCLIENT_EXPORT TStringList ListFiles(const QString& Dir, bool IncludeDirs, const QJsonArray* FilterList,
                                               void* FileTag, void* DirTag);

// Deletes everything below Dir whose full path is not in KeepList
// (compared without regard to case); a kept folder is not entered.
// AllDeleted tells whether every entry went; a top-level call then removes
// Dir itself.  With a Callback every deletion is reported as the JSON array
// [false, folder, name] (name empty for a folder); a reply 4 stops the
// reports.  A symbolic link is removed as a link and never followed.
// Raises RAClientBase::TRAException 17/18 on the first entry that cannot be
// deleted.
REMOTEAGENTCLIENT_EXPORT bool CleanDir(const QString& Dir, const TStringList& KeepList,
                                       const IPtr<TVEVizerivCallback>& Callback, bool IsTop, bool& AllDeleted);

// Writes Stream to the file Path in blocks of 16384 bytes, reporting the
// folder and then the running total after every block to Callback, whose
// reply 1 continues, 4 continues silently, 3 aborts and anything else
// stops (keeping what was written).  The data go to a temporary file
// beside Path that replaces Path at the end, with its last-write time set
// from TSDate/TSTime, so an aborted or failed copy leaves an older file
// whole.  True when the file was written and kept.  Flags is not used.
REMOTEAGENTCLIENT_EXPORT bool PutFile(const QString& Path, std::int32_t TSDate, std::int32_t TSTime, std::int64_t Size,
                                      QIODevice* Stream, std::int32_t Flags, const IPtr<TVEVizerivCallback>& Callback);

// Dir with a trailing separator, then Name and ".autolaunch".
REMOTEAGENTCLIENT_EXPORT QString FormAutoLaunchPath(const QString& Dir, const QString& Name);

} // namespace RAUtils
