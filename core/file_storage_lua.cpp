// Lua registration of the local save file.
#include "core/file_storage.h"

#include "lua_interop/interop.h"

namespace Corvane {

void RegisterFileStorage(interop::State& lua)
{
    using LocalStorage::FileStorage;

    interop::Class<FileStorage>(lua, "LocalStorage.FileStorage", "an enciphered text file under the persistent folder")
        .Constructor<std::string>("LocalStorage.FileStorage(filename)")
        .Property("Password", &FileStorage::GetPassword, &FileStorage::SetPassword, "storage.Password: the key text")
        .Method("Save", &FileStorage::Save, "storage:Save(text): written in the background")
        .Method("Load", &FileStorage::Load,
                "ok, text = storage:Load(): false, \"\" when missing; true, nil when it does not decipher");
}

} // namespace Corvane
