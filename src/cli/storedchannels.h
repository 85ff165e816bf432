#pragma once
// The channel figures of a found run, written from the index's stored text
// ({"slot": [caption, samples, min, max, mean, first, last], ...}) as find's "channels"
// object, slots in numeric order, without building a JSON document per run: large finds
// print tens of thousands of runs.

#include <string_view>

namespace runscope::cli {

class JsonWriter;

// False (nothing written) when the text is not of the stored form.
bool writeStoredChannels(JsonWriter &json, std::string_view stored);

} // namespace runscope::cli
