// Local save files: saves on the thread pool and loads back, the key text, path confinement, and failures.
#include "core/file_storage.h"

#include "core/game_info.h"
#include "core/tea_encryptor.h"
#include "tests/support/game_folder.h"
#include "tests/support/log_capture.h"

#include "engine/thread_pool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;
using LocalStorage::FileStorage;
using LocalStorage::TeaEncryptor;
using engine::LogType;

// Runs FileStorage against files in the persistent folder. Save enciphers the text and leaves the
// writing to the thread pool, so a test has to drain the pool before it looks at the file; SaveNow
// does both. Load returns a found flag and fills an optional text, which the helper joins into one
// pair for comparison. Save has no result to check, so its failures are read from the captured
// log.
class FileStorageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The default password is made of company and product, here Acme_Rockets, so a current
        // game has to be set before a storage is asked for it.
        Corvane::GameInfo game;
        game.company = "Acme";
        game.product = "Rockets";
        game.identifier = "dev.acme.rockets";
        game.version = "1.0";
        game.firstScene = "Assets/Scenes/Main.scene";
        Corvane::GameInfo::SetCurrent(game);
    }

    // Saves and waits until the pool has written it.
    static void SaveNow(FileStorage& storage, std::string text)
    {
        storage.Save(std::move(text));
        engine::ThreadPool::Drain();
    }

    static std::pair<bool, std::optional<std::string>> Load(const FileStorage& storage)
    {
        // The starting text differs from what the failure cases expect, so an empty or absent text
        // in the result was put there by Load.
        std::optional<std::string> text = "not set";
        const bool found = storage.Load(text);
        return {found, text};
    }

    // The files of the persistent folder, temporary ones included.
    std::vector<std::string> Files() const
    {
        // Folders are listed as well as files. Sorting is needed because the directory iterator
        // gives no fixed order.
        std::vector<std::string> names;
        for (const auto& entry : fs::recursive_directory_iterator(folders.persistent.Path()))
            names.push_back(fs::relative(entry.path(), folders.persistent.Path()).generic_string());
        std::sort(names.begin(), names.end());
        return names;
    }

    CorvaneTest::DataFolders folders;
    CorvaneTest::LogCapture log;
};

TEST_F(FileStorageTest, SavedTextLoadsBack)
{
    // Covers no bytes, a single byte, multi-byte UTF-8 and a text of 10,003 bytes, so lengths and
    // characters must both survive the cipher and Base64.
    const std::vector<std::string> texts = {"", "a", "hello world", "{\"gold\":120,\"name\":\"Ærøskøbing 東京\"}",
                                            std::string(10000, 'x') + "end"};
    for (const std::string& text : texts) {
        SCOPED_TRACE(text.substr(0, 20));
        FileStorage storage("save.dat");
        SaveNow(storage, text);

        EXPECT_EQ(Load(storage), std::make_pair(true, std::optional<std::string>(text)));
        // Every round saves under the same name, so a save must replace the earlier file and leave
        // no temporary one beside it.
        EXPECT_EQ(Files(), (std::vector<std::string>{"save.dat"}));
    }
    EXPECT_EQ(log.Count(LogType::Error) + log.Count(LogType::Exception), 0);
}

TEST_F(FileStorageTest, TheFileIsTheBase64CipherTextUnderTheDefaultKey)
{
    FileStorage storage("save.dat");
    EXPECT_EQ(storage.GetPassword(), "Acme_Rockets");

    SaveNow(storage, "");
    // An empty text still produces 12 characters, three Base64 groups of four, so a saved empty
    // text is not a zero-length file.
    EXPECT_EQ(folders.persistent.Read("save.dat").size(), 12u);

    SaveNow(storage, "progress=3");
    // Comparing with a separate encryption works because the same key and text give the same
    // cipher text.
    EXPECT_EQ(folders.persistent.Read("save.dat"), TeaEncryptor("Acme_Rockets").Encrypt("progress=3"));
}

TEST_F(FileStorageTest, TheSaveFileKeySettingReplacesTheDefaultKey)
{
    Corvane::GameInfo game = Corvane::GameInfo::Current();
    game.saveFileKey = "a key of its own";
    Corvane::GameInfo::SetCurrent(game);

    EXPECT_EQ(FileStorage("save.dat").GetPassword(), "a key of its own");
}

TEST_F(FileStorageTest, TheKeyIsTakenWhenSaveIsCalled)
{
    FileStorage storage("save.dat");
    storage.SetPassword("first key");
    // The password changes while the write may still be waiting in the pool. The file must come
    // out under the first key, so the queued work may not read the password later.
    storage.Save("secret");
    storage.SetPassword("second key");
    engine::ThreadPool::Drain();

    EXPECT_EQ(folders.persistent.Read("save.dat"), TeaEncryptor("first key").Encrypt("secret"));
    // Load deciphers with the password held at the time of the call, so the first key has to be
    // put back.
    storage.SetPassword("first key");
    EXPECT_EQ(Load(storage), std::make_pair(true, std::optional<std::string>("secret")));
}

TEST_F(FileStorageTest, AWrongKeyLoadsGarbleWithoutFailing)
{
    FileStorage storage("save.dat");
    SaveNow(storage, "the real text");
    storage.SetPassword("another key");

    const auto [found, text] = Load(storage);
    // True means that the file was read and deciphered to something, not that the key was right; a
    // caller cannot detect a wrong key from this flag.
    EXPECT_TRUE(found);
    EXPECT_NE(text, std::optional<std::string>("the real text"));
}

