// catpaint <program-folder> <resource-folder> <page-folder>: draws and writes
// the catalogues that ship beside the executable and the pictures of the
// resource pack.
//
// Program folder: "GiftItem\gift.xml" (UTF-8; the root's "horn" attribute is
// the gold a horn message costs) with "%3d.bmp" pictures,
// "emotions\faceconfig.xml" with animated GIF faces, "ColorWord\word.xml"
// with its pictures, "Seal\seal.ini" with "%.3d.bmp" and "%.3d.png",
// "Filter.txt", and the strips of the data module's drawn image lists. Resource folder (laid out for respack: <TYPE>/<NAME>.<ext>):
// the user-list icon strip, the video, download, legend and login pictures,
// and the "template" and "editor" pages copied from the page folder (UTF-8
// there, CP936 here).
//
// The text of this file is CP936 once compiled, as are the catalogues it
// writes; gift.xml alone is converted to UTF-8.

#include "Client/ClientUI/core/LayoutPictures.h"
#include "Client/ClientUI/core/ResModule.h"
#include "tools/catpaint_draw.h"
#include "tools/catpaint_icons.h"

#include "platform/win/Bmp.h"
#include "platform/win/Encoding.h"
#include "platform/win/Png.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace paint;

namespace {

void Save(const fs::path& p, const std::string& bytes)
{
    fs::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + p.string());
}

std::string Load(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + p.string());
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A picture of the icon on a plain background, as a 24-bit BMP.
std::string IconBmp(IconFn icon, int w, int h, uint32_t background, double margin)
{
    Image img(w, h, 0);
    Canvas c(img);
    const double size = std::min(w, h) - 2 * margin;
    c.View((w - size) / 2, (h - size) / 2, size);
    icon(c);
    Image flat = Flatten(img, background);
    flat.bitDepth = 24;
    return win::EncodeBmp(flat);
}

// ---------------------------------------------------------------- gifts

struct Gift {
    int id;
    const char* name;
    const char* unit;
    int type;
    int value;
    bool simple;
    const char* icon;
};

struct Category {
    int id;
    std::vector<Gift> gifts;
};

const std::vector<Category> kGifts = {
    {1,
     {{101, "玫瑰", "朵", 1, 10, true, "rose"},
      {102, "红心", "颗", 1, 20, false, "heart"},
      {103, "棒棒糖", "根", 1, 30, false, "lollipop"},
      {104, "啤酒", "杯", 1, 50, false, "beer"},
      {105, "咖啡", "杯", 1, 50, false, "coffee"},
      {106, "巧克力", "块", 1, 80, false, "chocolate"},
      {107, "香吻", "个", 1, 100, false, "lips"},
      {108, "气球", "个", 1, 20, false, "balloon"}}},
    {2,
     {{201, "花束", "束", 2, 300, false, "bouquet"},
      {202, "戒指", "枚", 2, 2000, false, "ring"},
      {203, "钻石", "颗", 2, 5000, false, "diamond"},
      {204, "香水", "瓶", 2, 800, false, "perfume"},
      {205, "蛋糕", "个", 2, 500, false, "cake"},
      {206, "月亮", "个", 2, 1000, false, "moon"}}},
    {3,
     {{301, "猪头", "个", 1, 10, false, "pig"},
      {302, "炸弹", "颗", 1, 50, false, "bomb"},
      {303, "鸡蛋", "个", 1, 10, false, "egg"},
      {304, "香蕉", "根", 1, 10, false, "banana"}}},
    // The panel's tab 4 is "货币", tab 5 "豪华"; the gift-with-message
    // dialog offers the type-4 gifts of category 5. Types 3 and 5 pay the
    // receiver gold, the others points. The cheque's value is its unit: the
    // gold of one "万" of its amount.
    {4,
     {{501, "金币", "枚", 3, 100, false, "coin"},
      {502, "元宝", "个", 3, 1000, false, "ingot"},
      {503, "支票", "张", 5, 10000, false, "cheque"}}},
    {5,
     {{401, "跑车", "辆", 4, 50000, false, "car"},
      {402, "飞机", "架", 4, 100000, false, "plane"},
      {403, "游艇", "艘", 4, 80000, false, "yacht"},
      {404, "城堡", "座", 4, 100000, false, "castle"},
      {405, "皇冠", "顶", 4, 30000, false, "crown"}}},
    {6,
     {{601, "圣诞树", "棵", 6, 600, false, "tree"},
      {602, "烟花", "束", 6, 200, false, "fireworks"},
      {603, "灯笼", "个", 6, 100, false, "lantern"},
      {604, "礼物", "个", 6, 100, false, "giftbox"}}},
};

