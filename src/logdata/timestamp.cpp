/*
 * Reads time stamps from fixed character positions, turns successive hours into a rising absolute
 * time, and finds where a date-and-time stamp starts on a line. Pieces of two or three plain
 * digits are read directly; anything else goes to the general integer parser. RollOver and
 * DateTimeStampStart each carry state from one line to the next, so lines must be fed in file
 * order, with one instance or a reset per file.
 */
#include "timestamp.h"

#include "numbers.h"

namespace runscope {

namespace {

std::string_view piece(std::string_view line, std::size_t p, std::size_t length)
{
    // Position 0 is taken as position 1.
    if (p == 0)
        p = 1;
    // A piece starting past the line's end is empty and goes on to parseInteger.
    if (p - 1 >= line.size())
        return {};
    return line.substr(p - 1, length);
}

int readPiece(std::string_view text)
{
    // The common case first: two or three plain digits.
    if ((text.size() == 2 || text.size() == 3) && text[0] >= '0' && text[0] <= '9' && text[1] >= '0' &&
        text[1] <= '9' && (text.size() == 2 || (text[2] >= '0' && text[2] <= '9'))) {
        int v = (text[0] - '0') * 10 + (text[1] - '0');
        if (text.size() == 3)
            v = v * 10 + (text[2] - '0');
        return v;
    }
    return parseInteger(text);
}

} // namespace

StampTime readStamp(std::string_view line, std::size_t p, bool withMillis)
{
    StampTime t;
    t.hours = readPiece(piece(line, p, 2));
    t.minutes = readPiece(piece(line, p + 3, 2));
    t.seconds = readPiece(piece(line, p + 6, 2));
    if (withMillis)
        t.millis = readPiece(piece(line, p + 9, 3));
    return t;
}

std::int64_t RollOver::absolute(const StampTime &t)
{
    // After 23 then 0, the offset grows by 24: 23:59:59 gives 86399, 00:00:05 gives (0 + 24) *
    // 3600 + 5 = 86405.
    if (t.hours == 0) {
        if (m_previousHour == 23)
            m_offsetHours += 24;
        else if (m_previousHour == 11)
            m_offsetHours += 12;
        else if (m_previousHour == 99)
            m_offsetHours += 100;
    }
    // Stored on every line, so only the line right after the 23, 11 or 99 adds to the offset.
    m_previousHour = t.hours;
    return ((static_cast<std::int64_t>(t.hours) + m_offsetHours) * 60 + t.minutes) * 60 + t.seconds;
}

std::size_t DateTimeStampStart::startOf(std::string_view line)
{
    const std::size_t blank = line.find(' ');
    const std::size_t tab = line.find('\t');
    const std::size_t b = blank == std::string_view::npos ? 0 : blank + 1; // 1-based, 0 when absent
    const std::size_t c = tab == std::string_view::npos ? 0 : tab + 1;
    // With a blank at index 10 and a tab at index 19, b is 11 and c is 20, so the stamp starts at
    // character 12; no tab keeps the previous start.
    if (b < c)
        m_previous = b + 1;
    return m_previous;
}

std::size_t DateTimeStampStart::startOf(std::string_view line, std::size_t firstTab)
{
    if (firstTab == std::string_view::npos)
        return m_previous; // no tab: the blank never comes before it
    const std::size_t blank = line.substr(0, firstTab).find(' ');
    // blank + 2 gives the same 1-based start as the other overload, the character after the blank.
    if (blank != std::string_view::npos)
        m_previous = blank + 2;
    else if (line.find(' ', firstTab) == std::string_view::npos)
        m_previous = 1; // a tab but no blank
    // A blank found only after the tab leaves the previous start unchanged.
    return m_previous;
}

} // namespace runscope
