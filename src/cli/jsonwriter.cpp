/*
 * Writes JSON to a C stream through a string buffer that is written out once it reaches 64 KiB,
 * and again on flush and on destruction. Commas are placed by separate: a stack holds one "no
 * element yet" flag per open container, and m_afterKey keeps the value after a key from getting
 * one. Each begin must be matched by its end, and each key followed by one value. Strings are
 * escaped byte by byte.
 */
#include "jsonwriter.h"

#include <charconv>
#include <cmath>

namespace runscope::cli {

JsonWriter::JsonWriter(std::FILE *out) : m_out(out)
{
    m_buffer.reserve(1 << 16);
}

JsonWriter::~JsonWriter()
{
    // Flushing here means output appears even when a caller never calls flush.
    flush();
}

void JsonWriter::flush()
{
    if (!m_buffer.empty()) {
        std::fwrite(m_buffer.data(), 1, m_buffer.size(), m_out);
        m_buffer.clear();
    }
    std::fflush(m_out);
}

void JsonWriter::put(std::string_view text)
{
    m_buffer.append(text);
    // The buffer goes out once it reaches 64 KiB, so long arrays never grow it much beyond that.
    if (m_buffer.size() >= (1 << 16)) {
        std::fwrite(m_buffer.data(), 1, m_buffer.size(), m_out);
        m_buffer.clear();
    }
}

void JsonWriter::separate()
{
    // The value straight after a key takes no comma, and it also uses up the key's turn as an
    // element.
    if (m_afterKey) {
        m_afterKey = false;
        return;
    }
    if (!m_first.empty()) {
        // A comma comes before every element but the first in a container: values 1, 2 give [1,2].
        if (!m_first.back())
            put(",");
        m_first.back() = false;
    }
}

void JsonWriter::beginObject()
{
    separate();
    put("{");
    m_first.push_back(true);
}

void JsonWriter::endObject()
{
    // Pops without checking, so an end without its begin is not caught here.
    m_first.pop_back();
    put("}");
}

void JsonWriter::beginArray()
{
    separate();
    put("[");
    m_first.push_back(true);
}

void JsonWriter::endArray()
{
    m_first.pop_back();
    put("]");
}

void JsonWriter::key(std::string_view name)
{
    separate();
    putString(name);
    put(":");
    m_afterKey = true;
}

void JsonWriter::putString(std::string_view utf8)
{
    std::string out;
    out.reserve(utf8.size() + 2);
    out += '"';
    for (unsigned char c : utf8) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (c < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", c);
                out += buf;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    out += '"';
    put(out);
}

void JsonWriter::value(const QString &text)
{
    separate();
    // JSON is UTF-8; the 8-bit log text was read as Latin-1, so every byte maps to one character.
    putString(text.toStdString());
}

void JsonWriter::value(const QStringList &texts)
{
    beginArray();
    for (const QString &text : texts)
        value(text);
    endArray();
}

void JsonWriter::value(std::string_view text)
{
    separate();
    putString(text);
}

void JsonWriter::value(double number)
{
    separate();
    // NaN and infinities have no JSON form and are written as null.
    if (!std::isfinite(number)) {
        put("null");
        return;
    }
    char buf[32];
    // to_chars without a precision gives the shortest text that reads back as the same double.
    const auto res = std::to_chars(buf, buf + sizeof buf, number);
    put(std::string_view(buf, static_cast<std::size_t>(res.ptr - buf)));
}

void JsonWriter::value(long long number)
{
    separate();
    char buf[24];
    const auto res = std::to_chars(buf, buf + sizeof buf, number);
    put(std::string_view(buf, static_cast<std::size_t>(res.ptr - buf)));
}

void JsonWriter::value(bool flag)
{
    separate();
    put(flag ? "true" : "false");
}

void JsonWriter::null()
{
    separate();
    put("null");
}

void JsonWriter::raw(std::string_view json)
{
    separate();
    put(json);
}

void JsonWriter::newline()
{
    put("\n");
}

int printError(const QString &text)
{
    // Writes {"error": text} and a newline on stdout and returns 1.
    JsonWriter json(stdout);
    json.beginObject();
    json.key("error");
    json.value(text);
    json.endObject();
    json.newline();
    json.flush();
    return 1;
}

} // namespace runscope::cli
