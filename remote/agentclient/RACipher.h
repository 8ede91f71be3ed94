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

#include "rtl/Export.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace RACipher {

// PC1, the byte-oriented stream cipher with a 128-bit key.  Keyed with a
// text; every byte enciphered or deciphered changes the state, so a
// sequence must be deciphered from its start with a freshly keyed object.
//
// The key text's UTF-8 bytes are folded into the 16 key bytes: byte j is
// xor-ed into key byte j mod 16 (a text of up to 16 bytes is used as it
// stands, padded with zero bytes).
class KX_EXPORT TPC1Cipher {
public:
    explicit TPC1Cipher(const QString& key);
    explicit TPC1Cipher(const QByteArray& key);

    std::uint8_t Encipher(std::uint8_t c);
    std::uint8_t Decipher(std::uint8_t c);

    QByteArray Encipher(const QByteArray& data);
    QByteArray Decipher(const QByteArray& data);

private:
    std::uint16_t Assemble();
    std::uint16_t Code(int i);

    std::uint8_t cle_[16] = {};
    std::uint16_t x1a0_[8] = {};
    std::uint16_t x1a2_ = 0;
    std::uint16_t si_ = 0;
};

// MD5 of PC1(S + suffix) in the ANSI code page: 32 upper-case hex digits.
KX_EXPORT QString Encrypt(const QString& S);
// PC1(S + suffix) in UTF-8, every byte as 4 upper-case hex digits.
KX_EXPORT QString EncryptPassword(const QString& S);
// The inverse of EncryptPassword.
KX_EXPORT QString DecryptPassword(const QString& S);

} // namespace RACipher
