// The letter codes of attribute sets that the definition file writes: "+"
// adds (the initial mode), "-" removes, each listed letter adds or removes
// its value; letters are case-sensitive and other characters are ignored.
#pragma once

#include <QString>

#include <utility>

namespace DbExplIF {

template <typename Set, typename E, std::size_t N>
Set ApplyLetterCodes(const QString& code, Set start, const std::pair<char, E> (&letters)[N])
{
    Set result = start;
    bool adding = true;
    for (QChar c : code) {
        if (c == QLatin1Char('+') || c == QLatin1Char('-')) {
            adding = c == QLatin1Char('+');
            continue;
        }
        for (const auto& [letter, value] : letters) {
            if (c == QLatin1Char(letter)) {
                if (adding) result += Set{value};
                else result -= Set{value};
                break;
            }
        }
    }
    return result;
}

} // namespace DbExplIF
