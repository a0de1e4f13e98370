#pragma once

// Labels a user may type that outputs get wrong: markup and entities that a rich-text control or
// a web page would read instead of showing, characters that need escaping, a line break,
// right-to-left and CJK text, characters outside the Basic Multilingual Plane and a very long
// text. Every output that shows a label runs over all of them.

#include <string>
#include <string_view>
#include <vector>

namespace parvello::test {

struct HostileLabel {
    const char* name;
    std::string text;    // as typed, UTF-8
    std::string oneLine; // as an output with one line per label shows it
};

inline std::string longLabel() {
    std::string text;
    for (int i = 0; text.size() < 10000; ++i)
        text += "word" + std::to_string(i % 10) + ' ';
    text.resize(10000);
    return text;
}

inline const std::vector<HostileLabel>& hostileLabels() {
    static const std::vector<HostileLabel> labels = [] {
        std::vector<HostileLabel> list = {
            {"Bold", "<b>x</b>", ""},
            {"Heading", "<h1>Big</h1>", ""},
            {"LocalPicture", "<img src=\"/usr/share/pixmaps/debian-logo.png\"> pic", ""},
            {"Script", "<script>alert(1)</script> & \"q\"", ""},
            {"Entities", "&amp; &lt;i&gt; &#65; &nbsp;", ""},
            {"Ampersand", "Tom & Jerry's &Save", ""},
            {"Quotes",
             "\"double\" 'single' \xE2\x80\x9C"
             "curly\xE2\x80\x9D",
             ""},
            {"LineBreak", "first line\nsecond line", "first line second line"},
            {"RightToLeft",
             "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D \xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7", ""},
            {"Cjk", "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E \xE4\xB8\xAD\xE6\x96\x87", ""},
            {"Emoji", "Caf\xC3\xA9 \xF0\x9F\x8E\x89 \xE2\x82\xAC", ""},
            {"VeryLong", longLabel(), ""},
        };
        for (HostileLabel& label : list)
            if (label.oneLine.empty())
                label.oneLine = label.text;
        return list;
    }();
    return labels;
}

// Text as a reader finds it in a PDF file: pdftotext marks right-to-left runs with direction
// controls and turns any gap into one blank, so both are evened out before comparing.
inline std::string readableText(std::string_view text) {
    static constexpr std::string_view Controls[] = {"\xE2\x80\x8E", "\xE2\x80\x8F", "\xE2\x80\xAA",
                                                    "\xE2\x80\xAB", "\xE2\x80\xAC", "\xE2\x80\xAD",
                                                    "\xE2\x80\xAE", "\xE2\x81\xA6", "\xE2\x81\xA7",
                                                    "\xE2\x81\xA8", "\xE2\x81\xA9"};
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        bool control = false;
        for (std::string_view mark : Controls)
            if (text.substr(i).starts_with(mark)) {
                i += mark.size();
                control = true;
                break;
            }
        if (control)
            continue;
        // Ligatures a font draws for "fi" and "fl" read as their letters.
        if (text.substr(i).starts_with("\xEF\xAC\x81") ||
            text.substr(i).starts_with("\xEF\xAC\x82")) {
            out += text[i + 2] == '\x81' ? "fi" : "fl";
            i += 3;
            continue;
        }
        const char c = text[i++];
        const bool blank = c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f';
        if (!blank)
            out += c;
        else if (!out.empty() && out.back() != ' ')
            out += ' ';
    }
    return out;
}

// What of a label one line of a page can show: a very long label runs off the page, so only its
// start is looked for there.
inline std::string visibleStart(const std::string& oneLine) {
    return readableText(oneLine.substr(0, 60));
}

} // namespace parvello::test
