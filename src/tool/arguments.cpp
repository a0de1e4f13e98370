/*
 * Splits a subcommand's arguments into options and positionals, checking each option against the
 * specs its caller passes in. The lookups then work on the stored pairs, where a flag has an empty
 * value. Number parsing is a separate step that callers apply to an option's text, so a bad number
 * is reported after parsing has succeeded.
 */
#include "tool/arguments.h"

#include <algorithm>
#include <charconv>

namespace parvello::tool {

Result<Arguments> Arguments::parse(std::span<const std::string> args,
                                   std::span<const OptionSpec> specs) {
    Arguments parsed;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // A single dash does not start an option, so "-" and "-5" are positionals.
        if (optionsEnded || arg.size() < 2 || arg.compare(0, 2, "--") != 0) {
            parsed.m_positionals.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        // For "--max-width=300" the sign is at 11, so the name is the 9 characters from 2,
        // "max-width". Without a sign the name runs to the end.
        const std::size_t equals = arg.find('=');
        const std::string name =
            arg.substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
        const auto spec = std::find_if(specs.begin(), specs.end(),
                                       [&](const OptionSpec& s) { return s.name == name; });
        if (spec == specs.end())
            return Error{"unknown option --" + name};
        std::string value;
        // The following argument is taken as it stands, even with leading dashes, which lets
        // "--duration -1" pass a negative number.
        if (spec->takesValue) {
            if (equals != std::string::npos)
                value = arg.substr(equals + 1);
            else if (i + 1 < args.size())
                value = args[++i];
            else
                return Error{"option --" + name + " needs a value"};
        } else if (equals != std::string::npos) {
            return Error{"option --" + name + " takes no value"};
        }
        parsed.m_options.emplace_back(name, std::move(value));
    }
    return parsed;
}

bool Arguments::has(std::string_view name) const {
    return std::any_of(m_options.begin(), m_options.end(),
                       [&](const auto& option) { return option.first == name; });
}

std::optional<std::string> Arguments::value(std::string_view name) const {
    // Searched from the back so that a repeated option overrides the earlier ones.
    for (auto it = m_options.rbegin(); it != m_options.rend(); ++it)
        if (it->first == name)
            return it->second;
    return std::nullopt;
}

Result<int> parseInteger(std::string_view text, std::string_view option, long long min,
                         long long max) {
    long long value = 0;
    const char* end = text.data() + text.size();
    // from_chars stops at the first character that does not fit, so "12px" leaves ptr short of end
    // and is refused. It also takes no leading space or "+".
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // A number too large for any integer is out of the range as much as one just past it.
    if (text.empty() || ec != std::errc() || ptr != end || value < min || value > max)
        return Error{"--" + std::string(option) + " needs a whole number from " +
                     std::to_string(min) + " to " + std::to_string(max) + ", not \"" +
                     std::string(text) + "\""};
    // Keeps the value only because callers pass bounds that fit an int.
    return static_cast<int>(value);
}

} // namespace parvello::tool
