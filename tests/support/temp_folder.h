// Temporary folders for tests, and the engine's data folders pointed at them.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace CorvaneTest {

// A fresh folder under the system's temporary folder, removed with everything in it at the end.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& Path() const { return m_path; }
    std::string Join(std::string_view relative) const { return (m_path / relative).string(); }

    // Writes the file under the folder, making its folders; throws when it cannot.
    void Write(std::string_view relative, std::string_view content) const;
    // The file's bytes; empty when it cannot be read.
    std::string Read(std::string_view relative) const;
    bool Exists(std::string_view relative) const { return std::filesystem::exists(m_path / relative); }

private:
    std::filesystem::path m_path;
};

} // namespace CorvaneTest