TEST_F(FileStorageTest, LoadOfMissingEmptyAndUndecipherableFiles)
{
    // Flag and text are separate signals: no file gives false with "", a zero-length file gives
    // true with "", and content that cannot be deciphered gives true with no text.
    struct Case {
        const char* name;
        std::optional<std::string> content; // absent: no file at all
        bool found;
        std::optional<std::string> text;
    };
    const std::vector<Case> cases = {
        {"missing", std::nullopt, false, ""},
        {"zero length", "", true, ""},
        {"not Base64", "*** not base64 ***", true, std::nullopt},
        {"Base64 of no bytes", "====", true, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the previous case left; removing a path that does not exist is no error for
        // fs::remove.
        fs::remove(folders.persistent.Path() / "save.dat");
        if (c.content)
            folders.persistent.Write("save.dat", *c.content);

        EXPECT_EQ(Load(FileStorage("save.dat")), std::make_pair(c.found, c.text));
    }
    EXPECT_TRUE(log.Entries().empty());
}

TEST_F(FileStorageTest, AnUnreadableFileIsLoggedAndLoadsAsNothing)
{
    // A folder under the save name exists but cannot be read as a file, so unlike a missing file
    // it is logged as an exception.
    fs::create_directories(folders.persistent.Path() / "save.dat");

    EXPECT_EQ(Load(FileStorage("save.dat")), std::make_pair(false, std::optional<std::string>("")));
    EXPECT_EQ(log.Count(LogType::Exception), 1);
}

TEST_F(FileStorageTest, NamesThatLeaveThePersistentFolderAreRefused)
{
    // An absolute path into a folder that does exist, so a write there would succeed if the name
    // were accepted.
    const fs::path outside = folders.shipped.Path() / "escaped.dat";
    const std::vector<std::string> names = {
        "../escaped.dat",
        "saves/../../escaped.dat",
        "..\\escaped.dat",
        outside.string(),
        "/tmp/escaped.dat",
    };
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        log.Clear();
        FileStorage storage(name);
        SaveNow(storage, "text");

        EXPECT_EQ(Load(storage), std::make_pair(false, std::optional<std::string>("")));
        // One error comes from Save and one from Load, as both check the name. Clearing the log in
        // every round keeps the count exact.
        EXPECT_EQ(log.Count(LogType::Error), 2);
    }
    EXPECT_FALSE(fs::exists(outside));
    // Both "../escaped.dat" and "saves/../../escaped.dat" would end up here, one level above the
    // persistent folder.
    EXPECT_FALSE(fs::exists(folders.persistent.Path().parent_path() / "escaped.dat"));
    EXPECT_TRUE(Files().empty());
}

TEST_F(FileStorageTest, NamesInsideSubfoldersWork)
{
    // Save does not create missing folders, so the subfolder has to be there first.
    fs::create_directories(folders.persistent.Path() / "slots");
    // Two dots within a file name are not a step to the parent folder, so this name must pass
    // where ".." as a path part is refused.
    FileStorage storage("slots/one..dat");
    SaveNow(storage, "slot one");

    EXPECT_EQ(Load(storage), std::make_pair(true, std::optional<std::string>("slot one")));
}

TEST_F(FileStorageTest, ManySavesOfOneFileLeaveTheLastOneWholeAndNoTemporaryFile)
{
    FileStorage storage("save.dat");
    // Queues 200 saves without waiting. The last text is the longest, with 199 * 50 = 9,950 dots,
    // and it must win however the pool schedules the writes.
    for (int i = 0; i < 200; ++i)
        storage.Save("save number " + std::to_string(i) + std::string(static_cast<std::size_t>(i) * 50, '.'));
    engine::ThreadPool::Drain();

    EXPECT_EQ(Load(storage),
              std::make_pair(true, std::optional<std::string>("save number 199" + std::string(199 * 50, '.'))));
    EXPECT_EQ(Files(), (std::vector<std::string>{"save.dat"}));
}

TEST_F(FileStorageTest, LoadDuringSavesSeesAWholeFile)
{
    FileStorage storage("save.dat");
    // Puts a complete file in place first, so Load finds one even before any queued save has been
    // written.
    SaveNow(storage, "version 0");
    const std::string big(4096, 'b');
    for (int i = 1; i <= 100; ++i) {
        // There is no drain here, so Load runs against the writes and may see an older version;
        // only the common prefix can be checked.
        storage.Save("version " + std::to_string(i) + big);
        const auto [found, text] = Load(storage);
        ASSERT_TRUE(found);
        ASSERT_TRUE(text.has_value()) << "a half-written file does not decipher";
        ASSERT_TRUE(text->starts_with("version ")) << *text;
    }
    engine::ThreadPool::Drain();
}

TEST_F(FileStorageTest, AFailedSaveIsLoggedAndKeepsWhatWasThere)
{
    struct Case {
        const char* name;
        const char* filename;
    };
    // A folder in the file's place cannot be replaced; a missing folder cannot take the file.
    fs::create_directories(folders.persistent.Path() / "taken");
    const std::vector<Case> cases = {{"a folder in the way", "taken"}, {"missing folder", "nowhere/save.dat"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.Clear();
        FileStorage storage(c.filename);
        SaveNow(storage, "text");

        EXPECT_EQ(log.Count(LogType::Error), 1);
    }
    // The folder in the way must survive, and as Files lists folders too, "taken" is the one entry
    // expected: no temporary file was left behind.
    EXPECT_TRUE(fs::is_directory(folders.persistent.Path() / "taken"));
    EXPECT_EQ(Files(), (std::vector<std::string>{"taken"}));
}

} // namespace
