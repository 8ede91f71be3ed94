// PC1, the published byte-oriented stream cipher with a 128-bit key.
#pragma once

#include "rtl/Export.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

// PC1, the byte-oriented stream cipher with a 128-bit key.  Keyed with a
// text; every byte enciphered or deciphered changes the state, so a
// sequence must be deciphered from its start with a freshly keyed object.
//
// The key text's UTF-8 bytes are folded into the 16 key bytes: byte j is
// xor-ed into key byte j mod 16 (a text of up to 16 bytes is used as it
// stands, padded with zero bytes).
class RTL_EXPORT TPC1Cipher {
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
