// The INI reader: any text parses or fails with a FormatException, and every typed read of what it found answers or
// fails the same way.
#include "fuzz/fuzz_input.h"

#include "core/errors.h"
#include "core/ini_read.h"

#include <string>
#include <vector>

namespace {

std::string_view Trim(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// Section and key names as the lines seem to write them; the reader decides what they really are.
void CollectNames(std::string_view text, std::vector<std::string>& sections, std::vector<std::string>& keys)
{
    while (!text.empty()) {
        const auto [line, rest] = CorvaneFuzz::SplitFirstLine(text);
        text = rest;
        if (const std::size_t close = line.find(']'); line.starts_with('[') && close != std::string_view::npos)
            sections.emplace_back(line.substr(1, close - 1));
        else if (const std::size_t equals = line.find('='); equals != std::string_view::npos)
            keys.emplace_back(Trim(line.substr(0, equals)));
    }
    sections.emplace_back("");
    keys.emplace_back("");
}

template <typename F>
void Tolerant(F&& read)
{
    try {
        read();
    } catch (const Corvane::FormatException&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text = CorvaneFuzz::AsText(data, size);
    std::shared_ptr<Corvane::Common::IniRead> ini;
    try {
        ini = Corvane::Common::IniRead::ParseText(text);
    } catch (const Corvane::FormatException&) {
        return 0;
    }
    std::vector<std::string> sections;
    std::vector<std::string> keys;
    CollectNames(text, sections, keys);
    for (const std::string& section : sections) {
        ini->SectionExist(section);
        for (const std::string& key : keys) {
            ini->GetString(section, key);
            ini->GetBool(section, key);
            Tolerant([&] { ini->GetInt(section, key); });
            Tolerant([&] { ini->GetDouble(section, key); });
        }
    }
    return 0;
}
