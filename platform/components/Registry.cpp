/*
 * Reads and writes the current user's keys and values through win::RegistryStore. OpenKey turns a
 * key into a full path with Resolve and remembers it. The value methods then work on that path, so
 * a key must be opened before values can be read or written.
 */
#include "platform/components/Registry.h"
#include "platform/win/Encoding.h"

#include "platform/win/Registry.h"

void TRegistry::SetRootKey(HKEY root)
{
    CloseKey();
    rootKey_ = root;
}

// With no key open currentPath_ is empty, so a relative key then starts at the root. With
// "Software\App" open, "Data\" gives "Software\App\Data" and "\Data" gives "Data".
std::string TRegistry::Resolve(std::string_view key) const
{
    std::string path;
    if (!key.empty() && key.front() == '\\') {
        path = std::string(key.substr(1));
    } else {
        path = currentPath_;
        if (!path.empty() && !key.empty())
            path += '\\';
        path += key;
    }
    while (!path.empty() && path.back() == '\\')
        path.pop_back();
    return path;
}

bool TRegistry::OpenKey(std::string_view key, bool canCreate)
{
    if (rootKey_ != HKEY_CURRENT_USER)
        return false;
    const std::string path = Resolve(key);
    if (path.empty())
        return false;
    bool ok = win::RegistryStore::KeyExists(path);
    if (!ok && canCreate) {
        // As in a registry, making a key makes its parents.
        ok = true;
        // The part before each '\' is a parent: "A\B\C" makes "A", then "A\B", and the full path
        // follows after the loop. Stepping by whole characters keeps a '\' byte inside a multibyte
        // character from being taken as a separator.
        for (size_t i = 0; ok && i < path.size(); i += win::CharLen(path, i)) {
            if (path[i] == '\\')
                ok = win::RegistryStore::CreateKey(path.substr(0, i));
        }
        ok = ok && win::RegistryStore::CreateKey(path);
    }
    // On failure the key opened before stays open.
    if (ok) {
        currentPath_ = path;
        open_ = true;
    }
    return ok;
}

bool TRegistry::KeyExists(std::string_view key) const
{
    if (rootKey_ != HKEY_CURRENT_USER)
        return false;
    const std::string path = Resolve(key);
    return !path.empty() && win::RegistryStore::KeyExists(path);
}

bool TRegistry::ValueExists(std::string_view name) const
{
    return open_ && win::RegistryStore::ValueExists(currentPath_, name);
}

int32_t TRegistry::ReadInteger(std::string_view name) const
{
    // Checked first so that a missing value and one of the wrong type raise different messages.
    // With no key open the value counts as missing.
    if (!ValueExists(name))
        throw ERegistryException("Failed to get data for '" + std::string(name) + "'");
    const auto v = win::RegistryStore::ReadInteger(currentPath_, name);
    if (!v)
        throw ERegistryException("Invalid data type for '" + std::string(name) + "'");
    return *v;
}

std::string TRegistry::ReadString(std::string_view name) const
{
    if (!open_)
        return {};
    return win::RegistryStore::ReadString(currentPath_, name).value_or(std::string());
}

void TRegistry::WriteInteger(std::string_view name, int32_t value)
{
    if (!open_ || !win::RegistryStore::WriteInteger(currentPath_, name, value))
        throw ERegistryException("Failed to set data for '" + std::string(name) + "'");
}

void TRegistry::WriteString(std::string_view name, std::string_view value)
{
    if (!open_ || !win::RegistryStore::WriteString(currentPath_, name, value))
        throw ERegistryException("Failed to set data for '" + std::string(name) + "'");
}
