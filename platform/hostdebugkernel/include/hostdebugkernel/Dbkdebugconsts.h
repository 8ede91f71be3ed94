// The host's debugger resource strings that debugger packages show: event
// log lines for modules and the display names of the built-in debuggers.
// Texts with %1, %2, ... are filled with QString::arg.
#pragma once

#include <QString>

// Event log kinds.
inline constexpr int kLogKindDefault = 0;
inline constexpr int kLogKindModuleLoad = 14;
inline constexpr int kLogKindModuleUnload = 15;

// "%1" the module name, "%2" the debug-info text, "%3" the base address.
inline const QString sLogViewModLoad = QStringLiteral("Module Load: %1. %2. Base Address: $%3.");
inline const QString sLogViewModUnload = QStringLiteral("Module Unload: %1.");
// "%1" the module name of a module-load breakpoint that stopped the process.
inline const QString sLogViewModLoadBreak = QStringLiteral("Module Load Breakpoint: %1.");
inline const QString sLogViewHasDebugInfo = QStringLiteral("Has Debug Info");
inline const QString sLogViewnoDebugInfo = QStringLiteral("No Debug Info");

inline const QString sBuiltinLinux64Debugger = QStringLiteral("Built-in Linux 64-bit Debugger");
inline const QString sBuiltinOSX64Debugger = QStringLiteral("Built-in macOS 64-bit Debugger");
inline const QString sBuiltinIOS32Debugger = QStringLiteral("Built-in iOS 32-bit Device Debugger");
inline const QString sBuiltinIOS64Debugger = QStringLiteral("Built-in iOS 64-bit Device Debugger");
inline const QString sBuiltinAndroidDebugger = QStringLiteral("Built-in Android Debugger");
inline const QString sBuiltinOSX32Debugger = QStringLiteral("Built-in macOS 32-bit Debugger");
inline const QString sBuiltinWin64Debugger = QStringLiteral("Built-in Windows 64-bit Debugger");

// The box a debugger shows when its kernel stops answering.
inline const QString sDebuggerFatalError =
    QStringLiteral("Debugger fatal error: debug kernel not responding. The debug process will be terminated.");
