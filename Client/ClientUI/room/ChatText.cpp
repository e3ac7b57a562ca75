#include "Client/ClientUI/room/ChatText.h"

#include "Client/ClientUI/core/APIUtils.h"
#include "Client/ClientUI/core/Debug.h"
#include "Client/ClientUI/core/FilterWords.h"
#include "Client/ClientUI/core/ResModule.h"
#include "libs/sdk/ChatWire.h"
#include "platform/components/SysUtils.h"
#include "platform/html/Dom.h"
#include "platform/win/Encoding.h"
#include "platform/win/Files.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

const char* const kDefaultChatFontStyle = "font:10pt 宋体; color:#000000";

namespace {

// The first occurrence of AWhat at a character start, from AFrom (itself a
// character start); npos when none.
size_t FindAtChar(std::string_view s, std::string_view what, size_t from = 0)
{
    for (size_t i = from; i < s.size(); i += win::CharLen(s, i))
        if (s.compare(i, what.size(), what) == 0) return i;
    return std::string_view::npos;
}


// ASCII case-insensitive search for markup. Every needle here starts with
// '<' or '&', which are never the second byte of a double-byte character, so
// a byte search cannot start inside one.
size_t FindNoCase(std::string_view s, std::string_view what, size_t from = 0)
{
    if (what.size() > s.size()) return std::string_view::npos;
    for (size_t i = from; i + what.size() <= s.size(); ++i) {
        size_t k = 0;
        while (k < what.size() && win::AsciiLower(s[i + k]) == win::AsciiLower(what[k])) ++k;
        if (k == what.size()) return i;
    }
    return std::string_view::npos;
}

bool AllDigits(std::string_view s)
{
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

int DigitsValue(std::string_view s)
{
    int v = 0;
    for (char c : s) v = v * 10 + (c - '0');
    return v;
}

std::string Img(std::string_view src) { return "<img src=\"" + HtmlEscape(src) + "\">"; }

// One expansion pass for the code letter over text that holds no pictures of
// ours. A backslash and the letter start a window of five characters; three
// digits above 100 make it a picture, anything else leaves the window as it is
// and the scan goes on after it (extended to a character boundary).
void ExpandPass(std::string_view text, char letter, const std::string& folder, std::string& out,
    std::vector<std::pair<bool, std::string>>* pieces)
{
    std::string plain;
    auto flushPlain = [&](std::string_view s) {
        if (pieces) plain.append(s);
        else out.append(s);
    };
    size_t copied = 0, i = 0;
    while (i < text.size()) {
        if (text[i] != '\\' || i + 1 >= text.size() || text[i + 1] != letter) {
            i += win::CharLen(text, i);
            continue;
        }
        const std::string_view digits = text.substr(i + 2, 3);
        if (digits.size() == 3 && AllDigits(digits) && DigitsValue(digits) > 100) {
            flushPlain(text.substr(copied, i - copied));
            const std::string pic = Img(folder + "\\" + std::to_string(DigitsValue(digits) - 100) + ".gif");
            if (pieces) {
                if (!plain.empty()) pieces->emplace_back(false, std::move(plain));
                plain.clear();
                pieces->emplace_back(true, pic);
            } else {
                out.append(pic);
            }
            i += 5;
            copied = i;
            continue;
        }
        const size_t end = std::min(i + 5, text.size());
        while (i < end) i += win::CharLen(text, i);
    }
    flushPlain(text.substr(copied));
    if (pieces && !plain.empty()) pieces->emplace_back(false, std::move(plain));
}

// The picture part of an editor IMG tag [from "<IMG" to its ">"] as an
// emoticon code, or "" for a picture that is not one of our emoticons.
std::string EmotionCodeOfTag(std::string_view tag)
{
    static constexpr std::string_view kEnd = ".gif\">";
    if (tag.size() < kEnd.size() || FindNoCase(tag, kEnd, tag.size() - kEnd.size()) == std::string_view::npos)
        return {};
    const size_t e = tag.size() - kEnd.size();
    std::string_view num = tag.substr(e >= 4 ? e - 4 : 0, e >= 4 ? 4 : e);
    const size_t sep = num.find_last_of("/\\");
    if (sep != std::string_view::npos) num.remove_prefix(sep + 1);
    if (!AllDigits(num)) return {};
    const int n = DigitsValue(num);
    // Codes hold exactly three digits: n + 100 from 101 to 999.
    if (n < 1 || n > 899) return {};
    const bool vip = FindNoCase(tag.substr(0, e), "VIPEmotions") != std::string_view::npos;
    return std::string(vip ? "\\E" : "\\e") + std::to_string(n + 100);
}

// Emoticon pictures of the editor to codes. Pictures that are not emoticons
// (pasted ones) are dropped: peers could not show them, and they must not stop
// the conversion of what follows.
std::string ImagesToCodes(std::string_view text)
{
    std::string out;
    size_t at = 0;
    for (;;) {
        const size_t lt = FindNoCase(text, "<IMG", at);
        if (lt == std::string_view::npos) break;
        const size_t gt = text.find('>', lt);
        if (gt == std::string_view::npos) break; // an open tag: the rest stays as it is
        out.append(text.substr(at, lt - at));
        out.append(EmotionCodeOfTag(text.substr(lt, gt + 1 - lt)));
        at = gt + 1;
    }
    out.append(text.substr(at));
    return out;
}

std::string RemoveNbsp(std::string_view text)
{
    std::string out;
    size_t at = 0;
    for (size_t p; (p = FindNoCase(text, "&nbsp;", at)) != std::string_view::npos; at = p + 6)
        out.append(text.substr(at, p - at));
    out.append(text.substr(at));
    return out;
}

std::string NickLink(int32_t AID, std::string_view ANick, std::string_view AText)
{
    return "<a href=\"id:" + std::to_string(AID) + ":" + HtmlEscape(ANick) + "\" class=\"nickrgb\">" +
           HtmlEscape(AText) + "</a>";
}

} // namespace

std::string HtmlEscape(std::string_view AText) { return html::EscapeHtml(AText); }

std::string NoticeText(std::string_view AHtml)
{
    html::Document doc;
    doc.SetInnerHtml(doc.Body(), AHtml, html::Markup::Outside);
    return doc.InnerText(doc.Body());
}

std::string ColorToHtml(uint32_t AColor)
{
    const uint32_t rgb = ((AColor & 0xFF) << 16) | (AColor & 0xFF00) | ((AColor >> 16) & 0xFF);
    char buf[8];
    std::snprintf(buf, sizeof buf, "#%.6x", static_cast<unsigned>(rgb));
    return buf;
}

std::string ChatFontStyle(TFontStyles AStyle, std::string_view AName, int ASize, uint32_t AColor)
{
    std::string name;
    for (char c : AName)
        if (c != '"' && c != '<' && c != '>' && c != '&') name += c;
    std::string s = "font:";
    if ((AStyle & fsBold)) s += "bold ";
    if ((AStyle & fsItalic)) s += "italic ";
    s += std::to_string(ASize) + "pt " + name + "; color:" + ColorToHtml(AColor);
    if ((AStyle & fsUnderline)) s += "; text-decoration:underline";
    return s;
}

std::string MakeChatWireText(std::string_view AFontStyle, std::string_view ABody)
{
    return sdk::WrapChatText(AFontStyle, ABody);
}

std::string ReplaceBreakMarks(std::string_view AText)
{
    static constexpr std::string_view kMark = "<BR><!--  -->";
    const std::string text = Trim(AText);
    std::string out;
    size_t at = 0;
    for (size_t p; (p = FindNoCase(text, kMark, at)) != std::string_view::npos; at = p + kMark.size()) {
        out.append(text, at, p - at);
        out += ' ';
    }
    out.append(text, at);
    return out;
}

std::string StripTags(std::string_view AText)
{
    std::string out = StripHtmlTags(AText);
    // A lone CR or LF ends the line as well as CR LF: the body must stay one line.
    const size_t br = out.find_first_of("\r\n");
    if (br != std::string::npos) out.resize(br);
    return out;
}

std::string ExtractChatText(std::string_view AOuterHtml)
{
    std::string_view text = AOuterHtml;
    const size_t body = FindNoCase(text, "<BODY");
    if (body != std::string_view::npos) {
        const size_t gt = text.find('>', body);
        text = gt == std::string_view::npos ? std::string_view() : text.substr(gt + 1);
        const size_t end = FindNoCase(text, "</BODY>");
        if (end != std::string_view::npos) text = text.substr(0, end);
    }
    const size_t p = FindNoCase(text, "<P>");
    if (p != std::string_view::npos) {
        text = text.substr(p + 3);
        const size_t pe = FindNoCase(text, "</P>");
        if (pe != std::string_view::npos) text = text.substr(0, pe);
    }
    return StripTags(ReplaceBreakMarks(ImagesToCodes(RemoveNbsp(text))));
}

std::string ChatBodyFromHtml(std::string_view AOuterHtml)
{
    std::string text = ExtractChatText(AOuterHtml);
    if (Trim(text).empty()) return {};
    return text;
}

std::string GetChatTextFromHtml(std::string_view AOuterHtml)
{
    DebugLog("ReadChatInfo outerHtml:" + std::string(AOuterHtml));
    std::string body = ChatBodyFromHtml(AOuterHtml);
    if (body.empty()) DebugLog("ReadChatInfo Result:");
    return body;
}

std::string ReadChatInfoFromHtml(std::string_view AOuterHtml, std::string_view AFontStyle)
{
    std::string wire = MakeChatWireText(AFontStyle, GetChatTextFromHtml(AOuterHtml));
    if (!wire.empty()) DebugLog("ReadChatInfo Result:" + wire);
    return wire;
}

int32_t GetColorWordIndex(std::string_view AText)
{
    static constexpr std::string_view kMarker = "\\ColorWord";
    const size_t p = FindAtChar(AText, kMarker);
    if (p == std::string_view::npos) return -1;
    const std::string_view digits = AText.substr(p + kMarker.size(), 2);
    return AllDigits(digits) ? DigitsValue(digits) : -1;
}

std::string ExpandEmotionCodes(const TChatTextContext& ACtx, std::string_view AText)
{
    // The second pass must not look inside the pictures of the first: their
    // paths hold "\E..." (the "\Emotions" folder, or any program folder).
    std::vector<std::pair<bool, std::string>> pieces;
    std::string unused;
    ExpandPass(AText, 'e', ACtx.AppPath + "\\Emotions", unused, &pieces);
    std::string out;
    out.reserve(AText.size() + 64);
    const std::string vip = ACtx.AppPath + "\\VIPEmotions";
    for (const auto& [isPicture, s] : pieces) {
        if (isPicture) out.append(s);
        else ExpandPass(s, 'E', vip, out, nullptr);
    }
    return out;
}

std::string FilterWords(const TChatTextContext& ACtx, std::string_view AText)
{
    if (!ACtx.FilterWords) return std::string(AText);
    return FilterText(AText, *ACtx.FilterWords);
}

std::string FormatSealImage(const TChatTextContext& ACtx, int32_t ASeal)
{
    if (ASeal < 0) return {};
    return Img(ACtx.AppPath + "Seal\\" + std::to_string(ASeal % 1000) + ".png");
}

namespace {
// Whether a picture of the program folder is there, asked of the file system
// once per path: most chat lines name one, and the folder does not change
// while the program runs.
bool PictureExists(const std::string& APath)
{
    static std::mutex lock;
    static std::unordered_map<std::string, bool> known;
    const std::lock_guard<std::mutex> hold(lock);
    auto [it, added] = known.try_emplace(APath, false);
    if (added) it->second = win::FileExists(APath);
    return it->second;
}
} // namespace

std::string FormatLevelImage(const TChatTextContext& ACtx, int16_t ARole, int16_t ALevel)
{
    static constexpr std::array<int, 5> kLevels{1030, 1040, 1050, 1060, 2025};
    static constexpr std::array<int, 8> kRoles{25, 49, 50, 70, 100, 200, 235, 255};
    std::string path;
    if (std::find(kLevels.begin(), kLevels.end(), ALevel) != kLevels.end())
        path = ACtx.AppPath + "Dat\\" + std::to_string(ALevel) + ".gif";
    const int lowByte = static_cast<uint16_t>(ARole) & 0xFF;
    if (std::find(kRoles.begin(), kRoles.end(), lowByte) != kRoles.end())
        path = ACtx.AppPath + "Dat\\" + std::to_string(ARole) + ".gif";
    if (path.empty() || !PictureExists(path)) return {};
    return Img(path);
}

std::string FormatSystemMessage(std::string_view AText)
{
    return "<FONT STYLE=\"FONT:bold; color: black\">【系统消息】</FONT><FONT STYLE=\"color: black\">" +
           std::string(AText) + "</FONT>";
}

std::string FormatChatLine(const TChatTextContext& ACtx, std::string_view AFromNick, std::string_view AToNick,
    std::string_view AMessage, int32_t AFromID, int32_t AToID, int16_t AFromRole, int16_t AFromLevel,
    int16_t AToRole, int16_t AToLevel, int32_t AFromSeal, int32_t AToSeal)
{
    std::string s = FormatSealImage(ACtx, AFromSeal) + FormatLevelImage(ACtx, AFromRole, AFromLevel) +
                    NickLink(AFromID, AFromNick, std::string(AFromNick) + "(" + std::to_string(AFromID) + ")");
    if (AToID == 0) {
        s += "<FONT class=\"nickrgb\"> 对 大家 </FONT>";
    } else {
        s += "<FONT class=\"nickrgb\"> 对 </FONT>" + FormatSealImage(ACtx, AToSeal) +
             FormatLevelImage(ACtx, AToRole, AToLevel) + NickLink(AToID, AToNick, AToNick);
    }
    s += "<FONT class=\"nickrgb\"> 说: </FONT>";
    s += AMessage;
    return s;
}

std::string FormatOwnMessagePrefix(int32_t ATargetID, std::string_view ATargetNick, bool AWhisper)
{
    if (ATargetID == 0) return "<FONT class=\"nickrgb\">你 对 大家 说:</FONT> ";
    return "<FONT class=\"nickrgb\">你 对 </FONT>" +
           NickLink(ATargetID, ATargetNick, std::string(ATargetNick) + "(" + std::to_string(ATargetID) + ")") +
           (AWhisper ? "<FONT class=\"nickrgb\"> 悄悄说: </FONT>" : "<FONT class=\"nickrgb\"> 说:</FONT> ");
}

std::string ShownChatText(const TChatTextContext& ACtx, std::string_view AWireText)
{
    return ReplaceEmotionCodes(ACtx, FilterWords(ACtx, AWireText));
}

std::string FormatOwnMessageLine(const TChatTextContext& ACtx, int32_t ATargetID, std::string_view ATargetNick,
    bool AWhisper, std::string_view AWireText)
{
    return FormatOwnMessagePrefix(ATargetID, ATargetNick, AWhisper) + ShownChatText(ACtx, AWireText) + "<BR>";
}

TChatTextContext ProgramChatContext() { return TChatTextContext{gAppPath, gFilterWords.get()}; }
