#pragma once
// The registry of the current user (win::RegistryStore). Only
// HKEY_CURRENT_USER exists; opening a key under any other root fails.

#include "platform/components/Object.h"
#include "platform/components/SysUtils.h"

#include <cstdint>
#include <string>
#include <string_view>

using HKEY = uint32_t;
constexpr HKEY HKEY_CLASSES_ROOT = 0x80000000;
constexpr HKEY HKEY_CURRENT_USER = 0x80000001;
constexpr HKEY HKEY_LOCAL_MACHINE = 0x80000002;

class ERegistryException : public Exception { using Exception::Exception; };

class TRegistry : public TObject {
public:
    HKEY GetRootKey() const { return rootKey_; }
    // Closes the open key.
    void SetRootKey(HKEY root);

    // A key starting with "\" is taken from the root, any other below the
    // open key. Returns false when the key is missing (and may not be
    // created) or cannot be created. Creating a key creates its parents.
    bool OpenKey(std::string_view key, bool canCreate);
    void CloseKey() { currentPath_.clear(); open_ = false; }
    bool KeyExists(std::string_view key) const;
    const std::string& CurrentPath() const { return currentPath_; }

    bool ValueExists(std::string_view name) const;
    // ERegistryException "Failed to get data for '<name>'" when the value is
    // missing, "Invalid data type for '<name>'" when it is no integer.
    int32_t ReadInteger(std::string_view name) const;
    // "" when the value is missing.
    std::string ReadString(std::string_view name) const;
    // ERegistryException "Failed to set data for '<name>'" when no key is
    // open or the value cannot be stored.
    void WriteInteger(std::string_view name, int32_t value);
    void WriteString(std::string_view name, std::string_view value);

private:
    std::string Resolve(std::string_view key) const;

    HKEY rootKey_ = HKEY_CURRENT_USER;
    std::string currentPath_;
    bool open_ = false;
};
