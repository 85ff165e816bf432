#pragma once
// Column splitting shared by the readers (internal to the data layer).

#include <string_view>

namespace runscope::reader {

// The text after the first tab; the whole text when it holds none. At most 100 characters.
inline std::string_view afterFirstTab(std::string_view text)
{
    const std::size_t tab = text.find('\t');
    std::string_view rest = tab == std::string_view::npos ? text : text.substr(tab + 1);
    return rest.substr(0, 100);
}

// The text before the first tab; empty when the text holds none.
inline std::string_view upToFirstTab(std::string_view text)
{
    const std::size_t tab = text.find('\t');
    return tab == std::string_view::npos ? std::string_view{} : text.substr(0, tab);
}

inline bool hasTab(std::string_view text)
{
    return text.find('\t') != std::string_view::npos;
}

// Blanks and control characters removed at both ends.
inline std::string_view trimControl(std::string_view text)
{
    while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ')
        text.remove_prefix(1);
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ')
        text.remove_suffix(1);
    return text;
}

} // namespace runscope::reader
