// Column identifiers of the translation grid.
#pragma once

#include "translationkernel/PolyxTypes.h"

#include <array>
#include <cstdint>

enum TPolyxAllColId : std::uint8_t {
    idColIndex,
    idColId,
    idColOrig,
    idColStatus,
    idColCurr,
    idColCreated,
    idColModified,
    idColPrevOrig,
    idColPrevCurr,
    idColComment,
    // The form-file columns.
    idColCanLocalize,
    idColOrder,
    idColType,
    idColOpen,
    idColClose,
    // No column.
    idColInvalid,
};
// idColIndex..idColComment: the columns every file type has.
using TPolyxColId = TPolyxAllColId;
inline constexpr int PolyxColIdCount = idColComment + 1;

// A set of column ids (bit n: id n).
class TPolyxAllColIds {
public:
    constexpr TPolyxAllColIds() = default;
    constexpr TPolyxAllColIds(std::initializer_list<TPolyxAllColId> ids)
    {
        for (auto i : ids) bits_ |= static_cast<std::uint16_t>(1u << i);
    }
    constexpr bool contains(TPolyxAllColId id) const { return bits_ & (1u << id); }
    constexpr void include(TPolyxAllColId id) { bits_ |= static_cast<std::uint16_t>(1u << id); }
    constexpr bool empty() const { return bits_ == 0; }

private:
    std::uint16_t bits_ = 0;
};
// An editor form's column order.
using TPolyxColIds = std::array<TPolyxAllColId, PolyxColIdCount>;
