/*
 * Reads and writes ini values as text, integers and booleans over two ways of keeping the file.
 * The typed methods go through the virtual ReadString and WriteString, so both classes share them.
 * TMemIniFile works on doc_, which its constructor loads and UpdateFile saves; until then changes
 * are in memory alone. TIniFile keeps no document: its reads load the file anew, and its changes
 * load, edit and store it. Names and values written by either pass through OneLine.
 */
#include "platform/components/IniFiles.h"

#include "platform/components/Strings.h"
#include "platform/win/Files.h"

namespace {

// A line break written into an ini would start a line of its own when the
// file is read back: a value could then add keys or sections of its own.
// Each break becomes a blank, so what is written stays on its line.
std::string OneLine(std::string_view s)
{
    std::string out(s);
    for (char& c : out) {
        if (c == '\r' || c == '\n')
            c = ' ';
    }
    return out;
}

void Fill(TStrings& strings, const std::vector<std::string>& lines)
{
    // BeginUpdate and EndUpdate have to pair, so an exception from Clear or Add ends the update
    // before it travels on. The lines were collected before the call, so a failure to read them
    // leaves the list as it was.
    strings.BeginUpdate();
    try {
        strings.Clear();
        for (const std::string& line : lines)
            strings.Add(line);
    } catch (...) {
        strings.EndUpdate();
        throw;
    }
    strings.EndUpdate();
}

} // namespace

// ---------------------------------------------------------------- TCustomIniFile

int32_t TCustomIniFile::ReadInteger(std::string_view section, std::string_view ident, int32_t def) const
{
    const std::string s = ReadString(section, ident, "");
    // An absent key and a text that is no number end the same way, with def.
    return StrToIntDef(s, def);
}

void TCustomIniFile::WriteInteger(std::string_view section, std::string_view ident, int32_t value)
{
    WriteString(section, ident, IntToStr(value));
}

bool TCustomIniFile::ReadBool(std::string_view section, std::string_view ident, bool def) const
{
    // The default travels as 1 or 0, so a text such as "yes" gives def rather than true, while 2
    // gives true.
    return ReadInteger(section, ident, def ? 1 : 0) != 0;
}

void TCustomIniFile::WriteBool(std::string_view section, std::string_view ident, bool value)
{
    WriteString(section, ident, value ? "1" : "0");
}

// ---------------------------------------------------------------- TMemIniFile

TMemIniFile::TMemIniFile(std::string_view fileName) : TCustomIniFile(fileName)
{
    // When nothing can be read, doc_ stays the empty document and later writes fill it.
    if (const auto bytes = win::ReadFileBytes(fileName))
        doc_ = win::IniDocument::Parse(*bytes);
}

std::string TMemIniFile::ReadString(std::string_view section, std::string_view ident,
                                    std::string_view def) const
{
    return doc_.ReadString(section, ident, def);
}

void TMemIniFile::WriteString(std::string_view section, std::string_view ident, std::string_view value)
{
    doc_.WriteString(OneLine(section), OneLine(ident), OneLine(value));
}

void TMemIniFile::ReadSection(std::string_view section, TStrings& strings) const
{
    Fill(strings, doc_.Keys(section));
}

void TMemIniFile::ReadSections(TStrings& strings) const
{
    Fill(strings, doc_.Sections());
}

void TMemIniFile::ReadSectionValues(std::string_view section, TStrings& strings) const
{
    Fill(strings, doc_.SectionValues(section));
}

void TMemIniFile::EraseSection(std::string_view section)
{
    doc_.EraseSection(section);
}

void TMemIniFile::DeleteKey(std::string_view section, std::string_view ident)
{
    doc_.DeleteKey(section, ident);
}

bool TMemIniFile::SectionExists(std::string_view section) const
{
    return doc_.SectionExists(section);
}

bool TMemIniFile::ValueExists(std::string_view section, std::string_view ident) const
{
    return doc_.ValueExists(section, ident);
}

void TMemIniFile::UpdateFile()
{
    // private_ decides who may read the written file. A failed write leaves doc_ as it is, so
    // UpdateFile can be called again without losing changes.
    if (!win::WriteFileAtomic(FileName(), doc_.Serialize(),
                              private_ ? win::disk::Access::Private : win::disk::Access::Shared))
        throw EIniFileException("Unable to write to " + FileName());
}

void TMemIniFile::SetStrings(const TStrings& strings)
{
    doc_ = win::IniDocument::Parse(strings.GetText());
}

void TMemIniFile::GetStrings(TStrings& strings) const
{
    // SetText replaces what a list holds, so the text is split in a list of its own and then
    // appended to the caller's.
    TStringList lines;
    lines.SetText(doc_.Serialize());
    strings.AddStrings(lines);
}

// ---------------------------------------------------------------- TIniFile

win::IniDocument TIniFile::Load() const
{
    // A file that cannot be read counts as an empty ini, so reads give their defaults and
    // WriteString starts a new document.
    const auto bytes = win::ReadFileBytes(FileName());
    return bytes ? win::IniDocument::Parse(*bytes) : win::IniDocument();
}

void TIniFile::Store(const win::IniDocument& doc)
{
    if (!win::WriteFileAtomic(FileName(), doc.Serialize()))
        throw EIniFileException("Unable to write to " + FileName());
}

std::string TIniFile::ReadString(std::string_view section, std::string_view ident, std::string_view def) const
{
    return Load().ReadString(section, ident, def);
}

void TIniFile::WriteString(std::string_view section, std::string_view ident, std::string_view value)
{
    // The file is loaded right before the edit, so its other keys, and changes made to it since
    // the last call, go into the rewrite. Each call costs a full read and a full write; for many
    // changes in a row TMemIniFile needs one of each.
    win::IniDocument doc = Load();
    doc.WriteString(OneLine(section), OneLine(ident), OneLine(value));
    Store(doc);
}

void TIniFile::ReadSection(std::string_view section, TStrings& strings) const
{
    Fill(strings, Load().Keys(section));
}

void TIniFile::ReadSections(TStrings& strings) const
{
    Fill(strings, Load().Sections());
}

void TIniFile::ReadSectionValues(std::string_view section, TStrings& strings) const
{
    Fill(strings, Load().SectionValues(section));
}

void TIniFile::EraseSection(std::string_view section)
{
    win::IniDocument doc = Load();
    // With nothing to erase the file is not rewritten, so neither a needless write nor its
    // EIniFileException can happen.
    if (!doc.SectionExists(section))
        return;
    doc.EraseSection(section);
    Store(doc);
}

void TIniFile::DeleteKey(std::string_view section, std::string_view ident)
{
    win::IniDocument doc = Load();
    // As in EraseSection, an absent key leaves the file untouched.
    if (!doc.ValueExists(section, ident))
        return;
    doc.DeleteKey(section, ident);
    Store(doc);
}

bool TIniFile::SectionExists(std::string_view section) const
{
    return Load().SectionExists(section);
}

bool TIniFile::ValueExists(std::string_view section, std::string_view ident) const
{
    return Load().ValueExists(section, ident);
}
