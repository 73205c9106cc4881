/*
 * Puts a program name in slot 0, then passes ParseOptions pointers into the strings of args.
 */
#include "support/host_options.h"

std::optional<HostOptions> ParseHostArgs(std::vector<std::string> args, std::string* error) {
    args.insert(args.begin(), "orvantis-export");
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    return ParseOptions(int(argv.size()), argv.data(), error);
}
