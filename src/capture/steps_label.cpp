/*
 * Builds the sentence shown for a step and the names of its keys. stepLabel picks the wording by
 * action, and the helpers add the control, the window or the point, as far as they are known.
 * Names, titles, typed text and the note pass through cleanLabelText, which decodes the UTF-8,
 * drops or joins unwanted characters and encodes the rest again under a length limit. Nothing is
 * kept between calls.
 */
#include "capture/steps_label.h"

#include "platform/desktop_input.h"

#include <array>

namespace parvello {

namespace {

// Decodes one UTF-8 character at `at`; a broken sequence reads as U+FFFD, one byte long.
char32_t decode(std::string_view text, std::size_t& at) {
    // The cast keeps bytes from 0x80 up from turning negative where char is signed, which would
    // spoil the shifts below.
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char first = byte(at);
    // The top bits of the first byte give the length: 0xC3 >> 5 is 6, so two bytes. A lone
    // continuation byte fits no case and gets 0.
    int length = first < 0x80         ? 1
                 : (first >> 5) == 6  ? 2
                 : (first >> 4) == 14 ? 3
                 : (first >> 3) == 30 ? 4
                                      : 0;
    if (length == 0 || at + std::size_t(length) > text.size()) {
        ++at;
        return 0xFFFD;
    }
    // The mask drops the length bits, and each later byte adds six more. For E2 82 AC, 0xE2 & 0x0F
    // is 2, then 0x82, then 0x20AC, the euro sign.
    char32_t code = length == 1 ? first : first & (0x7F >> length);
    for (int i = 1; i < length; ++i) {
        // Only the first byte is skipped, so that the byte breaking the sequence is read afresh
        // and a good character there is not lost.
        if ((byte(at + std::size_t(i)) & 0xC0) != 0x80) {
            ++at;
            return 0xFFFD;
        }
        code = (code << 6) | (byte(at + std::size_t(i)) & 0x3F);
    }
    // Smallest code allowed for each length. C0 80 would decode to 0 in two bytes, below 0x80, and
    // is refused as overlong; surrogates and codes past 0x10FFFF are refused too.
    static constexpr std::array<char32_t, 5> smallest{0, 0, 0x80, 0x800, 0x10000};
    if (code < smallest[std::size_t(length)] || code > 0x10FFFF ||
        (code >= 0xD800 && code <= 0xDFFF)) {
        ++at;
        return 0xFFFD;
    }
    at += std::size_t(length);
    return code;
}

// Takes only codes that decode() let through, so four bytes are enough. 0xE9 becomes C3 A9: 0xC0 |
// 3, then 0x80 | 0x29.
void encode(char32_t code, std::string& out) {
    if (code < 0x80) {
        out += char(code);
    } else if (code < 0x800) {
        out += char(0xC0 | (code >> 6));
        out += char(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += char(0xE0 | (code >> 12));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    } else {
        out += char(0xF0 | (code >> 18));
        out += char(0x80 | ((code >> 12) & 0x3F));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    }
}

bool isBlank(char32_t code) {
    return code == ' ' || code < 0x20 || (code >= 0x7F && code <= 0x9F) || code == 0x2028 ||
           code == 0x2029 || code == 0x85 || code == 0xA0;
}

// Marks that turn the direction of what follows: a hostile title could make a label read as
// something else.
bool isDirectionMark(char32_t code) {
    return code == 0x200E || code == 0x200F || code == 0x061C ||
           (code >= 0x202A && code <= 0x202E) || (code >= 0x2066 && code <= 0x2069);
}

std::string quoted(const std::string& text) {
    return "\"" + text + "\"";
}

// ` on "Save" (push button)`, or nothing without a name.
std::string onControl(const StepDescription& step) {
    const std::string name = cleanLabelText(step.control, MostNameCharacters);
    // A container's name is left out even when it has one, which leaves the window's title to say
    // where the click was.
    if (name.empty() || isContainerRole(step.role))
        return {};
    const std::string role = cleanLabelText(step.role, MostNameCharacters);
    return " on " + quoted(name) + (role.empty() ? std::string() : " (" + role + ")");
}

// ` in "notes.txt - Text Editor"`, or nothing without a title.
std::string inWindow(const StepDescription& step) {
    const std::string title = cleanLabelText(step.window, MostNameCharacters);
    return title.empty() ? std::string() : " in " + quoted(title);
}

std::string atPoint(const StepDescription& step) {
    if (!step.point)
        return {};
    return " at (" + std::to_string(step.point->x) + ", " + std::to_string(step.point->y) + ")";
}

std::string pointerStep(const char* verb, const StepDescription& step) {
    std::string where = onControl(step) + inWindow(step);
    // Coordinates are the last resort, for a step with neither a usable control nor a window
    // title: "Left click at (120, 45)".
    if (where.empty())
        where = atPoint(step);
    return verb + where;
}

std::string typingStep(const StepDescription& step) {
    std::string label = "Type ";
    // For a hidden field the typed text is not even read here, so no part of it or its length gets
    // into the label.
    label += step.hidden ? "(hidden)" : quoted(cleanLabelText(step.typed, MostTypedCharacters));
    const std::string name = cleanLabelText(step.control, MostNameCharacters);
    // Unlike a click, typing names either the field or the window, not both.
    if (!name.empty() && !isContainerRole(step.role)) {
        label += " in " + quoted(name);
        const std::string role = cleanLabelText(step.role, MostNameCharacters);
        // A hidden field's role ("password text") would only repeat what "(hidden)" says.
        if (!step.hidden && !role.empty())
            label += " (" + role + ")";
    } else {
        label += inWindow(step);
    }
    if (!step.keys.empty())
        label += " and press " + step.keys;
    return label;
}

std::string describe(const StepDescription& step) {
    switch (step.action) {
    case StepAction::LeftClick:
        return pointerStep("Left click", step);
    case StepAction::MiddleClick:
        return pointerStep("Middle click", step);
    case StepAction::RightClick:
        return pointerStep("Right click", step);
    case StepAction::DoubleClick:
        return pointerStep("Double click", step);
    case StepAction::Drag:
        return pointerStep("Drag", step);
    case StepAction::Type:
        return typingStep(step);
    case StepAction::Press:
        return "Press " + step.keys + inWindow(step);
    case StepAction::Capture: {
        const std::string window = inWindow(step);
        // Without a window title the label still has to say what was captured, so it names the
        // desktop.
        return window.empty() ? std::string("Capture of the desktop") : "Capture" + window;
    }
    }
    return {};
}

} // namespace

// Counts characters, not bytes, and stops at most + 1. With most = 5, "abcde" comes back whole,
// while "abcdefg" is read as far as "f" and becomes "abcd…", five characters with the ellipsis.
std::string cleanLabelText(std::string_view text, std::size_t most) {
    // One character more than fits is enough to know that the text must be cut.
    std::string out;
    std::size_t characters = 0;
    std::size_t lastFitting = 0; // where the text ends when cut before its last character
    bool pendingBlank = false;
    for (std::size_t at = 0; at < text.size() && characters <= most;) {
        const char32_t code = decode(text, at);
        // Skipping a mark leaves pendingBlank as it was, so blanks on both sides of it still join
        // into one.
        if (isDirectionMark(code))
            continue;
        if (isBlank(code)) {
            // A blank is only noted here and written when a visible character follows. Leading
            // blanks are dropped, and trailing ones neither show nor count towards the limit.
            pendingBlank = characters > 0;
            continue;
        }
        // Part 0 writes the joined blank and part 1 the character. Each counts as one, so the
        // limit is tested between them.
        for (int part = pendingBlank ? 0 : 1; part < 2 && characters <= most; ++part) {
            // Remembers the byte length after most - 1 characters, which leaves room for the
            // ellipsis and never cuts inside a UTF-8 sequence.
            if (characters + 1 == most)
                lastFitting = out.size();
            if (part == 0)
                out += ' ';
            else
                encode(code, out);
            ++characters;
        }
        pendingBlank = false;
    }
    if (characters <= most)
        return out;
    // The cut can fall just after a blank: with most = 5, "abc defg" is cut to "abc " and then
    // trimmed to "abc…".
    out.resize(lastFitting);
    while (!out.empty() && out.back() == ' ')
        out.pop_back();
    return out + "\u2026";
}

std::string keyName(std::string_view symbolName, std::string_view writes) {
    static constexpr std::pair<std::string_view, std::string_view> names[] = {
        {"Return", "Enter"},        {"KP_Enter", "Enter"},     {"Escape", "Esc"},
        {"BackSpace", "Backspace"}, {"ISO_Left_Tab", "Tab"},   {"Prior", "Page Up"},
        {"Page_Up", "Page Up"},     {"Next", "Page Down"},     {"Page_Down", "Page Down"},
        {"space", "Space"},         {"Print", "Print Screen"}, {"Caps_Lock", "Caps Lock"},
        {"KP_Delete", "Delete"},    {"KP_Insert", "Insert"},   {"Menu", "Menu"},
    };
    // The table comes before what the key writes, since the space key writes a blank that would
    // show as no name at all.
    for (const auto& [x, person] : names)
        if (symbolName == x)
            return std::string(person);
    if (!writes.empty()) {
        std::string name(writes);
        // Only a single ASCII letter is raised, "s" to "S"; "é" is two bytes and stays as it is.
        if (name.size() == 1 && name[0] >= 'a' && name[0] <= 'z')
            name[0] = char(name[0] - 'a' + 'A');
        return name;
    }
    // A key that writes nothing is named by its symbol, "Scroll_Lock" becoming "Scroll Lock".
    std::string name(symbolName);
    for (char& c : name)
        if (c == '_')
            c = ' ';
    return cleanLabelText(name, 40);
}

// The modifiers come out in a fixed order, so one shortcut has one spelling.
std::string keyChord(std::string_view symbolName, std::string_view writes, unsigned modifiers) {
    std::string chord;
    if (modifiers & ModControl)
        chord += "Ctrl+";
    if (modifiers & ModAlt)
        chord += "Alt+";
    if (modifiers & ModShift)
        chord += "Shift+";
    if (modifiers & ModSuper)
        chord += "Super+";
    return chord + keyName(symbolName, writes);
}

// The whole role must match, in lower case. An empty role is no container, so a named control
// without a role still appears in the label.
bool isContainerRole(std::string_view role) {
    static constexpr std::string_view containers[] = {
        "frame",          "window",           "dialog",      "filler",        "panel",
        "unknown",        "invalid",          "scroll pane", "viewport",      "layered pane",
        "root pane",      "redundant object", "application", "desktop frame", "glass pane",
        "internal frame", "section"};
    for (std::string_view container : containers)
        if (role == container)
            return true;
    return false;
}

std::string stepLabel(const StepDescription& step) {
    // The note is cleaned before the test, so one made only of blanks adds no stray colon.
    const std::string note = cleanLabelText(step.note, MostTypedCharacters);
    const std::string label = describe(step);
    return note.empty() ? label : note + ": " + label;
}

} // namespace parvello