// Gold per horn message: the horn dialog names it, the service charges it.
constexpr int kHornPrice = 5000;

void WriteGifts(const fs::path& bin)
{
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<gifts horn=\"" + std::to_string(kHornPrice) +
                      "\">\r\n";
    for (const Category& cat : kGifts) {
        xml += "  <category id=\"" + std::to_string(cat.id) + "\">\r\n";
        for (const Gift& g : cat.gifts) {
            xml += "    <gift id=\"" + std::to_string(g.id) + "\" name=\"" + g.name + "\" unit=\"" + g.unit +
                   "\" type=\"" + std::to_string(g.type) + "\" value=\"" + std::to_string(g.value) + "\" simple=\"" +
                   (g.simple ? "1" : "0") + "\"/>\r\n";
            char file[32];
            std::snprintf(file, sizeof file, "%3d.bmp", g.id);
            Save(bin / "GiftItem" / file, IconBmp(Icon(g.icon), 30, 30, Rgb(255, 255, 255), 1));
        }
        xml += "  </category>\r\n";
    }
    xml += "</gifts>\r\n";
    Save(bin / "GiftItem" / "gift.xml", win::AnsiToUtf8(xml));
}

// ---------------------------------------------------------------- emoticons

struct FaceDef {
    int n;
    const char* kind;
    int group;
    const char* hint;
};

const std::vector<FaceDef> kFaces = {
    {1, "smile", 1, "微笑"},     {2, "laugh", 1, "大笑"},   {3, "wink", 1, "眨眼"},     {4, "sad", 1, "难过"},
    {5, "cry", 1, "大哭"},       {6, "angry", 1, "生气"},   {7, "surprised", 1, "惊讶"}, {8, "shy", 1, "害羞"},
    {9, "cool", 1, "酷"},        {10, "kiss", 1, "飞吻"},   {11, "sleep", 1, "睡觉"},   {12, "tongue", 1, "调皮"},
    {13, "love", 1, "喜欢"},     {14, "sweat", 1, "流汗"},  {15, "question", 1, "疑问"}, {16, "dizzy", 1, "晕"},
    {17, "grin", 1, "呲牙"},     {101, "pigface", 2, "猪头"}, {102, "cat", 2, "小猫"},   {103, "dog", 2, "小狗"},
    {104, "panda", 2, "熊猫"},   {105, "rabbit", 2, "兔子"}, {106, "frog", 2, "青蛙"},
};

std::string FaceGif(const std::string& kind, int size)
{
    std::vector<Frame> frames;
    for (int f = 0; f < 2; ++f) {
        Image img(size, size, 0);
        Canvas c(img);
        Face(c, kind, f);
        img.hasAlpha = true;
        frames.push_back({img, f == 0 ? 900 : 300});
    }
    return EncodeGif(frames);
}

void WriteFaces(const fs::path& bin)
{
    std::string xml = "<?xml version=\"1.0\" encoding=\"GB2312\"?>\r\n<faces>\r\n"
                      "  <FaceTab><nType>1</nType><TabName>默认</TabName></FaceTab>\r\n"
                      "  <FaceTab><nType>2</nType><TabName>动物</TabName></FaceTab>\r\n";
    for (const FaceDef& f : kFaces) {
        const std::string file = std::to_string(f.n) + ".gif";
        xml += "  <FC><FP>" + file + "</FP><nType>" + std::to_string(f.group) + "</nType><FN>" + f.hint +
               "</FN></FC>\r\n";
        Save(bin / "emotions" / file, FaceGif(f.kind, 24));
    }
    xml += "</faces>\r\n";
    Save(bin / "emotions" / "faceconfig.xml", xml);
}

// ---------------------------------------------------------------- coloured words

