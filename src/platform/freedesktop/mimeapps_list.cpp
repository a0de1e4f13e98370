/*
 * Splits a mimeapps.list into lines that each keep their raw text, their group and, for a key
 * line, the parsed key and value. Lookups go by the parsed fields, while writing back joins the
 * raw texts, so lines that were not changed come out byte for byte. A change to a key therefore
 * has to update the raw text and the value together.
 */
#include "platform/freedesktop/mimeapps_list.h"

#include "platform/freedesktop/text_file.h"

#include <algorithm>

namespace parvello {

namespace {

// Empty pieces are dropped, so "a.desktop;;b.desktop;" gives two ids. The min turns a missing ';'
// into the end of the text; with npos itself, end + 1 would wrap to 0 and the loop would start
// over.
std::vector<std::string> splitIds(std::string_view value) {
    std::vector<std::string> ids;
    std::size_t start = 0;
    while (start <= value.size()) {
        const std::size_t end = std::min(value.find(';', start), value.size());
        if (const auto id = trimmed(value.substr(start, end - start)); !id.empty())
            ids.emplace_back(id);
        start = end + 1;
    }
    return ids;
}

std::string keyLine(std::string_view mimeType, const std::vector<std::string>& ids) {
    std::string line(mimeType);
    line += '=';
    for (const std::string& id : ids)
        line += id + ';';
    return line;
}

} // namespace

MimeAppsList MimeAppsList::parse(std::string_view text) {
    MimeAppsList list;
    list.m_endsWithNewline = text.empty() || text.ends_with('\n');
    std::string group;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        Line line{std::string(text.substr(start, end - start)), {}, {}, {}};
        const std::string_view content = trimmed(line.text);
        if (content.starts_with('[') && content.ends_with(']')) {
            // The header line also gets the new group name, which lets setEntries find a group
            // that has no keys yet.
            group = std::string(content.substr(1, content.size() - 2));
        } else if (!content.starts_with('#')) {
            if (const auto equals = content.find('='); equals != std::string_view::npos) {
                line.key = std::string(trimmed(content.substr(0, equals)));
                line.value = std::string(trimmed(content.substr(equals + 1)));
            }
        }
        line.group = group;
        list.m_lines.push_back(std::move(line));
        start = end + 1;
    }
    return list;
}

std::string MimeAppsList::text() const {
    std::string text;
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        text += m_lines[i].text;
        if (i + 1 < m_lines.size() || m_endsWithNewline)
            text += '\n';
    }
    return text;
}

std::vector<std::string> MimeAppsList::entries(std::string_view group,
                                               std::string_view mimeType) const {
    for (const Line& line : m_lines)
        if (line.group == group && line.key == mimeType)
            return splitIds(line.value);
    return {};
}

void MimeAppsList::setEntries(std::string_view group, std::string_view mimeType,
                              const std::vector<std::string>& ids) {
    const std::string newText = keyLine(mimeType, ids);
    m_endsWithNewline = true;
    // An empty list counts as placed from the start, so each line of the key is erased and nothing
    // is added afterwards.
    bool placed = ids.empty();
    std::erase_if(m_lines, [&](Line& line) {
        if (line.group != group || line.key != mimeType)
            return false;
        if (placed)
            return true;
        line.text = newText;
        line.value = newText.substr(mimeType.size() + 1);
        placed = true;
        return false;
    });
    if (placed)
        return;

    Line line{newText, std::string(group), std::string(mimeType),
              newText.substr(mimeType.size() + 1)};
    // After the group's last key line, so that the group's trailing blank lines stay between it
    // and the next group.
    auto lastOfGroup = m_lines.end();
    for (auto it = m_lines.begin(); it != m_lines.end(); ++it) {
        if (it->group != group)
            continue;
        const std::string_view content = trimmed(it->text);
        // Comments and the header count as well, so a group with only its header gets the key
        // right below it. If the group occurs twice, the later one gets it.
        if (!content.empty())
            lastOfGroup = it;
    }
    if (lastOfGroup != m_lines.end()) {
        m_lines.insert(lastOfGroup + 1, std::move(line));
        return;
    }
    // A blank line sets the new group apart; it is counted to the group before it.
    if (!m_lines.empty() && !trimmed(m_lines.back().text).empty())
        m_lines.push_back(Line{"", m_lines.back().group, {}, {}});
    m_lines.push_back(Line{"[" + std::string(group) + "]", std::string(group), {}, {}});
    m_lines.push_back(std::move(line));
}

} // namespace parvello
