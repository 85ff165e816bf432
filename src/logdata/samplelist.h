#pragma once
// A channel's samples: its own values over the time stamps of the log it came from. The
// channels of one log share those stamps (a pump log feeds four channels from one time
// column), and logs whose seconds are the same share their seconds too, so a sample costs
// its value and a share of a stamp. Read through SampleData values or, in drawing loops,
// through the raw columns (points()).

#include <compare>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <vector>

namespace runscope {

// One measured point, as handed out by a SampleList. NaN in `value` marks a missing value.
struct SampleData {
    double value = 0.0;
    std::int32_t seconds = 0; // whole seconds since the file's time base: the time axis
    std::uint16_t millis = 0; // millisecond part of the stamp as read; not on the time axis
};

// What drawing reads of a sample: its value and its place on the time axis.
struct SamplePoint {
    double value;
    std::int32_t seconds;
};

// The raw columns of a series for loops over many samples: two loads per sample, no copy.
struct SamplePoints {
    const double *values = nullptr;
    const std::int32_t *seconds = nullptr;
    SamplePoint operator[](std::size_t i) const { return {values[i], seconds[i]}; }
};

using StampSeconds = std::vector<std::int32_t>;
using StampMillis = std::vector<std::uint16_t>;

class SampleList {
public:
    // Hands out samples by value: a random-access iterator for the standard algorithms.
    class const_iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = SampleData;
        using difference_type = std::ptrdiff_t;
        using reference = SampleData;
        struct pointer {
            SampleData sample;
            const SampleData *operator->() const { return &sample; }
        };

        const_iterator() = default;
        const_iterator(const SampleList *list, std::size_t i) : m_list(list), m_i(i) {}
        SampleData operator*() const { return (*m_list)[m_i]; }
        pointer operator->() const { return {**this}; }
        SampleData operator[](difference_type n) const { return *(*this + n); }
        const_iterator &operator++()
        {
            ++m_i;
            return *this;
        }
        const_iterator &operator--()
        {
            --m_i;
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator old = *this;
            ++m_i;
            return old;
        }
        const_iterator operator--(int)
        {
            const_iterator old = *this;
            --m_i;
            return old;
        }
        const_iterator &operator+=(difference_type n)
        {
            m_i = std::size_t(difference_type(m_i) + n);
            return *this;
        }
        const_iterator &operator-=(difference_type n) { return *this += -n; }
        const_iterator operator+(difference_type n) const { return const_iterator(*this) += n; }
        const_iterator operator-(difference_type n) const { return const_iterator(*this) -= n; }
        friend const_iterator operator+(difference_type n, const const_iterator &it) { return it + n; }
        difference_type operator-(const const_iterator &o) const
        {
            return difference_type(m_i) - difference_type(o.m_i);
        }
        bool operator==(const const_iterator &o) const { return m_i == o.m_i; }
        auto operator<=>(const const_iterator &o) const { return m_i <=> o.m_i; }

    private:
        const SampleList *m_list = nullptr;
        std::size_t m_i = 0;
    };
    using const_reverse_iterator = std::reverse_iterator<const_iterator>;

    SampleList() = default;
    SampleList(std::initializer_list<SampleData> samples);
    // `count` samples of value 0 at second 0.
    explicit SampleList(std::size_t count);
    template <class It> SampleList(It first, It last)
    {
        for (; first != last; ++first)
            push_back(*first);
    }
    // A log's column: its values over stamps shared with the log's other columns; all of
    // one length.
    SampleList(std::vector<double> values, std::shared_ptr<StampSeconds> seconds, std::shared_ptr<StampMillis> millis);

    std::size_t size() const { return m_values.size(); }
    bool empty() const { return m_values.empty(); }
    double value(std::size_t i) const { return m_values[i]; }
    std::int32_t seconds(std::size_t i) const { return (*m_seconds)[i]; }
    std::uint16_t millis(std::size_t i) const { return (*m_millis)[i]; }
    SampleData operator[](std::size_t i) const { return {m_values[i], (*m_seconds)[i], (*m_millis)[i]}; }
    SampleData front() const { return (*this)[0]; }
    SampleData back() const { return (*this)[size() - 1]; }
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }
    const_reverse_iterator rbegin() const { return const_reverse_iterator(end()); }
    const_reverse_iterator rend() const { return const_reverse_iterator(begin()); }
    SamplePoints points() const { return {m_values.data(), m_seconds ? m_seconds->data() : nullptr}; }

    // Appends a sample with a stamp of its own (the stamps stop being shared).
    void push_back(const SampleData &sample);
    void reserve(std::size_t count);
    // Values are the channel's own: changing one changes no other channel.
    void setValue(std::size_t i, double value) { m_values[i] = value; }
    // A stamp changed here only (copied first when shared).
    void setSeconds(std::size_t i, std::int32_t seconds)
    {
        ownStamps();
        (*m_seconds)[i] = seconds;
    }

    // Takes the seconds of `other` in place of its own when they are the same (the same
    // clock read by another log): true when they are shared afterwards.
    bool shareSecondsWith(const SampleList &other);
    // The stamps, to count shared memory once.
    const StampSeconds *secondsStore() const { return m_seconds.get(); }
    const StampMillis *millisStore() const { return m_millis.get(); }
    // Bytes held for the values alone.
    std::size_t valueBytes() const { return m_values.capacity() * sizeof(double); }

private:
    void ownStamps();

    std::vector<double> m_values;
    std::shared_ptr<StampSeconds> m_seconds;
    std::shared_ptr<StampMillis> m_millis;
};

} // namespace runscope
