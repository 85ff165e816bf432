#pragma once
// Wall-clock date and time of a run second, with the date moving on at midnight.

#include "runoptions.h"
#include "textbuffer.h"

#include <QDate>

#include <cstdint>

namespace runscope::rungen {

class RunClock {
public:
    explicit RunClock(const RunOptions &opts)
        : m_startDate(opts.startYear, opts.startMonth, opts.startDay), m_startSecond(opts.startSecondOfDay)
    {
        setDay(0);
    }

    // Sets the fields for run second `second`; cheap when the day does not change.
    void at(std::int64_t second)
    {
        const std::int64_t absolute = m_startSecond + second;
        // Floor division: older log copies use negative run seconds (days before the run).
        const std::int64_t day = absolute >= 0 ? absolute / 86400 : -((-absolute + 86399) / 86400);
        if (day != m_day)
            setDay(day);
        const auto ofDay = static_cast<int>(absolute - day * 86400);
        hour = ofDay / 3600;
        minute = ofDay / 60 % 60;
        secondOfMinute = ofDay % 60;
    }

    // "YYYY-MM-DD HH:MM:SS.mmm" for the current second.
    void writeDateTime(TextFile &out, int millis) const
    {
        out.date(year, month, day);
        out.ch(' ');
        out.clock(hour, minute, secondOfMinute, millis);
    }

    int year = 0, month = 0, day = 0;
    int hour = 0, minute = 0, secondOfMinute = 0;

private:
    void setDay(std::int64_t index)
    {
        m_day = index;
        const QDate date = m_startDate.addDays(index);
        year = date.year();
        month = date.month();
        day = date.day();
    }

    QDate m_startDate;
    std::int64_t m_startSecond;
    std::int64_t m_day = -1;
};

} // namespace runscope::rungen