struct WordDef {
    const char* name;
    const char* icon;
    const char* file;
    const char* colour;
};

const std::vector<WordDef> kWords = {
    {"生日快乐", "cake", "cake.gif", "#FF3399"},     {"我爱你", "heart", "heart.gif", "#FF0000"},
    {"欢迎光临", "bouquet", "flower.gif", "#FF6600"}, {"新年快乐", "fireworks", "fireworks.gif", "#CC0000"},
    {"恭喜发财", "ingot", "ingot.gif", "#CC9900"},   {"晚安", "moon", "moon.gif", "#3366CC"},
};

// The picture with a twinkle: frame 1 adds small sparkles around it.
std::string TwinkleGif(IconFn icon, int size)
{
    std::vector<Frame> frames;
    for (int f = 0; f < 2; ++f) {
        Image img(size, size, 0);
        Canvas c(img);
        c.View(size * 0.08, size * 0.08, size * 0.84);
        icon(c);
        if (f == 1) {
            c.View(0, 0, size);
            for (auto [x, y] : std::vector<std::pair<double, double>>{{10, 12}, {90, 20}, {86, 88}, {12, 84}})
                c.Star(x, y, 9, 2.5, 4, Solid(Rgb(255, 215, 0)), 0);
        }
        img.hasAlpha = true;
        frames.push_back({img, f == 0 ? 500 : 300});
    }
    return EncodeGif(frames);
}

void WriteWords(const fs::path& bin)
{
    std::string xml = "<?xml version=\"1.0\" encoding=\"GB2312\"?>\r\n<words>\r\n";
    int index = 1;
    for (const WordDef& w : kWords) {
        xml += "  <item><index>" + std::to_string(index++) + "</index><Name>" + w.name +
               "</Name>\r\n    <html><![CDATA[<img src=\"images/" + w.file + "\"><font color=\"" + w.colour +
               "\" size=\"5\"><b>" + w.name + "</b></font><img src=\"images/" + w.file + "\">]]></html></item>\r\n";
        Save(bin / "ColorWord" / w.file, TwinkleGif(Icon(w.icon), 48));
    }
    xml += "</words>\r\n";
    Save(bin / "ColorWord" / "word.xml", xml);
}

// ---------------------------------------------------------------- seals

struct SealDef {
    int id;
    int type;
    const char* name;
    int value;
    int minutes;
    const char* icon;
};

const std::vector<SealDef> kSeals = {
    {101, 1, "笑脸", 500, 50, "smile"},   {102, 1, "红心", 500, 50, "heart"},
    {201, 2, "鲜花", 800, 60, "rose"},    {202, 2, "奖杯", 1000, 60, "trophy"},
    {301, 3, "猪头", 300, 30, "pig"},     {302, 3, "炸弹", 300, 30, "bomb"},
    {401, 4, "皇冠", 5000, 120, "crown"}, {402, 4, "钻石", 5000, 120, "diamond"},
    {501, 5, "金牌", 2000, 90, "medal"},  {502, 5, "五星", 2000, 90, "fivestars"},
};

// A red stamp: a double frame, the emblem on the left, the name on the right.
Image SealPicture(const SealDef& s, int w, int h, bool large)
{
    Image img(w, h, 0);
    Canvas c(img);
    c.PixelView();
    const uint32_t red = Rgb(210, 20, 30);
    c.RoundRect(0.5, 0.5, w - 0.5, h - 0.5, large ? 6 : 4, Solid(red));
    c.RoundRect(2, 2, w - 2, h - 2, large ? 5 : 3, Solid(Rgb(255, 248, 240)));
    if (large) {
        c.RoundRect(3.5, 3.5, w - 3.5, h - 3.5, 4, Solid(red));
        c.RoundRect(4.5, 4.5, w - 4.5, h - 4.5, 3, Solid(Rgb(255, 248, 240)));
    }
    const double icon = h - (large ? 10 : 6);
    c.View(large ? 6 : 3, (h - icon) / 2, icon);
    Icon(s.icon)(c);
    const int textX = int((large ? 6 : 3) + icon + (w - (large ? 6 : 3) - icon) / 2);
    Text(img, textX, large ? 9 : 5, s.name, large ? 14 : 11, red, true, true);
    return img;
}

