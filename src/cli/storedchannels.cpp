/*
 * Checks the index's stored channel text with a small cursor-based Reader, filling a fixed table
 * of sixteen slots. Only when the whole text has the expected shape does it write anything through
 * JsonWriter, in slot order. Captions and figures stay views into the input and are written
 * exactly as stored. The one exception is the sample count, which is cut to a whole number.
 */
#include "storedchannels.h"

#include "jsonwriter.h"

#include <array>
#include <charconv>
#include <string>

namespace runscope::cli {

namespace {

// A cursor over the text. Each read first skips spaces, newlines and tabs, and returns a view into
// m_text, so the text must outlive every view taken from it.
class Reader {
public:
    explicit Reader(std::string_view text) : m_text(text) {}

    bool take(char c)
    {
        skipSpace();
        if (m_at < m_text.size() && m_text[m_at] == c) {
            ++m_at;
            return true;
        }
        return false;
    }
    // A string with its quotes, escapes kept; empty when there is none.
    std::string_view string()
    {
        skipSpace();
        if (m_at >= m_text.size() || m_text[m_at] != '"')
            return {};
        const std::size_t from = m_at++;
        while (m_at < m_text.size() && m_text[m_at] != '"')
            m_at += m_text[m_at] == '\\' ? 2 : 1;
        if (m_at >= m_text.size())
            return {};
        ++m_at;
        return m_text.substr(from, m_at - from);
    }
    // A number or null as written.
    std::string_view scalar()
    {
        skipSpace();
        const std::size_t from = m_at;
        // The scalar is whatever runs up to the next comma, closing bracket, closing brace or
        // space. It is empty when a delimiter comes at once, and the caller decides whether it is
        // valid.
        while (m_at < m_text.size() && m_text[m_at] != ',' && m_text[m_at] != ']' && m_text[m_at] != '}' &&
               m_text[m_at] != ' ')
            ++m_at;
        return m_text.substr(from, m_at - from);
    }
    bool atEnd()
    {
        skipSpace();
        return m_at == m_text.size();
    }

private:
    void skipSpace()
    {
        while (m_at < m_text.size() && (m_text[m_at] == ' ' || m_text[m_at] == '\n' || m_text[m_at] == '\t'))
            ++m_at;
    }
    std::string_view m_text;
    std::size_t m_at = 0;
};

struct Slot {
    bool present = false;
    std::string_view caption, samples, min, max, mean;
};

bool isNumberOrNull(std::string_view s)
{
    if (s == "null")
        return true;
    double d = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), d);
    // from_chars must use up the whole view: "1e3" passes, "12x" fails because parsing stops at
    // 'x', and an empty view fails.
    return !s.empty() && ec == std::errc() && end == s.data() + s.size();
}

} // namespace

bool writeStoredChannels(JsonWriter &json, std::string_view stored)
{
    std::array<Slot, 16> slots;
    Reader r(stored);
    if (!r.take('{'))
        return false;
    if (!r.take('}')) {
        do {
            const std::string_view key = r.string();
            int slot = -1;
            // The key keeps its quotes, so the digits lie between them. For "3" with quotes (size
            // 3), parsing the middle character gives slot 3. A key such as "3a" fails because
            // parsing stops before the closing quote.
            if (key.size() < 3 ||
                std::from_chars(key.data() + 1, key.data() + key.size() - 1, slot).ptr != key.data() + key.size() - 1)
                return false;
            // A slot outside 0..15, or one already seen, rejects the whole text.
            if (slot < 0 || slot >= 16 || slots[slot].present || !r.take(':') || !r.take('['))
                return false;
            Slot &s = slots[slot];
            s.present = true;
            s.caption = r.string();
            std::array<std::string_view *, 4> numbers{&s.samples, &s.min, &s.max, &s.mean};
            if (s.caption.empty())
                return false;
            // The four figures that are written must follow the caption in order (samples, min,
            // max, mean), each a number or null.
            for (std::string_view *n : numbers) {
                if (!r.take(','))
                    return false;
                *n = r.scalar();
                if (!isNumberOrNull(*n))
                    return false;
            }
            // Any later elements are only checked, not kept.
            while (r.take(','))
                if (!isNumberOrNull(r.scalar()))
                    return false;
            if (!r.take(']'))
                return false;
        } while (r.take(','));
        if (!r.take('}'))
            return false;
    }
    if (!r.atEnd())
        return false;
    // The sample count is a whole number however it was stored.
    std::array<std::string, 16> samples;
    for (int ch = 0; ch < 16; ++ch) {
        Slot &s = slots[ch];
        if (!s.present)
            continue;
        double d = 0;
        // A stored null does not parse, so d stays 0 and "0" is written. "12.0" gives "12" and
        // "3.7" gives "3", because the cast truncates.
        std::from_chars(s.samples.data(), s.samples.data() + s.samples.size(), d);
        samples[ch] = std::to_string(static_cast<long long>(d));
    }
    json.beginObject();
    for (int ch = 0; ch < 16; ++ch) {
        const Slot &s = slots[ch];
        if (!s.present)
            continue;
        json.key(std::to_string(ch));
        json.beginObject();
        json.key("caption");
        // raw() writes the caption with its quotes and escapes as stored, so it is not quoted
        // again.
        json.raw(s.caption);
        json.key("samples");
        json.raw(samples[ch]);
        json.key("min");
        json.raw(s.min);
        json.key("max");
        json.raw(s.max);
        json.key("mean");
        json.raw(s.mean);
        json.endObject();
    }
    json.endObject();
    return true;
}

} // namespace runscope::cli
