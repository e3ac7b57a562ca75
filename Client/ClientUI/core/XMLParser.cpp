/*
 * Runs expat over UTF-8 text and grows an element tree from its callbacks. Parse resets the
 * parser, puts a State on its own stack and feeds the text in; the handlers reach that State
 * through expat's user pointer, keep the open element in current and collect character data until
 * a tag or CDATA boundary. A finished root moves to the parser object's list, from which Pop hands
 * it over. ParseXML wraps one such run for a single tree.
 */
#include "Client/ClientUI/core/XMLParser.h"

#include "platform/win/Encoding.h"
#include "platform/win/Files.h"

#include <expat.h>

#include <climits>
#include <vector>

// Everything expat's callbacks touch while one text is parsed. The callbacks
// never throw back into expat: a failure stops the parser and is reported by
// Parse.
struct TXMLTagParser::State {
    XML_Parser parser = nullptr;
    std::deque<std::unique_ptr<TXMLTag>>* roots = nullptr;
    std::u16string stopTag;

    std::unique_ptr<TXMLTag> openRoot; // the root being built
    TXMLTag* current = nullptr;
    // One entry per element expat has open: true when it was closed already
    // (a stop tag), so its end tag must not close its parent.
    std::vector<bool> closedEarly;
    std::string pending; // character data since the last tag (UTF-8)
    // Kept apart from pending, so a section becomes a node of its own and does not merge with the
    // text around it.
    std::string cdata;
    bool inCData = false;
    bool failed = false;
    bool finished = false; // the first root closed; the rest is not read

    // A stop that cannot be resumed makes XML_Parse report XML_ERROR_ABORTED, the same code as the
    // normal stop in Close; the failed flag is what lets Parse tell the two apart.
    void Fail()
    {
        failed = true;
        XML_StopParser(parser, XML_FALSE);
    }

    // Must run before current changes, or the collected text would land in the wrong element.
    // Blank runs, such as the indentation between tags, are dropped.
    void FlushText()
    {
        if (pending.empty()) return;
        if (current) {
            std::u16string text = win::Utf8ToWide(pending);
            if (!XMLTrim(text).empty()) current->AddText(text);
        }
        pending.clear();
    }

    // Steps back to the parent, or, at the root, hands the tree over and stops expat so that
    // nothing after it is read.
    void Close()
    {
        if (!current) return;
        if (current->Parent) {
            current = current->Parent;
            return;
        }
        current = nullptr;
        roots->push_back(std::move(openRoot));
        finished = true;
        XML_StopParser(parser, XML_FALSE);
    }

    static State& Of(void* user) { return *static_cast<State*>(user); }

    static void OnStart(void* user, const XML_Char* name, const XML_Char** atts)
    {
        State& s = Of(user);
        // expat may still deliver an event after XML_StopParser, such as the end tag of an empty
        // element, so the handlers check both flags first.
        if (s.finished || s.failed) return;
        try {
            s.FlushText();
            // The vector holds one entry per open element, so its size is the depth: with 256
            // open, the next start tag fails the parse.
            if (s.closedEarly.size() >= static_cast<size_t>(kMaxXMLDepth)) {
                s.Fail();
                return;
            }
            const std::u16string tagName = XMLTrim(win::Utf8ToWide(name));
            if (s.current) {
                s.current = s.current->AddChild(tagName);
            } else {
                s.openRoot = std::make_unique<TXMLTag>(tagName);
                s.current = s.openRoot.get();
            }
            for (size_t i = 0; atts[i] && atts[i + 1]; i += 2)
                s.current->SetAttribute(win::Utf8ToAnsi(atts[i]), win::Utf8ToAnsi(atts[i + 1]));
            // With the stop tag "br", "<a><br>x</br>y</a>" closes br at once, so x and y both
            // become text of a. The entry pushed here makes the later "</br>" leave a open.
            // Attributes are already set by then, because Close moves current away.
            const bool stop = !s.stopTag.empty() && tagName == s.stopTag;
            s.closedEarly.push_back(stop);
            if (stop) s.Close();
        } catch (...) {
            s.Fail();
        }
    }

    static void OnEnd(void* user, const XML_Char*)
    {
        State& s = Of(user);
        if (s.finished || s.failed) return;
        try {
            s.FlushText();
            const bool early = !s.closedEarly.empty() && s.closedEarly.back();
            if (!s.closedEarly.empty()) s.closedEarly.pop_back();
            if (!early) s.Close();
        } catch (...) {
            s.Fail();
        }
    }

