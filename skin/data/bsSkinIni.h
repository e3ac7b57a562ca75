#pragma once
// The skin ini: value kinds and their read and write forms.
//
// Every reader takes the in-memory ini, a section and a key, and returns the
// key's default when the key is missing. Section and key names match without
// letter case (the ini does that); the words of the enumerated kinds match
// exactly. Points and rectangles are the one strict kind: their numbers are
// collected digit by digit ("," ends a number, every other character is
// dropped, so a sign is lost) and a missing, empty or oversized number raises
// EConvertError "'<number>' is not a valid integer value", which stops a skin
// load. A point or rectangle with more numbers than it holds keeps the first
// two or four and ignores the rest.

#include "platform/components/Graphics.h"
#include "platform/components/IniFiles.h"
#include "platform/win/Types.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class TStrings;

// Font styles are the framework's set (TFontStyles, bits fsBold 1, fsItalic 2,
// fsUnderline 4, fsStrikeOut 8: the order of the skin's style words) and so is
// TAlignment.

enum TbsStretchType : uint8_t { stFull, stHorz, stVert };
enum TbsMorphKind : uint8_t { mkDefault, mkGradient, mkLeftGradient, mkRightGradient, mkLeftSlide, mkRightSlide, mkPush };
enum TbsInactiveFrameEffect : uint8_t { ieBrightness, ieDarkness, ieGrayScale, ieNoise, ieSplitBlur, ieInvert };
enum TbsStdCommand : uint8_t { cmClose, cmMaximize, cmMinimize, cmSysMenu, cmDefault, cmRollUp, cmMinimizeToTray };

// Colours of the skin: 0x00BBGGRR, or 0xFF0000nn for system colour nn.
using TbsSkinColor = int32_t;
constexpr TbsSkinColor SystemColor(int index) { return int32_t(0xFF000000u | uint32_t(index)); }

bool IsNullRect(const win::RECT& r);   // width or height not above 0
bool IsNullPoint(const win::POINT& p); // X = 0 or Y = 0

// The digit walk of points and rectangles.
void StrToSkinPoint(std::string_view text, win::POINT& point);
void StrToSkinRect(std::string_view text, win::RECT& rect);

void ReadSkinRect(const TCustomIniFile& ini, std::string_view section, std::string_view key, win::RECT& rect);
void ReadSkinPoint(const TCustomIniFile& ini, std::string_view section, std::string_view key, win::POINT& point);
bool ReadSkinBoolean(const TCustomIniFile& ini, std::string_view section, std::string_view key);
TFontStyles ReadSkinFontStyle(const TCustomIniFile& ini, std::string_view section, std::string_view key);
TAlignment ReadSkinAlignment(const TCustomIniFile& ini, std::string_view section, std::string_view key);
TbsStretchType ReadStretchType(const TCustomIniFile& ini, std::string_view section, std::string_view key);
TbsMorphKind ReadMorphKind(const TCustomIniFile& ini, std::string_view section, std::string_view key);
TbsInactiveFrameEffect ReadInactiveFrameEffect(const TCustomIniFile& ini, std::string_view section, std::string_view key);
TbsStdCommand ReadStdCommand(const TCustomIniFile& ini, std::string_view section, std::string_view key);
// Appends "<listName>count" entries "0", "1", ... to strings (not cleared).
// Entries past the last key that exists would all be empty; they are left
// out, so a huge count costs nothing.
void ReadSkinStrings(const TCustomIniFile& ini, std::string_view section, std::string_view listName, TStrings& strings);

void WriteSkinRect(TCustomIniFile& ini, std::string_view section, std::string_view key, const win::RECT& rect);
void WriteSkinPoint(TCustomIniFile& ini, std::string_view section, std::string_view key, const win::POINT& point);
void WriteSkinBoolean(TCustomIniFile& ini, std::string_view section, std::string_view key, bool value);
void WriteSkinFontStyle(TCustomIniFile& ini, std::string_view section, std::string_view key, TFontStyles value);
void WriteSkinAlignment(TCustomIniFile& ini, std::string_view section, std::string_view key, TAlignment value);
void WriteStretchType(TCustomIniFile& ini, std::string_view section, std::string_view key, TbsStretchType value);
void WriteMorphKind(TCustomIniFile& ini, std::string_view section, std::string_view key, TbsMorphKind value);
void WriteStdCommand(TCustomIniFile& ini, std::string_view section, std::string_view key, TbsStdCommand value);

// The five sections a skin ini must have (each with at least one line).
bool CheckSkinIni(const TCustomIniFile& ini);

// The numbers i in [0, count) that a key "i" of the section exists for, in
// increasing order: a list of `count` entries is walked over these, so a
// count of two billion does not loop two billion times.
std::vector<int32_t> ExistingListKeys(const TCustomIniFile& ini, std::string_view section, int64_t count);
