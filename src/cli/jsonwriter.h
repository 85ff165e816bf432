#pragma once
// A small streaming JSON writer: keys come out in the order they are written (the
// command-line contracts fix that order), doubles in their shortest exact form, NaN as
// null. Output is buffered; large series stream without building a document in memory.

#include <QString>
#include <QStringList>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace runscope::cli {

class JsonWriter {
public:
    explicit JsonWriter(std::FILE *out);
    ~JsonWriter();

    void beginObject();
    void endObject();
    void beginArray();
    void endArray();
    // Starts a member of the current object; follow it with one value.
    void key(std::string_view name);

    void value(const QString &text);
    void value(const QStringList &texts); // an array of strings
    void value(std::string_view text);
    void value(const char *text) { value(std::string_view(text)); }
    void value(double number);
    void value(long long number);
    void value(int number) { value(static_cast<long long>(number)); }
    void value(unsigned int number) { value(static_cast<long long>(number)); }
    void value(bool flag);
    void null();
    // A value that is JSON text already (a number or string taken from stored JSON).
    void raw(std::string_view json);

    void newline();
    void flush();

private:
    void separate();
    void put(std::string_view text);
    void putString(std::string_view utf8);

    std::FILE *m_out;
    std::string m_buffer;
    std::vector<bool> m_first; // per open container: no element written yet
    bool m_afterKey = false;
};

// Prints `{"error": text}` on stdout, as every command reports a failure, and returns 1.
int printError(const QString &text);

} // namespace runscope::cli
