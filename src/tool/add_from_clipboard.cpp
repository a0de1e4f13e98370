// parvello-tool add-from-clipboard: asks the running designer to add the clipboard picture as a
// new slide, so that other programs and scripts can hand pictures to Parvello.

#include "instance/instance_client.h"
#include "instance/instance_protocol.h"
#include "instance/runtime_folder.h"
#include "tool/arguments.h"
#include "tool/commands.h"

namespace parvello::tool {

int runAddFromClipboard(std::span<const std::string> argList, const Context& context) {
    auto args = Arguments::parse(argList, {});
    if (!args)
        return context.fail("add-from-clipboard: " + args.error().message);
    if (!args->positionals().empty())
        return context.fail("add-from-clipboard: takes no arguments");
    const auto folder = designerRuntimeFolder();
    if (!folder)
        return context.fail("add-from-clipboard: " + folder.error().message);
    // The designer answers once it has taken the request; it reads the clipboard a moment
    // later, so the clipboard must still hold the picture when this returns.
    const Status sent = sendInstanceRequest(designerSocketPath(*folder), AddFromClipboardRequest);
    if (!sent)
        return context.fail(sent.error().message);
    return ExitSuccess;
}

} // namespace parvello::tool
