// Parsing of the INI dialect and the typed getters.
#include "core/ini_read.h"

#include "core/errors.h"
#include "core/text.h"

#include <fmt/format.h>

#include <algorithm>
#include <istream>
#include <iterator>

namespace Corvane::Common {

// Turns INI text into an ordered list of sections and answers typed lookups from it. The text is
// decoded, split and fed line by line to ParseLine, which alone builds the list; the getters only
// read it, through FindSection or FindValue. A malformed line throws out of the parse, so a caller
// receives a complete object or none. The process-wide settings are a single shared pointer beside
// this, handed out by copy.
std::shared_ptr<IniRead> IniRead::m_systemSetting;

std::shared_ptr<IniRead> IniRead::Parse(std::istream& reader)
{
    // The extra parentheses around the first iterator matter: without them this would declare a
    // function instead of a string.
    const std::string bytes((std::istreambuf_iterator<char>(reader)), std::istreambuf_iterator<char>());
    return ParseText(bytes);
}

std::shared_ptr<IniRead> IniRead::ParseText(std::string_view text)
{
    const std::string decoded = Text::DecodeFileText(text);
    auto ini = std::make_shared<IniRead>();
    std::size_t lineNumber = 0;
    // Counting starts at 1 and includes skipped lines, so the number in an error message is the
    // line's place in the split text.
    for (std::string_view line : Text::SplitLines(decoded))
        ini->ParseLine(line, ++lineNumber);
    return ini;
}

std::shared_ptr<IniRead> IniRead::GetSystemSetting() { return m_systemSetting; }

void IniRead::SetSystemSetting(std::shared_ptr<IniRead> systemSetting) { m_systemSetting = std::move(systemSetting); }

void IniRead::ParseLine(std::string_view line, std::size_t lineNumber)
{
    // Only a line that had a comment is trimmed: "  [A]" is no header, "  [A] ;c" is one.
    if (const std::size_t comment = line.find(';'); comment != std::string_view::npos)
        line = Text::Trim(line.substr(0, comment));
    if (line.empty())
        return;

    if (line.front() == '[') {
        if (const std::size_t close = line.find(']'); close != std::string_view::npos) {
            std::string name(Text::Trim(line.substr(1, close - 1)));
            // A repeated header is skipped whole, "=" and all; its keys go on into the last added section.
            if (FindSection(name) != nullptr)
                return;
            iniSections.push_back(Section{std::move(name), {}});
        }
    }

    // A new header line gets here too: "[A] x = 1" first adds section "A", then stores "1" in it
    // under the key "[A] x".
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos)
        return;
    std::string key(Text::Trim(line.substr(0, equals)));
    if (iniSections.empty())
        throw FormatException(fmt::format("Line {0}: the key \"{1}\" comes before any section.", lineNumber, key));
    Section& section = iniSections.back();
    // Checked before the insertion because emplace would silently keep the first value of a
    // repeated key.
    if (section.KeyValue.contains(key))
        throw FormatException(fmt::format("Line {0}: the key \"{1}\" is repeated in section [{2}].", lineNumber,
                                          key, section.Name));
    // For "k = a=b" the first "=" is at index 2, giving key "k" and value "a=b"; "k =" stores an
    // empty value.
    section.KeyValue.emplace(std::move(key), std::string(Text::Trim(line.substr(equals + 1))));
}

const IniRead::Section* IniRead::FindSection(const std::string& section) const
{
    // Exact, case-sensitive match. The pointer returned stays valid after parsing, since nothing
    // adds sections then.
    const auto found = std::find_if(iniSections.begin(), iniSections.end(),
                                    [&](const Section& candidate) { return candidate.Name == section; });
    return found == iniSections.end() ? nullptr : &*found;
}

const std::string* IniRead::FindValue(const std::string& section, const std::string& key) const
{
    const Section* found = FindSection(section);
    if (found == nullptr)
        return nullptr;
    const auto value = found->KeyValue.find(key);
    return value == found->KeyValue.end() ? nullptr : &value->second;
}

bool IniRead::SectionExist(const std::string& section) const { return FindSection(section) != nullptr; }

std::optional<std::string> IniRead::GetString(const std::string& section, const std::string& key) const
{
    // Does not go through FindValue, whose null would blur the two misses that must differ here.
    const Section* found = FindSection(section);
    if (found == nullptr)
        return std::string();
    const auto value = found->KeyValue.find(key);
    if (value == found->KeyValue.end())
        return std::nullopt;
    return value->second;
}

std::int32_t IniRead::GetInt(const std::string& section, const std::string& key) const
{
    const std::string* value = FindValue(section, key);
    if (value == nullptr)
        return 0;
    // Only a missing entry yields 0. A caller that must tell it from a stored 0 can ask GetString
    // first.
    const std::optional<std::int32_t> number = Text::ParseInt32(*value);
    if (!number)
        throw FormatException(
            fmt::format("The value \"{0}\" of [{1}] {2} is not a 32-bit integer.", *value, section, key));
    return *number;
}

bool IniRead::GetBool(const std::string& section, const std::string& key) const
{
    const std::string* value = FindValue(section, key);
    // The comparison is exact, so "True" and "yes" count as false, and no value makes this throw.
    return value != nullptr && (*value == "true" || *value == "1");
}

double IniRead::GetDouble(const std::string& section, const std::string& key) const
{
    const std::string* value = FindValue(section, key);
    if (value == nullptr)
        return 0.0;
    const std::optional<double> number = Text::ParseDouble(*value);
    if (!number)
        throw FormatException(fmt::format("The value \"{0}\" of [{1}] {2} is not a number.", *value, section, key));
    return *number;
}

} // namespace Corvane::Common
