#include "bookjson.h"
#include "command.h"
#include "toollibrary.h"

#include "core/engine/book.h"
#include "core/engine/codec.h"
#include "core/publish/curltransport.h"
#include "core/publish/ftpaddress.h"
#include "core/publish/publishing.h"

#include <iostream>

namespace kiv::tool {
namespace {

const char *kUsage = "BOOK.kiv (--file PATH | --ftp ftp://USER:PASS@HOST[:PORT]/DIR/) --level N "
                     "[--update-url URL | --no-update] [--version MAJOR.MINOR]";

int parseNumber(const std::string &text, int low, int high, const char *what)
{
    std::size_t used = 0;
    int value = -1;
    try {
        value = std::stoi(text, &used);
    } catch (const std::exception &) {
        used = 0;
    }
    if (used != text.size() || value < low || value > high)
        throw ToolError{std::string(what) + " must be a number from " + std::to_string(low) + " to " +
                        std::to_string(high) + ": " + text};
    return value;
}

// The wizard's "Publizieren" without the window.
int runPublish(const std::vector<std::string> &args)
{
    if (args.empty())
        throw ToolError{std::string("usage: kiv-tool publish ") + kUsage};
    // The author's book is saved with its new settings.
    requireLibraryFree(args[0]);
    core::Book book(args[0]);
    if (core::Status st = book.load(); !st)
        throw ToolError{args[0] + ": " + toUtf8(st.message())};
    if (book.damaged)
        throw ToolError{args[0] + ": the book file is damaged: " + toUtf8(book.damageDetail)};
    if (!book.canExport())
        throw ToolError{args[0] + ": the book may not be published (it is protected)"};

    core::PublishChoice choice = core::openingChoice(book);
    bool haveTarget = false;
    bool haveLevel = false;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string &opt = args[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= args.size())
                throw ToolError{opt + " needs a value"};
            return args[++i];
        };
        if (opt == "--file") {
            choice.ftp = false;
            choice.fileName = value();
            haveTarget = true;
        } else if (opt == "--ftp") {
            const std::string url = value();
            const core::FtpAddress a = core::splitFtpAddress(url, book.fileName);
            if (a.scheme != "ftp" && a.scheme != "ftps" && a.scheme != "sftp")
                throw ToolError{"--ftp needs an address beginning ftp://, ftps:// or sftp://: " + url};
            if (!a.hasUser || !a.hasPassword || a.host.empty())
                throw ToolError{"--ftp needs user, password and host: ftp://USER:PASS@HOST/DIR/"};
            choice.ftp = true;
            choice.scheme = a.scheme;
            choice.user = a.user;
            choice.password = a.password;
            choice.address = a.display();
            haveTarget = true;
        } else if (opt == "--level") {
            choice.level = parseNumber(value(), 0, 3, "--level");
            haveLevel = true;
        } else if (opt == "--update-url") {
            choice.internetUpdate = true;
            choice.updateAddress = core::utf8ToCp1252(value());
        } else if (opt == "--no-update") {
            choice.internetUpdate = false;
        } else if (opt == "--version") {
            const std::string v = value();
            const std::size_t dot = v.find('.');
            if (dot == std::string::npos)
                throw ToolError{"--version needs MAJOR.MINOR: " + v};
            choice.major = parseNumber(v.substr(0, dot), 0, 99, "the major version");
            choice.minor = parseNumber(v.substr(dot + 1), 0, 99, "the minor version");
        } else {
            throw ToolError{"unknown option " + opt + "\nusage: kiv-tool publish " + kUsage};
        }
    }
    if (!haveTarget || !haveLevel)
        throw ToolError{std::string("usage: kiv-tool publish ") + kUsage};
    if (choice.internetUpdate && choice.updateAddress == "http://" && choice.ftp)
        choice.updateAddress = "ftp://" + choice.address;

    core::CurlTransport transport;
    core::PublishHooks hooks;
    hooks.status = [](const std::string &status) { std::cerr << toUtf8(status) << '\n'; };
    const core::PublishOutcome out = core::publishBook(book, choice, transport, hooks, nullptr);
    // The author's book keeps what publishing gave it, also when the upload failed late.
    if (out.settingsApplied) {
        if (core::Status st = book.save(); !st)
            throw ToolError{args[0] + ": " + toUtf8(st.message())};
    }
    if (!out.done) {
        std::string why = out.message.empty() ? out.statusText : out.message;
        if (!out.detail.empty())
            why += " " + out.detail;
        throw ToolError{toUtf8(why)};
    }
    std::cout << toUtf8(out.message) << '\n';
    return 0;
}

CommandRegistration reg("publish", kUsage, runPublish);

} // namespace
} // namespace kiv::tool