    static void OnText(void* user, const XML_Char* text, int len)
    {
        State& s = Of(user);
        if (s.finished || s.failed || len <= 0) return;
        try {
            (s.inCData ? s.cdata : s.pending).append(text, static_cast<size_t>(len));
        } catch (...) {
            s.Fail();
        }
    }

    static void OnCDataStart(void* user)
    {
        State& s = Of(user);
        if (s.finished || s.failed) return;
        try {
            // Text before the section is stored first, which keeps the children in document order.
            s.FlushText();
            s.inCData = true;
            s.cdata.clear();
        } catch (...) {
            s.Fail();
        }
    }

    static void OnCDataEnd(void* user)
    {
        State& s = Of(user);
        if (s.finished || s.failed) return;
        try {
            s.inCData = false;
            if (s.current) {
                std::u16string text = win::Utf8ToWide(s.cdata);
                if (!XMLTrim(text).empty()) {
                    // The text is assigned directly instead of passing through SetText, which
                    // would search the content for CDATA markers and remove them.
                    TXMLCData* node = s.current->AddText(u"");
                    node->Text = std::move(text);
                    node->Name = u"#CDATA";
                }
            }
            s.cdata.clear();
        } catch (...) {
            s.Fail();
        }
    }
};

TXMLTagParser::TXMLTagParser() : parser_(XML_ParserCreate("UTF-8")) {}

TXMLTagParser::~TXMLTagParser()
{
    if (parser_) XML_ParserFree(static_cast<XML_Parser>(parser_));
}

bool TXMLTagParser::Parse(std::u16string_view AText, std::u16string_view AStopTag)
{
    auto parser = static_cast<XML_Parser>(parser_);
    // A reset also clears the handlers and user data, so they are set again below on each call.
    // The roots of earlier calls stay in the list.
    if (!parser || !XML_ParserReset(parser, "UTF-8")) return false;

    State s;
    s.parser = parser;
    s.roots = &roots_;
    s.stopTag = XMLTrim(AStopTag);
    XML_SetUserData(parser, &s);
    XML_SetElementHandler(parser, &State::OnStart, &State::OnEnd);
    XML_SetCharacterDataHandler(parser, &State::OnText);
    XML_SetCdataSectionHandler(parser, &State::OnCDataStart, &State::OnCDataEnd);

    const std::string utf8 = win::WideToUtf8(AText);
    // expat takes an int length; feed long texts in pieces.
    constexpr size_t kChunk = size_t(1) << 20;
    size_t at = 0;
    bool ok = true;
    // The body runs once even for an empty text: expat then gets a final piece of length 0 and
    // reports that there is no element. A text of 2.5 MiB goes in as 1, 1 and 0.5 MiB, with only
    // the third marked as last.
    do {
        const size_t n = std::min(kChunk, utf8.size() - at);
        const bool last = at + n == utf8.size();
        if (XML_Parse(parser, utf8.data() + at, static_cast<int>(n), last ? XML_TRUE : XML_FALSE) !=
            XML_STATUS_OK) {
            // An abort counts as success only when Close caused it after completing a root; a real
            // syntax error has another code.
            ok = XML_GetErrorCode(parser) == XML_ERROR_ABORTED && s.finished && !s.failed;
            break;
        }
        at += n;
    } while (at < utf8.size());
    // A root still open at the end is dropped with its subtree.
    XML_SetUserData(parser, nullptr);
    return ok && !s.failed;
}

// Roots come out in the order they were completed, and ownership passes to the caller.
std::unique_ptr<TXMLTag> TXMLTagParser::Pop()
{
    if (roots_.empty()) return nullptr;
    auto root = std::move(roots_.front());
    roots_.pop_front();
    return root;
}

std::unique_ptr<TXMLTag> ParseXML(std::u16string_view AText)
{
    try {
        TXMLTagParser parser;
        if (!parser.Parse(AText, u"")) return nullptr;
        return parser.Pop();
    } catch (...) {
        return nullptr;
    }
}

std::string LoadTextFile(std::string_view AFileName)
{
    auto lines = win::ReadTextLines(AFileName);
    if (!lines) return {};
    std::string text;
    for (const auto& line : *lines) {
        text += line;
        text += "\r\n";
    }
    return text;
}
