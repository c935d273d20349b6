// Local save files: any file under any key text deciphers to text or to nothing, and what deciphers enciphers
// back to itself.
// The input's first line is the key text, the rest the file.
#include "fuzz/fuzz_input.h"

#include "core/file_storage.h"
#include "core/game_info.h"
#include "core/tea_encryptor.h"

#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    CorvaneFuzz::Folders();
    Corvane::GameInfo::SetCurrent({"Company", "Product", "com.company.product", "1.0", "Assets/Main.scene", {}});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto [key, file] = CorvaneFuzz::SplitFirstLine(CorvaneFuzz::AsText(data, size));
    CorvaneFuzz::Folders().persistent.Write("save.dat", file);
    LocalStorage::FileStorage storage("save.dat");
    storage.SetPassword(std::string(key));
    std::optional<std::string> text;
    if (!storage.Load(text))
        return 0;
    // What enciphers deciphers back.
    const LocalStorage::TeaEncryptor cipher{std::string(key)};
    if (text && !text->empty() && text->find('\0') == std::string::npos &&
        cipher.Decrypt(cipher.Encrypt(*text)) != *text)
        std::abort();
    return 0;
}
