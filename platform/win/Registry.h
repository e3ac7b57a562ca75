#pragma once
// The current user's registry, stood in by an ini file: one section per key
// path (e.g. "Software\ZaruZode"), one value per line. The file lives in
// $XDG_CONFIG_HOME/ZaruZode/registry.ini ($HOME/.config when unset) and is
// rewritten atomically on every change.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace win {

class RegistryStore {
public:
    // The file in use; tests point it elsewhere (empty restores the default).
    static std::string FilePath();
    static void SetFileForTests(std::string_view path);

    // Key paths compare without letter case; a leading "\" is ignored.
    static bool KeyExists(std::string_view key);
    static bool CreateKey(std::string_view key);
    static bool ValueExists(std::string_view key, std::string_view name);
    static std::optional<int32_t> ReadInteger(std::string_view key, std::string_view name);
    static std::optional<std::string> ReadString(std::string_view key, std::string_view name);
    static bool WriteInteger(std::string_view key, std::string_view name, int32_t value);
    static bool WriteString(std::string_view key, std::string_view name, std::string_view value);
};

} // namespace win