void WriteSeals(const fs::path& bin)
{
    std::string ini = "[Count]\r\nCount=" + std::to_string(kSeals.size()) + "\r\n";
    int n = 1;
    for (const SealDef& s : kSeals) {
        ini += "\r\n[" + std::to_string(n++) + "]\r\nID=" + std::to_string(s.id) + "\r\nType=" +
               std::to_string(s.type) + "\r\nName=" + s.name + "\r\nValue=" + std::to_string(s.value) +
               "\r\nTime=" + std::to_string(s.minutes) + "\r\n";
        char bmp[16], png[16];
        std::snprintf(bmp, sizeof bmp, "%.3d.bmp", s.id);
        std::snprintf(png, sizeof png, "%.3d.png", s.id);
        Image big = Flatten(SealPicture(s, 65, 32, true), Rgb(255, 255, 255));
        big.bitDepth = 24;
        Save(bin / "Seal" / bmp, win::EncodeBmp(big));
        Image small = SealPicture(s, 45, 22, false);
        small.hasAlpha = true;
        Save(bin / "Seal" / png, win::EncodePng(small));
    }
    Save(bin / "Seal" / "seal.ini", ini);
}

// ---------------------------------------------------------------- word filter

void WriteFilter(const fs::path& bin)
{
    // No word here may occur in chat markup: the filter runs over whole lines.
    Save(bin / "Filter.txt", "傻逼\r\n他妈的\r\n操你妈\r\n王八蛋\r\n狗日的\r\n贱人\r\nfuck\r\nshit\r\n");
}

// ---------------------------------------------------------------- resource pack pictures

// The user-list row icons, appended after the 47 pictures of the layout: four
// animation frames per icon, the first at index 47 (cell 0 here).
const std::vector<const char*> kLevelIcons = {
    "person",      // 47 registered user
    "redcrown",    // 51
    "coins",       // 55 tycoon
    "vip",         // 59 blue VIP
    "dot",         // 63
    "globe",       // 67 site owner (role 235)
    "ingot",       // 71 super tycoon
    "moneybag",    // 75 rich man
    "shield",      // 79 super manager
    "crown",       // 83 gold crown
    "stars2",      // 87
    "stars3",      // 91
    "stars4",      // 95
    "stars5",      // 99
    "purplecrown", // 103 supreme
    "star",        // 107 star titles
    "dot",         // 111
    "diamond",     // 115 super rich
    "dot",         // 119
    "dot",         // 123
    "house",       // 127 agent, room owner
    "flag",        // 131 district head
    "headset",     // 135 customer service
    "globe",       // 139 site owner (role 255)
    "castle",      // 143 city lord
    "tiara",       // 147 city queen
};

constexpr uint32_t kKey = Rgb(255, 0, 255);

Image LevelCell(const char* icon, int frame)
{
    Image img(16, 16, 0);
    Canvas c(img);
    c.View(1, 0, 15); // the bottom-left pixel stays the key colour
    Icon(icon)(c);
    // The icon glows and a sparkle runs over it.
    const double glow[4] = {1.0, 1.12, 1.25, 1.12};
    for (uint32_t& p : img.pixels) p = Scale(p, glow[frame]);
    if (frame == 2) {
        c.View(0, 0, 16);
        c.Star(78, 22, 22, 6, 4, Solid(Rgb(255, 255, 255)), 0);
    }
    return KeyOut(img, kKey);
}

Image UserOrder()
{
    Image strip(int(kLevelIcons.size()) * 4 * 16, 16, kKey);
    for (size_t i = 0; i < kLevelIcons.size(); ++i)
        for (int f = 0; f < 4; ++f) {
            const Image cell = LevelCell(kLevelIcons[i], f);
            for (int y = 0; y < 16; ++y)
                for (int x = 0; x < 16; ++x) strip.At(int(i * 4 + size_t(f)) * 16 + x, y) = cell.At(x, y);
        }
    strip.bitDepth = 24;
    return strip;
}

void Camera(Canvas& c, uint32_t body)
{
    c.RoundRect(10, 30, 66, 72, 8, Solid(body));
    c.Polygon({{66, 44}, {92, 30}, {92, 72}, {66, 58}}, Solid(body));
    c.Circle(26, 22, 10, Solid(body));
    c.Circle(50, 20, 12, Solid(body));
}

