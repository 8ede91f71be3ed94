// A set over an enumeration of at most 64 values, as the class library's
// sets: a bit set over the ordinals (bit n is the value of ordinal n).
#pragma once

#include <cstdint>
#include <initializer_list>

namespace kx {

template <class E>
class EnumSet {
public:
    constexpr EnumSet() = default;
    constexpr EnumSet(std::initializer_list<E> values)
    {
        for (E v : values) bits_ |= bit(v);
    }
    static constexpr EnumSet fromBits(std::uint64_t bits)
    {
        EnumSet s;
        s.bits_ = bits;
        return s;
    }

    constexpr bool contains(E v) const { return (bits_ & bit(v)) != 0; }
    // Every member of `other` is a member of this set.
    constexpr bool containsAll(EnumSet other) const { return (bits_ & other.bits_) == other.bits_; }
    constexpr bool intersects(EnumSet other) const { return (bits_ & other.bits_) != 0; }
    constexpr bool isEmpty() const { return bits_ == 0; }
    constexpr std::uint64_t bits() const { return bits_; }

    constexpr EnumSet& operator<<(E v)
    {
        bits_ |= bit(v);
        return *this;
    }
    constexpr EnumSet& operator>>(E v)
    {
        bits_ &= ~bit(v);
        return *this;
    }
    constexpr EnumSet operator+(EnumSet o) const { return fromBits(bits_ | o.bits_); }
    constexpr EnumSet operator-(EnumSet o) const { return fromBits(bits_ & ~o.bits_); }
    constexpr EnumSet operator*(EnumSet o) const { return fromBits(bits_ & o.bits_); }
    friend constexpr bool operator==(EnumSet a, EnumSet b) { return a.bits_ == b.bits_; }

private:
    static constexpr std::uint64_t bit(E v) { return std::uint64_t(1) << static_cast<unsigned>(v); }
    std::uint64_t bits_ = 0;
};

} // namespace kx
