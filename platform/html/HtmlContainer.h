#pragma once
// litehtml's window onto the drawing layer. litehtml lays out and walks the
// boxes; every font, text run, colour, border, background, picture and clip
// it asks for goes through platform/win here. litehtml speaks UTF-8; the
// drawing layer takes UTF-16 through Encoding.h.
//
// Pictures: an ImageStore shared by the view's documents decodes with the
// layer's BMP/PNG/GIF/JPEG decoders and keeps every frame of an animated GIF
// with its delay; the view's timer moves the frames on. Picture sources are
// resolved against the document's base: http(s) addresses go to a fetcher the
// view provides, everything else is a file path in the system's form ("\"
// or "/", doubled separators, any letter case; "file:" addresses too).
//
// <input> is an element of our own too (HtmlForm.h): a field drawing its
// value and caret, or a button showing its caption.
//
// <marquee> is an element of our own (litehtml ignores the tag): its content
// lies on one line and is drawn shifted by an offset the view's timer moves.

#include "platform/html/HtmlForm.h"
#include "platform/win/Image.h"
#include "platform/win/Types.h"

#include <litehtml/litehtml.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace html {

// Pictures larger than this (either side) are not shown: a hostile page must
// not make the view allocate gigabytes.
constexpr int kMaxImageSide = 4096;
constexpr size_t kMaxImageFileBytes = 32u * 1024 * 1024;
constexpr size_t kMaxPageFileBytes = 32u * 1024 * 1024;
// Lengths a page writes in points are held within this many pixels either
// way, so that sums of them stay far inside an int.
constexpr int kMaxLengthPx = 1 << 20;

// A regular file of at most maxBytes (system path); nullopt otherwise.
std::optional<std::string> ReadPageFile(const std::string& ansiPath, size_t maxBytes);

// An address as the view resolves it: http(s) URLs stay, file: addresses and
// system paths become a path ("/"-separated, doubled separators folded);
// relative ones are joined to base (a URL or a folder).
std::string ResolveUrl(const std::string& src, const std::string& base);
bool IsHttpUrl(const std::string& url);

class ImageStore {
public:
    struct Frame {
        win::HBITMAP bitmap = 0; // premultiplied 32-bit
        int delayMs = 0;
    };
    struct Entry {
        enum class State { Pending, Ready, Failed } state = State::Pending;
        int width = 0;
        int height = 0;
        bool alpha = false;
        std::vector<Frame> frames;
        size_t current = 0;
        uint32_t frameStart = 0; // tick the current frame appeared
    };

    ImageStore() = default;
    ~ImageStore();
    ImageStore(const ImageStore&) = delete;
    ImageStore& operator=(const ImageStore&) = delete;

    // Registers a resolved address; files load at once, http(s) addresses are
    // handed to the fetcher (when one is set) and stay pending.
    void Request(const std::string& url);
    // The bytes of a fetched picture (empty: failed). True when it decoded.
    bool Deliver(const std::string& url, const std::string& bytes);
    const Entry* Find(const std::string& url) const;
    // Moves animated pictures on to the frame due at `now`; true when any changed.
    bool Animate(uint32_t now);
    bool HasAnimations() const;
    void Clear();

    std::function<void(const std::string& url)> fetch;
    // When set, only addresses it accepts are loaded or fetched; the others
    // show as missing pictures (a view of outside text keeps to its own files).
    std::function<bool(const std::string& url)> allow;

private:
    void Decode(Entry& e, const std::string& bytes);
    std::map<std::string, Entry> entries_;
};

class MarqueeElement;

class Container : public litehtml::document_container {
public:
    explicit Container(ImageStore& images);
    ~Container();

    // The parsed master style sheet: one for the process, made on first use
    // and only read after that (by every document of every container, from
    // any thread), so no view parses or holds a copy of its own.
    static litehtml::context& Context();

    // View state the documents read.
    std::string baseUrl;       // the page's address or folder, UTF-8
    std::string defaultFace = "宋体";
    int defaultSize = 12;      // pixels
    // The painter fills the view with the page's colour first, so the root's
    // plain colour (drawn over the whole view by each segment) is skipped.
    bool skipRootColour = false;
    // The page's <title>.
    std::string caption;
    int clientWidth = 800;
    int clientHeight = 600;