enum class VideoState { Idle, Waiting, NoVideo };

// The pictures of a video frame are drawn at the size of the area they fill
// (a 185 x 195 frame less its panel's edges and caption strip and the name
// line: 183 x 150), so the frame shows them pixel for pixel: scaled down,
// the rows of a small text dropped out and "正" read as "ı".
constexpr int kVideoPictureWidth = 183, kVideoPictureHeight = 150;

Image VideoBack(int frame, VideoState state)
{
    const int w = kVideoPictureWidth, h = kVideoPictureHeight, mid = w / 2;
    Image img(w, h);
    Canvas c(img);
    c.PixelView();
    c.Rect(0, 0, w, h, VGrad(Rgb(52, 64, 84), Rgb(20, 26, 38), 0, h));
    c.View(mid - 40, 20, 80);
    Camera(c, state == VideoState::Idle ? Rgb(110, 125, 150) : Rgb(90, 110, 140));
    const uint32_t textColour = Rgb(190, 200, 215);
    switch (state) {
    case VideoState::Idle:
        Text(img, mid, 100, "暂无视频", 14, textColour, false, true);
        break;
    case VideoState::NoVideo:
        // The camera struck through: the holder sends no picture.
        c.Line(8, 8, 94, 86, 7, Solid(Rgb(20, 26, 38)));
        c.Line(8, 8, 94, 86, 4, Solid(Rgb(205, 110, 110)));
        Text(img, mid, 100, "对方没有视频", 14, textColour, false, true);
        break;
    case VideoState::Waiting:
        // A ring of eight dots; the bright one goes round.
        c.PixelView();
        for (int i = 0; i < 8; ++i) {
            const double a = (i * 45 - 90) * 3.14159265 / 180;
            const int age = (frame - i + 8) % 8;
            c.Circle(mid + 13 * std::cos(a), 104 + 13 * std::sin(a), 3,
                     Solid(Mix(Rgb(255, 255, 255), Rgb(60, 80, 110), age / 8.0)));
        }
        Text(img, mid, 126, "正在连接视频...", 12, textColour, false, true);
        break;
    }
    return img;
}

Image DownLoad(int frame)
{
    Image img(418, 150);
    Canvas c(img);
    c.PixelView();
    c.Rect(0, 0, 418, 150, VGrad(Rgb(245, 249, 253), Rgb(222, 232, 243), 0, 150));
    // A box with an arrow dropping into it.
    c.View(24, 24, 96);
    c.Polygon({{12, 58}, {88, 58}, {88, 94}, {12, 94}}, Solid(Rgb(80, 130, 200)));
    c.Rect(30, 58, 70, 70, Solid(Rgb(60, 100, 170)));
    const double drop = frame % 4 * 5;
    c.Rect(42, 4 + drop, 58, 34 + drop, Solid(Rgb(40, 170, 70)));
    c.Polygon({{28, 32 + drop}, {72, 32 + drop}, {50, 56 + drop}}, Solid(Rgb(40, 170, 70)));
    c.PixelView();
    // A progress bar whose stripes move.
    c.RoundRect(140, 70, 396, 92, 6, Solid(Rgb(180, 195, 215)));
    c.RoundRect(142, 72, 394, 90, 5, Solid(Rgb(255, 255, 255)));
    const double fill = 142 + (394 - 142) * (frame + 1) / 8.0;
    c.Fill(
        [&](double x, double y) { return x >= 142 && x < fill && y >= 72 && y < 90; },
        [&](double x, double y) {
            return (int(std::floor((x + y + frame * 4) / 8)) % 2) ? Rgb(70, 160, 240) : Rgb(40, 120, 210);
        },
        142, 72, 394, 90);
    Text(img, 140, 44, "正在下载更新，请稍候...", 14, Rgb(40, 60, 90));
    return img;
}

