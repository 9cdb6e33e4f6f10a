// The settings file: any bytes as settings.json, read through the store as the
// application reads it, then one key written (which keeps a copy of a file it
// cannot read) and read back.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

#include "fuzz_checks.h"
#include "linux/json_preferences_store.h"

namespace {

namespace fs = std::filesystem;
using tolva::fuzz::require;
using tolva::platform::PreferenceValue;

constexpr std::string_view kKeys[] = {
    "tolva.autoConvert",           "tolva.pauseOnIdle",
    "tolva.pauseSeconds",          "tolva.switchToChineseIME",
    "tolva.excludedBundleIDs",     "tolva.didPromptAccessibility",
    "tolva.didBootstrapLoginItem", "",
};

// A folder of this process's own, emptied before every input.
const fs::path& folder() {
    static const fs::path path = [] {
        std::string pattern = (fs::temp_directory_path() / "tolva-settings-fuzz-XXXXXX").string();
        require(::mkdtemp(pattern.data()) != nullptr, "a temporary folder");
        std::atexit([] { fs::remove_all(folder()); });
        return fs::path(pattern);
    }();
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    for (const auto& entry : fs::directory_iterator(folder())) fs::remove_all(entry.path());
    const fs::path file = folder() / "settings.json";
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));

    std::ostringstream diagnostics;
    tolva::linux_host::JsonPreferencesStore store(file.string(), &diagnostics);
    for (const std::string_view key : kKeys) {
        if (const std::optional<PreferenceValue> value = store.object(key)) {
            (void)value->exactBool();
            (void)value->exactDouble();
            (void)value->exactStrings();
        }
        (void)store.rawJson(key);
    }
    require(store.setDouble("tolva.pauseSeconds", 1.5), "a write to the settings folder succeeds");
    const std::optional<PreferenceValue> written = store.object("tolva.pauseSeconds");
    require(written && written->exactDouble() == 1.5, "a written value reads back");
    require(store.remove("tolva.autoConvert"), "a removal succeeds");
    require(!store.object("tolva.autoConvert"), "a removed key reads as absent");
    return 0;
}
