// A local save file: text kept enciphered under the persistent data folder, saved in the background.
#pragma once

#include <optional>
#include <string>

namespace LocalStorage {

// Holds only its file name and key text; every Save and Load works on the file afresh.
class FileStorage {
public:
    // `filename` is relative to the persistent data folder. The key text defaults to the running game's save-file
    // key (GameInfo), so one must be current.
    explicit FileStorage(std::string filename);

    const std::string& GetPassword() const { return m_password; }
    void SetPassword(std::string password) { m_password = std::move(password); }

    // Enciphers and writes the text on the thread pool and returns at once. Saves of one file run one at a time and
    // replace it whole (through a temporary file beside it), so a reader never sees half a file, and a save is never
    // overwritten by one queued before it; a failure is logged. The host drains the pool at quit.
    // A file name that is absolute or has a ".." segment is refused with an error log.
    void Save(std::string saveData);

    // False and "" for a missing or unreadable file or a refused name (the last two logged). True otherwise, with the
    // deciphered text, or nullopt when the file does not decipher.
    bool Load(std::optional<std::string>& saveData) const;

private:
    std::string m_filename;
    std::string m_password;
};

} // namespace LocalStorage
