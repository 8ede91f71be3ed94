#include "rtl/Pc1Cipher.h"

#include <utility>

TPC1Cipher::TPC1Cipher(const QString& key) : TPC1Cipher(key.toUtf8()) {}

TPC1Cipher::TPC1Cipher(const QByteArray& key)
{
    for (int j = 0; j < key.size(); ++j) cle_[j % 16] ^= static_cast<std::uint8_t>(key[j]);
}

// One round of the 16-bit generator on word i of the key schedule.  The
// arithmetic is that of 16-bit registers: every product and sum wraps.
std::uint16_t TPC1Cipher::Code(int i)
{
    auto mul = [](std::uint16_t a, std::uint16_t b) {
        return static_cast<std::uint16_t>(std::uint32_t(a) * std::uint32_t(b));
    };
    auto add = [](std::uint16_t a, std::uint16_t b) {
        return static_cast<std::uint16_t>(std::uint32_t(a) + std::uint32_t(b));
    };
    std::uint16_t dx = add(x1a2_, static_cast<std::uint16_t>(i));
    std::uint16_t ax = x1a0_[i];
    std::uint16_t cx = 0x015a;
    const std::uint16_t bx = 0x4e35;

    std::swap(ax, si_);
    std::swap(ax, dx);
    if (ax != 0) ax = mul(ax, bx);
    std::swap(ax, cx);
    if (ax != 0) {
        ax = mul(ax, si_);
        cx = add(ax, cx);
    }
    std::swap(ax, si_);
    ax = mul(ax, bx);
    dx = add(cx, dx);
    ax = add(ax, 1);

    x1a2_ = dx;
    x1a0_[i] = ax;
    return static_cast<std::uint16_t>(ax ^ dx);
}

// Runs the generator over the eight key words; the result is the xor of
// the eight round outputs.
std::uint16_t TPC1Cipher::Assemble()
{
    auto word = [this](int k) { return static_cast<std::uint16_t>((cle_[2 * k] << 8) | cle_[2 * k + 1]); };
    x1a0_[0] = word(0);
    std::uint16_t inter = Code(0);
    for (int k = 1; k < 8; ++k) {
        x1a0_[k] = static_cast<std::uint16_t>(x1a0_[k - 1] ^ word(k));
        inter ^= Code(k);
    }
    return inter;
}

std::uint8_t TPC1Cipher::Encipher(std::uint8_t c)
{
    const std::uint16_t inter = Assemble();
    const std::uint8_t mask = static_cast<std::uint8_t>((inter >> 8) ^ (inter & 0xFF));
    // The plain byte is mixed into the key before it is enciphered.
    for (auto& k : cle_) k ^= c;
    return static_cast<std::uint8_t>(c ^ mask);
}

std::uint8_t TPC1Cipher::Decipher(std::uint8_t c)
{
    const std::uint16_t inter = Assemble();
    const std::uint8_t mask = static_cast<std::uint8_t>((inter >> 8) ^ (inter & 0xFF));
    c = static_cast<std::uint8_t>(c ^ mask);
    for (auto& k : cle_) k ^= c;
    return c;
}

QByteArray TPC1Cipher::Encipher(const QByteArray& data)
{
    QByteArray out(data.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < data.size(); ++i)
        out[i] = static_cast<char>(Encipher(static_cast<std::uint8_t>(data[i])));
    return out;
}

QByteArray TPC1Cipher::Decipher(const QByteArray& data)
{
    QByteArray out(data.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < data.size(); ++i)
        out[i] = static_cast<char>(Decipher(static_cast<std::uint8_t>(data[i])));
    return out;
}