Image IcoInfos()
{
    struct Item {
        const char* icon;
        const char* text;
    } items[] = {{"person", "注册用户"}, {"vip", "蓝色VIP"},   {"redcrown", "红冠"},     {"crown", "金冠"},
                 {"purplecrown", "至尊"}, {"coins", "大亨"},     {"ingot", "超级大亨"},    {"moneybag", "财主"},
                 {"diamond", "超级富豪"}, {"shield", "超管"},     {"stars2", "二星主持"},   {"stars3", "三星主持"},
                 {"stars4", "四星主持"},  {"stars5", "五星主持"}, {"star", "明星"},         {"house", "室主"},
                 {"flag", "区长"},        {"headset", "客服"},    {"globe", "站长"},        {"castle", "城主"},
                 {"tiara", "城后"}};
    // The legend fills the window's picture box (509 x 420): three columns
    // of rows in alternating shades, each icon at 24 pixels beside its name.
    constexpr int kWidth = 509, kHeight = 420;
    const int n = int(std::size(items)), rows = (n + 2) / 3;
    const int rowHeight = kHeight / rows, top = (kHeight - rows * rowHeight) / 2;
    Image img(kWidth, kHeight);
    Canvas c(img);
    c.PixelView();
    c.Rect(0, 0, kWidth, kHeight, Solid(Rgb(250, 252, 255)));
    for (int r = 0; r < rows; r += 2)
        c.Rect(0, top + r * rowHeight, kWidth, top + (r + 1) * rowHeight, Solid(Rgb(236, 242, 250)));
    for (int i = 0; i < n; ++i) {
        const int x = 20 + (i % 3) * (kWidth / 3), y = top + (i / 3) * rowHeight + (rowHeight - 24) / 2;
        c.View(x, y, 24);
        Icon(items[i].icon)(c);
        c.PixelView();
        Text(img, x + 34, y + 4, items[i].text, 14, Rgb(40, 50, 70));
    }
    return img;
}

Image LoginBar()
{
    Image img(412, 65);
    Canvas c(img);
    c.PixelView();
    c.Rect(0, 0, 412, 65, VGrad(Rgb(70, 140, 225), Rgb(30, 80, 170), 0, 65));
    for (auto [x, y, r] : std::vector<std::tuple<double, double, double>>{{360, 10, 40}, {395, 60, 28}, {20, 70, 30}})
        c.Circle(x, y, r, Solid(WithAlpha(Rgb(255, 255, 255), 30)));
    c.View(18, 9, 46);
    Camera(c, Rgb(255, 255, 255));
    Text(img, 76, 12, "Quenlo 视频聊天", 22, Rgb(255, 255, 255), true);
    Text(img, 78, 40, "面对面 聊天更精彩", 12, Rgb(210, 228, 255));
    return img;
}

Image LoginHint()
{
    Image img(266, 87);
    Canvas c(img);
    c.PixelView();
    c.RoundRect(0, 0, 266, 87, 6, Solid(Rgb(120, 150, 190)));
    c.RoundRect(1, 1, 265, 86, 5, VGrad(Rgb(250, 252, 255), Rgb(214, 228, 246), 0, 87));
    // An open door: the way into the room.
    c.View(14, 18, 52);
    c.Rect(20, 6, 80, 96, Solid(Rgb(120, 80, 40)));
    c.Rect(26, 12, 74, 96, Solid(Rgb(255, 240, 190)));
    c.Polygon({{26, 12}, {56, 20}, {56, 100}, {26, 96}}, Solid(Rgb(170, 110, 55)));
    c.Circle(50, 58, 4, Solid(Rgb(255, 210, 60)));
    return img;
}

std::string GifOf(const std::vector<Image>& images, int delay)
{
    std::vector<Frame> frames;
    for (const Image& i : images) frames.push_back({i, delay});
    return EncodeGif(frames);
}

