#pragma once
// Ini files over the system's one ini parser (win::IniDocument): TMemIniFile
// reads the file once and writes it back on UpdateFile; TIniFile writes every
// change through to the file at once.

#include "platform/components/Object.h"
#include "platform/components/SysUtils.h"
#include "platform/win/Ini.h"

#include <cstdint>
#include <string>
#include <string_view>

class TStrings;

// A change that could not be written to the file.
class EIniFileException : public Exception { using Exception::Exception; };

class TCustomIniFile : public TObject {
public:
    explicit TCustomIniFile(std::string_view fileName) : fileName_(fileName) {}

    const std::string& FileName() const { return fileName_; }

    virtual std::string ReadString(std::string_view section, std::string_view ident,
                                   std::string_view def) const = 0;
    virtual void WriteString(std::string_view section, std::string_view ident, std::string_view value) = 0;
    // Decimal or "$" / "0x" hexadecimal; the default for anything else.
    int32_t ReadInteger(std::string_view section, std::string_view ident, int32_t def) const;
    void WriteInteger(std::string_view section, std::string_view ident, int32_t value);
    // Any integer but 0 is true; written as "1" / "0".
    bool ReadBool(std::string_view section, std::string_view ident, bool def) const;
    void WriteBool(std::string_view section, std::string_view ident, bool value);

    // These replace the list's content: key names, section names, "key=value" lines.
    virtual void ReadSection(std::string_view section, TStrings& strings) const = 0;
    virtual void ReadSections(TStrings& strings) const = 0;
    virtual void ReadSectionValues(std::string_view section, TStrings& strings) const = 0;
    virtual void EraseSection(std::string_view section) = 0;
    virtual void DeleteKey(std::string_view section, std::string_view ident) = 0;
    virtual bool SectionExists(std::string_view section) const = 0;
    virtual bool ValueExists(std::string_view section, std::string_view ident) const = 0;
    virtual void UpdateFile() = 0;

private:
    std::string fileName_;
};

class TMemIniFile : public TCustomIniFile {
public:
    // A missing or unreadable file gives an empty ini.
    explicit TMemIniFile(std::string_view fileName);

    std::string ReadString(std::string_view section, std::string_view ident,
                           std::string_view def) const override;
    void WriteString(std::string_view section, std::string_view ident, std::string_view value) override;
    void ReadSection(std::string_view section, TStrings& strings) const override;
    void ReadSections(TStrings& strings) const override;
    void ReadSectionValues(std::string_view section, TStrings& strings) const override;
    void EraseSection(std::string_view section) override;
    void DeleteKey(std::string_view section, std::string_view ident) override;
    bool SectionExists(std::string_view section) const override;
    bool ValueExists(std::string_view section, std::string_view ident) const override;
    // Writes the whole ini atomically; EIniFileException when it cannot.
    void UpdateFile() override;
    // A file that holds credentials: UpdateFile makes it the owner's alone.
    void SetPrivate(bool value) { private_ = value; }

    void Clear() { doc_ = win::IniDocument(); }
    // Replaces the content with the ini text of the lines.
    void SetStrings(const TStrings& strings);
    // Appends the ini's lines to the list.
    void GetStrings(TStrings& strings) const;

private:
    win::IniDocument doc_;
    bool private_ = false;
};

// Every read sees the file as it is now; every change rewrites it at once
// (EIniFileException when it cannot).
class TIniFile : public TCustomIniFile {
public:
    using TCustomIniFile::TCustomIniFile;

    std::string ReadString(std::string_view section, std::string_view ident,
                           std::string_view def) const override;
    void WriteString(std::string_view section, std::string_view ident, std::string_view value) override;
    void ReadSection(std::string_view section, TStrings& strings) const override;
    void ReadSections(TStrings& strings) const override;
    void ReadSectionValues(std::string_view section, TStrings& strings) const override;
    void EraseSection(std::string_view section) override;
    void DeleteKey(std::string_view section, std::string_view ident) override;
    bool SectionExists(std::string_view section) const override;
    bool ValueExists(std::string_view section, std::string_view ident) const override;
    void UpdateFile() override {}

private:
    win::IniDocument Load() const;
    void Store(const win::IniDocument& doc);
};
