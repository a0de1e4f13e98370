#pragma once

// Command-line arguments of one subcommand: options ("--name", "--name value" or "--name=value")
// anywhere among the positional arguments, and "--" to end the options.

#include "imaging/result.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace parvello::tool {

struct OptionSpec {
    std::string_view name; // without the leading "--"
    bool takesValue = false;
};

class Arguments {
public:
    static Result<Arguments> parse(std::span<const std::string> args,
                                   std::span<const OptionSpec> specs);

    bool has(std::string_view name) const;
    // The value of the last occurrence of an option that takes one.
    std::optional<std::string> value(std::string_view name) const;
    const std::vector<std::string>& positionals() const { return m_positionals; }

private:
    std::vector<std::pair<std::string, std::string>> m_options;
    std::vector<std::string> m_positionals;
};

// A whole decimal number within [min, max]; the error names the option and the range.
Result<int> parseInteger(std::string_view text, std::string_view option, long long min,
                         long long max);

} // namespace parvello::tool
