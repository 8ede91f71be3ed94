// Key and suffix of the agent password encodings.
//
// Both sides of the agent protocol (the agent client and any agent we run
// ourselves) must encode with the same key and suffix, so the lookup lives
// in this header alone: every program that speaks the protocol includes it
// and reads the same values.
//
// Each value is a setting of the host's settings store (section
// "RemoteAgent" of the host's settings) with a built-in default; only the
// two functions at the end know where the values come from.
//
// A value must be exactly 32 printable ASCII characters (the password
// decoding drops a fixed 32 characters of suffix); anything else is ignored
// and the default is used.  The values are secrets: never log or show them.
#pragma once

#include "hostcore/Settings.h"

#include <QByteArray>
#include <QString>

namespace RACipher {

// Length of the key and of the suffix, in characters.
inline constexpr int CipherValueLength = 32;

// The settings and their defaults.
inline constexpr char CipherSettingsSection[] = "RemoteAgent";
inline constexpr char CipherKeySetting[] = "CipherKey";
inline constexpr char CipherSuffixSetting[] = "CipherSuffix";
inline constexpr char DefaultCipherKey[] = "PmpPiys^_e6SDBQ!7mtQp29rreETu6Xg";
inline constexpr char DefaultCipherSuffix[] = "uanntgsQ0GDX9x2V7QlpPbS8FhmtqrZF";

static_assert(sizeof(DefaultCipherKey) == CipherValueLength + 1);
static_assert(sizeof(DefaultCipherSuffix) == CipherValueLength + 1);

// True for a text of exactly 32 printable ASCII characters.
inline bool IsValidCipherValue(const QString& v)
{
    if (v.size() != CipherValueLength) return false;
    for (QChar c : v)
        if (c.unicode() < 0x20 || c.unicode() > 0x7E) return false;
    return true;
}

inline QString ReadCipherSetting(const char* name, const char* defaultValue)
{
    const QString value =
        AppIniFile()->ReadString(QLatin1String(CipherSettingsSection), QLatin1String(name), QString());
    return IsValidCipherValue(value) ? value : QString::fromLatin1(defaultValue);
}

// The key of the cipher used by all three encodings.
inline QString RACipherKey() { return ReadCipherSetting(CipherKeySetting, DefaultCipherKey); }

// The text appended to every password before it is enciphered.
inline QString RACipherSuffix() { return ReadCipherSetting(CipherSuffixSetting, DefaultCipherSuffix); }

} // namespace RACipher
