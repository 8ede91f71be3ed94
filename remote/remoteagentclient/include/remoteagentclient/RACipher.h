// Password encodings for the remote agent.
//
// Encrypt is one-way (PC1 then MD5): the client sends it instead of the
// password and stores passwords in this form.  EncryptPassword and
// DecryptPassword are a reversible pair for passwords the agent must read.
// The agent performs the same encodings, so both sides use the cipher below
// with the key and suffix of RACipherSettings.h.
//
// RACipher.cpp depends on Qt, rtl and hostcore (for the settings) only, so
// that a program speaking the agent protocol can build it in as it is.
#pragma once

#include "remoteagentclient/Export.h"
#include "rtl/Pc1Cipher.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace RACipher {

// PC1 lives in the class library.
using TPC1Cipher = ::TPC1Cipher;

// MD5 of PC1(S + suffix) in the ANSI code page: 32 upper-case hex digits.
REMOTEAGENTCLIENT_EXPORT QString Encrypt(const QString& S);
// Empty when Encrypt can hold the password (every character is one of the
// ANSI code page); otherwise the message that refuses it: a password that
// the code page cannot represent would be stored and sent collapsed, and
// another password of the same length would log in.
REMOTEAGENTCLIENT_EXPORT QString PasswordEncodingError(const QString& Password);
// PC1(S + suffix) in UTF-8, every byte as 4 upper-case hex digits.
REMOTEAGENTCLIENT_EXPORT QString EncryptPassword(const QString& S);
// The inverse of EncryptPassword.
REMOTEAGENTCLIENT_EXPORT QString DecryptPassword(const QString& S);

} // namespace RACipher