void WriteResources(const fs::path& res, const fs::path& pages)
{
    Save(res / "BMP" / "UserOrder.bmp", win::EncodeBmp(UserOrder()));
    Save(res / "GIF" / "gifVideoBack.gif", GifOf({VideoBack(0, VideoState::Idle)}, 0));
    Save(res / "GIF" / "gifVideoNone.gif", GifOf({VideoBack(0, VideoState::NoVideo)}, 0));
    std::vector<Image> wait, down;
    for (int f = 0; f < 8; ++f) wait.push_back(VideoBack(f, VideoState::Waiting));
    for (int f = 0; f < 8; ++f) down.push_back(DownLoad(f));
    Save(res / "GIF" / "gifVideoWait.gif", GifOf(wait, 120));
    Save(res / "GIF" / "gifDownLoad.gif", GifOf(down, 150));
    Save(res / "GIF" / "icoinfos.gif", GifOf({IcoInfos()}, 0));
    Save(res / "GIF" / "imageLoginBar.gif", GifOf({LoginBar()}, 0));
    Save(res / "JPG" / "loginhint.jpg", EncodeJpeg(LoginHint(), 90));
    for (const char* page : {"template", "editor"})
        Save(res / "html" / (std::string(page) + ".htm"), win::Utf8ToAnsi(Load(pages / (std::string(page) + ".htm"))));
}

// Every picture side by side, enlarged, for a person to look at.
void Preview(const fs::path& bin, const fs::path& out)
{
    std::vector<Image> shown;
    for (const Category& cat : kGifts)
        for (const Gift& g : cat.gifts) {
            Image img(30, 30, 0);
            Canvas c(img);
            c.View(1, 1, 28);
            Icon(g.icon)(c);
            shown.push_back(Flatten(img, Rgb(255, 255, 255)));
        }
    for (const FaceDef& f : kFaces)
        for (int fr = 0; fr < 2; ++fr) {
            Image img(24, 24, 0);
            Canvas c(img);
            Face(c, f.kind, fr);
            shown.push_back(Flatten(img, Rgb(255, 255, 255)));
        }
    const int zoom = 4, cell = 34 * zoom, cols = 12;
    const int rows = int(shown.size() + cols - 1) / cols;
    Image sheet(cols * cell, rows * cell, Rgb(200, 200, 200));
    for (size_t i = 0; i < shown.size(); ++i)
        for (int y = 0; y < shown[i].height * zoom; ++y)
            for (int x = 0; x < shown[i].width * zoom; ++x)
                sheet.At(int(i % cols) * cell + x, int(i / cols) * cell + y) = shown[i].At(x / zoom, y / zoom);
    win::SavePng(sheet, (out / "preview-catalogues.png").string());
    (void)bin;

    // The resource pictures and the seals, stacked at twice their size.
    std::vector<Image> res = {Flatten(UserOrder(), 0), VideoBack(0, VideoState::Idle),
                              VideoBack(3, VideoState::Waiting), VideoBack(0, VideoState::NoVideo), DownLoad(4),
                              IcoInfos(), LoginBar(), LoginHint()};
    for (const SealDef& s : kSeals) {
        res.push_back(Flatten(SealPicture(s, 65, 32, true), Rgb(255, 255, 255)));
        res.push_back(Flatten(SealPicture(s, 45, 22, false), Rgb(255, 255, 255)));
    }
    int w = 0, h = 0;
    for (const Image& i : res) w = std::max(w, std::min(i.width, 840)), h += i.height + 4;
    Image stack(w * 2, h * 2, Rgb(200, 200, 200));
    int y0 = 0;
    for (const Image& i : res) {
        for (int y = 0; y < i.height * 2; ++y)
            for (int x = 0; x < std::min(i.width, w) * 2; ++x) stack.At(x, y0 + y) = i.At(x / 2, y / 2);
        y0 += (i.height + 4) * 2;
    }
    win::SavePng(stack, (out / "preview-resources.png").string());
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::string(argv[1]) == "--preview") {
        try {
            Preview({}, argv[2]);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "catpaint: %s\n", e.what());
            return 1;
        }
        return 0;
    }
    if (argc != 4) {
        std::fprintf(stderr, "usage: catpaint <program-folder> <resource-folder> <page-folder>\n");
        return 2;
    }
    try {
        const fs::path bin(argv[1]), res(argv[2]), pages(argv[3]);
        WriteGifts(bin);
        WriteFaces(bin);
        WriteWords(bin);
        WriteSeals(bin);
        WriteFilter(bin);
        for (const layoutpic::Strip& s : layoutpic::Strips())
            Save(bin / layoutpic::StripFileName(s), win::EncodeBmp(layoutpic::DrawStrip(s)));
        WriteResources(res, pages);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "catpaint: %s\n", e.what());
        return 1;
    }
    return 0;
}
