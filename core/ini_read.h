// A parsed INI file answering typed lookups by section and key, and the process-wide system settings.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Corvane::Common {

// The dialect: ";" starts a comment anywhere (a line that had one is trimmed, any other is taken as it
// is); "[name]" as the very first characters starts a section unless that name was seen before; "k = v"
// adds a key to the section added last, the value keeping any further "=".
class IniRead {
public:
    // Parses the whole text of `reader`. A byte-order mark is honoured; lines end with LF, CR or CRLF.
    // Throws FormatException for a key line before any section or a key repeated within a section.
    static std::shared_ptr<IniRead> Parse(std::istream& reader);
    static std::shared_ptr<IniRead> ParseText(std::string_view text);

    // The settings file of this run; null until the settings service publishes it.
    static std::shared_ptr<IniRead> GetSystemSetting();
    static void SetSystemSetting(std::shared_ptr<IniRead> systemSetting);

    bool SectionExist(const std::string& section) const;
    // The value; nullopt for a missing key in an existing section; "" for a missing section.
    std::optional<std::string> GetString(const std::string& section, const std::string& key) const;
    // 0 when missing; throws FormatException when the value is not a 32-bit integer.
    std::int32_t GetInt(const std::string& section, const std::string& key) const;
    // True only for the values "true" and "1"; false when missing.
    bool GetBool(const std::string& section, const std::string& key) const;
    // 0 when missing; full stop as the decimal point whatever the locale; throws FormatException when
    // the value is not a number.
    double GetDouble(const std::string& section, const std::string& key) const;

private:
    class Section {
    public:
        std::string Name;
        std::unordered_map<std::string, std::string> KeyValue;
    };

    void ParseLine(std::string_view line, std::size_t lineNumber);
    const Section* FindSection(const std::string& section) const;
    // The value of a successful lookup; null when the section or the key is missing.
    const std::string* FindValue(const std::string& section, const std::string& key) const;

    std::vector<Section> iniSections; // in the order their headers first appear

    static std::shared_ptr<IniRead> m_systemSetting;
};

} // namespace Corvane::Common
