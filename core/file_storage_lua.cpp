// Lua registration of the local save file.
#include "core/file_storage.h"

#include "lua_interop/interop.h"

namespace Corvane {

// Publishes the enciphered save file to Lua as a class with a constructor, a Password property,
// Save and Load. A script creates the object, may replace its Password, then saves or loads, each
// binding going straight to the C++ member. The constructor takes its key from the running game,
// so a game must be current first.
void RegisterFileStorage(interop::State& lua)
{
    using LocalStorage::FileStorage;

    // Load's bool and its out-parameter reach Lua as two results, so a script has to test both:
    // true with nil means the file was read but did not decipher.
    interop::Class<FileStorage>(lua, "LocalStorage.FileStorage", "an enciphered text file under the persistent folder")
        .Constructor<std::string>(
            "LocalStorage.FileStorage(filename): the file of that name relative to the persistent data folder, its "
            "Password the game's save-file key; raises when no game is loaded")
        .Property("Password", &FileStorage::GetPassword, &FileStorage::SetPassword,
                  "storage.Password: the key text that Save enciphers and Load deciphers with")
        .Method("Save", &FileStorage::Save,
                "storage:Save(text): enciphers text and replaces the file whole in the background; the saves of one "
                "file are written in order; a failure, and a file name that is absolute or has a \"..\" segment, are "
                "logged as errors")
        .Method("Load", &FileStorage::Load,
                "ok, text = storage:Load(): true and the deciphered text; true and nil when it does not decipher; "
                "false and \"\" for a missing, unreadable (logged) or refused (logged) file");
}

} // namespace Corvane