    // The focused form field, drawn with its caret.
    FieldFocus field;

    // Set by on_anchor_click: the href as written (UTF-8).
    std::function<void(const std::string& href)> onAnchor;
    std::string cursor;

    // The marquees of the documents alive now.
    std::vector<std::weak_ptr<MarqueeElement>>& Marquees() { return marquees_; }
    bool AnimateMarquees(uint32_t now);

    // document_container
    litehtml::uint_ptr create_font(const litehtml::tchar_t* faceName, int size, int weight,
                                   litehtml::font_style italic, unsigned int decoration,
                                   litehtml::font_metrics* fm) override;
    void delete_font(litehtml::uint_ptr hFont) override;
    int text_width(const litehtml::tchar_t* text, litehtml::uint_ptr hFont) override;
    void draw_text(litehtml::uint_ptr hdc, const litehtml::tchar_t* text, litehtml::uint_ptr hFont,
                   litehtml::web_color color, const litehtml::position& pos) override;
    int pt_to_px(int pt) const override;
    int get_default_font_size() const override;
    const litehtml::tchar_t* get_default_font_name() const override;
    void draw_list_marker(litehtml::uint_ptr hdc, const litehtml::list_marker& marker) override;
    void load_image(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl, bool redraw_on_ready) override;
    void get_image_size(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl, litehtml::size& sz) override;
    void draw_background(litehtml::uint_ptr hdc, const litehtml::background_paint& bg) override;
    void draw_borders(litehtml::uint_ptr hdc, const litehtml::borders& borders, const litehtml::position& draw_pos,
                      bool root) override;
    void set_caption(const litehtml::tchar_t* caption) override;
    void set_base_url(const litehtml::tchar_t* base_url) override;
    void link(const std::shared_ptr<litehtml::document>& doc, const litehtml::element::ptr& el) override;
    void on_anchor_click(const litehtml::tchar_t* url, const litehtml::element::ptr& el) override;
    void set_cursor(const litehtml::tchar_t* cursor) override;
    void transform_text(litehtml::tstring& text, litehtml::text_transform tt) override;
    void import_css(litehtml::tstring& text, const litehtml::tstring& url, litehtml::tstring& baseurl) override;
    void set_clip(const litehtml::position& pos, const litehtml::border_radiuses& bdr_radius, bool valid_x,
                  bool valid_y) override;
    void del_clip() override;
    void get_client_rect(litehtml::position& client) const override;
    std::shared_ptr<litehtml::element> create_element(const litehtml::tchar_t* tag_name,
                                                      const litehtml::string_map& attributes,
                                                      const std::shared_ptr<litehtml::document>& doc) override;
    void get_media_features(litehtml::media_features& media) const override;
    void get_language(litehtml::tstring& language, litehtml::tstring& culture) const override;

private:
    void DrawImage(win::HDC dc, const ImageStore::Entry& e, int x, int y, int w, int h);
    std::string ImageKey(const litehtml::tchar_t* src) const;
    int ApplyClips(win::HDC dc);

    ImageStore& images_;
    struct FontRef {
        win::HFONT font = 0;
        int refs = 0;
        std::string key;
    };
    std::map<std::string, FontRef> fonts_;
    std::map<win::HFONT, std::string> fontKeys_;
    std::vector<litehtml::position> clips_;
    std::vector<std::weak_ptr<MarqueeElement>> marquees_;
    std::string defaultFaceUtf8_;
};

// The view's own default styles.
extern const char* const kMasterStyleSheet;

class MarqueeElement : public litehtml::html_tag {
public:
    explicit MarqueeElement(const std::shared_ptr<litehtml::document>& doc);
    void parse_attributes() override;
    void draw_children(litehtml::uint_ptr hdc, int x, int y, const litehtml::position* clip,
                       litehtml::draw_flag flag, int zindex) override;
    // Moves on by the steps due at `now`; true when it moved.
    bool Step(uint32_t now);
    int Offset() const { return offset_; }

private:
    int ContentWidth();
    int amount_ = 6;
    int delay_ = 85;
    bool right_ = false;
    int offset_ = 0;
    uint32_t last_ = 0;
    bool started_ = false;
};

} // namespace html
